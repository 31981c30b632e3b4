/*
 * Exercises the simulator against a CRecordingChannel over loopback. One test sends commands and
 * checks both what the simulator recorded and what the channel routed back. Another checks that
 * connections the simulator drops, and ones their client closes, stop being held. The last checks
 * that the channel connects to nothing but loopback.
 */
#include "comm/net_manager.h"
#include "platform/asio.h"
#include "tests/support/processor_simulator.h"
#include "tests/support/recording_channel.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// The lines the channel routes, in arrival order, tagged by route.
struct Routed {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> lines;

    // Each handler prefixes lines with its tag, so one vector keeps the order across both routes.
    CRecordingChannel::LineHandler Tag(const std::string& tag)
    {
        return [this, tag](const std::string& line) {
            std::lock_guard guard(lock);
            lines.push_back(tag + line);
            changed.notify_all();
        };
    }
    // Returns whatever has arrived after at most 5 s, even if that is fewer than count, so a
    // shortfall shows in the comparison instead of hanging.
    std::vector<std::string> WaitFor(size_t count)
    {
        std::unique_lock guard(lock);
        changed.wait_for(guard, 5s, [&] { return lines.size() >= count; });
        return lines;
    }
};

} // namespace

TEST(ProcessorSimulator, RecordsEchoesAndAnswersThroughTheChannel)
{
    ProcessorSimulator simulator;
    // Rules are set before connecting: "GP GIPA" gets no reply, the second "GP CDMS 1" poll gets
    // the stored reply, and the first OSD status poll is answered.
    simulator.Silence("GP GIPA");
    simulator.AnswerDisplayModeStoredFrom(2);
    simulator.AnswerOsdSavedFrom(1);
    CNetManager manager;
    Routed routed;
    auto channel = std::make_shared<CRecordingChannel>(&manager, "PRO_Tcp_1");
    channel->Settings().put("server_addr", std::string("127.0.0.1"));
    channel->Settings().put("server_port", std::to_string(simulator.Port()));
    channel->SetLineHandlers(routed.Tag("ack:"), routed.Tag("other:"));
    manager.Register(channel);
    channel->Open();
    ASSERT_TRUE(channel->CheckConnected());

    // Two lines in one send are cut apart by the simulator, so six sends make seven recorded
    // lines.
    channel->Send(0, "GP SDMI 1\r\nGP LDM  3\r\n");
    channel->Send(0, "GP GIPA 1\r\n");
    channel->Send(0, "GP CDMS 1\r\n");
    channel->Send(0, "GP CDMS 1\r\n");
    channel->Send(0, "I_F OSDSA 1 2 1\r\n"); // the save request: echoed, parsed, never routed
    channel->Send(0, "I_F OSDSA 1 2 2\r\n");
    ASSERT_TRUE(simulator.WaitForLines(7, 5s));
    // Pushed after all seven lines were recorded; undelayed answers are written in the same
    // handler that records a line, so the pushed text follows every answer.
    simulator.Push("NOISE 1\r\n");
    EXPECT_EQ(simulator.Texts()[1], "GP LDM  3\r\n");
    EXPECT_EQ(channel->Units().size(), 6u);
    // Lines come back normalised; rows with parsers of their own go nowhere.
    EXPECT_EQ(routed.WaitFor(5),
              (std::vector<std::string>{"ack:GP SDMI 1\r\n", "other:GP LDM 3\r\n", "ack:GP CDMS 1\r\n",
                                        "ack:GP CDMS 0\r\n", "other:NOISE 1\r\n"}));
    channel->Close();
    EXPECT_FALSE(channel->CheckConnected());
}

// A connection the simulator drops, or whose client closes it, is let go:
// a run of thousands of drops must not keep every one, with all that is
// pushed to it.
TEST(ProcessorSimulator, LetsDroppedAndClosedConnectionsGo)
{
    namespace asio = boost::asio;
    ProcessorSimulator simulator;
    asio::io_context io;
    const asio::ip::tcp::endpoint at(asio::ip::make_address_v4("127.0.0.1"), simulator.Port());
    const std::string line = "GP TYPE\r\n";
    // Alternates a simulator drop with a client close, twice each.
    for (const bool dropped : {true, false, true, false}) {
        // With 2, the first line is echoed and the second closes the connection unanswered; 0
        // turns drops off for the close rounds.
        simulator.DropAfterLines(dropped ? 2 : 0);
        asio::ip::tcp::socket socket(io);
        socket.connect(at);
        // Held once it echoes.
        std::string heard(line.size(), '\0');
        asio::write(socket, asio::buffer(line));
        // Reading the echo shows the session is held before the drop or close.
        asio::read(socket, asio::buffer(heard));
        if (dropped) {
            asio::write(socket, asio::buffer(line));
            boost::system::error_code end;
            asio::read(socket, asio::buffer(heard), end);
            EXPECT_EQ(end, asio::error::eof);
        } else {
            socket.close();
        }
        // In the close rounds, the session's read gets end of stream and forgets the session.
        EXPECT_TRUE(simulator.WaitForOpenConnections(0, 5s)) << (dropped ? "dropped" : "closed");
    }
    // Every accept counts, dropped or not.
    EXPECT_EQ(simulator.Connections(), 4u);
}

TEST(RecordingChannel, RefusesAnyAddressButLoopback)
{
    CNetManager manager;
    auto channel = std::make_shared<CRecordingChannel>(&manager, "PRO_Tcp_2");
    EXPECT_FALSE(channel->Send(0, "GP TYPE\r\n")); // never opened
    // Open refuses this address before any connect, so sends keep failing.
    channel->Settings().put("server_addr", std::string("192.168.0.100"));
    channel->Settings().put("server_port", std::string("8978"));
    channel->Open();
    EXPECT_FALSE(channel->CheckConnected());
    EXPECT_FALSE(channel->Send(0, "GP TYPE\r\n"));
}
