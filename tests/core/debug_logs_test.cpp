/*
 * Checks the dated logs written by the free Write*Log functions and by the logfile,
 * binary_log_file and SerialCapture classes. Text is appended unchanged or stamped where asked, it
 * never interleaves across threads, and one file that fails does not stop the others. Further
 * tests put something unusual in the place of a log: a folder, a pipe, a symbolic link, or a
 * folder or file the process may not open. They also start a day's file already near
 * qz::vok::detail::log_day_limit. Each test starts from an empty Log folder, and
 * DatedLog/DatedLogPath name the current day's file by its base name.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "core/debug_logs.h"
#include "core/serial_capture.h"
#include "corlane/app_path.h"
#include "corlane/binary_log_file.h"
#include "corlane/current_time.h"
#include "corlane/logfile.h"
#include "corlane/xdatetime.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using tavrix::test::DatedLog;
using tavrix::test::DatedLogPath;
using tavrix::test::Occurrences;
using tavrix::test::ReadText;

namespace {

class DebugLogsTest : public ::testing::Test {
protected:
    void SetUp() override { fs::remove_all(qz::vok::path::GetLogPath()); }
};

} // namespace

TEST_F(DebugLogsTest, EachKindAppendsItsTextUnchanged)
{
    // Sender text and error text share the base name Pro8x8Sender, with .ELOG for errors. The zero
    // inside "a\0b" must survive, so the whole byte count is written.
    WriteSenderLog("abc");
    WriteSenderLog("def\r\n");
    WriteSenderErrorLog("***SET WIN 1\r\n");
    WriteDebugLog("dbg");
    WriteDebugLog(std::string("a\0b", 3));
    EXPECT_EQ(DatedLog("Pro8x8Sender"), "abcdef\r\n");
    EXPECT_EQ(DatedLog("Pro8x8Sender", ".ELOG"), "***SET WIN 1\r\n");
    EXPECT_EQ(DatedLog("DebugLog"), std::string("dbga\0b", 6));
}

TEST_F(DebugLogsTest, SysTimeLogStampsTheTextWithLocalTime)
{
    // The stamp reads YYYY-MM-DD HH:MM:SS:mmm and ends with a newline; milliseconds follow a
    // colon.
    const std::regex stamp("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\n");
    const std::string formatted = FormatLogTimestamp();
    EXPECT_TRUE(std::regex_match(formatted, stamp)) << formatted;
    const std::string year = std::to_string(qz::vok::xdatetime::get_curdatetime().get_year());
    EXPECT_EQ(formatted.substr(0, 4), year);

    // WriteSysTimeLog also puts the bare text into DebugLog. Its own line is the text, a blank,
    // the stamp with its newline, then " \r\n".
    WriteSysTimeLog("x");
    EXPECT_EQ(DatedLog("DebugLog"), "x");
    const std::string line = DatedLog("SysTimeLog");
    const std::regex expected("x \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\n \r\n");
    EXPECT_TRUE(std::regex_match(line, expected)) << line;
}

TEST_F(DebugLogsTest, TextsOfManyThreadsNeverMix)
{
    // Six threads each write 300 lines.
    constexpr int kThreads = 6;
    constexpr int kTexts = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            // Long texts, so a split write would show.
            const std::string body(4000, static_cast<char>('a' + t));
            for (int i = 0; i < kTexts; ++i) {
                WriteDebugLog("<" + std::to_string(t) + body + ">\n");
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    std::istringstream lines(DatedLog("DebugLog"));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        // 4003 = '<' + digit + 4000 letters + '>'. A split or interleaved write shows as a wrong
        // length or mixed letters.
        ASSERT_EQ(line.size(), 4003u);
        // The digit names the writing thread, so the rest of the line must be that thread's
        // letter.
        const int t = line[1] - '0';
        ASSERT_EQ(line, "<" + std::to_string(t) + std::string(4000, static_cast<char>('a' + t)) + ">");
        ++count;
    }
    EXPECT_EQ(count, kThreads * kTexts);
}

TEST_F(DebugLogsTest, AFileThatCannotBeOpenedLosesOnlyThatText)
{
    fs::create_directories(DatedLogPath("DebugLog")); // a folder in the file's place
    WriteDebugLog("lost");
    WriteSysTimeLog("half");
    EXPECT_TRUE(fs::is_directory(DatedLogPath("DebugLog")));
    // rfind at position 0 tests that the file starts with "half ", so the lost DebugLog write did
    // not stop SysTimeLog.
    EXPECT_EQ(DatedLog("SysTimeLog").rfind("half ", 0), 0u);
}

// A log whose file, day folder or Log folder the program may not open is
// told once on stderr, as a link in its place is.
TEST_F(DebugLogsTest, APlaceRefusedForLackOfPermissionIsToldOnce)
{
    if (const auto why = tavrix::test::WhyNotAsNobody())
        GTEST_SKIP() << *why;
    const fs::path file = DatedLogPath("REFUSED");
    // The three places refused in turn are the Log folder, the day folder and the day's file.
    const fs::path refused[] = {file.parent_path().parent_path(), file.parent_path(), file};
    const fs::path told = fs::path(qz::vok::path::GetMainPath()) / "told.txt";
    for (const fs::path& path : refused) {
        SCOPED_TRACE(path);
        fs::remove_all(qz::vok::path::GetLogPath());
        tavrix::test::HandToNobody(qz::vok::path::GetMainPath());
        // Root's, which nobody may read but not write.
        fs::create_directories(path == file ? file.parent_path() : path);
        if (path == file)
            std::ofstream(file).close();
        // told.txt receives the child's stderr. Its permissions are opened so the child can
        // truncate and write it.
        std::ofstream(told).close();
        fs::permissions(told, fs::perms::all);
        EXPECT_EQ(tavrix::test::RunInChild(
                      [&] {
                          ::dup2(::open(told.c_str(), O_WRONLY | O_TRUNC), 2);
                          qz::vok::logfile log("refused", qz::vok::logfile::LOG_EVENT, qz::vok::path::GetLogPath(),
                                               true);
                          // Two refused events, yet only one notice may appear.
                          log.event("lost");
                          log.event("lost again");
                          return std::string();
                      },
                      true),
                  "");
        EXPECT_EQ(Occurrences(ReadText(told), "nothing is logged to " + file.string()), 1u) << ReadText(told);
    }
}

// Every log file: a pipe or a link in the day's file's place is never waited
// for nor written through; a day's file ends at its limit with one line
// saying so, whichever start wrote its bytes.
TEST_F(DebugLogsTest, LogFilesNeverBlockAndEndAtTheDayLimit)
{
    const tavrix::test::HangGuard guard;
    const std::string folder = qz::vok::path::GetLogPath();
    const std::string date = qz::vok::xdatetime::get_curdatetime().get_date().tostr();
    // Each day's file starts 400 bytes short of the limit, so the 100-byte entry fits and the
    // 400-byte one would pass it. SerialCapture is given 400, and the same two entries behave the
    // same way.
    const uint64_t nearlyFull = qz::vok::detail::log_day_limit - 400;
    // The capture spans days: where it can mark a day's start, it holds a day before's bytes too.
    const uint64_t yesterdays = ::setxattr(folder.c_str(), "user.probe", "", 0, 0) == 0 ? 1000 : 0;
    std::optional<qz::vok::logfile> text;
    std::optional<qz::vok::binary_log_file> binary;
    std::optional<SerialCapture> serial;
    const auto start = [&] { // the program's next start
        text.emplace("capped", qz::vok::logfile::LOG_EVENT, folder, false);
        binary.emplace(folder, "bcapped");
        serial.emplace(400);
    };
    std::string error;
    const struct {
        std::string path;
        std::function<void(const std::string&)> write;
        uint64_t held; // before the entries: of the day's limit, or of the day before
    } logs[] = {
        {folder + "/CAPPED-" + date + ".LOG", [&](const std::string& t) { text->event("%s", t.c_str()); }, nearlyFull},
        {folder + "/BCAPPED-" + date + ".LOG", [&](const std::string& t) { binary->write(t.data(), t.size()); },
         nearlyFull},
        {DatedLogPath("DebugLog"), WriteDebugLog, nearlyFull},
        {folder + "/SerialPort.txt", [&](const std::string& t) { serial->Keep(t.data(), t.size(), error); },
         yesterdays},
    };
    for (const auto& log : logs) {
        SCOPED_TRACE(log.path);
        fs::create_directories(fs::path(log.path).parent_path());
        // A FIFO in the file's place. Opening a FIFO for writing with no reader blocks, so each
        // log must return without writing, and the FIFO must remain.
        ASSERT_EQ(::mkfifo(log.path.c_str(), 0600), 0);
        start();
        log.write("<pipe>");
        EXPECT_TRUE(fs::is_fifo(log.path));
        fs::remove(log.path);
        std::ofstream(log.path).close();
        // The fresh file holds `held` zero bytes and is dated 25 hours back. The expectations
        // below read only what follows those bytes.
        fs::resize_file(log.path, log.held);
        fs::last_write_time(log.path, fs::file_time_type::clock::now() - std::chrono::hours(25));
        for (const std::string& entry : {std::string(100, 'a'), std::string(400, 'b'), std::string("<c>")}) {
            start(); // the second entry would pass the limit
            log.write(entry);
        }
        // After the held bytes: one 'a' run, one limit line, and nothing of the 'b' entry, the
        // later "<c>", or the earlier pipe text.
        const std::string tail = ReadText(log.path).substr(log.held);
        EXPECT_EQ(Occurrences(tail, std::string(100, 'a')), 1u);
        EXPECT_EQ(Occurrences(tail, "reached its limit"), 1u) << tail;
        EXPECT_EQ(Occurrences(tail, "bbb") + Occurrences(tail, "<c>") + Occurrences(tail, "<pipe>"), 0u);
        if (log.path == DatedLogPath("DebugLog"))
            continue; // one start for the whole test
        // The file moves aside and a relative link takes its place. After a fresh start, two
        // writes must report the path once on stderr and write nothing through the link.
        fs::rename(log.path, folder + "/kept");
        fs::create_symlink("kept", log.path);
        start();
        testing::internal::CaptureStderr();
        log.write("<linked>");
        log.write("<linked>");
        EXPECT_EQ(Occurrences(testing::internal::GetCapturedStderr(), log.path), 1u);
        EXPECT_EQ(Occurrences(ReadText(log.path), "<linked>"), 0u);
        fs::remove(log.path);
        fs::rename(folder + "/kept", log.path);
    }
    // A time source a day ahead makes a new day for the serial capture, which must accept text
    // again despite the previous day's limit.
    qz::vok::set_time_source([] { return std::time(nullptr) + 86400; });
    start();
    serial->Keep("<next day>", 10, error);
    qz::vok::set_time_source(nullptr);
    EXPECT_EQ(Occurrences(ReadText(folder + "/SerialPort.txt"), "<next day>"), 1u);
}
