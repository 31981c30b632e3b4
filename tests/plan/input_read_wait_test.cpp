// The wait for a plan's inputs, headless on a link whose time the test
// steps: how often it asks the device, how long it waits, what it names.
#include <gtest/gtest.h>

#include "model/processor.h"
#include "model/processor_link.h"
#include "model/sig_src.h"
#include "plan/input_wait.h"
#include "plan/plan.h"
#include "tests/builder/sender_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/recording_channel.h"

using State = InputReadWait::State;

// Asked at once, again each second while the link is the same and at once
// on a new one, until ten seconds are up.
TEST(InputReadWait, AsksTheDeviceAgainEachSecondUntilItsTime)
{
    platform::SteppedClock clock;
    LinkFixture link(clock, 1, 0);
    AddTestSource(*link.processor, 100, 1920, 1080);
    const std::shared_ptr<CQelPlan> plan = MakeTestPlan(1, 1);
    AddTestWindow(*plan, 100, Rect{0, 0, 1920, 1080});
    int asked = 0;
    link.processor->link().SetPushObserver([&](std::string_view text, int32_t) { asked += text == "SW RISR 100\r\n"; });
    InputReadWait wait(plan, link.processor);
    EXPECT_EQ(wait.UnreadNames(), std::vector<std::string>{"100"}); // no name: its number
    // Milliseconds since the wait began, the link's session; what a look
    // gives, how often the device was asked by then, the seconds shown.
    const std::tuple<int64_t, uint64_t, State, int, int> looks[] = {
        {0, 1, State::Waiting, 1, 10},   {999, 1, State::Waiting, 1, 10},  {1000, 1, State::Waiting, 2, 9},
        {1500, 2, State::Waiting, 3, 9}, {2499, 2, State::Waiting, 3, 8},  {2500, 2, State::Waiting, 4, 8},
        {9999, 2, State::Waiting, 5, 1}, {10000, 2, State::TimedOut, 5, 0}};
    int64_t now = 0;
    for (const auto& [at, session, state, count, seconds] : looks) {
        SCOPED_TRACE(at);
        clock.Advance(std::chrono::milliseconds(at - now));
        now = at;
        link.channel->SetSession(session);
        EXPECT_EQ(wait.Check(), state);
        EXPECT_EQ(asked, count);
        EXPECT_EQ(wait.SecondsLeft(), seconds);
    }
    link.processor->GetSigSrc(100)->SetReadSession(link.processor->link().Session());
    EXPECT_EQ(wait.Check(), State::Ready);
    EXPECT_TRUE(wait.UnreadNames().empty());
}
