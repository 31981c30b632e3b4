// The processor's send paths: queued through its paced sender, or sent at
// once on the calling thread with or without the wait for the echo.
#include "model/processor_link.h"

#include <algorithm>

#include "comm/net_manager.h"
#include "comm/reply_line.h"
#include "model/net_type.h"
#include "model/processor_settings.h"
#include "model/reply_waiter.h"

namespace {
// Longer than any link takes to write a line unless it is stuck.
constexpr auto kWriteLimit = std::chrono::seconds(1);

thread_local std::shared_ptr<CmdBatch> t_batch;
} // namespace

ProcessorLink::Batch::Batch(const std::string& name) : outer_(!t_batch)
{
    if (outer_)
        t_batch = std::make_shared<CmdBatch>(name);
}

ProcessorLink::Batch::~Batch()
{
    if (outer_)
        t_batch.reset();
}

ProcessorLink::ProcessorLink(CQelProcessor& owner)
    : owner_(owner), replyWaiter_(std::make_unique<CQelReplyWaiter>()), sender_(std::make_unique<CQelProDelaySender>())
{
    sender_->SetOwner(&owner_);
}

ProcessorLink::~ProcessorLink() = default;

void ProcessorLink::StartSender()
{
    sender_->Start();
}

bool ProcessorLink::QueueCommand(std::string_view text)
{
    return sender_->Enqueue(text, CQelCmdQueue::kPaced, QueueMark());
}

bool ProcessorLink::QueueEchoedCommand(std::string_view text)
{
    return sender_->Enqueue(text, CQelCmdQueue::kEchoed, QueueMark());
}

CQelCmdQueue::Mark ProcessorLink::QueueMark() const
{
    if (!t_batch)
        return {Session(), nullptr};
    // A batch's lines belong to the session its first line was queued in: a
    // drop while the rest is still being queued cuts the rest too, instead of
    // leaving it bound to no session for the next link, where half a plan
    // would pass for the whole.
    if (t_batch->link != this) {
        t_batch->link = this;
        t_batch->session = Session();
    }
    return {t_batch->session, t_batch};
}

uint32_t ProcessorLink::GetQueuedCommandCount() const
{
    return sender_->GetQueuedCount();
}

void ProcessorLink::SetPushObserver(CQelProcessor::PushObserver observer)
{
    sender_->SetPushObserver(std::move(observer));
}

void ProcessorLink::RemoveEchoedCommands()
{
    sender_->RemoveEchoed();
}

void ProcessorLink::SetSenderPause(unsigned ms)
{
    sender_->SetPause(ms);
}

unsigned ProcessorLink::GetSenderPause() const
{
    return sender_->GetPause();
}

void ProcessorLink::StopSender()
{
    sender_->Stop();
}

ProcessorLink::Finished ProcessorLink::FinishBatches(const FinishWait& wait)
{
    Finished finished;
    LinkStall stall(*this);
    finished.cut = sender_->Finish([&](const CQelCmdQueue::BatchedLook& look) {
        if (stall.Stalled()) {
            finished.end = FinishEnd::Stalled;
            return false;
        }
        if (!wait({look.first ? look.first->name : std::string(), look.lines, false})) {
            finished.end = FinishEnd::Interrupted;
            return false;
        }
        return true;
    });
    return finished;
}

LinkStall::LinkStall(const ProcessorLink& link) : link_(link), written_(link.WrittenCount()), since_(platform::Now()) {}

bool LinkStall::Stalled()
{
    const platform::TimePoint now = platform::Now();
    if (const uint64_t written = link_.WrittenCount(); written != written_) {
        written_ = written;
        since_ = now;
    }
    return now - since_ >= ProcessorLink::kFinishStall;
}

bool ProcessorLink::SendCommand(std::string_view text, uint64_t session)
{
    if (g_NetType.load() != 1)
        return ChannelSendWritten(text, session).has_value();
    // A session already ended waits for no echo.
    if (session != 0 && Session() != session)
        return false;
    // The reply path hands lines on normalised, so the echo is compared in
    // that form: "0xFF" comes back as 255, a trailing blank is gone.
    std::string reply;
    return replyWaiter_->Exchange(
        CQelReplyWaiter::Expect::Echo, NormalizedReplyLine(text), [&] { return SendForAnswer(text, session); }, reply,
        platform::Duration(replyTimeout_.load()));
}

bool ProcessorLink::SendAndWait(std::string_view text, std::string& reply, uint64_t session)
{
    if (session != 0 && Session() != session)
        return false;
    return replyWaiter_->Exchange(
        CQelReplyWaiter::Expect::SameCommand, NormalizedReplyLine(text), [&] { return SendForAnswer(text, session); },
        reply, platform::Duration(replyTimeout_.load()));
}

bool ProcessorLink::SendForAnswer(std::string_view text, uint64_t session)
{
    // A session that ended as the line went took it nowhere: no answer can
    // come, and a paced sender would wait out the reply time for nothing.
    return ChannelSendWritten(text, session).has_value() || session == 0 || Session() == session;
}

uint64_t ProcessorLink::Session() const
{
    auto channel = CNetManager::get_instance().Find(owner_.settings().GetChannelId());
    return channel ? channel->Session() : 0;
}

bool ProcessorLink::ChannelSend(std::string_view text)
{
    auto channel = CNetManager::get_instance().Find(owner_.settings().GetChannelId());
    return channel && channel->Send(0, text);
}

std::optional<platform::TimePoint> ProcessorLink::ChannelSendWritten(std::string_view text, uint64_t session)
{
    auto channel = CNetManager::get_instance().Find(owner_.settings().GetChannelId());
    if (!channel)
        return std::nullopt;
    const auto written = channel->SendWritten(0, text, kWriteLimit, session);
    if (written)
        ++written_;
    return written;
}

void ProcessorLink::OnReply(const std::string& line)
{
    replyWaiter_->OnReply(line);
}

void ProcessorLink::OnUnmatchedReply(const std::string& line)
{
    replyWaiter_->OnUnmatched(line);
}

// The processor's names for the link.

bool CQelProcessor::Connect()
{
    return link_->Connect();
}

bool CQelProcessor::IsConnected() const
{
    return link_->IsConnected();
}

bool CQelProcessor::Disconnect()
{
    return link_->Disconnect();
}

bool CQelProcessor::QueueCommand(std::string_view text)
{
    return link_->QueueCommand(text);
}
