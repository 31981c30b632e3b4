/*
 * Appends text to a per-day log file under a daily byte limit. open_in_place reaches the file from
 * a base folder one component at a time, refusing links and creating missing folders. open_day_log
 * adds the append and create flags and reports a refused file once per day. append_to_day_log then
 * has day_cap look at the file and admit the text. A day_cap keeps the date it found full, the
 * date and file it last looked at, and the date it last reported, so a file that already ends with
 * the limit notice is recognised and not written again.
 */
#include "corlane/log_limit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "corlane/app_path.h"
#include "corlane/log_path.h"

namespace qz::vok::detail {

namespace {

// Room around the notice in a file's last bytes: a line's time stamp and
// level, a binary record's header, line ends.
constexpr uint64_t notice_slack = 32;

// Why the folder `name` in `dir_fd` (shown as `shown`) could not be opened.
std::string folder_fault(int dir_fd, const std::string& name, const std::string& shown, int err, bool& not_a_folder)
{
    // ENOTDIR and ELOOP are what an O_DIRECTORY | O_NOFOLLOW open gives for a non-folder or a
    // link; a second look that does not follow links tells which it was.
    struct stat st {};
    not_a_folder = err == ENOTDIR || err == ELOOP;
    if (not_a_folder && ::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return shown + " is a link, not a folder";
    if (not_a_folder)
        return shown + " is not a folder";
    return shown + ": " + std::strerror(err);
}

// Opens the place's file as open_regular does, walking down from its base
// one folder at a time so that none is reached through a link.
file_store::opened_file open_in_place(const log_place& place, int flags)
{
    file_store::opened_file file;
    int dir_fd = ::open(place.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) {
        file.err = errno;
        file.error = place.base + ": " + std::strerror(file.err);
        return file;
    }
    std::string shown = place.base;
    size_t start = 0;
    // Each name before a slash is a folder; the part after the last slash is the file itself,
    // opened after the loop.
    for (size_t slash; (slash = place.below.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string name = place.below.substr(start, slash - start);
        shown = log_path_join(shown, name);
        constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
        int next = ::openat(dir_fd, name.c_str(), folder_flags);
        // A missing folder is created (0777 less the umask) and opened again. EEXIST counts as
        // success, since another writer may create the folder between the two calls.
        if (next < 0 && errno == ENOENT && (::mkdirat(dir_fd, name.c_str(), 0777) == 0 || errno == EEXIST))
            next = ::openat(dir_fd, name.c_str(), folder_flags);
        if (next < 0) {
            file.err = errno;
            file.error = folder_fault(dir_fd, name, shown, file.err, file.not_a_file);
            ::close(dir_fd);
            return file;
        }
        ::close(dir_fd);
        dir_fd = next;
    }
    // O_NOFOLLOW is added so the file itself cannot be a link, even when the caller's flags lack
    // it.
    file = file_store::open_regular_at(dir_fd, place.below.substr(start), flags | O_NOFOLLOW);
    ::close(dir_fd);
    // Appending to a file of two names would write into the other one.
    if (file.fd >= 0 && file.names > 1) {
        ::close(file.fd);
        file.fd = -1;
        file.not_a_file = true;
        file.error = "it has " + std::to_string(file.names) + " names (hard links)";
    }
    return file;
}

} // namespace

std::string log_limit_notice(uint64_t limit)
{
    return "this log reached its limit of " + std::to_string(limit) +
           " bytes for the day; the rest of the day is not logged";
}

std::string log_place::path() const
{
    return log_path_join(base, below);
}

log_place own_log_place(const std::string& folder, const std::string& below)
{
    const std::string main = path::GetMainPath();
    // This is a prefix test on main plus a slash, so a sibling named main plus more letters does
    // not match and a main of "/" is excluded. With main "/m", folder "/m/logs" and below "a.log",
    // base becomes "/m" and below "logs/a.log", so the walk also checks logs for links.
    if (!main.empty() && main != "/" && folder.rfind(main + "/", 0) == 0)
        return {main, log_path_join(folder.substr(main.size() + 1), below)};
    return {folder, below};
}

bool day_cap::ends_with_notice(int fd, uint64_t day_bytes, uint64_t size) const
{
    const std::string notice = log_limit_notice(limit_);
    // Only bytes counted as today's are searched, capped at the notice's length plus notice_slack,
    // so a notice further up the file does not count.
    std::string tail(std::min<uint64_t>(std::min(day_bytes, size), notice.size() + notice_slack), '\0');
    const ssize_t n = ::pread(fd, tail.data(), tail.size(), off_t(size - tail.size()));
    return n > 0 && tail.substr(0, size_t(n)).find(notice) != std::string::npos;
}

void day_cap::look(uint32_t date, int fd, uint64_t day_start, uint64_t size)
{
    struct stat st {};
    // The look is skipped when this same file (device and inode) was already looked at for this
    // date; a new date or a different file is read again.
    if (::fstat(fd, &st) != 0 ||
        (looked_date_ == date && looked_file_ == std::pair(uint64_t(st.st_dev), uint64_t(st.st_ino))))
        return;
    looked_date_ = date;
    looked_file_ = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
    // day_start is clamped to size so the day's byte count cannot underflow when the file is
    // shorter.
    if (ends_with_notice(fd, size - std::min(day_start, size), size))
        full_date_ = date;
}

day_cap::verdict day_cap::admit(uint32_t date, int fd, uint64_t held, uint64_t size, uint64_t notice_size)
{
    if (date == full_date_)
        return verdict::drop;
    // This tests held + notice_size + size <= limit as subtractions so nothing overflows, and it
    // keeps room for the notice. With limit 100, held 60 and a 30-byte notice, 10 bytes are
    // written and 11 are not.
    if (held <= limit_ && notice_size <= limit_ - held && size <= limit_ - held - notice_size)
        return verdict::write;
    // Once the limit is passed, the whole date is marked full. The notice is written only if the
    // file does not already end with it, since another writer appending to the same file may have
    // written it.
    full_date_ = date;
    struct stat st {};
    const bool ended = ::fstat(fd, &st) == 0 && ends_with_notice(fd, held, uint64_t(st.st_size));
    return ended ? verdict::drop : verdict::notice;
}

file_store::opened_file open_day_log(const log_place& place, uint32_t date, day_cap& cap, int access)
{
    // A closed date gives a default opened_file with fd -1, which append_to_day_log reports as
    // limited.
    if (cap.closed(date))
        return {};
    file_store::opened_file file = open_in_place(place, access | O_APPEND | O_CREAT);
    const bool refused = file.err == EACCES || file.err == EPERM;
    // Only a refused or non-regular file is reported, and at most once per date for this cap;
    // other failures are not reported here.
    if ((file.not_a_file || refused) && cap.told_date_ != date) {
        cap.told_date_ = date;
        std::fprintf(stderr, "tavrix: nothing is logged to %s today: %s\n", place.path().c_str(), file.error.c_str());
    }
    return file;
}

append_result append_to_day_log(const log_place& place, uint32_t date, std::string_view text, day_cap& cap,
                                std::string_view notice)
{
    const file_store::opened_file file = open_day_log(place, date, cap, O_RDWR);
    if (file.fd < 0)
        return cap.closed(date) ? append_result::limited : append_result::failed;
    // With day_start 0, the file's whole size counts as today's bytes.
    cap.look(date, file.fd, 0, file.size);
    append_result result = append_result::limited;
    switch (cap.admit(date, file.fd, file.size, text.size(), notice.size())) {
    case day_cap::verdict::write:
        result = file_store::write_all(file.fd, text) ? append_result::written : append_result::failed;
        break;
    // Writing the notice leaves the result limited, and a failure to write it is not reported.
    case day_cap::verdict::notice: file_store::write_all(file.fd, notice); break;
    case day_cap::verdict::drop: break;
    }
    ::close(file.fd);
    return result;
}

} // namespace qz::vok::detail
