// Making, testing and dropping the processor's link.
#include "model/processor_link.h"

#include "core/language_tr.h"
#include "comm/net_manager.h"
#include "comm/serial_channel.h"
#include "comm/sport_operator.h"
#include "comm/tcp_channel.h"
#include "corlane/fstr.h"
#include "model/link_setup.h"
#include "model/pro_delay_sender.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "platform/clock.h"

#include <atomic>
#include <boost/property_tree/ptree.hpp>
#include <cstring>

namespace {

// Shared by both kinds of channel, so every channel of a run has its own.
std::atomic<uint32_t> g_channelNumber{0};

// This is written to each port during the search, and a port counts only when its reply starts
// with kProbeAnswer.
const char kProbe[] = "GP GIPA 1\r\n";
const char kProbeAnswer[] = "GP GIPA";
// The reply buffer has one byte more than this so that the text read can be terminated.
constexpr unsigned kProbeReplyBytes = 127;
// After a port answers, the search sleeps this long before returning it.
constexpr auto kAfterProbeAnswer = std::chrono::milliseconds(500);

const char kNoSerialPort[] = "自动检测串口失败请检查是否连接了处理器，或切换到手工模式后再尝试串口连接!";
const char kLinkGaveUp[] = "处理器（%1）未连接，程序已停止重试，请检查线路后重新连接处理器！";
const char kNoAnswer[] =
    "处理器（%1）没有应答，程序已停止重试，该设备可能不是本系统的处理器或正忙，请确认后重新连接处理器！";

// Every source is marked not joined; this runs when a channel closes and when a link starts or is
// dropped.
void MarkSourcesNotJoined(CQelProcessor& processor)
{
    for (const auto& source : processor.GetSigSrcs())
        source->SetJoined(false);
}

} // namespace

bool ProcessorLink::Connect()
{
    CNetManager& manager = CNetManager::get_instance();
    // The old channel is closed, unregistered and its id cleared before anything else, so an
    // attempt that fails below leaves the processor with no channel.
    manager.CloseAndRemove(owner_.settings().GetChannelId());
    owner_.settings().SetChannelId(0);
    // Each attempt takes a fresh number for the channel's name, even an attempt that later fails.
    const uint32_t number = ++g_channelNumber;

    CQelProcessor::Connection connection = owner_.settings().GetConnection();
    std::shared_ptr<CIoChannel> channel;
    std::string target; // where the link goes, as the operator set it
    if (connection.type == 1) {
        channel =
            std::make_shared<CTcpClientChannel>(&manager, qz::vok::fstr_format("PRO_Tcp_%d", static_cast<int>(number)));
        channel->Settings().put("server_addr", connection.tcpAddress);
        channel->Settings().put("server_port", connection.tcpPort);
        target = connection.tcpAddress + ":" + connection.tcpPort;
    } else if (connection.type == 2) {
        std::vector<std::string> ports;
        CSPortOperator::EnumPorts(ports);
        // When the machine has exactly one port, that port also becomes the manual device, and the
        // choice is saved.
        if (ports.size() == 1) {
            connection.serialDevice = ports.front();
            owner_.settings().SetConnection(connection);
        }
        channel = std::make_shared<CSerialClientChannel>(
            &manager, qz::vok::fstr_format("PRO_Serial_%d", static_cast<int>(number)));
        // With auto-detect on, the saved in-use port is whatever the probe found. When no port
        // answered, it is saved empty, a message is shown and the attempt ends.
        if (connection.serialAutoDetect == 1) {
            connection.serialDeviceInUse = ProbeSerialPort(ports);
            owner_.settings().SetConnection(connection);
            if (connection.serialDeviceInUse.empty()) {
                ShowLinkMessage(owner_.GetId(), Tr(kNoSerialPort).toStdString());
                return false;
            }
        } else {
            connection.serialDeviceInUse = connection.serialDevice;
            owner_.settings().SetConnection(connection);
        }
        channel->Settings().put("device", connection.serialDeviceInUse);
        channel->Settings().put("rate", std::to_string(connection.serialRate));
        target = connection.serialDeviceInUse;
    } else {
        // Any other connection type gives up with no message, and the old channel is already gone.
        return false;
    }

    // The handlers keep only a weak pointer, so a channel that closes after its processor is gone
    // marks nothing.
    std::weak_ptr<CQelProcessor> weak = owner_.weak_from_this();
    channel->SetClosedHandler([weak] {
        // The processor that owns the link, whichever one is selected.
        if (auto processor = weak.lock())
            MarkSourcesNotJoined(*processor);
    });
    // Translated here: the link may give up on its own thread. A TCP
    // connection taken proves the line, so silence after it is the
    // device's; an open serial port proves nothing of the cable.
    const QString where = QString::fromStdString(target);
    const std::string gaveUp = Tr(kLinkGaveUp).arg(where).toStdString();
    // Serial links show the gave-up text in both cases, while TCP links show a separate text when
    // the link went unanswered.
    const std::string noAnswer = connection.type == 1 ? Tr(kNoAnswer).arg(where).toStdString() : gaveUp;
    channel->SetGaveUpHandler([gaveUp, noAnswer, id = owner_.GetId()](bool unanswered) {
        ShowLinkMessage(id, unanswered ? noAnswer : gaveUp);
    });
    // The channel is registered first because the receive handler is built with the id it reports
    // under.
    const uint32_t channelId = manager.Register(channel);
    channel->SetReceiveHandler(MakeLinkReceiver(weak, channelId));
    owner_.settings().SetChannelId(channelId);

    // Outputs are cleared for discovery, sources are marked not joined and the sender's pause is
    // set for the line type, all before Open.
    owner_.records().ClearSigOutsForDiscovery();
    MarkSourcesNotJoined(owner_);
    SetSenderPause(connection.type == 1 ? CQelProDelaySender::kTcpPauseMs : CQelProDelaySender::kSerialPauseMs);
    channel->Open();
    return true;
}

std::string ProcessorLink::ProbeSerialPort(const std::vector<std::string>& ports)
{
    const int32_t rate = owner_.settings().GetConnection().serialRate;
    for (const std::string& port : ports) {
        SPortSettings settings;
        settings.portName = port;
        settings.baudRate = static_cast<uint32_t>(rate);
        // A port that will not open is skipped. Every port that opens is closed before its reply
        // is looked at.
        if (CSPortOperator::Open(settings) != 0)
            continue;
        char reply[kProbeReplyBytes + 1] = {};
        unsigned count = kProbeReplyBytes;
        const bool answered =
            CSPortOperator::Write(kProbe, sizeof kProbe - 1) == 0 && CSPortOperator::Read(reply, count) == 0;
        CSPortOperator::Close();
        if (!answered)
            continue;
        // The reply is terminated at `count`, the number that Read was handed as the room it may
        // fill.
        reply[count] = '\0';
        if (std::strncmp(reply, kProbeAnswer, sizeof kProbeAnswer - 1) == 0) {
            platform::SleepFor(kAfterProbeAnswer);
            return port;
        }
    }
    return {};
}

bool ProcessorLink::IsConnected() const
{
    auto channel = CNetManager::get_instance().Find(owner_.settings().GetChannelId());
    // This is false when the id is not registered, as after a failed Connect.
    return channel && channel->CheckConnected();
}

bool ProcessorLink::Disconnect()
{
    auto channel = CNetManager::get_instance().Find(owner_.settings().GetChannelId());
    if (!channel)
        return false;
    channel->Close();
    MarkSourcesNotJoined(owner_);
    return true;
}
