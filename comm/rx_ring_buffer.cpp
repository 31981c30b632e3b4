/*
 * A byte ring holds received data and cuts it into CR LF lines under one mutex. Append copies each
 * block in up to two pieces around the wrap point. FindLine scans from read_ for CR LF and moves
 * read_ past junk, lone CRs and over-long runs. ReadLine filters each line found, normalises it
 * through NormalizeReplyLine and gives out the first one that passes.
 */
#include "comm/rx_ring_buffer.h"

#include <algorithm>
#include <cstring>

#include "comm/comm_log.h"
#include "comm/reply_line.h"

namespace {

constexpr uint32_t N = RxRingBuffer::kStorageSize;

uint32_t Next(uint32_t p)
{
    return p + 1 == N ? 0 : p + 1;
}

// Bytes from `from` up to `to`; `to` never equals `from` where this is used.
uint32_t Distance(uint32_t from, uint32_t to)
{
    // For example, from N-2 to 3 wraps and gives 5.
    return to > from ? to - from : to + N - from;
}

} // namespace

RxRingBuffer::RxRingBuffer() : storage_(new uint8_t[kStorageSize])
{
    line_.reserve(kMaxLineLength);
}

uint32_t RxRingBuffer::HeldLocked() const
{
    // Equal indexes mean empty, since Append always leaves one slot free.
    return write_ >= read_ ? write_ - read_ : write_ + N - read_;
}

uint32_t RxRingBuffer::FreeSpace() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return kCapacity - HeldLocked();
}

void RxRingBuffer::Append(std::size_t length, const void* bytes)
{
    std::lock_guard<std::mutex> guard(mutex_);
    // An empty block, or one larger than the free space, is ignored whole, so no part of it is
    // stored.
    if (length == 0 || length > kCapacity - HeldLocked())
        return;
    const auto* src = static_cast<const uint8_t*>(bytes);
    const auto count = static_cast<uint32_t>(length);
    const uint32_t first = std::min(count, N - write_);
    std::memcpy(storage_.get() + write_, src, first);
    // When the block does not reach the end of storage, first equals count and this copy moves
    // zero bytes.
    std::memcpy(storage_.get(), src + first, count - first);
    write_ = (write_ + count) % N;
}

void RxRingBuffer::Clear()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Moving read_ up to write_ empties the ring without touching storage.
    read_ = write_;
}

int RxRingBuffer::FindLine(uint32_t& length)
{
    // Called only from ReadLine, which holds the mutex.
    if (read_ == write_)
        return 1;
    const bool full = Next(write_) == read_;
    // A single byte cannot hold CR LF.
    if (!full && HeldLocked() < 2)
        return 1;

    uint32_t p = read_;
    for (;;) {
        if (storage_[p] != '\r') {
            p = Next(p);
            if (p == write_)
                return 1;
            // 512 bytes without a CR cannot start a line.
            if (Distance(read_, p) >= kMaxLineLength)
                read_ = p;
            continue;
        }
        p = Next(p);
        if (p == write_)
            return 1; // the LF may still come
        if (storage_[p] != '\n') {
            read_ = p; // a lone CR ends nothing
            continue;
        }
        p = Next(p);
        const uint32_t size = Distance(read_, p);
        // A CR LF more than 512 bytes after read_ closes a line too long to keep, so it is skipped
        // whole and the scan continues after it.
        if (size > kMaxLineLength) {
            read_ = p;
            if (p == write_)
                return 1;
            continue;
        }
        // The line is copied into line_ in up to two pieces, as Append stores it, for a line that
        // wraps.
        const uint32_t first = std::min(size, N - read_);
        line_.assign(reinterpret_cast<const char*>(storage_.get() + read_), first);
        line_.append(reinterpret_cast<const char*>(storage_.get()), size - first);
        read_ = p;
        length = size;
        return 0;
    }
}

bool RxRingBuffer::ReadLine(std::string& line)
{
    std::lock_guard<std::mutex> guard(mutex_);
    uint32_t length = 0;
    while (FindLine(length) == 0) {
        if (length < 2 || line_.compare(length - 2, 2, "\r\n") != 0)
            continue;
        if (!std::all_of(line_.begin(), line_.end() - 2, [](char c) { return static_cast<uint8_t>(c) < 0x80; }))
            continue; // the device speaks 7-bit text only
        // A NUL ends the text, as it would a C string.
        const auto nul = line_.find('\0');
        // Cutting at a NUL drops the CR LF as well; NormalizeReplyLine appends its own.
        if (nul != std::string::npos)
            line_.resize(nul);
        std::string normal = line_;
        // A damaged line is logged without its trailing CR LF and skipped, and the loop moves on
        // to the next complete line.
        if (const std::string_view damage = NormalizeReplyLine(normal); !damage.empty()) {
            LogCommError("Damaged reply dropped, " + std::string(damage) + ": " +
                         line_.substr(0, line_.find_last_not_of("\r\n") + 1));
            continue;
        }
        line = std::move(normal);
        return true;
    }
    // An unfinished line stays in the ring until a later Append completes it.
    return false;
}
