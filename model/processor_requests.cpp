// The device requests of a processor: the exact command text of each, the
// models that take it, its send path and its logging.
#include "model/kinds.h"
#include "model/model_table.h"
#include "model/processor_records.h"
#include "model/processor_requests.h"

#include "core/debug_logs.h"
#include "core/delay.h"
#include "core/progress.h"
#include "corlane/fstr.h"
#include "model/input_osd.h"
#include "model/link_setup.h"
#include "model/osd_item.h"
#include "model/processor_jobs.h"
#include "model/processor_link.h"
#include "model/processor_settings.h"
#include "model/requests.h"
#include "model/sig_src.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cstdlib>

using qz::vok::fstr_format;

namespace {

// Written to the sender log ahead of each batch of commands, so the batches stand apart in the
// log.
constexpr char kSeparator[] = "\r\n----------------------------------------\r\n";
// Logged just before the text of a command the link did not take, so each failed line appears in
// the log right after this mark.
constexpr char kFailedMark[] = "***";
// Sent after every store attempt in SwitchDisplayMode, whether the store finished, failed or was
// cut off.
constexpr char kLeaveDisplayMode[] = "GP SDMI 0\r\n";
// The poll sent while the device stores a mode. SwitchDisplayMode compares the reply with
// kStoreDone exactly, line ending included.
constexpr char kStorePoll[] = "GP CDMS 1\r\n";
constexpr char kStoreDone[] = "GP CDMS 0\r\n";
// Slot queries queued by RequestSlotDiscovery: the GP form for the GP-addressed families, the
// BOARD forms for the board-based ones.
constexpr char kReadSlotsAll[] = "GP READ_SLOT_MESSAGE 0xFF\r\n";
constexpr char kBoardReadSlots[] = "BOARD READ_SLOT_MESSAGE 0x0F\r\n";
constexpr char kBoardGetResolution[] = "BOARD GET_OUTPUT_RESOLUTION\r\n";

// Bounds both the store wait and LeaveDisplayMode's wait for a new link. At 100 ms between polls
// the store loop fits about 200 polls, which matches kStoreReportSteps for progress.
constexpr int64_t kStoreTimeoutMs = 20000;
constexpr uint32_t kStorePollGapMs = 100;
constexpr int kStoreReportSteps = 200;
// Pause between the two GP SOT commands of the sixteen-part discovery.
constexpr uint32_t kSotGapMs = 500;
// Starting value for the lowest-output search in SetTestPattern. Any output id below it replaces
// it.
constexpr uint32_t kLowestOutputSearchStart = 100000;

// The status poll walks the sources of every processor with one position.
std::atomic<uint32_t> g_statusPosition{0};

// Ids carry board and port as board * 100 + port. For id 1203, BoardOf gives 12 and PortOf gives
// 3.
uint32_t BoardOf(uint32_t id)
{
    return id / 100;
}

uint32_t PortOf(uint32_t id)
{
    return id % 100;
}

// The number a four-way decoder source is addressed by: the routing id of
// its current child, 0 when it has none.
uint32_t DecoderChannelOf(const CQelSigSrc& source)
{
    // A current child id that names no child counts the same as having no child, so the channel is
    // 0.
    const auto child = source.GetChild(source.GetCurChildId());
    if (!child || child->GetRoutingId() == kNoId)
        return 0;
    return child->GetRoutingId();
}

// Up to `count` "."-separated decimal fields, each kept as a byte; missing
// fields are 0.
std::vector<int> DottedFields(const std::string& text, size_t count)
{
    // Fields the text does not reach stay 0, so "10.1" with count 4 gives 10, 1, 0, 0. atoi turns
    // a non-number into 0, and the mask wraps large values: "300" becomes 44.
    std::vector<int> fields(count, 0);
    size_t start = 0;
    // After the last field, end is text.size() and start moves one past it, which ends the loop
    // early when the text has fewer fields than count.
    for (size_t i = 0; i < count && start <= text.size(); ++i) {
        // find returns npos once no dot is left; min clamps it to the text end, so the last field
        // runs to the end of the text.
        const size_t end = std::min(text.find('.', start), text.size());
        fields[i] = std::atoi(text.substr(start, end - start).c_str()) & 0xFF;
        start = end + 1;
    }
    return fields;
}

// The four address bytes as the standard dotted-quad parser reads them; an
// unreadable or all-zero address counts as the value 192.
std::array<int, 4> AddressBytes(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1 || address.s_addr == 0)
        address.s_addr = 192; // in memory order: 192, 0, 0, 0
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address.s_addr);
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::string JoinFields(const std::vector<int>& fields)
{
    // Every field gets a leading space, so 10, 0, 0, 2 becomes " 10 0 0 2". Callers paste it
    // straight after the command word.
    std::string out;
    for (int field : fields)
        qz::vok::fstr_appendformat(out, " %d", field);
    return out;
}

// Position of the input among the ascending ids of the sources of kind 101;
// -1 when it is not one of them.
int VgaDviPosition(const std::vector<std::shared_ptr<CQelSigSrc>>& sources, uint32_t inputId)
{
    // Only sources of kind kTypeVgaDvi count. Sorting makes the position independent of list
    // order, so ids 105, 101 and 110 put 110 at position 2.
    std::vector<uint32_t> ids;
    for (const auto& source : sources)
        if (source->GetType() == CQelSigSrc::kTypeVgaDvi)
            ids.push_back(source->GetId());
    std::sort(ids.begin(), ids.end());
    const auto it = std::find(ids.begin(), ids.end(), inputId);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

void Report(IProgress* receiver, int done, int total)
{
    // With a null receiver, progress reporting does nothing, so callers may pass none.
    if (receiver)
        receiver->OnProgress(done, total);
}

} // namespace

ProcessorRequests::ProcessorRequests(CQelProcessor& owner, ProcessorLink& link, ProcessorJobs& jobs)
    : owner_(owner), link_(link), jobs_(jobs)
{
}

// ---- Helpers shared by the senders -----------------------------------------

bool ProcessorRequests::SendLogged(const std::string& text, uint64_t session)
{
    // The text is logged whether or not it was sent. On failure the failure mark goes in first.
    const bool sent = link_.SendCommand(text, session);
    if (!sent)
        WriteSenderLog(kFailedMark);
    WriteSenderLog(text);
    return sent;
}

// An empty string means no command: either the resolution id is not in the list or the model is
// not eight-part. RequestSlotDiscovery checks both conditions before calling, so it always gets a
// command.
std::string ProcessorRequests::OutputTimingCommand(uint32_t resolutionId) const
{
    if (!owner_.records().HasResolutionId(resolutionId))
        return {};
    const ModelRow& row = ModelRowOf(owner_.GetKind());
    if (row.family != ModelFamily::kEightPart)
        return {};
    const Resolution size = owner_.records().GetResolutionById(resolutionId);
    // Board and port come from the model row, and the last three fields are fixed at 0, 1, 1.
    // Resolution id 5 at 1920x1080 gives "GP SOT board port 5 1920 1080 0 1 1".
    return fstr_format("GP SOT %d %d %d %d %d %d %d %d\r\n", row.timingBoard, row.timingPort,
                       static_cast<int>(resolutionId), size.width, size.height, 0, 1, 1);
}

// ---- Simple senders --------------------------------------------------------

int ProcessorRequests::SetClock(int a, int b, int c, int d, int e, int f)
{
    // Returns 0 when queued and 1 when not, the reverse of LoadPreset's convention.
    return link_.QueueCommand(fstr_format("K_P TIME_SET %d %d %d %d %d %d\r\n", a, b, c, d, e, f)) ? 0 : 1;
}

int ProcessorRequests::SetFreeze(int on)
{
    return link_.QueueCommand(fstr_format("I_F SIPF 0xFF 0xFF %d\r\n", on)) ? 0 : 1;
}

int ProcessorRequests::LoadPreset(int preset)
{
    // Sends at once instead of queueing, and returns 1 when sent and 0 when not.
    return link_.SendCommand(fstr_format("GP LDM %d\r\n", preset)) ? 1 : 0;
}

int ProcessorRequests::SetBackgroundColor(uint8_t red, uint8_t green, uint8_t blue)
{
    WriteSenderLog(kSeparator);
    // Packs the colour as 0xRRGGBB: red 255, green 128, blue 0 gives 16744448. The result is 0
    // even when the send fails; the failure shows only in the log.
    const uint32_t colour = red * 65536u + green * 256u + blue;
    SendLogged(fstr_format("GP SODC %u\r\n", colour));
    return 0;
}

int ProcessorRequests::WriteBackgroundYuv(int board, uint8_t red, uint8_t green, uint8_t blue)
{
    const ModelRow& row = ModelRowOf(owner_.GetKind());
    // Only eight-part models take this; for any other model it returns 1 with nothing sent.
    if (row.family != ModelFamily::kEightPart)
        return 1;
    // The command addresses the board shifted by the row's output slot base.
    const int target = board + row.outputSlotBase;
    WriteSenderLog(kSeparator);
    const uint32_t yuv = RgbToYuv(red, green, blue);
    // The same YUV value goes to four consecutive registers, one command each. The result is 0
    // whatever the sends return.
    for (int reg = 5152; reg <= 5155; ++reg)
        SendLogged(fstr_format("OUTPUT_FPGA WRITE %d %d %u\r\n", target, reg, yuv));
    return 0;
}

int ProcessorRequests::EnableAllTime(int on)
{
    WriteSenderLog(kSeparator);
    SendLogged(fstr_format("I_F TIME_WE 255 255 %d\r\n", on));
    return 0;
}

int ProcessorRequests::SendRawText(const std::string& text)
{
    WriteSenderLog(kSeparator);
    // The caller's text is followed by a space before the line ending.
    SendLogged(text + " \r\n");
    return 0;
}

int ProcessorRequests::LeaveDisplayMode()
{
    // Goes out over ChannelSend, past the queue and SendCommand. The text is logged and 0 returned
    // whatever happened.
    link_.ChannelSend(kLeaveDisplayMode);
    WriteSenderLog(kLeaveDisplayMode);
    return 0;
}

int ProcessorRequests::SendQuery(int code)
{
    // Codes 11 to 20 select these texts in order. Code 16 selects the sixth, GP GIP1A, and is the
    // only code whose queueing is timestamped.
    static constexpr const char* kQueries[] = {
        "GP GIPA 1\r\n",  "GP GTPN 1\r\n",  "GP GSM 1\r\n",   "GP GGW 1\r\n",   "GP MAC 1\r\n",
        "GP GIP1A 1\r\n", "GP GT1PN 1\r\n", "GP GN1SM 1\r\n", "GP GN1GW 1\r\n", "GP GN1GW 1\r\n",
    };
    constexpr int kFirstQuery = 11;
    constexpr int kSecondPortAddress = 16;
    // A code outside 11 to 20 is refused with 1, and nothing is queued.
    if (code < kFirstQuery || code >= kFirstQuery + static_cast<int>(std::size(kQueries)))
        return 1;
    if (code == kSecondPortAddress)
        WriteSysTimeLog("sendStart:");
    const bool queued = link_.QueueCommand(kQueries[code - kFirstQuery]);
    if (code == kSecondPortAddress)
        WriteSysTimeLog("sendEnd:");
    return queued ? 0 : 1;
}

// ---- Network settings ------------------------------------------------------

bool ProcessorRequests::SetAddressAndPort(const char* model6Address, const char* model6Port, const char* fpgaCommand,
                                          const std::string& address, const std::string& port)
{
    // atoi gives 0 for an unreadable port, and 0 is sent as it is.
    const int portNumber = std::atoi(port.c_str());
    switch (ModelRowOf(owner_.GetKind()).family) {
    case ModelFamily::kSixteenPart: {
        // On sixteen-part models the address fields follow the first command word and the port
        // follows the second. If the first queueing fails, && skips the port.
        const auto fields = DottedFields(address, 4);
        // Queued: success once both are in the queue.
        return link_.QueueCommand(fstr_format("%s%s\r\n", model6Address, JoinFields(fields).c_str())) &&
               link_.QueueCommand(fstr_format("%s %d\r\n", model6Port, portNumber));
    }
    case ModelFamily::kEightPart: {
        // On eight-part models one direct command carries the four address bytes and the port. An
        // unreadable address goes out as 192 0 0 0.
        const auto bytes = AddressBytes(address);
        return link_.SendCommand(
            fstr_format("%s %d %d %d %d %d\r\n", fpgaCommand, bytes[0], bytes[1], bytes[2], bytes[3], portNumber));
    }
    // Other families send nothing and report false.
    default: return false;
    }
}

bool ProcessorRequests::SetAddressWord(const char* command, const std::string& text, size_t model6Fields,
                                       size_t fpgaFields)
{
    switch (ModelRowOf(owner_.GetKind()).family) {
    case ModelFamily::kSixteenPart:
        return link_.QueueCommand(
            fstr_format("%s%s\r\n", command, JoinFields(DottedFields(text, model6Fields)).c_str()));
    case ModelFamily::kEightPart: break;
    default: return false;
    }
    std::vector<int> fields;
    // With four fields the dotted-quad parser is used, so invalid text becomes 192 0 0 0. Any
    // other count splits on dots and fills missing fields with 0.
    if (fpgaFields == 4) {
        const auto bytes = AddressBytes(text);
        fields.assign(bytes.begin(), bytes.end());
    } else {
        fields = DottedFields(text, fpgaFields);
    }
    // The device takes the leading number of the text once more at the end.
    fields.push_back(std::atoi(text.c_str()));
    return link_.SendCommand(fstr_format("%s%s\r\n", command, JoinFields(fields).c_str()));
}

bool ProcessorRequests::SetNetwork(const std::string& address, const std::string& port)
{
    // The second-port variants below differ only in their command words. The path through
    // SetAddressAndPort is the same.
    return SetAddressAndPort("GP SIPA", "GP STPN", "GP SIATP", address, port);
}

bool ProcessorRequests::SetNetwork2(const std::string& address, const std::string& port)
{
    return SetAddressAndPort("GP SIP1A", "GP ST1PN", "GP SI1ATP", address, port);
}

bool ProcessorRequests::SetSubnetMask(const std::string& mask)
{
    return SetAddressWord("GP SSM", mask, 4, 4);
}

bool ProcessorRequests::SetSubnetMask2(const std::string& mask)
{
    return SetAddressWord("GP SN1SM", mask, 4, 4);
}

bool ProcessorRequests::SetGateway(const std::string& gateway)
{
    return SetAddressWord("GP SGW", gateway, 4, 4);
}

bool ProcessorRequests::SetGateway2(const std::string& gateway)
{
    return SetAddressWord("GP SN1GW", gateway, 4, 4);
}

bool ProcessorRequests::SetSubnetMaskLong(const std::string& mask)
{
    // The long forms use six fields on both families, so the dotted-quad parser is never used for
    // them.
    return SetAddressWord("GP SSM", mask, 6, 6);
}

bool ProcessorRequests::SetSubnetMaskLong2(const std::string& mask)
{
    return SetAddressWord("GP SN1SM", mask, 6, 6);
}

// ---- Outputs, inputs and pictures ------------------------------------------

int ProcessorRequests::SetOutputTiming(uint32_t resolutionId)
{
    const std::string command = OutputTimingCommand(resolutionId);
    // An unknown resolution or a non-eight-part model returns 1 with nothing sent.
    if (command.empty())
        return 1;
    return link_.SendCommand(command) ? 0 : 1;
}

int ProcessorRequests::SetTestPattern(uint32_t outputId, int pattern, uint32_t colour)
{
    const ModelFamily family = ModelRowOf(owner_.GetKind()).family;
    if (family == ModelFamily::kLed) {
        // LED models number an output by its distance from the lowest output id, modulo 1000. With
        // outputs 1100 and 1102, output 1102 is index 2.
        uint32_t lowest = kLowestOutputSearchStart;
        for (const auto& output : owner_.GetSigOuts())
            lowest = std::min(lowest, output->GetId());
        const uint32_t index = (outputId - lowest) % 1000;
        return link_.QueueCommand(fstr_format("INPUT_FPGA SET_TEST_PATTERN_COLOR %d %d 0x%06X\r\n",
                                              static_cast<int>(index), pattern, colour))
                   ? 0
                   : 1;
    }
    if (family == ModelFamily::kEightPart) {
        // Eight-part models take the board number minus 100, plus the port: id 10203 gives board
        // 2, port 3.
        return link_.QueueCommand(fstr_format("OUTPUT_FPGA SET_TEST_PATTERN_COLOR %d %d %d 0x%06X\r\n",
                                              static_cast<int>(BoardOf(outputId)) - 100,
                                              static_cast<int>(PortOf(outputId)), pattern, colour))
                   ? 0
                   : 1;
    }
    return 1;
}

int ProcessorRequests::ProgramEdid(uint32_t inputId, int choice)
{
    // Worked out ahead of the switch; not every family uses them.
    const int board = static_cast<int>(BoardOf(inputId));
    const int port = static_cast<int>(PortOf(inputId));
    switch (ModelRowOf(owner_.GetKind()).family) {
    case ModelFamily::kOneScaler:
        // One-scaler models address the input by its id minus 4, so input 5 goes to ADV7604_DEV1.
        return link_.QueueCommand(
                   fstr_format("ADV7604_DEV%d PROGRAM_EDID %d\r\n", static_cast<int>(inputId) - 4, choice))
                   ? 0
                   : 1;
    case ModelFamily::kSourceScalers:
    case ModelFamily::kLed:
        return link_.QueueCommand(fstr_format("BOARD ADV7604_PROGRAM_EDID %d %d\r\n", board, choice)) ? 0 : 1;
    case ModelFamily::kGrid16x16: {
        // The 16x16 grid addresses an input by its place among the kTypeVgaDvi sources. Any other
        // input returns 1 with nothing queued.
        const int position = VgaDviPosition(owner_.GetSigSrcs(), inputId);
        if (position < 0)
            return 1;
        return link_.QueueCommand(fstr_format("GP ADV7604_PROGRAM_EDID %d %d\r\n", position, choice)) ? 0 : 1;
    }
    case ModelFamily::kSixteenPart:
        return link_.QueueCommand(fstr_format("I_F SIPE %d %d %d\r\n", board, port, choice)) ? 0 : 1;
    case ModelFamily::kEightPart:
        // Eight-part models send at once and end the command with a fixed 1.
        return link_.SendCommand(fstr_format("INPUT_FPGA SET_INPUT_PORT_EDID %d %d %d 1\r\n", board, port, choice)) ? 0
                                                                                                                    : 1;
    default: return 1;
    }
}

bool ProcessorRequests::SetInputRouting(uint32_t inputId, int choice)
{
    const int board = static_cast<int>(BoardOf(inputId));
    const int port = static_cast<int>(PortOf(inputId));
    const ModelRow& row = ModelRowOf(owner_.GetKind());
    switch (row.family) {
    case ModelFamily::kOneScaler:
        return link_.QueueCommand(
            fstr_format("ADV7604_DEV%d SET_ROUTING %d\r\n", static_cast<int>(inputId) - 4, choice));
    case ModelFamily::kSourceScalers:
        return link_.QueueCommand(fstr_format("BOARD ADV7604_SELECT_INPUT_PORT %d %d\r\n", board, choice));
    case ModelFamily::kGrid16x16: {
        const int position = VgaDviPosition(owner_.GetSigSrcs(), inputId);
        return position >= 0 &&
               link_.QueueCommand(fstr_format("GP ADV7604_SELECT_INPUT_PORT %d %d\r\n", position, choice));
    }
    default: break;
    }
    // The other families go on only when the row has ledKind set. The source's type then picks the
    // command, and an unknown input or an unlisted type gives false.
    if (!row.ledKind)
        return false;
    const auto source = owner_.GetSigSrc(inputId);
    if (!source)
        return false;
    switch (source->GetType()) {
    case CQelSigSrc::kTypeVgaDvi: return link_.QueueCommand(fstr_format("I_F SIPII %d %d %d\r\n", board, port, choice));
    case CQelSigSrc::kTypeVideo4: {
        // For the four-way decoder, the switch is followed by four control reads. The queueing
        // call comes before &&, so every read is queued even after an earlier failure, and any
        // failure makes the result false.
        bool queued = link_.QueueCommand(fstr_format("BOARD SET_INPUT_VIDEO_SWITCH %d %d\r\n", board, choice));
        for (int control = 0; control < 4; ++control)
            queued = link_.QueueCommand(fstr_format("BOARD TVP5158_GET_CTRL %d %d %d\r\n", board, choice, control)) &&
                     queued;
        return queued;
    }
    case 6: return link_.QueueCommand(fstr_format("I_F SMII %d %d %d\r\n", board, port, choice));
    default: return false;
    }
}

bool ProcessorRequests::SetPictureControl(uint32_t inputId, int control, int value)
{
    const auto source = owner_.GetSigSrc(inputId);
    if (!source)
        return false;
    // Models without ledKind send nothing but still report true. On LED models the result stays
    // true whatever the queueing returns.
    if (!ModelRowOf(owner_.GetKind()).ledKind)
        return true;
    const int board = static_cast<int>(BoardOf(inputId));
    // The decoder form addresses the channel of the current child (0 when it has none). Every
    // other type addresses the board alone.
    if (source->GetType() == CQelSigSrc::kTypeVideo4)
        link_.QueueCommand(fstr_format("BOARD TVP5158_SET_CTRL %d %d %d %d\r\n", board,
                                       static_cast<int>(DecoderChannelOf(*source)), control, value));
    else
        link_.QueueCommand(fstr_format("BOARD ADV7604_SET_CTRL %d %d %d\r\n", board, control, value));
    return true;
}

int ProcessorRequests::SetTimeOsd(const tagOSD_DATA_EX2_S& item)
{
    WriteSenderLog(kSeparator);
    // Enable, window and font are sent in that order. The window size is the input size minus the
    // offset, so left 100 in a 1920-wide input gives a width of 1820.
    SendLogged(fstr_format("I_F TIME_WE %d %d %d\r\n", item.input, item.item, item.timeMode));
    SendLogged(fstr_format("I_F TIME_WS %d %d %d %d %d %d\r\n", item.input, item.item, item.timeLeft, item.timeTop,
                           item.inputWidth - item.timeLeft, item.inputHeight - item.timeTop));
    SendLogged(fstr_format("I_F TIME_F %d %d %d\r\n", item.input, item.item, item.fontSize));
    return 0;
}

// ---- Status poll and discovery ---------------------------------------------

int ProcessorRequests::QueryStatus()
{
    // Nothing is queued, not even the one-scaler timing read, while the settings turn polling off.
    if (!owner_.settings().IsStatusPollEnabled())
        return 0;
    if (ModelRowOf(owner_.GetKind()).family == ModelFamily::kOneScaler)
        link_.QueueCommand("SW GET_OUTPUT_TIMING\r\n");
    const auto sources = owner_.GetSigSrcs();
    if (sources.empty())
        return 0;

    // One position is shared by all processors. Each call queries a single source and moves the
    // position on, and a position past this processor's source count starts again at 0. With three
    // sources, calls query 0, 1, 2, 0 and so on.
    uint32_t position = g_statusPosition.load();
    if (position >= sources.size())
        position = 0;
    g_statusPosition.store(position + 1);
    QueryInputSize(*sources[position]);
    return 0;
}

void ProcessorRequests::QueryInputSize(const CQelSigSrc& source)
{
    const uint32_t id = source.GetId();
    const int board = static_cast<int>(BoardOf(id));
    const int port = static_cast<int>(PortOf(id));

    switch (ModelRowOf(owner_.GetKind()).family) {
    // One-scaler models take the whole id rather than board and port.
    case ModelFamily::kOneScaler: link_.QueueCommand(fstr_format("SW RISR %d\r\n", static_cast<int>(id))); break;
    case ModelFamily::kSourceScalers:
    case ModelFamily::kLed:
        // Decoder boards read all four port sizes, the switch and the four controls of the current
        // channel. Other boards read port 0 and four ADV7604 controls.
        if (source.GetType() == CQelSigSrc::kTypeVideo4) {
            for (int p = 0; p < 4; ++p)
                link_.QueueCommand(fstr_format("BOARD RISR %d %d\r\n", board, p));
            link_.QueueCommand(fstr_format("BOARD GET_INPUT_VIDEO_SWITCH %d\r\n", board));
            const int channel = static_cast<int>(DecoderChannelOf(source));
            for (int control = 0; control < 4; ++control)
                link_.QueueCommand(fstr_format("BOARD TVP5158_GET_CTRL %d %d %d\r\n", board, channel, control));
        } else {
            link_.QueueCommand(fstr_format("BOARD RISR %d %d\r\n", board, 0));
            for (int control = 0; control < 4; ++control)
                link_.QueueCommand(fstr_format("BOARD ADV7604_GET_CTRL %d %d\r\n", board, control));
        }
        break;
    case ModelFamily::kGrid16x16:
        // Only tile ports are queried; SizeSources builds composite sizes from those tiles.
        if (PortOf(id) < kMultiViewTiles)
            link_.QueueCommand(fstr_format("GP RISR %d %d\r\n", board, port));
        break;
    case ModelFamily::kGrid32x32:
    case ModelFamily::kEightPart: link_.QueueCommand(fstr_format("I_F RISR %d %d\r\n", board, port)); break;
    case ModelFamily::kSixteenPart:
        link_.QueueCommand(fstr_format("INPUT_FPGA READ_INPUT_SOURCE_RESOLUTION %d %d\r\n", board, port));
        break;
    default: break;
    }
}

std::vector<uint32_t> ProcessorRequests::SizeSources(const CQelSigSrc& source) const
{
    const uint32_t id = source.GetId();
    switch (ModelRowOf(owner_.GetKind()).family) {
    case ModelFamily::kSourceScalers:
    case ModelFamily::kLed:
        // Its boards report the picture of their first port alone.
        if (PortOf(id) == 0)
            return {id};
        return {};
    case ModelFamily::kGrid16x16: {
        const uint32_t port = PortOf(id);
        if (port < kMultiViewTiles)
            return {id};
        if (source.GetType() != kSrcMultiView || port >= kMultiViewTiles + kMultiViewComposites)
            return {};
        // A composite is summed from the top row and left column of its six tiles.
        const uint32_t first = BoardOf(id) * 100 + (port - kMultiViewTiles) * kTilesPerComposite;
        return {first, first + 1, first + 2, first + 3};
    }
    case ModelFamily::kOneScaler:
    case ModelFamily::kGrid32x32:
    case ModelFamily::kSixteenPart:
    case ModelFamily::kEightPart: return {id};
    default: return {};
    }
}

void ProcessorRequests::RequestSlotDiscovery()
{
    const ModelFamily family = ModelRowOf(owner_.GetKind()).family;
    const uint32_t resolutionId = owner_.records().GetOutputResolutionId();
    // kNoId means no timing is set. In that case only LED models still read slots and the
    // resolution.
    if (resolutionId == kNoId) {
        if (family == ModelFamily::kLed) {
            link_.QueueCommand(kBoardReadSlots);
            link_.QueueCommand(kBoardGetResolution);
        }
        return;
    }
    // A resolution id missing from the list ends discovery with nothing queued.
    if (!owner_.records().HasResolutionId(resolutionId))
        return;
    const int r = static_cast<int>(resolutionId);
    switch (family) {
    case ModelFamily::kOneScaler: link_.QueueCommand(fstr_format("SW SET_OUTPUT_TIMING %d\r\n", r)); break;
    // Source-scaler models read slots before setting the timing; LED models set the timing first.
    case ModelFamily::kSourceScalers:
        link_.QueueCommand(kBoardReadSlots);
        link_.QueueCommand(fstr_format("BOARD SET_OUTPUT_TIMING %d\r\n", r));
        break;
    case ModelFamily::kLed:
        link_.QueueCommand(fstr_format("BOARD SET_OUTPUT_TIMING %d\r\n", r));
        link_.QueueCommand(kBoardReadSlots);
        link_.QueueCommand(kBoardGetResolution);
        break;
    case ModelFamily::kGrid16x16: {
        // The 16x16 grid batches four input and four output slot reads into two queued texts.
        std::string inputs;
        std::string outputs;
        for (int slot = 0; slot < 4; ++slot) {
            qz::vok::fstr_appendformat(inputs, "GP RISMG %d\r\n", slot);
            qz::vok::fstr_appendformat(outputs, "GP ROSMG %d\r\n", slot);
        }
        link_.QueueCommand(inputs);
        link_.QueueCommand(outputs);
        break;
    }
    case ModelFamily::kGrid32x32: link_.QueueCommand(kReadSlotsAll); break;
    case ModelFamily::kSixteenPart: {
        const auto outputs = owner_.GetSigOuts();
        // An output's timing is the list id that matches its resolution. A missing output or an
        // unmatched resolution gives kNoId, and that output's SOT is skipped.
        const auto timingOf = [&](size_t index) -> uint32_t {
            return index < outputs.size() ? owner_.records().FindResolutionId(outputs[index]->GetResolution()) : kNoId;
        };
        const uint32_t first = timingOf(0);
        if (first != kNoId) {
            link_.QueueCommand(fstr_format("GP SOT 4 0 %d\r\n", static_cast<int>(first)));
            // Give the first output time to switch before the second.
            Delay(kSotGapMs);
        }
        const uint32_t second = timingOf(1);
        if (second != kNoId)
            link_.QueueCommand(fstr_format("GP SOT 4 1 %d\r\n", static_cast<int>(second)));
        // The slot read is queued whether or not either SOT was.
        link_.QueueCommand(kReadSlotsAll);
        break;
    }
    case ModelFamily::kEightPart:
        link_.QueueCommand(OutputTimingCommand(resolutionId));
        link_.QueueCommand(kReadSlotsAll);
        break;
    default: break;
    }
}

// ---- Command lists, OSD lines and the display-mode store --------------------

int ProcessorRequests::QueueCommandList(const std::vector<std::string>& lines)
{
    // The sender logs each line once the device has it.
    WriteSenderLog(kSeparator);
    // A new list replaces whatever of the previous one is still unsent.
    link_.RemoveEchoedCommands();
    // The queueing call comes before &&, so every line is queued even after a failure. The result
    // is 1 if any line failed.
    bool all = true;
    for (const auto& line : lines)
        all = link_.QueueEchoedCommand(line) && all;
    return all ? 0 : 1;
}

int ProcessorRequests::SendOsdLines(IProgress* receiver, const std::vector<std::string>& lines, int group,
                                    uint32_t delayMs)
{
    WriteSenderLog(kSeparator);
    const int total = static_cast<int>(lines.size());
    // Lines go out group at a time, with a group below 1 counted as 1, and each batch is one send.
    const int perSend = std::max(group, 1);
    std::string buffer;
    const auto flush = [&]() {
        if (link_.SendCommand(buffer)) {
            WriteSenderLog(buffer);
            if (delayMs != 0)
                Delay(delayMs);
            buffer.clear();
            return true;
        }
        WriteSenderLog(kFailedMark);
        WriteSenderLog(buffer);
        // On a failed send, progress jumps to total + 1 of total and the remaining lines are
        // dropped.
        Report(receiver, total + 1, total);
        return false;
    };
    int handed = 0;
    for (const auto& line : lines) {
        buffer += line;
        ++handed;
        if (handed % perSend == 0 && !flush())
            return 1;
        Report(receiver, std::min(handed, total - 1), total);
    }
    // An empty remainder would be dropped by the link and never echoed.
    if (!buffer.empty() && !flush())
        return 1;
    Report(receiver, total, total);
    return 0;
}

int ProcessorRequests::SwitchDisplayMode(int mode, IProgress* receiver, bool abortOnFailure,
                                         const std::vector<std::string>& lines)
{
    WriteSenderLog(kSeparator);
    // A store holds only on the link it began on: once that drops, the
    // device holds a broken record or none, and nothing more of it goes
    // to the next link.
    const uint64_t session = link_.Session();
    const auto dropped = [&] { return link_.Session() != session; };
    // If entering the mode fails or the link changes, the device is told to leave and the method
    // returns 1.
    const std::string enter = fstr_format("GP SDMI %d\r\n", mode);
    if (!link_.SendCommand(enter, session) || dropped()) {
        LeaveDisplayMode(session);
        return 1;
    }
    WriteSenderLog(enter);
    WriteSysTimeLog(enter);

    // Each line goes in the store's session only: one that ended takes the
    // rest of the record with it.
    for (int board = 9; board <= 12; ++board)
        for (int port = 0; port < 4; ++port)
            SendLogged(fstr_format("GP BPSW 0xFF 0xFF %d %d\r\n", board, port), session);

    for (const auto& line : lines) {
        NoteRequestWait();
        const bool sent = link_.SendCommand(line, session);
        const bool cut = dropped();
        // A failed send is logged. It ends the store only when abortOnFailure is set; a changed
        // session always ends it. Otherwise the line is skipped and the rest follow.
        if (!sent || cut) {
            WriteSenderLog(kFailedMark);
            if (abortOnFailure || cut) {
                WriteSenderLog(line);
                LeaveDisplayMode(session);
                WriteSenderLog(kLeaveDisplayMode);
                return 1;
            }
            WriteSysTimeLog(kFailedMark);
        }
        WriteSenderLog(line);
        WriteSysTimeLog(line);
    }

    // The device stores the mode in the background and says "GP CDMS 0"
    // to a poll once it is done.
    int result = 1;
    int polls = 0;
    const platform::TimePoint start = platform::Now();
    // The loop stops when the link drops, after 20 s, or, with a receiver, after 200 polls.
    // Without a receiver only time and the link bound it.
    while (!dropped() && platform::MillisSince(start) < kStoreTimeoutMs && (!receiver || polls < kStoreReportSteps)) {
        NoteRequestWait();
        // Shut-down does not wait out a store of up to 20 s.
        if (!jobs_.JobPause(kStorePollGapMs))
            break;
        if (receiver)
            receiver->OnProgress(polls, kStoreReportSteps);
        std::string reply;
        WriteSysTimeLog(std::string("send: ") + kStorePoll);
        const bool answered = link_.SendAndWait(kStorePoll, reply, session);
        ++polls;
        WriteSysTimeLog("receive: " + reply);
        // Only the link that took the record can say it is stored.
        if (answered && reply == kStoreDone && !dropped()) {
            result = 0;
            break;
        }
    }
    // Progress ends at 199 of 200 whatever the outcome.
    Report(receiver, kStoreReportSteps - 1, kStoreReportSteps);

    // The leave is sent after success and failure alike. Its own failure is logged but does not
    // change the result.
    if (!LeaveDisplayMode(session)) {
        WriteSenderLog(kFailedMark);
        WriteSysTimeLog("recerive : error");
    }
    WriteSenderLog(kLeaveDisplayMode);
    WriteSysTimeLog(fstr_format("bRt:%d\r\n", result));
    return result;
}

bool ProcessorRequests::LeaveDisplayMode(uint64_t session)
{
    // After a session change, waits while Session() is 0, up to 20 s or until JobPause refuses. It
    // then sends the leave on whatever link is current, without a session.
    if (link_.Session() != session) {
        const platform::TimePoint start = platform::Now();
        while (link_.Session() == 0 && platform::MillisSince(start) < kStoreTimeoutMs &&
               jobs_.JobPause(kStorePollGapMs)) {
            NoteRequestWait();
        }
    }
    return link_.SendCommand(kLeaveDisplayMode);
}

int ProcessorRequests::ClearOutputWindows(int step, IProgress* receiver)
{
    std::vector<std::string> lines;
    // The lines are only collected here. SwitchDisplayMode sends them inside a store, with
    // abortOnFailure false.
    const auto clear = [&](int board, int port) {
        lines.push_back(fstr_format("OUTPUT_FPGA CLEAR_OUTPUT_WIN %d %d\r\n", board, port));
    };
    const ModelRow& row = ModelRowOf(owner_.GetKind());
    switch (row.outputPath) {
    case OutputPath::kDirect:
    case OutputPath::kBackplane: {
        // The board range is inclusive. Each board gets all four ports cleared, then one SUSD per
        // board: boards 3 to 4 give 8 clears and 2 SUSD.
        const BoardRange boards = row.resetClearBoards;
        for (int board = boards.first; board <= boards.last; ++board)
            for (int port = 0; port < 4; ++port)
                clear(board, port);
        for (int board = boards.first; board <= boards.last; ++board)
            lines.push_back(fstr_format("O_F SUSD %d\r\n", board));
        break;
    }
    case OutputPath::kInputSide:
        // "INTPUT" is what the device takes.
        lines.emplace_back("INTPUT_FPGA CLEAR_OUTPUT_WIN 0 0\r\n");
        lines.emplace_back("I_F SUSD 0\r\n");
        break;
    // An unknown output path returns 1 without entering the display mode.
    default: return 1;
    }
    // The step is passed on as the display mode.
    return SwitchDisplayMode(step, receiver, false, lines);
}
