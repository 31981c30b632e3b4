// An apply and a store right after a connect, at the simulator: they wait
// for the inputs' sizes and send what a later one sends, or nothing.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <thread>

#include "comm/tcp_client.h"
#include "context/context.h"
#include "core/event_pump.h"
#include "dialogs/input_wait_dlg.h"
#include "dialogs/password_check.h"
#include "dialogs/preset_slot_dlg.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "model/pro_delay_sender.h"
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
#include "tests/support/stepping.h"
#include "views/multi_screen_view.h"

using namespace plantest;
using namespace std::chrono_literals;
using tavrix::test::pumpUntil;
using tavrix::test::stepThen;
using tavrix::test::stepUntil;
using tavrix::test::SleeperStepper;

TEST_F(PlanFrame, ApplyAndStoreRightAfterAConnectWaitForTheInputs)
{
    platform::SteppedClock clock;
    platform::ScopedClock scoped{clock};
    ProcessorSimulator simulator;
    simulator.AnswerType(0, 1);
    simulator.AnswerDisplayModeStoredFrom(1);
    InstallReplyPath();
    const auto processor = MakeModelEightProcessor(simulator.Port());
    // Its link, sender and jobs wait on the stepped clock: they end before it.
    const tavrix::test::StoppedBeforeTheClock stopped(clock, processor);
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

    // Steps the sender's pauses, delivering the model's events, until
    // `done` holds.
    const auto stepLines = [&](auto done) {
        return stepUntil(clock, dialogtest::kSenderPauses, [&] {
            PumpEvents();
            return done();
        });
    };
    const auto senderStart = std::chrono::milliseconds(CQelProDelaySender::kStartDelayMs);
    const auto checkEvery = std::chrono::milliseconds(InputReadWait::kCheckMs);
    const auto limit = std::chrono::milliseconds(InputReadWait::kLimitMs);
    // The display-mode store's wait before its first poll.
    const auto storePollGap = 100ms;
    std::thread storeStepper;
    bool sizesCome = true;

    // What an apply (or a store) sends `ms` after a connect of its own; with
    // the status poll off only the wait reads sizes, so each shows it.
    QString shown;
    const auto sentAfter = [&](int ms, bool store, const char* told) {
        processor->settings().SetStatusPoll(false);
        const uint64_t before = processor->link().Session();
        // The link lets its socket go after a wait.
        if (before != 0) {
            const SleeperStepper stepper(clock, qz::net::tcp_client::kShutdownWait);
            frame->OnCommand(cmd::kDisconnect);
        }
        frame->OnCommand(cmd::kConnectTcp);
        EXPECT_TRUE(pumpUntil([&] { return processor->link().Session() > before; }, 20000));
        // `ms` pass: the connect's lines go at the sender's pace (after its
        // start wait) as far as they get meanwhile, and what they bring is
        // delivered. Once nothing more waits, what is on its way is let
        // through, so that no line is still being written when the rest of
        // the time passes at once.
        const auto until = platform::Now() + std::chrono::milliseconds(ms);
        while (platform::Now() < until) {
            QCoreApplication::processEvents();
            PumpEvents();
            if (!clock.AdvanceToNextSleeper(std::min<platform::Duration>(senderStart, until - platform::Now()), 50ms))
                break;
        }
        simulator.ClearLines();
        processor->QueueCommand("MARK\r\n");
        EXPECT_TRUE(stepLines([&] { return simulator.WaitForLine("MARK\r\n", std::chrono::milliseconds(0)); }));
        if (platform::Now() < until)
            clock.Advance(until - platform::Now());
        PumpEvents();
        simulator.ClearLines();
        if (store)
            dialogtest::AnswerAs<C4H1ShortcutKeysDlg>(
                [](C4H1ShortcutKeysDlg& dialog) { dialog.m_nSlot = 3, dialog.accept(); });
        modal().answerDialog([&](QDialog& dialog) {
            shown = dialog.findChild<QLabel*>()->text();
            if (!dynamic_cast<CInputWaitDlg*>(&dialog))
                return int(QDialog::Rejected);
            dialog.show();
            // Its first look asks for the sizes; once they are read the
            // next look ends the wait. Sizes that never come: its time
            // runs out (looked at once, past it).
            if (sizesCome) {
                clock.Advance(checkEvery);
                EXPECT_TRUE(stepLines([&] { return UnreadInputs(*plan, *processor).empty(); }));
                EXPECT_TRUE(stepThen(clock, checkEvery, [&] { return !dialog.isVisible(); }));
            } else {
                EXPECT_TRUE(stepThen(clock, limit, [&] { return !dialog.isVisible(); }));
            }
            if (store)
                storeStepper = std::thread([&, from = platform::Now()] {
                    EXPECT_TRUE(clock.WaitForSleeper(from + storePollGap, 20s));
                    clock.Advance(storePollGap);
                });
            return dialog.result();
        });
        if (told)
            modal().expectInform();
        store ? view.SavePlanToProcessor() : void(frame->OnCommand(WallViewCore::kCmdExecute));
        if (storeStepper.joinable())
            storeStepper.join();
        EXPECT_TRUE(!told || LastPrompt() == QString::fromUtf8(told)) << LastPrompt().toStdString();
        processor->QueueCommand("MARK\r\n");
        EXPECT_TRUE(stepLines([&] { return simulator.WaitForLine("MARK\r\n", std::chrono::milliseconds(0)); }));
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
    sizesCome = false;
    const auto asked = platform::Now();
    EXPECT_EQ(sentAfter(100, false, (viewtext::kInputsUnread + unread).c_str()), std::vector<std::string>{"MARK\r\n"});
    EXPECT_GE(platform::MillisSince(asked), InputReadWait::kLimitMs);
    frame.reset();
}
