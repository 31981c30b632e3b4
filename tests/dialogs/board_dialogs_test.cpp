// The small device dialogs: border fine-tune, output-board colour, date and
// time, and the reset progress window; the first two against the
// processor simulator.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>

#include "context/context.h"
#include "core/event_queue.h"
#include "corlane/app_path.h"
#include "dialogs/device_values.h"
#include "dialogs/fwnd_size_fine_tune_dlg.h"
#include "dialogs/obbk_color_dlg.h"
#include "dialogs/pro_datetime_dlg.h"
#include "dialogs/progress_dlg.h"
#include "dialogs/set_processor_dlg.h"
#include "dialogs/test_output_dlg.h"
#include "model/processor_link.h"
#include "model/processor_settings.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/recording_channel.h"
#include "tests/support/test_files.h"
#include "tests/support/ui/screenshot.h"

using namespace dialogtest;
using tavrix::test::countColour;
using tavrix::test::pixelAt;
using tavrix::test::ReadText;
using tavrix::test::screenshot;

namespace {

// The exact text the operator must be told when a command meets a disconnected processor.
const std::string kNotConnected = "处理器未连接，请连接处理器！";

class DeviceDialogs : public tavrix::test::UiTest {
protected:
    // Each test starts with an empty event queue, a hardware folder and test source 101 at 1920 by
    // 1080 selected through SetSelSigSrc(1, 101), then waits for the simulated link to connect.
    void SetUp() override
    {
        CEvtQueue::get_instance().Clear();
        std::filesystem::create_directories(qz::vok::path::GetHardwarePath());
        AddTestSource(*link.processor, 101, 1920, 1080);
        CQelContext::SetSelSigSrc(1, 101);
        ASSERT_TRUE(tavrix::test::pumpUntil([&] { return link.processor->IsConnected(); }));
        // Discards what connecting sent. Later SentBefore calls then return only the lines a
        // dialog sent, as the empty result after a cancelled opening shows.
        link.SentBefore();
    }

    void Disconnect()
    {
        // Closes the fixture's channel and pumps events until the processor sees the loss, so
        // later commands meet a disconnected link.
        link.channel->Close();
        ASSERT_TRUE(tavrix::test::pumpUntil([&] { return !link.processor->IsConnected(); }));
    }

    // Runs the border command with `work` on the dialog; true when the
    // plan would have been re-sent.
    bool Border(std::function<void(CDlgFWndSizeFineTune&)> work)
    {
        // A wrong dialog type fails the test and answers Rejected. Otherwise the dialog's own
        // result after work is what the scripted modal run returns.
        modal().answerDialog([work](QDialog& dialog) {
            auto* tune = dynamic_cast<CDlgFWndSizeFineTune*>(&dialog);
            EXPECT_NE(tune, nullptr);
            if (!tune)
                return int(QDialog::Rejected);
            Open(dialog);
            work(*tune);
            return dialog.result();
        });
        bool resent = false;
        // The callback stands for re-sending the plan; the flag records whether RunBorderFineTune
        // called it.
        RunBorderFineTune(nullptr, [&] { resent = true; });
        return resent;
    }

    // Sets the box with setChecked rather than a click and presses no button, leaving OK or Cancel
    // to the caller.
    static void Fill(CDlgFWndSizeFineTune& tune, const QString& size, const QString& brightness, bool enable)
    {
        Type(tune.SizeEdit(), size);
        Type(tune.BrightnessEdit(), brightness);
        tune.EnableCheck()->setChecked(enable);
    }

    platform::SteadyClock clock;
    // Built from clock, which must be declared first because members are initialised in
    // declaration order.
    LinkFixture link{clock, 7, 0};
};

// The board colour dialog, opened; `work` runs on it.
void ColourDialog(std::function<void(CDlgSetOBBKColor&)> work)
{
    tavrix::test::scriptedModal().answerDialog([work](QDialog& dialog) {
        auto* colour = dynamic_cast<CDlgSetOBBKColor*>(&dialog);
        EXPECT_NE(colour, nullptr);
        if (!colour)
            return int(QDialog::Rejected);
        Open(dialog);
        work(*colour);
        QTest::mouseClick(colour->CancelButton(), Qt::LeftButton);
        return dialog.result();
    });
    CDlgSetOBBKColor dialog;
    dialog.DoModal();
}

} // namespace

TEST_F(DeviceDialogs, BorderFineTuneSendsItsLinesAndKeepsTheBrightness)
{
    // The first opening shows brightness 3; turned off, the device gets its
    // plain border whatever the edits hold, and the edited brightness is
    // what the next opening shows.
    EXPECT_TRUE(Border([](CDlgFWndSizeFineTune& tune) {
        EXPECT_EQ(tune.BrightnessEdit()->text(), "3");
        EXPECT_EQ(tune.SizeEdit()->text(), "0");
        EXPECT_FALSE(tune.EnableCheck()->isChecked());
        EXPECT_EQ(tune.EnableCheck()->text(), "启用调整");
        Fill(tune, "7", "1", false);
        QTest::mouseClick(tune.OkButton(), Qt::LeftButton);
    }));
    // Disabled, the device gets width 0 and brightness 3 although 7 and 1 were typed,
    // inflateEnable stays 0, and the next opening shows 7 and 1.
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"I_F SDLW 0xFF 0\r\n", "I_F SDLT 0xFF 3\r\n"}));
    EXPECT_EQ(link.processor->settings().GetAppOptions().inflateEnable, 0);

    Border([](CDlgFWndSizeFineTune& tune) {
        EXPECT_EQ(tune.BrightnessEdit()->text(), "1");
        EXPECT_EQ(tune.SizeEdit()->text(), "7");
        Fill(tune, "5", "2", true);
        QTest::mouseClick(tune.OkButton(), Qt::LeftButton);
    });
    // Enabled, the typed 5 and 2 are sent, and the profile records the enable flag and 5 for each
    // of the four sides.
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"I_F SDLW 0xFF 5\r\n", "I_F SDLT 0xFF 2\r\n"}));
    const std::string file = ReadText(CQelProcessor::ProFilePath());
    for (const char* attribute : {"inflaterectEnable=\"1\"", "inflaterectLeft=\"5\"", "inflaterectRight=\"5\"",
                                  "inflaterectTop=\"5\"", "inflaterectBottom=\"5\""})
        EXPECT_NE(file.find(attribute), std::string::npos) << attribute;

    // Out of range: told, the dialog stays, nothing is sent; Cancel keeps
    // everything as it was.
    EXPECT_FALSE(Border([](CDlgFWndSizeFineTune& tune) {
        EXPECT_TRUE(tune.EnableCheck()->isChecked());
        // Size 16 is above 15, brightness 4 is refused, and an empty size is no number; each
        // refusal keeps the dialog open, and the last message told is the size range.
        for (auto [size, brightness] : {std::pair{"16", "2"}, {"5", "4"}, {"", "1"}}) {
            Fill(tune, size, brightness, true);
            ClickTold(tune.OkButton());
            EXPECT_TRUE(tune.isVisible()) << size << " " << brightness;
        }
        EXPECT_EQ(LastTold(), "请输入一个介于 0 和 15 之间的整数。");
        QTest::mouseClick(tune.CancelButton(), Qt::LeftButton);
    }));
    EXPECT_TRUE(link.SentBefore().empty());
    // Cancel keeps the stored tuning at brightness 2 from the last accepted opening.
    EXPECT_EQ(LastBorderTuning().brightness, 2);

    // Disconnected: the lines are still queued (the sender drops them), the
    // operator is told, and the plan is not re-sent.
    Disconnect();
    std::vector<std::string> queued;
    // The observer sees each line as it is queued on the link, even while disconnected.
    link.processor->link().SetPushObserver([&](std::string_view text, int32_t) { queued.emplace_back(text); });
    EXPECT_FALSE(Border([](CDlgFWndSizeFineTune& tune) {
        tavrix::test::scriptedModal().expectInform(); // after the dialog
        QTest::mouseClick(tune.OkButton(), Qt::LeftButton);
    }));
    EXPECT_EQ(queued, (std::vector<std::string>{"I_F SDLW 0xFF 5\r\n", "I_F SDLT 0xFF 2\r\n"}));
    EXPECT_EQ(LastTold(), QString::fromStdString(kNotConnected));
    // Clears the observer, whose lambda holds a reference to the local vector.
    link.processor->link().SetPushObserver({});

    // Without a processor the dialog does not open.
    CQelContext::SetSelSigSrc(-1, -1);
    RunBorderFineTune(nullptr, {});
}

// Digits only; the range is told when the value is taken, never as typed
// (the fields whose every change is written are refused as typed).
TEST_F(DeviceDialogs, NumberFieldsTakeDigitsAndTellTheirRangeWhenTaken)
{
    const struct {
        std::function<std::unique_ptr<CModalDialog>()> make;
        // field and take are object names of the edit and of the button that takes its value; a
        // null take means the dialog's OK button.
        const char *field, *take, *range;
    } cases[] = {
        {[] { return std::make_unique<CTestOutputDlg>(); }, "1069", "1072", "0 和 255"},
        {[] { return std::make_unique<CDlgSetOBBKColor>(); }, "1069", "1131", "0 和 255"},
        {[] { return std::make_unique<CDlgFWndSizeFineTune>(); }, "1198", nullptr, "0 和 15"},
        {[] { return std::make_unique<CSetIpAddrDlg>(); }, "1005", nullptr, "0 和 255"}, // a blank address first
    };
    for (const auto& c : cases) {
        const auto dialog = c.make();
        modal().answerDialog([&](QDialog& d) {
            auto* edit = d.findChild<QLineEdit*>(QString::fromLatin1(c.field));
            Open(d);
            // Letters, a dash and spaces are dropped and only the six digits stay, cut to the
            // field's maximum length; a limit of 3, for instance, would leave "999".
            Type(edit, QStringLiteral("99a-9 9 99"));
            EXPECT_EQ(edit->text(), QStringLiteral("999999").left(edit->maxLength())) << c.field;
            ClickTold(c.take ? d.findChild<QPushButton*>(QString::fromLatin1(c.take)) : dialog->OkButton());
            // The message is built from one template, filled with each case's range.
            EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 %1 之间的整数。").arg(c.range)) << c.field;
            // Rejected ends each dialog so the loop moves to the next case.
            return int(QDialog::Rejected);
        });
        dialog->DoModal();
    }
}

TEST_F(DeviceDialogs, BorderFineTuneWithObmOneShowsOnlyTheSizeRow)
{
    // With obm 1 the brightness row is hidden and only the size row shows.
    link.processor->settings().SetObm(1);
    Border([](CDlgFWndSizeFineTune& tune) {
        EXPECT_FALSE(tune.BrightnessEdit()->isVisible());
        EXPECT_TRUE(tune.SizeEdit()->isVisible());
        EXPECT_EQ(tune.SizeEdit()->geometry(), QRect(90, 30, 160, 20));
        const QImage shot = screenshot(tune);
        // The hidden row leaves the dialog's plain background.
        EXPECT_EQ(pixelAt(shot, 170, 60), pixelAt(shot, 170, 100));
        QTest::mouseClick(tune.CancelButton(), Qt::LeftButton);
    });
}

TEST_F(DeviceDialogs, BoardColourSendsWhileOpenAndFollowsTheChooser)
{
    ColourDialog([&](CDlgSetOBBKColor& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "输出板颜色设置");
        EXPECT_EQ(dialog.UpdateButton()->text(), "更新输出板颜色");
        // The first Update sends whatever the edits held at opening; Update never closes the
        // dialog.
        QTest::mouseClick(dialog.UpdateButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        Type(dialog.RedEdit(), "1");
        Type(dialog.GreenEdit(), "2");
        Type(dialog.BlueEdit(), "3");
        QTest::mouseClick(dialog.UpdateButton(), Qt::LeftButton);

        // Out of range: told, nothing sent, the swatch keeps its colour.
        dialog.GreenEdit()->setText("256");
        // setText skips typing, so 256 reaches the edit, but Update still refuses it.
        ClickTold(dialog.UpdateButton());
        EXPECT_EQ(LastTold(), "请输入一个介于 0 和 255 之间的整数。");
        EXPECT_EQ(dialog.ColourButton()->Colour(), ui::rgb(1, 2, 3));

        // The chooser is offered the swatch's colour; its answer fills the
        // edits and paints the swatch; a cancelled chooser changes nothing.
        modal().answerColour(ui::rgb(10, 200, 30));
        QTest::mouseClick(dialog.ColourButton(), Qt::LeftButton);
        EXPECT_EQ(modal().prompts().back().colour, ui::rgb(1, 2, 3));
        EXPECT_EQ(dialog.GreenEdit()->text(), "200");
        // nullopt scripts a cancelled chooser, so the edits and the swatch keep 10, 200, 30.
        modal().answerColour(std::nullopt);
        QTest::mouseClick(dialog.ColourButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.RedEdit()->text(), "10");
        const QImage shot = screenshot(*dialog.ColourButton());
        EXPECT_EQ(pixelAt(shot, shot.width() / 2, shot.height() / 2), ui::rgb(10, 200, 30));
    });
    // Exactly two lines were sent: 1, 2, 3 packs as 1 * 65536 + 2 * 256 + 3 = 66051, while the
    // refused 256 and both chooser answers sent nothing.
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"GP SODC 16711680\r\n", "GP SODC 66051\r\n"}));

    // Disconnected: told; without a processor nothing at all.
    Disconnect();
    // ColourDialog clicks Cancel itself after work, so the dialog closes after the message.
    ColourDialog([](CDlgSetOBBKColor& dialog) {
        ClickTold(dialog.UpdateButton());
        EXPECT_EQ(LastTold(), QString::fromStdString(kNotConnected));
    });
    CQelContext::SetSelSigSrc(-1, -1);
    // With no processor, Update is silent: the only new prompt is the dialog itself.
    const size_t before = modal().prompts().size();
    ColourDialog([](CDlgSetOBBKColor& dialog) { QTest::mouseClick(dialog.UpdateButton(), Qt::LeftButton); });
    EXPECT_EQ(modal().prompts().size(), before + 1); // the dialog only
}

TEST(DateTimeDialog, GivesThePickedDateAndTime)
{
    tavrix::test::scriptedModal().answerDialog([](QDialog& dialog) {
        auto* picker = dynamic_cast<CProDatetimeSettingDlg*>(&dialog);
        EXPECT_NE(picker, nullptr);
        if (!picker)
            return int(QDialog::Rejected);
        // The calendar opens on today's date.
        EXPECT_EQ(picker->Calendar()->selectedDate(), QDate::currentDate());
        EXPECT_EQ(picker->windowTitle(), "更新处理器日期和时间");
        picker->Calendar()->setSelectedDate(QDate(2026, 12, 31));
        picker->TimePicker()->setTime(QTime(0, 5, 59));
        return int(QDialog::Accepted);
    });
    CProDatetimeSettingDlg dialog;
    ASSERT_EQ(dialog.DoModal(), QDialog::Accepted);
    int parts[6] = {};
    // Filled in order as year, month, day, hour, minute and second; 00:05:59 checks that an hour
    // of 0 comes through unchanged.
    dialog.GetSelectedTime(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    EXPECT_EQ(std::vector<int>(parts, parts + 6), (std::vector<int>{2026, 12, 31, 0, 5, 59}));
}

TEST(ProgressWindow, ShowsItsCountersInRedAndIgnoresEnterAndEscape)
{
    CDlgProgress progress;
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE((progress.windowFlags() & Qt::Tool) == Qt::Tool);
    // The opacity is 180 out of 255, checked to within 0.01.
    EXPECT_NEAR(progress.windowOpacity(), 180 / 255.0, 0.01);
    // The first pair shows its first value plus one, so 0 of 5 reads "1 / 5", while the second
    // pair shows 2 / 10 as given.
    progress.SetCounters(0, 5, 2, 10);
    EXPECT_EQ(progress.Text(), "处理器复位中，请稍等...   1 / 5, 2 / 10");
    progress.setGeometry(100, 100, 700, 50);
    progress.show();
    // Return, Enter and Escape, keys that would close an ordinary dialog, leave it shown.
    for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&progress, Qt::Key(key));
        EXPECT_TRUE(progress.isVisible()) << key;
    }
    const QImage shot = screenshot(progress);
    // More than 50 pure red pixels show the text is drawn in red.
    EXPECT_GT(countColour(shot, Rect{0, 0, 700, 50}, ui::rgb(0xFF, 0, 0)), 50);
    // Left aligned: the right part of the window holds no text.
    EXPECT_EQ(countColour(shot, Rect{600, 0, 700, 50}, ui::rgb(0xFF, 0, 0)), 0);
}
