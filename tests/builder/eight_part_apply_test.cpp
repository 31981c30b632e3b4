// Plans applied to, stored on and checked against 8-part processors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>

#include "builder/pro8part_sender.h"
#include "builder/resource_allocer.h"
#include "comm/net_manager.h"
#include "comm/paced_writer.h"
#include "comm/tcp_channel.h"
#include "comm/tcp_client.h"
#include "context/context.h"
#include "model/link_setup.h"
#include "model/net_type.h"
#include "model/pro_delay_sender.h"
#include "model/processor_link.h"
#include "model/processor_settings.h"
#include "tests/builder/apply_test_support.h"
#include "model/processor_jobs.h"
#include "tests/builder/sender_link_support.h"
#include "tests/support/model_log_capture.h"
#include "tests/support/recording_channel.h"
#include "tests/support/scoped_setting.h"
#include "tests/support/stepping.h"

using namespace _8PART_NS;
using Lines = std::vector<std::string>;
using tavrix::test::SleeperStepper;
using tavrix::test::StepThrough;
using tavrix::test::StepUntil;

namespace {

// The layout of fixture F with the window (960, 0, 2880, 1080).
const Lines kAcrossTwoOutputs = {
    "I_F SWL 1 0 1920 2400\r\n",
    "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080\r\n",
    "I_F AWE\r\n",
    "GP BPSW 1 0 9 0\r\n",
    "O_F SCALER_SETUP 9 0 0 320 240 0 319 0 239 320 240\r\n",
    "O_F SCALER_SETUP 9 1 0 320 240 0 319 0 239 320 240\r\n",
    "O_F SWL 9 0 1920 1080\r\n",
    "O_F AW 0 1 0 0 960 1080 960 0 1920 1080\r\n",
    "O_F AWE\r\n",
    "O_F SWL 9 1 1920 1080\r\n",
    "O_F AW 0 1 960 0 1920 1080 0 0 960 1080\r\n",
    "O_F AWE\r\n",
    "I_F SUSD 1\r\n",
    "K40750 UPDATA 0\r\n",
    "O_F SUSD 9\r\n",
};

bool WaitUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Sees whether the status poll is on at each report of the store.
class PollWatcher : public IProgress {
public:
    explicit PollWatcher(CQelProcessor& p) : processor_(p) {}
    void OnProgress(int, int) override { pollOn.push_back(processor_.settings().IsStatusPollEnabled()); }
    std::vector<bool> pollOn;

private:
    CQelProcessor& processor_;
};

// Counts the store's reports made once a later link session is up.
class SessionWatcher : public IProgress {
public:
    explicit SessionWatcher(CQelProcessor& p) : processor_(p), session_(p.link().Session()) {}
    void OnProgress(int, int) override
    {
        const uint64_t now = processor_.link().Session();
        afterDrop += now != 0 && now != session_;
    }
    int afterDrop = 0;

private:
    CQelProcessor& processor_;
    const uint64_t session_;
};

} // namespace

TEST(EightPartApply, LayoutFollowsTheLinkSetUp)
{
    SenderContextGuard guard;
    ClearLogs();
    const ScopedSetting noEchoWaits(g_NetType, uint8_t(0));
    ProcessorSimulator simulator;
    auto processor = std::make_shared<CQelProcessor>();
    PointAtLoopback(*processor, simulator.Port());
    SelectTestProcessor(processor);
    auto plan = MakeTestPlan(1, 2);
    AddTestWindow(*plan, 100, {960, 0, 2880, 1080});
    EXPECT_FALSE(plan->Apply(0, nullptr)); // not connected yet

    ASSERT_TRUE(processor->Connect());
    ASSERT_TRUE(WaitUntil([&] { return processor->IsConnected(); }));
    BuildFixtureS(*processor);
    ASSERT_TRUE(plan->Apply(0, nullptr));
    ASSERT_TRUE(simulator.WaitForLine("O_F SUSD 9\r\n", 20s));
    std::this_thread::sleep_for(100ms); // nothing may follow

    const Lines texts = simulator.Texts();
    const auto first = std::find(texts.begin(), texts.end(), kAcrossTwoOutputs.front());
    EXPECT_EQ(Lines(first, texts.end()), kAcrossTwoOutputs);
    CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId());
    processor->link().StopSender();
}

TEST(EightPartApply, ListIsOneRequestReplacingTheUnsentOne)
{
    SenderContextGuard guard;
    ApplyFixture f(8);
    BuildFixtureS(*f.processor);
    f.processor->link().StopSender(); // keeps the lists queued
    auto plan = MakeTestPlan(1, 2);
    auto window = AddTestWindow(*plan, 100, {960, 0, 2880, 1080});
    ASSERT_TRUE(plan->Apply(0, nullptr));
    ASSERT_EQ(f.processor->link().GetQueuedCommandCount(), kAcrossTwoOutputs.size());

    plan->RemoveWindow(window);
    ASSERT_TRUE(plan->Apply(0, nullptr));
    const Lines empty = {"O_F SCALER_SETUP 9 0 0 320 240 0 319 0 239 320 240\r\n",
                         "O_F SCALER_SETUP 9 1 0 320 240 0 319 0 239 320 240\r\n",
                         "OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 0\r\n",
                         "OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 1\r\n",
                         "K40750 UPDATA 0\r\n",
                         "O_F SUSD 9\r\n"};
    EXPECT_EQ(f.processor->link().GetQueuedCommandCount(), empty.size());
    std::vector<Pushed> expected;
    for (const auto* list : {&kAcrossTwoOutputs, &empty})
        for (const auto& line : *list)
            expected.push_back({line, 2});
    EXPECT_EQ(f.recorder.Pushes(), expected);
}

// A link that drops while a batch is still being queued takes the rest of
// it along: the next link gets none of it, and the cut is told once. Both
// kinds of queued line: an apply's list (echoed) and paced lines.
TEST(EightPartApply, DropWhileQueuingCutsTheWholeBatch)
{
    for (const bool paced : {false, true}) {
        SCOPED_TRACE(paced ? "paced" : "apply");
        platform::SteppedClock clock;
        LinkedS s(clock, 0); // the sender holds what is queued until its start wait is stepped
        AddTestWindow(*s.plan, 100, {960, 0, 2880, 1080});
        std::atomic<int> told{0};
        const ScopedHook box(SetLinkMessageBox,
                             [&](const std::string& text, auto) { told += text.starts_with("与处理器"); });
        ProcessorLink& link = s.link.processor->link();
        size_t pushed = 0;
        link.SetPushObserver([&](std::string_view, int32_t) {
            if (++pushed == 1)
                s.link.channel->SetSession(0); // down after the first line
        });
        if (paced) {
            const ProcessorLink::Batch batch("plan");
            EXPECT_TRUE(link.QueueCommand("GP A\r\n") && link.QueueCommand("GP B\r\n"));
        } else {
            ASSERT_TRUE(s.plan->Apply(0, nullptr));
        }
        EXPECT_GT(pushed, 1u);
        link.SetPushObserver(nullptr);
        s.link.channel->SetSession(2); // back, in the next session
        clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
        EXPECT_TRUE(s.link.SentBefore().empty());
        EXPECT_EQ(told, 1);
    }
}

TEST(EightPartApply, RefusedWithoutALinkOrWhileBusy)
{
    {
        SenderContextGuard guard;
        ApplyFixture f(8, false);
        BuildFixtureS(*f.processor);
        auto plan = MakeTestPlan(1, 2);
        AddTestWindow(*plan, 100, {0, 0, 1920, 1080});
        // A reservation survives: no sender was made to rebuild the tables.
        {
            CPro8PartSender tables(plan.get(), 0);
        }
        ASSERT_NE(C8PartResourceAllocer::Instance().Reserve(1, C8PartResourceAllocer::kKindScaler), nullptr);
        EXPECT_FALSE(plan->Apply(0, nullptr));
        EXPECT_FALSE(plan->SaveToProcessor(3, nullptr));
        EXPECT_EQ(C8PartResourceAllocer::Instance().OutstandingReservations(), 1u);
        CQelContext::SetSelSigSrc(-1, -1);
        EXPECT_FALSE(plan->Apply(0, nullptr));
        EXPECT_TRUE(f.recorder.Pushes().empty());
    }
    {
        // A full queue drops lines: the apply says so.
        SenderContextGuard guard;
        ApplyFixture f(8);
        BuildFixtureS(*f.processor);
        auto plan = MakeTestPlan(1, 2);
        AddTestWindow(*plan, 100, {0, 0, 1920, 1080});
        FillQueue(*f.processor);
        EXPECT_FALSE(plan->Apply(0, nullptr));
        EXPECT_FALSE(SwitchPlan({})->Apply(0, nullptr));
    }

    // The reset or a transfer holds the processor: the list is refused.
    platform::SteppedClock clock;
    LinkedS s(clock, 0);
    AddTestWindow(*s.plan, 100, {0, 0, 1920, 1080});
    ASSERT_EQ(s.link.processor->jobs().StartSendInputOsd(0, nullptr, {1, 2}), 0);
    ASSERT_NE(s.link.processor->GetJobState(), 0);
    EXPECT_FALSE(s.plan->Apply(0, nullptr));
    EXPECT_FALSE(SwitchPlan({})->Apply(0, nullptr));
    EXPECT_EQ(s.link.processor->link().GetQueuedCommandCount(), 0u);
    s.link.processor->StopJobs();
}

TEST(EightPartApply, SwitchPlansSendRoutesOrOsdWindows)
{
    platform::SteppedClock clock;
    LinkedS s(clock, 0);
    auto& link = s.link;
    // The sender's start wait and the overlay's looks at the queue pass as
    // they come: without echo waits no time-out ends within 400 ms, and
    // each apply's lines have arrived before the overlay looks.
    const SleeperStepper stepper(clock, 400ms);
    ASSERT_TRUE(SwitchPlan({})->Apply(0, nullptr));
    EXPECT_EQ(link.Lines(1), (Lines{"K40750 UPDATA 0\r\n"}));

    link.simulator.ClearLines();
    // A negative input (a plan file may hold one) is no route.
    auto routes = SwitchPlan({{10902, 201}, {10903, -2}, {11203, 105}});
    ASSERT_TRUE(routes->Apply(0, nullptr));
    EXPECT_EQ(link.Lines(3), (Lines{"GP BPSW 2 1 9 2\r\n", "GP BPSW 1 5 12 3\r\n", "K40750 UPDATA 0\r\n"}));

    link.simulator.ClearLines();
    ASSERT_TRUE(routes->Apply(1, nullptr));
    EXPECT_EQ(link.Lines(2), (Lines{"O_F COSDW 9 0\r\n", "O_F COSDW 9 1\r\n"}));

    link.simulator.ClearLines();
    EXPECT_FALSE(routes->Apply(2, nullptr));
    EXPECT_FALSE(s.plan->Apply(-1, nullptr));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(link.simulator.Texts().empty());
}

TEST(EightPartApply, SaveStoresTheLayoutInThePresetSlot)
{
    platform::SteppedClock clock;
    LinkedS s(clock, 0);
    auto& link = s.link;
    // The sender's start wait and the store's poll gaps pass as they come;
    // a poll's reply is waited for a second, beyond every step.
    const SleeperStepper stepper(clock, 100ms);
    link.simulator.AnswerDisplayModeStoredFrom(1);
    AddTestWindow(*s.plan, 100, {960, 0, 2880, 1080});
    link.processor->settings().SetStatusPoll(true);
    PollWatcher watcher(*link.processor);
    ASSERT_TRUE(s.plan->SaveToProcessor(3, &watcher));

    Lines expected = {"GP SDMI 3\r\n"};
    for (int board = 9; board <= 12; ++board)
        for (int port = 0; port < 4; ++port)
            expected.push_back("GP BPSW 0xFF 0xFF " + std::to_string(board) + " " + std::to_string(port) + "\r\n");
    expected.insert(expected.end(), kAcrossTwoOutputs.begin(), kAcrossTwoOutputs.end());
    expected.push_back("GP CDMS 1\r\n");
    expected.push_back("GP SDMI 0\r\n");
    EXPECT_EQ(link.Lines(expected.size()), expected);
    ASSERT_FALSE(watcher.pollOn.empty());
    EXPECT_TRUE(std::none_of(watcher.pollOn.begin(), watcher.pollOn.end(), [](bool on) { return on; }));
    EXPECT_TRUE(link.processor->settings().IsStatusPollEnabled());
}

namespace {

// Whether the processor's TCP link is down and waiting to reconnect.
bool WaitingToReconnect(const CQelProcessor& processor)
{
    const auto channel = std::dynamic_pointer_cast<CTcpClientChannel>(
        CNetManager::get_instance().Find(processor.settings().GetChannelId()));
    const auto client = channel ? channel->Client() : nullptr;
    return client && client->state() == qz::net::tcp_client::kWaiting;
}

} // namespace

// The next link gets nothing of a cut list; an apply is told, a store leaves its record.
TEST(EightPartApply, DropLeavesNothingHalfDoneUntold)
{
    // Waiting for echoes (none come here) the sender is still at the list
    // when the drop is seen: the cut is told.
    constexpr auto kReplyWait = 300ms;
    const std::tuple<bool, size_t, uint8_t> cases[] = {{false, 1, 0}, {false, 3, 1}, {false, 15, 0},
                                                       {true, 1, 0},  {true, 20, 0}, {true, 33, 0}};
    for (const auto& [store, dropAfter, netType] : cases) {
        SCOPED_TRACE(testing::Message() << "store " << store << ", drop after " << dropAfter);
        platform::SteppedClock clock;
        platform::ScopedClock scoped(clock);
        SenderContextGuard guard;
        const ModelLog log;
        const ScopedSetting echoWaits(g_NetType, netType);
        std::atomic<int> told{0};
        const ScopedHook box(SetLinkMessageBox,
                             [&](const std::string& text, auto) { told += text.starts_with("与处理器"); });
        ProcessorSimulator simulator;
        simulator.AnswerDisplayModeStoredFrom(1); // polls on the next link would say stored
        const auto started = clock.Now();
        auto processor = std::make_shared<CQelProcessor>();
        PointAtLoopback(*processor, simulator.Port());
        processor->link().SetReplyTimeout(kReplyWait);
        SelectTestProcessor(processor);
        ASSERT_TRUE(processor->Connect() && WaitUntil([&] { return processor->IsConnected(); }));
        ASSERT_TRUE(clock.WaitForSleeper(started + std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs), 20s));
        clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
        BuildFixtureS(*processor);
        auto plan = MakeTestPlan(1, 2);
        AddTestWindow(*plan, 100, {960, 0, 2880, 1080});
        simulator.DropAfterLines(dropAfter);
        SessionWatcher watcher(*processor);
        std::atomic<bool> done{false};
        bool result = false;
        std::thread request([&] {
            result = store ? plan->SaveToProcessor(5, &watcher) : plan->Apply(0, nullptr);
            done = true;
        });
        // Each echo wait before the drop is stepped past once its line is
        // there, and a store's gap before its first poll; nothing else is
        // stepped until the drop is seen.
        for (size_t line = 1; netType == 1 && line < dropAfter; ++line) {
            ASSERT_TRUE(simulator.WaitForLines(line, 20s));
            ASSERT_TRUE(clock.AdvanceToNextSleeper(kReplyWait, 20s));
        }
        ASSERT_TRUE(StepUntil(clock, 100ms, [&] { return !processor->IsConnected(); }));
        // Then what the drop left waiting (an echo, a poll's reply, a
        // store's looks for the next link) is stepped up to the reconnect,
        // due at most its delay after the link is seen waiting, and no
        // further: a store looks for the next link for only so long. The
        // link's noticing the drop and the connect itself are real work,
        // waited for without steps.
        ASSERT_TRUE(WaitUntil([&] { return WaitingToReconnect(*processor) || simulator.Connections() == 2; }));
        const auto due = clock.Now() + qz::net::tcp_client::kReconnectDelay;
        ASSERT_TRUE(StepUntil(clock, qz::net::tcp_client::kReconnectDelay,
                              [&] { return !WaitingToReconnect(*processor) || clock.Now() >= due; }));
        ASSERT_TRUE(WaitUntil([&] { return simulator.Connections() == 2 && processor->IsConnected(); }));
        // The echo or reply wait of the line written last before the drop
        // may begin only now, on a starved thread: it is stepped too.
        ASSERT_TRUE(StepUntil(clock, kReplyWait, [&] { return done.load(); }));
        request.join();
        EXPECT_EQ(result, !store);
        // A store stops at the drop: a poll begun before it saw the drop
        // and its last report may find the next link up, nothing more.
        EXPECT_LE(watcher.afterDrop, 2);
        processor->QueueCommand("MARK\r\n"); // after whatever the sender still had
        // Stepped through the sender's start wait on the new link, and that
        // last line's echo wait, if they are still there.
        ASSERT_TRUE(StepUntil(clock, kReplyWait, [&] { return simulator.WaitForLine("MARK\r\n", 1ms); }));
        const Lines texts = simulator.Texts();
        EXPECT_EQ(Lines(texts.begin() + long(dropAfter), texts.end()),
                  (store ? Lines{"GP SDMI 0\r\n", "MARK\r\n"} : Lines{"MARK\r\n"}));
        // An apply the drop cut short is told once. Without echo waits
        // the lines the scheduler let the link hand to the closed socket
        // before it saw the drop are lost unseen: the sender cuts (and the
        // operator hears of) only what was left.
        const size_t cut =
            tavrix::test::Occurrences(log.Text(), "link dropped: the commands queued for it are dropped");
        EXPECT_EQ(cut, store || dropAfter == kAcrossTwoOutputs.size() ? 0 : netType == 1 ? 1 : cut);
        EXPECT_LE(cut, 1u);
        EXPECT_EQ(size_t(told), cut);
        StepThrough(clock, qz::net::tcp_client::kShutdownWait,
                    [&] { CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId()); });
    }
}

TEST(EightPartApply, PlacementCheckMarksEveryWindowAndResetsTheTables)
{
    SenderContextGuard guard;
    auto processor = std::make_shared<CQelProcessor>();
    BuildFixtureS(*processor);
    SelectTestProcessor(processor);
    auto plan = MakeTestPlan(1, 2);
    auto shown = AddTestWindow(*plan, 100, {0, 0, 1920, 1080});
    auto unknown = AddTestWindow(*plan, 500, {0, 0, 100, 100});
    {
        CPro8PartSender tables(plan.get(), 0);
    }
    ASSERT_NE(C8PartResourceAllocer::Instance().Reserve(1, C8PartResourceAllocer::kKindScaler), nullptr);
    plan->PlaceWindows();
    EXPECT_TRUE(shown->resourceOk);
    EXPECT_TRUE(unknown->resourceOk);
    EXPECT_EQ(C8PartResourceAllocer::Instance().OutstandingReservations(), 0u);
}

TEST(EightPartApply, OverlaysShowWhatTheProcessorCannot)
{
    SenderContextGuard guard;
    auto processor = std::make_shared<CQelProcessor>();
    BuildFixtureS(*processor);
    AddTestBoards(*processor, {{5, 1}});
    AddTestSource(*processor, 500, 1920, 1080);
    SelectTestProcessor(processor);

    auto plan = MakeTestPlan(1, 2);
    AddTestWindow(*plan, 500, {0, 0, 1920, 1080});
    const auto failures = plan->GetEightPartOverlay();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0]->code, 0);
    EXPECT_EQ(failures[0]->rect, (Rect{0, 0, 1920, 1080}));

    auto split = MakeTestPlan(1, 2);
    for (int32_t x = 0; x < 1000; x += 200)
        AddTestWindow(*split, 100, {x, 0, x + 100, 1080});
    const auto bands = split->GetEightPartOverlay2();
    ASSERT_EQ(bands.size(), 2u);
    std::vector<Rect> invalid;
    for (const auto& i : bands[0]->invalid)
        invalid.push_back(i.rect);
    EXPECT_EQ(invalid, (std::vector<Rect>{{700, 0, 800, 1080}, {800, 0, 900, 1080}, {900, 0, 1920, 1080}}));
    EXPECT_TRUE(bands[1]->invalid.empty());

    processor->SetKind(3);
    EXPECT_TRUE(plan->GetEightPartOverlay().empty());
    EXPECT_TRUE(split->GetEightPartOverlay2().empty());
    CQelContext::SetSelSigSrc(-1, -1);
    processor->SetKind(8);
    EXPECT_TRUE(plan->GetEightPartOverlay().empty());
    EXPECT_TRUE(split->GetEightPartOverlay2().empty());
}

// The window dialog places windows far past the wall; no model makes more of one than the wall holds.
TEST(EightPartApply, HugeWindowsGetNoMoreThanTheWallHolds)
{
    for (int32_t kind = 1; kind <= 10; ++kind) {
        for (const Rect& rect : {Rect{0, 0, 1000000000, 1000000000}, Rect{INT32_MIN, -9, INT32_MAX, 1000000000}}) {
            ApplyFixture f(kind);
            const uint32_t source = kind == 9 ? 1 : 100; // model 9 scales on board 0 only
            AddTestBoards(*f.processor, {{source / 100, 1}, {109, 12}});
            f.AddSource(source, source / 100);
            SetTestOutputs(*f.processor, {10900, 10901}, {{{0, 0}, 10900}, {{0, 1}, 10901}});
            auto plan = MakeTestPlan(1, 2);
            AddTestWindow(*plan, int32_t(source), rect);
            Lines lines;
            if (kind >= 7)
                CPro8PartSender(plan.get(), 0).BuildCommands(lines);
            else
                plan->Apply(0, nullptr);
            const size_t marks = plan->GetEightPartOverlay().size() + plan->GetEightPartOverlay2().size();
            EXPECT_LE(lines.size() + f.recorder.Lines().size() + marks, 40u) << kind;
        }
    }
}
