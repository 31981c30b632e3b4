#pragma once
#include <QObject>
#include <QTimer>

#include "platform/clock.h"

namespace ui {

// A repeating timer on the UI thread whose period is given in production
// milliseconds and run at the clock's pace: at the clock's scale, or, on a
// stepped clock, each time a test steps the clock past its next tick.
class UiTimer : public QObject {
    Q_OBJECT
public:
    explicit UiTimer(QObject* parent = nullptr);

    // Starts, or restarts with a new period.
    void start(int productionMs);
    void stop();
    bool isActive() const { return timer_.isActive(); }
    int period() const { return period_; } // production milliseconds

signals:
    void timeout();

private:
    void OnRealTimeout();

    QTimer timer_;
    int period_ = 0;
    // On a stepped clock: that clock, only ever compared with the process
    // clock (it may be gone), and when the next tick is due on it.
    platform::Clock* stepped_ = nullptr;
    platform::TimePoint due_{};
};

} // namespace ui
