// The switch matrix headless on the sheet's core, and the switch view with
// its row menu on real processors, one of them on the processor simulator.
#include <QTest>

#include "core/event_pump.h"
#include "builder/pro16x16_switch.h"
#include "model/processor.h"
#include "model/sig_src.h"
#include "tests/builder/sender_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/stepping.h"
#include "tests/support/ui/screenshot.h"
#include "tests/views/view_test_support.h"
#include "uikit/sheet_core.h"
#include "views/switch_grid.h"
#include "views/switch_view.h"
#include "views/view_dialogs.h"

using tavrix::test::pixelAt;
using tavrix::test::Prompt;
using tavrix::test::screenshot;

namespace {

// Text a routed cell holds; the tests compare cell text against it to find marks.
const QString kMark = QString::fromUtf8("√");

// Outputs, then sources in the order given, named "输入<id>", joined and
// 1920 x 1080.
void Equip(CQelProcessor& p, int kind, std::vector<uint32_t> outputs, std::vector<uint32_t> sources)
{
    p.SetKind(kind);
    p.SetOutputResolution(1920, 1080, 60);
    SetTestOutputs(p, outputs, {});
    // Sources go in as given, so passing {102, 101} checks that the grid orders rows by id rather
    // than by insertion.
    for (uint32_t id : sources) {
        AddTestSource(p, id, 1920, 1080);
        p.GetSigSrc(id)->SetName("输入" + std::to_string(id));
        p.GetSigSrc(id)->SetJoined(true);
    }
}

// Gathers the text of every column of one row, name column first, so a whole row compares in one
// expectation.
std::vector<QString> Row(const SheetCore& sheet, int row)
{
    std::vector<QString> texts;
    for (int c = 0; c < sheet.GetColumnCount(); ++c)
        texts.push_back(sheet.GetItemText(row, c));
    return texts;
}

// Yields kNoColor when the row or the cell is missing, so a check on an absent cell fails by
// comparison instead of reading through null.
ui::ColorRef CellBk(const SheetCore& sheet, int row, int column)
{
    const auto* cell = sheet.Row(row) ? sheet.Row(row)->Cell(column) : nullptr;
    return cell ? cell->bkColour : ui::kNoColor;
}

// Saves as the main frame does, under a name fixed by the test.
class SavingAs : public CancellingViewDialogs {
public:
    // Counts each call and saves a copy of the shared pointer under newName through the plan
    // manager; on failure it returns false and leaves name untouched, otherwise it hands newName
    // back.
    bool SavePlanAs(QWidget*, const std::shared_ptr<CQelPlan>& plan, std::string& name) override
    {
        ++calls;
        auto copy = plan;
        if (!CQelContext::GetPlanMan()->SavePlanAs(copy, newName))
            return false;
        name = newName;
        return true;
    }
    std::string newName;
    int calls = 0;
};

// Tests select their processor before calling Open; without one the matrix stays empty, as the
// test without a processor shows.
class SwitchView : public ViewsTest {
protected:
    // A switch view of a new switch plan, on the selected processor.
    void Open()
    {
        plan = NewPlan("切换一", kPlanSwitch);
        host.resize(400, 300);
        view = new CSwitchView(&host);
        view->resize(400, 300);
        view->SetSwitchPlan(plan);
        host.show();
    }

    // Chooses the item of the row menu; `informs` when a message follows.
    void RowMenu(int item, bool informs = false)
    {
        // The menu answer and the optional inform are queued before the notification is emitted,
        // so the scripted modal has them ready when the view asks.
        modal().answerMenu(item);
        if (informs)
            modal().expectInform();
        // Emits the sheet's right-click notification directly, so no real mouse event or cell
        // position is needed to open the row menu.
        emit view->Sheet().sheetNotify(SheetNotify{kSheetRightClick, 0, 1, 0, 10, 40});
    }

    void Click(int row, int column)
    {
        Rect r;
        // ASSERT in a void helper only returns from the helper; the calling test carries on after
        // the failure is recorded.
        ASSERT_TRUE(view->Sheet().GetCellRect(row, column, r));
        QTest::mouseClick(&view->Sheet(), Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }

    // Keeps the inform prompts in the order shown and drops menus, so a test can compare the exact
    // sequence of messages.
    std::vector<QString> Informed() const
    {
        std::vector<QString> texts;
        for (const Prompt& p : tavrix::test::scriptedModal().prompts())
            if (p.kind == Prompt::Inform)
                texts.push_back(p.text);
        return texts;
    }

    QWidget host;
    CSwitchView* view = nullptr;
    std::shared_ptr<CQelPlan> plan;
};

} // namespace

TEST(SwitchGrid, ColumnsPerOutputAndRowsPerSourceInIdOrder)
{
    SenderContextGuard guard;
    CQelProcessor p;
    Equip(p, 1, {10503, 10504}, {102, 101});
    SheetCore sheet;
    BuildSwitchGrid(sheet, p);
    // One name column plus one per output; the name column's value is -1 and each output column's
    // value is its output id.
    ASSERT_EQ(sheet.GetColumnCount(), 3);
    EXPECT_EQ(sheet.Header().At(0)->title, "");
    EXPECT_EQ(sheet.Header().At(1)->title, QString::fromUtf8("输出5_4"));
    EXPECT_EQ(sheet.Header().At(2)->title, QString::fromUtf8("输出5_5"));
    EXPECT_EQ(sheet.GetColumnValue(0), -1);
    EXPECT_EQ(sheet.GetColumnValue(2), 10504);
    ASSERT_EQ(sheet.GetRowCount(), 2);
    EXPECT_EQ(sheet.GetRowValue(0), 101);
    EXPECT_EQ(sheet.GetRowValue(1), 102);
    EXPECT_EQ(Row(sheet, 0), (std::vector<QString>{QString::fromUtf8("输入101"), "", ""}));
    EXPECT_EQ(CellBk(sheet, 1, 0), ui::rgb(236, 233, 216));
    // A source without a row gives -1.
    EXPECT_EQ(FindRowBySource(sheet, 102), 1);
    EXPECT_EQ(FindRowBySource(sheet, 103), -1);

    // Board and port numbers by model.
    const struct {
        int model, output;
        const char* title;
    } titles[] = {{1, 10503, "输出5_4"}, {8, 11203, "输出4_4"},  {10, 11000, "输出2_1"},
                  {7, 10200, "输出1_1"}, {9, 10315, "输出2_16"}, {3, 1001, "输出-90_2"}};
    for (const auto& t : titles)
        EXPECT_EQ(OutputColumnTitle(t.output, t.model), QString::fromUtf8(t.title)) << t.model;
}

TEST(SwitchGrid, MarksOnlyRoutesTheGridCanShow)
{
    SenderContextGuard guard;
    CQelProcessor p;
    Equip(p, 1, {10503, 10504, 10505}, {101, 102});
    SheetCore sheet;
    BuildSwitchGrid(sheet, p);
    CQelPlan plan;
    plan.SetSwitch(10503, 102);
    // Both routes stay in the plan but get no mark, and the third output adds a fourth column to
    // each row.
    plan.SetSwitch(10504, 777); // no such source
    plan.SetSwitch(10599, 101); // no such output
    RefreshSwitchGrid(sheet, p, &plan);
    EXPECT_EQ(Row(sheet, 0), (std::vector<QString>{QString::fromUtf8("输入101"), "", "", ""}));
    EXPECT_EQ(Row(sheet, 1), (std::vector<QString>{QString::fromUtf8("输入102"), kMark, "", ""}));
    EXPECT_EQ(CellBk(sheet, 1, 1), ui::rgb(255, 251, 195));

    // Refreshing without a plan clears every mark to white.
    RefreshSwitchGrid(sheet, p, nullptr);
    EXPECT_EQ(Row(sheet, 1)[1], "");
    EXPECT_EQ(CellBk(sheet, 1, 1), ui::rgb(255, 255, 255));
}

TEST(SwitchGrid, ClicksSetMoveAndClearOneRoutePerOutput)
{
    SenderContextGuard guard;
    CQelProcessor p;
    Equip(p, 1, {10503, 10504}, {101, 102});
    SheetCore sheet;
    BuildSwitchGrid(sheet, p);
    CQelPlan plan;

    // Row 0 is source 101 and column 1 is output 10503, so the click routes 101 to 10503 and sets
    // the plan dirty.
    EXPECT_TRUE(ClickSwitchCell(sheet, plan, 0, 1));
    EXPECT_EQ(plan.GetSwitch(10503), 101);
    EXPECT_TRUE(plan.IsDirty());
    EXPECT_EQ(sheet.GetItemText(0, 1), kMark);
    EXPECT_TRUE(ClickSwitchCell(sheet, plan, 1, 1)); // the mark moves
    EXPECT_EQ(plan.GetSwitch(10503), 102);
    EXPECT_EQ(sheet.GetItemText(0, 1), "");
    EXPECT_EQ(sheet.GetItemText(1, 1), kMark);
    // Dirty is reset so the next check proves that removing the route sets it again.
    plan.SetDirty(false);
    EXPECT_TRUE(ClickSwitchCell(sheet, plan, 1, 1)); // again: the route goes
    EXPECT_EQ(plan.GetSwitch(10503), -1);
    EXPECT_TRUE(plan.IsDirty());
    EXPECT_EQ(sheet.GetItemText(1, 1), "");
    EXPECT_EQ(CellBk(sheet, 1, 1), ui::rgb(255, 255, 255));

    // The name column, cells outside the matrix, and -1 values do nothing.
    plan.SetDirty(false);
    // With row 1's value at -1 its cells become inert, which the (1, 2) case checks.
    sheet.SetRowValue(1, -1);
    // Name column, negative row and column, row 2 past the two rows, column 3 past the three
    // columns, and the inert row.
    for (auto [row, column] : {std::pair{0, 0}, {-1, 1}, {0, -1}, {2, 1}, {0, 3}, {1, 2}})
        EXPECT_FALSE(ClickSwitchCell(sheet, plan, row, column)) << row << "," << column;
    EXPECT_FALSE(plan.IsDirty());
    EXPECT_TRUE(plan.GetSwitchMap().empty());

    // Clearing the table is an edit like any other.
    plan.SetSwitch(10504, 101);
    // Reset so ClearSwitchRoutes alone is seen to set dirty.
    plan.SetDirty(false);
    ClearSwitchRoutes(plan);
    EXPECT_TRUE(plan.GetSwitchMap().empty());
    EXPECT_TRUE(plan.IsDirty());
}

TEST_F(SwitchView, ClicksRouteSourcesAndShowTheMarks)
{
    SenderContextGuard guard;
    auto p = std::make_shared<CQelProcessor>();
    // Sources are added as 102 then 101, so after sorting row 0 holds 101.
    Equip(*p, 1, {10503, 10504}, {102, 101});
    SelectTestProcessor(p);
    Open();
    Click(0, 1);
    EXPECT_EQ(plan->GetSwitchMap(), (std::map<int32_t, int32_t>{{10503, 101}}));
    EXPECT_TRUE(plan->IsDirty());

    // A renamed source shows its new name; another processor's does not.
    p->GetSigSrc(102)->SetName("摄像机");
    PostEvent(new CSigSrcRenameEvent(2, 102));
    // The posted event only lands once events are pumped; checking before that would still see the
    // old name either way.
    PumpEvents();
    EXPECT_EQ(view->Sheet().GetItemText(1, 0), QString::fromUtf8("输入102"));
    PostEvent(new CSigSrcRenameEvent(1, 102));
    PumpEvents();
    EXPECT_EQ(view->Sheet().GetItemText(1, 0), QString::fromUtf8("摄像机"));

    // Points are sampled 4 pixels inside each cell to stay clear of grid lines.
    const QImage shot = screenshot(*view);
    Rect name, routed, plain;
    ASSERT_TRUE(view->Sheet().GetCellRect(0, 0, name));
    ASSERT_TRUE(view->Sheet().GetCellRect(0, 1, routed));
    ASSERT_TRUE(view->Sheet().GetCellRect(1, 2, plain));
    EXPECT_EQ(pixelAt(shot, name.right - 4, name.top + 4), ui::rgb(236, 233, 216));
    EXPECT_EQ(pixelAt(shot, routed.left + 4, routed.top + 4), ui::rgb(255, 251, 195));
    EXPECT_EQ(pixelAt(shot, plain.left + 4, plain.top + 4), ui::rgb(255, 255, 255));
    EXPECT_EQ(pixelAt(shot, 390, 290), ui::rgb(128, 128, 128)); // below the rows
    // Header text must be dark on a light background.
    EXPECT_TRUE(tavrix::test::darkOnLight(shot, view->Sheet().HeaderArea()));
}

TEST_F(SwitchView, WithoutAProcessorTheMatrixIsEmptyAndSendingDoesNothing)
{
    Open();
    EXPECT_EQ(view->Sheet().GetColumnCount(), 0);
    EXPECT_EQ(view->Sheet().GetRowCount(), 0);
    // No inform is queued, so any message from sending would break the one-prompt count below.
    RowMenu(CSwitchView::kMenuSend);
    EXPECT_EQ(modal().prompts().size(), 1u); // the menu alone
}

TEST_F(SwitchView, RowMenuSavesClearsAndTellsWhatFailed)
{
    SenderContextGuard guard;
    auto p = std::make_shared<CQelProcessor>();
    Equip(*p, 1, {10503}, {101});
    SelectTestProcessor(p);
    Open();
    // Item 0 is answered only to capture the menu's spec from the last prompt.
    RowMenu(0);
    const ui::MenuSpec menu = modal().prompts().back().menu;
    ASSERT_EQ(menu.items.size(), 5u);
    EXPECT_TRUE(menu.items[2].separator);
    EXPECT_EQ(menu.items[4].text, QString::fromUtf8("另存为"));

    // The processor here is not connected, so sending shows the first of the two informs checked
    // at the end.
    RowMenu(CSwitchView::kMenuSend, true);
    Click(0, 1);
    // Saving writes the plan file and clears dirty.
    RowMenu(CSwitchView::kMenuSave);
    EXPECT_TRUE(std::filesystem::exists(PlanFile("切换一")));
    EXPECT_FALSE(plan->IsDirty());

    RowMenu(CSwitchView::kMenuClear);
    EXPECT_TRUE(plan->IsDirty());
    EXPECT_TRUE(plan->GetSwitchMap().empty());
    EXPECT_EQ(view->Sheet().GetItemText(0, 1), "");

    // Save as shows the copy from then on.
    SavingAs dialogs;
    dialogs.newName = "切换二";
    // The previous dialogs are restored straight after, so the rest of the test uses the usual
    // ones.
    IViewDialogs* previous = setViewDialogs(&dialogs);
    RowMenu(CSwitchView::kMenuSaveAs);
    setViewDialogs(previous);
    EXPECT_EQ(dialogs.calls, 1);
    // The view now holds the saved copy; plan is moved to it so later checks follow the copy.
    ASSERT_NE(view->GetSwitchPlan(), plan);
    EXPECT_EQ(view->GetSwitchPlan()->GetName(), "切换二");
    EXPECT_TRUE(std::filesystem::exists(PlanFile("切换二")));
    plan = view->GetSwitchPlan();

    // With the plan folder blocked the save fails: the plan stays dirty and the second inform
    // appears.
    BlockPlanFolder();
    Click(0, 1);
    modal().expectInform();
    // The save command takes the same failure path as the menu item.
    view->OnCommand(CSwitchView::kCmdSave);
    EXPECT_TRUE(plan->IsDirty());
    EXPECT_EQ(Informed(), (std::vector<QString>{QString::fromUtf8("处理器未连接，请连接处理器！"),
                                                QString::fromUtf8("方案保存失败，请重试!")}));
}

TEST_F(SwitchView, SendsOnTheSimulatorWhatTheSwitchSenderQueues)
{
    platform::SteppedClock clock;
    LinkFixture link(clock, 1, 0);
    // The sender's start wait and pauses pass as they come; no time-out
    // ends within them.
    const tavrix::test::SleeperStepper stepper(clock, 100ms);
    SenderContextGuard guard;
    Equip(*link.processor, 1, {1000, 1001}, {101, 102});
    AddTestBoards(*link.processor, {{10, 21}});
    SelectTestProcessor(link.processor);
    // Sending needs a connected processor, so the test waits for the link before opening the view.
    ASSERT_TRUE(tavrix::test::pumpUntil([&] { return link.processor->IsConnected(); }));
    MarkSourcesRead(*link.processor);
    Open();
    // Row 1 (source 102) goes to output 1000 and row 0 (source 101) to output 1001.
    Click(1, 1);
    Click(0, 2);

    // A model without a switch path reports the failure.
    RowMenu(CSwitchView::kMenuSend, true);
    EXPECT_EQ(Informed(), std::vector<QString>{QString::fromUtf8("发送失败!请重试!")});

    // With kind 3 the same menu item now sends without a message.
    link.processor->SetKind(3);
    // Runs the switch sender straight on the plan and returns what the link took since the last
    // read, so the view's output compares line for line with the sender's.
    const auto direct = [&] {
        CPro16x16SwitchSender sender(plan.get());
        EXPECT_TRUE(sender.Send());
        return link.SentBefore();
    };
    // Drains what the link saw so far, so the next read holds only the view's send.
    link.SentBefore();
    RowMenu(CSwitchView::kMenuSend);
    const std::vector<std::string> sent = link.SentBefore();
    EXPECT_EQ(sent, direct());
    // At least one route line must be among what went out.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "GP BPSW 1 2 0 0\r\n"), sent.end());

    RowMenu(CSwitchView::kMenuClear);
    RowMenu(CSwitchView::kMenuSend);
    const std::vector<std::string> cleared = link.SentBefore();
    EXPECT_EQ(cleared, direct());
    // An empty table still sends lines, but none of them is a route line.
    EXPECT_FALSE(cleared.empty());
    EXPECT_EQ(std::count_if(cleared.begin(), cleared.end(),
                            [](const std::string& line) { return line.starts_with("GP BPSW"); }),
              0);
    // Only the failure from the first send was shown; the later sends stay silent.
    EXPECT_EQ(Informed().size(), 1u);
}
