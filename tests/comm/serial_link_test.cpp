/*
 * Tests the static serial port helper CSPortOperator (port names, open, read, write, close and
 * listing ports under a scan root) and CSerialClientChannel, both over pseudo-terminals opened by
 * ProcessorSimulator. Waits that depend on time run on a SteppedClock installed by ScopedClock; a
 * helper thread waits until a sleeper is due, then advances the clock, so reads and the idle
 * watchdog are driven by steps rather than by real time. Channel tests read link states from
 * LinkEvents as (id, state) pairs, where 1, 2 and 3 are connecting, connected and closed.
 */
#include "comm/serial_channel.h"
#include "comm/sport_operator.h"
#include "corlane/app_path.h"
#include "platform/clock.h"
#include "tests/support/link_events.h"
#include "tests/support/processor_simulator.h"
#include "tests/support/scoped_setting.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;
using tavrix::test::ReadText;
using tavrix::test::WaitFor;
namespace fs = std::filesystem;

namespace {

// The channel gets a null manager. Device and rate are text settings, so a rate that is not a
// number can also be tested.
std::shared_ptr<CSerialClientChannel> MakeChannel(const std::string& device, const std::string& rate = "115200")
{
    auto channel = std::make_shared<CSerialClientChannel>(nullptr, "PRO_Serial_1");
    channel->Settings().put("device", device);
    channel->Settings().put("rate", rate);
    return channel;
}

} // namespace

TEST(SerialPortOperator, MapsPortNamesToDevices)
{
    EXPECT_EQ(CSPortOperator::ParsePortNumber("COM3"), 3);
    EXPECT_EQ(CSPortOperator::ParsePortNumber("COM12"), 12);
    // COM0 and COM100 are rejected, as is a name with no number after COM.
    EXPECT_EQ(CSPortOperator::ParsePortNumber("COM0"), -1);
    EXPECT_EQ(CSPortOperator::ParsePortNumber("COM100"), -1);
    EXPECT_EQ(CSPortOperator::ParsePortNumber("COMx"), -1);
    // COMn maps to /dev/ttySn-1, so COM9 gives ttyS8. A name that does not start with COM passes
    // through unchanged, and one that does not parse gives an empty string.
    EXPECT_EQ(CSPortOperator::OpenPortNumber("COM9"), "/dev/ttyS8");
    EXPECT_EQ(CSPortOperator::OpenPortNumber("COM10"), "/dev/ttyS9");
    EXPECT_EQ(CSPortOperator::OpenPortNumber("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(CSPortOperator::OpenPortNumber("COM100"), "");

    SPortSettings settings;
    // Open returns 1 on failure, including for an empty name, and leaves the port closed.
    for (const char* bad : {"COM0", "COM100", ""}) {
        settings.portName = bad;
        EXPECT_EQ(CSPortOperator::Open(settings), 1) << bad;
        EXPECT_FALSE(CSPortOperator::IsOpen());
    }
}

TEST(SerialPortOperator, WritesAndReadsWithinTheWait)
{
    ProcessorSimulator simulator;
    simulator.SetEchoAll(false);
    simulator.Respond("GP GIPA 1", [](const std::string&, int) {
        return std::optional<std::vector<ProcessorSimulator::Answer>>{{{"GP GIPA 192 168 0 100\r\n", 0ms}}};
    });
    simulator.Respond("GP LATE", [](const std::string&, int) {
        // This answer is delayed 5 s, well past the read's 200 ms, so the read has to end empty.
        return std::optional<std::vector<ProcessorSimulator::Answer>>{{{"GP LATE 1\r\n", 5000ms}}};
    });
    const std::string slave = simulator.OpenPty();
    ASSERT_FALSE(slave.empty());

    // The read's 200 ms pass once the answer is there to read, or at once
    // for the late one: no busy machine can delay the first past them.
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    // The thread first waits until something sleeps until Now + 200 ms, which is the read's wait.
    // When an answer is expected, it also waits until the slave has unread bytes, and only then
    // advances the clock. It captures clock and slave by reference, which is sound because it is
    // joined before either one goes.
    const auto stepReadWait = [&](bool answered) {
        return std::thread([&clock, &slave, answered] {
            EXPECT_TRUE(clock.WaitForSleeper(clock.Now() + 200ms, 20s));
            if (answered) {
                EXPECT_TRUE(WaitFor([&] { return ProcessorSimulator::Unread(slave) > 0; }, 20s));
            }
            clock.Advance(200ms);
        });
    };
    SPortSettings settings;
    settings.portName = slave;
    ASSERT_EQ(CSPortOperator::Open(settings), 0);
    ASSERT_EQ(CSPortOperator::Write("GP GIPA 1\r\n", 11), 0);
    char reply[128] = {};
    // count goes in as the buffer's capacity, leaving the last byte of reply zero, and comes back
    // as the number of bytes read.
    unsigned count = 127;
    std::thread stepper = stepReadWait(true);
    EXPECT_EQ(CSPortOperator::Read(reply, count), 0);
    stepper.join();
    EXPECT_EQ(std::string(reply, count), "GP GIPA 192 168 0 100\r\n");
    EXPECT_EQ(simulator.TextsFrom(slave), std::vector<std::string>{"GP GIPA 1\r\n"});

    ASSERT_EQ(CSPortOperator::Write("GP LATE\r\n", 9), 0);
    count = 127;
    stepper = stepReadWait(false);
    // When nothing arrives within the wait, Read returns 1 and sets count to 0.
    EXPECT_EQ(CSPortOperator::Read(reply, count), 1);
    stepper.join();
    EXPECT_EQ(count, 0u);
    CSPortOperator::Close();
    EXPECT_FALSE(CSPortOperator::IsOpen());
    // Writing to a closed port fails with 1.
    EXPECT_EQ(CSPortOperator::Write("GP GIPA 1\r\n", 11), 1);

    settings.baudRate = 12345; // no such speed
    EXPECT_EQ(CSPortOperator::Open(settings), 1);
}

TEST(SerialPortOperator, ListsTtyDevicesUnderTheScanRoot)
{
    // The folder is relative to the working directory.
    const fs::path root = fs::absolute("ports");
    fs::create_directories(root);
    // Before any test the support points the lister at an empty folder.
    const ScopedSwap scanRoot(CSPortOperator::SetScanRoot, root.string());
    // Saved() holds the scan root that was in force before the swap.
    const std::string& previous = scanRoot.Saved();
    EXPECT_NE(fs::path(previous), fs::path("/dev"));
    EXPECT_TRUE(fs::is_directory(previous) && fs::is_empty(previous)) << previous;
    // The "stale" entry shows that EnumPorts clears the vector before filling it.
    std::vector<std::string> ports{"stale"};
    EXPECT_EQ(CSPortOperator::EnumPorts(ports), 0);
    EXPECT_TRUE(ports.empty());

    for (const char* name : {"ttyACM0", "ttyUSB0", "tty1", "ttyS1", "ttyS", "console", "ttyUSBx"})
        std::ofstream(root / name).put('\n');
    // Of the seven files, only ttyS1, ttyUSB0 and ttyACM0 count; tty1, a bare ttyS, console and
    // ttyUSBx are skipped. The list comes in the order ttyS, ttyUSB, ttyACM, not the order of
    // creation.
    EXPECT_EQ(CSPortOperator::EnumPorts(ports), 3);
    EXPECT_EQ(ports, (std::vector<std::string>{(root / "ttyS1").string(), (root / "ttyUSB0").string(),
                                               (root / "ttyACM0").string()}));

    // A scan root that does not exist gives 0.
    CSPortOperator::SetScanRoot((root / "missing").string());
    EXPECT_EQ(CSPortOperator::EnumPorts(ports), 0);
}

TEST(SerialChannel, CarriesLinesBothWaysAndCapturesWhatArrives)
{
    ProcessorSimulator simulator;
    simulator.SetEchoAll(false);
    const std::string slave = simulator.OpenPty();
    ASSERT_FALSE(slave.empty());
    fs::create_directories(qz::vok::path::GetLogPath());
    const std::string capture = qz::vok::path::GetLogPath() + "/SerialPort.txt";
    // The capture file is removed first, so its contents come from this test alone.
    fs::remove(capture);

    LinkEvents events;
    std::mutex lock;
    std::string received;
    auto channel = MakeChannel(slave);
    channel->SetId(11);
    // The handler runs on the channel's I/O thread, so received is guarded by the same mutex the
    // test reads it under.
    channel->SetReceiveHandler([&](const char* data, size_t length) {
        std::lock_guard guard(lock);
        received.append(data, length);
    });
    channel->Open();
    ASSERT_TRUE(events.WaitForStates(2, 5s));
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{11, 1}, {11, 2}}));
    EXPECT_TRUE(channel->IsConnected());

    simulator.PushTo(slave, "GP TYPE 7 1\r\n");
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard guard(lock);
            return received == "GP TYPE 7 1\r\n";
        },
        5s));
    simulator.PushTo(slave, "ABCDE");
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard guard(lock);
            // 18 is the 13 bytes of the line plus the 5 of ABCDE: bytes with no line end are still
            // delivered, and captured as they arrived.
            return received.size() == 18;
        },
        5s));
    EXPECT_EQ(ReadText(capture), "GP TYPE 7 1\r\nABCDE");

    const std::string command = "GP SOT 1 1\r\n";
    EXPECT_TRUE(channel->Send(0, command));
    ASSERT_TRUE(simulator.WaitForLine(command, 5s));

    // The device goes away: closed for good.
    simulator.ClosePty(slave);
    ASSERT_TRUE(events.WaitForStates(4, 5s)); // answered once, then closed
    EXPECT_EQ(events.Drain().back(), (LinkEvents::State{11, 3}));
    EXPECT_FALSE(channel->CheckConnected());
    EXPECT_EQ(channel->Client()->state(), qz::net::serial_port_client::kClosed);
    EXPECT_FALSE(channel->Send(0, command));
    // Closing the link that has already closed adds no state; four were seen before the close.
    channel->Close();
    EXPECT_EQ(events.Drain().size(), 4u);
    EXPECT_FALSE(channel->HasIoThread());
}

TEST(SerialChannel, LinkAndProbeOpenTheLineEightNoneOneAtItsRate)
{
    ProcessorSimulator simulator;
    // The io context is never run, so any settings the checks below see were made when the line
    // was opened.
    boost::asio::io_context io; // not run: the settings are made in open
    const std::pair<unsigned, speed_t> rates[] = {{9600, B9600}, {57600, B57600}, {115200, B115200}};
    for (const auto& [rate, speed] : rates) {
        for (const bool probe : {false, true}) {
            SCOPED_TRACE(std::to_string(rate) + (probe ? " probe" : " link"));
            const std::string slave = simulator.OpenPty();
            auto client = std::make_shared<qz::net::serial_port_client>(io, slave, rate);
            SPortSettings settings;
            settings.portName = slave;
            settings.baudRate = rate;
            if (probe) {
                ASSERT_EQ(CSPortOperator::Open(settings), 0);
            } else {
                client->open();
            }
            termios line{};
            // A separate descriptor on the same terminal reads the line settings while the port is
            // still open.
            const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            EXPECT_EQ(::tcgetattr(fd, &line), 0);
            ::close(fd);
            probe ? CSPortOperator::Close() : client->close();
            // A pseudo-terminal forces 8 bits and no parity bit; asked-for
            // parity still shows as input parity checking.
            EXPECT_EQ(line.c_cflag & (CSIZE | PARENB | CSTOPB | CRTSCTS), tcflag_t(CS8));
            // No software flow control, and no input parity check since none was asked for.
            EXPECT_EQ(line.c_iflag & (IXON | IXOFF | INPCK), 0u);
            EXPECT_EQ(::cfgetospeed(&line), speed);
            EXPECT_EQ(::cfgetispeed(&line), speed);
        }
    }
}

TEST(SerialChannel, IdleWatchdogClosesIt)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    ProcessorSimulator simulator;
    simulator.SetEchoAll(false);
    const std::string slave = simulator.OpenPty();
    LinkEvents events;
    auto channel = MakeChannel(slave);
    channel->SetId(12);
    channel->Open();
    ASSERT_TRUE(events.WaitForStates(2, 10s));
    // Silent for exactly the idle limit it stays up (as far as the scheduler
    // lets the watchdog look meanwhile); a watchdog period later it closes.
    clock.Advance(CIoChannel::kIdleLimit);
    // At exactly the idle limit the channel must still be up through a short real wait.
    EXPECT_FALSE(WaitFor([&] { return !channel->IsConnected(); }, 200ms));
    clock.Advance(CIoChannel::kWatchdogPeriod);
    ASSERT_TRUE(events.WaitForStates(3, 10s));
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{12, 1}, {12, 2}, {12, 3}}));
    EXPECT_FALSE(channel->CheckConnected());
    channel->Close();
}

TEST(SerialChannel, MissingDeviceOrUnknownRateNeverConnects)
{
    ProcessorSimulator simulator;
    const std::string slave = simulator.OpenPty();
    LinkEvents events;
    int gaveUp = 0; // each gives up once
    // The four setups are a missing device, an unmappable name, a speed that does not exist and a
    // rate that is not a number.
    for (auto channel : {MakeChannel("/dev/no-such-tty"), MakeChannel("COM100"), MakeChannel(slave, "12345"),
                         MakeChannel(slave, "fast")}) {
        channel->SetGaveUpHandler([&](bool) { ++gaveUp; });
        channel->Open();
        std::this_thread::sleep_for(20ms);
        EXPECT_FALSE(channel->CheckConnected());
        EXPECT_FALSE(channel->HasIoThread());
        EXPECT_FALSE(channel->Send(0, "GP TYPE\r\n"));
        channel->Close();
        // A second Close must do nothing more, and must not report giving up again.
        channel->Close();
        // Reset each time, so every setup is checked for exactly one give-up.
        EXPECT_EQ(std::exchange(gaveUp, 0), 1);
    }
    // None of the setups wrote to the pseudo-terminal, not even the two aimed at the real slave
    // with bad rates.
    EXPECT_TRUE(simulator.TextsFrom(slave).empty());
}
