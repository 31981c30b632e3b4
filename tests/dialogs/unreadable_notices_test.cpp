// What stands in the place of a file the program reads at start, and cannot
// be read as one, is told as a damaged file is: on stderr, and again where
// the operator opens what the file holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

#include "dialogs/cycle_plan_edit.h"
#include "dialogs/screen_power_file.h"
#include "dialogs/screen_power_system.h"
#include "model/input_osd.h"
#include "model/processor.h"
#include "plan/cycle_plan.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;

TEST(UnreadableFiles, AreToldOnStderrAndWhereTheirContentIsOpened)
{
    // Three forms cannot be read as a regular file at all (a directory, a FIFO, a symlink to a
    // missing target); Damaged is a readable file whose content, "<x", is malformed.
    enum Form { Folder, Pipe, DanglingLink, Damaged };
    const struct {
        std::string path;
        // Each row's loader returns the notice text its screen would show. The input OSD row has
        // no notice to return, so its two expected texts are empty.
        std::function<std::string()> load; // the notice where it is opened
        const char* unreadable;
        const char* damaged;
    } files[] = {
        {CQelProcessor::CInputOSD::FilePath(),
         [] {
             CQelProcessor().GetInputOsd().Load();
             return std::string();
         },
         "", ""},
        {TvConfigPath(),
         [] {
             CLargeScreenSystem screen;
             screen.LoadConfig();
             return screen.FileNotice();
         },
         "原文件保持原样，不会被覆盖", "已保留为 TVConfig.pro.bad"},
        {CQelCyclePlan::FilePath("c1"),
         [] {
             CQelCyclePlan cycle("c1");
             cycle.Load();
             const char* notice = CycleFileNotice(cycle);
             return std::string(notice ? notice : "");
         },
         cycletext::kFileLeft, cycletext::kFileKept},
    };
    // Opening the FIFO for reading would block until a writer appears, so the guard turns such a
    // wait into a failure named by this message.
    const tavrix::test::HangGuard guard("a file's open waited on a pipe");
    for (const auto& file : files) {
        for (const Form form : {Folder, Pipe, DanglingLink, Damaged}) {
            SCOPED_TRACE(file.path + " " + std::to_string(form));
            // Clears whatever the previous form left, a directory included, and any .bad copy the
            // damaged case kept, so each form starts from nothing at the path.
            fs::remove_all(file.path);
            fs::remove(file.path + ".bad");
            // mkfifo and create_symlink need the parent directory to exist already.
            fs::create_directories(fs::path(file.path).parent_path());
            switch (form) {
            case Folder: fs::create_directory(file.path); break;
            // On failure ASSERT_EQ returns from the whole test body, not only from this iteration.
            case Pipe: ASSERT_EQ(::mkfifo(file.path.c_str(), 0600), 0); break;
            case DanglingLink: fs::create_symlink("nowhere", file.path); break;
            case Damaged: tavrix::test::WriteText(file.path, "<x"); break;
            }
            // Only what the load itself writes is captured.
            testing::internal::CaptureStderr();
            const std::string notice = file.load();
            const std::string told = testing::internal::GetCapturedStderr();
            // Every form must be reported on stderr by the file's last path component, e.g.
            // TVConfig.pro for the screen config.
            EXPECT_NE(told.find(fs::path(file.path).filename().string()), std::string::npos) << told;
            // With an empty needle find returns 0, so for the OSD row this check always holds and
            // the next line does the real check.
            EXPECT_NE(notice.find(form == Damaged ? file.damaged : file.unreadable), std::string::npos) << notice;
            // A row that expects notice text must produce a non-empty notice, and the OSD row must
            // produce none.
            EXPECT_EQ(notice.empty(), !*file.unreadable);
        }
    }
}
