/*
 * Keeps commands in a fixed ring of slots. The indices head_ and tail_ are shared by both tables,
 * and only the table at active_ holds live entries. One slot always stays empty, so head_ == tail_
 * means empty and Next(tail_) == head_ means full. No push succeeds before Init.
 */
#include "model/cmd_queue.h"

#include <algorithm>
#include <cstring>

// Example: "a\nb" has one newline plus an unterminated last line, giving 2. "a\n" gives 1, and an
// empty text gives 0.
uint32_t CommandLines(std::string_view text)
{
    const auto ends = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
    return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

CQelCmdQueue::~CQelCmdQueue() = default;

int CQelCmdQueue::Init()
{
    std::lock_guard guard(lock_);
    for (Table& table : tables_) {
        // A buffer kept from an earlier Init is reused. Only the entries are reset, each pointing
        // at its own slice.
        if (!table.buffer)
            table.buffer = std::make_unique_for_overwrite<char[]>(size_t{kSlotSize} * kSlotCount);
        table.entries.assign(kSlotCount, Entry{});
        for (uint32_t i = 0; i < kSlotCount; ++i)
            table.entries[i].slot = table.buffer.get() + size_t{i} * kSlotSize;
    }
    head_ = tail_ = 0;
    active_ = 0;
    return 0;
}

void CQelCmdQueue::Release()
{
    std::lock_guard guard(lock_);
    for (Table& table : tables_) {
        table.buffer.reset();
        table.entries.clear();
        table.entries.shrink_to_fit();
    }
    head_ = tail_ = 0;
    active_ = -1;
}

bool CQelCmdQueue::Push(const void* data, uint32_t length, int32_t type, Mark mark)
{
    if (length > kSlotSize)
        return false;
    std::lock_guard guard(lock_);
    Table* table = ActiveTable();
    if (!table || Next(tail_) == head_)
        return false;
    Entry& entry = table->entries[tail_];
    // An empty command copies nothing, so `data` is not read.
    if (length > 0)
        std::memcpy(entry.slot, data, length);
    entry.length = length;
    entry.lines = CommandLines(std::string_view(static_cast<const char*>(data), length));
    entry.type = type;
    entry.mark = mark;
    tail_ = Next(tail_);
    return true;
}

int CQelCmdQueue::Pop(char* out, uint32_t& length, int32_t& type, Mark* mark)
{
    std::lock_guard guard(lock_);
    Table* table = ActiveTable();
    if (!table || head_ == tail_)
        return 1;
    Entry& entry = table->entries[head_];
    std::memcpy(out, entry.slot, entry.length);
    length = entry.length;
    type = entry.type;
    // Moved out, so that a spent slot keeps no batch alive.
    Mark taken = std::move(entry.mark);
    if (mark)
        *mark = std::move(taken);
    head_ = Next(head_);
    return 0;
}

CQelCmdQueue::BatchedLook CQelCmdQueue::LookThroughLastBatch() const
{
    std::lock_guard guard(lock_);
    BatchedLook look;
    const Table* table = ActiveTable();
    if (!table)
        return look;
    uint32_t lines = 0;
    for (uint32_t i = head_; i != tail_; i = Next(i)) {
        const Entry& entry = table->entries[i];
        lines += entry.lines;
        if (!entry.mark.batch)
            continue;
        if (!look.first)
            look.first = entry.mark.batch;
        look.lines = lines;
    }
    return look;
}

void CQelCmdQueue::RemoveType2()
{
    std::lock_guard guard(lock_);
    Table* from = ActiveTable();
    if (!from || head_ == tail_)
        return;
    const int target = 1 - active_;
    Table& to = tables_[target];
    uint32_t j = head_;
    // Kept entries are written to the other table from the same head index, so head_ stays valid
    // once active_ switches. Dropped entries lose their mark at once.
    for (uint32_t i = head_; i != tail_; i = Next(i)) {
        Entry& kept = from->entries[i];
        if (kept.type == kEchoed) {
            kept.mark = {};
            continue;
        }
        Entry& copy = to.entries[j];
        std::memcpy(copy.slot, kept.slot, kept.length);
        copy.length = kept.length;
        copy.lines = kept.lines;
        copy.type = kept.type;
        copy.mark = std::move(kept.mark);
        j = Next(j);
    }
    active_ = target;
    tail_ = j;
}

uint32_t CQelCmdQueue::Count() const
{
    std::lock_guard guard(lock_);
    return CountLocked();
}

uint32_t CQelCmdQueue::CountLocked() const
{
    // Example after a wrap: head 10240 and tail 2 give 10241 - 10240 + 2 = 3.
    return tail_ >= head_ ? tail_ - head_ : kSlotCount - head_ + tail_;
}
