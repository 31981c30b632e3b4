/*
 * Holds the rules behind the LED wall setup. A LedWallDraft is copied from the processor, edited
 * through its row and column counts and sizes, checked, and written back. DraftOf copies the
 * processor's wall, and StartDraft fits it to an output resolution so that every row and column
 * has a size. The Set functions and TakeDraftEdit each change one value or refuse it with a
 * message, and they keep the totals equal to the sums. FinishProblem gives the first reason the
 * draft cannot be committed, and CommitDraft writes the draft into the processor's wall while
 * keeping that wall's other fields.
 */
#include "dialogs/wall_setup_core.h"

#include "core/language_tr.h"
#include "dialogs/field_check.h"
#include "model/model_table.h"
#include "model/processor.h"

#include <algorithm>
#include <numeric>

namespace {

int64_t Sum(const std::vector<int32_t>& sizes)
{
    return std::accumulate(sizes.begin(), sizes.end(), int64_t(0));
}

int32_t SumClamped(const std::vector<int32_t>& sizes)
{
    // The sum is taken in 64 bits and then clamped, so two sizes of 2000000000 give 2147483647
    // rather than a wrapped negative.
    return int32_t(std::clamp<int64_t>(Sum(sizes), INT32_MIN, INT32_MAX));
}

void FitSizes(std::vector<int32_t>& sizes, int32_t count, int32_t unit)
{
    // Growing fills the new entries with unit, shrinking drops the last ones, and a negative count
    // empties the list; {100, 120} with count 4 and unit 1080 becomes {100, 120, 1080, 1080}.
    sizes.resize(size_t(std::max(count, 0)), unit);
}

void EraseOutside(LedWallDraft& draft)
{
    // Screens placed past the current counts are removed, so shrinking from 3 columns to 2 drops
    // every screen in column 2.
    std::erase_if(draft.screens, [&](const auto& entry) {
        const auto [row, col] = entry.first;
        return row < 0 || row >= draft.rows || col < 0 || col >= draft.cols;
    });
}

// What refuses a row's height or a column's width.
struct SizeTexts {
    const char* tooLarge;
    const char* tooSmall;
};
constexpr SizeTexts kHeightTexts{walltext::kHeightTooLarge, walltext::kHeightTooSmall};
constexpr SizeTexts kWidthTexts{walltext::kWidthTooLarge, walltext::kWidthTooSmall};

// One row's (column's) size, from a pixel to the output's: a row of none
// would hide the outputs placed on it.
std::optional<QString> SetSize(std::vector<int32_t>& sizes, int32_t index, int64_t size, int32_t limit,
                               const SizeTexts& texts, int32_t& total)
{
    // The size is checked against the output's size first and against kLedWallMinCellSize second;
    // a refused size changes nothing.
    if (size > limit)
        return Tr(texts.tooLarge).arg(limit);
    if (size < kLedWallMinCellSize)
        return Tr(texts.tooSmall).arg(kLedWallMinCellSize);
    // An index outside the list is skipped once the checks pass, but the total is still
    // recomputed.
    if (index >= 0 && size_t(index) < sizes.size())
        sizes[size_t(index)] = int32_t(size);
    total = SumClamped(sizes);
    return std::nullopt;
}

// The row (column) count, one size a row (column).
std::optional<QString> SetCount(LedWallDraft& draft, int32_t& count, std::vector<int32_t>& sizes, int64_t value,
                                int32_t unit, int32_t& total)
{
    // A refused count leaves the count, the sizes and the screens untouched.
    if (value < 1 || value > kLedWallMaxCells)
        return RangeMessage(1, kLedWallMaxCells);
    // The count is set before the sizes are fitted and the screens erased, because the count here
    // is draft.rows or draft.cols itself, and EraseOutside reads the new value.
    count = int32_t(value);
    FitSizes(sizes, count, unit);
    EraseOutside(draft);
    total = SumClamped(sizes);
    return std::nullopt;
}

int32_t SizeAt(const std::vector<int32_t>& sizes, int32_t index)
{
    // Returns 0 when the selected row or column lies outside the sizes.
    return index >= 0 && size_t(index) < sizes.size() ? sizes[size_t(index)] : 0;
}

} // namespace

std::optional<QString> MarginProblem(const Rect& margins)
{
    // Only the left and right margins must be even, while top and bottom may take any value; the
    // left is checked first, so when both are odd the left is reported.
    if (margins.left % 2 != 0)
        return Tr(walltext::kLeftMarginOdd);
    if (margins.right % 2 != 0)
        return Tr(walltext::kRightMarginOdd);
    return std::nullopt;
}

bool IsLedWallKind(int32_t kind)
{
    return ModelRowOf(kind).ledKind;
}

const char* LedModeName(int32_t kind)
{
    return ModelRowOf(kind).modeName;
}

QString LedWallInfoText(const Resolution& output, size_t outputCount, int32_t kind)
{
    // Three captioned lines, each followed by an indented value; the resolution prints as width *
    // height.
    return QStringLiteral("%1\n    %2 * %3\n%4\n    %5\n%6\n    %7")
        .arg(Tr("※ 处理器输出分辨率："))
        .arg(output.width)
        .arg(output.height)
        .arg(Tr("※ 处理器输出口个数："))
        .arg(qulonglong(outputCount))
        .arg(Tr("※ 当前的工作模式："))
        .arg(QString::fromLatin1(LedModeName(kind)));
}

LedWallDraft DraftOf(const CQelProcessor& processor)
{
    const CQelProcessor::Wall wall = processor.GetWall();
    const Size pixels = processor.GetWallPixelSize();
    LedWallDraft draft;
    draft.rows = wall.rows;
    draft.cols = wall.cols;
    draft.totalWidth = pixels.cx;
    draft.totalHeight = pixels.cy;
    draft.rowHeights = wall.rowHeights;
    draft.colWidths = wall.colWidths;
    draft.screens = wall.cells;
    draft.monitors = wall.watch;
    draft.output = processor.GetOutputResolution();
    // A stored rate of 0 is read as 60.
    if (draft.output.rate == 0)
        draft.output.rate = 60;
    return draft;
}

void StartDraft(LedWallDraft& draft, const Resolution& output)
{
    draft.output = output;
    // Sizes larger than the output are cut to it first; a column 2000 wide on a 1920-wide output
    // becomes 1920.
    for (int32_t& h : draft.rowHeights)
        h = std::min(h, output.height);
    for (int32_t& w : draft.colWidths)
        w = std::min(w, output.width);
    // Every row and column has its size from here on, so the selected
    // cell's always exists.
    draft.rows = std::clamp(draft.rows, 1, kLedWallMaxCells);
    draft.cols = std::clamp(draft.cols, 1, kLedWallMaxCells);
    // Rows and columns that have no size yet get the full output size; 3 columns with only two
    // widths on a 1920-wide output gain a third of 1920.
    FitSizes(draft.rowHeights, draft.rows, output.height);
    FitSizes(draft.colWidths, draft.cols, output.width);
    // The totals are recomputed from the sizes, replacing the pixel size that DraftOf took from
    // the processor.
    draft.totalHeight = SumClamped(draft.rowHeights);
    draft.totalWidth = SumClamped(draft.colWidths);
}

std::optional<QString> SetDraftRows(LedWallDraft& draft, int64_t rows)
{
    // New rows take the output's height and new columns take its width.
    return SetCount(draft, draft.rows, draft.rowHeights, rows, draft.output.height, draft.totalHeight);
}

std::optional<QString> SetDraftCols(LedWallDraft& draft, int64_t cols)
{
    return SetCount(draft, draft.cols, draft.colWidths, cols, draft.output.width, draft.totalWidth);
}

std::optional<QString> SetDraftRowHeight(LedWallDraft& draft, int32_t row, int64_t height)
{
    return SetSize(draft.rowHeights, row, height, draft.output.height, kHeightTexts, draft.totalHeight);
}

std::optional<QString> SetDraftColWidth(LedWallDraft& draft, int32_t col, int64_t width)
{
    return SetSize(draft.colWidths, col, width, draft.output.width, kWidthTexts, draft.totalWidth);
}

int32_t DraftEditValue(const LedWallDraft& draft, LedWallEdit edit, WallCell selected)
{
    switch (edit) {
    // selected.first is the row and selected.second is the column.
    case LedWallEdit::RowHeight: return SizeAt(draft.rowHeights, selected.first);
    case LedWallEdit::ColWidth: return SizeAt(draft.colWidths, selected.second);
    case LedWallEdit::Rows: return draft.rows;
    case LedWallEdit::Cols: return draft.cols;
    }
    return 0;
}

std::optional<QString> TakeDraftEdit(LedWallDraft& draft, LedWallEdit edit, WallCell selected, const QString& text)
{
    const bool count = edit == LedWallEdit::Rows || edit == LedWallEdit::Cols;
    // Any text holding a non-negative integer passes here, and the setters apply the ranges; any
    // other text gets the count range message or the positive-integer message.
    const auto value = ParsePixelField(text);
    if (!value)
        return count ? RangeMessage(1, kLedWallMaxCells) : Tr(walltext::kNotAPositiveInteger);
    switch (edit) {
    case LedWallEdit::RowHeight: return SetDraftRowHeight(draft, selected.first, *value);
    case LedWallEdit::ColWidth: return SetDraftColWidth(draft, selected.second, *value);
    case LedWallEdit::Rows: return SetDraftRows(draft, *value);
    case LedWallEdit::Cols: return SetDraftCols(draft, *value);
    }
    return std::nullopt;
}

bool OutputsOverlap(const WallCells& screens, const std::vector<int32_t>& monitors)
{
    return std::any_of(screens.begin(), screens.end(), [&](const auto& entry) {
        // Screens with a negative output never count; a screen on output 2 overlaps when monitors
        // also holds 2.
        return entry.second >= 0 && std::find(monitors.begin(), monitors.end(), entry.second) != monitors.end();
    });
}

std::vector<int32_t> MonitorsOfCells(const WallCells& cells, int32_t count)
{
    std::vector<int32_t> monitors;
    for (int32_t i = 0; i < count; ++i) {
        // Only row 0 of the cells is read: monitor i is the output at cell (0, i), or -1 when that
        // cell is empty.
        const auto it = cells.find({0, i});
        monitors.push_back(it == cells.end() ? -1 : it->second);
    }
    return monitors;
}

WallCells CellsOfMonitors(const std::vector<int32_t>& monitors)
{
    WallCells cells;
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i] >= 0)
            cells[{0, int32_t(i)}] = monitors[i];
    return cells;
}

std::optional<int32_t> ParseMonitorCount(const QString& text, size_t outputCount, QString& problem)
{
    // Only ASCII digits pass, so a sign, a space or an empty text is refused.
    const bool digits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digits) {
        problem = Tr(walltext::kNotAPositiveInteger);
        return std::nullopt;
    }
    // Each monitor needs an output of its own, so more cells could never
    // be filled; a long run of digits is refused before it is read.
    bool ok = false;
    // Text longer than nine digits is not converted and leaves ok false, so it gets the too-many
    // message; with 4 outputs, 5 is refused and 0 is accepted.
    const qulonglong count = text.size() <= 9 ? text.toULongLong(&ok) : 0;
    if (!ok || count > outputCount) {
        problem = Tr(walltext::kTooManyMonitors).arg(qulonglong(outputCount));
        return std::nullopt;
    }
    return int32_t(count);
}

std::optional<int64_t> ParsePixelField(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are allowed, and 0 passes here; the setters' minimums then refuse it.
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

std::optional<QString> FinishProblem(const LedWallDraft& draft)
{
    // A wall stored with a row or column of no pixels (an earlier version
    // took one) opens as it is; finishing it so would hide its outputs.
    const auto tooSmall = [](const std::vector<int32_t>& sizes) {
        return std::any_of(sizes.begin(), sizes.end(), [](int32_t size) { return size < kLedWallMinCellSize; });
    };
    // The first problem found wins, in this order: sizes too small, an output used twice, an odd
    // column width, an odd total width, then the width sum and the height sum.
    if (tooSmall(draft.rowHeights))
        return Tr(walltext::kHeightTooSmall).arg(kLedWallMinCellSize);
    if (tooSmall(draft.colWidths))
        return Tr(walltext::kWidthTooSmall).arg(kLedWallMinCellSize);
    if (OutputsOverlap(draft.screens, draft.monitors))
        return Tr(walltext::kOutputUsedTwice);
    if (std::any_of(draft.colWidths.begin(), draft.colWidths.end(), [](int32_t w) { return w % 2 != 0; }))
        return Tr(walltext::kColumnWidthOdd);
    // The total width must be even as well, so 1921 is refused even when every column is even.
    if (draft.totalWidth % 2 != 0)
        return Tr(walltext::kTotalWidthOdd);
    const auto mismatch = [](const char* mustBe, int32_t total, int64_t sum) { return Tr(mustBe).arg(total).arg(sum); };
    // The totals must equal the sums: widths 960 and 960 need a totalWidth of 1920, and the
    // message gives both the total and the sum.
    if (const int64_t sum = Sum(draft.colWidths); sum != draft.totalWidth)
        return mismatch(walltext::kTotalWidthMustBe, draft.totalWidth, sum);
    if (const int64_t sum = Sum(draft.rowHeights); sum != draft.totalHeight)
        return mismatch(walltext::kTotalHeightMustBe, draft.totalHeight, sum);
    return std::nullopt;
}

void CommitDraft(const LedWallDraft& draft, CQelProcessor& processor)
{
    // Starting from the stored wall keeps the fields the draft does not hold, such as the margin;
    // the draft's totals are not written.
    CQelProcessor::Wall wall = processor.GetWall();
    wall.rows = draft.rows;
    wall.cols = draft.cols;
    wall.rowHeights = draft.rowHeights;
    wall.colWidths = draft.colWidths;
    wall.cells = draft.screens;
    wall.watch = draft.monitors;
    processor.SetWall(wall);
}
