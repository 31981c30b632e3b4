#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

// The files this run found damaged or could not read, whichever layer read
// them, and the plan files the lists lacked: each is named once in the
// window, which takes them from here. The finder writes its own log line
// and stderr line.

enum class FileNotice {
    damaged,     // damaged or unreadable
    listedAgain, // a plan or cycle plan file its list lacked, listed again
    nameRefused, // one whose name cannot be a plan's, left out of the list
};

// Writes "tavrix: <text>" to stderr and keeps `path` for the window, unless
// the window has named it already.
void ReportDamagedFile(const std::string& path, const std::string& text);
// Keeps `path` for the window under `kind`, unless named already.
void KeepFileNotice(FileNotice kind, const std::string& path);

// Every path kept and not yet named, by kind, in the order found; they
// count as named.
std::map<FileNotice, std::vector<std::string>> TakeFileNotices();
// Counts damaged `paths` as named, by a caller that named them itself.
void MarkDamagedFilesTold(const std::vector<std::string>& paths);
// Forgets every path, named or not: a start tells what it found itself.
void ForgetDamagedFiles();
// Called on the reporting thread whenever a path is kept; empty removes it.
void SetDamagedFileListener(std::function<void()> listener);
