// Times the program's close (the plan list, the cycle plans, the processor
// file and the two INI files) after a start with 0, 100 and 1,000 cycle
// plans left as they were; then the save the cycle-plan dialog makes after
// one of 1,000 is edited, and a plan save among 1,000 saved names; then the
// real program with 1,000 cycle plans, from a termination signal to its
// exit, `--runs N` times (20 by default), offscreen and, where Xvfb is
// installed, on a virtual X display of its own, whose server the close may
// wait on. Run it in an empty folder: it makes its run folders there. With
// `--busy N` the signal runs are timed idle and again while N processes
// keep the cores busy. `--program PATH` times another build of the program.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <filesystem>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "startup/bootstrap.h"
#include "context/context.h"
#include "corlane/app_path.h"
#include "plan/context_plan_managers.h"
#include "plan/cycle_plan.h"
#include "plan/plan_manager.h"
#include "tests/support/busy_load.h"
#include "tests/support/child_process.h"

namespace {

constexpr char kLockFolder[] = "lock";

double MedianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& timed)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        timed();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// A plan folder with `plans` saved plans and `cycles` cycle plans of two cells.
void MakeFolder(int plans, int cycles)
{
    std::filesystem::remove_all(qz::vok::path::GetPlanPath());
    std::filesystem::create_directories(qz::vok::path::GetPlanPath());
    CQelContext::Destroy();
    const auto man = CQelContext::GetPlanMan();
    for (int i = 0; i < plans; ++i) {
        auto plan = man->CreatePlan("plan " + std::to_string(i));
        plan->SetGrid(1, 1);
        plan->SetResolution({1920, 1080, 60});
        man->SavePlanFile(plan);
    }
    const auto list = CQelContext::GetCyclePlanMan();
    for (int i = 0; i < cycles; ++i) {
        auto cycle = std::make_shared<CQelCyclePlan>("tour " + std::to_string(i));
        cycle->AddCell("plan 0");
        cycle->AddCell("plan 1");
        list->Add(cycle);
    }
    list->SaveList();
}

// The program's log, empty until it wrote one.
std::filesystem::path ProgramLog(const std::filesystem::path& main)
{
    std::error_code error;
    for (const auto& day : std::filesystem::directory_iterator(main / "Log", error))
        for (const auto& file : std::filesystem::directory_iterator(day.path(), error))
            if (file.path().filename().string().starts_with("TAVRIX-"))
                return file.path();
    return {};
}

size_t Starts(const std::filesystem::path& main)
{
    const std::string text = tavrix::test::ReadText(ProgramLog(main));
    size_t count = 0;
    for (size_t at = text.find(" EV> Start"); at != std::string::npos; at = text.find(" EV> Start", at + 1))
        ++count;
    return count;
}

// An Xvfb of its own, on a display it chose, until this goes.
class VirtualDisplay {
public:
    // Nothing (and no display) when Xvfb cannot be started.
    static std::optional<std::string> Start(VirtualDisplay& display)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return std::nullopt;
        display.pid_ = fork();
        if (display.pid_ == 0) {
            close(ends[0]);
            const std::string fd = std::to_string(ends[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1920x1080x24",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        char c = 0;
        while (display.pid_ > 0 && read(ends[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ends[0]);
        if (number.empty())
            return std::nullopt;
        return ":" + number;
    }
    VirtualDisplay() = default;
    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

private:
    pid_t pid_ = -1;
};

// The program started in the current folder, idle in its loop, then sent
// SIGTERM: how long until it has exited, each of `runs` times; offscreen
// without a display.
void TimeSignalledExits(const std::string& program, int runs, int busy, const std::string& display)
{
    namespace fs = std::filesystem;
    using namespace tavrix::test;
    const fs::path main = MakeMainFolder(fs::current_path());
    const fs::path runtime = MakeRuntimeFolder(main / "rt");
    WriteText(main / "Sys" / "TOLM.INI", "[LOG]\nLOGLEVEL=3\n");
    ChildOptions options;
    options.stderrPath = (main / "program_stderr.txt").string();
    options.display = display;
    const BusyLoad load(busy);
    std::mt19937 random(7);
    std::vector<double> ms;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        const size_t before = Starts(main);
        ChildProgram child(program, main, runtime, options);
        WaitUntil([&] { return !child.Running() || Starts(main) > before; });
        // Settled in its loop (a busy machine draws its start out), at any
        // point of its timers' periods.
        WaitUntilIdle(child);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 99)(random)));
        const auto start = std::chrono::steady_clock::now();
        child.Signal(SIGTERM);
        failed += child.Wait() != 0;
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    const auto over = ms.end() - std::upper_bound(ms.begin(), ms.end(), 100.0);
    std::printf("SIGTERM to exit, 1000 cycle plans, %s, %d busy processes: median %.1f ms, longest %.1f ms, %td of "
                "%d over 100 ms, %d failed\n",
                display.empty() ? "offscreen" : "Xvfb", load.Count(), ms[ms.size() / 2], ms.back(), over, runs, failed);
}

const char* Argument(int argc, char** argv, const char* name, const char* fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return fallback;
}

} // namespace

int main(int argc, char** argv)
{
    InstallPlanManagers();
    std::filesystem::create_directories(kLockFolder);
    std::filesystem::permissions(kLockFolder, std::filesystem::perms::owner_all);
    for (int cycles : {0, 100, 1000}) {
        MakeFolder(2, cycles);
        CQelContext::Destroy();
        std::unique_ptr<CTavrixBootstrap> run;
        const double ms = MedianMs(
            cycles == 1000 ? 5 : 11,
            [&] {
                if (run)
                    run->Shutdown();
                run = std::make_unique<CTavrixBootstrap>(kLockFolder);
                run->Start();
            },
            [&] { run->Close(); });
        run.reset();
        std::printf("close, %4d unchanged cycle plans: median %.2f ms\n", cycles, ms);
    }

    CQelCyclePlanMan tours;
    const double edit = MedianMs(
        5,
        [&] {
            tours.LoadList();
            tours.GetPlans()[500]->SetNumberOfCycles(3);
        },
        [&] { tours.SaveList(); });
    std::printf("cycle-plan dialog save, 1 of 1000 edited: median %.2f ms\n", edit);

    MakeFolder(1000, 0);
    const auto man = CQelContext::GetPlanMan();
    CQelPlanMan::PlanPtr plan;
    man->LoadPlanFile("plan 7", plan);
    const double save = MedianMs(
        11, [] {}, [&] { man->SavePlanFile(plan); });
    std::printf("plan save among 1000 saved names: median %.2f ms\n", save);
    MakeFolder(2, 1000);
    CQelContext::Destroy();
    const int runs = std::max(1, std::atoi(Argument(argc, argv, "--runs", "20")));
    const std::string program = Argument(argc, argv, "--program", TAVRIX_EXE);
    VirtualDisplay xvfb;
    const std::optional<std::string> display = VirtualDisplay::Start(xvfb);
    if (!display)
        std::printf("no Xvfb: the signal runs are timed offscreen only\n");
    for (int busy : {0, BusyArgument(argc, argv)}) {
        TimeSignalledExits(program, runs, busy, "");
        if (display)
            TimeSignalledExits(program, runs, busy, *display);
        if (busy == 0 && BusyArgument(argc, argv) == 0)
            break;
    }
    return 0;
}
