/*
 * A modal dialog that waits for the processor's input resolutions to be read. On a timer it asks
 * the InputReadWait for its state, then either updates the text with the seconds left and the
 * unread names, accepts when ready, or rejects on timeout. OnInitDialog shows the first text and
 * starts the timer.
 */
#include "dialogs/input_wait_dlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/dialog_support.h"
#include "plan/input_wait.h"
#include "views/input_wait_texts.h"

namespace {
constexpr char kTitle[] = "读取输入信号";
constexpr char kWaiting[] = "正在读取处理器输入信号的分辨率，请稍等... %1";
constexpr int kMargin = 24;
} // namespace

CInputWaitDlg::CInputWaitDlg(InputReadWait& wait, QWidget* parent) : CModalDialog(parent), wait_(wait)
{
    setWindowTitle(Tr(kTitle));
    text_ = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(text_);
    connect(&timer_, &ui::UiTimer::timeout, this, &CInputWaitDlg::OnTimer);
}

void CInputWaitDlg::OnInitDialog()
{
    ShowText();
    timer_.start(InputReadWait::kCheckMs);
}

void CInputWaitDlg::ShowText()
{
    text_->setText(WithUnreadNames(Tr(kWaiting).arg(wait_.SecondsLeft()), wait_.UnreadNames()));
}

void CInputWaitDlg::OnTimer()
{
    // The timer is stopped before accept or reject so that no further check runs; only Waiting
    // refreshes the text.
    switch (wait_.Check()) {
    case InputReadWait::State::Ready:
        timer_.stop();
        accept();
        return;
    case InputReadWait::State::TimedOut:
        timer_.stop();
        reject();
        return;
    case InputReadWait::State::Waiting: break;
    }
    ShowText();
}
