// The wall view's geometry: the wall laid out on the canvas, the
// conversions between wall and canvas pixels, the title-bar buttons and
// the window rectangles, and what the view applies to its plan's windows:
// snapping, maximise in cell, full screen and the split. Everything is
// computed in wall pixels, in 64 bits, since plans come from files.
#include "views/wall_geometry.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "context/context.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_manager.h"
#include "model/sig_src.h"
#include "platform/rect_math.h"

namespace {

using enum WallViewCore::DragMode;

// The wall keeps this far from the canvas's left and right edges, and from
// its top and bottom when it is fitted to the height.
constexpr int kWallInset = 20;
// The watch strip's distance from the canvas bottom, and the room its
// header takes before the first slot.
constexpr int kWatchStripOffset = 120;
// Subtracted once from the strip's width before it is shared among the slots, and added to the
// strip's left edge to place the first slot.
constexpr int kWatchHeaderWidth = 100;
// Space between neighbouring watch slots; LayoutWatchSlots takes one gap per slot out of the
// strip's width before dividing the rest.
constexpr int kWatchSlotGap = 10;
// Upper limit on a slot's width. For example, three slots on a strip 1000 wide leave 1000 - 30 -
// 100 = 870, which is 290 each, so each slot is held to 200.
constexpr int kWatchSlotMaxWidth = 200;

// Button geometry in the title bar.
constexpr int kCloseRightInset = 4;
// The maximise-in-cell button's right edge sits 36 pixels in from the window's right. That puts it
// left of the full-screen button at 20 and the close button at 4.
constexpr int kMaxCellRightInset = 36;
constexpr int kMaxRightInset = 20;
// SmallButton spans centre - 5 to centre + 6, so both small buttons are this many pixels high as
// well as wide.
constexpr int kSmallButtonSide = 11;

// value × numerator / denominator in doubles, truncated and saturated.
int64_t Scale(int64_t value, int64_t numerator, int64_t denominator)
{
    // Working in double keeps value × numerator from overflowing 64 bits for sizes read from plan
    // files. For example, Scale(1080, 1600, 1920) = 900.
    return TruncInt32(double(value) * double(numerator) / double(denominator));
}

// Compares with nonzero rather than 1, so a negative odd value (remainder -1 in C++) also counts
// as odd.
bool IsOdd(int64_t v)
{
    return v % 2 != 0;
}

} // namespace

// Only a reference to the core is kept, so the core must outlive this object; every plan, window
// and editing-state access goes through it.
WallGeometry::WallGeometry(WallViewCore& core) : core_(core) {}

// The provider is called again on each ModuleCounts call, so style changes take effect on the next
// layout or snap. An empty provider acts as style -1.
void WallGeometry::SetReferenceLineStyleProvider(std::function<int()> provider)
{
    m_referenceLineStyle = std::move(provider);
}

// Used where at least one module per axis is needed. With no plan, ModuleCounts gives 0 x 0 and
// this gives 1 x 1.
Size WallGeometry::ModuleGrid() const
{
    const Size counts = ModuleCounts();
    return Size{std::max(counts.cx, 1), std::max(counts.cy, 1)};
}

Size WallGeometry::ModuleCounts() const
{
    // Factors (rows, columns) per reference-line style 0 to 5; any other
    // style, or none, gives 2 x 2.
    static constexpr std::array<Size, 6> kFactors{Size{1, 1}, Size{2, 2}, Size{4, 2},
                                                  Size{3, 3}, Size{4, 3}, Size{4, 4}};
    // A missing provider gives -1, which falls outside the table and takes the 2 x 2 default.
    const int style = m_referenceLineStyle ? m_referenceLineStyle() : -1;
    const Size factor = style >= 0 && style < int(kFactors.size()) ? kFactors[size_t(style)] : Size{2, 2};
    // With no plan, rows and columns are 0, so the counts are 0 whatever the style.
    const int32_t rows = core_.m_pPlan ? core_.m_pPlan->GetRows() : 0;
    const int32_t cols = core_.m_pPlan ? core_.m_pPlan->GetCols() : 0;
    // factor.cx multiplies the column count and factor.cy the row count, in 64 bits before
    // clamping. For example, style 2 on 3 rows by 5 columns gives 20 x 6 modules.
    return Size{ClampInt32(int64_t(cols) * factor.cx), ClampInt32(int64_t(rows) * factor.cy)};
}

// ---- Layout ----------------------------------------------------------------

void WallGeometry::SetCanvasScaleValue(int scale)
{
    // Out-of-range scales are pulled to the nearest limit rather than rejected. Callers must call
    // RecalcLayout for the new scale to reach the canvas.
    m_nCanvasScale = std::clamp(scale, wallview::kMinCanvasScale, wallview::kMaxCanvasScale);
}

void WallGeometry::RecalcLayout()
{
    // The canvas is the client size times the scale. A negative client size counts as 0, which
    // gives an empty canvas.
    const int64_t scale = m_nCanvasScale;
    m_rcCanvas =
        MakeRect(0, 0, std::max<int64_t>(m_szClient.cx, 0) * scale, std::max<int64_t>(m_szClient.cy, 0) * scale);
    const Rect& canvas = m_rcCanvas;

    // Reset first, so a plan that loses its watch windows, or is not a sized grid, leaves no strip
    // and the wall keeps the canvas down to its bottom.
    m_rcWatchStrip = Rect{};
    int64_t wallBottom = canvas.bottom;
    if (core_.m_pPlan && core_.m_pPlan->GetType() == kPlanSizedGrid && !core_.m_pPlan->GetWatchWindows().empty()) {
        // The strip runs from 120 above the canvas bottom to one title height above it, inset 20
        // on both sides like the wall.
        m_rcWatchStrip = MakeRect(int64_t(canvas.left) + kWallInset, int64_t(canvas.bottom) - kWatchStripOffset,
                                  int64_t(canvas.right) - kWallInset, int64_t(canvas.bottom) - m_nTitleHeight);
        // The wall area then stops one title height above the strip.
        wallBottom = int64_t(m_rcWatchStrip.top) - m_nTitleHeight;
    }
    // The first guess fills the inset width down to wallBottom. It stays that way when the plan
    // has no pixel size.
    m_rcWallArea =
        MakeRect(int64_t(canvas.left) + kWallInset, canvas.top, int64_t(canvas.right) - kWallInset, wallBottom);
    // Without a usable pixel size, the view rectangle is the whole area; otherwise it is replaced
    // below by the margin-inset wall.
    m_rcWallView = m_rcWallArea;

    const Size pixels = core_.m_pPlan ? core_.m_pPlan->GetPixelSize() : Size{};
    const int64_t areaWidth = RectWidth(m_rcWallArea);
    if (pixels.cx > 0 && pixels.cy > 0 && areaWidth > 0) {
        // This is the height the wall needs at the area's full width. For example, a 3840 x 2160
        // wall on an area 1000 wide needs 562.
        const int64_t height = Scale(pixels.cy, areaWidth, pixels.cx);
        const int64_t room = wallBottom - canvas.top - height;
        // Fitting to the width is kept only while at least kWallInset is left vertically; the wall
        // is then centred between canvas top and wallBottom.
        if (room >= kWallInset) {
            const int64_t top = canvas.top + room / 2;
            m_rcWallArea = MakeRect(m_rcWallArea.left, top, m_rcWallArea.right, top + height);
        } else {
            // Otherwise the wall is fitted to the height, inset 20 top and bottom, and centred
            // across the canvas. For example, canvas 1040 wide, wallBottom 400: top 20, bottom
            // 380, width 360 × 3840 / 2160 = 640, left (1040 - 640) / 2 = 200.
            const int64_t top = int64_t(canvas.top) + kWallInset;
            const int64_t bottom = wallBottom - kWallInset;
            // When the area has no height left, the width is 0 and the wall area is empty. The
            // conversions below then return empty results.
            const int64_t width = bottom > top ? Scale(bottom - top, pixels.cx, pixels.cy) : 0;
            const int64_t left = canvas.left + (RectWidth(canvas) - width) / 2;
            m_rcWallArea = MakeRect(left, top, left + width, bottom);
        }
        // The view rectangle is the plan's pixel area less its margins, converted with the wall
        // area just fitted.
        const Rect margin = core_.m_pPlan->GetMargin();
        m_rcWallView = WallToViewRect(
            MakeRect(margin.left, margin.top, int64_t(pixels.cx) - margin.right, int64_t(pixels.cy) - margin.bottom));
    }
    // Window view rectangles are cached values computed from m_rcWallArea. They must be rebuilt
    // after it changes, and before the redraw.
    LayoutWindowRects();
    LayoutWatchSlots();
    core_.InvalidateView();
}

void WallGeometry::LayoutWatchSlots()
{
    // Cleared first, so plans that are not sized grids, or have no watch windows, end with no
    // slots.
    m_vecWatchSlotRects.clear();
    if (!core_.m_pPlan || core_.m_pPlan->GetType() != kPlanSizedGrid)
        return;
    const int64_t n = int64_t(core_.m_pPlan->GetWatchWindows().size());
    if (n <= 0)
        return;
    const Rect& strip = m_rcWatchStrip;
    // In unsigned arithmetic a strip too narrow for the gaps gives the
    // widest slot.
    const int64_t room = RectWidth(strip) - kWatchSlotGap * n - kWatchHeaderWidth;
    // A negative room gives the widest slot, so slots can run past the strip. Otherwise the room
    // is shared equally up to 200 each, e.g. 870 / 3 = 290, held to 200.
    const int64_t width = room < 0 ? kWatchSlotMaxWidth : std::min<int64_t>(room / n, kWatchSlotMaxWidth);
    for (int64_t i = 0; i < n; ++i) {
        // Slot i starts after the header and i slot-plus-gap steps. With width 200: 100, 310, 520
        // from the strip's left.
        const int64_t left = strip.left + kWatchHeaderWidth + i * (width + kWatchSlotGap);
        // Each slot takes the strip's full height.
        m_vecWatchSlotRects.push_back(MakeRect(left, strip.top, left + width, strip.bottom));
    }
}

void WallGeometry::LayoutWindowRects()
{
    if (!core_.m_pPlan)
        return;
    // Each window's cached view rectangle is recomputed from its wall rectangle. Full-screen
    // windows are covered too, but GetWindowViewRect does not return this rectangle for them.
    for (const auto& window : core_.m_pPlan->GetWindows())
        window->rectView = WallToViewRect(window->rect);
}

Point WallGeometry::DeviceToCanvasPoint(Point pt) const
{
    // Viewport to canvas is a shift by the view origin, done in 64 bits and clamped so extreme
    // points saturate instead of wrapping.
    return Point{ClampInt32(int64_t(pt.x) - m_ptViewOrg.x), ClampInt32(int64_t(pt.y) - m_ptViewOrg.y)};
}

Point WallGeometry::CanvasToDevicePoint(Point pt) const
{
    return Point{ClampInt32(int64_t(pt.x) + m_ptViewOrg.x), ClampInt32(int64_t(pt.y) + m_ptViewOrg.y)};
}

Rect WallGeometry::CanvasToDeviceRect(int l, int t, int r, int b) const
{
    // Same shift as CanvasToDevicePoint applied to a whole rectangle, built from its four edges.
    return OffsetRect(Rect{l, t, r, b}, m_ptViewOrg.x, m_ptViewOrg.y);
}

// ---- Conversions -----------------------------------------------------------

Rect WallGeometry::WallToViewRect(const Rect& rc) const
{
    // With no plan, a zero-sized wall or an empty wall area, there is no mapping and the result is
    // an empty rectangle.
    const Size wall = core_.m_pPlan ? core_.m_pPlan->GetPixelSize() : Size{};
    const Rect& a = m_rcWallArea;
    if (wall.cx <= 0 || wall.cy <= 0 || RectEmpty(a))
        return Rect{};
    // Position is scaled by area/wall. For example, wall 3840 wide, area 1000 wide starting at 20:
    // rc.left 1920 maps to 20 + 500 = 520.
    const int64_t left = a.left + Scale(rc.left, RectWidth(a), wall.cx);
    const int64_t top = a.top + Scale(rc.top, RectHeight(a), wall.cy);
    // Width and height are scaled on their own rather than by converting the right and bottom
    // edges. Two windows of equal size therefore get equal view sizes.
    return MakeRect(left, top, left + Scale(RectWidth(rc), RectWidth(a), wall.cx),
                    top + Scale(RectHeight(rc), RectHeight(a), wall.cy));
}

Point WallGeometry::WallToViewPoint(Point pt) const
{
    // Same guards as WallToViewRect; the origin is returned when there is no mapping.
    const Size wall = core_.m_pPlan ? core_.m_pPlan->GetPixelSize() : Size{};
    const Rect& a = m_rcWallArea;
    if (wall.cx <= 0 || wall.cy <= 0 || RectEmpty(a))
        return Point{};
    return Point{ClampInt32(a.left + Scale(pt.x, RectWidth(a), wall.cx)),
                 ClampInt32(a.top + Scale(pt.y, RectHeight(a), wall.cy))};
}

Rect WallGeometry::ViewToWallRect(const Rect& rc) const
{
    const Size wall = core_.m_pPlan ? core_.m_pPlan->GetPixelSize() : Size{};
    const Rect& a = m_rcWallArea;
    if (wall.cx <= 0 || wall.cy <= 0 || RectEmpty(a))
        return Rect{};
    // The inverse of WallToViewRect: the offset from the area's corner is scaled by wall/area.
    // Continuing the example, 520 - 20 = 500, and 500 × 3840 / 1000 = 1920.
    const int64_t left = Scale(int64_t(rc.left) - a.left, wall.cx, RectWidth(a));
    const int64_t top = Scale(int64_t(rc.top) - a.top, wall.cy, RectHeight(a));
    return MakeRect(left, top, left + Scale(RectWidth(rc), wall.cx, RectWidth(a)),
                    top + Scale(RectHeight(rc), wall.cy, RectHeight(a)));
}

Point WallGeometry::ViewToWallPoint(Point pt) const
{
    const Size wall = core_.m_pPlan ? core_.m_pPlan->GetPixelSize() : Size{};
    const Rect& a = m_rcWallArea;
    if (wall.cx <= 0 || wall.cy <= 0 || RectEmpty(a))
        return Point{};
    // Points outside the wall area give negative or overlarge wall coordinates. The snap code
    // rejects those through p.x < 0 and UniformIndex.
    return Point{ClampInt32(Scale(int64_t(pt.x) - a.left, wall.cx, RectWidth(a))),
                 ClampInt32(Scale(int64_t(pt.y) - a.top, wall.cy, RectHeight(a)))};
}

Rect WallGeometry::ViewToWallForResize(DragMode mode, const Rect& rc, const Rect& rcOldWall) const
{
    // The whole dragged view rectangle is converted, but only the edges the drag mode moves are
    // copied from it.
    const Rect moved = ViewToWallRect(rc);
    // Edges not being dragged keep their exact old wall values, so rounding through the view
    // cannot shift them.
    Rect out = rcOldWall;
    if (mode == kDragTop || mode == kDragTopLeft || mode == kDragTopRight)
        out.top = moved.top;
    if (mode == kDragBottom || mode == kDragBottomLeft || mode == kDragBottomRight)
        out.bottom = moved.bottom;
    if (mode == kDragLeft || mode == kDragTopLeft || mode == kDragBottomLeft)
        out.left = moved.left;
    if (mode == kDragRight || mode == kDragTopRight || mode == kDragBottomRight)
        out.right = moved.right;
    return out;
}

// ---- Title-bar buttons -----------------------------------------------------

void WallGeometry::SetImageSizes(Size close, Size maxCell, Size maxScreen, Size lock)
{
    // A zero dimension marks an image as not loaded. Its button rectangle is then empty, so it can
    // never be hit or drawn.
    m_szCloseImage = close;
    m_szMaxCellImage = maxCell;
    m_szMaxScreenImage = maxScreen;
    m_szLockImage = lock;
}

namespace {

bool Loaded(const Size& image)
{
    // Both dimensions must be positive.
    return image.cx > 0 && image.cy > 0;
}

// The title bar's vertical centre.
int64_t TitleCentre(const Rect& rc, int titleHeight)
{
    // Equal to top + titleHeight / 2, computed in 64 bits. For example, top 100 with title 24
    // gives 112.
    return (int64_t(rc.top) + rc.top + titleHeight) / 2;
}

// An 11 x 11 button whose right edge is `inset` left of the title's right.
Rect SmallButton(const Rect& rc, int titleHeight, int inset)
{
    // For example, window right 500, inset 20 and centre 112 give the rectangle 469..480 by
    // 107..118.
    const int64_t right = int64_t(rc.right) - inset;
    const int64_t centre = TitleCentre(rc, titleHeight);
    return MakeRect(right - kSmallButtonSide, centre - 5, right, centre + 6);
}

} // namespace

Rect WallGeometry::GetCloseButtonRect(const Rect& rcWindow) const
{
    // An empty window rectangle, or a missing image, gives no button.
    if (RectEmpty(rcWindow) || !Loaded(m_szCloseImage))
        return Rect{};
    const int64_t right = int64_t(rcWindow.right) - kCloseRightInset;
    const int64_t top = TitleCentre(rcWindow, m_nTitleHeight) - m_szCloseImage.cy / 2;
    // The button is half the image's width and the image's full height, with its right edge 4 in
    // from the window. For example, a 32 x 16 image, right 500, centre 112 gives 480..496 by
    // 104..120.
    return MakeRect(right - m_szCloseImage.cx / 2, top, right, top + m_szCloseImage.cy);
}

Rect WallGeometry::GetCloseButtonRect(const WindowPtr& window)
{
    // Goes through GetWindowViewRect, so a full-screen window's buttons sit on the wall area's
    // title line. The call may also fill the window's cached view rectangle.
    return GetCloseButtonRect(GetWindowViewRect(window));
}

Rect WallGeometry::GetMaxCellButtonRect(const Rect& rcWindow) const
{
    if (RectEmpty(rcWindow) || !Loaded(m_szMaxCellImage))
        return Rect{};
    // Placed 36 in from the right, which puts it left of the full-screen button.
    return SmallButton(rcWindow, m_nTitleHeight, kMaxCellRightInset);
}

Rect WallGeometry::GetMaxCellButtonRect(const WindowPtr& window)
{
    return GetMaxCellButtonRect(GetWindowViewRect(window));
}

Rect WallGeometry::GetMaxButtonRect(const Rect& rcWindow) const
{
    if (RectEmpty(rcWindow) || !Loaded(m_szMaxScreenImage))
        return Rect{};
    // Placed 20 in from the right, between the maximise-in-cell button and the close button.
    return SmallButton(rcWindow, m_nTitleHeight, kMaxRightInset);
}

Rect WallGeometry::GetMaxButtonRect(const WindowPtr& window)
{
    return GetMaxButtonRect(GetWindowViewRect(window));
}

// ---- Window rectangles -----------------------------------------------------

Rect WallGeometry::GetWindowViewRect(const WindowPtr& window)
{
    // A null window gives an empty rectangle.
    if (!window)
        return Rect{};
    // An empty view rectangle is filled lazily from the wall rectangle; that is why this method is
    // not const.
    if (RectEmpty(window->rectView))
        window->rectView = WallToViewRect(window->rect);
    // A full-screen window is drawn over the whole wall area, while its own rectView still holds
    // the place it returns to.
    return window->fullscreen ? m_rcWallArea : window->rectView;
}

Rect WallGeometry::GetWindowWallRect(const WindowPtr& window)
{
    if (!window)
        return Rect{};
    // A window known only by its view rectangle gets its wall rectangle from it. The result is
    // then evened, which can also update rectView.
    if (RectEmpty(window->rect)) {
        window->rect = ViewToWallRect(window->rectView);
        UpdateWindowGeometry(window);
    }
    if (window->fullscreen)
        return core_.m_pPlan ? core_.m_pPlan->GetPixelRect() : Rect{};
    return window->rect;
}

void WallGeometry::UpdateWindowGeometry(const WindowPtr& window)
{
    if (!window)
        return;
    // Logo windows keep their top-left corner and are forced to the fixed logo size, without
    // evening.
    if (window->sigsrc == kLogoSigSrc) {
        const Rect& r = window->rect;
        window->rect =
            MakeRect(r.left, r.top, int64_t(r.left) + wallview::kLogoWidth, int64_t(r.top) + wallview::kLogoHeight);
        window->rectView = WallToViewRect(window->rect);
        return;
    }
    // The kept rectangle, also of a full-screen window: the area such a
    // window covers must not replace the one it returns to.
    const Rect old = window->rect;
    Rect r = old;
    // Left edges above 0 are moved down to even values. For example, {101, 0, 401, 100} becomes
    // left 100, with the width 301 now odd.
    if (r.left > 0 && IsOdd(r.left))
        r.left -= 1;
    // An odd width is trimmed on the right. Continuing, the right edge goes to 400, giving {100,
    // 0, 400, 100}, still 300 wide.
    if (RectWidth(r) > 0 && IsOdd(RectWidth(r)))
        r.right -= 1;
    // When nothing changed, nothing else is touched, including rectView.
    if (r == old)
        return;
    window->rect = r;
    // The source crop is checked only when the size changed. A pure shift, as in the example,
    // skips it.
    if (core_.m_pPlan && (RectWidth(r) != RectWidth(old) || RectHeight(r) != RectHeight(old)))
        core_.m_pPlan->CheckWindowSourceCrop(window);
    window->rectView = WallToViewRect(r);
}

void WallGeometry::UpdateAllWindowGeometry()
{
    if (!core_.m_pPlan)
        return;
    // Applies the same evening to every window; a plan with no windows does nothing.
    for (const auto& window : core_.m_pPlan->GetWindows())
        UpdateWindowGeometry(window);
}

namespace {

// How close to a cell edge a snap starts, in wall pixels; on a type-1
// plan a hundredth of the wall area's width, within these limits.
constexpr int64_t kSnapBand = 30;
constexpr int64_t kMinUniformSnapBand = 5;
constexpr int64_t kMaxUniformSnapBand = 30;
// Crop ratios are kept in 1/10000.
constexpr int64_t kRatioUnit = 10000;
// Module counts above this come from damaged files (no wall has more
// screens a side, times the largest reference-line factor) and add no
// uniform boundaries.
constexpr int64_t kMaxModules = int64_t(kMaxPlanGridSide) * 4;

// SnapToCell answers with the edge hit codes of the wall view (kHitTop ...
// kHitBottomRight), or kHitNone.

using Direction = WallViewCore::Direction;
using enum WallViewCore::Direction;

// A sub-division count of 0 or less means the screen is not divided.
int64_t Parts(int32_t count)
{
    // For example, 0 or -3 gives 1, and 2 gives 2.
    return std::max<int64_t>(count, 1);
}

// The index of the cell of `count` cells of `size` from 0 that holds v.
std::optional<int64_t> UniformIndex(int64_t v, int64_t size, int64_t count)
{
    // Negative values, a non-positive size and values past the last cell all give no index. For
    // example, size 1920 and count 2: v = 2000 gives 1, while v = 3840 gives nothing.
    if (v < 0 || size <= 0 || count <= 0 || v / size >= count)
        return std::nullopt;
    return v / size;
}

// The edge code for a point p of cell C moving in `dir`, with a band of
// `band` pixels along each edge; 0 near the middle or moving elsewhere.
WallHit EdgeCode(Direction dir, Point p, const Rect& c, int64_t band)
{
    // The cell shrunk by the band on every side; a point inside it is too far from any edge to
    // snap.
    const int64_t innerLeft = c.left + band;
    const int64_t innerTop = c.top + band;
    const int64_t innerRight = c.right - band;
    const int64_t innerBottom = c.bottom - band;
    const int64_t x = p.x;
    const int64_t y = p.y;
    if (x >= innerLeft && x < innerRight && y >= innerTop && y < innerBottom)
        return kHitNone;
    // Band tests are inclusive on both ends. A point on an inner line but within the inner
    // rectangle has already returned kHitNone above.
    const bool leftBand = c.left <= x && x <= innerLeft;
    const bool rightBand = innerRight <= x && x <= c.right;
    const bool midX = innerLeft < x && x < innerRight;
    const auto any = [dir](std::initializer_list<Direction> dirs) {
        return std::find(dirs.begin(), dirs.end(), dir) != dirs.end();
    };
    // In the top band, a corner code needs the exact diagonal direction. For example, with cell
    // {0, 0, 1920, 1080}, band 30 and point (10, 10): moving up-left gives kHitTopLeft, while
    // moving straight up gives kHitNone, since midX is false there.
    if (c.top <= y && y <= innerTop) {
        if (leftBand && dir == kDirUpLeft)
            return kHitTopLeft;
        if (rightBand && dir == kDirUpRight)
            return kHitTopRight;
        if (midX && any({kDirUp, kDirUpLeft, kDirUpRight}))
            return kHitTop;
    }
    if (innerBottom <= y && y <= c.bottom) {
        if (leftBand && dir == kDirDownLeft)
            return kHitBottomLeft;
        if (rightBand && dir == kDirDownRight)
            return kHitBottomRight;
        if (midX && any({kDirDown, kDirDownLeft, kDirDownRight}))
            return kHitBottom;
    }
    // Side codes come only from rows strictly between the top and bottom bands, so a corner point
    // never gives kHitLeft or kHitRight.
    if (innerTop < y && y < innerBottom) {
        if (leftBand && any({kDirLeft, kDirUpLeft, kDirDownLeft}))
            return kHitLeft;
        if (rightBand && any({kDirRight, kDirDownRight, kDirUpRight}))
            return kHitRight;
    }
    return kHitNone;
}

// The edges a snap code puts onto the cell.
struct SnapEdges {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
};

// Each code sets at most one horizontal edge and at most one vertical edge. kHitNone and non-edge
// codes give nothing, and the snap methods then leave the window as it is.
std::optional<SnapEdges> EdgesOf(WallHit code)
{
    switch (code) {
    case kHitTop: return SnapEdges{false, true, false, false};
    case kHitBottom: return SnapEdges{false, false, false, true};
    case kHitLeft: return SnapEdges{true, false, false, false};
    case kHitRight: return SnapEdges{false, false, true, false};
    case kHitTopLeft: return SnapEdges{true, true, false, false};
    case kHitBottomLeft: return SnapEdges{true, false, false, true};
    case kHitTopRight: return SnapEdges{false, true, true, false};
    case kHitBottomRight: return SnapEdges{false, false, true, true};
    default: return std::nullopt;
    }
}

struct Span {
    int64_t begin = 0;
    int64_t end = 0;
};

// Along one axis: screens of `size` from 0, `count` of them, each divided
// into `parts` sub-cells of size / parts (the remainder belongs to none).
// The span from the first to the last sub-cell that overlaps [lo, hi);
// touching is not overlapping.
std::optional<Span> SubCellSpan(int64_t size, int64_t count, int64_t parts, int64_t lo, int64_t hi)
{
    // The size of one sub-cell. A screen narrower than its part count gives 0, and then nothing.
    const int64_t sub = size > 0 ? size / parts : 0;
    if (sub <= 0 || count <= 0 || lo >= hi || hi <= 0 || lo >= size * count)
        return std::nullopt;
    // The part of each screen that sub-cells cover; the remainder past it is skipped.
    const int64_t divided = sub * parts;
    // The sub-cells of screen c that [lo, hi) overlaps, as a span.
    const auto inScreen = [&](int64_t c) -> std::optional<Span> {
        const int64_t origin = c * size;
        const int64_t from = std::max<int64_t>(lo - origin, 0);
        // The range is clipped to screen c's divided part, then the ends are rounded out to
        // sub-cell lines. For example, size 1920 with 2 parts (sub 960) and range [500, 2100):
        // screen 0 gives {0, 1920} and screen 1 gives {1920, 2880}.
        const int64_t to = std::min(hi - origin, divided);
        if (from >= to)
            return std::nullopt;
        return Span{origin + from / sub * sub, origin + ((to - 1) / sub + 1) * sub};
    };
    // The first and last screens the range can touch, the last capped at count - 1. In the example
    // these are 0 and 1, so the result is {0, 2880}.
    const int64_t first = std::max<int64_t>(lo, 0) / size;
    const int64_t last = std::min((hi - 1) / size, count - 1);
    std::optional<Span> head;
    std::optional<Span> tail;
    // Only a screen whose overlap lies in its undivided remainder has no
    // sub-cell, so each walk stops after a step or two.
    for (int64_t c = first; c <= last && !head; ++c)
        head = inScreen(c);
    for (int64_t c = last; c >= first && !tail; --c)
        tail = inScreen(c);
    if (!head || !tail)
        return std::nullopt;
    return Span{head->begin, tail->end};
}

// The span from the first to the last cell between consecutive sorted
// boundaries that overlaps [lo, hi).
std::optional<Span> BoundarySpan(const std::vector<int>& bounds, int64_t lo, int64_t hi)
{
    std::optional<Span> span;
    // Strict comparisons mean a cell that only touches the range is left out. The first
    // overlapping cell fixes the begin, and each later one moves the end. For example, bounds {0,
    // 960, 1920, 2880, 3840} with [500, 2100) give {0, 2880}.
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const int64_t begin = bounds[i];
        const int64_t end = bounds[i + 1];
        if (lo < hi && begin < hi && end > lo)
            span = Span{span ? span->begin : begin, end};
    }
    return span;
}

// k × (total / modules) for k = 0 to modules, then the running sums of
// `sizes`, sorted and distinct.
std::vector<int> AxisBoundaries(int64_t total, int64_t modules, const std::vector<int32_t>& sizes)
{
    std::vector<int64_t> values;
    // Counts of 0 or less, or above kMaxModules, add only the size boundaries.
    if (modules > 0 && modules <= kMaxModules) {
        // The step is truncated, so the last module line can fall short of the total. For example,
        // 1000 / 3 gives 0, 333, 666, 999.
        const int64_t step = total / modules;
        for (int64_t k = 0; k <= modules; ++k)
            values.push_back(k * step);
    }
    int64_t sum = 0;
    // Sums of the row heights or column widths follow. For example, total 3840, 4 modules and
    // sizes {1000, 2840} give {0, 960, 1000, 1920, 2880, 3840} once sorted and merged.
    for (int32_t s : sizes) {
        sum += s;
        values.push_back(sum);
    }
    std::vector<int> bounds;
    bounds.reserve(values.size());
    for (int64_t v : values)
        bounds.push_back(ClampInt32(v));
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

bool IsLocked(const CQelWindow& window)
{
    // Status 1 marks a locked window; full screen and both maximise paths leave such windows
    // alone.
    return window.status == 1;
}

} // namespace

WallViewCore::Direction WallGeometry::MoveDirection(int x1, int y1, int x2, int y2)
{
    // A smaller y counts as up. For example, (10, 10) to (5, 20) gives kDirDownLeft, and no
    // movement gives kDirNone.
    const bool up = y2 < y1;
    const bool down = y2 > y1;
    if (x2 < x1)
        return up ? kDirUpLeft : down ? kDirDownLeft : kDirLeft;
    if (x2 > x1)
        return up ? kDirUpRight : down ? kDirDownRight : kDirRight;
    return up ? kDirUp : down ? kDirDown : kDirNone;
}

Point WallGeometry::GetAnchorPoint(Direction dir, const WindowPtr& window)
{
    // (-1, -1) is returned for a null window or an unknown direction. SnapToCell rejects it
    // through p.x < 0.
    if (!window)
        return Point{-1, -1};
    const Rect& r = window->rect;
    // Edge midpoints are summed in 64 bits so two large edges cannot overflow before halving.
    const int32_t midX = ClampInt32((int64_t(r.left) + r.right) / 2);
    const int32_t midY = ClampInt32((int64_t(r.top) + r.bottom) / 2);
    switch (dir) {
    case kDirUp: return Point{midX, r.top};
    case kDirDown: return Point{midX, r.bottom};
    case kDirLeft: return Point{r.left, midY};
    case kDirRight: return Point{r.right, midY};
    case kDirUpLeft: return Point{r.left, r.top};
    case kDirDownLeft: return Point{r.left, r.bottom};
    case kDirDownRight: return Point{r.right, r.bottom};
    case kDirUpRight: return Point{r.right, r.top};
    default: return Point{-1, -1};
    }
}

// Snapping keeps to the plan's area inside its margins.
Rect WallGeometry::SnapArea() const
{
    // Both callers check m_pPlan before calling this.
    const Size size = core_.m_pPlan->GetPixelSize();
    const Rect margin = core_.m_pPlan->GetMargin();
    return MakeRect(margin.left, margin.top, int64_t(size.cx) - margin.right, int64_t(size.cy) - margin.bottom);
}

WallHit WallGeometry::SnapToCell(Direction dir, Point p, Rect& cell) const
{
    // Sized-grid plans snap to module cells instead of screen sub-cells.
    if (core_.m_pPlan && core_.m_pPlan->GetType() == kPlanSizedGrid)
        return SnapToUniformGrid(dir, p, cell);
    cell = Rect{};
    if (!core_.m_pPlan || p.x < 0 || RectEmpty(m_rcWallArea))
        return kHitNone;
    // The screen holding p comes from the plan's per-screen resolution, then the sub-cell holding
    // it within that screen.
    const ResolutionTriple screen = core_.m_pPlan->GetResolution();
    const auto row = UniformIndex(p.y, screen.height, core_.m_pPlan->GetRows());
    const auto col = UniformIndex(p.x, screen.width, core_.m_pPlan->GetCols());
    if (!row || !col)
        return kHitNone;
    const int64_t left = *col * screen.width;
    const int64_t top = *row * screen.height;
    const int64_t subW = screen.width / Parts(core_.m_pPlan->GetCellCols());
    const int64_t subH = screen.height / Parts(core_.m_pPlan->GetCellRows());
    const auto i = UniformIndex(p.y - top, subH, Parts(core_.m_pPlan->GetCellRows()));
    const auto j = UniformIndex(p.x - left, subW, Parts(core_.m_pPlan->GetCellCols()));
    if (!i || !j)
        return kHitNone;
    const int64_t subLeft = left + *j * subW;
    const int64_t subTop = top + *i * subH;
    // The sub-cell is clipped to the margins, and p must still be inside it. For example, 1920 x
    // 1080 screens split 2 x 2 and p (970, 300) moving left: c = {960, 0, 1920, 540} and kHitLeft.
    const Rect c = IntersectRect(MakeRect(subLeft, subTop, subLeft + subW, subTop + subH), SnapArea());
    if (!PtInRect(c, p.x, p.y))
        return kHitNone;
    const WallHit code = EdgeCode(dir, p, c, kSnapBand);
    // cell is set only for a real code, so callers test RectEmpty on it as well as the code.
    if (code != kHitNone)
        cell = c;
    return code;
}

WallHit WallGeometry::SnapToUniformGrid(Direction dir, Point p, Rect& cell) const
{
    cell = Rect{};
    if (!core_.m_pPlan || p.x < 0 || RectEmpty(m_rcWallArea))
        return kHitNone;
    const Size modules = ModuleCounts();
    if (modules.cx <= 0 || modules.cy <= 0)
        return kHitNone;
    const Size size = core_.m_pPlan->GetPixelSize();
    // Cells are the wall's pixel size divided by the module counts. The remainder at the right and
    // bottom belongs to no cell.
    const int64_t cellW = size.cx / modules.cx;
    const int64_t cellH = size.cy / modules.cy;
    const auto row = UniformIndex(p.y, cellH, modules.cy);
    const auto col = UniformIndex(p.x, cellW, modules.cx);
    if (!row || !col)
        return kHitNone;
    const int64_t left = *col * cellW;
    const int64_t top = *row * cellH;
    const Rect c = IntersectRect(MakeRect(left, top, left + cellW, top + cellH), SnapArea());
    if (!PtInRect(c, p.x, p.y))
        return kHitNone;
    // The band is 1/100 of the wall area's width, clamped to 5..30. For example, an area 1000 wide
    // gives 10, one 300 wide gives 5 and one 4000 wide gives 30.
    const int64_t band = std::clamp(RectWidth(m_rcWallArea) / 100, kMinUniformSnapBand, kMaxUniformSnapBand);
    const WallHit code = EdgeCode(dir, p, c, band);
    if (code != kHitNone)
        cell = c;
    return code;
}

void WallGeometry::SnapMovedWindow()
{
    const auto edges = EdgesOf(core_.editing().m_nSnapCode);
    // Needs an active window, a code with edges and a snap cell. Otherwise the window stays where
    // the drag left it.
    if (!core_.m_pActiveWnd || !edges || RectEmpty(core_.editing().m_rcSnap))
        return;
    const Rect r = core_.m_pActiveWnd->rect;
    const Rect& s = core_.editing().m_rcSnap;
    int64_t left = r.left;
    int64_t top = r.top;
    if (edges->left)
        left = s.left;
    // The window keeps its size and is shifted so its flagged edges lie on the cell's. For
    // example, 500 x 300 at {100, 50} with kHitBottomRight in {0, 0, 960, 540} goes to {460, 240,
    // 960, 540}.
    if (edges->right)
        left = s.right - RectWidth(r);
    if (edges->top)
        top = s.top;
    if (edges->bottom)
        top = s.bottom - RectHeight(r);
    core_.m_pActiveWnd->rect = MakeRect(left, top, left + RectWidth(r), top + RectHeight(r));
    core_.m_pActiveWnd->rectView = WallToViewRect(core_.m_pActiveWnd->rect);
}

void WallGeometry::SnapResizedWindow()
{
    const auto edges = EdgesOf(core_.editing().m_nSnapCode);
    const Rect& snap = core_.editing().m_rcSnap;
    if (!core_.m_pActiveWnd || !edges || RectEmpty(snap))
        return;
    // Unlike a move, only the flagged edges are set to the cell's, so the window changes size in
    // place.
    Rect& r = core_.m_pActiveWnd->rect;
    if (edges->left)
        r.left = snap.left;
    if (edges->top)
        r.top = snap.top;
    if (edges->right)
        r.right = snap.right;
    if (edges->bottom)
        r.bottom = snap.bottom;
    core_.m_pActiveWnd->rectView = WallToViewRect(r);
}

void WallGeometry::SetWindowFullScreen(bool on, const WindowPtr& window)
{
    // Null, locked or already-matching windows return at once, without a redraw.
    if (!window || IsLocked(*window) || window->fullscreen == on)
        return;
    const auto processor = core_.ViewProcessor();
    if (!processor)
        return;
    // On a one-scaler model, at most one window is full screen. Every flag is cleared, even when
    // turning it off, before this window's flag is set.
    if (ModelRowOf(processor->GetKind()).oneScaler && core_.m_pPlan) {
        for (const auto& w : core_.m_pPlan->GetWindows())
            w->fullscreen = false;
        window->fullscreen = on;
        // Renumbers the layers too.
        core_.m_pPlan->MoveWindowLayer(window, kLayerBottom);
        // Every window is evened after the layer move renumbers them.
        UpdateAllWindowGeometry();
    } else {
        window->fullscreen = on;
        UpdateWindowGeometry(window);
    }
    core_.InvalidateView();
}

void WallGeometry::MaximizeInCell()
{
    // Sized-grid plans fill module and size boundaries instead.
    if (core_.m_pPlan && core_.m_pPlan->GetType() == kPlanSizedGrid) {
        MaximizeInGridCell();
        return;
    }
    const WindowPtr window = core_.m_pActiveWnd;
    if (!core_.m_pPlan || !window || IsLocked(*window))
        return;
    const Rect r = GetWindowWallRect(window);
    const ResolutionTriple screen = core_.m_pPlan->GetResolution();
    const int64_t rows = core_.m_pPlan->GetRows();
    const int64_t cols = core_.m_pPlan->GetCols();
    // Spans of the screen sub-cells the window's wall rectangle meets. For example, [500, 2100) on
    // 1920-wide screens split in 2 becomes 0..2880.
    const auto x = SubCellSpan(screen.width, cols, Parts(core_.m_pPlan->GetCellCols()), r.left, r.right);
    const auto y = SubCellSpan(screen.height, rows, Parts(core_.m_pPlan->GetCellRows()), r.top, r.bottom);
    if (!x || !y)
        return;
    // The wall size passed is the screen size times the screen count, so covering every screen
    // turns full screen.
    FillCells(window, MakeRect(x->begin, y->begin, x->end, y->end),
              Size{ClampInt32(screen.width * cols), ClampInt32(screen.height * rows)});
}

void WallGeometry::MaximizeInGridCell()
{
    const WindowPtr window = core_.m_pActiveWnd;
    if (!core_.m_pPlan || !window || IsLocked(*window))
        return;
    const Rect r = GetWindowWallRect(window);
    // Spans between the merged module and row/column boundaries; the wall size used is the plan's
    // pixel size.
    const auto x = BoundarySpan(GetColumnBoundaries(), r.left, r.right);
    const auto y = BoundarySpan(GetRowBoundaries(), r.top, r.bottom);
    if (!x || !y)
        return;
    FillCells(window, MakeRect(x->begin, y->begin, x->end, y->end), core_.m_pPlan->GetPixelSize());
}

// The end of a maximise: the window takes the cells it met, or goes full
// screen when they cover the whole wall.
void WallGeometry::FillCells(const WindowPtr& window, const Rect& cells, Size wall)
{
    if (RectEmpty(cells))
        return;
    // For example, two screens of 1920 with a span of 0..3840 over the full height makes the
    // window full screen instead of setting its rectangle.
    if (RectWidth(cells) >= wall.cx && RectHeight(cells) >= wall.cy) {
        SetWindowFullScreen(true, window);
        return;
    }
    // The view rectangle is set directly, then evened; UpdateWindowGeometry rebuilds it again only
    // if the rectangle changes.
    window->rect = cells;
    window->rectView = WallToViewRect(cells);
    UpdateWindowGeometry(window);
    core_.InvalidateView();
}

std::vector<int> WallGeometry::GetRowBoundaries() const
{
    if (!core_.m_pPlan)
        return {};
    return AxisBoundaries(core_.m_pPlan->GetPixelSize().cy, ModuleCounts().cy, core_.m_pPlan->GetRowHeights());
}

std::vector<int> WallGeometry::GetColumnBoundaries() const
{
    if (!core_.m_pPlan)
        return {};
    return AxisBoundaries(core_.m_pPlan->GetPixelSize().cx, ModuleCounts().cx, core_.m_pPlan->GetColumnWidths());
}

WallViewCore::GridCell WallGeometry::GridCellAt(int rows, int cols, const Rect& rect, Point p)
{
    // Counts of 0 or less, or a point outside the rectangle, give the default GridCell.
    if (rows <= 0 || cols <= 0 || !PtInRect(rect, p.x, p.y))
        return GridCell{};
    // Each row is one step high, the last reaching the bottom.
    const auto index = [](int64_t offset, int64_t extent, int count) {
        const int64_t step = extent / count;
        // The last index takes the remainder. For example, height 100 with 3 rows gives a step of
        // 33, so an offset of 99 gives min(3, 2) = 2. An extent smaller than the count gives a
        // step of 0 and the last index.
        return int(step > 0 ? std::min<int64_t>(offset / step, count - 1) : count - 1);
    };
    return GridCell{index(int64_t(p.y) - rect.top, RectHeight(rect), rows),
                    index(int64_t(p.x) - rect.left, RectWidth(rect), cols)};
}

void WallGeometry::SplitWindow(const WindowPtr& window)
{
    // Windows without a processor or source id, or without a plan, are not split.
    if (!core_.m_pPlan || !window || window->processor < 0 || window->sigsrc < 0)
        return;
    const auto processor = CQelContext::GetProMan()->FindById(uint32_t(window->processor));
    const auto source = processor ? processor->GetSigSrc(uint32_t(window->sigsrc)) : nullptr;
    if (!source)
        return;
    const PlanSelection selection = CurrentPlanSelection();
    const std::vector<int32_t> outputs = core_.m_pPlan->GetWindowOutputs(window, selection.placement);
    // A window that meets fewer than two outputs has nothing to split.
    if (outputs.size() < 2)
        return;
    const Resolution resolution = source->GetResolution();
    // No crop means the whole source resolution.
    const Rect crop =
        RectEmpty(window->rcsigsrc) ? MakeRect(0, 0, resolution.width, resolution.height) : window->rcsigsrc;
    const Rect whole = core_.m_pPlan->GetWindowRect(window);
    if (RectEmpty(crop) || RectEmpty(whole))
        return;
    // Source pixels per wall pixel in 1/10000. For example, a 1920-wide crop over a window 3840
    // wide gives 5000, so a 1920-wide part gets 960 source columns.
    const int64_t kx = RectWidth(crop) * kRatioUnit / RectWidth(whole);
    const int64_t ky = RectHeight(crop) * kRatioUnit / RectHeight(whole);

    struct Placed {
        int32_t output;
        int32_t row;
        int32_t col;
    };
    std::vector<Placed> placed;
    int32_t maxRow = 0;
    int32_t maxCol = 0;
    for (int32_t output : outputs) {
        int32_t row = 0;
        int32_t col = 0;
        // Outputs the processor lacks, or that map to no wall cell, are skipped and do not raise
        // maxRow or maxCol.
        if (output < 0 || !processor->GetSigOut(uint32_t(output)) || !processor->FindWallCellOfOutput(output, row, col))
            continue;
        placed.push_back({output, row, col});
        maxRow = std::max(maxRow, row);
        maxCol = std::max(maxCol, col);
    }

    // Each piece's crop starts where the previous one of its row or column
    // ended, so the crops meet without gaps; the last row and column end
    // on the crop's own edges.
    std::vector<WindowPtr> pieces;
    std::optional<int32_t> prevRow;
    std::optional<int32_t> prevCol;
    int64_t top = 0;
    int64_t bottom = 0;
    int64_t left = 0;
    int64_t right = 0;
    for (const Placed& at : placed) {
        const Rect part =
            core_.m_pPlan->IntersectWindowRect(window, core_.m_pPlan->GetOutputRect(at.output, selection.placement));
        // An empty prevRow never equals a row, so the first piece starts a row at crop.top. A new
        // row also restarts the column walk.
        if (at.row != prevRow) {
            top = prevRow ? bottom : crop.top;
            // The last row ends on crop.bottom, so rounding through ky cannot leave an uncovered
            // strip of source.
            bottom = at.row == maxRow ? crop.bottom : top + RectHeight(part) * ky / kRatioUnit;
            prevRow = at.row;
            prevCol.reset();
        }
        if (at.col != prevCol) {
            left = prevCol ? right : crop.left;
            right = crop.right;
            if (at.col != maxCol) {
                // For example, a part 1915 wide with kx 5000 gives 957 source columns. The right
                // edge 957 is odd, so it becomes 956.
                right = left + RectWidth(part) * kx / kRatioUnit;
                // Crops start on even source columns.
                if (right % 2 != 0)
                    right -= 1;
            }
            prevCol = at.col;
        }
        // Running edges advance before this test, so an empty part still moves the next piece's
        // crop along.
        if (RectEmpty(part))
            continue;
        auto piece = std::make_shared<CQelWindow>();
        piece->processor = window->processor;
        piece->sigsrc = window->sigsrc;
        // Each piece shows its own crop of the source on its own wall part. szsigsrcfull keeps the
        // whole window's size, and rcsigsrcinner the part's place within it.
        piece->rcsigsrc = MakeRect(left, top, right, bottom);
        piece->rect = part;
        piece->szsigsrcfull = Size{Width32(whole), Height32(whole)};
        const int64_t innerLeft = int64_t(part.left) - whole.left;
        const int64_t innerTop = int64_t(part.top) - whole.top;
        piece->rcsigsrcinner = MakeRect(innerLeft, innerTop, innerLeft + RectWidth(part), innerTop + RectHeight(part));
        piece->rectView = WallToViewRect(part);
        piece->is4k = window->is4k;
        pieces.push_back(piece);
    }
    // When no piece was made, the original window is kept unchanged.
    if (pieces.empty())
        return;

    core_.m_pPlan->RemoveWindow(window);
    // The split window must not stay selected: a later source change would
    // put it back.
    core_.DropDepartedWindows();
    // A history entry is added only when CompareHistory returns true, once for the removal and
    // once for each piece.
    if (core_.m_pPlan->CompareHistory())
        core_.m_pPlan->AddHistory(kActDeleteWindow);
    for (const auto& piece : pieces) {
        core_.m_pPlan->AddWindow(piece, selection);
        UpdateWindowGeometry(piece);
        if (core_.m_pPlan->CompareHistory())
            core_.m_pPlan->AddHistory(kActNewWindow);
    }
    // The first piece becomes both the active window and the plan's selected window before the
    // view redraws and the plan runs.
    core_.m_pActiveWnd = pieces.front();
    core_.m_pPlan->SelectWindow(pieces.front());
    core_.InvalidateView();
    core_.AutoExecutePlan();
}
