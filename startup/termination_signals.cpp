/*
 * Notes SIGTERM, SIGINT and SIGHUP in lock-free atomics and wakes a reader through a non-blocking
 * pipe. InstallTerminationHandlers makes the pipe before it installs the handler, and
 * TerminationWakeFd makes it on demand, so both use the same ends. The UI thread reads the flag
 * and the count, and ClearTerminationRequest resets the flag and drains the pipe; nothing ever
 * lowers the count.
 */
#include "startup/termination_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers need a lock-free flag");
std::atomic<unsigned> g_signals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "signal handlers need a lock-free count");
// Made once and kept for the process: a handler may run at any time, so
// it reads the write end atomically.
int g_wakeRead = -1;
std::atomic<int> g_wakeWrite{-1};
static_assert(std::atomic<int>::is_always_lock_free, "signal handlers need a lock-free descriptor");

void MakeWakePipe()
{
    int ends[2];
    // A later call returns early once the pipe exists; if pipe2 fails, both ends stay -1 and the
    // handler writes nothing.
    if (g_wakeRead >= 0 || pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_wakeRead = ends[0];
    g_wakeWrite.store(ends[1]);
}

extern "C" void OnTerminationSignal(int)
{
    g_requested.store(true);
    g_signals.fetch_add(1);
    // Only async-signal-safe calls; a full pipe already wakes the reader.
    const int saved = errno;
    const char byte = 1;
    if (const int fd = g_wakeWrite.load(); fd >= 0 && write(fd, &byte, 1) < 0) {
    }
    errno = saved;
}

} // namespace

void InstallTerminationHandlers()
{
    MakeWakePipe();
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool TerminationRequested()
{
    return g_requested.load();
}

unsigned TerminationSignalCount()
{
    return g_signals.load();
}

void ClearTerminationRequest()
{
    g_requested.store(false);
    DrainTerminationWake();
}

int TerminationWakeFd()
{
    MakeWakePipe();
    return g_wakeRead;
}

void DrainTerminationWake()
{
    char buffer[64];
    while (g_wakeRead >= 0 && read(g_wakeRead, buffer, sizeof buffer) > 0) {
    }
}
