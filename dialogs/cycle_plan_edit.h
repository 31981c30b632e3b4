#pragma once
// What the cycle-plan editor decides without its window: the proposed name
// of a new cycle plan, what a typed number of seconds does, and what
// saving under a name takes.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

class CQelCyclePlan;
class CQelCyclePlanMan;

// "<prefix>_N" for the first N from 1 that names no cycle plan.
std::string ProposeCycleName(const CQelCyclePlanMan& cycles, const std::string& prefix);

// The range of a cell's seconds.
inline constexpr int32_t kMinCycleSeconds = 1;
inline constexpr int32_t kMaxCycleSeconds = std::numeric_limits<int32_t>::max();

// The seconds a cell's committed text gives: digits from 1 to 2147483647;
// nothing for anything else (0, the empty text, letters, signs, more than
// the field holds), which the cell does not take.
std::optional<int32_t> ParseSecondsEntry(const std::string& text);

// What saving a cycle plan now called `current` under `wanted` takes.
enum class CycleSaveStep {
    Empty,  // no name
    Taken,  // another cycle plan has it
    Unsafe, // it cannot be a file name
    Add,    // a new cycle plan joins the manager
    Rename, // the cycle plan and its file take the new name
    Keep,   // the same name: only the file is written
};
CycleSaveStep CheckCycleSave(const CQelCyclePlanMan& cycles, const std::string& current, const std::string& wanted);

// What the operator hears before the editor shows a cycle plan whose file
// did not load (damaged or unreadable) as empty: one of the file notices
// below; null when it loaded.
const char* CycleFileNotice(const CQelCyclePlan& cycle);

// The editor's messages; each goes through the translation table.
namespace cycletext {
inline constexpr char kNameEmpty[] = "轮巡方案名称不能为空";
inline constexpr char kNameTaken[] = "该轮巡方案名称已经存在";
inline constexpr char kNameUnsafe[] =
    "轮巡方案名称不能用作文件名：请不要使用路径符号、控制字符、GB2312 以外的字符或过长的名称";
inline constexpr char kNotSaved[] = "轮巡方案无法保存！";
inline constexpr char kNotRenamed[] = "轮巡方案文件无法改名！";
inline constexpr char kListNotSaved[] = "轮巡方案列表无法保存！";
inline constexpr char kFileKept[] = "轮巡方案文件无法读取，现显示为空；原文件已保留为同名 .bad 文件，保存后将被替换";
inline constexpr char kFileLeft[] = "轮巡方案文件无法读取，现显示为空；原文件保持原样，不会被覆盖";
} // namespace cycletext
