#pragma once
// Every test runs under a time guard of its own (tests/support/time_guard.cpp,
// linked into every test binary): a test still running when its guard ends
// is named on stderr and the binary aborts, instead of hanging to CTest's
// limit with no name.

namespace tavrix::test {

// The guard of a test that sets none.
constexpr unsigned kDefaultTimeGuardSeconds = 150;

// Gives the running test `seconds` more from now; 0 gives it the default.
void SetTimeGuard(unsigned seconds);

} // namespace tavrix::test
