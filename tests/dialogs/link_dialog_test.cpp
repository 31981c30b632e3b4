// The processor link and network settings dialog on a processor of the
// simulator: what it opens with and hands back, the device's address,
// mask and gateway set behind the password, and the reads that wait on
// the UI thread. Every address typed or answered is 127.0.0.1.
#include <QCheckBox>
#include <QClipboard>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <filesystem>

#include "comm/net_manager.h"
#include "context/context.h"
#include "core/event_pump.h"
#include "core/event_queue.h"
#include "core/event_signals.h"
#include "comm/sport_operator.h"
#include "dialogs/ip_address_ctrl.h"
#include "dialogs/password_check.h"
#include "dialogs/password_dlg.h"
#include "dialogs/set_processor_dlg.h"
#include "model/processor_jobs.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_settings.h"
#include "model/pro_delay_sender.h"
#include "comm/tcp_client.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/model/busy_processor.h"
#include "tests/model/link_fixture.h"
#include "tests/support/recording_channel.h"
#include "tests/support/stepping.h"
#include "tests/support/ui/screenshot.h"

using namespace dialogtest;
using tavrix::test::StepThrough;
namespace fs = std::filesystem;

namespace {

void TypeAddress(CIpAddressCtrl* control, const QString& dotted)
{
    // QStringList::value gives an empty string past the end, so fewer than four parts leave the
    // last fields blank, and an empty part such as the third in "127.0..1" types a blank into that
    // field.
    const QStringList parts = dotted.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        Type(control->Field(i), parts.value(i));
}

// Each OK click must bring a message, because the 300 is refused and never fixed. After both
// refusals the first field still holds 300 with it selected, ready to be typed over.
void RefusedAtEveryOk(CIpAddressCtrl* control, QPushButton* ok)
{
    TypeAddress(control, QStringLiteral("300.1.2.3"));
    ClickTold(ok);
    ClickTold(ok);
    EXPECT_EQ(control->Field(0)->selectedText(), QStringLiteral("300")) << LastTold().toStdString();
}

std::string Ended(const std::string& line)
{
    // Every line the simulator sends or receives here ends in CR LF, so replies are built the same
    // way.
    return line + "\r\n";
}

// Each test gets a connected processor 1 with source 203 selected and a pump that delivers events
// every 5 ms. Run opens the dialog as the frame does, and the Answer helpers queue replies for the
// dialogs a later click opens.
class LinkDialog : public tavrix::test::UiTest {
protected:
    void SetUp() override
    {
        // Events left in the shared queue by an earlier test would otherwise reach this test's
        // dialogs.
        CEvtQueue::get_instance().Clear();
        fs::create_directories("ports");
        // Serial ports are listed from this directory, where tests put symlinks that stand as
        // ports. The old root is kept so TearDown can restore it.
        previousRoot_ = CSPortOperator::SetScanRoot(fs::absolute("ports").string());
        AddTestSource(*link.processor, 203, 1920, 1080);
        // OK reconnects to whatever the connection holds: loopback only.
        PointAtLoopback(*link.processor, link.simulator.Port());
        // The dialog's operations act on the selected processor and source; tests later select
        // processor 2 or none through the same call.
        CQelContext::SetSelSigSrc(1, 203);
        // The frame's event pump, which brings the replies to the dialog.
        QObject::connect(&pump_, &QTimer::timeout, [] { PumpEvents(); });
        pump_.start(5);
        ASSERT_TRUE(tavrix::test::pumpUntil([&] { return link.processor->IsConnected(); }));
        // The stepped clock only moves when told, so the delay sender's start delay must be passed
        // by hand before anything is sent. SentBefore then drains what setup sent, so later checks
        // see only what the test caused.
        clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
        SentBefore();
    }
    void TearDown() override
    {
        // The pump is stopped first so no PumpEvents call runs while the rest is torn down.
        pump_.stop();
        CSPortOperator::SetScanRoot(previousRoot_);
        // Tests set the accepted flag on purpose; clearing it keeps it from carrying into the next
        // test.
        SetPasswordAccepted(false);
        UiTest::TearDown();
    }

    // Runs the dialog on the current processor as the frame opens it and
    // `work` on it; the settings it hands back.
    LinkSettings Run(std::function<void(CSetProcessorDlg&)> work, bool ok = true)
    {
        CSetProcessorDlg dialog(link.processor);
        dialog.settings = LinkSettingsOf(*link.processor);
        // The answer runs once DoModal shows the dialog. The work runs inside the modal loop, then
        // OK or Cancel ends it, and the result returned here is what DoModal reports.
        modal().answerDialog([&](QDialog& d) {
            Open(d);
            work(dialog);
            QTest::mouseClick(ok ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), ok ? QDialog::Accepted : QDialog::Rejected);
        // The settings are read after the dialog closed, so they show what OK or Cancel left, not
        // what the processor stores.
        return dialog.settings;
    }

    // The default entry is the one the tests treat as the right password; a different entry makes
    // the password dialog complain.
    void AnswerPassword(const QString& entry = QStringLiteral("739146"))
    {
        // This only queues the answer; it fires when a later click opens a password dialog.
        AnswerAs<CPasswordDlg>([entry](CPasswordDlg& password) {
            Type(password.PasswordEdit(), entry);
            QTest::mouseClick(password.OkButton(), Qt::LeftButton);
        });
    }

    // Answers the address dialog: checks what it opens with, enters the
    // new texts.
    void AnswerAddress(const QString& shownAddress, const QString& shownPort, const QString& address,
                       const QString& port)
    {
        AnswerAs<CSetIpAddrDlg>([=](CSetIpAddrDlg& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置硬件设备Ip地址"));
            EXPECT_EQ(dialog.AddressCtrl()->Text(), shownAddress);
            EXPECT_EQ(dialog.PortEdit()->text(), shownPort);
            // Out of range first: told, and the dialog stays.
            Type(dialog.PortEdit(), QStringLiteral("0"));
            ClickTold(dialog.OkButton());
            Type(dialog.PortEdit(), QStringLiteral("65536"));
            ClickTold(dialog.OkButton());
            EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 1 和 65535 之间的整数。"));
            EXPECT_TRUE(dialog.isVisible());
            // An empty first field is refused rather than read as 0, and the focus goes back to
            // that field.
            Type(dialog.AddressCtrl()->Field(0), QString()); // a blank is no 0
            ClickTold(dialog.OkButton());
            EXPECT_EQ(dialog.focusWidget(), dialog.AddressCtrl()->Field(0));
            RefusedAtEveryOk(dialog.AddressCtrl(), dialog.OkButton());
            TypeAddress(dialog.AddressCtrl(), address);
            Type(dialog.PortEdit(), port);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });
    }

    std::vector<std::string> SentBefore(bool queued = true) { return link.StepSentBefore(queued); }

    // Clicks a read button whose message comes after `reads` waits, each
    // run out once its query's answer reached the dialog (or, from a
    // silent device, once its query reached the device), and not a
    // millisecond sooner. Returns the message and the process-clock time
    // it took.
    std::pair<QString, int64_t> ClickAndWaitTold(QPushButton* button, int reads = 1, bool answered = true)
    {
        // Prompt and reply counts are taken before the click, so only messages and replies caused
        // by this click count.
        const size_t before = modal().prompts().size();
        modal().expectInform();
        const auto start = platform::Now();
        auto due = start;
        // Counted before the click: an answer may come while it is handled.
        const int replies = replies_;
        const size_t queries = link.simulator.Texts().size();
        QTest::mouseClick(button, Qt::LeftButton);
        // For each wait the clock steps until its reply arrives (or, with answered false, until
        // its query reaches the device). It is then moved to 1 ms before the due time to check
        // that nothing is told early, then the last millisecond. With reads 2 and wait W, the
        // message may come no sooner than start plus 2W.
        for (int read = 0; read < reads; ++read) {
            due += kReadWait;
            EXPECT_TRUE(tavrix::test::stepUntil(clock, kSenderPauses, [&] {
                return answered ? replies_ > replies + read : link.simulator.Texts().size() > queries + read;
            }));
            clock.Advance(due - platform::Now() - 1ms);
            // The predicate is never true, so this only runs the event loop for a while, giving an
            // early message the chance to show.
            tavrix::test::pumpUntil([] { return false; }, 20);
            EXPECT_EQ(modal().prompts().size(), before) << "told before the wait ran out";
            clock.Advance(1ms);
        }
        EXPECT_TRUE(tavrix::test::pumpUntil([&] { return modal().prompts().size() > before; }));
        return {LastTold(), platform::MillisSince(start)};
    }

    // Answers the query `keyword` with `reply`.
    void Answer(const std::string& keyword, const std::string& reply)
    {
        // Each query containing the keyword gets this one line back, ending in CR LF.
        link.simulator.Respond(keyword, [reply](const std::string&, int) {
            return std::optional<std::vector<ProcessorSimulator::Answer>>({{Ended(reply)}});
        });
    }

    std::string Port() const { return std::to_string(link.simulator.Port()); }

    // The wait comes from the dialog's own constant, so the timing checks follow it if it changes.
    static constexpr auto kReadWait = std::chrono::milliseconds(CSetProcessorDlg::kReadWaitMs);

    platform::SteppedClock clock;
    // The processor starts as kind 7, the kind whose network port row is hidden.
    LinkFixture link{clock, 7, 0};
    QTimer pump_;
    std::string previousRoot_;
    int addressReplies_ = 0;
    // Counted through the signals rather than the dialog, so a reply can be proven to have arrived
    // even when the dialog ignores it.
    int replies_ = 0; // of any of the four values, as the dialog hears them
    // These connections are declared after the counters, so the counters are already set when a
    // signal can fire. Being scoped, they disconnect when the fixture goes.
    boost::signals2::scoped_connection addressSeen_ =
        CQelEvtSignals::ConnectProcessorIP([this](const CProcessorIPEvent&) {
            ++addressReplies_;
            ++replies_;
        });
    boost::signals2::scoped_connection portSeen_ =
        CQelEvtSignals::ConnectProcessorPort([this](const CProcessorPortEvent&) { ++replies_; });
    boost::signals2::scoped_connection maskSeen_ =
        CQelEvtSignals::ConnectProcessorSM([this](const CProcessorSMEvent&) { ++replies_; });
    boost::signals2::scoped_connection gatewaySeen_ =
        CQelEvtSignals::ConnectProcessorGW([this](const CProcessorGWEvent&) { ++replies_; });
};

} // namespace

// Keys go where the focus is, as the operator's do: "\b" is Backspace,
// "^" pastes the clipboard.
TEST(AddressControl, TypedAndPastedAddressesLandWhole)
{
    const struct {
        const char* keys;
        const char* clipboard;
        const char* address;
        // Nonzero when reading the address is refused with a message instead of returning it.
        int told;
    } cases[] = {
        {"127.0.0.1", "", "127.0.0.1", 0},
        {"255255255.0", "", "255.255.255.0", 0}, // a third digit moves on
        {"1.2\b\b\b9.3", "", "9.3.0.100", 0},    // Backspace at a start moves back
        {"300.1.2.3", "", "", 1},                // above 255: stays, told when read
        {"\b.7", "", "7.168.0.100", 0},          // a dot in an empty number stays
        {"^", " 10.20.30.40\n", "10.20.30.40", 0},
        {"1.^", "2.3.4.5", "1.168.0.100", 0}, // more numbers than fields remain
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case starts with no leftover expected or recorded prompts from the case before.
        tavrix::test::scriptedModal().reset();
        CIpAddressCtrl control;
        control.SetText(QStringLiteral("192.168.0.100"));
        control.show();
        control.activateWindow();
        // Key clicks go to the focus widget, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&control));
        control.Field(0)->setFocus();
        // With the whole first number selected, the first key typed replaces 192.
        control.Field(0)->selectAll();
        // The clipboard is set even when empty, so an earlier case's text cannot be pasted.
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        for (const char* k = c.keys; *k; ++k) {
            // The focus is looked up per key, so keys follow the control's own moves from field to
            // field.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (*k == '^')
                QTest::keySequence(focus, QKeySequence::Paste);
            else if (*k == '\b')
                QTest::keyClick(focus, Qt::Key_Backspace);
            else
                QTest::keyClick(focus, *k);
        }
        EXPECT_EQ(control.Text(), QString::fromUtf8(c.address));
        if (c.told > 0) {
            tavrix::test::scriptedModal().expectInform();
            EXPECT_EQ(ReadAddressField(control), std::nullopt);
            EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 0 和 255 之间的整数。"));
            // Reading again tells the range message again; a refusal is not remembered.
            tavrix::test::scriptedModal().expectInform(); // and again
        }
        EXPECT_EQ(ReadAddressField(control), c.told ? std::nullopt : std::optional(QString::fromUtf8(c.address)));
    }
}

TEST_F(LinkDialog, OpensWithTheStoredSettingsAndHandsThemBack)
{
    const std::string pty = link.simulator.OpenPty();
    ASSERT_FALSE(pty.empty());
    // Two symlinks in the scan root make the list hold exactly two ports, one of them the stored
    // device.
    fs::create_symlink(pty, "ports/ttyS0");
    fs::create_symlink(pty, "ports/ttyUSB0");
    const std::string usb = fs::absolute("ports/ttyUSB0").string();
    auto connection = link.processor->settings().GetConnection();
    connection.serialDevice = usb;
    connection.serialRate = 57600;
    connection.serialAutoDetect = 0;
    link.processor->settings().SetConnection(connection);

    // A rate the list lacks: nothing selected, and OK hands it back as it
    // was, so no rate change goes to the device.
    LinkSettings out = Run([&](CSetProcessorDlg& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("处理器通讯设置"));
        EXPECT_EQ(dialog.TcpAddressCtrl()->Text(), QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(dialog.TcpAddressCtrl()->isEnabled());
        EXPECT_FALSE(dialog.TcpPortEdit()->isEnabled());
        ASSERT_EQ(dialog.PortList()->count(), 2);
        EXPECT_EQ(dialog.PortList()->currentText().toStdString(), usb);
        ASSERT_EQ(dialog.RateList()->count(), 4);
        EXPECT_EQ(dialog.RateList()->itemText(0), QStringLiteral("2400"));
        EXPECT_EQ(dialog.RateList()->itemText(3), QStringLiteral("115200"));
        // 57600 is not one of the four listed rates, so nothing is selected; yet 57600 comes back
        // unchanged below.
        EXPECT_EQ(dialog.RateList()->currentIndex(), -1);
        EXPECT_FALSE(dialog.AutoDetectBox()->isChecked());
        EXPECT_TRUE(dialog.NetworkPortRow()->isHidden()); // kind 7
        EXPECT_TRUE(dialog.ReadAddressButton()->isEnabled());
        EXPECT_TRUE(dialog.UpdateToLocalButton()->isEnabled());
        EXPECT_EQ(dialog.ReadAddressCtrl()->Text(), QStringLiteral("0.0.0.0"));
    });
    EXPECT_EQ(out.baudRate, 57600);
    EXPECT_EQ(out.serialDevice, usb);
    EXPECT_EQ(out.tcpAddress, "127.0.0.1");
    EXPECT_EQ(out.tcpPort, Port());

    // A device the list lacks stays listed and chosen; choices come back.
    connection.serialDevice = "COM9";
    connection.serialRate = 19200;
    link.processor->settings().SetConnection(connection);
    out = Run([&](CSetProcessorDlg& dialog) {
        // COM9 is not among the two scanned ports, so it is added as a third entry at index 2 and
        // chosen.
        EXPECT_EQ(dialog.PortList()->currentIndex(), 2);
        EXPECT_EQ(dialog.RateList()->currentText(), QStringLiteral("19200"));
        dialog.RateList()->setCurrentIndex(3);
        dialog.AutoDetectBox()->setChecked(true);
    });
    EXPECT_EQ(out.baudRate, 115200);
    EXPECT_EQ(out.autoDetect, 1);
    EXPECT_EQ(out.serialDevice, "COM9");
    EXPECT_EQ(link.processor->settings().GetConnection().serialRate, 19200); // the opener applies

    // No ports and none stored: an empty list and an empty device.
    fs::remove("ports/ttyS0");
    fs::remove("ports/ttyUSB0");
    connection.serialDevice.clear();
    link.processor->settings().SetConnection(connection);
    out = Run([](CSetProcessorDlg& dialog) { EXPECT_EQ(dialog.PortList()->count(), 0); });
    EXPECT_EQ(out.serialDevice, "");

    // Disconnected at opening: the read and the copy stay off.
    link.channel->Close();
    // Waiting for the disconnect to be seen ensures the dialog opens on a processor that reports
    // itself disconnected.
    ASSERT_TRUE(tavrix::test::pumpUntil([&] { return !link.processor->IsConnected(); }));
    Run(
        [](CSetProcessorDlg& dialog) {
            EXPECT_FALSE(dialog.ReadAddressButton()->isEnabled());
            EXPECT_FALSE(dialog.UpdateToLocalButton()->isEnabled());
        },
        false);
}

TEST_F(LinkDialog, SetsTheDeviceAddressBehindThePasswordEveryTime)
{
    const QString port = QString::fromStdString(Port());
    struct Case {
        int kind;
        int networkPort;
        std::vector<std::string> lines;
    };
    const std::string p = Port();
    // Kind 7 sends address and port in one line and kind 6 in two. Kind 10 with network port 1
    // puts a 1 into its command.
    for (const Case& c : {Case{7, 0, {"GP SIATP 127 0 0 1 " + p + "\r\n"}},
                          Case{6, 0, {"GP SIPA 127 0 0 1\r\n", "GP STPN " + p + "\r\n"}},
                          Case{10, 1, {"GP SI1ATP 127 0 0 1 " + p + "\r\n"}}}) {
        link.processor->SetKind(c.kind);
        // The accepted flag of an earlier entry does not spare the prompt.
        SetPasswordAccepted(true);
        const LinkSettings out = Run([&](CSetProcessorDlg& dialog) {
            if (c.kind == 10) {
                EXPECT_FALSE(dialog.NetworkPortRow()->isHidden());
                dialog.NetworkPortList()->setCurrentIndex(c.networkPort);
            }
            // Both answers are queued before the click that opens the password dialog and then the
            // address dialog.
            AnswerPassword();
            AnswerAddress(QStringLiteral("127.0.0.1"), port, QStringLiteral("127.0.0.1"), port);
            ClickTold(dialog.SetAddressButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备IP完毕!"));
            EXPECT_EQ(dialog.TcpAddressCtrl()->Text(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(dialog.TcpPortEdit()->text(), port);
        });
        EXPECT_EQ(out.networkPort, c.networkPort) << c.kind;
        // The lines prove each kind's commands went to the device.
        EXPECT_EQ(SentBefore(c.kind == 6), c.lines) << c.kind;
    }

    // A wrong password or a cancelled address dialog changes nothing.
    link.processor->SetKind(7);
    Run(
        [&](CSetProcessorDlg& dialog) {
            // The wrong password draws the password dialog's complaint and stops the set before an
            // address dialog opens.
            AnswerPassword(QStringLiteral("wrong"));
            modal().expectInform(); // the password dialog's complaint
            QTest::mouseClick(dialog.SetAddressButton(), Qt::LeftButton);
            // On the second click the password dialog gets past by its result alone, and the
            // address dialog is then cancelled.
            modal().answerDialog([](QDialog& d) { return dynamic_cast<CPasswordDlg*>(&d) ? 1 : 0; });
            modal().answerDialog(QDialog::Rejected);
            QTest::mouseClick(dialog.SetAddressButton(), Qt::LeftButton);
        },
        false);
    // Neither click reached the device.
    EXPECT_TRUE(SentBefore(false).empty());

    // Busy with a job: refused and told, nothing sent.
    ProcessorSimulator other;
    auto busy = std::make_shared<BusyProcessor>();
    busy->SetId(2);
    busy->SetKind(7);
    PointAtLoopback(*busy, other.Port());
    AddTestSource(*busy, 203, 1920, 1080);
    CQelContext::GetProMan()->AddProcessor(busy);
    ASSERT_TRUE(busy->Connect());
    ASSERT_TRUE(tavrix::test::pumpUntil([&] { return busy->IsConnected(); }));
    // A reset job started and left running makes processor 2 busy, so the sets below are refused.
    ASSERT_EQ(busy->jobs().StartReset(nullptr), 0);
    CQelContext::SetSelSigSrc(2, 203);
    other.ClearLines();
    Run(
        [&](CSetProcessorDlg& dialog) {
            AnswerPassword();
            AnswerAddress(QStringLiteral("127.0.0.1"), port, QStringLiteral("127.0.0.1"), QStringLiteral("1"));
            ClickTold(dialog.SetAddressButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备IP失败，请重启程序后，再次操作!"));
            TypeAddress(dialog.MaskCtrl(), QStringLiteral("255.255.255.0"));
            ClickTold(dialog.SetMaskButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备子网掩码失败，请重启程序后，再次操作!"));
        },
        false);
    // MARK goes down the same channel after the refused sets, so anything they had sent would
    // arrive first. Receiving MARK alone proves nothing was sent.
    busy->link().ChannelSend("MARK\r\n");
    ASSERT_TRUE(other.WaitForLine("MARK\r\n", 20s));
    EXPECT_EQ(other.Texts(), std::vector<std::string>{"MARK\r\n"});
    busy->StopJobs();
    busy->link().StopSender();
    // The link lets its socket go after a wait.
    StepThrough(clock, qz::net::tcp_client::kShutdownWait,
                [&] { CNetManager::get_instance().CloseAndRemove(busy->settings().GetChannelId()); });
    // Processor 1 is selected again so later Runs act on it.
    CQelContext::SetSelSigSrc(1, 203);

    // Disconnected: told, and the new texts stay for OK to hand back.
    link.channel->Close();
    ASSERT_TRUE(tavrix::test::pumpUntil([&] { return !link.processor->IsConnected(); }));
    const LinkSettings out = Run([&](CSetProcessorDlg& dialog) {
        AnswerPassword();
        AnswerAddress(QStringLiteral("127.0.0.1"), port, QStringLiteral("127.0.0.1"), QStringLiteral("65535"));
        ClickTold(dialog.SetAddressButton());
        EXPECT_EQ(LastTold(), QStringLiteral("请连接画面处理器后，重新设置！"));
        // The refused set still leaves the typed port in the dialog, and OK hands it back below.
        EXPECT_EQ(dialog.TcpPortEdit()->text(), QStringLiteral("65535"));
    });
    EXPECT_EQ(out.tcpAddress, "127.0.0.1");
    EXPECT_EQ(out.tcpPort, "65535");
}

TEST_F(LinkDialog, SetsMaskAndGatewayOnTheChosenNetworkPort)
{
    Run(
        [&](CSetProcessorDlg& dialog) {
            RefusedAtEveryOk(dialog.MaskCtrl(), dialog.SetMaskButton());
            // The blank third part is refused and the focus goes to that field.
            TypeAddress(dialog.GatewayCtrl(), QStringLiteral("127.0..1")); // a blank is no 0
            ClickTold(dialog.SetGatewayButton());
            EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 0 和 255 之间的整数。"));
            EXPECT_EQ(dialog.focusWidget(), dialog.GatewayCtrl()->Field(2));
            TypeAddress(dialog.MaskCtrl(), QStringLiteral("255.255.255.0"));
            ClickTold(dialog.SetMaskButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备子网掩码完毕!"));
            TypeAddress(dialog.GatewayCtrl(), QStringLiteral("127.0.0.1"));
            ClickTold(dialog.SetGatewayButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备网关完毕!"));
            // A number above 255 set from outside is refused when read.
            dialog.MaskCtrl()->Field(1)->setText(QStringLiteral("256"));
            ClickTold(dialog.SetMaskButton());
            EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 0 和 255 之间的整数。"));
            EXPECT_TRUE(dialog.isVisible());
        },
        false);
    // Only the two accepted sets reached the device; every refused attempt, including the 256,
    // sent nothing.
    EXPECT_EQ(SentBefore(false),
              (std::vector<std::string>{"GP SSM 255 255 255 0 255\r\n", "GP SGW 127 0 0 1 127\r\n"}));

    link.processor->SetKind(10);
    auto connection = link.processor->settings().GetConnection();
    // The stored type "1" preselects that entry in the network port list, and the commands then
    // carry N1 instead of the plain mask and gateway names.
    connection.tcpType = "1";
    link.processor->settings().SetConnection(connection);
    Run(
        [&](CSetProcessorDlg& dialog) {
            EXPECT_EQ(dialog.NetworkPortList()->currentText(), QStringLiteral("网口1"));
            RefusedAtEveryOk(dialog.GatewayCtrl(), dialog.SetGatewayButton());
            TypeAddress(dialog.MaskCtrl(), QStringLiteral("255.255.255.0"));
            ClickTold(dialog.SetMaskButton());
            TypeAddress(dialog.GatewayCtrl(), QStringLiteral("127.0.0.1"));
            ClickTold(dialog.SetGatewayButton());
        },
        false);
    EXPECT_EQ(SentBefore(false),
              (std::vector<std::string>{"GP SN1SM 255 255 255 0 255\r\n", "GP SN1GW 127 0 0 1 127\r\n"}));

    // No selected processor: each operation's own failure text.
    CQelContext::SetSelSigSrc(-1, -1);
    Run(
        [&](CSetProcessorDlg& dialog) {
            TypeAddress(dialog.MaskCtrl(), QStringLiteral("255.255.255.0"));
            ClickTold(dialog.SetMaskButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备子网掩码失败，请重启程序后，再次操作!"));
            TypeAddress(dialog.GatewayCtrl(), QStringLiteral("127.0.0.1"));
            ClickTold(dialog.SetGatewayButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备网关失败，请重启程序后，再次操作!"));
            // The address set still asks for the password before it reports its failure.
            AnswerPassword();
            ClickTold(dialog.SetAddressButton());
            EXPECT_EQ(LastTold(), QStringLiteral("设置设备IP失败，请重启程序后，再次操作!"));
        },
        false);
    EXPECT_TRUE(SentBefore(false).empty());
}

TEST_F(LinkDialog, ReadsWaitTheFullTimeOnTheUiThread)
{
    Answer("GP GIPA", "GP GIPA 127 0 0 1");
    Answer("GP GTPN", "GP GTPN " + Port());
    Answer("GP GSM", "GP GSM 255 255 255 0");
    Answer("GP GGW", "GP GGW 127 0 0 1");
    const QString port = QString::fromStdString(Port());
    Run(
        [&](CSetProcessorDlg& dialog) {
            // Before any read there is nothing to copy.
            ClickTold(dialog.UpdateToLocalButton());
            EXPECT_EQ(LastTold(), QStringLiteral("请先读取IP信息，再更新至本地!"));

            // The device answers at once; the message still comes after
            // both whole waits.
            auto [told, ms] = ClickAndWaitTold(dialog.ReadAddressButton(), 2);
            EXPECT_EQ(told, QStringLiteral("读取IP信息完毕!"));
            EXPECT_GE(ms, 2 * CSetProcessorDlg::kReadWaitMs);
            EXPECT_EQ(dialog.ReadAddressCtrl()->Text(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(dialog.ReadPortEdit()->text(), port);

            std::tie(told, ms) = ClickAndWaitTold(dialog.ReadMaskButton());
            EXPECT_EQ(told, QStringLiteral("读取SM信息完毕!"));
            EXPECT_GE(ms, CSetProcessorDlg::kReadWaitMs);
            EXPECT_EQ(dialog.ReadMaskCtrl()->Text(), QStringLiteral("255.255.255.0"));
            std::tie(told, ms) = ClickAndWaitTold(dialog.ReadGatewayButton());
            EXPECT_EQ(told, QStringLiteral("读取GW信息完毕!"));
            EXPECT_EQ(dialog.ReadGatewayCtrl()->Text(), QStringLiteral("127.0.0.1"));

            // Two reads at once: two queries, two messages.
            const size_t before = modal().prompts().size();
            modal().expectInform();
            modal().expectInform();
            // Both reads start together, so both messages are due one wait after the clicks, not
            // two.
            const auto due = platform::Now() + kReadWait;
            const int replies = replies_;
            QTest::mouseClick(dialog.ReadMaskButton(), Qt::LeftButton);
            QTest::mouseClick(dialog.ReadMaskButton(), Qt::LeftButton);
            EXPECT_TRUE(tavrix::test::stepUntil(clock, kSenderPauses, [&] { return replies_ == replies + 2; }));
            clock.Advance(due - platform::Now());
            EXPECT_TRUE(tavrix::test::pumpUntil([&] { return modal().prompts().size() == before + 2; }));
            EXPECT_EQ(modal().prompts()[before].text, QStringLiteral("读取SM信息完毕!"));
            EXPECT_EQ(modal().prompts()[before + 1].text, QStringLiteral("读取SM信息完毕!"));

            // The read address and port become the link's.
            dialog.TcpPortEdit()->setText(QStringLiteral("1"));
            QTest::mouseClick(dialog.UpdateToLocalButton(), Qt::LeftButton);
            EXPECT_EQ(dialog.TcpAddressCtrl()->Text(), QStringLiteral("127.0.0.1"));
            EXPECT_EQ(dialog.TcpPortEdit()->text(), port);

            // A silent device fails the read and leaves the values; so does
            // a reply that comes after the wait.
            link.simulator.Silence("GP GIPA");
            // With the device silent, the wait is stepped until the query reaches the device, not
            // until an answer arrives.
            std::tie(told, ms) = ClickAndWaitTold(dialog.ReadAddressButton(), 1, false);
            EXPECT_EQ(told, QStringLiteral("读取IP信息失败，请重新读取!"));
            EXPECT_GE(ms, CSetProcessorDlg::kReadWaitMs);
            const int seen = addressReplies_;
            link.simulator.Push("GP GIPA 127 0 0 2\r\n");
            // The counter shows the late reply did arrive, yet the field keeps the address from
            // the earlier read, so a reply after the wait is ignored.
            EXPECT_TRUE(tavrix::test::pumpUntil([&] { return addressReplies_ > seen; }));
            EXPECT_EQ(dialog.ReadAddressCtrl()->Text(), QStringLiteral("127.0.0.1"));
        },
        false);
    const auto sent = SentBefore();
    // Three mask queries were made, one for the single read and two for the reads at once. The
    // address was queried twice, once per address read.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "GP GSM 1\r\n"), 3);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "GP GIPA 1\r\n"), 2);

    // A device that gave port 0 cannot be copied.
    Answer("GP GIPA", "GP GIPA 127 0 0 1");
    Answer("GP GTPN", "GP GTPN 0");
    Run(
        [&](CSetProcessorDlg& dialog) {
            // A reply with port 0 still counts as a finished read, but the copy below treats it as
            // nothing read.
            EXPECT_EQ(ClickAndWaitTold(dialog.ReadAddressButton(), 2).first, QStringLiteral("读取IP信息完毕!"));
            ClickTold(dialog.UpdateToLocalButton());
            EXPECT_EQ(LastTold(), QStringLiteral("请先读取IP信息，再更新至本地!"));
            EXPECT_EQ(dialog.TcpPortEdit()->text(), QString::fromStdString(Port()));
        },
        false);
}

TEST_F(LinkDialog, ClosingDuringAReadTellsNothingLater)
{
    Answer("GP GIPA", "GP GIPA 127 0 0 1");
    // The dialog is cancelled right after the click, while the read is still waiting.
    Run([&](CSetProcessorDlg& dialog) { QTest::mouseClick(dialog.ReadAddressButton(), Qt::LeftButton); }, false);
    const size_t before = modal().prompts().size();
    // Past both of the read's waits: they went with the dialog.
    clock.Advance(3 * kReadWait);
    tavrix::test::pumpUntil([] { return false; }, 50);
    EXPECT_EQ(modal().prompts().size(), before);
    // A reply still on its way reaches no dialog.
    const int seen = addressReplies_;
    link.simulator.Push("GP GIPA 127 0 0 1\r\n");
    // The counter proves the reply was heard, so the unchanged prompt count shows no dialog acted
    // on it.
    EXPECT_TRUE(tavrix::test::pumpUntil([&] { return addressReplies_ > seen; }));
    EXPECT_EQ(modal().prompts().size(), before);
}

TEST_F(LinkDialog, DrawsTheNetworkPortRowForKind10Only)
{
    for (int kind : {10, 7}) {
        link.processor->SetKind(kind);
        Run(
            [&](CSetProcessorDlg& dialog) {
                // The row's rectangle in the dialog's coordinates, so it can be checked in a
                // screenshot of the whole dialog.
                const QRect row(dialog.NetworkPortRow()->mapTo(&dialog, QPoint(0, 0)), dialog.NetworkPortRow()->size());
                // The row keeps its height even while hidden, so for kind 7 the band checked is a
                // real area.
                ASSERT_GT(row.height(), 10);
                const QImage shot = tavrix::test::screenshot(dialog);
                int dark = 0;
                for (int y = row.top(); y <= row.bottom(); ++y)
                    for (int x = row.left(); x <= row.right(); ++x)
                        dark += qGray(shot.pixel(x, y)) < 96;
                if (kind == 10)
                    EXPECT_GT(dark, 20) << "the label and the choice are drawn";
                else
                    EXPECT_EQ(dark, 0) << "an empty band where the row would be";
            },
            false);
    }
}
