/*
 * Holds the process-wide dialog interface, which falls back to the cancelling implementation while
 * none is installed, so callers never get null. It also waits for a plan's unread inputs through
 * those dialogs and tells the operator their names when the wait fails.
 */
#include "views/view_dialogs.h"

#include "core/language_tr.h"
#include "plan/input_wait.h"
#include "views/input_wait_texts.h"
#include "plan/plan.h"
#include "platform/ui/modal.h"

namespace {
CancellingViewDialogs g_cancelling;
IViewDialogs* g_installed = nullptr;
} // namespace

IViewDialogs& viewDialogs()
{
    return g_installed ? *g_installed : g_cancelling;
}

IViewDialogs* setViewDialogs(IViewDialogs* dialogs)
{
    IViewDialogs* previous = g_installed;
    g_installed = dialogs;
    return previous;
}

bool AwaitPlanInputs(QWidget* parent, const std::shared_ptr<CQelPlan>& plan,
                     const std::shared_ptr<CQelProcessor>& processor)
{
    // Nothing to wait for without a plan or a processor, or when no input is unread.
    if (!plan || !processor || UnreadInputs(*plan, *processor).empty())
        return true;
    InputReadWait wait(plan, processor);
    if (viewDialogs().WaitForInputs(parent, wait))
        return true;
    ui::inform(parent, WithUnreadNames(Tr(viewtext::kInputsUnread), wait.UnreadNames()));
    return false;
}
