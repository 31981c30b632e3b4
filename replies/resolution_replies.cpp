// Replies that report resolutions, timings and picture-adjust values.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "corlane/fstr.h"
#include "model/kinds.h"
#include "model/processor.h"
#include "model/processor_records.h"
#include "model/sig_src.h"
#include "model/wall_limits.h"
#include "replies/port_names.h"
#include "replies/reply_numbers.h"
#include "replies/reply_parsers.h"
#include "replies/reply_support.h"

using qz::vok::fstr_format;

namespace {

// The size given to the picture children of a newly made source.
const Resolution kFullHd{1920, 1080, 60};

// Checks int64 sums and differences before they are narrowed to int32 sizes.
bool FitsInt32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Ids are built in 64 bits (slot * 100 + port), so an id outside the valid range gives null before
// any narrowing or lookup.
std::shared_ptr<CQelSigSrc> SourceById(const CQelProcessor& processor, int64_t id)
{
    return IsValidModelId(id) ? processor.GetSigSrc(static_cast<uint32_t>(id)) : nullptr;
}

// The processor's output of no size would stand for the wall's until the
// next start: every plan would seem not to match it.
bool RefuseOutputSize(const std::string& line)
{
    return RefuseReply("output size not positive", line);
}

// Gives the first prefix the line starts with, or the last prefix when none matches, so the
// fallback form goes last in the list.
const char* FirstPrefix(const std::string& line, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes)
        if (line.starts_with(prefix))
            return prefix;
    return *(prefixes.end() - 1);
}

} // namespace

bool ParseOutputTimingReply(uint32_t channelId, const std::string& line)
{
    const auto [id] = ReadReplyNumbers<1>(line, "SW GET_OUTPUT_TIMING");
    if (const auto processor = FindReplyProcessor(channelId)) {
        // An id with no recorded resolution gives a zero size. If SetOutputResolution rejects the
        // size, the line is refused as damaged; without a processor it is still handled.
        const Resolution r = processor->records().GetResolutionByIdOrZero(static_cast<uint32_t>(id));
        if (!processor->SetOutputResolution(r.width, r.height, r.rate))
            return RefuseOutputSize(line);
    }
    return true;
}

bool ParseSwInputResolutionReply(uint32_t channelId, const std::string& line)
{
    // Only the id, width and height are used, and the rate is always 60.
    const auto [id, unused1, unused2, width, height] = ReadReplyNumbers<5>(line, "SW READ_INPUT_SOURCE_RESOLUTION");
    (void)unused1;
    (void)unused2;
    if (const auto processor = FindReplyProcessor(channelId))
        if (const auto source = processor->GetSigSrc(static_cast<uint32_t>(id))) {
            source->SetResolution(width, height, 60);
            source->SetReadSession(ReplySession(*processor));
        }
    return true;
}

bool ParseBoardInputResolutionReply(uint32_t channelId, const std::string& line)
{
    const auto [slot, childId, x, y, width, height] = ReadReplyNumbers<6>(line, "BOARD READ_INPUT_SOURCE_RESOLUTION");
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return true;
    // A board's input source is port 0 of its slot, id slot * 100.
    const auto source = SourceById(*processor, int64_t{slot} * 100);
    if (!source)
        return true;
    const uint64_t session = ReplySession(*processor);
    // Every picture of a four-way input keeps its own size, but the parent's start point and size
    // follow only the selected child.
    if (source->GetType() == kSrcVideo4) {
        // A four-way input reports each picture; the source shows only the
        // one selected.
        if (const auto child = source->GetChild(static_cast<uint32_t>(childId))) {
            child->SetResolution(Resolution{width, height, 60});
            child->SetReadSession(session);
        }
        if (static_cast<uint32_t>(childId) != source->GetCurChildId())
            return true;
    }
    source->SetStartPoint(Point{x, y});
    source->SetResolution(width, height, 60);
    source->SetReadSession(session);
    return true;
}

bool ParseAdv7604CtrlReply(uint32_t channelId, const std::string& line)
{
    const auto [slot, index, value, unused] = ReadReplyNumbers<4>(line, "BOARD ADV7604_GET_CTRL");
    (void)unused;
    if (const auto processor = FindReplyProcessor(channelId))
        if (const auto source = SourceById(*processor, int64_t{slot} * 100); source && index >= 0)
            source->SetAdjust(static_cast<size_t>(index), value);
    return true;
}

bool ParseTvp5158CtrlReply(uint32_t channelId, const std::string& line)
{
    // The channel number is read but not used: the value goes to the board's port-0 source.
    const auto [slot, channel, index, value] = ReadReplyNumbers<4>(line, "BOARD TVP5158_GET_CTRL");
    (void)channel;
    if (const auto processor = FindReplyProcessor(channelId))
        if (const auto source = SourceById(*processor, int64_t{slot} * 100); source && index >= 0)
            source->SetAdjust(static_cast<size_t>(index), value);
    return true;
}

bool ParseBoardOutputResolutionReply(uint32_t channelId, const std::string& line)
{
    const auto [width, height, rate100] = ReadReplyNumbers<3>(line, "BOARD GET_OUTPUT_RESOLUTION");
    // Sizes too large for any screen are refused before the rate is worked out.
    if (!ScreenSizeFits(width, height))
        return RefuseReply("output larger than any screen", line);
    // Hundredths of a hertz, rounded half up: 5994 is 60 Hz, 2949 is 29.
    const auto hundredths = static_cast<uint32_t>(rate100);
    // The rate is rounded half up: 5994 gives 59 + 1 = 60, and 2949 gives 29 + 0 = 29.
    const uint32_t rate = hundredths / 100 + (hundredths % 100 >= 50 ? 1 : 0);
    if (const auto processor = FindReplyProcessor(channelId))
        if (!processor->SetOutputResolution(width, height, static_cast<int32_t>(rate)))
            return RefuseOutputSize(line);
    return true;
}

bool ParseGpInputResolutionReply(uint32_t channelId, const std::string& line)
{
    const char* prefix = FirstPrefix(
        line, {"GRAPHIC_PROCESSOR READ_INPUT_SOURCE_RESOLUTION", "GP READ_INPUT_SOURCE_RESOLUTION", "GP RISR"});
    const auto [slot, port, x, y, width, height] = ReadReplyNumbers<6>(line, prefix);
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return true;
    const int64_t base = int64_t{slot} * 100;
    // The source is port `port` of the slot, id slot * 100 + port.
    const auto source = SourceById(*processor, base + port);
    if (!source)
        return true;
    const uint64_t session = ReplySession(*processor);
    source->SetStartPoint(Point{x, y});
    source->SetResolution(width, height, 60);
    source->SetReadSession(session);
    // Only a multi-view tile updates a composite; a port at or past kMultiViewTiles is a composite
    // itself.
    if (source->GetType() != kSrcMultiView || port >= kMultiViewTiles)
        return true;

    // The composite of a group of six tiles spans its top row and its left
    // column.
    const int64_t first = base + port / kTilesPerComposite * kTilesPerComposite;
    const auto composite = SourceById(*processor, base + kMultiViewTiles + port / kTilesPerComposite);
    if (!composite)
        return true;
    bool tilesRead = true;
    const auto size = [&](int64_t id) {
        const auto tile = SourceById(*processor, id);
        tilesRead = tilesRead && (!tile || tile->IsReadIn(session));
        // A missing tile adds 0 x 0 and does not hold back the read session.
        return tile ? tile->GetResolution() : Resolution{0, 0, 60};
    };
    // Tiles first, +1 and +2 make the top row, and first and +3 the left column, so rows are three
    // tiles wide.
    const int64_t sumWidth = int64_t{size(first).width} + size(first + 1).width + size(first + 2).width;
    const int64_t sumHeight = int64_t{size(first).height} + size(first + 3).height;
    // The composite is resized only when this reply's own size is positive and both sums fit, yet
    // its read session can still be set below.
    if (width > 0 && height > 0 && FitsInt32(sumWidth) && FitsInt32(sumHeight)) {
        composite->SetStartPoint(Point{0, 0});
        composite->SetResolution(static_cast<int32_t>(sumWidth), static_cast<int32_t>(sumHeight), 60);
    }
    // Its size is read once every tile it is summed from was.
    if (tilesRead)
        composite->SetReadSession(session);
    return true;
}

bool ParseFpgaInputResolutionReply(uint32_t channelId, const std::string& line)
{
    const char* prefix = FirstPrefix(line, {"INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION", "I_F RISR"});
    std::array<int32_t, 8> numbers{};
    // This overload returns how many numbers it read, so fewer than eight means the reply was cut
    // short.
    if (ReadReplyNumbers(line, prefix, numbers) < numbers.size()) {
        // A cut reply, or the poll's own echo: read as zeros it would turn
        // the source into a 0 x 0 VGA one.
        LogReplyError(fstr_format("input resolution: reply too short: %s", WithoutLineEnd(line).c_str()));
        return false;
    }
    const auto [slot, port, a, b, c, d, portType, rateValue] = numbers;
    const auto processor = FindReplyProcessor(channelId);
    // A slot outside the valid range, or no processor, leaves the line handled but changes
    // nothing.
    if (!processor || !IsValidModelId(slot))
        return true;
    const auto board = processor->GetBoard(static_cast<uint32_t>(slot));
    if (!board)
        return true;

    int32_t kind = 0;
    int32_t rate = 0;
    // Each port type fixes the source kind and the divisor of its rate value. For example, type 0
    // with 6000 gives 60, types 1 and 5 with 600000 give 60, and type 15 takes the value as it is.
    switch (portType) {
    case 0:
        kind = kSrcVgaDvi;
        rate = rateValue / 100;
        break;
    case 1:
    case 5:
        kind = 6;
        rate = rateValue / 10000;
        break;
    case 2:
    case 6:
        kind = 6;
        rate = rateValue / 100;
        break;
    case 3:
        kind = 2;
        rate = rateValue / 100;
        break;
    case 4:
        kind = 11;
        rate = rateValue / 100;
        break;
    case 7:
        kind = kSrc4K;
        rate = rateValue / 100;
        break;
    case 15:
        kind = 100;
        rate = rateValue;
        break;
    default:
        // A port the program cannot show: the device has said all it will
        // of it, so the size it was made with counts as read.
        if (const auto source = SourceById(*processor, int64_t{slot} * 100 + port))
            source->SetReadSession(ReplySession(*processor));
        return true;
    }

    // (a, b) is where the picture starts and (c, d) where it ends.
    const int64_t width = int64_t{c} - a;
    const int64_t height = int64_t{d} - b;
    const int64_t wideId = int64_t{slot} * 100 + port;
    // A 4K source takes four consecutive ids, so the last of them must also be valid.
    const int64_t lastId = kind == kSrc4K ? wideId + 3 : wideId;
    if (!FitsInt32(width) || !FitsInt32(height) || !IsValidModelId(wideId) || !IsValidModelId(lastId)) {
        LogReplyError(fstr_format("input resolution: reply out of range: %s", WithoutLineEnd(line).c_str()));
        return false;
    }
    const auto id = static_cast<uint32_t>(wideId);
    // Compared as the source holds it: an end before the start is no
    // signal, as 0 x 0 is, and keeps the source that has none.
    const SourceSize reported(Resolution{static_cast<int32_t>(width), static_cast<int32_t>(height), rate});
    const Resolution size = reported;
    // The name is worked out before the comparison, so a renamed port counts as changed.
    const std::string name = LoadProcessorPortNames(id, processor->GetKind(), kind);

    auto source = processor->GetSigSrc(id);
    // A change of type, name or size replaces the source with a new one built from defaults
    // instead of updating it.
    if (source && (source->GetType() != kind || source->GetName() != name || source->GetResolution() != size)) {
        processor->RemoveSigSrc(id);
        source.reset();
    }
    if (!source) {
        CQelSigSrc::Values values;
        values.id = id;
        values.type = kind;
        values.name = name;
        values.resolution = size;
        values.edid = 0;
        values.adjust = CQelSigSrc::DefaultAdjust(kind);
        source = std::make_shared<CQelSigSrc>(values);
        source->SetBoard(board);
        // VGA/DVI sources get three picture children and kind 6 gets four; the numbers passed with
        // each child differ between kinds.
        if (kind == kSrcVgaDvi) {
            source->AddChild(1, 3, "DVI", kFullHd, 9);
            source->AddChild(2, 4, "VGA", kFullHd, 2);
            source->AddChild(3, 5, "YPbPr", kFullHd, 5);
        } else if (kind == 6) {
            source->AddChild(1, 3, "DVI", kFullHd, 9);
            source->AddChild(2, 4, "VGA", kFullHd, 2);
            source->AddChild(3, 4, "YPbPr", kFullHd, 5);
            source->AddChild(4, 4, "CVBS", kFullHd, 3);
        } else if (kind == kSrc4K) {
            // The quarters go in first: the main list refuses a second id.
            for (uint32_t q = 0; q < 4; ++q) {
                CQelSigSrc::Values quarter;
                quarter.id = id + q;
                quarter.type = kSrc4K;
                // Each quarter is half the reported width and height at the reported rate.
                quarter.resolution = Resolution{size.width / 2, size.height / 2, rate};
                quarter.adjust = CQelSigSrc::DefaultAdjust(kSrc4K);
                auto part = std::make_shared<CQelSigSrc>(quarter);
                part->SetBoard(board);
                processor->AddSigSrc(part, false, true);
            }
        }
        processor->AddSigSrc(source, true, false);
    }
    // New and kept sources alike take the start point, the joined flag and the current read
    // session.
    source->SetStartPoint(Point{a, b});
    source->SetJoined(reported.HasPicture());
    source->SetReadSession(ReplySession(*processor));
    return true;
}

bool ParseFpgaInputResolutionReply6(uint32_t channelId, const std::string& line)
{
    // The whole reply is logged as an event before it is read.
    LogReplyEvent("read_input_source_resolution : " + WithoutLineEnd(line));
    const auto [slot, port, unused1, unused2, width, height, portType, unused3] =
        ReadReplyNumbers<8>(line, "INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION");
    (void)unused1;
    (void)unused2;
    (void)unused3;
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;

    int32_t kind = 0;
    const char* format = nullptr;
    // Types not listed of 1 or more become kind 6 named "DVI"; a negative type keeps kind 0, and
    // no source is made for it.
    switch (portType) {
    case 0:
        kind = 3;
        format = "HDMI%d";
        break;
    case 3:
        kind = 2;
        format = "SDI%d";
        break;
    case 4:
        kind = 11;
        format = "CVBS%d";
        break;
    case 5:
        kind = 7;
        format = "IP%d";
        break;
    default:
        if (portType >= 1) {
            kind = 6;
            format = "DVI%d";
        }
        break;
    }
    // HDMI ports keep their number and the rest count from 1: type 0, port 0 gives "HDMI0", and
    // type 3, port 0 gives "SDI1".
    const int64_t portNumber = portType == 0 ? port : int64_t{port} + 1;

    const auto board = IsValidModelId(slot) ? processor->GetBoard(static_cast<uint32_t>(slot)) : nullptr;
    if (!board) {
        LogReplyError(fstr_format("read_input_source_resolution : board %d not found", slot));
        return false;
    }
    // The id is checked only after the board is found, so a missing board is reported first.
    const int64_t wideId = int64_t{slot} * 100 + port;
    if (!IsValidModelId(wideId) || !FitsInt32(portNumber))
        return false;
    const auto id = static_cast<uint32_t>(wideId);
    const SourceSize reported(Resolution{width, height, 60});
    const bool joined = reported.HasPicture();
    const Resolution size = reported;

    const auto existing = processor->GetSigSrc(id);
    // After marking the old source read, the code goes on to make a source of the new kind with
    // the same id; AddSigSrc's result decides whether the update is announced.
    if (existing && existing->GetType() != kind)
        // Kept as it is: the device has said all it will of the port, so
        // the size the source has counts as read.
        existing->SetReadSession(ReplySession(*processor));
    if (existing && existing->GetType() == kind) {
        existing->SetBoard(board);
        existing->SetJoined(joined);
        // A source without a picture keeps its old size, and a joined one keeps its old rate.
        if (joined)
            existing->SetResolution(size.width, size.height, existing->GetResolution().rate);
        existing->SetReadSession(ReplySession(*processor));
        processor->records().NotifySigSrcUpdate(id);
        LogReplyError(fstr_format("read_input_source_resolution : sigsrc %u existed", id));
        return true;
    }
    // Kind 0 (a negative port type) creates nothing, though the line still counts as handled.
    if (kind != 0) {
        CQelSigSrc::Values values;
        values.id = id;
        values.type = kind;
        values.name = TranslatedText("输入板%1_%2",
                                     {std::to_string(slot), fstr_format(format, static_cast<int32_t>(portNumber))});
        values.joined = joined;
        values.resolution = size;
        values.edid = 0;
        values.adjust = CQelSigSrc::DefaultAdjust(kind);
        auto source = std::make_shared<CQelSigSrc>(values);
        source->SetBoard(board);
        source->SetReadSession(ReplySession(*processor));
        if (processor->AddSigSrc(source, true, false)) {
            processor->records().NotifySigSrcUpdate(id);
            LogReplyError(fstr_format("read_input_source_resolution : sigsrc %u created", id));
        }
    }
    LogReplyEvent("read_input_source_resolution ok");
    return true;
}

bool ParseGotReply(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    // Unlike most parsers here, a channel without a processor refuses the line.
    if (!processor)
        return false;
    const auto [boardNumber, port, timing, unused1, unused2, width, height] = ReadReplyNumbers<7>(line, "GP GOT");
    (void)unused1;
    (void)unused2;
    // A wall set up from a larger output would make a processor file that
    // the next start refuses.
    if (!ScreenSizeFits(width, height))
        return RefuseReply("output larger than any screen", line);
    int32_t rate = 60;
    // Timings 8, 14, 15 and 16 set the rate, and every other timing keeps 60.
    switch (timing) {
    case 8: rate = 30; break;
    case 14:
    case 16: rate = 50000; break; // interlaced timings
    case 15: rate = 60000; break;
    default: break;
    }
    if (width <= 0 || height <= 0)
        return RefuseOutputSize(line);
    // Outputs are numbered from board 10: board 2, port 1 gives id 1201.
    const int64_t base = (int64_t{boardNumber} + 10) * 100;
    const auto output = [&](int64_t id) {
        return IsValidModelId(id) ? processor->GetSigOut(static_cast<uint32_t>(id)) : nullptr;
    };
    if (const auto out = output(base + port))
        out->SetResolution(Resolution{width, height, rate});

    std::optional<Resolution> largest;
    // Each dimension is the largest over the board's first two outputs: 1920 x 1080 and 1280 x
    // 1200 give 1920 x 1200.
    for (int64_t k = 0; k < 2; ++k) {
        if (const auto out = output(base + k)) {
            const Resolution r = out->GetResolution();
            if (!largest)
                largest = r;
            largest->width = std::max(largest->width, r.width);
            largest->height = std::max(largest->height, r.height);
        }
    }
    // Neither output there, or neither sized yet (a model-6 line on another
    // model): the reply sized nothing.
    const Resolution whole = largest.value_or(Resolution{0, 0, 0});
    // The whole output takes this reply's rate, and a size of 0 x 0 is refused as damaged.
    if (!processor->records().SetOutputResolutionQuietly(Resolution{whole.width, whole.height, rate}))
        return RefuseOutputSize(line);
    return true;
}
