#pragma once
// Busy processes for the benchmarks that measure under load: each spins
// on any core the scheduler picks, whatever the benchmark was pinned to,
// until the load is dropped. Made before any thread, since the children
// only spin.
#include <algorithm>
#include <csignal>
#include <sched.h>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class BusyLoad {
public:
    explicit BusyLoad(int processes)
    {
        for (int i = 0; i < processes; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                cpu_set_t all;
                CPU_ZERO(&all);
                for (long cpu = 0; cpu < sysconf(_SC_NPROCESSORS_ONLN); ++cpu)
                    CPU_SET(cpu, &all);
                sched_setaffinity(0, sizeof all, &all);
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1;
            }
            if (child > 0)
                children_.push_back(child);
        }
    }
    ~BusyLoad()
    {
        for (pid_t child : children_)
            kill(child, SIGKILL);
        for (pid_t child : children_)
            waitpid(child, nullptr, 0);
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;

    int Count() const { return int(children_.size()); }

private:
    std::vector<pid_t> children_;
};

// The number after `--busy` among the arguments, 0 without one.
inline int BusyArgument(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--busy") == 0)
            return std::max(0, std::atoi(argv[i + 1]));
    return 0;
}
