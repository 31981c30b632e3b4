#pragma once
// The builders' daily logs, "<log folder>/<yyyymmdd>/<name>-<yyyymmdd>.LOG",
// each line appended as it is, whatever the log level. They open and end
// as every log does (qz::vok::detail::open_day_log): never waiting on a
// pipe, never through a link, and at the day's limit with one line saying
// so, the limit shared by every builder of that name.
#include <cstdint>
#include <string>
#include <string_view>

#include "corlane/xdatetime.h"

// One builder's (so one Send's) hold on its log: the file is opened at its
// first line, and again on a new day, so a line costs one write. A write
// that fails closes it, and the next line opens it again; while it cannot
// be opened, or once the day's limit is reached, the log is off for the
// rest of the Send and its lines cost nothing.
class CBuilderLog {
public:
    explicit CBuilderLog(std::string name);
    ~CBuilderLog();
    CBuilderLog(const CBuilderLog&) = delete;
    CBuilderLog& operator=(const CBuilderLog&) = delete;

    void Write(std::string_view line);

private:
    bool Open(const qz::vok::xdate& day);
    void Close();

    std::string name_;
    int fd_ = -1;
    uint32_t date_ = 0;
    uint64_t held_ = 0; // the open file's size
    bool off_ = false;
};
