// Sending the wall view's plan to a processor on the simulator, the edit
// tail, and saving plans to files and preset slots.
#include <QCoreApplication>
#include <QMouseEvent>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "context/context.h"
#include "core/config.h"
#include "core/event_pump.h"
#include "core/event_queue.h"
#include "corlane/app_path.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/sig_src.h"
#include "plan/input_wait.h"
#include "plan/plan_manager.h"
#include "tests/builder/sender_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/recording_channel.h"
#include "tests/support/ui/ui_test.h"
#include "tests/views/button_images.h"
#include "views/input_wait_texts.h"
#include "views/multi_screen_view.h"
#include "views/switch_view.h"
#include "views/view_dialogs.h"

namespace fs = std::filesystem;

namespace {

// Answers the views' dialogs from the test's script and records what they
// were asked.
class ScriptedViewDialogs final : public CancellingViewDialogs {
public:
    // Installing itself in the constructor and restoring whatever setViewDialogs returned in the
    // destructor limits the script to one fixture. The fixture declares it before the view, so it
    // is in place before the view is built and is removed only after the view is destroyed.
    ScriptedViewDialogs() { previous_ = setViewDialogs(this); }
    ~ScriptedViewDialogs() override { setViewDialogs(previous_); }

    // Records the expected value the view passes, so tests can compare the whole sequence of
    // dialogs, and answers with passwordAccepted.
    bool ConfirmPassword(QWidget*, const QString& expected) override
    {
        asked.push_back("password " + expected.toStdString());
        return passwordAccepted;
    }
    // An empty slot stands for the operator cancelling; a set one is handed back as the chosen
    // preset slot.
    std::optional<int> ChoosePresetSlot(QWidget*, const std::shared_ptr<CQelProcessor>&) override
    {
        asked.push_back("slot");
        return slot;
    }
    // The name is recorded as the view offers it, before any change. Only when saveAsName is set
    // is the name replaced and the dialog reported as accepted.
    bool SavePlanAs(QWidget*, const std::shared_ptr<CQelPlan>&, std::string& name) override
    {
        asked.push_back("save as " + name);
        if (!saveAsName)
            return false;
        name = *saveAsName;
        return true;
    }

    // Waits for nothing: records the inputs named and gives up, as the
    // operator may.
    bool WaitForInputs(QWidget*, InputReadWait& wait) override
    {
        // Returning false makes every caller abandon the send, so the recorded names are the only
        // trace of which inputs were still unread.
        asked.push_back("wait " + NamesList(wait.UnreadNames(), 10).toStdString());
        return false;
    }

    // Defaults: the password is accepted, while the slot and save-as dialogs act as cancelled
    // until a test sets them.
    bool passwordAccepted = true;
    std::optional<int> slot;
    std::optional<std::string> saveAsName;
    // Each dialog appends one entry in call order; tests clear it between steps.
    std::vector<std::string> asked;

private:
    // Restored by the destructor, so dialogs installed before this one come back afterwards.
    IViewDialogs* previous_ = nullptr;
};

// Press and release report the left button as the one that changed, a move reports none, and
// buttons gives the held state. sendEvent delivers synchronously, so the widget has handled the
// event before this returns.
void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// There is only one move, so the view sees a single jump from from to to. The events go to the
// viewport, where the view takes its mouse input, and the release holds no buttons.
void Drag(CMultiScreenView& view, QPoint from, QPoint to)
{
    Mouse(view.viewport(), QEvent::MouseButtonPress, from, Qt::LeftButton);
    Mouse(view.viewport(), QEvent::MouseMove, to, Qt::LeftButton);
    Mouse(view.viewport(), QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A model-1 processor linked to the simulator, selected with source 101;
// the view on a 2 x 2 plan of 1920 x 1080 screens.
class ExecView : public tavrix::test::UiTest {
protected:
    // The order matters. The output must match the plan's 1920 x 1080 at 60 so ExecutePlan does
    // not ask. The link must be connected before sources are marked read. Sources marked read keep
    // sends from stopping at the input wait, which one test undoes by resetting the read session.
    void SetUp() override
    {
        ASSERT_TRUE(WriteButtonImages());
        // Events left in the queue by earlier tests would otherwise reach this view.
        CEvtQueue::get_instance().Clear();
        link.processor->SetOutputResolution(1920, 1080, 60);
        AddTestSource(*link.processor, 101, 1920, 1080);
        CQelContext::SetSelSigSrc(1, 101);
        ASSERT_TRUE(tavrix::test::pumpUntil([&] { return link.processor->IsConnected(); }));
        MarkSourcesRead(*link.processor);
        // Edits send nothing unless a test sets m_bAutoExecute on the view.
        SetConfigBool("MulSView.AutoExecute", false);
        SetConfigBool("MulSView.FitModule", true);
        view.resize(1000, 600);
        view.show();
        view.SetPlan(plan);
        // Adds a first history entry, so tests can count the entries an edit adds after it.
        plan->AddHistory(kActNewPlan);
    }
    // The base teardown runs first, then anything it posted is cleared from the queue.
    void TearDown() override
    {
        tavrix::test::UiTest::TearDown();
        CEvtQueue::get_instance().Clear();
    }

    // Returns an empty string when nothing was prompted. This keeps back() off an empty list and
    // turns a missing prompt into a plain mismatch.
    QString LastPrompt() { return modal().prompts().empty() ? QString() : modal().prompts().back().text; }

    platform::SteadyClock clock;
    // Built from the clock declared just above; members are constructed in declaration order.
    LinkFixture link{clock, 1, 0};
    std::shared_ptr<CQelPlan> plan = MakeTestPlan(2, 2, kPlanUniform);
    ScriptedViewDialogs dialogs;
    CMultiScreenView view;
};

TEST_F(ExecView, ExecuteSendsThePlanOrSaysWhyNot)
{
    view.ExecutePlan(WallViewCore::kExecLayout, 1);
    // The plan has no windows, so a layout send is only the clear. SentBefore collects what was
    // sent since its last call, which is why later checks can expect it empty.
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"INPUT_FPGA CLEAR_OUTPUT_WIN\r\n"}));

    // The refresh rate alone differs: asked, and No sends nothing.
    link.processor->SetOutputResolution(1920, 1080, 50);
    // Queues a No for the next yes-or-no question.
    modal().answerYesNo(false);
    view.ExecutePlan(WallViewCore::kExecLayout, 1);
    EXPECT_EQ(LastPrompt(), QStringLiteral("当前方案的输出分辨率和设备不匹配，您确定执行该方案吗？"));
    EXPECT_TRUE(link.SentBefore().empty());
    // Restored so the later steps send without being asked.
    link.processor->SetOutputResolution(1920, 1080, 60);

    // The processor that receives is the one checked: the view's own id
    // names none here.
    view.m_nProcessorId = 9;
    view.ExecutePlan(WallViewCore::kExecLayout, 1);
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"INPUT_FPGA CLEAR_OUTPUT_WIN\r\n"}));
    view.m_nProcessorId = 1;

    // Not connected: told, nothing sent.
    link.channel->Close();
    // The close is noticed through the event pump, so the test waits for it before executing.
    ASSERT_TRUE(tavrix::test::pumpUntil([&] { return !link.processor->IsConnected(); }));
    // Declares that an information prompt is expected next.
    modal().expectInform();
    view.ExecutePlan(WallViewCore::kExecLayout, 1);
    EXPECT_EQ(LastPrompt(), QStringLiteral("处理器未连接，请连接处理器！"));
}

TEST_F(ExecView, AutoExecuteSendsEachEditBeforeRecordingIt)
{
    view.m_bAutoExecute = true;
    // With auto execute on, the drag that creates a window sends the layout and the window at
    // once. The history entry for it is checked afterwards.
    Drag(view, {100, 100}, {300, 250});
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"INPUT_FPGA SET_WINDOWS_USE_SCALER 1\r\n",
                                                           "INPUT_FPGA SET_WINDOWS_LAYOUT 1920 1080\r\n",
                                                           "INPUT_FPGA ADD_WINDOWS 101 1 320 280 1120 880\r\n",
                                                           "INPUT_FPGA ADD_WINDOWS_END\r\n"}));
    EXPECT_EQ(plan->GetNewestHistory()->GetKind(), kActNewWindow);

    // A logo window closed alone clears the wall, without an entry.
    view.m_nMode = WallViewCore::kModePlacingLogo;
    Mouse(view.viewport(), QEvent::MouseButtonPress, {600, 400}, Qt::LeftButton);
    Mouse(view.viewport(), QEvent::MouseButtonRelease, {600, 400}, Qt::NoButton);
    ASSERT_EQ(plan->GetWindowCount(), 2);
    // Taking the dragged window out of the plan directly leaves the logo alone.
    // DropDepartedWindows makes the view forget it, and the sends so far are then drained.
    plan->RemoveWindow(plan->GetWindowAt(0));
    view.DropDepartedWindows();
    link.SentBefore();
    const int entries = plan->GetHistoryCount();
    // Finds the middle of the logo's close button in view coordinates, so the click lands on it.
    const Rect close = view.geometry().GetCloseButtonRect(plan->GetWindowAt(0));
    const QPoint middle((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    Mouse(view.viewport(), QEvent::MouseButtonPress, middle, Qt::LeftButton);
    Mouse(view.viewport(), QEvent::MouseButtonRelease, middle, Qt::NoButton);
    EXPECT_EQ(plan->GetWindowCount(), 0);
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"INPUT_FPGA CLEAR_OUTPUT_WIN\r\n"}));
    EXPECT_EQ(plan->GetHistoryCount(), entries);

    // A model without a path for the plan: told, and still recorded.
    link.processor->SetKind(99);
    modal().expectInform();
    Drag(view, {100, 100}, {300, 250});
    EXPECT_EQ(LastPrompt(), QStringLiteral("发送失败!请重试!"));
    EXPECT_EQ(plan->GetNewestHistory()->GetKind(), kActNewWindow);
    EXPECT_EQ(plan->GetHistoryCount(), entries + 1);
}

TEST_F(ExecView, ARestoredHistorySendsOnceAfterShowingAgain)
{
    view.m_bAutoExecute = true; // kept in the settings while hidden
    // Repeated show and hide must not pile up subscriptions; the count check below proves they are
    // dropped again.
    for (int i = 0; i < 3; ++i) {
        view.hide();
        view.show();
    }
    ASSERT_EQ(view.ConnectionCount(), WallViewCore::kSubscriptionCount);
    // A recovered history on this plan, with auto execute on, must lead to exactly one send: here,
    // the clear of the empty plan.
    PostEvent(new CPlanHisRecoveredEvent(plan->GetId(), 1));
    PumpEvents();
    EXPECT_EQ(link.SentBefore(), (std::vector<std::string>{"INPUT_FPGA CLEAR_OUTPUT_WIN\r\n"}));
}

// Every send of a plan waits for the inputs it shows, and one that is not
// read is named in the refusal and sends nothing.
TEST_F(ExecView, EverySendWaitsForTheInputsItShows)
{
    const auto source = link.processor->GetSigSrc(101);
    source->SetName("1_2 DVI");
    // One window showing source 101 makes every send need that input.
    AddTestWindow(*plan, 101, Rect{0, 0, 1920, 1080});
    const std::shared_ptr<CQelPlan> routes = MakeTestPlan(2, 2, kPlanSwitch);
    // A switch plan routing to the same source, so the switch view's send needs it too.
    routes->SetSwitch(1000, 101);
    CSwitchView switching;
    switching.SetSwitchPlan(routes);
    // Slot 3 gets the store path past the slot dialog, and auto execute makes the drag send.
    dialogs.slot = 3;
    view.m_bAutoExecute = true;
    const std::pair<const char*, std::function<void()>> sends[] = {
        {"apply", [&] { view.ExecutePlan(WallViewCore::kExecLayout, 1); }},
        {"edit",
         [&] {
             Drag(view, {100, 100}, {300, 250});
         }},
        {"store", [&] { view.SavePlanToProcessor(); }},
        {"switch", [&] { switching.OnSend(); }},
    };
    for (const auto& [name, send] : sends) {
        SCOPED_TRACE(name);
        source->SetReadSession(0); // as after a reconnect
        // Cleared each round so back() is this send's own wait.
        dialogs.asked.clear();
        modal().expectInform();
        send();
        // Checked first so back() never runs on an empty list.
        ASSERT_FALSE(dialogs.asked.empty());
        EXPECT_EQ(dialogs.asked.back(), "wait 1_2 DVI");
        // The refusal is the shared unread-inputs text followed by the unread names.
        EXPECT_EQ(LastPrompt(), QString::fromUtf8(viewtext::kInputsUnread) + QStringLiteral("\n未读取的输入：1_2 DVI"));
        EXPECT_TRUE(link.SentBefore().empty());
    }
}

TEST_F(ExecView, SaveToProcessorAsksPasswordThenSlot)
{
    // On model 2 the chosen slot 3 goes into the first SET_KEY_MODE, the empty plan is cleared,
    // and mode 0 ends the sequence.
    link.processor->SetKind(2);
    dialogs.slot = 3;
    modal().expectInform();
    view.SavePlanToProcessor();
    // The password is asked before the slot.
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"password 739146", "slot"}));
    EXPECT_EQ(link.SentBefore(),
              (std::vector<std::string>{"INPUT_FPGA SET_KEY_MODE 3\r\n", "INPUT_FPGA CLEAR_OUTPUT_WINDOW 0 0\r\n",
                                        "INPUT_FPGA SET_KEY_MODE 0\r\n"}));
    EXPECT_EQ(LastPrompt(), QStringLiteral("保存至处理器完毕!"));

    // A refused password or a cancelled slot: silent, nothing sent.
    dialogs.asked.clear();
    dialogs.passwordAccepted = false;
    // A refused password ends before the slot dialog, and a cancelled slot ends after it, as the
    // recorded list shows.
    view.SavePlanToProcessor();
    dialogs.passwordAccepted = true;
    dialogs.slot.reset();
    view.SavePlanToProcessor();
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"password 739146", "password 739146", "slot"}));
    EXPECT_TRUE(link.SentBefore().empty());
    // Only the success prompt from the first save appears; neither refusal says anything.
    EXPECT_EQ(modal().prompts().size(), 1u);
}

TEST_F(ExecView, SavingWritesThePlanFileOrSaysItFailed)
{
    // The plan is made through the context's plan manager, since save as looks names up there.
    const auto manager = CQelContext::GetPlanMan();
    std::shared_ptr<CQelPlan> named = manager->CreatePlan("Hall");
    named->SetType(kPlanUniform);
    named->SetGrid(2, 2);
    named->SetResolution({1920, 1080, 60});
    named->SetDirty(true);
    view.SetPlan(named);
    // Saving writes Hall.plan into the plan folder and clears the dirty flag.
    view.SavePlan();
    EXPECT_TRUE(fs::exists(fs::path(qz::vok::path::GetPlanPath()) / "Hall.plan"));
    EXPECT_FALSE(named->IsDirty());

    // Save as to a name the manager does not hold keeps the plan shown.
    dialogs.saveAsName = "Elsewhere";
    // Elsewhere is not held by the manager, so the shown plan stays. Copy is held, so the view
    // switches to the manager's plan of that name.
    view.SavePlanAs();
    EXPECT_EQ(view.GetPlan(), named);
    std::shared_ptr<CQelPlan> copy = manager->CreatePlan("Copy");
    dialogs.saveAsName = "Copy";
    view.SavePlanAs();
    EXPECT_EQ(view.GetPlan(), copy);
    // Both dialogs were offered Hall, the name of the plan still shown at each call.
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"save as Hall", "save as Hall"}));

    // A file where the plan folder belongs.
    view.SetPlan(named);
    named->SetDirty(true);
    const fs::path folder = qz::vok::path::GetPlanPath();
    // Replacing the folder with an ordinary file at the same path makes the write fail, and the
    // plan stays dirty.
    fs::remove_all(folder);
    std::ofstream(folder) << "in the way";
    modal().expectInform();
    view.SavePlan();
    EXPECT_EQ(LastPrompt(), QStringLiteral("方案保存失败，请重试!"));
    EXPECT_TRUE(named->IsDirty());
}

} // namespace
