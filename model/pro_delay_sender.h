#pragma once
#include "model/cmd_queue.h"
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class CQelProcessor;

// A processor's paced sender: one thread that drains the processor's command
// queue onto its link, pausing after each paced command (25 ms on TCP, 40 ms
// on a serial line, from the moment the link wrote it) and sending echoed
// commands through the wait for the device's echo instead.
class CQelProDelaySender {
public:
    static constexpr unsigned kSerialPauseMs = 40;
    static constexpr unsigned kTcpPauseMs = 25;
    static constexpr unsigned kStartDelayMs = 100;

    CQelProDelaySender();
    virtual ~CQelProDelaySender();

    CQelProDelaySender(const CQelProDelaySender&) = delete;
    CQelProDelaySender& operator=(const CQelProDelaySender&) = delete;

    // Set before Start; the processor outlives the thread.
    void SetOwner(CQelProcessor* owner) { owner_ = owner; }
    // Allocates the queue and starts the thread.
    void Start();
    // Ends the thread after the command in hand; what is still queued is
    // dropped with one log line, and counted unsent in its batch. Safe to
    // call again.
    void Stop();

    // What a shut-down's wait sees at each look: the lines still to go up
    // to the last batched command, the one in hand among them, and the
    // batch the first of them is of.
    using BatchedLook = CQelCmdQueue::BatchedLook;
    // Shut-down: lets the commands queued up to the last batched one go on,
    // until the last has left the sender's hand, while `wait`, asked at
    // each look, says so (it lets time pass between looks); then stops as
    // Stop does. Returns each batch some of whose lines did not reach the
    // link meanwhile, but those already named.
    std::vector<std::shared_ptr<CmdBatch>> Finish(const std::function<bool(const BatchedLook&)>& wait);

    // Queues one command and wakes the thread. An empty text is accepted and
    // not queued; a text longer than a slot, or a full queue, is refused and
    // logged. A command queued in a link session that has ended by the time
    // its turn comes is dropped, not sent; a batch that cuts short is named
    // once its dropped lines are counted: on stderr, in the log and to the
    // operator, with its plan and how many of its lines did not go.
    bool Enqueue(std::string_view text, int32_t type, CQelCmdQueue::Mark mark = {});

    // Tests watch every accepted push here, in queue order, without racing
    // the thread that drains the queue. Called on the pushing thread.
    using PushObserver = std::function<void(std::string_view text, int32_t type)>;
    void SetPushObserver(PushObserver observer);
    // Drops the queued echoed commands (a new command list replaces them).
    void RemoveEchoed() { queue_.RemoveType2(); }
    uint32_t GetQueuedCount() const { return queue_.Count(); }

    void SetPause(unsigned ms) { pauseMs_.store(ms); }
    unsigned GetPause() const { return pauseMs_.load(); }

protected:
    // Sends one popped command: paced ones straight onto the link, echoed
    // ones through the echo wait, logging those that fail. True when the
    // link wrote it (and, waiting for echoes, the device echoed it). With a
    // `session` other than 0, only in that session of the link.
    virtual bool Send(const char* data, uint32_t length, int32_t type, uint64_t session = 0);

private:
    void Run();
    void Drain();
    // Whether the session the command was queued in has ended.
    bool Dropped(const CQelCmdQueue::Mark& mark) const;
    // What goes through the last batch, the command in hand included.
    BatchedLook Look() const;
    // Pops the next command into popBuffer_ and takes it in hand; `lines`
    // is how many it holds.
    bool PopToHand(uint32_t& length, uint32_t& lines, int32_t& type, CQelCmdQueue::Mark& mark);
    void EmptyHand();
    void OnDropped(const CQelCmdQueue::Mark& mark, uint32_t lines);
    // Names the batches a drop cut that nobody has named.
    void TellDropped();
    // Counts the lines of a batched command that will never reach the link.
    void NoteUnsent(const CQelCmdQueue::Mark& mark, uint32_t lines);
    // Returns once the process clock shows `ms` passed since `from`, and not
    // much later, or at once when the sender stops.
    void Pause(unsigned ms, platform::TimePoint from);

    CQelProcessor* owner_ = nullptr;
    CQelCmdQueue queue_;
    std::atomic<unsigned> pauseMs_{kSerialPauseMs};

    std::mutex lock_;
    std::condition_variable wake_;
    bool stopRequested_ = false; // guarded by lock_
    std::atomic<bool> stopping_{false};
    std::thread thread_;

    std::mutex observerLock_;
    PushObserver observer_; // guarded by observerLock_

    mutable std::mutex handLock_;
    BatchedLook inHand_; // the batched command being sent; guarded by handLock_

    std::mutex cutLock_;
    bool finishing_ = false;                     // guarded by cutLock_
    std::vector<std::shared_ptr<CmdBatch>> cut_; // guarded by cutLock_; kept while finishing

    // Owned by the sender thread only.
    // When the link wrote the last paced command: its pause runs from then,
    // so a write that runs late does not shorten the gap on the wire.
    std::optional<platform::TimePoint> written_;
    // The last ended session whose dropped commands were logged.
    uint64_t droppedLogged_ = 0;
    // Batches a drop cut, named once the drain has met all it queued for
    // the dead session.
    std::vector<std::shared_ptr<CmdBatch>> dropCut_;
    char popBuffer_[CQelCmdQueue::kSlotSize];
    char sendBuffer_[CQelCmdQueue::kSlotSize + 1];
};
