// What each part of a wall view paint draws; the widget only paints it.
#include "views/wall_painting.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <tuple>
#include <unordered_map>

#include "context/context.h"
#include "core/language_tr.h"
#include "model/model_table.h"
#include "model/osd_record.h"
#include "model/processor.h"
#include "model/processor_manager.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "model/sig_out.h"
#include "model/sig_src.h"
#include "platform/rect_math.h"

namespace {

using enum WallViewCore::DragMode;
using enum WallViewCore::ViewMode;

// Cells a side of one watch window that are drawn; files may claim more.
constexpr int32_t kMaxWatchSplit = CellGrid::kMaxSplit;

// Every window's lines are made on each mouse move of a drag: each is
// written into one allocation, where a chain of arg() calls or of +
// copies the text once a number.
void AppendNumber(QString& text, int64_t value)
{
    // The buffer holds any int64_t in decimal, since the longest value, the minimum, is 20
    // characters with its sign. std::to_chars writes no terminator, so the returned end pointer
    // sets the length; for -42 it appends the three characters "-42".
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text.append(QLatin1String(digits, end));
}

// A translated line with its numbers in place of %1 to %9, filled in one
// pass.
QString NumbersText(const QString& pattern, std::initializer_list<int64_t> numbers)
{
    // The reserve allows 12 characters for each number, so most lines are built with a single
    // allocation.
    QString text;
    text.reserve(pattern.size() + qsizetype(numbers.size()) * 12);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // n is the digit after a '%', or -1 when this character is not '%' or is the last one. For
        // "[%1,%2]" with {3, 4} the result is "[3,4]". Only one digit is read, so "%10" becomes
        // the first number followed by '0'.
        const qsizetype n = i + 1 < pattern.size() && pattern[i] == u'%' ? pattern[i + 1].digitValue() : -1;
        // A '%' whose digit is 0 or higher than the count of numbers is copied as is. The digit is
        // then copied on the next pass, so "%5" with two numbers stays "%5".
        if (n >= 1 && size_t(n) <= numbers.size()) {
            AppendNumber(text, numbers.begin()[n - 1]);
            // Skips the digit that was just consumed so it is not copied after the number.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

QString SizeText(int64_t width, int64_t height)
{
    return QStringLiteral("(%1 x %2)").arg(width).arg(height);
}

// Lines at `first` + i × `step` for i = 1 .. count − 1; none when a step
// would not move, so a damaged count cannot run long.
void AddSteps(std::vector<int>& out, int64_t first, int64_t step, int64_t count)
{
    // A step of zero or less adds nothing, and so does a count of 1 or less. For first 100, step
    // 25 and count 4 it adds 125, 150 and 175, but neither the first nor the closing line.
    if (step <= 0)
        return;
    for (int64_t k = 1; k < count; ++k)
        out.push_back(ClampInt32(first + k * step));
}

// The rectangles of a rows x cols split of `r`, the last row and column
// reaching its edges; row-major.
std::vector<Rect> SplitRect(const Rect& r, int32_t rows, int32_t cols)
{
    std::vector<Rect> cells;
    // Width and height are divided with integer division, and the last column and row also take
    // the remainder. For a width of 103 and 4 columns, w is 25, the columns start at +0, +25, +50
    // and +75, and the last is 28 wide. Callers pass rows and cols of at least 1.
    const int64_t w = RectWidth(r) / cols;
    const int64_t h = RectHeight(r) / rows;
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t col = 0; col < cols; ++col) {
            const int64_t left = r.left + col * w;
            const int64_t top = r.top + row * h;
            cells.push_back(
                MakeRect(left, top, col == cols - 1 ? r.right : left + w, row == rows - 1 ? r.bottom : top + h));
        }
    }
    return cells;
}

} // namespace

// Holds a reference to the core and reads its plan, geometry and editing state on every call, so
// the core must outlive this object.
WallPainting::WallPainting(WallViewCore& core) : core_(core) {}

// This is the gate for most describers. It needs a plan, a non-empty wall area, a positive pixel
// size, and rows and columns each from 1 to kMaxPlanGridSide.
bool WallPainting::PlanDrawable() const
{
    if (!core_.m_pPlan || RectEmpty(core_.geometry().m_rcWallArea))
        return false;
    const Size pixels = core_.m_pPlan->GetPixelSize();
    const int32_t rows = core_.m_pPlan->GetRows();
    const int32_t cols = core_.m_pPlan->GetCols();
    return pixels.cx > 0 && pixels.cy > 0 && rows >= 1 && cols >= 1 && rows <= kMaxPlanGridSide &&
           cols <= kMaxPlanGridSide;
}

// Only sized-grid plans are checked, and other plan types always match. AxisLines indexes the size
// lists up to count − 1, so a list shorter than the row or column count must stop the drawing.
bool WallPainting::GridListsMatch() const
{
    if (!core_.m_pPlan || core_.m_pPlan->GetType() != kPlanSizedGrid)
        return true;
    return core_.m_pPlan->GetRowHeights().size() == size_t(core_.m_pPlan->GetRows()) &&
           core_.m_pPlan->GetColumnWidths().size() == size_t(core_.m_pPlan->GetCols());
}

// Returns four bands around the wall area, clipped to the canvas: a full-width top and bottom, and
// left and right strips at the wall's height. A band is empty where the wall touches the canvas
// edge. When the wall lies wholly off the canvas, the whole canvas is background.
std::vector<Rect> WallPainting::BackgroundBands() const
{
    const Rect& c = core_.geometry().m_rcCanvas;
    const Rect a = IntersectRect(core_.geometry().m_rcWallArea, c);
    if (RectEmpty(a))
        return {c};
    return {Rect{c.left, c.top, c.right, a.top}, Rect{c.left, a.top, a.left, a.bottom},
            Rect{a.right, a.top, c.right, a.bottom}, Rect{c.left, a.bottom, c.right, c.bottom}};
}

std::vector<CellPaint> WallPainting::CellNames() const
{
    // Cells are left empty for a 1 × 1 wall, and also when the wall area is narrower than its
    // columns or shorter than its rows in pixels. This keeps every split cell at least one pixel
    // wide and tall.
    std::vector<CellPaint> cells;
    const auto processor = core_.SelectedProcessor();
    if (!PlanDrawable() || !processor)
        return cells;
    const int32_t rows = core_.m_pPlan->GetRows();
    const int32_t cols = core_.m_pPlan->GetCols();
    if ((rows <= 1 && cols <= 1) || RectWidth(core_.geometry().m_rcWallArea) < cols ||
        RectHeight(core_.geometry().m_rcWallArea) < rows)
        return cells;
    const auto rects = SplitRect(core_.geometry().m_rcWallArea, rows, cols);
    // Every cell names its output: on a large wall a search of the outputs
    // per cell cost the square of the wall's size on every paint.
    std::unordered_map<uint32_t, std::shared_ptr<CQelSigOut>> outputs;
    // When two outputs share an id, try_emplace keeps the first one.
    for (auto& out : processor->GetSigOuts())
        if (out)
            outputs.try_emplace(out->GetId(), std::move(out));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cols; ++c) {
            CellPaint cell;
            // SplitRect is row-major, so cell (r, c) is at r × cols + c.
            cell.rect = rects[size_t(r) * size_t(cols) + size_t(c)];
            const int32_t output = processor->GetWallCellOutput(r, c);
            // Only −1 counts as no output. Another negative id, or an id with no matching output,
            // leaves the name empty without marking the cell.
            cell.noOutput = output == -1;
            if (!cell.noOutput && output >= 0)
                if (const auto out = outputs.find(uint32_t(output)); out != outputs.end())
                    cell.name = QString::fromStdString(out->second->GetName());
            cells.push_back(std::move(cell));
        }
    }
    return cells;
}

// Returns nullopt for models that are not side by side. Otherwise each half of the wall shows its
// output's share of the device resolution. With a half 400 wide, a device 1920 wide and an output
// 960 wide, the part is 200 wide. A missing output is skipped, so the list can hold fewer than two
// rectangles.
std::optional<std::vector<Rect>> WallPainting::TwoOutputParts() const
{
    const auto processor = core_.SelectedProcessor();
    if (!PlanDrawable() || !processor || !ModelRowOf(processor->GetKind()).sideBySide)
        return std::nullopt;
    const Rect& a = core_.geometry().m_rcWallArea;
    const int64_t half = RectWidth(a) / 2;
    const Rect halves[2] = {MakeRect(a.left, a.top, a.left + half, a.bottom),
                            MakeRect(a.left + half, a.top, a.right, a.bottom)};
    const Resolution device = processor->GetOutputResolution();
    std::vector<Rect> parts;
    for (size_t i = 0; i < 2; ++i) {
        const auto output = processor->records().GetSigOutAt(i);
        if (!output)
            continue;
        const Resolution res = output->GetResolution();
        const Rect& h = halves[i];
        if (res == device) {
            parts.push_back(h);
        } else if (device.width > 0 && device.height > 0) {
            parts.push_back(MakeRect(h.left, h.top,
                                     h.left + TruncInt32(double(res.width) / device.width * RectWidth(h)),
                                     h.top + TruncInt32(double(res.height) / device.height * RectHeight(h))));
        }
    }
    return parts;
}

// For a sized grid, the dotted lines split the area evenly by the module grid. The solid lines
// come from the running sum of screen sizes, mapped through WallToViewPoint, and the last one is
// forced to the area's end. Other grids get count + 1 solid lines at a fixed cell step, with the
// last one at the end, and dotted lines inside each cell.
GridLines WallPainting::AxisLines(const Rect& area, bool rows) const
{
    GridLines lines;
    if (!PlanDrawable() || !GridListsMatch())
        return lines;
    const int32_t count = rows ? core_.m_pPlan->GetRows() : core_.m_pPlan->GetCols();
    const int32_t start = rows ? area.top : area.left;
    const int32_t end = rows ? area.bottom : area.right;
    const int64_t length = std::max<int64_t>(int64_t(end) - start, 0);
    if (core_.m_pPlan->GetType() == kPlanSizedGrid) {
        const Size module = core_.geometry().ModuleGrid();
        const int64_t n = rows ? module.cy : module.cx;
        // The dotted list starts at the area's start but never includes its end.
        lines.dotted.push_back(start);
        for (int64_t i = 1; i < n; ++i)
            lines.dotted.push_back(ClampInt32(start + length * i / n));
        // The screens' own boundaries, from their sizes.
        const auto at = [&](int64_t wall) {
            const Point pt =
                core_.geometry().WallToViewPoint(rows ? Point{0, ClampInt32(wall)} : Point{ClampInt32(wall), 0});
            return rows ? pt.y : pt.x;
        };
        const auto sizes = rows ? core_.m_pPlan->GetRowHeights() : core_.m_pPlan->GetColumnWidths();
        lines.solid.push_back(at(0));
        int64_t sum = 0;
        // For row heights {1080, 1080, 540}, the solid lines sit at the view positions of wall
        // rows 0, 1080 and 2160, followed by the area's end.
        for (int32_t k = 1; k < count; ++k) {
            sum += sizes[size_t(k - 1)];
            lines.solid.push_back(at(sum));
        }
        lines.solid.push_back(end);
        return lines;
    }
    const int64_t cell = length / count;
    // The split is at least 1, so cell / split never divides by zero. With a length of 1000, 4
    // cells and a split of 2, the dotted lines fall at +125, +375, +625 and +875.
    const int64_t split = std::max(rows ? core_.m_pPlan->GetCellRows() : core_.m_pPlan->GetCellCols(), 1);
    for (int32_t i = 0; i <= count; ++i)
        lines.solid.push_back(i == count ? end : ClampInt32(start + i * cell));
    for (int32_t i = 0; i < count; ++i)
        AddSteps(lines.dotted, start + i * cell, cell / split, split);
    return lines;
}

GridLines WallPainting::RowLines(const Rect& area) const
{
    return AxisLines(area, true);
}

GridLines WallPainting::ColumnLines(const Rect& area) const
{
    return AxisLines(area, false);
}

Rect WallPainting::MarginFrame() const
{
    // Returns an empty rectangle when the plan has no margin; otherwise the frame is the whole
    // wall view rectangle.
    if (!PlanDrawable() || core_.m_pPlan->GetMargin() == Rect{})
        return Rect{};
    return core_.geometry().m_rcWallView;
}

std::vector<TextItem> WallPainting::WallSizeTexts() const
{
    std::vector<TextItem> texts;
    if (!PlanDrawable())
        return texts;
    const auto processor = core_.SelectedProcessor();
    // For a side-by-side model, each output that is present is labelled with its own resolution
    // over its half. Any other plan gets one label with its pixel size over the whole wall area.
    if (processor && ModelRowOf(processor->GetKind()).sideBySide) {
        const Rect& a = core_.geometry().m_rcWallArea;
        const int64_t half = RectWidth(a) / 2;
        for (size_t i = 0; i < 2; ++i) {
            const auto output = processor->records().GetSigOutAt(i);
            if (!output)
                continue;
            const Resolution res = output->GetResolution();
            const Rect h = i == 0 ? MakeRect(a.left, a.top, a.left + half, a.bottom)
                                  : MakeRect(a.left + half, a.top, a.right, a.bottom);
            texts.push_back({h, SizeText(res.width, res.height)});
        }
        return texts;
    }
    const Size pixels = core_.m_pPlan->GetPixelSize();
    texts.push_back({core_.geometry().m_rcWallArea, SizeText(pixels.cx, pixels.cy)});
    return texts;
}

bool WallPainting::ResolutionMismatch() const
{
    const auto processor = core_.SelectedProcessor();
    // False when there is no plan or no selected processor. Otherwise it compares the processor's
    // output resolution with the plan's resolution.
    return core_.m_pPlan && processor && processor->GetOutputResolution() != core_.m_pPlan->GetResolution();
}

WindowPaint WallPainting::DescribeWindow(const WindowPtr& window, const Rect& rc, Point mouse) const
{
    WindowPaint paint;
    if (!window)
        return paint;
    paint.rc = rc;
    const int64_t titleBottom = int64_t(rc.top) + core_.geometry().m_nTitleHeight;
    paint.titleBar = MakeRect(rc.left, rc.top, rc.right, titleBottom);
    const bool active = window == core_.m_pActiveWnd;
    // Each title button takes its second image offset while the mouse point lies inside its
    // rectangle.
    const auto button = [&](const Rect& r, int normal, int hovered) {
        return TitleButton{r, PtInRect(r, mouse.x, mouse.y) ? hovered : normal};
    };
    paint.close = button(core_.geometry().GetCloseButtonRect(rc), 0, core_.geometry().m_szCloseImage.cy);

    // A logo window returns here with only its close button, frame colour and OSD source
    // rectangle: no title, fill or information lines. It reads window->osd, so logo windows must
    // carry one.
    if (window->sigsrc == kLogoSigSrc) {
        paint.logo = true;
        paint.frameColour = active ? wallview::kActiveTitle : m_clrGridLine;
        const auto& osd = *window->osd;
        paint.logoSource = Rect{osd.left, osd.top, osd.right, osd.bottom};
        return paint;
    }

    // A window the placement found realisable is not checked against its
    // source again.
    const int32_t check = window->resourceOk || !core_.m_pPlan ? 0 : core_.m_pPlan->CheckWindowSource(window);
    const auto processor =
        window->processor >= 0 ? CQelContext::GetProMan()->FindById(uint32_t(window->processor)) : nullptr;
    const auto source = processor && window->sigsrc >= 0 ? processor->GetSigSrc(uint32_t(window->sigsrc)) : nullptr;
    // When the processor or the source is not found, the body keeps the no-source colour and the
    // title stays empty.
    paint.body = wallview::kNoSourceBody;
    if (source) {
        paint.title = QStringLiteral("%1(%2)").arg(QString::fromStdString(window->name),
                                                   QString::fromStdString(source->GetName()));
        paint.body = source->IsJoined() ? wallview::kJoinedBody : wallview::kIdleBody;
        paint.sourceName = QString::fromStdString(source->GetName());
    }
    if (check == 0) {
        paint.fill = paint.body;
    } else {
        paint.fill = wallview::kNoSourceBody;
        if (source) {
            const Resolution res = source->GetResolution();
            const Rect crop = window->rcsigsrc;
            // The source's own size, or its crop size, is mapped to view scale, capped to the
            // window and anchored at its top-left. A 960 × 540 crop at quarter scale gives a 240 ×
            // 135 part, or less if the window is smaller.
            const Rect full =
                RectEmpty(crop) ? Rect{0, 0, res.width, res.height} : Rect{0, 0, Width32(crop), Height32(crop)};
            const Rect part = core_.geometry().WallToViewRect(full);
            paint.sourcePart = MakeRect(rc.left, rc.top, rc.left + std::min(RectWidth(part), RectWidth(rc)),
                                        rc.top + std::min(RectHeight(part), RectHeight(rc)));
        }
    }

    // The title bar is filled only when the window is taller than the title height.
    paint.titleFilled = titleBottom < rc.bottom;
    paint.titleColour = active ? wallview::kActiveTitle : wallview::kInactiveTitle;
    paint.titleTextLeft = ClampInt32(int64_t(rc.left) + 4);
    if (core_.geometry().m_szLockImage.cx > 0 && core_.geometry().m_szLockImage.cy > 0) {
        const int side = core_.geometry().m_szLockImage.cy;
        const int64_t left = int64_t(rc.left) + 4;
        // Centres the lock icon in the title bar. With top 100, title bottom 124 and side 16, top
        // is 104. A status of 1 picks image offset 0, and any other status picks the side.
        const int64_t top = (int64_t(rc.top) + titleBottom - side) / 2;
        paint.lock = TitleButton{MakeRect(left, top, left + side, top + side), window->status == 1 ? 0 : side};
        paint.titleTextLeft = ClampInt32(int64_t(paint.lock.rect.right) + 4);
    }

    // A fullscreen window reports the plan's whole pixel rectangle as its position and size.
    const Rect position = window->fullscreen && core_.m_pPlan ? core_.m_pPlan->GetPixelRect() : window->rect;
    paint.infoLines.push_back(
        NumbersText(Tr("窗口位置[%1,%2,%3,%4]"), {position.left, position.top, position.right, position.bottom}));
    paint.infoLines.push_back(NumbersText(Tr("窗口尺寸[%1,%2]"), {RectWidth(position), RectHeight(position)}));
    // A source is only ever found through a processor, so processor is non-null inside this test.
    if (source && ModelRowOf(processor->GetKind()).showsCrop) {
        const Rect& crop = window->rcsigsrc;
        if (RectEmpty(crop)) {
            paint.infoLines.push_back(Tr("全尺寸信号源"));
        } else {
            paint.infoLines.push_back(
                NumbersText(Tr("截取信号源[%1,%2,%3,%4]"), {crop.left, crop.top, crop.right, crop.bottom}));
            paint.infoLines.push_back(NumbersText(Tr("截取尺寸[%1, %2]"), {RectWidth(crop), RectHeight(crop)}));
        }
    }
    // The group line appears only when the plan finds the window's group id.
    if (window->group != 0 && core_.m_pPlan)
        if (const auto group = core_.m_pPlan->GetGroupById(window->group))
            paint.infoLines.push_back(Tr("分组 %1").arg(QString::fromStdString(group->name)));

    paint.maxCell = button(core_.geometry().GetMaxCellButtonRect(rc), 0, core_.geometry().m_szMaxCellImage.cy);
    paint.maxScreen = window->fullscreen ? button(core_.geometry().GetMaxButtonRect(rc), 22, 33)
                                         : button(core_.geometry().GetMaxButtonRect(rc), 0, 11);

    // A selection frame overrides the source check. Otherwise the frame is solid for a check of 0
    // or more and dotted for a negative check.
    if (core_.IsSelected(window)) {
        paint.frame = WindowPaint::Frame::Selected;
        paint.frameColour = wallview::kSelectionFrame;
    } else {
        paint.frame = check >= 0 ? WindowPaint::Frame::Solid : WindowPaint::Frame::Dotted;
        paint.frameColour = m_clrGridLine;
    }
    return paint;
}

// The frame fields are always filled. The scene stops after them when the plan is not drawable,
// and after the cells when the grid lists do not match, leaving no lines or windows. Windows keep
// the plan's order, and each is clipped to the wall view and tested against the current mouse
// point.
WallLayerScene WallPainting::DescribeBaseLayer(const Rect& visible)
{
    WallLayerScene scene;
    LayerFrame& f = scene.frame;
    f.canvas = core_.geometry().m_rcCanvas;
    f.visible = visible;
    f.origin = core_.geometry().m_ptViewOrg;
    f.wallArea = core_.geometry().m_rcWallArea;
    f.wallView = core_.geometry().m_rcWallView;
    f.background = m_clrBackground;
    f.wall = m_clrWall;
    f.noOutputCell = m_clrNoOutputCell;
    f.gridLine = m_clrGridLine;
    f.translucent = core_.m_bTransparent;
    f.drawable = PlanDrawable();
    if (!f.drawable)
        return scene;
    f.cells = CellNames();
    f.twoOutputParts = TwoOutputParts();
    f.gridMatch = GridListsMatch();
    if (!f.gridMatch)
        return scene;
    f.rows = RowLines(core_.geometry().m_rcWallArea);
    f.columns = ColumnLines(core_.geometry().m_rcWallArea);
    scene.windows.reserve(size_t(core_.m_pPlan->GetWindowCount()));
    for (const auto& window : core_.m_pPlan->GetWindows()) {
        LayerWindow item;
        item.paint = DescribeWindow(
            window, IntersectRect(core_.geometry().GetWindowViewRect(window), core_.geometry().m_rcWallView),
            core_.editing().m_ptCurrent);
        if (item.paint.logo)
            item.bitmap = window->osd->bitmap;
        scene.windows.push_back(std::move(item));
    }
    return scene;
}

// nullopt asks for a full repaint, which happens when the frame or the count of windows changes.
// Otherwise, every window that differs at the same index adds its old and new rectangle. A window
// moved from A to B damages both, and an unchanged scene gives an empty list.
std::optional<std::vector<Rect>> BaseLayerDamage(const WallLayerScene& before, const WallLayerScene& now)
{
    if (before.frame != now.frame || before.windows.size() != now.windows.size())
        return std::nullopt;
    // A window paints inside its rectangle, so what covers a pixel outside
    // the changed windows is as it was; the information lines a low window
    // shows below itself depend on font metrics, and the widget adds them.
    std::vector<Rect> damage;
    for (size_t i = 0; i < now.windows.size(); ++i) {
        if (before.windows[i] == now.windows[i])
            continue;
        for (const Rect& r : {before.windows[i].paint.rc, now.windows[i].paint.rc})
            if (!RectEmpty(r))
                damage.push_back(r);
    }
    return damage;
}

bool WallPainting::ShowsMoveFrame() const
{
    // The move frame needs a move drag, a view that is not translucent, an empty selection list
    // and an active window.
    return core_.editing().m_nDragMode == kDragMove && !core_.m_bTransparent && core_.m_vecSelection.empty() &&
           core_.m_pActiveWnd;
}

bool WallPainting::ShowsRubberBand() const
{
    const WallEditing& edit = core_.editing();
    // The band shows only when the mouse is strictly right of and below the drag start. Dragging
    // up or left draws no band.
    return edit.m_nDragMode == kDragBand && edit.m_ptCurrent.x > edit.m_ptDragLast.x &&
           edit.m_ptCurrent.y > edit.m_ptDragLast.y;
}

// An edge code gives that edge's two corners. A corner code gives three points forming an L with
// the snapped corner in the middle; kHitTopLeft gives rt, lt, lb. Any other code gives none.
std::vector<Point> WallPainting::SnapMarkPoints(const Rect& rc) const
{
    const Point lt{rc.left, rc.top}, rt{rc.right, rc.top}, lb{rc.left, rc.bottom}, rb{rc.right, rc.bottom};
    switch (core_.editing().m_nSnapCode) {
    case kHitTop: return {lt, rt};
    case kHitBottom: return {lb, rb};
    case kHitLeft: return {lt, lb};
    case kHitRight: return {rt, rb};
    case kHitTopLeft: return {rt, lt, lb};
    case kHitBottomLeft: return {lt, lb, rb};
    case kHitTopRight: return {lt, rt, rb};
    case kHitBottomRight: return {rt, rb, lb};
    default: return {};
    }
}

WatchStripPaint WallPainting::DescribeWatchStrip() const
{
    WatchStripPaint strip;
    const Rect& s = core_.geometry().m_rcWatchStrip;
    // The strip shows whenever there is a plan and a non-empty strip rectangle. Its slots are
    // added only when the geometry has exactly one slot rectangle per watch output.
    if (!core_.m_pPlan || RectEmpty(s))
        return strip;
    strip.shown = true;
    strip.header = {MakeRect(s.left, s.top, int64_t(s.left) + 160, s.bottom), Tr("监视输出")};
    const auto outputs = core_.m_pPlan->GetWatchOutputs();
    if (core_.geometry().m_vecWatchSlotRects.size() != outputs.size())
        return strip;
    const QString none = Tr("输入: 无");
    for (size_t i = 0; i < outputs.size(); ++i) {
        WatchSlotPaint slot;
        const Rect r = core_.geometry().m_vecWatchSlotRects[i];
        slot.rect = r;
        // The slot title sits in a title-height band above the slot, and slots are numbered from
        // 1.
        slot.title = {
            MakeRect(int64_t(r.left) + 4, int64_t(r.top) - core_.geometry().m_nTitleHeight + 4, r.right, r.top),
            Tr("监视输出 %1").arg(i + 1)};
        // The take hint runs from the strip's bottom to the canvas bottom.
        slot.take = {MakeRect(int64_t(r.left) + 4, s.bottom, r.right, core_.geometry().m_rcCanvas.bottom),
                     Tr("双击监视窗口推送到大屏（TAKE）")};
        const auto watch = core_.m_pPlan->GetWatchWindowById(outputs[i]);
        if (!watch) {
            slot.inputs.push_back({MakeRect(int64_t(r.left) + 4, int64_t(r.top) + 4, r.right, r.bottom), none});
        } else if (watch->row > 0 && watch->col > 0 && watch->row <= kMaxWatchSplit && watch->col <= kMaxWatchSplit &&
                   RectWidth(r) >= watch->col && RectHeight(r) >= watch->row) {
            const auto processor = watch->processor >= 0
                                       ? CQelContext::GetProMan()->FindById(uint32_t(watch->processor))
                                       : core_.SelectedProcessor();
            const auto cells = SplitRect(r, watch->row, watch->col);
            // The cells are row-major, so the first row gives the column lines and the first cell
            // of each row gives the row lines.
            for (int32_t c = 1; c < watch->col; ++c)
                slot.columnLines.solid.push_back(cells[size_t(c)].left);
            for (int32_t row = 1; row < watch->row; ++row)
                slot.rowLines.solid.push_back(cells[size_t(row) * size_t(watch->col)].top);
            for (size_t n = 0; n < cells.size(); ++n) {
                // Cell n takes the source id at position n of the watch's list; a negative id
                // shows the empty-input text.
                const int32_t id = IntListAt(*watch, int32_t(n));
                const auto source = processor && id >= 0 ? processor->GetSigSrc(uint32_t(id)) : nullptr;
                const Rect& cell = cells[n];
                slot.inputs.push_back({MakeRect(int64_t(cell.left) + 4, int64_t(cell.top) + 4, cell.right, cell.bottom),
                                       source ? Tr("输入: %1").arg(QString::fromStdString(source->GetName())) : none});
            }
        }
        strip.watchSlots.push_back(std::move(slot));
    }
    return strip;
}

namespace {

// Whether the resource layers apply: a plan shown on a selected processor
// whose resource tips are not switched off.
bool ResourceTipsOn(const std::shared_ptr<CQelPlan>& plan, const std::shared_ptr<CQelProcessor>& processor)
{
    // Any value other than 1 leaves the tips on.
    return plan && processor && processor->settings().GetAppOptions().disableResourcePoorTip != 1;
}

} // namespace

std::vector<OverlayMark> WallPainting::EightPartShortageMarks()
{
    // Each of these two wrappers computes both lists; DescribeTopLayer takes the pair in one call.
    return EightPartMarks().first;
}

std::vector<OverlayMark> WallPainting::EightPartOverlayMarks()
{
    return EightPartMarks().second;
}

// Whether the overlays still hold compares the whole plan and processor:
// one look serves both marks.
std::pair<std::vector<OverlayMark>, std::vector<OverlayMark>> WallPainting::EightPartMarks()
{
    std::vector<OverlayMark> shortage;
    std::vector<OverlayMark> overlay;
    const auto processor = core_.SelectedProcessor();
    // When tips are off, an empty pair is returned without touching m_bShortage.
    if (!ResourceTipsOn(core_.m_pPlan, processor))
        return {};
    const EightPartOverlayCache::Overlays& overlays = m_overlays.Get(*core_.m_pPlan, processor);
    for (const auto& output : overlays.bands) {
        for (const auto& band : output->invalid) {
            // Bands with value 1 are skipped; every other band becomes a shortage mark and raises
            // m_bShortage.
            if (band.value == 1)
                continue;
            // m_bShortage is only ever set here, never cleared, so ShortageNoticeText reads what
            // this pass found.
            m_bShortage = true;
            shortage.push_back({core_.geometry().WallToViewRect(band.rect), wallview::kShortageMark});
        }
    }
    if (!overlays.failures.empty())
        m_bShortage = true;
    for (const auto& failure : overlays.failures) {
        ui::ColorRef colour = ui::rgb(0, 0, 0);
        // Failure codes 0, 1 and 2 each get their own colour; any other code stays black.
        switch (failure->code) {
        case 0: colour = ui::rgb(255, 0, 0); break;
        case 1: colour = ui::rgb(255, 255, 0); break;
        case 2: colour = ui::rgb(111, 111, 0); break;
        default: break;
        }
        overlay.push_back({core_.geometry().WallToViewRect(failure->rect), colour});
    }
    return {std::move(shortage), std::move(overlay)};
}

namespace {

// Drag marks are cut this far outside the visible canvas, so a cut edge
// never shows and no size leaves the int range.
constexpr int kBoundsMargin = 8;

Rect BoundedTo(const Rect& r, const Rect& v)
{
    // Widens the visible rectangle by kBoundsMargin on every side, with 64-bit sums, before
    // intersecting.
    return IntersectRect(r, MakeRect(int64_t(v.left) - kBoundsMargin, int64_t(v.top) - kBoundsMargin,
                                     int64_t(v.right) + kBoundsMargin, int64_t(v.bottom) + kBoundsMargin));
}

} // namespace

TopLayerScene WallPainting::DescribeTopLayer(const Rect& visible, bool windowsDrawn)
{
    TopLayerScene top;
    // BeginDrawPass runs before EightPartMarks, and ShortageNoticeText comes after it, so the
    // notice reflects this pass's marks.
    BeginDrawPass();
    // Editing marks, sizes and the watch strip appear only when windows were drawn. The overlay
    // marks, the save status and the notice always appear.
    if (windowsDrawn) {
        if (ShowsMoveFrame())
            top.moveFrame = BoundedTo(core_.geometry().GetWindowViewRect(core_.m_pActiveWnd), visible);
        if (core_.m_pActiveWnd) {
            top.snapMark = SnapMarkPoints(BoundedTo(core_.geometry().GetWindowViewRect(core_.m_pActiveWnd), visible));
            // A single point is not a usable mark, so such a mark is dropped.
            if (top.snapMark.size() < 2)
                top.snapMark.clear();
        }
        if (ShowsRubberBand()) {
            const WallEditing& edit = core_.editing();
            top.rubberBand = BoundedTo(
                Rect{edit.m_ptDragLast.x, edit.m_ptDragLast.y, edit.m_ptCurrent.x, edit.m_ptCurrent.y}, visible);
        }
        top.marginFrame = MarginFrame();
        top.sizeTexts = WallSizeTexts();
        top.resolutionMismatch = ResolutionMismatch();
        top.watchStrip = DescribeWatchStrip();
    }
    std::tie(top.shortage, top.overlay) = EightPartMarks();
    top.status = LogoSaveStatusText();
    top.shortageNotice = ShortageNoticeText();
    return top;
}

// nullopt asks for a full repaint when any layer-wide item changed. A changed move frame or rubber
// band damages both its old and new rectangle.
std::optional<std::vector<Rect>> TopLayerDamage(const TopLayerScene& before, const TopLayerScene& now)
{
    if (before.marginFrame != now.marginFrame || before.sizeTexts != now.sizeTexts ||
        before.resolutionMismatch != now.resolutionMismatch || before.watchStrip != now.watchStrip ||
        before.status != now.status || before.shortageNotice != now.shortageNotice)
        return std::nullopt;
    std::vector<Rect> damage;
    const auto add = [&](const Rect& r) {
        if (!RectEmpty(r))
            damage.push_back(r);
    };
    if (before.moveFrame != now.moveFrame) {
        add(before.moveFrame);
        add(now.moveFrame);
    }
    if (before.rubberBand != now.rubberBand) {
        add(before.rubberBand);
        add(now.rubberBand);
    }
    if (before.snapMark != now.snapMark) {
        for (const auto* points : {&before.snapMark, &now.snapMark}) {
            if (points->empty())
                continue;
            int64_t left = points->front().x, top = points->front().y, right = left, bottom = top;
            for (const Point& pt : *points) {
                left = std::min<int64_t>(left, pt.x);
                top = std::min<int64_t>(top, pt.y);
                right = std::max<int64_t>(right, pt.x);
                bottom = std::max<int64_t>(bottom, pt.y);
            }
            // The box around the points grows by the mark width, plus one on the right and bottom
            // edges, which are exclusive. For points (10,10) and (50,10) with a width of 2, the
            // box is (8,8,53,13).
            add(MakeRect(left - kSnapMarkWidth, top - kSnapMarkWidth, right + kSnapMarkWidth + 1,
                         bottom + kSnapMarkWidth + 1));
        }
    }
    // Marks blend in their order: outside the marks between the lists'
    // common start and common end, the same marks cover a pixel in the
    // same order.
    for (const auto& [was, is] :
         {std::pair{&before.shortage, &now.shortage}, std::pair{&before.overlay, &now.overlay}}) {
        const size_t shorter = std::min(was->size(), is->size());
        size_t head = 0;
        while (head < shorter && (*was)[head] == (*is)[head])
            ++head;
        size_t tail = 0;
        // The tail is bounded by shorter − head, so it never overlaps the head. For old [A,B,C,D]
        // and new [A,X,D], head and tail are 1 each, so B and C from the old list and X from the
        // new list are damaged.
        while (tail < shorter - head && (*was)[was->size() - 1 - tail] == (*is)[is->size() - 1 - tail])
            ++tail;
        for (const auto* marks : {was, is})
            for (size_t i = head; i < marks->size() - tail; ++i)
                add((*marks)[i].rect);
    }
    return damage;
}

QString WallPainting::LogoSaveStatusText() const
{
    // Both counters are read with atomic loads. While saving, the text shows done / total. After
    // saving, it reports success only when done equals total. Any other mode gives an empty
    // string.
    const int done = core_.m_nOsdSaveDone.load();
    const int total = core_.m_nOsdSaveTotal.load();
    if (core_.m_nMode == kModeSavingLogos)
        return Tr("正在保存台标，请稍等...    %1 / %2").arg(done).arg(total);
    if (core_.m_nMode == kModeLogosSaved)
        return done == total ? Tr("台标保存完毕") : Tr("台标保存失败");
    return QString();
}

QString WallPainting::ShortageNoticeText() const
{
    // The notice shows whenever EightPartMarks has set m_bShortage.
    return m_bShortage ? Tr("资源不足，请调整窗口") : QString();
}
