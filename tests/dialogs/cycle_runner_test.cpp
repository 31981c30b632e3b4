// The cycle-plan runner on a model-1 processor at the simulator, its clock
// stepped by the test: plans applied in turn, skipped when gone, the
// countdown, the wait for a step's inputs, the window's size, its buttons
// and its miniature.
#include <QScopeGuard>
#include <QTest>

#include "core/language_tr.h"
#include "corlane/app_path.h"
#include "dialogs/cycle_plan_actions.h"
#include "dialogs/dialog_support.h"
#include "dialogs/run_cycle_plan_dlg.h"
#include "model/pro_delay_sender.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/sig_src.h"
#include "platform/ui/init_ui.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/cycle_plan_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/ui/screenshot.h"
#include "uikit/res_path.h"

using namespace cycletest;
using namespace dialogtest;
using tavrix::test::pumpUntil;

namespace {

const std::string kClear = "INPUT_FPGA CLEAR_OUTPUT_WIN\r\n";
// Plan B: one window of source 100 over the wall's top-left quarter.
const std::vector<std::string> kPlanB = {
    "INPUT_FPGA SET_WINDOWS_USE_SCALER 1\r\n",
    "INPUT_FPGA SET_WINDOWS_LAYOUT 1920 1080\r\n",
    "INPUT_FPGA ADD_WINDOWS 100 1 0 0 960 540\r\n",
    "INPUT_FPGA ADD_WINDOWS_END\r\n",
};

std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

QPoint Centre(const Rect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Which plan began to go out in `lines`: 'A' the plan without windows, 'W'
// one with windows, '.' none.
char Applied(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        if (line == kClear || line == kPlanB.front())
            return line == kClear ? 'A' : 'W';
    return '.';
}

class CycleRunner : public tavrix::test::UiTest {
protected:
    void SetUp() override
    {
        CEvtQueue::get_instance().Clear();
        FreshPlanFolder();
        // Button pictures of 24 x 24 pixels.
        std::filesystem::create_directories(ui::resPath(""));
        QImage button(24, 24, QImage::Format_ARGB32);
        button.fill(Qt::white);
        for (const char* file : {kRunCycleCloseFile, kRunCycleMinimiseFile})
            ASSERT_TRUE(button.save(QString::fromStdString(ui::resPath(file))));
        // The lines go as they are queued, once past the sender's start
        // wait: the time a test steps is the tour's alone.
        link.processor->link().SetSenderPause(0);
        clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
        link.processor->SetOutputResolution(1920, 1080, 60);
        AddTestSource(*link.processor, 100, 1920, 1080);
        AddTestSource(*link.processor, 101, 1920, 1080);
        link.processor->GetSigSrc(100)->SetJoined(true);
        CQelContext::SetSelSigSrc(1, 100);
        ASSERT_TRUE(pumpUntil([&] { return link.processor->IsConnected(); }));
        MarkSourcesRead(*link.processor);
        SavePlan("A");
        SavePlan("B", {1920, 1080, 60}, {{100, Rect{0, 0, 960, 540}}});
        link.SentBefore();
    }
    void TearDown() override
    {
        tavrix::test::UiTest::TearDown();
        CEvtQueue::get_instance().Clear();
    }

    // Runs the cycle plan at `index` with `work` on its window, which then
    // closes it by its close button.
    void Run(int index, std::function<void(CRunCyclePlanDlg&)> work)
    {
        AnswerAs<CRunCyclePlanDlg>([work](CRunCyclePlanDlg& run) {
            work(run);
            QTest::mouseClick(&run, Qt::LeftButton, {}, Centre(run.Rects().close));
            EXPECT_TRUE(pumpUntil([&] { return !run.isVisible(); }));
            EXPECT_FALSE(run.IsTimerRunning());
        });
        RunCyclePlanAt(nullptr, index);
    }

    // Moves the clock on by `d`, lets each of the runner's timers that is
    // due by then tick once, and returns the lines that went out meanwhile.
    std::vector<std::string> Step(platform::Duration d)
    {
        clock.Advance(d);
        // A timer on the stepped clock looks at it every real millisecond:
        // events handled once a millisecond has passed since the step see it.
        const auto stepped = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - stepped < 2ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::processEvents();
        return link.SentBefore();
    }

    void SetUnread(std::initializer_list<uint32_t> sources, bool unread = true)
    {
        for (const uint32_t id : sources)
            link.processor->GetSigSrc(id)->SetReadSession(unread ? 0 : link.processor->link().Session());
    }

    platform::SteppedClock clock;
    LinkFixture link{clock, 1, 0};
};

} // namespace

TEST_F(CycleRunner, AppliesEachCellInTurnAndCountsItsSecondsDown)
{
    ListCycle("tour", {{"A", 5}, {"B", 3}});
    std::string applied;
    std::vector<QString> titles;
    std::vector<std::string> sent;
    Run(0, [&](CRunCyclePlanDlg& run) {
        EXPECT_EQ(run.size(), QSize(960, 540));
        for (int second = 1; second <= 9; ++second) {
            // Minimised, the tour goes on.
            if (second == 3) {
                QTest::mouseClick(&run, Qt::LeftButton, {}, Centre(run.Rects().minimise));
                EXPECT_TRUE(run.isMinimized());
            }
            const auto lines = Step(1s);
            applied += Applied(lines);
            titles.push_back(run.TitleText());
            sent.insert(sent.end(), lines.begin(), lines.end());
        }
        run.showNormal();
    });
    EXPECT_EQ(applied, "A....W..A");
    EXPECT_EQ(sent, Concat({{kClear}, kPlanB, {kClear}}));
    EXPECT_EQ(titles, (std::vector<QString>{"A (5 sec)", "A (4 sec)", "A (3 sec)", "A (2 sec)", "A (1 sec)",
                                            "B (3 sec)", "B (2 sec)", "B (1 sec)", "A (5 sec)"}));
    // Closed: nothing more is applied.
    for (int second = 0; second < 3; ++second)
        EXPECT_TRUE(Step(1s).empty());
}

TEST_F(CycleRunner, SkipsPlansThatAreGoneAndPlaysNothingWithoutCells)
{
    SavePlan("C");
    ListCycle("tour", {{"A", 1}, {"C", 1}, {"B", 1}});
    ASSERT_TRUE(CQelContext::GetPlanMan()->DeletePlanFile("C"));
    std::string applied;
    Run(0, [&](CRunCyclePlanDlg&) {
        for (int second = 1; second <= 7; ++second) {
            applied += Applied(Step(1s));
            // Deleted while the tour runs: skipped at its next turn.
            if (second == 3) {
                EXPECT_TRUE(CQelContext::GetPlanMan()->DeletePlanFile("B"));
            }
        }
    });
    EXPECT_EQ(applied, "A.WA..A");

    ListCycle("empty", {});
    Run(1, [&](CRunCyclePlanDlg& run) {
        EXPECT_EQ(run.size(), QSize(800, 600));
        for (int second = 0; second < 3; ++second)
            EXPECT_TRUE(Step(1s).empty());
        EXPECT_EQ(run.TitleText(), QString());
        EXPECT_EQ(run.CurrentPlan(), nullptr);
    });
}

TEST_F(CycleRunner, WindowSizeFollowsTheFirstPlan)
{
    SavePlan("W", {1280, 1024, 60});
    SavePlan("gone");
    ListCycle("wide", {{"B", 5}});
    ListCycle("square", {{"W", 5}, {"B", 5}});
    ListCycle("lost", {{"gone", 5}, {"B", 5}});
    ASSERT_TRUE(CQelContext::GetPlanMan()->DeletePlanFile("gone"));
    for (const auto& [index, size] : {std::pair{0, QSize(960, 540)}, {1, QSize(800, 600)}, {2, QSize(800, 600)}}) {
        Run(index, [size = size](CRunCyclePlanDlg& run) {
            EXPECT_EQ(run.size(), size);
            EXPECT_EQ(run.Rects().title, (Rect{0, 0, size.width(), 40}));
        });
    }
    // No such row: nothing opens.
    RunCyclePlanAt(nullptr, 3);
}

TEST_F(CycleRunner, DrawsThePlansWindowsInMiniature)
{
    // In the lower half, below the title band.
    SavePlan("S", {1920, 1080, 60},
             {{100, Rect{0, 540, 960, 1080}}, {101, Rect{960, 540, 1440, 1080}}, {7, Rect{1440, 540, 1920, 1080}}});
    ListCycle("tour", {{"S", 5}});
    Run(0, [&](CRunCyclePlanDlg& run) {
        Step(1s);
        ASSERT_FALSE(run.TitleText().isEmpty());
        const QImage shot = tavrix::test::screenshot(run);
        using tavrix::test::pixelAt;
        EXPECT_EQ(pixelAt(shot, 300, 150), ui::rgb(128, 128, 128));
        // The window at (0, 540, 960, 1080) lies at (0, 270, 480, 540).
        EXPECT_EQ(pixelAt(shot, 240, 400), ui::rgb(196, 240, 238));
        EXPECT_EQ(pixelAt(shot, 600, 400), ui::rgb(192, 192, 192));
        EXPECT_EQ(pixelAt(shot, 840, 400), ui::rgb(150, 0, 20));
        EXPECT_EQ(pixelAt(shot, 470, 278), ui::rgb(100, 100, 100));
        int light = 0; // the label's pixels, smoothed at their edges
        for (int y = 270; y < 286; ++y)
            for (int x = 4; x < 120; ++x)
                light += ui::redOf(pixelAt(shot, x, y)) > 200 && ui::blueOf(pixelAt(shot, x, y)) > 200;
        EXPECT_GT(light, 5);
        EXPECT_EQ(pixelAt(shot, 830, 278), ui::rgb(100, 100, 100)); // no label without a source
        EXPECT_EQ(pixelAt(shot, 240, 287), ui::rgb(196, 240, 238)); // just below the strip
        EXPECT_EQ(pixelAt(shot, 240, 269), ui::rgb(128, 128, 128)); // just above the window
        EXPECT_EQ(pixelAt(shot, 479, 400), ui::rgb(0, 0, 0));
        EXPECT_EQ(pixelAt(shot, 480, 400), ui::rgb(0, 0, 0)); // the next window's frame
        EXPECT_EQ(pixelAt(shot, 0, 100), ui::rgb(0, 0, 0));
        EXPECT_EQ(pixelAt(shot, 959, 100), ui::rgb(0, 0, 0));
        EXPECT_EQ(pixelAt(shot, 300, 539), ui::rgb(0, 0, 0));
        // The band blended over the background: 64 x 164/255 + 128 x 91/255.
        const ui::ColorRef band = pixelAt(shot, 600, 20);
        for (int channel : {ui::redOf(band), ui::greenOf(band), ui::blueOf(band)})
            EXPECT_NEAR(channel, 87, 1);
        EXPECT_EQ(pixelAt(shot, 600, 40), ui::rgb(128, 128, 128));
        // The buttons' pictures, drawn over the band.
        EXPECT_EQ(pixelAt(shot, 942, 20), ui::rgb(255, 255, 255));
        EXPECT_EQ(pixelAt(shot, 914, 20), ui::rgb(255, 255, 255));
    });
}

// While a step waits, its band names the inputs still unread, at most
// three and a count; not read in ten seconds, the step is skipped and the
// band says which were missing; read by its next turn, it is applied.
TEST_F(CycleRunner, TheBandNamesTheInputsStillUnreadAndAStepGoesOnlyWithThem)
{
    for (const uint32_t id : {102u, 103u, 104u})
        AddTestSource(*link.processor, id, 1920, 1080);
    std::vector<std::pair<int32_t, Rect>> windows;
    for (const int32_t id : {100, 101, 102, 103, 104}) {
        link.processor->GetSigSrc(uint32_t(id))->SetName("In " + std::to_string(id - 99));
        windows.push_back({id, Rect{(id - 100) * 384, 0, (id - 99) * 384, 540}});
    }
    SavePlan("M", {1920, 1080, 60}, windows);
    ListCycle("tour", {{"M", 3}});
    SetUnread({100, 101, 102, 103, 104});
    const QString waiting = QStringLiteral("M (正在读取输入信号 %1 的分辨率...)");
    // Read before the step; what goes out and the band after it.
    const std::tuple<std::vector<uint32_t>, char, QString> steps[] = {
        {{}, '.', waiting.arg(QStringLiteral("In 1、In 2、In 3 以及另外 2 个"))},
        {{100}, '.', waiting.arg(QStringLiteral("In 2、In 3、In 4、In 5"))},
        {{101}, '.', waiting.arg(QStringLiteral("In 3、In 4、In 5"))},
    };
    std::string applied;
    Run(0, [&](CRunCyclePlanDlg& run) {
        for (const auto& [read, goes, band] : steps) {
            for (const uint32_t id : read)
                SetUnread({id}, false);
            EXPECT_EQ(Applied(Step(1s)), goes) << band.toStdString();
            EXPECT_EQ(run.TitleText(), band);
        }
        // Ten seconds since the wait began: skipped, not applied.
        for (int second = 3; second <= 10; ++second)
            applied += Applied(Step(1s));
        EXPECT_EQ(run.TitleText(), QStringLiteral("M (输入信号 In 3、In 4、In 5 的分辨率未读取，已跳过)"));
        // Read by its next turn, three seconds on: applied then.
        SetUnread({102, 103, 104}, false);
        for (int second = 1; second <= 3; ++second)
            applied += Applied(Step(1s));
    });
    EXPECT_EQ(applied, "..........W");
}

// The step's seconds start once it is applied: none pass while it waits,
// however long, nor does the rest of the second the wait ended in count.
TEST_F(CycleRunner, AStepCountsItsSecondsOnlyOnceApplied)
{
    ListCycle("tour", {{"B", 2}, {"A", 1}});
    SetUnread({100});
    const QString waiting = QStringLiteral("B (正在读取输入信号 100 的分辨率...)");
    // The step, whether input 100 is read by then; what goes out and the band.
    const std::tuple<platform::Duration, bool, char, QString> steps[] = {
        {1s, false, '.', waiting},       {1s, false, '.', waiting},       {1s, false, '.', waiting},
        {1s, false, '.', waiting},       {500ms, true, 'W', "B (2 sec)"}, {500ms, true, '.', "B (2 sec)"},
        {500ms, true, '.', "B (1 sec)"}, {1s, true, 'A', "A (1 sec)"},
    };
    Run(0, [&](CRunCyclePlanDlg& run) {
        int at = 0;
        for (const auto& [step, read, goes, band] : steps) {
            SCOPED_TRACE(at += int(std::chrono::duration_cast<std::chrono::milliseconds>(step).count()));
            SetUnread({100}, !read);
            EXPECT_EQ(Applied(Step(step)), goes);
            EXPECT_EQ(run.TitleText(), band);
            EXPECT_EQ(run.IsWaitingForInputs(), !read);
        }
    });
}

// The band's letters and "…" come from the Latin family with English
// chosen, what it lacks from the Chinese font; Chinese keeps that font.
TEST(PaintedText, TakesTheLatinFamilyInEnglishOnly)
{
    const std::string table = qz::vok::path::GetSysPath() + "/LanguageTr.xml";
    const auto chinese = qScopeGuard([&] { qel::CLanguageTr::get_instance().Load(0, table); });
    for (const int mode : {0, 1}) {
        qel::CLanguageTr::get_instance().Load(mode, table);
        EXPECT_EQ(PaintedTextFont(QFont(QStringLiteral("宋体"))).families().join(','),
                  mode == 0 ? QStringLiteral("宋体") : QString::fromLatin1(ui::kLatinFamily) + QStringLiteral(",宋体"));
    }
}
