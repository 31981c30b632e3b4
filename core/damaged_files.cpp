/*
 * Collects file notices from any thread under one mutex. g_kept remembers every (kind, path) pair
 * ever kept, so each pair is queued at most once, and g_untold holds, in order, those the window
 * has not yet taken. Reporting queues a new pair and calls the listener outside the lock;
 * TakeFileNotices empties the queue and groups it by kind.
 */
#include "core/damaged_files.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <utility>

#include "core/program_log.h"

namespace {

using Notice = std::pair<FileNotice, std::string>;

std::mutex g_mutex;
std::vector<Notice> g_untold; // in the order found
std::set<Notice> g_kept;      // told or not
std::function<void()> g_listener;

} // namespace

void ReportDamagedFile(const std::string& path, const std::string& text)
{
    PrintNotice(text);
    KeepFileNotice(FileNotice::damaged, path);
}

void KeepFileNotice(FileNotice kind, const std::string& path)
{
    std::function<void()> listener;
    {
        std::lock_guard guard(g_mutex);
        const Notice notice{kind, path};
        // A pair seen before, told or not, returns before the listener runs, so a repeat causes no
        // call.
        if (!g_kept.insert(notice).second)
            return;
        g_untold.push_back(notice);
        // Copied under the lock and called after it is released, so the listener may call back
        // into these functions without deadlock.
        listener = g_listener;
    }
    if (listener)
        listener();
}

std::map<FileNotice, std::vector<std::string>> TakeFileNotices()
{
    std::vector<Notice> taken;
    {
        std::lock_guard guard(g_mutex);
        taken = std::exchange(g_untold, {});
    }
    std::map<FileNotice, std::vector<std::string>> byKind;
    // Entries damaged a, listedAgain b and damaged c give damaged [a, c] and listedAgain [b].
    for (auto& [kind, path] : taken)
        byKind[kind].push_back(std::move(path));
    return byKind;
}

void MarkDamagedFilesTold(const std::vector<std::string>& paths)
{
    std::lock_guard guard(g_mutex);
    for (const std::string& path : paths) {
        const Notice notice{FileNotice::damaged, path};
        // Removed from the queue and added to the kept set, so a later report of the same damaged
        // path is dropped.
        std::erase(g_untold, notice);
        g_kept.insert(notice);
    }
}

void ForgetDamagedFiles()
{
    std::lock_guard guard(g_mutex);
    g_untold.clear();
    g_kept.clear();
}

void SetDamagedFileListener(std::function<void()> listener)
{
    std::lock_guard guard(g_mutex);
    g_listener = std::move(listener);
}
