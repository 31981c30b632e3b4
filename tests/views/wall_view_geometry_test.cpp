/*
 * Checks the wall's geometry, command and editing helpers on plans built by WallFixture or
 * MakeTestPlan: direction codes and anchor points, snapping a window to a nearby cell edge,
 * maximising into cells, row and column boundaries, full screen ordering, and splitting a window
 * into one piece per output. Most tests give a CoreProbe a plan with SetPlan, make a window its
 * m_pActiveWnd or selection, and call a method through geometry(), editing() or commands(). The
 * results are read back from the window's rect, rectView, crop and flags. Snapping runs in two
 * steps: SnapToCell fills the editing state's snap code and rect, then SnapMovedWindow or
 * SnapResizedWindow applies them, so the first must come first.
 */
#include <climits>
#include <tuple>
#include <gtest/gtest.h>

#include "model/processor.h"
#include "platform/rect_math.h"
#include "tests/views/wall_fixture.h"

namespace {

using GridCell = WallViewCore::GridCell;

TEST(WallGeometry, DirectionsAndAnchorsCoverEveryCode)
{
    // From (5, 5), no move gives 0. Straight up, down, left and right give 1 to 4. The diagonals
    // up-left, down-left, down-right and up-right give 5 to 8.
    const struct {
        int x2, y2, dir;
    } moves[] = {{5, 5, 0}, {5, 1, 1}, {5, 9, 2}, {1, 5, 3}, {9, 5, 4}, {1, 1, 5}, {1, 9, 6}, {9, 9, 7}, {9, 1, 8}};
    for (const auto& m : moves)
        EXPECT_EQ(WallGeometry::MoveDirection(5, 5, m.x2, m.y2), m.dir) << m.x2 << "," << m.y2;

    auto window = std::make_shared<CQelWindow>();
    window->rect = Rect{-5, 10, 100, 41};
    // For the rect (-5, 10, 100, 41), codes 1 to 4 give the middles of the top, bottom, left and
    // right edges. Codes 5 to 8 give the corners in the same order as the directions, and codes 0
    // and 9 give (-1, -1). The middle x is (-5 + 100) / 2 = 47 and the middle y is (10 + 41) / 2 =
    // 25, both truncated.
    const Point anchors[] = {{-1, -1}, {47, 10}, {47, 41},  {-5, 25},  {100, 25},
                             {-5, 10}, {-5, 41}, {100, 41}, {100, 10}, {-1, -1}};
    for (int code = 0; code <= 9; ++code)
        EXPECT_EQ(WallGeometry::GetAnchorPoint(WallViewCore::Direction(code), window), anchors[code])
            << "code " << code;
    // A null window also gives (-1, -1).
    EXPECT_EQ(WallGeometry::GetAnchorPoint(WallViewCore::kDirRight, nullptr), (Point{-1, -1}));
}

TEST(WallGeometry, SnapsNearACellEdgeOnlyWhenMovingTowardsIt)
{
    WallFixture f;
    CoreProbe core;
    core.SetPlan(f.plan);
    auto window = AddTestWindow(*f.plan, 100, {500, 100, 940, 400});
    core.m_pActiveWnd = window;

    // The right-edge anchor is (940, 250), 20 wall pixels left of the sub-cell edge at 960. Moving
    // right therefore snaps with code 9 to the cell (0, 0, 960, 540).
    const Point anchor = WallGeometry::GetAnchorPoint(WallViewCore::kDirRight, window);
    core.editing().m_nSnapCode = core.geometry().SnapToCell(WallViewCore::kDirRight, anchor, core.editing().m_rcSnap);
    EXPECT_EQ(core.editing().m_nSnapCode, 9);
    EXPECT_EQ(core.editing().m_rcSnap, (Rect{0, 0, 960, 540}));
    // A move keeps the width of 440 and puts the right edge on 960, so the left edge goes to 520;
    // rectView follows.
    core.geometry().SnapMovedWindow();
    EXPECT_EQ(window->rect, (Rect{520, 100, 960, 400}));
    EXPECT_EQ(window->rectView, core.geometry().WallToViewRect(window->rect));
    // Reset so the resize starts from the same rect; the resize moves the right edge alone.
    window->rect = Rect{500, 100, 940, 400};
    core.geometry().SnapResizedWindow();
    EXPECT_EQ(window->rect, (Rect{500, 100, 960, 400}));

    // Codes seen here are 13 for a bottom-right corner, 10 for a top-left corner and 7 for a
    // bottom edge. Moving up at that bottom edge, or any point off the wall or in the middle of a
    // cell, gives 0.
    const struct {
        int dir;
        Point p;
        int code;
    } cases[] = {
        {3, anchor, 0},                             // moving away from the edge
        {4, {480, 270}, 0},                         // the middle of the sub-cell
        {4, {-1, 270}, 0},                          // left of the wall
        {7, {1900, 1070}, 13},                      // the bottom-right corner
        {5, {1925, 1085}, 10},                      // the next screen's top-left corner
        {2, {2500, 2150}, 7},                       // a bottom edge
        {1, {2500, 2150}, 0},  {4, {3840, 100}, 0}, // right of the wall
    };
    for (const auto& c : cases) {
        Rect cell;
        EXPECT_EQ(core.geometry().SnapToCell(WallViewCore::Direction(c.dir), c.p, cell), c.code)
            << c.p.x << "," << c.p.y;
        // The cell comes back empty exactly when nothing snapped.
        EXPECT_EQ(RectEmpty(cell), c.code == 0);
    }
}

TEST(WallGeometry, SnapsOnAllFourSidesAtTheBandsEdge)
{
    WallFixture f;
    CoreProbe core;
    core.SetPlan(f.plan);
    auto window = AddTestWindow(*f.plan, 100, {500, 100, 940, 400});
    core.m_pActiveWnd = window;
    // In the 30 px band of sub-cell (0, 0, 960, 540) and one pixel inside
    // it; then the window moved and resized onto the cell's edge.
    const struct {
        int dir, code;
        Point in, out;
        Rect moved, resized;
    } sides[] = {
        {3, 8, {29, 270}, {30, 270}, {0, 100, 440, 400}, {0, 100, 940, 400}},
        {4, 9, {930, 270}, {929, 270}, {520, 100, 960, 400}, {500, 100, 960, 400}},
        {1, 6, {480, 29}, {480, 30}, {500, 0, 940, 300}, {500, 0, 940, 400}},
        {2, 7, {480, 510}, {480, 509}, {500, 240, 940, 540}, {500, 100, 940, 540}},
    };
    // The band is 30 wall pixels: 29 from the left edge snaps and 30 does not, and 930 snaps
    // against the right edge at 960 while 929 does not. Top and bottom work the same way against 0
    // and 540.
    for (const auto& s : sides) {
        SCOPED_TRACE(s.code);
        Rect cell;
        EXPECT_EQ(core.geometry().SnapToCell(WallViewCore::Direction(s.dir), s.out, cell), 0);
        auto& editing = core.editing();
        // Left, right, top and bottom give codes 8, 9, 6 and 7.
        editing.m_nSnapCode = core.geometry().SnapToCell(WallViewCore::Direction(s.dir), s.in, editing.m_rcSnap);
        EXPECT_EQ(editing.m_nSnapCode, s.code);
        EXPECT_EQ(editing.m_rcSnap, (Rect{0, 0, 960, 540}));
        // Both appliers use the same snap state. A move keeps the 440 x 300 size and shifts the
        // window onto the edge. A resize moves only the snapped edge, for example the left edge to
        // 0 with the right edge left at 940.
        for (const bool move : {true, false}) {
            // Reset before each applier, since both change the window.
            window->rect = Rect{500, 100, 940, 400};
            move ? core.geometry().SnapMovedWindow() : core.geometry().SnapResizedWindow();
            EXPECT_EQ(window->rect, move ? s.moved : s.resized);
        }
    }
}

TEST(WallGeometry, UniformSnapBandFollowsTheWallAreaWidth)
{
    WallFixture f;
    CoreProbe core;
    // The provider gives style 0, and the plan is a single row of two 1920 x 1080 modules.
    core.geometry().SetReferenceLineStyleProvider([] { return 0; });
    core.SetPlan(MakeTestPlan(1, 2, kPlanSizedGrid));
    // The band depends on the width of the wall area: 19 for 1920, 5 for 400 and 30 for 4000. The
    // anchor exactly band pixels left of 1920 snaps, and one pixel further left does not.
    for (auto [width, band] : {std::pair{1920, 19}, {400, 5}, {4000, 30}}) {
        core.geometry().m_rcWallArea = Rect{0, 0, width, 100};
        Rect cell;
        EXPECT_EQ(core.geometry().SnapToUniformGrid(WallViewCore::kDirRight, {1920 - band, 540}, cell), 9) << width;
        EXPECT_EQ(cell, (Rect{0, 0, 1920, 1080}));
        EXPECT_EQ(core.geometry().SnapToCell(WallViewCore::kDirRight, {1920 - band - 1, 540}, cell), 0) << width;
    }
}

TEST(WallGeometry, PlansWithoutCellsSnapAndMaximiseNothing)
{
    WallFixture f;
    AddTestSource(*f.processor, 100, 1920, 1080);
    // Each lambda spoils one thing a cell needs: the split, the grid rows, the pixel size or, on a
    // sized grid, the modules.
    const auto undivided = [](CQelPlan& p) { p.SetCellSplit(0, -1); };
    const auto noRows = [](CQelPlan& p) { p.SetGrid(0, 2); };
    const auto noPixels = [](CQelPlan& p) { p.SetResolution({0, 0, 60}); };
    const auto noModules = [](CQelPlan& p) {
        p.SetType(kPlanSizedGrid);
        p.SetGrid(0, 0);
        p.SetRowHeights({1080, 1080});
        p.SetColumnWidths({1920});
    };
    // The unary plus turns each captureless lambda into a plain function pointer, so the four
    // share one type in the braced list.
    for (auto damage : {+undivided, +noRows, +noPixels, +noModules}) {
        auto plan = std::shared_ptr<CQelPlan>(MakeTestPlan(2, 2, kPlanUniform));
        // The cells are split two by two before the damage, so only the damage can take them away.
        plan->SetCellSplit(2, 2);
        damage(*plan);
        CoreProbe core;
        core.SetPlan(plan);
        core.geometry().m_rcWallArea = Rect{0, 0, 1000, 600};
        auto window = AddTestWindow(*plan, 100, {100, 100, 1900, 1060});
        core.m_pActiveWnd = window;
        Rect cell;
        const int code = core.geometry().SnapToCell(WallViewCore::kDirRight, {1900, 500}, cell);
        // Maximise and split run on a window over all four screens. Where no cells exist, they
        // leave the window as it was and add no pieces.
        core.geometry().MaximizeInCell();
        core.geometry().SplitWindow(window);
        // Only the undivided split leaves zero cell rows, and then each screen counts as one cell.
        // The snap, the cell and the maximised window all become the first screen.
        if (plan->GetCellRows() == 0) {
            // Undivided screens are whole cells.
            EXPECT_EQ(code, 9);
            EXPECT_EQ(cell, (Rect{0, 0, 1920, 1080}));
            EXPECT_EQ(window->rect, (Rect{0, 0, 1920, 1080}));
            continue;
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(cell, Rect{});
        EXPECT_EQ(window->rect, (Rect{100, 100, 1900, 1060}));
        EXPECT_EQ(plan->GetWindowCount(), 1);
    }
    // The row heights alone still bound the cells of a plan without modules.
    CoreProbe core;
    auto plan = std::shared_ptr<CQelPlan>(MakeTestPlan(1, 1, kPlanSizedGrid));
    noModules(*plan);
    core.SetPlan(plan);
    // Here the boundaries come from the row heights of 1080 and 1080 alone: 1080 and 2160.
    EXPECT_EQ(core.geometry().GetRowBoundaries(), (std::vector<int>{1080, 2160}));
    // An empty wall area snaps nothing.
    core.SetPlan(f.plan);
    // With an empty wall area, nothing snaps, even at a point that snaps on the fixture plan when
    // the area is set.
    core.geometry().m_rcWallArea = Rect{};
    Rect cell;
    EXPECT_EQ(core.geometry().SnapToCell(WallViewCore::kDirRight, {940, 250}, cell), 0);
}

TEST(WallGeometry, MaximiseFillsTheCellsAWindowOverlaps)
{
    WallFixture f;
    CoreProbe core;
    core.SetPlan(f.plan);
    const struct {
        Rect rect;
        Rect expected;
        bool fullscreen;
        int32_t status;
    } cases[] = {
        {{960, 540, 1000, 600}, {960, 540, 1920, 1080}, false, 0},
        {{960, 540, 1920, 1080}, {960, 540, 1920, 1080}, false, 0}, // touching counts for nothing
        {{1000, 10, 2000, 20}, {960, 0, 2880, 540}, false, 0},
        {{900, 500, 2940, 1660}, {900, 500, 2940, 1660}, true, 0},
        {{960, 540, 1000, 600}, {960, 540, 1000, 600}, false, 1}, // locked
    };
    // Each case adds a new window to the same plan. Maximise grows the window to the union of the
    // sub-cells it overlaps, not counting edges that only touch. For example, (1000, 10, 2000, 20)
    // overlaps the top-row cells from 960 to 1920 and from 1920 to 2880, so it becomes (960, 0,
    // 2880, 540).
    for (const auto& c : cases) {
        auto window = AddTestWindow(*f.plan, 100, c.rect);
        window->status = c.status;
        core.m_pActiveWnd = window;
        // The window spreading over several screens keeps its rect and turns full screen, while
        // the locked one (status 1) is left as it is.
        core.geometry().MaximizeInCell();
        EXPECT_EQ(window->rect, c.expected) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(window->fullscreen, c.fullscreen);
        // Full screen is then set directly, and it takes effect only on unlocked windows.
        core.geometry().SetWindowFullScreen(true, window);
        EXPECT_EQ(window->fullscreen, c.status == 0);
    }
}

TEST(WallGeometry, GridBoundariesJoinModulesAndSizes)
{
    WallFixture f;
    CoreProbe core;
    auto plan = std::shared_ptr<CQelPlan>(MakeTestPlan(2, 1, kPlanSizedGrid));
    // Rows of 1000 and 1160 over modules 1080 high: the boundaries join both sets, giving 0, 1000,
    // 1080 and 2160.
    plan->SetRowHeights({1000, 1160});
    int style = 0;
    core.geometry().SetReferenceLineStyleProvider([&] { return style; });
    core.SetPlan(plan);
    EXPECT_EQ(core.geometry().GetRowBoundaries(), (std::vector<int>{0, 1000, 1080, 2160}));
    EXPECT_EQ(core.geometry().GetColumnBoundaries(), (std::vector<int>{0, 1920}));
    auto window = AddTestWindow(*plan, 100, {10, 10, 20, 20});
    core.m_pActiveWnd = window;
    // Maximise uses the joined boundaries, so the small window fills down to 1000, not to the
    // module edge at 1080.
    core.geometry().MaximizeInCell();
    EXPECT_EQ(window->rect, (Rect{0, 0, 1920, 1000}));
    // The style is read at each use.
    style = 3;
    // Style 3 splits the 1920-wide column into three steps of 640.
    EXPECT_EQ(core.geometry().GetColumnBoundaries(), (std::vector<int>{0, 640, 1280, 1920}));

    CoreProbe unstyled;
    unstyled.SetPlan(MakeTestPlan(1, 2, kPlanSizedGrid));
    // With no provider set, each 1920 module is halved, giving five boundaries over two modules.
    EXPECT_EQ(unstyled.geometry().GetColumnBoundaries(), (std::vector<int>{0, 960, 1920, 2880, 3840}));
    // Lists shorter than the grid: what they hold.
    auto shortLists = std::shared_ptr<CQelPlan>(MakeTestPlan(1, 3, kPlanSizedGrid));
    shortLists->SetColumnWidths({1000});
    unstyled.SetPlan(shortLists);
    // Six steps of 1000 / 6 = 166, truncated, reach 996, and the last boundary is the listed width
    // of 1000.
    EXPECT_EQ(unstyled.geometry().GetColumnBoundaries(), (std::vector<int>{0, 166, 332, 498, 664, 830, 996, 1000}));
}

TEST(WallGeometry, FullScreenOnModelOneMovesTheOnlyFullScreenWindowToTheBottom)
{
    // On model 1, making the third window full screen clears the first window's flag and moves the
    // third to the front of the list. On model 3, both windows stay full screen and the order is
    // unchanged.
    for (int32_t model : {1, 3}) {
        WallFixture f;
        f.processor->SetKind(model);
        CoreProbe core;
        core.SetPlan(f.plan);
        auto first = AddTestWindow(*f.plan, 100, {0, 0, 960, 540});
        auto second = AddTestWindow(*f.plan, 100, {0, 0, 960, 540});
        auto third = AddTestWindow(*f.plan, 100, {0, 0, 960, 540});
        first->fullscreen = true;
        const int invalidations = core.invalidations;
        core.geometry().SetWindowFullScreen(true, third);
        EXPECT_TRUE(third->fullscreen);
        EXPECT_EQ(first->fullscreen, model != 1);
        const auto expected =
            model == 1 ? CQelPlan::WindowList{third, first, second} : CQelPlan::WindowList{first, second, third};
        EXPECT_EQ(f.plan->GetWindows(), expected) << "model " << model;
        // In either case the layers are renumbered 1 to 3 from the list order, the rect is
        // untouched, and the view is invalidated.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(f.plan->GetWindowAt(i)->layer, i + 1);
        EXPECT_EQ(third->rect, (Rect{0, 0, 960, 540}));
        EXPECT_GT(core.invalidations, invalidations);
    }
}

TEST(WallGeometry, SplitSharesTheCropAmongTheOutputs)
{
    WallFixture f;
    AddTestSource(*f.processor, 100, 1920, 1080);
    CoreProbe core;
    core.m_bAutoExecute = true;
    core.SetPlan(f.plan);
    // The window covers a quarter of each of the four 1920 x 1080 outputs around the wall's
    // centre, so each piece takes a quarter of the 1920 x 1080 source.
    auto window = AddTestWindow(*f.plan, 100, {960, 540, 2880, 1620});
    core.m_pActiveWnd = window;
    core.m_vecSelection = {window};
    f.plan->AddHistory(kActNewWindow);
    core.geometry().SplitWindow(window);

    const Rect crops[] = {{0, 0, 960, 540}, {960, 0, 1920, 540}, {0, 540, 960, 1080}, {960, 540, 1920, 1080}};
    ASSERT_EQ(f.plan->GetWindowCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const auto piece = f.plan->GetWindowAt(i);
        // The inner crop equals the crop, and each piece keeps the full source size and the source
        // id.
        EXPECT_EQ(piece->rcsigsrc, crops[i]) << i;
        EXPECT_EQ(piece->rcsigsrcinner, crops[i]) << i;
        EXPECT_EQ(piece->szsigsrcfull, (Size{1920, 1080}));
        EXPECT_EQ(piece->sigsrc, 100);
    }
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < f.plan->GetHistoryCount(); ++i)
        kinds.push_back(f.plan->GetHistoryAt(i)->GetKind());
    // After the kActNewWindow entry added above, the split records one entry of kind 5 and then
    // one of kind 3 per piece.
    EXPECT_EQ(kinds, (std::vector<int32_t>{kActNewWindow, 5, 3, 3, 3, 3}));
    // The first piece becomes active and selected in the plan, and the view's selection is
    // emptied. With auto execute on, one execution (0, 1) is recorded.
    EXPECT_EQ(core.m_pActiveWnd, f.plan->GetWindowAt(0));
    EXPECT_EQ(f.plan->GetSelectedWindow(), f.plan->GetWindowAt(0));
    EXPECT_TRUE(core.m_vecSelection.empty());
    EXPECT_EQ(core.executed, (std::vector<std::pair<int, int>>{{0, 1}}));

    // Windows over one output, or without their source, stay whole.
    for (auto [source, rect] : {std::pair{100, Rect{0, 0, 1920, 1080}}, {300, Rect{960, 540, 2880, 1620}}}) {
        auto whole = AddTestWindow(*f.plan, source, rect);
        core.geometry().SplitWindow(whole);
        EXPECT_EQ(f.plan->GetWindows().back(), whole);
        EXPECT_EQ(f.plan->GetWindowCount(), 5);
        f.plan->RemoveWindow(whole);
    }
}

TEST(WallGeometry, SplitLowersOddCropEdgesButEndsOnTheCropsEdge)
{
    WallFixture f;
    auto wall = f.processor->GetWall();
    // The wall is set to one row of two outputs, 101 and 102.
    wall.cells = {{{0, 0}, 101}, {{0, 1}, 102}};
    f.processor->SetWall(wall);
    AddTestSource(*f.processor, 100, 1360, 768);
    auto plan = std::shared_ptr<CQelPlan>(MakeTestPlan(1, 2, kPlanUniform));
    CoreProbe core;
    core.SetPlan(plan);
    // The window spans 960 to 2880 in wall pixels, half on each output. The 1360-wide source is
    // cut at 678 rather than at its middle, 680, and the second piece ends on the crop's edge at
    // 1360.
    core.geometry().SplitWindow(AddTestWindow(*plan, 100, {960, 0, 2880, 1080}));
    ASSERT_EQ(plan->GetWindowCount(), 2);
    EXPECT_EQ(plan->GetWindowAt(0)->rcsigsrc, (Rect{0, 0, 678, 768}));
    EXPECT_EQ(plan->GetWindowAt(1)->rcsigsrc, (Rect{678, 0, 1360, 768}));
    EXPECT_EQ(plan->GetWindowAt(1)->rect, (Rect{1920, 0, 2880, 1080}));

    // An odd crop and edges near the int limits stay in range.
    auto far = AddTestWindow(*plan, 100, {INT_MIN, 0, INT_MAX, 1080});
    far->rcsigsrc = Rect{1, 0, INT_MAX, 767};
    core.geometry().SplitWindow(far);
    ASSERT_EQ(plan->GetWindowCount(), 4);
    EXPECT_EQ(plan->GetWindowAt(2)->rcsigsrc.left, 1);
    EXPECT_EQ(plan->GetWindowAt(3)->rcsigsrc, (Rect{960, 0, INT_MAX, 767}));
}

TEST(WallGeometry, GridCellAtFindsTheCellUnderAPoint)
{
    const Rect rect{0, 0, 100, 50};
    // A 100 x 50 rect in 2 x 4 cells has steps of 25 across and 25 down, so (99, 49) is in cell
    // (1, 3).
    EXPECT_EQ(WallGeometry::GridCellAt(2, 4, rect, {99, 49}), (GridCell{1, 3}));
    EXPECT_EQ(WallGeometry::GridCellAt(2, 4, rect, {0, 0}), (GridCell{0, 0}));
    // In 3 x 3 cells the steps are 33 and 16, so 99 and 49 would each give index 3; the point
    // falls in the last cell instead.
    EXPECT_EQ(WallGeometry::GridCellAt(3, 3, rect, {99, 49}), (GridCell{2, 2})); // last row reaches the edge
    // A point at x 100, on the right edge, is outside. Zero or negative counts give the empty
    // cell.
    EXPECT_EQ(WallGeometry::GridCellAt(2, 4, rect, {100, 10}), GridCell{});
    EXPECT_EQ(WallGeometry::GridCellAt(0, 4, rect, {10, 10}), GridCell{});
    EXPECT_EQ(WallGeometry::GridCellAt(2, -1, rect, {10, 10}), GridCell{});
    // 200 rows over 50 pixels make a step of 0, and the point still lands in the last row, 199.
    EXPECT_EQ(WallGeometry::GridCellAt(200, 1, rect, {10, 49}), (GridCell{199, 0})); // steps of 0
}

} // namespace

TEST(WallCommands, SnapPutsTheSecondWindowFlushBesideTheFirstOnEachSide)
{
    WallFixture f;
    CoreProbe core;
    core.SetPlan(f.plan);
    // Both windows start empty; each case sets their rects.
    const auto first = AddTestWindow(*f.plan, 100, {});
    const auto second = AddTestWindow(*f.plan, 100, {});
    // Beside a first window of even edges and of odd ones, from which the
    // second's even left and width round down.
    using B = WallViewCore::Beside;
    // Beside the odd rect, Left gives (800, 601, 1000, 751). The first window's left edge of 1001
    // becomes 1000 for the second window's right edge, while the vertical edge keeps 601; Above
    // likewise ends its bottom at 601.
    const Rect even{1000, 600, 1400, 900}, odd{1001, 601, 1401, 901};
    const std::tuple<B, Rect, Rect> sides[] = {
        {B::Left, even, {800, 600, 1000, 750}},   {B::Right, even, {1400, 600, 1600, 750}},
        {B::Above, even, {1000, 450, 1200, 600}}, {B::Below, even, {1000, 900, 1200, 1050}},
        {B::Left, odd, {800, 601, 1000, 751}},    {B::Right, odd, {1400, 601, 1600, 751}},
        {B::Above, odd, {1000, 451, 1200, 601}},  {B::Below, odd, {1000, 901, 1200, 1051}}};
    for (const auto& [side, beside, snapped] : sides) {
        first->rect = beside;
        second->rect = Rect{100, 100, 300, 250};
        // The second selected window is the one that moves, against the first.
        core.m_vecSelection = {first, second};
        core.commands().SnapSelectionToEdge(side);
        EXPECT_EQ(second->rect, snapped) << int(side);
        // rectView is refreshed together with the rect.
        EXPECT_EQ(second->rectView, core.geometry().WallToViewRect(snapped));
    }
}

TEST(WallEditing, EachResizeHandleMovesItsOwnEdgesOnly)
{
    WallFixture f;
    CoreProbe core;
    core.SetPlan(f.plan);
    // Turned off so resizing does not fit the window to modules.
    core.m_bFitModule = false;
    const auto window = core.m_pActiveWnd = AddTestWindow(*f.plan, 100, {});
    // Each handle dragged 10 canvas pixels right and down: 40 wall pixels.
    const std::pair<WallViewCore::DragMode, Rect> handles[] = {
        {WallViewCore::kDragTop, {960, 580, 1920, 1080}},
        {WallViewCore::kDragBottom, {960, 540, 1920, 1120}},
        {WallViewCore::kDragLeft, {1000, 540, 1920, 1080}},
        {WallViewCore::kDragRight, {960, 540, 1960, 1080}},
        {WallViewCore::kDragTopLeft, {1000, 580, 1920, 1080}},
        {WallViewCore::kDragBottomLeft, {1000, 540, 1920, 1120}},
        {WallViewCore::kDragTopRight, {960, 580, 1960, 1080}},
        {WallViewCore::kDragBottomRight, {960, 540, 1960, 1120}}};
    for (const auto& [mode, resized] : handles) {
        // Both rects are reset together, so each handle starts from the same window in wall and
        // view terms.
        window->rectView = core.geometry().WallToViewRect(window->rect = Rect{960, 540, 1920, 1080});
        core.editing().m_nDragMode = mode;
        // This is the drag's last point; the resize applies the difference to the new point, (10,
        // 10).
        core.editing().m_ptDragLast = Point{500, 300};
        core.editing().ResizeActiveWindow(Point{510, 310});
        EXPECT_EQ(window->rect, resized) << mode;
    }
}
