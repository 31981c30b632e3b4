/*
 * Holds the model's log behind a mutex; each write copies the pointer under the lock and writes
 * outside it, so a log replaced meanwhile stays alive until that write ends.
 */
#include "model/model_log.h"

#include <mutex>

#include "core/damaged_files.h"

namespace {

std::mutex g_logMutex;
std::shared_ptr<qz::vok::logfile> g_log;

std::shared_ptr<qz::vok::logfile> CurrentLog()
{
    std::lock_guard<std::mutex> guard(g_logMutex);
    return g_log;
}

} // namespace

void SetModelLog(std::shared_ptr<qz::vok::logfile> log)
{
    std::lock_guard<std::mutex> guard(g_logMutex);
    g_log = std::move(log);
}

void LogModelError(const std::string& text)
{
    if (auto log = CurrentLog())
        log->error("%s", text.c_str());
}

void ReportModelDamage(const std::string& path, const std::string& text)
{
    LogModelError(text);
    ReportDamagedFile(path, text);
}

void LogModelWarning(const std::string& text)
{
    if (auto log = CurrentLog())
        log->warn("%s", text.c_str());
}
