#include "comm/net_manager.h"
#include "comm/serial_channel.h"
#include "comm/tcp_channel.h"
#include "platform/clock.h"
#include "tests/support/link_events.h"
#include "tests/support/processor_simulator.h"
#include "tests/support/stepping.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/property_tree/ptree.hpp>
#include <optional>
#include <thread>
#include <type_traits>
#include <typeinfo>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using tavrix::test::StepThrough;
using tavrix::test::StepUntil;
using tavrix::test::WaitFor;

namespace {

// A bare client, recording when it started writing each unit.
template <class Client>
class TimedClient : public Client {
public:
    using Client::Client;
    std::vector<std::chrono::steady_clock::time_point> sentAt;
    std::atomic<bool> connected{false};

protected:
    void on_connected() override { connected = true; }
    void on_sent(qz::vok::binblock&) override { sentAt.push_back(std::chrono::steady_clock::now()); }
};

// A bare client on a simulator that answers nothing, over TCP or over a
// pseudo-terminal, on an I/O thread of its own.
template <class Client>
struct SilentPeer {
    SilentPeer()
    {
        simulator.SetEchoAll(false);
        if constexpr (std::is_same_v<Client, qz::net::tcp_client>) {
            client = std::make_shared<TimedClient<Client>>(io, "127.0.0.1", std::to_string(simulator.Port()));
            client->connect();
        } else {
            client = std::make_shared<TimedClient<Client>>(io, simulator.OpenPty(), 115200);
            client->open();
        }
    }
    ~SilentPeer() { Stop(); }
    // Closes the client and ends its thread: what it recorded may be read.
    void Stop()
    {
        if (!thread.joinable())
            return;
        boost::asio::post(io, [this] { client->close(); });
        guard.reset();
        thread.join();
    }

    ProcessorSimulator simulator;
    boost::asio::io_context io;
    std::shared_ptr<TimedClient<Client>> client;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard = boost::asio::make_work_guard(io);
    std::thread thread{[this] { io.run(); }};
};

std::shared_ptr<CTcpClientChannel> MakeChannel(uint16_t port, const std::string& portText = "")
{
    auto channel = std::make_shared<CTcpClientChannel>(&CNetManager::get_instance(), "PRO_Tcp_1");
    channel->Settings().put("server_addr", "127.0.0.1");
    channel->Settings().put("server_port", portText.empty() ? std::to_string(port) : portText);
    return channel;
}

// Real time, with the links' write pause made `pause` long.
class WritePauseClock : public platform::SteadyClock {
public:
    explicit WritePauseClock(platform::Duration pause) : pause_(pause) {}
    platform::Duration RealDuration(platform::Duration d) override { return d == kWritePause ? pause_ : d; }

private:
    static constexpr platform::Duration kWritePause = qz::net::paced_writer::kWritePause;
    platform::Duration pause_;
};

// A TCP socket bound to a loopback port of its own. Without a backlog it
// only holds the port, so a connect there is refused and no other test
// can start listening on it; with one it listens and accepts nothing.
class LoopbackSocket {
public:
    explicit LoopbackSocket(std::optional<int> backlog = std::nullopt) : fd_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        EXPECT_GE(fd_, 0);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        EXPECT_EQ(::bind(fd_, Address(), sizeof address_), 0);
        EXPECT_EQ(::getsockname(fd_, Address(), &length), 0);
        if (backlog) {
            EXPECT_EQ(::listen(fd_, *backlog), 0);
        }
    }
    ~LoopbackSocket() { Close(); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    uint16_t Port() const { return ntohs(address_.sin_port); }
    int Fd() const { return fd_; }
    sockaddr* Address() { return reinterpret_cast<sockaddr*>(&address_); }
    void Close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    sockaddr_in address_{};
};

} // namespace

TEST(TcpSendQueue, DropsOldestWhenFull)
{
    qz::net::send_queue queue;
    for (uint32_t i = 0; i < 9999; ++i)
        queue.push(qz::vok::binblock(&i, sizeof i));
    const uint32_t last = 9999;
    queue.push(qz::vok::binblock(&last, sizeof last));
    EXPECT_EQ(queue.size(), 9999u);
    qz::vok::binblock front;
    ASSERT_TRUE(queue.pop(front));
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(front.data()), 1u);

    // Full again: an empty unit makes room but is not kept.
    queue.push(qz::vok::binblock(&last, sizeof last));
    queue.push(qz::vok::binblock());
    EXPECT_EQ(queue.size(), 9998u);
    ASSERT_TRUE(queue.pop(front));
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(front.data()), 3u);
}

TEST(TcpSendQueue, TellsWhenEachNumberedUnitWasWritten)
{
    platform::SteppedClock clock; // never advanced: only the queue ends a wait
    platform::ScopedClock scoped(clock);
    qz::net::send_queue queue;
    const auto unit = qz::net::make_unit("GP SOT 1 1\r\n", 12);
    const uint64_t first = queue.push(unit);
    const uint64_t second = queue.push(unit);
    const uint64_t third = queue.push(unit);
    EXPECT_EQ(queue.push(qz::vok::binblock()), 0u); // not kept, nothing to wait for
    EXPECT_TRUE(first < second && second < third);

    qz::vok::binblock out;
    uint64_t number = 0;
    ASSERT_TRUE(queue.pop(out, number));
    EXPECT_EQ(number, first);
    const platform::TimePoint at = clock.Now() + 5ms;
    std::thread writer([&] { queue.written(first, at); });
    EXPECT_EQ(queue.wait_written(first, 1h), at);
    writer.join();

    // A unit lost in writing gives no time; the link going down ends the
    // wait for one still queued.
    ASSERT_TRUE(queue.pop(out, number));
    queue.lost(number);
    EXPECT_EQ(queue.wait_written(second, 1h), std::nullopt);
    std::atomic<bool> released{false};
    std::thread closer([&] {
        while (!released) {
            queue.release_waiters();
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_EQ(queue.wait_written(third, 1h), std::nullopt);
    released = true;
    closer.join();

    // Dropped for room: its wait ends at once.
    queue.reopen();
    for (int i = 0; i < 9999; ++i)
        queue.push(unit);
    EXPECT_EQ(queue.wait_written(third, 1h), std::nullopt);
}

// A unit bound to a link session is kept in that session only: not while
// the link is down, nor in the next one; an unbound one goes in any.
TEST(TcpSendQueue, KeepsASessionsUnitsForThatSessionOnly)
{
    qz::net::send_queue queue;
    const auto unit = qz::net::make_unit("GP SOT 1 1\r\n", 12);
    queue.reopen();
    const uint64_t first = queue.session();
    EXPECT_NE(queue.push(unit, first), 0u);
    queue.release_waiters();
    EXPECT_EQ(queue.push(unit, first), 0u);
    queue.reopen();
    EXPECT_NE(queue.session(), first);
    EXPECT_EQ(queue.push(unit, first), 0u);
    EXPECT_NE(queue.push(unit, queue.session()), 0u);
    EXPECT_NE(queue.push(unit), 0u);
    EXPECT_EQ(queue.size(), 2u);
}

// Units leave in order, the pause apart; over TCP the kernel's receive
// times show the pause held on the wire too, however late a write ran.
template <class Client>
void PacesQueuedUnitsInOrder(size_t count)
{
    SCOPED_TRACE(typeid(Client).name());
    SilentPeer<Client> link;
    auto& client = link.client;
    auto& simulator = link.simulator;
    ASSERT_TRUE(WaitFor([&] { return client->connected.load(); }, 5s));

    std::vector<std::string> units;
    for (size_t i = 0; i < count; ++i) {
        units.push_back("GP UNIT " + std::to_string(i) + "\r\n");
        EXPECT_TRUE(client->send(units.back().data(), units.back().size()));
    }
    ASSERT_TRUE(simulator.WaitForLines(count, 60s));
    EXPECT_EQ(simulator.Texts(), units);

    link.Stop();
    ASSERT_EQ(client->sentAt.size(), count);
    const auto lines = simulator.Lines();
    for (size_t i = 1; i < count; ++i) {
        EXPECT_GE(client->sentAt[i] - client->sentAt[i - 1], 10ms) << i;
        // Lines the kernel merged while the reader was late share the
        // later one's time.
        if (lines[i].received && lines[i - 1].received && lines[i].received != lines[i - 1].received) {
            EXPECT_GE(*lines[i].received - *lines[i - 1].received, 10ms) << i;
        }
    }
    EXPECT_EQ(lines.back().received.has_value(), (std::is_same_v<Client, qz::net::tcp_client>));
}

// The pause runs from the last write: units queued while a pause runs (a
// status poll in the middle of a layout) do not start it again, so one
// queued every half pause never holds back the unit waiting. How soon a
// unit leaves is the scheduler's; only the pause is the writer's.
template <class Client>
void PausesFromTheLastWriteOnly()
{
    SCOPED_TRACE(typeid(Client).name());
    constexpr auto kPause = 400ms;
    WritePauseClock clock(kPause);
    platform::ScopedClock scoped(clock);
    SilentPeer<Client> link;
    auto& client = link.client;
    auto& simulator = link.simulator;
    ASSERT_TRUE(WaitFor([&] { return client->connected.load(); }, 5s));

    std::vector<std::string> units;
    const auto send = [&] {
        units.push_back("GP UNIT " + std::to_string(units.size() + 1) + "\r\n");
        EXPECT_TRUE(client->send(units.back().data(), units.back().size()));
    };
    send();
    send();
    ASSERT_TRUE(simulator.WaitForLines(1, 20s));
    while (!simulator.WaitForLines(2, kPause / 2)) {
        ASSERT_LT(units.size(), 100u) << "the second unit is held back while others are queued";
        send();
    }
    ASSERT_TRUE(simulator.WaitForLines(units.size(), 60s));

    link.Stop();
    EXPECT_EQ(simulator.Texts(), units);
    ASSERT_EQ(client->sentAt.size(), units.size());
    for (size_t i = 1; i < units.size(); ++i)
        EXPECT_GE(client->sentAt[i] - client->sentAt[i - 1], kPause) << i;
}

// What was queued just before the close still goes out. A text bound to a
// session goes out in that session only: the channel hands the binding to
// its queue, which refuses any other.
template <class Channel>
void CloseWritesWhatIsQueuedInItsSession()
{
    SCOPED_TRACE(typeid(Channel).name());
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    ProcessorSimulator simulator;
    simulator.SetEchoAll(false);
    auto channel = std::make_shared<Channel>(&CNetManager::get_instance(), "PRO_1");
    channel->Settings().put("server_addr", "127.0.0.1");
    channel->Settings().put("server_port", std::to_string(simulator.Port()));
    if constexpr (std::is_same_v<Channel, CSerialClientChannel>)
        channel->Settings().put("device", simulator.OpenPty());
    channel->Open();
    ASSERT_TRUE(WaitFor([&] { return channel->IsConnected(); }, 5s));
    const uint64_t session = channel->Session();
    EXPECT_EQ(channel->SendWritten(0, "GP SOT 9 9\r\n", 5s, session + 1), std::nullopt);
    EXPECT_NE(channel->SendWritten(0, "GP SOT 1 0\r\n", 5s, session), std::nullopt);
    const std::vector<std::string> lines{"GP SOT 1 0\r\n", "GP SOT 1 1\r\n", "GP SOT 1 2\r\n", "GP SOT 1 3\r\n"};
    for (size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(channel->Send(0, lines[i]));
    // Only the lines written end the close's wait for them: the clock is
    // stepped (through the shut-down's own wait) once they are all there.
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        channel->Close();
        closed = true;
    });
    EXPECT_TRUE(simulator.WaitForLines(lines.size(), 20s));
    EXPECT_TRUE(StepUntil(clock, qz::net::tcp_client::kShutdownWait, [&] { return closed.load(); }));
    closer.join();
    EXPECT_EQ(simulator.Texts(), lines);
}

TEST(Link, PacesWritesAndWritesWhatIsQueuedBeforeClosing)
{
    PacesQueuedUnitsInOrder<qz::net::tcp_client>(300);
    PacesQueuedUnitsInOrder<qz::net::serial_port_client>(10);
    PausesFromTheLastWriteOnly<qz::net::tcp_client>();
    PausesFromTheLastWriteOnly<qz::net::serial_port_client>();
    CloseWritesWhatIsQueuedInItsSession<CTcpClientChannel>();
    CloseWritesWhatIsQueuedInItsSession<CSerialClientChannel>();
}

TEST(TcpChannel, ReconnectsAfterDropButNotAfterSendWhileWaiting)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    LinkEvents events;
    auto simulator = std::make_unique<ProcessorSimulator>();
    const uint16_t port = simulator->Port();
    auto channel = MakeChannel(port);
    channel->SetId(7);
    channel->Open();
    ASSERT_TRUE(events.WaitForStates(2, 5s));
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{7, 1}, {7, 2}}));
    EXPECT_TRUE(channel->IsConnected());

    const auto dropped = platform::Now(); // time stands still until the test steps it
    simulator.reset();
    ASSERT_TRUE(WaitFor([&] { return channel->Client()->state() == qz::net::tcp_client::kWaiting; }, 5s));
    EXPECT_FALSE(channel->IsConnected());
    EXPECT_FALSE(channel->Send(0, "GP LOST 1\r\n"));

    // The next attempt waits the reconnect delay from the drop: none comes
    // before the step (as far as a short real wait can show), one after it.
    simulator = std::make_unique<ProcessorSimulator>(port);
    ASSERT_TRUE(clock.WaitForSleeper(dropped + qz::net::tcp_client::kReconnectDelay, 20s));
    EXPECT_FALSE(simulator->WaitForConnection(100ms));
    clock.Advance(qz::net::tcp_client::kReconnectDelay);
    ASSERT_TRUE(simulator->WaitForConnection(10s));
    EXPECT_GE(platform::Now() - dropped, 2s);
    // The drop shows as "connecting" until the link is back.
    ASSERT_TRUE(events.WaitForStates(4, 5s));
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{7, 1}, {7, 2}, {7, 1}, {7, 2}}));

    ASSERT_TRUE(WaitFor([&] { return channel->IsConnected(); }, 5s));
    EXPECT_TRUE(channel->Send(0, "GP SENT 1\r\n"));
    ASSERT_TRUE(simulator->WaitForLines(1, 5s));
    EXPECT_EQ(simulator->Texts(), std::vector<std::string>{"GP SENT 1\r\n"});
    StepThrough(clock, qz::net::tcp_client::kShutdownWait, [&] { channel->Close(); });
}

// A link that has heard nothing for exactly the idle limit stays up; one
// watchdog period later it closes (stepping the close's own wait). How soon
// the watchdog looks after a step is the scheduler's: a busy machine can
// only hide an early close, never fail a sound link.
void StepPastTheIdleLimit(platform::SteppedClock& clock, CNetChannel& channel, LinkEvents& events, size_t closedCount)
{
    clock.Advance(CIoChannel::kIdleLimit);
    EXPECT_FALSE(WaitFor([&] { return !channel.IsConnected(); }, 200ms));
    clock.Advance(CIoChannel::kWatchdogPeriod);
    EXPECT_TRUE(
        StepUntil(clock, qz::net::tcp_client::kShutdownWait, [&] { return events.Drain().size() >= closedCount; }));
}

TEST(TcpChannel, IdleWatchdogClosesForGood)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    LinkEvents events;
    ProcessorSimulator simulator;
    simulator.SetEchoAll(false);
    auto channel = MakeChannel(simulator.Port());
    channel->SetId(3);
    std::atomic<bool> sourcesReleased{false};
    channel->SetClosedHandler([&] { sourcesReleased = true; });
    channel->Open();
    ASSERT_TRUE(events.WaitForStates(2, 10s));
    StepPastTheIdleLimit(clock, *channel, events, 3);
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{3, 1}, {3, 2}, {3, 3}}));
    EXPECT_TRUE(sourcesReleased);
    EXPECT_FALSE(channel->CheckConnected());
    // Closed for good: past any reconnect delay, nothing tries again.
    clock.Advance(5s);
    EXPECT_FALSE(WaitFor([&] { return simulator.Connections() > 1; }, 200ms));
    EXPECT_EQ(events.Drain().size(), 3u);
    channel->Close();
}

TEST(TcpChannel, GivesUpOnAnAbsentListenerAfterIdleLimit)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    LinkEvents events;
    LoopbackSocket held;
    const uint16_t port = held.Port();
    auto channel = MakeChannel(port);
    channel->SetId(4);
    std::atomic<int> gaveUp{0}; // once, not at every retry nor at the close
    channel->SetGaveUpHandler([&](bool unanswered) { gaveUp += unanswered ? 2 : 1; }); // never came up
    const auto opened = platform::Now();
    channel->Open();
    // Refused, it tries again after each reconnect delay until the watchdog
    // finds it idle past the limit; no step reaches a connect time-out.
    ASSERT_TRUE(StepUntil(clock, qz::net::tcp_client::kReconnectDelay, [&] { return events.Drain().size() >= 2; }));
    EXPECT_GT(platform::Now() - opened, 20s);
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{4, 1}, {4, 3}}));

    held.Close();
    ProcessorSimulator late(port);
    clock.Advance(5s);
    EXPECT_FALSE(late.WaitForConnection(200ms));
    channel->Close();
    EXPECT_EQ(gaveUp, 1);
}

TEST(TcpChannel, CloseWaitsJoinsAndIsSafeToRepeat)
{
    LinkEvents events;
    ProcessorSimulator simulator;
    auto unopened = MakeChannel(simulator.Port());
    unopened->Close(); // no client: nothing to do
    EXPECT_FALSE(unopened->Send(0, "GP TYPE\r\n"));

    auto channel = MakeChannel(simulator.Port());
    channel->SetId(9);
    channel->SetGaveUpHandler([](bool) { ADD_FAILURE() << "a link its owner closes gives nothing up"; });
    channel->Open();
    channel->Open(); // no second thread, "connecting" again
    ASSERT_TRUE(simulator.WaitForConnection(5s));
    ASSERT_TRUE(WaitFor([&] { return channel->IsConnected(); }, 5s));
    const auto start = std::chrono::steady_clock::now();
    channel->Close();
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_FALSE(channel->HasIoThread());
    EXPECT_FALSE(channel->IsConnected());
    channel->Close();
    // The second "connecting" goes from this thread while the first attempt
    // goes on on the I/O thread: it may come before or after "connected".
    auto states = events.Drain();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states.front(), (LinkEvents::State{9, 1}));
    EXPECT_EQ(states.back(), (LinkEvents::State{9, 3}));
    std::sort(states.begin() + 1, states.end() - 1);
    EXPECT_EQ(states[1], (LinkEvents::State{9, 1}));
    EXPECT_EQ(states[2], (LinkEvents::State{9, 2}));
    EXPECT_EQ(simulator.Connections(), 1u);
}

TEST(TcpChannel, NotConnectedUntilTheConnectCompletes)
{
    // A listener whose backlog is full: the kernel drops a new connection's
    // SYN, so a connect stays in progress until the listener takes one.
    LoopbackSocket listener(0); // room for one waiting connection
    LoopbackSocket filler;
    ASSERT_EQ(::connect(filler.Fd(), listener.Address(), sizeof(sockaddr_in)), 0);
    // For a listener the kernel reports its waiting connections as unacked.
    ASSERT_TRUE(WaitFor(
        [&] {
            tcp_info info{};
            socklen_t size = sizeof info;
            return ::getsockopt(listener.Fd(), IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_unacked >= 1;
        },
        5s));

    auto channel = MakeChannel(listener.Port());
    channel->Open();
    ASSERT_TRUE(WaitFor([&] { return channel->Client()->state() == qz::net::tcp_client::kConnecting; }, 5s));
    EXPECT_FALSE(channel->IsConnected());
    EXPECT_FALSE(channel->CheckConnected());
    EXPECT_FALSE(channel->Send(0, "GP TYPE\r\n"));

    // Taking the waiting connection makes room: the next SYN gets through.
    const int taken = ::accept(listener.Fd(), nullptr, nullptr);
    EXPECT_GE(taken, 0);
    EXPECT_TRUE(WaitFor([&] { return channel->IsConnected(); }, 20s));
    channel->Close();
    if (taken >= 0)
        ::close(taken);
}

TEST(TcpChannel, BadPortTextNeverConnects)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    auto channel = MakeChannel(0, "no-such-service");
    const auto opened = platform::Now();
    channel->Open();
    // Each failed lookup is tried again after the reconnect delay.
    EXPECT_TRUE(StepUntil(clock, qz::net::tcp_client::kReconnectDelay, [&] { return platform::Now() - opened >= 5s; }));
    EXPECT_FALSE(channel->IsConnected());
    StepThrough(clock, qz::net::tcp_client::kShutdownWait, [&] { channel->Close(); });
    EXPECT_FALSE(channel->HasIoThread());
}
