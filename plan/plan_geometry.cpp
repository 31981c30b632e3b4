/*
 * Works out where a plan's windows, outputs and watch cells fall in wall pixels, and which outputs
 * a window covers. A sized-grid plan gives each row and column its own size from rowHeights_ and
 * columnWidths_; other plan types use one cell of resolution_ for every grid position, and most
 * methods branch on type_ between the two. A WallPlacement maps output ids to grid row and column
 * and back, so an output's rectangle and a window's outputs are found through grid positions.
 * Source-crop checks compare a window's size against its signal source's resolution.
 */
#include "plan/plan.h"

#include <algorithm>
#include <numeric>

#include "model/model_table.h"
#include "plan/plan_context.h"
#include "plan/rect_cover.h"

namespace {

// Adds the first `count` values in 64 bits, with `count` clamped to the list length. For {1920,
// 1920, 1280} and count 2 the result is 3840; with count 0 it is 0.
int64_t Sum(const std::vector<int32_t>& values, size_t count)
{
    count = std::min(count, values.size());
    return std::accumulate(values.begin(), values.begin() + std::ptrdiff_t(count), int64_t(0));
}

// Output ids 0 and -1 name no output.
bool IsOutput(int32_t id)
{
    return id != -1 && id != 0;
}

// Units of the crop arithmetic: ratios are kept in 1/10000.
constexpr int64_t kRatioUnit = 10000;

// Indexes of the first `count` bands of the listed sizes that [lo, hi) meets.
std::vector<int32_t> BandsMet(const std::vector<int32_t>& sizes, int32_t count, int64_t lo, int64_t hi)
{
    std::vector<int32_t> met;
    const size_t n = std::min(size_t(std::max(count, 0)), sizes.size());
    int64_t start = 0;
    for (size_t i = 0; i < n; ++i) {
        const int64_t end = start + sizes[i];
        if (start < end && start < hi && end > lo)
            met.push_back(int32_t(i));
        start = end;
    }
    return met;
}

// Indexes of the cells of `count` uniform cells of `size` that [lo, hi)
// meets; worked out rather than walked, as counts come from files.
std::vector<int32_t> CellsMet(int64_t size, int32_t count, int64_t lo, int64_t hi)
{
    std::vector<int32_t> met;
    if (size <= 0 || count <= 0 || hi <= lo)
        return met;
    const int64_t first = std::max<int64_t>(0, lo >= 0 ? lo / size : 0);
    const int64_t last = std::min<int64_t>(int64_t(count) - 1, hi <= 0 ? -1 : (hi - 1) / size);
    for (int64_t i = first; i <= last; ++i)
        met.push_back(int32_t(i));
    return met;
}

} // namespace

// A sized grid sums every listed width and height, whatever rows_ and cols_ say. Otherwise the
// size is the cell resolution times the count, for example 1920 × 3 columns = 5760, clamped to
// int32.
Size CQelPlan::GetPixelSize() const
{
    if (type_ == kPlanSizedGrid)
        return Size{ClampInt32(Sum(columnWidths_, columnWidths_.size())),
                    ClampInt32(Sum(rowHeights_, rowHeights_.size()))};
    return Size{ClampInt32(int64_t(resolution_.width) * cols_), ClampInt32(int64_t(resolution_.height) * rows_)};
}

Rect CQelPlan::GetPixelRect() const
{
    const Size size = GetPixelSize();
    return Rect{0, 0, size.cx, size.cy};
}

// A fullscreen window on a sized grid covers the whole pixel rect. On other grids it covers the
// wall less the margins: with width 1920, 2 columns and left and right margins of 10, it spans 10
// to 3830.
Rect CQelPlan::GetWindowRect(const WindowPtr& window) const
{
    if (!window)
        return Rect{};
    if (!window->fullscreen)
        return window->rect;
    if (type_ == kPlanSizedGrid)
        return GetPixelRect();
    return MakeRect(margin_.left, margin_.top, int64_t(resolution_.width) * cols_ - margin_.right,
                    int64_t(resolution_.height) * rows_ - margin_.bottom);
}

// An output not found in the placement, or placed outside rows_ × cols_, gives an empty rect.
Rect CQelPlan::GetOutputRect(int32_t outputId, const std::shared_ptr<const WallPlacement>& placement) const
{
    if (type_ == kPlanSizedGrid)
        return GetOutputRectBySizes(outputId, placement);
    int32_t row = 0;
    int32_t col = 0;
    if (!placement || !placement->FindOutput(outputId, row, col))
        return Rect{};
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_)
        return Rect{};
    const int64_t w = resolution_.width;
    const int64_t h = resolution_.height;
    return MakeRect(w * col, h * row, w * (col + 1), h * (row + 1));
}

Rect CQelPlan::GetOutputRectBySizes(int32_t outputId, const std::shared_ptr<const WallPlacement>& placement) const
{
    int32_t row = 0;
    int32_t col = 0;
    if (!placement || !placement->FindOutput(outputId, row, col))
        return Rect{};
    // Lists shorter than the grid give no screen rather than a read past them.
    if (row < 0 || col < 0 || size_t(row) >= rowHeights_.size() || size_t(col) >= columnWidths_.size())
        return Rect{};
    // The left edge is the sum of the widths before this column: for widths {1920, 1280} and
    // column 1, it spans 1920 to 3200.
    const int64_t left = Sum(columnWidths_, size_t(col));
    const int64_t top = Sum(rowHeights_, size_t(row));
    return MakeRect(left, top, left + columnWidths_[size_t(col)], top + rowHeights_[size_t(row)]);
}

Rect CQelPlan::IntersectWindowRect(const WindowPtr& window, const Rect& rect) const
{
    return IntersectRect(GetWindowRect(window), rect);
}

// Crosses the rows met with the columns met and collects ids in row-major order, skipping grid
// positions that hold no output. Only the first rows_ and cols_ bands count on a sized grid.
std::vector<int32_t> CQelPlan::GetWindowOutputs(const WindowPtr& window,
                                                const std::shared_ptr<const WallPlacement>& placement) const
{
    std::vector<int32_t> ids;
    if (!window || !placement)
        return ids;
    const Rect wr = GetWindowRect(window);
    if (RectEmpty(wr))
        return ids;

    const std::vector<int32_t> rows = type_ == kPlanSizedGrid ? BandsMet(rowHeights_, rows_, wr.top, wr.bottom)
                                                              : CellsMet(resolution_.height, rows_, wr.top, wr.bottom);
    const std::vector<int32_t> cols = type_ == kPlanSizedGrid ? BandsMet(columnWidths_, cols_, wr.left, wr.right)
                                                              : CellsMet(resolution_.width, cols_, wr.left, wr.right);
    for (int32_t r : rows) {
        for (int32_t c : cols) {
            const int32_t id = placement->OutputAt(r, c);
            if (IsOutput(id))
                ids.push_back(id);
        }
    }
    return ids;
}

// True only when the placement places on outputs, the plan is not a switch plan, no watch cell
// names an input, and either the placement holds no output or at least one window has a source and
// none of those windows touches an output. Windows whose source is -1 are ignored, and if every
// window is such, the result is false.
bool CQelPlan::PlacesNothing(const std::shared_ptr<const WallPlacement>& placement) const
{
    // Codes without a row have no builder.
    const bool onOutputs = placement && ModelRowOf(placement->kind).placesOnOutputs;
    if (!onOutputs || type_ == kPlanSwitch)
        return false;
    for (const auto& watch : watchWindows_)
        if (watch && std::any_of(watch->cells.begin(), watch->cells.end(), [](int32_t id) { return id != -1; }))
            return false;
    if (std::none_of(placement->Cells().begin(), placement->Cells().end(),
                     [](const auto& cell) { return IsOutput(cell.second); }))
        return true;
    bool shown = false;
    for (const auto& window : windows_) {
        if (window->sigsrc == -1)
            continue;
        shown = true;
        if (!GetWindowOutputs(window, placement).empty())
            return false;
    }
    return shown;
}

// Compares the window's size with the crop, or with the full source when the crop is empty. It
// returns 0 when they are equal or the source is unknown, 1 when the window is larger in both
// directions, and -1 otherwise. For example, a 1920×1080 source in a 3840×2160 window gives 1.
int32_t CQelPlan::CheckWindowSource(const WindowPtr& window) const
{
    if (!window)
        return 0;
    const auto source = SigSrcResolution(window->processor, window->sigsrc);
    if (!source)
        return 0;
    int64_t cropW = source->width;
    int64_t cropH = source->height;
    if (!RectEmpty(window->rcsigsrc)) {
        cropW = RectWidth(window->rcsigsrc);
        cropH = RectHeight(window->rcsigsrc);
    }
    const Rect wr = GetWindowRect(window);
    const int64_t w = RectWidth(wr);
    const int64_t h = RectHeight(wr);
    if (w == cropW && h == cropH)
        return 0;
    if (w > cropW && h > cropH)
        return 1;
    return -1;
}

// Writes results into the window even though the method is const. The full size is the source
// scaled through a ratio truncated to 1/10000: source width 1920 with window width 7 gives
// 19200000/7 = 2742857, then × 7 / 10000 = 1919. A crop left of 960 then maps to 960 × 1919 / 1920
// = 959.
void CQelPlan::CheckWindowSourceCrop(const WindowPtr& window) const
{
    if (!window || RectEmpty(window->rcsigsrc))
        return;
    const auto source = SigSrcResolution(window->processor, window->sigsrc);
    if (!source)
        return;
    const int64_t srcW = source->width;
    const int64_t srcH = source->height;
    const Rect wr = GetWindowRect(window);
    const int64_t winW = RectWidth(wr);
    const int64_t winH = RectHeight(wr);
    if (srcW <= 0 || srcH <= 0 || winW <= 0 || winH <= 0)
        return;
    const int64_t fullW = (srcW * kRatioUnit / winW) * winW / kRatioUnit;
    const int64_t fullH = (srcH * kRatioUnit / winH) * winH / kRatioUnit;
    window->szsigsrcfull = Size{ClampInt32(fullW), ClampInt32(fullH)};
    const int64_t left = int64_t(window->rcsigsrc.left) * fullW / srcW;
    const int64_t top = int64_t(window->rcsigsrc.top) * fullH / srcH;
    window->rcsigsrcinner = MakeRect(left, top, left + winW, top + winH);
}

// --- Watch cells ---

namespace CellGrid {

// A side above kMaxSplit resets to 0 × 0 with no cells. Otherwise row × col cells of -1 are made,
// -1 being the value PlacesNothing treats as an unassigned cell; a side of 0 or less also leaves
// no cells.
void Reset(CQelWatchWindow& window, int32_t row, int32_t col)
{
    if (row > kMaxSplit || col > kMaxSplit)
        row = col = 0;
    window.row = row;
    window.col = col;
    window.cells.clear();
    if (row > 0 && col > 0)
        window.cells.assign(size_t(row) * size_t(col), -1);
}

} // namespace CellGrid

// An index outside the list reads as -1, the same value as an unassigned cell.
int32_t IntListAt(const CQelWatchWindow& window, int32_t n)
{
    if (n < 0 || size_t(n) >= window.cells.size())
        return -1;
    return window.cells[size_t(n)];
}

// A maximised cell takes the whole output and every other cell gets an empty rect. Rows divide
// evenly, and the last row takes any remainder. For width 1923 and 3 columns, cellW is 641, which
// is odd, so the step is 642 and the cells span [0, 642), [642, 1284) and [1284, 1923).
Rect SplitCellRect(const CQelWatchWindow& window, int32_t row, int32_t col,
                   const std::shared_ptr<const WallPlacement>& placement)
{
    const int32_t rows = window.row;
    const int32_t cols = window.col;
    if (rows < 1 || cols < 1 || row < 0 || row >= rows || col < 0 || col >= cols)
        return Rect{};
    if (!placement)
        return Rect{};
    const int64_t width = placement->output.width;
    const int64_t height = placement->output.height;
    if (width <= 0 || height <= 0)
        return Rect{};
    const bool maximised = window.maxRow >= 0 && window.maxRow < rows && window.maxCol >= 0 && window.maxCol < cols;
    if (maximised) {
        if (row == window.maxRow && col == window.maxCol)
            return MakeRect(0, 0, width, height);
        return Rect{};
    }

    // An odd right edge moves one pixel right and the next cell starts
    // there. Cells start on even x, so with an odd cell width every edge
    // moves and each cell takes one pixel more.
    const int64_t cellW = width / cols;
    const int64_t step = cellW % 2 == 0 ? cellW : cellW + 1;
    const int64_t left = std::min(step * col, width);
    const int64_t right = col == cols - 1 ? width : std::min(step * (col + 1), width);
    const int64_t cellH = height / rows;
    const int64_t top = cellH * row;
    const int64_t bottom = row == rows - 1 ? height : top + cellH;
    return MakeRect(left, top, right, bottom);
}
