/*
 * Checks the 16x16 builder and its siblings through the plan's Apply and PlaceWindows, and calls
 * the builder's parts directly. These parts are scaler tiling, source keys, backgrounds and
 * channel allocation, plus the context restore after a failed placement. The Logs test drives the
 * program log, the serial capture and a builder log against links, pipes, folders and full files
 * in place of each log path. Each case moves the shared clock forward a day through g_daysAhead,
 * so it gets a fresh day folder. ApplyFixture supplies the processor; tests with several models
 * pick one by kind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <tuple>

#include "apply_test_support.h"
#include "builder_records_support.h"
#include "layout_32x32_support.h"
#include "builder/builder_log.h"
#include "builder/pro16x16_builder.h"
#include "context/context.h"
#include "core/program_log.h"
#include "core/serial_capture.h"
#include "corlane/app_path.h"
#include "corlane/current_time.h"
#include "corlane/log_limit.h"
#include "model/processor_settings.h"
#include "tests/support/file_faults.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using Builder = CPro16x16Builder;

// Read by the captureless lambda given to set_time_source, which cannot capture the loop index.
// Each log case sets it so the clock runs i + 1 days ahead.
int g_daysAhead = 0;

// The full Apply output for one 1920 x 1080 window shown unscaled on output 1000 under the
// standard fixture. Three tests reuse it to show different routes end in the same lines.
const std::vector<std::string> kOneWindowLines = Crlf({
    "INPUT_FPGA CSUSE 1",
    "INPUT_FPGA COWIN 1 0",
    "INPUT_FPGA COWIN 1 1",
    "INPUT_FPGA COWIN 1 2",
    "INPUT_FPGA COWIN 1 3",
    "GP BPSW 1 0 0 0",
    "GP BPSW 1 4 0 4",
    "GP BPSW 1 4 0 5",
    "OUTPUT_FPGA CSUSE 0",
    "OUTPUT_FPGA COWIN 0 0",
    "OUTPUT_FPGA COWIN 0 1",
    "OUTPUT_FPGA COWIN 0 2",
    "OUTPUT_FPGA COWIN 0 3",
    "OUTPUT_FPGA SWL 0 0 1920 1080",
    "OUTPUT_FPGA AW 0 1 0 0 1920 1080 0 0 1920 1080",
    "OUTPUT_FPGA ADD_WINDOWS_END",
});

} // namespace

// Per model: a window 1921 wide from x 1919 leaves a sliver under one source
// pixel on the left screen, left out while the rest is scaled; on a 4K screen
// a scaled window goes out tile by tile (the last tile's line given); where
// only output boards get window lines, one on a background is not placed.
TEST(LayoutBuilders, SliversAreLeftOutAndPlacedWindowsSent)
{
    // Each row gives the model kind, the scaler count passed to Standard, the cell width, and the
    // one line expected for the window. An empty line means the window is not placed and no such
    // line may appear. Cells are cell * 9 / 16 high: 1080 at 1920 and 2160 at 3840.
    for (const auto& [kind, scalers, cell, line] : std::vector<std::tuple<int32_t, int32_t, int32_t, std::string>>{
             {3, 4, 1920, "INPUT_FPGA AW 4 1 0 0 1920 1080 0 0 1920 1080\r\n"},
             {5, 4, 1920, "OUTPUT_FPGA ADD_WINDOWS 0 1 0 0 1920 1080 0 0 1920 1080\r\n"},
             {4, 0, 1920, "INPUT_FPGA ADD_WINDOWS 4 1 0 0 1920 1080 0 0 1920 1080\r\n"},
             {6, 0, 1920, "I_F AW 4 1 0 0 1920 1080 0 0 1920 1080\r\n"},
             {3, 4, 3840, "INPUT_FPGA AW 7 4 0 0 1920 1080 1920 1080 3840 2160\r\n"},
             {3, 0, 3840, "OUTPUT_FPGA AW 7 4 0 0 1920 1080 1920 1080 3840 2160\r\n"},
             {5, 4, 3840, "OUTPUT_FPGA ADD_WINDOWS 3 4 0 0 1920 1080 1920 1080 3840 2160\r\n"},
             {4, 4, 3840, ""},
             {6, 4, 3840, ""}}) {
        ApplyFixture f(kind);
        // Model 5 gets its own setup through Standard32 instead of Standard.
        kind == 5 ? Standard32(f) : f.Standard(scalers);
        auto plan = MakePlan(1, 2, kPlanUniform, cell, cell * 9 / 16);
        // At 1920-wide cells, the window spans x 1919..3840. Scaled from a 1920-wide source over
        // 1921 pixels, its one column on the left screen shows less than one source pixel.
        auto w = AddWindow(*plan, cell == 1920 ? Rect{1919, 0, 3840, 1080} : Rect{0, 0, 3840, 2160});
        ASSERT_TRUE(plan->Apply(0, nullptr));
        plan->PlaceWindows();
        const auto lines = f.recorder.Lines();
        EXPECT_EQ(w->resourceOk, !line.empty()) << kind << " " << cell;
        // The expected line must occur exactly once, so duplicated sends fail too.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), line.empty() ? 0 : 1) << line;
    }
}

TEST(Layout16x16, WindowTheSizeOfItsSourceGoesUnscaledThroughAnInputChannel)
{
    ApplyFixture f;
    f.Standard();
    auto plan = MakePlan(1, 2);
    auto w = AddWindow(*plan, {0, 0, 1920, 1080});

    ASSERT_TRUE(plan->Apply(0, nullptr));
    EXPECT_EQ(f.recorder.Lines(), kOneWindowLines);
    EXPECT_TRUE(f.processor->settings().IsStatusPollEnabled());

    plan->PlaceWindows();
    // A window the size of its source is shown unscaled, so the placement check reports it as not
    // placed.
    EXPECT_FALSE(w->resourceOk);

    Builder b(plan.get());
    b.Build();
    EXPECT_EQ(PieceOn(b, 1000, w->id)->status, Builder::kUnscaled);
    EXPECT_EQ(b.GetBoardParam(1), 4);
    EXPECT_EQ(b.GetBoardParam(10), 4);
    // A board number the processor does not have yields 0.
    EXPECT_EQ(b.GetBoardParam(99), 0);
}

TEST(Layout16x16, FailedOutputPlacementRestoresTheContextAndGoesByPiece)
{
    ApplyFixture f;
    f.Standard(1, 0);
    auto plan = MakePlan(1, 2);
    auto w = AddWindow(*plan, {0, 0, 3840, 1080});

    TracingBuilder<Builder> b(plan.get());
    b.Build();
    // The trace shows input placement succeeding, output placement failing, and the window then
    // going by piece.
    EXPECT_EQ(b.steps, (std::vector<std::string>{"input+", "output-", "piece+"}));
    EXPECT_EQ(b.GetBoardParam(1), 1);
    // The failed output step's work is rolled back: board 1 keeps no backgrounds or sources from
    // it.
    EXPECT_TRUE(BoardOf(b, 1)->backgrounds.empty());
    EXPECT_TRUE(BoardOf(b, 1)->sources.empty());
    EXPECT_FALSE(b.IsWindowRealized(w->id));
    EXPECT_EQ(PieceOn(b, 1000, w->id)->status, Builder::kUnscaled);
    // The left half is shown unscaled on 1000; the right half, on 1001, is marked invisible.
    EXPECT_EQ(PieceOn(b, 1001, w->id)->status, Builder::kInvisible);

    ASSERT_TRUE(plan->Apply(0, nullptr));
    // Apply still produces the one-window lines, so the rolled-back attempt leaves nothing behind
    // in what is sent.
    EXPECT_EQ(f.recorder.Lines(), kOneWindowLines);
}

TEST(Layout16x16, ScaledWindowIsComposedOnInputBoardBackgrounds)
{
    ApplyFixture f;
    f.Standard();
    auto plan = MakePlan(1, 2);
    auto w = AddWindow(*plan, {0, 0, 3840, 1080});

    ASSERT_TRUE(plan->Apply(0, nullptr));
    EXPECT_EQ(f.recorder.Lines(), Crlf({
                                      "INPUT_FPGA CSUSE 1",
                                      "INPUT_FPGA SCALER_SETUP 1 0 0 1920 1080 0 959 0 1079 1920 1080",
                                      "INPUT_FPGA SCALER_SETUP 1 1 0 1920 1080 960 1919 0 1079 1920 1080",
                                      "INPUT_FPGA COWIN 1 0",
                                      "INPUT_FPGA COWIN 1 1",
                                      "INPUT_FPGA COWIN 1 2",
                                      "INPUT_FPGA COWIN 1 3",
                                      "INPUT_FPGA SWL 1 0 1920 1080",
                                      "INPUT_FPGA AW 4 1 0 0 1920 1080 0 0 1920 1080",
                                      "INPUT_FPGA ADD_WINDOWS_END",
                                      "INPUT_FPGA SWL 1 1 1920 1080",
                                      "INPUT_FPGA AW 5 1 0 0 1920 1080 0 0 1920 1080",
                                      "INPUT_FPGA ADD_WINDOWS_END",
                                      "GP BPSW 1 4 0 4",
                                      "GP BPSW 1 5 0 5",
                                      "OUTPUT_FPGA CSUSE 0",
                                      "OUTPUT_FPGA COWIN 0 0",
                                      "OUTPUT_FPGA COWIN 0 1",
                                      "OUTPUT_FPGA COWIN 0 2",
                                      "OUTPUT_FPGA COWIN 0 3",
                                  }));
    plan->PlaceWindows();
    EXPECT_TRUE(w->resourceOk);
}

TEST(Layout16x16, MergesLeaveOneScalerForAWindowOverFourSmallOutputs)
{
    ApplyFixture f;
    f.AddBoard(1, 1, 4);
    f.AddBoard(10, 21, 4);
    f.AddSource(100, 1, 1280, 720);
    for (uint32_t id : {1000u, 1001u, 1002u, 1003u})
        f.AddOutput(id);
    f.SetWall({{{0, 0}, 1000}, {{0, 1}, 1001}, {{1, 0}, 1002}, {{1, 1}, 1003}});
    // A 2 x 2 wall of 960 x 540 cells: the 1920 x 1080 window covers all four, but merging leaves
    // a single scaler feeding four backgrounds.
    auto plan = MakePlan(2, 2, kPlanUniform, 960, 540);
    auto w = AddWindow(*plan, {0, 0, 1920, 1080});

    Builder b(plan.get());
    b.Build();
    EXPECT_TRUE(b.IsWindowRealized(w->id));
    const auto* board = BoardOf(b, 1);
    EXPECT_EQ(b.GetBoardParam(1), 3);
    EXPECT_EQ(board->backgrounds.size(), 4u);
    ASSERT_EQ(board->sources.size(), 1u);
    ASSERT_EQ(board->sources[0]->scalers.size(), 1u);
    const auto& scaler = board->sources[0]->scalers[0];
    EXPECT_EQ(scaler.number, 0);
    EXPECT_EQ(scaler.source, (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(scaler.output, (Rect{0, 0, 1920, 1080}));
    // The split follows the window's scale: each quarter reads 640 x 360.
    EXPECT_EQ(PieceOn(b, 1003, w->id)->source, (Rect{640, 360, 1280, 720}));
}

TEST(Layout16x16, FifthOutputOfAWindowGoesToTheOutputBoardOrFindsNoChannel)
{
    for (bool channelsTaken : {false, true}) {
        ApplyFixture f;
        f.AddBoard(1, 1, 8);
        f.AddBoard(10, 21, 4);
        f.AddBoard(11, 21, 4);
        f.AddSource(100, 1, 1280, 720);
        std::map<std::pair<int32_t, int32_t>, int32_t> cells;
        const std::vector<uint32_t> ids{1000, 1001, 1002, 1003, 1100};
        for (size_t i = 0; i < ids.size(); ++i) {
            f.AddOutput(ids[i]);
            cells[{0, int32_t(i)}] = int32_t(ids[i]);
        }
        f.SetWall(cells);
        // Five 960-wide cells: outputs 1000..1003 sit on board 10, and the fifth, 1100, on board
        // 11.
        auto plan = MakePlan(1, 5, kPlanUniform, 960, 540);
        if (channelsTaken) {
            // Four other sources shown unscaled on output 1100 and placed
            // first; each peeks out from under the ones above it.
            for (int32_t i = 0; i < 4; ++i) {
                // Widths 960, 950, 940 and 930 leave each earlier window's right edge showing. All
                // four are added before w, so they are placed first and take board 11's channels.
                f.AddSource(uint32_t(101 + i), 1, 960 - 10 * i, 540);
                AddWindow(*plan, {3840, 0, 4800 - 10 * i, 540}, 101 + i);
            }
        }
        auto w = AddWindow(*plan, {0, 0, 4800, 500});

        Builder b(plan.get());
        b.Build();
        for (int32_t id : {1000, 1001, 1002, 1003})
            EXPECT_EQ(PieceOn(b, id, w->id)->status, Builder::kOnBackground);
        // The first four pieces sit on backgrounds either way. The fifth uses an output scaler,
        // unless the channels are taken, in which case it finds none and the whole window is not
        // realized.
        EXPECT_EQ(PieceOn(b, 1100, w->id)->status, channelsTaken ? Builder::kNoChannel : Builder::kOnOutputScaler);
        EXPECT_EQ(b.IsWindowRealized(w->id), !channelsTaken);
    }
}

TEST(Layout16x16, ScalerTilesCoverLargePiecesAndFailPastTheBoardsBudget)
{
    ApplyFixture f;
    f.Standard();
    auto plan = MakePlan(1, 2);
    Builder b(plan.get());

    // Builds a standalone board with budget scalers and one source use, then runs AssignScalers on
    // a single piece. It returns whether tiling succeeded and, on success, the tiles made.
    auto tile = [&](const Rect& scaled, const Rect& source, int32_t budget) {
        Builder::_tagBoard board;
        board.scalerCount = budget;
        board.remaining = budget;
        auto use = std::make_shared<Builder::_tagSigSrc>();
        use->source = std::make_shared<Builder::SourceInfo>();
        use->board = &board;
        board.sources.push_back(use);
        Builder::_tagSigOutWin piece;
        piece.use = use;
        piece.scaled = scaled;
        piece.source = source;
        const bool ok = b.AssignScalers(board, piece);
        return std::make_pair(ok, ok ? use->scalers : std::vector<Builder::_tagScaler>{});
    };

    // A 1920-wide source scaled to 3840 takes two 1920-wide output tiles, each reading 960 source
    // columns.
    auto [ok2, two] = tile({0, 0, 3840, 1080}, {0, 0, 1920, 1080}, 4);
    ASSERT_TRUE(ok2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].output, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(two[1].output, (Rect{1920, 0, 3840, 1080}));
    EXPECT_EQ(two[0].source, (Rect{0, 0, 960, 1080}));
    EXPECT_EQ(two[1].source, (Rect{960, 0, 1920, 1080}));

    // 1921 x 1081 exceeds one 1920 x 1080 tile in both directions, so four tiles are needed. Tiles
    // 1 and 2 are the one-pixel strips at x 1920 and y 1080, and the tiles are numbered 0..3.
    auto [ok4, four] = tile({0, 0, 1921, 1081}, {0, 0, 1921, 1081}, 4);
    ASSERT_TRUE(ok4);
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[1].output, (Rect{1920, 0, 1921, 1080}));
    EXPECT_EQ(four[2].output, (Rect{0, 1080, 1920, 1081}));
    EXPECT_EQ(four[3].number, 3);
    EXPECT_EQ(four[1].source.right % 2, 0); // odd right edges are raised

    // Three scalers cannot cover the four tiles this picture needs, so assignment fails.
    EXPECT_FALSE(tile({0, 0, 1921, 1081}, {0, 0, 1921, 1081}, 3).first);
    // A damaged plan's huge picture fails at once instead of making tiles.
    EXPECT_FALSE(tile({0, 0, 2147483647, 2147483647}, {0, 0, 1920, 1080}, 16).first);
    // Nothing to scale to: fails rather than dividing by zero.
    EXPECT_FALSE(tile({0, 0, 0, 0}, {0, 0, 1920, 1080}, 4).first);
}

TEST(Layout16x16, ChannelsAndBackgroundsRunOutAsAllocationsSay)
{
    ApplyFixture f;
    f.Standard();
    auto plan = MakePlan(1, 2);
    Builder b(plan.get());
    Builder::SourceInfo cut;
    cut.type = 9;
    for (auto [id, key] :
         std::vector<std::pair<uint32_t, int32_t>>{{300, 300}, {305, 300}, {306, 301}, {324, 300}, {325, 301}}) {
        cut.id = id;
        // Sources of type 9 map to shared keys as listed (300, 305 and 324 to 300; 306 and 325 to
        // 301). Any other type keys by its own id.
        EXPECT_EQ(b.SourceKey(cut), key) << id;
    }
    Builder::SourceInfo plain;
    plain.id = 307;
    EXPECT_EQ(b.SourceKey(plain), 307);

    Builder::_tagBoard board;
    board.number = 10;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(b.AddBackground(board));
    EXPECT_FALSE(b.AddBackground(board));
    EXPECT_EQ(board.backgrounds.back()->number, 7);

    for (uint32_t id = 100; id < 104; ++id) {
        plain.id = id;
        // Sources 100..103 get channels 1000..1003 in order.
        EXPECT_EQ(b.AllocInputChannel(plain, board), int32_t(1000 + id - 100));
    }
    plain.id = 102;
    EXPECT_EQ(b.AllocInputChannel(plain, board), 1002); // already routed: reused
    plain.id = 104;
    // A fifth distinct source finds no input channel and gets -1, while the route count stays at
    // four. Output channels come from another pool, so 1004 is still given.
    EXPECT_EQ(b.AllocInputChannel(plain, board), -1);
    EXPECT_EQ(b.GetContext()->routes.size(), 4u);
    EXPECT_EQ(b.AllocOutputChannel(104, board), 1004);
}

TEST(Layout16x16, WindowsThatCannotBeShownAreSkippedOrGoByPiece)
{
    ApplyFixture f;
    f.Standard();
    // Source 101 has a 0 x 0 size, and source 300 sits on board 3, which the processor lacks.
    f.AddSource(101, 1, 0, 0);
    f.AddSource(300, 3); // its board is not in the processor
    auto plan = MakePlan(1, 2);
    auto missing = AddWindow(*plan, {0, 0, 100, 100}, 999);
    auto boardless = AddWindow(*plan, {0, 0, 100, 100}, 300);
    auto noSignal = AddWindow(*plan, {1920, 0, 3840, 1080}, 101);

    Builder b(plan.get());
    b.Build();
    // The window with an unknown source and the one whose board is absent are dropped before
    // building. The zero-size source's window is kept but shown nowhere.
    ASSERT_EQ(b.GetWindows().size(), 1u);
    EXPECT_EQ(b.GetWindows()[0]->window->id, noSignal->id);
    EXPECT_EQ(PieceOn(b, 1001, noSignal->id)->status, Builder::kInvisible);
    EXPECT_FALSE(b.IsWindowRealized(missing->id));
    EXPECT_FALSE(b.IsWindowRealized(boardless->id));
}

TEST(Layout16x16, EveryApplyIsLoggedUnderTheDaysLog)
{
    ApplyFixture f;
    f.Standard();
    auto plan = MakePlan(1, 2);
    AddWindow(*plan, {0, 0, 1920, 1080});
    ASSERT_TRUE(plan->Apply(0, nullptr));
    ASSERT_TRUE(plan->Apply(0, nullptr));
    std::string once = "-----------------------------------\r\n";
    for (const auto& l : kOneWindowLines)
        once += l;
    // Each Apply appends one entry to the builder's log: a separator line, then every line it
    // sent.
    EXPECT_EQ(ReadLog("Pro16x16Builder"), once + once);
}

// Every log opens its folders as its file, a builder's as the program's:
// a link, a link to nothing, a pipe, a folder or a second name in the
// place of the Log folder, the day's folder or the day's file takes no
// entry, is never waited on and is told once that day. A day past the
// limit ends with the limit line, within the limit when the log reached it.
TEST(Logs, NeverBlockNorFollowALinkNorPassTheDayLimit)
{
    const tavrix::test::HangGuard guard;
    tavrix::test::WriteText(qz::vok::path::GetSysPath() + "/TOLM.INI", "[LOG]\nLOGLEVEL=3\n");
    const std::string main = qz::vok::path::GetMainPath(), log = main + "/Log", away = main + "/elsewhere";
    const uint64_t limit = qz::vok::detail::log_day_limit;
    const std::string notice = qz::vok::detail::log_limit_notice(limit) + "\r\n";
    // Start and expected end sizes of the day's file for cases 8 to 10. "GP TEST\r\n" is 9 bytes:
    // with notice plus 9 bytes of room, one line fits and the file ends exactly at the limit. With
    // notice plus 8, the line is refused and only the notice lands, 8 short.
    const uint64_t full[][2] = {{limit + 4096, limit + 4096 + notice.size()}, // as the previous version left it
                                {limit - notice.size() - 9, limit},           // a line is the most it takes
                                {limit - notice.size() - 8, limit - 8}};
    for (int i = 0; i < 11; ++i) {
        g_daysAhead = i + 1; // a day of its own for each case
        qz::vok::set_time_source([] { return std::time(nullptr) + std::time_t(86400) * g_daysAhead; });
        const std::string day = log + "/" + qz::vok::xdatetime::get_curdatetime().get_date().tostr();
        const std::string file = tavrix::test::DatedLogPath("Pro16x16Builder");
        // Cases 0 and 1 create only the elsewhere folder, for the Log link to point at. Cases 2
        // and 3 create the Log folder, so the day's path can be replaced. The rest create the day
        // folder itself.
        fs::remove_all(log), fs::remove_all(away), fs::create_directories(i < 2 ? away : i < 4 ? log : day);
        // The notes file must come through every case unchanged, which shows no log wrote through
        // a link into elsewhere.
        tavrix::test::WriteText(away + "/notes", "notes");
        switch (i) {
        case 0: fs::create_directory_symlink(away, log); break;
        case 1: fs::create_directory_symlink(main + "/nowhere", log); break;
        case 2: fs::create_directory_symlink(away, day); break;
        // A pipe where the day's folder should be would block an open. HangGuard fails the test if
        // any log waits on it.
        case 3: ::mkfifo(day.c_str(), 0600); break;
        case 4: ::mkfifo(file.c_str(), 0600); break;
        case 5: fs::create_symlink(away + "/notes", file); break;
        case 6: fs::create_hard_link(away + "/notes", file); break;
        case 7: fs::create_directory(file); break;
        // Cases 8 to 10 start with a day's file already at the table's size.
        default: tavrix::test::WriteText(file, ""), fs::resize_file(file, full[i - 8][0]);
        }
        testing::internal::CaptureStderr();
        CQelLog program;
        SerialCapture serial;
        std::string error;
        // Each log is written twice, so the checks below can show a problem is reported only once.
        for (int send = 0; send < 2; ++send)
            program.event("entry"), serial.Keep("entry", 5, error), CBuilderLog("Pro16x16Builder").Write("GP TEST\r\n");
        const std::string said = testing::internal::GetCapturedStderr();
        // The day's file is named once on stderr in cases 0 to 7, where it cannot be used, and
        // never when it is merely full. The TAVRIX- text appears once when the Log or day folder
        // is wrong. SerialPort.txt appears only when Log itself is a link.
        EXPECT_EQ(tavrix::test::Occurrences(said, file), i < 8 ? 1u : 0u) << i << said;
        EXPECT_EQ(tavrix::test::Occurrences(said, "TAVRIX-"), i < 4 ? 1u : 0u) << i << said;
        EXPECT_EQ(tavrix::test::Occurrences(said, "SerialPort.txt"), i < 2 ? 1u : 0u) << i << said;
        EXPECT_EQ(tavrix::test::ReadFolderText(away), "notes") << i;
        EXPECT_FALSE(fs::exists(main + "/nowhere"));
        // Full files end at the size the table gives, with the limit notice last.
        EXPECT_TRUE(i < 8 || (fs::file_size(file) == full[i - 8][1] && tavrix::test::ReadText(file).ends_with(notice)));
    }
    // Puts back the real clock for later tests.
    qz::vok::set_time_source(nullptr);
}

TEST(Layout16x16, ProcessorWithoutBoardsGetsTheSeparatorOnly)
{
    ApplyFixture f;
    auto plan = MakePlan(1, 2);
    AddWindow(*plan, {0, 0, 1920, 1080});
    // The status poll is switched off first to show Apply turns it back on even when nothing is
    // pushed.
    f.processor->settings().SetStatusPoll(false);
    ASSERT_TRUE(plan->Apply(0, nullptr));
    EXPECT_TRUE(f.recorder.Pushes().empty());
    EXPECT_TRUE(f.processor->settings().IsStatusPollEnabled());
    // With no boards, Apply pushes nothing but still logs its separator.
    EXPECT_EQ(ReadLog("Pro16x16Builder"), "-----------------------------------\r\n");
}

TEST(Layout16x16, SendWithoutProcessorDoesNothing)
{
    // Without a context there is no processor: Send returns false and writes not even a separator.
    CQelContext::Destroy();
    ClearLogs();
    auto plan = MakePlan(1, 2);
    Builder b(plan.get());
    b.Build();
    EXPECT_FALSE(b.Send());
    EXPECT_EQ(ReadLog("Pro16x16Builder"), "");
}
