/*
 * Builds a uniform grid of buckets over the rectangles' bounding box and files each non-empty
 * rectangle's index in every bucket it covers, in two flat arrays: starts_ holds the offsets,
 * entries_ the indexes. A rectangle over more than kMaxBucketsPerRect buckets goes to large_
 * instead. Meeting reads the buckets under the query row by row and adds large_, then sorts, drops
 * duplicates and keeps only true intersections.
 */
#include "builder/rect_index.h"

#include <algorithm>
#include <utility>

#include "platform/rect_math.h"

namespace {

// A rectangle over more buckets than this is tried for every query, so
// that a few large ones do not fill the buckets.
constexpr int64_t kMaxBucketsPerRect = 16;

// Works on its own copy and never returns less than 1, so cell sizes never divide by zero; it is
// called only with a non-empty vector.
int64_t Median(std::vector<int64_t> values)
{
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return std::max<int64_t>(values[values.size() / 2], 1);
}

// Rounds up for a positive b and a non-negative a: CeilDiv(25, 10) is 3.
int64_t CeilDiv(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}

} // namespace

RectIndex::RectIndex(std::vector<Rect> rects) : rects_(std::move(rects))
{
    Rect bounds{};
    std::vector<int64_t> widths;
    std::vector<int64_t> heights;
    for (const Rect& r : rects_) {
        if (RectEmpty(r))
            continue;
        bounds = UnionRect(bounds, r);
        widths.push_back(RectWidth(r));
        heights.push_back(RectHeight(r));
    }
    // With no non-empty rectangle, cols_ and rows_ stay 0 and starts_ stays empty. Covered then
    // gives empty spans, so Meeting returns nothing.
    if (widths.empty())
        return;
    // Buckets of a typical rectangle's size, so that most rectangles take
    // one to four; larger where scattered rectangles would need more
    // buckets than there are rectangles.
    left_ = bounds.left;
    top_ = bounds.top;
    cellWidth_ = Median(widths);
    cellHeight_ = Median(heights);
    // For 100 rectangles the cap is 464 buckets. Each doubling of both sides about quarters the
    // count.
    const int64_t maxBuckets = 4 * int64_t(widths.size()) + 64;
    while (CeilDiv(RectWidth(bounds), cellWidth_) * CeilDiv(RectHeight(bounds), cellHeight_) > maxBuckets) {
        cellWidth_ *= 2;
        cellHeight_ *= 2;
    }
    cols_ = CeilDiv(RectWidth(bounds), cellWidth_);
    rows_ = CeilDiv(RectHeight(bounds), cellHeight_);

    // Counted first, then filled: one allocation, however many buckets.
    starts_.assign(size_t(cols_ * rows_ + 1), 0);
    const auto forEachBucket = [&](const Rect& r, auto&& visit) {
        const Span cols = Cols(r.left, r.right);
        const Span rows = Rows(r.top, r.bottom);
        for (int64_t row = rows.first; row <= rows.last; ++row)
            for (int64_t col = cols.first; col <= cols.last; ++col)
                visit(size_t(row * cols_ + col));
    };
    std::vector<bool> large(rects_.size(), false);
    for (size_t i = 0; i < rects_.size(); ++i) {
        const Rect& r = rects_[i];
        if (RectEmpty(r))
            continue;
        const Span cols = Cols(r.left, r.right);
        const Span rows = Rows(r.top, r.bottom);
        if ((cols.last - cols.first + 1) * (rows.last - rows.first + 1) > kMaxBucketsPerRect) {
            large[i] = true;
            large_.push_back(uint32_t(i));
            continue;
        }
        // Counts go one slot up, at b + 1, so the prefix sum below leaves starts_[b] at bucket b's
        // first entry.
        forEachBucket(r, [&](size_t b) { ++starts_[b + 1]; });
    }
    for (size_t b = 1; b < starts_.size(); ++b)
        starts_[b] += starts_[b - 1];
    entries_.resize(starts_.back());
    // next[b] is where bucket b's next index goes. Indexes are visited ascending, so each bucket
    // lists them in order.
    std::vector<uint32_t> next(starts_.begin(), starts_.end() - 1);
    for (size_t i = 0; i < rects_.size(); ++i)
        if (!RectEmpty(rects_[i]) && !large[i])
            forEachBucket(rects_[i], [&](size_t b) { entries_[next[b]++] = uint32_t(i); });
}

RectIndex::Span RectIndex::Covered(int64_t lo, int64_t hi, int64_t origin, int64_t count, int64_t size)
{
    lo = std::max(lo, origin);
    hi = std::min(hi, origin + count * size);
    if (hi <= lo)
        return Span{};
    // Clamps [lo, hi) to the grid. With origin 0, size 10, count 5, lo 15 and hi 30, the span is
    // buckets 1 to 2, since hi is exclusive. A span wholly outside is the default (0, -1), which
    // no loop enters.
    return Span{(lo - origin) / size, (hi - 1 - origin) / size};
}

void RectIndex::Meeting(const Rect& r, std::vector<size_t>& out) const
{
    out.clear();
    if (RectEmpty(r))
        return;
    out.assign(large_.begin(), large_.end());
    const Span cols = Cols(r.left, r.right);
    const Span rows = Rows(r.top, r.bottom);
    for (int64_t row = rows.first; row <= rows.last && cols.first <= cols.last; ++row) {
        // Within one row, buckets cols.first to cols.last are adjacent in row-major order, so
        // their entries form a single run.
        const size_t first = size_t(row * cols_ + cols.first);
        const size_t last = size_t(row * cols_ + cols.last);
        for (uint32_t e = starts_[first]; e < starts_[last + 1]; ++e)
            out.push_back(entries_[e]);
    }
    // A rectangle over several buckets is listed once, in the list's order.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    out.erase(std::remove_if(out.begin(), out.end(), [&](size_t i) { return RectEmpty(IntersectRect(rects_[i], r)); }),
              out.end());
}
