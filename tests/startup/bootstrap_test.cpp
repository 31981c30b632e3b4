/*
 * A gtest suite that runs CTavrixBootstrap through Start, Close and Shutdown against real files
 * under the main path and checks what it leaves on disk, in the program log, on stderr and in the
 * context. The fixture clears the working folders, builds a runtime folder, writes a TOLM.INI with
 * log level 3 and empties the event queue before each test, then destroys the context after it, so
 * each Start builds a fresh context. The tests cover choosing the selected processor and source,
 * starting past damaged files, saving on close when some targets cannot be written, removing
 * leftover temporary files, and a close that interrupts queued commands or a plan apply, with
 * ProcessorSimulator standing in for the device on loopback.
 */
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <csignal>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <thread>

#include "startup/bootstrap.h"
#include "context/context.h"
#include "core/damaged_files.h"
#include "core/event_queue.h"
#include "comm/net_manager.h"
#include "corlane/app_path.h"
#include "model/net_type.h"
#include "model/processor.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "corlane/file_store.h"
#include "plan/cycle_plan.h"
#include "plan/plan.h"
#include "startup/termination_signals.h"
#include "tests/builder/model10_wall.h"
#include "tests/builder/sender_test_support.h"
#include "tests/model/link_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_faults.h"
#include "tests/support/processor_simulator.h"
#include "tests/support/recording_channel.h"
#include "tests/support/scoped_setting.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using tavrix::test::ReadText;
using tavrix::test::WriteText;

namespace {

// Processor file opening with every other section empty; tests append a SignalSource section and
// the closing tag, or cut the text off to make the file damaged.
const std::string kFileStart = "<?xml version=\"1.0\"?><Processor version=\"V1\" protype=\"8\" Authorization=\"0\">"
                               "<App/><Connect/><Boards/><SignalOut/><VideoWall/><OutResolutions/><PlanNameSet/>";

std::string ProFile()
{
    return CQelProcessor::ProFilePath();
}

std::string Sys(const std::string& name)
{
    return qz::vok::path::GetSysPath() + "/" + name;
}

// Each entry in /proc/self/task is one thread of this process, so comparing counts taken before
// and after a close shows whether any thread was left running.
size_t ThreadCount()
{
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

// rfind with position 0 is a prefix test, so only log files whose names begin with "TAVRIX-" are
// joined, in whatever order the directory walk yields; callers therefore only search the text for
// substrings.
std::string ProgramLogText()
{
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(qz::vok::path::GetLogPath()))
        if (entry.path().filename().string().rfind("TAVRIX-", 0) == 0)
            all += ReadText(entry.path());
    return all;
}

class Bootstrap : public ::testing::Test {
protected:
    // Removing these folders keeps one test's files and logs from reaching the next; the runtime
    // folder is made again inside the main path after the removal.
    void SetUp() override
    {
        for (const char* folder : {"Sys", "Hardware", "Log", "Plan", "rt"})
            fs::remove_all(qz::vok::path::GetMainPath() + "/" + folder);
        runtime = tavrix::test::MakeRuntimeFolder(qz::vok::path::GetMainPath() + "/rt").string();
        WriteText(Sys("TOLM.INI"), "[LOG]\nLOGLEVEL=3\n");
        CEvtQueue::get_instance().Clear();
    }
    void TearDown() override { CQelContext::Destroy(); }

    std::string runtime;
};

} // namespace

// Only "1" and "true" give 1; any other value, an empty value, a missing attribute, unterminated
// XML, a root element other than Processor and a missing file all give 0.
TEST(NetType, OnlyOneOrTrueMeansWaitForTheEcho)
{
    const std::string path = ProFile();
    const auto with = [&](const std::string& attribute) {
        WriteText(path, "<?xml version=\"1.0\"?><Processor version=\"V1\"" + attribute + "/>");
        return int(ReadProcessorNetType(path));
    };
    EXPECT_EQ(with(" NetType=\"1\""), 1);
    EXPECT_EQ(with(" NetType=\"true\""), 1);
    EXPECT_EQ(with(" NetType=\"0\""), 0);
    EXPECT_EQ(with(" NetType=\"false\""), 0);
    EXPECT_EQ(with(" NetType=\"2\""), 0);
    EXPECT_EQ(with(" NetType=\"\""), 0);
    EXPECT_EQ(with(""), 0);

    WriteText(path, "<Processor NetType=\"1\"");
    EXPECT_EQ(ReadProcessorNetType(path), 0);
    WriteText(path, "<?xml version=\"1.0\"?><Other NetType=\"1\"/>");
    EXPECT_EQ(ReadProcessorNetType(path), 0);
    fs::remove(path);
    EXPECT_EQ(ReadProcessorNetType(path), 0);
}

// The file lists source 300 before 200, and 300 is selected, so the choice follows file order, not
// the lowest id.
TEST_F(Bootstrap, StartSelectsTheFirstSourceOfProcessorOne)
{
    WriteText(ProFile(),
              kFileStart + "<SignalSource><SigSrc id=\"300\"/><SigSrc id=\"200\"/></SignalSource></Processor>");
    {
        CTavrixBootstrap bootstrap(runtime);
        ASSERT_EQ(bootstrap.Start(), CTavrixBootstrap::StartResult::Run);
        EXPECT_EQ(CQelContext::GetSelProcessorId(), 1);
        EXPECT_EQ(CQelContext::GetSelSigSrcId(), 300);
        EXPECT_TRUE(TakeFileNotices().empty());
    }
    // The log is read only after the inner bootstrap has gone out of scope.
    EXPECT_NE(ProgramLogText().find(" EV> Start"), std::string::npos);

    // With no SignalSource section, processor 1 still exists but neither a processor nor a source
    // is selected, both reading -1.
    WriteText(ProFile(), kFileStart + "</Processor>");
    CTavrixBootstrap bootstrap(runtime);
    ASSERT_EQ(bootstrap.Start(), CTavrixBootstrap::StartResult::Run);
    EXPECT_NE(CQelContext::GetProMan()->FindById(1), nullptr);
    EXPECT_EQ(CQelContext::GetSelProcessorId(), -1);
    EXPECT_EQ(CQelContext::GetSelSigSrcId(), -1);
}

TEST_F(Bootstrap, BadFilesNeverStopStartUp)
{
    // Control bytes, a stray bracket and 0xff make the text neither valid INI nor valid XML.
    const std::string garbage = "\x01\x02<not [ini or xml\xff";
    for (const char* name : {"Main.ini", "MultiScreenView.ini", "TOLM.INI", "LanguageTr.xml"})
        WriteText(Sys(name), garbage);
    WriteText(qz::vok::path::GetPlanPath() + "/PlanList.txt", garbage);
    WriteText(qz::vok::path::GetPlanPath() + "/CyclePlanList.clt", garbage);
    // The processor file stops inside an attribute value, so no source in it can be kept.
    WriteText(ProFile(), kFileStart + "<SignalSource><SigSrc id=\"3");

    CTavrixBootstrap bootstrap(runtime);
    testing::internal::CaptureStderr();
    ASSERT_EQ(bootstrap.Start(), CTavrixBootstrap::StartResult::Run);
    const std::string told = testing::internal::GetCapturedStderr();
    ASSERT_NE(CQelContext::GetProMan()->FindById(1), nullptr);
    EXPECT_EQ(CQelContext::GetProMan()->FindById(1)->records().GetSigSrcCount(), 0u);
    // Each damaged file is named on stderr and kept, once, for the window.
    const std::vector<std::string> damaged{Sys("Main.ini"),
                                           Sys("MultiScreenView.ini"),
                                           Sys("LanguageTr.xml"),
                                           ProFile(),
                                           qz::vok::path::GetPlanPath() + "/PlanList.txt",
                                           qz::vok::path::GetPlanPath() + "/CyclePlanList.clt"};
    // TOLM.INI also holds garbage but is not among the reported files; the second take being empty
    // shows that taking the notices clears them.
    EXPECT_EQ(TakeFileNotices(), (std::map<FileNotice, std::vector<std::string>>{{FileNotice::damaged, damaged}}));
    EXPECT_TRUE(TakeFileNotices().empty());
    for (const std::string& path : damaged)
        EXPECT_NE(told.find(path), std::string::npos) << path << " not in\n" << told;

    // After Close the damaged processor text survives unchanged in a ".bad" copy, while new
    // processor and Main.ini files are written with NetType read as 0 and Singleton=1.
    bootstrap.Close();
    EXPECT_EQ(ReadText(ProFile() + ".bad"), kFileStart + "<SignalSource><SigSrc id=\"3");
    EXPECT_EQ(ReadProcessorNetType(ProFile()), 0);
    EXPECT_NE(ReadText(ProFile()).find("<Processor"), std::string::npos);
    EXPECT_NE(ReadText(Sys("Main.ini")).find("Singleton=1"), std::string::npos);
}

TEST_F(Bootstrap, CloseWritesEachFileOnceAndGoesOnPastOneItCannotWrite)
{
    CTavrixBootstrap bootstrap(runtime);
    ASSERT_EQ(bootstrap.Start(), CTavrixBootstrap::StartResult::Run);
    // Main.ini and one cycle plan cannot be written: folders stand in
    // their places.
    fs::remove(Sys("Main.ini"));
    // A directory where Main.ini should be makes writing it fail without any permission tricks.
    fs::create_directories(Sys("Main.ini"));
    for (const char* name : {"blocked", "fine"})
        ASSERT_TRUE(CQelContext::GetCyclePlanMan()->Add(std::make_shared<CQelCyclePlan>(name)));
    fs::create_directories(CQelCyclePlan::FilePath("blocked"));
    // Close goes on past both failures: the other files and the "fine" cycle plan are written, and
    // the log names only Main.ini and "blocked".
    bootstrap.Close();
    EXPECT_TRUE(fs::is_directory(Sys("Main.ini")));
    EXPECT_TRUE(fs::exists(Sys("MultiScreenView.ini")));
    EXPECT_TRUE(fs::exists(ProFile()));
    EXPECT_TRUE(fs::exists(CQelCyclePlan::FilePath("fine")));
    const std::string log = ProgramLogText();
    EXPECT_NE(log.find("cannot save Main.ini"), std::string::npos);
    EXPECT_NE(log.find("cannot save cycle plan \"blocked\""), std::string::npos);
    EXPECT_EQ(log.find("cannot save cycle plan \"fine\""), std::string::npos);

    EXPECT_TRUE(fs::exists(qz::vok::path::GetPlanPath() + "/PlanList.txt"));
    EXPECT_TRUE(fs::exists(qz::vok::path::GetPlanPath() + "/CyclePlanList.clt"));

    // These files are removed after the first Close; the second Close and the Shutdown do not
    // write MultiScreenView.ini, the processor file or PlanList.txt again.
    for (const std::string& path :
         {Sys("MultiScreenView.ini"), ProFile(), qz::vok::path::GetPlanPath() + "/PlanList.txt",
          qz::vok::path::GetPlanPath() + "/CyclePlanList.clt"})
        fs::remove(path);
    bootstrap.Close();
    bootstrap.Shutdown();
    EXPECT_FALSE(fs::exists(Sys("MultiScreenView.ini")));
    EXPECT_FALSE(fs::exists(ProFile()));
    EXPECT_FALSE(fs::exists(qz::vok::path::GetPlanPath() + "/PlanList.txt"));
}

// A save killed in a close leaves its temporary file beside the file it
// saved (beside a link's target, for a plan file that is a link); the next
// run clears every such file of its own, whether it writes that file again
// or finds it unchanged: the plan folder's as its start reads the folder,
// the others' as its close saves their files.
TEST_F(Bootstrap, EveryRunRemovesTheLeftoversOfItsFilesChangedOrNot)
{
    const std::string plans = qz::vok::path::GetPlanPath();
    // The plan folder holds a link to a file outside it, so a temporary file left for the link
    // sits beside the target, in this outside folder.
    const std::string elsewhere = fs::absolute("linked").string();
    fs::create_directories(elsewhere);
    WriteText(elsewhere + "/target.plan", "");
    fs::create_symlink(elsewhere + "/target.plan", plans + "/linked.plan");
    WriteText(plans + "/PlanList.txt", "p\r\n");
    for (int start = 0; start < 2; ++start) { // the second finds every file as it will save it
        for (const std::string& file :
             {Sys("Main.ini"), Sys("MultiScreenView.ini"), ProFile(), plans + "/PlanList.txt",
              plans + "/CyclePlanList.clt", plans + "/c.cycle", plans + "/p.plan", plans + "/linked.plan"})
            EXPECT_EQ(tavrix::test::RunInChild([&]() -> std::string {
                          qz::vok::file_store::pending_replace save;
                          std::string error;
                          if (!save.prepare(file, "half", error))
                              return error;
                          ::_exit(0); // killed between writing and renaming
                      }),
                      "");
        CTavrixBootstrap bootstrap(runtime);
        ASSERT_EQ(bootstrap.Start(), CTavrixBootstrap::StartResult::Run);
        // Adding cycle plan "c" means the Shutdown saves c.cycle, so that file is among the ones
        // whose leftovers must go.
        CQelContext::GetCyclePlanMan()->Add(std::make_shared<CQelCyclePlan>("c"));
        bootstrap.Shutdown();
        // Sys("") names the Sys folder itself; every folder where a temporary file was left,
        // including the link target's folder, must hold no name containing ".tmp".
        for (const std::string& folder : {Sys(""), qz::vok::path::GetHardwarePath(), plans, elsewhere})
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

TEST_F(Bootstrap, CloseDropsQueuedCommandsAndLeavesNoThreadBehind)
{
    ProcessorSimulator simulator;
    // Counted after the simulator starts, so its own threads are in both counts and only the
    // bootstrap's threads affect the comparison.
    const size_t threadsBefore = ThreadCount();
    uint32_t channelId = 0;
    {
        CTavrixBootstrap bootstrap(runtime);
        ASSERT_EQ(bootstrap.Start(), CTavrixBootstrap::StartResult::Run);
        auto processor = CQelContext::GetProMan()->FindById(1);
        ASSERT_NE(processor, nullptr);
        auto channel = std::make_shared<CRecordingChannel>(&CNetManager::get_instance(), "PRO_Tcp_1");
        channel->Settings().put("server_addr", "127.0.0.1");
        channel->Settings().put("server_port", std::to_string(simulator.Port()));
        channelId = CNetManager::get_instance().Register(channel);
        processor->settings().SetChannelId(channelId);
        // A sender pause with 10000 queued commands means far fewer than 10000 can have reached
        // the simulator when Close runs, which the check on the received count relies on.
        processor->link().SetSenderPause(25);
        channel->Open();
        ASSERT_TRUE(simulator.WaitForConnection(std::chrono::seconds(20)));
        for (int i = 0; i < 10000; ++i)
            ASSERT_TRUE(processor->QueueCommand("GP TEST " + std::to_string(i) + "\r\n"));
        processor.reset();
        channel.reset();

        bootstrap.Close();
        bootstrap.Shutdown();
    }
    // The channel is removed from the net manager only after the bootstrap is gone; the thread
    // count is compared after that removal.
    CNetManager::get_instance().CloseAndRemove(channelId);
    EXPECT_EQ(ThreadCount(), threadsBefore);
    EXPECT_LT(simulator.Texts().size(), 10000u);

    const std::string log = ProgramLogText();
    const size_t at = log.find("queued commands dropped");
    ASSERT_NE(at, std::string::npos);
    // A search starting past the first match must find nothing, so the drop is logged exactly once
    // even though Close and Shutdown both run.
    EXPECT_EQ(log.find("queued commands dropped", at + 1), std::string::npos);
}

// A close at the start, in the middle and at the end of an apply: its lines
// all arrive, or the close names the plan and the lines that did not (the
// one a drop caught before its echo may have arrived). The sender log lists
// only the lines the device took.
TEST_F(Bootstrap, CloseLetsAnApplyArriveOrNamesWhatDidNot)
{
    const tavrix::test::HangGuard guard(120);
    // Handlers are installed so the SIGTERM raised below reaches the program's termination
    // handling and does not end the test process.
    InstallTerminationHandlers();
    enum Cut { None, Drop, Signal }; // what cuts the close's wait three lines on
    // Five cases: a close at the start, middle and end of the apply with nothing cutting its wait,
    // a close at the start with the connection dropped after three lines, and a close in the
    // middle with SIGTERM raised after three more lines.
    for (const auto& [at, cut] : {std::pair{0.0, None}, {0.5, None}, {1.0, None}, {0.0, Drop}, {0.5, Signal}}) {
        SCOPED_TRACE(testing::Message() << "close at " << at << ", cut " << cut);
        fs::remove_all(qz::vok::path::GetLogPath());
        ProcessorSimulator simulator;
        CTavrixBootstrap bootstrap(runtime);
        ASSERT_EQ(bootstrap.Start(), CTavrixBootstrap::StartResult::Run);
        // g_NetType is 1 only for this iteration, and the sender then waits for each line's echo.
        const ScopedSetting echoes(g_NetType, uint8_t{1});
        const auto processor = CQelContext::GetProMan()->FindById(1);
        PointAtLoopback(*processor, simulator.Port());
        processor->link().SetReplyTimeout(2s);
        ASSERT_TRUE(processor->Connect() && tavrix::test::WaitFor([&] { return processor->IsConnected(); }, 20s));
        BuildModel10(*processor);
        SelectTestProcessor(processor);
        const auto plan = MakeTestPlan(kModel10Side, kModel10Side);
        plan->SetName("Evening");
        AddModel10Windows(*plan, 4);
        std::vector<std::string> queued;
        // Every line the apply queues is recorded, giving the full count to compare with what
        // arrived.
        processor->link().SetPushObserver([&](std::string_view text, int32_t) { queued.emplace_back(text); });
        ASSERT_TRUE(plan->Apply(0, nullptr));
        // For example, 40 queued lines with at 0.5 give closeAt 20, so Close starts once the
        // simulator has seen 20 lines.
        const size_t closeAt = size_t(at * double(queued.size()));
        ASSERT_TRUE(simulator.WaitForLines(closeAt, 20s));
        simulator.DropAfterLines(cut == Drop ? 3 : 0);
        // Echoed slowly from here on, so that a starved signalling thread
        // still raises its signal while lines are left to go.
        if (cut == Signal)
            simulator.SetEchoAll(true, 100ms);
        // The && chain short-circuits, so only the Signal case waits for three more lines and then
        // raises SIGTERM; the jthread joins at the end of each iteration.
        const std::jthread again(
            [&] { cut == Signal&& simulator.WaitForLines(closeAt + 3, 20s) && !::raise(SIGTERM); });
        testing::internal::CaptureStderr();
        bootstrap.Close();
        const std::string told = testing::internal::GetCapturedStderr();
        // Clearing the request stops the next iteration's close from being cut by this SIGTERM.
        ClearTerminationRequest();
        const std::vector<std::string> arrived = simulator.Texts();
        unsigned unsent = 0;
        // If stderr lacks the plan's name, find returns npos, min clamps the pointer to the end of
        // the text, sscanf reads nothing and unsent stays 0.
        std::sscanf(told.c_str() + std::min(told.find("plan \"Evening\": "), told.size()), "plan \"Evening\": %u",
                    &unsent);
        const size_t missing = queued.size() - arrived.size();
        // For example, 40 queued and 37 arrived give missing 3; unsent must be 3, or 3 or 4 in the
        // Drop case, where the line cut before its echo may still have reached the simulator.
        EXPECT_TRUE(unsent >= missing && unsent <= missing + (cut == Drop)) << told;
        EXPECT_EQ(unsent > 0, cut != None) << told;
        EXPECT_EQ(ProgramLogText().find("plan \"Evening\": ") != std::string::npos, cut != None);
        std::string logged = Separator();
        // The expected sender log is Separator followed by each arrived line, leaving out the last
        // arrived one in the Drop case, since its echo never came back.
        for (size_t i = 0; i + (cut == Drop) < arrived.size(); ++i)
            logged += arrived[i];
        EXPECT_EQ(tavrix::test::DatedLog("Pro8x8Sender"), logged);
        bootstrap.Shutdown();
        // Removing the channel lets the next iteration's processor register a new one against a
        // new simulator.
        CNetManager::get_instance().CloseAndRemove(processor->settings().GetChannelId());
    }
}
