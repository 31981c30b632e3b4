#pragma once
// Moving a test's stepped clock from one sleep or wait under way to the
// next, so that time passes only where the code waits on it.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/clock.h"

namespace tavrix::test {

// Steps `clock` to the end of each sleep or timed wait under way, never more
// than `horizon` ahead (so never onto a time-out that ends beyond it), until
// `done` holds; false if it still does not after `limit` of real time. Real
// time only bounds the whole: the clock moves to where a sleeper waits.
inline bool StepUntil(platform::SteppedClock& clock, platform::Duration horizon, const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        clock.AdvanceToNextSleeper(horizon, std::chrono::milliseconds(1));
    }
    return true;
}

// While it lives, a thread of its own steps `clock` to the end of each sleep
// or timed wait under way within `horizon` of now: a paced sender's pauses
// and a job's polls pass while the test waits in real time for what they let
// happen. No step reaches a time-out that ends beyond the horizon; pauses
// adding up reach it as they would in real time. A poll within the horizon
// is stepped at once, so it suits only polls whose answer is already there
// (or that only wait for time to pass): one racing real work is a scaled
// clock again.
class SleeperStepper {
public:
    SleeperStepper(platform::SteppedClock& clock, platform::Duration horizon)
        : thread_([this, &clock, horizon] {
              while (!done_)
                  clock.AdvanceToNextSleeper(horizon, std::chrono::milliseconds(1));
          })
    {
    }
    ~SleeperStepper()
    {
        done_ = true;
        thread_.join();
    }
    SleeperStepper(const SleeperStepper&) = delete;
    SleeperStepper& operator=(const SleeperStepper&) = delete;

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// Runs `action` on a thread of its own and steps `clock` as StepUntil does
// until it has returned: a close whose shut-down waits on the clock.
inline bool StepThrough(platform::SteppedClock& clock, platform::Duration horizon, const std::function<void()>& action)
{
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        action();
        finished = true;
    });
    // A hang goes on to the test's time guard, which names it.
    const bool ended = StepUntil(
        clock, horizon, [&] { return finished.load(); }, std::chrono::hours(1));
    worker.join();
    return ended;
}

} // namespace tavrix::test
