/*
 * Tests for the main frame, mostly run through a full application instance started in a fresh
 * runtime folder. They cover selection events that reach subscribers only when pumped, the order
 * of shutdown on SIGTERM and the settings files it leaves, raise requests from a second copy, the
 * notices for damaged files, and the about box. Each test waits by polling the Qt event loop until
 * the frame reaches the expected state. Shutdown tests share one order: install the termination
 * handlers, raise the signal, wait until the frame is hidden, clear the request, then call
 * ExitInstance.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <vector>

#include "context/context.h"
#include "core/event_pump.h"
#include "core/event_signals.h"
#include "startup/termination_signals.h"
#include "core/language_tr.h"
#include "corlane/app_path.h"
#include "dialogs/osd_name_file.h"
#include "dialogs/screen_power_file.h"
#include "frame/about_dlg.h"
#include "frame/damage_notice.h"
#include "frame/main_frame.h"
#include "frame/tavrix_app.h"
#include "model/processor.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"
#include "platform/clock.h"
#include "startup/single_instance.h"
#include "tests/support/child_process.h"
#include "tests/support/ui/ui_test.h"
#include "views/multi_screen_view.h"
#include "views/view_manager.h"

namespace fs = std::filesystem;
using namespace tavrix::test;

namespace {

// Polls every 20 ms with QTest::qWait, which also processes events so the frame can act. There is
// no timeout, so a condition that never becomes true hangs the test.
template <class Predicate>
void ProcessEventsUntil(Predicate done)
{
    while (!done())
        QTest::qWait(20);
}

class Frame : public UiTest {
protected:
    void SetUp() override
    {
        // Removes these folders so that files written by an earlier test, such as Main.ini, cannot
        // satisfy this test's fs::exists checks.
        for (const char* folder : {"Sys", "Hardware", "Log", "Plan"})
            fs::remove_all(qz::vok::path::GetMainPath() + "/" + folder);
        runtime = MakeRuntimeFolder(fs::current_path() / "rt");
        // Drops events left queued by an earlier test so they are not delivered during this one.
        CEvtQueue::get_instance().Clear();
    }
    fs::path runtime;
};

} // namespace

TEST_F(Frame, SelectionReachesSubscribersOnlyThroughThePump)
{
    std::vector<int> seen;
    auto connection =
        CQelEvtSignals::ConnectPlanSelChanged([&](const CPlanSelChangedEvent& e) { seen.push_back(e.planId); });
    // Setting the selection only queues the event; subscribers are not called at this point.
    CQelContext::SetSelPlan(77);
    EXPECT_TRUE(seen.empty());
    // PumpEvents returns the number of events it delivered: here the one selection change.
    EXPECT_EQ(PumpEvents(), 1);
    EXPECT_EQ(seen, std::vector<int>{77});
    // Disconnects before the test returns, so the handler that refers to the local vector no
    // longer stays connected.
    connection.disconnect();
    CQelContext::Destroy();
}

TEST_F(Frame, ShowsMaximisedAndClosesInOrderOnSigterm)
{
    CTavrixApp app(runtime.string());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Tavrix");
    EXPECT_EQ(frame->GetDocument().GetTitle(), "Quarnel");
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    // Once InitInstance succeeds, the frame is already running its event pump.
    EXPECT_TRUE(frame->IsPumping());
    // A view's settings reach the settings file: the views go before it is
    // written.
    auto* view = static_cast<CMultiScreenView*>(
        CViewManager::get_instance().CreateView(frame, "VMultiScreen_1", CViewManager::FactoryOf<CMultiScreenView>()));
    ASSERT_NE(view, nullptr);
    // Changes a setting away from its default so the check at 100 proves this view's settings were
    // written during the close.
    view->m_bFitModule = false;

    // Without the handlers installed, SIGTERM's default action would end the test process itself.
    InstallTerminationHandlers();
    std::raise(SIGTERM);
    ProcessEventsUntil([&] { return !frame->isVisible(); });
    // Clears the request so that later tests do not start with a pending termination.
    ClearTerminationRequest();
    EXPECT_FALSE(frame->IsPumping());
    EXPECT_TRUE(fs::exists(CQelProcessor::ProFilePath()));
    EXPECT_TRUE(fs::exists(qz::vok::path::GetSysPath() + "/Main.ini"));
    EXPECT_TRUE(fs::exists(qz::vok::path::GetSysPath() + "/MultiScreenView.ini"));
    // The close destroyed the view before the settings file was written.
    EXPECT_EQ(CViewManager::get_instance().FindView("VMultiScreen_1"), nullptr);
    EXPECT_NE(ReadText(qz::vok::path::GetSysPath() + "/MultiScreenView.ini").find("FitModule=false"),
              std::string::npos);
    app.ExitInstance();
}

// A heartbeat that never ticks (the clock is never stepped): a raise
// request and a termination signal each wake the loop by themselves.
TEST_F(Frame, RaiseAndSignalWakeTheLoopWithoutTheHeartbeat)
{
    platform::SteppedClock clock;
    // Every clock read inside this scope comes from the stepped clock. The clock is never
    // advanced, so any timed wake-up never fires.
    platform::ScopedClock scoped(clock);
    CTavrixApp app(runtime.string());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    frame->showMinimized();
    ProcessEventsUntil([&] { return frame->isMinimized(); });

    // The whole request is there before the loop looks.
    ASSERT_TRUE(CSingleInstance(runtime.string()).RequestRaise());
    // The frame restores only because the raise request woke the loop.
    ProcessEventsUntil([&] { return !frame->isMinimized(); });

    InstallTerminationHandlers();
    std::raise(SIGTERM);
    ProcessEventsUntil([&] { return !frame->isVisible(); });
    ClearTerminationRequest();
    EXPECT_TRUE(fs::exists(qz::vok::path::GetSysPath() + "/Main.ini"));
    app.ExitInstance();
}

TEST_F(Frame, SecondCopyRestoresTheMinimisedWindow)
{
    CTavrixApp app(runtime.string());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame* frame = app.MainFrame();
    frame->showMinimized();
    ProcessEventsUntil([&] { return frame->isMinimized(); });

    // The second copy gets its own main folder but shares the runtime folder, where it finds the
    // running instance.
    const fs::path other = MakeMainFolder(fs::current_path() / "other");
    ChildProgram second(TAVRIX_EXE, other, runtime);
    // The second copy exits with 0 after handing over to the first.
    EXPECT_EQ(second.Wait(), 0);
    ProcessEventsUntil([&] { return !frame->isMinimized(); });
    EXPECT_TRUE(frame->isVisible());
    // The second copy wrote no settings of its own.
    EXPECT_FALSE(fs::exists(other / "Sys" / "Main.ini"));
    app.ExitInstance();
}

// Damaged files of the model, the settings and the dialogs: all the start
// found in one message once the window shows, a later one when found.
TEST_F(Frame, DamagedFilesAreNamedOnStderrAndOnceInTheWindow)
{
    const std::string mainIni = qz::vok::path::GetSysPath() + "/Main.ini";
    WriteText(mainIni, "\x01[not ini\xff");
    WriteText(CQelProcessor::ProFilePath(), "<Processor version=\"V1\"");
    WriteText(TvConfigPath(), "<TVConfig");
    // A plan file its list lacks is named in the same notice.
    const std::string lost = qz::vok::path::GetPlanPath() + "/lost.plan";
    // An empty plan list beside an existing plan file makes that file one the list lacks.
    WriteText(qz::vok::path::GetPlanPath() + "/PlanList.txt", "");
    WriteText(lost, "");
    modal().expectInform();
    // Captures stderr so the check at 186 can confirm that every damaged path was also reported
    // there.
    testing::internal::CaptureStderr();
    CTavrixApp app(runtime.string());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(modal().prompts().empty()); // not before the window shows
    ProcessEventsUntil([&] { return !modal().prompts().empty(); });
    // Builds the expected notice text: the heading, then one line per entry.
    const auto named = [](const std::vector<std::string>& lines) {
        QString text = Tr(damagetext::kFiles);
        for (const std::string& line : lines)
            text += QStringLiteral("\n") + QString::fromStdString(line);
        return text;
    };
    const auto kept = [](const std::string& path) {
        return Tr(damagetext::kKeptAsBad).arg(QString::fromStdString(path)).toStdString();
    };
    // The expected order is the three damaged files, each kept as bad, then the heading for
    // re-listed plans, then the lost plan's path.
    EXPECT_EQ(modal().prompts()[0].text,
              named({kept(mainIni), kept(CQelProcessor::ProFilePath()), kept(TvConfigPath())}) + "\n" +
                  Tr(damagetext::kListedAgain) + "\n" + QString::fromStdString(lost));

    modal().expectInform();
    WriteText(inputosd::OsdNameFilePath(), "<OsdName");
    inputosd::ReadOsdNames();
    // The file is read twice, yet the check at 184 requires exactly one more prompt.
    inputosd::ReadOsdNames();
    ProcessEventsUntil([&] { return modal().prompts().size() > 1; });
    // Waits a little longer so that any duplicate notice would have arrived before the count is
    // checked.
    QTest::qWait(100);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_EQ(modal().prompts().size(), 2u);
    EXPECT_EQ(modal().prompts()[1].text, named({inputosd::OsdNameFilePath()}));
    for (const std::string& path :
         std::vector<std::string>{mainIni, CQelProcessor::ProFilePath(), TvConfigPath(), inputosd::OsdNameFilePath()})
        EXPECT_NE(told.find(path), std::string::npos) << path << " not in\n" << told;
    app.ExitInstance();
    // The file kept as bad holds the damaged bytes exactly as they were written.
    EXPECT_EQ(ReadText(CQelProcessor::ProFilePath() + ".bad"), "<Processor version=\"V1\"");
}

// A file damaged again after the window named it is not named again; a plan
// the operator opens is told each time, and never besides in a notice.
TEST_F(Frame, ADamagedFileIsNamedOnceInTheWindowHoweverOftenItIsRead)
{
    CTavrixApp app(runtime.string());
    ASSERT_TRUE(app.InitInstance());
    const std::string names = inputosd::OsdNameFilePath();
    const std::string broken = qz::vok::path::GetPlanPath() + "/Broken.plan";
    const auto plans = CQelContext::GetPlanMan();
    std::shared_ptr<CQelPlan> plan;
    fs::create_directories(qz::vok::path::GetPlanPath());
    // Saves a valid plan and then removes it from the list, so that Broken.plan exists only as a
    // file. Each round then overwrites it with damaged content.
    ASSERT_TRUE(plans->OpenPlan("Broken", plan));
    plan->SetGrid(1, 1);
    plan->SetResolution({1920, 1080, 60});
    ASSERT_TRUE(plans->SavePlanFile(plan));
    plans->RemovePlanFromList(plan);
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        WriteText(names, "<OsdName");
        WriteText(broken, "<Plan");
        modal().expectInform(); // the plan's own message
        // Only the first round expects the notice; in the second round the plan's own message is
        // the only prompt.
        if (round == 0)
            modal().expectInform(); // the notice
        inputosd::ReadOsdNames();
        app.MainFrame()->CreatePlanViews("Broken");
        // Delivers the notice if one was posted, so the pending-answer check sees the whole round.
        QCoreApplication::sendPostedEvents(); // the notice, if any
        EXPECT_EQ(modal().pendingAnswers(), 0u);
    }
    testing::internal::GetCapturedStderr();
    std::string shown;
    for (const Prompt& prompt : modal().prompts())
        shown += prompt.text.toStdString() + "\n";
    EXPECT_EQ(Occurrences(shown, names), 1u) << shown;
    EXPECT_EQ(Occurrences(shown, broken), 2u) << shown;
    app.ExitInstance();
}

TEST_F(Frame, AboutBoxClosesWithItsButton)
{
    QString caption;
    QString line;
    // The callback runs in place of the dialog's own modal loop. It returns the result that the
    // dialog's button left.
    modal().answerDialog([&](QDialog& dialog) {
        caption = dialog.windowTitle();
        if (auto* label = dialog.findChild<QLabel*>())
            line = label->text();
        auto* about = dynamic_cast<CAboutDlg*>(&dialog);
        EXPECT_NE(about, nullptr);
        EXPECT_EQ(about->OkButton()->text(), "确定");
        dialog.show();
        about->OkButton()->click();
        EXPECT_FALSE(dialog.isVisible());
        return dialog.result();
    });
    // The frame is built directly, without an application instance, which is enough to open the
    // about box.
    CMainFrame frame({}, nullptr);
    frame.OnAppAbout();
    EXPECT_EQ(caption, "关于 Tavrix");
    EXPECT_EQ(line, "Tavrix 1.0 版");
    // Destroys the context so that state created by this frame does not carry into later tests.
    CQelContext::Destroy();
}
