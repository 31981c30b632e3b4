/*
 * Shows an about dialog: an about text read from a file, plus two buttons that ask the selected
 * processor for its FPGA and firmware versions. The constructor places each control at a fixed
 * pixel rectangle, and OnInitDialog sets the translated texts and subscribes to the two version
 * events. A button press clears the stored version list of its kind and queues a query command.
 * The reply comes later as an event, and its handler reads the list back from the processor's
 * settings, not from the event. The press and the reply both do nothing when no connected
 * processor is selected.
 */
#include "dialogs/zem_about_dlg.h"
#include "context/context.h"

#include <QLabel>
#include <QPushButton>

#include "core/event_signals.h"
#include "dialogs/about_text.h"
#include "dialogs/dialog_support.h"
#include "dialogs/dialog_texts.h"
#include "model/processor.h"
#include "model/processor_settings.h"
#include "platform/ui/modal.h"

namespace {
// Pixel layout of template 161.
constexpr int kDialogWidth = 420;
constexpr int kDialogHeight = 330;
constexpr QRect kAbout(12, 12, 396, 150);
constexpr QRect kFpgaButton(12, 172, 120, 26);
constexpr QRect kMcuButton(216, 172, 120, 26);
constexpr QRect kFpgaText(12, 204, 192, 80);
constexpr QRect kMcuText(216, 204, 192, 80);
constexpr QRect kClose(333, 294, 75, 26);

// Queued as raw text with its line ending; the answer is taken by the event handler connected in
// OnInitDialog, not by the code that queues the command.
constexpr char kQueryFpga[] = "GP GFPV 0xff\r\n";
constexpr char kQueryMcu[] = "GP GFWV 0xff\r\n";

// A read-only text area at a fixed rectangle, aligned top-left and wrapped at its width;
// plain-text format keeps the about file or a version list from being read as markup.
QLabel* TextLabel(QWidget* parent, const QRect& rect, int id)
{
    auto* label = PlaceControl(new QLabel(parent), rect, id);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QPushButton* Button(QWidget* parent, const QString& text, const QRect& rect, int id)
{
    auto* button = PlaceControl(new QPushButton(text, parent), rect, id);
    // Focus alone does not make a button the default, so Enter stays on close_, which the
    // constructor makes the default.
    button->setAutoDefault(false);
    return button;
}

// The current processor when it is connected; told otherwise.
std::shared_ptr<CQelProcessor> ConnectedProcessor(QWidget* parent)
{
    auto processor = SelectedProcessor();
    if (processor && processor->IsConnected())
        return processor;
    // The user has already been told here, so a null return just tells the caller to skip the
    // query.
    ui::inform(parent, Tr(dlgtext::kNotConnected));
    return nullptr;
}
} // namespace

CZemAboutDlg::CZemAboutDlg(QWidget* parent) : CModalDialog(parent)
{
    setFixedSize(kDialogWidth, kDialogHeight);
    about_ = TextLabel(this, kAbout, 1076);
    fpga_ = Button(this, Tr("获取FPGA版本"), kFpgaButton, 1265);
    mcu_ = Button(this, Tr("获取单片机版本"), kMcuButton, 1177);
    fpgaText_ = TextLabel(this, kFpgaText, 1267);
    mcuText_ = TextLabel(this, kMcuText, 1266);
    // Its text is set in OnInitDialog, together with the window title.
    close_ = Button(this, QString(), kClose, 2);
    close_->setDefault(true);
    connect(fpga_, &QPushButton::clicked, this, [this] { OnGetFpgaVersion(); });
    connect(mcu_, &QPushButton::clicked, this, [this] { OnGetMcuVersion(); });
    connect(close_, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CZemAboutDlg::~CZemAboutDlg() = default;

void CZemAboutDlg::OnInitDialog()
{
    setWindowTitle(Tr("关于"));
    close_->setText(Tr("关闭"));
    about_->setText(ReadAboutText(AboutFilePath()));
    fpgaConnection_ =
        CQelEvtSignals::ConnectGetFPGAVer([this](const CGetFPGAVerEvent& event) { OnFpgaVersion(event); });
    mcuConnection_ = CQelEvtSignals::ConnectGetSTMVer([this](const CGetSTMVerEvent& event) { OnMcuVersion(event); });
}

void CZemAboutDlg::OnGetFpgaVersion()
{
    if (const auto processor = ConnectedProcessor(this)) {
        // Cleared before the query so the list shown after the answer is not mixed with entries
        // from an earlier query.
        processor->settings().ClearFpgaVersions();
        processor->QueueCommand(kQueryFpga);
    }
}

void CZemAboutDlg::OnGetMcuVersion()
{
    if (const auto processor = ConnectedProcessor(this)) {
        processor->settings().ClearFirmwareVersions();
        processor->QueueCommand(kQueryMcu);
    }
}

// The event's contents go unused; the text comes from the list kept in the processor's settings,
// and nothing changes if the processor was disconnected in the meantime.
void CZemAboutDlg::OnFpgaVersion(const CGetFPGAVerEvent&)
{
    const auto processor = SelectedProcessor();
    if (processor && processor->IsConnected())
        fpgaText_->setText(VersionListText(processor->settings().GetFpgaVersions()));
}

void CZemAboutDlg::OnMcuVersion(const CGetSTMVerEvent&)
{
    const auto processor = SelectedProcessor();
    if (processor && processor->IsConnected())
        mcuText_->setText(VersionListText(processor->settings().GetFirmwareVersions()));
}
