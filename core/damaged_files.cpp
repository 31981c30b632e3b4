#include "core/damaged_files.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/program_log.h"

namespace {

std::mutex g_mutex;
std::vector<std::string> g_untold;
std::vector<std::string> g_told;
std::function<void()> g_listener;

bool Holds(const std::vector<std::string>& paths, const std::string& path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

} // namespace

void ReportDamagedFile(const std::string& path, const std::string& text)
{
    PrintNotice(text);
    std::function<void()> listener;
    {
        std::lock_guard guard(g_mutex);
        if (Holds(g_untold, path) || Holds(g_told, path))
            return;
        g_untold.push_back(path);
        listener = g_listener;
    }
    if (listener)
        listener();
}

std::vector<std::string> TakeDamagedFiles()
{
    std::lock_guard guard(g_mutex);
    g_told.insert(g_told.end(), g_untold.begin(), g_untold.end());
    return std::exchange(g_untold, {});
}

void MarkDamagedFilesTold(const std::vector<std::string>& paths)
{
    std::lock_guard guard(g_mutex);
    for (const std::string& path : paths) {
        std::erase(g_untold, path);
        if (!Holds(g_told, path))
            g_told.push_back(path);
    }
}

void ForgetDamagedFiles()
{
    std::lock_guard guard(g_mutex);
    g_untold.clear();
    g_told.clear();
}

void SetDamagedFileListener(std::function<void()> listener)
{
    std::lock_guard guard(g_mutex);
    g_listener = std::move(listener);
}
