// Replies for the settings dialogs: network settings of both network ports,
// OSD status and version numbers. Except for the versions they only post
// an event for the dialog that asked.
#include <array>
#include <cstdint>
#include <string>

#include "core/debug_logs.h"
#include "core/event_queue.h"
#include "corlane/fstr.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_settings.h"
#include "replies/reply_numbers.h"
#include "replies/reply_parsers.h"
#include "replies/reply_support.h"

using qz::vok::fstr_format;

namespace {

// Four numbers as one 32-bit value, the first in the top byte.
uint32_t Pack(const std::array<int32_t, 4>& n)
{
    // Only the low 8 bits of the last three numbers are kept, and the first number's higher bits
    // shift out. For example, {1, 2, 3, 4} gives 0x01020304, and {1, -1, 0, 0} gives 0x01FF0000
    // because -1 & 0xFF is 0xFF.
    return static_cast<uint32_t>(n[0]) << 24 | (static_cast<uint32_t>(n[1]) & 0xFF) << 16 |
           (static_cast<uint32_t>(n[2]) & 0xFF) << 8 | (static_cast<uint32_t>(n[3]) & 0xFF);
}

// Reads four numbers after `prefix` and posts their packed value; the line is always taken as
// handled.
template <class Event>
bool PostPacked(const std::string& line, const char* prefix)
{
    PostEvent(new Event(Pack(ReadReplyNumbers<4>(line, prefix))));
    return true;
}

bool PostPort(const std::string& line, const char* prefix)
{
    // The event keeps only the low 16 bits, so a reported 65537 posts port 1.
    const auto [port] = ReadReplyNumbers<1>(line, prefix);
    PostEvent(new CProcessorPortEvent(static_cast<uint16_t>(static_cast<uint32_t>(port))));
    return true;
}

// A board's version line: "输入板2:<version>" or "输出板5:<version>" by the
// boards each model has; other models the version alone.
std::string BoardVersion(int32_t model, int32_t board, const std::string& version)
{
    // Models with no input boards get no board label at all.
    const int32_t inputBoards = ModelRowOf(model).versionInputBoards;
    if (inputBoards == 0)
        return version + "\r\n";
    // Board numbers from 0 up to, but not including, the input-board count are labelled input;
    // every other number is labelled output with its number unchanged.
    const bool input = board >= 0 && board < inputBoards;
    return TranslatedText(input ? "输入板%1:%2" : "输出板%1:%2", {std::to_string(board), version}) + "\r\n";
}

} // namespace

bool ParseOsdStatusReply(uint32_t channelId, const std::string& line)
{
    // Any line that does not start with the input prefix is read with the output prefix, and the
    // event's flag is true for output.
    const bool input = line.starts_with("I_F OSDSA");
    const auto [first, second, status] = ReadReplyNumbers<3>(line, input ? "I_F OSDSA" : "O_F OSDSA");
    PostEvent(new COSDStatusEvent(status, channelId, !input, first, second));
    return true;
}

// The channel is not used: the event carries only the packed value.
bool ParseIpReply(uint32_t, const std::string& line)
{
    return PostPacked<CProcessorIPEvent>(line, "GP GIPA");
}

bool ParseIp1Reply(uint32_t, const std::string& line)
{
    // The timestamp is logged before the reply is read.
    WriteSysTimeLog("receiveStart");
    return PostPacked<CProcessorIPEvent>(line, "GP GIP1A");
}

bool ParsePortReply(uint32_t, const std::string& line)
{
    // The second port's reply differs only in its keyword, "GP GT1PN".
    return PostPort(line, "GP GTPN");
}

bool ParsePort1Reply(uint32_t, const std::string& line)
{
    return PostPort(line, "GP GT1PN");
}

bool ParseMaskReply(uint32_t, const std::string& line)
{
    return PostPacked<CProcessorSMEvent>(line, "GP GSM");
}

bool ParseMask1Reply(uint32_t, const std::string& line)
{
    return PostPacked<CProcessorSMEvent>(line, "GP GN1SM");
}

bool ParseGatewayReply(uint32_t, const std::string& line)
{
    return PostPacked<CProcessorGWEvent>(line, "GP GGW");
}

bool ParseGateway1Reply(uint32_t, const std::string& line)
{
    return PostPacked<CProcessorGWEvent>(line, "GP GN1GW");
}

bool ParseMacReply(uint32_t, const std::string& line)
{
    return PostPacked<CProcessorMACEvent>(line, "GP GMAC");
}

bool ParseMac1Reply(uint32_t, const std::string& line)
{
    return PostPacked<CProcessorMACEvent>(line, "GP GN1MAC");
}

bool ParseVersionReply(uint32_t channelId, const std::string& line)
{
    // Without a processor there is nowhere to store the version, so the line is refused.
    const auto processor = FindReplyProcessor(channelId);
    if (!processor)
        return false;
    const auto mainBoard = [](const std::string& version) { return TranslatedText("主控板：%1", {version}) + "\r\n"; };
    if (line.starts_with("GP GFPV")) {
        const auto [version] = ReadReplyNumbers<1>(line, "GP GFPV");
        // The main control board's versions go under key 0. The FPGA version is shown in
        // lower-case hex (0x1A2B becomes "1a2b") and the firmware version as three decimals.
        processor->settings().AddFpgaVersion(0, mainBoard(fstr_format("%x", static_cast<uint32_t>(version))));
        return true;
    }
    if (line.starts_with("GP GFWV")) {
        const auto [v1, v2, v3] = ReadReplyNumbers<3>(line, "GP GFWV");
        processor->settings().AddFirmwareVersion(0, mainBoard(fstr_format("%d %d %d", v1, v2, v3)));
        return true;
    }

    // Any line that is not the sub-board FPGA reply is read as the sub-board firmware reply.
    const bool fpga = line.starts_with("GP GSFPV");
    const auto numbers = ReadReplyNumbers<4>(line, fpga ? "GP GSFPV" : "GP GSFWV");
    // The value INT32_MAX is refused as well, because board + 1 below must not overflow.
    const int32_t board = numbers[0];
    // Key 0 is the main control board's: a board number below 0 would
    // take it.
    if (board < 0 || board == INT32_MAX) {
        LogReplyError(fstr_format("version reply: board %d refused", board));
        return false;
    }
    // The model decides whether the version text gets an input or output board label.
    const int32_t model = processor->GetKind();
    if (fpga)
        processor->settings().AddFpgaVersion(
            board + 1, BoardVersion(model, board, fstr_format("%x", static_cast<uint32_t>(numbers[1]))));
    else
        processor->settings().AddFirmwareVersion(
            board + 1, BoardVersion(model, board, fstr_format("%d %d %d", numbers[1], numbers[2], numbers[3])));
    return true;
}
