// A tour on a link that drops again and again: what the process holds after
// each few hundred drops. The simulator drops the connection at every
// `--lines` line it takes (40), `--drops` times (2000); the link comes up
// again by itself each time. Meanwhile a tour of one plan steps every 2 s,
// each step waiting for its input's size to be read on the link that is up
// and then applying the plan, as the cycle-plan runner does; each link that
// comes up is asked for the processor's type, as the source pane asks, and
// the simulator answers with `--reply-kb` KB of input-size replies (32), so
// that the receive ring goes round within the run. Time runs `--speed`
// times faster than real time (100): the 2 s before a reconnect last 20 ms.
// Every `--every` drops (250) it prints the resident size, what the heap
// holds in use (the preallocated command tables and receive ring among
// it), and the simulator's resident size: the simulator runs in a child
// process, so that its memory is not counted with the link's. With
// MALLOC_PERTURB_ set (any value but 0) the allocator fills every block it
// hands out, so the preallocated tables are paged in at once and the
// resident size starts at its bound. Figures of a sanitizer build mean
// nothing: it holds freed memory back to check it.
#include <malloc.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "comm/net_manager.h"
#include "comm/tcp_channel.h"
#include "core/event_pump.h"
#include "core/event_signals.h"
#include "model/net_type.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_settings.h"
#include "plan/input_wait.h"
#include "plan/plan.h"
#include "platform/clock.h"
#include "replies/reply_receiver.h"
#include "tests/builder/sender_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/processor_simulator.h"
#include "tests/support/scoped_setting.h"

namespace {

struct Options {
    size_t drops = 2000;
    size_t lines = 40;
    size_t every = 250;
    size_t replyKb = 32;
    int64_t speed = 100;
};

constexpr auto kStep = std::chrono::seconds(2);
constexpr char kTypeQuery[] = "GP TYPE 0\r\n";
constexpr char kTypeAnswer[] = "GP TYPE 8 1\r\n";
// Fixture S's input 100 lies on board 1, port 0.
constexpr char kSizeReply[] = "I_F RISR 1 0 0 0 1920 1080 2 6000\r\n";

Options Parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const long long value = std::atoll(argv[i + 1]);
        if (value <= 0)
            continue;
        if (name == "--drops")
            options.drops = size_t(value);
        else if (name == "--lines")
            options.lines = size_t(value);
        else if (name == "--every")
            options.every = size_t(value);
        else if (name == "--reply-kb")
            options.replyKb = size_t(value);
        else if (name == "--speed")
            options.speed = value;
    }
    return options;
}

double ResidentMb(pid_t pid)
{
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// In use: the allocator's own arenas and the blocks it mapped apart.
double HeapMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The simulator, served from a child process until the parent closes the
// control pipe; forked before the parent starts any thread.
class ChildSimulator {
public:
    explicit ChildSimulator(const Options& options)
    {
        int control[2];
        int port[2];
        if (pipe(control) != 0 || pipe(port) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(control[1]);
            close(port[0]);
            Serve(options, control[0], port[1]);
        }
        close(control[0]);
        close(port[1]);
        control_ = control[1];
        if (pid_ < 0 || read(port[0], &port_, sizeof port_) != sizeof port_) {
            std::fprintf(stderr, "the simulator did not start\n");
            std::exit(1);
        }
        close(port[0]);
    }

    ~ChildSimulator()
    {
        close(control_);
        waitpid(pid_, nullptr, 0);
    }

    uint16_t Port() const { return port_; }
    pid_t Pid() const { return pid_; }

private:
    [[noreturn]] static void Serve(const Options& options, int control, int portOut)
    {
        ProcessorSimulator simulator;
        simulator.AnswerInputSignal(1920, 1080);
        std::string replies = kTypeAnswer;
        while (replies.size() + sizeof kSizeReply - 1 <= options.replyKb * 1024)
            replies += kSizeReply;
        simulator.Respond("GP TYPE", [replies](const std::string& line, int) {
            using Answers = std::vector<ProcessorSimulator::Answer>;
            return line == kTypeQuery ? std::optional<Answers>(Answers{{replies, {}}}) : std::nullopt;
        });
        simulator.DropEveryLines(options.lines);
        const uint16_t port = simulator.Port();
        if (write(portOut, &port, sizeof port) != sizeof port)
            _exit(1);
        // What it records is of no use here: it would only grow.
        pollfd closed{control, POLLIN, 0};
        while (poll(&closed, 1, 100) == 0)
            simulator.ClearLines();
        simulator.Stop();
        _exit(0);
    }

    pid_t pid_ = -1;
    int control_ = -1;
    uint16_t port_ = 0;
};

// The link stopped trying by itself (it heard nothing for 20 s of the
// clock): the operator would connect again.
bool GaveUp(const CQelProcessor& processor)
{
    const auto channel = std::dynamic_pointer_cast<CTcpClientChannel>(
        CNetManager::get_instance().Find(processor.settings().GetChannelId()));
    const auto client = channel ? channel->Client() : nullptr;
    return client && client->state() == qz::net::tcp_client::kClosed;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    ChildSimulator simulator(options);
    platform::ScaledClock clock(options.speed);
    const platform::ScopedClock scoped(clock);
    const ScopedSetting noEchoWaits(g_NetType, uint8_t(0));
    SenderContextGuard context;
    InstallReplyPath();

    auto processor = std::make_shared<CQelProcessor>();
    PointAtLoopback(*processor, simulator.Port());
    processor->settings().SetStatusPoll(false);
    SelectTestProcessor(processor);
    BuildFixtureS(*processor);
    std::shared_ptr<CQelPlan> plan = MakeTestPlan(1, 2);
    AddTestWindow(*plan, 100, {960, 0, 2880, 1080});

    size_t ups = 0;
    const auto watch = CQelEvtSignals::ConnectNetConnect([&](const CNetConnectEvent& event) {
        if (event.state == CNetConnectEvent::kConnected) {
            ++ups;
            processor->QueueCommand(kTypeQuery);
        }
    });

    std::printf("%zu drops, one at every %zu lines, %zu KB of replies to each type query, time %lldx\n", options.drops,
                options.lines, options.replyKb, static_cast<long long>(options.speed));
    std::printf("%6s %8s %13s %9s %15s\n", "drops", "seconds", "resident MB", "heap MB", "simulator MB");
    const auto start = std::chrono::steady_clock::now();
    size_t reconnects = 0;
    size_t applied = 0;
    size_t printed = 0;
    std::unique_ptr<InputReadWait> wait;
    platform::TimePoint nextStep = platform::Now();
    processor->Connect();
    for (;;) {
        while (PumpEvents() > 0) {
        }
        const size_t drops = ups > 0 ? ups - 1 : 0;
        if (drops >= printed) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%6zu %8.1f %13.1f %9.1f %15.1f\n", drops, seconds, ResidentMb(getpid()), HeapMb(),
                        ResidentMb(simulator.Pid()));
            std::fflush(stdout);
            printed = std::min(drops - drops % options.every + options.every, options.drops);
            if (drops >= options.drops)
                break;
        }
        if (GaveUp(*processor)) {
            ++reconnects;
            processor->Connect();
        }
        if (!wait && platform::Now() >= nextStep)
            wait = std::make_unique<InputReadWait>(plan, processor);
        if (wait) {
            const InputReadWait::State state = wait->Check();
            if (state != InputReadWait::State::Waiting) {
                if (state == InputReadWait::State::Ready && plan->Apply(0, nullptr))
                    ++applied;
                wait.reset();
                nextStep = platform::Now() + kStep;
            }
        }
        platform::SleepFor(std::chrono::milliseconds(InputReadWait::kCheckMs));
    }
    std::printf("tour steps applied: %zu; links connected again after giving up: %zu\n", applied, reconnects);
    CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId());
    processor->link().StopSender();
    return 0;
}
