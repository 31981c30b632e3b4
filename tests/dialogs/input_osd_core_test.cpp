// The input OSD editor's decisions without a window: the name command, the
// number fields, the items, the previews, the job progress and OsdName.pro.
#include <gtest/gtest.h>

#include <filesystem>

#include "corlane/app_path.h"
#include "corlane/fstr.h"
#include "dialogs/input_osd_edit.h"
#include "dialogs/osd_name_file.h"
#include "model/input_osd.h"
#include "model/model_log.h"
#include "model/sig_src.h"
#include "tests/support/model_log_capture.h"
#include "tests/support/scoped_setting.h"
#include "tests/support/test_files.h"

using namespace inputosd;
using tavrix::test::ReadText;
using tavrix::test::WriteText;

namespace {

// A record for `input` and `item` with the given input size and rate 60; the other fields keep
// their defaults.
tagOSD_DATA_EX2_S Item(int input, int item, int width, int height)
{
    tagOSD_DATA_EX2_S record;
    record.input = input;
    record.item = item;
    record.inputWidth = width;
    record.inputHeight = height;
    record.inputRate = 60;
    return record;
}

// Adds a source with `id` that reports width x height at 60 to the processor.
void AddSource(CQelProcessor& processor, uint32_t id, int32_t width, int32_t height)
{
    CQelSigSrc::Values values;
    values.id = id;
    values.resolution = {width, height, 60};
    processor.AddSigSrc(std::make_shared<CQelSigSrc>(values), false, false);
}

// The UTF-8 text converted to the ANSI code page, failing the test if conversion fails. Used to
// write a name file in the code page's bytes.
std::string Ansi(const std::string& utf8)
{
    std::string ansi;
    EXPECT_TRUE(qz::vok::fstr_utf8toansi(utf8, ansi));
    return ansi;
}

} // namespace

TEST(InputOsdEdit, NameCommandCarriesAtMost24BytesPaddedToOneWidth)
{
    // Three bytes: their tokens, then 25 - 3 blanks.
    EXPECT_EQ(SourceNameCommand(0, 0, "中"), "I_F SIPN 0 0 3 0xe4 0xb8 0xad " + std::string(22, ' '));
    // Empty name: count 0 and 25 blanks.
    EXPECT_EQ(SourceNameCommand(1, 3, ""), "I_F SIPN 1 3 0 " + std::string(25, ' '));

    // 24 bytes and more: no padding, the full count, only 24 tokens.
    std::string tokens;
    // 24 tokens of 0x41, the byte of 'A', each with its blank.
    for (int i = 0; i < 24; ++i)
        tokens += "0x41 ";
    EXPECT_EQ(SourceNameCommand(2, 1, std::string(24, 'A')), "I_F SIPN 2 1 24 " + tokens);
    // At 30 bytes the count says 30, but the tokens stop at the 24th, the same as for 24 bytes.
    EXPECT_EQ(SourceNameCommand(2, 1, std::string(30, 'A')), "I_F SIPN 2 1 30 " + tokens);
}

TEST(InputOsdEdit, BlankFieldsWaitOthersNotNumbersAreRefused)
{
    // One ReadField call: its text, its upper bound, and the expected value with its refused and
    // blank flags.
    struct Case {
        const char* text;
        int max;
        FieldValue expected;
    };
    // Aggregates follow FieldValue's order value, refused, blank. `refused` carries value 0,
    // `blank` is not refused, and {12} is a plain value.
    const FieldValue refused{0, true};
    const FieldValue blank{0, false, true};
    // Surrounding blanks and a leading '+' are accepted. A trailing letter, a lone '-', a value
    // below the lower bound 0, one above the upper bound, or one too big for an int is refused.
    // Empty or all-blank text is blank, not refused.
    const Case cases[] = {
        {"12", 255, {12}},       {" 7 ", 255, {7}},
        {"x", 255, refused},     {"", 255, blank},
        {"1x", 2000, refused},   {"-", 127, refused},
        {"zz9", 255, refused},   {"  ", 255, blank},
        {"255", 255, {255}},     {"256", 255, refused},
        {"-1", 2000, refused},   {"2000", 2000, {2000}},
        {"2001", 2000, refused}, {"99999999999", 2000, refused},
        {"+5", 127, {5}},        {"128", 127, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FieldValue v = ReadField(c.text, 0, c.max);
        EXPECT_EQ(v.value, c.expected.value);
        EXPECT_EQ(v.refused, c.expected.refused);
        EXPECT_EQ(v.blank, c.expected.blank);
    }
}

TEST(InputOsdEdit, TitleLabelsAndRadios)
{
    // By model: 7 gives 8 x 8, 8 gives 16 x 16, 9 gives 4 x 4 and 10 gives 36 x 16; the others
    // tried, 3 and 0, give 250 x 250.
    const std::pair<int, std::pair<int, int>> titles[] = {{7, {8, 8}},    {8, {16, 16}},   {9, {4, 4}},
                                                          {10, {36, 16}}, {3, {250, 250}}, {0, {250, 250}}};
    for (const auto& [model, size] : titles)
        EXPECT_EQ(TitleSize(model), size) << model;
    // Labels are one-based, input_item: input 8, item 3 is "9_4".
    EXPECT_EQ(SlotLabel(0, 0), "1_1");
    EXPECT_EQ(SlotLabel(8, 3), "9_4");
    // Four items per input over nine inputs, so 8 * 4 + 3 = 35 is the last index. Input 9 or item
    // 4 is out of range and gives -1.
    EXPECT_EQ(SlotIndex(8, 3), 35);
    EXPECT_EQ(SlotIndex(9, 0), -1);
    EXPECT_EQ(SlotIndex(0, 4), -1);
    // The input goes in the upper 16 bits and the item in the lower: 2 << 16 | 3 = 0x20003.
    EXPECT_EQ(ItemKey(2, 3), 0x20003u);
    // For modes 0 to 2, radio and mode convert back to the same value; radio 0 is mode 1, not mode
    // 0.
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(TimeModeOfRadio(TimeRadioOfMode(mode)), mode);
    EXPECT_EQ(TimeModeOfRadio(0), 1); // "启用" first
}

TEST(InputOsdEdit, ItemsKeepTheirOwnPlaceWhenBuiltSyncedOrSwitched)
{
    EditValues values = ValuesOf(Item(0, 0, 1920, 1080));
    values.left = 100;
    values.top = 50;
    // PackColour puts red in the lowest byte: 255, 12, 1 is 0x010CFF, and 1, 2, 3 below is
    // 0x030201.
    values.captionColour = PackColour(255, 12, 1);
    values.backColour = PackColour(1, 2, 3);
    values.transparent = 0;
    values.timeLeft = 7;
    values.timeWidth = 200;
    values.timeHeight = 100;
    values.fontSize = 2;
    values.timeMode = 1;
    EXPECT_EQ(values.captionColour, 0x010CFF);

    Items items = {std::make_shared<tagOSD_DATA_EX2_S>(Item(0, 0, 1920, 1080)),
                   std::make_shared<tagOSD_DATA_EX2_S>(Item(1, 3, 1280, 720))};
    // SyncToAll copies the edit values into each item, with timeWidth and timeHeight landing in
    // timeRectRight and timeRectBottom. Input, item number and input size stay each item's own, as
    // the checks after the loop show.
    SyncToAll(items, values);
    for (const auto& item : items) {
        EXPECT_EQ(item->left, 100);
        EXPECT_EQ(item->osd.captionColor, 0x010CFF);
        EXPECT_EQ(item->osd.background, 0x030201);
        EXPECT_EQ(item->osd.transparent, 0);
        EXPECT_EQ(item->timeLeft, 7);
        EXPECT_EQ(item->timeRectRight, 200);
        EXPECT_EQ(item->timeRectBottom, 100);
        EXPECT_EQ(item->fontSize, 2);
    }
    EXPECT_EQ(items[1]->input, 1);
    EXPECT_EQ(items[1]->item, 3);
    EXPECT_EQ(items[1]->inputWidth, 1280);
    EXPECT_EQ(items[1]->inputHeight, 720);

    // SetAllModes gives the caption's shown flag, timeShown and timeMode of each item the one
    // mode.
    SetAllModes(items, 2);
    EXPECT_EQ(items[1]->osd.shown, 2);
    EXPECT_EQ(items[1]->timeShown, 2);
    EXPECT_EQ(items[1]->timeMode, 2);

    // Writing them into a store reaches every field the store keeps.
    CQelProcessor processor;
    // Kind 7 and Load fill the store with its items, so FindItem(1, 3) finds the one StoreItems
    // wrote.
    processor.SetKind(7);
    processor.GetInputOsd().Load();
    StoreItems(processor, items);
    const auto stored = processor.GetInputOsd().FindItem(1, 3);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->left, 100);
    EXPECT_EQ(stored->top, 50);
    EXPECT_EQ(stored->osd.captionColor, 0x010CFF);
    EXPECT_EQ(stored->osd.background, 0x030201);
    EXPECT_EQ(stored->osd.transparent, 0);
    EXPECT_EQ(stored->osd.shown, 2);
    EXPECT_EQ(stored->timeShown, 2);
    EXPECT_EQ(stored->timeLeft, 7);
    EXPECT_EQ(stored->timeWidth, 200);
    EXPECT_EQ(stored->timeHeight, 100);
    EXPECT_EQ(stored->fontSize, 2);
    // StoredItemOf maps timeRectBottom back to timeHeight.
    EXPECT_EQ(StoredItemOf(*items[1]).timeHeight, 100);

    // An input's size: its source's, or 1920 x 1080 without one.
    AddSource(processor, 101, 1280, 720);
    AddSource(processor, 102, 0, 0);
    EXPECT_EQ(InputSize(processor, 0, 1), (Resolution{1280, 720, 60}));
    EXPECT_EQ(InputSize(processor, 0, 2), kDefaultInput);
    EXPECT_EQ(InputSize(processor, 1, 0), kDefaultInput);
    // Input boards from slot 0: the first input is slot 0's.
    AddSource(processor, 1, 800, 600);
    AddSource(processor, 100, 640, 480);
    EXPECT_EQ(InputSize(processor, 0, 1), (Resolution{800, 600, 60}));
    EXPECT_EQ(InputSize(processor, 1, 0), (Resolution{640, 480, 60}));
    EXPECT_EQ(InputSize(processor, 1, 1), (Resolution{1280, 720, 60}));
}

TEST(InputOsdEdit, PreviewsMapInputPixelsOntoTheMonitor)
{
    const Rect monitor{10, 20, 330, 200}; // 320 x 180
    tagOSD_DATA_EX2_S item = Item(0, 0, 1920, 1080);
    item.left = 960;
    item.top = 540;
    // Input pixels scale by 320 / 1920 across and 180 / 1080 down, so left 960 becomes 10 + 160.
    const Rect caption = CaptionPreviewRect(monitor, item);
    EXPECT_EQ(caption.left, 10 + 160); // the middle
    EXPECT_EQ(caption.top, 20 + 90);
    // Right and bottom add the caption's 256 x 128 before scaling. With integer division that is
    // 10 + 389120 / 1920 = 212 and 20 + 120240 / 1080 = 131.
    EXPECT_EQ(caption.right, 10 + 320 * (960 + 256) / 1920);
    EXPECT_EQ(caption.bottom, 20 + 180 * (540 + 128) / 1080);
    item.timeLeft = 1920 - 255;
    // Time left 1665 plus width 255 reaches 1920, the input's right edge, so the preview's right
    // is the monitor's 330.
    item.timeRectRight = 255;
    item.timeRectBottom = 127;
    EXPECT_EQ(TimePreviewRect(monitor, item).right, 330);
    // Values from IOSD.dat beyond any input stay on the monitor.
    item.left = INT32_MAX;
    item.top = INT32_MIN;
    item.timeLeft = INT32_MAX;
    item.timeRectLeft = INT32_MIN;
    // Extreme positions are clamped: the caption shrinks to a point at the monitor's right edge
    // and top, without overflowing.
    EXPECT_EQ(CaptionPreviewRect(monitor, item), (Rect{330, 20, 330, 20}));
    EXPECT_EQ(TimePreviewRect(monitor, item).right, 330);

    // Back: the monitor's left edge is 0, its middle the input's middle.
    EXPECT_EQ(FromMonitor(10, 10, 320, 1920), 0);
    // The reverse mapping: (170 - 10) * 1920 / 320 = 960 and (110 - 20) * 1080 / 180 = 540.
    EXPECT_EQ(FromMonitor(170, 10, 320, 1920), 960);
    EXPECT_EQ(FromMonitor(110, 20, 180, 1080), 540);
    EXPECT_EQ(ToMonitor(5, 10, 320, 0), 10); // no input size: no division
    EXPECT_EQ(FromMonitor(50, 10, 0, 1920), 0);
}

TEST(InputOsdEdit, ProgressEndsDoneOrFailedPastTheCount)
{
    // A count below the total is Running, equal is Done, and past it is Failed. Sending is counted
    // against 8 here, saving against 50.
    EXPECT_EQ(SendingProgress(0, 8), Progress::Running);
    EXPECT_EQ(SendingProgress(7, 8), Progress::Running);
    EXPECT_EQ(SendingProgress(8, 8), Progress::Done);
    EXPECT_EQ(SendingProgress(9, 8), Progress::Failed); // the job's failure report
    EXPECT_EQ(SavingProgress(49, 50), Progress::Running);
    EXPECT_EQ(SavingProgress(50, 50), Progress::Done);
    EXPECT_EQ(SavingProgress(51, 50), Progress::Failed);
}

TEST(OsdNameFile, KeepsCodePageBytesAndSurvivesBadFiles)
{
    // Captures model log lines for the checks below. The hardware folder is recreated empty, so no
    // name file exists yet.
    ModelLog log;
    std::filesystem::remove_all(qz::vok::path::GetHardwarePath());
    std::filesystem::create_directories(qz::vok::path::GetHardwarePath());
    const std::string path = OsdNameFilePath();

    // Missing: blanks, quietly.
    std::vector<std::string> names = ReadOsdNames();
    // One name for each of the 36 slots, each a single blank when no file exists, and nothing
    // logged.
    ASSERT_EQ(names.size(), 36u);
    EXPECT_EQ(names[0], " ");
    EXPECT_EQ(log.Text(), "");

    // Written as GB2312 bytes under a "utf-8" declaration, read back as UTF-8.
    std::string error;
    ASSERT_TRUE(WriteOsdName("1_1", "中", error)) << error;
    ASSERT_TRUE(WriteOsdName("2_4", "Cam <2> & \"x\"", error)) << error;
    // Writing 1_1 again replaces its name rather than adding a second entry.
    ASSERT_TRUE(WriteOsdName("1_1", "中文", error)) << error;
    const std::string text = ReadText(path);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << text;
    // The name is stored as code-page bytes, matched literally here; its UTF-8 bytes appear
    // nowhere.
    EXPECT_NE(text.find("\t<1_1 name=\"\xD6\xD0\xCE\xC4\"/>"), std::string::npos) << text;
    EXPECT_EQ(text.find("中"), std::string::npos);
    ASSERT_TRUE(WriteOsdName("1_1", "中文", error)) << error;
    // Writing the same name again leaves the file byte for byte the same.
    EXPECT_EQ(ReadText(path), text); // laid out afresh, never growing
    names = ReadOsdNames();
    EXPECT_EQ(names[0], "中文");
    // Slot 2_4 is index 1 * 4 + 3 = 7, and its markup characters come back unchanged.
    EXPECT_EQ(names[7], "Cam <2> & \"x\"");
    EXPECT_EQ(names[1], " ");

    // A file of the original program, names in code page 936.
    WriteText(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<OsdSigName>\n\t<1_2 name=\"" + Ansi("北门") +
                        "\"/>\n\t<3_1/>\n</OsdSigName>\n");
    names = ReadOsdNames();
    EXPECT_EQ(names[1], "北门");
    EXPECT_EQ(names[8], " ");

    // A name that code page 936 cannot hold is refused; the file stays.
    const std::string before = ReadText(path);
    // CanStoreOsdName says whether the code page can hold the text; WriteOsdName refuses text it
    // cannot hold without touching the file.
    EXPECT_FALSE(CanStoreOsdName("😀"));
    EXPECT_TRUE(CanStoreOsdName("北门 1"));
    EXPECT_FALSE(WriteOsdName("1_1", "x😀", error));
    EXPECT_EQ(ReadText(path), before);

    // Bytes that are not code page 936: blank, one log line.
    WriteText(path, "<OsdSigName><1_1 name=\"\xFF\xFF\"/><1_2 name=\"ok\"/></OsdSigName>");
    names = ReadOsdNames();
    EXPECT_EQ(names[0], " ");
    EXPECT_EQ(names[1], "ok");
    EXPECT_EQ(tavrix::test::Occurrences(log.Text(), "not code page 936"), 1u);

    // Damaged: blanks and a log line; kept as it is until a name is written,
    // which sets it aside first.
    const std::string damaged = "<OsdSigName><1_1 name=\"a\">";
    WriteText(path, damaged);
    names = ReadOsdNames();
    EXPECT_EQ(names[0], " ");
    EXPECT_EQ(ReadText(path), damaged);
    EXPECT_EQ(tavrix::test::Occurrences(log.Text(), "damaged"), 1u);
    // The write first copies the damaged file to path + ".bad", then writes a new file holding
    // only this name, so 1_1's earlier "a" is gone.
    ASSERT_TRUE(WriteOsdName("1_3", "B", error)) << error;
    EXPECT_EQ(ReadText(path + ".bad"), damaged);
    names = ReadOsdNames();
    EXPECT_EQ(names[2], "B");
    EXPECT_EQ(names[0], " ");

    // Something that cannot be read as a file is left alone.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(WriteOsdName("1_1", "A", error));
    EXPECT_NE(error.find("OsdName.pro"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(ReadOsdNames()[0], " ");
}
