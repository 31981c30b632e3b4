#pragma once
// What no processor's wall exceeds, and so what a file may describe: an
// output mode's width and height are 16-bit numbers in the processor's
// timing (the custom mode takes up to 65535 each way), a screen is never
// larger than its output, and the wall set-up offers at most 32 rows and
// 32 columns of screens. Anything larger comes from a damaged file. Within
// these a wall is over two million pixels a side: the work done for it is
// bounded by what the processor shows (builder/), never by its pixels.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kMaxWallGridSide = 32;
inline constexpr int32_t kMaxScreenSide = 65535;

// Why rows x cols screens of these row heights and column widths are no
// processor's wall; empty when they can be one. A size of 0 is a screen
// not yet set up; counts below 1 are the caller's to judge.
inline std::string WallLimitProblem(int32_t rows, int32_t cols, const std::vector<int32_t>& rowHeights,
                                    const std::vector<int32_t>& colWidths)
{
    if (rows > kMaxWallGridSide || cols > kMaxWallGridSide)
        return "the screen grid is larger than any wall";
    const auto screens = [](const std::vector<int32_t>& sizes) {
        return sizes.size() <= size_t(kMaxWallGridSide) && std::all_of(sizes.begin(), sizes.end(), [](int32_t size) {
                   return size >= 0 && size <= kMaxScreenSide;
               });
    };
    if (!screens(rowHeights) || !screens(colWidths))
        return "the row heights or column widths are no screens'";
    return {};
}

// Whether an output or a screen can be this large.
inline bool ScreenSizeFits(int32_t width, int32_t height)
{
    return width <= kMaxScreenSide && height <= kMaxScreenSide;
}
