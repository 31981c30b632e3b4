/*
 * Holds the constant table of model rows and looks one up by model code. A row names only the
 * fields that differ from ModelRow's defaults, so an unnamed field keeps its default. ModelRowOf
 * never returns null: a code without a row gets kNoRow, whose kNone family and false flags serve
 * nothing.
 */
#include "model/model_table.h"

#include <algorithm>

namespace {

using enum ModelFamily;

// Designated initialisers must follow ModelRow's member order, so a field added to a row goes in
// declaration order. In the 8-part rows the input board count drives several fields: 8PartFour has
// partBoards 0 to 3 (Count 4), which matches its versionInputBoards and inputOsdBoards of 4, while
// 8PartNine has parts 0 to 8 (9 boards) and outputs 9 to 17 but resets only 9 to 12. 8PartOne has
// no output board range; its four outputs come from fixedOutputBoard 100 instead.
constexpr ModelRow kRows[] = {
    {
        .code = kModelOneScaler,
        .family = kOneScaler,
        .oneScaler = true,
    },
    {
        .code = kModelSourceScalers,
        .family = kSourceScalers,
        .lastSlot = 15,
        .storesPlans = true,
        .keyLayouts = true,
    },
    {
        .code = kModel16x16,
        .family = kGrid16x16,
        .outputBoardBase = 10,
        .placesOnOutputs = true,
        .wallSetup = true,
    },
    {
        .code = kModelLed,
        .family = kLed,
        .boardSlotReplies = BoardSlotReplies::kBoards,
        .lastSlot = 15,
        .resetModes = 10,
        .ledKind = true,
        .placesOnOutputs = true,
        .showsCrop = true,
        .storesPlans = true,
        .wallSetup = true,
    },
    {
        .code = kModel32x32,
        .family = kGrid32x32,
        .portReplies = PortReplies::kDescriptors,
        .lastSlot = 255,
        .outputBoardBase = 100,
        .placesOnOutputs = true,
        .wallSetup = true,
    },
    {
        .code = kModel16Part,
        .family = kSixteenPart,
        .portReplies = PortReplies::kSixteenPart,
        .lastSlot = 255,
        .outputBoardBase = 10,
        .placesOnOutputs = true,
        .showsCrop = true,
        .storesPlans = true,
        .sideBySide = true,
    },
    {
        .code = kModel8PartTwo,
        .family = kEightPart,
        .portReplies = PortReplies::kDescriptors,
        .boardSlotReplies = BoardSlotReplies::kBoards,
        .lastSlot = 255,
        .outputBoardBase = 100,
        .versionInputBoards = 2,
        .outputPath = OutputPath::kDirect,
        .partBoards = {0, 1},
        .outputBoards = {2, 3},
        .gSystemsPerPart = 2,
        .outputSlotBase = 1,
        .timingBoard = 2,
        .timingPort = 1,
        .resetClearBoards = {2, 3},
        .resetModes = 10,
        .inputOsdBoards = 2,
        .ledKind = true,
        .placesOnOutputs = true,
        .showsCrop = true,
        .storesPlans = true,
        .wallSetup = true,
        .modeName = "8x8",
        .osdTitleAcross = 8,
        .osdTitleDown = 8,
    },
    {
        .code = kModel8PartFour,
        .family = kEightPart,
        .portReplies = PortReplies::kDescriptors,
        .boardSlotReplies = BoardSlotReplies::kBoards,
        .lastSlot = 255,
        .outputBoardBase = 100,
        .versionInputBoards = 4,
        .outputPath = OutputPath::kBackplane,
        .partBoards = {0, 3},
        .outputBoards = {9, 12},
        .gSystemsPerPart = 4,
        .outputSlotBase = 8,
        .timingBoard = 9,
        .timingPort = 1,
        .resetClearBoards = {9, 12},
        .resetModes = 4,
        .inputOsdBoards = 4,
        .ledKind = true,
        .placesOnOutputs = true,
        .showsCrop = true,
        .storesPlans = true,
        .wallSetup = true,
        .modeName = "16x16",
        .osdTitleAcross = 16,
        .osdTitleDown = 16,
    },
    {
        .code = kModel8PartOne,
        .family = kEightPart,
        .portReplies = PortReplies::kDescriptors,
        .boardSlotReplies = BoardSlotReplies::kBoards,
        .lastSlot = 255,
        .outputBoardBase = 100,
        .outputPath = OutputPath::kInputSide,
        .partBoards = {0, 0},
        .outputSlotBase = 1,
        .resetModes = 4,
        .fixedOutputBoard = 100,
        .fixedOutputCount = 4,
        .inputOsdBoards = 1,
        .ledKind = true,
        .placesOnOutputs = true,
        .showsCrop = true,
        .storesPlans = true,
        .wallSetup = true,
        .modeName = "LED4x4",
        .osdTitleAcross = 4,
        .osdTitleDown = 4,
    },
    {
        .code = kModel8PartNine,
        .family = kEightPart,
        .portReplies = PortReplies::kDescriptors,
        .boardSlotReplies = BoardSlotReplies::kBoards,
        .lastSlot = 255,
        .outputBoardBase = 100,
        .versionInputBoards = 8,
        .outputPath = OutputPath::kBackplane,
        .partBoards = {0, 8},
        .outputBoards = {9, 17},
        .gSystemsPerPart = 4,
        .outputSlotBase = 8,
        .timingBoard = 9,
        .timingPort = 1,
        // The reset clears the first four output boards only.
        .resetClearBoards = {9, 12},
        .resetModes = 4,
        .inputOsdBoards = 9,
        .ledKind = true,
        .placesOnOutputs = true,
        .showsCrop = true,
        .storesPlans = true,
        .wallSetup = true,
        .networkPorts = 2,
        .modeName = "36x36",
        .osdTitleAcross = 36,
        .osdTitleDown = 16,
    },
};

// Every field is at its default: code 0, family kNone, lastSlot 99, inputOsdBoards 2, networkPorts
// 1, modeName "n/a". Its static lifetime lets ModelRowOf return a reference to it.
constexpr ModelRow kNoRow{};

} // namespace

// The span covers the whole array in table order, codes 1 to 10.
std::span<const ModelRow> ModelRows()
{
    return kRows;
}

const ModelRow* FindModelRow(int32_t code)
{
    // A linear search over the ten rows; the first row with the code wins, and each code appears
    // once in the table.
    const auto* row =
        std::find_if(std::begin(kRows), std::end(kRows), [&](const ModelRow& r) { return r.code == code; });
    return row == std::end(kRows) ? nullptr : row;
}

const ModelRow& ModelRowOf(int32_t code)
{
    const ModelRow* row = FindModelRow(code);
    // A caller can read fields from the result without checking for null, since a code without a
    // row gets the default row.
    return row ? *row : kNoRow;
}
