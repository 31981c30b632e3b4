// Editing the wall with mouse and keys: hit test, selection, drags, new
// windows by band, click or drop, title-bar buttons and arrow keys. Every
// finished edit ends in OnPlanEdited; logo windows are only sent.
#include "views/wall_editing.h"

#include <algorithm>
#include <cstdint>

#include "context/context.h"
#include "core/language_tr.h"
#include "model/processor.h"
#include "model/processor_manager.h"
#include "model/sig_src.h"
#include "platform/rect_math.h"
#include "platform/ui/modal.h"

namespace {

using Direction = WallViewCore::Direction;
using GridCell = WallViewCore::GridCell;
using ViewCursor = WallViewCore::ViewCursor;
using enum WallViewCore::Direction;
using enum WallViewCore::DragMode;
using enum WallViewCore::ExecMode;
using enum WallViewCore::Key;
using enum WallViewCore::ViewMode;

// Resize handles reach this far to either side of the active window's border.
constexpr int kHandleBand = 2;
// A window's body starts this far inside its rectangle.
constexpr int kBodyInset = 2;
// Arrow-key steps in wall pixels: x stays even.
constexpr int kKeyStepX = 2;
constexpr int kKeyStepY = 1;
// A group's bounding box starts from these before the first window.
constexpr int kBoxStart = 100000;
// The tip text while the pointer is on no title button.
const QString kNoTip = QStringLiteral("    ");

// Grows r by d on each side, shrinking it for a negative d; {10, 10, 50, 50} grown by 2 gives {8,
// 8, 52, 52}. Right and bottom are summed in int64_t.
Rect Inflated(const Rect& r, int64_t d)
{
    return MakeRect(r.left - d, r.top - d, int64_t(r.right) + d, int64_t(r.bottom) + d);
}

bool IsLogo(const WallViewCore::WindowPtr& window)
{
    // Null-safe: a null window is not a logo.
    return window && window->sigsrc == kLogoSigSrc;
}

bool InRange(int64_t v, int64_t low, int64_t high)
{
    // Both ends are included.
    return v >= low && v <= high;
}

// The code of a point in the handle band of `rc`, or kHitNone.
WallHit HandleCode(const Rect& rc, Point pt)
{
    // A handle hit needs a point inside outer but not inside inner: for rc {10, 10, 50, 50}, outer
    // is {8, 8, 52, 52} and inner {12, 12, 48, 48}, so (9, 30) gives kHitLeft and (9, 9) gives
    // kHitTopLeft.
    const Rect outer = Inflated(rc, kHandleBand);
    const Rect inner = Inflated(rc, -kHandleBand);
    if (!PtInRect(outer, pt.x, pt.y) || PtInRect(inner, pt.x, pt.y))
        return kHitNone;
    const auto across = [&](WallHit leftCode, WallHit rightCode, WallHit middleCode) {
        if (InRange(pt.x, outer.left, inner.left))
            return leftCode;
        if (InRange(pt.x, inner.right, outer.right))
            return rightCode;
        if (pt.x > inner.left && pt.x < inner.right)
            return middleCode;
        return kHitNone;
    };
    if (InRange(pt.y, outer.top, inner.top))
        return across(kHitTopLeft, kHitTopRight, kHitTop);
    if (InRange(pt.y, inner.bottom, outer.bottom))
        return across(kHitBottomLeft, kHitBottomRight, kHitBottom);
    if (pt.y > inner.top && pt.y < inner.bottom)
        return across(kHitLeft, kHitRight, kHitNone);
    return kHitNone;
}

// `r` moved, keeping its size, to start inside `w` and not end past it,
// then cut to `w` (a window larger than the wall).
Rect KeptInside(Rect r, const Rect& w)
{
    return IntersectRect(ShiftInside(r, w), w);
}

} // namespace

WallEditing::WallEditing(WallViewCore& core) : core_(core) {}

// ---- Hit test, cursor, tip ---------------------------------------------------

WallHit WallEditing::HitTest(Point pt, int& index)
{
    // index stays -1 unless a window is hit.
    index = -1;
    if (!core_.m_pPlan)
        return kHitNone;
    // The active window's handles are tested first, so they win over any window lying on top; a
    // locked active window has no handles.
    if (core_.m_pActiveWnd && core_.m_pActiveWnd->status != 1) {
        if (const WallHit code = HandleCode(core_.m_pActiveWnd->rectView, pt); code != kHitNone)
            return code;
    }
    const auto windows = core_.m_pPlan->GetWindows();
    // The walk goes from the last window in the plan's list to the first, and the first hit found
    // wins.
    for (size_t i = windows.size(); i-- > 0;) {
        const WindowPtr& window = windows[i];
        const Rect rc = core_.geometry().GetWindowViewRect(window);
        WallHit code = kHitNone;
        // The close button comes before everything else, for logos too; a logo has no other
        // button, and any point inside it counts as its title.
        if (PtInRect(core_.geometry().GetCloseButtonRect(rc), pt.x, pt.y))
            code = kHitClose;
        else if (IsLogo(window)) {
            if (!PtInRect(rc, pt.x, pt.y))
                continue;
            code = kHitTitle;
        } else if (PtInRect(core_.geometry().GetMaxCellButtonRect(rc), pt.x, pt.y))
            code = kHitMaxCell;
        else if (PtInRect(core_.geometry().GetMaxButtonRect(rc), pt.x, pt.y))
            code = kHitMax;
        else if (PtInRect(MakeRect(rc.left, rc.top, rc.right, int64_t(rc.top) + core_.geometry().m_nTitleHeight), pt.x,
                          pt.y))
            code = kHitTitle;
        else if (PtInRect(Inflated(rc, -kBodyInset), pt.x, pt.y))
            code = kHitBody;
        // A point on a window's rim outside the body inset and the title gives kHitNone, and the
        // walk goes on to the windows below.
        if (code != kHitNone) {
            index = int(i);
            // Every hit repaints the view; OnMouseMove batches these repaints.
            core_.InvalidateView();
            return code;
        }
    }
    return kHitNone;
}

void WallEditing::UpdateCursor(WallHit code)
{
    // Edge and corner codes pick a sizing cursor; every other code gives the placing cursor while
    // a logo is being placed, else the arrow.
    switch (code) {
    case kHitTop:
    case kHitBottom: core_.SetViewCursor(ViewCursor::SizeNS); return;
    case kHitLeft:
    case kHitRight: core_.SetViewCursor(ViewCursor::SizeWE); return;
    case kHitTopLeft:
    case kHitBottomRight: core_.SetViewCursor(ViewCursor::SizeNWSE); return;
    case kHitBottomLeft:
    case kHitTopRight: core_.SetViewCursor(ViewCursor::SizeNESW); return;
    default: core_.SetViewCursor(core_.m_nMode == kModePlacingLogo ? ViewCursor::Place : ViewCursor::Arrow);
    }
}

void WallEditing::UpdateTitleButtonTip(Point pt)
{
    int index = -1;
    const WallHit code = HitTest(pt, index);
    const WindowPtr window = index >= 0 && core_.m_pPlan ? core_.m_pPlan->GetWindowAt(index) : nullptr;
    // {0, 0, 1, 1} with kNoTip stands for no tip when no title button is under the point.
    Rect rect{0, 0, 1, 1};
    QString text = kNoTip;
    if (window && code == kHitClose) {
        rect = core_.geometry().GetCloseButtonRect(window);
        text = TranslateText(QStringLiteral("关闭"));
    } else if (window && code == kHitMaxCell) {
        rect = core_.geometry().GetMaxCellButtonRect(window);
        text = TranslateText(QStringLiteral("单元格内最大化"));
    } else if (window && code == kHitMax) {
        rect = core_.geometry().GetMaxButtonRect(window);
        text = TranslateText(window->fullscreen ? QStringLiteral("还原") : QStringLiteral("最大化"));
    }
    // moved tells SetTip whether the tool rectangle changed since the last call; m_rcTipTool keeps
    // it between calls.
    const bool moved = rect != m_rcTipTool;
    m_rcTipTool = rect;
    core_.SetTip(rect, moved, text);
}

// ---- Selection ---------------------------------------------------------------

void WallEditing::SetActiveWnd(const WindowPtr& window)
{
    // Making the same window active again keeps the selection; any change clears it.
    if (window == core_.m_pActiveWnd)
        return;
    core_.m_pActiveWnd = window;
    // A null window may be made active; the plan is told only about a real one.
    if (core_.m_pPlan && window)
        core_.m_pPlan->SelectWindow(window);
    core_.m_vecSelection.clear();
    core_.InvalidateView();
}

bool WallEditing::ToggleSelection(const WindowPtr& window)
{
    // Returns true when the window was added, false when it was removed.
    const auto it = std::find(core_.m_vecSelection.begin(), core_.m_vecSelection.end(), window);
    const bool added = it == core_.m_vecSelection.end();
    if (added)
        core_.m_vecSelection.push_back(window);
    else
        core_.m_vecSelection.erase(it);
    core_.InvalidateView();
    return added;
}

void WallEditing::ClearSelection()
{
    if (core_.m_vecSelection.empty())
        return;
    core_.m_vecSelection.clear();
    core_.InvalidateView();
}

void WallEditing::SelectAllWindows()
{
    // The plan's windows replace the selection; with no plan it stays empty.
    core_.m_vecSelection.clear();
    if (core_.m_pPlan)
        core_.m_vecSelection = core_.m_pPlan->GetWindows();
    core_.InvalidateView();
}

void WallEditing::SetSelectionLocked(bool locked)
{
    // With no selection only the active window changes; the list is not checked against the plan
    // here, which is why LockSelection drops departed windows first.
    std::vector<WindowPtr> targets = core_.m_vecSelection;
    if (targets.empty() && core_.m_pActiveWnd)
        targets.push_back(core_.m_pActiveWnd);
    for (const auto& window : targets)
        window->status = locked ? 1 : 0;
    core_.InvalidateView();
}

// ---- Mouse -------------------------------------------------------------------

void WallEditing::OnLButtonDown(Point device, bool ctrl)
{
    // Points are converted before the plan check, like every mouse handler here.
    const Point pt = core_.geometry().DeviceToCanvasPoint(device);
    if (!core_.m_pPlan)
        return;
    // Each press resets the drag; both drag points start at the press point and the snap rectangle
    // and code start empty.
    m_nDragMode = kDragNone;
    m_ptDragLast = m_ptCurrent = pt;
    m_rcSnap = Rect{};
    m_nSnapCode = kHitNone;
    int index = -1;
    const WallHit code = HitTest(pt, index);
    UpdateCursor(code);
    const WindowPtr window = index >= 0 ? core_.m_pPlan->GetWindowAt(index) : nullptr;

    if (code == kHitClose) {
        if (!window)
            return;
        const bool wasActive = window == core_.m_pActiveWnd;
        // The window is removed before the departed windows are dropped, so it leaves the
        // selection and active slot.
        core_.m_pPlan->RemoveWindow(window);
        // The closed window must not stay selected or active: a later
        // command on the selection would put it back.
        core_.DropDepartedWindows();
        if (IsLogo(window))
            core_.AutoSendFixedWindow();
        else
            core_.OnPlanEdited(kActDeleteWindow);
        // When the closed window was active, the window at index 0 becomes active.
        if (wasActive && core_.m_pPlan)
            SetActiveWnd(core_.m_pPlan->GetWindowAt(0));
        return;
    }
    if (code == kHitMax) {
        // Logo windows have no maximize; for others the button toggles full screen.
        if (window && !IsLogo(window)) {
            core_.geometry().SetWindowFullScreen(!window->fullscreen, window);
            core_.OnPlanEdited(kActFullScreen);
        }
        return;
    }
    if (code == kHitMaxCell) {
        if (window && !IsLogo(window)) {
            // The window is made active first, since the command maximizes the active window.
            SetActiveWnd(window);
            core_.commands().OnCmdMaximizeInCell();
        }
        return;
    }
    // A press anywhere but a body or title clears the selection, handle presses included.
    if (code != kHitBody && code != kHitTitle)
        ClearSelection();
    if ((code == kHitBody || code == kHitTitle) && window) {
        // Ctrl toggles the window in the selection without changing the active window or starting
        // a drag.
        if (ctrl) {
            ToggleSelection(window);
            return;
        }
        // Pressing a window outside the selection clears it; pressing one inside keeps the
        // selection for a group move.
        if (!core_.IsSelected(window))
            ClearSelection();
        // The active window changes only when no selection is left, since SetActiveWnd clears the
        // selection too.
        if (core_.m_vecSelection.empty())
            SetActiveWnd(window);
        // Only an unlocked window's title starts a move; a body press or a locked title starts a
        // band.
        m_nDragMode = code == kHitTitle && window->status != 1 ? kDragMove : kDragBand;
    } else if (code >= kHitTop && code <= kHitBottomRight) {
        // Handle codes map to drag modes by offset from kHitTop, e.g. kHitTop + 3 gives kDragTop +
        // 3, so both enums must share one order.
        m_nDragMode = DragMode(int(code) - int(kHitTop) + int(kDragTop));
    } else if (code == kHitNone) {
        m_nDragMode = kDragBand;
    }
}

void WallEditing::OnMouseMove(Point device)
{
    const Point pt = core_.geometry().DeviceToCanvasPoint(device);
    if (!core_.m_pPlan)
        return;
    // The hit test of the tip and the edit each invalidate the view.
    const WallViewCore::InvalidationBatch batch(core_);
    UpdateTitleButtonTip(pt);
    m_ptCurrent = pt;
    if (m_nDragMode == kDragBand) {
        // A band drag only repaints; the band runs from m_ptDragLast, still the press point, to
        // m_ptCurrent.
        core_.InvalidateView();
    } else if (m_nDragMode == kDragMove) {
        MoveSelection(pt);
        // m_ptDragLast follows each event, so moves and resizes use the delta since the last
        // event.
        m_ptDragLast = pt;
    } else if (m_nDragMode >= kDragTop && m_nDragMode <= kDragBottomRight) {
        if (core_.m_pActiveWnd && !IsLogo(core_.m_pActiveWnd))
            ResizeActiveWindow(pt);
        m_ptDragLast = pt;
    } else {
        int index = -1;
        // With no drag the hover cursor follows the hit under the pointer.
        UpdateCursor(HitTest(pt, index));
    }
}

void WallEditing::MoveSelection(Point pt)
{
    // The wall in view coordinates bounds every move.
    const Rect& w = core_.geometry().m_rcWallView;
    std::vector<WindowPtr> windows = core_.m_vecSelection;
    bool snapping = false;
    // Cell snapping applies only when the active window moves alone with fit-module on.
    if (windows.empty() && core_.m_pActiveWnd) {
        windows.push_back(core_.m_pActiveWnd);
        snapping = core_.m_bFitModule;
    }
    const int64_t dx = int64_t(pt.x) - m_ptDragLast.x;
    const int64_t dy = int64_t(pt.y) - m_ptDragLast.y;
    // A group move is refused whole when the moved bounding box of the unlocked windows would
    // leave the wall; e.g. a box starting at left 100 moved by dx -150 would start at -50, so with
    // a wall starting at 0 nothing moves. The caller still advances m_ptDragLast, so that delta is
    // dropped.
    if (windows.size() >= 2) {
        int64_t left = kBoxStart, top = kBoxStart, right = 0, bottom = 0;
        for (const auto& window : windows) {
            if (window->status == 1)
                continue;
            const Rect& r = window->rectView;
            left = std::min<int64_t>(left, r.left);
            top = std::min<int64_t>(top, r.top);
            right = std::max<int64_t>(right, r.right);
            bottom = std::max<int64_t>(bottom, r.bottom);
        }
        const Rect box = MakeRect(left + dx, top + dy, right + dx, bottom + dy);
        const Rect inside = IntersectRect(box, w);
        if (RectEmpty(inside) || inside != box)
            return;
    }
    if (pt != m_ptDragLast) {
        for (const auto& window : windows) {
            if (window->status == 1)
                continue;
            // Each window alone is also kept inside the wall in view coordinates.
            const Rect r = KeptInside(OffsetRect(window->rectView, dx, dy), w);
            window->rectView = r;
            // The wall position comes from the view rectangle, but the wall width and height stay
            // the window's own, so view rounding does not change its size.
            const Rect wall = core_.geometry().ViewToWallRect(r);
            window->rect =
                MakeRect(wall.left, wall.top, wall.left + RectWidth(window->rect), wall.top + RectHeight(window->rect));
            core_.geometry().UpdateWindowGeometry(window);
            if (snapping) {
                // The direction from the last point to this one picks the anchor point that is
                // snapped to a cell.
                const Direction dir = core_.geometry().MoveDirection(m_ptDragLast.x, m_ptDragLast.y, pt.x, pt.y);
                m_nSnapCode = core_.geometry().SnapToCell(dir, core_.geometry().GetAnchorPoint(dir, window), m_rcSnap);
            }
        }
    }
    core_.InvalidateView();
}

void WallEditing::ResizeActiveWindow(Point pt)
{
    const WindowPtr window = core_.m_pActiveWnd;
    if (!window)
        return;
    const DragMode mode = m_nDragMode;
    const Rect old = window->rectView;
    // Each moved edge follows the pointer delta and stops where the window would be smaller than
    // the minimum: with bottom 200 and minimum height 50, a top dragged to 180 becomes 150.
    int64_t left = old.left, top = old.top, right = old.right, bottom = old.bottom;
    const int64_t dx = int64_t(pt.x) - m_ptDragLast.x;
    const int64_t dy = int64_t(pt.y) - m_ptDragLast.y;
    if ((mode == kDragTop || mode == kDragTopLeft || mode == kDragTopRight) && dy != 0) {
        top += dy;
        if (bottom - top < core_.geometry().m_nMinHeight)
            top = bottom - core_.geometry().m_nMinHeight;
    }
    if ((mode == kDragBottom || mode == kDragBottomLeft || mode == kDragBottomRight) && dy != 0) {
        bottom += dy;
        if (bottom - top < core_.geometry().m_nMinHeight)
            bottom = top + core_.geometry().m_nMinHeight;
    }
    if ((mode == kDragLeft || mode == kDragTopLeft || mode == kDragBottomLeft) && dx != 0) {
        left += dx;
        if (right - left < core_.geometry().m_nMinWidth)
            left = right - core_.geometry().m_nMinWidth;
    }
    if ((mode == kDragRight || mode == kDragTopRight || mode == kDragBottomRight) && dx != 0) {
        right += dx;
        if (right - left < core_.geometry().m_nMinWidth)
            right = left + core_.geometry().m_nMinWidth;
    }
    const Rect& w = core_.geometry().m_rcWallView;
    // The resized rectangle is then cut to the wall view.
    const Rect r = MakeRect(std::max<int64_t>(left, w.left), std::max<int64_t>(top, w.top),
                            std::min<int64_t>(right, w.right), std::min<int64_t>(bottom, w.bottom));
    // No change, e.g. pushing against the wall's edge, ends here without a geometry update.
    if (r == old)
        return;
    window->rectView = r;
    // The wall rectangle is derived through the drag mode and the old wall rectangle, not from the
    // view rectangle alone.
    window->rect = core_.geometry().ViewToWallForResize(mode, r, window->rect);
    core_.geometry().UpdateWindowGeometry(window);
    if (core_.m_bFitModule) {
        // Indexed by the DragMode value, so the table must follow the enum's order; its first
        // three entries give no direction.
        static constexpr Direction kDirByMode[] = {kDirNone,     kDirNone,    kDirNone,     kDirUp,
                                                   kDirDown,     kDirLeft,    kDirRight,    kDirUpLeft,
                                                   kDirDownLeft, kDirUpRight, kDirDownRight};
        const Direction dir = kDirByMode[mode];
        m_nSnapCode = core_.geometry().SnapToCell(dir, core_.geometry().GetAnchorPoint(dir, window), m_rcSnap);
    }
    core_.InvalidateView();
}

void WallEditing::OnLButtonUp(Point device)
{
    const Point pt = core_.geometry().DeviceToCanvasPoint(device);
    if (!core_.m_pPlan)
        return;
    // Capture is released for every button-up, whatever the drag.
    core_.ReleaseCapture();
    const Rect& w = core_.geometry().m_rcWallView;
    // A band press while placing a logo ends placing mode; the logo is made only when released on
    // the wall, at the release point, with the logo's wall size converted to view and cut to the
    // wall.
    if (m_nDragMode == kDragBand && core_.m_nMode == kModePlacingLogo) {
        core_.m_nMode = kModeNormal;
        core_.ReleaseCapture();
        if (PtInRect(w, pt.x, pt.y)) {
            const Rect logo = core_.geometry().WallToViewRect(Rect{0, 0, wallview::kLogoWidth, wallview::kLogoHeight});
            CreateFixedWindow(IntersectRect(
                MakeRect(pt.x, pt.y, int64_t(pt.x) + RectWidth(logo), int64_t(pt.y) + RectHeight(logo)), w));
        }
    } else if (m_nDragMode == kDragBand) {
        // The band is the last position the pointer moved to, drawn right
        // and down and larger than the smallest window.
        if (int64_t(m_ptCurrent.x) - m_ptDragLast.x > core_.geometry().m_nMinWidth &&
            int64_t(m_ptCurrent.y) - m_ptDragLast.y > core_.geometry().m_nMinHeight) {
            // The band runs from the press point to the last move point, cut to the wall.
            CreateWindowFromRect(IntersectRect(Rect{m_ptDragLast.x, m_ptDragLast.y, m_ptCurrent.x, m_ptCurrent.y}, w));
            // OnPlanEdited runs even when no window was made, e.g. with no source selected.
            core_.OnPlanEdited(kActNewWindow);
        }
    } else if (m_nDragMode == kDragMove) {
        // A move snaps first, then a logo is sent while any other window is reported as moved.
        core_.geometry().SnapMovedWindow();
        if (IsLogo(core_.m_pActiveWnd))
            core_.AutoSendFixedWindow();
        else
            core_.OnPlanEdited(kActMoveWindow);
    } else if (m_nDragMode >= kDragTop && m_nDragMode <= kDragBottomRight) {
        // Logo windows are not resized, so their release reports nothing.
        if (core_.m_pActiveWnd && !IsLogo(core_.m_pActiveWnd)) {
            core_.geometry().SnapResizedWindow();
            core_.OnPlanEdited(kActResizeWindow);
        }
    }
    // Drag mode, cursor and snap state go back to their rest values after every release.
    m_nDragMode = kDragNone;
    core_.SetViewCursor(core_.m_nMode == kModePlacingLogo ? ViewCursor::Place : ViewCursor::Arrow);
    m_rcSnap = Rect{};
    m_nSnapCode = kHitNone;
    core_.InvalidateView();
}

void WallEditing::OnLButtonDblClk(Point device)
{
    const Point pt = core_.geometry().DeviceToCanvasPoint(device);
    if (!core_.m_pPlan)
        return;
    // Inside the wall a double-click on a body or title toggles full screen and raises to the top;
    // MoveLayerToTop acts on the active window, which need not be the clicked one.
    if (PtInRect(core_.geometry().m_rcWallArea, pt.x, pt.y)) {
        int index = -1;
        const WallHit code = HitTest(pt, index);
        const WindowPtr window = index >= 0 ? core_.m_pPlan->GetWindowAt(index) : nullptr;
        if ((code == kHitBody || code == kHitTitle) && window && !IsLogo(window)) {
            core_.geometry().SetWindowFullScreen(!window->fullscreen, window);
            core_.OnPlanEdited(kActFullScreen);
            core_.commands().MoveLayerToTop();
        }
        return;
    }
    // Outside the wall only the watch strip handles double-clicks.
    if (!PtInRect(core_.geometry().m_rcWatchStrip, pt.x, pt.y))
        return;
    const std::vector<int32_t> outputs = core_.m_pPlan->GetWatchOutputs();
    if (core_.geometry().m_vecWatchSlotRects.size() != outputs.size())
        return;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const Rect slot = core_.geometry().m_vecWatchSlotRects[i];
        if (!PtInRect(slot, pt.x, pt.y))
            continue;
        const auto watch = core_.m_pPlan->GetWatchWindowById(outputs[i]);
        if (!watch)
            return;
        // The active window, or else the window at index 0, takes the cell's source.
        const WindowPtr target = core_.m_pActiveWnd ? core_.m_pActiveWnd : core_.m_pPlan->GetWindowAt(0);
        if (!target)
            return;
        const GridCell cell = core_.geometry().GridCellAt(watch->row, watch->col, slot, pt);
        if (cell.row < 0 || cell.col < 0)
            return;
        // Cells run row by row, the same order the watch menu uses.
        const int64_t n = int64_t(watch->col) * cell.row + cell.col;
        // Indices past INT32_MAX read as -1; otherwise IntListAt gives the source in the cell.
        const int32_t value = n <= INT32_MAX ? IntListAt(*watch, int32_t(n)) : -1;
        const auto processor = core_.SelectedProcessor();
        // The cell must hold a real source of the selected processor that differs from the
        // window's own.
        if (!processor || value < 0 || !processor->GetSigSrc(uint32_t(value)) || value == target->sigsrc)
            return;
        // The window and the cell swap sources: a window on 3 and a cell on 7 end as window 7 and
        // cell 3.
        if (n < int64_t(watch->cells.size()))
            watch->cells[size_t(n)] = target->sigsrc;
        target->sigsrc = value;
        core_.ExecutePlan(kExecLayout, 1);
        core_.InvalidateView();
        return;
    }
}

// ---- New windows -------------------------------------------------------------

WallViewCore::WindowPtr WallEditing::CreateWindowFromRect(const Rect& rc)
{
    if (!core_.m_pPlan)
        return nullptr;
    // The selected processor must be this view's and a source must be selected; otherwise a notice
    // and no window.
    const int processorId = CQelContext::GetSelProcessorId();
    const int sourceId = CQelContext::GetSelSigSrcId();
    if (processorId != core_.m_nProcessorId || sourceId == -1) {
        ui::inform(core_.DialogParent(), TranslateText(QStringLiteral("请选择信号源")));
        return nullptr;
    }
    const auto processor = core_.SelectedProcessor();
    const auto source = processor && sourceId >= 0 ? processor->GetSigSrc(uint32_t(sourceId)) : nullptr;
    // Sources outside any mutual group skip the check.
    if (source && source->GetMutualGroupId() != kNoId) {
        // Sources of one mutual group share hardware: only one of them may
        // be on the wall.
        const auto manager = CQelContext::GetProMan();
        for (const auto& window : core_.m_pPlan->GetWindows()) {
            const auto owner = window->processor >= 0 ? manager->FindById(uint32_t(window->processor)) : nullptr;
            const auto other = owner && window->sigsrc >= 0 ? owner->GetSigSrc(uint32_t(window->sigsrc)) : nullptr;
            // A different source of the same group and owner already on the wall refuses silently;
            // the same source may appear again.
            if (other && other->GetMutualGroupId() == source->GetMutualGroupId() &&
                other->GetOwnerId() == source->GetOwnerId() && other->GetId() != source->GetId())
                return nullptr;
        }
    }
    // A 4K source goes through Create4KWindow, which marks the new window as 4K.
    if (source && source->GetType() == CQelSigSrc::kType4K)
        return Create4KWindow(rc);
    return AddNewWindow(rc, processorId, sourceId, 0);
}

WallViewCore::WindowPtr WallEditing::AddNewWindow(const Rect& rc, int processorId, int sourceId, int is4k)
{
    // A band cut away by the wall's edge, or a source that reports no
    // size, leaves nothing to show: no window, so none is saved or sent.
    const Rect wall = core_.geometry().ViewToWallRect(rc);
    // Both the view rectangle and its wall conversion must be non-empty.
    if (!core_.m_pPlan || RectEmpty(rc) || RectEmpty(wall))
        return nullptr;
    auto window = std::make_shared<CQelWindow>();
    window->processor = processorId;
    window->sigsrc = sourceId;
    window->is4k = is4k;
    window->rectView = rc;
    window->rect = wall;
    // The plan gets the current plan selection along with the new window.
    core_.m_pPlan->AddWindow(window, CurrentPlanSelection());
    core_.geometry().UpdateWindowGeometry(window);
    // The new window becomes active, which clears the selection.
    SetActiveWnd(window);
    core_.InvalidateView();
    return window;
}

WallViewCore::WindowPtr WallEditing::Create4KWindow(const Rect& rc)
{
    // Takes the processor and source ids from the context again, with is4k set to 1.
    return AddNewWindow(rc, CQelContext::GetSelProcessorId(), CQelContext::GetSelSigSrcId(), 1);
}

WallViewCore::WindowPtr WallEditing::CreateFixedWindow(const Rect& rc)
{
    // A logo window uses the logo marker in place of a source id.
    return AddNewWindow(rc, CQelContext::GetSelProcessorId(), kLogoSigSrc, 0);
}

void WallEditing::DropSignalSource(Point device)
{
    // Converted to the canvas like every mouse point: on a scrolled or
    // zoomed canvas the client point alone lands elsewhere.
    const Point pt = core_.geometry().DeviceToCanvasPoint(device);
    if (!core_.m_pPlan || !PtInRect(core_.geometry().m_rcWallView, pt.x, pt.y))
        return;
    // The source comes from the selected processor; without one nothing is dropped.
    const auto processor = core_.SelectedProcessor();
    const int sourceId = CQelContext::GetSelSigSrcId();
    const auto source = processor && sourceId >= 0 ? processor->GetSigSrc(uint32_t(sourceId)) : nullptr;
    if (!source)
        return;
    int index = -1;
    const WallHit code = HitTest(pt, index);
    // Dropping on a title changes that window's source and makes no window; any other point on the
    // wall makes a new one.
    if (code == kHitTitle && index >= 0) {
        core_.m_pPlan->GetWindowAt(index)->sigsrc = sourceId;
        core_.OnPlanEdited(kActChangeSource);
        core_.InvalidateView();
        return;
    }
    const Resolution full = source->GetResolution();
    // The source's full resolution in view size gives the new window's rectangle from the drop
    // point.
    const Rect size = core_.geometry().WallToViewRect(Rect{0, 0, full.width, full.height});
    const Rect r =
        IntersectRect(MakeRect(pt.x, pt.y, int64_t(pt.x) + RectWidth(size), int64_t(pt.y) + RectHeight(size)),
                      core_.geometry().m_rcWallView);
    if (const WindowPtr window = CreateWindowFromRect(r)) {
        // The source's whole picture from the drop point, even past the wall.
        const Rect& at = window->rect;
        // The window is made from the cut rectangle, then its wall rectangle is widened back to
        // the full resolution and the view rectangle derived from it.
        window->rect = MakeRect(at.left, at.top, int64_t(at.left) + full.width, int64_t(at.top) + full.height);
        core_.geometry().UpdateWindowGeometry(window);
        window->rectView = core_.geometry().WallToViewRect(window->rect);
    }
    // Runs whether or not a window was made.
    core_.OnPlanEdited(kActNewWindow);
}

void WallEditing::SetWindowsSource(const std::vector<WindowPtr>& windows, int sourceId)
{
    // The source is checked against the view's processor; an unknown id changes nothing.
    const auto processor = core_.ViewProcessor();
    const auto source = processor && sourceId >= 0 ? processor->GetSigSrc(uint32_t(sourceId)) : nullptr;
    if (!core_.m_pPlan || !source)
        return;
    const Resolution full = source->GetResolution();
    bool changed = false;
    for (const auto& window : windows) {
        // A window closed meanwhile must not come back.
        if (!core_.InPlan(window) || window->sigsrc == sourceId)
            continue;
        // The name is saved before the window leaves and re-enters the plan.
        const std::string name = window->name;
        // Leaving the list takes a window out of its group, and the last
        // one out removes the group: out of it for the move, a window keeps
        // its group and the group its place.
        const int32_t group = window->group;
        window->group = 0;
        // Remove and add again: the window goes back into the list through AddWindow with the
        // current plan selection.
        core_.m_pPlan->RemoveWindow(window);
        window->sigsrc = sourceId;
        Rect& crop = window->rcsigsrc;
        // The crop is clipped to the new source: {0, 0, 3840, 2160} on a 1920x1080 source becomes
        // {0, 0, 1920, 1080}, and a left of 2000 falls back to 0.
        if (crop.left >= full.width)
            crop.left = 0;
        if (crop.top >= full.height)
            crop.top = 0;
        if (crop.right > full.width)
            crop.right = full.width;
        if (crop.bottom > full.height)
            crop.bottom = full.height;
        window->is4k = source->GetType() == CQelSigSrc::kType4K ? 1 : 0;
        core_.m_pPlan->AddWindow(window, CurrentPlanSelection());
        // Adding names a window after its layer; a new source keeps the name.
        window->name = name;
        window->group = group;
        changed = true;
    }
    // Nothing is executed or recorded when every window already had the source or had left the
    // plan.
    if (!changed)
        return;
    core_.DropDepartedWindows();
    core_.AutoExecutePlan();
    // History is added directly, only when CompareHistory reports a difference, instead of through
    // OnPlanEdited.
    if (core_.m_pPlan && core_.m_pPlan->CompareHistory())
        core_.m_pPlan->AddHistory(kActChangeSource);
    core_.InvalidateView();
}

// ---- Keys --------------------------------------------------------------------

bool WallEditing::OnKeyDown(int key, bool shift)
{
    // Only arrow keys are handled; false lets other keys pass on.
    if (!core_.m_pPlan || (key != VK_LEFT && key != VK_UP && key != VK_RIGHT && key != VK_DOWN))
        return false;
    // Any arrow clears the selection: keys act on the active window alone.
    ClearSelection();
    const WindowPtr window = core_.m_pActiveWnd;
    // Without an active window the key is still taken.
    if (!window)
        return true;
    // A refused key (at the wall's edge or the smallest size) leaves the kind
    // that earlier repeats set, so the key-up records what they changed.
    const Rect& w = core_.geometry().m_rcWallView;
    const Size pixels = core_.m_pPlan->GetPixelSize();
    const Rect& old = window->rect;
    int64_t left = old.left, top = old.top, right = old.right, bottom = old.bottom;
    KeyEdit kind = KeyEdit::None;
    Rect v;
    bool clampedView = false;
    switch (key) {
    case VK_LEFT:
        // Plain arrows move; Shift with Left or Right moves the right edge, Shift with Up or Down
        // the bottom edge.
        if (!shift) {
            if (left <= 0)
                return true;
            // Near 0 the step shrinks: left 1 moves by 1, so left never goes below 0.
            const int64_t step = std::min<int64_t>(kKeyStepX, left);
            left -= step;
            right -= step;
            kind = KeyEdit::Moved;
        } else {
            right -= kKeyStepX;
            kind = KeyEdit::Width;
        }
        break;
    case VK_RIGHT:
        // Bounded by the plan's pixel size, which a type-1 plan takes from
        // its own column widths.
        if (!shift) {
            // Moving right always takes the full step once the window ends before the plan's pixel
            // width.
            if (right >= pixels.cx)
                return true;
            left += kKeyStepX;
            right += kKeyStepX;
            kind = KeyEdit::Moved;
        } else {
            right += kKeyStepX;
            kind = KeyEdit::Width;
        }
        break;
    case VK_UP:
        if (!shift) {
            if (top <= 0)
                return true;
            top -= kKeyStepY;
            bottom -= kKeyStepY;
            kind = KeyEdit::Moved;
        } else {
            bottom -= kKeyStepY;
            kind = KeyEdit::Height;
        }
        break;
    default: // VK_DOWN
        if (!shift) {
            if (bottom >= pixels.cy)
                return true;
            top += kKeyStepY;
            bottom += kKeyStepY;
            kind = KeyEdit::Moved;
        } else {
            bottom += kKeyStepY;
            kind = KeyEdit::Height;
        }
        break;
    }
    Rect r = MakeRect(left, top, right, bottom);
    v = core_.geometry().WallToViewRect(r);
    // A move is refused when its view rectangle would leave the wall on the side it moves to.
    if (kind == KeyEdit::Moved) {
        if ((key == VK_LEFT && v.left < w.left) || (key == VK_RIGHT && v.right > w.right) ||
            (key == VK_UP && v.top < w.top) || (key == VK_DOWN && v.bottom > w.bottom))
            return true;
    } else if (key == VK_LEFT && RectWidth(v) < core_.geometry().m_nMinWidth) {
        // Shrinking stops at the minimum width or height.
        return true;
    } else if (key == VK_UP && RectHeight(v) < core_.geometry().m_nMinHeight) {
        return true;
    } else if (key == VK_RIGHT && v.right > w.right) {
        // Growing past the wall's right edge stops at it, and the wall rectangle is recomputed
        // from the clamped view rectangle.
        v.right = w.right;
        clampedView = true;
    } else if (key == VK_DOWN && v.bottom > w.bottom) {
        v.bottom = w.bottom;
        clampedView = true;
    }
    if (clampedView)
        r = core_.geometry().ViewToWallRect(v);
    window->rect = r;
    window->rectView = v;
    // Only size changes update the geometry; a move sets just the two rectangles.
    if (kind != KeyEdit::Moved)
        core_.geometry().UpdateWindowGeometry(window);
    // The kind is kept so that OnKeyUp can report the edit.
    m_nKeyEditKind = kind;
    core_.InvalidateView();
    return true;
}

void WallEditing::OnKeyUp(int)
{
    if (!core_.m_pPlan)
        return;
    // The kind is read and reset, so one release reports the edit once.
    const KeyEdit kind = m_nKeyEditKind;
    m_nKeyEditKind = KeyEdit::None;
    if (!core_.m_pActiveWnd)
        return;
    // Logo windows are sent only after a move; size keys on a logo report nothing.
    if (IsLogo(core_.m_pActiveWnd)) {
        if (kind == KeyEdit::Moved)
            core_.AutoSendFixedWindow();
    } else if (kind == KeyEdit::Moved) {
        core_.OnPlanEdited(kActMoveWindow);
    } else if (kind == KeyEdit::Height || kind == KeyEdit::Width) {
        core_.OnPlanEdited(kActResizeWindow);
    }
}
