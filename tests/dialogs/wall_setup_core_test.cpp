// The shortcut-key layouts and the wall editors' working copy, without
// windows.
#include <gtest/gtest.h>

#include "dialogs/key_layouts.h"
#include "dialogs/wall_setup_core.h"
#include "model/kinds.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "tests/builder/sender_test_support.h"

namespace {

// Joins the lines, ending each with CR LF as every device command line here does. For example,
// {"A", "B"} gives "A\r\nB\r\n".
std::string Lines(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

} // namespace

TEST(KeyLayouts, FullOutputKeyIsOneCommandOfSixLines)
{
    // A single full-screen window is sent between SET_KEY_MODE 1 and SET_KEY_MODE 0. In the scaler
    // line, 1919 and 1079 are the input's width and height minus one, next to the 1920 x 1080
    // scaled size.
    EXPECT_EQ(
        KeyLayoutCommand(1, 1920, 1080, {KeyInput{0, 1920, 1080}}, FullKeyWindows(1920, 1080)),
        Lines({"INPUT_FPGA SET_KEY_MODE 1", "INPUT_FPGA SCALER_SETUP 0 0 0 1920 1080 0 1919 0 1079 1920 1080",
               "INPUT_FPGA SET_WINDOWS_LAYOUT 0 0 1920 1080", "INPUT_FPGA ADD_WINDOWS 4 1 0 0 1920 1080 0 0 1920 1080",
               "INPUT_FPGA ADD_WINDOWS_END", "INPUT_FPGA SET_KEY_MODE 0"}));
    // The quarter layout scales every input to half the output, also where
    // an odd output leaves the right and bottom windows a pixel larger.
    const auto quad = QuadKeyWindows(1921, 1081);
    ASSERT_EQ(quad.size(), 4u);
    // The left and top halves take 1921 / 2 = 960 and 1081 / 2 = 540 by integer division. The
    // right window spans 960 to 1921, one pixel wider, yet it still scales to 960 x 540.
    EXPECT_EQ(quad[1], (KeyWindow{960, 0, 1921, 540, 960, 540}));
    EXPECT_EQ(quad[3], (KeyWindow{960, 540, 1921, 1081, 960, 540}));
    const std::string text = KeyLayoutCommand(
        5, 1921, 1081,
        {KeyInput{0, 1920, 1080}, KeyInput{1, 1280, 720}, KeyInput{2, 1920, 1080}, KeyInput{3, 1920, 1080}}, quad);
    // Input 1, at 1280 x 720, is cropped over its own size and scaled to the quarter size of 960 x
    // 540.
    EXPECT_NE(text.find("INPUT_FPGA SCALER_SETUP 0 1 1 1280 720 0 1279 0 719 960 540\r\n"), std::string::npos);
    // The last window's placement runs to the odd output's far corner, 1921 x 1081.
    EXPECT_NE(text.find("INPUT_FPGA ADD_WINDOWS 7 4 0 0 960 540 960 540 1921 1081\r\n"), std::string::npos);
}

TEST(KeyLayouts, PairsFitEachInputToItsHalf)
{
    const KeyInput wide{0, 1920, 1080};
    const KeyInput tall{1, 1080, 1920};
    // Each case pairs the windows a layout produced with the expected windows: left, top, right,
    // bottom, then scaled width and height.
    struct Case {
        const char* name;
        std::vector<KeyWindow> got;
        std::vector<KeyWindow> want;
    };
    // For wide inputs in 960-wide halves the height is 960 * 1080 / 1920 = 540. For tall inputs
    // the width is 1080 * 1080 / 1920 = 607.5, cut to 607, so the left window starts at 960 - 607
    // = 353.
    const Case cases[] = {
        // Centred vertically at rows 270 to 810.
        {"wide side by side",
         PairKeyWindows(1920, 1080, wide, wide),
         {{0, 270, 960, 810, 960, 540}, {960, 270, 1920, 810, 960, 540}}},
        // Too tall for its half: full height, narrowed against the middle.
        {"tall side by side",
         PairKeyWindows(1920, 1080, tall, tall),
         {{353, 0, 960, 1080, 607, 1080}, {960, 0, 1567, 1080, 607, 1080}}},
        {"mixed side by side",
         PairKeyWindows(1920, 1080, wide, tall),
         {{0, 270, 960, 810, 960, 540}, {960, 0, 1567, 1080, 607, 1080}}},
        // Transposed as the device has always had it: rows 353 to 960 and
        // 960 to 1567, past the output's bottom.
        {"wide transposed",
         PairKeyWindowsTransposed(1920, 1080, wide, wide),
         {{0, 353, 1080, 960, 1080, 607}, {0, 960, 1080, 1567, 1080, 607}}},
        {"tall transposed",
         PairKeyWindowsTransposed(1920, 1080, tall, tall),
         {{270, 0, 810, 960, 540, 960}, {270, 960, 810, 1920, 540, 960}}},
    };
    // SCOPED_TRACE names the failing case in the failure message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
    // Key mode 6 takes the windows of the wide side-by-side case. Each 1920 x 1080 input is scaled
    // to 960 x 540 and placed at rows 270 to 810 of its half.
    const std::string key6 = KeyLayoutCommand(6, 1920, 1080, {wide, KeyInput{1, 1920, 1080}}, cases[0].got);
    for (const char* line : {"INPUT_FPGA SCALER_SETUP 0 0 0 1920 1080 0 1919 0 1079 960 540\r\n",
                             "INPUT_FPGA SCALER_SETUP 0 1 1 1920 1080 0 1919 0 1079 960 540\r\n",
                             "INPUT_FPGA ADD_WINDOWS 4 1 0 0 960 540 0 270 960 810\r\n",
                             "INPUT_FPGA ADD_WINDOWS 5 2 0 0 960 540 960 270 1920 810\r\n"})
        EXPECT_NE(key6.find(line), std::string::npos) << line;
}

TEST(KeyLayouts, SourcesWithoutASizeCountAsFullHd)
{
    CQelProcessor processor;
    // A zero width or a zero height replaces both sizes with 1920 x 1080, as source 2 shows. So
    // does an id with no source, such as 7.
    AddTestSource(processor, 0, 1280, 720);
    AddTestSource(processor, 1, 0, 0);
    AddTestSource(processor, 2, 0, 1080);
    struct Case {
        uint32_t id;
        int64_t width;
        int64_t height;
    };
    for (const Case c : {Case{0, 1280, 720}, Case{1, 1920, 1080}, Case{2, 1920, 1080}, Case{7, 1920, 1080}}) {
        const KeyInput input = KeyInputOf(processor, c.id);
        EXPECT_EQ(input.id, c.id);
        EXPECT_EQ(input.width, c.width) << c.id;
        EXPECT_EQ(input.height, c.height) << c.id;
    }
    // Nothing a caller passes divides by zero.
    const auto windows = PairKeyWindows(1920, 1080, KeyInput{0, 0, 0}, KeyInput{1, 0, 0});
    // Zero-sized inputs give a window of zero height centred at row 540, not a division error.
    EXPECT_EQ(windows[0], (KeyWindow{0, 540, 960, 540, 960, 0}));
}

TEST(KeyLayouts, DisconnectedProcessorGetsNothing)
{
    CQelProcessor processor;
    processor.SetKind(kModelSourceScalers);
    // For a processor without a connection, every key step's build returns false. The queue check
    // then shows that none of the steps queued a partial command.
    for (const KeyStep& key : KeySteps())
        EXPECT_FALSE(key.build(processor, key.keyMode, key.inputs)) << key.keyMode;
    EXPECT_EQ(processor.link().GetQueuedCommandCount(), 0u);
}

TEST(VideoWallMargins, LeftAndRightMustBeEven)
{
    // The first and third values are the left and right margins. Left is checked first, so {3, 0,
    // 3, 0} reports left.
    EXPECT_EQ(MarginProblem({3, 0, 0, 0}), QStringLiteral("左边距必须为偶数值！"));
    EXPECT_EQ(MarginProblem({4, 0, 3, 0}), QStringLiteral("右边距必须为偶数值！"));
    EXPECT_EQ(MarginProblem({3, 0, 3, 0}), QStringLiteral("左边距必须为偶数值！"));
    // The other two values are not checked for parity, and a negative even margin passes.
    EXPECT_EQ(MarginProblem({4, 3, 2, 5}), std::nullopt);
    EXPECT_EQ(MarginProblem({-2, 0, 0, 0}), std::nullopt);
}

// A kind 7 processor with a 1920 x 1080 output, eight outputs 201 to 208, and four screens on a 2
// x 2 grid keyed by {row, column}.
class LedWall : public testing::Test {
protected:
    void SetUp() override
    {
        processor.SetKind(7);
        processor.SetOutputResolution(1920, 1080, 60);
        SetTestOutputs(processor, {201, 202, 203, 204, 205, 206, 207, 208},
                       {{{0, 0}, 201}, {{0, 1}, 202}, {{1, 0}, 203}, {{1, 1}, 204}});
        auto wall = processor.GetWall();
        wall.rows = 2;
        wall.cols = 2;
        // The first row is taller than the output, and only one column width is stored for two
        // columns. StartDraft has to handle both.
        wall.rowHeights = {1200, 500};
        wall.colWidths = {1920};
        // 205 is watched on a monitor. -1 marks a monitor slot without an output.
        wall.watch = {205, -1};
        processor.SetWall(wall);
    }
    // Every test starts from a draft built from the stored wall and then fitted to the output
    // resolution.
    LedWallDraft Started()
    {
        LedWallDraft draft = DraftOf(processor);
        StartDraft(draft, processor.GetOutputResolution());
        return draft;
    }
    CQelProcessor processor;
};

TEST_F(LedWall, StartCutsSizesToTheOutputAndSizesEveryRowAndColumn)
{
    const LedWallDraft draft = Started();
    // 1200 is cut to 1080 and the missing column takes the output width. The totals are 1080 + 500
    // = 1580 and 1920 * 2 = 3840.
    EXPECT_EQ(draft.rowHeights, (std::vector<int32_t>{1080, 500}));
    EXPECT_EQ(draft.colWidths, (std::vector<int32_t>{1920, 1920}));
    EXPECT_EQ(draft.totalHeight, 1580);
    EXPECT_EQ(draft.totalWidth, 3840);
    EXPECT_EQ(draft.monitors, (std::vector<int32_t>{205, -1}));
    EXPECT_EQ(draft.output, (Resolution{1920, 1080, 60}));
}

TEST_F(LedWall, CountsGrowWithOutputSizesAndDropScreensOutside)
{
    LedWallDraft draft = Started();
    // New columns take the output width, so four columns give 4 * 1920 = 7680.
    SetDraftCols(draft, 4);
    EXPECT_EQ(draft.colWidths, (std::vector<int32_t>{1920, 1920, 1920, 1920}));
    EXPECT_EQ(draft.totalWidth, 3840 + 3840);
    // Dropping row 1 removes the screens at {1, 0} and {1, 1}. Dropping column 1 then removes {0,
    // 1}.
    SetDraftRows(draft, 1);
    EXPECT_EQ(draft.rowHeights, (std::vector<int32_t>{1080}));
    EXPECT_EQ(draft.totalHeight, 1080);
    EXPECT_EQ(draft.screens, (CQelProcessor::WallMap{{{0, 0}, 201}, {{0, 1}, 202}}));
    SetDraftCols(draft, 1);
    EXPECT_EQ(draft.screens, (CQelProcessor::WallMap{{{0, 0}, 201}}));
    EXPECT_EQ(draft.totalWidth, 1920);
}

TEST_F(LedWall, SizesOutsideAPixelToTheOutputAreRefusedAndKept)
{
    LedWallDraft draft = Started();
    // A refused size returns its message and leaves the draft unchanged, as the two checks after
    // these show.
    EXPECT_EQ(SetDraftColWidth(draft, 1, 2000), QStringLiteral("单个屏幕长度不能超过1920"));
    EXPECT_EQ(SetDraftRowHeight(draft, 0, 1081), QStringLiteral("单个屏幕高度不能超过1080"));
    EXPECT_EQ(SetDraftColWidth(draft, 1, 0), QStringLiteral("单个屏幕长度不能小于1"));
    EXPECT_EQ(SetDraftRowHeight(draft, 1, 0), QStringLiteral("单个屏幕高度不能小于1"));
    EXPECT_EQ(draft.colWidths, (std::vector<int32_t>{1920, 1920}));
    EXPECT_EQ(draft.rowHeights, (std::vector<int32_t>{1080, 500}));
    EXPECT_EQ(SetDraftColWidth(draft, 1, 1000), std::nullopt);
    EXPECT_EQ(SetDraftRowHeight(draft, 1, 1), std::nullopt);
    // Accepted sizes update the totals: 1920 + 1000 = 2920 and 1080 + 1 = 1081.
    EXPECT_EQ(draft.totalWidth, 2920);
    EXPECT_EQ(draft.totalHeight, 1081);
    for (const char* bad : {"", "abc", "-5", "12px", "1.5"})
        EXPECT_EQ(ParsePixelField(QString::fromLatin1(bad)), std::nullopt) << bad;
    // Spaces around the digits are trimmed. A sign, a suffix or a fraction makes the field
    // invalid.
    EXPECT_EQ(ParsePixelField(QStringLiteral(" 1918 ")), 1918);
}

// Each case changes a fresh draft in one way. The expected message shows which check FinishProblem
// reaches first.
TEST_F(LedWall, FinishChecksInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void(LedWallDraft&)> change;
        std::optional<QString> problem;
    };
    const Case cases[] = {
        {"sound", [](LedWallDraft&) {}, std::nullopt},
        // A wall stored with an empty row or column goes no further.
        {"empty row", [](LedWallDraft& d) { d.rowHeights[0] = 0, d.totalHeight -= 1080; },
         QStringLiteral("单个屏幕高度不能小于1")},
        {"empty column",
         [](LedWallDraft& d) {
             // The monitor list also repeats output 201 here, yet the empty column is still
             // reported before the overlap.
             d.monitors = {201};
             d.colWidths[0] = 0;
         },
         QStringLiteral("单个屏幕长度不能小于1")},
        // An output on a screen and a monitor goes before an odd width.
        {"output twice",
         [](LedWallDraft& d) {
             d.monitors = {201};
             // The odd width 1919 is present too, but the repeated output 201 is reported first.
             d.colWidths[0] = 1919;
         },
         QStringLiteral("输出口重复使用！")},
        {"odd column",
         [](LedWallDraft& d) {
             d.colWidths[0] = 1919;
             // The total is kept consistent with the odd column, so the column check is the one
             // that fails.
             d.totalWidth = 3839;
         },
         QStringLiteral("单个屏幕长度必须为偶数")},
        {"odd total", [](LedWallDraft& d) { d.totalWidth = 3841; }, QStringLiteral("屏幕总长度必须为偶数")},
        {"width sum", [](LedWallDraft& d) { d.totalWidth = 3842; },
         QStringLiteral("拼接屏幕总宽度必须为3842,当前为3840")},
        {"height sum", [](LedWallDraft& d) { d.totalHeight = 1000; },
         QStringLiteral("拼接屏幕总高度必须为1000,当前为1580")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedWallDraft draft = Started();
        c.change(draft);
        EXPECT_EQ(FinishProblem(draft), c.problem);
    }
}

TEST_F(LedWall, MonitorCountTakesDigitsUpToTheOutputCount)
{
    // Unlike ParsePixelField, a leading space or a plus sign is refused here. Only plain digits
    // pass.
    for (const char* bad : {"", "abc", "-1", "1.5", " 2", "+2"}) {
        QString problem;
        EXPECT_EQ(ParseMonitorCount(QString::fromLatin1(bad), 8, problem), std::nullopt) << bad;
        EXPECT_EQ(problem, QStringLiteral("请输入一个正整数！")) << bad;
    }
    // Any count above the limit, even one too long for any integer type, gets the too-many message
    // rather than the not-a-number message.
    for (const char* many : {"9", "99999999", "123456789012345678901234567890"}) {
        QString problem;
        EXPECT_EQ(ParseMonitorCount(QString::fromLatin1(many), 8, problem), std::nullopt) << many;
        EXPECT_EQ(problem, QStringLiteral("监视输出个数不能超过8")) << many;
    }
    QString problem;
    EXPECT_EQ(ParseMonitorCount(QStringLiteral("8"), 8, problem), 8);
    // Leading zeros are accepted, and so is zero.
    EXPECT_EQ(ParseMonitorCount(QStringLiteral("03"), 8, problem), 3);
    EXPECT_EQ(ParseMonitorCount(QStringLiteral("0"), 8, problem), 0);

    // A one-row grid and the monitor list, -1 for a cell without output.
    EXPECT_EQ(MonitorsOfCells({{{0, 1}, 206}, {{0, 5}, 207}}, 3), (std::vector<int32_t>{-1, 206, -1}));
    // This is the reverse mapping: index i becomes cell {0, i}, and -1 entries are skipped.
    EXPECT_EQ(CellsOfMonitors({-1, 206}), (CQelProcessor::WallMap{{{0, 1}, 206}}));
    // The sets overlap when any output appears both on a screen and in the monitor list.
    EXPECT_TRUE(OutputsOverlap({{{1, 1}, 206}}, {-1, 206}));
    EXPECT_FALSE(OutputsOverlap({{{1, 1}, 206}}, {-1, 205}));
}

TEST(LedWallInfo, NamesTheModeOfEachKind)
{
    const struct {
        int32_t kind;
        const char* mode;
    } cases[] = {{7, "8x8"}, {8, "16x16"}, {9, "LED4x4"}, {10, "36x36"}, {4, "n/a"}};
    for (const auto& c : cases)
        EXPECT_STREQ(LedModeName(c.kind), c.mode);
    // The text lists the resolution, the output count and the mode of the kind, each under its own
    // heading.
    EXPECT_EQ(LedWallInfoText({1920, 1080, 60}, 8, 7),
              QStringLiteral(
                  "※ 处理器输出分辨率：\n    1920 * 1080\n※ 处理器输出口个数：\n    8\n※ 当前的工作模式：\n    8x8"));
}
