#pragma once
#include "comm/net_channel.h"
#include "comm/rx_ring_buffer.h"
#include "platform/clock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A channel for tests that stands where the TCP channel will: SendBlock
// stamps each unit with the process clock (scaled in tests), records it and writes it to a
// loopback server (the processor simulator); a reader thread cuts what comes
// back into lines with the receive buffer and hands each to the reply
// dispatcher, as the real clients do. With line handlers set it routes them
// itself instead: the acknowledgement group to one handler, lines that no
// reply row takes to the other, the parsed replies to nobody. Each unit
// keeps the link session its send was bound to, and the test may start a
// new session without a real drop.
class CRecordingChannel : public CNetChannel {
public:
    using LineHandler = std::function<void(const std::string& line)>;

    struct Unit {
        std::string bytes;
        platform::TimePoint at;
        uint64_t session = 0; // 0: bound to none
    };

    CRecordingChannel(CNetManager* owner, std::string name);
    ~CRecordingChannel() override;

    // Set before Open, in place of the dispatcher; called on the reader
    // thread.
    void SetLineHandlers(LineHandler acknowledged, LineHandler unmatched);
    // Room for this many units, so recording allocates nothing per unit
    // beyond the unit's own bytes.
    void ReserveUnits(size_t count);

    bool IsConnected() const override;
    bool CheckConnected() const override { return IsConnected(); }
    // Connects to "server_addr" (127.0.0.1 only) and "server_port".
    void Open() override;
    void Close() override;
    bool SendBlock(int tag, qz::vok::binblock& unit) override;
    std::optional<platform::TimePoint> SendWritten(int tag, std::string_view text, platform::Duration limit,
                                                   uint64_t session) override;
    // 1 while connected, until the test sets another.
    uint64_t Session() const override;
    void SetSession(uint64_t session);
    // Called as each bound send begins: a session can end as a line goes.
    void SetBeforeSend(std::function<void()> hook);

    std::vector<Unit> Units() const;
    std::vector<std::string> Texts() const;

private:
    void ReadLoop();
    bool Record(const qz::vok::binblock& unit, uint64_t session);

    mutable std::mutex lock_;
    int socket_ = -1;
    bool opened_ = false;
    bool connected_ = false;
    uint64_t session_ = 1;
    std::vector<Unit> units_;
    LineHandler acknowledged_;
    LineHandler unmatched_;
    std::function<void()> beforeSend_;
    // Made with the channel, so the reader starts at once; used only by it.
    std::unique_ptr<RxRingBuffer> buffer_ = std::make_unique<RxRingBuffer>();
    std::thread reader_;
};
