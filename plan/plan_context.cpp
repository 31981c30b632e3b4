/*
 * Turns the context's selection into what a plan needs: processor and source ids, the selected
 * processor's wall as an immutable WallPlacement, and a source's resolution. A WallPlacement
 * copies the wall's cell-to-output map and indexes each output's first cell for fast lookup.
 * SelectedWallPlacement hands out one cached snapshot while the processor, its wall revision, kind
 * and output resolution stay the same. It builds a new snapshot otherwise.
 */
#include "plan/plan_context.h"

#include <mutex>
#include <utility>

#include "context/context.h"
#include "model/processor.h"
#include "model/processor_manager.h"
#include "model/sig_src.h"

namespace {

std::shared_ptr<CQelProcessor> FindProcessor(int32_t id)
{
    // -1 means nothing is selected; it is never looked up as an unsigned id.
    if (id == -1)
        return nullptr;
    return CQelContext::GetProMan()->FindById(static_cast<uint32_t>(id));
}

} // namespace

WallPlacement::WallPlacement(int32_t processorId, int32_t kind, const ResolutionTriple& output, CellMap cells)
    : processorId(processorId), kind(kind), output(output), cells_(std::move(cells))
{
    firstCells_.reserve(cells_.size());
    // The map runs in (row, col) order, so the first cell kept is the first.
    for (const auto& [cell, id] : cells_)
        firstCells_.try_emplace(id, cell);
}

int32_t WallPlacement::OutputAt(int32_t row, int32_t col) const
{
    auto it = cells_.find({row, col});
    return it == cells_.end() ? -1 : it->second;
}

bool WallPlacement::FindOutput(int32_t outputId, int32_t& row, int32_t& col) const
{
    const auto it = firstCells_.find(outputId);
    if (it == firstCells_.end())
        return false;
    row = it->second.first;
    col = it->second.second;
    return true;
}

std::shared_ptr<const WallPlacement> SelectedWallPlacement()
{
    const auto processor = FindProcessor(SelectedProcessorId());
    if (!processor)
        return nullptr;
    // Placements ask for every window and every output: copying the wall
    // each time made a query of a large wall slow. The revision is read
    // first, so a wall changed meanwhile is copied again next time.
    struct Kept {
        std::weak_ptr<CQelProcessor> processor;
        uint64_t wallRevision = 0;
        std::shared_ptr<const WallPlacement> placement;
    };
    // Function statics hold one cache entry for the whole program; the mutex guards it against
    // callers on other threads.
    static std::mutex mutex;
    static Kept kept;
    const uint64_t revision = processor->GetWallRevision();
    const auto id = static_cast<int32_t>(processor->GetId());
    const int32_t kind = processor->GetKind();
    const ResolutionTriple output = processor->GetOutputResolution();
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto& p = kept.placement;
        // The weak_ptr check rejects a processor that was replaced by a new object, even one
        // reporting the same id and wall revision.
        if (p && kept.processor.lock() == processor && kept.wallRevision == revision && p->processorId == id &&
            p->kind == kind && p->output == output)
            return p;
    }
    // The wall is copied outside the lock. Two callers that miss together each build a snapshot,
    // and the later one is kept.
    auto placement = std::make_shared<const WallPlacement>(id, kind, output, processor->GetWall().cells);
    std::lock_guard<std::mutex> lock(mutex);
    kept = Kept{processor, revision, placement};
    return placement;
}

PlanSelection CurrentPlanSelection()
{
    // Ids and placement are read one after another, so a selection change between the reads can
    // mix two selections.
    return PlanSelection{SelectedProcessorId(), SelectedSigSrcId(), SelectedWallPlacement()};
}

int32_t SelectedProcessorId()
{
    return CQelContext::GetSelProcessorId();
}

int32_t SelectedSigSrcId()
{
    return CQelContext::GetSelSigSrcId();
}

std::optional<ResolutionTriple> SigSrcResolution(int32_t processorId, int32_t sigsrcId)
{
    const auto processor = FindProcessor(processorId);
    // Either id being -1, or either object missing, gives no resolution instead of a zero size.
    if (!processor || sigsrcId == -1)
        return std::nullopt;
    const auto source = processor->GetSigSrc(static_cast<uint32_t>(sigsrcId));
    if (!source)
        return std::nullopt;
    return source->GetResolution();
}
