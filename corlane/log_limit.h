#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "corlane/file_store.h"

// The bound every log file keeps to in a day, shared by the text and binary
// logs and the program's own logs.
namespace qz::vok::detail {

// A day's file of any log takes at most this much. A busy day at the debug
// level stays far below it; a link that floods fills it within seconds,
// and then a day costs no more than this of the disk.
inline constexpr uint64_t log_day_limit = uint64_t(32) << 20;

// What ends a day's log at its limit, without a line end.
std::string log_limit_notice(uint64_t limit);

// Entries while they fit under the limit, then one notice, then nothing
// until the next day.
class day_cap {
public:
    enum class verdict { write, notice, drop };

    explicit day_cap(uint64_t limit = log_day_limit) : limit_(limit) {}

    // Whether the log takes nothing more on `date`: it reached its limit.
    bool closed(uint32_t date) const { return full_date_ == date; }
    // Once a day, when the file is first opened that day: the day's bytes
    // (from `day_start` to the `size` the file at `fd` holds) that an
    // earlier start ended with the notice end the day here too.
    void look(uint32_t date, int fd, uint64_t day_start, uint64_t size);
    // For an entry of `size` bytes on `date` to a file that holds `held`
    // of the day's bytes. Past the limit, the notice goes only to a file
    // not yet at it: one that is was ended by another writer.
    verdict admit(uint32_t date, uint64_t held, uint64_t size);
    uint64_t limit() const { return limit_; }

private:
    friend file_store::opened_file open_day_log(const std::string& path, uint32_t date, day_cap& cap, int access);

    uint64_t limit_;
    uint32_t full_date_ = 0;
    uint32_t looked_date_ = 0;
    uint32_t told_date_ = 0; // the day something that is no file was said to stand in the log's place
};

// Opens the day's file of a log to append to it (made when missing) as
// every file is opened, and never through a link: while anything but a
// regular file stands in its place nothing is logged, which is said once a
// day on stderr. Not opened (fd -1) once the day is closed.
file_store::opened_file open_day_log(const std::string& path, uint32_t date, day_cap& cap, int access);

// Appends `text` to the day's file at `path`, its size counting as the
// day's. The entry that would pass `cap` gets `notice` written instead
// (limited), and so do none after it that day.
enum class append_result { written, limited, failed };
append_result append_to_day_log(const std::string& path, uint32_t date, std::string_view text, day_cap& cap,
                                std::string_view notice);

} // namespace qz::vok::detail
