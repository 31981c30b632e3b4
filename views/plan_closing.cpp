/*
 * Decides what becomes of plans as they close. A dirty plan brings a yes/no question; a clean one
 * is kept if its name is among the saved names and otherwise dropped from the manager's list.
 * ResolvePlansAtClose only asks, and returns the dirty plans not kept. A missing askYesNo callback
 * counts as "no".
 */
#include "views/plan_closing.h"

#include "core/language_tr.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"

QString UnsavedPlanQuestion(const std::string& name)
{
    return Tr(viewtext::kPlanUnsaved).arg(QString::fromStdString(name));
}

ClosingPlanStep ClosingPlanStepFor(const CQelPlan& plan, const std::vector<std::string>& savedNames)
{
    if (plan.IsDirty())
        return ClosingPlanStep::Ask;
    // A clean plan whose name is not among the saved names is removed from the list.
    return CQelPlanMan::PlanNameInList(savedNames, plan.GetName()) ? ClosingPlanStep::Keep : ClosingPlanStep::Drop;
}

bool SavePlanTelling(CQelPlanMan& manager, const std::shared_ptr<CQelPlan>& plan, const PlanPrompts& prompts)
{
    if (manager.SavePlanFile(plan))
        return true;
    if (prompts.inform)
        prompts.inform(Tr(viewtext::kPlanSaveFailed));
    return false;
}

void ResolveUnsavedPlan(CQelPlanMan& manager, const std::shared_ptr<CQelPlan>& plan, const PlanPrompts& prompts)
{
    const bool save = prompts.askYesNo && prompts.askYesNo(UnsavedPlanQuestion(plan->GetName()));
    // A failed save only informs; the plan stays in the list.
    if (save)
        SavePlanTelling(manager, plan, prompts);
    else
        manager.RemovePlanFromList(plan);
}

void DisposeClosingPlan(CQelPlanMan& manager, const std::shared_ptr<CQelPlan>& plan, const PlanPrompts& prompts)
{
    if (!plan)
        return;
    switch (ClosingPlanStepFor(*plan, manager.GetSavedNames())) {
    case ClosingPlanStep::Ask: ResolveUnsavedPlan(manager, plan, prompts); break;
    case ClosingPlanStep::Drop: manager.RemovePlanFromList(plan); break;
    case ClosingPlanStep::Keep: break;
    }
}

std::vector<std::shared_ptr<CQelPlan>> ResolvePlansAtClose(const std::vector<std::shared_ptr<CQelPlan>>& plans,
                                                           const PlanPrompts& prompts,
                                                           const std::function<bool()>& unattended)
{
    const auto signalled = [&] { return unattended && unattended(); };
    std::vector<std::shared_ptr<CQelPlan>> leaving;
    for (const auto& plan : plans) {
        if (!plan || !plan->IsDirty())
            continue;
        // Checked before asking, so no question opens after the signal. Plans after the break are
        // neither asked about nor returned.
        if (signalled())
            break;
        // Without askYesNo, keep is false and the plan is returned as leaving.
        const bool keep = prompts.askYesNo && prompts.askYesNo(UnsavedPlanQuestion(plan->GetName()));
        // A question a signal ended was never answered.
        if (signalled())
            break;
        if (!keep)
            leaving.push_back(plan);
    }
    return leaving;
}
