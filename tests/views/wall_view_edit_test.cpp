// Editing the wall view with the mouse and keys, driven through its
// viewport as the operator would.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <limits>

#include "context/context.h"
#include "model/processor.h"
#include "model/sig_src.h"
#include "platform/rect_math.h"
#include "tests/views/wall_view_test.h"
#include "views/multi_screen_view.h"

namespace {

// Builds a mouse event at a viewport position and delivers it at once, so its effects are visible
// when the call returns. buttons is the set held after the event. The changing button is the left
// one for presses, releases and double-clicks, and none for moves.
void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &event);
}

void Press(CMultiScreenView& view, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Mouse(view.viewport(), QEvent::MouseButtonPress, pos, Qt::LeftButton, mods);
}

// Moves report the left button held, as during a drag.
void MoveTo(CMultiScreenView& view, QPoint pos)
{
    Mouse(view.viewport(), QEvent::MouseMove, pos, Qt::LeftButton);
}

// No button is held once it is released.
void Release(CMultiScreenView& view, QPoint pos)
{
    Mouse(view.viewport(), QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

// One move only, so the view sees the whole offset as a single step.
void Drag(CMultiScreenView& view, QPoint from, QPoint to)
{
    Press(view, from);
    MoveTo(view, to);
    Release(view, to);
}

void Click(CMultiScreenView& view, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Press(view, pos, mods);
    Release(view, pos);
}

// Press, release, double-click, release: the order Qt delivers, with the second press arriving as
// the double-click event.
void DoubleClick(CMultiScreenView& view, QPoint pos)
{
    Click(view, pos);
    Mouse(view.viewport(), QEvent::MouseButtonDblClick, pos, Qt::LeftButton);
    Release(view, pos);
}

// Key events go to the view itself, not its viewport; autoRepeat marks the events of a held key.
void Key(CMultiScreenView& view, QEvent::Type type, int key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         bool autoRepeat = false)
{
    QKeyEvent event(type, key, mods, QString(), autoRepeat);
    QCoreApplication::sendEvent(&view, &event);
}

void Tap(CMultiScreenView& view, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Key(view, QEvent::KeyPress, key, mods);
    Key(view, QEvent::KeyRelease, key, mods);
}

// Empty when nothing was prompted, so a test can compare it without checking the count first.
QString LastPrompt(tavrix::test::ScriptedModal& modal)
{
    return modal.prompts().empty() ? QString() : modal.prompts().back().text;
}

using EditView = WallViewTest<CMultiScreenView>;

TEST_F(EditView, BandCreatesAWindowOfTheSelectedSource)
{
    Show(f.plan);
    // The wall covers 960 x 540 view pixels from (20, 30); at this size each view pixel is 4 wall
    // units.
    ASSERT_EQ(view.geometry().m_rcWallView, (Rect{20, 30, 980, 570}));
    Drag(view, {100, 100}, {300, 250});
    ASSERT_EQ(f.plan->GetWindowCount(), 1);
    const auto window = f.plan->GetWindowAt(0);
    EXPECT_EQ(window->name, "Win_1");
    EXPECT_EQ(window->sigsrc, 101);
    // Across, (100 - 20) x 4 = 320 and (300 - 20) x 4 = 1120; down, (100 - 30) x 4 = 280 and (250
    // - 30) x 4 = 880.
    EXPECT_EQ(window->rect, (Rect{320, 280, 1120, 880}));
    EXPECT_EQ(view.m_pActiveWnd, window);
    EXPECT_EQ(Kinds(*f.plan), (std::vector<int>{kActNewPlan, kActNewWindow}));

    // Drawn up or left, or not larger than 10 x 10: nothing.
    Drag(view, {2, 2}, {16, 24}); // outside the wall
    Drag(view, {700, 450}, {500, 300});
    Drag(view, {500, 300}, {400, 450});
    Drag(view, {500, 300}, {510, 400});
    Drag(view, {500, 300}, {600, 310});
    EXPECT_EQ(f.plan->GetWindowCount(), 1);

    // A peer of the same mutual group is refused without a word.
    f.processor->GetSigSrc(101)->SetMutualGroupId(5);
    f.processor->GetSigSrc(102)->SetMutualGroupId(5);
    // 102 shares group 5 with 101, which already has a window, so the new band is dropped.
    CQelContext::SetSelSigSrc(1, 102);
    Drag(view, {500, 300}, {700, 450});
    EXPECT_EQ(f.plan->GetWindowCount(), 1);
    EXPECT_TRUE(modal().prompts().empty());

    // No source selected: the operator is told, nothing is made or recorded.
    CQelContext::SetSelSigSrc(1, -1);
    modal().expectInform();
    Drag(view, {500, 300}, {700, 450});
    EXPECT_EQ(LastPrompt(modal()), QStringLiteral("请选择信号源"));
    EXPECT_EQ(f.plan->GetWindowCount(), 1);
    // Still the two entries from the first band: a refused band records nothing.
    EXPECT_EQ(f.plan->GetHistoryCount(), 2);
}

TEST_F(EditView, HitTestFindsHandlesButtonsAndBodies)
{
    const auto window = AddTestWindow(*f.plan, 101, {320, 280, 1520, 1080});
    Show(f.plan);
    view.editing().SetActiveWnd(window);
    // (320 / 4 + 20, 280 / 4 + 30) = (100, 100) and (1520 / 4 + 20, 1080 / 4 + 30) = (400, 300).
    ASSERT_EQ(window->rectView, (Rect{100, 100, 400, 300}));
    struct Case {
        Point pt;
        int code;
    };
    // Handles reach a pixel outside the view rectangle, so (99, 150) and (401, 301) still hit and
    // (402, 200) does not. The title strip runs along the top, with the close button near its
    // right end.
    for (const Case& c : {Case{{99, 150}, kHitLeft}, Case{{100, 100}, kHitTopLeft}, Case{{250, 99}, kHitTop},
                          Case{{401, 301}, kHitBottomRight}, Case{{402, 200}, kHitNone}, Case{{250, 110}, kHitTitle},
                          Case{{250, 200}, kHitBody}, Case{{390, 110}, kHitClose}}) {
        int index = -2;
        EXPECT_EQ(view.editing().HitTest(c.pt, index), c.code) << c.pt.x << "," << c.pt.y;
    }
    // Locked: no handles, and a press on its title draws a band.
    window->status = 1;
    int index = -1;
    EXPECT_EQ(view.editing().HitTest({99, 150}, index), kHitNone);
    EXPECT_EQ(view.editing().HitTest({100, 100}, index), kHitTitle);
    // index gets the window's position in the plan, 0 for the only window.
    EXPECT_EQ(index, 0);
    Press(view, {200, 105});
    // Drag mode 1 is the band a press on a locked title starts.
    EXPECT_EQ(view.editing().m_nDragMode, 1);
    Release(view, {200, 105});
}

TEST_F(EditView, TitleMovesAndHandlesResize)
{
    const auto window = AddTestWindow(*f.plan, 101, {0, 0, 960, 540});
    Show(f.plan);
    ASSERT_EQ(window->rectView, (Rect{20, 30, 260, 165}));
    // A title drag of (40, 60) view pixels moves the wall rectangle by (160, 240).
    Drag(view, {100, 35}, {140, 95});
    EXPECT_EQ(window->rect, (Rect{160, 240, 1120, 780}));
    EXPECT_EQ(Kinds(*f.plan), (std::vector<int>{kActNewPlan, kActMoveWindow}));

    Click(view, {150, 95}); // a press without moving records nothing
    EXPECT_EQ(f.plan->GetHistoryCount(), 2);

    // The moved window spans {60, 90, 300, 225} in the view; one pixel left of its left edge is
    // the left handle, drag mode 5.
    Press(view, {59, 150});
    EXPECT_EQ(view.editing().m_nDragMode, 5);
    MoveTo(view, {295, 150});
    Release(view, {295, 150});
    // The left edge stops at 290, 10 view pixels short of the right edge, not at 295; (290 - 20) x
    // 4 = 1080 in wall units.
    EXPECT_EQ(window->rectView, (Rect{290, 90, 300, 225}));
    EXPECT_EQ(window->rect, (Rect{1080, 240, 1120, 780}));
    EXPECT_EQ(Kinds(*f.plan), (std::vector<int>{kActNewPlan, kActMoveWindow, kActResizeWindow}));
}

TEST_F(EditView, SelectedWindowsMoveTogetherInsideTheWall)
{
    const auto a = AddTestWindow(*f.plan, 101, {0, 540, 960, 1080});
    const auto b = AddTestWindow(*f.plan, 101, {960, 540, 1920, 1080});
    const auto c = AddTestWindow(*f.plan, 102, {1920, 540, 2880, 1080});
    // Locked, so it is selected with the others but never moves.
    c->status = 1;
    Show(f.plan);
    for (QPoint title : {QPoint{100, 170}, QPoint{340, 170}, QPoint{580, 170}})
        Click(view, title, Qt::ControlModifier);
    ASSERT_EQ(view.m_vecSelection.size(), 3u);

    Drag(view, {100, 170}, {140, 190});
    // (40, 20) view pixels move each unlocked window by (160, 80).
    EXPECT_EQ(a->rect, (Rect{160, 620, 1120, 1160}));
    EXPECT_EQ(b->rect, (Rect{1120, 620, 2080, 1160}));
    EXPECT_EQ(c->rect, (Rect{1920, 540, 2880, 1080}));
    EXPECT_EQ(f.plan->GetNewestHistory()->GetKind(), kActMoveWindow);

    // Their box would leave the wall: none moves.
    Drag(view, {100, 190}, {20, 190});
    EXPECT_EQ(a->rect, (Rect{160, 620, 1120, 1160}));
    EXPECT_EQ(b->rect, (Rect{1120, 620, 2080, 1160}));

    // Alone, a window stops at the edge with its size kept.
    Click(view, {900, 500});
    ASSERT_TRUE(view.m_vecSelection.empty());
    // 590 view pixels is 2360 wall units, which would take b's right to 4440; it stops at the
    // wall's right edge, 3840.
    Drag(view, {400, 190}, {990, 190});
    EXPECT_EQ(b->rect.right, 3840);
    EXPECT_EQ(RectWidth(b->rect), 960);
}

TEST_F(EditView, LogoPlacementAndCloseButtons)
{
    Show(f.plan);
    view.m_nMode = WallViewCore::kModePlacingLogo;
    // Logo placement puts a 256 x 128 window at the click and leaves the mode, adding no history
    // entry.
    Click(view, {100, 100});
    ASSERT_EQ(f.plan->GetWindowCount(), 1);
    const auto logo = f.plan->GetWindowAt(0);
    EXPECT_EQ(logo->sigsrc, kLogoSigSrc);
    EXPECT_EQ(logo->rect, (Rect{320, 280, 576, 408}));
    EXPECT_EQ(view.m_nMode, 0);
    EXPECT_EQ(f.plan->GetHistoryCount(), 1);

    // The logo spans {100, 100, 164, 132} in the view; closing it adds no history entry and leaves
    // no active window.
    Click(view, {150, 110}); // its close button
    EXPECT_EQ(f.plan->GetWindowCount(), 0);
    EXPECT_EQ(f.plan->GetHistoryCount(), 1);
    EXPECT_EQ(view.m_pActiveWnd, nullptr);

    // Closing the active window makes the first one active.
    const auto first = AddTestWindow(*f.plan, 101, {0, 0, 960, 540});
    const auto second = AddTestWindow(*f.plan, 102, {1920, 0, 2880, 540});
    // Windows added after Show need their view rectangles laid out before clicks can hit them.
    view.geometry().LayoutWindowRects();
    view.editing().SetActiveWnd(second);
    // second spans {500, 30, 740, 165} in the view.
    Click(view, {726, 40}); // its close button
    EXPECT_EQ(f.plan->GetWindows(), (CQelPlan::WindowList{first}));
    EXPECT_EQ(view.m_pActiveWnd, first);
    EXPECT_EQ(f.plan->GetNewestHistory()->GetKind(), kActDeleteWindow);
}

TEST_F(EditView, ClosedWindowsLeaveTheSelectionAndNewSourcesKeepNames)
{
    const auto first = AddTestWindow(*f.plan, 101, {0, 0, 960, 540});
    const auto second = AddTestWindow(*f.plan, 101, {1920, 0, 2880, 540});
    Show(f.plan);
    Click(view, {100, 40}, Qt::ControlModifier);
    Click(view, {580, 40}, Qt::ControlModifier);
    ASSERT_EQ(view.m_vecSelection.size(), 2u);
    Click(view, {726, 40}); // the second's close button
    // Closing a selected window takes it out of the selection.
    EXPECT_EQ(view.m_vecSelection, (std::vector<WallViewCore::WindowPtr>{first}));

    first->name = "Lobby";
    // second is no longer in the plan and is not put back; only first takes source 102, and it
    // keeps its own name.
    view.editing().SetWindowsSource({first, second}, 102);
    EXPECT_EQ(f.plan->GetWindows(), (CQelPlan::WindowList{first}));
    EXPECT_EQ(first->sigsrc, 102);
    EXPECT_EQ(first->name, "Lobby");
    EXPECT_EQ(f.plan->GetNewestHistory()->GetKind(), kActChangeSource);
}

TEST_F(EditView, DoubleClicksFillTheWallOrSwapAWatchCell)
{
    const auto lower = AddTestWindow(*f.plan, 101, {0, 0, 960, 540});
    const auto upper = AddTestWindow(*f.plan, 102, {1920, 0, 2880, 540});
    Show(f.plan);
    // A double-click on a window's body makes it full screen and raises it. It ends last in the
    // list, and the history records the full screen, then the layer change.
    DoubleClick(view, {100, 100});
    EXPECT_TRUE(lower->fullscreen);
    EXPECT_EQ(f.plan->GetWindows(), (CQelPlan::WindowList{upper, lower}));
    EXPECT_EQ(Kinds(*f.plan), (std::vector<int>{kActNewPlan, kActFullScreen, kActLayerOrder}));

    // A watch cell holding 102 swaps with the active window's 101 and the
    // plan is sent whatever auto-execute says; nothing is recorded.
    const auto watched = WallFixture::WatchPlan({101});
    watched->GetWatchWindows()[0]->cells = {102};
    const auto window = AddTestWindow(*watched, 101, {0, 0, 960, 540});
    Show(watched);
    view.editing().SetActiveWnd(window);
    modal().expectInform();
    DoubleClick(view, {200, 530});
    EXPECT_EQ(window->sigsrc, 102);
    EXPECT_EQ(watched->GetWatchWindows()[0]->cells, (std::vector<int32_t>{101}));
    // The one inform is the send failing with no processor connected.
    ASSERT_EQ(modal().prompts().size(), 1u);
    EXPECT_EQ(LastPrompt(modal()), QStringLiteral("处理器未连接，请连接处理器！"));
    EXPECT_EQ(watched->GetHistoryCount(), 1);
}

TEST_F(EditView, DropsLandWhereTheSourceWasReleased)
{
    Show(f.plan);
    const auto drop = [&](QPoint client) { view.DropSignalSource(view.viewport()->mapToGlobal(client)); };
    drop({10, 10}); // outside the wall
    CQelContext::SetSelSigSrc(1, -1);
    drop({700, 300}); // no source
    AddTestSource(*f.processor, 105, 0, 0);
    CQelContext::SetSelSigSrc(1, 105);
    drop({700, 300}); // a source of no size
    EXPECT_EQ(f.plan->GetWindowCount(), 0);

    CQelContext::SetSelSigSrc(1, 101);
    drop({700, 300});
    ASSERT_EQ(f.plan->GetWindowCount(), 1);
    const auto window = f.plan->GetWindowAt(0);
    // The window takes the source's 1920 x 1080 at the drop: (700 - 20) x 4 = 2720 and (300 - 30)
    // x 4 = 1080, so its bottom is 2160.
    EXPECT_EQ(window->rect, (Rect{2720, 1080, 4640, 2160}));
    EXPECT_EQ(window->rectView, (Rect{700, 300, 1180, 570}));
    EXPECT_EQ(f.plan->GetNewestHistory()->GetKind(), kActNewWindow);

    // On a zoomed, scrolled canvas the drop lands under the pointer.
    view.SetCanvasScale(2);
    view.horizontalScrollBar()->setValue(200);
    view.verticalScrollBar()->setValue(100);
    // At scale 2 with scrolls of 200 and 100, device (300, 200) is canvas (500, 300).
    ASSERT_EQ(view.geometry().DeviceToCanvasPoint({300, 200}), (Point{500, 300}));
    drop({300, 200});
    ASSERT_EQ(f.plan->GetWindowCount(), 2);
    const Point at = view.geometry().ViewToWallPoint({500, 300});
    // The left edge is rounded down to an even value; the top is kept as it is.
    EXPECT_EQ(f.plan->GetWindowAt(1)->rect.left, at.x & ~1);
    EXPECT_EQ(f.plan->GetWindowAt(1)->rect.top, at.y);
}

TEST_F(EditView, TipsNameTheTitleButtons)
{
    const auto window = AddTestWindow(*f.plan, 101, {0, 0, 960, 540});
    Show(f.plan);
    const auto tipAt = [&](QPoint pos) {
        tavrix::test::hoverAt(*view.viewport(), pos);
        return view.m_tip.StoredText();
    };
    // The window spans {20, 30, 260, 165}. At y 40 its title bar holds close at 250, maximise at
    // 232 and maximise in cell at 218.
    EXPECT_EQ(tipAt({250, 40}), QStringLiteral("关闭"));
    EXPECT_EQ(tipAt({218, 40}), QStringLiteral("单元格内最大化"));
    EXPECT_EQ(tipAt({232, 40}), QStringLiteral("最大化"));
    // Over the body the tip text is four spaces.
    EXPECT_EQ(tipAt({100, 100}), QStringLiteral("    "));
    window->fullscreen = true;
    const Rect max = view.geometry().GetMaxButtonRect(window);
    // On a full-screen window the maximise button offers restore.
    EXPECT_EQ(tipAt({max.left + 1, max.top + 1}), QStringLiteral("还原"));
}

TEST_F(EditView, ArrowKeysMoveAndResizeTheActiveWindow)
{
    const auto window = AddTestWindow(*f.plan, 101, {160, 240, 1120, 780});
    Show(f.plan);
    view.editing().SetActiveWnd(window);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        Rect expected;
        int kind;
    };
    // Up steps 1 and Left steps 2. With Shift the same keys pull in the bottom or the right edge
    // by the same step, and each tap adds one history entry.
    for (const Case& c : {Case{Qt::Key_Up, Qt::NoModifier, {160, 239, 1120, 779}, kActMoveWindow},
                          Case{Qt::Key_Left, Qt::NoModifier, {158, 240, 1118, 780}, kActMoveWindow},
                          Case{Qt::Key_Up, Qt::ShiftModifier, {160, 240, 1120, 779}, kActResizeWindow},
                          Case{Qt::Key_Left, Qt::ShiftModifier, {160, 240, 1118, 780}, kActResizeWindow}}) {
        window->rect = {160, 240, 1120, 780};
        const int before = f.plan->GetHistoryCount();
        Tap(view, c.key, c.mods);
        EXPECT_EQ(window->rect, c.expected) << c.key;
        EXPECT_EQ(f.plan->GetHistoryCount(), before + 1);
        EXPECT_EQ(f.plan->GetNewestHistory()->GetKind(), c.kind);
    }

    // Held through two repeats: 3 pixels, one entry, also when the last
    // repeat is refused at the wall's top.
    for (int top : {240, 2}) {
        window->rect = {160, top, 1120, top + 540};
        const int before = f.plan->GetHistoryCount();
        Key(view, QEvent::KeyPress, Qt::Key_Up);
        for (int i = 0; i < 2; ++i) {
            Key(view, QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, true);
            Key(view, QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, true);
        }
        Key(view, QEvent::KeyRelease, Qt::Key_Up);
        EXPECT_EQ(window->rect.top, std::max(top - 3, 0));
        EXPECT_EQ(f.plan->GetHistoryCount(), before + 1);
        EXPECT_EQ(f.plan->GetNewestHistory()->GetKind(), kActMoveWindow);
    }

    // Edges from a damaged file: steps saturate instead of overflowing.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The width exceeds the int32 range, and the test only asks that the steps leave left no
    // greater than right.
    window->rect = {kMin, 0, kMax, 540};
    Tap(view, Qt::Key_Right, Qt::ShiftModifier);
    Tap(view, Qt::Key_Down);
    EXPECT_LE(window->rect.left, window->rect.right);
}

TEST_F(EditView, RightKeyIsBoundedByTheSizedGridsWidth)
{
    // Two columns of 1920 and 2920: wider than two cells of 1920.
    std::shared_ptr<CQelPlan> plan = MakeTestPlan(1, 2, kPlanSizedGrid);
    plan->SetColumnWidths({1920, 2920});
    const auto window = AddTestWindow(*plan, 101, {2880, 0, 3840, 540});
    Show(plan);
    view.editing().SetActiveWnd(window);
    Tap(view, Qt::Key_Right);
    // The window moves past 3840, where two 1920 cells would end, because the bound is the sized
    // width.
    EXPECT_EQ(window->rect, (Rect{2882, 0, 3842, 540}));
    window->rect = {3880, 0, 4840, 540};
    Tap(view, Qt::Key_Right);
    // The right edge is already at 4840, so the step is refused.
    EXPECT_EQ(window->rect, (Rect{3880, 0, 4840, 540}));
}

TEST_F(EditView, NothingHappensWithoutAPlan)
{
    // With no plan set, presses, moves, keys and drops all do nothing.
    Press(view, {100, 100});
    MoveTo(view, {300, 300});
    Release(view, {300, 300});
    Tap(view, Qt::Key_Up);
    view.DropSignalSource(view.viewport()->mapToGlobal(QPoint{700, 300}));
    EXPECT_EQ(view.editing().m_nDragMode, 0);
    EXPECT_TRUE(modal().prompts().empty());
}

} // namespace
