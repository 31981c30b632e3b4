/*
 * Works out whether every input a plan shows has had its real size read on the link that is up,
 * and keeps asking the device for the missing sizes until they arrive or a time limit passes.
 * PlanInputs collects the sources behind the plan's windows, watch cells and switch routes,
 * together with the pictures they are cut from. UnreadInputs filters that list through SizeUnread.
 * InputReadWait re-runs that filter on each Check from its waiter's timer. It sends size queries
 * at most once per kAskAgainMs on the same session, and it reports Ready, Waiting or TimedOut.
 */
#include "plan/input_wait.h"

#include <algorithm>

#include "model/kinds.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_requests.h"
#include "model/sig_src.h"
#include "plan/plan.h"
#include "plan/watch_window.h"
#include "plan/window.h"

namespace {

// Linear search keeps the first-seen order and drops repeats; plans are small enough that this
// costs little.
void AddOnce(std::vector<uint32_t>& ids, uint32_t id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

void AddShown(std::vector<uint32_t>& ids, const CQelProcessor& processor, int32_t sourceId)
{
    // Negative ids mark an empty window, watch cell or route, so nothing is added.
    if (sourceId < 0)
        return;
    const auto source = processor.GetSigSrc(uint32_t(sourceId));
    if (!source)
        return;
    const uint32_t id = source->GetId();
    AddOnce(ids, id);
    // Ids pack a board and a port in decimal: id 305 gives board 3, port 5.
    const uint32_t board = id / 100;
    const uint32_t port = id % 100;
    // A multi-view tile is shown cut from the composite of its six; a
    // grouped video input from its board's group picture.
    uint32_t carrier = kNoId;
    if (source->GetType() == kSrcMultiView && port < kMultiViewTiles)
        carrier = board * 100 + kMultiViewTiles + port / kTilesPerComposite;
    else if (source->GetType() == kSrcVideo5 && port < kGroupPort)
        carrier = board * 100 + kGroupPort;
    // The carrier is added only when the processor really has that source, so a board without a
    // composite or group picture adds nothing extra.
    if (carrier != kNoId && processor.GetSigSrc(carrier))
        AddOnce(ids, carrier);
}

} // namespace

std::vector<uint32_t> PlanInputs(const CQelPlan& plan, const CQelProcessor& processor)
{
    std::vector<uint32_t> ids;
    for (const auto& window : plan.GetWindows())
        AddShown(ids, processor, window->sigsrc);
    for (const auto& watch : plan.GetWatchWindows())
        for (const int32_t cell : watch->cells)
            AddShown(ids, processor, cell);
    // Routes count only on switch plans; another plan's leftover switch map is ignored.
    if (plan.GetType() == kPlanSwitch)
        for (const auto& [output, input] : plan.GetSwitchMap())
            AddShown(ids, processor, input);
    return ids;
}

bool SizeUnread(const CQelProcessor& processor, const CQelSigSrc& source)
{
    // Sources that no size request covers are never waited on, even when they have not been read.
    return !source.IsReadIn(processor.link().Session()) && !processor.requests().SizeSources(source).empty();
}

std::vector<uint32_t> UnreadInputs(const CQelPlan& plan, const CQelProcessor& processor)
{
    std::vector<uint32_t> unread;
    // Rebuilding the input list each time picks up windows or sources that changed since the last
    // look.
    for (const uint32_t id : PlanInputs(plan, processor)) {
        const auto source = processor.GetSigSrc(id);
        if (source && SizeUnread(processor, *source))
            unread.push_back(id);
    }
    return unread;
}

namespace {
// The inputs' tree names, in the order of `ids`; one without a name, or one
// the processor lacks, by its number.
std::vector<std::string> InputNames(const CQelProcessor& processor, const std::vector<uint32_t>& ids)
{
    std::vector<std::string> names;
    for (const uint32_t id : ids) {
        const auto source = processor.GetSigSrc(id);
        const std::string name = source ? source->GetName() : std::string();
        // The id in decimal stands in for a missing name, so the operator's list never has a blank
        // entry.
        names.push_back(name.empty() ? std::to_string(id) : name);
    }
    return names;
}
} // namespace

InputReadWait::InputReadWait(std::shared_ptr<const CQelPlan> plan, std::shared_ptr<CQelProcessor> processor)
    : plan_(std::move(plan)), processor_(std::move(processor)), start_(platform::Now())
{
    // Without a plan or processor the list stays empty; Check then reports TimedOut at once.
    if (plan_ && processor_)
        unread_ = UnreadInputs(*plan_, *processor_);
}

InputReadWait::State InputReadWait::Check()
{
    if (!plan_ || !processor_)
        return State::TimedOut;
    // Recomputed on every look, so UnreadNames shows what is still missing as of this call.
    unread_ = UnreadInputs(*plan_, *processor_);
    // Readiness is checked before the time limit, so inputs that all arrive on the last look still
    // count as Ready.
    if (unread_.empty())
        return State::Ready;
    if (platform::MillisSince(start_) >= kLimitMs)
        return State::TimedOut;
    const uint64_t session = processor_->link().Session();
    // Session 0 means the link is down. A query is also held back when the same session was asked
    // less than kAskAgainMs ago; a new session is asked at once.
    if (session == 0 || (asked_ && askedSession_ == session && platform::MillisSince(*asked_) < kAskAgainMs))
        return State::Waiting;
    asked_ = platform::Now();
    askedSession_ = session;
    // Several unread inputs can share one size source, such as the tiles of one composite; each
    // source is queried once per round.
    std::vector<uint32_t> queried;
    for (const uint32_t id : unread_) {
        const auto source = processor_->GetSigSrc(id);
        for (const uint32_t query : source ? processor_->requests().SizeSources(*source) : std::vector<uint32_t>{}) {
            if (std::find(queried.begin(), queried.end(), query) != queried.end())
                continue;
            queried.push_back(query);
            if (const auto asked = processor_->GetSigSrc(query))
                processor_->requests().QueryInputSize(*asked);
        }
    }
    return State::Waiting;
}

std::vector<std::string> InputReadWait::UnreadNames() const
{
    return processor_ ? InputNames(*processor_, unread_) : std::vector<std::string>{};
}

int InputReadWait::SecondsLeft() const
{
    const int64_t left = kLimitMs - platform::MillisSince(start_);
    // Adding 999 before dividing rounds up: 1 ms left gives 1, 1000 gives 1, 1001 gives 2.
    return left <= 0 ? 0 : int((left + 999) / 1000);
}
