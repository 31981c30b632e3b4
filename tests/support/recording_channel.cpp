/*
 * A test channel that sends over a plain loopback TCP socket, records each unit it accepts and
 * reads replies on its own thread. Open connects once and starts ReadLoop. Close shuts the socket
 * down so the blocking recv returns, joins the reader, then closes the descriptor. Both send paths
 * go through Record, which checks the session binding under the same lock that guards the
 * connection state.
 */
#include "tests/support/recording_channel.h"

#include "core/event_queue.h"
#include "comm/reply_line.h"
#include "replies/reply_dispatcher.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Stands in for the OSD status parser until the reply path has one: the
// status of "I_F OSDSA a b s" (or "O_F ...") goes out as an event.
void PostOsdStatus(uint32_t channelId, const std::string& line)
{
    if (!line.starts_with("I_F OSDSA ") && !line.starts_with("O_F OSDSA "))
        return;
    int a = 0;
    int b = 0;
    int status = 0;
    // The prefix with its trailing space is 10 characters, so the numbers are scanned from there;
    // a scan that yields fewer than three posts nothing. The fourth argument is true for "O_F"
    // lines.
    if (std::sscanf(line.c_str() + 10, "%d %d %d", &a, &b, &status) == 3)
        PostEvent(new COSDStatusEvent(status, channelId, line[0] == 'O', a, b));
}

} // namespace

CRecordingChannel::CRecordingChannel(CNetManager* owner, std::string name) : CNetChannel(owner, std::move(name)) {}

// Close joins the reader, so no joinable std::thread is left at destruction.
CRecordingChannel::~CRecordingChannel()
{
    Close();
}

void CRecordingChannel::SetLineHandlers(LineHandler acknowledged, LineHandler unmatched)
{
    std::lock_guard guard(lock_);
    acknowledged_ = std::move(acknowledged);
    unmatched_ = std::move(unmatched);
}

void CRecordingChannel::ReserveUnits(size_t count)
{
    std::lock_guard guard(lock_);
    units_.reserve(count);
}

bool CRecordingChannel::IsConnected() const
{
    std::lock_guard guard(lock_);
    return connected_;
}

// opened_ is set even when the address is refused or connect fails. A second call therefore
// returns at once, and such a channel stays disconnected.
void CRecordingChannel::Open()
{
    std::lock_guard guard(lock_);
    if (opened_)
        return;
    opened_ = true;
    // Tests never reach anything but loopback, whatever the settings say.
    if (GetSetting("server_addr", "") != "127.0.0.1")
        return;
    // std::stoi throws on a port setting that isn't a number.
    const int port = std::stoi(GetSetting("server_port", "0"));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0)
        return;
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket_);
        socket_ = -1;
        return;
    }
    const int one = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The reader is started while the lock is held, and ReadLoop takes the lock first, so it waits
    // until Open returns.
    connected_ = true;
    reader_ = std::thread([this] { ReadLoop(); });
}

// Shutdown under the lock makes the reader's recv return 0. The join happens outside the lock
// because ReadLoop takes it. The descriptor is closed only afterwards, so the reader never uses a
// descriptor number that was closed and reused.
void CRecordingChannel::Close()
{
    std::thread reader;
    {
        std::lock_guard guard(lock_);
        if (socket_ >= 0)
            ::shutdown(socket_, SHUT_RDWR);
        connected_ = false;
        reader = std::move(reader_);
    }
    if (reader.joinable())
        reader.join();
    std::lock_guard guard(lock_);
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

bool CRecordingChannel::SendBlock(int, qz::vok::binblock& unit)
{
    return Record(unit, 0);
}

// The hook runs before recording, outside the lock; the returned time is taken after the bytes
// were handed to send.
std::optional<platform::TimePoint> CRecordingChannel::SendWritten(int, std::string_view text, platform::Duration,
                                                                  uint64_t session)
{
    if (beforeSend_)
        beforeSend_();
    qz::vok::binblock unit(text.data(), static_cast<uint32_t>(text.size()));
    if (!Record(unit, session))
        return std::nullopt;
    return platform::Now();
}

void CRecordingChannel::SetBeforeSend(std::function<void()> hook)
{
    beforeSend_ = std::move(hook);
}

// Reads 0 while disconnected, whatever session_ holds.
uint64_t CRecordingChannel::Session() const
{
    std::lock_guard guard(lock_);
    return connected_ ? session_ : 0;
}

void CRecordingChannel::SetSession(uint64_t session)
{
    std::lock_guard guard(lock_);
    session_ = session;
}

// Example: connected with session_ 5, a send bound to 5 is recorded and written, while one bound
// to 4, or sent after the link dropped, is refused and not recorded. Unbound sends (0) are
// recorded once opened, even while disconnected, but then return false.
bool CRecordingChannel::Record(const qz::vok::binblock& unit, uint64_t session)
{
    std::lock_guard guard(lock_);
    // A bound send is refused once its session has ended, as the link's
    // queue refuses it, under the same lock as the session's change.
    if (!opened_ || (session != 0 && (!connected_ || session != session_)))
        return false;
    units_.push_back(
        {std::string(reinterpret_cast<const char*>(unit.data()), unit.length()), platform::Now(), session});
    // Empty units are dropped, as the real clients do.
    if (!connected_ || unit.empty())
        return connected_;
    size_t sent = 0;
    // Loops over partial sends while holding the lock. MSG_NOSIGNAL turns a closed peer into an
    // error return instead of SIGPIPE.
    while (sent < unit.length()) {
        const ssize_t n = ::send(socket_, unit.data() + sent, unit.length() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

std::vector<CRecordingChannel::Unit> CRecordingChannel::Units() const
{
    std::lock_guard guard(lock_);
    return units_;
}

std::vector<std::string> CRecordingChannel::Texts() const
{
    std::lock_guard guard(lock_);
    std::vector<std::string> texts;
    for (const auto& unit : units_)
        texts.push_back(unit.bytes);
    return texts;
}

void CRecordingChannel::ReadLoop()
{
    // Read once under the lock; Close keeps the descriptor open until this thread is joined.
    int fd;
    {
        std::lock_guard guard(lock_);
        fd = socket_;
    }
    // Cut and checked as the real clients cut what they receive.
    RxRingBuffer& buffer = *buffer_;
    std::string line;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        buffer.Append(static_cast<size_t>(n), chunk);
        while (buffer.ReadLine(line)) {
            LineHandler handler;
            bool routed = false;
            {
                std::lock_guard guard(lock_);
                // Once either handler is set, the route decides; with neither set, every line goes
                // to the device parser.
                routed = acknowledged_ || unmatched_;
                switch (RouteOfReply(line)) {
                case ReplyRoute::Acknowledged: handler = acknowledged_; break;
                case ReplyRoute::Unmatched: handler = unmatched_; break;
                case ReplyRoute::Parsed: break;
                }
            }
            // Handlers run outside the lock, so they may call back into the channel; lines routed
            // as parsed go to PostOsdStatus.
            if (!routed)
                ParseDeviceReply(GetId(), line);
            else if (handler)
                handler(line);
            else
                PostOsdStatus(GetId(), line);
        }
    }
    // Reached on end of stream or on error, including after the shutdown done by Close.
    std::lock_guard guard(lock_);
    connected_ = false;
}
