/*
 * Decides which names may become file names in the plan folder and holds the file steps the list
 * stores share. ReadPlanFolder takes one look at the folder, and UnlistedNames checks that look
 * against a list, filtering by extension and IsSafeName before telling the operator.
 * RemoveIfPresent and MoveIfPresent treat a missing source as success. ReadStored and KeepAsBad
 * deal with unreadable and damaged files. The reporting helpers build on LogError, which writes
 * nothing when the context has no log.
 */
#include "plan/plan_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unordered_set>
#include <unistd.h>

#include "context/context.h"
#include "core/damaged_files.h"
#include "core/program_log.h"
#include "corlane/app_path.h"
#include "corlane/file_store.h"
#include "corlane/fstr.h"

namespace plan_store {

namespace {

// Compared with the byte length of the UTF-8 name plus the extension: a 250-byte name with ".plan"
// makes 255 and passes, while a 251-byte one fails.
constexpr size_t kMaxFileName = 255;

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

} // namespace

bool IsSafeName(const std::string& name, std::string_view extension, std::string* why)
{
    // Sets `why` only when the caller asked for it and always yields false, so each check below is
    // a single return.
    auto fail = [why](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (name.empty())
        return fail("the name is empty");
    if (name == "." || name == "..")
        return fail("the name is a folder reference");
    // Read as unsigned so that UTF-8 bytes of 0x80 and above are not negative and are not taken
    // for control characters.
    for (unsigned char c : name) {
        if (c == '/' || c == '\\')
            return fail("the name holds a path separator");
        if (c < 0x20 || c == 0x7F)
            return fail("the name holds a control character");
    }
    if (name.size() + extension.size() > kMaxFileName)
        return fail("the name is too long for a file name");
    std::string ansi;
    // Only whether the conversion succeeds matters; the GB2312 text itself is discarded.
    if (!qz::vok::fstr_utf8toansi(name, ansi))
        return fail("the name has a character GB2312 lacks");
    return true;
}

std::string PlanFolderPath(const std::string& fileName)
{
    return qz::vok::path::GetPlanPath() + "/" + fileName;
}

FolderFiles ReadPlanFolder()
{
    std::string error;
    FolderFiles files;
    for (auto& entry : qz::vok::file_store::read_folder(qz::vok::path::GetPlanPath(), error))
        if (entry.regular)
            files.names.push_back(std::move(entry.name));
    // A look that hit an error hands back no `cleared` object, only the names it did find.
    if (!error.empty())
        LogError(error);
    else
        files.cleared = std::make_shared<const qz::vok::file_store::cleared_folder>(qz::vok::path::GetPlanPath());
    return files;
}

std::vector<std::string> UnlistedNames(const FolderFiles& folder, std::string_view extension,
                                       const std::vector<std::string>& listed, const std::string& listPath,
                                       const std::string& what, bool listMissing)
{
    // Listed names were checked as they joined: only the others are.
    const std::unordered_set<std::string_view> inList(listed.begin(), listed.end());
    std::vector<std::string> unlisted;
    std::vector<std::string> refused;
    for (const std::string& file : folder.names) {
        if (!file.ends_with(extension))
            continue;
        // Strips the extension, so "A.plan" gives "A"; a file named just ".plan" gives an empty
        // name, which IsSafeName refuses and reports.
        const std::string_view name = std::string_view(file).substr(0, file.size() - extension.size());
        // The set holds views into `listed`, which outlives it within this call.
        if (inList.contains(name))
            continue;
        std::string why;
        if (IsSafeName(std::string(name), extension, &why)) {
            unlisted.emplace_back(name);
        } else {
            LogError(PlanFolderPath(file) + ": the " + what + " file is not listed: " + why);
            refused.push_back(file);
        }
    }
    // Both lists are sorted in byte order, so notices and the joined names follow name order.
    std::sort(unlisted.begin(), unlisted.end());
    std::sort(refused.begin(), refused.end());
    for (const std::string& file : refused)
        KeepFileNotice(FileNotice::nameRefused, PlanFolderPath(file));
    if (!refused.empty())
        PrintNotice(qz::vok::path::GetPlanPath() + ": " + std::to_string(refused.size()) + " " + what +
                    " files are not listed: their names cannot be " + what + " names");
    // With nothing unlisted, no list message is printed, even when the list is missing.
    if (unlisted.empty())
        return unlisted;
    std::string quoted;
    for (const std::string& name : unlisted) {
        // For names A and B this builds "A", "B", each in double quotes and separated by a comma,
        // for the log line.
        quoted += (quoted.empty() ? "\"" : ", \"") + name + "\"";
        KeepFileNotice(FileNotice::listedAgain, PlanFolderPath(name + std::string(extension)));
    }
    const std::string count = std::to_string(unlisted.size()) + " " + what + " files of the plan folder";
    const std::string told =
        listMissing
            ? listPath + ": the " + what + " list is missing; it is made again from the " + count + ", in name order"
            : listPath + ": the " + what + " list lacks " + count + "; they are added to it, in name order";
    PrintNotice(told);
    LogError(told + ": " + quoted);
    return unlisted;
}

bool RemoveIfPresent(const std::string& path, std::string& error)
{
    // Only a failing unlink reads errno, and ENOENT means the file is already gone.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    // Saved before strerror and the string building can change errno.
    const int err = errno;
    error = "cannot remove " + path + ": " + ErrnoText(err);
    return false;
}

bool MoveIfPresent(const std::string& from, const std::string& to, bool& moved, std::string& error)
{
    moved = false;
    if (std::rename(from.c_str(), to.c_str()) == 0) {
        moved = true;
        return true;
    }
    const int err = errno;
    // ENOENT may also come from the folder of `to`; lstat tells the cases apart, and only a `from`
    // that is really absent counts as nothing to move.
    if (err == ENOENT) {
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0)
            return true; // nothing to move
    }
    error = "cannot move " + from + " to " + to + ": " + ErrnoText(err);
    return false;
}

std::optional<std::string> ReadStored(const std::string& path, const std::string& what, bool* unreadable)
{
    namespace store = qz::vok::file_store;
    store::read_result file = store::read_file(path);
    // Set on every call that passes a pointer, false for a file that is read or missing.
    if (unreadable)
        *unreadable = file.status == store::read_status::unreadable;
    if (file.status == store::read_status::unreadable)
        ReportDamage(path, path + ": the " + what + " cannot be read (" + file.error + "); it is left as it is");
    // Every status other than ok gives nothing, but only an unreadable file is reported.
    if (file.status != store::read_status::ok)
        return std::nullopt;
    return std::move(file.bytes);
}

void KeepAsBad(const std::string& path, std::string_view bytes, const std::string& why, bool tell)
{
    // keep_as_bad's text, which tells what became of the copy, is appended to the reason.
    const std::string text = path + ": " + why + "; " + qz::vok::file_store::keep_as_bad(path, bytes).text;
    if (tell)
        ReportDamage(path, text);
    else
        LogError(text);
}

void Report(const std::string& text)
{
    LogError(text);
    PrintNotice(text);
}

void ReportDamage(const std::string& path, const std::string& text)
{
    LogError(text);
    ReportDamagedFile(path, text);
}

void LogError(const std::string& text)
{
    if (auto* log = CQelContext::GetLog())
        log->error("%s", text.c_str());
}

void LogWarning(const std::string& text)
{
    if (auto* log = CQelContext::GetLog())
        log->warn("%s", text.c_str());
}

} // namespace plan_store
