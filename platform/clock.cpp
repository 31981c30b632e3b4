/*
 * Provides interchangeable clocks behind one global pointer. SteadyClock follows real time.
 * ScaledClock runs `speedup` times faster than real time, counting from its construction.
 * SteppedClock moves only when Advance or AdvanceToNextSleeper is called; it keeps the end time of
 * each sleeper in a multiset, so a driver can wait for sleepers and jump to them. GetClock falls
 * back to a static SteadyClock while none is set.
 */
#include "platform/clock.h"

#include <atomic>
#include <thread>

namespace platform {

namespace {

using Real = std::chrono::steady_clock;

// A whole number of real ticks that lasts at least d / speedup.
Duration DivideUp(Duration d, int64_t speedup)
{
    // Positive durations round up: 10 ticks at speedup 3 become (10+2)/3 = 4 real ticks, and 4×3 =
    // 12 ≥ 10, so no scaled sleep ends early.
    if (d <= Duration::zero()) {
        return d / speedup;
    }
    return Duration((d.count() + speedup - 1) / speedup);
}

SteadyClock& Steady()
{
    static SteadyClock clock;
    return clock;
}

// Null means the static SteadyClock.
std::atomic<Clock*> g_clock{nullptr};

} // namespace

TimePoint SteadyClock::Now()
{
    return Real::now();
}

void SteadyClock::SleepFor(Duration d)
{
    if (d <= Duration::zero()) {
        std::this_thread::yield();
        return;
    }
    // sleep_for may wake early on some systems; keep the lower bound.
    const TimePoint end = Real::now() + d;
    for (TimePoint t = Real::now(); t < end; t = Real::now()) {
        std::this_thread::sleep_for(end - t);
    }
}

bool SteadyClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                            const std::function<bool()>& pred)
{
    return cv.wait_until(lock, deadline, pred);
}

Duration SteadyClock::RealDuration(Duration d)
{
    return d;
}

// A speedup below 1, such as 0 or -5, runs at real speed; at construction Now equals real time.
ScaledClock::ScaledClock(int64_t speedup) : speedup_(speedup < 1 ? 1 : speedup), origin_(Real::now()) {}

TimePoint ScaledClock::Now()
{
    // Two real seconds after the origin at speedup 4, this reads origin + 8 s.
    return origin_ + (Real::now() - origin_) * speedup_;
}

void ScaledClock::SleepFor(Duration d)
{
    if (d <= Duration::zero()) {
        std::this_thread::yield();
        return;
    }
    // Uses the steady clock directly, so the installed global clock does not change how long the
    // real sleep lasts.
    Steady().SleepFor(DivideUp(d, speedup_));
}

bool ScaledClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                            const std::function<bool()>& pred)
{
    return cv.wait_until(lock, ToReal(deadline), pred);
}

Duration ScaledClock::RealDuration(Duration d)
{
    return DivideUp(d, speedup_);
}

Real::time_point ScaledClock::ToReal(TimePoint t) const
{
    // The inverse of Now: a scaled deadline of origin + 8 s at speedup 4 maps to real origin + 2
    // s, rounded up.
    return origin_ + DivideUp(t - origin_, speedup_);
}

SteppedClock::SteppedClock() : now_(Real::now()) {}

TimePoint SteppedClock::Now()
{
    std::lock_guard lock(mutex_);
    return now_;
}

std::multiset<TimePoint>::iterator SteppedClock::EnterSleep(TimePoint end)
{
    // A multiset, because sleepers may share an end; the returned iterator removes exactly this
    // entry.
    const auto entry = ends_.insert(end);
    sleepersChanged_.notify_all();
    return entry;
}

void SteppedClock::SleepFor(Duration d)
{
    std::unique_lock lock(mutex_);
    // The end counts from the stepped time, and a d of zero or less returns at once, though it is
    // still announced.
    const TimePoint end = now_ + d;
    const auto entry = EnterSleep(end);
    moved_.wait(lock, [&] { return now_ >= end; });
    ends_.erase(entry);
}

bool SteppedClock::WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, TimePoint deadline,
                             const std::function<bool()>& pred)
{
    std::multiset<TimePoint>::iterator entry;
    {
        std::lock_guard guard(mutex_);
        // Taken while the caller's lock is held, so the lock order here is the caller's lock, then
        // mutex_.
        entry = EnterSleep(deadline);
    }
    // The waker notifies the caller's condition, not ours: look at the
    // stepped time between short real waits.
    bool met = pred();
    while (!met && Now() < deadline) {
        cv.wait_for(lock, std::chrono::milliseconds(1));
        met = pred();
    }
    // The entry is removed whether or not the predicate was met.
    std::lock_guard guard(mutex_);
    ends_.erase(entry);
    return met;
}

bool SteppedClock::WaitForSleeper(TimePoint end, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return sleepersChanged_.wait_for(lock, timeout, [&] { return ends_.count(end) > 0; });
}

std::optional<TimePoint> SteppedClock::WaitForNextLocked(std::unique_lock<std::mutex>& lock, Duration horizon,
                                                         std::chrono::milliseconds timeout)
{
    std::optional<TimePoint> next;
    const auto within = [&] {
        // Ends at or before now_ are already due and are skipped; only the first later end within
        // the horizon counts.
        const auto first = ends_.upper_bound(now_);
        if (first == ends_.end() || *first > now_ + horizon)
            return false;
        next = *first;
        return true;
    };
    if (!sleepersChanged_.wait_for(lock, timeout, within))
        return std::nullopt;
    return next;
}

std::optional<TimePoint> SteppedClock::NextSleeper(Duration horizon, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    return WaitForNextLocked(lock, horizon, timeout);
}

std::optional<TimePoint> SteppedClock::AdvanceToNextSleeper(Duration horizon, std::chrono::milliseconds timeout)
{
    std::optional<TimePoint> next;
    {
        std::unique_lock lock(mutex_);
        next = WaitForNextLocked(lock, horizon, timeout);
        if (!next)
            return std::nullopt;
        // With sleepers at T+5 s and T+9 s and a 10 s horizon, now_ becomes T+5 s, which wakes
        // only the first.
        now_ = *next;
    }
    moved_.notify_all();
    return next;
}

std::shared_ptr<void> SteppedClock::NoteWait(TimePoint end)
{
    std::lock_guard lock(mutex_);
    const auto entry = EnterSleep(end);
    // No object is held; the deleter removes the entry when the last copy goes, and it captures
    // `this`, so the clock must outlive the handle.
    return std::shared_ptr<void>(nullptr, [this, entry](void*) {
        std::lock_guard guard(mutex_);
        ends_.erase(entry);
    });
}

Duration SteppedClock::RealDuration(Duration d)
{
    return d;
}

void SteppedClock::Advance(Duration d)
{
    {
        std::lock_guard lock(mutex_);
        now_ += d;
    }
    moved_.notify_all();
}

Clock& GetClock()
{
    Clock* clock = g_clock.load(std::memory_order_acquire);
    // The acquire load pairs with the exchange in SetClock.
    return clock ? *clock : Steady();
}

Clock* SetClock(Clock* clock)
{
    Clock* previous = g_clock.exchange(clock, std::memory_order_acq_rel);
    // Never null, so the returned value can be passed back to SetClock to restore the previous
    // clock.
    return previous ? previous : &Steady();
}

} // namespace platform
