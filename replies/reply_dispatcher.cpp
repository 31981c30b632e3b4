/*
 * Sends each device reply line one of three ways. If a row of kRows names the line, that row's
 * parser handles it. If the line is in the acknowledged list, Acknowledge records type and version
 * replies and hands the line to the processor link's OnReply. Any other line goes to the link's
 * OnUnmatchedReply. RouteOfReply gives the same choice without acting on it, and ReplyKeywords
 * lists every keyword of both tables. Rows are checked before acknowledgements, so a keyword in
 * both tables would always be parsed.
 */
#include "replies/reply_dispatcher.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/debug_logs.h"
#include "core/event_queue.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_settings.h"
#include "replies/reply_parsers.h"
#include "replies/reply_support.h"

namespace {

using Parser = bool (*)(uint32_t, const std::string&);

// One command's spellings, up to three (long and short forms), all sent to the same parser.
struct Row {
    std::array<std::string_view, 3> keywords; // unused places stay empty
    Parser parse;
};

// Slot and input-resolution replies differ by model; other models ignore
// them.
template <Parser Common, Parser Model6>
bool ByModel(uint32_t channelId, const std::string& line)
{
    // A line for a channel without a processor counts as handled (true), as does a line for a
    // model whose replies are ignored.
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return true;
    switch (ModelRowOf(processor->GetKind()).portReplies) {
    case PortReplies::kDescriptors: return Common(channelId, line);
    case PortReplies::kSixteenPart: return Model6(channelId, line);
    case PortReplies::kIgnored: break;
    }
    return true;
}

// The second network port's replies also go to the debug log, whole.
template <Parser Parse>
bool Logged(uint32_t channelId, const std::string& line)
{
    // The line is logged before it is parsed, so a reply the parser refuses is still in the debug
    // log.
    WriteDebugLog(line);
    return Parse(channelId, line);
}

// In match order: the first row with a keyword that begins the line
// (BeginsWith) decides.
const Row kRows[] = {
    {{"SW GET_OUTPUT_TIMING"}, ParseOutputTimingReply},
    {{"SW READ_INPUT_SOURCE_RESOLUTION"}, ParseSwInputResolutionReply},
    {{"BOARD READ_SLOT_MESSAGE"}, ParseBoardSlotMessageReply},
    {{"BOARD READ_INPUT_SOURCE_RESOLUTION"}, ParseBoardInputResolutionReply},
    {{"BOARD ADV7604_GET_CTRL"}, ParseAdv7604CtrlReply},
    {{"BOARD TVP5158_GET_CTRL"}, ParseTvp5158CtrlReply},
    {{"BOARD GET_INPUT_VIDEO_SWITCH"}, ParseInputVideoSwitchReply},
    {{"BOARD GET_OUTPUT_RESOLUTION"}, ParseBoardOutputResolutionReply},
    {{"GRAPHIC_PROCESSOR READ_INPUT_SLOT_MESSAGE", "GP READ_INPUT_SLOT_MESSAGE", "GP RISMG"},
     ParseInputSlotMessageReply},
    {{"GRAPHIC_PROCESSOR READ_OUTPUT_SLOT_MESSAGE", "GP READ_OUTPUT_SLOT_MESSAGE", "GP ROSMG"},
     ParseOutputSlotMessageReply},
    {{"GRAPHIC_PROCESSOR READ_INPUT_SOURCE_RESOLUTION", "GP READ_INPUT_SOURCE_RESOLUTION", "GP RISR"},
     ParseGpInputResolutionReply},
    {{"GP READ_SLOT_MESSAGE", "GP RSMG"}, ByModel<ParseSlotMessageReply, ParseSlotMessageReply6>},
    {{"INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION", "I_F RISR"},
     ByModel<ParseFpgaInputResolutionReply, ParseFpgaInputResolutionReply6>},
    {{"GP GOT"}, ParseGotReply},
    {{"I_F OSDSA", "O_F OSDSA"}, ParseOsdStatusReply},
    {{"GP GIPA"}, ParseIpReply},
    {{"GP GTPN"}, ParsePortReply},
    {{"GP GSM"}, ParseMaskReply},
    {{"GP GGW"}, ParseGatewayReply},
    {{"GP GMAC"}, ParseMacReply},
    {{"GP GIP1A"}, Logged<ParseIp1Reply>},
    {{"GP GT1PN"}, Logged<ParsePort1Reply>},
    {{"GP GN1SM"}, Logged<ParseMask1Reply>},
    {{"GP GN1GW"}, Logged<ParseGateway1Reply>},
    {{"GP GN1MAC"}, Logged<ParseMac1Reply>},
};

// Echoes of set commands, then the type and version replies: the lines a
// waiting sender is woken by.
constexpr std::array<std::string_view, 42> kAcknowledged{
    "INPUT_FPGA SET_INPUT_PORT_EDID",
    "GP SIATP",
    "GP SOT",
    "GP SDMI",
    "GP CDMS",
    "I_F SCALER_SETUP",
    "I_F SWL",
    "I_F AW",
    "I_F AWE",
    "GP BPSW",
    "K40750 UPDATA",
    "O_F SCALER_SETUP",
    "O_F SWL",
    "O_F AW",
    "O_F AWE",
    "OUTPUT_FPGA CLEAR_OUTPUT_WIN",
    "I_F SUSD",
    "O_F SUSD",
    "I_F OSDWS",
    "I_F OSDWE",
    "I_F COSDW",
    "I_F BWRP",
    "I_F OSDBWE",
    "I_F OSDBWC",
    "I_F OSDWC",
    "O_F OSDWS",
    "O_F OSDWE",
    "O_F COSDW",
    "O_F BWRP",
    "O_F OSDBWE",
    "O_F OSDBWC",
    "O_F OSDWC",
    "OUTPUT_FPGA WRITE",
    "I_F TIME_WE",
    "I_F TIME_WS",
    "GP SODC",
    "I_F TIME_F",
    "GP TYPE",
    "GP GFPV",
    "GP GSFPV",
    "GP GFWV",
    "GP GSFWV",
};

// A keyword ends at a blank or the line's end: "GP TYPE8 0" is no type
// reply of 8, and the numbers the parsers read begin after the blank.
bool BeginsWith(std::string_view line, std::string_view keyword)
{
    // An empty keyword never matches, so the unused places of a Row cannot catch every line. The
    // boundary rule also keeps "I_F AW" from taking "I_F AWE 1".
    if (keyword.empty() || !line.starts_with(keyword))
        return false;
    const std::string_view rest = line.substr(keyword.size());
    return rest.empty() || rest.front() == ' ' || rest.front() == '\r' || rest.front() == '\n';
}

// The row whose keyword begins the line, first in match order; null when
// none does.
const Row* ParsedRow(std::string_view line)
{
    // Rows are tried in table order and each row's spellings in theirs, so the earliest row that
    // names the line decides.
    for (const Row& row : kRows)
        for (const auto keyword : row.keywords)
            if (BeginsWith(line, keyword))
                return &row;
    return nullptr;
}

bool IsAcknowledged(std::string_view line)
{
    return std::any_of(kAcknowledged.begin(), kAcknowledged.end(),
                       [&](std::string_view keyword) { return BeginsWith(line, keyword); });
}

// Without a processor the line is refused (false) and the link is not told.
bool Acknowledge(uint32_t channelId, const std::string& line)
{
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;
    if (BeginsWith(line, "GP TYPE")) {
        processor->settings().OnTypeReply(line);
        PostEvent(new CGetProTypeEvent(static_cast<int32_t>(processor->GetId())));
    } else if (BeginsWith(line, "GP GFPV") || BeginsWith(line, "GP GSFPV")) {
        // The version parser's result is not checked: the version event is posted even when it
        // refuses the line.
        ParseVersionReply(channelId, line);
        PostEvent(new CGetFPGAVerEvent());
    } else if (BeginsWith(line, "GP GFWV") || BeginsWith(line, "GP GSFWV")) {
        ParseVersionReply(channelId, line);
        PostEvent(new CGetSTMVerEvent());
    }
    // Every acknowledged line reaches the link, set-command echoes as well as type and version
    // replies.
    processor->link().OnReply(line);
    return true;
}

} // namespace

ReplyRoute RouteOfReply(std::string_view line)
{
    // The same order as ParseDeviceReply: parsed rows first, then acknowledgements.
    if (ParsedRow(line))
        return ReplyRoute::Parsed;
    return IsAcknowledged(line) ? ReplyRoute::Acknowledged : ReplyRoute::Unmatched;
}

std::vector<std::string_view> ReplyKeywords()
{
    // Row keywords come first in table order, empty places skipped, followed by the whole
    // acknowledged list.
    std::vector<std::string_view> keywords;
    for (const Row& row : kRows)
        for (const auto keyword : row.keywords)
            if (!keyword.empty())
                keywords.push_back(keyword);
    keywords.insert(keywords.end(), kAcknowledged.begin(), kAcknowledged.end());
    return keywords;
}

bool ParseDeviceReply(uint32_t channelId, const std::string& line)
{
    // A parsed line gives its parser's result; an acknowledged one gives Acknowledge's.
    if (const Row* row = ParsedRow(line))
        return row->parse(channelId, line);
    if (IsAcknowledged(line))
        return Acknowledge(channelId, line);
    // A line no row names may still be the echo of a confirmed command.
    if (const auto processor = FindReplyProcessor(channelId))
        processor->link().OnUnmatchedReply(line);
    // An unmatched line counts as handled even when no processor owns the channel.
    return true;
}
