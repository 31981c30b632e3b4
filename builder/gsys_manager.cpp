/*
 * Keeps, for each board of the selected processor's model, a map from G index to a G system made
 * by the factory the mode selects. It hands out rectangles from those systems as use-counted
 * GAllocation records that it owns. Build fills the maps, Allocate searches a board's systems in
 * index order, and Release returns the last share. Clear drops every record before deleting the
 * systems their rectangles point into. One lazily created instance serves the process.
 */
#include "builder/gsys_manager.h"

#include "context/context.h"
#include "model/model_table.h"
#include "model/processor.h"

#include <new>

namespace _8PART_NS {

namespace {

// A mode of 1 picks the slot factory; any other value, including the default 0, picks the segment
// factory.
constexpr int32_t kSlotMode = 1;

// Width, height and maximum segments, the same for every G system.
constexpr int32_t kGParameters[] = {1920, 2400, 5};

CGSystem* MakeSegmentSystem(const int32_t* p)
{
    return new CTwoWndPerSegGSystem(p[0], p[1], uint32_t(p[2]));
}

CGSystem* MakeSlotSystem(const int32_t* p)
{
    return new CTwoWndPerGTPGSystem(p[0], p[1]);
}

void DeleteSystem(CGSystem* g)
{
    delete g;
}

// Part 1 tries indices 0 and 1, part 2 tries 2, 3 and on, and part 0 or 3 tries every index.
bool PartTries(int32_t part, int32_t index)
{
    if (part == 1)
        return index == 0 || index == 1;
    if (part == 2)
        return index >= 2;
    return true;
}

} // namespace

C8PartGSysManager* C8PartGSysManager::instance_ = nullptr;

C8PartGSysManager& C8PartGSysManager::Instance()
{
    if (!instance_)
        instance_ = new C8PartGSysManager;
    return *instance_;
}

void C8PartGSysManager::Destroy()
{
    delete instance_;
    instance_ = nullptr;
}

C8PartGSysManager::~C8PartGSysManager()
{
    Clear();
}

void C8PartGSysManager::Build()
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    // The model's G systems on each of its parts' boards, boards ascending.
    const ModelRow& model = ModelRowOf(processor->GetKind());
    // The factory follows mode_ at the time of Build, so SetMode must come before Build to change
    // it.
    const Factory factory = mode_ == kSlotMode ? MakeSlotSystem : MakeSegmentSystem;
    for (int32_t board = model.partBoards.first; board <= model.partBoards.last; ++board) {
        for (int32_t index = 0; index < model.gSystemsPerPart; ++index) {
            CGSystem* g = factory(kGParameters);
            if (!g)
                continue;
            try {
                // try_emplace leaves a taken index as it is, so a second Build without Clear keeps
                // the old systems and deletes the new ones. The catch deletes a system the map
                // could not take.
                auto inserted = boards_[board].try_emplace(index, Element{g, DeleteSystem});
                if (!inserted.second)
                    DeleteSystem(g); // the index is taken already
            } catch (const std::bad_alloc&) {
                DeleteSystem(g);
            }
        }
    }
}

void C8PartGSysManager::Clear()
{
    // Allocations point into the G systems: they go first.
    allocations_.clear();
    for (auto& [board, systems] : boards_)
        for (auto& [index, element] : systems)
            element.deleter(element.system);
    boards_.clear();
}

GAllocation* C8PartGSysManager::Allocate(int32_t board, int32_t part, int32_t width, int32_t height)
{
    auto found = boards_.find(board);
    if (found == boards_.end())
        return nullptr;
    for (auto& [index, element] : found->second) {
        if (!PartTries(part, index))
            continue;
        // The first system in index order with room wins.
        const Rect* rect = element.system->Allocate(width, height);
        if (!rect)
            continue;
        auto record = std::make_unique<GAllocation>();
        record->board = board;
        record->index = index;
        record->rect = rect;
        record->system = element.system;
        record->useCount = 1;
        GAllocation* handle = record.get();
        // The map owns the record; its address is both the key and the handle given out.
        allocations_.emplace(handle, std::move(record));
        return handle;
    }
    return nullptr;
}

void C8PartGSysManager::Release(GAllocation* allocation)
{
    auto held = allocations_.find(allocation);
    if (held == allocations_.end())
        return;
    // The last share frees the rectangle and destroys the record, so the handle must not be used
    // after that.
    if (--allocation->useCount > 0)
        return;
    allocation->system->Free(allocation->rect);
    allocations_.erase(held);
}

size_t C8PartGSysManager::SystemCount() const
{
    size_t n = 0;
    for (const auto& [board, systems] : boards_)
        n += systems.size();
    return n;
}

CGSystem* C8PartGSysManager::System(int32_t board, int32_t index) const
{
    auto b = boards_.find(board);
    if (b == boards_.end())
        return nullptr;
    auto g = b->second.find(index);
    return g == b->second.end() ? nullptr : g->second.system;
}

} // namespace _8PART_NS
