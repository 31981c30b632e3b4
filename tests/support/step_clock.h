#pragma once
// Stepping a stepped clock through waits that the test's own thread sits in.
#include <atomic>
#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace tavrix::test {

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

// Runs `action` on this thread while another moves `clock` to the end of
// each wait under way within `horizon` of now, until `action` returns: for
// an action that sits in several waits, or in waits that may end at once
// (a close's wait for what is still to be written). The stepping starts
// once `ready` holds: what must happen before the first wait ends.
template <class Action, class Ready>
void StepThrough(platform::SteppedClock& clock, platform::Duration horizon, Action action, Ready ready)
{
    std::atomic<bool> done{false};
    std::thread stepper([&] {
        while (!done && !ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (!done)
            clock.AdvanceToNextSleeper(horizon, std::chrono::milliseconds(1));
    });
    action();
    done = true;
    stepper.join();
}

template <class Action>
void StepThrough(platform::SteppedClock& clock, platform::Duration horizon, Action action)
{
    StepThrough(clock, horizon, action, [] { return true; });
}

// Calls `stop` when it goes. Declared after a test's clock, it ends the
// threads that wait on that clock (a processor's sender and jobs) before
// the clock goes, however the test ends.
template <class Stop>
class StoppedBeforeTheClock {
public:
    explicit StoppedBeforeTheClock(Stop stop) : stop_(std::move(stop)) {}
    ~StoppedBeforeTheClock() { stop_(); }
    StoppedBeforeTheClock(const StoppedBeforeTheClock&) = delete;
    StoppedBeforeTheClock& operator=(const StoppedBeforeTheClock&) = delete;

private:
    Stop stop_;
};

} // namespace tavrix::test
