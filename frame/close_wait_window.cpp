/*
 * Shows a window, while a close waits for sending to a processor, that says what is still being
 * sent and offers a button to stop. Each call to Waiting updates the text and shows the window
 * centred over over_ if it is hidden. It then runs a nested event loop for one interval, or until
 * the stop button ends it early. The button sets the flag StopAsked reports and disables itself.
 * WaitEnded hides the window, and a close request on the window itself is ignored.
 */
#include "frame/close_wait_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/language_tr.h"
#include "platform/ui/ui_timer.h"

namespace {
const char kTitle[] = "正在退出";
const char kSendingPlan[] = "正在向处理器发送方案“%1”，尚余 %2 行。";
const char kSendingLogos[] = "正在向处理器发送输入台标，尚余 %1 个。";
const char kExitsAfter[] = "发送完毕后程序即退出。";
const char kStopSending[] = "停止发送";
} // namespace

QString CloseWaitText(const ProcessorLink::FinishLook& look)
{
    // Logos fill one placeholder; a plan fills two in turn, its name first and then the lines
    // left.
    const QString what = look.logos ? Tr(kSendingLogos).arg(look.left)
                                    : Tr(kSendingPlan).arg(QString::fromStdString(look.plan)).arg(look.left);
    return what + QStringLiteral("\n") + Tr(kExitsAfter);
}

CCloseWaitWindow::CCloseWaitWindow(QWidget* over)
    : QWidget(over, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), over_(over)
{
    setWindowTitle(Tr(kTitle));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    text_ = new QLabel(this);
    layout->addWidget(text_);
    stop_ = new QPushButton(Tr(kStopSending), this);
    layout->addWidget(stop_, 0, Qt::AlignRight);
    connect(stop_, &QPushButton::clicked, this, [this] {
        stopAsked_ = true;
        stop_->setEnabled(false);
        if (loop_)
            loop_->quit();
    });
}

void CCloseWaitWindow::Waiting(uint32_t, const ProcessorLink::FinishLook& look, platform::Duration interval)
{
    text_->setText(CloseWaitText(look));
    if (!isVisible()) {
        adjustSize();
        // Centred on the window it was made over; with no such window, placement is left to the
        // system.
        if (over_)
            move(over_->geometry().center() - rect().center());
        show();
        raise();
    }
    // The program's loop runs on meanwhile: the window paints, a box the
    // close has answered goes, and the button can be pressed.
    QEventLoop loop;
    ui::UiTimer tick;
    connect(&tick, &ui::UiTimer::timeout, &loop, &QEventLoop::quit);
    // Rounded up, so an interval of 0.4 ms waits 1 ms rather than 0.
    tick.start(int(std::chrono::ceil<std::chrono::milliseconds>(interval).count()));
    // Set only while exec runs, so the stop button quits a loop only when one is running.
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
}

void CCloseWaitWindow::WaitEnded()
{
    hide();
}

void CCloseWaitWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window does not stop the sending; only the button does.
    event->ignore();
}
