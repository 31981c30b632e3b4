/*
 * Keeps one process-wide table of a processor's scalers and ports, each stored in a multimap under
 * board, kind and whether it is free. Init fills it from the selected processor's model and builds
 * a fixed lookup of port indexes. Reserve and ReserveFor move a free entry to the used key and
 * hand out a Reservation owned by records_. Unreserve moves the entry back once its use count
 * reaches zero. Handles unknown to records_ are ignored.
 */
#include "builder/resource_allocer.h"

#include "context/context.h"
#include "model/model_table.h"
#include "model/processor.h"

namespace _8PART_NS {

namespace {

using Entry = C8PartResourceAllocer::Entry;

constexpr int32_t kResourcesPerBoard = 4;

} // namespace

C8PartResourceAllocer* C8PartResourceAllocer::instance_ = nullptr;

// Created on first use. After Destroy, the next call makes a new, empty one.
C8PartResourceAllocer& C8PartResourceAllocer::Instance()
{
    if (!instance_)
        instance_ = new C8PartResourceAllocer;
    return *instance_;
}

void C8PartResourceAllocer::Destroy()
{
    delete instance_;
    instance_ = nullptr;
}

C8PartResourceAllocer::~C8PartResourceAllocer() = default;

void C8PartResourceAllocer::ClearTable()
{
    table_.clear();
    // A reservation of the old table must not free an entry of the new one.
    records_.clear();
}

void C8PartResourceAllocer::Init()
{
    // Eight combinations with d = 2a + b, so (1, 0, 3) maps to port index 2. try_emplace keeps
    // existing entries on a repeated Init.
    for (uint32_t a = 0; a <= 1; ++a)
        for (uint32_t b = 0; b <= 1; ++b)
            for (uint32_t c = 2; c <= 3; ++c)
                lookup_.try_emplace({a, b, c}, Lookup{a, b, c, int32_t(2 * a + b)});

    // Without a selected processor, only the lookup is filled.
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    // Four scalers on every input and output board, boards ascending, then
    // four backplane ports on every output board.
    const ModelRow& model = ModelRowOf(processor->GetKind());
    const auto add = [this](BoardRange boards, int32_t kind) {
        for (int32_t board = boards.first; board <= boards.last; ++board)
            for (int32_t index = 0; index < kResourcesPerBoard; ++index)
                Insert(Entry{1, board, kind, 1, index});
    };
    add(model.partBoards, kKindScaler);
    add(model.outputBoards, kKindScaler);
    add(model.outputBoards, kKindPort);
}

C8PartResourceAllocer::Key C8PartResourceAllocer::KeyOf(const Entry& e)
{
    return {uint32_t(e.board), e.kind, uint32_t(e.free)};
}

// The entry is erased and inserted again with free cleared, so it moves from the free key to the
// used one. The handle lives until Unreserve drops its last use, or until ClearTable.
Reservation* C8PartResourceAllocer::Take(Table::iterator it)
{
    Entry taken = it->second;
    table_.erase(it);
    taken.free = 0;
    Insert(taken);

    auto record = std::make_unique<Reservation>();
    record->useCount = 1;
    record->board = taken.board;
    record->kind = taken.kind;
    record->free = 0;
    record->index = taken.index;
    Reservation* handle = record.get();
    records_.emplace(handle, std::move(record));
    return handle;
}

Reservation* C8PartResourceAllocer::Reserve(int32_t board, int32_t kind)
{
    auto it = table_.find(Key{uint32_t(board), kind, 1});
    return it == table_.end() ? nullptr : Take(it);
}

Reservation* C8PartResourceAllocer::ReserveFor(uint32_t a, uint32_t b, uint32_t c)
{
    auto found = lookup_.find({a, b, c});
    if (found == lookup_.end())
        return nullptr;
    const int32_t index = found->second.d;
    // Here c names the board. Only a free port whose index equals d is taken; otherwise the result
    // is null.
    auto [it, end] = table_.equal_range(Key{c, kKindPort, 1});
    for (; it != end; ++it) {
        if (it->second.index == index)
            return Take(it);
    }
    return nullptr;
}

void C8PartResourceAllocer::Unreserve(Reservation* record)
{
    auto held = records_.find(record);
    if (held == records_.end())
        return;
    // While another user still holds it, the entry stays reserved.
    if (--record->useCount > 0)
        return;

    // Searched under the used key recorded at Take. Erasing the record afterwards destroys the
    // Reservation, so the caller's pointer must not be used again.
    auto [it, end] = table_.equal_range(Key{uint32_t(record->board), record->kind, uint32_t(record->free)});
    for (; it != end; ++it) {
        if (it->second.index == record->index) {
            Entry released = it->second;
            table_.erase(it);
            released.free = 1;
            released.count = 1;
            Insert(released);
            break;
        }
    }
    records_.erase(held);
}

std::vector<C8PartResourceAllocer::Entry> C8PartResourceAllocer::Entries() const
{
    std::vector<Entry> entries;
    entries.reserve(table_.size());
    for (const auto& [key, entry] : table_)
        entries.push_back(entry);
    return entries;
}

bool C8PartResourceAllocer::HasFree(int32_t board, int32_t n) const
{
    // Only free scalers on that board count.
    const int64_t free = int64_t(table_.count(Key{uint32_t(board), kKindScaler, 1}));
    return free >= n;
}

} // namespace _8PART_NS
