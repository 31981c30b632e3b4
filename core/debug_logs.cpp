/*
 * Sends each kind of plain-text log (sender, sender error, debug, system time) to its own dated
 * file through one helper, AppendToDatedLog. That helper reads today's date, then, under one
 * mutex, picks the cap kept for that kind and passes path, day, text, cap and limit notice to
 * append_to_day_log. WriteSysTimeLog writes twice: the plain text to the debug log, then the
 * stamped text to its own file.
 */
#include "core/debug_logs.h"

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

#include "corlane/app_path.h"
#include "corlane/fstr.h"
#include "corlane/log_limit.h"
#include "corlane/xdatetime.h"

namespace {

const char kSenderTag[] = "Pro8x8Sender";
const char kDebugTag[] = "DebugLog";
const char kSysTimeTag[] = "SysTimeLog";

// One cap for each kind's file, shared by every thread that writes it.
std::mutex g_capsMutex;
// Keyed by tag plus extension, so "Pro8x8Sender.LOG" and "Pro8x8Sender.ELOG" count apart; entries
// are created on first use and never erased.
std::map<std::string, qz::vok::detail::day_cap> g_caps;

void AppendToDatedLog(const char* tag, const char* extension, const std::string& text)
{
    // Read once, before the lock, so the file's name and the day handed on below come from the
    // same date.
    const qz::vok::xdate today = qz::vok::xdatetime::get_curdatetime().get_date();
    std::lock_guard<std::mutex> lock(g_capsMutex);
    // The reference is used only while the lock is held.
    qz::vok::detail::day_cap& cap = g_caps[std::string(tag) + extension];
    // The notice is framed by line ends so it stands on a line of its own.
    qz::vok::detail::append_to_day_log(DatedLogPlace(today, tag, extension), today.get_date(), text, cap,
                                       "\r\n" + qz::vok::detail::log_limit_notice(cap.limit()) + "\r\n");
}

} // namespace

// The folder is the day's tostr() text; the name is tag, '-', the day's get_date() number and the
// extension; own_log_place joins it to the log folder.
qz::vok::detail::log_place DatedLogPlace(const qz::vok::xdate& day, const std::string& tag, const char* extension)
{
    return qz::vok::detail::own_log_place(qz::vok::path::GetLogPath(),
                                          qz::vok::fstr_format("%s/%s-%d%s", day.tostr().c_str(), tag.c_str(),
                                                               static_cast<int>(day.get_date()), extension));
}

void WriteSenderLog(const std::string& text)
{
    AppendToDatedLog(kSenderTag, ".LOG", text);
}

void WriteSenderErrorLog(const std::string& text)
{
    AppendToDatedLog(kSenderTag, ".ELOG", text);
}

void WriteDebugLog(const std::string& text)
{
    AppendToDatedLog(kDebugTag, ".LOG", text);
}

void WriteSysTimeLog(const std::string& text)
{
    WriteDebugLog(text);
    // FormatLogTimestamp already ends in "\n", so each entry here ends "\n \r\n".
    AppendToDatedLog(kSysTimeTag, ".LOG", text + " " + FormatLogTimestamp() + " \r\n");
}

std::string FormatLogTimestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // Milliseconds since the epoch modulo 1000: 1234567 ms gives 567, printed below as "567"; 7
    // prints as "007".
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    // localtime_r fills the caller's `local` instead of a buffer shared between calls.
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    return qz::vok::fstr_format("%d-%02d-%02d %02d:%02d:%02d:%03d\n", local.tm_year + 1900, local.tm_mon + 1,
                                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
}
