/*
 * Computes the video-wall grid's geometry, cell labels and right-click menu from plain data, with
 * no window involved. Sizes in wall pixels come from the grid's own row and column lists on kinds
 * with cell sizes, else from the output resolution. LayoutWall turns those sizes into client-pixel
 * edge vectors, which CellRect and HitTest then read. WallLabel and WallMenu match cell contents
 * against the source's outputs by id. ApplyWallCommand applies the command ids the menu offers
 * back onto the cell map.
 */
#include "views/video_wall_layout.h"

#include "core/language_tr.h"
#include "model/processor.h"
#include "platform/rect_math.h"

#include <algorithm>
#include <numeric>

// The build fails unless the header's cell map is the processor's wall map type, so maps pass
// between them unconverted.
static_assert(std::is_same_v<WallCellMap, CQelProcessor::WallMap>);

namespace {

constexpr ui::ColorRef kAssignedText = ui::rgb(255, 255, 255);
// Red marks a cell in the sized form that has no output chosen.
constexpr ui::ColorRef kUnassignedSizedText = ui::rgb(255, 0, 0);

// Gives the list entry only when the kind has its own sizes and the index is inside the list; with
// sizes {1920}, index 1 gives the fallback.
int32_t ownSizeOr(const std::vector<int32_t>& sizes, bool own, int32_t index, int32_t fallback)
{
    if (own && index >= 0 && size_t(index) < sizes.size())
        return sizes[size_t(index)];
    return fallback;
}

int32_t totalOr(const std::vector<int32_t>& sizes, bool own, int32_t unit, int32_t count)
{
    if (own) {
        // Summed in 64 bits so large sizes cannot overflow before the clamp; an empty or all-zero
        // list falls through to unit times count, e.g. 1920 x 3 = 5760.
        const int64_t sum = std::accumulate(sizes.begin(), sizes.end(), int64_t(0));
        if (sum > 0)
            return ClampInt32(sum);
    }
    return ClampInt32(int64_t(unit) * count);
}

std::vector<int32_t> uniformEdges(int32_t origin, int64_t extent, int32_t count)
{
    // Integer step with the remainder past the last cell: extent 1000 and count 3 give step 333
    // and edges at +0, +333, +666, +999. A negative extent makes every edge the origin; LayoutWall
    // keeps count at least 1.
    const int64_t step = std::max<int64_t>(extent, 0) / count;
    std::vector<int32_t> edges(size_t(count) + 1);
    for (int32_t i = 0; i <= count; ++i)
        edges[size_t(i)] = ClampInt32(origin + step * i);
    return edges;
}

// Each edge truncated on its own, as the grid was always drawn; empty when
// the sizes add up to nothing, which has no scale.
std::vector<int32_t> scaledEdges(int32_t origin, int64_t extent, const std::vector<int64_t>& sizes)
{
    const int64_t total = std::accumulate(sizes.begin(), sizes.end(), int64_t(0));
    if (total <= 0)
        return {};
    // Client pixels per wall pixel. Example: extent 1000, sizes {1920, 1920, 960}, total 4800,
    // scale about 0.2083; running sums 1920, 3840, 4800 give edges +400, +800, +1000. Each edge
    // comes from the running sum, so truncation never accumulates across cells.
    const double scale = double(std::max<int64_t>(extent, 0)) / double(total);
    std::vector<int32_t> edges{origin};
    int64_t sum = 0;
    for (int64_t size : sizes) {
        sum += size;
        edges.push_back(ClampInt32(origin + int64_t(TruncInt32(double(sum) * scale))));
    }
    return edges;
}

// The drawn sizes: through the same lookup as the size queries, so a list
// shorter than the grid is never read past its end; a negative size draws
// as nothing.
template <class SizeOf>
std::vector<int64_t> drawnSizes(int32_t count, SizeOf sizeOf)
{
    std::vector<int64_t> sizes(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        sizes[size_t(i)] = std::max<int32_t>(sizeOf(i), 0);
    return sizes;
}

// The span of the edges holding v; the edges never decrease.
std::optional<int32_t> spanOf(const std::vector<int32_t>& edges, int32_t v)
{
    // The span is the one before the first edge greater than v. Edges {0, 400, 800, 1000} with v =
    // 400 give span 1. A point on the last edge or before the first matches nothing. A zero-size
    // span is passed over, so it is never hit.
    const auto after = std::upper_bound(edges.begin(), edges.end(), v);
    if (after == edges.begin() || after == edges.end())
        return std::nullopt;
    return int32_t(after - edges.begin()) - 1;
}

} // namespace

int32_t WallRowHeight(const WallGrid& grid, const WallSource& source, int32_t row)
{
    return ownSizeOr(grid.rowHeights, CQelProcessor::HasCellSizes(source.kind), row, source.output.cy);
}

int32_t WallColumnWidth(const WallGrid& grid, const WallSource& source, int32_t column)
{
    return ownSizeOr(grid.colWidths, CQelProcessor::HasCellSizes(source.kind), column, source.output.cx);
}

int32_t WallTotalHeight(const WallGrid& grid, const WallSource& source)
{
    return totalOr(grid.rowHeights, CQelProcessor::HasCellSizes(source.kind), source.output.cy, grid.rows);
}

int32_t WallTotalWidth(const WallGrid& grid, const WallSource& source)
{
    return totalOr(grid.colWidths, CQelProcessor::HasCellSizes(source.kind), source.output.cx, grid.cols);
}

bool WallPaintsSized(const WallGrid& grid, int32_t kind)
{
    return CQelProcessor::HasCellSizes(kind) && !grid.rowHeights.empty() && !grid.colWidths.empty();
}

Rect WallLayout::CellRect(const WallCell& cell) const
{
    const auto [row, col] = cell;
    // A cell outside the edges, including every cell of an empty layout, gives an empty rectangle
    // instead of reading past the vectors.
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols())
        return Rect{};
    return Rect{xs[size_t(col)], ys[size_t(row)], xs[size_t(col) + 1], ys[size_t(row) + 1]};
}

std::optional<WallCell> WallLayout::HitTest(const Point& pt) const
{
    const auto row = spanOf(ys, pt.y);
    const auto col = spanOf(xs, pt.x);
    if (!row || !col)
        return std::nullopt;
    return WallCell{*row, *col};
}

WallLayout LayoutWall(const Rect& client, const WallGrid& grid, const WallSource& source, bool sized)
{
    WallLayout layout;
    // A grid with no rows or columns keeps the empty layout, so HitTest finds nothing; this also
    // keeps uniformEdges from dividing by zero.
    if (grid.rows < 1 || grid.cols < 1)
        return layout;
    if (sized) {
        layout.xs = scaledEdges(client.left, RectWidth(client),
                                drawnSizes(grid.cols, [&](int32_t c) { return WallColumnWidth(grid, source, c); }));
        layout.ys = scaledEdges(client.top, RectHeight(client),
                                drawnSizes(grid.rows, [&](int32_t r) { return WallRowHeight(grid, source, r); }));
        // Sized only when both axes had a positive total; otherwise both axes are redone
        // uniformly, so the forms never mix.
        layout.sized = !layout.xs.empty() && !layout.ys.empty();
    }
    if (!layout.sized) {
        layout.xs = uniformEdges(client.left, RectWidth(client), grid.cols);
        layout.ys = uniformEdges(client.top, RectHeight(client), grid.rows);
    }
    return layout;
}

WallCellLabel WallLabel(const WallGrid& grid, const WallSource& source, bool sized, const WallCell& cell)
{
    const QString* name = nullptr;
    // An id that is no longer among the source's outputs leaves name null, so that cell reads as
    // unassigned.
    const auto it = grid.cells.find(cell);
    if (it != grid.cells.end()) {
        const auto output = std::find_if(source.outputs.begin(), source.outputs.end(),
                                         [&](const WallOutput& o) { return o.id == it->second; });
        if (output != source.outputs.end())
            name = &output->name;
    }
    // The sized form puts the cell's own size on a new line and shows the red prompt when
    // unassigned; the uniform form shows the output resolution with a no-signal text.
    if (sized) {
        const QString size = QString("\r\n(%1 x %2)")
                                 .arg(WallColumnWidth(grid, source, cell.second))
                                 .arg(WallRowHeight(grid, source, cell.first));
        if (name)
            return {*name + size, kAssignedText};
        return {TranslateText("请选择输出口") + size, kUnassignedSizedText};
    }
    const QString size = QString(" (%1 x %2)").arg(source.output.cx).arg(source.output.cy);
    return {(name ? *name : Tr("无信号", "wall cell")) + size, kAssignedText};
}

ui::MenuSpec WallMenu(const WallGrid& grid, const WallSource& source, const std::set<int32_t>& excluded)
{
    // Ids already held by a cell are left off the menu, so the menu places each output in one cell
    // at most.
    std::set<int32_t> placed;
    for (const auto& [cell, id] : grid.cells)
        placed.insert(id);
    ui::MenuSpec menu;
    for (const WallOutput& output : source.outputs) {
        // 0 is a dismissed menu, and the commands follow the output ids.
        if (output.id < 1 || output.id > kWallMaxOutputCommand || excluded.count(output.id) || placed.count(output.id))
            continue;
        menu.items.push_back(ui::MenuSpec::item(output.id, output.name));
    }
    // The separator sits only between output items and the two commands.
    if (!menu.items.empty())
        menu.items.push_back(ui::MenuSpec::separatorItem());
    menu.items.push_back(ui::MenuSpec::item(kWallRemoveCommand, TranslateText("删除信号")));
    menu.items.push_back(ui::MenuSpec::item(kWallClearCommand, TranslateText("清空所有信号")));
    return menu;
}

bool ApplyWallCommand(WallCellMap& cells, const std::optional<WallCell>& hit, int command)
{
    // An output command replaces whatever the clicked cell held. Output and remove commands need a
    // clicked cell, and remove reports true only if the cell held an output. Clear reports true
    // even on an empty map. Any other command, 0 included, returns false.
    if (command >= 1 && command <= kWallMaxOutputCommand && hit) {
        cells[*hit] = command;
        return true;
    }
    if (command == kWallRemoveCommand && hit)
        return cells.erase(*hit) > 0;
    if (command == kWallClearCommand) {
        cells.clear();
        return true;
    }
    return false;
}
