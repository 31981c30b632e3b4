// The frame's plan operations on the running window: new plans with their
// layouts, opening, renaming, deleting and saving plans under new names.
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <csignal>
#include <gtest/gtest.h>

#include "context/context.h"
#include "core/language_tr.h"
#include "frame/command_ids.h"
#include "frame/damage_notice.h"
#include "frame/main_frame.h"
#include "dialogs/name_dlg.h"
#include "frame/plan_layout.h"
#include "frame/tavrix_app.h"
#include "model/processor.h"
#include "plan/cycle_plan.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"
#include "plan/plan_store.h"
#include "startup/termination_signals.h"
#include "tests/builder/sender_test_support.h"
#include "tests/frame/plan_frame_fixture.h"
#include "tests/support/test_files.h"
#include "views/multi_screen_view.h"
#include "views/switch_view.h"
#include "views/view_dialogs.h"
#include "views/view_manager.h"
#include "views/wall_view_core.h"

using namespace plantest;
using tavrix::test::Prompt;

TEST_F(PlanFrame, NewPlanProposesAFreeNameAndRefusesBadOnes)
{
    MakeFrame();
    frame->NewPlan(); // no processor: not even the dialog
    EXPECT_TRUE(modal().prompts().empty());
    // Drops the frame and its views so that the next MakeFrame starts fresh, this time with a
    // processor.
    frame.reset();
    CViewManager::get_instance().DestroyViews();

    AddProcessor(3, 3);
    MakeFrame(); // opens 新建方案_1
    SavedPlan("新建方案_2");
    // Later checks compare against this count, so every refused attempt can be shown to have made
    // no view.
    const int views = frame->ViewCounter();

    // Empty, taken and unusable names are told; nothing is made.
    const std::pair<QString, QString> refused[] = {
        {"", "方案名称不能为空"},
        {"新建方案_2", "该方案名称已经存在"},
        {"新建方案_1", "该方案名称已经存在"},
        {"a/b", QString::fromUtf8(plantext::kNameUnsafe)},
    };
    // The proposal stays 新建方案_3 for every try: _1 is open and _2 is saved, so 3 is the first free
    // number.
    for (const auto& [name, message] : refused) {
        QString proposed;
        AnswerNewPlan(name, "1 x 3 布局", &proposed);
        // The refusal notice is scripted before the command, because it is shown while the command
        // runs.
        modal().expectInform();
        frame->OnCommand(cmd::kNewPlan);
        EXPECT_EQ(proposed, "新建方案_3");
        EXPECT_EQ(LastPrompt(), message);
    }
    EXPECT_EQ(frame->ViewCounter(), views);
    // The two loaded plans are 新建方案_1 and 新建方案_2; no refused name added one.
    EXPECT_EQ(CQelContext::GetPlanMan()->GetLoadedPlans().size(), 2u);

    // Cancel ends it too.
    modal().answerDialog(QDialog::Rejected);
    // Notify code 2 opens the same new-plan dialog as the command; here it is cancelled.
    frame->OnCtrlBarNotify(2);
    EXPECT_EQ(frame->ViewCounter(), views);

    // The caption button makes the plan, its windows and its view.
    AnswerNewPlan("Hall <1> & \"2\"", "1 x 3 布局");
    frame->OnCtrlBarNotify(2);
    const auto plan = ActivePlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->GetName(), "Hall <1> & \"2\"");
    EXPECT_EQ(frame->ViewCounter(), views + 1);
    // The new view's name carries the incremented counter, views + 1.
    EXPECT_NE(CViewManager::get_instance().FindView(QStringLiteral("VMultiScreen_%1").arg(views + 1)), nullptr);
    EXPECT_EQ(TabTexts().back(), "Hall <1> & \"2\"");
    EXPECT_EQ(CQelContext::GetSelPlanId(), plan->GetId());
    ASSERT_EQ(plan->GetWindowCount(), 3);
    // The 1 x 3 layout splits the width into three columns 1280 wide, so the third starts at 2 x
    // 1280 = 2560.
    EXPECT_EQ(plan->GetWindowAt(0)->rect, (Rect{0, 0, 1280, 2160}));
    EXPECT_EQ(plan->GetWindowAt(2)->rect, (Rect{2560, 0, 3840, 2160}));
    // The middle window carries source 101, the processor's second source.
    EXPECT_EQ(plan->GetWindowAt(1)->sigsrc, 101);
    EXPECT_EQ(plan->GetHistoryCount(), 1);

    // The name round-trips through its file.
    ASSERT_TRUE(CQelContext::GetPlanMan()->SavePlanFile(plan));
    // Taking the plan off the list makes the load below read the name back from the file.
    CQelContext::GetPlanMan()->RemovePlanFromList(plan);
    std::shared_ptr<CQelPlan> loaded;
    ASSERT_TRUE(CQelContext::GetPlanMan()->LoadPlanFile("Hall <1> & \"2\"", loaded));
    EXPECT_EQ(loaded->GetWindowCount(), 3);
}

TEST_F(PlanFrame, NewPlanOfTheSwitchProgramIsASwitchPlanWithTheLayoutsWindows)
{
    // App type 0 is the switch program, so the new plan gets a switch view instead of a wall view.
    SetAppType(0);
    AddProcessor(3, 3);
    MakeFrame();
    AnswerNewPlan("Switch", "3 x 1 布局");
    frame->NewPlan();
    const auto plan = ActivePlan();
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(CViewManager::GetViewKind(frame->ActiveView()), kViewSwitch);
    EXPECT_EQ(frame->ActiveView(), CViewManager::get_instance().FindView("VSwitch_2"));
    // Type 2 marks a switch plan.
    EXPECT_EQ(plan->GetType(), 2);
    EXPECT_EQ(plan->GetWindowCount(), 3);

    // The switch view's save-as goes through the frame too.
    auto* view = static_cast<CSwitchView*>(frame->ActiveView());
    // Queued before OnSaveAs, because the save-as name dialog opens inside that call.
    AnswerName("Switch copy");
    view->OnSaveAs();
    EXPECT_EQ(view->GetSwitchPlan()->GetName(), "Switch copy");
    EXPECT_EQ(TabTexts().back(), "Switch copy");
}

TEST_F(PlanFrame, OpeningSelectsAShownPlanAndTellsWhyAnUnreadableOneStaysShut)
{
    AddProcessor(3, 1);
    const auto plans = CQelContext::GetPlanMan();
    // "Saved" is written and then dropped from the list, so only its file is left for
    // CreatePlanViews to find.
    plans->RemovePlanFromList(SavedPlan("Saved", 2));
    for (const char* name : {"Broken", "Worn"}) {
        SavedPlan(name);
        std::shared_ptr<CQelPlan> saved;
        ASSERT_TRUE(plans->FindPlanByName(name, saved));
        plans->RemovePlanFromList(saved);
    }
    // Overwrites Broken's file with text that cannot be parsed, so opening it fails.
    tavrix::test::WriteText(PlanFile("Broken"), "<Plan");
    const std::string wornOsd = plan_store::PlanFolderPath("Worn.osd");
    std::filesystem::remove(wornOsd);
    // Worn's .osd path becomes a directory, so that file cannot be read while the plan itself
    // still loads.
    std::filesystem::create_directory(wornOsd);
    MakeFrame();
    const int views = frame->ViewCounter();

    frame->CreatePlanViews("Saved");
    EXPECT_EQ(frame->ViewCounter(), views + 1);
    EXPECT_EQ(ActivePlan()->GetName(), "Saved");
    // Moves to tab 0 so that the second open of "Saved" must switch back to its view; the
    // unchanged counter shows no second view was made.
    frame->ViewContainer()->Tabs().SelectTab(0);
    ASSERT_NE(ActivePlan()->GetName(), "Saved");
    frame->CreatePlanViews("Saved");
    EXPECT_EQ(frame->ViewCounter(), views + 1);
    EXPECT_EQ(ActivePlan()->GetName(), "Saved");

    // No such plan: nothing; a damaged file: the operator hears why, and
    // which file, as stderr does; an unreadable logo file: the plan opens.
    frame->CreatePlanViews("Missing");
    EXPECT_TRUE(modal().prompts().empty());
    // Two notices are expected, one for Broken and one for Worn; Missing adds none.
    modal().expectInform();
    modal().expectInform();
    // stderr is captured so the test can check that both file paths are also written there.
    testing::internal::CaptureStderr();
    frame->CreatePlanViews("Broken");
    EXPECT_EQ(LastPrompt(), Tr(plantext::kOpenFailed) + "\n" +
                                Tr(damagetext::kKeptAsBad).arg(QString::fromStdString(PlanFile("Broken"))));
    EXPECT_EQ(frame->ViewCounter(), views + 1);
    // The failed open adds no tab: the first view and "Saved" remain.
    EXPECT_EQ(TabTexts().size(), 2u);
    frame->CreatePlanViews("Worn");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(LastPrompt(), Tr(damagetext::kPlanOpenedWith) + "\n" +
                                Tr(damagetext::kLeftAsItIs).arg(QString::fromStdString(wornOsd)));
    EXPECT_EQ(ActivePlan()->GetName(), "Worn");
    for (const std::string& path : {PlanFile("Broken"), wornOsd})
        EXPECT_NE(told.find(path), std::string::npos) << path << " not in\n" << told;
    // Exactly two prompts: the missing plan said nothing.
    EXPECT_EQ(modal().prompts().size(), 2u);
}

TEST_F(PlanFrame, RenameMovesTheFileTheTabAndTheCycleCells)
{
    AddProcessor(3, 1);
    SavedPlan("Old", 1);
    SavedPlan("Other");
    auto cycle = std::make_shared<CQelCyclePlan>("Round");
    ASSERT_TRUE(cycle->AddCell("Old"));
    ASSERT_TRUE(cycle->AddCell("Other"));
    ASSERT_TRUE(CQelContext::GetCyclePlanMan()->Add(cycle));
    MakeFrame();
    frame->CreatePlanViews("Old");
    // Reads both cell names fresh on each call, so a rename shows up in the result.
    const auto cells = [&] { return std::vector<std::string>{cycle->GetCellName(0), cycle->GetCellName(1)}; };

    // Cancel, an unchanged, empty, taken or unusable name: nothing moves.
    AnswerName(std::nullopt);
    frame->RenamePlan("Old");
    AnswerName("Old");
    frame->RenamePlan("Old");
    // Each name dialog counts as one prompt: the cancel and the unchanged name make 2 and add no
    // notice.
    EXPECT_EQ(modal().prompts().size(), 2u);
    for (const QString name : {"", "Other", "../up", "tab\tname"}) {
        AnswerName(name);
        modal().expectInform();
        frame->RenamePlan("Old");
    }
    // Each of the four refused names adds a dialog and a notice: 2 + 4 x 2 = 10.
    EXPECT_EQ(modal().prompts().size(), 10u);
    EXPECT_TRUE(fs::exists(PlanFile("Old")));
    EXPECT_EQ(TabTexts().back(), "Old");
    EXPECT_EQ(cells(), (std::vector<std::string>{"Old", "Other"}));

    // A file that cannot move is told and changes no name.
    fs::create_directory(PlanFile("Blocked"));
    // A non-empty directory at the target path keeps the plan file from being moved there.
    fs::create_directory(PlanFile("Blocked") + "/keep");
    AnswerName("Blocked");
    modal().expectInform();
    frame->RenamePlan("Old");
    EXPECT_EQ(LastPrompt(), QString::fromUtf8(plantext::kRenameFailed));
    EXPECT_TRUE(fs::exists(PlanFile("Old")));
    EXPECT_EQ(TabTexts().back(), "Old");
    EXPECT_EQ(cells(), (std::vector<std::string>{"Old", "Other"}));
    fs::remove_all(PlanFile("Blocked"));

    QString caption;
    AnswerName("New & <name>", &caption);
    frame->RenamePlan("Old");
    // The caption shows that the rename dialog, not the save-as one, was used.
    EXPECT_EQ(caption, "重新命名");
    EXPECT_FALSE(fs::exists(PlanFile("Old")));
    EXPECT_TRUE(fs::exists(PlanFile("New & <name>")));
    EXPECT_EQ(TabTexts().back(), "New & <name>");
    EXPECT_EQ(ActivePlan()->GetName(), "New & <name>");
    EXPECT_EQ(cells(), (std::vector<std::string>{"New & <name>", "Other"}));
}

TEST_F(PlanFrame, DeleteClosesTheOpenPlanWithoutAskingAndDropsItsCells)
{
    AddProcessor(3, 1);
    SavedPlan("Gone", 1);
    SavedPlan("Kept");
    auto cycle = std::make_shared<CQelCyclePlan>("Round");
    ASSERT_TRUE(cycle->AddCell("Gone"));
    ASSERT_TRUE(cycle->AddCell("Kept"));
    // "Gone" fills two cells; both go, which leaves the single "Kept" cell.
    ASSERT_TRUE(cycle->AddCell("Gone"));
    ASSERT_TRUE(CQelContext::GetCyclePlanMan()->Add(cycle));
    MakeFrame();
    frame->CreatePlanViews("Gone");
    // Marked dirty, yet the delete below asks nothing.
    ActivePlan()->SetDirty(true);
    ASSERT_EQ(TabTexts().size(), 2u);

    frame->DeletePlan("Gone");
    EXPECT_TRUE(modal().prompts().empty());
    EXPECT_EQ(TabTexts().size(), 1u);
    EXPECT_FALSE(fs::exists(PlanFile("Gone")));
    EXPECT_EQ(CQelContext::GetPlanMan()->GetSavedNames(), std::vector<std::string>{"Kept"});
    ASSERT_EQ(cycle->GetCells().size(), 1u);
    EXPECT_EQ(cycle->GetCellName(0), "Kept");

    // A file that cannot be removed is told; the tab, list and cells stay.
    frame->CreatePlanViews("Kept");
    fs::remove(PlanFile("Kept"));
    fs::create_directory(PlanFile("Kept"));
    // Kept's file is replaced by a non-empty directory so that removing it fails.
    fs::create_directory(PlanFile("Kept") + "/keep");
    modal().expectInform();
    frame->DeletePlan("Kept");
    EXPECT_EQ(LastPrompt(), QString::fromUtf8(plantext::kDeleteFailed));
    EXPECT_EQ(TabTexts().size(), 2u);
    EXPECT_EQ(CQelContext::GetPlanMan()->GetSavedNames(), std::vector<std::string>{"Kept"});
    EXPECT_EQ(cycle->GetCells().size(), 1u);
}

TEST_F(PlanFrame, SaveAsFromAViewRenamesItsTabOrSaysWhyNot)
{
    AddProcessor(3, 1);
    SavedPlan("Taken");
    MakeFrame();
    const auto plan = ActivePlan();
    ASSERT_NE(plan, nullptr);
    std::string name = plan->GetName();

    AnswerName(std::nullopt);
    // Cancel returns false, and so does the unchanged name below.
    EXPECT_FALSE(viewDialogs().SavePlanAs(nullptr, plan, name));
    AnswerName(QString::fromStdString(name));
    EXPECT_FALSE(viewDialogs().SavePlanAs(nullptr, plan, name));
    // Refused in the dialog, which stays open with the name as typed.
    for (const QString bad : {"", "Taken", "a\\b"}) {
        // The dialog refuses the name itself and stays open with the text as typed; Rejected then
        // closes it.
        modal().answerDialog([bad](QDialog& dialog) {
            auto* names = dynamic_cast<CNameDlg*>(&dialog);
            dialog.show();
            names->NameEdit()->setText(bad);
            names->OkButton()->click();
            EXPECT_TRUE(dialog.isVisible()) << bad.toStdString();
            EXPECT_EQ(names->NameEdit()->text(), bad);
            return int(QDialog::Rejected);
        });
        modal().expectInform();
        EXPECT_FALSE(viewDialogs().SavePlanAs(nullptr, plan, name));
    }
    // None of the failed attempts changed the caller's name.
    EXPECT_EQ(name, "新建方案_1");

    QString caption;
    AnswerName("Copy", &caption);
    EXPECT_TRUE(viewDialogs().SavePlanAs(nullptr, plan, name));
    EXPECT_EQ(caption, "另存为");
    EXPECT_EQ(name, "Copy");
    EXPECT_EQ(TabTexts().back(), "Copy");
    EXPECT_TRUE(fs::exists(PlanFile("Copy")));

    // The wall view's own save-as ends on the copy.
    auto* view = frame->ActiveWallView();
    ASSERT_NE(view, nullptr);
    AnswerName("Copy 2");
    view->commands().OnCommand(WallViewCore::kCmdSaveAs);
    EXPECT_EQ(view->GetPlan()->GetName(), "Copy 2");
    EXPECT_EQ(TabTexts().back(), "Copy 2");
}

TEST_F(PlanFrame, StandardOutputPlanComesOnlyFromAWallPlan)
{
    auto processor = AddProcessor(7, 1);
    auto wall = processor->GetWall();
    // A 2 x 2 wall of 1920 x 1080 outputs.
    wall.rowHeights = {1080, 1080};
    wall.colWidths = {1920, 1920};
    processor->SetWall(wall);
    MakeFrame();
    auto* view = frame->ActiveWallView();
    ASSERT_NE(view, nullptr);
    const auto source = view->GetPlan();
    ASSERT_EQ(source->GetType(), 1);
    // The rectangle crosses the column edge at 1920 and the row edge at 1080, so the derived plan
    // splits it into four windows.
    AddTestWindow(*source, 100, Rect{1000, 500, 2800, 1600}); // over all four outputs
    const int views = frame->ViewCounter();

    EXPECT_TRUE(viewDialogs().NewPlanFromView(source));
    EXPECT_EQ(frame->ViewCounter(), views + 1);
    auto* derivedView = frame->ActiveWallView();
    ASSERT_NE(derivedView, nullptr);
    EXPECT_NE(derivedView, view);
    EXPECT_EQ(derivedView->GetPlan()->GetName(), "新建方案_2");
    EXPECT_EQ(derivedView->GetPlan()->GetWindowCount(), 4);
    // The derived plan is not yet saved.
    EXPECT_TRUE(derivedView->GetPlan()->IsDirty());
    EXPECT_EQ(TabTexts().back(), "新建方案_2");

    // Type 0 is not a wall plan, so nothing is derived and no view is added.
    source->SetType(0);
    EXPECT_FALSE(viewDialogs().NewPlanFromView(source));
    EXPECT_EQ(frame->ViewCounter(), views + 1);
}

TEST_F(PlanFrame, CloseKeepsThePlansTheOperatorMadeAndNamesFilesItCouldNotSave)
{
    // Each window close: 'L' leaves, 'S' stays naming the file it could not save, 'N' asks whether to
    // leave it anyway and stays, 'Y' asks and leaves, 'F' leaves once the file's place is freed.
    const std::tuple<const char*, int, bool, std::string_view> cases[] = {
        {"1 x 2 布局", 0, false, "L"},  {"空布局方案", SIGINT, false, ""}, {"1 x 2 布局", SIGTERM, true, ""},
        {"1 x 2 布局", 0, true, "SNY"}, {"1 x 2 布局", 0, true, "SF"},     {nullptr, 0, false, "L"},
        {nullptr, SIGTERM, false, ""}};
    fs::create_directories(qz::vok::path::GetHardwarePath());
    // The processor is saved and the context destroyed, so each app instance below loads it from
    // disk and builds its own context.
    ASSERT_TRUE(AddProcessor(3, 2)->SavePro());
    CQelContext::Destroy();
    // With the handlers installed, a raised SIGINT or SIGTERM requests a shutdown that the pump
    // loop below waits for.
    InstallTerminationHandlers();
    // made numbers the created plans "1", "2" and so on, one for each case that has a layout.
    for (int made = 0; const auto& [layout, signal, blocked, closes] : cases) {
        CTavrixApp app(fs::current_path().string());
        ASSERT_TRUE(app.InitInstance());
        if (layout) {
            AnswerNewPlan(QString::number(++made), layout);
            app.MainFrame()->NewPlan();
        }
        const auto plan = app.MainFrame()->ActiveWallView()->GetPlan();
        const std::string name = plan->GetName(), path = CQelPlanMan::PlanFilePath(name);
        // A directory at the plan file's path makes saving that plan fail.
        if (blocked)
            fs::create_directories(path + "/x");
        for (const char close : closes) {
            close == 'F' ? void(fs::remove_all(path)) : void();
            // For a created plan, the close question is answered yes before each exit.
            layout ? modal().answerYesNo(true) : void();
            close == 'S'                   ? modal().expectInform()
            : close == 'N' || close == 'Y' ? modal().answerYesNo(close == 'Y')
                                           : void();
            app.MainFrame()->OnCommand(cmd::kExit);
            const bool stays = close == 'S' || close == 'N';
            // Waits until every scripted answer is used and the window is hidden, or still shown
            // for 'S' and 'N'.
            ASSERT_TRUE(tavrix::test::pumpUntil(
                [&] { return modal().pendingAnswers() == 0 && stays == app.MainFrame()->isVisible(); }));
            EXPECT_EQ(LastPrompt().contains(QString::fromStdString(path)), blocked && close != 'F') << close;
            EXPECT_EQ(plan->IsDirty(), blocked && close != 'F') << close;
            EXPECT_EQ(app.Bootstrap().SaveFailed(), close == 'Y') << close;
            // Only the leave-anyway question defaults to No.
            EXPECT_EQ(modal().prompts().back().byDefault == ui::DefaultAnswer::No, close == 'N' || close == 'Y');
        }
        // Cases with a signal and no close letters shut down through the signal alone.
        signal ? void(std::raise(signal)) : void();
        ASSERT_TRUE(tavrix::test::pumpUntil([&] { return !app.MainFrame()->isVisible(); }));
        ClearTerminationRequest();
        // For example, "SNY" stays blocked, so the plan is lost and not listed; "SF" frees the
        // path, so it is saved and listed.
        const bool lost = blocked && closes.find('F') == closes.npos;
        EXPECT_EQ(app.Bootstrap().SaveFailed(), lost);
        EXPECT_EQ(CQelPlanMan::PlanNameInList(CQelContext::GetPlanMan()->GetSavedNames(), name), layout && !lost);
    }
}
