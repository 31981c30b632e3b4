/*
 * A serial-port link built on paced_writer. The constructor resolves the device through
 * CSPortOperator and opens the port, throwing on failure. open sets the line options and posts
 * OnOpened into the strand, which starts writing and the read loop and then signals on_connected.
 * Reads repeat through StartRead and OnRead until an error closes the link. close shuts the port,
 * stops writing and signals on_closed.
 */
#include "comm/serial_client.h"

#include "comm/comm_log.h"
#include "comm/sport_operator.h"
#include "platform/clock.h"

namespace qz::net {

namespace asio = boost::asio;

namespace {

template <class Option>
void SetOption(asio::serial_port& port, const Option& option)
{
    boost::system::error_code error;
    port.set_option(option, error);
    if (error)
        throw boost::system::system_error(error, "set_option");
}

} // namespace

serial_port_client::serial_port_client(asio::io_context& io, const std::string& device, unsigned baud)
    : paced_writer(io), port_(io), baud_(baud), device_(device)
{
    const std::string path = CSPortOperator::OpenPortNumber(device);
    // Starting from not_found makes an empty path throw just as a failed port open would.
    boost::system::error_code error = asio::error::not_found;
    if (!path.empty())
        port_.open(path, error);
    if (error)
        throw boost::system::system_error(error, "open");
}

serial_port_client::~serial_port_client() = default;

void serial_port_client::open()
{
    int expected = kClosed;
    // Only a call that finds kClosed goes on, so a repeated or concurrent open does nothing.
    if (!state_.compare_exchange_strong(expected, kOpening))
        return;
    SetOption(port_, asio::serial_port::baud_rate(baud_));
    SetOption(port_, asio::serial_port::flow_control(asio::serial_port::flow_control::none));
    SetOption(port_, asio::serial_port::parity(asio::serial_port::parity::none));
    SetOption(port_, asio::serial_port::stop_bits(asio::serial_port::stop_bits::one));
    SetOption(port_, asio::serial_port::character_size(8));
    // shared_from_this keeps the client alive until the strand runs OnOpened.
    asio::post(strand_, [self = shared_from_this()] { self->OnOpened(); });
}

void serial_port_client::OnOpened()
{
    // A close between the post and this call leaves state_ at kClosed, and the start ends here.
    if (state_ != kOpening || !port_.is_open())
        return;
    // Open for writing first: a unit sent once the link shows up is kept.
    start_writing();
    state_ = kOpen;
    StartRead();
    on_connected();
}

void serial_port_client::close()
{
    // exchange lets exactly one call act on an open link; any later call sees kClosed and returns.
    if (state_.exchange(kClosed) == kClosed)
        return;
    boost::system::error_code error;
    port_.close(error);
    if (error)
        LogCommError("Serial close " + device_ + ": " + error.message());
    // stop_writing advances the run, so a write still pending counts its unit lost when its
    // handler runs.
    stop_writing();
    on_closed();
}

void serial_port_client::StartRead()
{
    if (state_ != kOpen)
        return;
    port_.async_read_some(asio::buffer(buffer_),
                          Wrap([self = shared_from_this()](const boost::system::error_code& error, size_t count) {
                              self->OnRead(error, count);
                          }));
}

void serial_port_client::OnRead(const boost::system::error_code& error, size_t count)
{
    // A read pending at close still completes; this check keeps it from starting another.
    if (state_ != kOpen)
        return;
    if (error) {
        close();
        return;
    }
    if (count == 0)
        LogCommEvent("No message or bytes_transferred is 0");
    else
        on_received(buffer_.data(), count);
    // Only one read is outstanding at a time; the next starts after this one's bytes are handed
    // on.
    StartRead();
}

void serial_port_client::write_unit(const qz::vok::binblock& unit, write_done done)
{
    // The whole unit, not what one call happens to take.
    asio::async_write(port_, asio::buffer(unit.data(), unit.length()),
                      Wrap([done = std::move(done)](const boost::system::error_code& error, size_t) { done(error); }));
}

void serial_port_client::on_write_failed(const boost::system::error_code& error)
{
    // Failures are logged only while the link is open.
    if (state_ == kOpen)
        LogCommError("Serial write " + device_ + ": " + error.message());
}

} // namespace qz::net
