#pragma once
// Whether a plan can go to a processor yet. Its lines are built on the sizes
// of the inputs it shows, and after a connect the discovery makes every
// input anew at a placeholder size until the device reports the real one:
// an apply, a store and a cycle plan's step go out only once every input
// they use was read on the link that is up, and wait for that here.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

class CQelPlan;
class CQelProcessor;
class CQelSigSrc;

// Whether a reply of the processor's model reports the source's size and
// none has on the link that is up (every such source while it is down).
bool SizeUnread(const CQelProcessor& processor, const CQelSigSrc& source);

// The processor's inputs whose sizes the plan's lines are built on: the
// sources its windows, watch windows and routes show, with the pictures
// those are cut from, each once. A source the processor lacks is left out,
// as the builders leave out its window.
std::vector<uint32_t> PlanInputs(const CQelPlan& plan, const CQelProcessor& processor);

// Those of them whose size is unread.
std::vector<uint32_t> UnreadInputs(const CQelPlan& plan, const CQelProcessor& processor);

// One wait for a plan's inputs, looked at by its waiter every kCheckMs (a
// dialog's or the cycle runner's timer) on the UI thread, so that the
// status poll and the discovery go on meanwhile.
class InputReadWait {
public:
    // The longest wait, and how often a waiter looks.
    static constexpr int64_t kLimitMs = 10000;
    static constexpr int kCheckMs = 100;
    // Unread inputs are asked for again after this: a discovery may have
    // made them anew since.
    static constexpr int64_t kAskAgainMs = 1000;

    enum class State { Ready, Waiting, TimedOut };

    // The time limit runs from here.
    InputReadWait(std::shared_ptr<const CQelPlan> plan, std::shared_ptr<CQelProcessor> processor);

    // Ready once nothing the plan uses is unread; while it waits, asks the
    // device for the sizes of the unread inputs (not while the link is down,
    // when nothing asked would reach it).
    State Check();
    // Whole seconds left, rounded up; 0 once the time is up.
    int SecondsLeft() const;
    // The names of the inputs unread when it last looked, for the operator.
    std::vector<std::string> UnreadNames() const;

private:
    std::shared_ptr<const CQelPlan> plan_;
    std::shared_ptr<CQelProcessor> processor_;
    platform::TimePoint start_;
    std::vector<uint32_t> unread_;
    std::optional<platform::TimePoint> asked_;
    uint64_t askedSession_ = 0;
};
