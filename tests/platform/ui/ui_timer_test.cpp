/*
 * Tests ui::UiTimer against whichever platform clock is installed. Under a ScaledClock, a period
 * given in production milliseconds passes in scaled real time. Under a SteppedClock, the timer
 * fires only when the test advances the clock. Single-shot timers fire once and skip a context
 * object that has been destroyed. Each test installs its clock through a ScopedClock, counts the
 * timeout signal in a lambda and runs the event loop with tavrix::test::pumpUntil.
 */
#include "platform/ui/ui_timer.h"
#include "platform/clock.h"
#include "tests/support/ui/ui_test.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

TEST(UiTimer, RunsProductionPeriodsAtTheClocksScale)
{
    // A scale of 1000 passes each production millisecond in a thousandth of one.
    platform::ScaledClock fast(1000);
    platform::ScopedClock scoped(fast);

    ui::UiTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ui::UiTimer::timeout, [&] { ++ticks; });
    QElapsedTimer real;
    real.start();
    timer.start(60000); // a minute in production: 60 ms here
    EXPECT_EQ(timer.period(), 60000);

    // Unscaled, two ticks would take two minutes, far past this deadline.
    tavrix::test::pumpUntil([&] { return ticks >= 2; }, 20000);
    EXPECT_EQ(ticks, 2);
    // Two 60000 ms periods at scale 1000 take at least 2 * 60 real milliseconds.
    EXPECT_GE(real.elapsed(), 2 * 60);

    timer.stop();
    EXPECT_FALSE(timer.isActive());
}

TEST(UiTimer, OnASteppedClockTicksOnlyWhenStepped)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);

    ui::UiTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ui::UiTimer::timeout, [&] { ++ticks; });
    timer.start(1000);
    // A never-true predicate pumps for 30 ms, so any due event runs; none may, since the stepped
    // clock has not moved.
    tavrix::test::pumpUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, 0);
    clock.Advance(std::chrono::milliseconds(999));
    tavrix::test::pumpUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, 0);
    // This last millisecond brings the clock to exactly the 1000 ms period, and the timer is due
    // at that boundary.
    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(tavrix::test::pumpUntil([&] { return ticks == 1; }));
    clock.Advance(std::chrono::seconds(5)); // one tick per step, as a late timer
    EXPECT_TRUE(tavrix::test::pumpUntil([&] { return ticks == 2; }));
    // The extra pump shows that no backlog of the five skipped periods follows.
    tavrix::test::pumpUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, 2);
}

TEST(UiTimer, SingleShotTicksOnceAndNeverForAContextThatWent)
{
    // On the real clock, as a plain single-shot timer.
    {
        ui::UiTimer timer;
        int ticks = 0;
        QObject::connect(&timer, &ui::UiTimer::timeout, [&] { ++ticks; });
        timer.setSingleShot(true);
        timer.start(1);
        EXPECT_TRUE(tavrix::test::pumpUntil([&] { return ticks == 1; }));
        tavrix::test::pumpUntil([] { return false; }, 30);
        EXPECT_EQ(ticks, 1);
        // After firing, a single-shot timer is no longer active.
        EXPECT_FALSE(timer.isActive());
    }

    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    ui::UiTimer timer;
    int ticks = 0;
    QObject::connect(&timer, &ui::UiTimer::timeout, [&] { ++ticks; });
    timer.setSingleShot(true);
    timer.start(5000);
    QObject context;
    int called = 0;
    // The static singleShot calls its lambda only while the context object still lives.
    ui::UiTimer::singleShot(5000, &context, [&] { ++called; });
    int late = 0;
    {
        QObject gone;
        // The object gone is destroyed at the end of this block, before its deadline, so late
        // stays 0.
        ui::UiTimer::singleShot(5000, &gone, [&] { ++late; });
    }
    clock.Advance(std::chrono::milliseconds(4999));
    tavrix::test::pumpUntil([] { return false; }, 30);
    EXPECT_EQ(ticks + called, 0);
    clock.Advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(tavrix::test::pumpUntil([&] { return ticks == 1 && called == 1; }));
    // A further full period passes and the single-shot timer does not fire again.
    clock.Advance(std::chrono::seconds(5));
    tavrix::test::pumpUntil([] { return false; }, 30);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(timer.isActive());
    EXPECT_EQ(called, 1);
    EXPECT_EQ(late, 0);
}

} // namespace
