/*
 * Exercises the plan manager against a real plan folder, checking that the plan list, each plan's
 * .plan and .osd files and the plans held in memory stay consistent whether saves, copies, renames
 * and deletes succeed or fail part way. Failures are forced in three ways: a folder placed where a
 * file should go, a file-size limit that makes writes fail, and, when run as root, a forked child
 * acting as another user against a read-only or sticky folder. Most tests end by loading the files
 * into a fresh manager, to prove that what was written reads back.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plan_files_support.h"

namespace {

using PlanManager = PlanFolderTest;

// Gives the new plan the grid and resolution that a save requires. A null from CreatePlan, as for
// a refused name, is passed back untouched so tests can compare it with nullptr.
CQelPlanMan::PlanPtr Sized(CQelPlanMan& man, const std::string& name)
{
    auto plan = man.CreatePlan(name);
    if (plan) {
        plan->SetGrid(1, 1);
        plan->SetResolution({1920, 1080, 60});
    }
    return plan;
}

// Writes larger than a few bytes fail while it lives, as on a full disk.
class FileSizeLimit {
public:
    // The old limit and SIGXFSZ handler are kept first. The signal is ignored before the soft
    // limit drops to 16 bytes, so an oversized write fails with an error instead of ending the
    // test process.
    FileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old_;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // The limit is restored before the handler, so the signal stays ignored until writes can no
    // longer exceed the limit.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// Root may remove any file, so refused removals are tried as another user.
constexpr uid_t kOtherUser = 65534; // nobody
// Lies outside the 0..7 range of outcome bits that the child bodies return, so it can only mean
// the switch to kOtherUser or the folder check failed.
constexpr int kCannotBeOtherUser = 77;

// Runs `body` in a child process as kOtherUser and gives its exit code;
// kCannotBeOtherUser when the child cannot become that user or reach
// `folder`.
int AsOtherUser(const std::string& folder, const std::function<int()>& body)
{
    // The child works on its own copy of the manager. Only its exit code comes back; any file
    // changes it makes are seen by the parent.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Supplementary groups and the group id are dropped before the user id, because after
        // setuid the child could no longer change them. The access check turns an unreachable
        // folder into a skip rather than a failure.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0 ||
            ::access(folder.c_str(), X_OK) != 0)
            _exit(kCannotBeOtherUser);
        // _exit skips atexit handlers and stdio flushing in the child, so the body's result
        // reaches the parent only as the exit status.
        _exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which matches no expected outcome.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Sets both owner and group. A failed ASSERT here returns only from this helper, and the calling
// test goes on.
void GiveTo(const std::string& path, uid_t user)
{
    ASSERT_EQ(::chown(path.c_str(), user, user), 0) << path;
}

} // namespace

// Saved names are written one per line. Loading must give the same two names from each of three
// list texts: the golden file, bare LF ends with no final newline, and blank lines with CRLF
// around the names.
TEST_F(PlanManager, PlanListIsOneGb2312NameALine)
{
    ASSERT_TRUE(man->SavePlanFile(Sized(*man, "a b")));
    ASSERT_TRUE(man->SavePlanFile(Sized(*man, "方案")));
    EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath()), Golden("PlanList.txt"));
    EXPECT_EQ(CountPlanListEvents(), 2);

    const std::vector<std::string> both = {"a b", "方案"};
    for (const std::string& text : {Golden("PlanList.txt"), std::string("a b\n\xB7\xBD\xB0\xB8"),
                                    std::string("\r\n\na b\n\n\xB7\xBD\xB0\xB8\r\n\n")}) {
        WriteText(CQelPlanMan::PlanListPath(), text);
        CQelPlanMan fresh;
        EXPECT_TRUE(fresh.LoadPlanList());
        EXPECT_EQ(fresh.GetSavedNames(), both);
    }
    // None of those texts counts as damaged, so no .bad copy appears.
    EXPECT_FALSE(fs::exists(CQelPlanMan::PlanListPath() + ".bad"));

    fs::remove(CQelPlanMan::PlanListPath());
    EXPECT_TRUE(man->LoadPlanList()); // made again from the plan files
    EXPECT_EQ(man->GetSavedNames(), both);

    // Lines that cannot be names are skipped and the file kept aside; an
    // operator at a terminal hears of it even with the log off.
    const std::string damaged = "ok\n..\na b\n\xFF\xFF\nx/y\n\xB7\xBD\xB0\xB8\n";
    // Of six lines, three are dropped ("..", the line of raw bytes and "x/y"). The three names
    // left keep their order, and the damaged text is copied unchanged to .bad.
    WriteText(CQelPlanMan::PlanListPath(), damaged);
    // Captured around this one load, so the message can be compared in full.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(man->LoadPlanList());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(man->GetSavedNames(), (std::vector<std::string>{"ok", "a b", "方案"}));
    EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath() + ".bad"), damaged);
    EXPECT_EQ(told, "tavrix: " + CQelPlanMan::PlanListPath() +
                        ": the plan list holds lines that are not plan names; kept as " + CQelPlanMan::PlanListPath() +
                        ".bad\n");
}

// A first save of a name lists it and posts one event. The list is then rewritten by hand with an
// LF ending. A second save of the listed name posts nothing and leaves that text as written,
// rather than the CRLF the manager itself writes.
TEST_F(PlanManager, SavingPostsAndWritesTheListOnlyForANewName)
{
    auto plan = Sized(*man, "p");
    plan->SetDirty(true);
    ASSERT_TRUE(man->SavePlanFile(plan));
    EXPECT_FALSE(plan->IsDirty());
    EXPECT_EQ(CountPlanListEvents(), 1);
    WriteText(CQelPlanMan::PlanListPath(), "p\n");
    ASSERT_TRUE(man->SavePlanFile(plan));
    EXPECT_EQ(CountPlanListEvents(), 0);
    EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath()), "p\n");
}

// Under the size limit the save fails, yet both files and the dirty flag are as before. The new
// contents therefore never replace the old ones directly.
TEST_F(PlanManager, FailedSaveKeepsTheOldFilesAndTheDirtyFlag)
{
    auto plan = Sized(*man, "p");
    plan->AddWindow(Logo(32, 1, 1, 5), CurrentPlanSelection());
    ASSERT_TRUE(man->SavePlanFile(plan));
    const std::string oldPlan = ReadText(InPlanFolder("p.plan"));
    const std::string oldOsd = ReadText(InPlanFolder("p.osd"));
    plan->ClearWindowsOfKind(true);
    plan->SetDirty(true);
    {
        // The limit is lifted when this block ends, before the files are read back.
        FileSizeLimit full;
        EXPECT_FALSE(man->SavePlanFile(plan));
    }
    EXPECT_TRUE(plan->IsDirty());
    EXPECT_EQ(ReadText(InPlanFolder("p.plan")), oldPlan);
    EXPECT_EQ(ReadText(InPlanFolder("p.osd")), oldOsd);

    // The ".plan" cannot be put in place: the ".osd" already swapped in
    // comes back.
    auto other = Sized(*man, "q");
    WriteText(InPlanFolder("q.osd"), "old");
    WriteText(InPlanFolder("q.plan/x"), ""); // a folder in the file's place
    EXPECT_FALSE(man->SavePlanFile(other));
    EXPECT_EQ(ReadText(InPlanFolder("q.osd")), "old");
    // q is never listed. The single event counted is the one from saving p.
    EXPECT_EQ(man->GetSavedNames(), std::vector<std::string>{"p"});
    EXPECT_EQ(CountPlanListEvents(), 1);
    // Any entry whose name starts with a dot is taken for a leftover temporary file.
    for (const auto& entry : fs::directory_iterator(qz::vok::path::GetPlanPath()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "temporary file left";
}

TEST_F(PlanManager, WhatIsSavedAlwaysLoadsAgain)
{
    // A plan without a screen grid or resolution yet would not load: it is
    // refused before anything is written.
    auto empty = man->CreatePlan("empty");
    auto noRate = Sized(*man, "no rate");
    noRate->SetResolution({1920, 1080, 0});
    for (const auto& plan : {empty, noRate}) {
        // ref shows that a failed SavePlanAs leaves the caller's pointer on the original plan.
        auto ref = plan;
        EXPECT_FALSE(man->SavePlanFile(plan));
        EXPECT_FALSE(man->SavePlanAs(ref, "copy of " + plan->GetName()));
        EXPECT_EQ(ref, plan);
    }
    // Not even the plan list was created.
    EXPECT_TRUE(fs::is_empty(qz::vok::path::GetPlanPath()));
    EXPECT_TRUE(man->GetSavedNames().empty());
    EXPECT_EQ(CountPlanListEvents(), 0);

    // Names that reach the file from windows and groups lose what XML
    // cannot carry; a plan name holding it never becomes a file name.
    std::string every;
    // Control characters 1 to 31. After the reload only tab, LF and CR remain; the other 28 are
    // gone.
    for (int c = 1; c < 0x20; ++c)
        every += char(c);
    EXPECT_EQ(man->CreatePlan("a" + every), nullptr);
    auto plan = Sized(*man, "names");
    auto group = std::make_shared<CQelGroup>();
    group->id = 1;
    group->name = "g" + every;
    plan->AddGroup(group);
    auto window = MakeWindow({0, 0, 10, 10}, 3);
    window->group = 1;
    plan->AddWindow(window, CurrentPlanSelection());
    // The name is changed after AddWindow, so it is filtered when saved, not when added.
    window->name = "w" + every;
    ASSERT_TRUE(man->SavePlanFile(plan));
    CQelPlanMan fresh;
    fresh.LoadPlanList();
    CQelPlanMan::PlanPtr back;
    ASSERT_TRUE(fresh.LoadPlanFile("names", back));
    EXPECT_EQ(back->GetWindowAt(0)->name, "w\t\n\r");
    EXPECT_EQ(back->GetGroupById(1)->name, "g\t\n\r");
}

TEST_F(PlanManager, SaveFailsWhenThePlanListCannotBeWritten)
{
    // With a folder in the list's place, every list write fails.
    WriteText(CQelPlanMan::PlanListPath() + "/x", ""); // a folder in the file's place
    auto plan = Sized(*man, "p");
    plan->SetDirty(true);
    EXPECT_FALSE(man->SavePlanFile(plan));
    EXPECT_TRUE(plan->IsDirty());
    auto ref = plan;
    EXPECT_FALSE(man->SavePlanAs(ref, "q"));
    EXPECT_EQ(ref, plan);
    CQelPlanMan::PlanPtr none;
    EXPECT_FALSE(man->FindPlanByName("q", none));
    EXPECT_TRUE(man->GetSavedNames().empty());
    EXPECT_EQ(CountPlanListEvents(), 0);
    // Neither the plain save nor the save-as leaves plan files behind when the list write fails.
    for (const char* orphan : {"p.plan", "p.osd", "q.plan", "q.osd"})
        EXPECT_FALSE(fs::exists(InPlanFolder(orphan))) << orphan;

    // The name joins the list with the next save that can write it.
    fs::remove_all(CQelPlanMan::PlanListPath());
    ASSERT_TRUE(man->SavePlanFile(plan));
    EXPECT_FALSE(plan->IsDirty());
    // The manager writes CRLF line ends.
    EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath()), "p\r\n");
    EXPECT_EQ(CountPlanListEvents(), 1);

    // Neither a rename nor a delete goes on without the list.
    fs::remove(CQelPlanMan::PlanListPath());
    WriteText(CQelPlanMan::PlanListPath() + "/x", "");
    // The new name comes first and the old name second.
    EXPECT_FALSE(man->RenamePlanFile("r", "p"));
    EXPECT_FALSE(man->DeletePlanFile("p"));
    EXPECT_EQ(plan->GetName(), "p");
    EXPECT_EQ(man->GetSavedNames(), std::vector<std::string>{"p"});
    EXPECT_EQ(CountPlanListEvents(), 0);
    for (const char* file : {"p.plan", "p.osd"})
        EXPECT_TRUE(fs::exists(InPlanFolder(file))) << file;
}

TEST_F(PlanManager, OpeningCreatingAndNaming)
{
    // Ids count on across closes.
    auto a = Sized(*man, "a");
    auto b = Sized(*man, "b");
    man->RemovePlanFromList(b);
    // a and b took ids 1 and 2. Closing b does not free 2, so c gets 3, and after a is closed d
    // gets 4.
    EXPECT_EQ(Sized(*man, "c")->GetId(), 3);
    man->RemovePlanFromList(a);
    EXPECT_EQ(Sized(*man, "d")->GetId(), 4);

    // OpenPlan reads no file, and gives the loaded plan back unchanged.
    WriteText(InPlanFolder("f.plan"), Golden("reading_rules.plan"));
    CQelPlanMan::PlanPtr opened;
    ASSERT_TRUE(man->OpenPlan("f", opened));
    EXPECT_EQ(opened->GetWindowCount(), 0);
    EXPECT_EQ(opened->GetHistoryAt(0)->GetActionName(), "新建方案");
    CQelPlanMan::PlanPtr again;
    ASSERT_TRUE(man->OpenPlan("f", again));
    EXPECT_EQ(again, opened);

    // A file alone does not make a saved plan.
    man->RemovePlanFromList(opened);
    CQelPlanMan::PlanPtr loaded;
    // f is not in the saved names, so LoadPlanFile refuses it even though f.plan exists.
    EXPECT_FALSE(man->LoadPlanFile("f", loaded));

    // 新建方案_1 loaded and 新建方案_3 saved: the new plan is 新建方案_2.
    auto source = Sized(*man, "src");
    source->SetType(kPlanSizedGrid);
    source->SetGrid(1, 2);
    source->SetRowHeights({1080});
    source->SetColumnWidths({1920, 1920});
    // Only loaded and never saved, yet its number is still counted as taken.
    Sized(*man, "新建方案_1");
    ASSERT_TRUE(man->SavePlanFile(Sized(*man, "新建方案_3")));
    CQelPlanMan::PlanPtr derived;
    ASSERT_TRUE(man->NewPlan(derived, source));
    EXPECT_EQ(derived->GetName(), "新建方案_2");
    CQelPlanMan::PlanPtr found;
    EXPECT_TRUE(man->FindPlanById(derived->GetId(), found));
    EXPECT_EQ(found, derived);
    // Without a source plan NewPlan fails.
    EXPECT_FALSE(man->NewPlan(derived, nullptr));
}

TEST_F(PlanManager, SaveAsCopiesToAFreeNameOnly)
{
    auto plan = Sized(*man, "orig");
    plan->SetType(kPlanSizedGrid);
    plan->SetRowHeights({1080});
    plan->SetColumnWidths({1920});
    auto group = std::make_shared<CQelGroup>();
    group->id = 1;
    group->name = "g";
    plan->AddGroup(group);
    auto logo = Logo(64, 4, 2, 9);
    logo->group = 1;
    plan->AddWindow(logo, CurrentPlanSelection());
    ASSERT_TRUE(man->SavePlanFile(plan));
    Sized(*man, "taken");
    plan->SetDirty(true);
    TakeEvents();

    auto ref = plan;
    // "taken" is a loaded plan and "orig" is the plan's own name, so both count as in use.
    EXPECT_FALSE(man->SavePlanAs(ref, "taken"));
    EXPECT_FALSE(man->SavePlanAs(ref, "orig"));
    EXPECT_EQ(ref, plan);
    EXPECT_TRUE(plan->IsDirty());

    // Blocks only the .plan of the copy, so the failure comes after the name check passed.
    WriteText(InPlanFolder("blocked.plan/x"), ""); // a folder in the file's place
    EXPECT_FALSE(man->SavePlanAs(ref, "blocked"));
    EXPECT_EQ(ref, plan);
    EXPECT_TRUE(plan->IsDirty());
    CQelPlanMan::PlanPtr none;
    EXPECT_FALSE(man->FindPlanByName("blocked", none));
    // Only orig and taken are loaded; the failed copy was never added.
    EXPECT_EQ(man->GetLoadedPlans().size(), 2u);

    // On success ref points at the new plan, and the original is saved too, since it is no longer
    // dirty.
    ASSERT_TRUE(man->SavePlanAs(ref, "copy"));
    EXPECT_NE(ref, plan);
    EXPECT_EQ(ref->GetName(), "copy");
    EXPECT_FALSE(plan->IsDirty());
    // One "new plan" entry that holds the copied windows.
    ASSERT_EQ(ref->GetHistoryCount(), 1);
    EXPECT_EQ(ref->GetHistoryAt(0)->GetActionName(), "新建方案");
    EXPECT_EQ(ref->GetHistoryAt(0)->GetWindows().size(), 1u);
    EXPECT_EQ(CountPlanListEvents(), 1);

    CQelPlanMan fresh;
    fresh.LoadPlanList();
    CQelPlanMan::PlanPtr back;
    ASSERT_TRUE(fresh.LoadPlanFile("copy", back));
    EXPECT_EQ(back->GetType(), kPlanSizedGrid);
    EXPECT_EQ(back->GetRowHeights(), std::vector<int32_t>{1080});
    EXPECT_EQ(back->GetColumnWidths(), std::vector<int32_t>{1920});
    ASSERT_EQ(back->GetGroupCount(), 1);
    ASSERT_EQ(back->GetWindowCount(), 1);
    EXPECT_EQ(back->GetWindowAt(0)->group, 1);
    EXPECT_EQ(back->GetWindowAt(0)->osd->bitmap, logo->osd->bitmap);
}

TEST_F(PlanManager, RenameMovesBothFilesFirst)
{
    auto plan = Sized(*man, "old");
    plan->AddWindow(Logo(32, 1, 4, 7), CurrentPlanSelection());
    ASSERT_TRUE(man->SavePlanFile(plan));
    // The plan is closed, so the rename works on the files and the list alone.
    man->RemovePlanFromList(plan);
    Sized(*man, "busy");
    TakeEvents();

    // busy is the name of a loaded plan, so the new name is refused.
    EXPECT_FALSE(man->RenamePlanFile("busy", "old"));

    WriteText(InPlanFolder("new.plan/x"), ""); // a folder in the file's place
    // The .plan cannot be moved, so both old files and the old name stay.
    EXPECT_FALSE(man->RenamePlanFile("new", "old"));
    EXPECT_TRUE(fs::exists(InPlanFolder("old.osd")));
    EXPECT_TRUE(fs::exists(InPlanFolder("old.plan")));
    EXPECT_EQ(man->GetSavedNames(), std::vector<std::string>{"old"});
    fs::remove_all(InPlanFolder("new.plan"));

    ASSERT_TRUE(man->RenamePlanFile("new", "old"));
    EXPECT_EQ(man->GetSavedNames(), std::vector<std::string>{"new"});
    EXPECT_EQ(CountPlanListEvents(), 1);
    EXPECT_FALSE(fs::exists(InPlanFolder("old.osd")));
    CQelPlanMan::PlanPtr back;
    ASSERT_TRUE(man->LoadPlanFile("new", back));
    EXPECT_EQ(back->GetWindowAt(0)->osd->background, 7); // the logo came along
}

TEST_F(PlanManager, RenamedOpenPlanSavesUnderItsNewName)
{
    auto plan = Sized(*man, "old");
    auto logo = Logo(32, 1, 4, 7);
    plan->AddWindow(logo, CurrentPlanSelection());
    ASSERT_TRUE(man->SavePlanFile(plan));
    TakeEvents();

    // The open plan takes the new name in memory as well.
    ASSERT_TRUE(man->RenamePlanFile("new", "old"));
    EXPECT_EQ(plan->GetName(), "new");
    CQelPlanMan::PlanPtr found;
    EXPECT_TRUE(man->FindPlanByName("new", found));
    EXPECT_EQ(found, plan);
    EXPECT_FALSE(man->PlanNameExists("old"));
    EXPECT_EQ(CountPlanListEvents(), 1);

    plan->GetWindowAt(0)->rect = {10, 20, 110, 120};
    plan->SetDirty(true);
    // A save under the already listed new name posts no event, and the old files do not come back.
    ASSERT_TRUE(man->SavePlanFile(plan));
    EXPECT_FALSE(plan->IsDirty());
    EXPECT_EQ(CountPlanListEvents(), 0);
    EXPECT_EQ(man->GetSavedNames(), std::vector<std::string>{"new"});
    EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath()), "new\r\n");
    for (const char* gone : {"old.plan", "old.osd"})
        EXPECT_FALSE(fs::exists(InPlanFolder(gone))) << gone;

    CQelPlanMan fresh;
    ASSERT_TRUE(fresh.LoadPlanList());
    CQelPlanMan::PlanPtr back;
    ASSERT_TRUE(fresh.LoadPlanFile("new", back));
    ASSERT_EQ(back->GetWindowCount(), 1);
    EXPECT_EQ(back->GetWindowAt(0)->rect, (Rect{10, 20, 110, 120}));
    EXPECT_EQ(back->GetWindowAt(0)->osd->bitmap, logo->osd->bitmap);
}

TEST_F(PlanManager, DeleteRemovesFilesBeforeTheName)
{
    ASSERT_TRUE(man->SavePlanFile(Sized(*man, "s")));
    TakeEvents();
    WriteText(InPlanFolder("loose.plan"), "x");
    WriteText(InPlanFolder("loose.osd"), "x");
    // Files whose name is not in the list are removed without touching it.
    EXPECT_TRUE(man->DeletePlanFile("loose"));
    EXPECT_FALSE(fs::exists(InPlanFolder("loose.plan")));
    EXPECT_FALSE(fs::exists(InPlanFolder("loose.osd")));
    EXPECT_EQ(CountPlanListEvents(), 0);

    // A removal that fails keeps the name.
    fs::remove(InPlanFolder("s.plan"));
    // A directory in place of s.plan makes its removal fail.
    fs::create_directory(InPlanFolder("s.plan"));
    EXPECT_FALSE(man->DeletePlanFile("s"));
    EXPECT_EQ(man->GetSavedNames(), std::vector<std::string>{"s"});
    fs::remove(InPlanFolder("s.plan"));

    EXPECT_TRUE(man->DeletePlanFile("s"));
    EXPECT_TRUE(man->GetSavedNames().empty());
    EXPECT_TRUE(man->GetLoadedPlans().empty());
    EXPECT_EQ(CountPlanListEvents(), 1);
    // The list file stays but is empty.
    EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath()), "");
}

TEST_F(PlanManager, DeleteThatFailsHalfWayLeavesTheWholePlanOrNone)
{
    // chown to another user needs root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the plan's files to another user";
    const fs::path here = fs::current_path();
    const fs::perms hereMode = fs::status(here).permissions();
    // The other user must be able to pass through the current folder to reach the plan folder
    // below it.
    fs::permissions(here, fs::perms::others_exec, fs::perm_options::add);
    const std::string folder = qz::vok::path::GetPlanPath();
    auto plan = Sized(*man, "s");
    auto logo = Logo(32, 1, 3, 9);
    plan->AddWindow(logo, CurrentPlanSelection());

    // A sticky folder lets the other user remove only its own files.
    struct Row {
        const char* what;
        fs::perms folderMode;
        uid_t planOwner;
        uid_t osdOwner;
        bool deleted;
    };
    // A read-only folder lets neither file go. In the sticky folder only files owned by the other
    // user can be removed. A .plan that stays keeps the whole plan, while a .osd alone that stays
    // does not stop the delete.
    const Row rows[] = {
        {"read-only folder", fs::perms(0555), kOtherUser, kOtherUser, false},
        {"the .plan may not go", fs::perms(01777), 0, kOtherUser, false},
        {"the .osd may not go", fs::perms(01777), kOtherUser, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(man->SavePlanFile(plan));
        GiveTo(InPlanFolder("s.plan"), row.planOwner);
        GiveTo(InPlanFolder("s.osd"), row.osdOwner);
        // The child must be able to rewrite the list.
        GiveTo(CQelPlanMan::PlanListPath(), kOtherUser);
        fs::permissions(folder, row.folderMode);
        // Bits: deleted, still a saved name, still loaded.
        const int outcome = AsOtherUser(folder, [&] {
            const bool deleted = man->DeletePlanFile("s");
            CQelPlanMan::PlanPtr loaded;
            return int(deleted) | (CQelPlanMan::PlanNameInList(man->GetSavedNames(), "s") << 1) |
                   (man->FindPlanByName("s", loaded) << 2);
        });
        // The folder is made writable again before any check or skip, so later rows and cleanup
        // are not blocked.
        fs::permissions(folder, fs::perms(0755));
        if (outcome == kCannotBeOtherUser) {
            fs::permissions(here, hereMode);
            GTEST_SKIP() << "the plan folder cannot be reached as user " << kOtherUser;
        }
        if (row.deleted) {
            // 1: deleted, no longer listed and no longer loaded.
            EXPECT_EQ(outcome, 1);
            EXPECT_FALSE(fs::exists(InPlanFolder("s.plan")));
            EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath()), "");
            continue;
        }
        // 6: not deleted, but still listed (2) and still loaded (4).
        EXPECT_EQ(outcome, 6);
        EXPECT_EQ(ReadText(CQelPlanMan::PlanListPath()), "s\r\n");
        // A fresh manager shows that both files survived whole, logo included.
        CQelPlanMan fresh;
        fresh.LoadPlanList();
        CQelPlanMan::PlanPtr back;
        ASSERT_TRUE(fresh.LoadPlanFile("s", back));
        ASSERT_EQ(back->GetWindowCount(), 1);
        EXPECT_EQ(back->GetWindowAt(0)->osd->bitmap, logo->osd->bitmap);
    }
    fs::permissions(here, hereMode);
}

TEST_F(PlanManager, UnsafeNamesNeverBecomePaths)
{
    // Placed just outside the plan folder, where "../x" would resolve.
    const std::string outside = qz::vok::path::GetMainPath() + "/x.plan";
    WriteText(outside, "keep");
    const std::vector<std::string> unsafe = {
        "", ".", "..", "../x", "a/b", "a\\b", "a\x01", std::string("a\0b", 3), "a\x7F", std::string(251, 'n'), "😀"};
    auto plan = Sized(*man, "fine");
    ASSERT_TRUE(man->SavePlanFile(plan));
    for (const auto& name : unsafe) {
        CQelPlanMan::PlanPtr p = plan;
        EXPECT_EQ(man->CreatePlan(name), nullptr);
        EXPECT_FALSE(man->OpenPlan(name, p));
        EXPECT_FALSE(man->SavePlanAs(p, name));
        EXPECT_FALSE(man->RenamePlanFile(name, "fine"));
        EXPECT_FALSE(man->DeletePlanFile(name));
        EXPECT_FALSE(man->LoadPlanFile(name, p));
    }
    // 250 characters is the longest name accepted.
    EXPECT_NE(Sized(*man, std::string(250, 'n')), nullptr);
    EXPECT_EQ(ReadText(outside), "keep");
    EXPECT_EQ(man->GetSavedNames(), std::vector<std::string>{"fine"});
    fs::remove(outside);
}
