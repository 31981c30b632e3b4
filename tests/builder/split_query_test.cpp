/*
 * Runs CPro8PartSender::CheckPlacementBySplit on a two-cell wall and checks, for each 1920 x 1080
 * cell, its record's row, column, rect and the ordered list of rects marked invalid. SetUp builds
 * fixture S, selects its processor and only then makes the 1 x 2 plan; each test stacks windows of
 * source 100 on it, in the order they are added. Because the guard is declared before the plan,
 * the plan is destroyed first and the context is dropped after it. The last test drags windows
 * over a model-10 wall and checks that overlays kept from the start answer as a fresh overlay call
 * does.
 */
#include <gtest/gtest.h>

#include "tests/builder/sender_test_support.h"

#include <tuple>

#include "builder/eight_part_paths.h"
#include "builder/pro8part_sender.h"
#include "builder/resource_allocer.h"
#include "model/processor.h"
#include "plan/plan.h"
#include "plan/plan_builders.h"
#include "platform/rect_math.h"
#include "tests/builder/model10_wall.h"

using namespace _8PART_NS;

namespace {

using Invalid = std::vector<Rect>;
using Results = std::vector<std::shared_ptr<tagMonitorInvalidSegmentWindow>>;

Results Query(CQelPlan& plan)
{
    // A nonzero return fails the test, but the records gathered so far are still returned so the
    // caller's checks can run.
    CPro8PartSender sender(&plan, 0);
    Results out;
    EXPECT_EQ(sender.CheckPlacementBySplit(out), 0);
    return out;
}

Invalid Rects(const tagMonitorInvalidSegmentWindow& record)
{
    Invalid rects;
    for (const auto& i : record.invalid) {
        // Every invalid entry is expected to carry value 0, so only the rects are kept and whole
        // lists can be compared at once.
        EXPECT_EQ(i.value, 0);
        rects.push_back(i.rect);
    }
    return rects;
}

class SplitQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto processor = std::make_shared<CQelProcessor>();
        BuildFixtureS(*processor);
        SelectTestProcessor(processor);
        plan = MakeTestPlan(1, 2);
    }

    SenderContextGuard guard;
    std::unique_ptr<CQelPlan> plan;
};

} // namespace

TEST_F(SplitQuery, BandHoldsFourCoveredCells)
{
    // Five 100-wide bars at x = 0, 200, 400, 600 and 800 cut cell (0,0) at each edge; the fourth
    // covered segment ends at 700, so the gap 700..800, the fifth bar 800..900 and the rest
    // 900..1920 are expected as invalid.
    for (int32_t x = 0; x < 1000; x += 200)
        AddTestWindow(*plan, 100, {x, 0, x + 100, 1080});
    // An OSD window in a gap neither cuts nor covers.
    AddTestWindow(*plan, kLogoSigSrc, {120, 0, 180, 1080});

    const auto out = Query(*plan);
    // The second cell, 1920..3840, has no windows, and its record is expected to hold no invalid
    // rects.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(std::tie(out[0]->row, out[0]->col), std::make_tuple(0, 0));
    EXPECT_EQ(out[0]->rect, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(Rects(*out[0]), (Invalid{{700, 0, 800, 1080}, {800, 0, 900, 1080}, {900, 0, 1920, 1080}}));
    EXPECT_EQ(std::tie(out[1]->row, out[1]->col), std::make_tuple(0, 1));
    EXPECT_EQ(out[1]->rect, (Rect{1920, 0, 3840, 1080}));
    EXPECT_TRUE(out[1]->invalid.empty());
}

TEST_F(SplitQuery, HiddenEdgesCutNothing)
{
    // The bottom window's left edge at 650 lies under the window at
    // 600..700; only its part from 700 on makes the fifth covered cell.
    AddTestWindow(*plan, 100, {650, 0, 1920, 1080});
    // Added after the wide window, these four bars lie above it, so they cover 0..700 and hide its
    // edge at 650.
    for (int32_t x = 0; x < 800; x += 200)
        AddTestWindow(*plan, 100, {x, 0, x + 100, 1080});
    const auto out = Query(*plan);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Rects(*out[0]), (Invalid{{700, 0, 1920, 1080}}));
}

TEST_F(SplitQuery, BandsPastTheNinthAreInvalid)
{
    // Ten full-width strips, 100 high from y = 0, cut cell (0,0) into bands; the first nine are
    // kept, and both the tenth strip (900..1000) and the uncovered rest (1000..1080) are expected
    // as invalid.
    for (int32_t y = 0; y < 1000; y += 100)
        AddTestWindow(*plan, 100, {0, y, 1920, y + 100});
    const auto out = Query(*plan);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(Rects(*out[0]), (Invalid{{0, 900, 1920, 1000}, {0, 1000, 1920, 1080}}));
    EXPECT_TRUE(out[1]->invalid.empty());
}

namespace {

using Failures = std::vector<std::shared_ptr<tagFPGAWindowFailRect>>;

// Flattens records into tuples so that lists from two sources can be compared with EXPECT_EQ and
// printed on a mismatch.
std::vector<std::tuple<Rect, int32_t>> Values(const Failures& failures)
{
    std::vector<std::tuple<Rect, int32_t>> values;
    for (const auto& f : failures)
        values.emplace_back(f->rect, f->code);
    return values;
}

std::vector<std::tuple<int32_t, int32_t, Rect, Invalid>> Values(const Results& bands)
{
    std::vector<std::tuple<int32_t, int32_t, Rect, Invalid>> values;
    for (const auto& b : bands)
        values.emplace_back(b->row, b->col, b->rect, Rects(*b));
    return values;
}

} // namespace

// Kept for a drag, the overlays give after each move what a fresh query
// gives: the outputs the window left and those it reached both change, a
// window raised changes who hides whom, and placement runs again whole.
TEST(KeptOverlays, FollowADragAsAFreshQueryDoes)
{
    SenderContextGuard guard;
    auto processor = std::make_shared<CQelProcessor>();
    BuildModel10(*processor);
    SelectTestProcessor(processor);
    auto plan = MakeTestPlan(kModel10Side, kModel10Side);
    AddModel10Windows(*plan);
    // The overlays are built once, before any move; later answers must come from Query alone.
    const auto kept = KeepEightPartOverlays(*plan);

    struct Move {
        int32_t window;
        int32_t dx;
        int32_t dy;
        bool raise;
    };
    const Move moves[] = {
        {71, 1, 0, false},      {71, -1, 0, false},      {71, 1920, 0, false},      {71, 0, 1080, false},
        {0, 2000, 1500, false}, {0, 0, 0, true},         {40, -6000, 0, false},     {40, 6000, 0, false},
        {12, 960, 540, false},  {12, -960, -540, false}, {71, -1921, -1081, false},
    };
    Failures failures;
    Results bands;
    int changes = 0;
    for (const Move& move : moves) {
        const auto window = plan->GetWindowAt(move.window);
        // The rect is changed in place through the returned window; nothing here tells the kept
        // overlays, and the same failures and bands vectors are passed to Query on every move.
        window->rect = OffsetRect(window->rect, move.dx, move.dy);
        if (move.raise)
            plan->MoveWindowLayer(window, kLayerTop);
        // On the first move this is empty, so that move never counts as a change.
        const auto before = Values(bands);
        kept->Query(failures, bands);
        SCOPED_TRACE(move.window);
        EXPECT_EQ(Values(failures), Values(EightPartOverlay(*plan)));
        EXPECT_EQ(Values(bands), Values(EightPartOverlay2(*plan)));
        // Counts each move after the first whose band list differs from the one given for the move
        // before.
        changes += !before.empty() && Values(bands) != before;
    }
    // The shortage itself moved, not only the placement's marks.
    EXPECT_GE(changes, 3);
}
