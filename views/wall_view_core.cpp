/*
 * Implements the core's progress throttling, repaint batching, plan switching, settings and
 * selection bookkeeping. Report keeps one last-shown time per progress kind to decide which
 * notices are drawn. InvalidationBatch and DeferInvalidation share a batch counter and a deferred
 * flag, so InvalidateView runs once, when the outermost batch closes. SetPlan takes the new plan's
 * selected window as active, prunes the selection against the new plan, then relays out.
 */
#include "views/wall_view_core.h"

#include <algorithm>

#include "core/config.h"
#include "context/context.h"
#include "core/language_tr.h"
#include "model/processor_manager.h"
#include "platform/rect_math.h"

// ---- Progress notices ------------------------------------------------------

std::optional<QString> ProgressNotice::Report(int kind, int done, int total)
{
    if (kind != kKindExecute && kind != kKindStore)
        return std::nullopt;
    // Kind 1 uses slot 0 and kind 2 uses slot 1; the check above keeps the index in range.
    auto& last = lastShown_[size_t(kind - 1)];
    const platform::TimePoint now = platform::Now();
    // The first report of a kind and the final one (done == total) are always shown. For example,
    // reports at 0 ms and 15 ms with done < total: the second is skipped, since 15 < 20.
    if (done < total && last && now - *last < std::chrono::milliseconds(wallview::kProgressThrottleMs))
        return std::nullopt;
    last = now;
    if (kind == kKindExecute)
        return Tr("台标显示处理中，请稍等...    %1 / %2").arg(done).arg(total);
    // Shows the remaining count, for example total 10 and done 3 give 7, with the subtraction done
    // in 64 bits.
    return Tr("正保存至处理器，请稍等...   %1").arg(int64_t(total) - done);
}

// ---- Plan and settings -----------------------------------------------------

WallViewCore::WallViewCore()
    : m_geometry(std::make_unique<WallGeometry>(*this)), m_editing(std::make_unique<WallEditing>(*this)),
      m_commands(std::make_unique<WallCommands>(*this)), m_painting(std::make_unique<WallPainting>(*this))
{
}

WallViewCore::~WallViewCore()
{
    Unsubscribe();
}

WallViewCore::InvalidationBatch::~InvalidationBatch()
{
    // Nested batches only decrement the counter. Only the last one to close repaints, and only if
    // some call was deferred meanwhile.
    if (--core_.m_invalidationBatches == 0 && core_.m_invalidationDeferred) {
        core_.m_invalidationDeferred = false;
        core_.InvalidateView();
    }
}

bool WallViewCore::DeferInvalidation()
{
    // With no batch open, the caller must invalidate by itself.
    if (m_invalidationBatches == 0)
        return false;
    m_invalidationDeferred = true;
    return true;
}

void WallViewCore::SetPlan(const std::shared_ptr<CQelPlan>& plan)
{
    m_pPlan = plan;
    // A null plan clears the active window.
    m_pActiveWnd = plan ? plan->GetSelectedWindow() : nullptr;
    // A selection made on the plan shown before means nothing now.
    DropDepartedWindows();
    RecalcLayout();
}

void WallViewCore::SelectPlanInContext() const
{
    CQelContext::SetSelPlan(m_pPlan ? m_pPlan->GetId() : 0);
}

void WallViewCore::AutoSendFixedWindow()
{
    // Does nothing unless auto-execute is on. Logos are sent without progress, while
    // AutoExecutePlan sends the layout with it.
    if (m_bAutoExecute)
        ExecutePlan(kExecLogos, 0);
}

void WallViewCore::AutoExecutePlan()
{
    if (m_bAutoExecute)
        ExecutePlan(kExecLayout, 1);
}

void WallViewCore::LoadViewSettings()
{
    m_bFitModule = GetConfigBool(kFitModuleKey, kDefaultFitModule);
    m_bAutoExecute = GetConfigBool(kAutoExecuteKey, kDefaultAutoExecute);
    m_bTransparent = GetConfigBool(kTransparentKey, kDefaultTransparent);
}

void WallViewCore::SaveViewSettings() const
{
    SetConfigBool(kFitModuleKey, m_bFitModule);
    SetConfigBool(kAutoExecuteKey, m_bAutoExecute);
    SetConfigBool(kTransparentKey, m_bTransparent);
}

std::shared_ptr<CQelProcessor> WallViewCore::ViewProcessor() const
{
    // A negative id means the view has no processor.
    if (m_nProcessorId < 0)
        return nullptr;
    return CQelContext::GetProMan()->FindById(uint32_t(m_nProcessorId));
}

std::shared_ptr<CQelProcessor> WallViewCore::SelectedProcessor()
{
    return ::SelectedProcessor();
}

bool WallViewCore::IsSelected(const WindowPtr& window) const
{
    return std::find(m_vecSelection.begin(), m_vecSelection.end(), window) != m_vecSelection.end();
}

// A menu or a dialog runs a nested event loop, whose events may replace the
// plan's windows: after one, a command uses a window it held only when this
// still finds it in the shown plan.
bool WallViewCore::InPlan(const WindowPtr& window) const
{
    if (!window || !m_pPlan)
        return false;
    const auto windows = m_pPlan->GetWindows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

void WallViewCore::RecalcLayout()
{
    m_geometry->RecalcLayout();
}

void WallViewCore::DropDepartedWindows()
{
    // Without a plan, InPlan is false for every window, so the whole selection is cleared.
    std::erase_if(m_vecSelection, [this](const WindowPtr& w) { return !InPlan(w); });
    if (m_pActiveWnd && !InPlan(m_pActiveWnd))
        m_pActiveWnd = nullptr;
}
