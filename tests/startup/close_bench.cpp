// Times the program's close (the plan list, the cycle plans, the processor
// file and the two INI files) after a start with 0, 100 and 1,000 cycle
// plans left as they were; then the close and the start's reading of the
// plan list with 100 and 10,000 saved plans: the close's CPU time and, where
// strace is installed, its file-status calls (counted by strace between two
// marks the close is run between); then the save the cycle-plan dialog makes
// after one of 1,000 is edited, and a plan save among 1,000 saved names; then
// the real program with 1,000 cycle plans, from a termination signal to its
// exit, `--runs N` times (20 by default), offscreen and, where Xvfb is
// installed, on a virtual X display as scripts/run.sh runs it, whose server
// the close may wait on. Last, a close during an apply of the largest
// benchmark plan (the 256 windows of the busy 16 x 16 wall, paced on TCP to
// the simulator): from its start to the files saved (the first look of its
// wait) and to the end of the shut-down, `--apply-runs N` times (3 by
// default). Run it in an empty folder: it makes its run folders there. With
// `--busy N` the plan-folder figures and the signal runs are taken idle and
// again while N processes keep the cores busy; `--plans-only` stops after
// the plan-folder figures, `--apply-only` runs only the last. `--program
// PATH` times another build of the program. `--damaged-cycles` times
// instead the start with 300 and 10,000 damaged cycle plans, with its folder
// reads (getdents64) where strace is installed; `--damaged-start-once N` is
// one such start, the folder made first when it lacks them, to be timed as a
// whole process.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "startup/bootstrap.h"
#include "comm/net_manager.h"
#include "context/context.h"
#include "corlane/app_path.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_settings.h"
#include "plan/context_plan_managers.h"
#include "plan/cycle_plan.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"
#include "tests/builder/busy_16x16_wall.h"
#include "tests/support/busy_load.h"
#include "tests/support/child_process.h"
#include "tests/support/processor_simulator.h"

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

constexpr char kLockFolder[] = "lock";

// This process's CPU time, user and system.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;
};

// The medians of `timed`'s wall and CPU time, each run after `prepare`.
Cost Median(int runs, const std::function<void()>& prepare, const std::function<void()>& timed)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double cpuBefore = CpuMs();
        const auto start = std::chrono::steady_clock::now();
        timed();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(CpuMs() - cpuBefore);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

double MedianMs(int runs, const std::function<void()>& prepare, const std::function<void()>& timed)
{
    return Median(runs, prepare, timed).wallMs;
}

// The close after a start in the plan folder as it is, `runs` times.
Cost MedianClose(int runs)
{
    std::unique_ptr<CTavrixBootstrap> run;
    return Median(
        runs,
        [&] {
            if (run)
                run->Shutdown();
            run = std::make_unique<CTavrixBootstrap>(kLockFolder);
            run->Start();
        },
        [&] { run->Close(); });
}

// A plan folder with `plans` saved plans and `cycles` cycle plans of two
// cells. The first plan is saved; the others are copies of its files,
// listed at once, which a folder of 10,000 needs.
void MakeFolder(int plans, int cycles)
{
    namespace fs = std::filesystem;
    const fs::path folder = qz::vok::path::GetPlanPath();
    fs::remove_all(folder);
    fs::create_directories(folder);
    CQelContext::Destroy();
    const auto man = CQelContext::GetPlanMan();
    auto first = man->CreatePlan("plan 0");
    first->SetGrid(1, 1);
    first->SetResolution({1920, 1080, 60});
    man->SavePlanFile(first);
    std::vector<std::pair<std::string, std::string>> files; // extension, bytes
    for (const std::string ext : {".plan", ".osd"})
        if (fs::exists(folder / ("plan 0" + ext)))
            files.emplace_back(ext, tavrix::test::ReadText(folder / ("plan 0" + ext)));
    std::string names;
    for (int i = 0; i < plans; ++i) {
        const std::string name = "plan " + std::to_string(i);
        names += name + "\r\n";
        for (const auto& [ext, bytes] : files)
            if (i > 0)
                tavrix::test::WriteText(folder / (name + ext), bytes);
    }
    tavrix::test::WriteText(folder / "PlanList.txt", names);
    CQelContext::Destroy();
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

// A mark in strace's record of the file-status calls: a look at a name
// that is nowhere.
void Mark(const char* what)
{
    struct stat st {};
    ::stat(what, &st);
}

constexpr char kCloseOnce[] = "--close-once";
constexpr int kCyclesBesidePlans = 2;

// Run under strace by CountFileStatusCalls: a start and a close with
// `plans` saved plans, between marks.
int CloseOnce(int plans)
{
    std::filesystem::create_directories(kLockFolder);
    std::filesystem::permissions(kLockFolder, std::filesystem::perms::owner_all);
    MakeFolder(plans, kCyclesBesidePlans);
    CQelContext::Destroy();
    CTavrixBootstrap run(kLockFolder);
    Mark("<start>");
    run.Start();
    Mark("<close>");
    run.Close();
    Mark("<end>");
    return 0;
}

// The file-status calls (strace's %%stat class: stat, lstat, fstat, statx
// and their kin) of the start and of the close with `plans` saved plans,
// counted by strace; -1 each when strace cannot run.
std::pair<long, long> CountFileStatusCalls(const std::string& self, int plans)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / ("stat-" + std::to_string(plans));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path record = dir / "strace.txt";
    const std::string command =
        "cd '" + dir.string() + "' && strace -f -qq --seccomp-bpf -e 'trace=%%stat' -e signal=none -o '" +
        record.string() + "' '" + self + "' " + kCloseOnce + " " + std::to_string(plans) + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return {-1, -1};
    std::ifstream in(record);
    long counts[3] = {0, 0, 0};
    int part = -1; // before the start's mark
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"<start>\"") != std::string::npos || line.find("\"<close>\"") != std::string::npos ||
            line.find("\"<end>\"") != std::string::npos) {
            ++part;
            continue;
        }
        if (part >= 0 && part < 2)
            ++counts[part];
    }
    fs::remove_all(dir);
    return {counts[0], counts[1]};
}

// The close and the start's reading of the plan list, with 100 and 10,000
// saved plans.
void TimePlanFolders(const std::string& self, int busy)
{
    const BusyLoad load(busy);
    for (int plans : {100, 10000}) {
        MakeFolder(plans, kCyclesBesidePlans);
        CQelContext::Destroy();
        const Cost close = MedianClose(11);
        const Cost list = Median(
            11, [] {}, [] { CQelContext::GetPlanMan()->LoadPlanList(); });
        CQelContext::Destroy();
        const auto [startStats, closeStats] = busy == 0 ? CountFileStatusCalls(self, plans) : std::pair(-1L, -1L);
        std::printf("%5d saved plans, %d busy processes: close median %.2f ms, CPU %.2f ms; plan list read median "
                    "%.2f ms, CPU %.2f ms",
                    plans, load.Count(), close.wallMs, close.cpuMs, list.wallMs, list.cpuMs);
        if (closeStats >= 0)
            std::printf("; file-status calls: start %ld, close %ld", startStats, closeStats);
        std::printf("\n");
    }
}

constexpr char kDamagedStartOnce[] = "--damaged-start-once";

// `cycles` listed cycle plans beside two plans, each file damaged (no XML
// at all): every start keeps each as .bad and leaves it as it is. Written
// directly, as saving 10,000 would take long.
void MakeDamagedCycles(int cycles)
{
    namespace fs = std::filesystem;
    MakeFolder(2, 0);
    const fs::path folder = qz::vok::path::GetPlanPath();
    std::string list;
    const auto put = [&list](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            list.push_back(char((value >> (8 * i)) & 0xFF));
    };
    put(0x8EB00001);
    put(uint32_t(cycles));
    for (int i = 0; i < cycles; ++i) {
        const std::string name = "tour " + std::to_string(i);
        put(uint32_t(name.size()));
        list += name;
        tavrix::test::WriteText(folder / (name + ".cycle"), "damaged");
    }
    tavrix::test::WriteText(folder / "CyclePlanList.clt", list);
}

void RemoveKeptFiles()
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(qz::vok::path::GetPlanPath(), error))
        if (entry.path().extension() == ".bad")
            std::filesystem::remove(entry.path(), error);
}

// Run under strace, or timed whole: one start with `cycles` damaged cycle
// plans, between marks, its stderr (a line per damaged file) thrown away.
int DamagedStartOnce(int cycles)
{
    namespace fs = std::filesystem;
    fs::create_directories(kLockFolder);
    fs::permissions(kLockFolder, fs::perms::owner_all);
    if (!fs::exists(fs::path(qz::vok::path::GetPlanPath()) / ("tour " + std::to_string(cycles - 1) + ".cycle")))
        MakeDamagedCycles(cycles);
    CQelContext::Destroy();
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    CTavrixBootstrap run(kLockFolder);
    Mark("<start>");
    run.Start();
    Mark("<close>");
    run.Shutdown();
    return 0;
}

// The folder reads (getdents64) of one start with `cycles` damaged cycle
// plans, counted by strace; -1 when strace cannot run.
long CountFolderReads(const std::string& self, int cycles)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::current_path() / ("dents-" + std::to_string(cycles));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path record = dir / "strace.txt";
    // The folder is made in a first run, so that only the start is counted.
    const std::string once = "'" + self + "' " + kDamagedStartOnce + " " + std::to_string(cycles) + " >/dev/null 2>&1";
    const std::string command = "cd '" + dir.string() + "' && " + once +
                                " && strace -f -qq --seccomp-bpf -e 'trace=getdents64,%%stat' -e signal=none -o '" +
                                record.string() + "' " + once;
    if (std::system(command.c_str()) != 0)
        return -1;
    std::ifstream in(record);
    long reads = 0;
    int part = -1; // before the start's mark
    for (std::string line; std::getline(in, line);) {
        if (line.find("\"<start>\"") != std::string::npos || line.find("\"<close>\"") != std::string::npos) {
            ++part;
            continue;
        }
        if (part == 0 && line.find("getdents64(") != std::string::npos)
            ++reads;
    }
    fs::remove_all(dir);
    return reads;
}

// The start with 300 and 10,000 damaged cycle plans; stderr, a line per
// damaged file, is thrown away.
void TimeDamagedCycles(const std::string& self)
{
    if (!std::freopen("/dev/null", "w", stderr))
        return;
    for (int cycles : {300, 10000}) {
        const long reads = CountFolderReads(self, cycles);
        MakeDamagedCycles(cycles);
        CQelContext::Destroy();
        std::unique_ptr<CTavrixBootstrap> run;
        const Cost start = Median(
            cycles > 1000 ? 3 : 11,
            [&] {
                if (run)
                    run->Shutdown();
                RemoveKeptFiles();
                run = std::make_unique<CTavrixBootstrap>(kLockFolder);
            },
            [&] { run->Start(); });
        run->Shutdown();
        std::printf("start, %5d damaged cycle plans: median %.1f ms, CPU %.1f ms", cycles, start.wallMs, start.cpuMs);
        if (reads >= 0)
            std::printf("; folder reads (getdents64): %ld", reads);
        std::printf("\n");
    }
}

// Notes when the close's wait first looks: its files are saved by then.
class FirstLook : public ICloseWatcher {
public:
    void Waiting(uint32_t, const ProcessorLink::FinishLook& look, platform::Duration interval) override
    {
        if (!at) {
            at = std::chrono::steady_clock::now();
            lines = look.left;
        }
        platform::SleepFor(interval);
    }
    bool StopAsked() const override { return false; }
    void WaitEnded() override {}
    std::optional<std::chrono::steady_clock::time_point> at;
    uint32_t lines = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A close at once after the largest plan's apply has queued its lines.
void TimeCloseDuringLargestApply(int runs)
{
    ProcessorSimulator simulator;
    std::vector<double> saved;
    std::vector<double> waited;
    std::vector<double> ended;
    uint32_t lines = 0;
    for (int i = 0; i < runs; ++i) {
        MakeFolder(2, 0);
        CQelContext::Destroy();
        CTavrixBootstrap run(kLockFolder);
        run.Start();
        const auto processor = CQelContext::GetProMan()->FindById(1);
        CQelProcessor::Connection connection = processor->settings().GetConnection();
        connection.type = 1;
        connection.tcpAddress = "127.0.0.1";
        connection.tcpPort = std::to_string(simulator.Port());
        processor->settings().SetConnection(connection);
        processor->Connect();
        while (!processor->IsConnected())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        BuildBusy16x16(*processor); // after the connect, which clears the outputs for discovery
        CQelContext::SetSelSigSrc(1, -1);
        const auto plan = MakeBusy16x16Plan(256);
        plan->SetName("Largest");
        plan->Apply(0, nullptr);
        FirstLook look;
        run.SetCloseWatcher(&look);
        const auto start = std::chrono::steady_clock::now();
        run.Close();
        const auto closed = std::chrono::steady_clock::now();
        run.SetCloseWatcher(nullptr);
        run.Shutdown();
        const auto end = std::chrono::steady_clock::now();
        const auto ms = [&](auto to) { return std::chrono::duration<double, std::milli>(to - start).count(); };
        saved.push_back(look.at ? ms(*look.at) : -1);
        waited.push_back(ms(closed));
        ended.push_back(ms(end));
        lines = look.lines;
    }
    std::printf("close during the apply of the 256-window plan (%u lines queued, TCP): files saved after median "
                "%.1f ms; wait over after %.1f ms; shut-down over after %.1f ms (%d runs)\n",
                lines, Median(saved), Median(waited), Median(ended), runs);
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
    if (argc == 3 && std::strcmp(argv[1], kCloseOnce) == 0)
        return CloseOnce(std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], kDamagedStartOnce) == 0)
        return DamagedStartOnce(std::max(1, std::atoi(argv[2])));
    std::filesystem::create_directories(kLockFolder);
    std::filesystem::permissions(kLockFolder, std::filesystem::perms::owner_all);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const auto has = [&](const char* flag) {
        return std::any_of(argv + 1, argv + argc, [&](const char* arg) { return std::strcmp(arg, flag) == 0; });
    };
    if (has("--damaged-cycles")) {
        TimeDamagedCycles(self);
        return 0;
    }
    const int applyRuns = std::max(1, std::atoi(Argument(argc, argv, "--apply-runs", "3")));
    if (has("--apply-only")) {
        TimeCloseDuringLargestApply(applyRuns);
        return 0;
    }
    for (int busy : {0, BusyArgument(argc, argv)}) {
        TimePlanFolders(self, busy);
        if (BusyArgument(argc, argv) == 0)
            break;
    }
    if (has("--plans-only"))
        return 0;
    for (int cycles : {0, 100, 1000}) {
        MakeFolder(2, cycles);
        CQelContext::Destroy();
        const double ms = MedianClose(cycles == 1000 ? 5 : 11).wallMs;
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
    TimeCloseDuringLargestApply(applyRuns);
    return 0;
}
