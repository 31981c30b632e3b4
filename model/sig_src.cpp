/*
 * Holds an input source and its child sources under the processor's shared lock. Setters that
 * change joining, resolution, read session or the selected child gather events in a PendingEvents
 * declared before the guard, so its lifetime ends after the lock is released. No event is added
 * while the source has no lock, that is, before Adopt. Selecting a child copies its resolution and
 * read session into the parent. ResetDefaults returns a source to the state it has before its
 * device reports.
 */
#include "model/sig_src.h"

#include <algorithm>

#include "core/events.h"
#include "model/board.h"
#include "model/model_types.h"
#include "model/pending_events.h"

namespace {

// The size a source takes on reset; for a Video4 source the 704x474 size replaces it.
constexpr Resolution kDefaultSourceResolution{1920, 1080, 60};
constexpr Resolution kVideo4Resolution{704, 474, 60};
// The children selected on reset: child 0 of a Video4 source and child 1 of a VGA/DVI one.
constexpr uint32_t kVideo4DefaultChild = 0;
constexpr uint32_t kVgaDviDefaultChild = 1;

} // namespace

CQelChildSigSrc::CQelChildSigSrc(const Values& values)
    : id_(values.id), type_(values.type), name_(values.name), routingId_(values.routingId),
      resolution_(values.resolution)
{
}

Resolution CQelChildSigSrc::GetResolution() const
{
    return ReadLocked(lock_, resolution_);
}

bool CQelChildSigSrc::SetResolution(const Resolution& resolution)
{
    // Only the rate is checked here, and width and height pass to SourceSize as given. The
    // parent's setter instead tests the whole resolution with IsPositive.
    if (resolution.rate < 1)
        return false;
    WriteLocked(lock_, resolution_, SourceSize(resolution));
    return true;
}

uint64_t CQelChildSigSrc::GetReadSession() const
{
    return ReadLocked(lock_, readSession_);
}

void CQelChildSigSrc::SetReadSession(uint64_t session)
{
    WriteLocked(lock_, readSession_, session);
}

CQelChildSigSrc::Values CQelChildSigSrc::GetValues() const
{
    return Values{id_, type_, name_, GetResolution(), routingId_};
}

CQelSigSrc::CQelSigSrc(uint32_t id) : id_(id) {}

CQelSigSrc::CQelSigSrc(const Values& values)
    : id_(values.id), type_(values.type), name_(values.name), joined_(values.joined), edid_(values.edid),
      startPoint_(values.startPoint), resolution_(values.resolution), mutualGroupId_(values.mutualGroupId),
      curChildId_(values.curChildId), adjust_(values.adjust)
{
}

CQelSigSrc::Adjust CQelSigSrc::DefaultAdjust(int32_t type)
{
    // Four adjust values: the first is 128 for Video4 sources and 0 for others, followed by 128,
    // 128 and 0.
    return Adjust{type == kTypeVideo4 ? 128 : 0, 128, 128, 0};
}

void CQelSigSrc::Adopt(const std::shared_ptr<ProcessorLock>& lock, const std::weak_ptr<CQelProcessor>& owner)
{
    // Called under `lock` while the source still belongs to the adding thread.
    lock_ = lock;
    owner_ = owner;
    // Children share the parent's lock, so one hold covers the source and all its children.
    for (auto& child : children_)
        child->lock_ = lock;
}

// kNoId while the source has no lock, that is, before it is added.
uint32_t CQelSigSrc::OwnerIdLocked() const
{
    return lock_ ? lock_->processorId : kNoId;
}

int32_t CQelSigSrc::GetType() const
{
    return ReadLocked(lock_, type_);
}

void CQelSigSrc::SetType(int32_t type)
{
    WriteLocked(lock_, type_, type);
}

std::string CQelSigSrc::GetName() const
{
    return ReadLocked(lock_, name_);
}

void CQelSigSrc::SetName(const std::string& name)
{
    WriteLocked(lock_, name_, name);
}

uint32_t CQelSigSrc::GetOwnerId() const
{
    RecordGuard guard(lock_);
    return OwnerIdLocked();
}

std::shared_ptr<CQelProcessor> CQelSigSrc::GetOwner() const
{
    return owner_.lock();
}

std::shared_ptr<CQelBoard> CQelSigSrc::GetBoard() const
{
    RecordGuard guard(lock_);
    return board_.lock();
}

uint32_t CQelSigSrc::GetBoardId() const
{
    // kNoId when the board is gone or was never set.
    const auto board = GetBoard();
    return board ? board->GetId() : kNoId;
}

void CQelSigSrc::SetBoard(const std::shared_ptr<CQelBoard>& board)
{
    WriteLocked(lock_, board_, board);
}

uint32_t CQelSigSrc::GetEdid() const
{
    return ReadLocked(lock_, edid_);
}

void CQelSigSrc::SetEdid(uint32_t edid)
{
    WriteLocked(lock_, edid_, edid);
}

Point CQelSigSrc::GetStartPoint() const
{
    return ReadLocked(lock_, startPoint_);
}

void CQelSigSrc::SetStartPoint(const Point& point)
{
    WriteLocked(lock_, startPoint_, point);
}

uint32_t CQelSigSrc::GetMutualGroupId() const
{
    return ReadLocked(lock_, mutualGroupId_);
}

void CQelSigSrc::SetMutualGroupId(uint32_t id)
{
    WriteLocked(lock_, mutualGroupId_, id);
}

CQelSigSrc::Adjust CQelSigSrc::GetAdjust() const
{
    return ReadLocked(lock_, adjust_);
}

void CQelSigSrc::SetAdjust(size_t index, int32_t value)
{
    // An out-of-range index changes nothing.
    if (index >= adjust_.size())
        return;
    RecordGuard guard(lock_);
    adjust_[index] = value;
}

CQelSigSrc::Values CQelSigSrc::GetValues() const
{
    RecordGuard guard(lock_);
    return ValuesLocked();
}

CQelSigSrc::Values CQelSigSrc::ValuesLocked() const
{
    Values values;
    values.id = id_;
    values.type = type_;
    values.name = name_;
    values.ownerId = OwnerIdLocked();
    // A board's id never changes, so reading it needs no lock of the board's.
    const auto board = board_.lock();
    values.boardId = board ? board->GetId() : kNoId;
    values.joined = joined_;
    values.edid = edid_;
    values.startPoint = startPoint_;
    values.resolution = resolution_;
    values.mutualGroupId = mutualGroupId_;
    values.curChildId = curChildId_;
    values.adjust = adjust_;
    values.children.reserve(children_.size());
    for (const auto& child : children_)
        values.children.push_back({child->id_, child->type_, child->name_, child->resolution_, child->routingId_});
    return values;
}

bool CQelSigSrc::IsJoined() const
{
    return ReadLocked(lock_, joined_);
}

void CQelSigSrc::SetJoinedLocked(bool joined, PendingEvents& events)
{
    // No event is added when the state is unchanged, so repeated reports of the same state stay
    // quiet.
    if (joined_ == joined)
        return;
    joined_ = joined;
    // A source not yet added is known to nobody, so there is nobody to tell.
    if (lock_)
        events.Add<CSigSrcJoinChangedEvent>(static_cast<int32_t>(OwnerIdLocked()), static_cast<int32_t>(id_),
                                            uint8_t(joined ? 1 : 0));
}

void CQelSigSrc::SetJoined(bool joined)
{
    PendingEvents events;
    RecordGuard guard(lock_);
    SetJoinedLocked(joined, events);
}

Resolution CQelSigSrc::GetResolution() const
{
    return ReadLocked(lock_, resolution_);
}

void CQelSigSrc::SetResolution(int32_t width, int32_t height, int32_t rate)
{
    const Resolution resolution{width, height, rate};
    PendingEvents events;
    RecordGuard guard(lock_);
    // A non-positive size marks the source unjoined, and the last resolution stays. Example: 0x0
    // at 60 sets joined to false and leaves 1920x1080 stored.
    if (!IsPositive(resolution)) {
        SetJoinedLocked(false, events);
        return;
    }
    // Any positive size marks the source joined, even one equal to the stored size; only a
    // different size adds the resolution event.
    SetJoinedLocked(true, events);
    if (resolution == resolution_)
        return;
    if (lock_)
        events.Add<CSigSrcResolutionChangedEvent>(static_cast<int32_t>(OwnerIdLocked()), static_cast<int32_t>(id_),
                                                  width, height, rate);
    resolution_ = resolution;
}

uint64_t CQelSigSrc::GetReadSession() const
{
    return ReadLocked(lock_, readSession_);
}

void CQelSigSrc::SetReadSession(uint64_t session)
{
    PendingEvents events;
    RecordGuard guard(lock_);
    // An unchanged session adds no update event.
    if (readSession_ == session)
        return;
    readSession_ = session;
    if (lock_)
        events.Add<CSigSrcUpdateEvent>(static_cast<int32_t>(OwnerIdLocked()), static_cast<int32_t>(id_));
}

bool CQelSigSrc::AddChild(uint32_t id, int32_t type, const std::string& name, const Resolution& resolution,
                          uint32_t routingId)
{
    // The child is built before the lock is taken. weak_from_this needs the source to be owned by
    // a shared_ptr; otherwise parent_ stays empty.
    auto child = std::make_shared<CQelChildSigSrc>(CQelChildSigSrc::Values{id, type, name, resolution, routingId});
    child->parent_ = weak_from_this();
    RecordGuard guard(lock_);
    // A duplicate id refuses the new child and leaves the list unchanged.
    for (const auto& existing : children_)
        if (existing->id_ == id)
            return false;
    // This lock is null before Adopt, and Adopt then gives every child the processor's lock.
    child->lock_ = lock_;
    children_.push_back(std::move(child));
    return true;
}

size_t CQelSigSrc::GetChildCount() const
{
    RecordGuard guard(lock_);
    return children_.size();
}

std::shared_ptr<CQelChildSigSrc> CQelSigSrc::GetChildAt(size_t index) const
{
    RecordGuard guard(lock_);
    // An index past the end gives null.
    return index < children_.size() ? children_[index] : nullptr;
}

std::shared_ptr<CQelChildSigSrc> CQelSigSrc::GetChild(uint32_t id) const
{
    RecordGuard guard(lock_);
    for (const auto& child : children_)
        if (child->id_ == id)
            return child;
    return nullptr;
}

std::vector<std::shared_ptr<CQelChildSigSrc>> CQelSigSrc::GetChildren() const
{
    // Copies the list of pointers; the children themselves are shared, not copied.
    return ReadLocked(lock_, children_);
}

uint32_t CQelSigSrc::GetCurChildId() const
{
    return ReadLocked(lock_, curChildId_);
}

bool CQelSigSrc::SelectChildLocked(uint32_t childId, PendingEvents& events)
{
    const auto it =
        std::find_if(children_.begin(), children_.end(), [childId](const auto& c) { return c->id_ == childId; });
    // An unknown child id leaves everything as it was.
    if (it == children_.end())
        return false;
    // The parent takes the child's size and session; e.g. selecting a child stored at 720x576 sets
    // the parent to 720x576. The event is added even when that child was already selected.
    resolution_ = (*it)->resolution_;
    readSession_ = (*it)->readSession_;
    curChildId_ = childId;
    if (lock_)
        events.Add<CSigSrcChildChangedEvent>(static_cast<int32_t>(OwnerIdLocked()), static_cast<int32_t>(id_),
                                             static_cast<int32_t>(childId));
    return true;
}

bool CQelSigSrc::SelectChild(uint32_t childId)
{
    PendingEvents events;
    RecordGuard guard(lock_);
    return SelectChildLocked(childId, events);
}

void CQelSigSrc::ResetAdjust()
{
    RecordGuard guard(lock_);
    // Uses the current type, so a source whose type has changed gets the defaults of its new type.
    adjust_ = DefaultAdjust(type_);
}

void CQelSigSrc::ResetDefaults()
{
    PendingEvents events;
    RecordGuard guard(lock_);
    // The default size is set first, so it stays in place when the child to select does not exist.
    resolution_ = kDefaultSourceResolution;
    // A reset device reports its sizes anew.
    for (auto& child : children_)
        child->readSession_ = 0;
    // For Video4, the 704x474 size stands only when child 0 is absent; otherwise selecting child 0
    // overwrites it with that child's size. A VGA/DVI source likewise takes child 1's size when
    // that child exists. The children's sessions were zeroed above, so the session copied in is 0.
    if (type_ == kTypeVideo4) {
        resolution_ = kVideo4Resolution;
        SelectChildLocked(kVideo4DefaultChild, events);
    } else if (type_ == kTypeVgaDvi) {
        SelectChildLocked(kVgaDviDefaultChild, events);
    }
    // Set after the selection, so the parent's session is 0 whether or not a child was selected.
    readSession_ = 0;
    edid_ = 0;
    // No resolution or join event is added by the reset; only a child selection adds one.
    adjust_ = DefaultAdjust(type_);
}
