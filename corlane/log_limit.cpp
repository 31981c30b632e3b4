#include "corlane/log_limit.h"

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace qz::vok::detail {

namespace {

// Room around the notice in a file's last bytes: a line's time stamp and
// level, a binary record's header, line ends.
constexpr uint64_t notice_slack = 32;

} // namespace

std::string log_limit_notice(uint64_t limit)
{
    return "this log reached its limit of " + std::to_string(limit) +
           " bytes for the day; the rest of the day is not logged";
}

void day_cap::look(uint32_t date, int fd, uint64_t day_start, uint64_t size)
{
    if (looked_date_ == date)
        return;
    looked_date_ = date;
    const std::string notice = log_limit_notice(limit_);
    const uint64_t today = size - std::min(day_start, size);
    std::string tail(std::min<uint64_t>(today, notice.size() + notice_slack), '\0');
    const ssize_t n = ::pread(fd, tail.data(), tail.size(), off_t(size - tail.size()));
    if (n > 0 && tail.substr(0, size_t(n)).find(notice) != std::string::npos)
        full_date_ = date;
}

day_cap::verdict day_cap::admit(uint32_t date, uint64_t held, uint64_t size)
{
    if (date == full_date_)
        return verdict::drop;
    if (held <= limit_ && size <= limit_ - held)
        return verdict::write;
    full_date_ = date;
    return held < limit_ ? verdict::notice : verdict::drop;
}

file_store::opened_file open_day_log(const std::string& path, uint32_t date, day_cap& cap, int access)
{
    if (cap.closed(date))
        return {};
    file_store::opened_file file = file_store::open_regular(path, access | O_APPEND | O_CREAT | O_NOFOLLOW);
    if (file.not_a_file && cap.told_date_ != date) {
        cap.told_date_ = date;
        std::fprintf(stderr, "tavrix: nothing is logged to %s today: %s\n", path.c_str(), file.error.c_str());
    }
    return file;
}

append_result append_to_day_log(const std::string& path, uint32_t date, std::string_view text, day_cap& cap,
                                std::string_view notice)
{
    const file_store::opened_file file = open_day_log(path, date, cap, O_RDWR);
    if (file.fd < 0)
        return cap.closed(date) ? append_result::limited : append_result::failed;
    cap.look(date, file.fd, 0, file.size);
    append_result result = append_result::limited;
    switch (cap.admit(date, file.size, text.size())) {
    case day_cap::verdict::write:
        result = file_store::write_all(file.fd, text) ? append_result::written : append_result::failed;
        break;
    case day_cap::verdict::notice: file_store::write_all(file.fd, notice); break;
    case day_cap::verdict::drop: break;
    }
    ::close(file.fd);
    return result;
}

} // namespace qz::vok::detail
