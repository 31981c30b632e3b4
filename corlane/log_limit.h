#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "corlane/file_store.h"

// The bound every log file keeps to in a day, shared by the text and binary
// logs and the program's own logs, and the one way they open their files.
namespace qz::vok::detail {

// A day's file of any log takes at most this much. A busy day at the debug
// level stays far below it; a link that floods fills it within seconds,
// and then a day costs no more than this of the disk.
inline constexpr uint64_t log_day_limit = uint64_t(32) << 20;

// What ends a day's log at its limit, without a line end.
std::string log_limit_notice(uint64_t limit);

// Where a log's file lies: `below` (its folders, then its name) in `base`.
// The base is taken as it is; each folder below it is made when missing
// and, as the file, never reached through a link.
struct log_place {
    std::string base;
    std::string below;
    std::string path() const;
};

// `below` in a folder of the program's own (its log folder): from the main
// folder down, so that no folder the program makes is reached through a
// link. A folder elsewhere is the base.
log_place own_log_place(const std::string& folder, const std::string& below);

// Entries while they and the notice fit under the limit, then the notice
// (at the end of a file that does not end with it already), then nothing
// until the next day.
class day_cap {
public:
    enum class verdict { write, notice, drop };

    explicit day_cap(uint64_t limit = log_day_limit) : limit_(limit) {}

    // Whether the log takes nothing more on `date`: it reached its limit.
    bool closed(uint32_t date) const { return full_date_ == date; }
    // Once a day for each file that stands at the log's place, when it is
    // opened: the day's bytes (from `day_start` to the `size` the file at
    // `fd` holds) that an earlier start ended with the notice end the day
    // here too.
    void look(uint32_t date, int fd, uint64_t day_start, uint64_t size);
    // For an entry of `size` bytes on `date` to the file at `fd`, which
    // holds `held` of the day's bytes, when the notice takes
    // `notice_size`: an entry is written only while the notice still fits
    // after it, so a file this cap ends stays within the limit. One that
    // another writer filled gets the notice unless it ends with it.
    verdict admit(uint32_t date, int fd, uint64_t held, uint64_t size, uint64_t notice_size);
    uint64_t limit() const { return limit_; }

private:
    friend file_store::opened_file open_day_log(const log_place& place, uint32_t date, day_cap& cap, int access);

    // Whether the last of the file's `day_bytes` (it ends at `size`) hold the notice.
    bool ends_with_notice(int fd, uint64_t day_bytes, uint64_t size) const;

    uint64_t limit_;
    uint32_t full_date_ = 0;
    uint32_t looked_date_ = 0;
    std::pair<uint64_t, uint64_t> looked_file_; // its device and inode
    uint32_t told_date_ = 0;                    // the day a refused place was said to be
};

// Opens the day's file of a log to append to it (made when missing, with
// its folders below the place's base) as every file is opened, never
// through a link: while a link, pipe, folder or anything but a file of one
// name stands in its place or in one of its folders' places, or the file
// or a folder is refused for lack of permission, nothing is logged, which
// is said once a day on stderr. Not opened (fd -1) once the day is closed.
file_store::opened_file open_day_log(const log_place& place, uint32_t date, day_cap& cap, int access);

// Appends `text` to the day's file at `place`, its size counting as the
// day's. The entry that would leave no room for `notice` gets the notice
// written instead (limited), and so do none after it that day.
enum class append_result { written, limited, failed };
append_result append_to_day_log(const log_place& place, uint32_t date, std::string_view text, day_cap& cap,
                                std::string_view notice);

} // namespace qz::vok::detail
