/*
 * Checks the model 6 builder, which splits one plan into a part plan per input board, builds each
 * with its own part builder, and on Send queues each part's input and output lines followed by one
 * SUSD line per board. PartFixture sets up the boards, a source and two 1920 x 1080 outputs. Each
 * test then fills a plan with MakePlan and AddWindow and must call Build before Send or before
 * reading PartPlans, PartBuilders or IsWindowRealized. Tests compare the recorder's lines,
 * clearing the recorder between steps. OutputWindowPass is also driven directly with hand-made
 * area records, without a Build.
 */
#include <gtest/gtest.h>

#include "apply_test_support.h"
#include "builder/pro16part_builder.h"
#include "core/event_queue.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"

namespace {

// The three lines every Send ends with while the fixture's input boards 1 and 2 and its one output
// board are all the processor has; Join appends them to the lines a test expects.
const std::vector<std::string> kSusd = Crlf({"I_F SUSD 1", "I_F SUSD 2", "O_F SUSD 0"});

// Takes a by value, so the caller's vector is left unchanged and the joined copy is returned.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Model 6: input boards 1 and 2 without scalers, output board 10 with four,
// outputs 1000 and 1001 of 1920 x 1080 side by side, source 200 on board 2.
struct PartFixture : ApplyFixture {
    PartFixture() : ApplyFixture(6)
    {
        AddBoard(1, 1, 0);
        AddBoard(2, 1, 0);
        AddBoard(10, 21, 4);
        AddSource(200, 2);
        AddSizedOutput(1000);
        AddSizedOutput(1001);
        SetWall({{{0, 0}, 1000}, {{0, 1}, 1001}});
    }
    // AddOutput alone leaves the output without a size, and a 0 x 0 output clips every area away
    // (see OutputPassSkipsAreasItCannotShow). This helper therefore gives each fixture output a
    // real resolution.
    void AddSizedOutput(uint32_t id, int32_t width = 1920, int32_t height = 1080)
    {
        AddOutput(id);
        processor->GetSigOut(id)->SetResolution({width, height, 60});
    }
};

// Counts non-overlapping matches, because each search resumes just past the previous match. For
// example, "aa" occurs once in "aaa".
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

TEST(SixteenPart, SplitsThePlanByInputBoard)
{
    PartFixture f;
    // Boards 3 and 4 bring the input boards to four, so four part plans and four part builders are
    // expected even though only board 2 carries a source.
    f.AddBoard(3, 1, 0);
    f.AddBoard(4, 1, 0);
    auto plan = MakePlan(1, 2);
    plan->SetName("wall");
    auto covered = AddWindow(*plan, {0, 0, 100, 100}, 200);
    auto a = AddWindow(*plan, {0, 0, 1920, 1080}, 200);
    auto b = AddWindow(*plan, {1920, 0, 3840, 1080}, 200);
    // Source 777 was never added, so this window has nothing to show and must not reach any part.
    auto missing = AddWindow(*plan, {100, 100, 200, 200}, 777);

    // Drains events left by the fixture and the plan, so the TryPop check after Build can only see
    // events Build itself raised.
    EventPtr event;
    while (CEvtQueue::get_instance().TryPop(event)) {
    }
    CPro16PartBuilder builder(plan.get());
    builder.Build();
    // Part plans stay inside the builder: no event announces them.
    EXPECT_FALSE(CEvtQueue::get_instance().TryPop(event));
    ASSERT_EQ(builder.PartPlans().size(), 4u);
    ASSERT_EQ(builder.PartBuilders().size(), 4u);
    for (const auto& [number, part] : builder.PartPlans()) {
        // Each part copies the parent plan's id, name and type rather than getting its own.
        EXPECT_EQ(part->GetId(), 10000);
        EXPECT_EQ(part->GetName(), "wall");
        EXPECT_EQ(part->GetType(), kPlanUniform);
        // Only board 2's part gets windows, and only a and b. The covered window lies wholly
        // inside a, which is added after it, and the missing one has no source.
        EXPECT_EQ(part->GetWindowCount(), number == 2 ? 2 : 0) << number;
    }
    const auto& part = *builder.PartPlans().at(2);
    EXPECT_EQ(part.GetWindowAt(0)->id, a->id);
    // Layers are renumbered from 1 in plan order within the part.
    EXPECT_EQ(part.GetWindowAt(0)->layer, 1);
    EXPECT_EQ(part.GetWindowAt(1)->id, b->id);
    EXPECT_EQ(part.GetWindowAt(1)->layer, 2);
    // A window exactly the size of its 1920 x 1080 source needs no scaler, so it goes by piece and
    // does not count as realized.
    EXPECT_FALSE(builder.IsWindowRealized(a->id)); // as large as its source: by piece
    EXPECT_FALSE(builder.IsWindowRealized(covered->id));
    EXPECT_FALSE(builder.IsWindowRealized(missing->id));

    ASSERT_TRUE(builder.Send());
    // Board 2's part writes one input layout per window, on ports 0 and 1. It then writes one
    // output layout per output port. The SUSD lines come last and name all four input boards,
    // including the three whose parts were empty.
    EXPECT_EQ(f.recorder.Lines(), Crlf({
                                      "I_F SWL 2 0 1920 1200",
                                      "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080",
                                      "I_F AWE",
                                      "I_F SWL 2 1 1920 1200",
                                      "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080",
                                      "I_F AWE",
                                      "O_F SWL 0 0 1920 1080",
                                      "O_F AW 2 1 0 0 1920 1080 0 0 1920 1080",
                                      "O_F AWE",
                                      "O_F SWL 0 1 1920 1080",
                                      "O_F AW 6 1 0 0 1920 1080 0 0 1920 1080",
                                      "O_F AWE",
                                      "I_F SUSD 1",
                                      "I_F SUSD 2",
                                      "I_F SUSD 3",
                                      "I_F SUSD 4",
                                      "O_F SUSD 0",
                                  }));
    // Send leaves the status poll enabled.
    EXPECT_TRUE(f.processor->settings().IsStatusPollEnabled());
    // Four part builders, four separators; the parent logs no separator.
    const std::string log = ReadLog("Pro16PartBuilder");
    // Each of the four part builders writes one separator to the shared log, and the parent adds
    // none. The SUSD line shows the closing lines are logged too.
    EXPECT_EQ(Count(log, "-----------------------------------\r\n"), 4u);
    EXPECT_NE(log.find("O_F SUSD 0\r\n"), std::string::npos);
}

TEST(SixteenPart, UnscaledWindowsGoByPieceCutToTheirSource)
{
    PartFixture f;
    f.AddSource(201, 2, 640, 480, 1, {8, 4});
    auto plan = MakePlan(1, 2);
    // Wider than its source but not to be scaled: piece by piece, its right
    // half showing nothing.
    auto wide = AddWindow(*plan, {0, 0, 3840, 1080}, 200);
    // Without scaling, the window cannot be stretched over both outputs. Only output 1000, where
    // the source lands at its own size, gets an area, and port 1 gets a clear line instead.
    wide->scaled = false;
    CPro16PartBuilder builder(plan.get());
    builder.Build();
    EXPECT_FALSE(builder.IsWindowRealized(wide->id));
    ASSERT_TRUE(builder.Send());
    EXPECT_EQ(f.recorder.Lines(), Join(Crlf({
                                           "I_F SWL 2 0 1920 1200",
                                           "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080",
                                           "I_F AWE",
                                           "O_F SWL 0 0 1920 1080",
                                           "O_F AW 2 1 0 0 1920 1080 0 0 1920 1080",
                                           "O_F AWE",
                                           "OUTPUT_FPGA CLEAR_OUTPUT_WIN 0 1",
                                       }),
                                       kSusd));

    // A small source in a large unscaled window: the area is cut to the
    // source's size, the source read at its start point.
    f.recorder.Clear();
    // The old window is removed and a fresh builder is built for the changed plan.
    plan->RemoveWindow(wide);
    auto small = AddWindow(*plan, {0, 0, 1920, 1080}, 201);
    small->scaled = false;
    CPro16PartBuilder second(plan.get());
    second.Build();
    ASSERT_TRUE(second.Send());
    EXPECT_EQ(f.recorder.Lines(), Join(Crlf({
                                           "I_F SWL 2 0 1920 1200",
                                           "I_F AW 1 1 8 4 648 484 0 0 640 480",
                                           "I_F AWE",
                                           "O_F SWL 0 0 1920 1080",
                                           "O_F AW 2 1 0 0 640 480 0 0 640 480",
                                           "O_F AWE",
                                           "OUTPUT_FPGA CLEAR_OUTPUT_WIN 0 1",
                                       }),
                                       kSusd));
}

TEST(SixteenPart, ScalerTilesMergeIntoOneAreaPerPort)
{
    PartFixture f;
    // One 3840 x 1080 output, the only cell of the wall set below, so a 3000-wide scaled window
    // fits on a single output.
    f.processor->GetSigOut(1000)->SetResolution({3840, 1080, 60});
    auto plan = MakePlan(1, 1, kPlanUniform, 3840, 1080);
    // Replaces the fixture's two-cell wall, so output 1001 is no longer part of the layout.
    f.SetWall({{{0, 0}, 1000}});
    auto w = AddWindow(*plan, {0, 0, 3000, 1080}, 200);
    CPro16PartBuilder builder(plan.get());
    builder.Build();
    EXPECT_TRUE(builder.IsWindowRealized(w->id));
    ASSERT_TRUE(builder.Send());
    EXPECT_EQ(f.recorder.Lines(), Join(Crlf({
                                           "I_F SCALER_SETUP 2 0 0 1920 1080 0 1227 0 1079 1920 1080",
                                           "I_F SCALER_SETUP 2 1 0 1920 1080 1228 1919 0 1079 1080 1080",
                                           "I_F SWL 2 0 1920 1200",
                                           "I_F AW 4 1 0 0 1920 1080 0 0 1920 1080",
                                           "I_F AW 5 2 0 0 1080 1080 1920 0 3000 1080",
                                           "I_F AWE",
                                           "O_F SWL 0 0 3840 1080",
                                           "O_F AW 2 1 0 0 3000 1080 0 0 3000 1080",
                                           "O_F AWE",
                                           "OUTPUT_FPGA CLEAR_OUTPUT_WIN 0 1",
                                       }),
                                       kSusd));
    const auto& part = *builder.PartBuilders().at(2);
    // The two input tiles are collected as one output area per port, spanning the whole 3000
    // width.
    ASSERT_EQ(part.Collected().size(), 1u);
    EXPECT_EQ(part.Collected()[0].right, 3000);
}

TEST(SixteenPart, CollectedKeepsOnePortRecordOfTheServedBoard)
{
    PartFixture f;
    // A 960 x 540 source: each window below is exactly its size, so all three go unscaled as
    // pieces.
    f.AddSource(201, 2, 960, 540);
    auto plan = MakePlan(1, 2);
    auto a = AddWindow(*plan, {0, 0, 960, 540}, 201);
    auto b = AddWindow(*plan, {960, 0, 1920, 540}, 201);
    auto c = AddWindow(*plan, {1920, 0, 2880, 540}, 201);
    CPro16PartBuilder builder(plan.get());
    builder.Build();
    ASSERT_TRUE(builder.Send());
    const auto& collected = builder.PartBuilders().at(2)->Collected();
    // a and b both fall on port 0 and merge into one record under a's id, covering 0..1920. c
    // starts at 1920, which is port 1's cell, and keeps its own record. b is named only to show it
    // leaves no record.
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].window, a->id);
    EXPECT_EQ(collected[0].port, 0);
    EXPECT_EQ((Rect{collected[0].left, collected[0].top, collected[0].right, collected[0].bottom}),
              (Rect{0, 0, 1920, 540}));
    EXPECT_EQ(collected[1].window, c->id);
    EXPECT_EQ(collected[1].port, 1);
    (void)b;
}

// With two output boards the first is the one laid out; the second's areas
// must not land on its ports.
TEST(SixteenPart, SecondOutputBoardGetsOnlyItsSusdLine)
{
    PartFixture f;
    // A second output board with two more outputs turns the wall into 2 x 2. The window at 0, 1080
    // lands on output 1100, which belongs to board 11.
    f.AddBoard(11, 21, 4);
    f.AddSizedOutput(1100);
    f.AddSizedOutput(1101);
    f.SetWall({{{0, 0}, 1000}, {{0, 1}, 1001}, {{1, 0}, 1100}, {{1, 1}, 1101}});
    auto plan = MakePlan(2, 2);
    AddWindow(*plan, {0, 0, 1920, 1080}, 200);
    AddWindow(*plan, {0, 1080, 960, 1620}, 200);
    CPro16PartBuilder builder(plan.get());
    builder.Build();
    ASSERT_TRUE(builder.Send());
    EXPECT_EQ(f.recorder.Lines(), Crlf({
                                      "I_F SWL 2 0 1920 1200",
                                      "I_F AW 0 1 0 0 1920 1080 0 0 1920 1080",
                                      "I_F AWE",
                                      "I_F SCALER_SETUP 2 0 0 1920 1080 0 1919 0 1079 960 540",
                                      "I_F SWL 2 0 1920 1200",
                                      "I_F AW 4 1 0 0 960 540 0 0 960 540",
                                      "I_F AWE",
                                      "O_F SWL 0 0 1920 1080",
                                      "O_F AW 2 1 0 0 1920 1080 0 0 1920 1080",
                                      "O_F AWE",
                                      "OUTPUT_FPGA CLEAR_OUTPUT_WIN 0 1",
                                      "I_F SUSD 1",
                                      "I_F SUSD 2",
                                      "O_F SUSD 0",
                                      "O_F SUSD 1",
                                  }));
}

TEST(SixteenPart, OutputPassSkipsAreasItCannotShow)
{
    PartFixture f;
    auto plan = MakePlan(1, 2);
    // The areas below are hand-made records for output port 0 and then port 1, passed straight to
    // OutputWindowPass without Build.
    auto w = AddWindow(*plan, {0, 0, 100, 100}, 200);
    CPro16PartBuilder builder(plan.get());
    // Outside the output, then inside: the index counts written areas only.
    builder.OutputWindowPass(0, {{w->id, 2, 0, 1920, 0, 2000, 100},
                                 {w->id, 2, 0, 1900, 10, 2000, 20},
                                 {w->id, 2, 1, 0, 0, 10, 10},
                                 {w->id + 1, 2, 0, 0, 0, 10, 10}});
    EXPECT_EQ(f.recorder.Lines(),
              Crlf({"O_F SWL 0 0 1920 1080", "O_F AW 2 1 1900 10 1920 20 1900 10 1920 20", "O_F AWE"}));

    // A 0 x 0 output clips everything away; without the output, or without
    // an output board, the port gets no line at all.
    f.recorder.Clear();
    // Output 1001 is re-added without a size: its 0 x 0 area clips everything, yet the port still
    // gets the clear line. After the second removal the port has no output and gets no line.
    f.processor->records().RemoveSigOut(1001);
    f.AddOutput(1001); // no reply sized it yet
    builder.OutputWindowPass(1, {{w->id, 2, 1, 0, 0, 10, 10}});
    f.processor->records().RemoveSigOut(1001);
    builder.OutputWindowPass(1, {{w->id, 2, 1, 0, 0, 10, 10}});
    EXPECT_EQ(f.recorder.Lines(), Crlf({"OUTPUT_FPGA CLEAR_OUTPUT_WIN 0 1"}));

    f.recorder.Clear();
    // With output board 10 removed, Send writes only the input boards' SUSD lines, and no output
    // line at all.
    f.processor->records().RemoveBoard(10);
    CPro16PartBuilder noOutputBoard(plan.get());
    noOutputBoard.Build();
    ASSERT_TRUE(noOutputBoard.Send());
    EXPECT_EQ(f.recorder.Lines(), Crlf({"I_F SUSD 1", "I_F SUSD 2"}));
}

TEST(SixteenPart, ApplyCheckAndPresetStore)
{
    PartFixture f;
    auto plan = MakePlan(1, 2);
    // An empty plan's Apply queues the SDMI line, a clear line for each of the two output ports,
    // and the closing SUSD lines.
    ASSERT_TRUE(plan->Apply(0, nullptr));
    EXPECT_EQ(f.recorder.Lines(),
              Join(Crlf({"GP SDMI 0", "OUTPUT_FPGA CLEAR_OUTPUT_WIN 0 0", "OUTPUT_FPGA CLEAR_OUTPUT_WIN 0 1"}), kSusd));

    auto scaled = AddWindow(*plan, {0, 0, 3840, 1080}, 200);
    auto pieces = AddWindow(*plan, {0, 0, 960, 540}, 200);
    pieces->scaled = false;
    // PlaceWindows only checks resources. The scaled window fits, while the unscaled one, smaller
    // than the 3840-wide plan cell... goes by piece and is marked not placed. The line count stays
    // at the six from Apply.
    plan->PlaceWindows();
    EXPECT_TRUE(scaled->resourceOk);
    EXPECT_FALSE(pieces->resourceOk);
    EXPECT_EQ(f.recorder.Lines().size(), 6u); // the check queues nothing

    plan->RemoveWindow(pieces);
    f.recorder.Clear();
    // Storing preset 3 wraps the layout in SDMI lines: the first line and the last one. Window
    // scaling over two outputs reads half the source for each, 0..959 first.
    ASSERT_TRUE(plan->SaveToProcessor(3, nullptr));
    const auto lines = f.recorder.Lines();
    ASSERT_EQ(lines.size(), 19u);
    EXPECT_EQ(lines.front(), "GP SDMI 2\r\n");
    EXPECT_EQ(lines[1], "I_F SCALER_SETUP 2 0 0 1920 1080 0 959 0 1079 1920 1080\r\n");
    EXPECT_EQ(lines[17], "O_F SUSD 0\r\n");
    EXPECT_EQ(lines.back(), "GP SDMI 0\r\n");

    // A switch plan has no path on this model.
    auto switchPlan = MakePlan(1, 2, kPlanSwitch);
    switchPlan->SetSwitch(1000, 200);
    // No builder path exists for a switch plan on this model, so Apply fails.
    EXPECT_FALSE(switchPlan->Apply(0, nullptr));

    // With the processor's queue full, both Apply and SaveToProcessor fail, and the status poll is
    // still left enabled.
    FillQueue(*f.processor);
    EXPECT_FALSE(plan->Apply(0, nullptr));
    EXPECT_FALSE(plan->SaveToProcessor(3, nullptr));
    EXPECT_TRUE(f.processor->settings().IsStatusPollEnabled());
}
