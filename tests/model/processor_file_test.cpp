/*
 * Tests the reading and writing of the processor file. Load writes a text to the one path
 * CQelProcessor::ProFilePath gives, loads it into a fresh processor with id 1, and returns that
 * processor whether or not the load succeeded. Each test then checks the fields, the saved text,
 * the ".bad" copy, the error log or the events DrainEvents collects. MinimalFile builds a file
 * holding every element the loader requires, so a test changes only the part it studies. All tests
 * share that path, so each one writes before it reads, and several remove the file or its ".bad"
 * copy first.
 */
#include "model/processor.h"
#include "model/processor_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <tuple>
#include <vector>

#include "core/events.h"
#include "model/input_osd.h"
#include "model/model_log.h"
#include "model/net_type.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "model_test_support.h"
#include "tests/support/scoped_setting.h"

namespace fs = std::filesystem;

using tavrix::test::Occurrences;
using tavrix::test::ReadFolderText;

namespace {

// Folder of the input, golden and previous-version files, taken from the MODEL_TEST_DATA macro.
const std::string kData = MODEL_TEST_DATA;

// A file with every required item and the given parts.
std::string MinimalFile(int kind, const std::string& sources, const std::string& outputs = "",
                        const std::string& wall = "<VideoWall/>", const std::string& version = "V1",
                        const std::string& boards = "")
{
    // The damaged-file test cuts version="V1" (12 characters) and Authorization="0" (17) out by
    // their exact lengths, so those attributes must keep this form. The wall argument may carry
    // further elements, which land just before the fixed <OutResolutions/>. MinimalFile(8, "")
    // gives protype="8", with empty Boards, SignalSource and SignalOut and a bare <VideoWall/>.
    return "<?xml version=\"1.0\"?>\n<Processor version=\"" + version + "\" protype=\"" + std::to_string(kind) +
           "\" Authorization=\"0\"><App/><Connect/><Boards>" + boards + "</Boards><SignalSource>" + sources +
           "</SignalSource><SignalOut>" + outputs + "</SignalOut>" + wall +
           "<OutResolutions/><PlanNameSet/></Processor>\n";
}

// The id 1 set here is the processorId the rename test expects in its event. ok gets LoadPro's
// result, and a processor whose load failed is still returned so its defaults can be checked.
std::shared_ptr<CQelProcessor> Load(const std::string& text, bool* ok = nullptr)
{
    const std::string path = CQelProcessor::ProFilePath();
    WriteText(path, text);
    auto p = std::make_shared<CQelProcessor>();
    p->SetId(1);
    const bool loaded = p->LoadPro(path);
    if (ok)
        *ok = loaded;
    return p;
}

// What a processor holds when nothing was loaded. This includes OBM 10000 and plan 1 named "1",
// since an unnamed plan reads as its number.
void ExpectDefaults(const CQelProcessor& p)
{
    EXPECT_EQ(p.GetKind(), 0);
    EXPECT_EQ(p.GetName(), "");
    EXPECT_EQ(p.settings().GetObm(), 10000);
    EXPECT_EQ(p.records().GetBoardCount(), 0u);
    EXPECT_EQ(p.records().GetSigSrcCount(), 0u);
    EXPECT_EQ(p.settings().GetConnection(), CQelProcessor::Connection{});
    EXPECT_EQ(p.GetWall(), CQelProcessor::Wall{});
    EXPECT_EQ(p.settings().GetPlanName(1), "1");
}

} // namespace

// Reads every field from processor_input.pro and saves it, comparing byte for byte with the golden
// file. It then loads the golden text and saves again, to show that a round trip changes nothing.
TEST(ProcessorFile, LoadsEveryFieldAndSavesTheGoldenFile)
{
    bool ok = false;
    auto p = Load(ReadText(kData + "/processor_input.pro"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(p->GetKind(), 8);
    EXPECT_EQ(p->GetName(), "测试处理器");
    EXPECT_EQ(p->settings().GetObm(), 1);
    EXPECT_EQ(p->settings().GetAuthorization(), 7);
    EXPECT_EQ(p->settings().GetAppOptions().videoWindowInvalidRectTip, 5);
    EXPECT_EQ(p->settings().GetInflateRect(), (Rect{21, 22, 23, 24}));
    const auto c = p->settings().GetConnection();
    EXPECT_EQ(c.tcpAddress, "127.0.0.1");
    EXPECT_EQ(c.serialRate, 9600);
    EXPECT_EQ(c.type, 2);
    ASSERT_EQ(p->records().GetBoardCount(), 2u);
    EXPECT_EQ(p->GetBoard(1)->GetName(), "输入板");

    ASSERT_EQ(p->records().GetSigSrcCount(), 2u);
    const auto vga = p->GetSigSrc(101);
    EXPECT_EQ(vga->GetBoard(), p->GetBoard(1));
    EXPECT_EQ(vga->GetResolution(), (Resolution{1280, 1024, 75}));
    EXPECT_EQ(vga->GetCurChildId(), 2u);
    EXPECT_FALSE(vga->IsJoined());
    ASSERT_EQ(vga->GetChildCount(), 2u);
    EXPECT_EQ(vga->GetChild(2)->GetResolution(), (Resolution{1280, 1024, 60}));
    EXPECT_EQ(vga->GetChild(2)->GetName(), "VGA");
    const auto hdmi = p->GetSigSrc(100);
    EXPECT_EQ(hdmi->GetStartPoint(), (Point{10, 20}));
    EXPECT_EQ(hdmi->GetMutualGroupId(), kNoId);
    EXPECT_EQ(hdmi->GetEdid(), 2u);

    EXPECT_EQ(p->records().GetOutputResolutionId(), 5u);
    EXPECT_EQ(p->GetOutputResolution(), (Resolution{1280, 720, 50}));
    ASSERT_EQ(p->GetSigOutCount(), 2u);
    EXPECT_EQ(p->records().GetSigOutAt(0)->GetId(), 10101u); // the file's order is kept
    EXPECT_EQ(p->GetSigOut(10100)->GetBoard(), p->GetBoard(101));

    const auto wall = p->GetWall();
    EXPECT_EQ(wall.colWidths, (std::vector<int32_t>{1920, 1920}));
    EXPECT_EQ(wall.rowHeights, std::vector<int32_t>{1080});
    EXPECT_EQ(wall.watch, std::vector<int32_t>{10100});
    EXPECT_EQ(wall.margin, (Rect{1, 2, 3, 4}));
    EXPECT_EQ(wall.cells.size(), 2u); // no sigout_id, or a negative row: ignored
    EXPECT_EQ(p->records().GetResolutionList().size(), 2u);
    EXPECT_EQ(p->records().GetCustomizeResolutionSwitch(), 2);
    EXPECT_EQ(p->settings().GetPlanName(1), "开场");
    EXPECT_EQ(p->settings().GetPlanName(7), "7");
    EXPECT_EQ(p->settings().GetPlanName(20), "末 & 尾");
    EXPECT_TRUE(DrainEvents().empty()); // loading tells nobody

    // The save is compared with g_NetType at 1, and the old value comes back when the scope ends.
    const ScopedSetting echoWaits(g_NetType, uint8_t(1));
    ASSERT_TRUE(p->SavePro());
    const std::string golden = ReadText(kData + "/processor_golden.pro");
    EXPECT_EQ(ReadText(CQelProcessor::ProFilePath()), golden);

    // Loading what was saved and saving again changes nothing.
    auto again = Load(golden, &ok);
    ASSERT_TRUE(ok);
    ASSERT_TRUE(again->SavePro());
    EXPECT_EQ(ReadText(CQelProcessor::ProFilePath()), golden);
}

// The largest wall and mode load (one more each way is damage, below), and
// the file of the previous version with a custom 4096 x 2160 mode loads and
// saves unchanged.
TEST(ProcessorFile, TakesTheLargestWallAndTheCustom4KOfThePreviousVersion)
{
    bool ok = false;
    // 32 rows, 32 columns and sizes of 65535 are the limits. The damaged-file test feeds 33 and
    // 65536 and expects a failed load.
    Load(MinimalFile(8, "", "",
                     "<VideoWall rows=\"32\" cols=\"32\" rh=\"65535\" cw=\"65535\"/><OutResolutions>"
                     "<Reslt resolution=\"65535,65535\"/></OutResolutions>"),
         &ok);
    EXPECT_TRUE(ok);
    const std::string previous = ReadText(kData + "/processor_custom_4k.pro");
    auto p = Load(previous, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(p->records().GetResolutionById(CQelProcessor::kCustomResolutionId), (Resolution{4096, 2160, 60}));
    ASSERT_TRUE(p->SavePro());
    EXPECT_EQ(ReadText(CQelProcessor::ProFilePath()), previous);
}

TEST(ProcessorFile, MinimalAndFirstStartFilesHoldTheDefaults)
{
    const std::string path = CQelProcessor::ProFilePath();
    // Two ways to a file of defaults. The second maker needs fs::remove to return true, which it
    // does only when a file existed; the first maker has just saved one.
    const std::function<bool()> makers[] = {
        [] { return Load(MinimalFile(0, ""))->SavePro(); },
        [&] { return fs::remove(path) && CQelProcessor().CreateFirstStartPro(path); },
    };
    for (const auto& make : makers) {
        ASSERT_TRUE(make());
        const std::string text = ReadText(path);
        // Each fragment must occur word for word, and a failure prints the fragment and the whole
        // file.
        for (const char* held :
             {"<Connect tcpaddr=\"192.168.0.100\" tcpport=\"8978\" tcptype=\"0\" serialdevice=\"COM1\" "
              "serialrate=\"115200\" autodectsdevice=\"1\" contype=\"1\"/>",
              " OBM=\"10000\"", "<SignalOut resolutionid=\"3\"", "<VideoWall rows=\"1\" cols=\"1\""})
            EXPECT_NE(text.find(held), std::string::npos) << held << "\n" << text;
    }
}

TEST(ProcessorFile, DerivesQuartersAndTheOutputsOfKind9)
{
    // A type-13 source of 3840 x 2160 at 30 on kind 9 becomes four quarters, ids 20 to 23, each
    // 1920 x 1080 at 30. The two outputs in the file give way to four derived ones, ids 10000 to
    // 10003, on board 100 at 1920 x 1080 at 60.
    auto p = Load(MinimalFile(9, "<SigSrc id=\"20\" type=\"13\" board=\"2\" resolution=\"3840,2160,30\"/>",
                              "<SigOut id=\"5\"/><SigOut id=\"6\"/>", "<VideoWall/>", "V1",
                              "<Board id=\"2\" type=\"4\"/><Board id=\"100\" type=\"12\"/>"));
    ASSERT_EQ(p->records().GetSigSrcCount(), 1u);
    const auto quarters = p->records().GetListBItems();
    ASSERT_EQ(quarters.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quarters[i]->GetId(), 20 + i);
        EXPECT_EQ(quarters[i]->GetType(), 13);
        EXPECT_EQ(quarters[i]->GetBoardId(), 2u);
        EXPECT_EQ(quarters[i]->GetResolution(), (Resolution{1920, 1080, 30}));
    }

    const auto outputs = p->GetSigOuts();
    ASSERT_EQ(outputs.size(), 4u);
    for (uint32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(outputs[n]->GetId(), 10000 + n);
        EXPECT_EQ(outputs[n]->GetName(), "输出 1_" + std::to_string(n + 1));
        EXPECT_EQ(outputs[n]->GetBoardId(), 100u);
        EXPECT_EQ(outputs[n]->GetResolution(), (Resolution{1920, 1080, 60}));
    }
}

TEST(ProcessorFile, CellSizesBelongOnlyToTheKindsThatUseThem)
{
    // The empty entry in "1080,,1080" is skipped, leaving two heights, and "x" in watch reads as
    // 0. Kind 4 keeps these lists, while kind 1 keeps the row count but drops rh, cw and watch and
    // saves none of them.
    const std::string wall = "<VideoWall rows=\"2\" rh=\"1080,,1080\" cw=\"5\" watch=\"1,x\"/>";
    auto led = Load(MinimalFile(4, "", "", wall));
    EXPECT_EQ(led->GetWall().rowHeights, (std::vector<int32_t>{1080, 1080}));
    EXPECT_EQ(led->GetWall().watch, (std::vector<int32_t>{1, 0})); // not a number: 0

    auto plain = Load(MinimalFile(1, "", "", wall));
    EXPECT_EQ(plain->GetWall().rows, 2);
    EXPECT_TRUE(plain->GetWall().rowHeights.empty());
    EXPECT_TRUE(plain->GetWall().colWidths.empty());
    EXPECT_TRUE(plain->GetWall().watch.empty());
    ASSERT_TRUE(plain->SavePro());
    const std::string saved = ReadText(CQelProcessor::ProFilePath());
    EXPECT_EQ(saved.find(" rh="), std::string::npos);
    EXPECT_EQ(saved.find(" cw="), std::string::npos);
    EXPECT_EQ(saved.find(" watch="), std::string::npos);
}

TEST(ProcessorFile, MissingBoardIsSavedAsNoId)
{
    // Board 9 does not exist, so both pointers are null. On saving, the missing board is written
    // as 4294967295, the largest uint32_t value.
    auto p = Load(MinimalFile(1, "<SigSrc id=\"7\" board=\"9\"/>", "<SigOut id=\"70\" board=\"9\"/>"));
    ASSERT_NE(p->GetSigSrc(7), nullptr);
    EXPECT_EQ(p->GetSigSrc(7)->GetBoard(), nullptr);
    EXPECT_EQ(p->GetSigOut(70)->GetBoard(), nullptr);
    ASSERT_TRUE(p->SavePro());
    const std::string saved = ReadText(CQelProcessor::ProFilePath());
    EXPECT_NE(saved.find("<SigSrc id=\"7\" type=\"0\" board=\"4294967295\""), std::string::npos);
    EXPECT_NE(saved.find("<SigOut id=\"70\" name=\"\" board=\"4294967295\""), std::string::npos);
}

TEST(ProcessorFile, UnusableFileLeavesDefaultsAndIsKeptAsBad)
{
    const std::string path = CQelProcessor::ProFilePath();
    const std::string good = MinimalFile(8, "<SigSrc id=\"1\"/>");
    // For every case the load fails and the defaults stay. The ".bad" copy and the untouched file
    // both equal the text, and exactly one more error line naming the path is logged.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"wrong version", MinimalFile(8, "<SigSrc id=\"1\"/>", "", "<VideoWall/>", "V2")},
        {"no version",
         [&] {
             std::string t = good;
             // Removes version="V1", which is 12 characters long.
             t.erase(t.find("version=\"V1\""), 12);
             return t;
         }()},
        {"malformed", good.substr(0, good.size() / 2)},
        {"no Authorization",
         [&] {
             std::string t = good;
             // Removes Authorization="0", which is 17 characters long.
             t.erase(t.find("Authorization=\"0\""), 17);
             return t;
         }()},
        {"missing element",
         [&] {
             std::string t = good;
             // Removes <VideoWall/>, which is 12 characters long.
             t.erase(t.find("<VideoWall/>"), 12);
             return t;
         }()},
        {"not a number", MinimalFile(8, "<SigSrc id=\"1\" type=\"x\"/>")},
        {"number out of range", MinimalFile(8, "<SigSrc id=\"4294967296\"/>")},
        {"not XML", std::string("\xFF\x00junk", 6)},
        {"control character", MinimalFile(8, "<SigSrc id=\"1\" name=\"a\x02\"/>")},
        {"reference to NUL", MinimalFile(8, "<SigSrc id=\"1\" name=\"a&#0;\"/>")},
        {"wrong root", "<Processors version=\"V1\" Authorization=\"0\"/>"},
        {"big screen", MinimalFile(8, "", "", "<VideoWall rows=\"1\" rh=\"1080\" cw=\"65536\"/>")},
        {"big mode",
         MinimalFile(8, "", "", "<VideoWall/><OutResolutions><Reslt resolution=\"1,65536\"/></OutResolutions>")},
        {"wide mode",
         MinimalFile(8, "", "", "<VideoWall/><OutResolutions><Reslt resolution=\"65536,1\"/></OutResolutions>")},
        {"tall screen", MinimalFile(8, "", "", "<VideoWall rows=\"1\" rh=\"65536\" cw=\"1\"/>")},
        {"33 rows", MinimalFile(8, "", "", "<VideoWall rows=\"33\"/>")},
        {"33 columns", MinimalFile(8, "", "", "<VideoWall cols=\"33\"/>")},
    };
    fs::create_directory("logs");
    // Sends model errors to a file under "logs" for this test, so the error lines can be counted
    // before and after each case.
    const ScopedHook log(SetModelLog,
                         std::make_shared<qz::vok::logfile>("model", qz::vok::logfile::LOG_ERROR, "logs", false));
    for (const auto& [what, text] : bad) {
        SCOPED_TRACE(what);
        const size_t logged = Occurrences(ReadFolderText("logs"), "ER> processor file " + path);
        // Removing it first means the copy read at the end can only come from this case.
        fs::remove(path + ".bad");
        bool ok = true;
        auto p = Load(text, &ok);
        EXPECT_FALSE(ok);
        ExpectDefaults(*p);
        EXPECT_EQ(p->GetInputOsd().GetItemCount(), 0u);
        EXPECT_EQ(ReadText(path + ".bad"), text);
        EXPECT_EQ(ReadText(path), text); // untouched until something saves
        EXPECT_EQ(Occurrences(ReadFolderText("logs"), "ER> processor file " + path), logged + 1);
    }
    const std::string logs = ReadFolderText("logs");
    EXPECT_NE(logs.find("the attribute \"type\" of <SigSrc> is not a number: \"x\""), std::string::npos);
    EXPECT_NE(logs.find("the version is not \"V1\""), std::string::npos);
    EXPECT_NE(logs.find("the element <VideoWall> is missing"), std::string::npos);

    // A missing file is a first start, not an error.
    fs::remove(path);
    fs::remove(path + ".bad");
    // A missing file makes LoadPro return false without writing a ".bad" copy or creating the
    // file. The later save then gives a file that loads.
    auto fresh = std::make_shared<CQelProcessor>();
    EXPECT_FALSE(fresh->LoadPro(path));
    EXPECT_FALSE(fs::exists(path + ".bad"));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_TRUE(fresh->SavePro());
    EXPECT_TRUE(fresh->LoadPro(path));
}

// The previous version saved -1,-1 for an end before its start, and a
// hand-edited file may hold anything: a size that is no picture's, or no
// number, loads as no signal, in a source or a child, and the file is told
// as damaged. Every form a real file may carry still reads.
TEST(ProcessorFile, InputSizesThatAreNotPositiveLoadAsNoSignal)
{
    const std::string path = CQelProcessor::ProFilePath();
    // Each case holds the attribute text, the resolution it loads as, and whether the file counts
    // as damaged. Spaces are allowed and a missing rate becomes 60. A fourth field is ignored
    // without damage. "0,0,60" is no signal, but a zero on one side only, as in "0,720,30", counts
    // as damage and keeps the rate 30.
    std::vector<std::tuple<std::string, Resolution, bool>> cases = {{"1,1,60", {1, 1, 60}, false},
                                                                    {"0,0,60", {0, 0, 60}, false},
                                                                    {" 1920, 1080 ", {1920, 1080, 60}, false},
                                                                    {"1920,1080,50,1", {1920, 1080, 60}, false},
                                                                    {"0,720,30", {0, 0, 30}, true}};
    // Negative, non-numeric, overflowing, hex, empty, exponent and trailing-garbage sizes. Each
    // loads as 0,0,60, and the file still loads but is copied to ".bad".
    for (const char* damage :
         {"-1,-1,60", "abc,1080,60", "99999999999,1080,60", "0x780,0x438,60", "", "1920,1e3,60", "1920,1080,60x"})
        cases.emplace_back(damage, Resolution{0, 0, 60}, true);
    for (const auto& [size, loaded, damaged] : cases) {
        const std::string attr = "resolution=\"" + size + "\"";
        for (const std::string& source :
             {"<SigSrc id=\"1\" " + attr + "/>", "<SigSrc id=\"1\"><Child id=\"2\" " + attr + "/></SigSrc>"}) {
            fs::remove(path + ".bad");
            bool ok = false;
            auto p = Load(MinimalFile(8, source), &ok);
            ASSERT_TRUE(ok) << source;
            EXPECT_FALSE(p->GetSigSrc(1)->IsJoined()) << source;
            const auto child = p->GetSigSrc(1)->GetChild(2);
            EXPECT_EQ(child ? child->GetResolution() : p->GetSigSrc(1)->GetResolution(), loaded) << source;
            EXPECT_EQ(fs::exists(path + ".bad"), damaged) << source;
        }
    }
    fs::remove(path + ".bad");
}

TEST(ProcessorFile, FailedSaveIsReported)
{
    const std::string path = CQelProcessor::ProFilePath();
    fs::remove(path);
    // The folder stays after the failed save, and no file whose name starts with "Processor.pro."
    // may be left beside it.
    fs::create_directory(path); // nothing can be renamed over a folder
    CQelProcessor p;
    EXPECT_FALSE(p.SavePro());
    EXPECT_TRUE(fs::is_directory(path));
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find("Processor.pro."), std::string::npos)
            << "temporary file left: " << entry.path();
    fs::remove(path);
}

TEST(ProcessorFile, RenamingASourceRewritesOnlyItsElement)
{
    // The text carries tabs, an encoding, unknown attributes and elements, and attributes in an
    // odd order. A rename must leave all of them alone except the opening tag of source 5.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<Processor version=\"V1\" Authorization=\"3\" Extra=\"kept\">\n"
        "\t<App/>\n\t<Connect/>\n\t<Boards/>\n"
        "\t<SignalSource scaler=\"1\">\n"
        "\t\t<SigSrc curchildid=\"2\" name=\"old\" id=\"5\" type=\"101\" board=\"-1\" "
        "resolution=\"800,600\" odd=\"dropped\">\n"
        "\t\t\t<Child id=\"2\" type=\"4\" name=\"VGA\" resolution=\"1,2,3\" routingid=\"1\"/>\n"
        "\t\t</SigSrc>\n"
        "\t\t<SigSrc id=\"6\" name=\"other\"/>\n"
        "\t</SignalSource>\n"
        "\t<SignalOut/>\n\t<VideoWall/>\n\t<OutResolutions/>\n\t<PlanNameSet/>\n\t<Unknown a=\"1\"/>\n"
        "</Processor>\n";
    auto p = Load(text);
    p->SaveSigSrcsToPro("old", 5); // the same name: nothing at all
    EXPECT_TRUE(DrainEvents().empty());
    EXPECT_EQ(ReadText(CQelProcessor::ProFilePath()), text);

    // A real rename changes the name, sends one CSigSrcRenameEvent and rewrites the file.
    p->SaveSigSrcsToPro("新名", 5);
    EXPECT_EQ(p->GetSigSrc(5)->GetName(), "新名");
    const auto events = DrainEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(As<CSigSrcRenameEvent>(events[0]).sourceId, 5);
    EXPECT_EQ(As<CSigSrcRenameEvent>(events[0]).processorId, 1);

    std::string expected = text;
    // Only the span from "<SigSrc curchildid" up to its '>' changes. It gets the saved attribute
    // order, the dropped odd attribute, board -1 written as 4294967295 and the rate 60 added. The
    // child element and the rest of the text stay as they were.
    const size_t start = expected.find("<SigSrc curchildid");
    expected.replace(start, expected.find('>', start) - start,
                     "<SigSrc id=\"5\" type=\"101\" board=\"4294967295\" name=\"新名\" EDID=\"0\" "
                     "resolution=\"800,600,60\" startpt=\"0,0\" mutualgroupid=\"4294967295\" "
                     "curchildid=\"2\"");
    EXPECT_EQ(ReadText(CQelProcessor::ProFilePath()), expected);

    // Without a file the name still changes and the event still comes.
    fs::remove(CQelProcessor::ProFilePath());
    // Source 6 exists, so the name changes and the event is sent, but no file is created.
    p->SaveSigSrcsToPro("again", 6);
    EXPECT_EQ(DrainEvents().size(), 1u);
    EXPECT_FALSE(fs::exists(CQelProcessor::ProFilePath()));
    p->SaveSigSrcsToPro("x", 99); // no such source
    EXPECT_TRUE(DrainEvents().empty());
}

TEST(ProcessorFile, NamesWithEveryControlCharacterSaveInAFormThatLoads)
{
    std::string every;
    // Every control character from 1 to 31.
    for (int c = 1; c < 0x20; ++c)
        every += char(c);
    const std::string kept = "a\t\n\rb"; // XML carries these three, and the names keep them
    auto p = Load(MinimalFile(8, "<SigSrc id=\"1\"/><SigSrc id=\"2\"/>"));
    // The plan name goes through a whole save and the source name through an in-place rewrite, so
    // the reload below checks both writers.
    p->settings().SetPlanName(3, "a" + every + "b"); // a whole save
    p->SaveSigSrcsToPro("a" + every + "b", 2);       // one element rewritten in place
    ASSERT_EQ(p->GetSigSrc(2)->GetName(), "a" + every + "b");

    bool ok = false;
    auto back = Load(ReadText(CQelProcessor::ProFilePath()), &ok);
    ASSERT_TRUE(ok);
    // After the reload only tab, line feed and carriage return remain between "a" and "b".
    EXPECT_EQ(back->settings().GetPlanName(3), kept);
    EXPECT_EQ(back->GetSigSrc(2)->GetName(), kept);
}
