#pragma once
// One row per processor model: every fact the program decides by the model
// code (CQelProcessor::GetKind), read from the row rather than by comparing
// codes. A code without a row is kept and shown, but nothing serves it.
#include <cstdint>
#include <span>

#include "model/kinds.h"

// Each family has a builder of its own (builder/plan_apply.cpp maps the
// family to it) and its own request texts (model/processor_requests.cpp).
enum class ModelFamily : uint8_t {
    kNone, // a code without a row
    kOneScaler,
    kSourceScalers,
    kGrid16x16,
    kLed,
    kGrid32x32,
    kSixteenPart,
    kEightPart,
};

// The parsers a "GP RSMG" slot reply and an "I_F RISR" input resolution
// reply reach (replies/reply_dispatcher.cpp).
enum class PortReplies : uint8_t {
    kIgnored,
    kDescriptors, // ParseSlotMessageReply, ParseFpgaInputResolutionReply
    kSixteenPart, // ParseSlotMessageReply6, ParseFpgaInputResolutionReply6
};

// What a "BOARD READ_SLOT_MESSAGE" reply makes.
enum class BoardSlotReplies : uint8_t {
    kSources, // the slot's sources only
    kBoards,  // one board per slot, with its source
};

// How an 8-part model's windows reach its outputs.
enum class OutputPath : uint8_t {
    kNone,      // not an 8-part model
    kDirect,    // each input board feeds output ports of its own
    kBackplane, // routed through the backplane ("GP BPSW", "K40750 UPDATA")
    kInputSide, // the input board drives the wall: input-side lines only
};

// Board numbers first to last; empty when last is below first.
struct BoardRange {
    int32_t first = 0;
    int32_t last = -1;
    constexpr int32_t Count() const { return last < first ? 0 : last - first + 1; }
};

struct ModelRow {
    int32_t code = 0;
    ModelFamily family = ModelFamily::kNone;

    // Replies.
    PortReplies portReplies = PortReplies::kIgnored;
    BoardSlotReplies boardSlotReplies = BoardSlotReplies::kSources;
    // The highest slot the model's slot query asks about ("BOARD
    // READ_SLOT_MESSAGE 0x0F" slots 0 to 15, "GP READ_SLOT_MESSAGE 0xFF"
    // slots 0 to 255); a model that asks about none or slot by slot keeps
    // 99. A reply about a higher slot is damage.
    int32_t lastSlot = 99;
    // An input board's id is its slot, an output board's the slot plus
    // this (0: none so numbered), and on a model whose board slot replies
    // make boards every output is on the shared board 10. A reply whose
    // board would take the id of a board of the other direction is damage.
    int32_t outputBoardBase = 0;
    // Version lines label the boards below this number input boards, the
    // others output boards; 0: no label.
    int32_t versionInputBoards = 0;

    // The 8-part layout: the input boards, one wall part each, the output
    // boards, and the frame-buffer G systems of each part.
    OutputPath outputPath = OutputPath::kNone;
    BoardRange partBoards{};
    BoardRange outputBoards{};
    int32_t gSystemsPerPart = 0;
    // The output board id 100 + base is the operator's output board 0: it
    // numbers output names and switch-grid columns, and the board colour
    // request adds it to the operator's board number.
    int32_t outputSlotBase = 0;
    // "GP SOT" addresses the outputs by these two numbers.
    int32_t timingBoard = 0;
    int32_t timingPort = 0;
    // A reset clears the windows of these output boards (a kInputSide
    // model those of its input side) in each of resetModes display modes.
    BoardRange resetClearBoards{};
    int32_t resetModes = 0;
    // Outputs the processor always has, whatever its file says: ids
    // board x 100 + 0 ..., on that board.
    int32_t fixedOutputBoard = 0;
    int32_t fixedOutputCount = 0;
    // Boards the input OSD store keeps.
    int32_t inputOsdBoards = 2;

    // What the operator is offered.
    // An LED kind: its wall is sized by row heights and column widths, its
    // inputs take the board commands, and it has the output test, the
    // reset, the input parameters and the advanced wall menu.
    bool ledKind = false;
    // Its windows place on the wall's outputs (1 and 2 by pixels alone).
    bool placesOnOutputs = false;
    // The window tip lists the source crop.
    bool showsCrop = false;
    // A plan can be stored in the processor's preset slots.
    bool storesPlans = false;
    // The processor's menu offers the wall set-up.
    bool wallSetup = false;
    // One scaler for the whole wall: at most one window is full screen.
    bool oneScaler = false;
    // The wall is two outputs side by side, each with its own resolution.
    bool sideBySide = false;
    // The initialisation dialog's key layouts serve it.
    bool keyLayouts = false;
    // Network ports the link settings choose from.
    int32_t networkPorts = 1;

    // Texts that name it.
    const char* modeName = "n/a";
    int32_t osdTitleAcross = 250;
    int32_t osdTitleDown = 250;
};

std::span<const ModelRow> ModelRows();
// Null for a code without a row.
const ModelRow* FindModelRow(int32_t code);
// The row of the code; a code without one gets a row that serves nothing.
const ModelRow& ModelRowOf(int32_t code);
