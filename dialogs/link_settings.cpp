/*
 * Copies a processor's stored connection record into LinkSettings and writes it back. A changed
 * baud rate is first sent to the device and waited out, then the settings are saved and an open
 * link is taken down and brought up again so the new values take effect. Also builds the
 * baud-change command, the per-port network query and set codes, and the conversion of IPv4
 * addresses between 32-bit values and dotted text.
 */
#include "dialogs/link_settings.h"

#include "core/delay.h"
#include "comm/sport_operator.h"
#include "corlane/fstr.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_settings.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

using qz::vok::fstr_format;

namespace {
// Between taking the link down and bringing it back.
constexpr uint32_t kReconnectPauseMs = 500;
} // namespace

void ReopenLink(CQelProcessor& processor)
{
    // The pause gives the device time between closing and reopening.
    processor.Disconnect();
    Delay(kReconnectPauseMs);
    processor.Connect();
}

LinkSettings LinkSettingsOf(const CQelProcessor& processor)
{
    const auto connection = processor.settings().GetConnection();
    LinkSettings settings;
    settings.tcpAddress = connection.tcpAddress;
    settings.tcpPort = connection.tcpPort;
    settings.serialDevice = connection.serialDevice;
    settings.baudRate = connection.serialRate;
    settings.autoDetect = connection.serialAutoDetect;
    // Only two-port models read networkPort. A stored "1" selects port 1, and any other text,
    // including a non-number that atoi reads as 0, selects port 0.
    if (ModelRowOf(processor.GetKind()).networkPorts == 2)
        settings.networkPort = std::atoi(connection.tcpType.c_str()) == 1 ? 1 : 0;
    return settings;
}

std::string BaudChangeCommand(int baud)
{
    const bool wide = baud > 65535;
    // Rates above 65535 are split into high and low 16-bit parts. Example: 115200 gives "GP SCBR 1
    // 1 49664", and 9600 gives "GP SCBR 1 0 9600".
    return fstr_format("GP SCBR 1 %d %d\r\n", wide ? baud / 65536 : 0, wide ? baud % 65536 : baud);
}

uint32_t BaudChangeWaitMs(int baud)
{
    // A rate not listed here waits 0 ms.
    switch (baud) {
    case 2400: return 3000;
    case 9600: return 2000;
    case 19200: return 1000;
    case 115200: return 500;
    default: return 0;
    }
}

void ApplyLinkSettings(CQelProcessor& processor, const LinkSettings& settings)
{
    auto connection = processor.settings().GetConnection();
    connection.tcpAddress = settings.tcpAddress;
    connection.tcpPort = settings.tcpPort;
    connection.serialDevice = settings.serialDevice;
    if (ModelRowOf(processor.GetKind()).networkPorts == 2)
        connection.tcpType = fstr_format("%d", settings.networkPort);
    const bool rateChanged = connection.serialRate != settings.baudRate;
    connection.serialRate = settings.baudRate;
    connection.serialAutoDetect = settings.autoDetect;
    // The new settings are stored before the rate command, so the record already holds the new
    // rate when the link reopens.
    processor.settings().SetConnection(connection);
    if (rateChanged) {
        // On a link that is up the line goes at once: the reopen below ends
        // the link's session, and a line still queued then is dropped with
        // it, leaving the device at its old rate.
        const std::string line = BaudChangeCommand(settings.baudRate);
        if (processor.IsConnected())
            processor.link().SendCommand(line);
        else
            processor.QueueCommand(line);
        Delay(BaudChangeWaitMs(settings.baudRate));
    }
    // The file is saved whether or not the link is up. Only an open link is reopened.
    processor.SavePro();
    if (processor.IsConnected())
        ReopenLink(processor);
}

PortChoice PortChoiceOf(std::vector<std::string> found, const std::string& device)
{
    PortChoice choice{std::move(found)};
    std::vector<std::string>& ports = choice.ports;
    const auto same = [&device](const std::string& port) { return CSPortOperator::SamePort(port, device); };
    // A stored device that was not found is added so it can still be shown and chosen. SamePort
    // decides what counts as the same port.
    if (!device.empty() && std::none_of(ports.begin(), ports.end(), same))
        ports.push_back(device);
    const auto stored = std::find_if(ports.begin(), ports.end(), same);
    // The row is the stored device's index. With no stored device it is the first port, or -1 when
    // the list is empty.
    choice.row = stored != ports.end() ? int(stored - ports.begin()) : ports.empty() ? -1 : 0;
    return choice;
}

int NetQueryCode(NetValue value, int networkPort)
{
    // Codes 11 to 14 read port 0, 16 to 19 port 1, in the enum's order.
    return (networkPort == 1 ? 16 : 11) + static_cast<int>(value);
}

int NetSetCode(NetValue value, int networkPort)
{
    const bool second = networkPort == 1;
    switch (value) {
    case NetValue::Mask: return second ? 34 : 30;
    case NetValue::Gateway: return second ? 35 : 31;
    // Any value other than Mask and Gateway uses the address codes.
    default: return second ? 33 : 1;
    }
}

std::string DottedAddress(uint32_t address)
{
    return fstr_format("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF, address & 0xFF);
}

std::optional<uint32_t> ParseDottedAddress(const std::string& text)
{
    uint32_t address = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    for (int field = 0; field < 4; ++field) {
        if (field > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        unsigned value = 0;
        // For an unsigned target from_chars takes no sign. Each number must have one to three
        // digits and be at most 255.
        const auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || next == p || next - p > 3 || value > 255)
            return std::nullopt;
        address = address << 8 | value;
        p = next;
    }
    if (p != end)
        return std::nullopt;
    return address;
}
