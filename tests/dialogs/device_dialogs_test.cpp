// The output resolution, matrix switch and about dialogs driven as the
// operator drives them, against a processor of the simulator.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "context/context.h"
#include "core/event_pump.h"
#include "core/event_queue.h"
#include "corlane/app_path.h"
#include "corlane/fstr.h"
#include "dialogs/about_text.h"
#include "dialogs/matrix_switch.h"
#include "dialogs/matrix_switch_dlg.h"
#include "dialogs/set_out_resolution_dlg.h"
#include "dialogs/zem_about_dlg.h"
#include "model/kinds.h"
#include "model/pro_delay_sender.h"
#include "model/processor_link.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "platform/rect_math.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/recording_channel.h"
#include "tests/support/stepping.h"
#include "tests/support/test_files.h"
#include "tests/support/ui/screenshot.h"
#include "uikit/ui_edit_sheet_ctrl.h"

using namespace dialogtest;
using tavrix::test::countColour;
using tavrix::test::pixelAt;
using tavrix::test::pumpUntil;
using tavrix::test::screenshot;

namespace {

using Entry = CQelProcessor::ResolutionEntry;

// How many pixels of the rectangle differ from `colour`.
int CountOther(const QImage& image, const Rect& r, ui::ColorRef colour)
{
    // The rectangle is half-open, as ToRect builds it, so its area is width times height. Example:
    // a 10 x 4 rectangle with 30 pixels of `colour` gives 40 - 30 = 10.
    return (r.right - r.left) * (r.bottom - r.top) - countColour(image, r, colour);
}

// Builds right and bottom as left + width and top + height. That is one past QRect::right() and
// QRect::bottom(). Example: QRect(10, 20, 30, 5) becomes {10, 20, 40, 25}.
Rect ToRect(const QRect& r)
{
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// A connected processor of the simulator, selected in the context.
class DeviceDialog : public tavrix::test::UiTest {
protected:
    // Each test starts with an empty event queue, the simulator's processor selected and
    // connected, and the clock past the delay sender's start delay.
    void SetUp() override
    {
        // Drops events queued by an earlier test so that they are not delivered into this one.
        CEvtQueue::get_instance().Clear();
        // The dialogs find their processor through this selection. The test without a processor
        // sets (-1, -1) instead.
        CQelContext::SetSelSigSrc(1, -1);
        // No dialog runs before the link reports connected. A time-out aborts SetUp and so the
        // test.
        ASSERT_TRUE(pumpUntil([&] { return link.processor->IsConnected(); }));
        // Moves the stepped clock past the delay sender's start delay before any test sends.
        clock.Advance(std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs));
    }
    void TearDown() override
    {
        // Clears what the test left queued before the base class tears down the UI.
        CEvtQueue::get_instance().Clear();
        tavrix::test::UiTest::TearDown();
    }

    // Runs `dialog` through the seam, `work` acting as the operator.
    template <class Dialog>
    int Run(Dialog& dialog, std::function<void(Dialog&)> work)
    {
        // The answer is installed before DoModal so that the seam hands this dialog to it. The
        // callback opens the dialog, lets `work` act as the operator and returns the result the
        // clicks set, which DoModal returns.
        modal().answerDialog([&dialog, work](QDialog& shown) {
            // EXPECT rather than ASSERT, so a different dialog still gets `work` run on it and the
            // test goes on.
            EXPECT_EQ(&shown, &dialog);
            Open(shown);
            work(dialog);
            return shown.result();
        });
        return dialog.DoModal();
    }

    void Disconnect()
    {
        // Closes the link from the test side and waits until the processor sees it. Later sends
        // then meet a disconnected processor.
        link.channel->Close();
        ASSERT_TRUE(pumpUntil([&] { return !link.processor->IsConnected(); }));
    }

    // SentBefore hands back the lines sent since its previous call. Tests call it once at their
    // start and drop the result, so that later calls see only what the dialog sent.
    std::vector<std::string> SentBefore(bool queued = true) { return link.StepSentBefore(queued); }

    platform::SteppedClock clock;
    // Declared after `clock`, because members are built in declaration order and the fixture takes
    // the clock.
    LinkFixture link{clock, 7, 0};
};

// ---------------------------------------------------------------------------
// Output resolution

class OutputResolutionDialog : public DeviceDialog {
protected:
    void SetUp() override
    {
        DeviceDialog::SetUp();
        // Four entries with ids out of order and the custom id 255 third. The tests can then check
        // that list order is kept and where a replaced custom entry goes.
        link.processor->records().SetResolutionList({{3, "1080p60", {1920, 1080, 60}},
                                                     {5, "1080i50", {1920, 1080, 50000}},
                                                     {255, "800x600 60Hz", {800, 600, 60}},
                                                     {7, "720p60", {1280, 720, 60}}});
        // The custom switch starts off; tests that need it on set it themselves.
        link.processor->records().SetCustomizeResolutionSwitch(0);
    }

    // A picture splitter whose outputs show the given resolutions.
    void MakeSplitter(Resolution first, Resolution second)
    {
        // Turns the processor into a picture splitter with two outputs. The dialog then shows a
        // second list, labelled by the outputs' names and preselected by their resolutions.
        link.processor->SetKind(kModel16Part);
        AddTestBoards(*link.processor, {{14, 2}});
        SetTestOutputs(*link.processor, {outres::kFirstOutputId, outres::kSecondOutputId}, {});
        link.processor->GetSigOut(outres::kFirstOutputId)->SetName("输出一");
        link.processor->GetSigOut(outres::kSecondOutputId)->SetName("输出二");
        link.processor->GetSigOut(outres::kFirstOutputId)->SetResolution(first);
        link.processor->GetSigOut(outres::kSecondOutputId)->SetResolution(second);
    }

    static QStringList Texts(const QComboBox& list)
    {
        QStringList texts;
        for (int i = 0; i < list.count(); ++i)
            texts << list.itemText(i);
        return texts;
    }
    // Reads back each item's data, where the dialog stores the entry's id.
    static std::vector<uint32_t> Ids(const QComboBox& list)
    {
        std::vector<uint32_t> ids;
        for (int i = 0; i < list.count(); ++i)
            ids.push_back(list.itemData(i).toUInt());
        return ids;
    }
};

TEST_F(OutputResolutionDialog, ListsTheEntriesAndSelectsTheProcessorsId)
{
    // With the switch on, the dialog opens with the custom check set.
    link.processor->records().SetCustomizeResolutionSwitch(1);
    CSetOutResolutionDlg dialog;
    dialog.m_nResolutionId = 5;
    QImage shot;
    Run<CSetOutResolutionDlg>(dialog, [&](CSetOutResolutionDlg& d) {
        EXPECT_EQ(Texts(*d.FirstList()), (QStringList{"1080p60", "1080i50", "800x600 60Hz", "720p60"}));
        EXPECT_EQ(Ids(*d.FirstList()), (std::vector<uint32_t>{3, 5, 255, 7}));
        // Id 5 is the second entry, so index 1.
        EXPECT_EQ(d.FirstList()->currentIndex(), 1);
        EXPECT_FALSE(d.SecondList()->isVisible());
        EXPECT_FALSE(d.SecondLabel()->isVisible());
        EXPECT_EQ(d.FirstLabel()->text(), QStringLiteral("分辨率:"));
        EXPECT_EQ(d.CustomCheck()->text(), QStringLiteral("自定义分辨率"));
        // The custom entry fills the edits; the switch comes from the processor.
        EXPECT_EQ(d.WidthEdit()->text(), QStringLiteral("800"));
        EXPECT_EQ(d.HeightEdit()->text(), QStringLiteral("600"));
        EXPECT_TRUE(d.CustomCheck()->isChecked());
        // While the custom check is set, the list is disabled and the size edits are enabled.
        EXPECT_FALSE(d.FirstList()->isEnabled());
        EXPECT_TRUE(d.WidthEdit()->isEnabled());
        shot = screenshot(d);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    // One list: where the second would be, the group's face only.
    const ui::ColorRef face = pixelAt(shot, dialog.SecondList()->x() - 1, dialog.SecondList()->y() + 12);
    // Not a single pixel differs, so the hidden list draws nothing, while the visible one draws
    // more than 100.
    EXPECT_EQ(CountOther(shot, ToRect(dialog.SecondList()->geometry()), face), 0);
    EXPECT_GT(CountOther(shot, ToRect(dialog.FirstList()->geometry()), face), 100);

    // An id the list lacks selects the first entry.
    CSetOutResolutionDlg other;
    // 42 is in no entry.
    other.m_nResolutionId = 42;
    Run<CSetOutResolutionDlg>(other, [&](CSetOutResolutionDlg& d) {
        EXPECT_EQ(d.FirstList()->currentIndex(), 0);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
}

TEST_F(OutputResolutionDialog, SplitterChoosesOneResolutionForEachOutput)
{
    // 1280 x 720 at 60 matches id 7 at index 3, and 1920 x 1080 at 50000 matches id 5 at index 1.
    MakeSplitter({1280, 720, 60}, {1920, 1080, 50000});
    CSetOutResolutionDlg dialog;
    dialog.m_nResolutionId = 3;
    QImage shot;
    const int result = Run<CSetOutResolutionDlg>(dialog, [&](CSetOutResolutionDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("画面分割器设置"));
        EXPECT_EQ(d.FirstLabel()->text(), QStringLiteral("输出一"));
        EXPECT_EQ(d.SecondLabel()->text(), QStringLiteral("输出二"));
        // The splitter's lists show texts built from each entry's size rather than the entry
        // names.
        EXPECT_EQ(Texts(*d.SecondList()),
                  (QStringList{"1920 x 1080 p60", "1920 x 1080 i50", "800 x 600 p60", "1280 x 720 p60"}));
        EXPECT_EQ(Ids(*d.SecondList()), (std::vector<uint32_t>{3, 5, 255, 7}));
        EXPECT_EQ(d.FirstList()->currentIndex(), 3);
        EXPECT_EQ(d.SecondList()->currentIndex(), 1);
        EXPECT_TRUE(d.SecondList()->isVisible());
        shot = screenshot(d);
        // Index 2 is the 800 x 600 entry.
        d.SecondList()->setCurrentIndex(2);
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The id comes from the first list, index 3, which is id 7. The two resolutions come from each
    // list's selection.
    EXPECT_EQ(dialog.m_nResolutionId, 7u);
    EXPECT_EQ(dialog.m_firstResolution, (Resolution{1280, 720, 60}));
    EXPECT_EQ(dialog.m_secondResolution, (Resolution{800, 600, 60}));
    const ui::ColorRef face = pixelAt(shot, 2, 2);
    EXPECT_GT(CountOther(shot, ToRect(dialog.SecondList()->geometry()), face), 100);

    // Outputs that match no entry select the first of each list.
    link.processor->GetSigOut(outres::kFirstOutputId)->SetResolution({1, 1, 1});
    link.processor->GetSigOut(outres::kSecondOutputId)->SetResolution({2, 2, 2});
    CSetOutResolutionDlg unmatched;
    Run<CSetOutResolutionDlg>(unmatched, [&](CSetOutResolutionDlg& d) {
        EXPECT_EQ(d.FirstList()->currentIndex(), 0);
        EXPECT_EQ(d.SecondList()->currentIndex(), 0);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
}

TEST_F(OutputResolutionDialog, CustomSizeReplacesTheCustomEntry)
{
    CSetOutResolutionDlg dialog;
    dialog.m_nResolutionId = 3;
    const int result = Run<CSetOutResolutionDlg>(dialog, [&](CSetOutResolutionDlg& d) {
        // The check writes the switch to the records at once, before OK is pressed.
        QTest::mouseClick(d.CustomCheck(), Qt::LeftButton);
        EXPECT_EQ(link.processor->records().GetCustomizeResolutionSwitch(), 1);
        EXPECT_FALSE(d.FirstList()->isEnabled());
        // Empty, zero and sizes past 16 bits are refused; the
        // dialog stays open and the list unchanged.
        for (const char* width : {"", "0", "65536"}) {
            Type(d.WidthEdit(), QString::fromUtf8(width));
            Type(d.HeightEdit(), QStringLiteral("720"));
            ClickTold(d.OkButton());
            EXPECT_EQ(LastTold(), QStringLiteral("自定义分辨率设置格式错误！")) << width;
            EXPECT_TRUE(d.isVisible()) << width;
        }
        EXPECT_EQ(link.processor->records().GetResolutionList().size(), 4u);
        // The height stays 720 from the last pass of the loop, so the size becomes 1280 x 720.
        Type(d.WidthEdit(), QStringLiteral("1280"));
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // 255 is the custom entry's id.
    EXPECT_EQ(dialog.m_nResolutionId, 255u);
    EXPECT_EQ(dialog.m_firstResolution, (Resolution{1280, 720, 60}));
    // A processor that is not a splitter leaves the second size at zero.
    EXPECT_EQ(dialog.m_secondResolution, (Resolution{0, 0, 60}));
    // The old custom entry is removed and a new one is appended last, named after its size. So 255
    // moves from third to fourth.
    EXPECT_EQ(link.processor->records().GetResolutionList(),
              (std::vector<Entry>{{3, "1080p60", {1920, 1080, 60}},
                                  {5, "1080i50", {1920, 1080, 50000}},
                                  {7, "720p60", {1280, 720, 60}},
                                  {255, "1280x720 60Hz", {1280, 720, 60}}}));

    // Toggled back and cancelled: the switch stays off.
    CSetOutResolutionDlg again;
    // A new dialog opens checked with 1280, from the switch and custom entry left by the first.
    const int cancelled = Run<CSetOutResolutionDlg>(again, [&](CSetOutResolutionDlg& d) {
        EXPECT_TRUE(d.CustomCheck()->isChecked());
        EXPECT_EQ(d.WidthEdit()->text(), QStringLiteral("1280"));
        // Unchecking writes the switch off at once, and Cancel does not restore it.
        QTest::mouseClick(d.CustomCheck(), Qt::LeftButton);
        EXPECT_TRUE(d.FirstList()->isEnabled());
        EXPECT_FALSE(d.HeightEdit()->isEnabled());
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(cancelled, QDialog::Rejected);
    EXPECT_EQ(link.processor->records().GetCustomizeResolutionSwitch(), 0);
}

TEST_F(OutputResolutionDialog, WithoutAProcessorListsStayEmptyAndOkDoesNothing)
{
    // With no processor selected the dialog has nothing to list or send.
    CQelContext::SetSelSigSrc(-1, -1);
    CSetOutResolutionDlg dialog;
    const int result = Run<CSetOutResolutionDlg>(dialog, [&](CSetOutResolutionDlg& d) {
        EXPECT_EQ(d.FirstList()->count(), 0);
        EXPECT_EQ(d.SecondList()->count(), 0);
        // OK with empty lists leaves the dialog open, so only Cancel ends it, rejected.
        QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Rejected);
}

// ---------------------------------------------------------------------------
// Matrix switch

class MatrixSwitchDialog : public DeviceDialog {
protected:
    // The lists hold the numbers 1 to 5, so number n sits at index n - 1.
    static void Add(CDlgMatrixSwitch& d, int input, int output)
    {
        d.InputList()->setCurrentIndex(input - 1);
        d.OutputList()->setCurrentIndex(output - 1);
        QTest::mouseClick(d.AddButton(), Qt::LeftButton);
    }
    // Clicks the middle of the row's second cell, where the pair's text is shown.
    static void RightClickRow(CDlgMatrixSwitch& d, int row)
    {
        Rect cell;
        ASSERT_TRUE(d.List()->GetCellRect(row, 1, cell));
        QTest::mouseClick(d.List(), Qt::RightButton, Qt::NoModifier,
                          QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    }
};

TEST_F(MatrixSwitchDialog, AddsPairsAndSendsThemAsOneLine)
{
    // Discards what connecting sent.
    SentBefore();
    CDlgMatrixSwitch dialog;
    QImage shot;
    Run<CDlgMatrixSwitch>(dialog, [&](CDlgMatrixSwitch& d) {
        const QStringList numbers{"1", "2", "3", "4", "5"};
        for (QComboBox* list : {d.InputList(), d.OutputList()}) {
            QStringList texts;
            for (int i = 0; i < list->count(); ++i)
                texts << list->itemText(i);
            EXPECT_EQ(texts, numbers);
        }
        EXPECT_EQ(d.AddButton()->text(), QStringLiteral("添加"));
        EXPECT_EQ(d.SendButton()->text(), QStringLiteral("发送"));

        // Nothing added: nothing sent, nothing told.
        const size_t before = modal().prompts().size();
        QTest::mouseClick(d.SendButton(), Qt::LeftButton);
        EXPECT_EQ(modal().prompts().size(), before);

        // Input 3 to output 1 gives row number 1, its text, and the token "3D1": input, D, output.
        Add(d, 3, 1);
        EXPECT_EQ(d.List()->GetItemText(0, 0), QStringLiteral("1"));
        EXPECT_EQ(d.List()->GetItemText(0, 1), QStringLiteral("输入3至输出1"));
        EXPECT_EQ(d.Tokens(), (std::vector<std::string>{"3D1"}));
        shot = screenshot(d);
    });
    // The arrow between the lists, and nothing black just left of it.
    const QPoint at = CDlgMatrixSwitch::kArrowAt;
    EXPECT_GT(countColour(shot, Rect{at.x(), at.y(), at.x() + 24, at.y() + 16}, ui::rgb(0, 0, 0)), 0);
    EXPECT_EQ(countColour(shot, Rect{at.x() - 10, at.y(), at.x(), at.y() + 16}, ui::rgb(0, 0, 0)), 0);
    // The header area is in the list's coordinates, so it is shifted by the list's origin within
    // the dialog.
    const QPoint head = dialog.List()->mapTo(&dialog, QPoint());
    EXPECT_TRUE(tavrix::test::darkOnLight(shot, OffsetRect(dialog.List()->HeaderArea(), head.x(), head.y())));
    // Adding a pair sends nothing; only the Send button does.
    EXPECT_TRUE(SentBefore().empty());
}

TEST_F(MatrixSwitchDialog, SendsTheTokensSixteenToALine)
{
    SentBefore();
    struct Case {
        std::vector<std::pair<int, int>> pairs;
        std::vector<std::string> lines;
    };
    std::vector<std::pair<int, int>> sixteen;
    std::string line16 = "*";
    for (int i = 0; i < 16; ++i) {
        // Inputs cycle 1 to 5 and the output rises every five pairs. For example, i = 0 gives 1D1,
        // i = 5 gives 1D2 and i = 15 gives 1D4.
        sixteen.emplace_back(i % 5 + 1, i / 5 + 1);
        // Tokens are joined by ';' between '*' and "#\r\n". The first token has no separator.
        line16 += (i ? ";" : "") + SwitchToken(i % 5 + 1, i / 5 + 1);
    }
    line16 += "#\r\n";
    auto seventeen = sixteen;
    // The seventeenth pair spills into a second line of its own.
    seventeen.emplace_back(2, 2);
    const Case cases[] = {
        {{{1, 1}, {2, 3}}, {"*1D1;2D3#\r\n"}},
        {{{4, 4}, {4, 4}}, {"*4D4;4D4#\r\n"}}, // a pair added twice is sent twice
        {sixteen, {line16}},
        {seventeen, {line16, "*2D2#\r\n"}},
    };
    // The pauses after full lines are the core's; here the lines as sent.
    for (const Case& c : cases) {
        CDlgMatrixSwitch dialog;
        Run<CDlgMatrixSwitch>(dialog, [&](CDlgMatrixSwitch& d) {
            for (auto [input, output] : c.pairs)
                Add(d, input, output);
            // A full line holds the dialog for its pause.
            if (c.pairs.size() >= 16)
                tavrix::test::StepDuring(clock, {500ms}, [&] { ClickTold(d.SendButton()); });
            else
                ClickTold(d.SendButton());
            EXPECT_EQ(LastTold(), QStringLiteral("发送完成！"));
            QTest::mouseClick(d.OkButton(), Qt::LeftButton);
        });
        // The streamed pair count tells which case failed.
        EXPECT_EQ(SentBefore(), c.lines) << c.pairs.size();
    }

    // Disconnected: told, nothing sent.
    Disconnect();
    std::vector<std::string> queued;
    // The observer sees any text pushed onto the link. An empty `queued` shows that nothing was
    // even queued, not only that nothing went out.
    link.processor->link().SetPushObserver([&](std::string_view text, int32_t) { queued.emplace_back(text); });
    CDlgMatrixSwitch dialog;
    Run<CDlgMatrixSwitch>(dialog, [&](CDlgMatrixSwitch& d) {
        Add(d, 1, 1);
        ClickTold(d.SendButton());
        EXPECT_EQ(LastTold(), QStringLiteral("请连接画面处理器！"));
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    // Removed before `queued` goes out of scope, because the observer holds it by reference.
    link.processor->link().SetPushObserver({});
    EXPECT_TRUE(queued.empty());
}

TEST_F(MatrixSwitchDialog, RowMenuDeletesOneRowOrClearsAll)
{
    CDlgMatrixSwitch dialog;
    Run<CDlgMatrixSwitch>(dialog, [&](CDlgMatrixSwitch& d) {
        // No rows: no menu.
        const size_t before = modal().prompts().size();
        // Right-clicking empty space and a notification for row -1 both leave the prompts
        // unchanged.
        QTest::mouseClick(d.List(), Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
        d.OnListRClick(SheetNotify{kSheetRightClick, -1, 0, 0, 0, 0});
        EXPECT_EQ(modal().prompts().size(), before);

        Add(d, 1, 1);
        Add(d, 2, 2);
        Add(d, 3, 3);
        // Menu ids are 1 for delete and 2 for clear; returning 1 chooses delete.
        modal().answerMenu([](const ui::MenuSpec& menu, ui::PopupWatcher*) {
            EXPECT_EQ(menu.items.size(), 2u);
            EXPECT_EQ(menu.find(1)->text, QStringLiteral("删除"));
            EXPECT_EQ(menu.find(2)->text, QStringLiteral("清空"));
            return 1;
        });
        // Deleting row 1 removes 2D2. The rows after it move up, so row 1 now shows input 3 to
        // output 3.
        RightClickRow(d, 1);
        EXPECT_EQ(d.Tokens(), (std::vector<std::string>{"1D1", "3D3"}));
        EXPECT_EQ(d.List()->GetRowCount(), 2);
        EXPECT_EQ(d.List()->GetItemText(1, 1), QStringLiteral("输入3至输出3"));

        // Answering 0 dismisses the menu.
        modal().answerMenu(0); // dismissed: nothing changes
        RightClickRow(d, 0);
        EXPECT_EQ(d.Tokens().size(), 2u);
        // Answering 2 clears every row and token.
        modal().answerMenu(2);
        RightClickRow(d, 0);
        EXPECT_TRUE(d.Tokens().empty());
        EXPECT_EQ(d.List()->GetRowCount(), 0);
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
}

// ---------------------------------------------------------------------------
// About

class AboutDialog : public DeviceDialog {
protected:
    void SetUp() override
    {
        DeviceDialog::SetUp();
        // The system directory must exist before the about file can be written there.
        std::filesystem::create_directories(qz::vok::path::GetSysPath());
        // Removes a file left by an earlier run, so that each test writes its own or none.
        std::filesystem::remove(AboutFilePath());
    }
    void TearDown() override
    {
        // Removes the file, so that other tests do not see it.
        std::filesystem::remove(AboutFilePath());
        DeviceDialog::TearDown();
    }

    // Delivers posted events until the label shows `text`, the sender's
    // pauses stepped meanwhile.
    bool Shows(QLabel* label, const QString& text)
    {
        // Each step pumps posted events and moves the clock by at most the sender's pause. It is
        // true once the label shows `text`.
        return tavrix::test::stepUntil(clock, kSenderPauses, [&] {
            PumpEvents();
            return label->text() == text;
        });
    }
};

TEST_F(AboutDialog, ShowsTheAboutFileInItsCodePage)
{
    std::string ansi;
    // The text is stored in the ANSI code page, as the dialog expects to read it.
    ASSERT_TRUE(qz::vok::fstr_utf8toansi("视频墙控制软件\r\n版本 3.2", ansi));
    tavrix::test::WriteText(AboutFilePath(), ansi);
    CZemAboutDlg dialog;
    QImage shot;
    Run<CZemAboutDlg>(dialog, [&](CZemAboutDlg& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("关于"));
        EXPECT_EQ(d.CloseButton()->text(), QStringLiteral("关闭"));
        EXPECT_EQ(d.FpgaButton()->text(), QStringLiteral("获取FPGA版本"));
        EXPECT_EQ(d.McuButton()->text(), QStringLiteral("获取单片机版本"));
        // Read back from the code page, with "\r\n" shown as "\n".
        EXPECT_EQ(d.AboutText()->text(), QStringLiteral("视频墙控制软件\n版本 3.2"));
        shot = screenshot(d);
        QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
        EXPECT_FALSE(d.isVisible());
    });
    const ui::ColorRef face = pixelAt(shot, 2, 2);
    // More than 50 drawn pixels show that the text was painted.
    EXPECT_GT(CountOther(shot, ToRect(dialog.AboutText()->geometry()), face), 50);
}

TEST_F(AboutDialog, QueriesVersionsAndShowsTheReplies)
{
    link.processor->SetKind(8);
    SentBefore();
    // `nth` counts requests for "GP GFPV". The first gets two replies, the main board's 171 and
    // board 2's 171; later requests get 16. They show in hex: 171 as "ab" and 16 as "10".
    link.simulator.Respond("GP GFPV", [](const std::string&, int nth) {
        std::vector<ProcessorSimulator::Answer> answers{{"GP GFPV 171\r\n"}, {"GP GSFPV 2 171\r\n"}};
        if (nth > 1)
            answers = {{"GP GFPV 16\r\n"}};
        return std::optional(answers);
    });
    link.simulator.Respond("GP GFWV", [](const std::string&, int) {
        return std::optional(std::vector<ProcessorSimulator::Answer>{{"GP GFWV 1 2 3\r\n"}});
    });
    CZemAboutDlg dialog;
    Run<CZemAboutDlg>(dialog, [&](CZemAboutDlg& d) {
        // A board keeps its first text until the list is emptied.
        link.processor->settings().AddFpgaVersion(0, "主控板：old\r\n");
        QTest::mouseClick(d.FpgaButton(), Qt::LeftButton);
        EXPECT_TRUE(Shows(d.FpgaText(), QStringLiteral("主控板：ab\n输入板2:ab\n")));
        // The query asks with 0xff.
        EXPECT_EQ(SentBefore(), (std::vector<std::string>{"GP GFPV 0xff\r\n"}));

        // A second press starts from an empty list.
        QTest::mouseClick(d.FpgaButton(), Qt::LeftButton);
        // The second request gets the reply "16", shown as "10", with no board 2 line.
        EXPECT_TRUE(Shows(d.FpgaText(), QStringLiteral("主控板：10\n")));

        QTest::mouseClick(d.McuButton(), Qt::LeftButton);
        // The MCU reply's "1 2 3" is shown as received.
        EXPECT_TRUE(Shows(d.McuText(), QStringLiteral("主控板：1 2 3\n")));
        // Both lines are the second FPGA press's query and the MCU query, sent since the last
        // call.
        EXPECT_EQ(SentBefore(), (std::vector<std::string>{"GP GFPV 0xff\r\n", "GP GFWV 0xff\r\n"}));

        // Disconnected: told, nothing sent, the texts kept.
        Disconnect();
        std::vector<std::string> queued;
        // As in the matrix test, anything even queued would land in `queued`.
        link.processor->link().SetPushObserver([&](std::string_view text, int32_t) { queued.emplace_back(text); });
        ClickTold(d.FpgaButton());
        EXPECT_EQ(LastTold(), QStringLiteral("处理器未连接，请连接处理器！"));
        ClickTold(d.McuButton());
        EXPECT_EQ(LastTold(), QStringLiteral("处理器未连接，请连接处理器！"));
        link.processor->link().SetPushObserver({});
        EXPECT_TRUE(queued.empty());
        // The text from before disconnecting stays.
        EXPECT_EQ(d.FpgaText()->text(), QStringLiteral("主控板：10\n"));
        QTest::mouseClick(d.CloseButton(), Qt::LeftButton);
    });
}

} // namespace
