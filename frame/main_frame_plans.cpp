// The frame's plan operations: new plans with their standard layouts,
// opening, renaming, deleting and saving plans under new names.
#include <QDialog>
#include <optional>

#include "context/context.h"
#include "core/damaged_files.h"
#include "core/language_tr.h"
#include "dialogs/name_dlg.h"
#include "dialogs/new_win_plan_dlg.h"
#include "frame/damage_notice.h"
#include "frame/main_frame.h"
#include "frame/plan_grid.h"
#include "frame/plan_layout.h"
#include "plan/cycle_plan.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"
#include "platform/ui/modal.h"
#include "views/multi_screen_view.h"
#include "views/switch_view.h"
#include "views/view_manager.h"
#include "views/view_tab_container.h"

namespace {

// The index of the first tab whose view shows a plan that `matches`; -1
// when none.
template <class Match>
int FindPlanTab(CViewTabContainer* container, Match matches)
{
    // Without a container there are no tabs, so a null container reads as "no match".
    if (!container)
        return -1;
    CUiTabWnd& tabs = container->Tabs();
    for (int i = 0; i < tabs.TabCount(); ++i) {
        const auto tab = tabs.GetTab(i);
        // Tabs without tab info, and views that carry no plan, are skipped rather than matched.
        const auto plan = tab ? CViewTabContainer::PlanOfView(container->RecordedView(unsigned(tab->id))) : nullptr;
        if (plan && matches(*plan))
            return i;
    }
    return -1;
}

int FindPlanTabByName(CViewTabContainer* container, const std::string& name)
{
    // Names are compared exactly, so the first tab whose plan has the same name wins.
    return FindPlanTab(container, [&](const CQelPlan& plan) { return plan.GetName() == name; });
}

// The name dialog for a plan: the entered name when it differs from
// `current`; a name that cannot name a new plan is refused in the dialog,
// so the operator keeps what was typed.
std::optional<std::string> AskNewPlanName(QWidget* parent, const char* title, const std::string& current)
{
    CNameDlg dialog(parent);
    dialog.m_strCaption = Tr(title);
    dialog.m_strPrompt = Tr(plantext::kNameLabel);
    dialog.m_strName = QString::fromStdString(current);
    // The plan's own current name counts as acceptable, so an unchanged name never shows a
    // message; any other name must pass CheckNewPlanName against the plan manager.
    dialog.m_checkName = [&current](const QString& typed) {
        const std::string name = typed.toStdString();
        return name == current ? QString() : PlanNameMessage(CheckNewPlanName(*CQelContext::GetPlanMan(), name));
    };
    if (dialog.DoModal() != QDialog::Accepted)
        return std::nullopt;
    const std::string name = dialog.GetName().toStdString();
    // An unchanged name is treated like a cancel, so callers only ever receive a real new name.
    if (name == current)
        return std::nullopt;
    return name;
}

} // namespace

int32_t CMainFrame::GetLayoutSourceId(int position)
{
    // The position is resolved against the currently selected processor, which may be null;
    // LayoutSourceId then yields -1.
    return LayoutSourceId(SelectedProcessor().get(), position);
}

void CMainFrame::BuildPlanLayout(int layoutTemplate, CQelPlan& plan) const
{
    // Windows are built for the selected processor, so the same template gives different sources
    // on different processors.
    BuildStandardLayout(layoutTemplate, plan, SelectedProcessor().get());
}

QWidget* CMainFrame::ShowPlanView(const std::shared_ptr<CQelPlan>& plan, int kind, const QString& switchName)
{
    // Nothing is counted or created when there is no plan or no tab container.
    if (!plan || !container_)
        return nullptr;
    // The counter is raised before use and serves both as the view-name suffix and as the tab id,
    // so RecordedView(tab id) later finds this view again.
    ++viewCount_;
    CViewManager& views = CViewManager::get_instance();
    const QString tab = QString::fromStdString(plan->GetName());
    QWidget* shown = nullptr;
    if (kind == kViewWall) {
        auto* view = static_cast<CMultiScreenView*>(views.CreateView(container_,
                                                                     QStringLiteral("VMultiScreen_%1").arg(viewCount_),
                                                                     CViewManager::FactoryOf<CMultiScreenView>()));
        if (!view)
            return nullptr;
        // The style provider holds only a QPointer to the frame; once the frame is gone, the view
        // falls back to style 1.
        view->geometry().SetReferenceLineStyleProvider(
            [frame = QPointer<CMainFrame>(this)] { return frame ? frame->ReferenceLineStyle() : 1; });
        container_->AddView(unsigned(viewCount_), tab, view);
        // The view joins the container before it gets its plan.
        view->SetPlan(plan);
        shown = view;
    } else {
        auto* view = static_cast<CSwitchView*>(
            views.CreateView(container_, switchName.arg(viewCount_), CViewManager::FactoryOf<CSwitchView>()));
        if (!view)
            return nullptr;
        container_->AddView(unsigned(viewCount_), tab, view);
        view->SetSwitchPlan(plan);
        shown = view;
    }
    // Whichever kind of view was made, the new plan becomes the context's selected plan.
    CQelContext::SetSelPlan(plan->GetId());
    return shown;
}

void CMainFrame::NewPlan()
{
    // A new plan needs a processor to take its grid and sources from, so none means no dialog.
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    const auto plans = CQelContext::GetPlanMan();
    CNewWinPlanDlg dialog(this);
    // The suggestion is the translated new-plan prefix followed by "_1", "_2" and so on: the first
    // of these the manager does not already know.
    dialog.m_strName = QString::fromStdString(FirstFreePlanName(*plans, Tr(plantext::kNewPlan).toStdString()));
    // Refused in the dialog, so the operator keeps the name and layout typed.
    dialog.m_checkName = [&plans](const QString& name) {
        return PlanNameMessage(CheckNewPlanName(*plans, name.toStdString()));
    };
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    const std::string name = dialog.GetName().toStdString();
    std::shared_ptr<CQelPlan> plan;
    // The manager creates or opens the plan under the accepted name; any failure leaves nothing
    // shown.
    if (!plans->OpenPlan(name, plan) || !plan)
        return;
    // The grid comes first, because the layout template is then placed on the wall size the grid
    // sets.
    FillPlanGridFromProcessor(*plan, *processor);
    BuildPlanLayout(dialog.m_nLayout, *plan);
    // App type 1 shows a wall view; any other type shows a switch view and marks the plan as type
    // 2.
    const bool wall = GetAppType() == 1;
    if (!wall)
        plan->SetType(2);
    // The operator's own plan, windows or none: kept until first saved.
    plan->SetDirty(true);
    ShowPlanView(plan, wall ? kViewWall : kViewSwitch);
}

bool CMainFrame::NewPlanFromView(const std::shared_ptr<CQelPlan>& plan)
{
    // Deriving a plan needs an active wall view and a source plan.
    if (!ActiveWallView() || !plan)
        return false;
    std::shared_ptr<CQelPlan> derived;
    // The manager makes the derived plan from `plan`; it is always shown as a wall view.
    if (!CQelContext::GetPlanMan()->NewPlan(derived, plan) || !derived)
        return false;
    return ShowPlanView(derived, kViewWall) != nullptr;
}

void CMainFrame::CreatePlanViews(const std::string& name)
{
    const auto plans = CQelContext::GetPlanMan();
    // Names unknown to the plan manager are ignored without any message.
    if (!plans->PlanNameExists(name))
        return;
    // A plan that is already open is brought to the front instead of getting a second view.
    const int tab = FindPlanTabByName(container_, name);
    if (tab >= 0) {
        container_->Tabs().SelectTab(tab);
        return;
    }
    std::shared_ptr<CQelPlan> plan;
    std::vector<std::string> damaged;
    // `damaged` collects the names of the plan's damaged files, whether or not the load succeeds.
    const bool opened = plans->LoadPlanFile(name, plan, &damaged) && plan;
    // A damaged file is set aside and reported; the operator who asked for
    // the plan hears of its files here, in this message alone.
    MarkDamagedFilesTold(damaged);
    if (!opened) {
        // The failure message lists the damaged files, if there were any.
        ui::inform(this, DamagedFilesText(plantext::kOpenFailed, damaged));
        return;
    }
    // The view kind follows the same app-type rule as NewPlan.
    ShowPlanView(plan, GetAppType() == 1 ? kViewWall : kViewSwitch);
    if (!damaged.empty())
        ui::inform(this, DamagedFilesText(damagetext::kPlanOpenedWith, damaged));
}

void CMainFrame::RenamePlan(const std::string& name)
{
    const auto newName = AskNewPlanName(this, plantext::kRenameTitle, name);
    if (!newName)
        return;
    // The tab is looked up by the old name before the rename, since afterwards no tab would match.
    const int tab = FindPlanTabByName(container_, name);
    // The files move first: a refused move leaves every name as it was.
    if (!CQelContext::GetPlanMan()->RenamePlanFile(*newName, name)) {
        ui::inform(this, Tr(plantext::kRenameFailed));
        return;
    }
    if (tab >= 0)
        container_->Tabs().SetTabText(tab, QString::fromStdString(*newName));
    // Cycle plans refer to plans by name, so their cells are renamed only after the files have
    // moved.
    CQelContext::GetCyclePlanMan()->RenamePlanInCells(name, *newName);
}

void CMainFrame::DeletePlan(const std::string& name)
{
    const auto plans = CQelContext::GetPlanMan();
    // The files go first: a plan whose file stays keeps its tab.
    if (!plans->DeletePlanFile(name)) {
        ui::inform(this, Tr(plantext::kDeleteFailed));
        return;
    }
    // The tab is searched only after the delete succeeds, so a failed delete leaves it open.
    const int tab = FindPlanTabByName(container_, name);
    if (tab >= 0) {
        // The plan's files are already deleted, so the plan shown in the tab is marked clean
        // before its tab closes.
        if (const auto tabInfo = container_->Tabs().GetTab(tab))
            if (const auto plan = CViewTabContainer::PlanOfView(container_->RecordedView(unsigned(tabInfo->id))))
                plan->SetDirty(false);
        container_->Tabs().CloseTab(tab);
    }
    // Every cycle-plan cell that named this plan loses it as well.
    CQelContext::GetCyclePlanMan()->RemovePlanFromCells(name);
}

bool CMainFrame::SavePlanAs(QWidget* parent, const std::shared_ptr<CQelPlan>& plan, std::string& name)
{
    if (!plan)
        return false;
    const auto newName = AskNewPlanName(parent ? parent : this, plantext::kSaveAsTitle, name);
    if (!newName)
        return false;
    // The tab is matched by plan identity, not by name, since `name` here may differ from the
    // plan's own name.
    const int tab = FindPlanTab(container_, [&](const CQelPlan& shown) { return &shown == plan.get(); });
    // The manager gets a local copy of the pointer, so whatever it does to that pointer leaves the
    // caller's `plan` as it was.
    std::shared_ptr<CQelPlan> copy = plan;
    if (!CQelContext::GetPlanMan()->SavePlanAs(copy, *newName)) {
        ui::inform(parent ? parent : this, Tr(plantext::kSaveAsFailed));
        return false;
    }
    if (tab >= 0)
        container_->Tabs().SetTabText(tab, QString::fromStdString(*newName));
    // `name` is written only on success, and it then holds the new name for the caller.
    name = *newName;
    return true;
}
