#pragma once
#include "platform/clock.h"
#include "tests/support/ui/scripted_modal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>

namespace tavrix::test {

// Base of UI tests that script prompts: every queued answer must be used.
class UiTest : public testing::Test {
protected:
    ScriptedModal& modal() { return scriptedModal(); }
    void TearDown() override { EXPECT_EQ(scriptedModal().pendingAnswers(), 0u) << "scripted answers never asked for"; }
};

// Delivers queued events until `done` holds; the deadline is a safety net
// against a broken build hanging, not a timing assertion.
template <class Pred>
bool pumpUntil(Pred done, int deadlineMs = 10000)
{
    QDeadlineTimer deadline(deadlineMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Delivers queued events and moves `clock` to the end of each pause or wait
// under way that ends within `horizon` of now, until `done` holds. Time
// goes only where some thread waits, and never past a wait that ends
// beyond the horizon: a time-out that a reply on its way must beat lies
// beyond it. The deadline is a safety net, not a timing assertion.
template <class Pred>
bool stepUntil(platform::SteppedClock& clock, platform::Duration horizon, Pred done, int deadlineMs = 20000)
{
    QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done())
            return true;
        if (deadline.hasExpired())
            return false;
        clock.AdvanceToNextSleeper(horizon, std::chrono::milliseconds(1));
    }
}

// Moves `clock` on by `d`, as far as a UI timer's period, and delivers
// events until `done` holds: the timers the step reached tick meanwhile.
template <class Pred>
bool stepThen(platform::SteppedClock& clock, platform::Duration d, Pred done, int deadlineMs = 10000)
{
    clock.Advance(d);
    return pumpUntil(done, deadlineMs);
}

// Moves the mouse to `pos` over the widget with no button held. QTest does
// that by moving the global cursor, which reaches no hidden widget; this
// hands the move to the widget itself.
inline void hoverAt(QWidget& widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(widget.mapToGlobal(pos)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &move);
}

} // namespace tavrix::test
