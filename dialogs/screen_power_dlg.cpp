/*
 * Builds the screen power settings dialog by hand at fixed pixel positions, fills it from
 * m_settings when it opens, and writes the fields back on OK. The mode combo drives
 * ShowModeDetails, which shows either the serial fields or the network fields in the one detail
 * group, because the two sets share rectangles in pairs. OnOK checks each field in turn and stops
 * at the first bad one with focus on it. Only when all pass does it write m_settings and, if
 * m_pSystem is set, save them, staying open when the save fails. RunScreenConfig shows any file
 * notice first, then installs a controller for the model once the operator accepts.
 */
#include "dialogs/screen_power_dlg.h"

#include "dialogs/dialog_support.h"
#include "dialogs/field_check.h"
#include "dialogs/screen_power_system.h"
#include "platform/ui/modal.h"
#include "uikit/digit_filter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Template 170 shown at 430 x 300: the model group right of it stays out
// of view.
constexpr int kDialogWidth = 430;
constexpr int kDialogHeight = 300;
// Upper bound of the network port field, matching the uint16_t it is stored in.
constexpr int kMaxNetPort = 65535;
constexpr int kMinBaud = 1;
constexpr char kCommandTooLong[] = "命令过长，最多255个字符！";
constexpr char kCommandNotHex[] = "命令格式错误，请输入以空格分隔的十六进制字节，如：D5 11 FF 10 01 AA";
constexpr char kBadAddress[] = "请输入有效的IP地址！";
constexpr char kNotSaved[] = "屏幕设置未能保存到 TVConfig.pro，请重试！";
// Port name stored when the port list has no current entry, for example when it lists no ports at
// all.
constexpr char kFallbackPort[] = "COM1";

// Indexes follow the order OnInitDialog adds the modes: 0 serial, 1 TCP, 2 UDP. Any other value
// gets the generic caption.
const char* DetailCaption(int mode)
{
    switch (mode) {
    case 0: return "串口连接详细参数";
    case 1: return "TCP连接详细参数";
    case 2: return "UDP连接详细参数";
    default: return "详细参数";
    }
}

// Unlike Place it sets no object name; its text is set later, in OnInitDialog.
QLabel* Label(QWidget* parent, const QRect& at)
{
    auto* label = new QLabel(parent);
    label->setGeometry(at);
    return label;
}

// A control of the template, named by its id.
template <class Control>
Control* Place(QWidget* parent, const char* id, const QRect& at)
{
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(id));
    control->setGeometry(at);
    return control;
}

} // namespace

// Only creates and places the controls. Their texts and values are set in OnInitDialog, once
// m_settings has been filled by the opener.
CDlgScreenConfig::CDlgScreenConfig(QWidget* parent) : CModalDialog(parent)
{
    resize(kDialogWidth, kDialogHeight);

    connection_ = new QGroupBox(this);
    connection_->setGeometry(10, 8, 410, 52);
    modeLabel_ = Label(connection_, QRect(12, 20, 80, 22));
    mode_ = Place<QComboBox>(connection_, "1120", QRect(96, 20, 160, 22));

    // The serial controls below and the network controls take the same rectangles in pairs (port
    // list with IP, baud with net port). ShowModeDetails keeps only one of each pair visible.
    detail_ = Place<QGroupBox>(this, "1125", QRect(10, 66, 410, 84));
    portLabel_ = Label(detail_, QRect(12, 22, 80, 22));
    ports_ = Place<QComboBox>(detail_, "1121", QRect(96, 22, 160, 22));
    baudLabel_ = Label(detail_, QRect(12, 52, 80, 22));
    baud_ = Place<QLineEdit>(detail_, "1122", QRect(96, 52, 160, 22));
    FilterDigits(baud_);
    ipLabel_ = Label(detail_, QRect(12, 22, 80, 22));
    ip_ = Place<QLineEdit>(detail_, "1123", QRect(96, 22, 160, 22));
    netPortLabel_ = Label(detail_, QRect(12, 52, 80, 22));
    port_ = Place<QLineEdit>(detail_, "1124", QRect(96, 52, 160, 22));
    FilterDigits(port_);

    commands_ = new QGroupBox(this);
    commands_->setGeometry(10, 156, 410, 100);
    openLabel_ = Label(commands_, QRect(12, 20, 80, 22));
    open_ = Place<QLineEdit>(commands_, "1180", QRect(96, 20, 300, 22));
    closeLabel_ = Label(commands_, QRect(12, 48, 80, 22));
    close_ = Place<QLineEdit>(commands_, "1178", QRect(96, 48, 300, 22));
    hint_ = Label(commands_, QRect(96, 74, 300, 20));

    // Placed at x 440, right of the 430-pixel dialog, and hidden as well.
    advanced_ = new QGroupBox(this);
    advanced_->setGeometry(440, 8, 150, 60);
    model_ = new QRadioButton(QStringLiteral("kestavo"), advanced_);
    model_->setObjectName(QStringLiteral("1126"));
    model_->setGeometry(12, 24, 120, 22);
    advanced_->hide();

    MakeOkCancel();
    ok_->setGeometry(250, 264, 80, 26);
    cancel_->setGeometry(340, 264, 80, 26);

    // Each index change redraws the detail group. OnInitDialog blocks this signal while it refills
    // the list and calls ShowModeDetails itself.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this](int index) { ShowModeDetails(index); });
}

void CDlgScreenConfig::OnInitDialog()
{
    setWindowTitle(Tr("屏幕设置"));
    connection_->setTitle(Tr("连接设置"));
    modeLabel_->setText(Tr("连接方式:"));
    portLabel_->setText(Tr("串口号:"));
    baudLabel_->setText(Tr("波特率:"));
    ipLabel_->setText(Tr("IP地址:"));
    netPortLabel_->setText(Tr("端口号:"));
    commands_->setTitle(Tr("开/关机协议"));
    openLabel_->setText(Tr("打开指令"));
    closeLabel_->setText(Tr("关闭指令"));
    hint_->setText(Tr("命令格式示例：XX XX XX XX XX"));
    advanced_->setTitle(Tr("高级设置"));
    model_->setChecked(true);

    // clear() and addItem move the current index. The blocker stops the lambda from running on
    // those passing indexes, and it lasts until the function returns.
    const QSignalBlocker quiet(mode_);
    mode_->clear();
    for (const char* text : {"串口连接", "TCP连接", "UDP连接"})
        mode_->addItem(Tr(text));
    // Any stored mode other than 0 or 1 shows as UDP; for example, 5 selects index 2.
    // ShowModeDetails still gets the raw value, so 5 shows the network fields under the generic
    // caption.
    const int mode = m_settings.commMode == 0 ? 0 : m_settings.commMode == 1 ? 1 : 2;
    mode_->setCurrentIndex(mode);
    ShowModeDetails(m_settings.commMode);

    FillPortList(*ports_, m_settings.serial.portName);

    baud_->setText(QString::number(m_settings.serial.baudRate));
    port_->setText(QString::number(m_settings.port));
    ip_->setText(QString::fromStdString(FormatDottedQuad(m_settings.ip)));
    // The stored commands, so that OK after changing only the line keeps them.
    open_->setText(QString::fromStdString(m_settings.openCmd));
    close_->setText(QString::fromStdString(m_settings.closeCmd));
}

void CDlgScreenConfig::ShowModeDetails(int mode)
{
    detail_->setTitle(Tr(DetailCaption(mode)));
    const bool serial = mode == 0;
    for (QWidget* w : {static_cast<QWidget*>(ports_), static_cast<QWidget*>(baud_), static_cast<QWidget*>(portLabel_),
                       static_cast<QWidget*>(baudLabel_)})
        w->setVisible(serial);
    for (QWidget* w : {static_cast<QWidget*>(ip_), static_cast<QWidget*>(port_), static_cast<QWidget*>(ipLabel_),
                       static_cast<QWidget*>(netPortLabel_)})
        w->setVisible(!serial);
}

// Writes `command` only when the check passes. On either refusal it informs the operator and puts
// focus in the edit, leaving `command` untouched.
bool CDlgScreenConfig::TakeCommand(QLineEdit* edit, std::string& command)
{
    const std::string text = edit->text().toStdString();
    switch (CheckHexCommand(text)) {
    case HexCommandCheck::ok: command = text; return true;
    case HexCommandCheck::too_long: ui::inform(this, Tr(kCommandTooLong)); break;
    case HexCommandCheck::bad_piece: ui::inform(this, Tr(kCommandNotHex)); break;
    }
    edit->setFocus();
    return false;
}

// Nothing in m_settings changes until every field has passed, so a refusal leaves the settings as
// they were and the dialog open.
void CDlgScreenConfig::OnOK()
{
    // The 0..65535 port range is checked in every mode, even while its field is hidden.
    const auto port = TakeNumberField(this, port_, 0, kMaxNetPort);
    if (!port)
        return;
    // No line runs at 0 baud. The field shows in serial mode only: there a
    // bad rate is refused, elsewhere the stored one stays.
    auto baud = ParseIntField(baud_->text(), kMinBaud, INT32_MAX);
    if (!baud && mode_->currentIndex() == 0) {
        // Run on the same field only for its refusal message and focus; here it is known to fail.
        TakeNumberField(this, baud_, kMinBaud, INT32_MAX);
        return;
    }
    if (!baud)
        baud = m_settings.serial.baudRate;
    uint32_t ip = 0;
    // The address is checked in every mode. Surrounding spaces are trimmed first.
    if (!ParseDottedQuad(ip_->text().trimmed().toStdString(), ip)) {
        ui::inform(this, Tr(kBadAddress));
        ip_->setFocus();
        ip_->selectAll();
        return;
    }
    std::string openCmd;
    std::string closeCmd;
    // Short-circuits: the close command is checked only once the open command passes, so the
    // operator sees one message at a time.
    if (!TakeCommand(open_, openCmd) || !TakeCommand(close_, closeCmd))
        return;

    const int index = mode_->currentIndex();
    m_settings.commMode = index == 0 ? 0 : index == 1 ? 1 : 2;
    m_settings.serial.portName = ports_->currentIndex() >= 0 ? ports_->currentText().toStdString() : kFallbackPort;
    m_settings.serial.baudRate = uint32_t(*baud);
    m_settings.ip = ip;
    m_settings.port = uint16_t(*port);
    // Reset to 0 on every accepted OK.
    m_nSpare = 0;
    m_settings.openCmd = openCmd;
    m_settings.closeCmd = closeCmd;
    // On a failed write SaveSettings restores its own previous settings. m_settings here keeps the
    // new values, and the dialog stays open for a retry or Cancel.
    if (m_pSystem && !m_pSystem->SaveSettings(m_settings)) {
        ui::inform(this, Tr(kNotSaved));
        return;
    }
    accept();
}

bool RunScreenConfig(CLargeScreenSystem& system, QWidget* parent)
{
    // The notice comes before the dialog, so the operator knows why built-in values are shown.
    if (!system.FileNotice().empty())
        ui::inform(parent, TranslateText(QString::fromStdString(system.FileNotice())));
    CDlgScreenConfig dlg(parent);
    dlg.m_settings = system.Settings();
    dlg.m_pSystem = &system;
    if (dlg.DoModal() != QDialog::Accepted)
        return false;
    // SetTV releases the previous controller. A model without a creator installs null, after which
    // Send reports failure (1).
    system.SetTV(CreateTVByModel(dlg.m_settings.model));
    return true;
}
