/*
 * Writes levelled printf-style entries to one log file per day, with a mutex around each write. An
 * entry first passes the level test (the subclass hook _update_loglevel runs, then level_ is read)
 * and is formatted by vformat. _write_logline then lets _check_logpath choose the day's place and
 * appends one chunk through detail::append_to_day_log under the shared day_cap_. A queued header
 * and "LOGLEVEL=" line go in front of the next entry and are cleared only when a chunk is written,
 * so a limited or failed write keeps them for a later one.
 */
#include "corlane/logfile.h"

#include "corlane/fstr.h"
#include "corlane/initial_path.h"
#include "corlane/log_limit.h"
#include "corlane/log_path.h"
#include "corlane/vformat.h"
#include "corlane/xdatetime.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace qz::vok {

namespace {

// These rules frame the header block that starts a file's first written chunk, around
// pending_header_.
const char* const k_open_rule = "===================  Start Log  ==================";
const char* const k_close_rule = "==================================================";

// Only values above LOG_DEBUG (5) change; LOG_OFF and the other levels are kept.
logfile::LOG_LEVEL clamp_level(logfile::LOG_LEVEL level)
{
    return level > logfile::LOG_DEBUG ? logfile::LOG_DEBUG : level;
}

// The text queued in pending_level_line_, e.g. LOG_EVENT gives "LOGLEVEL=3".
std::string level_line(logfile::LOG_LEVEL level)
{
    return fstr_format("LOGLEVEL=%d", static_cast<int>(level));
}

const char* level_tag(logfile::LOG_LEVEL level)
{
    // Indexed by the level value 0 to 5, and any other value gets "XX", so an error entry reads
    // "hh:mm:ss ER> text".
    static const char* const tags[] = {"  ", "ER", "WN", "EV", "DT", "DB"};
    return level >= 0 && level <= 5 ? tags[level] : "XX";
}

std::string stamp_now()
{
    // The stamp for the header queued at construction and at each change of day.
    xdatetime now = xdatetime::get_curdatetime();
    return fstr_format("Date:%04d-%02d-%02d Time:%02d:%02d:%02d", now.get_year(), now.get_month(), now.get_day(),
                       now.get_hour(), now.get_minute(), now.get_second());
}

} // namespace

// Nothing touches the disk here: the header and level line wait for the first entry that is
// written, so a log that never writes makes no file.
logfile::logfile(const std::string& name, const LOG_LEVEL& level, const std::string& folder, bool daily_subfolder)
    : folder_(folder), name_(detail::log_file_name(name)), daily_subfolder_(daily_subfolder),
      level_(clamp_level(level)), pending_header_(stamp_now()), pending_level_line_(level_line(clamp_level(level)))
{
}

logfile::~logfile() = default;

// Each level gets a variadic entry and a va_list ("v") entry, both handing over to _logv; va_end
// runs only after _logv has used the list.
#define LOGFILE_ENTRY(function, level)                                                                                 \
    void logfile::function(const char* format, ...)                                                                    \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        _logv(level, format, args);                                                                                    \
        va_end(args);                                                                                                  \
    }                                                                                                                  \
    void logfile::function##v(const char* format, va_list args)                                                        \
    {                                                                                                                  \
        _logv(level, format, args);                                                                                    \
    }

LOGFILE_ENTRY(error, LOG_ERROR)
LOGFILE_ENTRY(warn, LOG_WARN)
LOGFILE_ENTRY(event, LOG_EVENT)
LOGFILE_ENTRY(detail, LOG_DETAIL)
LOGFILE_ENTRY(debug, LOG_DEBUG)

#undef LOGFILE_ENTRY

bool logfile::is_level_enable(const LOG_LEVEL& level)
{
    // The hook runs on every test, so a subclass can refresh level_ before it is read.
    _update_loglevel();
    LOG_LEVEL current = level_.load();
    // LOG_OFF refuses every level, level 0 included; e.g. at LOG_WARN (2) errors and warnings pass
    // and LOG_EVENT (3) does not.
    return current != LOG_OFF && current >= level;
}

void logfile::set_level(const LOG_LEVEL& level)
{
    LOG_LEVEL wanted = clamp_level(level);
    std::lock_guard<std::mutex> lock(mutex_);
    // The early return keeps an unchanged level from queueing its line again; the mutex guards
    // pending_level_line_ against writing threads.
    if (wanted == level_.load())
        return;
    level_.store(wanted);
    pending_level_line_ = level_line(wanted);
}

void logfile::_update_loglevel() {}

std::string logfile::_get_default_logdir()
{
    const fs::path& start = detail::initial_path();
    // An empty start path gives an empty folder, which _check_logpath takes as nowhere to log.
    if (start.empty())
        return {};
    fs::path dir = start / "log";
    std::error_code ec;
    fs::file_status st = fs::status(dir, ec);
    // Only the "log" folder itself is made; a failed create is not reported and the path is
    // returned anyway.
    if (ec || !fs::exists(st))
        fs::create_directory(dir, ec);
    return dir.string();
}

void logfile::_logv(LOG_LEVEL level, const char* format, va_list args)
{
    // The level test comes first, so a refused entry is never formatted.
    if (!is_level_enable(level))
        return;
    std::string text = detail::vformat(format, args);
    _write_logline(level, text.c_str());
}

bool logfile::_check_logpath()
{
    const uint32_t today = xdatetime::get_curdatetime().get_date().get_date();
    // The path is chosen once per date; later entries of the same day return here at once.
    if (today == current_date_)
        return true;
    // The default folder is looked up only while folder_ is empty; once found it is kept.
    if (folder_.empty()) {
        folder_ = _get_default_logdir();
        default_folder_ = true;
    }
    // An empty folder must not turn into a date folder at the root.
    if (folder_.empty())
        return false;

    // The day's folder is made as the file is opened.
    std::string below = detail::log_file_leaf(name_, today);
    // With daily subfolders the leaf goes into a folder named by the date padded to eight digits.
    if (daily_subfolder_)
        below = fstr_format("%08d", static_cast<int>(today)) + "/" + below;
    // Only a change from an earlier day gets the continuation header, naming the previous day's
    // file; it replaces any header still pending.
    if (current_date_ != 0) {
        pending_header_ =
            stamp_now() + "\n**THIS IS A CONTINUING LOG**\nthe previous file is [" + current_place_.path() + "]";
    }
    current_date_ = today;
    // The default folder goes through own_log_place, checked from the main folder down; a folder
    // given by the caller is the base as it stands.
    current_place_ = default_folder_ ? detail::own_log_place(folder_, below) : detail::log_place{folder_, below};
    return true;
}

void logfile::_write_logline(LOG_LEVEL level, const char* text)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!_check_logpath())
        return;

    // Built piece by piece, which GCC 12 at -O3 does not misread.
    std::string chunk;
    // A pending header makes the chunk open with a newline, the start rule, the header and the
    // closing rule.
    if (!pending_header_.empty()) {
        chunk.append("\n").append(k_open_rule).append("\n").append(pending_header_);
        chunk.append("\n").append(k_close_rule).append("\n");
    }
    if (!pending_level_line_.empty())
        chunk.append(pending_level_line_).append("\n");
    xdatetime now = xdatetime::get_curdatetime();
    const std::string clock = fstr_format("%02d:%02d:%02d ", now.get_hour(), now.get_minute(), now.get_second());
    chunk.append(clock).append(level_tag(level)).append("> ").append(text ? text : "").append("\n");
    // The notice carries the same clock and the warning tag, so a day that reaches its limit ends
    // with a line shaped like an entry.
    std::string notice = clock;
    notice.append(level_tag(LOG_WARN)).append("> ").append(detail::log_limit_notice(day_cap_.limit())).append("\n");

    // Only a written chunk clears the pending lines; after limited or failed they stay queued for
    // the next entry that is written.
    if (detail::append_to_day_log(current_place_, current_date_, chunk, day_cap_, notice) ==
        detail::append_result::written) {
        pending_header_.clear();
        pending_level_line_.clear();
    }
}

} // namespace qz::vok
