/*
 * Helpers and a gtest fixture for driving the main frame's plan features through its real widgets
 * and modal dialogs. PlanFrame builds on FrameWindowTest: SetUp makes the Plan folder,
 * AddProcessor registers a test processor with numbered sources, and MakeFrame builds the frame
 * and then drains all pending events. SavedPlan writes plan files that the frame later finds.
 * AnswerName and AnswerNewPlan queue a scripted answer for the next dialog, so they must be called
 * before the action that opens it. The pane and tab accessors reach through the frame's control
 * bar and view container, so they need a frame from MakeFrame.
 */
#include "tests/frame/plan_frame_fixture.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "context/context.h"
#include "core/event_pump.h"
#include "corlane/app_path.h"
#include "dialogs/name_dlg.h"
#include "dialogs/new_win_plan_dlg.h"
#include "frame/main_ctrl_bar.h"
#include "frame/main_frame.h"
#include "frame/plan_grid.h"
#include "frame/plan_his_wnd.h"
#include "frame/plan_man_wnd.h"
#include "frame/plan_sub_wnd.h"
#include "frame/plan_win_layer_wnd.h"
#include "frame/win_sub_wnd.h"
#include "model/processor.h"
#include "model/processor_manager.h"
#include "plan/cycle_plan.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"
#include "tests/builder/sender_test_support.h"
#include "tests/frame/test_processor.h"
#include "views/view_tab_container.h"

namespace plantest {

// Reads one column's text from every row, top to bottom; an empty sheet gives an empty vector.
std::vector<QString> Column(CUiSheetCtrl& sheet, int column)
{
    std::vector<QString> texts;
    for (int row = 0; row < sheet.GetRowCount(); ++row)
        texts.push_back(sheet.GetItemText(row, column));
    return texts;
}

// Takes the integer midpoint of the row's rectangle; for example, left 0, right 101, top 20,
// bottom 40 gives (50, 30). A failed lookup is recorded as a test failure, but a point is still
// returned.
QPoint RowCentre(CUiSheetCtrl& sheet, int row)
{
    Rect r;
    EXPECT_TRUE(sheet.GetRowRect(row, r));
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Clicks the centre of the tab'th item of the control bar, then processes events so the page
// switch is handled before the caller looks at it.
void ShowBarPage(CMainFrame& frame, int tab)
{
    CUiMainCtrlBar& bar = *frame.CtrlBar();
    const Rect r = bar.Items()[size_t(tab)]->rect;
    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    QCoreApplication::processEvents();
}

void PlanFrame::SetUp()
{
    FrameWindowTest::SetUp();
    // Plan files are saved under this folder; create_directories does nothing if it already
    // exists.
    fs::create_directories(qz::vok::path::GetMainPath() + "/Plan");
}

std::shared_ptr<CQelProcessor> PlanFrame::AddProcessor(int kind, int sources)
{
    auto p = MakeTestProcessor(false);
    p->SetKind(kind);
    p->SetOutputResolution(1920, 1080, 60);
    // Source ids count up from 100, all at 1920x1080; for example, sources = 3 gives ids 100, 101
    // and 102.
    for (int i = 0; i < sources; ++i)
        AddTestSource(*p, uint32_t(100 + i), 1920, 1080);
    CQelContext::GetProMan()->AddProcessor(p);
    // Source 100 is selected when any source was added, and -1 when there are none.
    CQelContext::SetSelSigSrc(1, sources > 0 ? 100 : -1);
    return p;
}

CMainFrame& PlanFrame::MakeFrame()
{
    FrameWindowTest::MakeFrame();
    // Drains the events queued while the frame was built, so its startup work is finished before
    // the test looks at it.
    Deliver();
    return *frame;
}

void PlanFrame::Deliver()
{
    QCoreApplication::processEvents();
    // Handling one event can post more, so this loops until PumpEvents reports that nothing was
    // handled.
    while (PumpEvents() > 0) {
    }
}

std::shared_ptr<CQelPlan> PlanFrame::SavedPlan(const std::string& name, int windows)
{
    const auto plans = CQelContext::GetPlanMan();
    std::shared_ptr<CQelPlan> plan;
    EXPECT_TRUE(plans->OpenPlan(name, plan));
    // The plan grid is filled only when a processor is selected.
    if (const auto processor = SelectedProcessor())
        FillPlanGridFromProcessor(*plan, *processor);
    // Windows sit side by side, 200 wide and all on source 100: window 0 is {0,0,200,200} and
    // window 1 is {200,0,400,200}.
    for (int i = 0; i < windows; ++i)
        AddTestWindow(*plan, 100, Rect{i * 200, 0, i * 200 + 200, 200});
    EXPECT_TRUE(plans->SavePlanFile(plan));
    return plan;
}

std::string PlanFrame::PlanFile(const std::string& name)
{
    // For example, "Old" maps to <main path>/Plan/Old.plan.
    return qz::vok::path::GetMainPath() + "/Plan/" + name + ".plan";
}

void PlanFrame::AnswerName(std::optional<QString> name, QString* caption)
{
    // A missing name or a dialog of another type answers Rejected, as a cancel would. The dialog
    // is shown and events processed before its title is read. The returned result is whatever the
    // OK click left, so a name the dialog refuses does not count as accepted.
    modal().answerDialog([name, caption](QDialog& dialog) {
        auto* names = dynamic_cast<CNameDlg*>(&dialog);
        EXPECT_NE(names, nullptr);
        if (!names || !name)
            return int(QDialog::Rejected);
        dialog.show();
        QCoreApplication::processEvents();
        if (caption)
            *caption = dialog.windowTitle();
        names->NameEdit()->setText(*name);
        names->OkButton()->click();
        return dialog.result();
    });
}

void PlanFrame::AnswerNewPlan(const QString& name, const QString& layout, QString* proposed)
{
    // Captures by value so the queued answer still holds the arguments after this method returns.
    modal().answerDialog([=](QDialog& dialog) {
        auto* plan = dynamic_cast<CNewWinPlanDlg*>(&dialog);
        EXPECT_NE(plan, nullptr);
        if (!plan)
            return int(QDialog::Rejected);
        dialog.show();
        QCoreApplication::processEvents();
        // The proposed name is read before the edit is overwritten below.
        if (proposed)
            *proposed = plan->NameEdit()->text();
        plan->LayoutCombo()->setCurrentIndex(plan->LayoutCombo()->findText(layout));
        // findText gives -1 when the layout is not listed; the message names the layout that was
        // missing.
        EXPECT_GE(plan->LayoutCombo()->currentIndex(), 0) << layout.toStdString();
        plan->NameEdit()->setText(name);
        plan->OkButton()->click();
        return dialog.result();
    });
}

QString PlanFrame::LastPrompt() const
{
    const auto& prompts = tavrix::test::scriptedModal().prompts();
    // Returns an empty string when no prompt has been recorded.
    return prompts.empty() ? QString() : prompts.back().text;
}

void PlanFrame::ShowPage(int tab)
{
    ShowBarPage(*frame, tab);
}

CUiPlanManWnd& PlanFrame::PlanPane()
{
    // Each pane accessor dereferences through the control bar, so the frame must already exist.
    return *frame->CtrlBar()->PlanPage()->PlanPane();
}

CUiCyclePlanManWnd& PlanFrame::CyclePane()
{
    return *frame->CtrlBar()->PlanPage()->CyclePane();
}

CUiPlanHisWnd& PlanFrame::HistoryPane()
{
    return *frame->CtrlBar()->WinPage()->HistoryPane();
}

CUiPlanWinLayerWnd& PlanFrame::LayerPane()
{
    return *frame->CtrlBar()->WinPage()->LayerPane();
}

std::vector<QString> PlanFrame::TabTexts() const
{
    std::vector<QString> texts;
    // Texts are collected in tab order, so back() is the most recently added tab.
    CUiTabWnd& tabs = frame->ViewContainer()->Tabs();
    for (int i = 0; i < tabs.TabCount(); ++i)
        texts.push_back(tabs.GetTab(i)->text);
    return texts;
}

std::shared_ptr<CQelPlan> PlanFrame::ActivePlan() const
{
    return CViewTabContainer::PlanOfView(frame->ActiveView());
}

} // namespace plantest
