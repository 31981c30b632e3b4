// The signal-source page in the main window offscreen, with the real
// context, processor manager, event pump and reset job; links go to the
// processor simulator on loopback or a pseudo-terminal.
#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>
#include <filesystem>
#include <thread>

#include "core/config.h"
#include "context/context.h"
#include "core/event_queue.h"
#include "core/event_signals.h"
#include "core/events.h"
#include "comm/sport_operator.h"
#include "corlane/app_path.h"
#include "dialogs/edid_dlg.h"
#include "dialogs/name_dlg.h"
#include "dialogs/obbk_color_dlg.h"
#include "dialogs/password_check.h"
#include "dialogs/password_dlg.h"
#include "dialogs/preset_slot_dlg.h"
#include "dialogs/pro_datetime_dlg.h"
#include "dialogs/progress_dlg.h"
#include "dialogs/sig_src_dlg.h"
#include "dialogs/test_output_dlg.h"
#include "dialogs/fwnd_size_fine_tune_dlg.h"
#include "frame/command_ids.h"
#include "frame/main_ctrl_bar.h"
#include "frame/main_frame.h"
#include "frame/shipped_data.h"
#include "frame/sig_src_sub_wnd.h"
#include "core/event_pump.h"
#include "model/pro_delay_sender.h"
#include "model/processor_jobs.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "model/sig_src.h"
#include "replies/reply_receiver.h"
#include "tests/frame/frame_lines.h"
#include "tests/frame/frame_window_fixture.h"
#include "tests/frame/sig_src_sources.h"
#include "tests/frame/test_processor.h"
#include "tests/model/link_fixture.h"
#include "tests/support/stepping.h"
#include "tests/support/test_files.h"
#include "tests/support/ui/screenshot.h"
#include "tests/support/ui/ui_test.h"
#include "views/multi_screen_view.h"
#include "views/view_manager.h"
#include "model/requests.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tavrix::test;

namespace {

// The prompt text the page shows when an action needs a connected processor; the clock and reset
// cases compare the last prompt against it.
const QString kNotConnected = QStringLiteral("处理器未连接，请连接处理器！");

// Holds the jobs it is told to, so its processor stays busy.
class HoldingProcessor : public CQelProcessor {
public:
    // Read on each job launch; while true every job launched is dropped, so its processor keeps a
    // job that never runs or reports.
    std::atomic<bool> hold{false};

protected:
    // With hold set, the returned thread runs an empty lambda and `body` is discarded. Otherwise
    // the base class launches it as usual.
    std::thread LaunchJob(std::function<void()> body) override
    {
        if (hold)
            return std::thread([] {});
        return CQelProcessor::LaunchJob(std::move(body));
    }
};

// Where a window stood each time it showed.
class ShowSpy : public QObject {
public:
    // Installs itself as an event filter on the watched widget; `watched_` is a reference, so the
    // spy must not outlive that widget.
    explicit ShowSpy(QWidget& watched) : watched_(watched) { watched.installEventFilter(this); }
    std::vector<QRect> shown;

protected:
    // Records the widget's geometry at each Show event and returns false, so the event still
    // reaches the widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            shown.push_back(watched_.geometry());
        return false;
    }

private:
    QWidget& watched_;
};

// Each case builds its own processor and frame on the model's singletons; SetUp and TearDown put
// that shared state back in order.
class SigSrcTree : public FrameWindowTest {
protected:
    // Each case starts with the password not yet accepted, so any password dialog is always asked
    // first.
    void SetUp() override
    {
        FrameWindowTest::SetUp();
        fs::create_directories(qz::vok::path::GetHardwarePath());
        SetPasswordAccepted(false);
        InstallReplyPath();
        // The model-7 processor the tests mostly use keeps its kind.
        simulator.AnswerType(2, 1);
    }
    // The frame and its views are torn down first. Then the processor's jobs are stopped and it is
    // disconnected before it is released, and the base teardown runs last.
    void TearDown() override
    {
        frame.reset();
        CViewManager::get_instance().DestroyViews();
        if (processor) {
            processor->StopJobs();
            processor->Disconnect();
        }
        processor.reset();
        FrameWindowTest::TearDown();
    }

    // Processor 1 of `kind` with sources 100, 101 (DVI and VGA) and 103,
    // its link on the simulator's loopback port.
    void AddProcessor(int32_t kind)
    {
        // A HoldingProcessor, so the reset case can make its jobs hang.
        processor = std::make_shared<HoldingProcessor>();
        processor->SetId(1);
        processor->SetKind(kind);
        processor->SetName("8x8处理器");
        // A single resolution with id 3, chosen as the output; it is the (1920x1080) every input
        // shows in the tree.
        processor->records().SetResolutionList({{3, "1080p", {1920, 1080, 60}}});
        processor->records().SetOutputResolutionId(3);
        AddPlainSource(*processor, 100);
        AddDviVgaSource(*processor, 101);
        AddPlainSource(*processor, 103);
        // Links the processor to the simulator's loopback port, the route the Tcp connect uses.
        PointAtLoopback(*processor, simulator.Port());
        auto connection = processor->settings().GetConnection();
        // `auto` copies the connection, so the cleared flag takes effect only when written back
        // through SetConnection.
        connection.serialAutoDetect = 0;
        processor->settings().SetConnection(connection);
        // Registered with the manager before MakeFrame, so the page's tree finds it when it
        // builds.
        CQelContext::GetProMan()->AddProcessor(processor);
    }

    // Points the processor at a new pseudo-terminal of the simulator.
    std::string UsePty()
    {
        // An empty slave path means the simulator opened no pseudo-terminal. The expectation
        // records it, but the path is still stored and returned.
        const std::string slave = simulator.OpenPty();
        EXPECT_FALSE(slave.empty());
        auto connection = processor->settings().GetConnection();
        connection.serialDevice = slave;
        processor->settings().SetConnection(connection);
        return slave;
    }

    CUiSigSrcSubWnd& MakeFrame()
    {
        // The frame sits at (40, 30) on screen; the page is reached through its control bar.
        FrameWindowTest::MakeFrame(QPoint(40, 30));
        return Page();
    }

    CUiSigSrcSubWnd& Page() const { return *frame->CtrlBar()->SigSrcPage(); }
    // Id 1 is the one AddProcessor gives.
    QTreeWidgetItem* ProcessorNode() const { return Page().FindProcessorNode(1); }
    QTreeWidgetItem* Input(int32_t id) const { return Page().FindInputNode(1, id); }

    // The first-column texts of the direct children, in tree order, without descending further.
    std::vector<std::string> ChildTexts(QTreeWidgetItem* item) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < item->childCount(); ++i)
            texts.push_back(item->child(i)->text(0).toStdString());
        return texts;
    }

    // Answers the next menu with `id`, keeping the menu in `offered`.
    void AnswerMenu(int id)
    {
        // The scripted answer stores the menu as it was offered, so a case can check its items
        // after the click.
        modal().answerMenu([this, id](const ui::MenuSpec& menu, ui::PopupWatcher*) {
            offered = menu;
            return id;
        });
    }
    // The answer is queued before the click, because the click shows the menu and the menu
    // consumes the answer right away.
    void ChooseFromMenu(QTreeWidgetItem* item, int id)
    {
        AnswerMenu(id);
        RightClick(item);
    }
    void RightClick(QTreeWidgetItem* item)
    {
        CSigSrcTreeCtrl& tree = *Page().Tree();
        // Scrolled into view first, so visualItemRect gives a rect inside the viewport and the
        // click lands on the row's centre.
        tree.scrollToItem(item);
        QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, tree.visualItemRect(item).center());
    }

    void ConnectOverTcp()
    {
        ChooseFromMenu(ProcessorNode(), sigsrcmenu::kTcpConnect);
        // This ASSERT aborts only this helper; a case calling it continues after a failed connect.
        ASSERT_TRUE(pumpUntil([&] { return ProcessorNode()->text(0) == "8x8处理器(已经连接)"; }, 20000));
    }

    // The next lines at the simulator from `source`, polls left out, until
    // `last` arrived.
    std::vector<std::string> LinesUntil(const std::string& last, const std::string& source = "tcp")
    {
        // Pumps events until `last` has come from `source`. A timeout is only an expectation, so
        // whatever arrived is still returned. ClearLines then empties the simulator's record, so
        // the next call sees only later lines.
        EXPECT_TRUE(pumpUntil(
            [&] {
                const auto texts = simulator.TextsFrom(source);
                return std::find(texts.begin(), texts.end(), last) != texts.end();
            },
            20000))
            << last;
        const auto lines = WithoutPolls(simulator.TextsFrom(source));
        simulator.ClearLines();
        return lines;
    }

    // Shared by every case: the fixture's loopback target, and for UsePty the pseudo-terminal as
    // well.
    ProcessorSimulator simulator;
    std::shared_ptr<HoldingProcessor> processor;
    // The last menu answered through AnswerMenu.
    ui::MenuSpec offered;
};

} // namespace

TEST_F(SigSrcTree, BuildsFromTheModelAndFollowsItsEvents)
{
    // No processors: an empty tree.
    MakeFrame();
    // Without processors the page builds no top-level items.
    EXPECT_EQ(Page().Tree()->topLevelItemCount(), 0);
    // Frame and views are discarded, so the next MakeFrame builds a fresh page from the current
    // model.
    frame.reset();
    CViewManager::get_instance().DestroyViews();

    AddProcessor(7);
    // With no selection in the context, the page selects the first input, 100, and puts both its
    // id and processor 1 into the context.
    CQelContext::SetSelSigSrc(-1, -1);
    MakeFrame();
    ASSERT_EQ(Page().Tree()->topLevelItemCount(), 1);
    EXPECT_EQ(ProcessorNode()->text(0), "8x8处理器(未连接)");
    EXPECT_EQ(ChildTexts(ProcessorNode()),
              (std::vector<std::string>{"IN100(1920x1080)", "IN101(1920x1080)", "IN103(1920x1080)"}));
    EXPECT_EQ(ChildTexts(Input(101)), (std::vector<std::string>{"DVI", "VGA"}));
    EXPECT_EQ(Page().Tree()->currentItem(), Input(100));
    EXPECT_EQ(CQelContext::GetSelSigSrcId(), 100);
    EXPECT_EQ(CQelContext::GetSelProcessorId(), 1);

    // Added sources keep the ids ascending; removed ones go.
    AddPlainSource(*processor, 102, true);
    // Added after 102 yet shown first, so order follows ids and not insertion: three sources plus
    // two minus 103 leaves four.
    AddPlainSource(*processor, 50, true);
    processor->RemoveSigSrc(103);
    ASSERT_TRUE(pumpUntil([&] { return ProcessorNode()->childCount() == 4; }));
    EXPECT_EQ(ChildTexts(ProcessorNode()), (std::vector<std::string>{"IN50(1920x1080)", "IN100(1920x1080)",
                                                                     "IN101(1920x1080)", "IN102(1920x1080)"}));

    // A new resolution and a new child show; events naming what is gone
    // change nothing.
    processor->GetSigSrc(100)->SetResolution(1280, 720, 60);
    processor->GetSigSrc(101)->SelectChild(2);
    // Every event names an id the model lacks: processor 9, source 777 or 4242. The asserts that
    // follow show the tree ignores them all.
    for (CEventBase* gone : std::initializer_list<CEventBase*>{
             new CSigSrcAddedEvent(9, 100), new CSigSrcAddedEvent(1, 777), new CSigSrcRemovedEvent(9, 100),
             new CSigSrcUpdateEvent(1, 777), new CSigSrcChildChangedEvent(1, 777, 1), new CNetConnectEvent(4242, 2),
             new CGetProTypeEvent(9)})
        PostEvent(gone);
    // SelectChild(2) picks the second child, VGA, whose name then sits between the input's id and
    // its resolution.
    ASSERT_TRUE(pumpUntil([&] { return Input(101)->text(0) == "IN101(VGA)(1920x1080)"; }));
    EXPECT_EQ(Input(100)->text(0), "IN100(1280x720)");
    EXPECT_EQ(ProcessorNode()->childCount(), 4);
    // The connect event for another id left the processor's state text as it was.
    EXPECT_EQ(ProcessorNode()->text(0), "8x8处理器(未连接)");

    // A processor without sources: no selection.
    frame.reset();
    CViewManager::get_instance().DestroyViews();
    for (uint32_t id : {50, 100, 101, 102})
        processor->RemoveSigSrc(id);
    // Drops the events the removals queued, so the new page is built only from the emptied model.
    CEvtQueue::get_instance().Clear();
    // Processor 1 is selected with no source; with no inputs nothing gets selected and the source
    // id stays -1.
    CQelContext::SetSelSigSrc(1, -1);
    MakeFrame();
    EXPECT_EQ(ProcessorNode()->childCount(), 0);
    EXPECT_TRUE(Page().Tree()->selectedItems().empty());
    EXPECT_EQ(CQelContext::GetSelSigSrcId(), -1);
}

TEST_F(SigSrcTree, DrawsSelectionJoinColoursAndExpandBoxes)
{
    AddProcessor(7);
    processor->GetSigSrc(100)->SetJoined(true);
    MakeFrame();
    CSigSrcTreeCtrl& tree = *Page().Tree();
    // QRect::bottom() is inclusive, hence the +1 to make the row's end exclusive; the row spans
    // the full viewport width.
    const auto rowOf = [&](QTreeWidgetItem* item) {
        const QRect r = tree.visualItemRect(item);
        return Rect{0, r.top(), tree.viewport()->width(), r.bottom() + 1};
    };
    // The expand box of a node at `level` lies at x = 19 * level + 10 and y = row top + 6. For an
    // input at level 1 with dx 2 that gives x = 31. Offset (2, 5) falls on the horizontal stroke
    // and (5, 2) on the vertical one, which only a plus has.
    const auto boxPixel = [&](const QImage& shot, QTreeWidgetItem* item, int level, int dx, int dy) {
        return pixelAt(shot, 19 * level + 10 + dx, rowOf(item).top + 6 + dy);
    };
    // Input 101 collapsed shows a plus; making 103 current paints it with the selection colour.
    Input(101)->setExpanded(false);
    tree.setCurrentItem(Input(103));
    const QImage shot = screenshot(tree);
    const Rect selected = rowOf(Input(103));
    // Three pixels in from the right edge, the selected row is blue while row 100 at the same x
    // stays white.
    EXPECT_EQ(pixelAt(shot, selected.right - 3, selected.top + 2), ui::rgb(0x33, 0x99, 0xFF));
    EXPECT_EQ(pixelAt(shot, selected.right - 3, rowOf(Input(100)).top + 2), ui::rgb(255, 255, 255));
    // Source 100 was marked joined before the frame was built, so its row is drawn green. Unjoined
    // 101 is red with no green at all.
    EXPECT_GT(countColour(shot, rowOf(Input(100)), ui::rgb(0, 0xFF, 0)), 5); // joined
    EXPECT_GT(countColour(shot, rowOf(Input(101)), ui::rgb(0xFF, 0, 0)), 5); // not joined
    EXPECT_EQ(countColour(shot, rowOf(Input(101)), ui::rgb(0, 0xFF, 0)), 0);
    // A pixel counts as text when both its red and green are below 0x40. Scanning starts at x =
    // 24, past the processor's box.
    int dark = 0; // the processor's text, smoothed at its edges
    const Rect top = rowOf(ProcessorNode());
    for (int y = top.top; y < top.bottom; ++y)
        for (int x = 24; x < top.right; ++x)
            dark += ui::redOf(pixelAt(shot, x, y)) < 0x40 && ui::greenOf(pixelAt(shot, x, y)) < 0x40;
    EXPECT_GT(dark, 20);
    // The processor row itself carries no join colour.
    EXPECT_EQ(countColour(shot, rowOf(ProcessorNode()), ui::rgb(0xFF, 0, 0)), 0);
    // Expanded: a minus; collapsed: a plus; no box without children.
    EXPECT_EQ(boxPixel(shot, ProcessorNode(), 0, 2, 5), ui::rgb(0, 0, 0));
    // White at the vertical stroke: the expanded processor shows a minus. Collapsed 101 is black
    // there, a plus, and 100 has no box at all.
    EXPECT_EQ(boxPixel(shot, ProcessorNode(), 0, 5, 2), ui::rgb(255, 255, 255));
    EXPECT_EQ(boxPixel(shot, Input(101), 1, 2, 5), ui::rgb(0, 0, 0));
    EXPECT_EQ(boxPixel(shot, Input(101), 1, 5, 2), ui::rgb(0, 0, 0));
    EXPECT_EQ(boxPixel(shot, Input(100), 1, 2, 5), ui::rgb(255, 255, 255));
}

TEST_F(SigSrcTree, RowsRepaintWhenTheirSignalChanges)
{
    AddProcessor(7);
    MakeFrame();
    CSigSrcTreeCtrl& tree = *Page().Tree();
    const auto source = processor->GetSigSrc(100);
    // Reads the viewport as it appears on screen, not a fresh render, so a row that was never
    // repainted still shows its old colour.
    const auto shows = [&](ui::ColorRef colour) {
        const QRect r = tree.visualItemRect(Input(100));
        return countColour(shownOnScreen(*tree.viewport()), Rect{0, r.top(), r.right(), r.bottom() + 1}, colour) > 5;
    };
    // A new source starts unjoined, hence red.
    ASSERT_TRUE(pumpUntil([&] { return shows(ui::rgb(0xFF, 0, 0)); }));
    // The row's text stays the same each time; only its colour changes.
    for (const bool joined : {true, false, true}) {
        SCOPED_TRACE(joined);
        source->SetJoined(joined);
        EXPECT_TRUE(pumpUntil([&] { return shows(joined ? ui::rgb(0, 0xFF, 0) : ui::rgb(0xFF, 0, 0)); }));
        // The old colour must be gone as well, so a row drawn over only in part fails.
        EXPECT_FALSE(shows(joined ? ui::rgb(0xFF, 0, 0) : ui::rgb(0, 0xFF, 0)));
    }
}

TEST_F(SigSrcTree, ConnectAsksTheTypeAndTheReplySetsUpTheOutputs)
{
    AddProcessor(7);
    MakeFrame();
    std::vector<QString> shown;
    // Records each distinct processor text in the order it appears, so a short-lived "connecting"
    // state is caught between redraws.
    const auto watch = QObject::connect(Page().Tree()->model(), &QAbstractItemModel::dataChanged, [&] {
        if (const QString text = ProcessorNode()->text(0); shown.empty() || shown.back() != text)
            shown.push_back(text);
    });

    // A right click selects the node before its menu shows.
    ChooseFromMenu(ProcessorNode(), sigsrcmenu::kTcpConnect);
    EXPECT_EQ(Page().Tree()->currentItem(), ProcessorNode());
    // Selecting the processor node clears the selected source to -1.
    EXPECT_EQ(CQelContext::GetSelSigSrcId(), -1);
    EXPECT_EQ(offered.items.front().text, "Tcp连接");
    // After the type query comes an output line carrying resolution id 3 and 1920 1080 from
    // AddProcessor, then the slot read.
    EXPECT_EQ(LinesUntil("GP READ_SLOT_MESSAGE 0xFF\r\n"),
              (std::vector<std::string>{"GP TYPE 0\r\n", "GP SOT 2 1 3 1920 1080 0 1 1\r\n",
                                        "GP READ_SLOT_MESSAGE 0xFF\r\n"}));
    ASSERT_TRUE(pumpUntil([&] { return shown.size() >= 2; }));
    EXPECT_EQ(shown[0], "8x8处理器(正在连接)");
    EXPECT_EQ(shown.back(), "8x8处理器(已经连接)");
    // The simulator's type reply, set in SetUp, matched kind 7, so the three inputs stay.
    EXPECT_EQ(ProcessorNode()->childCount(), 3); // the kind was right
    EXPECT_FALSE(processor->settings().IsModified());

    // A processor of another kind loses the inputs the file gave it.
    processor->SetKind(8);
    // Against kind 8 the pushed reply restores kind 7 and clears the inputs. The settings still
    // count as unmodified.
    simulator.Push("GP TYPE 2 1\r\n");
    ASSERT_TRUE(pumpUntil([&] { return ProcessorNode()->childCount() == 0; }, 20000));
    EXPECT_EQ(processor->GetKind(), 7);
    EXPECT_EQ(processor->records().GetSigSrcCount(), 0u);
    EXPECT_FALSE(processor->settings().IsModified());
    // Drains the lines that this second type reply set off.
    LinesUntil("GP READ_SLOT_MESSAGE 0xFF\r\n");

    // A stored reply that is no type reply queues nothing. (With a source
    // again, the heartbeat asks for no slots of its own.)
    AddPlainSource(*processor, 100);
    std::vector<std::string> queued;
    // Collects every text pushed onto the link's queue while the malformed reply is handled.
    processor->link().SetPushObserver([&](std::string_view text, int32_t) { queued.emplace_back(text); });
    // A stored reply that does not start with the type keyword.
    processor->settings().OnTypeReply("GP TYPO 2 1");
    bool delivered = false; // after the page's slot, which connected first
    const boost::signals2::scoped_connection seen =
        CQelEvtSignals::ConnectGetProType([&](const CGetProTypeEvent&) { delivered = true; });
    PostEvent(new CGetProTypeEvent(1));
    ASSERT_TRUE(pumpUntil([&] { return delivered; }));
    // Polls aside, nothing was queued.
    EXPECT_TRUE(WithoutPolls(queued).empty());
    processor->link().SetPushObserver({});
    QObject::disconnect(watch);

    // A type nothing knows: told once a link, and only without a kind to serve.
    modal().expectInform();
    // Each kind gets an unknown type stored and two type events. With kind 7 the one queued inform
    // is still pending afterwards; with kind 0 it is used. So the message appears once, and only
    // when the processor has no kind.
    for (int kind : {7, 0}) {
        processor->SetKind(kind);
        processor->settings().OnTypeReply("GP TYPE 255 0");
        delivered = false;
        PostEvent(new CGetProTypeEvent(1));
        PostEvent(new CGetProTypeEvent(1));
        ASSERT_TRUE(pumpUntil([&] { return delivered; }));
        EXPECT_EQ(modal().pendingAnswers(), kind == 7 ? 1u : 0u);
    }
    EXPECT_EQ(ProcessorNode()->text(0), "8x8处理器(型号未知)");
    // The message names the processor file's path.
    EXPECT_TRUE(modal().prompts().back().text.contains(QString::fromStdString(CQelProcessor::ProFilePath())));

    // Disconnecting from the menu.
    ChooseFromMenu(ProcessorNode(), sigsrcmenu::kDisconnect);
    EXPECT_EQ(offered.items.front().text, "断开连接");
    EXPECT_TRUE(pumpUntil([&] { return ProcessorNode()->text(0) == "8x8处理器(未连接)"; }, 20000));
}

TEST_F(SigSrcTree, ChildSwitchRenameClockAndColourActOnTheirNodes)
{
    AddProcessor(7);
    AddPlainSource(*processor, 203);
    // Saved first, so the rename below has a file to rewrite and reread.
    ASSERT_TRUE(processor->SavePro());
    MakeFrame();
    ConnectOverTcp();
    LinesUntil("GP READ_SLOT_MESSAGE 0xFF\r\n");

    // "切换" on DVI selects the child and routes the input to it.
    ChooseFromMenu(Input(101)->child(0), sigsrcmenu::kSwitchChild);
    // The child name shows, and the resolution reads as not yet read on this link.
    EXPECT_EQ(Input(101)->text(0), "IN101(DVI)(未读取)"); // not reported on this link
    EXPECT_EQ(processor->GetSigSrc(101)->GetCurChildId(), 1u);
    EXPECT_TRUE(simulator.WaitForLine("I_F SIPII 1 1 2\r\n", 20s));
    const auto lines = simulator.Texts();
    // The offset from the first snapshot locates the routing line in later snapshots, which works
    // because no ClearLines runs in between. rfind at 0 checks that a line starts with the prefix.
    const auto routed = std::find(lines.begin(), lines.end(), "I_F SIPII 1 1 2\r\n");
    EXPECT_TRUE(pumpUntil([&] {
        const auto now = simulator.Texts();
        return std::any_of(now.begin() + (routed - lines.begin()), now.end(),
                           [](const std::string& l) { return l.rfind("I_F RISR", 0) == 0; });
    }));
    simulator.ClearLines();

    // Renaming shows the ordinal, rewrites the processor file and the node.
    for (const QString& name : {QStringLiteral("Cam 1"), QStringLiteral("摄像机一号")}) {
        AnswerMenu(sigsrcmenu::kRename);
        modal().answerDialog([&](QDialog& dialog) {
            auto* prompt = dynamic_cast<CNameDlg*>(&dialog);
            EXPECT_NE(prompt, nullptr);
            if (!prompt)
                return int(QDialog::Rejected);
            EXPECT_EQ(prompt->MarkLabel()->text(), "12");
            EXPECT_EQ(prompt->windowTitle(), "重新命名信号源");
            prompt->NameEdit()->setText(name);
            QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
            return dialog.result();
        });
        // Menu and dialog answers are both queued before the click that uses them.
        RightClick(Input(203));
        EXPECT_EQ(Input(203)->text(0), name + "(未读取)");
        CQelProcessor reread;
        ASSERT_TRUE(reread.LoadPro(CQelProcessor::ProFilePath()));
        ASSERT_NE(reread.GetSigSrc(203), nullptr);
        EXPECT_EQ(QString::fromStdString(reread.GetSigSrc(203)->GetName()), name);
        // Stops the reread processor's sender before that object leaves the loop's scope.
        reread.link().StopSender();
    }

    // The clock goes as picked; disconnected, only the message.
    const auto pick = [&] {
        modal().answerDialog([](QDialog& dialog) {
            auto* clock = dynamic_cast<CProDatetimeSettingDlg*>(&dialog);
            EXPECT_NE(clock, nullptr);
            if (!clock)
                return int(QDialog::Rejected);
            clock->Calendar()->setSelectedDate(QDate(2026, 3, 14));
            clock->TimePicker()->setTime(QTime(9, 26, 53));
            return int(QDialog::Accepted);
        });
    };
    AnswerMenu(sigsrcmenu::kClock);
    pick();
    RightClick(ProcessorNode());
    // A connected processor sends exactly the time-set line built from the picked date and time.
    EXPECT_EQ(LinesUntil("K_P TIME_SET 2026 3 14 9 26 53\r\n"),
              (std::vector<std::string>{"K_P TIME_SET 2026 3 14 9 26 53\r\n"}));

    // The saved plans and the board colour open their dialogs.
    std::vector<std::string> opened;
    // Each item opens its dialog, which is rejected at once; `opened` records which dialogs came
    // up.
    for (int item : {sigsrcmenu::kSavedPlans, sigsrcmenu::kBoardColour}) {
        AnswerMenu(item);
        modal().answerDialog([&](QDialog& dialog) {
            if (dynamic_cast<C4H1ShortcutKeysReadPlanDlg*>(&dialog))
                opened.push_back("saved plans");
            else if (dynamic_cast<CDlgSetOBBKColor*>(&dialog))
                opened.push_back("board colour");
            return int(QDialog::Rejected);
        });
        RightClick(ProcessorNode());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"saved plans", "board colour"}));

    processor->Disconnect();
    ASSERT_TRUE(pumpUntil([&] { return !processor->IsConnected(); }, 20000));
    AnswerMenu(sigsrcmenu::kClock);
    pick();
    // Disconnected, the clock item ends in the not-connected message.
    modal().expectInform();
    RightClick(ProcessorNode());
    EXPECT_EQ(modal().prompts().back().text, kNotConnected);
}

TEST_F(SigSrcTree, ResetOnASerialLinkReportsAndReconnects)
{
    // While `scoped` lives, timed waits move only when this clock is stepped.
    platform::SteppedClock clock;
    platform::ScopedClock scoped(clock);
    std::string slave;
    // The sender's start wait and pauses stepped, the model's events
    // delivered, until `done` holds.
    const auto stepLines = [&](auto done) {
        // Steps the clock by the sender's start delay and pumps the model's events after each
        // step.
        return stepUntil(clock, std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs), [&] {
            PumpEvents();
            return done();
        });
    };
    // Like LinesUntil, but stepped and reading the pseudo-terminal instead of Tcp.
    const auto linesUntil = [&](const std::string& last) {
        EXPECT_TRUE(stepLines([&] {
            const auto texts = simulator.TextsFrom(slave);
            return std::find(texts.begin(), texts.end(), last) != texts.end();
        })) << last;
        const auto lines = WithoutPolls(simulator.TextsFrom(slave));
        simulator.ClearLines();
        return lines;
    };
    // A report that ends the reset reopens the link on the UI thread, with
    // half a second between closing and opening: stepped from another
    // thread while this one delivers events until `done` holds.
    const auto reopened = [&](auto done) {
        // SleeperStepper steps the clock every 500 ms from its own thread while pumpUntil delivers
        // events here, so the reopen's pause can pass.
        bool held = false;
        const SleeperStepper stepper(clock, 500ms);
        held = pumpUntil(done, 20000);
        return held;
    };
    AddProcessor(4);
    // Its link, sender and jobs wait on the stepped clock: they end before it.
    const tavrix::test::StoppedBeforeTheClock stopped(clock, processor);
    processor->SetName("LED处理器");
    simulator.Silence("GP TYPE"); // no type reply names model 4
    auto connection = processor->settings().GetConnection();
    connection.type = 2;
    processor->settings().SetConnection(connection);
    slave = UsePty();
    ASSERT_TRUE(processor->SavePro());
    MakeFrame();

    // The password is asked first; disconnected, only the message follows.
    AnswerMenu(sigsrcmenu::kReset);
    modal().answerDialog([](QDialog& dialog) {
        auto* password = dynamic_cast<CPasswordDlg*>(&dialog);
        EXPECT_NE(password, nullptr);
        if (!password)
            return int(QDialog::Rejected);
        password->PasswordEdit()->setText("739146");
        QTest::mouseClick(password->OkButton(), Qt::LeftButton);
        return dialog.result();
    });
    modal().expectInform();
    // The password is accepted, yet the disconnected processor refuses the reset with only the
    // message, and the flag stays set.
    RightClick(ProcessorNode());
    ASSERT_FALSE(modal().prompts().empty());
    EXPECT_EQ(modal().prompts().back().text, kNotConnected);
    EXPECT_TRUE(IsPasswordAccepted());

    ChooseFromMenu(ProcessorNode(), sigsrcmenu::kSerialConnect);
    ASSERT_TRUE(stepLines([&] {
        // A serial connect's state text includes the pseudo-terminal's path.
        return ProcessorNode()->text(0) == QString::fromStdString("LED处理器(已经连接" + slave + ")");
    })) << ProcessorNode()->text(0).toStdString();
    linesUntil("GP TYPE 0\r\n");

    // Accepted once: Yes shows the window and starts the job, whose final
    // report reconnects on the same line.
    CDlgProgress& progress = *Page().ProgressDialog();
    ShowSpy spy(progress);
    AnswerMenu(sigsrcmenu::kReset);
    modal().answerYesNo(true);
    modal().expectInform();
    RightClick(ProcessorNode());
    const QPoint origin = frame->frameGeometry().topLeft();
    ASSERT_EQ(spy.shown.size(), 1u);
    // Shown exactly once, 277 px right and 98 px below the frame's top-left corner, 700 by 50.
    EXPECT_EQ(spy.shown[0], QRect(origin + QPoint(277, 98), QSize(700, 50)));
    EXPECT_TRUE(progress.windowFlags() & Qt::WindowStaysOnTopHint);
    const auto& prompts = modal().prompts();
    EXPECT_TRUE(std::any_of(prompts.begin(), prompts.end(),
                            [](const Prompt& p) { return p.text == "您确定要对处理器进行复位操作吗？"; }));
    // The job's final report reopens the link, and the completion inform becomes the last prompt.
    ASSERT_TRUE(reopened([&] { return modal().prompts().back().kind == Prompt::Inform; }));
    EXPECT_EQ(modal().prompts().back().text, "处理器复位完毕！");
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(linesUntil("GP TYPE 0\r\n").back(), "GP TYPE 0\r\n");
    EXPECT_NE(ReadText(CQelProcessor::ProFilePath()).find("192.168.1.100"), std::string::npos);
    // The reset leaves the connection type the file was given.
    EXPECT_EQ(processor->settings().GetConnection().type, 2);

    // Reports from another thread travel with their values.
    std::thread([&] { Page().OnProgress(0, 5, 2, 10); }).join();
    ASSERT_TRUE(pumpUntil([&] { return progress.Steps() == 5; }));
    EXPECT_EQ(progress.Text(), "处理器复位中，请稍等...   1 / 5, 2 / 10");
    // One past the total is a failure, reconnected all the same.
    modal().expectInform();
    // Step 6 against a total of 5 is past the end and reported as a failure, and the link is
    // reopened anyway.
    std::thread([&] { Page().OnProgress(6, 5, 0, 0); }).join();
    ASSERT_TRUE(reopened([&] { return modal().prompts().back().text == "处理器复位失败，请重试!"; }));
    EXPECT_EQ(linesUntil("GP TYPE 0\r\n").back(), "GP TYPE 0\r\n");

    // A busy processor refuses the job: the window goes again, the failure
    // is told.
    ASSERT_TRUE(pumpUntil([&] { return processor->IsConnected(); }, 20000));
    // With hold set, this StartReset launches a job whose body never runs. The reset from the menu
    // then finds the processor busy and is refused.
    processor->hold = true;
    ASSERT_EQ(processor->jobs().StartReset(nullptr), 0);
    AnswerMenu(sigsrcmenu::kReset);
    modal().answerYesNo(true);
    modal().expectInform();
    RightClick(ProcessorNode());
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(modal().prompts().back().text, "处理器复位失败，请重试!");
    // Dispatches the reset-done completion the held job never sent; hold is cleared after it.
    processor->jobs().Dispatch(request::kResetDone, request::Completion{0});
    processor->hold = false;

    // A wrong entry anywhere clears the flag: the next reset asks again, and
    // a cancelled password abandons it.
    TryPassword("wrong", OperationPassword());
    AnswerMenu(sigsrcmenu::kReset);
    modal().answerDialog(int(QDialog::Rejected));
    RightClick(ProcessorNode());
    // Rejecting the password is the last step: no yes/no question and no progress window follow.
    EXPECT_EQ(modal().prompts().back().kind, Prompt::Dialog);
    EXPECT_FALSE(progress.isVisible());
    // The reset item is offered to the LED kinds only.
    EXPECT_NE(offered.find(sigsrcmenu::kReset), nullptr);
    // Kind 4 was offered the reset item; after switching to kind 3, answering with 0 only records
    // the menu, which then lacks it.
    processor->SetKind(3);
    ChooseFromMenu(ProcessorNode(), 0);
    EXPECT_EQ(offered.find(sigsrcmenu::kReset), nullptr);
}

TEST_F(SigSrcTree, BorderFineTuneResendsTheAutoExecutedPlan)
{
    AddProcessor(7);
    // Processor 1 with source 100 selected, so the border command has a processor to act on.
    CQelContext::SetSelSigSrc(1, 100);
    MakeFrame();
    ConnectOverTcp();
    CMultiScreenView* view = frame->ActiveWallView();
    ASSERT_NE(view, nullptr);
    // The device's resolution differs from the plan's, so a re-send asks.
    processor->records().SetOutputResolutionQuietly({1024, 768, 60});
    // Queues the tune dialog's OK, and a No to the resend question when one is expected, then
    // sends the command.
    const auto runBorder = [&](bool asked) {
        modal().answerDialog([](QDialog& dialog) {
            auto* tune = dynamic_cast<CDlgFWndSizeFineTune*>(&dialog);
            EXPECT_NE(tune, nullptr);
            if (!tune)
                return int(QDialog::Rejected);
            dialog.show();
            QTest::mouseClick(tune->OkButton(), Qt::LeftButton);
            return dialog.result();
        });
        if (asked)
            modal().answerYesNo(false);
        frame->OnCommand(cmd::kBorderFineTune);
    };
    // With auto execute off, the tune dialog is the only prompt.
    view->m_bAutoExecute = false;
    runBorder(false);
    EXPECT_EQ(modal().prompts().back().kind, Prompt::Dialog);
    view->m_bAutoExecute = true;
    // With auto execute on, the resend question comes after the dialog and is answered No.
    runBorder(true);
    EXPECT_EQ(modal().prompts().back().kind, Prompt::YesNo);
    const auto count = [&](const std::string& line) {
        const auto lines = simulator.Texts();
        return std::count(lines.begin(), lines.end(), line);
    };
    // Counted over everything received since the connect, each line must appear twice.
    EXPECT_TRUE(pumpUntil([&] { return count("I_F SDLT 0xFF 3\r\n") == 2; }, 20000));
    EXPECT_EQ(count("I_F SDLW 0xFF 0\r\n"), 2);
}

TEST_F(SigSrcTree, DeviceDialogsOpenFromTheirItems)
{
    AddProcessor(7);
    MakeFrame();
    ConnectOverTcp();
    simulator.ClearLines();

    // EDID: the password first, then the choice stored and sent.
    AnswerMenu(sigsrcmenu::kEdid);
    modal().answerDialog([](QDialog& dialog) {
        auto* password = dynamic_cast<CPasswordDlg*>(&dialog);
        EXPECT_NE(password, nullptr);
        if (!password)
            return int(QDialog::Rejected);
        password->PasswordEdit()->setText(QStringLiteral("739146"));
        QTest::mouseClick(password->OkButton(), Qt::LeftButton);
        return dialog.result();
    });
    modal().answerDialog([](QDialog& dialog) {
        auto* edid = dynamic_cast<CSetEDIDDlg*>(&dialog);
        EXPECT_NE(edid, nullptr);
        if (!edid)
            return int(QDialog::Rejected);
        // Index 3 is the value stored on source 100 afterwards.
        edid->EdidList()->setCurrentIndex(3);
        QTest::mouseClick(edid->OkButton(), Qt::LeftButton);
        return dialog.result();
    });
    RightClick(Input(100));
    // The connect's own queries may still be on their way.
    const std::string edidLine = "INPUT_FPGA SET_INPUT_PORT_EDID 1 0 3 1\r\n";
    const auto lines = LinesUntil(edidLine);
    // Exactly one EDID line, even though the connect's queries may come between.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), edidLine), 1);
    EXPECT_EQ(processor->GetSigSrc(100)->GetEdid(), 3u);

    // The input's picture and the processor's test output.
    std::vector<std::string> opened;
    AnswerMenu(sigsrcmenu::kInputParameters);
    modal().answerDialog([&](QDialog& dialog) {
        auto* picture = dynamic_cast<CSetSigSrcDlg*>(&dialog);
        // Counts only when the dialog opened for this input with slider 1 at 128.
        if (picture && picture->Slider(1)->value() == 128)
            opened.push_back("picture");
        return int(QDialog::Rejected);
    });
    RightClick(Input(100));
    AnswerMenu(sigsrcmenu::kTestOutput);
    modal().answerDialog([&](QDialog& dialog) {
        if (dynamic_cast<CTestOutputDlg*>(&dialog))
            opened.push_back("test output");
        return int(QDialog::Rejected);
    });
    // Test output is opened from the processor node, not from an input.
    RightClick(ProcessorNode());
    EXPECT_EQ(opened, (std::vector<std::string>{"picture", "test output"}));
}
