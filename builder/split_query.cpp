// The wall view's shortage overlay: an output shows at most 9 horizontal
// bands of window pieces and at most 4 covered cells in a band. Each output
// is cut along the visible window edges and the cells past those limits
// are reported.
#include "builder/pro8part_sender.h"

#include <algorithm>

#include "builder/builder_rects.h"
#include "plan/rect_cover.h"
#include "plan/plan.h"

namespace _8PART_NS {

namespace {

struct Piece {
    ::Rect rect;
    uint32_t layer = 0;
};

// Adds `v` unless it is there already; the first stays.
void AddUnique(std::vector<int32_t>& values, int32_t v)
{
    if (std::find(values.begin(), values.end(), v) == values.end())
        values.push_back(v);
}

} // namespace

void CPro8PartSender::SplitOutput(tagMonitorInvalidSegmentWindow& result, const RectIndex& windows) const
{
    // OSD windows are drawn over everything and take no piece. Every
    // piece and edge lies in the output, so windows that miss it matter
    // to none of them.
    const ::Rect& area = result.rect;
    std::vector<size_t> met;
    windows.Meeting(area, met);
    std::vector<const tagWindowRecord*> shown;
    for (size_t i : met) {
        const auto& record = records_[i];
        if (record->window && record->window->sigsrc != kLogoSigSrc)
            shown.push_back(record.get());
    }

    // Filled again for each band: the view asks on every mouse move of a
    // drag, so the lists are kept rather than made anew.
    const auto piecesOf = [&](const ::Rect& region, std::vector<Piece>& pieces) {
        pieces.clear();
        for (const auto* record : shown) {
            ::Rect part;
            if (IntersectRects(record->rect, region, &part))
                pieces.push_back({part, uint32_t(record->window->layer)});
        }
    };
    // An edge is a strip one pixel thick along the piece's side; it cuts
    // only when some of it shows past the windows above the piece.
    // Windows that miss the edge cannot hide any of it.
    std::vector<::Rect> above;
    const auto visible = [&](const ::Rect& edge, uint32_t layer) {
        above.clear();
        for (const auto* record : shown)
            if (uint32_t(record->window->layer) > layer && IntersectRects(record->rect, edge))
                above.push_back(record->rect);
        return !SubtractRects(edge, above).empty();
    };

    std::vector<Piece> pieces;
    piecesOf(area, pieces);

    std::vector<int32_t> rows{area.top, area.bottom};
    for (const auto& p : pieces) {
        if (visible({p.rect.left, p.rect.top, p.rect.right, p.rect.top + 1}, p.layer))
            AddUnique(rows, p.rect.top);
        if (visible({p.rect.left, p.rect.bottom - 1, p.rect.right, p.rect.bottom}, p.layer))
            AddUnique(rows, p.rect.bottom);
    }
    std::sort(rows.begin(), rows.end());

    std::vector<Piece> stripPieces;
    std::vector<int32_t> cols;
    for (size_t band = 0; band + 1 < rows.size(); ++band) {
        const ::Rect strip{area.left, rows[band], area.right, rows[band + 1]};
        cols.assign({strip.left, strip.right});
        piecesOf(strip, stripPieces);
        for (const auto& p : stripPieces) {
            if (visible({p.rect.left, p.rect.top, p.rect.left + 1, p.rect.bottom}, p.layer))
                AddUnique(cols, p.rect.left);
            if (visible({p.rect.right - 1, p.rect.top, p.rect.right, p.rect.bottom}, p.layer))
                AddUnique(cols, p.rect.right);
        }
        std::sort(cols.begin(), cols.end());

        int32_t covered = 0;
        for (size_t i = 0; i + 1 < cols.size(); ++i) {
            const ::Rect cell{cols[i], strip.top, cols[i + 1], strip.bottom};
            const int64_t cx = (int64_t(cell.left) + cell.right) / 2;
            const int64_t cy = (int64_t(cell.top) + cell.bottom) / 2;
            const bool isCovered =
                std::any_of(pieces.begin(), pieces.end(), [&](const Piece& p) { return PtInRect(p.rect, cx, cy); });
            if (band >= size_t{kMaxBands} || covered >= kMaxCoveredPerBand)
                result.invalid.push_back({cell, 0});
            if (isCovered)
                ++covered;
        }
    }
}

RectIndex CPro8PartSender::WindowIndex() const
{
    std::vector<::Rect> rects;
    rects.reserve(records_.size());
    for (const auto& record : records_)
        rects.push_back(record->rect);
    return RectIndex(std::move(rects));
}

::Rect CPro8PartSender::MonitorArea(const PS_NS::tagMonitor& monitor)
{
    return {monitor.x, monitor.y, ClampToInt(int64_t(monitor.x) + monitor.width),
            ClampToInt(int64_t(monitor.y) + monitor.height)};
}

std::shared_ptr<tagMonitorInvalidSegmentWindow> CPro8PartSender::SplitMonitor(const PS_NS::tagMonitor& monitor,
                                                                              const RectIndex& windows) const
{
    auto result = std::make_shared<tagMonitorInvalidSegmentWindow>();
    result->row = monitor.row;
    result->col = monitor.col;
    result->rect = MonitorArea(monitor);
    SplitOutput(*result, windows);
    return result;
}

int CPro8PartSender::CheckPlacementBySplit(std::vector<std::shared_ptr<tagMonitorInvalidSegmentWindow>>& out)
{
    if (!processor_ || !plan_)
        return 0;
    CollectBoards();
    CollectWindows();
    AddMonitors();
    const RectIndex windows = WindowIndex();
    for (const auto& monitor : gridMonitors_)
        out.push_back(SplitMonitor(*monitor, windows));
    return 0;
}

} // namespace _8PART_NS
