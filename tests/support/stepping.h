#pragma once
// Moving a test's stepped clock from one sleep or wait under way to the
// next, so that time passes only where the code waits on it.
#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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
// Given `ready`, it steps only once that holds: what must happen before the
// first wait ends (a line out before its link goes down).
class SleeperStepper {
public:
    SleeperStepper(platform::SteppedClock& clock, platform::Duration horizon, std::function<bool()> ready = {})
        : thread_([this, &clock, horizon, ready = std::move(ready)] {
              while (!done_ && ready && !ready())
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

// Runs `action` on this thread while another moves `clock` on by each of
// `waits` in turn, each once some thread sleeps or waits until exactly
// that long from the time the step before left: the waits `action` sits
// in, which nothing else would end. A wait that does not come, or an
// action still running long after the last, fails the test, and whatever
// `action` waits for then is stepped, so it ends.
template <class Action>
void StepDuring(platform::SteppedClock& clock, std::initializer_list<platform::Duration> waits, Action action)
{
    std::atomic<bool> done{false};
    std::thread stepper([&clock, &done, steps = std::vector<platform::Duration>(waits)] {
        const auto release = [&](const std::string& why) {
            ADD_FAILURE() << why;
            while (!done)
                clock.AdvanceToNextSleeper(std::chrono::hours(1), std::chrono::milliseconds(1));
        };
        for (const platform::Duration d : steps) {
            if (!clock.WaitForSleeper(clock.Now() + d, std::chrono::seconds(20)))
                return release("nothing waited " +
                               std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) +
                               " ms");
            clock.Advance(d);
        }
        for (int ms = 0; !done && ms < 20000; ++ms)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!done)
            release("still waiting after the last step");
    });
    action();
    done = true;
    stepper.join();
}

// Ends a processor's link, sender and jobs when it goes. Declared after a
// test's stepped clock, it ends them before the clock goes, however the test
// ends: they wait on that clock, and the link's timers look at it. The close
// waits (for what is left to write, for the socket to let go, each 100 ms)
// are stepped.
template <class Processor>
class StoppedBeforeTheClock {
public:
    StoppedBeforeTheClock(platform::SteppedClock& clock, std::shared_ptr<Processor> processor)
        : clock_(clock), processor_(std::move(processor))
    {
    }
    ~StoppedBeforeTheClock()
    {
        StepThrough(clock_, std::chrono::milliseconds(100), [this] { processor_->Disconnect(); });
        processor_->StopJobs();
        processor_->link().StopSender();
    }
    StoppedBeforeTheClock(const StoppedBeforeTheClock&) = delete;
    StoppedBeforeTheClock& operator=(const StoppedBeforeTheClock&) = delete;

private:
    platform::SteppedClock& clock_;
    std::shared_ptr<Processor> processor_;
};

} // namespace tavrix::test
