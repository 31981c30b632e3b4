// What the mouse, the wheel and the keys do to the sheet.
#include "uikit/sheet_core.h"

#include "platform/rect_math.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The double click near the left edge first replays clicks along its row
// from far right in steps of 60 pixels.
constexpr int kReplayFirstX = 6115;
// The replay presses run from kReplayFirstX down to this x; (6115 - 115) / 60 + 1 gives 101
// presses.
constexpr int kReplayLastX = 115;
constexpr int kReplayStep = 60;
constexpr int kReplayMaxX = 101;  // double clicks left of this replay
constexpr int kReplayMinY = 26;   // ... when at least this low
constexpr int kDragThreshold = 3; // header drags shorter than this are clicks
constexpr int kAutoFitMin = 40;
constexpr int kAutoFitMargin = 8;
constexpr int kKeyA = 0x41;

} // namespace

// Lists the replay x positions from right to left: 6115, 6055, … 115.
std::vector<int> SheetCore::ReplayClickXs()
{
    std::vector<int> xs;
    for (int x = kReplayFirstX; x >= kReplayLastX; x -= kReplayStep)
        xs.push_back(x);
    return xs;
}

// Repaints the old rectangle so the previous feedback is erased, and the new one so it is drawn.
void SheetCore::FeedbackChanged(const Rect& before, const Rect& after)
{
    InvalidateRect(before);
    InvalidateRect(after);
}

void SheetCore::SetFeedback(const Rect& rect)
{
    const Rect before = drag_.feedback;
    drag_.feedback = rect;
    // Nothing is repainted when the feedback did not move.
    if (before != rect)
        FeedbackChanged(before, rect);
}

void SheetCore::EndDrag()
{
    // The feedback is cleared before drag_ is reset because SetFeedback reads the old rectangle
    // from drag_. In the other order the last feedback would stay on screen.
    SetFeedback(Rect{});
    drag_ = SheetDrag{};
}

void SheetCore::ClickRow(int row, bool shift, bool ctrl)
{
    const bool multi = style_ & kSheetMultiSelect;
    // The row's pointer is kept because clearing the selection can change the rows, and the index
    // is found again from it.
    const CSItem* item = Row(row);
    // A shift range needs an existing focus row; without one the click falls through to a plain
    // click.
    if (multi && shift && Row(focusRow_)) {
        const int focus = focusRow_;
        // A range that follows a range keeps the current selection; any other mode clears it
        // first.
        if (selMode_ != 1) {
            const auto generation = rowsGeneration_;
            ClearSelection();
            // If the rows changed, the clicked row is found again. The click is dropped when it or
            // the focus row is gone.
            if (generation != rowsGeneration_ && ((row = IndexOf(item)) < 0 || !Row(focus)))
                return;
            focusRow_ = focus;
        }
        SelectRange(focus, row);
        selMode_ = 1;
    } else if (multi && ctrl) {
        if (item->IsSelected())
            DeselectRow(row);
        else
            SelectRow(row);
        selMode_ = 2;
    } else {
        ClearSelection();
        // IndexOf is used rather than row because ClearSelection may have moved the rows.
        SelectRow(IndexOf(item));
        selMode_ = 0;
    }
}

void SheetCore::OnLButtonDown(Point point, bool shift, bool ctrl)
{
    // A press during a drag is ignored.
    if (drag_.kind != kDragNone)
        return;
    HideTip();
    TakeFocus();
    const SheetHit hit = HitTest(point);
    SetHitCursor(hit.kind);
    switch (hit.kind) {
    case kHitColumnEdge:
    case kHitHeaderCell:
        // The hit kind is stored as the drag kind, and OnMouseMove switches on it.
        drag_.kind = hit.kind;
        drag_.start = drag_.last = point;
        drag_.source = drag_.target = hit.column;
        if (hit.kind == kHitHeaderCell) {
            GetColumnRect(hit.column, drag_.rect);
            // The dragged header is at least as wide as the column's laid-out width.
            drag_.rect.right = std::max<int>(drag_.rect.right, drag_.rect.left + ColumnWidthAt(hit.column));
        }
        break;
    case kHitRow: {
        const CSItem* item = Row(hit.row);
        ClickRow(hit.row, shift, ctrl);
        // The click can change the rows, so the row is found again.
        int row = IndexOf(item);
        if (row < 0)
            return;
        focusRow_ = row;
        const auto generation = rowsGeneration_;
        Notify(SheetNotify{kSheetClick, row, ColumnAt(point.x), 0, point.x, point.y});
        // The owner may change the rows in its notification, so the index is looked up once more.
        if (generation != rowsGeneration_)
            row = IndexOf(item);
        if (rowDrag_ && row >= 0) {
            drag_.kind = kDragRow;
            drag_.start = drag_.last = point;
            drag_.source = drag_.target = row;
        }
        break;
    }
    default:
        // With kSheetKeepSelection, a click off the rows changes nothing and sends no
        // notification.
        if (style_ & kSheetKeepSelection)
            break;
        ClearSelection();
        selMode_ = 0;
        Notify(SheetNotify{kSheetClick, -1, ColumnAt(point.x), 0, point.x, point.y});
        break;
    }
}

void SheetCore::OnMouseMove(Point point, bool leftHeld, bool anyHeld)
{
    // A drag that sees no left button means the release happened elsewhere. Ending it here sends
    // the switch to the default branch.
    if (drag_.kind != kDragNone && !leftHeld) {
        // The button went up elsewhere: the drag is over.
        EndDrag();
        InvalidateRect(headerArea_);
    }
    switch (drag_.kind) {
    case kDragResize:
        if (PtInRect(client_, point.x, point.y)) {
            SetHitCursor(kHitColumnEdge);
            const int column = drag_.source;
            const int dx = point.x - drag_.last.x;
            drag_.last = point;
            // The width grows by the motion since the last move, and the sum is clamped to the
            // int32 range.
            SetColumnWidth(column, ClampInt32(int64_t(ColumnWidthAt(column)) + dx));
        } else {
            SetHitCursor(kHitNothing);
            // Leaving the client area ends a resize.
            EndDrag();
        }
        break;
    case kDragColumn: {
        drag_.rect = OffsetRect(drag_.rect, int64_t(point.x) - drag_.last.x, int64_t(point.y) - drag_.last.y);
        drag_.last = point;
        const int64_t middle = (int64_t(drag_.rect.top) + drag_.rect.bottom) / 2;
        // The target changes only while the left edge of the dragged header, at its vertical
        // middle, lies in the header area.
        const int column = PtInRect(headerArea_, drag_.rect.left, middle) ? ColumnAt(drag_.rect.left) : -1;
        if (column >= 0) {
            drag_.target = column;
            InvalidateRect(headerArea_);
        }
        break;
    }
    case kDragRow:
        if (point.y != drag_.last.y && PtInRect(rowsArea_, point.x, point.y)) {
            const int h = RowHeight(drag_.source);
            // The feedback is centred on the cursor with the source row's height. For example, y
            // 100 with h 20 gives a rectangle from 90 to 110.
            const int top = point.y - h / 2;
            SetFeedback(MakeRect(rowsArea_.left, top, rowsArea_.right, int64_t(top) + h));
        }
        drag_.last = point;
        break;
    default:
        if (style_ & kSheetCellTips) {
            const SheetHit hit = HitTest(point);
            Rect cell;
            // Tips show only when no button is held and the cursor is over a cell.
            if (!anyHeld && hit.kind == kHitRow && GetCellRect(hit.row, hit.column, cell))
                ShowTip(cell, GetItemText(hit.row, hit.column));
            else
                HideTip();
        }
        break;
    }
    DrawHoverCross(point.x, point.y);
}

void SheetCore::OnLButtonUp(Point point)
{
    if (drag_.kind == kDragNone)
        return;
    // drag_ is copied because EndDrag resets it.
    const SheetDrag drag = drag_;
    EndDrag();
    if (drag.kind == kDragColumn) {
        // A column moves only after more than 3 pixels of horizontal travel to another column. A
        // press at x 50 and release at 52 is a header click.
        if (std::abs(point.x - drag.start.x) > kDragThreshold && drag.target != drag.source)
            MoveColumn(drag.source, drag.target);
        else
            Notify(SheetNotify{kSheetHeaderClick, drag.source, 0, point.x, point.y, 0});
    } else if (drag.kind == kDragRow) {
        int row = -1;
        // A row moves only when released over a different row. A resize ends here with just a
        // repaint.
        if (HitTestRows(point.x, point.y, row) == kHitRow && row != drag.source)
            MoveRow(drag.source, row);
    }
    InvalidateAll();
}

void SheetCore::OnRButtonDown(Point point)
{
    HideTip();
    TakeFocus();
    const SheetHit hit = HitTest(point);
    if (PtInRect(headerArea_, point.x, point.y)) {
        // Right clicks on a column edge send nothing.
        if (hit.kind != kHitColumnEdge)
            Notify(SheetNotify{kSheetHeaderRClick, hit.column, 0, point.x, point.y, 0});
        return;
    }
    if (hit.kind == kHitRow) {
        const CSItem* item = Row(hit.row);
        int row = hit.row;
        // Right clicking an unselected, unmarked row clears the selection without selecting that
        // row.
        if (!(item->state & (kRowSelected | kRowMarked))) {
            ClearSelection();
            if ((row = IndexOf(item)) < 0)
                return;
        }
        focusRow_ = row;
        Notify(SheetNotify{kSheetRightClick, row, ColumnAt(point.x), 0, point.x, point.y});
    } else if (PtInRect(rowsArea_, point.x, point.y)) {
        // A right click on empty rows space reports row -1.
        Notify(SheetNotify{kSheetRightClick, -1, hit.column, 0, point.x, point.y});
    }
}

int SheetCore::AutoFitWidth(int column) const
{
    int widest = 0;
    // Rows whose text has no width are skipped; the others add an 8-pixel margin.
    auto measure = [&](int row) {
        if (const auto width = TextWidth(GetItemText(row, column)))
            widest = std::max(widest, *width + kAutoFitMargin);
    };
    for (int i = 0; i < FrozenRowCount(); ++i)
        measure(i);
    // Only frozen rows and the visible rows are measured, so the fit can change with scrolling.
    for (int i = v_.first; i <= v_.last && i < GetRowCount(); ++i)
        measure(i);
    // The result is never below 40. Text 25 pixels wide gives 33, then 40.
    return std::max(widest, kAutoFitMin);
}

void SheetCore::OnLButtonDblClk(Point point)
{
    HideTip();
    TakeFocus();
    if (ReplaysLeftEdgeClicks() && point.x < kReplayMaxX && point.y >= kReplayMinY) {
        // Clicks along the row, right to left, over every horizontal
        // position; each one is a full button press the owner sees.
        if (h_.pos != h_.max)
            OnHScroll(SB_RIGHT);
        for (const int x : ReplayClickXs())
            OnLButtonDown(Point{x, point.y}, false, false);
        // The view then steps left one line at a time, pressing at x 115 after each step until the
        // position reaches 0. h_.max caps the steps.
        for (int guard = h_.max; guard > 0 && h_.pos > 0; --guard) {
            OnHScroll(SB_LINELEFT);
            OnLButtonDown(Point{kReplayLastX, point.y}, false, false);
        }
    }
    // The hit is tested at the double click's own point after any replay.
    const SheetHit hit = HitTest(point);
    if (hit.kind == kHitColumnEdge)
        SetColumnWidth(hit.column, AutoFitWidth(hit.column));
    else if (hit.kind == kHitRow) {
        const CSItem* item = Row(hit.row);
        Notify(SheetNotify{kSheetDoubleClick, hit.row, hit.column, 0, point.x, point.y});
        // The row is found again because the notification can change the rows.
        if (const int row = IndexOf(item); row >= 0)
            RowDoubleClicked(row, hit.column);
    }
}

void SheetCore::OnMouseWheel(int delta)
{
    // The wheel is ignored during a drag.
    if (drag_.kind != kDragNone)
        return;
    HideTip();
    const int n = wheel_.Take(delta);
    // Each unit of n is one line scroll; a positive n scrolls up.
    for (int i = 0; i < std::abs(n); ++i)
        OnVScroll(n > 0 ? SB_LINEUP : SB_LINEDOWN);
}

bool SheetCore::OnKeyDown(int virtualKey, int flags, bool ctrl)
{
    bool acted = true;
    switch (virtualKey) {
    case VK_PRIOR: ScrollPageUp(); break;
    case VK_NEXT: ScrollPageDown(); break;
    case VK_HOME: ScrollHome(); break;
    case VK_END: ScrollEnd(); break;
    case VK_LEFT: ScrollLineLeft(); break;
    case VK_RIGHT: ScrollLineRight(); break;
    case VK_UP: SelectPrevRow(); break;
    case VK_DOWN: SelectNextRow(); break;
    case kKeyA:
        // A is handled only with Ctrl.
        acted = ctrl;
        if (ctrl)
            SelectAll();
        break;
    default: acted = false; break;
    }
    // The owner is notified of every key, handled or not.
    Notify(SheetNotify{kSheetKey, virtualKey, flags, 0, 0, 0});
    return acted;
}

void SheetCore::SelectPrevRow()
{
    // The last visible row is clamped to the last existing row.
    const int lastVisible = std::min(v_.last, GetRowCount() - 1);
    const int index = selection_.empty() ? -1 : GetRowIndex(selection_.front());
    if (index < 0) {
        // With no selection, the last visible row is selected.
        ClearSelection();
        SelectRow(lastVisible);
        return;
    }
    const int above = index - 1;
    // At the first row nothing changes.
    if (above < 0)
        return;
    ClearSelection();
    SelectRow(above);
    // The view scrolls one line up when the new row is out of view.
    if (Row(above) && !IsRowVisible(above))
        OnVScroll(SB_LINEUP);
}

void SheetCore::SelectNextRow()
{
    const int frozen = FrozenRowCount();
    const int index = selection_.empty() ? -1 : GetRowIndex(selection_.front());
    if (index < 0) {
        ClearSelection();
        // With no selection, the first frozen row is selected if there is one, else the first
        // visible row.
        SelectRow(frozen > 0 ? 0 : v_.first);
        return;
    }
    int next = index + 1;
    // Stepping past the last frozen row jumps to the first scrolled row. With 2 frozen rows, index
    // 1 moves to v_.first.
    if (index < frozen && next >= frozen)
        next = v_.first;
    // At the last row nothing changes.
    if (next >= GetRowCount())
        return;
    ClearSelection();
    SelectRow(next);
    if (Row(next) && !IsRowVisible(next))
        OnVScroll(SB_LINEDOWN);
}
