#include "platform/ui/ui_timer.h"

#include <algorithm>
#include <chrono>

namespace ui {

namespace {
// How often a timer on a stepped clock looks whether the clock reached its tick.
constexpr auto kSteppedPoll = std::chrono::milliseconds(1);
} // namespace

UiTimer::UiTimer(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &UiTimer::OnRealTimeout);
}

void UiTimer::start(int productionMs)
{
    period_ = std::max(productionMs, 0);
    platform::Clock& clock = platform::GetClock();
    const std::chrono::milliseconds period(period_);
    if (dynamic_cast<platform::SteppedClock*>(&clock)) {
        stepped_ = &clock;
        due_ = clock.Now() + period;
        timer_.setSingleShot(false); // it polls the clock until the tick
        timer_.start(kSteppedPoll);
        return;
    }
    stepped_ = nullptr;
    timer_.setSingleShot(singleShot_);
    // Rounded up, so a scaled period never runs shorter than the clock says.
    timer_.start(std::chrono::ceil<std::chrono::milliseconds>(clock.RealDuration(period)));
}

void UiTimer::stop()
{
    timer_.stop();
}

void UiTimer::OnRealTimeout()
{
    if (!stepped_) {
        emit timeout();
        return;
    }
    platform::Clock& clock = platform::GetClock();
    if (&clock != stepped_) {
        start(period_); // the test's clock is gone: run on the one in place
        return;
    }
    if (clock.Now() < due_)
        return;
    // One tick per step, however far the step went, as a late real timer
    // ticks once.
    if (singleShot_)
        timer_.stop();
    due_ = clock.Now() + std::chrono::milliseconds(period_);
    emit timeout();
}

} // namespace ui
