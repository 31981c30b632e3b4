#pragma once
// Stepping a stepped clock through waits that the test's own thread sits in.
#include <chrono>
#include <initializer_list>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace tavrix::test {

// Runs `action` on this thread while another moves `clock` on by each of
// `waits` in turn, each once some thread sleeps or waits until exactly
// that long from the time the step before left: the waits `action` sits
// in, which nothing else would end.
template <class Action>
void StepDuring(platform::SteppedClock& clock, std::initializer_list<platform::Duration> waits, Action action)
{
    std::thread stepper([&clock, steps = std::vector<platform::Duration>(waits)] {
        for (const platform::Duration d : steps) {
            const bool waiting = clock.WaitForSleeper(clock.Now() + d, std::chrono::seconds(20));
            EXPECT_TRUE(waiting) << "nothing waited "
                                 << std::chrono::duration_cast<std::chrono::milliseconds>(d).count() << " ms";
            if (!waiting)
                return;
            clock.Advance(d);
        }
    });
    action();
    stepper.join();
}

} // namespace tavrix::test
