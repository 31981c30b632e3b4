#pragma once
// What no processor's wall exceeds, and so what a file may describe: the
// outputs run at most 4K (3840 pixels the long way, the other way up on a
// turned screen), a screen is never larger than its output, and the wall
// set-up offers at most 32 rows and 32 columns of screens. Anything larger
// comes from a damaged file and must not size an allocation.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kMaxWallGridSide = 32;
inline constexpr int32_t kMaxScreenSide = 3840;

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
