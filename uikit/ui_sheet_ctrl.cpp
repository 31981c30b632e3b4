/*
 * Puts SheetCore on a Qt widget: Qt's paint, resize, mouse, wheel and key events go to the core's
 * handlers, and the core's hooks (notify, invalidate, client rect, scroll bars, tip, cursor, text
 * width) are answered with Qt calls. Painting runs paintEvent, then the header and rows, then each
 * row, then each cell; each pass draws frozen columns or rows from the area's start, then the
 * scrolled range after their total size. Scrolling uses either the sheet's two own bars at the
 * right and bottom edges or, with a host and the parent-bars style, bars the host supplies. Both
 * kinds send their actions through OnBarAction to the core's scroll handlers. The hover cross-hair
 * is one switch shared by all sheets.
 */
#include "uikit/ui_sheet_ctrl.h"

#include "platform/rect_math.h"
#include "platform/ui/gdi_paint.h"
#include "platform/ui/rect_convert.h"
#include "platform/ui/virtual_key.h"
#include "uikit/ui_resource_cache.h"
#include "uikit/ui_tip_ctrl.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <atomic>
#include <cstdlib>

namespace {

constexpr ui::ColorRef kWhite = ui::rgb(255, 255, 255);
constexpr ui::ColorRef kFrameShadow = ui::rgb(128, 128, 128);
constexpr ui::ColorRef kDropBar = ui::rgb(0, 0, 255);
constexpr ui::ColorRef kGhostFill = ui::rgb(220, 220, 220);
constexpr int kGhostAlpha = 196;
constexpr ui::ColorRef kFeedbackPattern = ui::rgb(0x32, 0x32, 0x32);
constexpr ui::ColorRef kCrossColour = ui::rgb(255, 255, 0);
constexpr int kCrossTextDx = -130;
constexpr int kCrossTextDy = -30;
constexpr int kCellMargin = 4;
constexpr int kMinTextCell = 7; // narrower cells get no text
// A header drag must move more than this many pixels sideways before the drop bar and ghost
// appear.
constexpr int kDragThreshold = 3;

// Shared by every sheet and set only through SetHoverCrossShown.
std::atomic<bool> g_hoverCrossShown{false};
// Bits of the key flags a key press carries.
constexpr int kKeyExtended = 0x0100;
constexpr int kKeyRepeat = 0x4000;

Point pointOf(const QMouseEvent& event)
{
    // Widget coordinates, rounded from the event's fractional position.
    const QPoint p = event.position().toPoint();
    return Point{p.x(), p.y()};
}

bool meets(const Rect& a, const Rect& b)
{
    return !RectEmpty(IntersectRect(a, b));
}

// White top and left, grey bottom and right; the corners that both touch
// go to the bottom and right.
void draw3dRect(QPainter& dc, const Rect& r, ui::ColorRef topLeft, ui::ColorRef bottomRight)
{
    ui::fillRect(dc, Rect{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    ui::fillRect(dc, Rect{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    // For r {0, 0, 10, 5}: the top line covers x 0 to 8 and the left line y 0 to 3, while the
    // right column at x 9 and the bottom row at y 4 span the full size.
    ui::fillRect(dc, Rect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    ui::fillRect(dc, Rect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
}

int keyFlags(const QKeyEvent& event)
{
    // Builds the key flags from a Qt event: the repeat bit for auto-repeats, and the extended bit
    // as worked out below.
    int flags = event.isAutoRepeat() ? kKeyRepeat : 0;
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The dedicated navigation keys carry the extended bit and their keypad counterparts do
        // not; Enter and slash are the other way round.
        if (!keypad)
            flags |= kKeyExtended;
        break;
    case Qt::Key_Enter:
    case Qt::Key_Slash:
        if (keypad)
            flags |= kKeyExtended;
        break;
    default: break;
    }
    return flags;
}

} // namespace

CUiSheetCtrl::CUiSheetCtrl(QWidget* parent) : QWidget(parent), headerFont_(GetUiFont12()), itemFont_(GetUiFont12())
{
    // Every pixel is painted here: nothing to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Click focus only, so tabbing through a dialog does not stop on the sheet.
    setFocusPolicy(Qt::ClickFocus);
    // Moves without a pressed button must reach OnMouseMove as well, for tips, the cursor and the
    // cross-hair.
    setMouseTracking(true);
    tip_ = new CUiTipCtrl(this);
    tip_->setFont(itemFont_);
    // The sheet's own two bars start hidden; each forwards its actions with its bar index, and
    // ApplyScrollBarShown decides when they appear.
    for (const int bar : {int(SB_HORZ), int(SB_VERT)}) {
        auto* scrollBar = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, this);
        scrollBar->hide();
        connect(scrollBar, &QAbstractSlider::actionTriggered, this,
                [this, bar, scrollBar](int action) { OnBarAction(bar, scrollBar, action); });
        bars_[std::size_t(bar)] = scrollBar;
    }
}

CUiSheetCtrl::~CUiSheetCtrl() = default;

void CUiSheetCtrl::SetScrollBarHost(SheetScrollBarHost* host)
{
    host_ = host;
}

bool CUiSheetCtrl::UsesHostBars() const
{
    // Both a host and the style are needed; missing either means the sheet's own bars.
    return host_ && (GetStyle() & kSheetParentBars);
}

SheetScrollBarRequest CUiSheetCtrl::Request(int operation, int bar, int b) const
{
    SheetScrollBarRequest request;
    request.operation = operation;
    request.bar = bar;
    request.sheet = const_cast<CUiSheetCtrl*>(this);
    request.b = b;
    return request;
}

QScrollBar* CUiSheetCtrl::GetScrollBarCtrl(int bar)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return nullptr;
    if (!UsesHostBars())
        return OwnBar(bar);
    // The host is asked anew on every call (operation 1); ConnectBar rewires only when the host
    // hands back a different bar.
    QScrollBar* scrollBar = host_->SheetScrollBar(Request(1, bar));
    ConnectBar(bar, scrollBar);
    return scrollBar;
}

void CUiSheetCtrl::ConnectBar(int bar, QScrollBar* scrollBar)
{
    QPointer<QScrollBar>& connected = connectedBars_[std::size_t(bar)];
    // The same bar is already connected; connecting again would run OnBarAction twice per action.
    if (connected == scrollBar)
        return;
    // The QPointer is null if the previous bar was destroyed, and there is nothing to disconnect
    // then.
    if (connected)
        disconnect(connected, nullptr, this, nullptr);
    connected = scrollBar;
    if (scrollBar)
        connect(scrollBar, &QAbstractSlider::actionTriggered, this,
                [this, bar, scrollBar](int action) { OnBarAction(bar, scrollBar, action); });
}

void CUiSheetCtrl::OnBarAction(int bar, QScrollBar* scrollBar, int action)
{
    // Slider actions become the classic scroll codes; any other action is ignored.
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    // If the bar is destroyed while the scroll handler runs, the guard turns null and no position
    // is written back.
    const QPointer<QScrollBar> guard(scrollBar);
    if (bar == SB_VERT)
        OnVScroll(code, scrollBar->sliderPosition());
    else
        OnHScroll(code, scrollBar->sliderPosition());
    // The bar shows where the sheet went, not its own step.
    if (guard)
        guard->setSliderPosition(bar == SB_VERT ? VScroll().pos : HScroll().pos);
}

Rect CUiSheetCtrl::ClientRect() const
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool own = !UsesHostBars();
    // Only the sheet's own bars take room, and only when shown: with a 300 by 200 widget, an
    // extent of 16 and the vertical bar shown, the client area is 284 by 200.
    const int w = width() - (own && barShown_[SB_VERT] ? extent : 0);
    const int h = height() - (own && barShown_[SB_HORZ] ? extent : 0);
    return Rect{0, 0, std::max(w, 0), std::max(h, 0)};
}

void CUiSheetCtrl::PlaceOwnBars()
{
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool own = !UsesHostBars();
    const bool vertical = own && barShown_[SB_VERT];
    const bool horizontal = own && barShown_[SB_HORZ];
    // When both are shown, each bar stops short of the corner: in a 300 by 200 widget with an
    // extent of 16, the vertical bar is 184 high at x 284 and the horizontal one is 284 wide at y
    // 184.
    OwnBar(SB_VERT)->setGeometry(width() - extent, 0, extent, height() - (horizontal ? extent : 0));
    OwnBar(SB_HORZ)->setGeometry(0, height() - extent, width() - (vertical ? extent : 0), extent);
    OwnBar(SB_VERT)->setVisible(vertical);
    OwnBar(SB_HORZ)->setVisible(horizontal);
}

void CUiSheetCtrl::ApplyScrollRange(int bar, const SheetScrollState& state, bool keepShown)
{
    // Tells the host the range is coming (operation 3) before GetScrollBarCtrl asks which bar to
    // use.
    if (UsesHostBars())
        host_->SheetScrollBar(Request(3, bar));
    QScrollBar* scrollBar = GetScrollBarCtrl(bar);
    if (!scrollBar)
        return;
    scrollBar->setRange(0, state.max);
    scrollBar->setPageStep(1);
    scrollBar->setValue(state.pos);
    // With keepShown, a bar with nothing to scroll stays visible but disabled.
    scrollBar->setEnabled(!keepShown || state.max > 0);
}

void CUiSheetCtrl::ApplyScrollBarShown(int bar, bool show)
{
    if (UsesHostBars()) {
        host_->SheetScrollBar(Request(2, bar, show ? 1 : 0));
        show = false; // the sheet's own bar stays out of the way
    }
    // Unchanged: no relayout.
    if (barShown_[std::size_t(bar)] == show)
        return;
    barShown_[std::size_t(bar)] = show;
    PlaceOwnBars();
}

void CUiSheetCtrl::AfterVScroll(int code, int pos)
{
    if (UsesHostBars())
        host_->SheetScrollBar(Request(4, SB_VERT, (code & 0xFFFF) | (pos << 16)));
}

void CUiSheetCtrl::Notify(const SheetNotify& notify)
{
    emit sheetNotify(notify);
}

void CUiSheetCtrl::InvalidateRect(const Rect& rect)
{
    if (!RectEmpty(rect))
        update(ui::toQRect(rect));
}

void CUiSheetCtrl::ShowTip(const Rect& cell, const QString& text)
{
    if (text.isEmpty()) {
        HideTip();
        return;
    }
    // The tip is a window of its own: it is placed in screen coordinates.
    const QPoint topLeft = mapToGlobal(QPoint(cell.left, cell.top));
    // Shifted by the cell's local-to-global offset: a cell at (40, 20) that maps to (540, 320)
    // moves by 500 and 300.
    tip_->ShowAt(OffsetRect(cell, int64_t(topLeft.x()) - cell.left, int64_t(topLeft.y()) - cell.top), QPoint(0, 0),
                 text);
}

void CUiSheetCtrl::HideTip()
{
    if (tip_)
        tip_->Hide();
}

void CUiSheetCtrl::SetHitCursor(int kind)
{
    // Only a column edge gets the resize cursor; every other hit kind gets the arrow.
    setCursor(kind == kHitColumnEdge ? Qt::SizeHorCursor : Qt::ArrowCursor);
}

void CUiSheetCtrl::TakeFocus()
{
    setFocus(Qt::MouseFocusReason);
}

std::optional<int> CUiSheetCtrl::TextWidth(const QString& text) const
{
    return QFontMetrics(itemFont_).horizontalAdvance(text);
}

void CUiSheetCtrl::SetHeaderFont(const QFont& font)
{
    headerFont_ = font;
    // Only the header needs repainting for a new header font.
    InvalidateRect(HeaderArea());
}

void CUiSheetCtrl::SetItemFont(const QFont& font)
{
    itemFont_ = font;
    // The tip shows cell text, so it follows the item font.
    tip_->setFont(font);
    InvalidateRect(RowsArea());
}

// Painting ------------------------------------------------------------------

void CUiSheetCtrl::paintEvent(QPaintEvent* event)
{
    QPainter dc(this);
    const Rect update = ui::fromQRect(event->rect());
    // Qt erases nothing first under WA_OpaquePaintEvent, so the whole widget is filled before
    // anything else.
    ui::fillRect(dc, Rect{0, 0, width(), height()}, GetBkColor());
    if (meets(HeaderArea(), update))
        PaintHeader(dc, update);
    if (meets(RowsArea(), update))
        PaintRows(dc, update);
    // The drag overlay, feedback rectangle and cross-hair go on top of everything, unclipped by
    // the update rectangle.
    PaintDragOverlay(dc);
    if (!RectEmpty(Drag().feedback))
        InvertFeedbackRect(dc, Drag().feedback);
    PaintHoverCross(dc);
}

void CUiSheetCtrl::PaintHeader(QPainter& dc, const Rect& update)
{
    const Rect area = ClipToColumns(HeaderArea());
    if (RectEmpty(area))
        return;
    dc.save();
    dc.setClipRect(ui::toQRect(area));
    ui::fillRect(dc, area, Header().bkColour);
    dc.setFont(headerFont_);
    // Paints one header cell if it meets the update rectangle and returns where the next cell
    // starts.
    auto paintAt = [&](int column, int64_t left) {
        const Rect cell = MakeRect(left, area.top, left + ColumnWidth(Header().At(column)), area.bottom);
        if (meets(cell, update))
            PaintHeaderCell(dc, column, cell);
        return left + RectWidth(cell);
    };
    int64_t left = area.left;
    for (int i = 0; i < FrozenColumnCount(); ++i)
        left = paintAt(i, left);
    // Scrolled columns start after the whole frozen width: frozen widths 50 and 30 with the area
    // at x 0 put HScroll().first at x 80.
    left = int64_t(area.left) + FrozenColumnsWidth();
    // The column count bounds the loop even when the scroll state's last index lies past it.
    for (int i = HScroll().first; i <= HScroll().last && i < GetColumnCount(); ++i)
        left = paintAt(i, left);
    dc.restore();
}

void CUiSheetCtrl::PaintHeaderCell(QPainter& dc, int column, const Rect& cell)
{
    const SheetColumn* col = Header().At(column);
    // A column's own background only when it is set and differs from the header's.
    if (col && col->bkColour != ui::kNoColor && col->bkColour != Header().bkColour)
        ui::fillRect(dc, cell, col->bkColour);
    draw3dRect(dc, cell, kWhite, kFrameShadow);
    // Cells narrower than kMinTextCell still get their frame but no title.
    if (RectWidth(cell) < kMinTextCell || !col)
        return;
    const ui::ColorRef colour = col->textColour != ui::kNoColor ? col->textColour : Header().textColour;
    dc.setPen(ui::toQColor(colour));
    ui::drawTextWin(dc, Rect{cell.left + kCellMargin, cell.top, cell.right - kCellMargin, cell.bottom}, col->title,
                    SheetTextFormat(col->format));
}

void CUiSheetCtrl::PaintDragOverlay(QPainter& dc)
{
    const SheetDrag& drag = Drag();
    // Only a column drag past the threshold, aimed at an unfrozen column, shows the overlay.
    if (drag.kind != kDragColumn || std::abs(drag.last.x - drag.start.x) <= kDragThreshold ||
        drag.target < FrozenColumnCount())
        return;
    Rect target;
    if (GetColumnRect(drag.target, target))
        ui::fillRect(dc, Rect{target.left, HeaderArea().top, target.left + 2, HeaderArea().bottom}, kDropBar);
    const SheetColumn* col = Header().At(drag.source);
    dc.save();
    // kGhostAlpha 196 gives an opacity of about 0.77.
    dc.setOpacity(kGhostAlpha / 255.0);
    ui::fillRect(dc, drag.rect, kGhostFill);
    dc.setFont(headerFont_);
    dc.setPen(Qt::black);
    ui::drawTextWin(dc,
                    Rect{drag.rect.left + kCellMargin, drag.rect.top, drag.rect.right - kCellMargin, drag.rect.bottom},
                    col ? col->title : QString(), SheetTextFormat(col ? col->format : 0));
    dc.restore();
}

void CUiSheetCtrl::PaintRows(QPainter& dc, const Rect& update)
{
    const Rect area = ClipToColumns(RowsArea());
    if (RectEmpty(area))
        return;
    dc.save();
    dc.setClipRect(ui::toQRect(area));
    dc.setFont(itemFont_);
    SheetPaintRecord record;
    record.dc = &dc;
    record.rowsArea = RowsArea();
    record.update = update;
    // False once the rows reach the bottom of the area.
    auto paintAt = [&](int row, int64_t top) {
        // Returning false ends the calling loop once a row would start at or below the area's
        // bottom.
        if (top >= area.bottom)
            return false;
        // The row band spans the whole area width; PaintRow splits it into cells.
        record.cell = MakeRect(area.left, top, area.right, top + RowHeight(row));
        record.row = row;
        record.column = -1;
        if (meets(record.cell, update))
            PaintRow(record);
        return true;
    };
    int64_t top = area.top;
    for (int i = 0; i < FrozenRowCount() && paintAt(i, top); ++i)
        top += RowHeight(i);
    top = int64_t(area.top) + FrozenRowsHeight();
    // Like the header: scrolled rows start after the full frozen height.
    for (int i = VScroll().first; i <= VScroll().last && i < GetRowCount() && paintAt(i, top); ++i)
        top += RowHeight(i);
    dc.restore();
}

void CUiSheetCtrl::PaintRow(SheetPaintRecord& record)
{
    const CSItem* item = Row(record.row);
    if (!item)
        return;
    const Rect band = record.cell;
    record.highlighted = IsRowHighlighted(record.row);
    record.textColour = GetDefaultTextColor();
    // Highlighted rows take the system highlight colours; other rows get a white band unless the
    // background is already white.
    if (record.highlighted) {
        ui::fillRect(*record.dc, band, ui::sysColor(ui::COLOR_HIGHLIGHT));
        record.textColour = ui::sysColor(ui::COLOR_HIGHLIGHTTEXT);
    } else if (GetBkColor() != kWhite) {
        ui::fillRect(*record.dc, band, kWhite);
    }
    // A row's own text colour replaces even the highlight text colour, and CellTextColour then
    // keeps it for every cell of a highlighted row.
    if (item->textColour != ui::kNoColor)
        record.textColour = item->textColour;

    // False once the cells start beyond the rows area.
    auto paintAt = [&](int column, int64_t left) {
        // Returning false ends the calling loop once a cell would start at or right of the rows
        // area's right edge.
        if (left >= RowsArea().right)
            return false;
        record.cell = MakeRect(left, band.top, left + ColumnWidth(Header().At(column)), band.bottom);
        record.column = column;
        if (meets(record.cell, record.update))
            PaintCell(record);
        return true;
    };
    int64_t left = band.left;
    for (int i = 0; i < FrozenColumnCount() && paintAt(i, left); ++i)
        left += ColumnWidth(Header().At(i));
    left = int64_t(band.left) + FrozenColumnsWidth();
    for (int i = HScroll().first; i <= HScroll().last && i < GetColumnCount() && paintAt(i, left); ++i)
        left += ColumnWidth(Header().At(i));
    // Restored so the record again describes the whole row for the caller.
    record.cell = band;
    record.column = -1;
}

void CUiSheetCtrl::PaintCellBackground(const SheetPaintRecord& record)
{
    const CSItem* item = Row(record.row);
    const tagSSBaseItemGrid* cell = item ? item->Cell(record.column) : nullptr;
    // White cells are skipped because the row painted white under them.
    if (cell && cell->bkColour != ui::kNoColor && cell->bkColour != kWhite)
        ui::fillRect(*record.dc, record.cell, cell->bkColour);
}

ui::ColorRef CUiSheetCtrl::CellTextColour(const SheetPaintRecord& record) const
{
    // Order: highlighted row's colour, then the cell's, the row's, the default; an unhighlighted
    // cell with no colour in a row coloured red comes out red.
    if (record.highlighted)
        return record.textColour;
    const CSItem* item = Row(record.row);
    const tagSSBaseItemGrid* cell = item ? item->Cell(record.column) : nullptr;
    if (cell && cell->textColour != ui::kNoColor)
        return cell->textColour;
    if (item && item->textColour != ui::kNoColor)
        return item->textColour;
    return GetDefaultTextColor();
}

void CUiSheetCtrl::PaintGridLines(const SheetPaintRecord& record)
{
    const std::uint32_t style = GetStyle();
    if (!(style & (kSheetHorzGrid | kSheetVertGrid)))
        return;
    QPainter& dc = *record.dc;
    dc.save();
    dc.setPen(ui::toQColor(GetGridColor()));
    const Rect& r = record.cell;
    if (style & kSheetHorzGrid)
        ui::drawLineWin(dc, r.left, r.bottom - 1, r.right, r.bottom - 1);
    if (style & kSheetVertGrid)
        ui::drawLineWin(dc, r.right - 1, r.top, r.right - 1, r.bottom);
    dc.restore();
}

void CUiSheetCtrl::PaintCell(SheetPaintRecord& record)
{
    PaintCellBackground(record);
    // The text is inset by kCellMargin on both sides: a 100-pixel cell leaves 92 pixels for text.
    if (RectWidth(record.cell) >= kMinTextCell) {
        const SheetColumn* col = Header().At(record.column);
        record.dc->setPen(ui::toQColor(CellTextColour(record)));
        const Rect& r = record.cell;
        ui::drawTextWin(*record.dc, Rect{r.left + kCellMargin, r.top, r.right - kCellMargin, r.bottom},
                        GetItemText(record.row, record.column), SheetTextFormat(col ? col->format : 0));
    }
    PaintGridLines(record);
}

void CUiSheetCtrl::InvertFeedbackRect(QPainter& dc, const Rect& rect)
{
    dc.save();
    // XOR: the feedback is drawn afresh on every paint, over the freshly painted cells.
    dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    ui::fillRect(dc, rect, kFeedbackPattern);
    dc.restore();
}

void CUiSheetCtrl::SetHoverCrossShown(bool shown)
{
    g_hoverCrossShown.store(shown);
}

void CUiSheetCtrl::DrawHoverCross(int x, int y)
{
    // Switched off: a cross-hair left from before is cleared, with one repaint.
    if (!g_hoverCrossShown.load()) {
        if (hoverCross_) {
            hoverCross_.reset();
            hoverText_.reset();
            update();
        }
        return;
    }
    hoverCross_ = Point{x, y};
    // HoverCrossText may give no text, and then only the lines are drawn.
    hoverText_ = HoverCrossText(x, y);
    // The whole widget, because the lines reach both edges.
    update();
}

void CUiSheetCtrl::PaintHoverCross(QPainter& dc)
{
    if (!hoverCross_)
        return;
    const Point at = *hoverCross_;
    dc.save();
    dc.setPen(ui::toQColor(kCrossColour));
    // Lines run from the left and top edges only as far as the pointer.
    ui::drawLineWin(dc, 0, at.y, at.x, at.y);
    ui::drawLineWin(dc, at.x, 0, at.x, at.y);
    if (hoverText_) {
        // Black on white, as text drawn straight onto the window comes out.
        dc.setFont(itemFont_);
        const QSize extent = ui::textExtent(itemFont_, *hoverText_);
        // The text box sits up and to the left of the pointer: with the pointer at (200, 100) it
        // starts at (70, 70).
        const Rect box{at.x + kCrossTextDx, at.y + kCrossTextDy, at.x + kCrossTextDx + extent.width(),
                       at.y + kCrossTextDy + extent.height()};
        ui::fillRect(dc, box, kWhite);
        dc.setPen(Qt::black);
        ui::drawTextWin(dc, box, *hoverText_, ui::DT_NOPREFIX | ui::DT_SINGLELINE | ui::DT_NOCLIP);
    }
    dc.restore();
}

// Input ---------------------------------------------------------------------

void CUiSheetCtrl::resizeEvent(QResizeEvent*)
{
    PlaceOwnBars();
    // The bars follow the new size before the core refreshes its layout.
    Refresh();
}

void CUiSheetCtrl::mousePressEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Shift and Ctrl go with the left button; a right press carries no modifiers, and other
    // buttons are ignored.
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(pointOf(*event), mods & Qt::ShiftModifier, mods & Qt::ControlModifier);
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(pointOf(*event));
}

void CUiSheetCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // The left-button flag and the any-button flag are passed separately.
    OnMouseMove(pointOf(*event), event->buttons() & Qt::LeftButton, event->buttons() != Qt::NoButton);
}

void CUiSheetCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(pointOf(*event));
}

void CUiSheetCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(pointOf(*event));
}

void CUiSheetCtrl::wheelEvent(QWheelEvent* event)
{
    // Only the vertical wheel delta is used; accepting keeps the wheel from reaching the parent.
    OnMouseWheel(event->angleDelta().y());
    event->accept();
}

void CUiSheetCtrl::keyPressEvent(QKeyEvent* event)
{
    // Keys without an action of their own go on to the parent as well
    // (Enter and Escape to a dialog), after the owner has seen them.
    event->setAccepted(OnKeyDown(ui::virtualKey(*event), keyFlags(*event), event->modifiers() & Qt::ControlModifier));
}

void CUiSheetCtrl::leaveEvent(QEvent*)
{
    // Once the pointer leaves, the tip and any cross-hair go, since no further moves arrive to
    // update them.
    HideTip();
    if (hoverCross_) {
        hoverCross_.reset();
        hoverText_.reset();
        update();
    }
}
