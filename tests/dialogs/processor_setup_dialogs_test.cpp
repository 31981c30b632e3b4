// Processor set-up: the shortcut-key initialisation at the simulator, the
// video wall dialog and the LED wall wizard, driven as the operator does.
#include <QAbstractButton>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QWizard>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "context/context.h"
#include "core/event_queue.h"
#include "dialogs/init_processor_dlg.h"
#include "dialogs/led_wall_wizard.h"
#include "dialogs/set_video_wall_dlg.h"
#include "dialogs/spin_button_ctrl.h"
#include "model/pro_delay_sender.h"
#include "model/processor_link.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/ui/screenshot.h"
#include "views/ui_video_wall_wnd.h"

using namespace dialogtest;
using tavrix::test::pixelAt;
using tavrix::test::pumpUntil;
using tavrix::test::screenshot;

namespace {

// Types over the whole text of an edit, one key at a time, with no empty
// text in between.
void TypeOver(QLineEdit* edit, const QString& text)
{
    // Selecting everything first makes the first typed key replace the whole text, so a
    // per-keystroke handler sees "3" and never an empty field before it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Sets the text at once, as a paste does; the edit's handler may tell.
void PasteTold(QLineEdit* edit, const QString& text)
{
    // The expected message is armed before setText because the edit's handler reacts inside the
    // setText call itself, not later.
    tavrix::test::scriptedModal().expectInform();
    edit->setText(text);
}

// Where the focus is, then where each Tab takes it: control ids, and
// buttons by their texts.
std::string TabRun(size_t count)
{
    QStringList run;
    // Exactly `count` names are collected, with one Tab pressed after each, and the focus is read
    // again each time so the run follows whatever widget took it; a run that wraps shows its first
    // name again at the end.
    for (QWidget* at = QApplication::focusWidget(); size_t(run.size()) < count; at = QApplication::focusWidget()) {
        const auto* button = qobject_cast<QAbstractButton*>(at);
        run << (button ? button->text() : at->objectName());
        QTest::keyClick(at, Qt::Key_Tab);
    }
    // Names are joined by single spaces, so a run of 9 over a seven-field dialog reads like "1050
    // 1052 1002 1004 1003 1005 确定 取消 1050".
    return run.join(u' ').toStdString();
}

bool IsBlack(ui::ColorRef c)
{
    // Each channel must be below 60, so dark anti-aliased line pixels count while the wall grey of
    // 128, 128, 128 does not.
    return ui::redOf(c) < 60 && ui::greenOf(c) < 60 && ui::blueOf(c) < 60;
}

// Black runs met along a row (`horizontal`) or a column of the image.
int BlackRuns(const QImage& image, int at, bool horizontal)
{
    int runs = 0;
    bool inside = false;
    // The scan covers the whole width for a row, or the whole height for a column.
    const int length = horizontal ? image.width() : image.height();
    for (int i = 0; i < length; ++i) {
        // pixelAt takes x then y, so for a column `at` is the x and `i` walks down.
        const bool black = IsBlack(horizontal ? pixelAt(image, i, at) : pixelAt(image, at, i));
        // A run is counted only where black starts after a non-black pixel; a grid with a border,
        // two lines and a border met across gives 4.
        runs += black && !inside;
        inside = black;
    }
    return runs;
}

std::string FileBytes(const std::string& path)
{
    // The file is read as raw bytes so the comparison against `savedFile` is exact.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

CQelProcessor::Wall ReloadedWall()
{
    // A fresh processor is loaded so the result is what the file on disk holds, not the wall held
    // in memory.
    CQelProcessor reloaded;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(reloaded.LoadPro(CQelProcessor::ProFilePath()));
    return reloaded.GetWall();
}

// Right-clicks a cell of a rows x cols grid and picks `answer` from its
// menu; `told` when a message is to follow.
void RightClickCell(CUiVideoWallWnd* grid, int32_t row, int32_t col, int rows, int cols, int answer, bool told)
{
    // The menu answer and any message are scripted before the click, because both open during it.
    tavrix::test::scriptedModal().answerMenu(answer);
    if (told)
        tavrix::test::scriptedModal().expectInform();
    // Aims at the cell's centre: for 2 columns, column 1 and a width of 400, x is 400 * 3 / 4 =
    // 300, the middle of the right half.
    const QPoint at(grid->width() * (2 * col + 1) / (2 * cols), grid->height() * (2 * row + 1) / (2 * rows));
    QTest::mouseClick(grid, Qt::RightButton, {}, at);
}

// A kind-2 processor on the simulator: output 1920 x 1080, sources 0 to 3
// of 1920 x 1080, outputs 201 to 206 and a 2 x 2 wall. The clock runs ten
// times faster, so a 2 s step lasts 200 ms.
class ProcessorSetup : public tavrix::test::UiTest {
protected:
    void SetUp() override
    {
        // Events left in the shared queue by an earlier test are dropped so they cannot reach this
        // one.
        CEvtQueue::get_instance().Clear();
        link.processor->SetOutputResolution(1920, 1080, 60);
        for (uint32_t id = 0; id < 4; ++id)
            AddTestSource(*link.processor, id, 1920, 1080);
        SetTestOutputs(*link.processor, {201, 202, 203, 204, 205, 206},
                       {{{0, 0}, 201}, {{0, 1}, 202}, {{1, 0}, 203}, {{1, 1}, 204}});
        auto wall = link.processor->GetWall();
        wall.rows = 2;
        wall.cols = 2;
        // Only the left margin is non-zero; the video wall test checks that a kind without margin
        // edits keeps this 6.
        wall.margin = {6, 0, 0, 0};
        link.processor->SetWall(wall);
        CQelContext::SetSelSigSrc(1, 0);
        // The link must be up before the clock is stepped past the sender's start wait.
        ASSERT_TRUE(pumpUntil([&] { return link.processor->IsConnected(); }));
        // Stepping past the start delay lets commands the dialogs queue go out at once.
        clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
    }

    // Runs the initialisation dialog; `work` drives it once shown.
    int RunInit(const std::shared_ptr<CQelProcessor>& processor, std::function<void(CInitProcessorDlg&)> work)
    {
        modal().answerDialog([work](QDialog& dialog) {
            // A failed cast returns Rejected so the run ends instead of driving a null dialog.
            auto* init = dynamic_cast<CInitProcessorDlg*>(&dialog);
            EXPECT_NE(init, nullptr);
            if (!init)
                return int(QDialog::Rejected);
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("初始化处理器"));
            Open(dialog);
            work(*init);
            // The dialog's own result, set when its buttons or its timer close it, becomes the
            // modal result.
            return dialog.result();
        });
        return RunInitProcessorDlg(nullptr, processor);
    }

    // Steps the clock by the dialog's period: one key goes each time.
    bool NextKey(CInitProcessorDlg& dialog, int key)
    {
        // One period is stepped, then the step must equal `key`, so each call proves exactly one
        // key went in that period.
        return tavrix::test::stepThen(clock, kStep, [&] { return dialog.CurrentStep() == key; });
    }

    std::vector<std::string> SentBefore() { return link.StepSentBefore(); }

    // Taken from the dialog's own period, so the tests follow it if that changes.
    static constexpr auto kStep = std::chrono::milliseconds(CInitProcessorDlg::kStepMs);

    platform::SteppedClock clock;
    // Declared after `clock`, so it is built after the clock it uses and destroyed before it.
    LinkFixture link{clock, 2, 0};
};

TEST_F(ProcessorSetup, InitialisationProgramsThirteenKeysAndCloses)
{
    QString label;
    // Starts at -1 so a callback that never ran cannot pass as a real value.
    int progress = -1;
    const int result = RunInit(link.processor, [&](CInitProcessorDlg& dialog) {
        EXPECT_TRUE(dialog.IsRunning());
        EXPECT_EQ(dialog.Label()->text(), QStringLiteral("正在初始化处理器快捷键设置..."));
        QStringList seen;
        // Records the label each time the bar moves; the connection's context is the dialog, so it
        // ends with the dialog.
        QObject::connect(dialog.Progress(), &QProgressBar::valueChanged, &dialog,
                         [&](int) { seen.push_back(dialog.Label()->text()); });
        for (int key = 1; key <= 13; ++key)
            EXPECT_TRUE(NextKey(dialog, key)) << key;
        EXPECT_TRUE(pumpUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(seen.size(), 13);
        // Guards front() so an empty list fails the count check without undefined behaviour.
        if (!seen.isEmpty()) {
            EXPECT_EQ(seen.front(), QStringLiteral("1 快捷键初始化成功..."));
        }
        label = dialog.Label()->text();
        progress = dialog.Progress()->value();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(label, QStringLiteral("13 快捷键初始化成功..."));
    EXPECT_EQ(progress, 13);

    const std::vector<std::string> lines = SentBefore();
    // ASSERT keeps the six-line slice below within the vector.
    ASSERT_GE(lines.size(), 6u);
    const std::vector<std::string> key1(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(key1, FirstKeyResetLines());
    // One command a key, in key order, each ending in key mode 0.
    std::vector<std::string> modes;
    for (const std::string& line : lines)
        if (line.starts_with("INPUT_FPGA SET_KEY_MODE "))
            modes.push_back(line.substr(24, line.size() - 26));
    std::vector<std::string> expected;
    // Each key sets its own mode and then mode 0, giving 1 0 2 0 ... 13 0.
    for (int key = 1; key <= 13; ++key) {
        expected.push_back(std::to_string(key));
        expected.push_back("0");
    }
    EXPECT_EQ(modes, expected);
    const auto has = [&](const char* line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // These spot-check single lines anywhere in the run rather than their position.
    EXPECT_TRUE(has("INPUT_FPGA ADD_WINDOWS 5 2 0 0 960 540 960 270 1920 810\r\n"));
    EXPECT_TRUE(has("INPUT_FPGA SCALER_SETUP 0 3 3 1920 1080 0 1919 0 1079 960 540\r\n"));
    EXPECT_TRUE(has("INPUT_FPGA ADD_WINDOWS 4 1 0 0 1080 607 0 353 1080 960\r\n"));
    EXPECT_TRUE(has("INPUT_FPGA ADD_WINDOWS 5 2 0 0 1080 607 0 960 1080 1567\r\n"));
}

TEST_F(ProcessorSetup, InitialisationCancelledAfterFiveKeysLeavesFive)
{
    QImage shot;
    const int result = RunInit(link.processor, [&](CInitProcessorDlg& dialog) {
        for (int key = 1; key <= 5; ++key)
            EXPECT_TRUE(NextKey(dialog, key)) << key;
        shot = screenshot(*dialog.Progress());
        dialog.CancelButton()->click();
        // After the cancel the timer is stopped, so no sixth key starts.
        EXPECT_FALSE(dialog.IsRunning());
    });
    EXPECT_EQ(result, QDialog::Rejected);
    const std::vector<std::string> lines = SentBefore();
    // Five keys each ended in mode 0, and key 5's mode line went once, so nothing from key 6 was
    // sent.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "INPUT_FPGA SET_KEY_MODE 0\r\n"), 5);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "INPUT_FPGA SET_KEY_MODE 5\r\n"), 1);

    // The chunk, in the highlight's hue, covers about 5/13 of the bar.
    const int y = shot.height() / 2;
    int chunk = 0;
    // Counts pixels along the middle row whose blue exceeds red by more than 40.
    for (int x = 0; x < shot.width(); ++x) {
        const ui::ColorRef c = pixelAt(shot, x, y);
        chunk += ui::blueOf(c) > ui::redOf(c) + 40;
    }
    // 5 / 13 is about 0.385; on a 260-pixel bar that is about 100 chunk pixels, give or take 0.06
    // of the width.
    EXPECT_NEAR(double(chunk) / shot.width(), 5.0 / 13, 0.06) << chunk << " of " << shot.width();
}

TEST_F(ProcessorSetup, InitialisationRefusesWithoutLinkOrForAnotherKind)
{
    // Disconnected: the run stops at its first step with the message.
    link.processor->Disconnect();
    // The dialog must see the link already down when it starts.
    ASSERT_TRUE(pumpUntil([&] { return !link.processor->IsConnected(); }));
    // The simulator's text count is kept to show later that neither run reached it.
    const size_t before = link.simulator.Texts().size();
    EXPECT_EQ(RunInit(link.processor,
                      [&](CInitProcessorDlg& dialog) {
                          modal().expectInform();
                          // One period is enough because the run stops at its first step.
                          EXPECT_TRUE(tavrix::test::stepThen(clock, kStep, [&] { return !dialog.IsRunning(); }));
                          EXPECT_EQ(LastTold(), QStringLiteral("处理器未连接，请连接处理器！"));
                          EXPECT_EQ(dialog.Label()->text(), LastTold());
                          EXPECT_EQ(dialog.CurrentStep(), 0);
                          EXPECT_EQ(dialog.Progress()->value(), 0);
                          // The refusing dialog stays open, so Cancel closes it.
                          QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
                      }),
              QDialog::Rejected);
    // Nothing was queued for the disconnected processor either.
    EXPECT_EQ(link.processor->link().GetQueuedCommandCount(), 0u);

    // Another kind: nothing to do, no timer.
    auto other = std::make_shared<CQelProcessor>();
    other->SetKind(3);
    EXPECT_EQ(RunInit(other,
                      [&](CInitProcessorDlg& dialog) {
                          EXPECT_EQ(dialog.Label()->text(), QStringLiteral("该处理器不需要初始化，请直接退出。"));
                          EXPECT_FALSE(dialog.IsRunning());
                          // Two periods pass and events are pumped with a condition that never
                          // holds, so a timer, had one started, would have fired.
                          clock.Advance(2 * kStep);
                          pumpUntil([] { return false; }, 50);
                          EXPECT_EQ(dialog.CurrentStep(), 0);
                          QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
                      }),
              QDialog::Rejected);
    EXPECT_EQ(other->link().GetQueuedCommandCount(), 0u);
    // No text reached the simulator from either run.
    EXPECT_EQ(link.simulator.Texts().size(), before);
}

TEST_F(ProcessorSetup, VideoWallDialogRedrawsPerKeystrokeAndWritesOnOk)
{
    modal().answerDialog([](QDialog& dialog) {
        auto* wall = dynamic_cast<CSetVideoWallDlg*>(&dialog);
        EXPECT_NE(wall, nullptr);
        if (!wall)
            return int(QDialog::Rejected);
        Open(dialog);
        CUiVideoWallWnd* grid = wall->Grid();
        EXPECT_EQ(wall->RowsEdit()->text(), "2");
        EXPECT_EQ(wall->ColsEdit()->text(), "2");
        for (auto m :
             {CSetVideoWallDlg::kLeft, CSetVideoWallDlg::kTop, CSetVideoWallDlg::kRight, CSetVideoWallDlg::kBottom}) {
            // For this kind the margin edits are disabled and show 0 even though the wall holds a
            // left margin of 6.
            EXPECT_FALSE(wall->MarginEdit(m)->isEnabled());
            EXPECT_EQ(wall->MarginEdit(m)->text(), "0");
        }

        TypeOver(wall->ColsEdit(), "3");
        EXPECT_EQ(grid->GetCols(), 3);
        // "1" is taken as typed; "17" is refused at once and the field
        // shows the grid's count again.
        tavrix::test::scriptedModal().expectInform();
        TypeOver(wall->RowsEdit(), "17");
        EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 1 和 16 之间的整数。"));
        EXPECT_EQ(wall->RowsEdit()->text(), "1");
        EXPECT_EQ(grid->GetRows(), 1);
        // The arrows step within the range and redraw as typing does.
        wall->RowsSpin()->UpButton()->click();
        EXPECT_EQ(wall->RowsEdit()->text(), "2");
        EXPECT_EQ(grid->GetRows(), 2);
        TypeOver(wall->RowsEdit(), "16");
        // At the upper bound of 16 the up arrow leaves the count unchanged.
        wall->RowsSpin()->UpButton()->click();
        EXPECT_EQ(wall->RowsEdit()->text(), "16");
        EXPECT_EQ(grid->GetRows(), 16);
        TypeOver(wall->RowsEdit(), "2");
        // Up then down leaves the columns at 3, as before the clicks.
        wall->ColsSpin()->UpButton()->click();
        wall->ColsSpin()->DownButton()->click();
        EXPECT_EQ(grid->GetRows(), 2);
        EXPECT_EQ(grid->GetCols(), 3);

        // The grid area in the wall grey, with 3 columns and 2 rows drawn:
        // border, two lines, border across; border, one line, border down.
        const QImage shot = screenshot(*grid);
        // Samples row 3 near the top edge, inside the grid area, for the wall grey.
        EXPECT_EQ(pixelAt(shot, shot.width() / 2, 3), ui::rgb(128, 128, 128));
        // Three columns across give border, two lines, border: 4 runs.
        EXPECT_EQ(BlackRuns(shot, 3, true), 4);
        // The same count near the bottom shows the column lines run the full height.
        EXPECT_EQ(BlackRuns(shot, shot.height() - 4, true), 4);
        // Down a column near the right edge, 2 rows give border, line, border: 3 runs.
        EXPECT_EQ(BlackRuns(shot, shot.width() - 4, false), 3);

        QTest::mouseClick(wall->OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    EXPECT_FALSE(RunWallSetup(nullptr, link.processor));

    const CQelProcessor::Wall wall = link.processor->GetWall();
    EXPECT_EQ(wall.rows, 2);
    EXPECT_EQ(wall.cols, 3);
    // The single row typed on the way dropped the second row's outputs.
    EXPECT_EQ(wall.cells, (CQelProcessor::WallMap{{{0, 0}, 201}, {{0, 1}, 202}}));
    // A kind without margin edits keeps the margins its file holds.
    EXPECT_EQ(wall.margin, (Rect{6, 0, 0, 0}));
    // Saved and reloaded to show the rows, columns and cells reach the file too.
    ASSERT_TRUE(link.processor->SavePro());
    const CQelProcessor::Wall saved = ReloadedWall();
    EXPECT_EQ(saved.rows, 2);
    EXPECT_EQ(saved.cols, 3);
    EXPECT_EQ(saved.cells, wall.cells);
    // The dialog changes only stored data; it sends nothing to the device.
    EXPECT_TRUE(SentBefore().empty());
}

// A kind-7 processor with eight outputs of 1920 x 1080 and a 2 x 2 wall,
// selected; no link.
class WallEditors : public tavrix::test::UiTest {
protected:
    void SetUp() override
    {
        processor->SetKind(7);
        processor->SetOutputResolution(1920, 1080, 60);
        SetTestOutputs(*processor, {201, 202, 203, 204, 205, 206, 207, 208},
                       {{{0, 0}, 201}, {{0, 1}, 202}, {{1, 0}, 203}, {{1, 1}, 204}});
        auto wall = processor->GetWall();
        wall.rows = 2;
        wall.cols = 2;
        // The first row is higher than the 1080 output; the wizard cuts it at the start.
        wall.rowHeights = {1200, 1080};
        wall.colWidths = {1920, 1920};
        // Output 205 is watched, so the screen grid excludes it.
        wall.watch = {205};
        processor->SetWall(wall);
        SelectTestProcessor(processor);
        ASSERT_TRUE(processor->SavePro());
        // The file's bytes are kept so a cancelled wizard can be shown to leave it untouched.
        savedFile = FileBytes(CQelProcessor::ProFilePath());
    }
    void TearDown() override
    {
        // The base teardown runs first, then the context that SetUp selected the processor into is
        // destroyed.
        tavrix::test::UiTest::TearDown();
        CQelContext::Destroy();
    }

    // Runs the wizard from the wall set-up; `work` drives it once shown.
    bool RunWizard(std::function<void(CSetLEDVideoWallPropertySheet&)> work)
    {
        // A failed cast returns Rejected so the run ends instead of driving a null sheet.
        modal().answerDialog([work](QDialog& dialog) {
            auto* sheet = dynamic_cast<CSetLEDVideoWallPropertySheet*>(&dialog);
            EXPECT_NE(sheet, nullptr);
            if (!sheet)
                return int(QDialog::Rejected);
            Open(dialog);
            work(*sheet);
            return dialog.result();
        });
        // Returns what the wall set-up reports: false after Cancel, true after Finish in these
        // tests.
        return RunWallSetup(nullptr, processor);
    }

    std::shared_ptr<CQelProcessor> processor = std::make_shared<CQelProcessor>();
    std::string savedFile;
};

TEST_F(WallEditors, VideoWallMarginsMustBeEvenLeftAndRight)
{
    modal().answerDialog([](QDialog& dialog) {
        auto* wall = dynamic_cast<CSetVideoWallDlg*>(&dialog);
        EXPECT_NE(wall, nullptr);
        if (!wall)
            return int(QDialog::Rejected);
        Open(dialog);
        QLineEdit* left = wall->MarginEdit(CSetVideoWallDlg::kLeft);
        QLineEdit* right = wall->MarginEdit(CSetVideoWallDlg::kRight);
        EXPECT_TRUE(left->isEnabled());
        left->setText("3");
        // An odd left margin is refused at OK and the dialog stays open.
        ClickTold(wall->OkButton());
        EXPECT_EQ(LastTold(), QStringLiteral("左边距必须为偶数值！"));
        EXPECT_TRUE(dialog.isVisible());
        left->setText("4");
        right->setText("3");
        ClickTold(wall->OkButton());
        EXPECT_EQ(LastTold(), QStringLiteral("右边距必须为偶数值！"));
        EXPECT_TRUE(dialog.isVisible());
        right->setText("x");
        ClickTold(wall->OkButton());
        // A non-number is refused with the range message, not the evenness one.
        EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 0 和 100000000 之间的整数。"));
        right->setText("2");
        wall->MarginEdit(CSetVideoWallDlg::kTop)->setText("3");
        QTest::mouseClick(wall->OkButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    // The dialog is built directly here; DoModal still goes through the scripted answer above.
    CSetVideoWallDlg dialog;
    EXPECT_EQ(dialog.DoModal(), QDialog::Accepted);
    // Left, top, right, bottom as typed: the top of 3 passes because only the left and right
    // margins are checked for evenness.
    EXPECT_EQ(processor->GetWall().margin, (Rect{4, 3, 2, 0}));
}

TEST_F(WallEditors, EditorsOpenInTheRowsAndTabRunsTheFieldsAsShown)
{
    // Each opens in its rows, selected: a "3" typed at once makes 3 rows.
    // Tab runs rows, columns, then the margins or row height, column width.
    AnswerAs<CSetVideoWallDlg>([](CSetVideoWallDlg& wall) {
        // The rows edit opens focused with its text selected, so this "3" replaces it.
        QTest::keyClicks(QApplication::focusWidget(), "3");
        EXPECT_EQ(wall.Grid()->GetRows(), 3);
        // Nine stops: rows, columns, the four margins, OK, Cancel, then back to the rows.
        EXPECT_EQ(TabRun(9), "1050 1052 1002 1004 1003 1005 确定 取消 1050");
    });
    CSetVideoWallDlg().DoModal();
    RunWizard([](CSetLEDVideoWallPropertySheet& sheet) {
        QTest::keyClicks(QApplication::focusWidget(), "3");
        EXPECT_EQ(sheet.Draft().rows, 3);
        // Seven stops on the first wizard page: rows, columns, row height, column width, Next,
        // Cancel, then the rows again.
        EXPECT_EQ(TabRun(7), "1079 1080 1063 1062 下一步 取消 1079");
        QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
        // After Next, the next page's first field holds the focus.
        EXPECT_EQ(TabRun(1), "1064");
        sheet.reject();
    });
}

TEST_F(WallEditors, WizardStepThreeKeepsSizesWithinTheOutputAndCancelKeepsAll)
{
    const CQelProcessor::Wall before = processor->GetWall();
    // Cancel makes the wall set-up report false.
    EXPECT_FALSE(RunWizard([](CSetLEDVideoWallPropertySheet& sheet) {
        EXPECT_EQ(sheet.Caption(), QStringLiteral("LED屏幕墙设置"));
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("设置屏幕墙向导 - 屏幕墙输出"));
        auto* step3 = dynamic_cast<CSetLEDVideoWallStep3PageEx*>(sheet.currentPage());
        ASSERT_NE(step3, nullptr);
        // The wizard opens on its third page with Back disabled.
        EXPECT_FALSE(sheet.button(QWizard::BackButton)->isEnabled());
        EXPECT_TRUE(sheet.button(QWizard::NextButton)->isEnabled());
        EXPECT_EQ(sheet.button(QWizard::NextButton)->text(), QStringLiteral("下一步"));
        const QString info = step3->InfoLabel()->text();
        for (const char* part : {"1920 * 1080", "※ 处理器输出口个数：\n    8", "8x8"})
            EXPECT_TRUE(info.contains(QString::fromUtf8(part))) << part;
        // The first row was cut to the output's height at the start.
        EXPECT_EQ(step3->RowHeightEdit()->text(), "1080");
        // Two rows of 1080 give 2160.
        EXPECT_EQ(step3->WallHeightLabel()->text(), "2160");
        // The watched output 205 cannot be offered for a screen.
        EXPECT_EQ(step3->Grid()->GetExcludedOutputs(), (std::set<int32_t>{205}));

        PasteTold(step3->ColumnWidthEdit(), "2000");
        EXPECT_EQ(LastTold(), QStringLiteral("单个屏幕长度不能超过1920"));
        // The refused 2000 is replaced by 1920, the most one screen may be.
        EXPECT_EQ(step3->ColumnWidthEdit()->text(), "1920");
        PasteTold(step3->RowHeightEdit(), "12a");
        EXPECT_EQ(LastTold(), QStringLiteral("请输入一个正整数！"));
        // "12a" is not a positive integer, so the field returns to 1080.
        EXPECT_EQ(step3->RowHeightEdit()->text(), "1080");

        // The focus is set first so the later check shows that redrawing the grid does not take
        // it.
        step3->ColsEdit()->setFocus();
        TypeOver(step3->ColsEdit(), "4");
        // Four columns of 1920 add up to 7680.
        EXPECT_EQ(step3->WallWidthLabel()->text(), QString::number(3840 + 3840));
        EXPECT_EQ(step3->Grid()->GetCols(), 4);
        // Redrawn, the grid selects its first cell; the focus stays put.
        EXPECT_EQ(step3->SelectedCell(), (std::pair<int32_t, int32_t>{0, 0}));
        EXPECT_EQ(sheet.focusWidget(), step3->ColsEdit());
        const QImage shot = screenshot(*step3->Grid());
        // Four columns across give border, three lines, border: 5 runs.
        EXPECT_EQ(BlackRuns(shot, 3, true), 5); // border, three lines, border

        step3->RowsEdit()->setFocus();
        TypeOver(step3->RowsEdit(), "1");
        // One row keeps only the first row's screens, 201 and 202.
        EXPECT_EQ(sheet.Draft().screens, (CQelProcessor::WallMap{{{0, 0}, 201}, {{0, 1}, 202}}));
        EXPECT_EQ(step3->WallHeightLabel()->text(), "1080");
        QTest::mouseClick(sheet.button(QWizard::CancelButton), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    }));
    // Both the wall in memory and the bytes on disk are as before the wizard.
    EXPECT_EQ(processor->GetWall(), before);
    EXPECT_EQ(FileBytes(CQelProcessor::ProFilePath()), savedFile);
}

TEST_F(WallEditors, WizardFieldsShowWhatTheWallTookAndFinishSavesIt)
{
    // Typed key by key over the field's text: each value within the bound
    // is taken on the way, the first past it is refused and the field shows
    // again what the wall took; a field left empty shows it too.
    const char* const range = "请输入一个介于 1 和 32 之间的整数。";
    const struct {
        // Cases run in order, each starting from the value the one before left.
        bool monitors; // else `edit` of the wall page
        LedWallEdit edit;
        const char* keys;
        // What the wall holds after the field is left; for ColWidth "1921", "1", "19" and "192"
        // are taken and "1921" is refused, leaving 192.
        int32_t held;
        // The message expected, or null when none should come.
        const char* told;
    } cases[] = {
        {false, LedWallEdit::Cols, "32", 32, nullptr},
        {false, LedWallEdit::Cols, "33", 3, range},
        {false, LedWallEdit::Rows, "32", 32, nullptr},
        {false, LedWallEdit::Rows, "33", 3, range},
        {false, LedWallEdit::Rows, "", 3, nullptr},
        {false, LedWallEdit::ColWidth, "1", 1, nullptr},
        {false, LedWallEdit::ColWidth, "0", 1, "单个屏幕长度不能小于1"},
        {false, LedWallEdit::RowHeight, "1", 1, nullptr},
        {false, LedWallEdit::RowHeight, "0", 1, "单个屏幕高度不能小于1"},
        {false, LedWallEdit::ColWidth, "1920", 1920, nullptr},
        {false, LedWallEdit::ColWidth, "1921", 192, "单个屏幕长度不能超过1920"},
        {false, LedWallEdit::RowHeight, "1080", 1080, nullptr},
        {false, LedWallEdit::RowHeight, "1081", 108, "单个屏幕高度不能超过1080"},
        {false, LedWallEdit::RowHeight, "", 108, nullptr},
        {true, {}, "8", 8, nullptr},
        {true, {}, "9", 8, "监视输出个数不能超过8"},
        {true, {}, "", 8, nullptr},
    };
    EXPECT_TRUE(RunWizard([&](CSetLEDVideoWallPropertySheet& sheet) {
        auto* step3 = dynamic_cast<CSetLEDVideoWallStep3PageEx*>(sheet.currentPage());
        ASSERT_NE(step3, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.keys);
            // The first monitor case moves to the fourth page once; later ones are already there.
            if (c.monitors && sheet.currentPage() == step3)
                QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
            auto* step4 = dynamic_cast<CSetLEDVideoWallStep4Page*>(sheet.currentPage());
            QLineEdit* edit = step4 ? step4->CountEdit() : step3->Edit(c.edit);
            if (c.told)
                tavrix::test::scriptedModal().expectInform();
            edit->setFocus();
            edit->selectAll();
            *c.keys ? QTest::keyClicks(edit, c.keys) : QTest::keyClick(edit, Qt::Key_Backspace);
            // While still focused, the field shows the last taken value, or stays empty.
            EXPECT_EQ(edit->text(), *c.keys ? QString::number(c.held) : QString());
            // Moving the focus away is what makes the page check the field.
            sheet.button(QWizard::CancelButton)->setFocus(); // the field is left
            EXPECT_EQ(c.told ? LastTold() : QString(), QString::fromUtf8(c.told));
            EXPECT_EQ(edit->text(), QString::number(c.held));
            // The draft holds the same value the field shows: the monitor count on the fourth
            // page, else the edit's value at the selected cell.
            EXPECT_EQ(step4 ? int32_t(sheet.Draft().monitors.size())
                            : DraftEditValue(sheet.Draft(), c.edit, step3->SelectedCell()),
                      c.held);
        }
        QTest::mouseClick(sheet.button(QWizard::FinishButton), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    }));
    const CQelProcessor::Wall saved = ReloadedWall();
    // The first row and column keep the values typed last; the rows and columns added by going to
    // 3 take the output's size.
    EXPECT_EQ(saved.rowHeights, (std::vector<int32_t>{108, 1080, 1080}));
    EXPECT_EQ(saved.colWidths, (std::vector<int32_t>{192, 1920, 1920}));
    EXPECT_EQ(saved.watch.size(), 8u);
}

TEST_F(WallEditors, WizardRefusesSharedOutputsAndWritesOnFinish)
{
    EXPECT_TRUE(RunWizard([](CSetLEDVideoWallPropertySheet& sheet) {
        auto* step3 = dynamic_cast<CSetLEDVideoWallStep3PageEx*>(sheet.currentPage());
        ASSERT_NE(step3, nullptr);
        // A monitor's output put on a screen is undone.
        step3->Grid()->SetExcludedOutputs({});
        RightClickCell(step3->Grid(), 0, 0, 2, 2, 205, true);
        EXPECT_EQ(LastTold(), QStringLiteral("输出口设置不能重复定义，请检查屏幕墙输出设置！"));
        // Both the grid and the draft keep 201 in the cell.
        EXPECT_EQ(step3->Grid()->GetCells().at({0, 0}), 201);
        EXPECT_EQ(sheet.Draft().screens.at({0, 0}), 201);

        QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
        auto* step4 = dynamic_cast<CSetLEDVideoWallStep4Page*>(sheet.currentPage());
        ASSERT_NE(step4, nullptr);
        EXPECT_TRUE(sheet.button(QWizard::BackButton)->isEnabled());
        EXPECT_TRUE(sheet.button(QWizard::FinishButton)->isEnabled());
        // The monitor page excludes the four outputs the screens use.
        EXPECT_EQ(step4->Grid()->GetExcludedOutputs(), (std::set<int32_t>{201, 202, 203, 204}));
        // One monitor, 205, as the wall started with.
        EXPECT_EQ(step4->CountEdit()->text(), "1");
        PasteTold(step4->CountEdit(), "abc");
        EXPECT_EQ(LastTold(), QStringLiteral("请输入一个正整数！"));
        PasteTold(step4->CountEdit(), "99999999");
        EXPECT_EQ(LastTold(), QStringLiteral("监视输出个数不能超过8"));
        // The refused counts leave the grid at one column.
        EXPECT_EQ(step4->Grid()->GetCols(), 1);
        step4->CountEdit()->setText("2");
        EXPECT_EQ(step4->Grid()->GetCols(), 2);
        // The added monitor slot starts empty, held as -1.
        EXPECT_EQ(sheet.Draft().monitors, (std::vector<int32_t>{205, -1}));
        step4->Grid()->SetExcludedOutputs({});
        // 201 is already a screen's output, so it is refused and the slot stays -1.
        RightClickCell(step4->Grid(), 0, 1, 1, 2, 201, true);
        EXPECT_EQ(LastTold(), QStringLiteral("输出口设置不能重复定义，请检查监视器设置！"));
        EXPECT_EQ(sheet.Draft().monitors, (std::vector<int32_t>{205, -1}));
        // 206 is free, so it is taken with no message.
        RightClickCell(step4->Grid(), 0, 1, 1, 2, 206, false);
        EXPECT_EQ(sheet.Draft().monitors, (std::vector<int32_t>{205, 206}));

        // An odd column width is refused at "完成", the wizard staying open.
        QTest::mouseClick(sheet.button(QWizard::BackButton), Qt::LeftButton);
        ASSERT_EQ(sheet.currentPage(), step3);
        // An odd width typed on the third page raises nothing there; the check only comes at
        // Finish.
        step3->ColumnWidthEdit()->setText("1919");
        QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
        tavrix::test::scriptedModal().expectInform();
        QTest::mouseClick(sheet.button(QWizard::FinishButton), Qt::LeftButton);
        EXPECT_EQ(LastTold(), QStringLiteral("单个屏幕长度必须为偶数"));
        EXPECT_TRUE(sheet.isVisible());
        QTest::mouseClick(sheet.button(QWizard::BackButton), Qt::LeftButton);
        step3->ColumnWidthEdit()->setText("1920");
        QTest::mouseClick(sheet.button(QWizard::NextButton), Qt::LeftButton);
        QTest::mouseClick(sheet.button(QWizard::FinishButton), Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
    }));

    CQelProcessor::Wall expected = processor->GetWall();
    expected.rows = 2;
    expected.cols = 2;
    // The first row's 1200 was cut to 1080 when the wizard opened, and that cut is saved.
    expected.rowHeights = {1080, 1080};
    expected.colWidths = {1920, 1920};
    expected.cells = {{{0, 0}, 201}, {{0, 1}, 202}, {{1, 0}, 203}, {{1, 1}, 204}};
    // The monitors chosen on the fourth page become the wall's watch list.
    expected.watch = {205, 206};
    EXPECT_EQ(processor->GetWall(), expected);
    // The reloaded file must match the wall in memory on each of these fields.
    const CQelProcessor::Wall saved = ReloadedWall();
    EXPECT_EQ(saved.rowHeights, expected.rowHeights);
    EXPECT_EQ(saved.colWidths, expected.colWidths);
    EXPECT_EQ(saved.cells, expected.cells);
    EXPECT_EQ(saved.watch, expected.watch);
}

} // namespace
