/*
 * Builds, repaints and edits the switch matrix on a headless sheet. BuildSwitchGrid lays out a
 * frozen name column with the value -1, then one column per output whose column value is the
 * output id, then one row per source whose row value is the source id. Every later lookup, refresh
 * and click works only through these values. RefreshSwitchGrid and ClickSwitchCell keep the marks
 * in step with the plan's switch map, in which a source of -1 means no route.
 */
#include "views/switch_grid.h"

#include <map>
#include <string>

#include "core/language_tr.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/sig_out.h"
#include "model/sig_src.h"
#include "plan/plan.h"
#include "uikit/sheet_core.h"

namespace {

// Sets the mark text and the background together, so a cell is either marked and coloured as
// routed, or blank and plain.
void MarkCell(SheetCore& sheet, int row, int column, bool routed)
{
    sheet.SetItemText(row, column, routed ? QString::fromUtf8(switchgrid::kMark) : QString());
    sheet.SetCellBkColor(row, column, routed ? switchgrid::kRoutedCell : switchgrid::kPlainCell);
}

} // namespace

// Example: with an outputSlotBase of 1 the base is 101, so output id 10305 gives board 103 - 101 =
// 2 and port 5 + 1 = 6.
BoardPort OutputBoardPort(int outputId, int modelCode)
{
    const int base = 100 + ModelRowOf(modelCode).outputSlotBase;
    return BoardPort{outputId / 100 - base, outputId % 100 + 1};
}

QString OutputColumnTitle(int outputId, int modelCode)
{
    const BoardPort bp = OutputBoardPort(outputId, modelCode);
    return Tr(switchgrid::kOutputTitle).arg(bp.board).arg(bp.port);
}

void BuildSwitchGrid(SheetCore& sheet, const CQelProcessor& processor)
{
    const int name = sheet.InsertColumn(0, QString(), kColumnFrozen, 0, switchgrid::kNameColumnWidth);
    // The value -1 keeps the name column from matching real output ids in FindColumnByOutput, and
    // makes ClickSwitchCell ignore clicks on it.
    sheet.SetColumnValue(name, -1);
    const int model = processor.GetKind();
    for (const auto& output : processor.GetSigOuts()) {
        const int id = static_cast<int>(output->GetId());
        const int column = sheet.InsertColumn(sheet.GetColumnCount(), OutputColumnTitle(id, model), 0,
                                              switchgrid::kOutputColumnFormat, switchgrid::kOutputColumnWidth);
        sheet.SetColumnValue(column, id);
    }
    // Ordered by id, each id once.
    std::map<uint32_t, std::string> names;
    // emplace never overwrites, so when an id repeats, the first source's name is kept.
    for (const auto& source : processor.GetSigSrcs())
        names.emplace(source->GetId(), source->GetName());
    for (const auto& [id, text] : names) {
        const int row = sheet.AddRow(-1, QString::fromStdString(text), 0, 0, -1, ui::kNoColor, static_cast<int>(id));
        sheet.SetCellBkColor(row, 0, switchgrid::kNameCell);
    }
}

void RefreshSwitchGrid(SheetCore& sheet, const CQelProcessor& processor, const CQelPlan* plan)
{
    // Column 0 is skipped so the names and their background stay.
    for (int row = 0; row < sheet.GetRowCount(); ++row)
        for (int column = 1; column < sheet.GetColumnCount(); ++column)
            MarkCell(sheet, row, column, false);
    if (!plan)
        return;
    const auto routes = plan->GetSwitchMap();
    for (const auto& output : processor.GetSigOuts()) {
        const auto route = routes.find(static_cast<int32_t>(output->GetId()));
        // Outputs with no entry, or routed to a negative source, stay blank.
        if (route == routes.end() || route->second < 0)
            continue;
        const int column = FindColumnByOutput(sheet, route->first);
        const int row = FindRowBySource(sheet, route->second);
        // column > 0 excludes the name column; a route whose source or output has no place in the
        // grid stays unmarked.
        if (column > 0 && row >= 0)
            MarkCell(sheet, row, column, true);
    }
}

int FindRowBySource(const SheetCore& sheet, int sourceId)
{
    for (int row = 0; row < sheet.GetRowCount(); ++row)
        if (sheet.GetRowValue(row) == sourceId)
            return row;
    return -1;
}

int FindColumnByOutput(const SheetCore& sheet, int outputId)
{
    for (int column = 0; column < sheet.GetColumnCount(); ++column)
        if (sheet.GetColumnValue(column) == outputId)
            return column;
    return -1;
}

bool ClickSwitchCell(SheetCore& sheet, CQelPlan& plan, int row, int column)
{
    if (row < 0 || column < 0 || row >= sheet.GetRowCount() || column >= sheet.GetColumnCount())
        return false;
    const int output = sheet.GetColumnValue(column);
    const int input = sheet.GetRowValue(row);
    if (output == -1 || input == -1)
        return false;
    const int current = plan.GetSwitch(output);
    // The cell of the source now routed to this output is unmarked first, so a column never shows
    // two marks.
    if (const int currentRow = current >= 0 ? FindRowBySource(sheet, current) : -1; currentRow >= 0)
        MarkCell(sheet, currentRow, column, false);
    // Example: output 10305 is routed to source 4. Clicking source 4's row clears the route;
    // clicking source 7's row unmarks row 4 and marks row 7.
    if (current == input) {
        plan.SetSwitch(output, -1);
        return true;
    }
    plan.SetSwitch(output, input);
    MarkCell(sheet, row, column, true);
    return true;
}

void ClearSwitchRoutes(CQelPlan& plan)
{
    for (const auto& [output, input] : plan.GetSwitchMap())
        plan.SetSwitch(output, -1);
}

bool RenameSourceRow(SheetCore& sheet, const CQelProcessor& processor, int sourceId)
{
    const int row = FindRowBySource(sheet, sourceId);
    // A negative id is not looked up, because casting it to uint32_t would name a different
    // source.
    const auto source = sourceId >= 0 ? processor.GetSigSrc(static_cast<uint32_t>(sourceId)) : nullptr;
    if (row < 0 || !source)
        return false;
    sheet.SetItemText(row, 0, QString::fromStdString(source->GetName()));
    sheet.InvalidateCell(row, 0);
    return true;
}
