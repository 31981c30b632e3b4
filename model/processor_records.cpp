/*
 * Keeps a processor's boards, signal sources, outputs and resolution table under the mutex of the
 * ProcessorLock it shares with its records, and posts change events for sources and the output
 * resolution. A record joins by adoption: it is bound to this lock and to a weak pointer to the
 * owner, and a record already bound to another lock is refused. Sources live in a main list, and
 * 4K sources also add quarter pictures to a second, split list. Loading builds all records with
 * MakeLoaded, without the mutex, and then CommitLocked swaps them in under it; SnapshotLocked
 * writes them back for saving. While discovery runs after a connect, the outputs saved before it
 * stand in for the live, emptied output list.
 */
#include "model/processor_records.h"

#include <algorithm>

#include "core/events.h"
#include "model/model_types.h"
#include "model/pending_events.h"
#include "model/processor_file.h"
#include "model/shared_lookup.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

// The fallback of GetResolutionById. The zero one, for GetResolutionByIdOrZero, still carries a
// rate of 60.
constexpr Resolution kDefaultResolution{1920, 1080, 60};
constexpr Resolution kZeroResolution{0, 0, 60};

// Removes only the first record with `id`, so a later duplicate stays; false when none matches.
template <class T>
bool EraseFirst(std::vector<std::shared_ptr<T>>& list, uint32_t id)
{
    const auto it = std::find_if(list.begin(), list.end(), [id](const auto& item) { return item->GetId() == id; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

ProcessorRecords::ProcessorRecords(CQelProcessor& owner, std::shared_ptr<ProcessorLock> lock)
    : owner_(owner), lock_(std::move(lock))
{
}

// A record with no lock is bound to this lock and owner. A bound record is left as it is and
// passes only when its lock is this one. For example, an output adopted by processor A and then
// added to processor B gives false there, and B does not list it.
template <class Record>
bool ProcessorRecords::AdoptRecord(Record& record)
{
    if (record.lock_)
        return record.lock_ == lock_; // never moves to another processor
    record.lock_ = lock_;
    record.owner_ = owner_.weak_from_this();
    return true;
}

// Duplicates are looked for only in the main list, whichever list receives the source. Sources are
// bound through their own Adopt rather than AdoptRecord, with the same refusal of another
// processor's lock.
bool ProcessorRecords::AddSigSrc(const std::shared_ptr<CQelSigSrc>& source, bool postEvent, bool toSplitList)
{
    if (!source || source->GetId() == kNoId)
        return false;
    // Declared before the guard, so it is destroyed after the guard and runs its end with the
    // mutex already released.
    PendingEvents events;
    Guard guard(lock_->mutex);
    if (FindSharedById(source->GetId(), sigSrcs_))
        return false;
    if (source->lock_ && source->lock_ != lock_)
        return false;
    if (!source->lock_)
        source->Adopt(lock_, owner_.weak_from_this());
    (toSplitList ? splitSrcs_ : sigSrcs_).push_back(source);
    if (postEvent)
        events.Add<CSigSrcAddedEvent>(static_cast<int32_t>(lock_->processorId), static_cast<int32_t>(source->GetId()));
    return true;
}

// The caller holds the mutex. A 4K source also takes its quarter entries out of the split list:
// source 8 drops split ids 8 to 11. Only the first entry per id goes. No event is added when the
// id is not in the main list.
void ProcessorRecords::RemoveSigSrcLocked(uint32_t id, PendingEvents& events)
{
    const auto source = FindSharedById(id, sigSrcs_);
    if (!source)
        return;
    if (source->type_ == CQelSigSrc::kType4K)
        for (int32_t q = 0; q < CQelSigSrc::kQuarterCount; ++q)
            EraseFirst(splitSrcs_, id + static_cast<uint32_t>(q));
    EraseFirst(sigSrcs_, id);
    events.Add<CSigSrcRemovedEvent>(static_cast<int32_t>(lock_->processorId), static_cast<int32_t>(id));
}

void ProcessorRecords::RemoveSigSrc(uint32_t id)
{
    PendingEvents events;
    Guard guard(lock_->mutex);
    RemoveSigSrcLocked(id, events);
}

std::shared_ptr<CQelSigSrc> ProcessorRecords::GetSigSrcAt(size_t index) const
{
    Guard guard(lock_->mutex);
    return SharedAtIndex(static_cast<std::ptrdiff_t>(index), sigSrcs_);
}

std::shared_ptr<CQelSigSrc> ProcessorRecords::GetSigSrc(uint32_t id) const
{
    Guard guard(lock_->mutex);
    return FindSharedById(id, sigSrcs_);
}

// The vector comes back by value: a snapshot of the list whose records stay shared with it.
std::vector<std::shared_ptr<CQelSigSrc>> ProcessorRecords::GetSigSrcs() const
{
    return ReadLocked(lock_, sigSrcs_);
}

size_t ProcessorRecords::GetSigSrcCount() const
{
    Guard guard(lock_->mutex);
    return sigSrcs_.size();
}

// The "ListB" lookups read the split list, where the 4K quarters live.
std::shared_ptr<CQelSigSrc> ProcessorRecords::GetListBItem(uint32_t id) const
{
    Guard guard(lock_->mutex);
    return FindSharedById(id, splitSrcs_);
}

std::shared_ptr<CQelSigSrc> ProcessorRecords::GetListBItemAt(size_t index) const
{
    Guard guard(lock_->mutex);
    return SharedAtIndex(static_cast<std::ptrdiff_t>(index), splitSrcs_);
}

std::vector<std::shared_ptr<CQelSigSrc>> ProcessorRecords::GetListBItems() const
{
    return ReadLocked(lock_, splitSrcs_);
}

// Nothing changes here; the event is only announced, and only for a source in the main list.
void ProcessorRecords::NotifySigSrcUpdate(uint32_t id)
{
    PendingEvents events;
    Guard guard(lock_->mutex);
    if (FindSharedById(id, sigSrcs_))
        events.Add<CSigSrcUpdateEvent>(static_cast<int32_t>(lock_->processorId), static_cast<int32_t>(id));
}

// The outputs stay sorted by id. Because the sort is stable, outputs with equal ids keep their
// insertion order.
bool ProcessorRecords::AddSigOut(const std::shared_ptr<CQelSigOut>& output)
{
    if (!output || output->GetId() == kNoId)
        return false;
    Guard guard(lock_->mutex);
    if (FindSharedById(output->GetId(), sigOuts_) || !AdoptRecord(*output))
        return false;
    sigOuts_.push_back(output);
    std::stable_sort(sigOuts_.begin(), sigOuts_.end(),
                     [](const auto& a, const auto& b) { return a->GetId() < b->GetId(); });
    // An edit made by hand replaces the pre-discovery copy, so a save then writes the live list.
    outputsBeforeDiscovery_.reset();
    return true;
}

void ProcessorRecords::RemoveSigOut(uint32_t id)
{
    Guard guard(lock_->mutex);
    EraseFirst(sigOuts_, id);
    outputsBeforeDiscovery_.reset();
}

void ProcessorRecords::ClearSigOuts()
{
    Guard guard(lock_->mutex);
    sigOuts_.clear();
    outputsBeforeDiscovery_.reset();
}

// Saves the outputs' values and then empties the live list for discovery to refill. Without the
// check, a connect that saves A and B followed by a second connect before discovery would save the
// now empty list and lose A and B.
void ProcessorRecords::ClearSigOutsForDiscovery()
{
    Guard guard(lock_->mutex);
    // A second connect before discovery keeps the first one's outputs.
    if (!outputsBeforeDiscovery_) {
        std::vector<CQelSigOut::Values> outputs;
        for (const auto& output : sigOuts_)
            outputs.push_back(output->ValuesLocked());
        outputsBeforeDiscovery_ = std::move(outputs);
    }
    sigOuts_.clear();
}

std::shared_ptr<CQelSigOut> ProcessorRecords::GetSigOutAt(size_t index) const
{
    Guard guard(lock_->mutex);
    return SharedAtIndex(static_cast<std::ptrdiff_t>(index), sigOuts_);
}

std::shared_ptr<CQelSigOut> ProcessorRecords::GetSigOut(uint32_t id) const
{
    Guard guard(lock_->mutex);
    return FindSharedById(id, sigOuts_);
}

std::vector<std::shared_ptr<CQelSigOut>> ProcessorRecords::GetSigOuts() const
{
    return ReadLocked(lock_, sigOuts_);
}

size_t ProcessorRecords::GetSigOutCount() const
{
    Guard guard(lock_->mutex);
    return sigOuts_.size();
}

bool ProcessorRecords::AddBoard(const std::shared_ptr<CQelBoard>& board)
{
    if (!board || board->GetId() == kNoId)
        return false;
    Guard guard(lock_->mutex);
    if (FindSharedById(board->GetId(), boards_) || !AdoptRecord(*board))
        return false;
    boards_.push_back(board);
    return true;
}

// The caller holds the mutex. Items are matched to the board by pointer identity through their
// weak board link. Sources go with events and their quarters. Outputs are only erased: no event,
// and the pre-discovery copy is kept.
void ProcessorRecords::RemoveBoardItemsLocked(const CQelBoard& board, PendingEvents& events)
{
    if (CQelBoard::IsInputType(board.type_)) {
        // Ids are gathered first because removing while iterating would shift the vector under the
        // loop.
        std::vector<uint32_t> ids;
        for (const auto& source : sigSrcs_)
            if (source->board_.lock().get() == &board)
                ids.push_back(source->GetId());
        for (uint32_t id : ids)
            RemoveSigSrcLocked(id, events);
    } else if (CQelBoard::IsOutputType(board.type_)) {
        std::vector<uint32_t> ids;
        for (const auto& output : sigOuts_)
            if (output->board_.lock().get() == &board)
                ids.push_back(output->GetId());
        for (uint32_t id : ids)
            EraseFirst(sigOuts_, id);
    }
}

void ProcessorRecords::RemoveBoardItems(uint32_t boardId)
{
    PendingEvents events;
    Guard guard(lock_->mutex);
    if (const auto board = FindSharedById(boardId, boards_))
        RemoveBoardItemsLocked(*board, events);
}

// The board's sources and outputs go first, while the board can still be found to match them.
void ProcessorRecords::RemoveBoard(uint32_t boardId)
{
    PendingEvents events;
    Guard guard(lock_->mutex);
    const auto board = FindSharedById(boardId, boards_);
    if (!board)
        return;
    RemoveBoardItemsLocked(*board, events);
    EraseFirst(boards_, boardId);
}

std::shared_ptr<CQelBoard> ProcessorRecords::GetBoardAt(size_t index) const
{
    Guard guard(lock_->mutex);
    return SharedAtIndex(static_cast<std::ptrdiff_t>(index), boards_);
}

std::shared_ptr<CQelBoard> ProcessorRecords::GetBoard(uint32_t id) const
{
    Guard guard(lock_->mutex);
    return FindSharedById(id, boards_);
}

std::vector<std::shared_ptr<CQelBoard>> ProcessorRecords::GetBoards() const
{
    return ReadLocked(lock_, boards_);
}

size_t ProcessorRecords::GetBoardCount() const
{
    Guard guard(lock_->mutex);
    return boards_.size();
}

// Input boards are found by their id as the slot, and output boards by id minus 100: output board
// 103 answers slot 3. The first match in list order wins.
std::shared_ptr<CQelBoard> ProcessorRecords::GetBoardBySlot(uint32_t slot) const
{
    Guard guard(lock_->mutex);
    for (const auto& board : boards_) {
        if (CQelBoard::IsInputType(board->type_) && board->GetId() == slot)
            return board;
        if (CQelBoard::IsOutputType(board->type_) && board->GetId() - 100 == slot)
            return board;
    }
    return nullptr;
}

Resolution ProcessorRecords::GetOutputResolution() const
{
    return ReadLocked(lock_, outputResolution_);
}

// Refused when IsPositive rejects the value. An unchanged value returns true with no event, and a
// change adds CProResolutionChangedEvent.
bool ProcessorRecords::SetOutputResolution(int32_t width, int32_t height, int32_t rate)
{
    const Resolution resolution{width, height, rate};
    if (!IsPositive(resolution))
        return false;
    PendingEvents events;
    Guard guard(lock_->mutex);
    if (resolution == outputResolution_)
        return true;
    events.Add<CProResolutionChangedEvent>(static_cast<int32_t>(lock_->processorId), width, height, rate);
    outputResolution_ = resolution;
    return true;
}

// No event and no comparison with the current value; this is for internal updates.
bool ProcessorRecords::SetOutputResolutionQuietly(const Resolution& resolution)
{
    if (!IsPositive(resolution))
        return false;
    WriteLocked(lock_, outputResolution_, resolution);
    return true;
}

uint32_t ProcessorRecords::GetOutputResolutionId() const
{
    return ReadLocked(lock_, outputResolutionId_);
}

void ProcessorRecords::SetOutputResolutionId(uint32_t id)
{
    WriteLocked(lock_, outputResolutionId_, id);
}

std::vector<ProcessorRecords::ResolutionEntry> ProcessorRecords::GetResolutionList() const
{
    return ReadLocked(lock_, resolutions_);
}

void ProcessorRecords::SetResolutionList(const std::vector<ResolutionEntry>& list)
{
    WriteLocked(lock_, resolutions_, list);
}

void ProcessorRecords::AddResolution(const ResolutionEntry& entry)
{
    Guard guard(lock_->mutex);
    resolutions_.push_back(entry);
}

// The first entry with the id wins; an unknown id gives 1920x1080 at 60.
Resolution ProcessorRecords::GetResolutionById(uint32_t id) const
{
    Guard guard(lock_->mutex);
    for (const auto& entry : resolutions_)
        if (entry.id == id)
            return entry.resolution;
    return kDefaultResolution;
}

Resolution ProcessorRecords::GetResolutionByIdOrZero(uint32_t id) const
{
    Guard guard(lock_->mutex);
    for (const auto& entry : resolutions_)
        if (entry.id == id)
            return entry.resolution;
    return kZeroResolution;
}

// Width, height and rate must all match; kNoId when no entry does.
uint32_t ProcessorRecords::FindResolutionId(const Resolution& resolution) const
{
    Guard guard(lock_->mutex);
    for (const auto& entry : resolutions_)
        if (entry.resolution == resolution)
            return entry.id;
    return kNoId;
}

bool ProcessorRecords::HasResolutionId(uint32_t id) const
{
    Guard guard(lock_->mutex);
    return std::any_of(resolutions_.begin(), resolutions_.end(), [id](const auto& entry) { return entry.id == id; });
}

// Only the first custom entry is removed.
void ProcessorRecords::RemoveCustomResolution()
{
    Guard guard(lock_->mutex);
    const auto it = std::find_if(resolutions_.begin(), resolutions_.end(),
                                 [](const auto& entry) { return entry.id == CQelProcessor::kCustomResolutionId; });
    if (it != resolutions_.end())
        resolutions_.erase(it);
}

int32_t ProcessorRecords::GetCustomizeResolutionSwitch() const
{
    return ReadLocked(lock_, customizeResolution_);
}

void ProcessorRecords::SetCustomizeResolutionSwitch(int32_t value)
{
    WriteLocked(lock_, customizeResolution_, value);
}

// The mutex is not held here: the records are new and reach the lists only through CommitLocked,
// though they are already adopted to this lock. Boards are built first so that sources and outputs
// can link by boardId; an unknown board id leaves the link empty.
ProcessorRecords::Loaded ProcessorRecords::MakeLoaded(const ProcessorFileData& d)
{
    Loaded r;
    for (const auto& values : d.boards) {
        auto board = std::make_shared<CQelBoard>(values);
        AdoptRecord(*board);
        r.boards.push_back(std::move(board));
    }
    auto boardOf = [&r](uint32_t id) -> std::shared_ptr<CQelBoard> {
        for (const auto& board : r.boards)
            if (board->GetId() == id)
                return board;
        return nullptr;
    };
    // This looks only at sources pushed so far. The 4K source itself is pushed after its quarters,
    // so its own id, the first quarter, is not skipped.
    auto isSource = [&r](uint32_t id) {
        return std::any_of(r.sources.begin(), r.sources.end(), [id](const auto& s) { return s->GetId() == id; });
    };

    for (const auto& values : d.sources) {
        auto source = std::make_shared<CQelSigSrc>(values);
        for (const auto& c : values.children)
            source->AddChild(c.id, c.type, c.name, c.resolution, c.routingId);
        source->board_ = boardOf(values.boardId);
        // A 3840x2160 at 60 source with id 20 gives quarters 20 to 23, each 1920x1080 at 60 with
        // edid 0.
        if (values.type == CQelSigSrc::kType4K) {
            // Four quarter pictures, each half as wide and high.
            for (int32_t q = 0; q < CQelSigSrc::kQuarterCount; ++q) {
                const uint32_t id = values.id + static_cast<uint32_t>(q);
                if (isSource(id))
                    continue;
                auto quarter = std::make_shared<CQelSigSrc>(id);
                quarter->type_ = values.type;
                quarter->board_ = source->board_;
                quarter->resolution_ =
                    Resolution{values.resolution.width / 2, values.resolution.height / 2, values.resolution.rate};
                quarter->edid_ = 0;
                quarter->Adopt(lock_, owner_.weak_from_this());
                r.splits.push_back(std::move(quarter));
            }
        }
        source->Adopt(lock_, owner_.weak_from_this());
        r.sources.push_back(std::move(source));
    }

    for (const auto& values : d.outputs) {
        auto output = std::make_shared<CQelSigOut>(values);
        output->board_ = boardOf(values.boardId);
        AdoptRecord(*output);
        r.outputs.push_back(std::move(output));
    }
    return r;
}

// The caller holds the mutex. Every list is replaced. The output resolution is looked up by the
// loaded id, and stays 1920x1080 at 60 when the table lacks it.
void ProcessorRecords::CommitLocked(const ProcessorFileData& d, Loaded records)
{
    boards_ = std::move(records.boards);
    sigSrcs_ = std::move(records.sources);
    splitSrcs_ = std::move(records.splits);
    resolutions_ = d.resolutions;
    customizeResolution_ = d.customizeResolution;
    outputResolutionId_ = d.outputResolutionId;
    outputResolution_ = Resolution{1920, 1080, 60};
    for (const auto& entry : resolutions_) {
        if (entry.id == outputResolutionId_) {
            outputResolution_ = entry.resolution;
            break;
        }
    }
    sigOuts_ = std::move(records.outputs);
    outputsBeforeDiscovery_.reset();
}

// Appends to `d`. The split list is not written, since loading rebuilds the quarters from the 4K
// sources. Outputs saved before discovery take precedence over the live list.
void ProcessorRecords::SnapshotLocked(ProcessorFileData& d) const
{
    for (const auto& board : boards_)
        d.boards.push_back(board->ValuesLocked());
    for (const auto& source : sigSrcs_)
        d.sources.push_back(source->ValuesLocked());
    d.outputResolutionId = outputResolutionId_;
    if (outputsBeforeDiscovery_)
        d.outputs = *outputsBeforeDiscovery_;
    else
        for (const auto& output : sigOuts_)
            d.outputs.push_back(output->ValuesLocked());
    d.resolutions = resolutions_;
    d.customizeResolution = customizeResolution_;
}

// The caller holds the mutex. Only the main list is searched; false when the id is missing or the
// name is unchanged, so callers can skip an update that changes nothing.
bool ProcessorRecords::RenameSigSrcLocked(uint32_t id, const std::string& name)
{
    const auto it = std::find_if(sigSrcs_.begin(), sigSrcs_.end(), [id](const auto& s) { return s->GetId() == id; });
    if (it == sigSrcs_.end() || (*it)->name_ == name)
        return false;
    (*it)->name_ = name;
    return true;
}

// The processor's names for its records.

bool CQelProcessor::AddSigSrc(const std::shared_ptr<CQelSigSrc>& source, bool postEvent, bool toSplitList)
{
    // These wrappers hand each call straight to the records, which take the lock themselves.
    return records_->AddSigSrc(source, postEvent, toSplitList);
}

void CQelProcessor::RemoveSigSrc(uint32_t id)
{
    records_->RemoveSigSrc(id);
}

std::shared_ptr<CQelSigSrc> CQelProcessor::GetSigSrc(uint32_t id) const
{
    return records_->GetSigSrc(id);
}

std::vector<std::shared_ptr<CQelSigSrc>> CQelProcessor::GetSigSrcs() const
{
    return records_->GetSigSrcs();
}

bool CQelProcessor::AddSigOut(const std::shared_ptr<CQelSigOut>& output)
{
    return records_->AddSigOut(output);
}

std::shared_ptr<CQelSigOut> CQelProcessor::GetSigOut(uint32_t id) const
{
    return records_->GetSigOut(id);
}

std::vector<std::shared_ptr<CQelSigOut>> CQelProcessor::GetSigOuts() const
{
    return records_->GetSigOuts();
}

size_t CQelProcessor::GetSigOutCount() const
{
    return records_->GetSigOutCount();
}

std::shared_ptr<CQelBoard> CQelProcessor::GetBoard(uint32_t id) const
{
    return records_->GetBoard(id);
}

Resolution CQelProcessor::GetOutputResolution() const
{
    return records_->GetOutputResolution();
}

bool CQelProcessor::SetOutputResolution(int32_t width, int32_t height, int32_t rate)
{
    return records_->SetOutputResolution(width, height, rate);
}
