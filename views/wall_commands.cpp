// The wall view's context menus and commands: the frame's buttons, the
// window operations behind the menus (align, same size, snap, size to
// source, lock, layers, groups, logo saving) and the dialogs' results.
// A menu or dialog runs a nested event loop, whose events may replace the
// plan's windows: commands act only on windows still in the plan.
#include <algorithm>

#include "context/context.h"
#include "core/language_tr.h"
#include "model/osd_record.h"
#include "model/processor.h"
#include "model/processor_jobs.h"
#include "model/processor_manager.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "platform/rect_math.h"
#include "platform/ui/modal.h"
#include "views/wall_commands.h"
#include "views/logo_osd_values.h"
#include "views/wall_view_menus.h"

namespace {

using GridCell = WallViewCore::GridCell;
using enum WallViewCore::ExecMode;
using enum WallViewCore::FrameCommand;
using enum WallViewCore::ViewMode;

using WindowPtr = WallViewCore::WindowPtr;

// A group needs a name the layer sheet can show.
constexpr char kGroupNameEmpty[] = "分组名称不能为空";

// Builds the id and name pair for each source of the processor, in the order GetSigSrcs lists
// them, for the source entries of the window and watch menus; ids are narrowed to int32_t.
std::vector<wallmenu::MenuSource> MenuSources(const CQelProcessor& processor)
{
    std::vector<wallmenu::MenuSource> sources;
    for (const auto& source : processor.GetSigSrcs())
        sources.push_back({int32_t(source->GetId()), QString::fromStdString(source->GetName())});
    return sources;
}

// Gives width, height and rate of the source, or nullopt when there is none, so callers can tell a
// source of unknown size from a real size.
std::optional<SourceResolution> ResolutionOf(const CQelSigSrc* source)
{
    if (!source)
        return std::nullopt;
    const Resolution r = source->GetResolution();
    return SourceResolution{r.width, r.height, r.rate};
}

// A crop of the whole source means no crop.
Rect StoredCrop(const Rect& crop, const std::optional<SourceResolution>& source)
{
    // An empty crop, or one equal to {0, 0, width, height} of a known source, comes back as an
    // empty Rect; with no source known only the empty test applies. For a 1920x1080 source, {0, 0,
    // 1920, 1080} is stored as empty and {0, 0, 960, 540} is kept as it is.
    if (RectEmpty(crop) || (source && crop == Rect{0, 0, source->width, source->height}))
        return Rect{};
    return crop;
}

// Copies only the two colours and the two flags, as 0 or 1, into the OSD record; bitmap and
// position fields stay as they were, which is why EditLogoOsd sets the bitmap by a separate call.
void ApplyOsdValues(tagOSD_DATA_EX2& osd, const LogoOsdValues& values)
{
    osd.captionColor = int32_t(values.captionColour);
    osd.background = int32_t(values.backgroundColour);
    osd.shown = values.shown ? 1 : 0;
    osd.transparent = values.transparent ? 1 : 0;
}

// A status of 1 is the locked state that SetSelectionLocked writes; any other status counts as
// unlocked.
bool IsLocked(const WindowPtr& window)
{
    return window->status == 1;
}

} // namespace

// Keeps a reference to the core, not a copy, so the WallViewCore must outlive these commands.
WallCommands::WallCommands(WallViewCore& core) : core_(core) {}

// ---- Frame commands ----------------------------------------------------------

bool WallCommands::OnCommand(int id)
{
    // Returns true for each frame command handled here and false for any other id, so the caller
    // can pass that id on; none of these cases checks the plan itself, each handler does its own
    // checks.
    switch (id) {
    case kCmdSave: core_.SavePlan(); return true;
    case kCmdSaveAs: core_.SavePlanAs(); return true;
    case kCmdExecute: OnCmdExecutePlan(); return true;
    case kCmdFullScreen: OnCmdFullScreen(); return true;
    case kCmdMaximizeInCell: OnCmdMaximizeInCell(); return true;
    case kCmdLock: LockSelection(); return true;
    case kCmdUnlock: UnlockSelection(); return true;
    case kCmdLayerUp: MoveLayerUp(); return true;
    case kCmdLayerDown: MoveLayerDown(); return true;
    case kCmdLayerTop: MoveLayerToTop(); return true;
    case kCmdLayerBottom: MoveLayerToBottom(); return true;
    case kCmdResizeToSource: ResizeToSource(); return true;
    default: return false;
    }
}

void WallCommands::OnCmdMaximizeInCell()
{
    // The geometry does the maximizing; OnPlanEdited then reports it under the resize kind, like a
    // drag resize.
    core_.geometry().MaximizeInCell();
    core_.OnPlanEdited(kActResizeWindow);
}

void WallCommands::OnCmdExecutePlan()
{
    // Alt sends the logo windows instead of the layout.
    core_.ExecutePlan(core_.AltKeyDown() ? kExecLogos : kExecLayout, 1);
}

void WallCommands::OnCmdFullScreen()
{
    // A menu or dialog loop may have removed the active window, so it is checked against the plan
    // before the geometry touches it.
    if (!core_.InPlan(core_.m_pActiveWnd))
        return;
    core_.geometry().SetWindowFullScreen(true, core_.m_pActiveWnd);
    core_.OnPlanEdited(kActFullScreen);
}

void WallCommands::LockSelection()
{
    // Departed windows are dropped from the selection first, so the lock flag lands only on
    // windows still in the plan; with an empty selection SetSelectionLocked locks the active
    // window alone.
    core_.DropDepartedWindows();
    core_.editing().SetSelectionLocked(true);
    core_.OnPlanEdited(kActLockWindow);
}

void WallCommands::UnlockSelection()
{
    // Same order as LockSelection, writing the unlocked status instead.
    core_.DropDepartedWindows();
    core_.editing().SetSelectionLocked(false);
    core_.OnPlanEdited(kActLockWindow);
}

void WallCommands::MoveActiveLayer(WindowLayerOp op)
{
    // With no plan there is nothing to reorder and nothing is reported.
    if (!core_.m_pPlan)
        return;
    // The plan moves only a window of its own and renumbers the layers.
    if (core_.m_pPlan->GetWindowCount() >= 2 && core_.InPlan(core_.m_pActiveWnd))
        core_.m_pPlan->MoveWindowLayer(core_.m_pActiveWnd, op);
    // Geometry update, OnPlanEdited and repaint run even when no move happened (a single window,
    // or an active window gone from the plan).
    core_.geometry().UpdateAllWindowGeometry();
    core_.OnPlanEdited(kActLayerOrder);
    core_.InvalidateView();
}

void WallCommands::MoveLayerUp()
{
    // Each of these four wrappers maps one command onto its WindowLayerOp for MoveActiveLayer.
    MoveActiveLayer(kLayerUp);
}
void WallCommands::MoveLayerDown()
{
    MoveActiveLayer(kLayerDown);
}
void WallCommands::MoveLayerToTop()
{
    MoveActiveLayer(kLayerTop);
}
void WallCommands::MoveLayerToBottom()
{
    MoveActiveLayer(kLayerBottom);
}

void WallCommands::ResizeToSource()
{
    const WindowPtr window = core_.m_pActiveWnd;
    // Windows gone from the plan and locked windows keep their size.
    if (!core_.InPlan(window) || IsLocked(window))
        return;
    const auto processor = core_.SelectedProcessor();
    // A negative sigsrc means there is no source to look up; with no selected processor or no such
    // source the window is left untouched.
    const auto source = processor && window->sigsrc >= 0 ? processor->GetSigSrc(uint32_t(window->sigsrc)) : nullptr;
    if (!source)
        return;
    // Starts from the plan's rectangle for the window, so its top-left corner stays put unless the
    // wall forces a shift.
    Rect r = core_.m_pPlan->GetWindowRect(window);
    // Leaving full screen happens even when the size already matches the source.
    window->fullscreen = false;
    const Resolution full = source->GetResolution();
    const Rect& crop = window->rcsigsrc;
    // The target size is the crop's when a crop is set, else the source's full resolution: a
    // 1920x1080 source cropped to {0, 0, 960, 540} gives 960x540, an empty crop gives 1920x1080.
    const int64_t width = RectEmpty(crop) ? full.width : RectWidth(crop);
    const int64_t height = RectEmpty(crop) ? full.height : RectHeight(crop);
    // Only a size that differs rebuilds the rectangle; a matching one is stored back unchanged.
    if (RectWidth(r) != width || RectHeight(r) != height) {
        const Rect limit = core_.m_pPlan->GetPixelRect();
        // Right and bottom are summed in int64_t so left plus width cannot wrap; e.g. a window at
        // left 3000 on a 3840-wide wall sized to 1920 ends at 4920 and is then shifted back to end
        // at 3840.
        r = MakeRect(r.left, r.top, int64_t(r.left) + width, int64_t(r.top) + height);
        // Moved back onto the wall, and cut to it when larger.
        r = IntersectRect(ShiftInside(r, limit), limit);
    }
    // The wall rectangle is set first, then the geometry is updated and the view rectangle is
    // derived from the new wall rectangle.
    window->rect = r;
    core_.geometry().UpdateWindowGeometry(window);
    window->rectView = core_.geometry().WallToViewRect(window->rect);
    core_.OnPlanEdited(kActResizeWindow);
    core_.InvalidateView();
}

// ---- Operations on the selection ----------------------------------------------

void WallCommands::AlignSelection(AlignEdge mode)
{
    // Needs at least two windows still in the plan; a mode outside Left..Bottom does nothing.
    core_.DropDepartedWindows();
    if (core_.m_vecSelection.size() < 2 || mode < AlignEdge::Left || mode > AlignEdge::Bottom)
        return;
    // Picks the coordinate the mode aligns; Left and Top align to the smallest value found, Right
    // and Bottom to the largest.
    const auto edge = [mode](const Rect& r) -> int64_t {
        switch (mode) {
        case AlignEdge::Left: return r.left;
        case AlignEdge::Right: return r.right;
        case AlignEdge::Top: return r.top;
        default: return r.bottom;
        }
    };
    // Locked windows give their edge too, but stay where they are.
    std::optional<int64_t> reference;
    // Example: lefts of 100, 40 and 250 give a reference of 40, and each unlocked window then
    // shifts by 40 minus its own left, so 60 and 210 to the left.
    for (const auto& window : core_.m_vecSelection) {
        const int64_t e = edge(window->rect);
        if (!reference || ((mode == AlignEdge::Left || mode == AlignEdge::Top) ? e < *reference : e > *reference))
            reference = e;
    }
    for (const auto& window : core_.m_vecSelection) {
        if (IsLocked(window))
            continue;
        const int64_t shift = *reference - edge(window->rect);
        window->rect =
            mode <= AlignEdge::Right ? OffsetRect(window->rect, shift, 0) : OffsetRect(window->rect, 0, shift);
        window->rectView = core_.geometry().WallToViewRect(window->rect);
        core_.geometry().UpdateWindowGeometry(window);
    }
    // No OnPlanEdited here: RunWindowCommand reports the align after this returns.
    core_.InvalidateView();
}

void WallCommands::MakeSameSize(SameSize mode)
{
    // Needs at least two windows still in the plan and a mode within Width..Both.
    core_.DropDepartedWindows();
    if (core_.m_vecSelection.size() < 2 || mode < SameSize::Width || mode > SameSize::Both)
        return;
    // The first selected window is the reference and is never resized; locked windows in the rest
    // are skipped.
    const Rect reference = core_.m_vecSelection.front()->rect;
    const Size wall = core_.m_pPlan->GetPixelSize();
    for (size_t i = 1; i < core_.m_vecSelection.size(); ++i) {
        const WindowPtr& window = core_.m_vecSelection[i];
        if (IsLocked(window))
            continue;
        const Rect& old = window->rect;
        // Width mode keeps each window's own height, Height keeps its own width, Both copies both
        // from the reference.
        const int64_t width = mode == SameSize::Height ? RectWidth(old) : RectWidth(reference);
        const int64_t height = mode == SameSize::Width ? RectHeight(old) : RectHeight(reference);
        int64_t left = old.left;
        int64_t top = old.top;
        // Past the wall's right or bottom edge: flush with that edge. A
        // height-only change keeps the window's own width there.
        if (left + width > wall.cx)
            left = wall.cx - width;
        if (top + height > wall.cy)
            top = wall.cy - height;
        // Example: on a 3840-wide wall a window at left 3000 given width 1920 is moved to left
        // 1920, ending at 3840; the top is handled the same way against the wall's height.
        window->rect = MakeRect(left, top, left + width, top + height);
        window->rectView = core_.geometry().WallToViewRect(window->rect);
        core_.geometry().UpdateWindowGeometry(window);
    }
    // RunWindowCommand reports this with the action kind that matches the mode.
    core_.InvalidateView();
}

void WallCommands::SnapSelectionToEdge(Beside side)
{
    core_.DropDepartedWindows();
    // Exactly two windows: the first stays put, the second is placed against the chosen side of
    // it.
    if (core_.m_vecSelection.size() != 2 || side < Beside::Left || side > Beside::Below)
        return;
    const Rect a = core_.m_vecSelection[0]->rect;
    const WindowPtr& b = core_.m_vecSelection[1];
    // A locked second window is not moved and nothing is repainted.
    if (IsLocked(b))
        return;
    // The moved window keeps its own width and height, apart from the clamp at 0 below.
    const int64_t w = RectWidth(b->rect);
    const int64_t h = RectHeight(b->rect);
    switch (side) {
    // Left and Above clamp at 0, so near the wall's start the window is cut instead: with a.left
    // 100 and width 300 it spans 0..100.
    case Beside::Left: b->rect = MakeRect(std::max<int64_t>(a.left - w, 0), a.top, a.left, a.top + h); break;
    case Beside::Right: b->rect = MakeRect(a.right, a.top, a.right + w, a.top + h); break;
    case Beside::Above: b->rect = MakeRect(a.left, std::max<int64_t>(a.top - h, 0), a.left + w, a.top); break;
    default: b->rect = MakeRect(a.left, a.bottom, a.left + w, a.bottom + h); break;
    }
    b->rectView = core_.geometry().WallToViewRect(b->rect);
    core_.geometry().UpdateWindowGeometry(b);
    core_.InvalidateView();
}

// ---- Groups ------------------------------------------------------------------

void WallCommands::CreateGroupAndBind(int groupId, const std::vector<WindowPtr>& windows)
{
    // The plan is captured before the dialog so a plan replaced during the dialog's loop can be
    // noticed afterwards.
    const std::shared_ptr<CQelPlan> plan = core_.m_pPlan;
    if (!plan || windows.empty())
        return;
    CQelPlan::GroupPtr group;
    // Group id 0 asks the user for a new group's name; a positive id names an existing group; a
    // negative id finds no group and ends in the failure notice.
    if (groupId == 0) {
        const auto name = viewDialogs().AskName(
            core_.DialogParent(), Tr("创建新分组"), Tr("分组名称:"), QString(),
            [](const QString& typed) { return typed.isEmpty() ? Tr(kGroupNameEmpty) : QString(); });
        // A cancelled dialog or a replaced plan leaves group null, which gives the failure notice
        // below.
        if (name && core_.m_pPlan == plan) {
            group = std::make_shared<CQelGroup>();
            group->id = plan->NextGroupId();
            group->name = name->toStdString();
        }
    } else if (groupId > 0) {
        // An id the plan no longer knows also gives a null group and the failure notice.
        group = plan->GetGroupById(groupId);
    }
    if (!group) {
        ui::inform(core_.DialogParent(), Tr("绑定分组失败！"));
        return;
    }
    // Only windows still in the plan are bound; if none remain the command ends without adding the
    // group or telling the user.
    std::vector<WindowPtr> targets;
    std::copy_if(windows.begin(), windows.end(), std::back_inserter(targets),
                 [this](const WindowPtr& w) { return core_.InPlan(w); });
    if (targets.empty())
        return;
    // A new group is added only now that there are windows to bind, and an existing one is not
    // added twice.
    if (!plan->GetGroupById(group->id))
        plan->AddGroup(group);
    for (const auto& window : targets) {
        // Windows already in this group are left alone so they do not leave and rejoin it.
        if (window->group == group->id)
            continue;
        // A group its last window leaves goes, as the plan keeps it.
        plan->LeaveGroup(window);
        window->group = group->id;
    }
    // Binding ends in a repaint only; OnPlanEdited does not run.
    core_.InvalidateView();
}

void WallCommands::UnbindGroups(const std::vector<WindowPtr>& windows)
{
    if (!core_.m_pPlan)
        return;
    // A group above 0 marks a window that belongs to a group; windows gone from the plan are
    // skipped.
    for (const auto& window : windows) {
        if (core_.InPlan(window) && window->group > 0)
            core_.m_pPlan->LeaveGroup(window);
    }
    core_.InvalidateView();
}

// ---- Logo saving ----------------------------------------------------------------

void WallCommands::SaveMonitorLogo(Point canvas)
{
    // Uses the view's processor; without one nothing happens and no notice is shown.
    const auto processor = core_.ViewProcessor();
    if (!processor)
        return;
    // An unconnected processor gets a notice and no saving starts.
    if (!processor->IsConnected()) {
        ui::inform(core_.DialogParent(), Tr(viewtext::kNotConnected));
        return;
    }
    // The canvas point becomes a wall pixel, which the hit test turns into the output board and
    // port under it.
    const Point wall = core_.geometry().ViewToWallPoint(canvas);
    uint32_t board = 0;
    uint32_t port = 0;
    // A true result from the hit test ends the command with nothing started.
    if (processor->HitTestWallOutput(wall.x, wall.y, board, port))
        return;
    // The done counter is reset before the job starts so the receiver counts from zero; the total
    // is stored only after StartOsdPosition reports its step count, and a nonzero return leaves
    // mode and timer as they were.
    core_.m_nOsdSaveDone.store(0);
    int steps = 0;
    // Side 1: the output board's OSD.
    if (processor->jobs().StartOsdPosition(int(board), int(port), core_.GetOsdSavingReceiver(), steps, 1) != 0)
        return;
    core_.m_nOsdSaveTotal.store(steps);
    // The view switches to the logo-saving mode and the OSD notice timer stops while the steps
    // run.
    core_.m_nMode = kModeSavingLogos;
    core_.StopOsdNoticeTimer();
    core_.InvalidateView();
}

// ---- Dialog results ------------------------------------------------------------

void WallCommands::OnWindowRectFromDialog(const WindowRectValues& values, const WindowPtr& window,
                                          const std::optional<SourceResolution>& source)
{
    // Runs for each preview and for the final values, so every call checks again that the window
    // is in the plan.
    if (!core_.InPlan(window))
        return;
    const Rect wall = MakeRect(values.wallLeft, values.wallTop, values.wallRight, values.wallBottom);
    // A wall rectangle that is empty or smaller than the minimum window size is ignored, leaving
    // the last accepted one.
    if (RectEmpty(wall) || RectWidth(wall) < core_.geometry().m_nMinWidth ||
        RectHeight(wall) < core_.geometry().m_nMinHeight)
        return;
    Rect crop = MakeRect(values.cropLeft, values.cropTop, values.cropRight, values.cropBottom);
    // Only a point-to-point window shows no more of its source than fits.
    if (!window->scaled) {
        // Example: a 1920-wide crop for a 960-wide wall rectangle gets right = left + 960;
        // ClampInt32 keeps the sum within int32 range.
        if (RectWidth(crop) > RectWidth(wall))
            crop.right = ClampInt32(crop.left + RectWidth(wall));
        if (RectHeight(crop) > RectHeight(wall))
            crop.bottom = ClampInt32(crop.top + RectHeight(wall));
    }
    // A crop of the whole source is stored as empty, the same form EditWindowPosition restores on
    // cancel.
    crop = StoredCrop(crop, source);
    // Unchanged values stop here, so repeated identical previews do not each report an edit.
    if (wall == window->rect && crop == window->rcsigsrc)
        return;
    window->rect = wall;
    window->rcsigsrc = crop;
    window->rectView = core_.geometry().WallToViewRect(wall);
    core_.OnPlanEdited(kActResizeWindow);
    core_.InvalidateView();
}

void WallCommands::OnOsdFromDialog(const LogoOsdValues& values, const WindowPtr& window)
{
    // Previews apply only colours and flags; bitmap and position wait for the dialog's OK in
    // EditLogoOsd.
    if (!core_.InPlan(window))
        return;
    ApplyOsdValues(*window->osd, values);
    core_.geometry().UpdateWindowGeometry(window);
    // With auto-execute on, each preview sends the logos at once, passing 0 where the menu
    // commands pass 1.
    if (core_.m_bAutoExecute)
        core_.ExecutePlan(kExecLogos, 0);
    core_.InvalidateView();
}

// ---- Dialogs the menus open -----------------------------------------------------

void WallCommands::RenameWindow(const WindowPtr& window)
{
    // The window's current name is the dialog's starting text.
    const auto name = viewDialogs().AskName(core_.DialogParent(), Tr("重新命名窗口"), Tr("窗口名称:"),
                                            QString::fromStdString(window->name), {});
    // Cancel, a window removed during the dialog, or an unchanged name changes nothing and reports
    // nothing.
    if (!name || !core_.InPlan(window) || name->toStdString() == window->name)
        return;
    window->name = name->toStdString();
    core_.OnPlanEdited(kActRenameWindow);
    core_.InvalidateView();
}

void WallCommands::EditWindowPosition(const WindowPtr& window)
{
    // The source is found through the window's own processor, not the selected one; a negative id
    // or a missing processor or source leaves source as nullopt.
    const auto owner =
        window->processor >= 0 ? CQelContext::GetProMan()->FindById(uint32_t(window->processor)) : nullptr;
    const auto found = owner && window->sigsrc >= 0 ? owner->GetSigSrc(uint32_t(window->sigsrc)) : nullptr;
    const std::optional<SourceResolution> source = ResolutionOf(found.get());
    const Rect oldWall = window->rect;
    const Rect oldCrop = window->rcsigsrc;
    // An empty crop is shown to the dialog as the whole source, e.g. {0, 0, 1920, 1080}; with no
    // known source the empty crop is shown as it is.
    const Rect crop = RectEmpty(oldCrop) && source ? Rect{0, 0, source->width, source->height} : oldCrop;
    WindowRectValues values{oldWall.left, oldWall.top, oldWall.right, oldWall.bottom,
                            crop.left,    crop.top,    crop.right,    crop.bottom};
    // With no plan the dialog gets a zero wall size.
    const Size wall = core_.m_pPlan ? core_.m_pPlan->GetPixelSize() : Size{};
    // Each preview is applied at once through OnWindowRectFromDialog; the lambda holds its own
    // copy of the window pointer and of the source values.
    const bool ok = viewDialogs().EditWindowPosition(
        core_.DialogParent(), values, wall, source,
        [this, window, source](const WindowRectValues& preview) { OnWindowRectFromDialog(preview, window, source); });
    // The dialog's loop may have removed the window; then neither the final values nor the undo
    // are applied.
    if (!core_.InPlan(window))
        return;
    if (ok) {
        // OK applies the final values, which end early when they match the last preview.
        OnWindowRectFromDialog(values, window, source);
        return;
    }
    // Cancel undoes the previews.
    window->rect = oldWall;
    // The old crop goes through StoredCrop again, so a whole-source crop comes back as empty.
    window->rcsigsrc = StoredCrop(oldCrop, source);
    window->rectView = core_.geometry().WallToViewRect(oldWall);
    // The undo is reported as a resize even when no preview changed anything.
    core_.OnPlanEdited(kActResizeWindow);
    core_.InvalidateView();
}

void WallCommands::EditLogoOsd(const WindowPtr& window)
{
    // Needs a window with an OSD record, read before the dialog; the whole record and the
    // rectangle are kept so cancel can restore both.
    const tagOSD_DATA_EX2 oldOsd = *window->osd;
    const Rect oldRect = window->rect;
    LogoOsdValues values;
    values.captionColour = ui::ColorRef(oldOsd.captionColor);
    values.backgroundColour = ui::ColorRef(oldOsd.background);
    // Shown counts only when exactly 1, transparent whenever nonzero.
    values.shown = oldOsd.shown == 1;
    values.transparent = oldOsd.transparent != 0;
    // The whole record goes to the dialog, so it can show and replace the bitmap.
    values.logo = oldOsd;
    values.left = oldRect.left;
    values.top = oldRect.top;
    const bool ok =
        viewDialogs().EditLogoOsd(core_.DialogParent(), values,
                                  [this, window](const LogoOsdValues& preview) { OnOsdFromDialog(preview, window); });
    if (!core_.InPlan(window))
        return;
    if (ok) {
        ApplyOsdValues(*window->osd, values);
        const tagOSD_DATA_EX2& logo = values.logo;
        // A picture of a size the record cannot hold leaves the old one.
        OsdRecordSetBitmap(*window->osd, logo.bitmap, logo.left, logo.top, logo.right, logo.bottom);
        // Moves the window so its top-left is the dialog's left and top, keeping its size: {10,
        // 10, 110, 60} with left 40 and top 20 gives {40, 20, 140, 70}.
        window->rect =
            OffsetRect(window->rect, int64_t(values.left) - window->rect.left, int64_t(values.top) - window->rect.top);
    } else {
        *window->osd = oldOsd;
        // Cancel puts back the whole record, which also undoes colours that previews applied.
        window->rect = oldRect;
    }
    core_.geometry().UpdateWindowGeometry(window);
    // Logo windows are sent rather than reported, after OK and after cancel alike.
    core_.AutoSendFixedWindow();
    core_.InvalidateView();
}

void WallCommands::ClearWindows(bool logos)
{
    const std::shared_ptr<CQelPlan> plan = core_.m_pPlan;
    const QString question = logos ? Tr("您确定清空所有台标窗口吗？") : Tr("您确定清空所有视频窗口吗？");
    // The question comes first; no plan, or a plan replaced while it was open, leaves everything
    // as it was.
    if (!ui::askYesNo(core_.DialogParent(), question) || !plan || core_.m_pPlan != plan)
        return;
    plan->ClearWindowsOfKind(logos);
    // The cleared windows must not stay selected or active: a later
    // command on them would put them back.
    core_.DropDepartedWindows();
    // Clearing logos sends the logos again; clearing video windows reports an edit instead.
    if (logos)
        core_.ExecutePlan(kExecLogos, 1);
    else
        core_.OnPlanEdited(kActClearWindows);
    core_.InvalidateView();
}

// ---- Context menus --------------------------------------------------------------

void WallCommands::OnContextMenu(Point device, QPoint global)
{
    // The plan is captured so a plan replaced during the menu's loop can be noticed.
    const std::shared_ptr<CQelPlan> plan = core_.m_pPlan;
    if (!plan)
        return;
    const Point pt = core_.geometry().DeviceToCanvasPoint(device);
    // Outside the wall area only the watch strip has a menu; elsewhere nothing opens.
    if (!PtInRect(core_.geometry().m_rcWallArea, pt.x, pt.y)) {
        if (PtInRect(core_.geometry().m_rcWatchStrip, pt.x, pt.y))
            OnWatchSlotMenu(pt, global);
        return;
    }
    int index = -1;
    // The hit test gives both the hit code and the index of the window under the point, -1 for
    // none.
    const WallHit code = core_.editing().HitTest(pt, index);
    const WindowPtr clicked = index >= 0 ? plan->GetWindowAt(index) : nullptr;
    const auto processor = core_.ViewProcessor();
    // Without a view processor no menu opens.
    if (!processor)
        return;
    // With no active window the clicked one (possibly null) becomes active, without the plan
    // selection and selection clearing SetActiveWnd does.
    if (!core_.m_pActiveWnd)
        core_.m_pActiveWnd = clicked;

    // A click on a logo window gets the short logo menu; every other click, also on empty wall,
    // gets the window menu.
    const bool logo = clicked && clicked->sigsrc == kLogoSigSrc;
    ui::MenuSpec menu;
    wallmenu::WindowMenuState state;
    if (logo) {
        menu = wallmenu::BuildLogoMenu();
    } else {
        // The window menu's state is a snapshot taken before the menu's loop; RunWindowCommand
        // gets this same snapshot to map group ids.
        state.model = processor->GetKind();
        state.obm = processor->settings().GetObm();
        state.planType = plan->GetType();
        state.planWindowCount = plan->GetWindowCount();
        state.onBody = code == kHitBody;
        state.selectionCount = int(core_.m_vecSelection.size());
        if (clicked) {
            state.hasClicked = true;
            state.clickedSource = clicked->sigsrc;
            state.clickedGroup = clicked->group;
            state.clickedScaled = clicked->scaled;
        }
        if (core_.m_pActiveWnd) {
            state.activeLocked = IsLocked(core_.m_pActiveWnd);
            state.activeFullScreen = core_.m_pActiveWnd->fullscreen;
        }
        state.sources = MenuSources(*processor);
        for (const auto& group : plan->GetGroups())
            state.groups.push_back({group->id, QString::fromStdString(group->name)});
        state.fitModule = core_.m_bFitModule;
        state.transparent = core_.m_bTransparent;
        state.autoExecute = core_.m_bAutoExecute;
        menu = wallmenu::BuildWindowMenu(state);
    }
    // popupMenu runs a nested loop; an id of 0 means no entry was chosen.
    const int id = ui::popupMenu(core_.DialogParent(), menu, global);
    // A choice made while the plan was replaced is dropped, but the view still repaints.
    if (core_.m_pPlan == plan && id != 0) {
        core_.DropDepartedWindows();
        // The clicked window is passed on only while still in the plan; otherwise commands get
        // null.
        const WindowPtr target = core_.InPlan(clicked) ? clicked : nullptr;
        if (logo)
            RunLogoCommand(id, target, pt);
        else
            RunWindowCommand(id, target, pt, state);
    }
    core_.InvalidateView();
}

void WallCommands::RunLogoCommand(int id, const WindowPtr& logo, Point pt)
{
    // Unknown ids do nothing; the settings entry needs a logo still in the plan.
    switch (id) {
    case wallmenu::kLogoSettings:
        if (logo)
            EditLogoOsd(logo);
        break;
    case wallmenu::kSendLogos: core_.ExecutePlan(kExecLogos, 1); break;
    case wallmenu::kSaveMonitorLogo: SaveMonitorLogo(pt); break;
    default: break;
    }
}

void WallCommands::RunWindowCommand(int id, const WindowPtr& clicked, Point pt, const wallmenu::WindowMenuState& menu)
{
    using namespace wallmenu;
    // Targets are the selection when it holds two or more windows, else only the clicked window,
    // so a single selected window that was not clicked is not a target.
    std::vector<WindowPtr> targets = core_.m_vecSelection;
    if (targets.size() < 2) {
        targets.clear();
        if (clicked)
            targets.push_back(clicked);
    }
    switch (id) {
    case kRename:
        if (clicked)
            RenameWindow(clicked);
        return;
    case kFullScreenOn:
    case kFullScreenOff:
        // Full screen acts on the active window, not on the clicked one.
        if (core_.m_pActiveWnd) {
            core_.geometry().SetWindowFullScreen(id == kFullScreenOn, core_.m_pActiveWnd);
            core_.OnPlanEdited(id == kFullScreenOn ? kActFullScreen : kActLeaveFullScreen);
        }
        return;
    case kMaximizeInCell: OnCmdMaximizeInCell(); return;
    case kSplit: core_.geometry().SplitWindow(clicked); return;
    case kSizeToSource: ResizeToSource(); return;
    case kPointToPoint:
        if (clicked) {
            // Toggles between scaled and point-to-point, then the plan places its windows again
            // before the auto-execute.
            clicked->scaled = !clicked->scaled;
            core_.m_pPlan->PlaceWindows();
            core_.AutoExecutePlan();
        }
        return;
    case kLock: LockSelection(); return;
    case kUnlock: UnlockSelection(); return;
    case kRaiseLayer: MoveLayerUp(); return;
    case kLowerLayer: MoveLayerDown(); return;
    case kLayerToTop: MoveLayerToTop(); return;
    case kLayerToBottom: MoveLayerToBottom(); return;
    case kClearVideo: ClearWindows(false); return;
    case kClearLogos: ClearWindows(true); return;
    case kWindowPosition:
        if (clicked)
            EditWindowPosition(clicked);
        return;
    case kExecute: core_.ExecutePlan(kExecLayout, 1); return;
    // These three toggles only flip the view's flags, which the next menu built shows as checked.
    case kFitModule: core_.m_bFitModule = !core_.m_bFitModule; return;
    case kTransparent: core_.m_bTransparent = !core_.m_bTransparent; return;
    case kAutoExecute: core_.m_bAutoExecute = !core_.m_bAutoExecute; return;
    case kSaveMonitorLogo: SaveMonitorLogo(pt); return;
    case kSave: core_.SavePlan(); return;
    case kSaveAs: core_.SavePlanAs(); return;
    case kSaveToProcessor: core_.SavePlanToProcessor(); return;
    case kStandardOutputPlan: viewDialogs().NewPlanFromView(core_.m_pPlan); return;
    case kNewGroup: CreateGroupAndBind(0, targets); return;
    case kUnbindGroups: UnbindGroups(targets); return;
    case kClearGuideLines: viewDialogs().ClearGuideLines(); return;
    default: break;
    }
    // Ids in a range map to the enum by offset, e.g. kAlignLeft + 2 gives AlignEdge::Left + 2, so
    // the ids and the enum values must share one order.
    if (id >= kAlignLeft && id <= kAlignBottom) {
        AlignSelection(AlignEdge(id - kAlignLeft + int(AlignEdge::Left)));
        core_.OnPlanEdited(kActAlign);
    } else if (id >= kSameWidth && id <= kSameSize) {
        MakeSameSize(SameSize(id - kSameWidth + int(SameSize::Width)));
        // kActSameWidth plus the same offset picks the action kind for each same-size mode.
        core_.OnPlanEdited(kActSameWidth + (id - kSameWidth));
    } else if (id >= kSnapLeft && id <= kSnapBottom) {
        SnapSelectionToEdge(Beside(id - kSnapLeft + int(Beside::Left)));
        core_.OnPlanEdited(kActSnap);
    } else if (const auto group = BoundGroupOf(menu, id)) {
        CreateGroupAndBind(*group, targets);
    } else if (id >= kSourceBase && id <= kSourceLast) {
        // The source id is the offset from kSourceBase; SetWindowsSource checks it against the
        // view's processor.
        core_.editing().SetWindowsSource(targets, id - kSourceBase);
    } else if (id >= kGroupSourceBase && id <= kGroupSourceLast && clicked && clicked->group > 0) {
        CQelPlan::WindowList members;
        core_.m_pPlan->GetGroupWindows(clicked->group, members);
        core_.editing().SetWindowsSource(members, id - kGroupSourceBase);
    }
}

void WallCommands::OnWatchSlotMenu(Point pt, QPoint global)
{
    // Reached only from OnContextMenu, which has already checked that there is a plan.
    const std::shared_ptr<CQelPlan> plan = core_.m_pPlan;
    const std::vector<int32_t> outputs = plan->GetWatchOutputs();
    // Slot rectangles and watch outputs must pair one to one; when the counts differ no menu
    // opens.
    if (core_.geometry().m_vecWatchSlotRects.size() != outputs.size())
        return;
    const auto processor = core_.SelectedProcessor();
    if (!processor)
        return;
    const auto slot =
        std::find_if(core_.geometry().m_vecWatchSlotRects.begin(), core_.geometry().m_vecWatchSlotRects.end(),
                     [pt](const Rect& r) { return PtInRect(r, pt.x, pt.y); });
    if (slot == core_.geometry().m_vecWatchSlotRects.end())
        return;
    // The slot's index picks the output that slot shows.
    const int32_t output = outputs[size_t(slot - core_.geometry().m_vecWatchSlotRects.begin())];
    const CQelPlan::WatchPtr watch = plan->GetWatchWindowById(output);
    // The cell under the point, when the watch window has it.
    std::optional<size_t> cell;
    if (watch) {
        const GridCell at = core_.geometry().GridCellAt(watch->row, watch->col, *slot, pt);
        // Cells run row by row: row 1, col 2 in a 3-column grid gives 5, kept only when within the
        // cell list.
        const int64_t n = int64_t(at.row) * watch->col + at.col;
        if (at.row >= 0 && at.col >= 0 && n < int64_t(watch->cells.size()))
            cell = size_t(n);
    }

    wallmenu::WatchMenuState state;
    state.sources = MenuSources(*processor);
    if (watch) {
        state.hasWatch = true;
        state.rows = watch->row;
        state.cols = watch->col;
        // -1 stands for no cell under the point or an empty cell.
        state.cellSource = cell ? watch->cells[*cell] : -1;
    }
    const int id = ui::popupMenu(core_.DialogParent(), wallmenu::BuildWatchSlotMenu(state), global);

    // Nothing changes when the menu's loop replaced the plan or its watch
    // window; the plan is sent all the same.
    if (core_.m_pPlan == plan && plan->GetWatchWindowById(output) == watch) {
        // Creates a watch window for this output on this processor, rows by cols in size, adds it
        // to the plan and lays out the slots again.
        const auto addWatch = [&](int rows, int cols) {
            auto added = std::make_shared<CQelWatchWindow>();
            added->processor = int32_t(processor->GetId());
            added->sigout = output;
            CellGrid::Reset(*added, rows, cols);
            plan->AddWatchWindow(added);
            core_.geometry().LayoutWatchSlots();
            return added;
        };
        // Only layout ids give a positive row count; the other ids fall to the later branches.
        const wallmenu::GridShape shape = wallmenu::WatchLayoutShape(id);
        // Clearing needs a cell under the point.
        if (id == wallmenu::kWatchClearCell) {
            if (cell)
                watch->cells[*cell] = -1;
        } else if (shape.rows > 0) {
            // An existing watch window gets the new grid; without one a new window is made with
            // that grid.
            if (watch)
                CellGrid::Reset(*watch, shape.rows, shape.cols);
            else
                addWatch(shape.rows, shape.cols);
        } else if (id >= wallmenu::kWatchSourceBase) {
            // A source entry's id minus the base is the source id, which must exist on the
            // processor; with no watch window yet a 1x1 one is made and gets the source in its
            // only cell.
            const int32_t sourceId = id - wallmenu::kWatchSourceBase;
            if (processor->GetSigSrc(uint32_t(sourceId))) {
                if (!watch)
                    addWatch(1, 1)->cells[0] = sourceId;
                else if (cell)
                    watch->cells[*cell] = sourceId;
            }
        }
    }
    // Runs even when the menu closed with no choice.
    core_.ExecutePlan(kExecLayout, 1);
    core_.InvalidateView();
}
