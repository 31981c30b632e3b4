// An apply and a store right after a connect, at the simulator: they wait
// for the inputs' sizes and send what a later one sends, or nothing.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

#include "context/context.h"
#include "dialogs/input_wait_dlg.h"
#include "dialogs/password_check.h"
#include "dialogs/preset_slot_dlg.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_settings.h"
#include "plan/input_wait.h"
#include "replies/reply_receiver.h"
#include "tests/builder/sender_test_support.h"
#include "tests/dialogs/dialog_test_support.h"
#include "tests/frame/plan_frame_fixture.h"
#include "tests/frame/test_processor.h"
#include "tests/model/link_fixture.h"
#include "views/multi_screen_view.h"

using namespace plantest;
using tavrix::test::pumpUntil;

TEST_F(PlanFrame, ApplyAndStoreRightAfterAConnectWaitForTheInputs)
{
    platform::ScaledClock clock{10};
    platform::ScopedClock scoped{clock};
    ProcessorSimulator simulator;
    simulator.AnswerType(0, 1);
    simulator.AnswerDisplayModeStoredFrom(1);
    InstallReplyPath();
    const auto processor = MakeModelEightProcessor(simulator.Port());
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, 100);
    dialogtest::ProgramDialogsInstalled dialogs;
    SetPasswordAccepted(true);
    MakeFrame();
    const auto plan = SavedPlan("Day");
    AddTestWindow(*plan, 100, Rect{0, 0, 1920, 1080});
    AddTestWindow(*plan, 201, Rect{2000, 500, 3000, 1500});
    CMultiScreenView& view = *frame->ActiveWallView();
    view.SetPlan(plan);

    // What an apply (or a store) sends `ms` after a connect of its own; with
    // the status poll off only the wait reads sizes, so each shows it.
    QString shown;
    const auto sentAfter = [&](int ms, bool store, const char* told) {
        processor->settings().SetStatusPoll(false);
        const uint64_t before = processor->link().Session();
        if (before == 0)
            frame->OnCommand(cmd::kConnectTcp);
        else
            simulator.DropConnections();
        EXPECT_TRUE(pumpUntil([&] { return processor->link().Session() > before; }, 20000));
        const auto connected = platform::Now();
        pumpUntil([&] { return platform::MillisSince(connected) >= ms; });
        simulator.ClearLines();
        if (store)
            dialogtest::AnswerAs<C4H1ShortcutKeysDlg>(
                [](C4H1ShortcutKeysDlg& dialog) { dialog.m_nSlot = 3, dialog.accept(); });
        modal().answerDialog([&](QDialog& dialog) {
            shown = dialog.findChild<QLabel*>()->text();
            return dynamic_cast<CInputWaitDlg*>(&dialog) ? dialog.exec() : int(QDialog::Rejected);
        });
        if (told)
            modal().expectInform();
        store ? view.SavePlanToProcessor() : void(frame->OnCommand(WallViewCore::kCmdExecute));
        EXPECT_TRUE(!told || LastPrompt() == QString::fromUtf8(told)) << LastPrompt().toStdString();
        processor->QueueCommand("MARK\r\n");
        EXPECT_TRUE(pumpUntil([&] { return simulator.WaitForLine("MARK\r\n", std::chrono::milliseconds(0)); }));
        std::vector<std::string> lines = simulator.Texts();
        std::erase_if(lines, [](const std::string& line) {
            return line.starts_with("I_F RISR") || line.starts_with("GP TYPE") || line.starts_with("GP CDMS");
        });
        return lines;
    };
    for (const bool store : {false, true}) {
        // Each with its own input signal: what an earlier link read is no
        // size of this one.
        const int width = store ? 1024 : 1280;
        const int height = store ? 768 : 720;
        simulator.AnswerInputSignal(width, height);
        const char* told = store ? "保存至处理器完毕!" : nullptr;
        const auto late = sentAfter(5000, store, told);
        EXPECT_EQ(sentAfter(100, store, told), late) << store;
        EXPECT_EQ(sentAfter(1000, store, told), late) << store;
        // Built on the size read, not the file's 1920 x 1080.
        const std::string scaler = "I_F SCALER_SETUP 1 0 0 " + std::to_string(width) + " " + std::to_string(height);
        EXPECT_TRUE(std::any_of(late.begin(), late.end(), [&](auto& line) { return line.starts_with(scaler); }));
    }
    // Naming the inputs it waits for, as the source tree does.
    const std::string unread = "\n未读取的输入：2_1 DVI、3_2 DVI";
    EXPECT_EQ(shown.toStdString(), "正在读取处理器输入信号的分辨率，请稍等... 10" + unread);

    // Sizes that never come: told after 10 s, nothing sent.
    simulator.Silence("I_F RISR");
    const auto asked = platform::Now();
    EXPECT_EQ(sentAfter(100, false, (viewtext::kInputsUnread + unread).c_str()), std::vector<std::string>{"MARK\r\n"});
    EXPECT_GE(platform::MillisSince(asked), InputReadWait::kLimitMs);
    frame.reset();
    processor->Disconnect();
}
