#pragma once
#include "platform/asio.h"
#include "platform/clock.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

namespace qz::net {

// A link's time-out or delay on the process clock. On the steady or a scaled
// clock it is a steady_timer for the real time the clock gives the wait. On a
// stepped clock it fires only once the clock has been stepped to its end (it
// looks each real millisecond), and meanwhile shows as a sleeper, so a test
// waits for it and steps to it instead of racing a real timer. Handlers run
// as a steady_timer's do: through their own executor, with operation_aborted
// when the wait was cancelled or replaced. Used from one thread at a time.
class clock_timer {
public:
    // Whether a wait shows as a sleeper on a stepped clock. A poll that ends
    // nothing by itself (the idle watchdog's) does not: a test stepping from
    // one sleeper to the next would run time away through it.
    enum class Shown { AsSleeper, No };

    explicit clock_timer(boost::asio::io_context& io, Shown shown = Shown::AsSleeper) : timer_(io), shown_(shown) {}

    // Cancels the wait pending, as steady_timer's does.
    void expires_after(platform::Duration d)
    {
        Forget();
        platform::Clock& clock = platform::GetClock();
        stepped_ = dynamic_cast<platform::SteppedClock*>(&clock);
        if (stepped_) {
            end_ = stepped_->Now() + d;
            timer_.cancel();
        } else {
            timer_.expires_after(clock.RealDuration(d));
        }
    }

    void cancel()
    {
        Forget();
        timer_.cancel();
    }

    template <class Handler>
    void async_wait(Handler handler)
    {
        if (!stepped_) {
            timer_.async_wait(std::move(handler));
            return;
        }
        if (shown_ == Shown::AsSleeper)
            note_ = stepped_->NoteWait(end_);
        Look(std::move(handler), arm_);
    }

private:
    static constexpr std::chrono::milliseconds kLookEvery{1};

    void Forget()
    {
        ++arm_;
        note_.reset();
    }

    template <class Handler>
    void Look(Handler handler, uint64_t arm)
    {
        const auto executor = boost::asio::get_associated_executor(handler, timer_.get_executor());
        timer_.expires_after(kLookEvery);
        timer_.async_wait(boost::asio::bind_executor(
            executor, [this, arm, handler = std::move(handler)](boost::system::error_code error) mutable {
                // With an error the timer may be gone: touch nothing of it.
                if (!error) {
                    if (arm != arm_) {
                        error = boost::asio::error::operation_aborted;
                    } else if (stepped_->Now() < end_) {
                        Look(std::move(handler), arm);
                        return;
                    } else {
                        note_.reset();
                    }
                }
                handler(error);
            }));
    }

    boost::asio::steady_timer timer_;
    const Shown shown_;
    platform::SteppedClock* stepped_ = nullptr;
    platform::TimePoint end_{};
    // Each wait gets a number: a look queued before a cancel ends as cancelled.
    uint64_t arm_ = 0;
    std::shared_ptr<void> note_;
};

} // namespace qz::net
