/*
 * Provides the side-bar lists of saved plans and cycle plans on a shared two-column sheet, number
 * then name. CUiListPane fills the rows and reads back names. The two panes turn sheet clicks and
 * title-button commands into calls on the main frame or on the cycle-plan helpers. The plan list
 * refreshes itself whenever the plan list changes. The cycle list refreshes after each action that
 * reports a change, and its row indexes are used as positions in the cycle-plan manager.
 */
#include "frame/plan_man_wnd.h"

#include "context/context.h"
#include "core/language_tr.h"
#include "dialogs/cycle_plan_actions.h"
#include "frame/main_frame.h"
#include "plan/cycle_plan.h"
#include "plan/plan_manager.h"
#include "platform/ui/modal.h"
#include "uikit/sheet_items.h"
#include "views/multi_screen_view.h"
#include "views/view_manager.h"

namespace {

constexpr std::uint32_t kListSheetStyle = 0x1B;
constexpr int kHeaderHeight = 20;
constexpr int kRowHeight = 28;
constexpr int kPlanNameWidth = 100;
constexpr int kCycleNameWidth = 180;

constexpr char kDeletePlansQuestion[] = "您确定要删除选中的方案吗？";
constexpr char kDeleteCyclesQuestion[] = "您确定要删除选中的轮巡吗？";

} // namespace

CUiListPane::CUiListPane(const QString& title, int nameWidth, QWidget* parent)
    : CUiTitledPane(title, parent), m_sheet(this)
{
    // The style flags and both heights go to the shared sheet setup before any column is inserted.
    panelook::SetUpSheet(m_sheet, kListSheetStyle, kHeaderHeight, kRowHeight);
    m_sheet.SetHeaderBkColor(kListHeaderBack);
    m_sheet.SetHeaderTextColor(kListHeaderText);
    // The number column is frozen, so it stays in view while the name column scrolls.
    m_sheet.InsertColumn(0, Tr("序号"), kColumnFrozen, 0, kNumberWidth);
    m_sheet.InsertColumn(1, Tr("名称"), 0, 0, nameWidth);
    m_sheet.show();
    // Column 1, the name column, is handed to the titled pane, which later fits it to the
    // remaining width.
    SetSheet(&m_sheet, 1, kNumberWidth);
    connect(&m_sheet, &CUiSheetCtrl::sheetNotify, this, [this](const SheetNotify& n) { OnSheetNotify(n); });
}

void CUiListPane::FillNames(const std::vector<std::string>& names)
{
    // Every refill starts from an empty sheet, so rows never pile up across refreshes.
    m_sheet.DeleteAllRows();
    for (size_t i = 0; i < names.size(); ++i) {
        // Row numbers are one-based and each row is appended at the end, so row i shows number i +
        // 1 and names[i].
        const int row = m_sheet.AddRow(m_sheet.GetRowCount(), QString::number(i + 1));
        m_sheet.SetItemText(row, 1, QString::fromStdString(names[i]));
    }
    FitColumn();
}

std::string CUiListPane::NameAt(int row) const
{
    // Names are read back from the sheet's column 1, so they match what was last filled in.
    return m_sheet.GetItemText(row, 1).toStdString();
}

std::vector<std::string> CUiListPane::SelectedNames() const
{
    std::vector<std::string> names;
    for (int row : m_sheet.GetSelectedRows())
        names.push_back(NameAt(row));
    return names;
}

CUiPlanManWnd::CUiPlanManWnd(QWidget* parent) : CUiListPane(Tr("方案"), kPlanNameWidth, parent)
{
    AddButton(kNewPlan, "创建新方案", "new_plan_16x16.png");
    AddButton(kOpenPlan, "打开方案", "open_plan_16x16.png");
    AddButton(kRenamePlan, "重新命名", "plan_rename_16x16.png");
    AddButton(kDeletePlan, "删除方案", "delete_16x16.png");
    // The connection is kept so the destructor can cut it; the callback holds `this`.
    m_connection = CQelEvtSignals::ConnectPlanListChanged(
        [this](const CPlanListChangedEvent& event) { OnPlanListChanged(event); });
    FillRows();
}

CUiPlanManWnd::~CUiPlanManWnd()
{
    m_connection.disconnect();
}

void CUiPlanManWnd::OnPlanListChanged(const CPlanListChangedEvent&)
{
    FillRows();
}

void CUiPlanManWnd::FillRows()
{
    // The rows always mirror the manager's saved names, in the manager's order.
    FillNames(CQelContext::GetPlanMan()->GetSavedNames());
}

void CUiPlanManWnd::OnSheetNotify(const SheetNotify& notify)
{
    CMainFrame* frame = PaneMainFrame(this);
    if (!frame)
        return;
    // Only a single click on a real row (p0 at least 0) opens that row's plan.
    if (notify.code == kSheetClick && notify.p0 >= 0) {
        frame->CreatePlanViews(NameAt(notify.p0));
    } else if (notify.code == kSheetDoubleClick) {
        QWidget* active = frame->ActiveView();
        // A double click runs the layout only when the active view is a wall view whose
        // auto-execute flag is set.
        if (CViewManager::GetViewKind(active) == kViewWall) {
            auto* view = static_cast<CMultiScreenView*>(active);
            if (view->m_bAutoExecute)
                view->ExecutePlan(WallViewCore::kExecLayout, 1);
        }
    }
}

void CUiPlanManWnd::OnCommand(int id)
{
    CMainFrame* frame = PaneMainFrame(this);
    if (!frame)
        return;
    // The selection is read once, before any action can refill the sheet.
    const std::vector<std::string> selected = SelectedNames();
    switch (id) {
    case kNewPlan: frame->NewPlan(); break;
    case kOpenPlan:
        if (!selected.empty())
            frame->CreatePlanViews(selected.front());
        break;
    case kRenamePlan:
        if (!selected.empty())
            frame->RenamePlan(selected.front());
        break;
    case kDeletePlan:
        // One confirmation covers the whole selection, and nothing is deleted if the operator
        // declines.
        if (selected.empty() || !ui::askYesNo(this, Tr(kDeletePlansQuestion)))
            break;
        // Each plan is deleted separately, so a failure reported for one does not stop the others.
        for (const std::string& name : selected)
            frame->DeletePlan(name);
        break;
    default: break;
    }
}

CUiCyclePlanManWnd::CUiCyclePlanManWnd(QWidget* parent) : CUiListPane(Tr("轮巡"), kCycleNameWidth, parent)
{
    AddButton(kRunCycle, "运行", "run_16x16.png");
    AddButton(kNewCycle, "创建新轮巡方案", "new_cycle_16x16.png");
    AddButton(kEditCycle, "编辑轮巡方案", "edit_16x16.png");
    // This label is translated with the "cycle" context, apart from the plan pane's label with the
    // same text.
    AddButton(kDeleteCycle, Tr("删除方案", "cycle"), "delete_16x16.png");
    FillRows();
}

void CUiCyclePlanManWnd::FillRows()
{
    std::vector<std::string> names;
    // Names come in the manager's order, which is what lets row indexes address cycle plans.
    for (const auto& plan : CQelContext::GetCyclePlanMan()->GetPlans())
        names.push_back(plan->GetName());
    FillNames(names);
}

void CUiCyclePlanManWnd::OnSheetNotify(const SheetNotify& notify)
{
    // A double click edits the cycle plan at that row, and the list refills only if the edit
    // reports a change.
    if (notify.code == kSheetDoubleClick && notify.p0 >= 0 && EditCyclePlanAt(this, notify.p0))
        FillRows();
}

void CUiCyclePlanManWnd::OnCommand(int id)
{
    // Rows stand in the cycle-plan manager's order.
    const std::vector<int> rows = m_sheet.GetSelectedRows();
    // -1 marks an empty selection; edit and run act only on the first selected row.
    const int first = rows.empty() ? -1 : rows.front();
    switch (id) {
    case kNewCycle:
        if (NewCyclePlan(this))
            FillRows();
        return;
    case kEditCycle:
        if (first >= 0 && EditCyclePlanAt(this, first))
            FillRows();
        return;
    case kRunCycle:
        if (first >= 0)
            RunCyclePlanAt(this, first);
        return;
    // Only delete leaves the switch; every other command has finished by this point.
    case kDeleteCycle: break;
    default: return;
    }
    const std::vector<std::string> selected = SelectedNames();
    // With nothing selected no question is asked, but the list still refills.
    if (!selected.empty()) {
        if (!ui::askYesNo(this, Tr(kDeleteCyclesQuestion)))
            return;
        const auto cycles = CQelContext::GetCyclePlanMan();
        for (const std::string& name : selected)
            cycles->Remove(name);
    }
    FillRows();
}
