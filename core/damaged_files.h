#pragma once
#include <functional>
#include <string>
#include <vector>

// The files this run found damaged or could not read, whichever layer read
// them: each is named on stderr when found, and once in the window, which
// takes them from here. The finder writes its own log line.

// Writes "tavrix: <text>" to stderr and keeps `path` for the window, unless
// the window has named it already.
void ReportDamagedFile(const std::string& path, const std::string& text);

// The paths kept and not yet named, in the order found; they count as named.
std::vector<std::string> TakeDamagedFiles();
// Counts `paths` as named, by a caller that named them itself.
void MarkDamagedFilesTold(const std::vector<std::string>& paths);
// Forgets every path, named or not: a start tells what it found itself.
void ForgetDamagedFiles();
// Called on the reporting thread whenever a path is kept; empty removes it.
void SetDamagedFileListener(std::function<void()> listener);
