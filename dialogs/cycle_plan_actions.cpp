/*
 * Menu actions on the cycle plan list: add a new plan, edit one by row, run one by row. A row is
 * looked up in the manager's current list each time, and a bad row does nothing; an accepted
 * dialog saves the whole list, and a failed save is told to the operator.
 */
#include "dialogs/cycle_plan_actions.h"

#include <memory>

#include "context/context.h"
#include "dialogs/cycle_plan_edit.h"
#include "dialogs/dialog_support.h"
#include "dialogs/run_cycle_plan_dlg.h"
#include "dialogs/set_cycle_plan_dlg.h"
#include "plan/cycle_plan.h"
#include "platform/ui/modal.h"

namespace {

std::shared_ptr<CQelCyclePlan> CyclePlanAt(int index)
{
    const auto plans = CQelContext::GetCyclePlanMan()->GetPlans();
    // A negative or past-the-end row gives null, which each action takes as nothing to do.
    if (index < 0 || index >= int(plans.size()))
        return nullptr;
    return plans[size_t(index)];
}

void SaveList(QWidget* parent)
{
    if (!CQelContext::GetCyclePlanMan()->SaveList())
        ui::inform(parent, Tr(cycletext::kListNotSaved));
}

} // namespace

bool NewCyclePlan(QWidget* parent)
{
    auto cycle = std::make_shared<CQelCyclePlan>();
    CSetCyclePlanDlg dialog(parent, cycle);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    SaveList(parent);
    return true;
}

bool EditCyclePlanAt(QWidget* parent, int index)
{
    const auto listed = CyclePlanAt(index);
    if (!listed)
        return false;
    // The notice comes before the dialog, so an empty plan shown is known to come from a file that
    // did not load.
    if (const char* notice = CycleFileNotice(*listed))
        ui::inform(parent,
                   QStringLiteral("\"%1.cycle\" %2").arg(QString::fromStdString(listed->GetName()), Tr(notice)));
    // Cancel must leave the listed cycle plan as it was.
    auto copy = std::make_shared<CQelCyclePlan>();
    copy->CopyFrom(*listed);
    CSetCyclePlanDlg dialog(parent, copy);
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    // Only an accepted dialog copies the edits back into the listed plan.
    listed->CopyFrom(*copy);
    SaveList(parent);
    return true;
}

void RunCyclePlanAt(QWidget* parent, int index)
{
    const auto cycle = CyclePlanAt(index);
    if (!cycle)
        return;
    CRunCyclePlanDlg dialog(cycle, parent);
    // The run dialog's result is not used.
    dialog.DoModal();
}
