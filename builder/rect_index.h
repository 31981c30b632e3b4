#pragma once
// Which of a fixed list of rectangles meet a given one, without trying each:
// a window on a wall of thousands of outputs meets a handful of them, and
// the wall view asks for every window on every mouse move.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

class RectIndex {
public:
    RectIndex() = default;
    explicit RectIndex(std::vector<Rect> rects);

    // The indexes, ascending, of the rectangles that share a pixel with `r`
    // (right and bottom edges excluded); an empty one meets none.
    void Meeting(const Rect& r, std::vector<size_t>& out) const;
    const Rect& At(size_t i) const { return rects_[i]; }
    size_t Size() const { return rects_.size(); }

private:
    // The buckets (columns and rows) that the span [lo, hi) of one axis covers.
    struct Span {
        int64_t first = 0;
        int64_t last = -1;
    };
    // Of `count` buckets `size` wide from `origin`.
    static Span Covered(int64_t lo, int64_t hi, int64_t origin, int64_t count, int64_t size);
    Span Cols(int64_t lo, int64_t hi) const { return Covered(lo, hi, left_, cols_, cellWidth_); }
    Span Rows(int64_t lo, int64_t hi) const { return Covered(lo, hi, top_, rows_, cellHeight_); }

    std::vector<Rect> rects_;
    int64_t left_ = 0;
    int64_t top_ = 0;
    int64_t cellWidth_ = 1;
    int64_t cellHeight_ = 1;
    int64_t cols_ = 0;
    int64_t rows_ = 0;
    // Bucket b (row-major) lists entries_[starts_[b]] .. entries_[starts_[b + 1]].
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> entries_;
    // Rectangles over too many buckets, tried for every query.
    std::vector<uint32_t> large_;
};
