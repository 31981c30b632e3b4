#pragma once
#include <QObject>
#include <QTimer>

#include "platform/clock.h"

namespace ui {

// A timer on the UI thread, repeating unless made single-shot, whose period
// is given in production milliseconds and run at the clock's pace: at the
// clock's scale, or, on a stepped clock, each time a test steps the clock
// past its next tick.
class UiTimer : public QObject {
    Q_OBJECT
public:
    explicit UiTimer(QObject* parent = nullptr);

    // Once `productionMs` has passed on the clock, calls `slot` in
    // `context`'s thread; never once `context` is gone.
    template <class Slot>
    static void singleShot(int productionMs, QObject* context, Slot slot)
    {
        auto* timer = new UiTimer(context);
        timer->setSingleShot(true);
        connect(timer, &UiTimer::timeout, context, [timer, slot = std::move(slot)]() mutable {
            timer->deleteLater();
            slot();
        });
        timer->start(productionMs);
    }

    // Starts, or restarts with a new period.
    void start(int productionMs);
    void stop();
    // A single-shot timer ticks once a start and then stops.
    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    bool isActive() const { return timer_.isActive(); }
    int period() const { return period_; } // production milliseconds

signals:
    void timeout();

private:
    void OnRealTimeout();

    QTimer timer_;
    int period_ = 0;
    bool singleShot_ = false;
    // On a stepped clock: that clock, only ever compared with the process
    // clock (it may be gone), and when the next tick is due on it.
    platform::Clock* stepped_ = nullptr;
    platform::TimePoint due_{};
};

} // namespace ui
