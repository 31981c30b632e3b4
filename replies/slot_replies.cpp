// Slot replies: which board sits in which slot, of which kind and with how
// many ports, turned into the processor's boards, sources and outputs.
#include <cstdint>
#include <memory>
#include <string>

#include "corlane/fstr.h"
#include "model/board.h"
#include "model/kinds.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_records.h"
#include "model/sig_src.h"
#include "replies/port_descriptor_map.h"
#include "replies/port_names.h"
#include "replies/reply_numbers.h"
#include "replies/reply_parsers.h"
#include "replies/reply_support.h"

using qz::vok::fstr_format;

namespace {

// Board kinds.
constexpr int32_t kBoardOther = 1;
constexpr int32_t kBoardVideo = 2;
constexpr int32_t kBoardVgaDvi = 3;
constexpr int32_t kBoardSdi = 4;
constexpr int32_t kBoardCvbs = 7;
constexpr int32_t kBoardOutput = 21;
constexpr int32_t kOutputScalers = 4;

// The board id every output board of the slot-message reply shares.
constexpr uint32_t kSharedOutputBoardId = 10;
// Multi-view tiles are 640 by 540, so a 3 by 2 grid of them covers the 1920 by 1080 picture.
constexpr int32_t kTileWidth = 640;
constexpr int32_t kTileHeight = 540;
// A port index lives in the two low decimal digits of an id.
constexpr int64_t kMaxPortIndex = 99;
// "GP RSMG" removes the board in the slot when the descriptor is this.
constexpr int32_t kNoDescriptor = 255;

const Resolution kFullHd{1920, 1080, 60};

// Builds an item id from a board id and a port index: board 12, port 3 gives 1203. Ports must stay
// at 99 or below so that ids never run into the next board's range.
int64_t SourceId(int64_t boardId, int64_t port)
{
    return boardId * 100 + port;
}

// Fills the values of a new source, taking its adjustment defaults from its kind. The 64-bit id is
// narrowed to 32 bits here without a check, so callers that care test it first.
std::shared_ptr<CQelSigSrc> NewSource(int64_t id, int32_t kind, const std::string& name,
                                      const Resolution& resolution = kFullHd)
{
    CQelSigSrc::Values values;
    values.id = static_cast<uint32_t>(id);
    values.type = kind;
    values.name = name;
    values.resolution = resolution;
    values.adjust = CQelSigSrc::DefaultAdjust(kind);
    return std::make_shared<CQelSigSrc>(values);
}

// The three pictures a VGA/DVI input delivers.
void AddVgaDviChildren(CQelSigSrc& source)
{
    source.AddChild(1, 3, "DVI", kFullHd, 2);
    source.AddChild(2, 4, "VGA", kFullHd, 1);
    source.AddChild(3, 5, "YPbPr", kFullHd, 0);
}

// Keeps the board with the id when it has the kind; else replaces it.
// Empty when the model refuses the new board.
std::shared_ptr<CQelBoard> KeepOrReplaceBoard(CQelProcessor& processor, uint32_t id, const CQelBoard::Values& wanted,
                                              bool& kept)
{
    // Cleared first, so every path that does not hand back the existing board reports false.
    kept = false;
    if (auto board = processor.GetBoard(id)) {
        if (board->GetType() == wanted.type) {
            kept = true;
            return board;
        }
        // A board of the wrong kind is dropped before its replacement is made, so the new board
        // can take the same id.
        processor.records().RemoveBoard(id);
    }
    auto board = std::make_shared<CQelBoard>(wanted);
    return processor.records().AddBoard(board) ? board : nullptr;
}

// A slot of the processor's model; another makes the reply damaged.
bool InModelSlots(const CQelProcessor& processor, int32_t slot, const std::string& line)
{
    // Slots run from 0 to the model's last slot, both ends included. A slot outside that range
    // hands the line to RefuseReply, whose result becomes the answer.
    return (slot >= 0 && slot <= ModelRowOf(processor.GetKind()).lastSlot) ||
           RefuseReply(fstr_format("slot %d out of range", slot), line);
}

// A board of this id and direction made for the slot (an input's sources
// count as its board): refused where the model's boards of the other
// direction sit, which it would replace. Input boards sit at the slots
// that no output board takes; a model that numbers no output boards of
// its own has no such ids.
bool BoardFits(const CQelProcessor& processor, int32_t slot, int64_t boardId, bool output, const std::string& line)
{
    if (!InModelSlots(processor, slot, line))
        return false;
    const ModelRow& row = ModelRowOf(processor.GetKind());
    // Models whose slot reply builds boards put every output on the shared board id 10.
    const bool shared = row.boardSlotReplies == BoardSlotReplies::kBoards;
    // With no output id range and no shared board, no id can clash, so every board fits.
    if (row.outputBoardBase == 0 && !shared)
        return true;
    // For example, with an output base of 10, board 12 has an output id. With the shared board,
    // only id 10 does.
    const bool outputId =
        (shared && boardId == kSharedOutputBoardId) || (row.outputBoardBase > 0 && boardId >= row.outputBoardBase);
    // An output board needs an output id or an id past the last slot. An input board must avoid
    // output ids, so on a shared-board model an input at slot 10 is refused.
    if (output ? outputId || boardId > row.lastSlot : !outputId)
        return true;
    return RefuseReply(fstr_format("%s board %lld would take the id of an %s board", output ? "output" : "input",
                                   static_cast<long long>(boardId), output ? "input" : "output"),
                       line);
}

// One board per slot: models 4, 7, 8, 9 and 10.
bool ApplySlotBoard(CQelProcessor& processor, int32_t slot, int32_t boardType, const std::string& line)
{
    // Unknown board types leave an "other" board with no source.
    int32_t boardKind = kBoardOther;
    int32_t sourceKind = kSrcNone;
    bool output = false;
    switch (boardType) {
    case 0:
        boardKind = kBoardVideo;
        sourceKind = kSrcVideo;
        break;
    case 1:
        boardKind = kBoardVgaDvi;
        sourceKind = kSrcVgaDvi;
        break;
    case 2:
        boardKind = kBoardSdi;
        sourceKind = kSrcSdi;
        break;
    case 3:
        boardKind = kBoardOutput;
        output = true;
        break;
    case 6:
        boardKind = kBoardVideo;
        sourceKind = kSrcVideo4;
        break;
    default: break;
    }
    // Each output goes on the shared board, with the slot as its port: slot 3 gives output 1003.
    // An input in slot 3 gets board 3 and source 300.
    const int64_t boardId = output ? kSharedOutputBoardId : slot;
    const int64_t itemId = output ? SourceId(kSharedOutputBoardId, slot) : SourceId(slot, 0);
    // The output's id numbers it among the shared board's ports.
    if (output && slot > kMaxPortIndex)
        return RefuseReply(fstr_format("output %d past the shared board's ids", slot), line);
    // Outputs skip BoardFits because the shared board's id is fixed. Only the port-range check
    // above applies to them.
    if (!output && !BoardFits(processor, slot, slot, false, line))
        return false;

    CQelBoard::Values wanted;
    wanted.id = static_cast<uint32_t>(boardId);
    wanted.type = boardKind;
    wanted.scaler = output ? kOutputScalers : 0;
    bool kept = false;
    const auto board = KeepOrReplaceBoard(processor, wanted.id, wanted, kept);
    if (!board)
        return false;

    const auto id = static_cast<uint32_t>(itemId);
    if (output) {
        // An output already at this id is kept as it is. A new one is named from the current
        // count, so with two outputs it becomes Output_3.
        if (!processor.GetSigOut(id)) {
            CQelSigOut::Values values;
            values.id = id;
            values.name = fstr_format("Output_%zu", processor.GetSigOutCount() + 1);
            auto out = std::make_shared<CQelSigOut>(values);
            out->SetBoard(board);
            processor.AddSigOut(out);
        }
        return true;
    }

    // A source of the same kind stays. One of another kind is removed, and when the new kind is
    // none the slot is left without a source.
    if (auto existing = processor.GetSigSrc(id)) {
        if (existing->GetType() == sourceKind)
            return true;
        processor.RemoveSigSrc(id);
    }
    if (sourceKind == kSrcNone)
        return true;
    const bool fourWay = sourceKind == kSrcVideo4;
    // A four-way video input gives a 704 by 474 picture, with four children, Video1 to Video4, at
    // that size.
    const Resolution fourWaySize{704, 474, 60};
    auto source = NewSource(id, sourceKind, TranslatedText("输入%1_%2", {std::to_string(slot), "1"}),
                            fourWay ? fourWaySize : kFullHd);
    source->SetBoard(board);
    if (sourceKind == kSrcVgaDvi)
        AddVgaDviChildren(*source);
    if (fourWay)
        for (uint32_t c = 0; c < 4; ++c)
            source->AddChild(c, 1, fstr_format("Video%u", c + 1), fourWaySize, c);
    processor.AddSigSrc(source, true, false);
    return true;
}

// Sources only, no boards: the other models.
bool ApplySlotSources(CQelProcessor& processor, int32_t slot, int32_t boardType, const std::string& line)
{
    // Input boards and their sources share ids, so the slot itself is checked as an input board
    // id.
    if (!BoardFits(processor, slot, slot, false, line))
        return false;
    const char* word = "";
    int32_t kind = kSrcNone;
    int32_t ports = 1;
    switch (boardType) {
    case 0:
        word = "Video";
        kind = kSrcVideo;
        break;
    case 1:
        word = "VGADVI";
        kind = kSrcVgaDvi;
        break;
    case 2:
        word = "SDI";
        kind = kSrcSdi;
        break;
    case 6:
        word = "Video";
        kind = kSrcVideo5;
        // Type 6 gives five ports. In slot 2 they are named Video2_1 to Video2_4, and the fifth is
        // named 4Video2.
        ports = 5;
        break;
    default: break;
    }
    for (int32_t i = 0; i < ports; ++i) {
        const auto id = static_cast<uint32_t>(SourceId(slot, i));
        if (auto existing = processor.GetSigSrc(id)) {
            // A port that already holds a source of this kind ends the whole reply with success,
            // so later ports are left as they are.
            if (existing->GetType() == kind)
                return true;
            processor.RemoveSigSrc(id);
        }
        // Kind none only clears the port. With one port, that just empties the slot.
        if (kind == kSrcNone)
            continue;
        const std::string name =
            kind == kSrcVideo5 && i == 4 ? fstr_format("4Video%d", slot) : fstr_format("%s%d_%d", word, slot, i + 1);
        auto source = NewSource(id, kind, name);
        if (kind == kSrcVgaDvi)
            AddVgaDviChildren(*source);
        processor.AddSigSrc(source, true, false);
    }
    return true;
}

// One row per input type: a name format taking the slot, the board kind, and how many port sources
// a new board gets.
struct InputBoardKind {
    const char* nameFormat;
    int32_t kind;
    int32_t ports;
};

// Input types 0 to 4 of the input-slot reply.
constexpr InputBoardKind kInputBoards[] = {
    {"HDMI_%d", 1, 4}, {"Video_%d", 2, 24}, {"VGADVI_%d", 3, 4}, {"SDI_%d", 4, 4}, {"IPNet_%d", 5, 2},
};

// A port count whose ports would spill into the next board's ids.
bool PortCountFits(int64_t lastIndex, const char* reply, int32_t count)
{
    // The last port index must be 99 or below. An index of 100 would be the next board's port 0,
    // so the count is logged and refused.
    if (lastIndex <= kMaxPortIndex)
        return true;
    LogReplyError(fstr_format("%s: port count %d refused", reply, count));
    return false;
}

// A count of ports or scalers a board can have.
bool IsBoardCount(int32_t count)
{
    // Counts from 0 to 255 are accepted.
    return count >= 0 && count <= 255;
}

// The output names of model 6 count the outputs already there.
std::string Model6OutputName(size_t outputs)
{
    // The name counts the outputs already present: with one there, the next is DVI2/SDI2.
    return fstr_format("DVI%zu/SDI%zu", outputs + 1, outputs + 1);
}

} // namespace

// Reads a slot and a board type. The model's row decides whether the slot becomes a board, through
// ApplySlotBoard, or only sources, through ApplySlotSources.
bool ParseBoardSlotMessageReply(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;
    const auto [slot, boardType] = ReadReplyNumbers<2>(line, "BOARD READ_SLOT_MESSAGE");
    if (!InModelSlots(*processor, slot, line))
        return false;
    // kSources, and any other value, falls through to ApplySlotSources after the switch.
    switch (ModelRowOf(processor->GetKind()).boardSlotReplies) {
    case BoardSlotReplies::kBoards: return ApplySlotBoard(*processor, slot, boardType, line);
    case BoardSlotReplies::kSources: break;
    }
    return ApplySlotSources(*processor, slot, boardType, line);
}

// The slot's board must already exist. ParseInputSlotMessageReply adds it before calling here for
// each port.
void CreateInputPortSource(uint32_t channelId, int32_t slot, int32_t inputType, int32_t port)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor || !IsValidModelId(slot))
        return;
    const auto board = processor->GetBoard(static_cast<uint32_t>(slot));
    // The id is formed in 64 bits so that IsValidModelId can judge it before it is narrowed.
    const int64_t wideId = SourceId(slot, port);
    if (!board || !IsValidModelId(wideId))
        return;
    const auto id = static_cast<uint32_t>(wideId);

    int32_t kind = kSrcNone;
    switch (inputType) {
    case 0: kind = kSrcHdmi; break;
    case 1: kind = kSrcMultiView; break;
    case 2: kind = kSrcVgaDvi; break;
    case 3: kind = kSrcSdi; break;
    case 4: kind = kSrcIp; break;
    default: break;
    }
    // A source already of this kind is only re-attached to the current board and kept.
    if (auto existing = processor->GetSigSrc(id)) {
        if (existing->GetType() == kind) {
            existing->SetBoard(board);
            return;
        }
        processor->RemoveSigSrc(id);
    }
    if (kind == kSrcNone)
        return;

    const int32_t boardId = slot;
    std::shared_ptr<CQelSigSrc> source;
    // Tile ports are laid out six to a picture, three across and two down. Port 7 gives cell 1 at
    // (640, 0), and port 4 gives (640, 540).
    if (kind == kSrcMultiView && port >= 0 && port < kMultiViewTiles) {
        source =
            NewSource(id, kind, fstr_format("Video%d_%d", boardId, port + 1), Resolution{kTileWidth, kTileHeight, 60});
        const int32_t cell = port % 6;
        source->SetStartPoint(Point{cell % 3 * kTileWidth, cell / 3 * kTileHeight});
    } else if (kind == kSrcMultiView && port >= kMultiViewTiles && port < kMultiViewTiles + kMultiViewComposites) {
        // Composite ports after the tiles are numbered from port minus 23: port 24 gives
        // 6Videos<slot>_1, at full HD.
        source = NewSource(id, kind, fstr_format("6Videos%d_%d", boardId, port - 23));
    } else {
        const char* prefix = "Signal";
        switch (kind) {
        case kSrcSdi: prefix = "SDI"; break;
        case kSrcHdmi: prefix = "HDMI"; break;
        case kSrcIp: prefix = "IpNet"; break;
        case kSrcVgaDvi: prefix = "VGADVI"; break;
        default: break;
        }
        // Other ports are named from the kind and a port counted from 1: an SDI board 5, port 0,
        // gives SDI5_1.
        source = NewSource(id, kind, fstr_format("%s%d_%d", prefix, boardId, port + 1));
    }
    source->SetBoard(board);
    if (kind == kSrcVgaDvi)
        AddVgaDviChildren(*source);
    processor->AddSigSrc(source, true, false);
}

bool ParseInputSlotMessageReply(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;
    // Three spellings of the reply are accepted. The short form "GP RISMG" is assumed when neither
    // long form matches.
    const char* prefix = line.starts_with("GRAPHIC_PROCESSOR READ_INPUT_SLOT_MESSAGE")
                             ? "GRAPHIC_PROCESSOR READ_INPUT_SLOT_MESSAGE"
                         : line.starts_with("GP READ_INPUT_SLOT_MESSAGE") ? "GP READ_INPUT_SLOT_MESSAGE"
                                                                          : "GP RISMG";
    const auto [slot, inputType] = ReadReplyNumbers<2>(line, prefix);
    // An input board's id is its slot.
    if (!BoardFits(*processor, slot, slot, false, line))
        return false;
    // An input type outside 0 to 4 means no usable board, so the slot's board is removed and the
    // reply counts as handled.
    if (inputType < 0 || inputType > 4) {
        processor->records().RemoveBoard(static_cast<uint32_t>(slot));
        return true;
    }
    const InputBoardKind& kind = kInputBoards[inputType];

    CQelBoard::Values wanted;
    wanted.id = static_cast<uint32_t>(slot);
    wanted.name = fstr_format(kind.nameFormat, slot);
    wanted.type = kind.kind;
    bool kept = false;
    if (!KeepOrReplaceBoard(*processor, wanted.id, wanted, kept))
        return false;
    // A kept board keeps its sources. Ports are only created for a new or replaced board.
    if (kept)
        return true;
    for (int32_t port = 0; port < kind.ports; ++port)
        CreateInputPortSource(channelId, slot, inputType, port);
    // A multi-view board also gets its composite ports, which follow the tiles.
    if (inputType == 1)
        for (int32_t port = kMultiViewTiles; port < kMultiViewTiles + kMultiViewComposites; ++port)
            CreateInputPortSource(channelId, slot, inputType, port);
    return true;
}

bool ParseOutputSlotMessageReply(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;
    const char* prefix = line.starts_with("GRAPHIC_PROCESSOR READ_OUTPUT_SLOT_MESSAGE")
                             ? "GRAPHIC_PROCESSOR READ_OUTPUT_SLOT_MESSAGE"
                         : line.starts_with("GP READ_OUTPUT_SLOT_MESSAGE") ? "GP READ_OUTPUT_SLOT_MESSAGE"
                                                                           : "GP ROSMG";
    const auto [slot, absent] = ReadReplyNumbers<2>(line, prefix);
    // An output board's id is the slot plus 10: slot 2 gives board 12, with outputs 1200 to 1203.
    const int64_t boardId = int64_t{slot} + 10;
    if (!BoardFits(*processor, slot, boardId, true, line))
        return false;
    const auto id = static_cast<uint32_t>(boardId);
    // A nonzero second number removes the output board.
    if (absent != 0) {
        processor->records().RemoveBoard(id);
        return true;
    }
    CQelBoard::Values wanted;
    wanted.id = id;
    wanted.type = kBoardOutput;
    wanted.scaler = kOutputScalers;
    bool kept = false;
    const auto board = KeepOrReplaceBoard(*processor, id, wanted, kept);
    if (!board)
        return false;
    // A kept board keeps its outputs. Four are made only for a new or replaced board.
    if (kept)
        return true;
    for (int32_t k = 0; k < 4; ++k) {
        CQelSigOut::Values values;
        values.id = static_cast<uint32_t>(SourceId(boardId, k));
        values.name = TranslatedText("输出%1%2", {std::to_string(slot), std::to_string(k + 1)});
        auto out = std::make_shared<CQelSigOut>(values);
        out->SetBoard(board);
        processor->AddSigOut(out);
    }
    return true;
}

bool ParseSlotMessageReply(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;
    const char* prefix = line.starts_with("GP READ_SLOT_MESSAGE") ? "GP READ_SLOT_MESSAGE" : "GP RSMG";
    // Reads four numbers: slot, port descriptor, port count and scaler count.
    const auto [slot, descriptorId, portCount, scalerCount] = ReadReplyNumbers<4>(line, prefix);
    if (!InModelSlots(*processor, slot, line))
        return false;
    // Descriptor 255 clears the slot. The board is found by slot, not id, because its id depends
    // on the descriptor's class.
    if (descriptorId == kNoDescriptor) {
        if (const auto board = processor->records().GetBoardBySlot(static_cast<uint32_t>(slot)))
            processor->records().RemoveBoard(board->GetId());
        return true;
    }
    // An unknown descriptor fails without going through RefuseReply.
    const CQel_PORT_DSCP_S* descriptor = CQel_PORT_DSCP_S_map::get_instance().Find(descriptorId);
    if (!descriptor)
        return false;
    if (!IsBoardCount(portCount) || !IsBoardCount(scalerCount))
        return RefuseReply("port or scaler count out of range", line);
    // Class 0 boards take the slot as their id and class 1 boards take the slot plus 100. Any
    // other class leaves -1 for IsValidModelId to judge.
    int64_t boardId = -1;
    if (descriptor->boardClass == 0)
        boardId = slot;
    else if (descriptor->boardClass == 1)
        boardId = int64_t{slot} + 100;
    if (!IsValidModelId(boardId))
        return false;

    const bool outputBoard = CQelBoard::IsOutputType(descriptor->boardType);
    const bool inputBoard = CQelBoard::IsInputType(descriptor->boardType);
    if (!BoardFits(*processor, slot, boardId, outputBoard, line))
        return false;
    // Ports 4 and above of a CVBS board skip four ids.
    const auto portIndex = [&](int64_t k) { return descriptor->boardType == kBoardCvbs && k >= 4 ? k + 4 : k; };
    // Only the last port's index needs checking. Six CVBS ports end at index 9, and 97 plain ports
    // would end at 100 and be refused.
    if (portCount > 0 && (outputBoard || inputBoard) &&
        !PortCountFits(portIndex(int64_t{portCount} - 1), "slot message", portCount))
        return false;

    const auto id = static_cast<uint32_t>(boardId);
    const auto existing = processor->GetBoard(id);
    std::shared_ptr<CQelBoard> board;
    // The board is reused only when its type, port count and scaler count all match. Otherwise it
    // is rebuilt with this reply's counts.
    if (existing && existing->GetType() == descriptor->boardType && existing->GetPortCount() == portCount &&
        existing->GetScaler() == scalerCount) {
        board = existing;
    } else {
        if (existing)
            processor->records().RemoveBoard(id);
        CQelBoard::Values values;
        values.id = id;
        values.name = descriptor->name;
        values.type = descriptor->boardType;
        values.scaler = scalerCount;
        values.portCount = portCount;
        board = std::make_shared<CQelBoard>(values);
        if (!processor->records().AddBoard(board))
            return false;
    }

    const int32_t model = processor->GetKind();
    if (outputBoard) {
        for (int32_t k = 0; k < portCount; ++k) {
            const auto outId = static_cast<uint32_t>(SourceId(boardId, k));
            const std::string name = LoadProcessorPortNames(outId, model, 0);
            // An output that already matches in name, board, owner and default resolution ends the
            // reply with success, leaving later ports unvisited.
            if (const auto old = processor->GetSigOut(outId)) {
                const auto values = old->GetValues();
                if (values.name == name && old->GetBoard() == board && values.ownerId == processor->GetId() &&
                    values.resolution == CQelSigOut::Values{}.resolution)
                    return true;
                processor->records().RemoveSigOut(outId);
            }
            CQelSigOut::Values values;
            values.id = outId;
            values.name = name;
            auto out = std::make_shared<CQelSigOut>(values);
            out->SetBoard(board);
            processor->AddSigOut(out);
        }
    } else if (inputBoard) {
        processor->records().RemoveBoardItems(id);
        for (int32_t k = 0; k < portCount; ++k) {
            const auto srcId = static_cast<uint32_t>(SourceId(boardId, portIndex(k)));
            const std::string name = LoadProcessorPortNames(srcId, model, 0);
            if (const auto old = processor->GetSigSrc(srcId)) {
                // A source with the board's type, the loaded name and full HD resolution is left
                // in place. Any other source at the id is replaced by a new one of kind none.
                if (old->GetType() == descriptor->boardType && old->GetName() == name &&
                    old->GetResolution() == kFullHd)
                    continue;
                processor->RemoveSigSrc(srcId);
            }
            auto source = NewSource(srcId, kSrcNone, name);
            source->SetBoard(board);
            processor->AddSigSrc(source, true, false);
        }
        // Every source on this board, kept or new, is moved back to the origin and unjoined.
        for (const auto& source : processor->GetSigSrcs()) {
            if (source->GetBoard() != board)
                continue;
            source->SetStartPoint(Point{0, 0});
            source->SetJoined(false);
        }
    }
    return true;
}

bool ParseSlotMessageReply6(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;
    const char* prefix = line.starts_with("GP READ_SLOT_MESSAGE") ? "GP READ_SLOT_MESSAGE" : "GP RSMG";
    // The fourth number is read so that the reply parses, but it is not used.
    const auto [slot, type, portCount, unused] = ReadReplyNumbers<4>(line, prefix);
    if (!InModelSlots(*processor, slot, line))
        return false;
    (void)unused;
    if (!IsBoardCount(portCount))
        return RefuseReply("port count out of range", line);

    CQelBoard::Values wanted;
    // Types 1 and 2 both give a DVI board. Type 6 is an output board with four scalers.
    switch (type) {
    case 0:
        wanted.name = "HDMI";
        wanted.type = 1;
        break;
    case 1:
    case 2:
        wanted.name = "DVI";
        wanted.type = 6;
        break;
    case 3:
        wanted.name = "SDI";
        wanted.type = 4;
        break;
    case 6:
        wanted.name = "SDI";
        wanted.type = kBoardOutput;
        wanted.scaler = kOutputScalers;
        break;
    default: return false; // 255 (no board), 4, 5 and unknown types
    }
    const bool output = wanted.type == kBoardOutput;
    // As in the output-slot reply, an output board's id is the slot plus 10.
    const int64_t boardId = output ? int64_t{slot} + 10 : slot;
    if (!BoardFits(*processor, slot, boardId, output, line))
        return false;
    // Output boards always have two ports, so they skip the count check. An input with zero ports
    // gives index -1, which fits.
    const int64_t lastPort = output ? 1 : int64_t{portCount} - 1;
    if (!output && !PortCountFits(lastPort, "slot message", portCount))
        return false;

    wanted.id = static_cast<uint32_t>(boardId);
    bool kept = false;
    const auto board = KeepOrReplaceBoard(*processor, wanted.id, wanted, kept);
    if (!board)
        return false;

    if (output) {
        // The board's two outputs have consecutive ids: slot 2 gives 1200 and 1201.
        const auto first = static_cast<uint32_t>(SourceId(boardId, 0));
        for (int32_t k = 0; k < 2; ++k) {
            const uint32_t outId = first + static_cast<uint32_t>(k);
            if (!processor->GetSigOut(outId)) {
                CQelSigOut::Values values;
                values.id = outId;
                values.name = Model6OutputName(processor->GetSigOutCount());
                auto out = std::make_shared<CQelSigOut>(values);
                out->SetBoard(board);
                processor->AddSigOut(out);
            }
            // The command is queued for both ports, even when the output already existed.
            processor->QueueCommand(fstr_format("GP GOT %d %d\r\n", slot, k));
        }
        // The wall is rebuilt as one row of two cells holding the two outputs. Old cells are
        // cleared first so that none are left over.
        auto wall = processor->GetWall();
        wall.rows = 1;
        wall.cols = 2;
        wall.cells.clear();
        wall.cells[{0, 0}] = static_cast<int32_t>(first);
        wall.cells[{0, 1}] = static_cast<int32_t>(first + 1);
        processor->SetWall(wall);
        processor->records().SetOutputResolutionQuietly(kFullHd);
    } else {
        // Each input port's source resolution is queried, one command per port.
        for (int32_t j = 0; j < portCount; ++j)
            processor->QueueCommand(fstr_format("INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION %d %d\r\n", slot, j));
    }
    return true;
}

// Unlike the other parsers here, a missing processor counts as handled.
bool ParseInputVideoSwitchReply(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return true;
    const auto [slot, childId] = ReadReplyNumbers<2>(line, "BOARD GET_INPUT_VIDEO_SWITCH");
    if (!InModelSlots(*processor, slot, line))
        return false;
    // Selects the child on the slot's port 0 source. With no such source nothing changes, but the
    // reply still succeeds.
    if (const auto source = processor->GetSigSrc(static_cast<uint32_t>(SourceId(slot, 0))))
        source->SelectChild(static_cast<uint32_t>(childId));
    return true;
}
