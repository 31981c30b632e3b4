#include "tests/model/link_fixture.h"

#include "model/link_setup.h"
#include "model/model_log.h"
#include "model/processor_link.h"
#include "model/processor_requests.h"
#include "tests/support/model_log_capture.h"
#include "tests/support/recording_channel.h"
#include "tests/support/scoped_setting.h"
#include "model/pro_delay_sender.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <atomic>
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

// A close waits for a batch while its link takes lines, however long that
// takes (20 lines 2.5 s apart), and gives up once the link has taken nothing
// for the stall limit, naming in lines (a slot may hold several) what did
// not go. Time moves only to the end of the sender's sleep, or in looks
// once the link has taken the one line it takes.
TEST(PacedSender, FinishWaitsWhileTheLinkMovesAndCountsTheLinesOfAStall)
{
    for (const bool moves : {true, false}) {
        platform::SteppedClock clock;
        LinkFixture link(clock, 7, 0);
        link.processor->link().SetSenderPause(moves ? 2500 : 100000);
        {
            const ProcessorLink::Batch batch("Night");
            for (int i = 0; i < 20; ++i)
                link.processor->QueueCommand("L " + std::to_string(i) + "\r\nM\r\n");
        }
        std::vector<uint32_t> left;
        const auto finished = link.processor->link().FinishBatches([&](const ProcessorLink::FinishLook& look) {
            left.push_back(look.plan == "Night" ? look.left : 0);
            if (moves || link.channel->Units().empty())
                clock.AdvanceToNextSleeper(2500ms, 5ms);
            else
                clock.Advance(ProcessorLink::kFinishPoll);
            return true;
        });
        EXPECT_EQ(left.at(0), 40u) << moves;
        EXPECT_TRUE(std::is_sorted(left.rbegin(), left.rend()));
        EXPECT_EQ(finished.end, moves ? ProcessorLink::FinishEnd::Sent : ProcessorLink::FinishEnd::Stalled);
        EXPECT_EQ(link.channel->Units().size(), moves ? 20u : 1u);
        ASSERT_EQ(finished.cut.size(), moves ? 0u : 1u);
        EXPECT_TRUE(moves || (finished.cut[0]->queued == 40 && finished.cut[0]->unsent == 38));
    }
}

// A drop that cuts a batch short is named as the sender meets it, before a
// close or during its wait, on stderr and in one message, with the plan and
// its lines not sent; the close names it no more.
TEST(PacedSender, ADropNamesTheBatchItCutOnceAsItHappens)
{
    for (const bool closing : {false, true}) {
        platform::SteppedClock clock; // held in the start wait while they queue
        LinkFixture link(clock, 7, 0);
        std::vector<std::string> shown;
        std::atomic<size_t> told{0};
        const ScopedHook box(SetLinkMessageBox, [&](const std::string& text, auto) { shown.push_back(text), ++told; });
        {
            const ProcessorLink::Batch batch("Evening");
            link.processor->QueueCommand("I_F RISR 1 0\r\n");
            clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
            link.Lines(1);
            link.channel->SetSession(2); // the drop, as the batch is still queued
            link.processor->QueueCommand("I_F RISR 1 1\r\nI_F RISR 1 2\r\n");
        }
        testing::internal::CaptureStderr();
        const auto meet = [&] { // the sender meets the drop after its pause
            EXPECT_TRUE(told > 0 || (clock.AdvanceToNextSleeper(25ms, 20s) && WaitFor([&] { return told > 0; }, 20s)));
        };
        if (!closing)
            meet();
        EXPECT_TRUE(link.processor->link().FinishBatches([&](const auto&) { return meet(), true; }).cut.empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "tavrix: plan \"Evening\": 2 of its 3 lines were not sent to processor 1 (the link dropped)\n");
        EXPECT_EQ(shown, std::vector<std::string>{"与处理器的连接中断，方案“Evening”未能完整发送至处理器：3 行中有 2 "
                                                  "行未发送，请重试!"});
        EXPECT_EQ(link.channel->Units().size(), 1u);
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

// A line whose session ends as it goes went nowhere: it waits for no echo,
// where a sender would sit out the reply time for each such line.
TEST(ConfirmedSend, ALineItsSessionEndedAsItWentWaitsForNoEcho)
{
    platform::SteppedClock clock; // the reply time passes only when stepped
    LinkFixture link(clock, 8, 1);
    link.channel->SetBeforeSend([&] { link.channel->SetSession(2); });
    auto sent = std::async(std::launch::async,
                           [&] { return link.processor->link().SendCommand("GP BPSW 0xFF 0xFF 9 0\r\n", 1); });
    const bool waited = sent.wait_for(20s) != std::future_status::ready;
    if (waited)
        link.StepUntil([&] { return sent.wait_for(0s) == std::future_status::ready; }, link.replyTimeout);
    EXPECT_FALSE(waited) << "waited for the echo of a line that went nowhere";
    EXPECT_FALSE(sent.get());
    EXPECT_TRUE(link.channel->Units().empty());
    link.channel->SetBeforeSend({});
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
