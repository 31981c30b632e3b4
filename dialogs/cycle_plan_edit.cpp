/*
 * Decides the cycle-plan editor's choices without a window: a free name, a typed number of
 * seconds, what a save under a name takes, and which file notice applies.
 */
#include "dialogs/cycle_plan_edit.h"

#include "corlane/file_store.h"
#include "corlane/fstr.h"
#include "plan/cycle_plan.h"
#include "plan/plan_store.h"

namespace {
constexpr char kCycleExt[] = ".cycle";
} // namespace

std::string ProposeCycleName(const CQelCyclePlanMan& cycles, const std::string& prefix)
{
    // Counts up to the first free number: with "cycle_1" and "cycle_2" taken, prefix "cycle" gives
    // "cycle_3".
    for (int n = 1;; ++n) {
        std::string name = prefix + "_" + std::to_string(n);
        if (!cycles.NameExists(name))
            return name;
    }
}

std::optional<int32_t> ParseSecondsEntry(const std::string& text)
{
    if (!qz::vok::fstr_isdigit(text.c_str()))
        return std::nullopt;
    // Digits only: accumulate with a bound instead of atol, which
    // overflows on long digit strings.
    int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        // The bound is checked after each digit, so the value never leaves int64: "2147483648" is
        // refused at its last digit, while "007" gives 7.
        if (value > kMaxCycleSeconds)
            return std::nullopt;
    }
    // "0" or all zeros falls below the minimum of 1 and is refused.
    if (value < kMinCycleSeconds)
        return std::nullopt;
    return int32_t(value);
}

CycleSaveStep CheckCycleSave(const CQelCyclePlanMan& cycles, const std::string& current, const std::string& wanted)
{
    if (wanted.empty())
        return CycleSaveStep::Empty;
    // Keep is tested before Taken because the plan's own current name is one the manager already
    // holds.
    if (wanted == current)
        return CycleSaveStep::Keep;
    if (cycles.NameExists(wanted))
        return CycleSaveStep::Taken;
    if (!plan_store::IsSafeName(wanted, kCycleExt))
        return CycleSaveStep::Unsafe;
    return current.empty() ? CycleSaveStep::Add : CycleSaveStep::Rename;
}

const char* CycleFileNotice(const CQelCyclePlan& cycle)
{
    if (!cycle.FileUnused())
        return nullptr;
    namespace store = qz::vok::file_store;
    // Only kept_as_bad gives the notice that the file was kept aside; any other outcome gives the
    // notice that it was left as it was.
    return store::last_outcome(CQelCyclePlan::FilePath(cycle.GetName())) == store::outcome::kept_as_bad
               ? cycletext::kFileKept
               : cycletext::kFileLeft;
}
