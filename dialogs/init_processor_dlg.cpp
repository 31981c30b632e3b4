/*
 * Programs a processor's key layouts one layout per timer tick, behind a progress bar.
 * OnInitDialog starts the timer only when the processor's model row has key layouts. Each OnTimer
 * runs the next KeySteps() entry's build, advances step_ and the bar, and accepts after the last
 * layout. A failed build stops the run with a message, and done() stops the timer however the
 * dialog ends.
 */
#include "dialogs/init_processor_dlg.h"

#include "dialogs/dialog_support.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/key_layouts.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "platform/ui/modal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr char kStarting[] = "正在初始化处理器快捷键设置...";
constexpr char kNothingToDo[] = "该处理器不需要初始化，请直接退出。";
constexpr char kKeyDone[] = "%1 快捷键初始化成功...";
constexpr char kKeyFailed[] = "%1 快捷键初始化失败！";
} // namespace

CInitProcessorDlg::CInitProcessorDlg(std::shared_ptr<CQelProcessor> processor, QWidget* parent)
    : CModalDialog(parent), processor_(std::move(processor))
{
    setWindowTitle(Tr("初始化处理器"));
    setFixedSize(360, 130);
    auto* column = new QVBoxLayout(this);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("1049"));
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("1048"));
    progress_->setTextVisible(false);
    // One bar unit per layout, so the bar is full exactly when step_ reaches kKeyLayoutCount.
    progress_->setRange(0, kKeyLayoutCount);
    progress_->setValue(0);
    column->addWidget(label_);
    column->addWidget(progress_);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    MakeOkCancel(row);
    // Only "取消": the run closes the dialog itself.
    ok_->hide();
    ok_->setDefault(false);
    cancel_->setDefault(true);
    connect(&timer_, &ui::UiTimer::timeout, this, &CInitProcessorDlg::OnTimer);
}

void CInitProcessorDlg::OnInitDialog()
{
    // With no processor or no key layouts, the timer never starts and only Cancel closes the
    // dialog.
    if (!processor_ || !ModelRowOf(processor_->GetKind()).keyLayouts) {
        label_->setText(Tr(kNothingToDo));
        return;
    }
    label_->setText(Tr(kStarting));
    progress_->setRange(0, kKeyLayoutCount);
    timer_.start(kStepMs);
}

void CInitProcessorDlg::OnTimer()
{
    // Guards a tick that arrives after the last step, so KeySteps() is never indexed past its end.
    if (step_ >= kKeyLayoutCount) {
        timer_.stop();
        return;
    }
    const KeyStep& key = KeySteps()[size_t(step_)];
    if (!key.build(*processor_, key.keyMode, key.inputs)) {
        // Going on would show each key as programmed with nothing sent.
        Stop(processor_->IsConnected() ? Tr(kKeyFailed).arg(key.keyMode) : Tr(dlgtext::kNotConnected));
        return;
    }
    label_->setText(Tr(kKeyDone).arg(key.keyMode));
    // Pre-increment: the bar shows the count of layouts already done.
    progress_->setValue(++step_);
    if (step_ == kKeyLayoutCount) {
        timer_.stop();
        accept();
    }
}

void CInitProcessorDlg::Stop(const QString& message)
{
    timer_.stop();
    label_->setText(message);
    // Stop leaves the dialog open, and the label keeps the message after the box closes.
    ui::inform(this, message);
}

void CInitProcessorDlg::done(int result)
{
    // However the dialog ends, no key follows; those sent stay in effect.
    timer_.stop();
    CModalDialog::done(result);
}

int RunInitProcessorDlg(QWidget* parent, const std::shared_ptr<CQelProcessor>& processor)
{
    CInitProcessorDlg dialog(processor, parent);
    // Accepted only when every layout was built; any failure leaves the result to Cancel.
    return dialog.DoModal();
}
