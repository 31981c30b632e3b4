#pragma once
// A processor wired to the processor simulator through a recording channel,
// with the process clock swapped for the test's.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/progress.h"
#include "platform/clock.h"
#include "tests/support/processor_simulator.h"
#include "tests/support/scoped_setting.h"

class CQelProcessor;
class CRecordingChannel;

using namespace std::chrono_literals;

// Points the processor's TCP connection at a port on loopback.
void PointAtLoopback(CQelProcessor& processor, uint16_t port);

// Moves a stepped clock on, 10 ms at a time, on a thread of its own for as
// long as it lives: lets time flow again after a test held it still, for
// the paced sender and the sleepers to finish before tear-down. A scaled
// clock in disguise: for the tear-down only.
class ClockPump {
public:
    explicit ClockPump(platform::SteppedClock& clock);
    ~ClockPump();

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

class LinkFixture {
public:
    // As far as the paced sender's own waits reach (its start wait, its
    // pauses), well short of the reply time-out below and of the link's
    // write limit (a second each).
    static constexpr platform::Duration kSenderHorizon = std::chrono::milliseconds(100);

    // `made`, when given, is the processor to wire (a test's own subclass),
    // made with `clock` in place: its sender's start wait begins at once.
    LinkFixture(platform::Clock& clock, int32_t kind, uint8_t netType, std::shared_ptr<CQelProcessor> made = nullptr);
    ~LinkFixture();

    // Waits (in real time) for `count` lines at the simulator and returns them.
    std::vector<std::string> Lines(size_t count);

    // Sends a marker after what a request sent (queued, or straight onto the
    // link) and takes every line before it; nothing when the request sent
    // nothing.
    std::vector<std::string> SentBefore(bool queued = true);

    // With a stepped clock: until `done` holds, moves time to the end of the
    // next sleep or timed wait under way that ends within `horizon`, never
    // further: a time-out longer than the horizon fires only where shorter
    // waits, stepped one after another while it runs, add up to it. Waits
    // in real time meanwhile for what the link and the simulator do. False
    // when `done` did not hold within a minute of real time.
    bool StepUntil(const std::function<bool()>& done, platform::Duration horizon = kSenderHorizon);
    // Lines and SentBefore, stepping the sender through its waits.
    std::vector<std::string> StepLines(size_t count);
    std::vector<std::string> StepSentBefore(bool queued = true);
    // Runs `call` on a thread of its own and steps as StepUntil does until
    // it returns; gives what it returned.
    template <class Call>
    auto StepThrough(Call call, platform::Duration horizon = kSenderHorizon)
    {
        auto result = std::async(std::launch::async, std::move(call));
        StepUntil([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, horizon);
        return result.get();
    }

    ProcessorSimulator simulator;
    std::shared_ptr<CRecordingChannel> channel;
    std::shared_ptr<CQelProcessor> processor;
    // How long the processor waits for an echo or a reply.
    const platform::Duration replyTimeout;

private:
    std::vector<std::string> TakeBeforeMark(bool queued, bool step);

    platform::ScopedClock scoped_;
    platform::SteppedClock* stepped_;
    ScopedSetting<std::atomic<uint8_t>> netType_;
};

// Keeps every report a job makes.
class RecordingProgress : public IProgress {
public:
    void OnProgress(int done, int total) override;
    std::vector<std::pair<int, int>> reports;
};

// The time between each two neighbours of things stamped with `at`.
template <class Stamped>
std::vector<platform::Duration> Gaps(const std::vector<Stamped>& items)
{
    std::vector<platform::Duration> gaps;
    for (size_t i = 1; i < items.size(); ++i)
        gaps.push_back(items[i].at - items[i - 1].at);
    return gaps;
}

std::string Separator();
