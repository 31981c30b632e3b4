#pragma once
#include <QString>
#include <QWidget>

#include "startup/bootstrap.h"

class QEventLoop;
class QLabel;
class QPushButton;

// The words a close's wait shows: the plan being sent and its lines still
// to go, or the input logos still to go.
QString CloseWaitText(const ProcessorLink::FinishLook& look);

// The small window a close shows while it waits for work on its way to a
// processor, over the main window: what goes and how much is left, and a
// button that stops sending as another Ctrl+C does, at once. While it shows, the
// rest of the program takes no input; closing it is not stopping.
class CCloseWaitWindow : public QWidget, public ICloseWatcher {
    Q_OBJECT
public:
    explicit CCloseWaitWindow(QWidget* over);

    void Waiting(uint32_t processorId, const ProcessorLink::FinishLook& look, platform::Duration interval) override;
    bool StopAsked() const override { return stopAsked_; }
    void WaitEnded() override;

    QLabel* Text() const { return text_; }
    QPushButton* StopButton() const { return stop_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* over_;
    QLabel* text_;
    QPushButton* stop_;
    bool stopAsked_ = false;
    QEventLoop* loop_ = nullptr; // the loop Waiting runs, while it runs
};
