#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corlane/file_store.h"

// Names and files of the plan folder: which names may become file names,
// and the few file operations the plan and cycle-plan stores share.
namespace plan_store {

// A name may become "<folder>/<name><extension>" only when it is not empty,
// ".", "..", holds no '/', '\\' or control character, fits a file name with
// the extension (255 bytes) and converts to GB2312, the code page of the
// list files. `why` says what is wrong.
bool IsSafeName(const std::string& name, std::string_view extension, std::string* why = nullptr);

// "<plan folder>/<file name>".
std::string PlanFolderPath(const std::string& fileName);

// Removes a file; a missing one is fine. False with `error` otherwise.
bool RemoveIfPresent(const std::string& path, std::string& error);

// Moves `from` to `to`; a missing `from` is fine (`moved` false then).
bool MoveIfPresent(const std::string& from, const std::string& to, bool& moved, std::string& error);

// The plan folder's regular files (links followed), as one look finds
// them: what the lists are checked against. The look removes what killed
// saves left there (corlane/file_store.h: read_folder); while the files
// are held, the files kept or saved in the folder leave that to it.
struct FolderFiles {
    std::vector<std::string> names;
    std::shared_ptr<const qz::vok::file_store::cleared_folder> cleared;
};
FolderFiles ReadPlanFolder();

// The names of the files "<name><extension>" in `folder` that `listed`
// lacks, in name order. A file leaves the plan folder only once its name
// has left its list, so these are lost entries, to be listed again; one
// whose name cannot be a plan's is left out. The operator is told in the
// window (core/damaged_files.h) and on stderr, by count, as the list at
// `listPath` (of `what`: "plan", "cycle plan") being made again when it is
// missing, or else as lacking the files; the log names them all.
std::vector<std::string> UnlistedNames(const FolderFiles& folder, std::string_view extension,
                                       const std::vector<std::string>& listed, const std::string& listPath,
                                       const std::string& what, bool listMissing);

// A stored file, whole; nothing when it is missing or cannot be read. What
// cannot be read is reported ("<path>: the <what> cannot be read ...") and
// `unreadable` set; the file is then never replaced by this process.
std::optional<std::string> ReadStored(const std::string& path, const std::string& what, bool* unreadable = nullptr);

// A damaged file: keeps `bytes`, what was read of it, as "<path>.bad" and
// logs why with what became of it; with `tell` it is reported as well.
void KeepAsBad(const std::string& path, std::string_view bytes, const std::string& why, bool tell = false);

// Writes a line to the program log.
void LogError(const std::string& text);
// Writes a line to the program log and to stderr, for what the operator
// must hear of even with the log off.
void Report(const std::string& text);
// The same for the file at `path`, found damaged or unreadable: it is kept
// for the window to name (core/damaged_files.h).
void ReportDamage(const std::string& path, const std::string& text);
void LogWarning(const std::string& text);

} // namespace plan_store
