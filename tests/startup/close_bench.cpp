// Times the program's close (the plan list, the cycle plans, the processor
// file and the two INI files) after a start with 0, 100 and 1,000 cycle
// plans left as they were; then the save the cycle-plan dialog makes after
// one of 1,000 is edited, and a plan save among 1,000 saved names; then the
// real program with 1,000 cycle plans, from a termination signal to its
// exit, `--runs N` times (20 by default), offscreen and, where Xvfb is
// installed, on a virtual X display as scripts/run.sh runs it, whose server
// the close may wait on. Run it in an empty folder: it makes its run folders there. With
// `--busy N` the signal runs are timed idle and again while N processes
// keep the cores busy. `--program PATH` times another build of the program.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <filesystem>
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

// The program started in the current folder, idle in its loop, then sent
// SIGTERM: how long until it has exited, each of `runs` times; offscreen,
// or through scripts/headless.sh on an Xvfb display of its own.
void TimeSignalledExits(const std::string& program, int runs, int busy, bool xvfb)
{
    namespace fs = std::filesystem;
    using namespace tavrix::test;
    const fs::path main = MakeMainFolder(fs::current_path());
    const fs::path runtime = MakeRuntimeFolder(main / "rt");
    WriteText(main / "Sys" / "TOLM.INI", "[LOG]\nLOGLEVEL=3\n");
    ChildOptions options;
    options.stderrPath = (main / "program_stderr.txt").string();
    if (xvfb)
        options.launcher = {"/bin/bash", HEADLESS_SH};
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
                xvfb ? "Xvfb" : "offscreen", load.Count(), ms[ms.size() / 2], ms.back(), over, runs, failed);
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
    const bool xvfb = std::system("command -v Xvfb >/dev/null && command -v xauth >/dev/null") == 0;
    if (!xvfb)
        std::printf("no Xvfb: the signal runs are timed offscreen only\n");
    for (int busy : {0, BusyArgument(argc, argv)}) {
        TimeSignalledExits(program, runs, busy, false);
        if (xvfb)
            TimeSignalledExits(program, runs, busy, true);
        if (busy == 0 && BusyArgument(argc, argv) == 0)
            break;
    }
    return 0;
}
