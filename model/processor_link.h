#pragma once
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pro_delay_sender.h"
#include "model/processor.h"
#include "platform/clock.h"

class CQelReplyWaiter;

// A processor's link to its device: making and dropping the channel, the
// paced sender, and the sends that wait for the device's echo or reply.
// Reads the connection fields and the channel id through its processor.
class ProcessorLink {
public:
    explicit ProcessorLink(CQelProcessor& owner);
    ~ProcessorLink();
    ProcessorLink(const ProcessorLink&) = delete;
    ProcessorLink& operator=(const ProcessorLink&) = delete;

    // The sender's thread calls back into the processor, so it starts once
    // the processor is whole.
    void StartSender();

    // Connect closes and forgets the old channel and registers and opens a
    // new one made from the connection fields; false when none could be
    // made (no serial port answered, unknown connection type).
    bool Connect();
    std::string ProbeSerialPort(const std::vector<std::string>& ports);
    // True while the processor's channel reports its link open.
    bool IsConnected() const;
    // The channel's session (a new number each time the link comes up, 0
    // while it is down); 0 without a channel.
    uint64_t Session() const;
    // Closes the channel, which stays registered; false without one.
    bool Disconnect();

    // Every command is ASCII text ending in "\r\n". Queued commands go
    // through the paced sender: false when the text exceeds 1024 bytes or
    // the queue is full (logged), true for an empty text, which is not
    // queued.
    bool QueueCommand(std::string_view text);
    bool QueueEchoedCommand(std::string_view text);
    // While one lives, what its thread queues is one batch of `name` (the
    // plan's): lines meant to arrive whole. When a drop cuts a batch short,
    // the operator is told; a close lets it go on (FinishBatches).
    class Batch {
    public:
        explicit Batch(const std::string& name);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        bool outer_;
    };
    uint32_t GetQueuedCommandCount() const;
    void RemoveEchoedCommands();
    // Tests: sees every command the queue accepts (see CQelProDelaySender).
    void SetPushObserver(CQelProcessor::PushObserver observer);
    // The pause after each paced command: 25 ms on TCP, 40 ms on serial.
    void SetSenderPause(unsigned ms);
    unsigned GetSenderPause() const;
    // Shut-down: ends the sender thread; still queued commands are dropped.
    void StopSender();

    // A close's wait for work on its way to the link (a batch's lines, an
    // input logo transfer): what it sees at each look.
    struct FinishLook {
        std::string plan;  // the plan whose lines go; empty for logos
        uint32_t left = 0; // its lines still to go (through the last batch), or the logos
        bool logos = false;
    };
    // Asked at each look; lets time pass (kFinishPoll) and says whether to
    // go on: false when the operator or a signal stopped the wait.
    using FinishWait = std::function<bool(const FinishLook&)>;
    enum class FinishEnd {
        Sent,        // nothing left (or a drop took it, named as it happened)
        Interrupted, // the wait said stop
        Stalled,     // the link took nothing for kFinishStall
    };
    struct Finished {
        FinishEnd end = FinishEnd::Sent;
        // Each batch some of whose lines did not reach the link, not named yet.
        std::vector<std::shared_ptr<CmdBatch>> cut;
    };
    // A close waits for as long as the link takes lines, and gives up once
    // it has taken none for this long: a write's own limit is 1 s and an
    // echo wait 100 ms, so a link that moves at all takes one well within.
    static constexpr std::chrono::seconds kFinishStall{3};
    // How often a close's wait looks.
    static constexpr std::chrono::milliseconds kFinishPoll{10};
    // Shut-down: the batches on their way go on while the link takes them
    // and `wait` says so; then the sender stops.
    Finished FinishBatches(const FinishWait& wait);
    // How many texts the link has written so far, by any path: a close
    // sees by it whether the link still moves.
    uint64_t WrittenCount() const { return written_.load(); }

    // Sent at once; with g_NetType 1 true only when the device echoed the
    // command within the reply time-out (100 ms) of its leaving, else true
    // once the link wrote it (within a second): a command that a drop kept
    // from the link was not sent. With a `session` other than 0 it is sent
    // only in that session of the link, never in a later one.
    bool SendCommand(std::string_view text, uint64_t session = 0);
    // Sent at once; true with the first acknowledged reply to this command
    // (a line that starts with its two leading words) within the reply
    // time-out of its leaving. Echoes of earlier commands do not end the wait.
    bool SendAndWait(std::string_view text, std::string& reply, uint64_t session = 0);
    // Tests whose simulated device does answer lengthen the wait, so that a
    // busy machine cannot make an answer late.
    void SetReplyTimeout(platform::Duration timeout) { replyTimeout_ = timeout.count(); }
    // Straight onto the processor's channel; false without one.
    bool ChannelSend(std::string_view text);
    // The same, and waits until the link has written the text to its socket
    // or port; when it did, nothing when it was not sent or not written
    // within a second. With a `session` other than 0, sent only in that one.
    std::optional<platform::TimePoint> ChannelSendWritten(std::string_view text, uint64_t session = 0);
    // The reply path hands over acknowledged replies (set-command echoes,
    // type and version replies) here, on the link's thread ...
    void OnReply(const std::string& line);
    // ... and every line no reply handler takes here: such a line can only
    // confirm a pending command whose echo it is.
    void OnUnmatchedReply(const std::string& line);

private:
    // The session and batch a command queued now carries.
    CQelCmdQueue::Mark QueueMark() const;
    // Sends for an exchange: whether an answer can come.
    bool SendForAnswer(std::string_view text, uint64_t session);

    CQelProcessor& owner_;
    std::unique_ptr<CQelReplyWaiter> replyWaiter_;
    // How long a command of the wait-for-reply kind waits for the device.
    static constexpr std::chrono::milliseconds kReplyTimeout{100};
    std::atomic<platform::Duration::rep> replyTimeout_{platform::Duration(kReplyTimeout).count()};
    std::atomic<uint64_t> written_{0};
    // Last: its thread uses the members above and is stopped first.
    std::unique_ptr<CQelProDelaySender> sender_;
};

// Whether a link has stopped taking lines: what a close's waits give up on.
class LinkStall {
public:
    explicit LinkStall(const ProcessorLink& link);
    // True once the link has written nothing for ProcessorLink::kFinishStall.
    bool Stalled();

private:
    const ProcessorLink& link_;
    uint64_t written_;
    platform::TimePoint since_;
};
