/*
 * Creates and reads the about box's text file in the system folder, and joins a version list for
 * display. WriteFirstStartAbout writes the program name and version as local (ANSI) text with CRLF
 * line ends; ReadAboutText reads a bounded amount, converts it to UTF-8 and folds carriage returns
 * before a line end, as VersionListText does for versions in map order. Problems go to the
 * context's log when there is one.
 */
#include "dialogs/about_text.h"

#include <QRegularExpression>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "context/context.h"
#include "core/language_tr.h"
#include "core/program_log.h"
#include "core/damaged_files.h"
#include "corlane/app_path.h"
#include "corlane/file_store.h"
#include "corlane/fstr.h"
#include "tavrix_version.h"

namespace {

void LogAbout(const std::string& path, const char* why)
{
    // With no log in the context the message is dropped.
    if (auto* log = CQelContext::GetLog())
        log->error("%s: %s", path.c_str(), why);
}

// Qt draws a carriage return as a glyph of its own; a line may end in
// more than one ("\r\r\n", from a file converted twice).
QString DisplayLines(const std::string& utf8)
{
    QString text = QString::fromStdString(utf8);
    static const QRegularExpression kLineEnd(QStringLiteral("\r+\n"));
    text.replace(kLineEnd, QStringLiteral("\n"));
    return text;
}

} // namespace

std::string AboutFilePath()
{
    return qz::vok::path::GetSysPath() + "/" + abouttext::kFileName;
}

bool WriteFirstStartAbout(const std::string& path)
{
    namespace store = qz::vok::file_store;
    std::string text;
    const std::string version = Tr("版本").toStdString();
    qz::vok::fstr_utf8toansi(TAVRIX_PROGRAM_NAME "\r\n" + version + " " TAVRIX_VERSION "\r\n", text);
    std::string error;
    const store::create_status written = store::create_file(path, text, error);
    // Only a failed status is logged, and only created returns true, so any other status returns
    // false quietly.
    if (written == store::create_status::failed)
        LogAbout(path, ("not written: " + error).c_str());
    return written == store::create_status::created;
}

QString ReadAboutText(const std::string& path)
{
    // Opened as every file is: a pipe of that name never blocks the box.
    const auto file = qz::vok::file_store::open_regular(path, O_RDONLY);
    if (file.fd < 0)
        return QString();
    // One byte past the limit is read so that a file over it can be told from one exactly at it.
    std::string bytes(abouttext::kMaxBytes + 1, '\0');
    size_t done = 0;
    // Reads cut by a signal are retried; the loop stops at end of file, on an error or when the
    // buffer is full.
    for (ssize_t n = 0; done < bytes.size(); done += size_t(n)) {
        n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            n = 0;
            continue;
        }
        if (n <= 0)
            break;
    }
    ::close(file.fd);
    bytes.resize(done);
    if (bytes.size() > abouttext::kMaxBytes) {
        bytes.resize(abouttext::kMaxBytes);
        // A cut line could end inside a double-byte character.
        const size_t lastBreak = bytes.rfind('\n');
        if (lastBreak == std::string::npos) {
            const char why[] = "not read: its first line is longer than 1 MiB; no about text is shown";
            LogAbout(path, why);
            ReportDamagedFile(path, path + ": " + why);
            return QString();
        }
        bytes.resize(lastBreak + 1);
        LogAbout(path, "larger than 1 MiB; only its first whole lines are shown");
    }

    std::string utf8;
    // If the whole text converts it is shown; otherwise each line is converted alone and those
    // that fail are left out, line ends kept with the good ones.
    if (qz::vok::fstr_ansitoutf8(bytes, utf8))
        return DisplayLines(utf8);
    utf8.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without '\n' ends at the text's size.
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string line;
        if (qz::vok::fstr_ansitoutf8(bytes.substr(start, end - start), line))
            utf8 += line;
        start = end;
    }
    LogAbout(path, "lines that are not GB2312 text are left out");
    return DisplayLines(utf8);
}

QString VersionListText(const std::map<int32_t, std::string>& versions)
{
    std::string text;
    for (const auto& [board, version] : versions)
        text += version;
    return DisplayLines(text);
}
