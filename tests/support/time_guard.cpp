#include "tests/support/time_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// Written by the test's thread before the guard is armed, read by the
// handler: only async-signal-safe calls there.
char g_message[512];
int g_length = 0;
unsigned g_seconds = 0;

extern "C" void OnTimeGuard(int)
{
    if (g_length > 0 && write(STDERR_FILENO, g_message, size_t(g_length)) < 0) {
    }
    std::abort();
}

void Arm(unsigned seconds)
{
    g_seconds = seconds;
    ::alarm(0);
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    g_length = std::snprintf(g_message, sizeof g_message, "\ntime guard: %s.%s still runs after %u s\n",
                             test ? test->test_suite_name() : "?", test ? test->name() : "?", seconds);
    g_length = std::min(g_length, int(sizeof g_message) - 1);
    ::alarm(seconds);
}

class TimeGuard : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { Arm(tavrix::test::kDefaultTimeGuardSeconds); }
    void OnTestEnd(const testing::TestInfo&) override { ::alarm(0); }
};

// Installed before main runs, so the gtest main and the UI tests' own main
// both run under it.
const bool g_installed = [] {
    struct sigaction action = {};
    action.sa_handler = OnTimeGuard;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    testing::UnitTest::GetInstance()->listeners().Append(new TimeGuard);
    return true;
}();

} // namespace

namespace tavrix::test {

void SetTimeGuard(unsigned seconds)
{
    Arm(seconds == 0 ? kDefaultTimeGuardSeconds : seconds);
}

} // namespace tavrix::test
