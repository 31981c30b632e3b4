#pragma once
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "core/damaged_files.h"

// What the window says of the files found damaged or unreadable, and of the
// plan files the lists lacked: a lead text per kind, then each file's path
// with what became of it. At most kNamedFiles paths are named in one
// message, one at least of each kind; the rest of a kind are counted at
// the end of its last line named, and the log names them all.
namespace damagetext {
inline constexpr char kFiles[] = "以下文件已损坏或无法读取，程序按默认设置或其中可读的部分继续运行：";
inline constexpr char kPlanOpenedWith[] = "方案已打开，但以下文件已损坏或无法读取，读不出的台标按默认设置显示：";
inline constexpr char kKeptAsBad[] = "%1（原文件已保留为同名 .bad 文件）";
inline constexpr char kLeftAsItIs[] = "%1（原文件保持原样，不会被覆盖）";
inline constexpr char kListedAgain[] = "以下方案或轮巡方案文件不在其列表中，已重新列入：";
inline constexpr char kNameRefused[] = "以下文件的名称不能用作方案或轮巡方案的名称，未列入列表，文件保持原样：";
inline constexpr char kMoreFiles[] = "%1；另有 %2 个文件未在此列出，完整列表见日志。";
inline constexpr size_t kNamedFiles = 20;
} // namespace damagetext

// `lead` translated, then a line for each of `paths`.
QString DamagedFilesText(const char* lead, const std::vector<std::string>& paths);
// The damaged files, then those listed again, then those left out for
// their names, each kind under its lead.
QString FileNoticesText(const std::map<FileNotice, std::vector<std::string>>& notices);
