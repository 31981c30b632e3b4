/*
 * Tests the cycle-plan manager and its files: the binary list of cycle plans, each plan's ".cycle"
 * file, and the plan list the rebuild cases also read. Each fixture test starts from a folder
 * holding four saved plans, and cells may only name a saved plan. The tests cover round trips
 * against golden text, cell edits that follow plan renames and removals, copies, and removes and
 * renames that touch the file first. They also cover saves that fail in part, damaged lists and
 * files set aside as ".bad", and closes that rewrite only what changed. Lists found missing or
 * short are rebuilt from the folder. The C library's opendir and readdir are wrapped, so one test
 * can count folder reads and another can pretend the file system gives no entry types.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <dirent.h>
#include <dlfcn.h>
#include <functional>
#include <regex>
#include <sys/stat.h>
#include <tuple>

#include "context/context.h"
#include "core/damaged_files.h"
#include "plan_files_support.h"

namespace {

// The folders opened for reading, and whether the entries read say their
// type or, as on some network and older file systems, DT_UNKNOWN.
std::atomic<int> g_folderOpens{0};
// When set, every entry read loses its type. The rebuild test expects the same names either way,
// so the code under test must not rely on d_type alone to skip "folder.plan".
std::atomic<bool> g_typesUnreported{false};

} // namespace

// The library's folder reads come here before the C library's.
extern "C" DIR* opendir(const char* name)
{
    // RTLD_NEXT finds the next definition after this one, the C library's. The static local looks
    // it up once, on the first call. Every opendir in the process is counted, so a test resets the
    // counter just before the call it measures.
    static const auto real = reinterpret_cast<DIR* (*)(const char*)>(::dlsym(RTLD_NEXT, "opendir"));
    ++g_folderOpens;
    return real(name);
}

extern "C" dirent* readdir(DIR* dir)
{
    static const auto real = reinterpret_cast<dirent* (*)(DIR*)>(::dlsym(RTLD_NEXT, "readdir"));
    // readdir returns null at the end of a folder or on error, so only a real entry is changed.
    dirent* entry = real(dir);
    if (entry && g_typesUnreported)
        entry->d_type = DT_UNKNOWN;
    return entry;
}

namespace {

// The base fixture sets up the folder. Each test then gets four saved plans with a 1x1 grid at
// 1920x1080, 60. Their names include a Chinese one, so non-ASCII names go through every path.
class CyclePlans : public PlanFolderTest {
protected:
    void SetUp() override
    {
        PlanFolderTest::SetUp();
        cycles = CQelContext::GetCyclePlanMan();
        for (const char* name : {"p", "q", "r", "方案一"}) {
            auto plan = man->CreatePlan(name);
            plan->SetGrid(1, 1);
            plan->SetResolution({1920, 1080, 60});
            ASSERT_TRUE(man->SavePlanFile(plan));
        }
    }
    void TearDown() override
    {
        // Drops this fixture's reference to the context's manager before the base teardown runs.
        cycles.reset();
        PlanFolderTest::TearDown();
    }

    // Expects every cell to be accepted and the plan to be added. It returns the listed object, so
    // later edits act on what the manager holds.
    std::shared_ptr<CQelCyclePlan> Make(const std::string& name, const std::vector<std::string>& cells)
    {
        auto plan = std::make_shared<CQelCyclePlan>(name);
        for (const auto& c : cells)
            EXPECT_TRUE(plan->AddCell(c)) << c;
        EXPECT_TRUE(cycles->Add(plan));
        return plan;
    }

    static std::vector<std::string> Cells(const CQelCyclePlan& plan)
    {
        std::vector<std::string> names;
        for (const auto& c : plan.GetCells())
            names.push_back(c->planName);
        return names;
    }

    std::shared_ptr<CQelCyclePlanMan> cycles;
};

using Names = std::vector<std::string>;

} // namespace

// Cells whose seconds were never set read back as 5, while the one set to 12 and the cycle count
// of 3 survive the save and reload.
TEST_F(CyclePlans, ListAndCycleFilesRoundTrip)
{
    auto a = Make("a", {"方案一", "q"});
    a->SetNumberOfCycles(3);
    a->GetCells()[1]->seconds = 12;
    Make("轮巡", {"r"});
    ASSERT_TRUE(cycles->SaveList());
    EXPECT_EQ(ReadText(CQelCyclePlanMan::ListPath()), Golden("CyclePlanList.clt"));
    EXPECT_EQ(ReadText(CQelCyclePlan::FilePath("a")), Golden("a.cycle"));

    CQelCyclePlanMan fresh;
    ASSERT_TRUE(fresh.LoadList());
    ASSERT_EQ(fresh.GetPlans().size(), 2u);
    const auto back = fresh.Find("a");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Cells(*back), (Names{"方案一", "q"}));
    EXPECT_EQ(back->GetCells()[0]->seconds, 5);
    EXPECT_EQ(back->GetCells()[1]->seconds, 12);
    EXPECT_EQ(back->GetNumberOfCycles(), 3);
    EXPECT_EQ(Cells(*fresh.Find("轮巡")), Names{"r"});
}

// Traced through these calls, the second argument of MoveCell acts as an offset. In {p,q,r}, (0,2)
// moves p to the end, giving {q,r,p}. (2,1) would move past the end and (-1,1) names no cell, so
// neither changes anything. (2,-1) then gives {q,p,r}.
TEST_F(CyclePlans, CellsMoveAndFollowPlans)
{
    auto one = Make("one", {"p", "q", "r"});
    one->MoveCell(0, 2);
    EXPECT_EQ(Cells(*one), (Names{"q", "r", "p"}));
    one->MoveCell(2, 1);
    one->MoveCell(-1, 1);
    EXPECT_EQ(Cells(*one), (Names{"q", "r", "p"}));
    one->MoveCell(2, -1);
    EXPECT_EQ(Cells(*one), (Names{"q", "p", "r"}));
    EXPECT_EQ(one->GetCellName(1), "p");
    // An index past the last cell gives an empty name rather than failing.
    EXPECT_EQ(one->GetCellName(3), "");

    EXPECT_FALSE(one->AddCell("unsaved"));
    auto two = Make("two", {"p", "r", "p"});
    // Removing a plan takes out every cell that names it, in every cycle plan: "two" goes from
    // {p,r,p} to {r}.
    cycles->RemovePlanFromCells("p");
    EXPECT_EQ(Cells(*one), (Names{"q", "r"}));
    EXPECT_EQ(Cells(*two), Names{"r"});
    cycles->RenamePlanInCells("r", "s");
    EXPECT_EQ(Cells(*one), (Names{"q", "s"}));
    EXPECT_EQ(Cells(*two), Names{"s"});
    EXPECT_TRUE(one->RemoveCell(0));
    // After the first removal "one" holds only {s}, so index 1 is out of range and the call fails.
    EXPECT_FALSE(one->RemoveCell(1));
}

// Each copy holds cells of its own. An edit made on either side after a CopyFrom, in either
// direction, never reaches the other.
TEST_F(CyclePlans, CopiesKeepCellsOfTheirOwn)
{
    auto listed = Make("listed", {"p", "q"});
    listed->SetNumberOfCycles(3);
    CQelCyclePlan copy;
    copy.CopyFrom(*listed);
    EXPECT_EQ(copy.GetName(), "listed");
    EXPECT_EQ(copy.GetNumberOfCycles(), 3);
    EXPECT_TRUE(copy.SetCellSeconds(0, 12));
    EXPECT_FALSE(copy.SetCellSeconds(2, 12));
    copy.MoveCell(0, 1);
    EXPECT_EQ(Cells(*listed), (Names{"p", "q"}));
    EXPECT_EQ(listed->GetCells()[0]->seconds, 5);

    listed->CopyFrom(copy);
    EXPECT_EQ(Cells(*listed), (Names{"q", "p"}));
    EXPECT_EQ(listed->GetCells()[1]->seconds, 12);
    copy.SetCellSeconds(1, 7);
    EXPECT_EQ(listed->GetCells()[1]->seconds, 12);
}

TEST_F(CyclePlans, RemoveAndRenameActOnTheFileFirst)
{
    Make("x", {"p"});
    Make("y", {});
    ASSERT_TRUE(cycles->SaveList());
    // A rename onto a name already listed is refused.
    EXPECT_FALSE(cycles->Rename("x", "y"));
    ASSERT_TRUE(cycles->Rename("x", "z"));
    EXPECT_FALSE(fs::exists(CQelCyclePlan::FilePath("x")));
    EXPECT_TRUE(fs::exists(CQelCyclePlan::FilePath("z")));
    EXPECT_TRUE(cycles->NameExists("z"));

    fs::remove(CQelCyclePlan::FilePath("y"));
    fs::create_directory(CQelCyclePlan::FilePath("y"));
    // With a folder in the file's place, the remove fails and the name stays listed. The file goes
    // first, and the list changes only once it is gone.
    EXPECT_FALSE(cycles->Remove("y"));
    EXPECT_TRUE(cycles->NameExists("y"));
    fs::remove(CQelCyclePlan::FilePath("y"));
    EXPECT_TRUE(cycles->Remove("z"));
    EXPECT_FALSE(fs::exists(CQelCyclePlan::FilePath("z")));
    EXPECT_FALSE(cycles->NameExists("z"));

    // Empty names, dot-dot, path separators and this emoji are refused by both Add and Rename.
    for (const std::string bad : {"", "..", "../x", "a/b", "😀"}) {
        EXPECT_FALSE(cycles->Add(std::make_shared<CQelCyclePlan>(bad)));
        EXPECT_FALSE(cycles->Rename("y", bad));
    }
}

TEST_F(CyclePlans, SaveListIsFalseWhenAnyFileIsNotWritten)
{
    Make("c", {"p"});
    Make("d", {"q"});
    Make("e", {"r"});
    // Writing into "x" beneath the list's path turns that path into a folder, so the list cannot
    // be written. No ".cycle" file is written either, and no plan is named as unsaved.
    WriteText(CQelCyclePlanMan::ListPath() + "/x", ""); // a folder in the file's place
    Names unsaved;
    EXPECT_FALSE(cycles->SaveList(&unsaved));
    EXPECT_TRUE(unsaved.empty()); // the list itself failed
    EXPECT_FALSE(fs::exists(CQelCyclePlan::FilePath("c")));
    fs::remove_all(CQelCyclePlanMan::ListPath());

    // One ".cycle" that cannot be written does not stop the others.
    WriteText(CQelCyclePlan::FilePath("d") + "/x", "");
    EXPECT_FALSE(cycles->SaveList(&unsaved));
    EXPECT_EQ(unsaved, Names{"d"});
    EXPECT_TRUE(fs::exists(CQelCyclePlan::FilePath("c")));
    EXPECT_TRUE(fs::exists(CQelCyclePlan::FilePath("e")));
    fs::remove_all(CQelCyclePlan::FilePath("d"));
    EXPECT_TRUE(cycles->SaveList());
}

TEST_F(CyclePlans, DamagedListsKeepWhatReadsAndAreKeptAside)
{
    // The header the list reader accepts. A list with a different header gives no plans and is
    // kept aside. After the header comes a count, then each name as a 32-bit length followed by
    // its bytes.
    const std::string head = Le32(0x8EB00001);
    auto load = [&](const std::string& bytes) {
        WriteText(CQelCyclePlanMan::ListPath(), bytes);
        fs::remove(CQelCyclePlanMan::ListPath() + ".bad");
        CQelCyclePlanMan fresh;
        fresh.LoadList();
        Names names;
        for (const auto& p : fresh.GetPlans())
            names.push_back(p->GetName());
        return names;
    };
    // Reads as "kept" or "!kept" in the table below.
    const bool kept = true;
    struct Case {
        std::string bytes;
        Names names;
        bool bad;
    };
    // Traced cases: a duplicate "a" is dropped and an empty name is skipped, and neither marks the
    // list damaged. A length of 50 that runs past the data keeps "a". A count larger than the
    // names present keeps them. Invalid bytes in a name skip only that name. A ".." name, or a
    // header with no count, gives nothing. Every one of these keeps a ".bad" copy.
    const std::vector<Case> cases = {
        {head + Le32(2) + Le32(1) + "a" + Le32(1) + "a", {"a"}, !kept},
        {head + Le32(3) + Le32(1) + "a" + Le32(0) + Le32(1) + "b", {"a", "b"}, !kept},
        {Le32(0x8EB00002) + Le32(1) + Le32(1) + "a", {}, kept},
        {head + Le32(2) + Le32(1) + "a" + Le32(50) + "b", {"a"}, kept},
        {head + Le32(0x7FFFFFFF) + Le32(1) + "a", {"a"}, kept},
        {head + Le32(0x80000000) + Le32(1) + "a", {"a"}, kept},
        {head + Le32(0xFFFFFFFF), {}, kept},
        {head + Le32(2) + Le32(2) + "\xFF\xFF" + Le32(1) + "b", {"b"}, kept},
        {head + Le32(1) + Le32(2) + "..", {}, kept},
        {head, {}, kept},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(c.bytes), c.names);
        const std::string told = testing::internal::GetCapturedStderr();
        // The ".bad" copy exists exactly when the list was judged damaged.
        EXPECT_EQ(fs::exists(CQelCyclePlanMan::ListPath() + ".bad"), c.bad);
        // An operator at a terminal hears of it even with the log off.
        EXPECT_EQ(told.find("tavrix: " + CQelCyclePlanMan::ListPath()) == 0 &&
                      told.find("kept as " + CQelCyclePlanMan::ListPath() + ".bad") != std::string::npos,
                  c.bad)
            << told;
    }

    // A cycle file of another version, or one that does not parse, gives
    // no cells and is kept; a Plan without seconds reads as 0.
    WriteText(CQelCyclePlanMan::ListPath(), head + Le32(3) + Le32(1) + "v" + Le32(1) + "w" + Le32(1) + "s");
    // "v" has an unknown version, so it has no cells and a cycle count of -1, and is kept aside.
    // "w" stops mid-tag and is kept too. "s" has a Plan with no cyclesec, read as 0, and an empty
    // Cycle element, read as -1.
    WriteText(CQelCyclePlan::FilePath("v"), "<CyclePlan version=\"V2\"><Cycle numberofcycles=\"2\"/><Plans>"
                                            "<Plan name=\"p\" cyclesec=\"4\"/></Plans></CyclePlan>");
    WriteText(CQelCyclePlan::FilePath("w"), "<CyclePlan version=");
    WriteText(CQelCyclePlan::FilePath("s"), "<CyclePlan version=\"V1\"><Plans><Plan name=\"p\"/></Plans>"
                                            "<Cycle/></CyclePlan>");
    CQelCyclePlanMan fresh;
    ASSERT_TRUE(fresh.LoadList());
    EXPECT_TRUE(fresh.Find("v")->GetCells().empty());
    EXPECT_EQ(fresh.Find("v")->GetNumberOfCycles(), -1);
    EXPECT_TRUE(fs::exists(CQelCyclePlan::FilePath("v") + ".bad"));
    EXPECT_TRUE(fs::exists(CQelCyclePlan::FilePath("w") + ".bad"));
    ASSERT_EQ(fresh.Find("s")->GetCells().size(), 1u);
    EXPECT_EQ(fresh.Find("s")->GetCells()[0]->seconds, 0);
    EXPECT_EQ(fresh.Find("s")->GetNumberOfCycles(), -1);
}

TEST_F(CyclePlans, DamagedCycleFilesAreKeptAndNeverRewrittenEmpty)
{
    // Four damaged files: the wrong root element, a missing Cycle, missing Plans, and a plan name
    // holding a control character reference.
    const std::vector<std::string> damaged = {
        "<Cycles version=\"V1\"><Cycle/><Plans/></Cycles>",
        "<CyclePlan version=\"V1\"><Plans><Plan name=\"p\"/></Plans></CyclePlan>",
        "<CyclePlan version=\"V1\"><Cycle numberofcycles=\"2\"/></CyclePlan>",
        "<CyclePlan version=\"V1\"><Cycle/><Plans><Plan name=\"p&#1;\"/></Plans></CyclePlan>",
    };
    std::string list = Le32(0x8EB00001) + Le32(uint32_t(damaged.size()));
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::string name = "d" + std::to_string(i);
        list += Le32(uint32_t(name.size())) + name;
        WriteText(CQelCyclePlan::FilePath(name), damaged[i]);
    }
    WriteText(CQelCyclePlanMan::ListPath(), list);
    g_folderOpens = 0;
    ASSERT_TRUE(cycles->LoadList());
    // Setting four files aside costs no extra folder reads.
    EXPECT_EQ(g_folderOpens, 1); // one read of the folder, however many are kept
    ASSERT_EQ(cycles->GetPlans().size(), damaged.size());
    // A save with no edits must leave each damaged original byte for byte, not write it back
    // empty.
    ASSERT_TRUE(cycles->SaveList()); // as at shut-down
    for (size_t i = 0; i < damaged.size(); ++i) {
        const std::string path = CQelCyclePlan::FilePath("d" + std::to_string(i));
        EXPECT_TRUE(cycles->GetPlans()[i]->GetCells().empty()) << i;
        EXPECT_EQ(ReadText(path + ".bad"), damaged[i]) << i;
        EXPECT_EQ(ReadText(path), damaged[i]) << i;
    }
    // Once the operator changes one, it is written.
    ASSERT_TRUE(cycles->GetPlans()[0]->AddCell("p"));
    ASSERT_TRUE(cycles->SaveList());
    CQelCyclePlan back("d0");
    back.Load();
    EXPECT_EQ(Cells(back), Names{"p"});
}

TEST_F(CyclePlans, ClosingWritesOnlyWhatChanged)
{
    for (const char* name : {"edited", "renamed", "kept", "also kept"})
        Make(name, {"p"});
    ASSERT_TRUE(cycles->SaveList());
    CQelPlanMan plans; // as at the next start
    ASSERT_TRUE(plans.LoadPlanList());
    CQelCyclePlanMan started;
    ASSERT_TRUE(started.LoadList());
    using Stamp = std::pair<ino_t, int64_t>;
    // The inode and the nanosecond mtime together show whether a file was written in place,
    // replaced, or only moved.
    const auto stamp = [](const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return Stamp(st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    };
    struct File {
        std::string before, after;
        bool rewritten;
    };
    const auto cycle = CQelCyclePlan::FilePath;
    // The renamed plan's file keeps its stamp under the new name, so it was moved. The cycle list
    // is rewritten because a name in it changed. The plan list, with nothing changed, is left
    // alone.
    const std::vector<File> files = {
        {cycle("edited"), cycle("edited"), true},
        {cycle("renamed"), cycle("now renamed"), false}, // moved, not written
        {cycle("kept"), cycle("kept"), false},
        {cycle("also kept"), cycle("also kept"), false},
        {CQelCyclePlanMan::ListPath(), CQelCyclePlanMan::ListPath(), true},
        {CQelPlanMan::PlanListPath(), CQelPlanMan::PlanListPath(), false},
    };
    std::vector<Stamp> before;
    for (const auto& f : files)
        before.push_back(stamp(f.before));
    ASSERT_TRUE(started.Find("edited")->AddCell("q"));
    ASSERT_TRUE(started.Rename("renamed", "now renamed"));
    ASSERT_TRUE(plans.SavePlanList()); // what the close saves
    ASSERT_TRUE(started.SaveList());
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(stamp(files[i].after) != before[i], files[i].rewritten) << files[i].after;

    CQelCyclePlanMan again;
    ASSERT_TRUE(again.LoadList());
    EXPECT_EQ(Cells(*again.Find("edited")), (Names{"p", "q"}));
    EXPECT_EQ(Cells(*again.Find("now renamed")), Names{"p"});
    EXPECT_EQ(again.Find("renamed"), nullptr);
}

TEST_F(CyclePlans, MissingListsAreMadeAgainFromTheFilesInNameOrder)
{
    Make("b", {"p"});
    Make("a", {"q"});
    ASSERT_TRUE(cycles->SaveList());
    // Damaged files are listed too; their damage shows when they are read.
    WriteText(InPlanFolder("damaged.plan"), "<Plan");
    WriteText(CQelCyclePlan::FilePath("c"), "<CyclePlan");
    WriteText(InPlanFolder("x.plan.bad"), "");
    fs::create_directories(InPlanFolder("folder.plan"));
    const std::tuple<std::string, std::function<Names()>, Names> cases[] = {
        {CQelPlanMan::PlanListPath(),
         [] {
             CQelPlanMan fresh;
             fresh.LoadPlanList();
             fresh.SavePlanList(); // as at close
             return fresh.GetSavedNames();
         },
         {"damaged", "p", "q", "r", "方案一"}},
        {CQelCyclePlanMan::ListPath(),
         [] {
             CQelCyclePlanMan fresh;
             fresh.LoadList();
             fresh.SaveList();
             Names names;
             for (const auto& p : fresh.GetPlans())
                 names.push_back(p->GetName() + std::to_string(p->GetCells().size()));
             return names;
         },
         {"a1", "b1", "c0"}},
    };
    // Also where the folder does not say which entries are files.
    for (const bool unreported : {false, true}) {
        // Reset at the end so later tests see real entry types.
        g_typesUnreported = unreported;
        for (const auto& [list, load, names] : cases) {
            // Each case deletes its list, so the first load rebuilds it in name order and says so
            // on stderr. The second load then reads the list that was written.
            fs::remove(list);
            testing::internal::CaptureStderr();
            EXPECT_EQ(load(), names) << unreported;
            // The rebuild message starts with the list's own path.
            EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("tavrix: " + list + ": the ", 0), 0u) << list;
            EXPECT_EQ(load(), names); // from the list written
        }
    }
    g_typesUnreported = false;
}

// Lists the previous version left empty or short while the files stayed:
// the files a list lacks join it, named in the window (stderr counts them),
// and the close writes them; a file whose name cannot be a plan's is named
// as left out; a list naming every file tells nothing.
TEST_F(CyclePlans, FilesTheListsLackAreListedAgainAndTold)
{
    Make("b", {"p"});
    Make("a", {"q"});
    ASSERT_TRUE(cycles->SaveList());
    // The plan file with this name and the non-UTF-8 cycle file are the two names expected as
    // refused.
    WriteText(InPlanFolder("\xF0\x9F\x98\x80.plan"), ""); // a character GB2312 lacks
    WriteText(InPlanFolder("bad\xFF.cycle"), "");         // not UTF-8
    const auto load = [](bool plans) {
        CQelPlanMan fresh;
        CQelCyclePlanMan cycled;
        // It saves only when the load succeeded. The result is the plan manager's saved names
        // followed by the cycle plans' names, and one of the two parts is always empty.
        plans ? fresh.LoadPlanList() && fresh.SavePlanList() : cycled.LoadList() && cycled.SaveList(); // as at close
        Names names = fresh.GetSavedNames();
        for (const auto& p : cycled.GetPlans())
            names.push_back(p->GetName());
        return names;
    };
    // A list that already names a file keeps it first, and the files it lacks follow in name
    // order. With "r" listed, three plan files are added; with "b" listed, only "a" is added.
    const std::tuple<bool, std::string, Names, Names, std::string> cases[] = {
        {true, "", {"p", "q", "r", "方案一"}, {"p", "q", "r", "方案一"}, "plan list lacks 4 plan files"},
        {true, "r\r\n", {"r", "p", "q", "方案一"}, {"p", "q", "方案一"}, "plan list lacks 3 plan files"},
        {false, "", {"a", "b"}, {"a", "b"}, "cycle plan list lacks 2 cycle plan files"},
        {false, Le32(0x8EB00001) + Le32(1) + Le32(1) + "b", {"b", "a"}, {"a"}, "cycle plan list lacks 1 "},
    };
    for (const auto& [plans, bytes, names, added, told] : cases) {
        const std::string ext = plans ? ".plan" : ".cycle";
        Names addedFiles;
        for (const std::string& name : added)
            addedFiles.push_back(InPlanFolder(name + ext));
        const Names refused{InPlanFolder(plans ? "\xF0\x9F\x98\x80.plan" : "bad\xFF.cycle")};
        WriteText(plans ? CQelPlanMan::PlanListPath() : CQelCyclePlanMan::ListPath(), bytes);
        ForgetDamagedFiles();
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(plans), names);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(told), std::string::npos) << said;
        // Stderr counts the added files and does not quote them by name.
        EXPECT_EQ(said.find("\"" + added.back() + "\""), std::string::npos) << said;
        auto notices = TakeFileNotices();
        EXPECT_EQ(notices[FileNotice::listedAgain], addedFiles);
        EXPECT_EQ(notices[FileNotice::nameRefused], refused);
        testing::internal::CaptureStderr();
        EXPECT_EQ(load(plans), names); // from the list written
        // Once the list written at the close names every file, a reload says nothing and leaves no
        // notices.
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("list lacks"), std::string::npos);
        EXPECT_TRUE(TakeFileNotices().empty());
    }
}

// The context holds the managers. After Destroy both weak pointers have expired, and a later Get
// makes a new one. The last Destroy clears that one too.
TEST(PlanContext, OwnsOneOfEachManagerUntilDestroyed)
{
    const std::weak_ptr<CQelPlanMan> plans = CQelContext::GetPlanMan();
    const std::weak_ptr<CQelCyclePlanMan> cycles = CQelContext::GetCyclePlanMan();
    EXPECT_EQ(plans.lock(), CQelContext::GetPlanMan());
    EXPECT_EQ(cycles.lock(), CQelContext::GetCyclePlanMan());
    CQelContext::Destroy();
    EXPECT_TRUE(plans.expired());
    EXPECT_TRUE(cycles.expired());
    EXPECT_NE(CQelContext::GetPlanMan(), nullptr);
    CQelContext::Destroy();
}
