/*
 * Keeps one output port's name, board and resolution under its processor's lock. The board is held
 * weakly, so an output never keeps its board alive. Before the output is added, lock_ is null and
 * the owner id reads as kNoId. Equals takes the two outputs' locks one after the other, never both
 * at once.
 */
#include "model/sig_out.h"

#include "model/board.h"
#include "model/model_types.h"

namespace {

template <class T>
bool SameObject(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b)
{
    // An owner-based comparison: true for two pointers to the same object even after it has
    // expired, and true for two empty pointers, so two outputs with no board compare equal on that
    // field.
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

CQelSigOut::CQelSigOut(uint32_t id) : id_(id) {}

CQelSigOut::CQelSigOut(const Values& values) : id_(values.id), name_(values.name), resolution_(values.resolution) {}

std::string CQelSigOut::GetName() const
{
    return ReadLocked(lock_, name_);
}

void CQelSigOut::SetName(const std::string& name)
{
    WriteLocked(lock_, name_, name);
}

std::shared_ptr<CQelBoard> CQelSigOut::GetBoard() const
{
    RecordGuard guard(lock_);
    return board_.lock();
}

uint32_t CQelSigOut::GetBoardId() const
{
    const auto board = GetBoard();
    // A board that has been destroyed, or was never set, gives kNoId.
    return board ? board->GetId() : kNoId;
}

void CQelSigOut::SetBoard(const std::shared_ptr<CQelBoard>& board)
{
    WriteLocked(lock_, board_, board);
}

Resolution CQelSigOut::GetResolution() const
{
    return ReadLocked(lock_, resolution_);
}

bool CQelSigOut::SetResolution(const Resolution& resolution)
{
    if (!IsPositive(resolution))
        return false;
    WriteLocked(lock_, resolution_, resolution);
    return true;
}

uint32_t CQelSigOut::GetOwnerId() const
{
    RecordGuard guard(lock_);
    // An output not yet added has no lock, so its owner id is kNoId.
    return lock_ ? lock_->processorId : kNoId;
}

std::shared_ptr<CQelProcessor> CQelSigOut::GetOwner() const
{
    return owner_.lock();
}

CQelSigOut::Values CQelSigOut::GetValues() const
{
    RecordGuard guard(lock_);
    return ValuesLocked();
}

CQelSigOut::Values CQelSigOut::ValuesLocked() const
{
    const auto board = board_.lock(); // a board's id never changes
    return Values{id_, name_, lock_ ? lock_->processorId : kNoId, board ? board->GetId() : kNoId, resolution_};
}

bool CQelSigOut::Equals(const CQelSigOut& other) const
{
    if (this == &other)
        return true;
    // One record at a time: both may share one processor's lock. Each
    // processor has its own lock, so equal locks mean the same owner.
    std::weak_ptr<CQelBoard> board;
    Values mine;
    {
        RecordGuard guard(lock_);
        mine.name = name_;
        mine.resolution = resolution_;
        board = board_;
    }
    std::weak_ptr<CQelBoard> otherBoard;
    Values theirs;
    {
        RecordGuard guard(other.lock_);
        theirs.name = other.name_;
        theirs.resolution = other.resolution_;
        otherBoard = other.board_;
    }
    // The ids are const and need no lock; the other fields come from the copies taken above, each
    // under its own record's lock.
    return id_ == other.id_ && mine.resolution == theirs.resolution && mine.name == theirs.name &&
           lock_ == other.lock_ && SameObject(board, otherBoard);
}
