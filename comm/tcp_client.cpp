/*
 * Runs one TCP link as a state machine held in state_: connect leaves kClosed for resolving, the
 * resolved endpoints are tried in turn until one connects, and a connected link reads in a loop
 * and hands each chunk to on_received. One timer serves both as the connect time-out and as the
 * reconnect delay, and each arming bumps connectTimerArm_ so that a stale expiry does nothing. Any
 * error closes the socket, arms the reconnect delay, moves to kWaiting and stops the paced writer;
 * that timer's expiry then starts a fresh connect. Only Shutdown, reached from close, sets kClosed
 * again.
 */
#include "comm/tcp_client.h"

#include "comm/comm_log.h"
#include "platform/clock.h"

namespace qz::net {

namespace asio = boost::asio;

namespace {

// Literal addresses need no lookup; names get an address-configured one.
asio::ip::resolver_base::flags LookupFlags(const std::string& host)
{
    // make_address only tests whether host parses as a literal address: one that parses gets
    // numeric_host, and a host name fails to parse and gets address_configured.
    boost::system::error_code error;
    asio::ip::make_address(host, error);
    return error ? asio::ip::resolver_base::address_configured : asio::ip::resolver_base::numeric_host;
}

} // namespace

tcp_client::tcp_client(asio::io_context& io, std::string host, std::string port)
    : paced_writer(io), socket_(io), connectTimer_(io), resolver_(io), host_(std::move(host)), port_(std::move(port))
{
}

tcp_client::~tcp_client() = default;

void tcp_client::connect()
{
    // The compare-exchange lets only one caller leave kClosed; a second connect while resolving,
    // connecting or waiting finds the state changed and returns.
    int expected = kClosed;
    if (!state_.compare_exchange_strong(expected, kResolving))
        return;
    asio::post(strand_, [self = Self()] {
        // Rechecked in the strand: a close that ran between the post and this handler has set
        // kClosed, and the connect is then dropped.
        if (self->state_ == kResolving)
            self->StartConnect();
    });
}

void tcp_client::close()
{
    if (state_ != kClosed)
        Shutdown();
}

void tcp_client::reconnect()
{
    asio::post(strand_, [self = Self()] {
        const int state = self->state_;
        // A closed link has nothing to drop, and a waiting one already has its retry timer armed.
        if (state == kClosed || state == kWaiting)
            return;
        if (state == kResolving)
            self->resolver_.cancel();
        // Passing false means a requested reconnect does not reach on_error.
        self->HandleError(boost::system::error_code(), false);
    });
}

void tcp_client::StartConnect()
{
    state_ = kResolving;
    resolver_.async_resolve(
        host_, port_, LookupFlags(host_),
        Wrap([self = Self()](const boost::system::error_code& error, tcp::resolver::results_type results) {
            self->OnResolved(error, std::move(results));
        }));
    // The connect time-out also covers the resolve; each StartAttempt re-arms it for its own
    // endpoint.
    ArmConnectTimer(kConnectTimeout);
}

void tcp_client::OnResolved(const boost::system::error_code& error, tcp::resolver::results_type results)
{
    // Handlers from an abandoned round (close, reconnect, time-out) find the state moved on and
    // return.
    if (state_ != kResolving)
        return;
    if (error || results.empty()) {
        HandleError(error, true);
        return;
    }
    endpoints_ = std::move(results);
    // Kept in a member because the connect handlers carry iterators into these results.
    StartAttempt(endpoints_.begin());
}

void tcp_client::StartAttempt(tcp::resolver::results_type::const_iterator endpoint)
{
    if (state_ != kResolving && state_ != kConnecting)
        return;
    socket_.async_connect(endpoint->endpoint(), Wrap([self = Self(), endpoint](const boost::system::error_code& error) {
                              self->OnConnectDone(error, endpoint);
                          }));
    ArmConnectTimer(kConnectTimeout);
    state_ = kConnecting;
}

void tcp_client::OnConnectDone(const boost::system::error_code& error,
                               tcp::resolver::results_type::const_iterator endpoint)
{
    if (state_ != kConnecting)
        return;
    if (!error) {
        // Paced units must not wait for a delayed acknowledgement.
        boost::system::error_code ignored;
        socket_.set_option(tcp::no_delay(true), ignored);
        // Open for writing first: a unit sent once the link shows up is kept.
        start_writing();
        // Set before StartRead, whose guard needs kConnected, and before on_connected, so link_up
        // already reports true there.
        state_ = kConnected;
        StartRead();
        on_connected();
        return;
    }
    // With three results and the first failing, the second is tried next; only the last endpoint's
    // failure reaches HandleError, carrying that endpoint's error.
    auto next = std::next(endpoint);
    if (next == endpoints_.end()) {
        HandleError(error, true);
        return;
    }
    CloseSocket();
    StartAttempt(next);
}

void tcp_client::StartRead()
{
    if (state_ != kConnected)
        return;
    socket_.async_read_some(asio::buffer(buffer_), Wrap([self = Self()](const boost::system::error_code& error,
                                                                        size_t count) { self->OnRead(error, count); }));
    // No read time-out while connected: the connect time-out ends here.
    CancelConnectTimer();
}

void tcp_client::OnRead(const boost::system::error_code& error, size_t count)
{
    if (state_ != kConnected)
        return;
    if (error) {
        HandleError(error, true);
        return;
    }
    if (count == 0)
        LogCommEvent("No message or bytes_transferred is 0");
    else
        on_received(buffer_.data(), count);
    StartRead();
}

void tcp_client::ArmConnectTimer(platform::Duration d)
{
    // If the timer is armed twice, the handlers carry 1 and 2; an expiry of the first that was
    // already queued carries 1 and is ignored.
    const uint64_t arm = ++connectTimerArm_;
    connectTimer_.expires_after(d);
    connectTimer_.async_wait(Wrap([self = Self(), arm](const boost::system::error_code& error) {
        // A cancelled wait reports an error and is ignored as well.
        if (!error && arm == self->connectTimerArm_)
            self->OnConnectTimer();
    }));
}

void tcp_client::CancelConnectTimer()
{
    // Bumping the number also silences an expiry already queued, which cancel cannot withdraw.
    ++connectTimerArm_;
    connectTimer_.cancel();
}

void tcp_client::OnConnectTimer()
{
    switch (state_.load()) {
    // In kWaiting the expiry means the reconnect delay ran out, so a fresh round starts.
    case kWaiting: StartConnect(); break;
    case kResolving:
        // The resolve handler gets the error and schedules the retry.
        resolver_.cancel();
        break;
    case kConnecting:
    case kConnected:
        // The pending connect or read fails next and goes on from there.
        CloseSocket();
        // The owner hears on_closed here, while state_ stays as it was until the failing operation
        // reaches HandleError.
        on_closed();
        break;
    default: break;
    }
}

void tcp_client::write_unit(const qz::vok::binblock& unit, write_done done)
{
    // done gets only the error; the byte count is dropped, since async_write either writes the
    // whole buffer or fails.
    asio::async_write(socket_, asio::buffer(unit.data(), unit.length()),
                      Wrap([done = std::move(done)](const boost::system::error_code& error, size_t) { done(error); }));
}

void tcp_client::on_write_failed(const boost::system::error_code& error)
{
    // A write that fails after the link has left kConnected is not treated as an error again.
    if (state_ == kConnected)
        HandleError(error, true);
}

void tcp_client::CloseSocket()
{
    // Skipped when already closed, so a second close logs nothing.
    if (!socket_.is_open())
        return;
    boost::system::error_code error;
    socket_.close(error);
    if (error)
        LogCommError("Tcp close " + host_ + ":" + port_ + ": " + error.message());
}

void tcp_client::HandleError(const boost::system::error_code& error, bool notify)
{
    CloseSocket();
    // Armed before the state says so, as a connect's timer is: whoever sees
    // the link waiting sees the retry's wait under way.
    try {
        ArmConnectTimer(kReconnectDelay);
    } catch (const std::exception& e) {
        // Without a timer nothing would ever retry: say so.
        LogCommError("Tcp reconnect timer " + host_ + ":" + port_ + ": " + e.what());
    }
    state_ = kWaiting;
    // What is still queued leaves only after a reconnect: nobody waits for it.
    stop_writing();
    if (notify)
        on_error(error);
}

void tcp_client::Shutdown()
{
    // Set first, so every handler woken by the cancels below returns at its state guard.
    state_ = kClosed;
    resolver_.cancel();
    boost::system::error_code ignored;
    if (socket_.is_open())
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
    // Blocks the calling thread for kShutdownWait between the shutdown and the close.
    platform::SleepFor(kShutdownWait);
    socket_.close(ignored);
    // Same stale-expiry guard as CancelConnectTimer.
    ++connectTimerArm_;
    connectTimer_.cancel();
    stop_writing();
    on_closed();
}

} // namespace qz::net
