#include "model/pro_delay_sender.h"

#include "core/debug_logs.h"
#include "core/language_tr.h"
#include "core/program_log.h"
#include "corlane/fstr.h"
#include "model/link_setup.h"
#include "model/model_log.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstring>
#include <sys/prctl.h>

using qz::vok::fstr_format;

namespace {
constexpr auto kPauseSpin = std::chrono::microseconds(300);
const char kBatchCut[] = "与处理器的连接中断，方案“%1”未能完整发送至处理器：%3 行中有 %2 行未发送，请重试!";
} // namespace

CQelProDelaySender::CQelProDelaySender() = default;

CQelProDelaySender::~CQelProDelaySender()
{
    Stop();
}

void CQelProDelaySender::Start()
{
    if (thread_.joinable())
        return;
    queue_.Init();
    thread_ = std::thread([this] { Run(); });
}

void CQelProDelaySender::Stop()
{
    {
        std::lock_guard guard(lock_);
        if (stopRequested_)
            return;
        stopRequested_ = true;
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
    uint32_t dropped = 0;
    uint32_t length = 0;
    int32_t type = 0;
    CQelCmdQueue::Mark mark;
    for (; queue_.Pop(popBuffer_, length, type, &mark) == 0; ++dropped)
        NoteUnsent(mark, CommandLines(std::string_view(popBuffer_, length)));
    if (dropped)
        LogModelWarning(fstr_format("paced sender stopped: %u queued commands dropped", dropped));
}

std::vector<std::shared_ptr<CmdBatch>> CQelProDelaySender::Finish(const std::function<bool(const BatchedLook&)>& wait)
{
    {
        std::lock_guard guard(cutLock_);
        finishing_ = true;
    }
    bool running = false;
    {
        std::lock_guard guard(lock_);
        running = thread_.joinable() && !stopRequested_;
    }
    for (BatchedLook look; running && (look = Look()).lines > 0 && wait(look);) {
    }
    // The command in hand, the last of a batch too, is sent before the thread ends.
    Stop();
    std::lock_guard guard(cutLock_);
    std::vector<std::shared_ptr<CmdBatch>> cut;
    for (auto& batch : cut_)
        if (!batch->told.exchange(true))
            cut.push_back(std::move(batch));
    cut_.clear();
    return cut;
}

CQelProDelaySender::BatchedLook CQelProDelaySender::Look() const
{
    // Under the hand's lock, which the drain holds from its pop to taking
    // the command in hand: a command is seen in the queue or in hand.
    std::lock_guard guard(handLock_);
    BatchedLook look = queue_.LookThroughLastBatch();
    if (inHand_.lines > 0) {
        look.lines += inHand_.lines;
        look.first = inHand_.first;
    }
    return look;
}

bool CQelProDelaySender::PopToHand(uint32_t& length, uint32_t& lines, int32_t& type, CQelCmdQueue::Mark& mark)
{
    std::lock_guard guard(handLock_);
    if (queue_.Pop(popBuffer_, length, type, &mark) != 0)
        return false;
    lines = CommandLines(std::string_view(popBuffer_, length));
    inHand_ = {mark.batch ? lines : 0, mark.batch};
    return true;
}

void CQelProDelaySender::EmptyHand()
{
    std::lock_guard guard(handLock_);
    inHand_ = {};
}

bool CQelProDelaySender::Enqueue(std::string_view text, int32_t type, CQelCmdQueue::Mark mark)
{
    if (text.empty())
        return true;
    if (text.size() > CQelCmdQueue::kSlotSize) {
        LogModelError(fstr_format("command of %zu bytes not queued: a command holds at most %u", text.size(),
                                  CQelCmdQueue::kSlotSize));
        return false;
    }
    {
        // Held across the push so an observer sees pushes in queue order.
        std::lock_guard observing(observerLock_);
        if (!queue_.Push(text.data(), static_cast<uint32_t>(text.size()), type, mark)) {
            LogModelWarning("command queue full: command dropped");
            return false;
        }
        if (mark.batch)
            mark.batch->queued += CommandLines(text);
        if (observer_)
            observer_(text, type);
    }
    // Passing through the sender's lock orders this push before the
    // thread's next look at the queue, so the wake-up cannot be lost.
    {
        std::lock_guard guard(lock_);
    }
    wake_.notify_one();
    return true;
}

void CQelProDelaySender::SetPushObserver(PushObserver observer)
{
    std::lock_guard observing(observerLock_);
    observer_ = std::move(observer);
}

void CQelProDelaySender::Run()
{
    // The pauses set the link's pace: wake from them without the kernel's
    // default 50 us of timer slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::unique_lock guard(lock_);
    // The start wait gives way to a stop, so a processor made and dropped
    // at once does not hold its destructor up.
    if (platform::WaitFor(wake_, guard, std::chrono::milliseconds(kStartDelayMs), [this] { return stopRequested_; }))
        return;
    for (;;) {
        wake_.wait(guard, [this] { return stopRequested_ || queue_.Count() > 0; });
        if (stopRequested_)
            return;
        // Enqueuers never wait for a drain: the lock is free while it runs.
        guard.unlock();
        Drain();
        guard.lock();
    }
}

void CQelProDelaySender::Drain()
{
    uint32_t length = 0;
    uint32_t lines = 0;
    int32_t type = 0;
    CQelCmdQueue::Mark mark;
    while (!stopping_ && PopToHand(length, lines, type, mark)) {
        written_.reset();
        // What was queued for a link that dropped is not written to the
        // next one (half a plan there would pass for the whole), and one
        // that the drop kept from its link is as lost.
        bool dropped = Dropped(mark);
        if (!dropped) {
            // A dead session's commands all come before this one: its cuts
            // are whole, and named before anything goes to the next.
            TellDropped();
            dropped = !Send(popBuffer_, length, type, mark.session) && Dropped(mark);
        }
        EmptyHand();
        if (dropped) {
            OnDropped(mark, lines);
            continue;
        }
        if (type != CQelCmdQueue::kEchoed && !stopping_)
            Pause(pauseMs_.load(), written_.value_or(platform::Now()));
    }
    TellDropped();
}

bool CQelProDelaySender::Dropped(const CQelCmdQueue::Mark& mark) const
{
    return mark.session != 0 && owner_ && owner_->link().Session() != mark.session;
}

void CQelProDelaySender::OnDropped(const CQelCmdQueue::Mark& mark, uint32_t lines)
{
    NoteUnsent(mark, lines);
    if (droppedLogged_ != mark.session) {
        droppedLogged_ = mark.session;
        LogModelWarning("link dropped: the commands queued for it are dropped");
    }
    if (mark.batch && std::find(dropCut_.begin(), dropCut_.end(), mark.batch) == dropCut_.end())
        dropCut_.push_back(mark.batch);
}

void CQelProDelaySender::TellDropped()
{
    if (dropCut_.empty())
        return;
    const uint32_t processor = owner_ ? owner_->GetId() : 0;
    for (const auto& batch : dropCut_) {
        if (batch->told.exchange(true))
            continue;
        const uint32_t unsent = batch->unsent.load();
        const uint32_t queued = batch->queued.load();
        const std::string text = fstr_format("plan \"%s\": %u of its %u lines were not sent to processor %u (the link "
                                             "dropped)",
                                             batch->name.c_str(), unsent, queued, processor);
        PrintNotice(text);
        LogModelError(text);
        ShowLinkMessage(processor,
                        Tr(kBatchCut).arg(QString::fromStdString(batch->name)).arg(unsent).arg(queued).toStdString());
    }
    dropCut_.clear();
}

void CQelProDelaySender::NoteUnsent(const CQelCmdQueue::Mark& mark, uint32_t lines)
{
    if (!mark.batch)
        return;
    mark.batch->unsent += lines;
    std::lock_guard guard(cutLock_);
    if (finishing_ && std::find(cut_.begin(), cut_.end(), mark.batch) == cut_.end())
        cut_.push_back(mark.batch);
}

void CQelProDelaySender::Pause(unsigned ms, platform::TimePoint from)
{
    // A pause never ends later than its length from now, whatever `from`
    // says. The wait gives way to a stop like the start wait. A wake-up
    // comes the system's latency late, so the wait ends a little before
    // the pause does and spins on the clock through the rest, never
    // yielding: on a busy core a yield can give the core away for a whole
    // time slice, while a thread that has just woken keeps it this long.
    // A stepped clock wakes nobody late, and moves only to where a sleeper
    // waits: there the wait runs to the end and nothing spins.
    platform::Clock& clock = platform::GetClock();
    const platform::TimePoint end = std::min(from, clock.Now()) + std::chrono::milliseconds(ms);
    const bool stepped = dynamic_cast<platform::SteppedClock*>(&clock) != nullptr;
    {
        std::unique_lock guard(lock_);
        if (clock.WaitUntil(wake_, guard, stepped ? end : end - kPauseSpin, [this] { return stopRequested_; }))
            return;
    }
    while (!stopping_ && platform::Now() < end) {
    }
}

bool CQelProDelaySender::Send(const char* data, uint32_t length, int32_t type, uint64_t session)
{
    std::memcpy(sendBuffer_, data, length);
    sendBuffer_[length] = '\0';
    // The command ends at its first NUL, as the device would read it.
    const std::string_view text(sendBuffer_, std::strlen(sendBuffer_));
    if (!owner_)
        return false;
    if (type != CQelCmdQueue::kEchoed) {
        written_ = owner_->link().ChannelSendWritten(text, session);
        return written_.has_value();
    }
    if (!owner_->link().SendCommand(text, session)) {
        WriteSenderErrorLog("***");
        WriteSenderErrorLog(std::string(text));
        return false;
    }
    // The sender log lists what reached the device, not what was queued.
    WriteSenderLog(std::string(text));
    return true;
}
