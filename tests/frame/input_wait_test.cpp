// An apply and a store right after a connect, in the running frame against
// the simulator, time scaled down: they wait for the inputs' sizes and send
// what a later one sends, or, when the sizes never come, nothing.
#include <gtest/gtest.h>

#include "context/context.h"
#include "dialogs/input_wait_dlg.h"
#include "dialogs/modal_view_dialogs.h"
#include "frame/command_ids.h"
#include "frame/main_frame.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_records.h"
#include "plan/input_wait.h"
#include "plan/plan.h"
#include "platform/ui/modal.h"
#include "replies/reply_receiver.h"
#include "tests/builder/sender_test_support.h"
#include "tests/frame/plan_frame_fixture.h"
#include "tests/frame/test_processor.h"
#include "tests/model/link_fixture.h"
#include "views/multi_screen_view.h"

using namespace plantest;
using tavrix::test::pumpUntil;

namespace {

// Runs every dialog as the operator would and keeps what it was told.
class RunningModal final : public ui::ModalHost {
public:
    void inform(QWidget*, const QString& text) override { told.push_back(text); }
    bool askYesNo(QWidget*, const QString&) override { return false; }
    int runDialog(QDialog& dialog) override
    {
        if (auto* wait = dynamic_cast<CInputWaitDlg*>(&dialog))
            waits.push_back(wait->Text());
        return dialog.exec();
    }
    int popupMenu(QWidget*, const ui::MenuSpec&, const QPoint&, const ui::PopupOptions&) override { return 0; }
    void cancelPopup() override {}
    QString chooseFile(QWidget*, const ui::FileChoice&) override { return {}; }
    std::optional<ui::ColorRef> chooseColour(QWidget*, ui::ColorRef) override { return std::nullopt; }
    std::vector<QString> told;
    std::vector<QString> waits;
};

// The store's password and slot given.
class StoringDialogs final : public CancellingViewDialogs {
public:
    bool ConfirmPassword(QWidget*, const QString&) override { return true; }
    std::optional<int> ChoosePresetSlot(QWidget*, const std::shared_ptr<CQelProcessor>&) override { return 3; }
    bool WaitForInputs(QWidget* parent, InputReadWait& wait) override
    {
        return ProgramViewDialogs().WaitForInputs(parent, wait);
    }
};

} // namespace

TEST_F(PlanFrame, ApplyAndStoreRightAfterAConnectWaitForTheInputs)
{
    platform::ScaledClock clock{10};
    platform::ScopedClock scoped{clock};
    ProcessorSimulator simulator;
    simulator.AnswerType(0, 1);
    simulator.AnswerInputSignal(1280, 720);
    simulator.AnswerDisplayModeStoredFrom(1);
    // The discovery makes the inputs of boards 1 and 2 anew, unread.
    simulator.Respond("GP READ_SLOT_MESSAGE", [](const std::string&, int) {
        return std::optional<std::vector<ProcessorSimulator::Answer>>{{{"GP RSMG 1 1 2 4\r\nGP RSMG 2 1 2 4\r\n"}}};
    });
    InstallReplyPath();
    const auto processor = MakeModelEightProcessor(simulator.Port());
    processor->records().SetResolutionList({{3, "1080p", {1920, 1080, 60}}});
    CQelContext::GetProMan()->AddProcessor(processor);
    CQelContext::SetSelSigSrc(1, 100);
    RunningModal host;
    ui::ModalHost* scripted = ui::setModalHost(&host);
    StoringDialogs dialogs;
    IViewDialogs* previous = setViewDialogs(&dialogs);
    MakeFrame();
    const auto plan = SavedPlan("Day");
    AddTestWindow(*plan, 100, Rect{0, 0, 1920, 1080});
    AddTestWindow(*plan, 201, Rect{2000, 500, 3000, 1500});
    CMultiScreenView& view = *frame->ActiveWallView();
    view.SetPlan(plan);

    // What reaches the simulator from `send` on, discovery and polls left out.
    const auto sentBy = [&](const std::function<void()>& send, const std::string& last) {
        simulator.ClearLines();
        send();
        EXPECT_TRUE(pumpUntil([&] { return simulator.WaitForLine(last, std::chrono::milliseconds(0)); }, 20000));
        std::vector<std::string> lines = simulator.Texts();
        std::erase_if(lines, [](const std::string& line) {
            return line.starts_with("I_F RISR") || line.starts_with("GP TYPE") || line.starts_with("GP SOT") ||
                   line.starts_with("GP READ_SLOT") || line.starts_with("GP CDMS");
        });
        return lines;
    };
    const auto apply = [&] {
        frame->OnCommand(WallViewCore::kCmdExecute);
        processor->QueueCommand("MARK\r\n");
    };
    const auto store = [&] {
        view.SavePlanToProcessor();
        EXPECT_EQ(host.told.back(), QStringLiteral("保存至处理器完毕!"));
    };
    // Each at 0.1 s, 1 s and 5 s after a connect of its own.
    std::map<std::string, std::vector<std::vector<std::string>>> sent;
    for (const bool storing : {false, true}) {
        for (const int ms : {100, 1000, 5000}) {
            const uint64_t before = processor->link().Session();
            if (before == 0)
                frame->OnCommand(cmd::kConnectTcp);
            else
                simulator.DropConnections();
            ASSERT_TRUE(pumpUntil([&] { return processor->link().Session() > before; }, 20000));
            const auto connected = platform::Now();
            pumpUntil([&] { return platform::MillisSince(connected) >= ms; });
            sent[storing ? "store" : "apply"].push_back(storing ? sentBy(store, "GP SDMI 0\r\n")
                                                                : sentBy(apply, "MARK\r\n"));
        }
    }
    for (const auto& [kind, runs] : sent) {
        EXPECT_EQ(runs[0], runs[2]) << kind;
        EXPECT_EQ(runs[1], runs[2]) << kind;
        // Built on the size read, not the discovery's 1920 x 1080.
        const std::string scaler = "I_F SCALER_SETUP 1 0 0 1280 720 0 1279 0 719 1920 1080\r\n";
        EXPECT_NE(std::find(runs[2].begin(), runs[2].end(), scaler), runs[2].end()) << kind;
    }
    ASSERT_FALSE(host.waits.empty());
    EXPECT_EQ(host.waits[0], QStringLiteral("正在读取处理器输入信号的分辨率，请稍等... 10"));

    // Sizes that never come: told after 10 s, nothing sent.
    simulator.Silence("I_F RISR");
    const uint64_t before = processor->link().Session();
    simulator.DropConnections();
    ASSERT_TRUE(pumpUntil([&] { return processor->link().Session() > before; }, 20000));
    for (const auto& send : {std::function<void()>([&] { frame->OnCommand(WallViewCore::kCmdExecute); }),
                             std::function<void()>([&] { view.SavePlanToProcessor(); })}) {
        const auto asked = platform::Now();
        EXPECT_EQ(sentBy(
                      [&] {
                          send();
                          processor->QueueCommand("MARK\r\n");
                      },
                      "MARK\r\n"),
                  std::vector<std::string>{"MARK\r\n"});
        EXPECT_GE(platform::MillisSince(asked), InputReadWait::kLimitMs);
        EXPECT_EQ(host.told.back(), QString::fromUtf8(viewtext::kInputsUnread));
    }
    frame.reset();
    setViewDialogs(previous);
    ui::setModalHost(scripted);
    processor->Disconnect();
}
