#include "tests/model/link_fixture.h"

#include "model/model_log.h"
#include "model/processor_link.h"
#include "model/processor_requests.h"
#include "tests/support/model_log_capture.h"
#include "tests/support/recording_channel.h"
#include "tests/support/scoped_setting.h"
#include "model/pro_delay_sender.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_files.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using tavrix::test::DatedLog;
using tavrix::test::Occurrences;
using tavrix::test::WaitFor;

namespace {

// Counts the waits asked of a stepped clock no longer than a paced pause.
class CountingClock : public platform::SteppedClock {
public:
    bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, platform::TimePoint deadline,
                   const std::function<bool()>& pred) override
    {
        if (deadline - Now() <= std::chrono::milliseconds(CQelProDelaySender::kTcpPauseMs))
            ++sleeps;
        return SteppedClock::WaitUntil(cv, lock, deadline, pred);
    }
    std::atomic<int> sleeps{0};
};

} // namespace

// A close lets a batch go on for 50 ms a line and 100 ms more: a link
// within that pace takes it whole, a slower one is cut at the limit and
// what it did not take is counted.
TEST(PacedSender, FinishWaitsForTheBatchUpToItsLinesTime)
{
    // Each write takes `line` of the test's clock, which moves only to the
    // end of the write under way, once the close has looked at the queue
    // at the time it shows and waits for its next look (or has done with
    // looking): however busy the machine, the close sees each write end. A
    // write lasts longer than the close's poll, so the close looks once a
    // write, and the write's end is the only wait to end then.
    struct SlowLink : CQelProDelaySender {
        platform::Duration line;
        std::atomic<uint32_t> sent{0};
        std::atomic<platform::Duration::rep> writeEnd{0};
        bool Send(const char*, uint32_t, int32_t, uint64_t) override
        {
            writeEnd = (platform::Now() + line).time_since_epoch().count();
            return platform::SleepFor(line), ++sent;
        }
    };
    const tavrix::test::HangGuard guard(60);
    for (const auto line : {20ms, 100ms}) {
        platform::SteppedClock clock;
        const platform::ScopedClock scoped(clock);
        SlowLink sender;
        sender.line = line, sender.SetPause(0), sender.Start();
        const auto batch = std::make_shared<CmdBatch>("P");
        for (int i = 0; i < 10; ++i)
            sender.Enqueue("L\r\n", CQelCmdQueue::kEchoed, {0, batch});
        const platform::TimePoint start = platform::Now();
        const platform::TimePoint limit = start + 10 * 50ms + 100ms;
        std::atomic<platform::Duration::rep> looked{0}; // when the close last looked
        auto finish = std::async(std::launch::async, [&] {
            return sender.Finish(50ms, 100ms,
                                 [&] { return looked = platform::Now().time_since_epoch().count(), false; });
        });
        const auto closeWaits = [&] {
            const platform::TimePoint now = clock.Now();
            if (finish.wait_for(0s) == std::future_status::ready || sender.GetQueuedCount() == 0)
                return true;
            return platform::TimePoint(platform::Duration(looked.load())) == now &&
                   (now >= limit || clock.WaitForSleeper(now + CQelProDelaySender::kFinishPoll, 1ms));
        };
        const auto startWait = std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs);
        ASSERT_TRUE(tavrix::test::WaitFor(closeWaits, 20s));
        ASSERT_TRUE(clock.WaitForSleeper(start + startWait, 20s));
        clock.Advance(startWait);
        const auto giveUp = std::chrono::steady_clock::now() + 20s;
        while (finish.wait_for(1ms) != std::future_status::ready) {
            const platform::TimePoint end{platform::Duration(sender.writeEnd.load())};
            if (end > clock.Now() && closeWaits() && clock.WaitForSleeper(end, 20s)) {
                clock.Advance(end - clock.Now());
            } else if (std::chrono::steady_clock::now() > giveUp) {
                ADD_FAILURE() << "the close neither looks nor waits";
                clock.Advance(1h); // lets every wait end
            }
        }
        EXPECT_EQ(finish.get().cut.size(), line > 50ms ? 1u : 0u);
        EXPECT_EQ(batch->unsent.load(), 10 - sender.sent);
        EXPECT_GE(platform::Now() - start, line > 50ms ? 600ms : 100ms);
    }
}

TEST(PacedSender, RefusesWhenFullAndDropsTheRestOnStop)
{
    ModelLog log;
    platform::SteppedClock clock; // never stepped: the sender stays in its start wait
    LinkFixture link(clock, 7, 0);
    for (uint32_t i = 0; i < CQelCmdQueue::kCapacity; ++i)
        ASSERT_TRUE(link.processor->QueueCommand("I_F RISR 1 0\r\n"));
    EXPECT_EQ(link.processor->link().GetQueuedCommandCount(), 10240u);
    EXPECT_FALSE(link.processor->QueueCommand("I_F RISR 1 1\r\n"));
    EXPECT_EQ(Occurrences(log.Text(), "WN> command queue full"), 1u);

    EXPECT_FALSE(link.processor->QueueCommand(std::string(1025, 'x')));
    EXPECT_EQ(Occurrences(log.Text(), "ER> command of 1025 bytes not queued"), 1u);
    EXPECT_TRUE(link.processor->QueueCommand(""));
    EXPECT_EQ(link.processor->link().GetQueuedCommandCount(), 10240u);

    link.processor->link().StopSender();
    EXPECT_EQ(Occurrences(log.Text(), "10240 queued commands dropped"), 1u);
    EXPECT_TRUE(link.channel->Units().empty());
}

TEST(PacedSender, StopEndsTheDrainAndCountsWhatItDrops)
{
    ModelLog log;
    platform::SteppedClock clock; // moved past the start wait only: no pause ends but by the stop
    LinkFixture link(clock, 7, 0);
    link.processor->link().SetSenderPause(CQelProDelaySender::kSerialPauseMs);
    for (int i = 0; i < 10000; ++i)
        link.processor->QueueCommand("I_F RISR 1 0\r\n");
    clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
    link.simulator.WaitForLines(1, 5s);
    link.processor->link().StopSender();
    EXPECT_EQ(link.channel->Units().size(), 1u);
    EXPECT_EQ(Occurrences(log.Text(), "9999 queued commands dropped"), 1u);
}

// A command goes bound to the link session it was queued in, paced or
// echoed: one whose session ended before its turn never goes out.
TEST(PacedSender, SendsEachCommandInTheSessionItWasQueuedIn)
{
    ModelLog log;
    platform::SteppedClock clock; // held in the start wait while they queue
    LinkFixture link(clock, 7, 0);
    link.channel->SetSession(5);
    link.processor->QueueCommand("I_F RISR 1 0\r\n");
    link.channel->SetSession(6);
    link.processor->QueueCommand("I_F RISR 1 1\r\n");
    link.processor->link().QueueEchoedCommand("GP SDMI 1\r\n");
    link.StepLines(2);
    link.processor->link().StopSender();
    std::vector<std::pair<std::string, uint64_t>> sent;
    for (const auto& unit : link.channel->Units())
        sent.emplace_back(unit.bytes, unit.session);
    EXPECT_EQ(sent, (std::vector<std::pair<std::string, uint64_t>>{{"I_F RISR 1 1\r\n", 6}, {"GP SDMI 1\r\n", 6}}));
    EXPECT_EQ(Occurrences(log.Text(), "link dropped: the commands queued for it are dropped"), 1u);
}

TEST(PacedSender, WaitsAtStartAndPacesByLinkType)
{
    for (unsigned pause : {CQelProDelaySender::kSerialPauseMs, CQelProDelaySender::kTcpPauseMs}) {
        platform::SteppedClock clock;
        const platform::TimePoint made = clock.Now();
        LinkFixture link(clock, 7, 0);
        link.processor->link().SetSenderPause(pause);
        for (int i = 0; i < 3; ++i)
            link.processor->QueueCommand("I_F RISR 1 " + std::to_string(i) + "\r\n");
        link.StepLines(3);
        const auto units = link.channel->Units();
        ASSERT_EQ(units.size(), 3u);
        EXPECT_GE(units[0].at - made, 100ms);
        for (auto gap : Gaps(units))
            EXPECT_GE(gap, std::chrono::milliseconds(pause)) << pause;
    }
}

TEST(PacedSender, EchoedCommandsGoWithoutPause)
{
    CountingClock clock;
    LinkFixture link(clock, 7, 0);
    link.processor->QueueCommand("I_F RISR 1 0\r\n"); // past the start wait
    link.StepLines(1);
    // And into its pause: the one sleep before the echoed commands.
    ASSERT_TRUE(WaitFor([&] { return clock.sleeps > 0; }, 20s));
    clock.sleeps = 0;
    for (int i = 0; i < 3; ++i)
        link.processor->link().QueueEchoedCommand("GP SDMI " + std::to_string(i) + "\r\n");
    link.StepLines(4);
    EXPECT_EQ(clock.sleeps, 0);
    // With no echo wait asked for, none fails.
    EXPECT_EQ(DatedLog("Pro8x8Sender", ".ELOG"), "");
}

TEST(PacedSender, SilentDeviceFailsEachEchoedCommandAfterItsWait)
{
    platform::SteppedClock clock;
    LinkFixture link(clock, 7, 1);
    link.simulator.SetEchoAll(false);
    link.processor->link().QueueEchoedCommand("GP SDMI 1\r\n");
    link.processor->link().QueueEchoedCommand("GP SDMI 2\r\n");
    link.processor->link().QueueEchoedCommand("GP SDMI 3\r\n");
    // Stepped to the end of each wait for an echo: none is coming.
    const std::string failed = "***GP SDMI 1\r\n***GP SDMI 2\r\n***GP SDMI 3\r\n";
    ASSERT_TRUE(link.StepUntil([&] { return DatedLog("Pro8x8Sender", ".ELOG") == failed; }, link.replyTimeout));
    link.processor->link().StopSender();
    for (auto gap : Gaps(link.channel->Units()))
        EXPECT_GE(gap, 100ms);
    EXPECT_EQ(DatedLog("Pro8x8Sender", ".ELOG"), failed);
}

TEST(PacedSender, LosesNoWakeUpUnderConcurrentPushes)
{
    platform::SteppedClock clock; // stepped through the start wait; no pause after that
    LinkFixture link(clock, 7, 0);
    link.simulator.SetEchoAll(false);
    link.processor->link().SetSenderPause(0);
    std::vector<std::thread> pushers;
    for (int t = 0; t < 8; ++t)
        pushers.emplace_back([&, t] {
            for (int i = 0; i < 1000; ++i) {
                link.processor->QueueCommand("K_P " + std::to_string(t) + " " + std::to_string(i) + "\r\n");
                if (i % 100 == 0)
                    std::this_thread::sleep_for(1ms); // let the sender catch up and wait again
            }
        });
    for (auto& pusher : pushers)
        pusher.join();
    const auto lines = link.StepLines(8000);
    ASSERT_EQ(lines.size(), 8000u);
    std::vector<int> next(8, 0);
    for (const auto& line : lines) {
        int thread = -1, index = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "K_P %d %d", &thread, &index), 2);
        EXPECT_EQ(index, next[thread]++) << "thread " << thread;
    }
}

TEST(ConfirmedSend, ComparesTheEchoInReplyForm)
{
    platform::SteppedClock clock; // no echo is late: the wait for it moves only when stepped
    LinkFixture link(clock, 8, 1);
    EXPECT_TRUE(link.processor->link().SendCommand("GP BPSW 0xFF 0xFF 9 0\r\n"));

    link.processor->requests().SendRawText("GP TYPE");
    EXPECT_EQ(DatedLog("Pro8x8Sender"), Separator() + "GP TYPE \r\n"); // no "***"

    // Echoes outside the acknowledged replies confirm through the other path.
    EXPECT_EQ(link.processor->requests().LoadPreset(3), 1);
    link.simulator.Silence("GP LDM");
    // Stepped to the end of the wait for the echo that is not coming.
    EXPECT_EQ(link.StepThrough([&] { return link.processor->requests().LoadPreset(4); }, link.replyTimeout), 0);

    // A type reply arriving first neither ends the wait nor fails it.
    link.simulator.Respond("GP SODC", [](const std::string& line, int) {
        return std::optional<std::vector<ProcessorSimulator::Answer>>{{{"GP TYPE 3 0\r\n", 0ms}, {line, 30ms}}};
    });
    // The echo comes 30 ms of real time after the line: the wait lasts that.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(link.processor->link().SendCommand("GP SODC 66051\r\n"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

TEST(ConfirmedSend, ConcurrentSendersEachGetTheirOwnEcho)
{
    platform::SteppedClock clock; // no echo is late: replies cross threads
    LinkFixture link(clock, 8, 1);
    link.simulator.SetEchoAll(true, 5ms);
    std::atomic<int> confirmed{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < 10; ++i)
                if (link.processor->link().SendCommand("GP BPSW 0xFF 0xFF " + std::to_string(9 + t) + " " +
                                                       std::to_string(i) + "\r\n"))
                    ++confirmed;
        });
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(confirmed, 20);
}
