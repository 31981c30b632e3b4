#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "startup/termination_signals.h"

using namespace std::chrono_literals;

// Neither the handler's write nor the UI thread's drain may wait on the
// wake pipe, or a close asked for by a signal hangs the program. The child
// sends the pipe more signals than it holds and drains it; one that waits
// is ended by this test's own guard long before the harness's.
TEST(TerminationSignals, TheWakePipeNeverBlocksTheHandlerOrTheDrain)
{
    const pid_t child = fork();
    if (child == 0) {
        InstallTerminationHandlers();
        const int fd = TerminationWakeFd();
        if (fd < 0)
            _exit(2);
        int room = fcntl(fd, F_SETPIPE_SZ, 4096); // as small as a pipe gets
        if (room < 0)
            room = fcntl(fd, F_GETPIPE_SZ);
        for (int i = 0; i <= room; ++i)
            raise(SIGTERM);
        DrainTerminationWake();
        pollfd drained{fd, POLLIN, 0};
        _exit(TerminationRequested() && room > 0 && poll(&drained, 1, 0) == 0 ? 0 : 3);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    const auto guard = std::chrono::steady_clock::now() + 60s;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > guard) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the termination wake pipe blocked: the signal handler's write or the drain waited on it";
        }
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
}
