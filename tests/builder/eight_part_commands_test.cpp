/*
 * Tests that the 8-part sender turns a plan into the exact command lines an 8-part processor gets,
 * chiefly for fixture F, whose expected lines feed input board 1 through the backplane to output
 * board 9, and for a model 9 processor that shows windows from input board 0 alone. Most tests
 * fill a plan, call Build, which runs CPro8PartSender::BuildCommands, and compare whole line
 * lists. Other tests call a sender pass such as CutByOutputs, LayoutPassA, LayoutPassB or
 * CutFixedOutput directly, or work on a hand-built window list. Many of these do RunMonitorPasses
 * first. Each Build also checks that every scaler reservation and GSys allocation has been handed
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>

#include "builder/fpga_window.h"
#include "builder/gsys_manager.h"
#include "builder/led_fwindow.h"
#include "builder/pro8part_sender.h"
#include "builder/resource_allocer.h"
#include "builder/window_record.h"
#include "context/context.h"
#include "corlane/fstr.h"
#include "model/net_type.h"
#include "model/processor_settings.h"
#include "plan/plan.h"
#include "tests/builder/sender_test_support.h"
#include "tests/support/scoped_setting.h"

using namespace _8PART_NS;
using Lines = std::vector<std::string>;

namespace {

// The two output-board scaler lines fixture F gets when no window is scaled on board 9; they
// appear in every such list, the empty plan's included.
const Lines kFixedScalers = {"O_F SCALER_SETUP 9 0 0 320 240 0 319 0 239 320 240\r\n",
                             "O_F SCALER_SETUP 9 1 0 320 240 0 319 0 239 320 240\r\n"};

// Concatenates the groups in the order given, so an expected list can put kFixedScalers between
// its other parts.
Lines Join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Reads the plan's watch outputs, appends this one and writes the list back, so outputs watched
// earlier stay watched; the watch window itself is a single cell.
void AddWatch(CQelPlan& plan, int32_t output, std::vector<int32_t> cells)
{
    auto watch = std::make_shared<CQelWatchWindow>();
    watch->sigout = output;
    watch->row = watch->col = 1;
    watch->cells = std::move(cells);
    auto outputs = plan.GetWatchOutputs();
    outputs.push_back(output);
    plan.SetWatchOutputs(outputs);
    plan.AddWatchWindow(watch);
}

// Builds a destination line from board, port and layer alone, as the window-list test needs to
// give windows lines on given ports.
std::shared_ptr<tagLEDFPGAWindowDestRect> Line(int32_t board, int32_t port, int32_t layer)
{
    auto line = std::make_shared<tagLEDFPGAWindowDestRect>();
    line->board = board;
    line->port = port;
    line->layer = layer;
    return line;
}

// A count left above zero means a build kept a scaler or GSys block that the next build would find
// taken.
void ExpectNothingHeld()
{
    EXPECT_EQ(C8PartResourceAllocer::Instance().OutstandingReservations(), 0u);
    EXPECT_EQ(C8PartGSysManager::Instance().OutstandingAllocations(), 0u);
}

class EightPartCommands : public ::testing::Test, protected FixtureF {
protected:
    // The sender is still alive when ExpectNothingHeld runs, so the check requires BuildCommands
    // itself to release what it took, not the sender's destructor; a nonzero return fails the
    // test, but the lines are still returned.
    Lines Build()
    {
        CPro8PartSender sender(plan.get(), 0);
        Lines lines;
        EXPECT_EQ(sender.BuildCommands(lines), 0);
        ExpectNothingHeld();
        return lines;
    }
};

// Model 9: source 1 on input board 0, outputs 10000 to 10003 of board 100
// on a 2 x 2 wall.
class InputOnlyCommands : public EightPartCommands {
protected:
    // Fixture F's processor is selected at this point, so the context is destroyed before the
    // model 9 processor is made and selected in its place; the four outputs fill the 2 x 2 wall
    // cell by cell.
    void SetUp() override
    {
        CQelContext::Destroy(); // in place of fixture F's processor
        processor = std::make_shared<CQelProcessor>();
        processor->SetKind(9);
        AddTestBoards(*processor, {{0, 1}, {100, 12}});
        AddTestSource(*processor, 1, 1920, 1080);
        SetTestOutputs(*processor, {10000, 10001, 10002, 10003},
                       {{{0, 0}, 10000}, {{0, 1}, 10001}, {{1, 0}, 10002}, {{1, 1}, 10003}});
        SelectTestProcessor(processor);
        plan = MakeTestPlan(2, 2);
    }

    // Model 9 clears each output with no window from the input side, on board 0, one line per
    // port.
    static Lines Clears(std::initializer_list<int> ports)
    {
        Lines out;
        for (int port : ports)
            out.push_back("INPUT_FPGA CLEAR_OUTPUT_WIN 0 " + std::to_string(port) + "\r\n");
        return out;
    }
};

} // namespace

// The window x 960 to 2880 on two 1920-wide columns splits at 1920: output port 0 shows source x
// 960 to 1920 at 960 to 1920, port 1 shows source x 0 to 960 at 0 to 960. The 1920 x 1080 source
// crosses the backplane once, and both outputs crop it.
TEST_F(EightPartCommands, WindowAcrossTwoOutputsIsFedThroughOnePort)
{
    AddTestWindow(*plan, 100, {960, 0, 2880, 1080});
    EXPECT_EQ(Build(), Join({{"I_F SWL 1 0 1920 2400\r\n", "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080\r\n", "I_F AWE\r\n",
                              "GP BPSW 1 0 9 0\r\n"},
                             kFixedScalers,
                             {"O_F SWL 9 0 1920 1080\r\n", "O_F AW 0 1 0 0 960 1080 960 0 1920 1080\r\n", "O_F AWE\r\n",
                              "O_F SWL 9 1 1920 1080\r\n", "O_F AW 0 1 960 0 1920 1080 0 0 960 1080\r\n", "O_F AWE\r\n",
                              "I_F SUSD 1\r\n", "K40750 UPDATA 0\r\n", "O_F SUSD 9\r\n"}}));
}

// At 3840 wide the window is twice the source: each output scaler takes one half of the source (0
// to 959, 960 to 1919) up to 1920 x 1080, and each output's area line then reads the scaled
// picture whole.
TEST_F(EightPartCommands, WideWindowIsScaledOnTheOutputBoard)
{
    AddTestWindow(*plan, 100, {0, 0, 3840, 1080});
    EXPECT_EQ(Build(), (Lines{"I_F SWL 1 0 1920 2400\r\n", "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080\r\n", "I_F AWE\r\n",
                              "GP BPSW 1 0 9 0\r\n", "O_F SCALER_SETUP 9 0 0 1920 1080 0 959 0 1079 1920 1080\r\n",
                              "O_F SCALER_SETUP 9 1 0 1920 1080 960 1919 0 1079 1920 1080\r\n",
                              "O_F SWL 9 0 1920 1080\r\n", "O_F AW 4 1 0 0 1920 1080 0 0 1920 1080\r\n", "O_F AWE\r\n",
                              "O_F SWL 9 1 1920 1080\r\n", "O_F AW 5 1 0 0 1920 1080 0 0 1920 1080\r\n", "O_F AWE\r\n",
                              "I_F SUSD 1\r\n", "K40750 UPDATA 0\r\n", "O_F SUSD 9\r\n"}));
}

// A half-size window is scaled before the backplane, so the output keeps its fixed scalers; only
// port 0 shows anything and port 1 is cleared.
TEST_F(EightPartCommands, SmallWindowIsScaledOnTheInputBoard)
{
    AddTestWindow(*plan, 100, {0, 0, 960, 540});
    EXPECT_EQ(Build(), Join({{"I_F SCALER_SETUP 1 0 0 1920 1080 0 1919 0 1079 960 540\r\n", "I_F SWL 1 0 1920 2400\r\n",
                              "I_F AW 4 1 0 0 960 540 0 0 960 540\r\n", "I_F AWE\r\n", "GP BPSW 1 0 9 0\r\n"},
                             kFixedScalers,
                             {"O_F SWL 9 0 1920 1080\r\n", "O_F AW 0 1 0 0 960 540 0 0 960 540\r\n", "O_F AWE\r\n",
                              "OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 1\r\n", "I_F SUSD 1\r\n", "K40750 UPDATA 0\r\n",
                              "O_F SUSD 9\r\n"}}));
}

// The first two windows are both 960 x 540 from one source, so they share a scaler and an input
// area line; the 1000 x 480 third needs a second scaler and is window 2 in its buffer.
TEST_F(EightPartCommands, EqualWindowsShareOneScalerLineAndOneAreaLine)
{
    AddTestWindow(*plan, 100, {0, 0, 960, 540});
    AddTestWindow(*plan, 100, {100, 100, 1060, 640});
    // Each of a board's frame buffers numbers its windows from 1.
    AddTestWindow(*plan, 100, {0, 600, 1000, 1080});
    const Lines lines = Build();
    const auto count = [&](const std::string& prefix) {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("I_F SCALER_SETUP 1 0 "), 1);
    EXPECT_EQ(count("I_F SCALER_SETUP 1 1 "), 1);
    EXPECT_EQ(count("I_F AW 4 1 "), 1);
    EXPECT_EQ(count("I_F AW 5 2 "), 1);
    EXPECT_EQ(count("I_F AW "), 2);
    // The second window reads the first one's area through the same port.
    EXPECT_EQ(count("GP BPSW "), 1);
    EXPECT_EQ(count("O_F AW 0 1 0 0 960 540 0 0 960 540"), 1);
    EXPECT_EQ(count("O_F AW 0 2 0 0 960 540 100 100 1060 640"), 1);
}

// With no windows every wall output is cleared, yet the fixed scalers and the closing lines are
// still sent.
TEST_F(EightPartCommands, EmptyPlanClearsEveryOutput)
{
    const Lines closing = {"OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 0\r\n", "OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 1\r\n"};
    EXPECT_EQ(Build(), Join({kFixedScalers, closing, {"K40750 UPDATA 0\r\n", "O_F SUSD 9\r\n"}}));

    // An output off the wall is cleared after the wall's own; a wall entry
    // of 0 is no output and gets no scaler line (board 0 is an input board).
    SetTestOutputs(*processor, {10902}, {{{0, 0}, 10900}, {{0, 1}, 10901}, {{0, 2}, 0}});
    EXPECT_EQ(Build(), Join({kFixedScalers,
                             closing,
                             {"OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 2\r\n", "K40750 UPDATA 0\r\n", "O_F SUSD 9\r\n"}}));
}

// Same layout on boards 1 and 102: model 7 sends no backplane route and no K40750 update line, and
// output lines name board 2, that is 102 % 100.
TEST_F(EightPartCommands, Model7HasNoBackplaneLines)
{
    processor = std::make_shared<CQelProcessor>();
    processor->SetKind(7);
    AddTestBoards(*processor, {{1, 1}, {102, 12}});
    AddTestSource(*processor, 100, 1920, 1080);
    SetTestOutputs(*processor, {10200, 10201}, {{{0, 0}, 10200}, {{0, 1}, 10201}});
    CQelContext::Destroy();
    SelectTestProcessor(processor);

    AddTestWindow(*plan, 100, {0, 0, 1920, 1080});
    EXPECT_EQ(Build(), (Lines{"I_F SWL 1 0 1920 2400\r\n", "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080\r\n", "I_F AWE\r\n",
                              "O_F SCALER_SETUP 2 0 0 320 240 0 319 0 239 320 240\r\n",
                              "O_F SCALER_SETUP 2 1 0 320 240 0 319 0 239 320 240\r\n", "O_F SWL 2 0 1920 1080\r\n",
                              "O_F AW 2 1 0 0 1920 1080 0 0 1920 1080\r\n", "O_F AWE\r\n",
                              "OUTPUT_FPGA CLEAR_OUTPUT_WIN 2 1\r\n", "I_F SUSD 1\r\n", "O_F SUSD 2\r\n"}));
}

// The watched output 10902 is port 2 of board 9: it gets the cell's source full-size in its own
// group, while the two wall outputs, with no window, are cleared.
TEST_F(EightPartCommands, WatchedOutputGetsOneWindowGroup)
{
    SetTestOutputs(*processor, {10902}, processor->GetWall().cells);
    AddWatch(*plan, 10902, {100});
    EXPECT_EQ(Build(), Join({{"I_F SWL 1 0 1920 2400\r\n", "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080\r\n", "I_F AWE\r\n",
                              "GP BPSW 1 0 9 0\r\n"},
                             kFixedScalers,
                             {"O_F SWL 9 2 1920 1080\r\n", "O_F AW 0 1 0 0 1920 1080 0 0 1920 1080\r\n", "O_F AWE\r\n",
                              "OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 0\r\n", "OUTPUT_FPGA CLEAR_OUTPUT_WIN 9 1\r\n",
                              "I_F SUSD 1\r\n", "K40750 UPDATA 0\r\n", "O_F SUSD 9\r\n"}}));
}

// Serial (type 2) without echo waits gets a one-byte wake line first. The empty plan's list is 2
// scaler, 2 clear, update and SUSD lines, 6 in all, or 7 with the wake line.
TEST_F(EightPartCommands, SerialLinkIsWokenFirstUnlessEchoesAreAwaited)
{
    auto connection = processor->settings().GetConnection();
    for (auto [type, netType, woken] : {std::tuple{2, 0, true}, {2, 1, false}, {1, 0, false}}) {
        connection.type = type;
        processor->settings().SetConnection(connection);
        const ScopedSetting echoWaits(g_NetType, uint8_t(netType));
        const Lines lines = Build();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front() == "\x01", woken) << type << " " << netType;
        EXPECT_EQ(lines.back(), "O_F SUSD 9\r\n");
        EXPECT_EQ(lines.size(), woken ? 7u : 6u);
    }
}

// Routes come out in output order, not in the order set: 10902 (board 9, port 2) from 201 (board
// 2, port 1) before 11203 from 105. The second call's result replaces the vector's content rather
// than following it.
TEST_F(EightPartCommands, SwitchPlanSendsItsRoutes)
{
    plan = MakeTestPlan(1, 2, kPlanSwitch);
    CPro8PartSender sender(plan.get(), 0);
    Lines lines;
    sender.BackplaneSwitchCommands(lines);
    EXPECT_EQ(lines, (Lines{"K40750 UPDATA 0\r\n"}));

    plan->SetSwitch(11203, 105);
    plan->SetSwitch(10902, 201);
    // Negative ids, as a plan file may hold, name no board and port.
    plan->SetSwitch(10903, -2);
    plan->SetSwitch(-5, 105);
    sender.BackplaneSwitchCommands(lines);
    EXPECT_EQ(lines, (Lines{"GP BPSW 2 1 9 2\r\n", "GP BPSW 1 5 12 3\r\n", "K40750 UPDATA 0\r\n"}));
}

TEST_F(InputOnlyCommands, EmptyPlanClearsEveryOutputOnTheInputSide)
{
    // No serial wake-up either: the input side takes only its own lines.
    auto connection = processor->settings().GetConnection();
    connection.type = 2;
    processor->settings().SetConnection(connection);
    // The serial connection type is set, yet no wake line comes first.
    EXPECT_EQ(Build(), Join({Clears({0, 1, 2, 3}), {"I_F SUSD 0\r\n"}}));
}

// A window the source's own size needs no scaler: port 0 reads the source directly and the other
// three ports are cleared.
TEST_F(InputOnlyCommands, UnscaledWindowIsShownStraightFromItsSource)
{
    AddTestWindow(*plan, 1, {0, 0, 1920, 1080});
    EXPECT_EQ(Build(), Join({{"I_F SWL 0 0 1920 1080\r\n", "I_F AW 1 1 0 0 1920 1080 0 0 1920 1080\r\n", "I_F AWE\r\n"},
                             Clears({1, 2, 3}),
                             {"I_F SUSD 0\r\n"}}));
}

// All three windows are 960 x 540, so one scaler serves them. The third starts at x 1440, y 1080
// and is cut at x 1920: its left 480 columns go to port 2 at 1440 to 1920, and its right 480 to
// port 3 at 0 to 480.
TEST_F(InputOnlyCommands, ScaledWindowsShareAnEqualScaler)
{
    AddTestWindow(*plan, 1, {0, 0, 960, 540});
    AddTestWindow(*plan, 1, {1920, 0, 2880, 540});
    // Across two outputs: one scaler, a line on each output.
    AddTestWindow(*plan, 1, {1440, 1080, 2400, 1620});
    EXPECT_EQ(Build(), Join({{"I_F SCALER_SETUP 0 0 1 1920 1080 0 1919 0 1079 960 540\r\n", "I_F SWL 0 0 1920 1080\r\n",
                              "I_F AW 4 1 0 0 960 540 0 0 960 540\r\n", "I_F AWE\r\n", "I_F SWL 0 1 1920 1080\r\n",
                              "I_F AW 4 1 0 0 960 540 0 0 960 540\r\n", "I_F AWE\r\n", "I_F SWL 0 2 1920 1080\r\n",
                              "I_F AW 4 1 0 0 480 540 1440 0 1920 540\r\n", "I_F AWE\r\n", "I_F SWL 0 3 1920 1080\r\n",
                              "I_F AW 4 1 480 0 960 540 0 0 480 540\r\n", "I_F AWE\r\n", "I_F SUSD 0\r\n"}}));
}

// Sizes run 960 + 100i by 540. The fifth, 1360 x 540 at y 400, finds no scaler free and is shown
// at its own size, cropped from the source's corner.
TEST_F(InputOnlyCommands, WindowsBeyondTheScalersAreShownUnscaled)
{
    // Five sizes for four scalers: the fifth is shown at its own size.
    for (int32_t i = 0; i < 5; ++i)
        AddTestWindow(*plan, 1, {0, 100 * i, 960 + 100 * i, 540 + 100 * i});
    const Lines lines = Build();
    const auto scalerLines = std::count_if(lines.begin(), lines.end(),
                                           [](const std::string& l) { return l.rfind("I_F SCALER_SETUP", 0) == 0; });
    EXPECT_EQ(scalerLines, 4);
    // The unscaled one reads the source's top-left corner at the window's size.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "I_F AW 1 5 0 0 1360 540 0 400 1360 940\r\n"), lines.end());
    // A window wider than one scaler's 1920 is tiled: two scalers.
    plan = MakeTestPlan(2, 2);
    AddTestWindow(*plan, 1, {0, 0, 3000, 1000});
    const Lines tiled = Build();
    EXPECT_EQ(std::count_if(tiled.begin(), tiled.end(),
                            [](const std::string& l) { return l.rfind("I_F SCALER_SETUP", 0) == 0; }),
              2);
}

// Output 10004 is port 4 of board 0, off the wall: its watch group comes first, then the wall's
// four empty ports are cleared.
TEST_F(InputOnlyCommands, WatchCellsGoToTheirOwnOutput)
{
    SetTestOutputs(*processor, {10004}, processor->GetWall().cells);
    AddWatch(*plan, 10004, {1});
    const Lines cell = {"I_F AW 1 1 0 0 1920 1080 0 0 1920 1080\r\n", "I_F AWE\r\n"};
    EXPECT_EQ(Build(), Join({{"I_F SWL 0 4 1920 1080\r\n"}, cell, Clears({0, 1, 2, 3}), {"I_F SUSD 0\r\n"}}));

    // An output both on the wall and watched is walked as either.
    plan = MakeTestPlan(2, 2);
    AddWatch(*plan, 10003, {1});
    EXPECT_EQ(Build(), Join({{"I_F SWL 0 3 1920 1080\r\n"},
                             cell,
                             {"I_F SWL 0 3 1920 1080\r\n"},
                             cell,
                             Clears({0, 1, 2, 4}),
                             {"I_F SUSD 0\r\n"}}));
}

// A band of an output shows 4 tiles side by side and an output 9 bands:
// an output larger than that shows none of a window's tiles.
TEST_F(EightPartCommands, AnOutputTakesAWindowInNoMoreTilesThanItShows)
{
    // Each row is output width, height and expected tiles. 7681 x 19440 fits 4 tiles by 9 bands,
    // 36; one more pixel of width or height, or a 65535 square, gives none.
    const std::tuple<int32_t, int32_t, size_t> outputs[] = {
        {7681, 19440, 36}, {7682, 1080, 0}, {1920, 19441, 0}, {65535, 65535, 0}};
    for (const auto& [width, height, tiles] : outputs) {
        plan = MakeTestPlan(1, 1);
        plan->SetColumnWidths({width});
        plan->SetRowHeights({height});
        CPro8PartSender sender(plan.get(), 0);
        RunMonitorPasses(sender);
        tagWindowRecord record;
        record.window = std::make_shared<CQelWindow>();
        record.rect = {0, 0, width, height};
        EXPECT_EQ(sender.CutByOutputs(record).pieces.size(), tiles) << width << " x " << height;
    }
}

// Tiles of a scaled window need a scaler each unless they show what a
// placed window shows; no more of them than the largest wall shows.
TEST_F(InputOnlyCommands, TilesTakeAScalerEachOrShareAnEqualOne)
{
    // Builds a fresh 2 x 2 plan from the given windows and counts its input scaler lines and its
    // area lines that read through a scaler.
    const auto scalers = [&](std::initializer_list<std::pair<int32_t, Rect>> windows) {
        plan = MakeTestPlan(2, 2);
        for (const auto& [source, rect] : windows)
            AddTestWindow(*plan, source, rect);
        const Lines lines = Build();
        return std::pair{std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("I_F SCALER"); }),
                         std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("I_F AW 4 "); })};
    };
    EXPECT_EQ(scalers({{1, {0, 0, 3840, 4320}}}), std::pair(4L, 2L)); // as many tiles as scalers
    EXPECT_EQ(scalers({{1, {0, 0, 9600, 2160}}}), std::pair(0L, 0L)); // one more: shown unscaled
    // A source one pixel wide: every tile shows what the first window does.
    AddTestSource(*processor, 2, 1, 1080);
    // Starts a second window at x 1920 and ends it kMaxWallPieces columns of 1920 further on; with
    // a source one pixel wide every tile's crop equals the first window's, so all share its
    // scaler.
    const int32_t last = 1920 + int32_t(kMaxWallPieces) * 1920;
    EXPECT_EQ(scalers({{2, {0, 0, 1920, 2160}}, {2, {1920, 0, last, 2160}}}), std::pair(1L, 4L));
    // One column more and the second window has more tiles than any wall shows; the count of
    // scaled area lines falls from 4 to 2, which leaves the first window's.
    EXPECT_EQ(scalers({{2, {0, 0, 1920, 2160}}, {2, {1920, 0, last + 1920, 2160}}}), std::pair(1L, 2L));
}

// A scaled window across a custom 8192 x 1080 output, too wide for its
// tiles, and a 1920 x 1080 one: only the wide output's part is left out.
TEST_F(EightPartCommands, AnOutputThatCannotShowItsPartLeavesTheOthersTheirs)
{
    // Model 7 uses output board 102, the others 109; the lines name board % 100, 2 or 9.
    for (const uint32_t kind : {7u, 8u, 10u}) {
        const uint32_t board = kind == 7 ? 102 : 109;
        processor = std::make_shared<CQelProcessor>();
        processor->SetKind(int32_t(kind));
        AddTestBoards(*processor, {{1, 1}, {board, 12}});
        AddTestSource(*processor, 100, 1920, 1080);
        SetTestOutputs(*processor, {board * 100, board * 100 + 1},
                       {{{0, 0}, int32_t(board * 100)}, {{0, 1}, int32_t(board * 100 + 1)}});
        CQelContext::Destroy();
        SelectTestProcessor(processor);
        plan = MakeTestPlan(1, 2);
        plan->SetColumnWidths({8192, 1920});
        AddTestWindow(*plan, 100, {0, 0, 8192 + 1920, 1080});
        const Lines lines = Build();
        // The 1920-wide output is port 1 and must still get its window list.
        const std::string right = qz::vok::fstr_format("O_F SWL %u 1 1920 1080\r\n", board % 100);
        EXPECT_NE(std::find(lines.begin(), lines.end(), right), lines.end()) << kind;
        const auto failures = plan->GetEightPartOverlay();
        ASSERT_EQ(failures.size(), 1u) << kind;
        // Only the 8192-wide part fails, and only one failure is reported.
        EXPECT_EQ(std::tie(failures[0]->rect, failures[0]->code), std::make_tuple(Rect{0, 0, 8192, 1080}, 0));
    }
}

TEST_F(InputOnlyCommands, ScalerAreaIsAtMost1920Wide)
{
    CPro8PartSender sender(plan.get(), 0);
    RunMonitorPasses(sender);
    const auto tile = [&](const Rect& rect) {
        auto record = std::make_shared<tagWindowRecord>();
        record->window = std::make_shared<CQelWindow>();
        record->window->sigsrc = 1;
        record->rect = rect;
        return record;
    };
    // The left edge goes up to even, the right one down.
    const auto narrow = sender.LayoutPassA(tile({1, 0, 1922, 1080}));
    ASSERT_TRUE(narrow);
    EXPECT_EQ(narrow->pieces.front()->dest, (Rect{0, 0, 1920, 1080}));
    EXPECT_FALSE(sender.LayoutPassA(tile({0, 0, 1922, 1080})));
    EXPECT_FALSE(sender.LayoutPassA(tile({0, 0, 1920, 2162})));
    // Sharing only: nothing placed yet to share.
    EXPECT_FALSE(sender.LayoutPassB(tile({0, 0, 960, 540})));
}

TEST(LedWindowList, SharesOnlyAnEqualPieceAndNumbersLinesPerOutput)
{
    SenderContextGuard guard;
    auto processor = std::make_shared<CQelProcessor>();
    BuildFixtureS(*processor);
    SelectTestProcessor(processor);
    auto plan = MakeTestPlan(1, 2);
    CPro8PartSender sender(plan.get(), 0);
    RunMonitorPasses(sender);

    const auto piece = [](int32_t board, const Rect& crop, const Rect& dest) {
        auto p = std::make_shared<tagLEDScalerPiece>();
        p->board = board;
        p->input = MakeSourceCrop(board * 100, crop);
        p->dest = dest;
        return p;
    };
    CLEDFwndContainer list;
    auto placed = std::make_shared<tagLEDFPGAWindow>();
    auto first = piece(1, {0, 0, 1920, 1080}, {0, 0, 960, 540});
    first->scaler = C8PartResourceAllocer::Instance().Reserve(1, C8PartResourceAllocer::kKindScaler);
    ASSERT_TRUE(first->scaler);
    placed->pieces.push_back(first);
    placed->dests = {Line(9, 0, 5), Line(9, 1, 7)};
    list.push_back(placed);
    auto second = std::make_shared<tagLEDFPGAWindow>();
    second->dests = {Line(9, 0, 2), Line(9, 0, 5)};
    list.push_back(second);

    // A match needs the same board, the same source crop and the same size on screen: the dest at
    // 100, 100 is 960 x 540 like the first, so it shares.
    EXPECT_EQ(list.FindEqualScalerPiece(*piece(1, {0, 0, 1920, 1080}, {100, 100, 1060, 640})), first);
    EXPECT_FALSE(list.FindEqualScalerPiece(*piece(1, {0, 0, 1920, 1080}, {0, 0, 962, 540})));
    EXPECT_FALSE(list.FindEqualScalerPiece(*piece(1, {0, 0, 1918, 1080}, {0, 0, 960, 540})));
    EXPECT_FALSE(list.FindEqualScalerPiece(*piece(2, {0, 0, 1920, 1080}, {0, 0, 960, 540})));

    // Port 0 holds layers 5, 2, 5 in gathering order.
    RenumberLayers(sender, list);
    EXPECT_EQ(std::make_tuple(placed->dests[0]->layer, second->dests[0]->layer, second->dests[1]->layer),
              std::make_tuple(2, 1, 3));
    EXPECT_EQ(placed->dests[1]->layer, 1);

    Lines lines;
    // Ports 0 and 1 of board 9 both have lines, so nothing is cleared; dropping the second window
    // and the first's port 1 line leaves port 1 to clear.
    ClearOutputWindowLines(sender, "INPUT_FPGA CLEAR_OUTPUT_WIN", list, lines);
    EXPECT_TRUE(lines.empty());
    list.pop_back();
    placed->dests.pop_back();
    ClearOutputWindowLines(sender, "INPUT_FPGA CLEAR_OUTPUT_WIN", list, lines);
    EXPECT_EQ(lines, (Lines{"INPUT_FPGA CLEAR_OUTPUT_WIN 9 1\r\n"}));
}

// Model 9 shows a watch cell on its one output: in no more tiles than that
// output shows, else in none, the cell then told as left unshown.
TEST_F(InputOnlyCommands, AWatchCellTakesNoMoreTilesThanItsOutputShows)
{
    // Same limits as a wall output: a cell too large gets no tiles and is listed once as unshown.
    const std::tuple<int32_t, int32_t, size_t> cells[] = {{7681, 19440, 36}, {7682, 1080, 0}, {1920, 19441, 0}};
    CPro8PartSender sender(plan.get(), 0);
    for (const auto& [width, height, tiles] : cells) {
        tagWindowRecord record;
        record.window = std::make_shared<CQelWindow>();
        record.rect = {0, 0, width, height};
        record.fixedOutput = 1;
        record.fixedBoard = 100;
        const auto cut = sender.CutFixedOutput(record);
        EXPECT_EQ(cut.pieces.size(), tiles) << width << " x " << height;
        EXPECT_EQ(cut.unshown.size(), tiles == 0 ? 1u : 0u) << width << " x " << height;
    }
}
