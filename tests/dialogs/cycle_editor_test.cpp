// The cycle-plan editor as the pane opens it: new and edited cycle plans,
// plans added by double click and by dragging, the context menu, seconds
// typed in place, rows reordered, and the name checks of saving.
#include <QTest>

#include "dialogs/cycle_plan_actions.h"
#include "dialogs/cycle_plan_edit.h"
#include "dialogs/set_cycle_plan_dlg.h"
#include "tests/dialogs/cycle_plan_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/ui/screenshot.h"
#include "tests/uikit/sheet_ui_support.h"
#include "uikit/ui_edit_sheet_ctrl.h"

using namespace cycletest;
using namespace dialogtest;
using tavrix::test::ReadText;
namespace fs = std::filesystem;

namespace {

using Cells = std::vector<std::pair<std::string, int32_t>>;
using TextRows = std::vector<std::pair<QString, QString>>;

// Fixture for the cycle-plan editor: each test starts from a destroyed context and a fresh plan
// folder holding plans A, B, C and D, and keeps the cycle-plan manager so the test can check what
// the editor left behind once its dialog has closed.
class CycleEditor : public tavrix::test::UiTest {
protected:
    void SetUp() override
    {
        CQelContext::Destroy();
        // The folder is made fresh and the four plans are saved before the manager is taken, so
        // each test's plan list shows A to D in that order, as rows 1 to 4.
        FreshPlanFolder();
        for (const char* name : {"A", "B", "C", "D"})
            SavePlan(name);
        cycles = CQelContext::GetCyclePlanMan();
    }
    void TearDown() override
    {
        // The base teardown runs first, and the held manager is released before the context is
        // destroyed, so the fixture keeps no reference across the reset.
        tavrix::test::UiTest::TearDown();
        cycles.reset();
        CQelContext::Destroy();
    }

    // Runs `work` on the editor the next action opens, shown and active.
    void Script(std::function<void(CSetCyclePlanDlg&)> work)
    {
        // The handler is registered before the action that opens the editor is called, which is
        // why each Script call comes before NewCyclePlan or EditCyclePlanAt; every check inside
        // `work` runs while that call is still open.
        AnswerAs<CSetCyclePlanDlg>([work](CSetCyclePlanDlg& editor) {
            editor.activateWindow();
            // The editor is activated and awaited so that the simulated keys and clicks that
            // follow reach it.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&editor));
            work(editor);
        });
    }

    static void Save(CSetCyclePlanDlg& editor) { QTest::mouseClick(editor.SaveButton(), Qt::LeftButton); }
    static void RightClickRow(CSetCyclePlanDlg& editor, int row)
    {
        // Column 1 holds the plan's name and column 2 its seconds, so the click lands on the name
        // cell of the given row.
        QTest::mouseClick(editor.CycleList(), Qt::RightButton, {}, CellCentre(*editor.CycleList(), row, 1));
    }
    // Types into the seconds cell of the row and commits by Enter.
    static void TypeSeconds(CSetCyclePlanDlg& editor, int row, const QString& text)
    {
        CUiEditSheetCtrl& list = *editor.CycleList();
        // A double click on the seconds cell opens the inline editor, and the check below fails
        // the test if it did not open.
        DoubleClickAt(list, CellCentre(list, row, 2));
        EXPECT_TRUE(list.IsEditing());
        Type(list.Editor(), text);
        QTest::keyClick(list.Editor(), Qt::Key_Return);
        tavrix::test::pumpUntil([&] { return !list.IsEditing(); });
        // The predicate never holds, so this only pumps events for the fixed span, giving the
        // commit time to reach the cell before the caller reads it.
        tavrix::test::pumpUntil([] { return false; }, 30); // the queued commit
    }

    // Taken in SetUp from the context; tests call Find and GetPlans on it after the dialog has
    // closed.
    std::shared_ptr<CQelCyclePlanMan> cycles;
};

} // namespace

TEST_F(CycleEditor, NewCyclePlanTakesPlansByDoubleClickAndDrag)
{
    // Two cycle plans already carry the default names _1 and _2, so the editor proposes _3.
    ListCycle("新建轮巡方案_1", {{"A", 5}});
    ListCycle("新建轮巡方案_2", {});
    Script([&](CSetCyclePlanDlg& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("创建新轮巡方案"));
        EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("新建轮巡方案_3"));
        CUiSheetCtrl& plans = *editor.PlanList();
        EXPECT_EQ(Rows(plans), (TextRows{{"1", "A"}, {"2", "B"}, {"3", "C"}, {"4", "D"}}));

        // Double-clicking plan row 1 (B) appends it to the cycle list with 5 seconds, as the
        // seconds checked below show.
        DoubleClickAt(plans, CellCentre(plans, 1, 1));
        // A press on plan row 3 starts a drag of D: the editor takes the mouse grab and shows the
        // copy cursor until the release.
        QTest::mousePress(&plans, Qt::LeftButton, {}, CellCentre(plans, 3, 0));
        EXPECT_EQ(editor.DragName(), "D");
        EXPECT_EQ(QWidget::mouseGrabber(), &editor);
        EXPECT_EQ(editor.cursor().shape(), Qt::DragCopyCursor);
        // Released over the cycle list, the drag appends D after B and ends, clearing the name and
        // the grab.
        QTest::mouseRelease(editor.CycleList(), Qt::LeftButton, {}, QPoint(150, 200));
        EXPECT_EQ(editor.DragName(), "");
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        EXPECT_EQ(Rows(*editor.CycleList()), (TextRows{{"1", "B"}, {"2", "D"}}));
        EXPECT_EQ(Rows(*editor.CycleList(), 2), (TextRows{{"1", "5"}, {"2", "5"}}));

        // Released anywhere else: nothing added, the arrow back.
        for (QWidget* elsewhere : {static_cast<QWidget*>(&plans), static_cast<QWidget*>(editor.NameEdit())}) {
            // Each pass starts a drag of A and releases it over a widget other than the cycle
            // list; the drag must end without adding a row.
            QTest::mousePress(&plans, Qt::LeftButton, {}, CellCentre(plans, 0, 1));
            EXPECT_EQ(editor.DragName(), "A");
            QTest::mouseRelease(elsewhere, Qt::LeftButton, {}, QPoint(5, 5));
            EXPECT_EQ(editor.DragName(), "");
            EXPECT_EQ(editor.cursor().shape(), Qt::ArrowCursor);
            EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        }
        // A press off the rows starts nothing.
        QTest::mousePress(&plans, Qt::LeftButton, {}, QPoint(60, 240));
        QTest::mouseRelease(editor.CycleList(), Qt::LeftButton, {}, QPoint(150, 200));
        EXPECT_EQ(editor.CycleList()->GetRowCount(), 2);

        // Headings on dark grey, list headers in their light colour, black
        // frames one pixel about the lists.
        const QImage shot = tavrix::test::screenshot(editor);
        EXPECT_EQ(tavrix::test::pixelAt(shot, 228, 50), ui::rgb(80, 80, 80));
        EXPECT_EQ(tavrix::test::pixelAt(shot, 540, 64), ui::rgb(80, 80, 80));
        // The rectangle is 46 x 18 = 828 pixels; fewer than 808 of them may be heading grey, so at
        // least 21 pixels of text must be drawn there.
        EXPECT_LT(tavrix::test::countColour(shot, Rect{14, 48, 60, 66}, ui::rgb(80, 80, 80)), 46 * 18 - 20);
        EXPECT_EQ(tavrix::test::pixelAt(shot, 150, 72), ui::rgb(236, 233, 216));
        EXPECT_EQ(tavrix::test::pixelAt(shot, 380, 72), ui::rgb(236, 233, 216));
        EXPECT_EQ(tavrix::test::pixelAt(shot, 12, 200), ui::rgb(0, 0, 0));
        EXPECT_EQ(tavrix::test::pixelAt(shot, 544, 200), ui::rgb(0, 0, 0));
        EXPECT_EQ(tavrix::test::pixelAt(shot, 300, 329), ui::rgb(0, 0, 0));
        Save(editor);
    });
    // Saving makes NewCyclePlan return true and stores the plan under the proposed name, with B
    // and D at 5 seconds each.
    EXPECT_TRUE(NewCyclePlan(nullptr));
    const auto made = cycles->Find("新建轮巡方案_3");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CellsOf(*made), (Cells{{"B", 5}, {"D", 5}}));

    // The list and the files give the same back.
    CQelCyclePlanMan reread;
    // A second manager loads the plans from the files alone, so the order of the names and the
    // cells below show what was actually written; _2 is kept even though it has no cells.
    ASSERT_TRUE(reread.LoadList());
    std::vector<std::string> names;
    for (const auto& cycle : reread.GetPlans())
        names.push_back(cycle->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"新建轮巡方案_1", "新建轮巡方案_2", "新建轮巡方案_3"}));
    EXPECT_EQ(CellsOf(*reread.Find("新建轮巡方案_3")), (Cells{{"B", 5}, {"D", 5}}));
    EXPECT_EQ(CellsOf(*reread.Find("新建轮巡方案_1")), (Cells{{"A", 5}}));
}

TEST_F(CycleEditor, EditWorksOnACopyUntilSaved)
{
    const auto tour = ListCycle("tour", {{"A", 5}, {"B", 7}});
    // The file's text is kept so that, after Cancel, the check can show it is byte for byte
    // unchanged.
    const std::string before = ReadText(CQelCyclePlan::FilePath("tour"));
    Script([&](CSetCyclePlanDlg& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("编辑轮巡方案"));
        EXPECT_EQ(editor.NameEdit()->text(), QStringLiteral("tour"));
        EXPECT_EQ(Rows(*editor.CycleList()), (TextRows{{"1", "A"}, {"2", "B"}}));
        EXPECT_EQ(Rows(*editor.CycleList(), 2), (TextRows{{"1", "5"}, {"2", "7"}}));
        Type(editor.NameEdit(), "renamed");
        // Plan row 2 is C; it is added to the editor's copy and discarded with it by Cancel.
        DoubleClickAt(*editor.PlanList(), CellCentre(*editor.PlanList(), 2, 1));
        TypeSeconds(editor, 0, "9");
        QTest::mouseClick(editor.CancelButton(), Qt::LeftButton);
    });
    // Cancel makes EditCyclePlanAt return false, and neither the plan object, its file nor a file
    // under the new name shows any trace of the edit.
    EXPECT_FALSE(EditCyclePlanAt(nullptr, 0));
    EXPECT_EQ(tour->GetName(), "tour");
    EXPECT_EQ(CellsOf(*tour), (Cells{{"A", 5}, {"B", 7}}));
    EXPECT_EQ(ReadText(CQelCyclePlan::FilePath("tour")), before);
    EXPECT_FALSE(fs::exists(CQelCyclePlan::FilePath("renamed")));

    // Saved under a new name: the file moves and takes the cells.
    Script([&](CSetCyclePlanDlg& editor) {
        Type(editor.NameEdit(), "renamed");
        DoubleClickAt(*editor.PlanList(), CellCentre(*editor.PlanList(), 2, 1));
        Save(editor);
    });
    // After saving, the same plan object carries the new name and the added C, the old file is
    // gone, and a fresh load finds only the renamed plan.
    EXPECT_TRUE(EditCyclePlanAt(nullptr, 0));
    EXPECT_EQ(tour->GetName(), "renamed");
    EXPECT_EQ(CellsOf(*tour), (Cells{{"A", 5}, {"B", 7}, {"C", 5}}));
    EXPECT_FALSE(fs::exists(CQelCyclePlan::FilePath("tour")));
    CQelCyclePlanMan reread;
    ASSERT_TRUE(reread.LoadList());
    ASSERT_EQ(reread.GetPlans().size(), 1u);
    EXPECT_EQ(CellsOf(*reread.Find("renamed")), (Cells{{"A", 5}, {"B", 7}, {"C", 5}}));

    // Its own name: saved and closed without a word.
    const size_t prompts = modal().prompts().size();
    Script([&](CSetCyclePlanDlg& editor) { Save(editor); });
    EXPECT_TRUE(EditCyclePlanAt(nullptr, 0));
    EXPECT_EQ(modal().prompts().size(), prompts + 1); // the editor alone
    // Row 1 and row -1 do not exist, so EditCyclePlanAt returns false and opens nothing; the
    // prompt count stays the same.
    EXPECT_FALSE(EditCyclePlanAt(nullptr, 1));
    EXPECT_FALSE(EditCyclePlanAt(nullptr, -1));
    EXPECT_EQ(modal().prompts().size(), prompts + 1);
}

TEST_F(CycleEditor, ContextMenuDeletesARowOrClearsAll)
{
    const auto tour = ListCycle("tour", {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 4}});
    Script([&](CSetCyclePlanDlg& editor) {
        // The answer is queued before the right click, so the modal menu the click opens returns
        // Delete at once.
        modal().answerMenu(CSetCyclePlanDlg::kCmdDelete);
        // Row 1 is B, the row the menu's Delete removes.
        RightClickRow(editor, 1);
        const auto& menu = modal().prompts().back().menu;
        ASSERT_EQ(menu.items.size(), 2u);
        EXPECT_EQ(menu.items[0].text, QStringLiteral("删除"));
        EXPECT_EQ(menu.items[1].text, QStringLiteral("清空"));
        // The numbers below the deleted row stay.
        EXPECT_EQ(Rows(*editor.CycleList()), (TextRows{{"1", "A"}, {"3", "C"}, {"4", "D"}}));
        Save(editor);
    });
    EXPECT_TRUE(EditCyclePlanAt(nullptr, 0));
    // The surviving cells keep their own seconds: A 1, C 3, D 4.
    EXPECT_EQ(CellsOf(*tour), (Cells{{"A", 1}, {"C", 3}, {"D", 4}}));

    Script([&](CSetCyclePlanDlg& editor) {
        // Clear empties the whole list whichever row was clicked.
        modal().answerMenu(CSetCyclePlanDlg::kCmdClear);
        RightClickRow(editor, 0);
        EXPECT_EQ(editor.CycleList()->GetRowCount(), 0);
        // No rows, no menu: an unexpected one would fail here.
        QTest::mouseClick(editor.CycleList(), Qt::RightButton, {}, QPoint(100, 40));
        Save(editor);
    });
    EXPECT_TRUE(EditCyclePlanAt(nullptr, 0));
    // Saving an empty list leaves the plan with no cells.
    EXPECT_TRUE(tour->GetCells().empty());
}

TEST_F(CycleEditor, SecondsTakeOnlyCountsAndRowsMoveTheirCells)
{
    const auto tour = ListCycle("tour", {{"A", 5}, {"B", 6}, {"C", 7}});
    Script([&](CSetCyclePlanDlg& editor) {
        CUiEditSheetCtrl& list = *editor.CycleList();
        // Of "1a-2" only the digits reach the cell, which becomes "12".
        TypeSeconds(editor, 0, "1a-2"); // only digits enter
        EXPECT_EQ(list.GetItemText(0, 2), "12");
        // Out of range, by Enter or by saving: told, the cell at 12, the entry open to be typed over.
        DoubleClickAt(list, CellCentre(list, 0, 2));
        // Each of "0", empty and a value above 2147483647 lies outside 1 to 2147483647; the empty
        // one is tried through Save rather than Enter, so both ways of committing are refused.
        for (const QString typed : {"0", "", "99999999999"}) {
            Type(list.Editor(), typed);
            modal().expectInform();
            typed.isEmpty() ? Save(editor) : QTest::keyClick(list.Editor(), Qt::Key_Return);
            tavrix::test::pumpUntil([] { return false; }, 30); // the queued commit
            EXPECT_EQ(LastTold(), QStringLiteral("请输入一个介于 1 和 2147483647 之间的整数。"));
            // After the refusal the editor stays open, with the input focused and the typed text
            // selected, so it can be typed over.
            EXPECT_TRUE(editor.isVisible() && list.Editor()->hasFocus() && list.Editor()->selectedText() == typed);
            EXPECT_EQ(list.GetItemText(0, 2), "12");
        }
        // A valid value commits and ends editing before the drag below starts.
        Type(list.Editor(), "12");
        QTest::keyClick(list.Editor(), Qt::Key_Return);
        tavrix::test::pumpUntil([&] { return !list.IsEditing(); });

        // Row 0 dragged onto row 2.
        QTest::mousePress(&list, Qt::LeftButton, {}, CellCentre(list, 0, 1));
        QTest::mouseMove(&list, CellCentre(list, 1, 1));
        QTest::mouseMove(&list, CellCentre(list, 2, 1));
        QTest::mouseRelease(&list, Qt::LeftButton, {}, CellCentre(list, 2, 1));
        EXPECT_EQ(Rows(list), (TextRows{{"2", "B"}, {"3", "C"}, {"1", "A"}}));
        Save(editor);
    });
    EXPECT_TRUE(EditCyclePlanAt(nullptr, 0));
    EXPECT_EQ(CellsOf(*tour), (Cells{{"B", 6}, {"C", 7}, {"A", 12}}));
}

TEST_F(CycleEditor, SaveRefusesMissingTakenAndUnsafeNames)
{
    ListCycle("other", {{"A", 5}});
    Script([&](CSetCyclePlanDlg& editor) {
        // One row is added, so each refusal can be shown to leave the cycle list untouched.
        DoubleClickAt(*editor.PlanList(), CellCentre(*editor.PlanList(), 0, 1));
        // The three refused names: an empty one, one already taken by "other", and one containing
        // a slash.
        const std::pair<QString, QString> refusals[] = {
            {"", QStringLiteral("轮巡方案名称不能为空")},
            {"other", QStringLiteral("该轮巡方案名称已经存在")},
            {"a/b", QString::fromUtf8(cycletext::kNameUnsafe)},
        };
        for (const auto& [name, told] : refusals) {
            Type(editor.NameEdit(), name);
            // The save click is expected to bring up a message box, whose text is then compared.
            ClickTold(editor.SaveButton());
            EXPECT_EQ(LastTold(), told);
            EXPECT_TRUE(editor.isVisible());
            EXPECT_EQ(editor.NameEdit()->text(), name);
            EXPECT_EQ(editor.CycleList()->GetRowCount(), 1);
        }
        QTest::mouseClick(editor.CancelButton(), Qt::LeftButton);
    });
    // Cancel after the refusals makes NewCyclePlan return false; only "other" remains, and no file
    // exists for the empty name.
    EXPECT_FALSE(NewCyclePlan(nullptr));
    ASSERT_EQ(cycles->GetPlans().size(), 1u);
    EXPECT_FALSE(fs::exists(CQelCyclePlan::FilePath("")));
    EXPECT_EQ(CellsOf(*cycles->Find("other")), (Cells{{"A", 5}}));
}
