/*
 * A numbered send queue guarded by one mutex and one condition variable. push numbers each kept
 * unit, pop marks it in flight, and written or lost settles it. Every settle, drop, clear or
 * release notifies settled_, so wait_written and wait_drained recheck their conditions.
 * release_waiters and reopen bracket each run of a link: the first empties the queue and refuses
 * pushes, and the second takes a fresh session from the process-wide counter.
 */
#include "comm/send_queue.h"

#include "comm/comm_log.h"

#include <atomic>
#include <string>

namespace qz::net {

namespace {
// Sessions are numbered across every link of the run, so that a session of
// a new channel never takes the number of one of the channel it replaced.
std::atomic<uint64_t> g_sessions{0};
} // namespace

qz::vok::binblock make_unit(const void* data, size_t length)
{
    // A null pointer or zero length gives an empty unit, which push numbers as 0 and never keeps.
    if (!data || length == 0)
        return {};
    return qz::vok::binblock(data, static_cast<uint32_t>(length));
}

uint64_t send_queue::push(const qz::vok::binblock& unit, uint64_t session)
{
    uint64_t number = 0;
    bool dropped = false;
    {
        std::lock_guard guard(mutex_);
        // The current session is 0 while closed, so any nonzero session is refused then. While
        // open, only an exact match passes.
        if (down_ || (session != 0 && session != (open_ ? session_ : 0)))
            return 0;
        // With 9999 held, the oldest unit goes before the new one is looked at, even when the new
        // one is empty. So the queue never holds more than 9999.
        if (units_.size() + 1 >= kCapacity) {
            units_.pop_front();
            dropped = true;
        }
        if (!unit.empty()) {
            // Numbers start at 1 and only grow, which leaves 0 free to mean not kept.
            number = ++pushed_;
            units_.push_back({number, unit});
        }
    }
    // A dropped unit's waiter learns it at once.
    if (dropped)
        settled_.notify_all();
    return number;
}

bool send_queue::pop(qz::vok::binblock& unit, uint64_t& number)
{
    std::lock_guard guard(mutex_);
    if (units_.empty())
        return false;
    unit = std::move(units_.front().unit);
    number = units_.front().number;
    // Only the latest popped number is recorded; paced_writer pops the next unit only after the
    // previous write's handler has run.
    inFlight_ = number;
    units_.pop_front();
    return true;
}

bool send_queue::pop(qz::vok::binblock& unit)
{
    uint64_t number = 0;
    return pop(unit, number);
}

void send_queue::written(uint64_t number, platform::TimePoint at)
{
    {
        std::lock_guard guard(mutex_);
        lastWritten_ = number;
        lastWrittenAt_ = at;
        SettleLocked(number);
    }
    settled_.notify_all();
}

void send_queue::lost(uint64_t number)
{
    {
        std::lock_guard guard(mutex_);
        SettleLocked(number);
    }
    settled_.notify_all();
}

void send_queue::release_waiters()
{
    size_t dropped = 0;
    {
        std::lock_guard guard(mutex_);
        // The release count lets a wait begun before this call end, even while its unit still
        // looks pending.
        ++releases_;
        open_ = false;
        down_ = true;
        dropped = units_.size();
        units_.clear();
    }
    settled_.notify_all();
    if (dropped > 0)
        LogCommEvent("Link down: " + std::to_string(dropped) + " queued units dropped");
}

void send_queue::reopen()
{
    std::lock_guard guard(mutex_);
    open_ = true;
    down_ = false;
    // Pre-increment makes the first session 1, so a live session is never 0.
    session_ = ++g_sessions;
}

uint64_t send_queue::session() const
{
    std::lock_guard guard(mutex_);
    return open_ ? session_ : 0;
}

bool send_queue::wait_drained(platform::Duration limit)
{
    std::unique_lock guard(mutex_);
    const auto empty = [this] { return units_.empty() && inFlight_ == 0; };
    // The wait also ends when the link closes, but the result is emptiness itself. A drain cut
    // short with a unit still in flight therefore gives false.
    platform::WaitFor(settled_, guard, limit, [&] { return !open_ || empty(); });
    return empty();
}

std::optional<platform::TimePoint> send_queue::wait_written(uint64_t number, platform::Duration limit)
{
    std::unique_lock guard(mutex_);
    const uint64_t releases = releases_;
    const bool settled =
        platform::WaitFor(settled_, guard, limit, [&] { return releases_ != releases || !PendingLocked(number); });
    // A unit that left the queue without any write at or after its number leaves lastWritten_
    // below that number, so nothing is given.
    if (!settled || PendingLocked(number) || lastWritten_ < number)
        return std::nullopt;
    // Units leave in order: a later unit written means this one went first.
    return lastWrittenAt_;
}

size_t send_queue::size() const
{
    std::lock_guard guard(mutex_);
    return units_.size();
}

void send_queue::clear()
{
    {
        std::lock_guard guard(mutex_);
        units_.clear();
    }
    settled_.notify_all();
}

bool send_queue::PendingLocked(uint64_t number) const
{
    // Queued numbers ascend from the front, so a front number at or below the one asked about
    // means it is still queued.
    return number != 0 && (number == inFlight_ || (!units_.empty() && units_.front().number <= number));
}

void send_queue::SettleLocked(uint64_t number)
{
    // A number that is not in flight is ignored, so a late settle of an older unit cannot clear
    // the current one.
    if (inFlight_ == number)
        inFlight_ = 0;
}

} // namespace qz::net
