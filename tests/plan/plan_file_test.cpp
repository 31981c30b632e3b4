/*
 * Tests how plans are written to and read back from the plan folder, through CQelPlanMan and
 * through LoadPlanFiles, SavePlanFiles and ParsePlanFileText. Each plan is stored as a ".plan"
 * text file and a ".osd" binary file. The ".osd" file holds a 32-bit count followed by logo
 * records, each a 28-byte header and then bitmap bytes. Saved text is compared with golden files,
 * and odd attribute values are checked for the values they read as. Damaged files must fail to
 * load, stay byte for byte as they were, and get a ".bad" copy. A damaged ".osd" keeps the records
 * that come before the damage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "plan_files_support.h"

#include "context/context.h"
#include "plan/plan_file.h"

namespace {

// The plan every round trip uses: "方案一", type 1, 1 x 2 screens, a group,
// three logos, a 4K window, a named locked window in the group, a 2 x 2
// watch window and one switch route.
CQelPlanMan::PlanPtr BuildPlan(CQelPlanMan& man)
{
    // The plan name is the file stem, so this plan saves to "方案一.plan" and "方案一.osd".
    auto plan = man.CreatePlan("方案一");
    plan->SetType(kPlanSizedGrid);
    plan->SetGrid(1, 2);
    plan->SetCellSplit(2, 2);
    plan->SetResolution({1920, 1080, 60});
    plan->SetRowHeights({1080});
    plan->SetColumnWidths({1920, 1920});
    // Output 10900 is watched, which lets the watch window on sigout 10900 survive the round trip;
    // the reading rules test shows a watch window on an unwatched output being dropped.
    plan->SetWatchOutputs({10900});
    auto group = std::make_shared<CQelGroup>();
    group->id = 1;
    group->name = "组1";
    plan->AddGroup(group);

    plan->AddWindow(Logo(256, 128, 1, 0x102030), CurrentPlanSelection());
    plan->AddWindow(Logo(100, 10, 7, 0x405060), CurrentPlanSelection());
    auto big = MakeWindow({0, 0, 3840, 1080}, 5);
    big->is4k = 1;
    plan->AddWindow(big, CurrentPlanSelection());
    plan->AddWindow(Logo(32, 2, 9, 0x708090), CurrentPlanSelection());
    auto named = MakeWindow({10, 20, 970, 560}, 3);
    named->rcsigsrc = {0, 0, 960, 540};
    named->szsigsrcfull = {1920, 1080};
    named->rcsigsrcinner = {4, 6, 900, 500};
    named->status = 1;
    named->group = 1;
    named->active = true;
    plan->AddWindow(named, CurrentPlanSelection());
    // The name is set only after AddWindow, yet the loaded copy must still match it, so the saved
    // window is the same object that was added.
    named->name = "窗口1";

    auto watch = std::make_shared<CQelWatchWindow>();
    watch->processor = 1;
    watch->sigout = 10900;
    watch->row = 2;
    watch->col = 2;
    watch->cells = {100, 101, -1, -1};
    plan->AddWatchWindow(watch);
    plan->SetSwitch(10901, 100);
    return plan;
}

void ExpectSameWindow(const CQelWindow& a, const CQelWindow& b)
{
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.processor, b.processor);
    EXPECT_EQ(a.sigsrc, b.sigsrc);
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.rcsigsrc, b.rcsigsrc);
    EXPECT_EQ(a.szsigsrcfull, b.szsigsrcfull);
    EXPECT_EQ(a.rcsigsrcinner, b.rcsigsrcinner);
    EXPECT_EQ(a.fullscreen, b.fullscreen);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(a.status, b.status);
    EXPECT_EQ(a.group, b.group);
    EXPECT_EQ(a.is4k, b.is4k);
    EXPECT_EQ(a.osd->bitmap, b.osd->bitmap);
    EXPECT_EQ(a.osd->right, b.osd->right);
    EXPECT_EQ(a.osd->bottom, b.osd->bottom);
    EXPECT_EQ(a.osd->background, b.osd->background);
    EXPECT_EQ(a.osd->captionColor, b.osd->captionColor);
    EXPECT_EQ(a.osd->transparent, b.osd->transparent);
    EXPECT_EQ(a.osd->shown, b.osd->shown);
}

using PlanFile = PlanFolderTest;

} // namespace

TEST_F(PlanFile, RoundTripKeepsEverythingAndWritesTheGoldenText)
{
    auto saved = BuildPlan(*man);
    ASSERT_TRUE(man->SavePlanFile(saved));
    EXPECT_EQ(ReadText(InPlanFolder("方案一.plan")), Golden("round_trip.plan"));
    // The ".osd" size is three logo headers of 28 bytes, plus bitmaps of 4096 (256 x 128), 160
    // (100 x 10) and 8 (32 x 2) bytes, plus the 4-byte record count.
    EXPECT_EQ(ReadText(InPlanFolder("方案一.osd")).size(), 3 * 28 + 4096 + 160 + 8 + 4u);

    // Destroying the context drops the plan held in memory, so everything checked below comes only
    // from the two files; a processor is selected again for the new context.
    CQelContext::Destroy();
    SelectProcessor(TestProcessor{});
    auto fresh = CQelContext::GetPlanMan();
    ASSERT_TRUE(fresh->LoadPlanList());
    CQelPlanMan::PlanPtr loaded;
    ASSERT_TRUE(fresh->LoadPlanFile("方案一", loaded));
    EXPECT_EQ(loaded->GetType(), kPlanSizedGrid);
    EXPECT_EQ(loaded->GetRows(), 1);
    EXPECT_EQ(loaded->GetCols(), 2);
    EXPECT_EQ(loaded->GetResolution(), (ResolutionTriple{1920, 1080, 60}));
    EXPECT_EQ(loaded->GetRowHeights(), std::vector<int32_t>{1080});
    EXPECT_EQ(loaded->GetColumnWidths(), (std::vector<int32_t>{1920, 1920}));
    EXPECT_EQ(loaded->GetWatchOutputs(), std::vector<int32_t>{10900});
    ASSERT_EQ(loaded->GetGroupCount(), 1);
    EXPECT_EQ(loaded->GetGroupAt(0)->name, "组1");
    // There are five windows: the three logos, the 4K window and the named window, in the order
    // they were added.
    ASSERT_EQ(loaded->GetWindowCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        ExpectSameWindow(*loaded->GetWindowAt(i), *saved->GetWindowAt(i));
        EXPECT_EQ(loaded->GetWindowAt(i)->id, i + 1); // ids are handed out anew
    }
    // The single 4K window comes back with four parts.
    EXPECT_EQ(loaded->Get4KParts().size(), 4u);
    ASSERT_EQ(loaded->GetWatchWindows().size(), 1u);
    EXPECT_EQ(loaded->GetWatchWindows()[0]->cells, (std::vector<int32_t>{100, 101, -1, -1}));
    EXPECT_EQ(loaded->GetSwitchMap(), (std::map<int32_t, int32_t>{{10901, 100}}));
    // A freshly loaded plan is not dirty and has exactly one history entry, the open action.
    EXPECT_FALSE(loaded->IsDirty());
    ASSERT_EQ(loaded->GetHistoryCount(), 1);
    EXPECT_EQ(loaded->GetHistoryAt(0)->GetActionName(), "打开方案");
}

TEST_F(PlanFile, ReadingRulesOfTheGoldenInput)
{
    // Only "rules" is in the plan list, so LoadPlanList knows only this name.
    WriteText(InPlanFolder("rules.plan"), Golden("reading_rules.plan"));
    WriteText(InPlanFolder("PlanList.txt"), "rules\r\n");
    ASSERT_TRUE(man->LoadPlanList());
    CQelPlanMan::PlanPtr plan;
    ASSERT_TRUE(man->LoadPlanFile("rules", plan));

    // The stored rh="1080,,1080" skips the empty item, while cw="1080,abc" keeps a 0 in place of
    // the non-number.
    EXPECT_EQ(plan->GetRowHeights(), (std::vector<int32_t>{1080, 1080}));
    EXPECT_EQ(plan->GetColumnWidths(), (std::vector<int32_t>{1080, 0}));
    // The stored resolution="1920,1080" has two numbers, and the third value reads as 60.
    EXPECT_EQ(plan->GetResolution(), (ResolutionTriple{1920, 1080, 60}));
    ASSERT_EQ(plan->GetWindowCount(), 3);
    EXPECT_EQ(plan->GetWindowAt(0)->group, 0); // names no Group
    EXPECT_EQ(plan->GetWindowAt(1)->group, 2);
    EXPECT_EQ(plan->GetWindowAt(0)->name, "Win_1"); // stored empty
    EXPECT_EQ(plan->GetWindowAt(1)->name, "kept");
    EXPECT_TRUE(plan->GetWindowAt(1)->fullscreen); // "1" reads as true
    EXPECT_FALSE(plan->GetWindowAt(1)->active);    // "yes" does not
    // A logo whose index names no record keeps a new window's record.
    EXPECT_EQ(plan->GetWindowAt(2)->osd->bitmap, std::vector<uint8_t>(4096, 0xFF));

    // Short cell list reset, output 10901 not watched and dropped, the
    // second window of 10900 replacing the first, the 5 x 5 one skipped.
    ASSERT_EQ(plan->GetWatchWindows().size(), 1u);
    EXPECT_EQ(plan->GetWatchWindows()[0]->cells, (std::vector<int32_t>{-1, -1, -1, -1}));
    // Output 10900 switches to input 7, the last route stored for that output.
    EXPECT_EQ(plan->GetSwitchMap(), (std::map<int32_t, int32_t>{{10900, 7}}));
}

TEST_F(PlanFile, TypesWithoutSizesWriteNoListsAndEmptySectionsStay)
{
    // A plan whose type is not set gets no rh= list, even though row heights are set below.
    auto plan = man->CreatePlan("u");
    plan->SetGrid(2, 2);
    plan->SetResolution({1920, 1080, 60});
    plan->SetRowHeights({5});
    ASSERT_TRUE(man->SavePlanFile(plan));
    const std::string text = ReadText(InPlanFolder("u.plan"));
    EXPECT_EQ(text.find("rh="), std::string::npos);
    EXPECT_EQ(text.find("watch="), std::string::npos);
    EXPECT_NE(text.find("\t<Groups/>"), std::string::npos);
    EXPECT_NE(text.find("\t<Windows/>"), std::string::npos);
    EXPECT_NE(text.find("\t<Switch/>"), std::string::npos);
    // A plan without logos writes an ".osd" file that holds only a zero count.
    EXPECT_EQ(ReadText(InPlanFolder("u.osd")), Le32(0));

    man->RemovePlanFromList(plan);
    CQelPlanMan::PlanPtr back;
    // The row height of 5 was never written, so the reloaded plan has none.
    ASSERT_TRUE(man->LoadPlanFile("u", back));
    EXPECT_TRUE(back->GetRowHeights().empty());
}

TEST_F(PlanFile, BadFilesLoadNothingAndStayUntouched)
{
    // Each variant changes the golden input in one way. The changes are: a wrong or missing
    // version, a cut-off half, a renamed or misspelled tag, rows of 0, "one" or 33, cols of 33, an
    // empty resolution, 65536 in a resolution or list, a NUL character reference, an ESC byte, and
    // an empty file.
    const std::string good = Golden("reading_rules.plan");
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        // The check that "from" occurs makes sure no variant is quietly identical to the good
        // file.
        EXPECT_NE(text.find(from), std::string::npos) << from;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
            text.replace(at, from.size(), to);
        return text;
    };
    // Index 6 is the empty file, so "b6.plan" exists but holds nothing.
    const std::vector<std::string> bad = {
        replace("version=\"V1\"", "version=\"V2\""),
        replace("version=\"V1\"", ""),
        good.substr(0, good.size() / 2),
        replace("Switch>", "Swatch>"),
        replace("col=\"2\" row=\"1\"", "col=\"2\" row=\"0\""),
        replace("resolution=\"1920,1080\"", "resolution=\"\""),
        "",
        replace("<Plan ", "<Plans "),
        replace("col=\"2\" row=\"1\"", "col=\"2\" row=\"one\""),
        replace("version=\"V1\"", "version=\"V1&#0;\""),
        replace("version=\"V1\"", "version=\"V1\x1B\""),
        replace("cw=\"1080,abc\"", "cw=\"1080,65536\""),
        replace("col=\"2\" row=\"1\"", "col=\"2\" row=\"33\""),
        replace("resolution=\"1920,1080\"", "resolution=\"1920,65536\""),
        replace("resolution=\"1920,1080\"", "resolution=\"65536,1080\""),
        replace("rh=\"1080,,1080\"", "rh=\"65536\""),
        replace("col=\"2\" row=\"1\"", "col=\"33\" row=\"1\""),
    };
    std::string list;
    for (size_t i = 0; i < bad.size(); ++i) {
        WriteText(InPlanFolder("b" + std::to_string(i) + ".plan"), bad[i]);
        list += "b" + std::to_string(i) + "\n";
    }
    // "missing" is listed but has no file, which covers a name without a ".plan".
    WriteText(InPlanFolder("PlanList.txt"), list + "missing\n");
    ASSERT_TRUE(man->LoadPlanList());
    for (size_t i = 0; i < bad.size(); ++i) {
        const std::string name = "b" + std::to_string(i);
        // A second load fails the same way, which shows the first failure left the ".plan" in
        // place and unchanged; the ".bad" copy holds the same bytes.
        for (int call = 0; call < 2; ++call) {
            CQelPlanMan::PlanPtr plan;
            EXPECT_FALSE(man->LoadPlanFile(name, plan)) << name;
            EXPECT_EQ(plan, nullptr);
        }
        EXPECT_EQ(ReadText(InPlanFolder(name + ".plan")), bad[i]);
        EXPECT_EQ(ReadText(InPlanFolder(name + ".plan.bad")), bad[i]);
    }
    CQelPlanMan::PlanPtr plan;
    EXPECT_FALSE(man->LoadPlanFile("missing", plan));
    // No failed load, and not the missing one either, leaves a plan registered with the manager.
    EXPECT_TRUE(man->GetLoadedPlans().empty());
}

// The largest wall loads (one more each way is damage, above), and plans
// of 4096-pixel screens the previous version wrote load and save unchanged.
TEST_F(PlanFile, TakesTheLargestWallAndThe4KPlansOfThePreviousVersion)
{
    std::string largest = Golden("reading_rules.plan");
    const size_t screen = largest.find("<Screen");
    // This replaces the whole Screen element up to "/>" with 32 x 32 screens and 65535 in every
    // size. The bad list above rejects 33 and 65536.
    largest.replace(screen, largest.find("/>", screen) - screen,
                    "<Screen col=\"32\" row=\"32\" resolution=\"65535,65535\" rh=\"65535\" cw=\"65535\"");
    WriteText(InPlanFolder("largest.plan"), largest);
    CQelPlan plan;
    plan.SetName("largest");
    std::string reason;
    EXPECT_TRUE(LoadPlanFiles("largest", plan, reason)) << reason;
    for (const std::string name : {"wide_cells", "uniform_4k"}) {
        const std::string previous = Golden(name + ".plan");
        WriteText(InPlanFolder(name + ".plan"), previous);
        CQelPlan old;
        old.SetName(name);
        // LoadPlanFiles and SavePlanFiles report why they failed through "reason", which is
        // printed on failure.
        ASSERT_TRUE(LoadPlanFiles(name, old, reason) && SavePlanFiles(old, reason)) << reason;
        EXPECT_EQ(ReadText(InPlanFolder(name + ".plan")), previous);
    }
}

TEST_F(PlanFile, IntegersThatAreNoNumbersTakeTheirDefaults)
{
    using Value = std::function<int64_t(const CQelPlan&)>;
    // Each case swaps one integer attribute for a non-number and expects its default. Type,
    // cellcol, status and group read as 0, and a watch row reads as 1. With the in=7 route's
    // output unreadable, output 10900 maps to 5.
    const std::tuple<std::string, std::string, Value, int64_t> cases[] = {
        {"type=\"1\"", "type=\"x1\"", [](const CQelPlan& p) { return p.GetType(); }, 0},
        {"cellcol=\"2\"", "cellcol=\"\"", [](const CQelPlan& p) { return p.GetCellCols(); }, 0},
        {"sigsrc=\"4\"", "sigsrc=\"4\" status=\"x1\"", [](const CQelPlan& p) { return p.GetWindowAt(1)->status; }, 0},
        {"group=\"2\"", "group=\"2x\"", [](const CQelPlan& p) { return p.GetWindowAt(1)->group; }, 0},
        {"row=\"2\" col=\"2\" sigsrc=\"1,2,3\"/>", "row=\"x\" col=\"2\" sigsrc=\"1,2,3\"/>",
         [](const CQelPlan& p) { return p.GetWatchWindows().at(0)->row; }, 1},
        {"out=\"10900\" in=\"7\"", "out=\"x\" in=\"7\"", [](const CQelPlan& p) { return p.GetSwitchMap().at(10900); },
         5},
    };
    for (const auto& [from, to, value, expected] : cases) {
        std::string text = Golden("reading_rules.plan");
        ASSERT_NE(text.find(from), std::string::npos) << from;
        CQelPlan plan;
        plan.SetName("p");
        std::string reason;
        // ParsePlanFileText reads the text directly, so no file is written for these cases.
        ASSERT_TRUE(ParsePlanFileText(text.replace(text.find(from), from.size(), to), {}, plan, reason)) << reason;
        EXPECT_EQ(value(plan), expected) << to;
    }
    // "two" cycles reads as -1, and both "5s" and an empty cyclesec read as 0 seconds. Non-numbers
    // here do not count as damage, so no ".bad" copy is made.
    WriteText(CQelCyclePlan::FilePath("c"),
              "<CyclePlan version=\"V1\"><Cycle numberofcycles=\"two\"/><Plans>"
              "<Plan name=\"p\" cyclesec=\"5s\"/><Plan name=\"q\" cyclesec=\"\"/></Plans></CyclePlan>");
    CQelCyclePlan cycle("c");
    cycle.Load();
    EXPECT_EQ(cycle.GetNumberOfCycles(), -1);
    ASSERT_EQ(cycle.GetCells().size(), 2u);
    EXPECT_EQ(cycle.GetCells()[0]->seconds + cycle.GetCells()[1]->seconds, 0);
    EXPECT_FALSE(fs::exists(CQelCyclePlan::FilePath("c") + ".bad"));
}

TEST_F(PlanFile, OsdRecordsHaveTheStoredLayout)
{
    auto plan = man->CreatePlan("one");
    plan->SetGrid(1, 1);
    plan->SetResolution({1920, 1080, 60});
    // A window made with kLogoSigSrc gets the default logo record that new_logo.osd holds.
    plan->AddWindow(MakeWindow({0, 0, 10, 10}, kLogoSigSrc), CurrentPlanSelection());
    ASSERT_TRUE(man->SavePlanFile(plan));
    EXPECT_EQ(ReadText(InPlanFolder("one.osd")), Golden("new_logo.osd"));

    // A second save replaces the records: one 100 x 10 logo of 28 + 160.
    plan->ClearWindowsOfKind(true);
    plan->AddWindow(Logo(100, 10, 3, 1), CurrentPlanSelection());
    ASSERT_TRUE(man->SavePlanFile(plan));
    const std::string osd = ReadText(InPlanFolder("one.osd"));
    // The second save replaces the ".osd" rather than appending to it. It holds a count of 1 and
    // one record, whose header starts with 0, width 100 and height 10.
    ASSERT_EQ(osd.size(), 4 + 28 + 160u);
    EXPECT_EQ(osd.substr(0, 16), Le32(1) + Le32(0) + Le32(100) + Le32(10));
}

TEST_F(PlanFile, DamagedOsdKeepsTheRecordsBeforeTheDamage)
{
    auto plan = man->CreatePlan("osd");
    plan->SetGrid(1, 1);
    plan->SetResolution({1920, 1080, 60});
    plan->AddWindow(Logo(32, 1, 1, 11), CurrentPlanSelection());
    plan->AddWindow(Logo(32, 1, 2, 22), CurrentPlanSelection());
    plan->AddWindow(Logo(32, 1, 3, 33), CurrentPlanSelection());
    ASSERT_TRUE(man->SavePlanFile(plan));
    man->RemovePlanFromList(plan);
    const std::string path = InPlanFolder("osd.osd");
    const std::string whole = ReadText(path);
    // Each 32 x 1 logo record is 28 header bytes plus 4 bitmap bytes.
    const size_t record = 28 + 4;

    // The helper writes the bytes, removes any earlier ".bad" copy, and loads with a new manager
    // so nothing cached is used. It returns the background colour of each window in order, and the
    // load itself must still succeed.
    auto load = [&](const std::string& bytes) {
        WriteText(path, bytes);
        fs::remove(path + ".bad");
        auto fresh = std::make_shared<CQelPlanMan>();
        fresh->LoadPlanList();
        CQelPlanMan::PlanPtr p;
        EXPECT_TRUE(fresh->LoadPlanFile("osd", p));
        std::vector<int32_t> colours;
        for (const auto& w : p->GetWindows())
            colours.push_back(w->osd->background);
        return colours;
    };
    const std::vector<int32_t> all = {11, 22, 33};
    EXPECT_EQ(load(whole), all);
    EXPECT_FALSE(fs::exists(path + ".bad"));
    // Truncated in the third record; a count far above the records.
    EXPECT_EQ(load(whole.substr(0, 4 + 2 * record + 10)), (std::vector<int32_t>{11, 22, 0}));
    // A count of 0xFFFFFFFF with only three records still reads all three, but the file is flagged
    // with a ".bad" copy.
    EXPECT_EQ(load(Le32(0xFFFFFFFF) + whole.substr(4)), all);
    EXPECT_TRUE(fs::exists(path + ".bad"));
    // A negative height stops at that record.
    std::string negative = whole;
    // Offset 4 + 32 + 8 is the height field of the second record. A height of -1 stops reading
    // there, so the second and third windows both get 0.
    negative.replace(4 + record + 8, 4, Le32(uint32_t(-1)));
    EXPECT_EQ(load(negative), (std::vector<int32_t>{11, 0, 0}));
    // An oversize record gets a blank 256 x 128 picture; the next still reads.
    std::string wide = whole.substr(0, 4 + record) + Le32(1) + Le32(300) + Le32(1) + Le32(22) + Le32(23) + Le32(0) +
                       Le32(2) + std::string(40, '\x55') + whole.substr(4 + 2 * record);
    EXPECT_EQ(load(wide), all);
    CQelPlanMan::PlanPtr p;
    // The fixture's manager loads the damaged file again, only to inspect the second window's
    // bitmap.
    man->LoadPlanList();
    ASSERT_TRUE(man->LoadPlanFile("osd", p));
    EXPECT_EQ(p->GetWindowAt(1)->osd->bitmap, std::vector<uint8_t>(4096, 0));
    EXPECT_EQ(ReadText(path), wide); // read, never rewritten
}
