#pragma once
#include <QString>
#include <string>
#include <vector>

// What the window says of the files found damaged or unreadable: a lead
// text, then each file's path with what became of the file.
namespace damagetext {
inline constexpr char kFiles[] = "以下文件已损坏或无法读取，程序按默认设置或其中可读的部分继续运行：";
inline constexpr char kPlanOpenedWith[] = "方案已打开，但以下文件已损坏或无法读取，读不出的台标按默认设置显示：";
inline constexpr char kKeptAsBad[] = "%1（原文件已保留为同名 .bad 文件）";
inline constexpr char kLeftAsItIs[] = "%1（原文件保持原样，不会被覆盖）";
} // namespace damagetext

// `lead` translated, then a line for each of `paths`.
QString DamagedFilesText(const char* lead, const std::vector<std::string>& paths);
