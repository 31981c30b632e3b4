/*
 * Edits a border size, a border brightness and an enable flag for the selected processor in a
 * small fixed-size modal dialog. RunBorderFineTune fills the dialog's public m_ fields from the
 * processor's app options and the last recorded tuning, then runs it modally. On accept it writes
 * the size back into the options, saves them and queues the border commands. OnInitDialog copies
 * the m_ fields into the controls, and OnOK checks both number fields before it writes anything
 * back.
 */
#include "dialogs/fwnd_size_fine_tune_dlg.h"
#include "context/context.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/device_values.h"
#include "dialogs/dialog_support.h"
#include "dialogs/dialog_texts.h"
#include "model/processor.h"
#include "model/processor_settings.h"
#include "platform/ui/modal.h"
#include "uikit/digit_filter.h"

namespace {
constexpr int kWidth = 330;
constexpr int kHeight = 150;
// The size row alone when the brightness is hidden.
constexpr QRect kSingleLabel(10, 30, 70, 20);
constexpr QRect kSingleEdit(90, 30, 160, 20);
constexpr QRect kSingleHint(260, 30, 50, 20);
// The GetObm() value at which the brightness row is hidden and the size row moves down from y 20
// to y 30.
constexpr int kObmSingleRow = 1;
} // namespace

CDlgFWndSizeFineTune::CDlgFWndSizeFineTune(QWidget* parent) : CModalDialog(parent)
{
    setFixedSize(kWidth, kHeight);
    // Gives each control both its rectangle and its object name in one step.
    const auto place = [this](QWidget* w, const QRect& r, const char* id) {
        w->setGeometry(r);
        w->setObjectName(QString::fromLatin1(id));
    };
    sizeLabel_ = new QLabel(this);
    place(sizeLabel_, {10, 20, 70, 20}, "sizeLabel");
    size_ = new QLineEdit(this);
    FilterDigits(size_);
    place(size_, {90, 20, 160, 20}, "1198");
    sizeHint_ = new QLabel(QStringLiteral("(0-15)"), this);
    place(sizeHint_, {260, 20, 50, 20}, "sizeHint");
    brightnessLabel_ = new QLabel(this);
    place(brightnessLabel_, {10, 50, 70, 20}, "brightnessLabel");
    brightness_ = new QLineEdit(this);
    FilterDigits(brightness_);
    place(brightness_, {90, 50, 160, 20}, "1174");
    brightnessHint_ = new QLabel(QStringLiteral("(0-3)"), this);
    place(brightnessHint_, {260, 50, 50, 20}, "brightnessHint");
    enable_ = new QCheckBox(this);
    place(enable_, {10, 80, 200, 20}, "1137");
    // Creates ok_ and cancel_, so it has to run before the two setGeometry calls that follow.
    MakeOkCancel();
    ok_->setGeometry(150, 112, 75, 26);
    cancel_->setGeometry(240, 112, 75, 26);
}

void CDlgFWndSizeFineTune::OnInitDialog()
{
    setWindowTitle(Tr("边框微调"));
    sizeLabel_->setText(Tr("边框大小:"));
    brightnessLabel_->setText(Tr("边框亮度:"));
    enable_->setText(Tr("启用调整"));
    // The m_ fields must be set before DoModal, because this is the only place they reach the
    // controls.
    size_->setText(QString::number(m_nSize));
    brightness_->setText(QString::number(m_nBrightness));
    enable_->setChecked(m_bEnable);
    const auto processor = SelectedProcessor();
    // With no selected processor, or any other value, both rows stay visible.
    if (processor && processor->settings().GetObm() == kObmSingleRow) {
        for (QWidget* w : {static_cast<QWidget*>(brightnessLabel_), static_cast<QWidget*>(brightness_),
                           static_cast<QWidget*>(brightnessHint_)})
            w->hide();
        sizeLabel_->setGeometry(kSingleLabel);
        size_->setGeometry(kSingleEdit);
        sizeHint_->setGeometry(kSingleHint);
    }
}

void CDlgFWndSizeFineTune::OnOK()
{
    // An empty result means the field was refused, and the dialog stays open. Both fields are
    // checked before any member is written, so a refused brightness leaves the size unchanged too.
    // The brightness is checked even when hidden, and then it holds m_nBrightness.
    const auto size = TakeNumberField(this, size_, 0, border::kMaxSize);
    if (!size)
        return;
    const auto brightness = TakeNumberField(this, brightness_, 0, border::kMaxBrightness);
    if (!brightness)
        return;
    m_bEnable = enable_->isChecked();
    m_nSize = int(*size);
    m_nBrightness = int(*brightness);
    // Records the pair, and RunBorderFineTune reads the brightness back from it the next time.
    SetLastBorderTuning({m_nSize, m_nBrightness});
    accept();
}

void RunBorderFineTune(QWidget* parent, const std::function<void()>& resendPlan)
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    CDlgFWndSizeFineTune dialog(parent);
    CQelProcessor::AppOptions options = processor->settings().GetAppOptions();
    dialog.m_bEnable = options.inflateEnable != 0;
    // Only the bottom side is read, because all four sides are written with the same value on
    // accept.
    dialog.m_nSize = options.inflateRect.bottom;
    // The app options hold no brightness, so it comes from the last tuning.
    dialog.m_nBrightness = LastBorderTuning().brightness;
    if (dialog.DoModal() != QDialog::Accepted)
        return;

    const int size = dialog.m_nSize;
    // One size for every side: for example, 5 gives {5, 5, 5, 5}.
    options.inflateRect = Rect{size, size, size, size};
    options.inflateEnable = dialog.m_bEnable ? 1 : 0;
    processor->settings().SetAppOptions(options);
    // The options are saved on accept even when the processor is not connected.
    processor->SavePro();
    // Queued either way: the sender drops them while the link is down.
    for (const std::string& line : BorderCommands(dialog.m_bEnable, size, dialog.m_nBrightness))
        processor->QueueCommand(line);
    // Not connected: the user is told and resendPlan is skipped.
    if (!processor->IsConnected()) {
        ui::inform(parent, Tr(dlgtext::kNotConnected));
        return;
    }
    // resendPlan may be empty, and then nothing more is done.
    if (resendPlan)
        resendPlan();
}
