/*
 * Tests how a processor sets up its link over TCP and over serial lines against a
 * ProcessorSimulator, checking the channel registered with the singleton CNetManager, the link
 * state events, the handling of outputs and joined sources, and the link message box.
 * TcpProcessor, AddJoinedSource and JoinOffEvents build and observe the TCP cases. The serial
 * cases swap the port scan root for a directory of links to pseudo-terminals, and drive a stepped
 * clock from a second thread so that each probe wait ends only when the test allows it. Each test
 * removes the channel it registered, because the manager outlives every test.
 */
#include "comm/net_manager.h"
#include "comm/sport_operator.h"
#include "comm/tcp_channel.h"
#include "comm/tcp_client.h"
#include "model/link_setup.h"
#include "model/pro_delay_sender.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "tests/model/link_fixture.h"
#include "tests/support/link_events.h"
#include "tests/support/model_log_capture.h"
#include "tests/support/processor_simulator.h"
#include "tests/support/scoped_setting.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>
#include <utility>

using namespace std::chrono_literals;
using tavrix::test::WaitFor;

namespace {

// Builds a processor with id 1 pointed at the loopback port; it sets no connection type itself,
// while the serial tests below set type 2 instead.
std::shared_ptr<CQelProcessor> TcpProcessor(uint16_t port)
{
    auto processor = std::make_shared<CQelProcessor>();
    processor->SetId(1);
    PointAtLoopback(*processor, port);
    return processor;
}

// The source starts out joined, so that a test can see Connect, Disconnect or a closed link clear
// the flag.
void AddJoinedSource(CQelProcessor& processor, uint32_t id)
{
    auto source = std::make_shared<CQelSigSrc>(id);
    source->SetJoined(true);
    processor.AddSigSrc(source, false, false);
}

// Keeps the order of arrival and only the sources turned off; join-changed events that turn a
// source on, and any other kind of event, are skipped.
std::vector<uint32_t> JoinOffEvents(LinkEvents& events)
{
    std::vector<uint32_t> ids;
    for (const auto& event : events.Others())
        if (event->GetType() == CSigSrcJoinChangedEvent::kType) {
            const auto& join = static_cast<const CSigSrcJoinChangedEvent&>(*event);
            if (!join.joined)
                ids.push_back(join.sourceId);
        }
    return ids;
}

} // namespace

// A first Connect drops the outputs, turns off both joined sources, sets the sender pause to 25
// and posts states 1 then 2. A second Connect replaces the channel with a new one that has a
// larger id and the next name number.
TEST(ProcessorConnect, TcpRegistersANewChannelEachTime)
{
    ProcessorSimulator simulator;
    auto processor = TcpProcessor(simulator.Port());
    processor->AddSigOut(std::make_shared<CQelSigOut>(101));
    AddJoinedSource(*processor, 1);
    AddJoinedSource(*processor, 2);
    LinkEvents events;

    ASSERT_TRUE(processor->Connect());
    const uint32_t first = processor->settings().GetChannelId();
    auto channel = CNetManager::get_instance().Find(first);
    ASSERT_TRUE(channel);
    const std::string name = channel->GetName();
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    ASSERT_EQ(name.rfind("PRO_Tcp_", 0), 0u);
    EXPECT_EQ(processor->GetSigOutCount(), 0u);
    EXPECT_EQ(JoinOffEvents(events), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(processor->link().GetSenderPause(), 25u);
    // States are posted asynchronously, so Drain runs only after both have arrived.
    ASSERT_TRUE(events.WaitForStates(2, 5s));
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{first, 1}, {first, 2}}));
    EXPECT_TRUE(processor->IsConnected());

    ASSERT_TRUE(processor->Connect());
    const uint32_t second = processor->settings().GetChannelId();
    EXPECT_GT(second, first);
    EXPECT_FALSE(CNetManager::get_instance().Find(first));
    // substr(8) skips the eight characters of "PRO_Tcp_"; for example, after PRO_Tcp_4 the next
    // name must be PRO_Tcp_5.
    EXPECT_EQ(CNetManager::get_instance().Find(second)->GetName(),
              "PRO_Tcp_" + std::to_string(std::stoi(name.substr(8)) + 1));
    // The replaced channel is still an io channel, but its io thread has stopped.
    EXPECT_TRUE(std::dynamic_pointer_cast<CIoChannel>(channel) &&
                !std::dynamic_pointer_cast<CIoChannel>(channel)->HasIoThread());
    // Nothing else holds the old channel, nor so its receive ring.
    const std::weak_ptr<CNetChannel> old = std::exchange(channel, nullptr);
    // std::exchange dropped the test's own strong reference, so the weak pointer expires only if
    // the replaced channel has no other owner.
    EXPECT_TRUE(old.expired());
    // The manager is shared by every test, so this removes the channel the test registered.
    CNetManager::get_instance().CloseAndRemove(second);
}

TEST(ProcessorConnect, DisconnectKeepsTheChannelRegistered)
{
    ProcessorSimulator simulator;
    auto processor = TcpProcessor(simulator.Port());
    EXPECT_FALSE(processor->Disconnect()); // channel id 0

    LinkEvents events;
    ASSERT_TRUE(processor->Connect());
    // The link counts as up a moment before "connected" is posted: wait
    // for the event, so that it cannot come after the ones below.
    ASSERT_TRUE(events.WaitForStates(2, 5s));
    EXPECT_TRUE(processor->IsConnected());
    // Source 5 is joined only after the link is up, so it is Disconnect, and not Connect, that
    // must clear it.
    AddJoinedSource(*processor, 5);
    EXPECT_TRUE(processor->Disconnect());
    EXPECT_FALSE(processor->IsConnected());
    // Disconnect keeps the same id registered and adds state 3 after states 1 and 2.
    EXPECT_TRUE(CNetManager::get_instance().Find(processor->settings().GetChannelId()));
    EXPECT_FALSE(processor->GetSigSrc(5)->IsJoined());
    const uint32_t id = processor->settings().GetChannelId();
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{id, 1}, {id, 2}, {id, 3}}));
    CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId());
}

// Both processors use one simulator, but only the owner connects. Closing its channel must turn
// off the owner's source 7 and leave source 8 of the other processor joined.
TEST(ProcessorConnect, ClosedLinkReleasesItsOwnersSources)
{
    ProcessorSimulator simulator;
    auto owner = TcpProcessor(simulator.Port());
    auto other = TcpProcessor(simulator.Port());
    AddJoinedSource(*other, 8);
    ASSERT_TRUE(owner->Connect());
    ASSERT_TRUE(WaitFor([&] { return owner->IsConnected(); }, 5s));
    AddJoinedSource(*owner, 7);
    // Find returns the base channel type; the cast checks that the channel is a TCP client and
    // gives access to Close.
    auto channel = std::dynamic_pointer_cast<CTcpClientChannel>(
        CNetManager::get_instance().Find(owner->settings().GetChannelId()));
    ASSERT_TRUE(channel);
    channel->Close(); // what the watchdog does, through the client's closed callback
    EXPECT_FALSE(owner->GetSigSrc(7)->IsJoined());
    EXPECT_TRUE(other->GetSigSrc(8)->IsJoined());
    CNetManager::get_instance().CloseAndRemove(owner->settings().GetChannelId());
}

// With discovery silent, each Connect empties the outputs held in memory, while the saved pro file
// keeps output 101 until an output is added again.
TEST(ProcessorConnect, TheFileKeepsItsOutputsUntilDiscoveryAnswers)
{
    ProcessorSimulator simulator; // answers nothing: no discovery
    simulator.SetEchoAll(false);
    auto processor = TcpProcessor(simulator.Port());
    processor->AddSigOut(std::make_shared<CQelSigOut>(101));
    // Saves the processor and reloads the file into a fresh processor, then returns the id of its
    // only output, or 0 when the file holds a different number of outputs.
    const auto savedOutputs = [&] {
        CQelProcessor loaded;
        EXPECT_TRUE(processor->SavePro() && loaded.LoadPro(CQelProcessor::ProFilePath()));
        return loaded.GetSigOutCount() == 1 ? loaded.records().GetSigOutAt(0)->GetId() : 0;
    };
    for (int connect = 1; connect <= 2; ++connect) { // the second before discovery too
        ASSERT_TRUE(processor->Connect());
        EXPECT_EQ(processor->GetSigOutCount(), 0u);
        // The connect number is streamed so that a failure names its pass.
        EXPECT_EQ(savedOutputs(), 101u) << connect;
    }
    processor->AddSigOut(std::make_shared<CQelSigOut>(201)); // what discovery found
    EXPECT_EQ(savedOutputs(), 201u);
    CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId());
}

// Type 3 is neither TCP nor the serial type 2, so Connect fails, registers nothing and leaves the
// channel id at 0.
TEST(ProcessorConnect, UnknownConnectionTypeRegistersNothing)
{
    auto processor = TcpProcessor(1);
    auto connection = processor->settings().GetConnection();
    connection.type = 3;
    processor->settings().SetConnection(connection);
    const uint32_t next = CNetManager::get_instance().NextId();
    EXPECT_FALSE(processor->Connect());
    EXPECT_EQ(processor->settings().GetChannelId(), 0u);
    EXPECT_FALSE(CNetManager::get_instance().Find(next + 1));
}

// The ScopedHook installs a factory that Connect calls with the new channel id; the bytes read
// from the link go to the receiver it returns. The simulator answers "GP TYPE" with "7 1".
TEST(ProcessorConnect, ReceivedBytesReachTheInstalledReceiver)
{
    ProcessorSimulator simulator;
    simulator.AnswerType(7, 1);
    std::mutex lock;
    std::string received;
    uint32_t seenChannel = 0;
    // received is guarded by lock because the test polls it from its own thread while the receiver
    // appends to it.
    const auto makeReceiver = [&](const std::weak_ptr<CQelProcessor>&, uint32_t channelId) -> LinkReceiver {
        seenChannel = channelId;
        return [&](const char* data, size_t length) {
            std::lock_guard guard(lock);
            received.append(data, length);
        };
    };
    const ScopedHook factory(SetLinkReceiverFactory, makeReceiver);
    auto processor = TcpProcessor(simulator.Port());
    ASSERT_TRUE(processor->Connect());
    EXPECT_EQ(seenChannel, processor->settings().GetChannelId());
    ASSERT_TRUE(WaitFor([&] { return processor->IsConnected(); }, 5s));
    EXPECT_TRUE(processor->link().ChannelSend("GP TYPE\r\n"));
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard guard(lock);
            // The whole reply must have arrived, whether it came in one piece or in several
            // appended in turn.
            return received == "GP TYPE 7 1\r\n";
        },
        5s));
    CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId());
}

namespace {

// Pseudo-terminals listed as ttyUSB0, ttyUSB1, ... under a scan root of
// the test's own.
class SerialPorts {
public:
    // Clears any ports directory left from an earlier run, then points the port scan at it and
    // keeps the old root for the destructor. Each port gets a silent simulator, and its pty slave
    // is linked as ttyUSB followed by the index.
    explicit SerialPorts(size_t count) : root_(std::filesystem::absolute("ports"))
    {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        previousRoot_ = CSPortOperator::SetScanRoot(root_.string());
        for (size_t i = 0; i < count; ++i) {
            auto simulator = std::make_unique<ProcessorSimulator>();
            simulator->SetEchoAll(false);
            slaves.push_back(simulator->OpenPty());
            const auto link = root_ / ("ttyUSB" + std::to_string(i));
            std::filesystem::create_symlink(slaves.back(), link);
            paths.push_back(link.string());
            simulators.push_back(std::move(simulator));
        }
    }
    // Only the scan root is restored; the directory stays until the next constructor clears it.
    ~SerialPorts() { CSPortOperator::SetScanRoot(previousRoot_); }

    // Only the probe line "GP GIPA 1" is answered, at once and with answer; echo is off, so no
    // other text gets a reply.
    void AnswerProbe(size_t index, const std::string& answer)
    {
        simulators[index]->Respond("GP GIPA 1", [answer](const std::string&, int) {
            return std::optional<std::vector<ProcessorSimulator::Answer>>{{{answer, 0ms}}};
        });
    }

    // The three vectors share one index: simulators[i] serves slaves[i], which is linked at
    // paths[i].
    std::vector<std::unique_ptr<ProcessorSimulator>> simulators;
    std::vector<std::string> slaves;
    std::vector<std::string> paths;

private:
    std::filesystem::path root_;
    std::string previousRoot_;
};

// Steps `clock` through an auto-detection that ends at port `answering`:
// each port's 200 ms read wait ends once its simulator has the probe and,
// at the answering port, once the answer waits to be read; then, when the
// answer is `taken`, the 500 ms after it. However busy the machine, no
// answer comes late.
std::thread StepThroughProbes(platform::SteppedClock& clock, SerialPorts& ports, size_t answering, bool taken = true)
{
    // Captures clock and ports by reference, so callers join the thread before either goes away.
    // For example, with answering 2 the clock moves three 200 ms steps and then 500 ms, 1100 ms in
    // all.
    return std::thread([&clock, &ports, answering, taken] {
        for (size_t i = 0; i <= answering; ++i) {
            EXPECT_TRUE(clock.WaitForSleeper(clock.Now() + 200ms, 20s)) << i;
            EXPECT_TRUE(WaitFor([&] { return !ports.simulators[i]->TextsFrom(ports.slaves[i]).empty(); }, 20s)) << i;
            if (i == answering) {
                EXPECT_TRUE(WaitFor([&] { return ProcessorSimulator::Unread(ports.slaves[i]) > 0; }, 20s));
            }
            clock.Advance(200ms);
        }
        // An answer that is not taken brings no 500 ms wait, so the thread stops after the last
        // probe.
        if (!taken)
            return;
        EXPECT_TRUE(clock.WaitForSleeper(clock.Now() + 500ms, 20s));
        clock.Advance(500ms);
    });
}

// Type 2 is the serial type; autoDetect 1 probes the scanned ports, while 0 uses device as given.
std::shared_ptr<CQelProcessor> SerialProcessor(int32_t autoDetect, const std::string& device = "COM1")
{
    auto processor = std::make_shared<CQelProcessor>();
    auto connection = processor->settings().GetConnection();
    connection.type = 2;
    connection.serialAutoDetect = autoDetect;
    connection.serialDevice = device;
    processor->settings().SetConnection(connection);
    return processor;
}

} // namespace

// Ports 0 to 2 each get the probe once and port 3 gets nothing. Port 2's path becomes both the
// device in use and the chosen device, and the channel is named PRO_Serial_ with a sender pause of
// 40.
TEST(ProcessorConnect, SerialAutoDetectTakesTheFirstPortThatAnswers)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    SerialPorts ports(4);
    ports.AnswerProbe(2, "GP GIPA 192 168 0 100\r\n");
    auto processor = SerialProcessor(1);
    LinkEvents events;

    const auto start = platform::Now();
    std::thread stepper = StepThroughProbes(clock, ports, 2);
    const bool connected = processor->Connect();
    stepper.join();
    ASSERT_TRUE(connected);
    // Only the stepper moves virtual time, so the elapsed time is exactly 3 × 200 ms + 500 ms.
    EXPECT_EQ(platform::Now() - start, 3 * 200ms + 500ms);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ports.simulators[i]->TextsFrom(ports.slaves[i]), std::vector<std::string>{"GP GIPA 1\r\n"}) << i;
    EXPECT_TRUE(ports.simulators[3]->Texts().empty());
    EXPECT_EQ(processor->settings().GetConnection().serialDeviceInUse, ports.paths[2]);
    EXPECT_EQ(processor->settings().GetSerialDevice(), ports.paths[2]);
    EXPECT_EQ(processor->link().GetSenderPause(), 40u);

    const uint32_t id = processor->settings().GetChannelId();
    auto channel = CNetManager::get_instance().Find(id);
    ASSERT_TRUE(channel);
    EXPECT_EQ(channel->GetName().rfind("PRO_Serial_", 0), 0u);
    EXPECT_EQ(channel->GetSetting("device", ""), ports.paths[2]);
    ASSERT_TRUE(events.WaitForStates(2, 5s));
    EXPECT_EQ(events.Drain(), (std::vector<LinkEvents::State>{{id, 1}, {id, 2}}));
    // After set-up, text sent on the link reaches the simulator of the answering port.
    EXPECT_TRUE(processor->link().ChannelSend("GP TYPE\r\n"));
    EXPECT_TRUE(ports.simulators[2]->WaitForLine("GP TYPE\r\n", 5s));
    CNetManager::get_instance().CloseAndRemove(id);
}

// Silent after taking the TCP connection it did not answer; else the line.
TEST(ProcessorConnect, GivingUpTellsASilentDeviceFromABrokenLine)
{
    // In each pass the idle watchdog closes a TCP link and a message box follows. A device that
    // never sent anything gets the text holding the keyword (told 2); one that sent OK gets the
    // other text (told 1).
    platform::SteppedClock clock; // idle only when the test says so
    platform::ScopedClock scoped(clock);
    ProcessorSimulator simulator;
    for (const bool answers : {false, true}) {
        std::atomic<int> told{0}; // 2: did not answer
        std::atomic<bool> heard{false};
        // told stays 0 until a message is shown, becomes 2 when the text holds the keyword and 1
        // otherwise.
        const ScopedHook box(SetLinkMessageBox, [&](auto& t, auto) { told = 1 + (t.find("没有应答") != t.npos); });
        const ScopedHook receiver(SetLinkReceiverFactory, [&](const std::weak_ptr<CQelProcessor>&, uint32_t) {
            return LinkReceiver([&](const char*, size_t length) { heard = heard || length > 0; });
        });
        const platform::TimePoint made = clock.Now();
        auto processor = TcpProcessor(simulator.Port());
        // Its sender's start wait under way, so that the only wait to end
        // after the idle limit is the close's.
        ASSERT_TRUE(clock.WaitForSleeper(made + std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs), 20s));
        ASSERT_TRUE(processor->Connect());
        ASSERT_TRUE(WaitFor([&] { return processor->IsConnected(); }, 20s));
        if (answers) {
            ASSERT_TRUE(WaitFor([&] { return simulator.Connections() == 2; }, 20s)); // its own, the second
            simulator.Push("OK\r\n");
            ASSERT_TRUE(WaitFor([&] { return heard.load(); }, 20s));
        }
        // Idle past the limit: the watchdog's next look closes the link,
        // which waits as a close does, and gives up.
        clock.Advance(CIoChannel::kIdleLimit + 1ms);
        // The close sleeps for kShutdownWait on the stepped clock; the message can follow only
        // after that time is advanced.
        ASSERT_TRUE(clock.WaitForSleeper(clock.Now() + qz::net::tcp_client::kShutdownWait, 20s));
        clock.Advance(qz::net::tcp_client::kShutdownWait);
        ASSERT_TRUE(WaitFor([&] { return told != 0; }, 20s));
        EXPECT_EQ(told, answers ? 1 : 2);
        // Each pass removes its own channel, so the second pass starts with none left from the
        // first.
        CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId());
    }
}

// One message about a processor is open at a time, whatever its text; the
// rest are logged meanwhile, another processor's shows. Spoken before the
// box is installed, a message is logged and holds nothing.
TEST(LinkMessages, OneIsOpenPerProcessorWhateverItsText)
{
    const ModelLog log;
    // No box is installed yet, so this message is only logged and leaves no hold behind.
    ShowLinkMessage(1, "early");
    std::vector<std::string> shown;
    std::vector<LinkMessageHold> open;
    const ScopedHook box(SetLinkMessageBox,
                         [&](auto& text, auto hold) { shown.push_back(text), open.push_back(hold); });
    // Processor 1's "drop" and processor 2's "no answer" are shown; "gave up" and processor 2's
    // "drop" are held back while their boxes are open.
    for (const auto& [processor, text] : {std::pair{1u, "drop"}, {1u, "gave up"}, {2u, "no answer"}, {2u, "drop"}})
        ShowLinkMessage(processor, text);
    // Releasing processor 1's hold lets its next message through, so "no answer" is shown a second
    // time.
    open.front().reset(); // processor 1's box is closed
    ShowLinkMessage(1, "no answer");
    EXPECT_EQ(shown, (std::vector<std::string>{"drop", "no answer", "no answer"}));
    // Only the two messages held back carry this phrase; the early message is not counted.
    EXPECT_EQ(tavrix::test::Occurrences(log.Text(), "(not shown: a message about this processor is still open)"), 2u);
}

// An answer that holds the keyword anywhere but at its start is rejected. Connect then fails,
// registers no channel, keeps output 101 and shows one message.
TEST(ProcessorConnect, SerialAutoDetectWithoutAnAnswerFails)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    SerialPorts ports(1);
    // Holds the keyword, but not at its start.
    ports.AnswerProbe(0, "X GP GIPA 192 168 0 100\r\n");
    std::vector<std::string> shown;
    const ScopedHook messageBox(SetLinkMessageBox, [&](const std::string& text, auto) { shown.push_back(text); });
    auto processor = SerialProcessor(1);
    processor->AddSigOut(std::make_shared<CQelSigOut>(101));

    // taken is false because the rejected answer brings no half-second wait.
    std::thread stepper = StepThroughProbes(clock, ports, 0, false);
    auto connect = std::async(std::launch::async, [&] { return processor->Connect(); });
    stepper.join();
    // A taken answer would hold the set-up for its half second.
    if (connect.wait_for(20s) != std::future_status::ready)
        clock.Advance(500ms);
    // If the half-second wait did happen, the advance above lets Connect return, so these checks
    // fail instead of hanging.
    EXPECT_FALSE(connect.get());
    EXPECT_EQ(processor->settings().GetChannelId(), 0u);
    // The device setting is left holding the probed port's path even though detection failed.
    EXPECT_EQ(processor->settings().GetConnection().serialDevice, ports.paths[0]);
    EXPECT_EQ(processor->GetSigOutCount(), 1u);
    EXPECT_EQ(shown,
              std::vector<std::string>{"自动检测串口失败请检查是否连接了处理器，或切换到手工模式后再尝试串口连接!"});
}

// With auto-detection off, the slave path is used directly as the channel's device, and neither
// simulator receives any text, so no probe is sent. No stepped clock is needed because no probe
// waits are stepped.
TEST(ProcessorConnect, SerialWithoutAutoDetectUsesTheChosenDevice)
{
    SerialPorts ports(2);
    auto processor = SerialProcessor(0, ports.slaves[1]);
    LinkEvents events;
    ASSERT_TRUE(processor->Connect());
    const uint32_t id = processor->settings().GetChannelId();
    EXPECT_EQ(CNetManager::get_instance().Find(id)->GetSetting("device", ""), ports.slaves[1]);
    ASSERT_TRUE(events.WaitForStates(2, 5s));
    EXPECT_TRUE(ports.simulators[0]->Texts().empty());
    EXPECT_TRUE(ports.simulators[1]->Texts().empty());
    CNetManager::get_instance().CloseAndRemove(id);
}
