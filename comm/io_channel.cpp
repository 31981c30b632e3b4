/*
 * Runs a link's io_context on one thread, with a work guard so run() keeps waiting for work, and a
 * strand for handlers. A one-second idle watchdog closes the client after kIdleLimit without data.
 * RunOnIoThread and StopIoThread let other threads close the link without racing handlers, and
 * ReportGaveUp tells the owner at most once.
 */
#include "comm/io_channel.h"

#include "comm/comm_log.h"

#include <future>
#include <sys/prctl.h>

namespace asio = boost::asio;

CIoChannel::CIoChannel(CNetManager* owner, std::string name)
    : CNetChannel(owner, std::move(name)), strand_(asio::make_strand(io_)),
      watchdog_(io_, qz::net::clock_timer::Shown::No)
{
}

CIoChannel::~CIoChannel()
{
    // Normally done by the subclass; never leave a joinable thread behind.
    StopIoThread();
}

void CIoChannel::DeliverReceived(const char* data, size_t length)
{
    if (receive_)
        receive_(data, length);
}

void CIoChannel::DeliverClosed(bool forGood)
{
    if (closed_)
        closed_();
    if (forGood)
        ReportGaveUp();
}

void CIoChannel::ReportGaveUp()
{
    // exchange lets only the first caller report, even across threads. After ReleaseLink, nothing
    // is reported.
    if (released_ || gaveUpReported_.exchange(true))
        return;
    const bool unanswered = cameUp_ && !heard_;
    LogCommEvent("Link " + GetName() + " gave up" + (unanswered ? ", nothing received" : ""));
    if (gaveUp_)
        gaveUp_(unanswered);
}

void CIoChannel::ArmWatchdog()
{
    try {
        watchdog_.expires_after(kWatchdogPeriod);
        watchdog_.async_wait(asio::bind_executor(strand_, [this](const boost::system::error_code& e) { Watchdog(e); }));
    } catch (const std::exception& e) {
        LogCommError("Link " + GetName() + " watchdog failed: " + e.what());
    }
}

void CIoChannel::Watchdog(const boost::system::error_code& error)
{
    // Any error, including operation_aborted on cancel, ends the chain without rearming.
    if (error)
        return;
    const auto last = LastActivity();
    // When no activity is known, as without a client, it only rearms.
    if (last && platform::Now() - *last > kIdleLimit) {
        LogCommEvent("Link " + GetName() + " idle too long, closing");
        CloseClient();
        return;
    }
    ArmWatchdog();
}

void CIoChannel::RunIoServiceThread()
{
    if (thread_.joinable())
        return;
    // restart lets run() work again after an earlier stop.
    io_.restart();
    work_.emplace(io_.get_executor());
    thread_ = std::thread([this] { RunLoop(); });
}

void CIoChannel::RunLoop()
{
    // The write pauses set the link's pace: wake from them without the
    // kernel's default 50 us of timer slack.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // A handler that throws must not end the process: log it and go on.
    for (;;) {
        try {
            io_.run();
            return;
        } catch (const std::exception& e) {
            LogCommError("Link " + GetName() + " handler failed: " + e.what());
        }
    }
}

void CIoChannel::RunOnIoThread(const std::function<void()>& step)
{
    // Running inline on the I/O thread avoids a wait on itself; with no thread, nothing can race.
    if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) {
        step();
        return;
    }
    std::promise<void> done;
    asio::post(strand_, [&] {
        // The catch ensures set_value always runs, so the caller never waits forever. done lives
        // on the caller's stack, which outlasts the wait.
        try {
            step();
        } catch (const std::exception& e) {
            LogCommError("Link " + GetName() + " close failed: " + e.what());
        }
        done.set_value();
    });
    done.get_future().wait();
}

void CIoChannel::StopIoThread()
{
    if (!thread_.joinable())
        return;
    work_.reset();
    io_.stop();
    thread_.join();
    // Cancelled after the join, so no watchdog handler runs alongside it.
    try {
        watchdog_.cancel();
    } catch (const std::exception&) {
    }
}
