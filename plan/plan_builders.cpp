// The plan's operations that run a builder, forwarded to the builders that
// start-up installed.
#include "plan/plan_builders.h"

#include <utility>

#include "plan/plan.h"

namespace {

// The one installed builder set. Plans reach it only through the raw pointer from GetPlanBuilders,
// which stays valid while it remains installed.
std::shared_ptr<IPlanBuilders> g_builders;

// The default kept overlay. It keeps nothing between queries, so each Query equals a fresh
// computation whatever changed.
class FullEightPartOverlays final : public IEightPartOverlays {
public:
    explicit FullEightPartOverlays(const CQelPlan& plan) : plan_(plan) {}
    void Query(std::vector<std::shared_ptr<_8PART_NS::tagFPGAWindowFailRect>>& failures,
               std::vector<std::shared_ptr<_8PART_NS::tagMonitorInvalidSegmentWindow>>& bands) override
    {
        failures = plan_.GetEightPartOverlay();
        bands = plan_.GetEightPartOverlay2();
    }

private:
    // Held by reference, so the plan must outlive this object.
    const CQelPlan& plan_;
};

} // namespace

std::unique_ptr<IEightPartOverlays> IPlanBuilders::KeepEightPartOverlays(const CQelPlan& plan) const
{
    return std::make_unique<FullEightPartOverlays>(plan);
}

void SetPlanBuilders(std::shared_ptr<IPlanBuilders> builders)
{
    // Replacing the set releases the previous one once no other shared owner holds it; a raw
    // pointer taken earlier may then dangle.
    g_builders = std::move(builders);
}

IPlanBuilders* GetPlanBuilders()
{
    return g_builders.get();
}

bool CQelPlan::Apply(int32_t mode, IProgress* receiver)
{
    IPlanBuilders* builders = GetPlanBuilders();
    // Without builders, applying fails instead of sending anything.
    return builders && builders->Apply(*this, mode, receiver);
}

void CQelPlan::PlaceWindows()
{
    // Cleared before the builders run, so only windows the builders mark again count as realised.
    // With no builders, every window ends up unrealised.
    for (const auto& w : windows_)
        w->resourceOk = false;
    if (IPlanBuilders* builders = GetPlanBuilders())
        builders->PlaceWindows(*this);
}

bool CQelPlan::SaveToProcessor(int32_t slot, IProgress* receiver)
{
    IPlanBuilders* builders = GetPlanBuilders();
    return builders && builders->SaveToProcessor(*this, slot, receiver);
}

std::vector<std::shared_ptr<_8PART_NS::tagFPGAWindowFailRect>> CQelPlan::GetEightPartOverlay() const
{
    const IPlanBuilders* builders = GetPlanBuilders();
    // With no builders, both overlays come back empty, as for a processor that shows nothing to
    // mark.
    return builders ? builders->EightPartOverlay(*this)
                    : std::vector<std::shared_ptr<_8PART_NS::tagFPGAWindowFailRect>>{};
}

std::vector<std::shared_ptr<_8PART_NS::tagMonitorInvalidSegmentWindow>> CQelPlan::GetEightPartOverlay2() const
{
    const IPlanBuilders* builders = GetPlanBuilders();
    return builders ? builders->EightPartOverlay2(*this)
                    : std::vector<std::shared_ptr<_8PART_NS::tagMonitorInvalidSegmentWindow>>{};
}
