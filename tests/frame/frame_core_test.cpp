// The main window's decisions, without a window: the status poll, the XML
// menu, the caption button sets, the control bar's geometry, the source
// drag, the first plan's grid and the shipped data.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QImage>
#include <QXmlStreamReader>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "context/context.h"
#include "core/language_tr.h"
#include "corlane/app_path.h"
#include "dialogs/screen_power_file.h"
#include "frame/caption_buttons.h"
#include "frame/ctrl_bar_layout.h"
#include "frame/damage_notice.h"
#include "frame/heartbeat.h"
#include "frame/plan_grid.h"
#include "frame/shipped_data.h"
#include "frame/source_drag.h"
#include "frame/xml_menu.h"
#include "model/processor.h"
#include "model/processor_file.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_records.h"
#include "model/sig_src.h"
#include "plan/cycle_plan.h"
#include "plan/plan.h"
#include "plan/plan_file.h"
#include "plan/plan_manager.h"
#include "platform/rect_math.h"
#include "tests/model/link_fixture.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using tavrix::test::WriteText;

namespace {

// The buttons' ids, in the order the set lists them.
std::vector<int> Ids(const std::vector<CaptionButtonSpec>& set)
{
    std::vector<int> ids;
    for (const auto& button : set)
        ids.push_back(button.id);
    return ids;
}

// BuildMenuFromXml reads only from a path, so the text is written to menu.xml in the working
// directory first. Each call overwrites the same file.
ui::MenuSpec MenuFrom(const std::string& text)
{
    const std::string path = (fs::current_path() / "menu.xml").string();
    WriteText(path, text);
    ui::MenuSpec menu;
    BuildMenuFromXml(menu, path);
    return menu;
}

// Collects leaf commands only: no separators, no popups with items, no items of id 0. Recursion
// reaches the items inside every popup.
void CollectIds(const ui::MenuSpec& menu, std::vector<int>& ids)
{
    for (const auto& item : menu.items) {
        if (!item.separator && item.items.empty() && item.id != 0)
            ids.push_back(item.id);
        CollectIds(item, ids);
    }
}

} // namespace

TEST(StatusPoll, PollsEvery200MsAcrossTheWrapAndFirstAtOnce)
{
    // Ticks every 50 ms of a stepped clock, starting wherever the clock is.
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    StatusPollGate gate;
    // Polls are recorded as milliseconds since the first tick.
    const uint32_t start = TickCount();
    std::vector<uint32_t> polls;
    // Seventeen ticks, 0 to 800 ms. A poll needs more than 200 ms since the last one, so 200 is
    // skipped and 250 polls, then 450 is skipped and 500 polls.
    for (int tick = 0; tick <= 16; ++tick) {
        if (gate.ShouldPoll(TickCount()))
            polls.push_back(TickCount() - start);
        clock.Advance(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(polls, (std::vector<uint32_t>{0, 250, 500, 750}));

    // A steady clock may read near 0: the first tick polls whatever it reads.
    for (uint32_t first : {0u, 100u, 0xFFFFFFFFu}) {
        StatusPollGate fresh;
        EXPECT_TRUE(fresh.ShouldPoll(first)) << first;
        EXPECT_FALSE(fresh.ShouldPoll(first + 200)) << first;
    }
    StatusPollGate wrap;
    // 0xFFFFFFC0 is only 192 ms after 0xFFFFFF00, so no poll.
    ASSERT_TRUE(wrap.ShouldPoll(0xFFFFFF00u));
    EXPECT_FALSE(wrap.ShouldPoll(0xFFFFFFC0u));
    // Unsigned subtraction across the wrap: 0x10 - 0xFFFFFF00 gives 0x110.
    EXPECT_TRUE(wrap.ShouldPoll(0x10u)); // 272 ms later
    // The poll records the reading it polled at, not its distance from the last one.
    EXPECT_EQ(wrap.LastPoll(), 0x10u);
}

TEST(StatusPoll, AsksForSlotsUntilTheFirstSourceIsKnown)
{
    platform::SteppedClock clock;
    LinkFixture link(clock, 3, 0);
    // A record of the default resolution id, so the status poll has a resolution to go with.
    link.processor->records().AddResolution({CQelProcessor::kDefaultResolutionId, "1080p", {1920, 1080, 60}});
    std::mutex mutex;
    std::vector<std::string> queued;
    // Every text the link queues is recorded under the lock, since queueing may come from another
    // thread.
    link.processor->link().SetPushObserver([&](std::string_view text, int32_t) {
        std::lock_guard<std::mutex> lock(mutex);
        queued.emplace_back(text);
    });
    // Counts queued texts that begin with the slot request's prefix and clears the list, so each
    // count covers one poll only.
    const auto discoveries = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        const auto n = std::count_if(queued.begin(), queued.end(),
                                     [](const std::string& s) { return s.rfind("GP RISMG 0", 0) == 0; });
        queued.clear();
        return n;
    };

    // Not the current processor: only the status request.
    PollProcessors();
    EXPECT_EQ(discoveries(), 0);

    // Processor 1 becomes current with no source selected.
    CQelContext::SetSelSigSrc(1, -1);
    ASSERT_TRUE(link.processor->IsConnected());
    PollProcessors();
    EXPECT_EQ(discoveries(), 1);
    PollProcessors();
    // Each poll asks again while no source is known: one request per poll.
    EXPECT_EQ(discoveries(), 1);

    // The first source is known: no more discovery.
    {
        // A source with id 100 becomes the processor's first known source.
        CQelSigSrc::Values values;
        values.id = 100;
        link.processor->AddSigSrc(std::make_shared<CQelSigSrc>(values), false, false);
    }
    PollProcessors();
    EXPECT_EQ(discoveries(), 0);
    // The observer is cleared before the locals it captures go away.
    link.processor->link().SetPushObserver({});
}

TEST(XmlMenu, ReadsItemsAsTheFileSaysAndFailsToAnEmptyBar)
{
    // The sample mixes a comment, an unknown element, a popup marked as a separator, an item
    // without attributes, non-numeric attributes and a popup with no items.
    const ui::MenuSpec menu = MenuFrom(R"(<?xml version="1.0" encoding="utf-8"?>
<Menu Version="V1">
  <!-- a comment -->
  <MenuItem Caption="文件" Popup="1">
    <MenuItem Caption="新建" CmdId="1001"/>
    <MenuItem Separator="1" CmdId="1004"/>
    <Other Caption="skipped" CmdId="9"/>
    <MenuItem Caption="Both" Popup="1" Separator="1"><MenuItem Caption="inner" CmdId="7"/></MenuItem>
  </MenuItem>
  <MenuItem Caption="plain"/>
  <MenuItem Caption="odd" CmdId="12x" Popup="yes" Separator="no"/>
  <MenuItem Caption="empty" Popup="1"/>
</Menu>)");
    // Four top items, because the unknown Other element is skipped wherever it appears.
    ASSERT_EQ(menu.items.size(), 4u);
    const ui::MenuSpec& file = menu.items[0];
    EXPECT_EQ(file.text, "文件");
    // Three in the popup: the new item, the separator and the Both popup. The skipped Other
    // element leaves no gap.
    ASSERT_EQ(file.items.size(), 3u);
    EXPECT_EQ(file.items[0].id, 1001);
    EXPECT_EQ(file.items[0].text, "新建");
    EXPECT_TRUE(file.items[1].separator);
    EXPECT_EQ(file.items[2].text, "Both"); // a popup wins over a separator
    ASSERT_EQ(file.items[2].items.size(), 1u);
    EXPECT_EQ(file.items[2].items[0].id, 7);
    EXPECT_EQ(menu.items[1].id, 0); // no attributes: a string item of id 0
    EXPECT_FALSE(menu.items[1].separator);
    EXPECT_EQ(menu.items[2].id, 0); // non-numbers take their defaults
    // Popup="yes" is not a number, so it falls back to not being a popup, and the item has no
    // children.
    EXPECT_TRUE(menu.items[2].items.empty());
    EXPECT_EQ(menu.items[3].text, "empty"); // a popup without items still shows
    // An empty popup still shows its caption but is disabled.
    EXPECT_FALSE(menu.items[3].enabled);

    // An empty file, an unclosed element, the wrong root and plain text each give an empty menu
    // bar, not a partial one.
    for (const char* broken :
         {"", "<Menu><MenuItem Caption=\"x\"", "<Other><MenuItem CmdId=\"1\"/></Other>", "not xml at all"})
        EXPECT_TRUE(MenuFrom(broken).items.empty()) << broken;
    ui::MenuSpec missing;
    // A file that does not exist also gives an empty bar.
    BuildMenuFromXml(missing, (fs::current_path() / "absent.xml").string());
    EXPECT_TRUE(missing.items.empty());

    // Mode 0 reads MainMenu.xml and mode 1 reads MainMenu2.xml, both in the Sys directory.
    EXPECT_EQ(MainMenuPath(0), qz::vok::path::GetSysPath() + "/MainMenu.xml");
    EXPECT_EQ(MainMenuPath(1), qz::vok::path::GetSysPath() + "/MainMenu2.xml");
    // Dropping the context leaves nothing behind for the next test.
    CQelContext::Destroy();
}

// Every XML file the program reads, nested past the limit behind a
// declaration that opens a '[': damage for its depth, never a crash.
TEST(XmlFiles, NestingPastTheLimitBehindAnyDeclarationIsDamage)
{
    const std::string language = qz::vok::path::GetSysPath() + "/LanguageTr.xml";
    const std::string cycle = CQelCyclePlan::FilePath("c");
    std::string why;
    // Output targets that the parsers fill; their contents are not checked here.
    ProcessorFileData processor;
    ScreenPowerSettings screenPower;
    CQelPlan plan;
    // The root, the file the text goes to (none: the text is parsed), the reading.
    const std::tuple<const char*, std::string, std::function<void(const std::string&)>> files[] = {
        {"Menu", "", [](const std::string& text) { MenuFrom(text); }},
        {"LanguageTr", language, [&](const std::string&) { qel::CLanguageTr().Load(1, language, &why); }},
        {"Processor", "", [&](const std::string& text) { ParseProcessorFile(text, processor, why); }},
        {"TVConfig", "", [&](const std::string& text) { ParseTvConfig(text, screenPower, why); }},
        {"CyclePlan", cycle, [](const std::string&) { CQelCyclePlan("c").Load(); }},
        {"Plan", "", [&](const std::string& text) { ParsePlanFileText(text, {}, plan, why); }},
    };
    // 100000 open <a> tags, far past the 256-level limit.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    // Four declaration openings that each contain '[', placed before the root.
    for (const std::string declaration : {"<!x[>", "<!-x[>", "<![x[>", "<!DOCTYPEx[>"}) {
        for (const auto& [root, path, read] : files) {
            const std::string text = declaration + "<" + root + ">" + deep;
            // Readers that only load from a file get the text written to their path first.
            if (!path.empty())
                WriteText(path, text);
            why.clear();
            // stderr is captured because a reader may report the depth there instead of in why.
            // The two are joined and searched together.
            testing::internal::CaptureStderr();
            read(text);
            EXPECT_NE((why + testing::internal::GetCapturedStderr()).find("nested deeper than 256 levels"),
                      std::string::npos)
                << root << " behind " << declaration;
        }
    }
    CQelContext::Destroy();
}

TEST(ShippedData, InstallsEveryFileKeepsOursAndTheMenusHoldOnlyHandledIds)
{
    const fs::path sys = fs::current_path() / "ship" / "Sys";
    fs::create_directories(sys);
    // A menu file already in Sys must survive the install unchanged.
    WriteText(sys / "MainMenu.xml", "<Menu/>");
    ASSERT_TRUE(InstallShippedData(sys.string()));
    EXPECT_EQ(tavrix::test::ReadText(sys / "MainMenu.xml"), "<Menu/>");
    // Every shipped file is present, and each one under res/ loads as an image.
    for (const std::string& name : ShippedFiles()) {
        ASSERT_TRUE(fs::exists(sys / name)) << name;
        if (name.rfind("res/", 0) == 0) {
            EXPECT_FALSE(QImage(QString::fromStdString((sys / name).string())).isNull()) << name;
        }
    }
    // The float button's picture is a 2 x 2 grid of 16 x 16 cells, the cells that FloatButtonCell
    // picks.
    const QImage arrows(QString::fromStdString((sys / "res/ctlbar_float.png").string()));
    EXPECT_EQ(arrows.size(), QSize(32, 32));
    // The four arrow cells each hold a picture.
    for (QPoint cell : {QPoint(0, 0), QPoint(16, 0), QPoint(0, 16), QPoint(16, 16)}) {
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(arrows.pixel(cell.x() + x, cell.y() + y)) > 0;
        // More than 10 non-transparent pixels is enough to show a cell is not blank.
        EXPECT_GT(opaque, 10) << cell.x() << "," << cell.y();
    }

    // Every id of both shipped menus is the frame's or the wall view's.
    const std::set<int> frameIds = {1001, 1004, 1005, 1006, 1101, 1102, 1104, 1211, 1212,
                                    1213, 1214, 1301, 1302, 1303, 1304, 1305, 2001};
    // The stub is removed so that this install writes the real shipped main menu.
    fs::remove(sys / "MainMenu.xml");
    ASSERT_TRUE(InstallShippedData(sys.string()));
    for (const char* file : {"MainMenu.xml", "MainMenu2.xml"}) {
        ui::MenuSpec menu;
        BuildMenuFromXml(menu, (sys / file).string());
        std::vector<int> ids;
        CollectIds(menu, ids);
        std::set<int> viewIds;
        for (int id : ids) {
            // Ids 1201 to 1210 belong to the wall view; every other id must be one of the frame's.
            EXPECT_TRUE(frameIds.count(id) || (id >= 1201 && id <= 1210)) << file << " " << id;
            if (id >= 1201 && id <= 1210)
                viewIds.insert(id);
        }
        // Each shipped menu must hold all ten wall view ids.
        EXPECT_EQ(viewIds.size(), 10u) << file;
    }
    CQelContext::Destroy();
}

namespace {
// The shipped table's entries: Chinese, role, English.
std::vector<std::array<QString, 3>> ShippedEntries()
{
    // Every Tr element of the shipped table gives one entry: its CHN, Role and ENG attributes in
    // that order. A missing attribute gives an empty string.
    std::vector<std::array<QString, 3>> entries;
    QXmlStreamReader xml(QByteArray::fromStdString(ShippedTranslationTable()));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Tr")
            entries.push_back({xml.attributes().value("CHN").toString(), xml.attributes().value("Role").toString(),
                               xml.attributes().value("ENG").toString()});
    return entries;
}
} // namespace

// The table each of the two previous versions shipped, kept in Sys with
// one entry edited by hand: the edit stays, every other entry reads as the
// table shipped now.
TEST(ShippedData, AKeptTableTakesTheShippedEnglishButWhatTheOperatorWrote)
{
    const auto entries = ShippedEntries();
    // More than 400 entries shows the table was read, not found empty.
    ASSERT_GT(entries.size(), 400u);
    // Each kept table, the Chinese key of its one hand-edited entry, and the English written for
    // it.
    const char* const kept[][3] = {{"LanguageTr-80ab321.xml", "Tcp连接", "Connect over TCP"},
                                   {"LanguageTr-b992c36.xml", "设备IP地址 :", "Address of the unit:"}};
    for (const auto& [file, edited, edit] : kept) {
        qel::CLanguageTr table;
        // Loaded in mode 1, the English mode, from the kept copy in the test data.
        ASSERT_TRUE(table.Load(1, (fs::path(TAVRIX_SOURCE_DIR) / "tests/frame/data/earlier_tables" / file).string()));
        MergeShippedTranslation(table);
        // Only the edited key with no role keeps its hand-written English. Every other entry,
        // including the same key under a role, must read as shipped.
        for (const auto& [chinese, role, english] : entries)
            EXPECT_EQ(table.Translate(chinese, 1, role), chinese == edited && role.isEmpty() ? edit : english)
                << file << " " << chinese.toStdString() << " " << role.toStdString();
    }
}

// A menu file kept in Sys that an earlier version shipped unedited reads as
// the menu shipped now, whatever its layout; an edited one stays, and so
// does one that another language's file shipped.
TEST(ShippedData, AKeptMenuAnEarlierVersionShippedReadsAsTheOneShippedNow)
{
    const std::string earlier =
        tavrix::test::ReadText(fs::path(TAVRIX_SOURCE_DIR) / "tests/frame/data/earlier_menus/MainMenu2-80ab321.xml");
    // An edited copy: one caption changed.
    const std::string edited = std::regex_replace(earlier, std::regex("Caption=\"Lock\""), "Caption=\"Lock it\"");
    // A relaid copy: each newline and its leading tabs becomes CRLF and two spaces, so the content
    // is the same and only the layout differs.
    const std::string relaid = std::regex_replace(earlier, std::regex("\n\t*"), "\r\n  ");
    // The shipped menu as BuildMenuFromXml reads it, for comparison with what BuildMainMenu gives.
    const auto shipped = [](const char* file) { return MenuFrom(ShippedMenu(file)); };
    // The language mode, what its file in Sys holds, the menu bar it reads.
    const std::tuple<int, std::string, ui::MenuSpec> cases[] = {
        {1, earlier, shipped("MainMenu2.xml")},
        {1, relaid, shipped("MainMenu2.xml")},
        {1, edited, MenuFrom(edited)},
        {0, earlier, MenuFrom(earlier)},
        {0, ShippedMenu("MainMenu.xml"), shipped("MainMenu.xml")},
    };
    // The earlier menu must differ from the shipped one, or the first two cases would pass
    // trivially.
    ASSERT_FALSE(MenuFrom(earlier) == shipped("MainMenu2.xml"));
    for (const auto& [mode, kept, reads] : cases) {
        // The kept text goes to the mode's own menu path, which BuildMainMenu then reads.
        WriteText(MainMenuPath(mode), kept);
        ui::MenuSpec menu;
        BuildMainMenu(menu, mode);
        EXPECT_TRUE(menu == reads) << mode << "\n" << kept;
    }
    CQelContext::Destroy();
}

// An entry whose Chinese holds a term of the glossary at the table's head
// names the thing as the glossary does ("IP address:" is the label in the
// processor's connection group).
TEST(ShippedData, TheTableNamesEachThingAsItsGlossaryDoes)
{
    // Each pair holds a regex over the Chinese side and a regex, matched without case, that the
    // English must contain. The IP address alternative is anchored to the whole label.
    const char* const terms[][2] = {{"处理器", "processor|preset"},
                                    {"设备", "processor|^IP address:$"},
                                    {"信号源|输入源", "source|input"},
                                    {"屏幕墙|拼接屏幕", "wall"},
                                    {"快捷键|快捷按钮", "preset"},
                                    {"调用", "recall"},
                                    {"轮巡", "cycle"},
                                    {"台标", "logo"},
                                    {"监视输出", "monitor output"},
                                    {"分组", "group"},
                                    {"截取", "crop"},
                                    {"网格|^[0-9]+画面$", "guide lines"},
                                    {"串口|COM口", "serial"}};
    // An entry whose Chinese matches no term passes. Every entry is checked against every term.
    for (const auto& [chinese, role, english] : ShippedEntries())
        for (const auto& [term, name] : terms)
            EXPECT_TRUE(!std::regex_search(chinese.toStdString(), std::regex(term)) ||
                        std::regex_search(english.toStdString(), std::regex(name, std::regex::icase)))
                << chinese.toStdString() << " -> " << english.toStdString() << " does not say " << name;
}

// Every picture name the program's sources load is written by the
// installer as a picture, each button's drawn from its icon and no two
// alike.
TEST(ShippedData, EveryPictureTheCodeLoadsIsShippedAndNoTwoAreAlike)
{
    std::set<std::string> loaded;
    // A quoted file name starting with a letter or digit, made of letters, digits and underscores,
    // and ending in .png or .bmp. The capture is the bare name.
    const std::regex name("\"([A-Za-z0-9][A-Za-z0-9_]*\\.(png|bmp))\"");
    for (auto it = fs::recursive_directory_iterator(TAVRIX_SOURCE_DIR); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string leaf = it->path().filename().string();
        // At the top level, the tests, build and dot directories are not entered.
        if (it.depth() == 0 && it->is_directory() && (leaf == "tests" || leaf == "build" || leaf[0] == '.')) {
            it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        // Only C++ sources and headers are scanned.
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream file(it->path());
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The inner iterator shadows the directory iterator only inside this loop.
        for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
            loaded.insert((*it)[1]);
    }
    // More than 40 names shows the scan found the sources.
    EXPECT_GT(loaded.size(), 40u);
    for (const char* picture :
         {"tab_close_btn.png", "tab_maxcell_btn.png", "tab_maxscreen_btn.png", "tab_pop_menu.png"})
        EXPECT_TRUE(loaded.count(picture)) << picture;

    const fs::path sys = fs::current_path() / "pictures" / "Sys";
    std::vector<std::string> plain;
    // The install must leave the list it fills in empty.
    ASSERT_TRUE(InstallShippedData(sys.string(), nullptr, &plain));
    EXPECT_EQ(plain, std::vector<std::string>{});
    const std::vector<std::string> shipped = ShippedFiles();
    for (const std::string& picture : loaded) {
        // Each loaded name is shipped under res/ and loads as an image.
        EXPECT_NE(std::find(shipped.begin(), shipped.end(), "res/" + picture), shipped.end()) << picture;
        EXPECT_FALSE(QImage(QString::fromStdString((sys / "res" / picture).string())).isNull()) << picture;
    }
    std::map<QByteArray, std::string> seen;
    for (const std::string& file : shipped) {
        const QImage image(QString::fromStdString((sys / file).string()));
        if (image.isNull())
            continue;
        // Raw pixel bytes are the map key, so two files with identical bits collide, and the
        // failure names the file seen first.
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
        const auto [at, fresh] = seen.emplace(bits, file);
        EXPECT_TRUE(fresh) << file << " looks like " << at->second;
    }
}

TEST(CaptionButtons, SetFollowsTypeKindSwitchAndObm)
{
    CaptionButtonContext wall{1, true, 3, false, 10000};
    // Nine buttons. The last one shows the switch closed.
    EXPECT_EQ(Ids(CaptionButtonSet(wall)), (std::vector<int>{1, 2, 4, 5, 15, 19, 22, 23, 27}));
    EXPECT_EQ(CaptionButtonSet(wall).back().picture, "ctl_pro_select_close.png");

    CaptionButtonContext more = wall;
    more.moreOn = true;
    // With moreOn set there are twenty buttons, and the last picture shows the switch open.
    EXPECT_EQ(Ids(CaptionButtonSet(more)),
              (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 13, 15, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27}));
    EXPECT_EQ(CaptionButtonSet(more).back().picture, "ctl_pro_select_open.png");
    // obm of 1 drops button 13 and leaves 19.
    more.obm = 1;
    const auto noZoom = Ids(CaptionButtonSet(more));
    EXPECT_EQ(std::count(noZoom.begin(), noZoom.end(), 13), 0);
    EXPECT_EQ(noZoom.size(), 19u);

    CaptionButtonContext kind6 = wall;
    kind6.kind = 6;
    // Kind 6 leaves out button 1, so the set starts at 2.
    EXPECT_EQ(Ids(CaptionButtonSet(kind6)).front(), 2);

    // Without a processor the switch reads as off, whatever it held.
    CaptionButtonContext none{1, false, 6, true, 1};
    EXPECT_EQ(Ids(CaptionButtonSet(none)), (std::vector<int>{1, 2, 4, 5, 15, 19, 22, 23, 27}));

    // Type 0 gives the same seven buttons with the switch on or off.
    for (bool on : {false, true}) {
        CaptionButtonContext switching{0, true, 3, on, 10000};
        EXPECT_EQ(Ids(CaptionButtonSet(switching)), (std::vector<int>{1, 2, 4, 5, 21, 26, 29}));
    }
    const auto first = CaptionButtonSet(wall).front();
    EXPECT_STREQ(first.tip, "设置屏幕墙");
    EXPECT_EQ(first.picture, "ctl_set_video_wall.png");
}

TEST(CtrlBarLayout, DockedLeftAtTheFramesSizes)
{
    using namespace ctrlbar;
    // A 268 x 600 client docked left and expanded, with a 48-pixel strip and three tabs whose
    // images are 32, none and 32 tall.
    const Rect client{0, 0, 268, 600};
    const auto expanded = LayOutFloatTabBar(client, CBRS_ALIGN_LEFT, true, 48, {32, 0, 32});
    EXPECT_EQ(expanded.caption, (Rect{0, 0, 268, 24}));
    // A 20 x 20 float button, 6 pixels in from the right edge and 2 down in the 24-pixel caption.
    EXPECT_EQ(expanded.floatButton, (Rect{242, 2, 262, 22}));
    EXPECT_EQ(expanded.strip, (Rect{0, 24, 48, 600}));
    // The page area stops 1 pixel short of the right and bottom edges.
    EXPECT_EQ(expanded.pageArea, (Rect{48, 24, 267, 599}));
    // Tabs stack from the strip's top: image height + 6, or square without.
    EXPECT_EQ(expanded.items, (std::vector<Rect>{{0, 24, 48, 62}, {0, 62, 48, 110}, {0, 110, 48, 148}}));

    // Collapsed, the float button spans the 48-pixel strip less 2 on each side, and no page is
    // laid out.
    const auto collapsed = LayOutFloatTabBar(Rect{0, 0, 48, 600}, CBRS_ALIGN_LEFT, false, 48, {32});
    EXPECT_EQ(collapsed.floatButton, (Rect{2, 2, 46, 22}));
    EXPECT_TRUE(RectEmpty(collapsed.pageArea));

    const auto right = LayOutFloatTabBar(client, CBRS_ALIGN_RIGHT, true, 48, {});
    // Docked right, the strip takes the last 48 pixels and the page starts 1 pixel in from the
    // left.
    EXPECT_EQ(right.strip, (Rect{220, 24, 268, 600}));
    EXPECT_EQ(right.pageArea, (Rect{1, 24, 220, 599}));

    // The hit area is pushed 2 pixels away from the page and deflated by 2.
    const Rect tab{0, 24, 48, 62};
    // Shifting 0..48 left by 2 gives -2..46, and deflating gives 0..44 by 26..60. So x 43 hits, x
    // 44 misses and y 25 misses.
    EXPECT_TRUE(HitTestItem(tab, CBRS_ALIGN_LEFT, Point{0, 30}));
    EXPECT_FALSE(HitTestItem(tab, CBRS_ALIGN_LEFT, Point{44, 30}));
    EXPECT_TRUE(HitTestItem(tab, CBRS_ALIGN_LEFT, Point{43, 30}));
    EXPECT_FALSE(HitTestItem(tab, CBRS_ALIGN_LEFT, Point{20, 25}));

    // Expanded left, collapsed left and expanded bottom pick the (0,0), (16,0) and (0,16) cells of
    // the arrow picture.
    EXPECT_EQ(FloatButtonCell(CBRS_ALIGN_LEFT, true), (Point{0, 0}));
    EXPECT_EQ(FloatButtonCell(CBRS_ALIGN_LEFT, false), (Point{16, 0}));
    EXPECT_EQ(FloatButtonCell(CBRS_ALIGN_BOTTOM, true), (Point{0, 16}));

    // A popped-out page: at the bar's right edge, as tall, 220 wide; it
    // stays until the pointer passes left + 270.
    const Rect bar{100, 50, 148, 650};
    // 268 - 48 = 220 wide, starting at the bar's right edge 148: 148 to 368.
    EXPECT_EQ(FloatWindowRect(bar, 48, 268), (Rect{148, 50, 368, 650}));
    // The page is kept while the pointer is left of 100 + 270 and inside the bar's rows 50 to 649.
    EXPECT_TRUE(KeepsFloatWindow(bar, 268, Point{100 + 269, 300}));
    EXPECT_FALSE(KeepsFloatWindow(bar, 268, Point{100 + 271, 300}));
    EXPECT_FALSE(KeepsFloatWindow(bar, 268, Point{150, 49}));
    EXPECT_FALSE(KeepsFloatWindow(bar, 268, Point{150, 650}));
}

TEST(SourceDrag, ArmsInTheSourcePageDragsOverTheWallAndDrops)
{
    using Action = SourceDragMachine::Action;
    SourceDragMachine drag;
    // States are 0 idle, 1 armed and 2 dragging. An idle move is not consumed, so the page still
    // gets it.
    EXPECT_EQ(drag.OnMove(true).consumed, false); // idle moves are not ours
    // A press outside the source page does not arm.
    drag.OnLeftDown(false);
    EXPECT_EQ(drag.State(), 0);

    drag.OnLeftDown(true);
    EXPECT_EQ(drag.State(), 1);
    // Armed, a move off the wall does nothing. A move onto it captures, is consumed and starts the
    // drag.
    EXPECT_EQ(drag.OnMove(false).action, Action::None);
    auto step = drag.OnMove(true);
    EXPECT_EQ(step.action, Action::Capture);
    EXPECT_TRUE(step.consumed);
    EXPECT_EQ(drag.State(), 2);
    EXPECT_EQ(drag.OnMove(true).action, Action::None);
    // Leaving the wall releases the capture and drops back to armed; coming back captures again.
    EXPECT_EQ(drag.OnMove(false).action, Action::Release);
    EXPECT_EQ(drag.State(), 1);
    EXPECT_EQ(drag.OnMove(true).action, Action::Capture);
    EXPECT_EQ(drag.CheckButton(true), Action::None);
    // A release while dragging drops the source and returns to idle.
    EXPECT_EQ(drag.OnLeftUp(), Action::Drop);
    EXPECT_EQ(drag.State(), 0);

    // A button found up ends a drag without a drop, and an armed press
    // without a release.
    drag.OnLeftDown(true);
    drag.OnMove(true);
    // A button found up while dragging releases without a drop. The later release then does
    // nothing.
    EXPECT_EQ(drag.CheckButton(false), Action::Release);
    EXPECT_EQ(drag.State(), 0);
    EXPECT_EQ(drag.OnLeftUp(), Action::None);
    drag.OnLeftDown(true);
    // A button found up while only armed just disarms; there is no capture to release.
    EXPECT_EQ(drag.CheckButton(false), Action::None);
    EXPECT_EQ(drag.State(), 0);
}

TEST(PlanGrid, TakesTheWallAndForCellSizedKindsTheSizesAndWatchWindows)
{
    auto processor = std::make_shared<CQelProcessor>();
    processor->SetId(1);
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, -1);
    auto wall = processor->GetWall();
    wall.rows = 2;
    wall.cols = 3;
    wall.rowHeights = {1080, 1080};
    wall.colWidths = {1920, 1920, 1280};
    wall.margin = Rect{1, 2, 3, 4};
    wall.watch = {301};
    wall.cells = {{{0, 0}, 301}};
    processor->SetWall(wall);
    // The output resolution is 1280 x 720, which the plan takes and which sizes unset cells below.
    processor->SetOutputResolution(1280, 720, 50);

    // Kind 7 takes the wall's row and column sizes and its watch windows, as plan type 1. Kind 3
    // keeps type 0 and takes neither.
    for (int kind : {3, 7}) {
        processor->SetKind(kind);
        CQelPlan plan;
        plan.SetType(0);
        FillPlanGridFromProcessor(plan, *processor);
        EXPECT_EQ(plan.GetRows(), 2);
        EXPECT_EQ(plan.GetCols(), 3);
        EXPECT_EQ(plan.GetCellRows(), 2);
        EXPECT_EQ(plan.GetCellCols(), 2);
        EXPECT_EQ(plan.GetResolution(), (ResolutionTriple{1280, 720, 50}));
        EXPECT_EQ(plan.GetMargin(), (Rect{1, 2, 3, 4}));
        if (kind == 7) {
            EXPECT_EQ(plan.GetType(), 1);
            EXPECT_EQ(plan.GetRowHeights(), wall.rowHeights);
            EXPECT_EQ(plan.GetColumnWidths(), wall.colWidths);
            EXPECT_EQ(plan.GetWatchWindows().size(), 1u);
        } else {
            EXPECT_EQ(plan.GetType(), 0);
            EXPECT_TRUE(plan.GetRowHeights().empty());
            EXPECT_TRUE(plan.GetWatchWindows().empty());
        }
    }

    // Before the wall is set up its sizes are none or all naught: one
    // screen a cell. Sizes partly set are kept.
    using Sizes = std::vector<int32_t>;
    // Empty or all-zero sizes become one output per cell: 720 for each of 2 rows and 1280 for each
    // of 3 columns. {0, 1080} and {0, 0, 1} hold a non-zero size and are kept as given.
    const std::array<Sizes, 4> unset[] = {{Sizes{}, Sizes{}, Sizes{720, 720}, Sizes{1280, 1280, 1280}},
                                          {Sizes{0, 0}, Sizes{0, 0, 0}, Sizes{720, 720}, Sizes{1280, 1280, 1280}},
                                          {Sizes{0, 1080}, Sizes{0, 0, 1}, Sizes{0, 1080}, Sizes{0, 0, 1}}};
    // The processor is still kind 7 from the loop above, so the sizes are taken over.
    for (const auto& [heights, widths, rows, cols] : unset) {
        wall.rowHeights = heights;
        wall.colWidths = widths;
        processor->SetWall(wall);
        CQelPlan plan;
        FillPlanGridFromProcessor(plan, *processor);
        EXPECT_EQ(plan.GetRowHeights(), rows);
        EXPECT_EQ(plan.GetColumnWidths(), cols);
    }

    auto plans = CQelContext::GetPlanMan();
    // With no plan named P_n, the first free name is P_1. Once P_1 is saved, it is P_2.
    EXPECT_EQ(FirstFreePlanName(*plans, "P"), "P_1");
    std::shared_ptr<CQelPlan> first;
    ASSERT_TRUE(plans->OpenPlan("P_1", first));
    FillPlanGridFromProcessor(*first, *processor);
    ASSERT_TRUE(plans->SavePlanFile(first));
    EXPECT_EQ(FirstFreePlanName(*plans, "P"), "P_2");
    CQelContext::Destroy();
}

// The start's notice stays a readable box however many files it names:
// at most kNamedFiles in all, one at least of each kind under its lead,
// the rest of a kind counted at the end of its last line named.
TEST(FileNotices, NameAtMostTwentyFilesAndCountTheRest)
{
    // The message's shape: D, L and R the kinds' leads, "<n>f" a run of
    // named files, "+<n>" the count its last line ends with.
    const auto shape = [](const QString& text) {
        // Matches the count ending a kind's last named line and captures the number.
        const QRegularExpression more(QStringLiteral("；另有 (\\d+) 个文件"));
        std::string out;
        int run = 0;
        for (const QString& line : text.split('\n')) {
            // Lines starting with /p/ are file names and extend the current run. A line carrying
            // the count closes the run as "<n>f+<count>".
            if (line.startsWith("/p/")) {
                ++run;
                if (const auto count = more.match(line); count.hasMatch())
                    out += std::to_string(std::exchange(run, 0)) + "f+" + count.captured(1).toStdString() + " ";
                continue;
            }
            // Any other line closes an open run and is read as a kind's lead, or "?" if it matches
            // none.
            out += run ? std::to_string(std::exchange(run, 0)) + "f " : "";
            out += line == Tr(damagetext::kFiles)         ? "D "
                   : line == Tr(damagetext::kListedAgain) ? "L "
                   : line == Tr(damagetext::kNameRefused) ? "R "
                                                          : "? ";
        }
        return out + (run ? std::to_string(run) + "f " : "");
    };
    // Each case gives damaged, listed again and refused counts, and the expected shape.
    const std::tuple<size_t, size_t, size_t, std::string> cases[] = {
        {20, 0, 0, "D 20f "},
        {21, 0, 0, "D 20f+1 "},
        {0, 300, 0, "L 20f+280 "},
        {18, 5, 1, "D 18f L 1f+4 R 1f "},
        {25, 3, 2, "D 18f+7 L 1f+2 R 1f+1 "},
    };
    for (const auto& [damaged, listed, refused, expected] : cases) {
        // Each kind gets count files named /p/0, /p/1 and so on. A kind with count 0 gets no entry
        // and so no lead.
        std::map<FileNotice, std::vector<std::string>> notices;
        for (const auto& [kind, count] :
             {std::pair(FileNotice::damaged, damaged), std::pair(FileNotice::listedAgain, listed),
              std::pair(FileNotice::nameRefused, refused)})
            for (size_t i = 0; i < count; ++i)
                notices[kind].push_back("/p/" + std::to_string(i));
        EXPECT_EQ(shape(FileNoticesText(notices)), expected);
    }
}
