/*
 * Appends raw records to one log file per day through a writer that all copies of a handle share.
 * Each write takes the writer's mutex and checks the date, switching to a new day's file when it
 * has changed. It opens that file only when none is open and asks detail::day_cap whether the
 * record still fits the day's limit. A record is a seven-byte header, holding the local hour,
 * minute and second and the 32-bit length low byte first, followed by the data. held_ keeps the
 * open file's size for the cap, and close() drops both the file and the date so the next write
 * starts over.
 */
#include "corlane/binary_log_file.h"

#include "corlane/current_time.h"
#include "corlane/file_store.h"
#include "corlane/log_limit.h"
#include "corlane/log_path.h"
#include "corlane/xdatetime.h"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qz::vok {

class binary_log_file::writer {
public:
    writer(const std::string& folder, const std::string& name) : folder_(folder), name_(detail::log_file_name(name)) {}
    ~writer() { close_file(); }
    writer(const writer&) = delete;
    writer& operator=(const writer&) = delete;

    bool write(const void* data, uint32_t length)
    {
        // Null data with zero length is accepted and writes a header alone.
        if (!data && length > 0)
            return false;
        std::lock_guard<std::mutex> lock(mutex_);
        // The date check comes first, so a new day closes the old file before anything is opened.
        if (!check_day())
            return false;
        // The file is opened here only when none is open: on the first write, after a new day,
        // after close() or after a failed open.
        if (fd_ < 0) {
            const file_store::opened_file file = detail::open_day_log(place_, date_, cap_, O_RDWR);
            if (file.fd < 0)
                return false;
            fd_ = file.fd;
            held_ = file.size;
            cap_.look(date_, fd_, 0, held_);
        }
        const std::tm now = current_local_time();
        const std::string notice = detail::log_limit_notice(cap_.limit());
        // The cap is given the size this record would add and the size a limit notice would need,
        // and picks the verdict.
        switch (cap_.admit(date_, fd_, held_, uint64_t(sizeof(record_header)) + length,
                           sizeof(record_header) + notice.size())) {
        case detail::day_cap::verdict::write: return write_record(now, data, length);
        // The notice is written in place of the caller's record, so the write reports false.
        case detail::day_cap::verdict::notice: write_record(now, notice.data(), uint32_t(notice.size())); return false;
        case detail::day_cap::verdict::drop: break;
        }
        return false;
    }

    void close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        close_file();
        // With date_ at 0 the next check_day treats the day as new and looks for the folder again.
        date_ = 0;
        place_ = {};
    }

private:
    // A new day moves to a new file, but only into a folder that exists.
    bool check_day()
    {
        const uint32_t today = xdate::get_currdate().get_date();
        if (today == date_)
            return true;
        struct stat st {};
        if (::stat(folder_.c_str(), &st) != 0) {
            // date_ is left unchanged here, so every later write looks for the folder again until
            // it exists.
            close_file();
            return false;
        }
        date_ = today;
        place_ = {folder_, detail::log_file_leaf(name_, today)};
        close_file();
        return true;
    }

    using record_header = uint8_t[7];

    bool write_record(const std::tm& now, const void* data, uint32_t length)
    {
        // A length of 300 (0x12C) is stored as 0x2C, 0x01, 0x00, 0x00.
        const record_header header = {
            static_cast<uint8_t>(now.tm_hour),  static_cast<uint8_t>(now.tm_min),  static_cast<uint8_t>(now.tm_sec),
            static_cast<uint8_t>(length),       static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length >> 16),
            static_cast<uint8_t>(length >> 24),
        };
        return write_all(header, sizeof header) && write_all(data, length);
    }

    bool write_all(const void* data, uint32_t length)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        while (length > 0) {
            ssize_t n = ::write(fd_, p, length);
            if (n < 0 && errno == EINTR)
                continue;
            // A write of zero bytes counts as a failure, so the loop cannot spin without making
            // progress.
            if (n <= 0)
                return false;
            p += n;
            length -= static_cast<uint32_t>(n);
            // held_ grows by each byte actually written, so a record cut short still counts toward
            // the file's size.
            held_ += static_cast<uint64_t>(n);
        }
        return true;
    }

    void close_file()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    const std::string folder_;
    const std::string name_;
    int fd_ = -1;
    uint32_t date_ = 0;
    uint64_t held_ = 0; // the open file's size
    detail::day_cap cap_;
    detail::log_place place_;
    std::mutex mutex_;
};

binary_log_file::binary_log_file(const std::string& folder, const std::string& name)
    : writer_(std::make_shared<writer>(folder, name))
{
}

bool binary_log_file::write(const void* data, const uint32_t& length)
{
    return writer_->write(data, length);
}

void binary_log_file::close()
{
    writer_->close();
}

} // namespace qz::vok
