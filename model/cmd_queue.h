#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// The lines a command text holds: a queue slot may carry several, each
// ending in "\n"; a last one without its end counts too.
uint32_t CommandLines(std::string_view text);

// Lines meant to arrive whole (a plan's): what they are of, how many were
// queued and how many never reached the link, counted in lines, however
// many a command holds.
struct CmdBatch {
    explicit CmdBatch(std::string what) : name(std::move(what)) {}
    const std::string name;
    std::atomic<uint32_t> queued{0};
    std::atomic<uint32_t> unsent{0};
    // Set by whoever names the cut first (the drop, as it happens), so
    // that nobody names it again.
    std::atomic<bool> told{false};
    // The link its lines were first queued for and that link's session then;
    // only the thread that queues the batch touches these.
    const void* link = nullptr;
    uint64_t session = 0;
};

// What a command carries beside its text: the link session it was queued
// in (0 while the link was down; a batch's line, that of the batch's first)
// and the batch it belongs to, if any.
struct CmdMark {
    uint64_t session = 0;
    std::shared_ptr<CmdBatch> batch;
};

// A processor's preallocated ring of commands: 10241 slots of 1024 bytes, so
// at most 10240 commands wait. Two slot tables let RemoveType2 compact the
// ring without allocating. Every operation runs under the queue's mutex.
class CQelCmdQueue {
public:
    static constexpr uint32_t kSlotSize = 1024;
    static constexpr uint32_t kSlotCount = 10241;
    static constexpr uint32_t kCapacity = kSlotCount - 1;

    // Paced commands are followed by the sender's pause; echoed ones wait
    // for the device's echo instead.
    static constexpr int32_t kPaced = 1;
    static constexpr int32_t kEchoed = 2;

    using Mark = CmdMark;

    CQelCmdQueue() = default;
    virtual ~CQelCmdQueue();

    CQelCmdQueue(const CQelCmdQueue&) = delete;
    CQelCmdQueue& operator=(const CQelCmdQueue&) = delete;

    // Allocates both tables; an initialised queue is emptied. Returns 0.
    int Init();
    // Frees the storage; the queue then refuses pushes and pops nothing.
    void Release();

    // False, nothing stored, when the ring is full, the length exceeds a
    // slot or the queue holds no storage.
    bool Push(const void* data, uint32_t length, int32_t type, Mark mark = {});
    // 0 and the oldest command copied into `out` (kSlotSize bytes), and its
    // mark into `mark` when given; 1 when the queue is empty.
    int Pop(char* out, uint32_t& length, int32_t& type, Mark* mark = nullptr);
    // What waits up to and including the last command of a batch: its
    // lines, and the batch the first batched one of them belongs to.
    struct BatchedLook {
        uint32_t lines = 0;
        std::shared_ptr<CmdBatch> first;
    };
    BatchedLook LookThroughLastBatch() const;
    // Drops every queued echoed command, keeping the others in order from
    // the same head.
    void RemoveType2();
    uint32_t Count() const;

private:
    struct Entry {
        char* slot = nullptr;
        uint32_t length = 0;
        uint32_t lines = 0;
        int32_t type = 0;
        Mark mark;
    };
    struct Table {
        std::unique_ptr<char[]> buffer;
        std::vector<Entry> entries;
    };

    static uint32_t Next(uint32_t index) { return (index + 1) % kSlotCount; }
    uint32_t CountLocked() const;
    Table* ActiveTable() { return active_ < 0 ? nullptr : &tables_[active_]; }
    const Table* ActiveTable() const { return active_ < 0 ? nullptr : &tables_[active_]; }

    mutable std::mutex lock_;
    Table tables_[2];
    int active_ = -1; // -1 before Init and after Release
    uint32_t head_ = 0;
    uint32_t tail_ = 0;
};
