/*
 * Appends lines to one dated log file per name, capped per day by a day_cap shared by every
 * CBuilderLog of that name. Write opens the file on the first line, or when today's date differs
 * from the open file's. It then asks the shared cap for a verdict: write the line, write the limit
 * notice, or drop it. A notice, a drop or a failed open switches this log off for good.
 */
#include "builder/builder_log.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <unistd.h>

#include "core/debug_logs.h"
#include "corlane/log_limit.h"

namespace cap = qz::vok::detail;

namespace {

// Builders run on the UI thread; the lock only keeps a stray caller safe.
std::mutex& LogsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One day's bound for each log name, whichever builder writes it.
cap::day_cap& CapOf(const std::string& name)
{
    static std::map<std::string, cap::day_cap> caps;
    // operator[] adds a default day_cap the first time a name is seen, and std::map keeps that
    // reference valid across later inserts.
    return caps[name];
}

} // namespace

CBuilderLog::CBuilderLog(std::string name) : name_(std::move(name)) {}

CBuilderLog::~CBuilderLog()
{
    Close();
}

void CBuilderLog::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool CBuilderLog::Open(const qz::vok::xdate& day)
{
    Close();
    cap::day_cap& dayCap = CapOf(name_);
    const qz::vok::file_store::opened_file file =
        cap::open_day_log(DatedLogPlace(day, name_, ".LOG"), day.get_date(), dayCap, O_RDWR);
    if (file.fd < 0)
        return false;
    fd_ = file.fd;
    date_ = day.get_date();
    held_ = file.size;
    dayCap.look(date_, fd_, 0, held_);
    return true;
}

void CBuilderLog::Write(std::string_view line)
{
    if (off_)
        return;
    std::lock_guard<std::mutex> lock(LogsMutex());
    const qz::vok::xdate day = qz::vok::xdatetime::get_curdatetime().get_date();
    const uint32_t today = day.get_date();
    if ((fd_ < 0 || date_ != today) && !Open(day)) {
        off_ = true;
        return;
    }
    cap::day_cap& dayCap = CapOf(name_);
    const std::string notice = cap::log_limit_notice(dayCap.limit()) + "\r\n";
    switch (dayCap.admit(today, fd_, held_, line.size(), notice.size())) {
    case cap::day_cap::verdict::write:
        // Only a written line adds to held_. A failed write closes the file without setting off_,
        // so the next line reopens it through Open.
        if (qz::vok::file_store::write_all(fd_, line))
            held_ += line.size();
        else
            Close();
        return;
    case cap::day_cap::verdict::notice: qz::vok::file_store::write_all(fd_, notice); break;
    case cap::day_cap::verdict::drop: break;
    }
    off_ = true;
}
