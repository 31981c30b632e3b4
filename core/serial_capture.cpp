#include "core/serial_capture.h"

#include "corlane/app_path.h"
#include "corlane/file_store.h"
#include "corlane/xdatetime.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace store = qz::vok::file_store;
using qz::vok::detail::day_cap;

namespace {

// Where the day's bytes begin in the capture, "yyyymmdd offset", kept on
// the file itself: the capture adds nothing to the bytes it keeps, and a
// later start of the same day must count what an earlier one wrote.
constexpr char kDayStartAttribute[] = "user.tavrix.day_start";

uint32_t LocalDate(int64_t seconds)
{
    const std::time_t time = std::time_t(seconds);
    std::tm parts{};
    localtime_r(&time, &parts);
    return uint32_t(parts.tm_year + 1900) * 10000 + uint32_t(parts.tm_mon + 1) * 100 + uint32_t(parts.tm_mday);
}

uint64_t DayStart(const store::opened_file& file, uint32_t today)
{
    char mark[64] = {};
    unsigned date = 0;
    unsigned long long offset = 0;
    if (::fgetxattr(file.fd, kDayStartAttribute, mark, sizeof mark - 1) > 0 &&
        std::sscanf(mark, "%u %llu", &date, &offset) == 2 && date == today && offset <= file.size)
        return offset;
    // Changed today with no mark of where the day began (a file system
    // without attributes): all of it counts as the day's.
    if (file.size > 0 && LocalDate(file.mtime) == today)
        return 0;
    const std::string text = std::to_string(today) + " " + std::to_string(file.size);
    ::fsetxattr(file.fd, kDayStartAttribute, text.data(), text.size(), 0);
    return file.size;
}

} // namespace

SerialCapture& SerialCapture::Shared()
{
    static SerialCapture capture;
    return capture;
}

bool SerialCapture::Keep(const void* data, size_t length, std::string& error)
{
    const qz::vok::detail::log_place place = qz::vok::detail::own_log_place(qz::vok::path::GetLogPath(), kFileName);
    const std::string path = place.path();
    const uint32_t today = qz::vok::xdatetime::get_curdatetime().get_date().get_date();
    std::lock_guard lock(mutex_);
    const store::opened_file file = qz::vok::detail::open_day_log(place, today, cap_, O_RDWR);
    if (file.fd < 0) {
        if (cap_.closed(today))
            return true; // past the limit
        error = "cannot open " + path + ": " + file.error;
        return false;
    }
    if (today != date_) {
        date_ = today;
        dayStart_ = DayStart(file, today);
        cap_.look(today, file.fd, dayStart_, file.size);
    }
    // A file cut short since counts whole.
    const uint64_t held = file.size >= dayStart_ ? file.size - dayStart_ : file.size;
    bool written = true;
    const std::string notice = "\r\n" + qz::vok::detail::log_limit_notice(cap_.limit()) + "\r\n";
    switch (cap_.admit(today, file.fd, held, length, notice.size())) {
    case day_cap::verdict::write:
        written = store::write_all(file.fd, std::string_view(static_cast<const char*>(data), length));
        break;
    case day_cap::verdict::notice: store::write_all(file.fd, notice); break;
    case day_cap::verdict::drop: break;
    }
    if (!written)
        error = "cannot write " + path + ": " + std::strerror(errno);
    ::close(file.fd);
    return written;
}
