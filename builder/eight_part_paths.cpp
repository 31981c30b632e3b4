/*
 * Routes plan operations on 8-part processors to the 8-part sender. Apply chooses by mode between
 * OSD windows, switch routes and layout. Store builds the command lines first, then hands them to
 * the processor's jobs with status polling off. The one-off overlay queries build a fresh sender
 * per call. KeptEightPartOverlays keeps one sender across queries, recollecting windows each time
 * and splitting again only the outputs whose visible windows changed.
 */
#include "builder/eight_part_paths.h"

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "builder/pro8part_sender.h"
#include "context/context.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "model/processor_jobs.h"
#include "model/processor_settings.h"
#include "plan/plan.h"
#include "plan/plan_builders.h"
#include "plan/window.h"

using _8PART_NS::CPro8PartSender;
using _8PART_NS::tagFPGAWindowFailRect;
using _8PART_NS::tagMonitorInvalidSegmentWindow;

namespace {

int32_t AlgorithmOf(const CQelProcessor& processor)
{
    return processor.settings().GetAppOptions().algorithmId;
}

bool IsEightPart(const CQelProcessor& processor)
{
    return ModelRowOf(processor.GetKind()).family == ModelFamily::kEightPart;
}

// What an output's shortage depends on of a window: the output's result
// is a function of those of the windows that meet it, whatever their order.
struct ShownWindow {
    Rect rect;
    int32_t layer = 0;
    // Orders by the four edges, then the layer, so sorted vectors can be compared with
    // set_symmetric_difference; windows with equal rect and layer compare equal.
    friend bool operator<(const ShownWindow& a, const ShownWindow& b)
    {
        return std::tie(a.rect.left, a.rect.top, a.rect.right, a.rect.bottom, a.layer) <
               std::tie(b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, b.layer);
    }
};

class KeptEightPartOverlays final : public IEightPartOverlays {
public:
    explicit KeptEightPartOverlays(const CQelPlan& plan)
    {
        const auto processor = SelectedProcessor();
        if (!processor || !IsEightPart(*processor))
            return;
        // The sender's constructor takes a non-const plan pointer, hence the cast.
        sender_ = std::make_unique<CPro8PartSender>(const_cast<CQelPlan*>(&plan), AlgorithmOf(*processor));
        sender_->CollectBoards();
        sender_->AddMonitors();
        std::vector<Rect> areas;
        for (const auto& monitor : sender_->GridMonitors())
            areas.push_back(CPro8PartSender::MonitorArea(*monitor));
        // Built in GridMonitors order, so the indices Meeting reports address dirty and bands_
        // directly.
        outputs_ = RectIndex(std::move(areas));
    }

    void Query(std::vector<std::shared_ptr<tagFPGAWindowFailRect>>& failures,
               std::vector<std::shared_ptr<tagMonitorInvalidSegmentWindow>>& bands) override
    {
        failures.clear();
        bands.clear();
        // No 8-part processor was selected at construction, so every query gives two empty lists.
        if (!sender_)
            return;
        sender_->RecollectWindows();
        UpdateBands();
        bands = bands_;
        // Placement takes resources in the windows' order, so any window's
        // move may change what every later one gets: it runs whole.
        sender_->PlaceCollected(failures);
    }

private:
    // Works out again only the outputs that a window met or meets that
    // appeared, went or changed since the last query.
    void UpdateBands()
    {
        std::vector<ShownWindow> shown;
        for (const auto& record : sender_->Windows())
            if (record->window && record->window->sigsrc != kLogoSigSrc)
                shown.push_back({record->rect, record->window->layer});
        std::sort(shown.begin(), shown.end());
        const auto& monitors = sender_->GridMonitors();
        // Every output is dirty on the first query (bands_ still empty) and clean on later ones
        // until a change marks it.
        std::vector<bool> dirty(monitors.size(), bands_.empty());
        if (!bands_.empty()) {
            std::vector<ShownWindow> changed;
            // A moved window appears twice, at its old and new rect, so a window dragged from
            // output 0 to output 1 marks both.
            std::set_symmetric_difference(shown.begin(), shown.end(), shown_.begin(), shown_.end(),
                                          std::back_inserter(changed));
            std::vector<size_t> met;
            for (const ShownWindow& window : changed) {
                outputs_.Meeting(window.rect, met);
                for (size_t i : met)
                    dirty[i] = true;
            }
        }
        bands_.resize(monitors.size());
        if (std::find(dirty.begin(), dirty.end(), true) != dirty.end()) {
            // The window index is built only when at least one output must be split.
            const RectIndex windows = sender_->WindowIndex();
            for (size_t i = 0; i < monitors.size(); ++i)
                if (dirty[i])
                    bands_[i] = sender_->SplitMonitor(*monitors[i], windows);
        }
        shown_ = std::move(shown);
    }

    std::unique_ptr<CPro8PartSender> sender_;
    RectIndex outputs_; // the grid monitors' areas
    std::vector<ShownWindow> shown_;
    std::vector<std::shared_ptr<tagMonitorInvalidSegmentWindow>> bands_;
};

} // namespace

bool Apply8PartPlan(CQelPlan& plan, CQelProcessor& processor, int32_t mode, IProgress* receiver)
{
    // Modes other than 0 and 1 return false before any sender is made.
    if (mode != 0 && mode != 1)
        return false;
    CPro8PartSender sender(AlgorithmOf(processor));
    sender.SetPlan(&plan);
    // Mode 1 sends OSD windows whatever the plan's type; only mode 0 looks at switch versus
    // layout.
    if (mode == 1)
        return sender.SendOsdWindows(receiver) == 0;
    if (plan.GetType() == kPlanSwitch)
        return sender.SendSwitch() == 0;
    return sender.SendLayout() == 0;
}

bool Save8PartPlan(CQelPlan& plan, CQelProcessor& processor, int32_t slot, IProgress* receiver)
{
    // Polling is paused before the lines are built and resumed after the request returns, whatever
    // its result.
    processor.settings().SetStatusPoll(false);
    std::vector<std::string> lines;
    {
        // Scoped so the sender is destroyed before the request runs; only its lines are kept.
        CPro8PartSender sender(&plan, AlgorithmOf(processor));
        sender.BuildCommands(lines);
    }
    const int result = processor.jobs().SwitchDisplayModeRequest(lines, slot, receiver);
    processor.settings().SetStatusPoll(true);
    return result == 0;
}

void Check8PartPlan(CQelPlan& plan, const CQelProcessor& processor)
{
    // The sender is made and dropped with no further call; the loop then marks each window ok.
    CPro8PartSender sender(&plan, AlgorithmOf(processor));
    for (const auto& w : plan.GetWindows())
        w->resourceOk = true;
}

std::vector<std::shared_ptr<_8PART_NS::tagFPGAWindowFailRect>> EightPartOverlay(const CQelPlan& plan)
{
    std::vector<std::shared_ptr<_8PART_NS::tagFPGAWindowFailRect>> out;
    const auto processor = SelectedProcessor();
    if (!processor || !IsEightPart(*processor))
        return out;
    CPro8PartSender sender(AlgorithmOf(*processor));
    // The query reads the plan; the sender only keeps it as a pointer.
    sender.CheckPlacement(const_cast<CQelPlan*>(&plan), out);
    return out;
}

std::vector<std::shared_ptr<_8PART_NS::tagMonitorInvalidSegmentWindow>> EightPartOverlay2(const CQelPlan& plan)
{
    std::vector<std::shared_ptr<_8PART_NS::tagMonitorInvalidSegmentWindow>> out;
    const auto processor = SelectedProcessor();
    if (!processor || !IsEightPart(*processor))
        return out;
    CPro8PartSender sender(const_cast<CQelPlan*>(&plan), AlgorithmOf(*processor));
    sender.CheckPlacementBySplit(out);
    return out;
}

std::unique_ptr<IEightPartOverlays> KeepEightPartOverlays(const CQelPlan& plan)
{
    // Always returns an object; when no 8-part processor is selected, its queries come back empty.
    return std::make_unique<KeptEightPartOverlays>(plan);
}
