// The cycle-plan pane's new, edit and run actions and its double click on
// the running window: the editor and the runner open from the pane, and a
// run applies its plans at the simulator.
#include <gtest/gtest.h>

#include <QTest>
#include <boost/property_tree/ptree.hpp>
#include <thread>

#include "comm/net_manager.h"
#include "context/context.h"
#include "dialogs/cycle_plan_actions.h"
#include "dialogs/run_cycle_plan_dlg.h"
#include "dialogs/set_cycle_plan_dlg.h"
#include "frame/main_frame.h"
#include "frame/plan_man_wnd.h"
#include "frame/tavrix_app.h"
#include "model/pro_delay_sender.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_settings.h"
#include "plan/cycle_plan.h"
#include "platform/rect_math.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/frame/plan_frame_fixture.h"
#include "tests/model/link_fixture.h"
#include "tests/support/file_faults.h"
#include "tests/support/model_log_capture.h"
#include "tests/support/recording_channel.h"
#include "uikit/ui_button.h"
#include "uikit/ui_edit_sheet_ctrl.h"

using namespace plantest;
using dialogtest::AnswerAs;

namespace {

std::vector<QString> Names(CUiSheetCtrl& sheet)
{
    std::vector<QString> texts;
    for (int row = 0; row < sheet.GetRowCount(); ++row)
        texts.push_back(sheet.GetItemText(row, 1));
    return texts;
}

QPoint Centre(const Rect& r)
{
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

std::shared_ptr<CQelCyclePlan> ListCycle(const std::string& name, const std::string& plan, int32_t seconds)
{
    auto cycle = std::make_shared<CQelCyclePlan>(name);
    EXPECT_TRUE(cycle->AddCell(plan));
    cycle->SetCellSeconds(0, seconds);
    EXPECT_TRUE(CQelContext::GetCyclePlanMan()->Add(cycle));
    EXPECT_TRUE(CQelContext::GetCyclePlanMan()->SaveList());
    return cycle;
}

} // namespace

TEST_F(PlanFrame, CyclePaneNewAndEditOpenTheEditor)
{
    AddProcessor(3, 1);
    SavedPlan("P");
    SavedPlan("Q");
    const auto tour = ListCycle("Tour", "P", 5);
    MakeFrame();
    ShowPage(1);
    CUiCyclePlanManWnd& pane = CyclePane();
    CUiSheetCtrl& sheet = pane.Sheet();

    // New: the plan Q double-clicked over, then saved.
    AnswerAs<CSetCyclePlanDlg>([](CSetCyclePlanDlg& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("创建新轮巡方案"));
        CUiSheetCtrl& plans = *editor.PlanList();
        Rect q;
        ASSERT_TRUE(plans.GetCellRect(1, 1, q));
        QTest::mouseDClick(&plans, Qt::LeftButton, {}, Centre(q));
        EXPECT_EQ(editor.CycleList()->GetRowCount(), 1);
        QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
    });
    pane.Button(CUiCyclePlanManWnd::kNewCycle)->click();
    EXPECT_EQ(Names(sheet), (std::vector<QString>{"Tour", "新建轮巡方案_1"}));
    CQelCyclePlanMan reread;
    ASSERT_TRUE(reread.LoadList());
    ASSERT_EQ(reread.GetPlans().size(), 2u);
    EXPECT_EQ(reread.GetPlans()[1]->GetCellName(0), "Q");

    // Edit without a selection: nothing opens.
    pane.Button(CUiCyclePlanManWnd::kEditCycle)->click();
    pane.Button(CUiCyclePlanManWnd::kRunCycle)->click();
    EXPECT_EQ(modal().prompts().size(), 1u);

    // A double click edits the row's cycle plan; saved under a new name,
    // the pane shows it.
    AnswerAs<CSetCyclePlanDlg>([](CSetCyclePlanDlg& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("编辑轮巡方案"));
        EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("Tour"));
        editor.NameEdit()->setText(QStringLiteral("Evening"));
        QTest::mouseClick(editor.SaveButton(), Qt::LeftButton);
    });
    Rect row0;
    ASSERT_TRUE(sheet.GetRowRect(0, row0));
    QTest::mouseDClick(&sheet, Qt::LeftButton, {}, Centre(row0));
    EXPECT_EQ(Names(sheet), (std::vector<QString>{"Evening", "新建轮巡方案_1"}));
    EXPECT_EQ(tour->GetName(), "Evening");
    EXPECT_TRUE(fs::exists(CQelCyclePlan::FilePath("Evening")));

    // Edit on the selected row; Cancel changes nothing.
    sheet.SelectRow(1);
    AnswerAs<CSetCyclePlanDlg>([](CSetCyclePlanDlg& editor) {
        EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("新建轮巡方案_1"));
        editor.NameEdit()->setText(QStringLiteral("Other"));
        QTest::mouseClick(editor.CancelButton(), Qt::LeftButton);
    });
    pane.Button(CUiCyclePlanManWnd::kEditCycle)->click();
    EXPECT_EQ(Names(sheet), (std::vector<QString>{"Evening", "新建轮巡方案_1"}));
}

TEST_F(PlanFrame, CyclePaneRunsTheSelectedCyclePlanAtTheSimulator)
{
    platform::SteppedClock clock;
    LinkFixture link{clock, 1, 0};
    auto& processor = *link.processor;
    processor.settings().SetStatusPoll(false);
    processor.SetOutputResolution(1920, 1080, 60);
    AddTestSource(processor, 100, 1920, 1080);
    CQelContext::SetSelSigSrc(1, 100);
    ASSERT_TRUE(tavrix::test::pumpUntil([&] { return processor.IsConnected(); }));
    clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
    SavedPlan("A");
    ListCycle("Tour", "A", 2);
    MakeFrame();
    ShowPage(1);
    link.StepSentBefore();
    CUiCyclePlanManWnd& pane = CyclePane();
    pane.Sheet().SelectRow(0);

    const std::string clear = "INPUT_FPGA CLEAR_OUTPUT_WIN\r\n";
    std::vector<platform::TimePoint> applied; // when each clear was queued
    processor.link().SetPushObserver([&](std::string_view text, int32_t) {
        if (text == clear)
            applied.push_back(platform::Now());
    });
    const auto start = platform::Now();
    AnswerAs<CRunCyclePlanDlg>([&](CRunCyclePlanDlg& run) {
        // The shipped pictures give the buttons their places.
        EXPECT_FALSE(RectEmpty(run.Rects().close));
        EXPECT_FALSE(RectEmpty(run.Rects().minimise));
        // A tick a second: the first applies the plan, whose two seconds
        // then count down to the next.
        const auto tick = std::chrono::milliseconds(CRunCyclePlanDlg::kPeriodMs);
        EXPECT_TRUE(tavrix::test::stepThen(clock, tick, [&] { return applied.size() == 1; }));
        EXPECT_TRUE(tavrix::test::stepThen(clock, tick, [&] { return run.TitleText() == "A (1 sec)"; }));
        EXPECT_TRUE(tavrix::test::stepThen(clock, tick, [&] { return applied.size() == 2; }));
        EXPECT_TRUE(tavrix::test::stepUntil(clock, dialogtest::kSenderPauses, [&] {
            const auto texts = link.simulator.Texts();
            return std::count(texts.begin(), texts.end(), clear) >= 2;
        }));
        QTest::mouseClick(&run, Qt::LeftButton, {}, Centre(run.Rects().close));
        EXPECT_TRUE(tavrix::test::pumpUntil([&] { return !run.isVisible(); }));
    });
    pane.Button(CUiCyclePlanManWnd::kRunCycle)->click();
    processor.link().SetPushObserver({});
    const auto lines = link.simulator.Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], clear);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0] - start, std::chrono::seconds(1));
    EXPECT_EQ(applied[1] - start, std::chrono::seconds(3));
}

// A tour on a link that drops after every third line it takes: each step's
// plan is cut, and the cuts are told by one message (another would be an
// unscripted one), left open while the tour goes on under it; the rest are
// only logged. The clock moves a tour step once the last step's cut is told.
TEST_F(PlanFrame, LinkDropsUnderARunningTourOpenOneMessage)
{
    struct DroppingLink : CRecordingChannel { // its next session begins as the last ends
        using CRecordingChannel::CRecordingChannel;
        std::optional<platform::TimePoint> SendWritten(int tag, std::string_view text, platform::Duration limit,
                                                       uint64_t session) override
        {
            const auto written = CRecordingChannel::SendWritten(tag, text, limit, session);
            if (written && ++taken % 3 == 0)
                SetSession(Session() + 1);
            return written;
        }
        int taken = 0; // on the sender's thread
    };
    const tavrix::test::HangGuard guard(60);
    platform::SteppedClock clock;
    const platform::ScopedClock scoped(clock);
    const ModelLog log;
    ProcessorSimulator simulator;
    const auto processor = std::make_shared<CQelProcessor>();
    const auto link = std::make_shared<DroppingLink>(&CNetManager::get_instance(), "PRO_Tcp_1");
    link->Settings().put("server_addr", std::string("127.0.0.1"));
    link->Settings().put("server_port", std::to_string(simulator.Port()));
    processor->settings().SetChannelId(CNetManager::get_instance().Register(link));
    link->Open();
    processor->settings().SetStatusPoll(false);
    BuildFixtureS(*processor);
    SelectTestProcessor(processor);
    SavedPlan("A");
    ListCycle("Tour", "A", 1);
    MakeFrame();
    const ScopedHook hook(SetLinkMessageBox, WindowLinkMessages(frame.get()));
    const auto told = [&] { return tavrix::test::Occurrences(log.Text(), "(the link dropped)"); };
    const auto nextStep = [&] {
        const size_t before = told();
        clock.Advance(std::chrono::seconds(1));
        EXPECT_TRUE(tavrix::test::pumpUntil([&] { return told() > before; }));
    };
    AnswerAs<CRunCyclePlanDlg>([&](CRunCyclePlanDlg& run) {
        modal().expectInform([&] {
            for (int step = 0; step < 5; ++step)
                nextStep();
            run.reject(); // the tour ends while the message is open
        });
        nextStep();
        EXPECT_TRUE(tavrix::test::pumpUntil([&] { return !run.isVisible(); }));
    });
    RunCyclePlanAt(frame.get(), 0);
    EXPECT_EQ(told(), 6u);
    EXPECT_EQ(tavrix::test::Occurrences(log.Text(), "(not shown: a message about this processor is still open)"), 5u);
    CNetManager::get_instance().CloseAndRemove(link->GetId());
}
