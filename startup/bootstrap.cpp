#include "startup/bootstrap.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/config.h"
#include "context/context.h"
#include "core/event_queue.h"
#include "core/language_tr.h"
#include "core/damaged_files.h"
#include "core/program_log.h"
#include "builder/gsys_manager.h"
#include "builder/plan_builders_install.h"
#include "builder/resource_allocer.h"
#include "comm/comm_log.h"
#include "comm/net_manager.h"
#include "corlane/app_path.h"
#include "corlane/fstr.h"
#include "model/model_log.h"
#include "model/net_type.h"
#include "model/processor.h"
#include "model/processor_jobs.h"
#include "model/processor_link.h"
#include "model/processor_manager.h"
#include "plan/context_plan_managers.h"
#include "plan/cycle_plan.h"
#include "plan/plan_manager.h"
#include "plan/plan_store.h"
#include "replies/reply_receiver.h"
#include "startup/termination_signals.h"

using qz::vok::fstr_format;

namespace {

constexpr const char* kLockFallbackBase = "/tmp";

// The program log for the model, not owned: the context keeps the log, and
// the shut-down takes it back from the model before the context goes.
std::shared_ptr<qz::vok::logfile> BorrowedLog()
{
    return std::shared_ptr<qz::vok::logfile>(std::shared_ptr<void>(), CQelContext::GetLog());
}

// A wait that ended with the lines gone lost the rest to a dropped link.
const char* WhyUnsent(ProcessorLink::FinishEnd end)
{
    switch (end) {
    case ProcessorLink::FinishEnd::Interrupted: return "sending was stopped";
    case ProcessorLink::FinishEnd::Stalled: return "the link took nothing for 3 s";
    case ProcessorLink::FinishEnd::Sent: break;
    }
    return "the link dropped";
}
static_assert(ProcessorLink::kFinishStall == std::chrono::seconds(3), "the stall's text names its length");

} // namespace

CTavrixBootstrap::CTavrixBootstrap(std::string lockDir)
{
    std::string warning;
    if (lockDir.empty())
        lockDir = ChooseLockDir(std::getenv("XDG_RUNTIME_DIR"), kLockFallbackBase, warning);
    if (!warning.empty())
        PrintNotice(warning);
    instance_ = std::make_unique<CSingleInstance>(std::move(lockDir));
}

CTavrixBootstrap::~CTavrixBootstrap()
{
    Shutdown();
}

CTavrixBootstrap::StartResult CTavrixBootstrap::Start()
{
    // The link-type byte comes first, before the settings, from the
    // processor file alone.
    g_NetType = ReadProcessorNetType(qz::vok::path::GetHardwarePath() + "/Processor.pro");
    ForgetDamagedFiles();

    CQelConfig& config = CQelConfig::get_instance();
    config.SetLog(CQelContext::GetLog());
    SetModelLog(BorrowedLog());
    SetCommLog(BorrowedLog());
    InstallReplyPath();
    InstallPlanManagers();
    InstallPlanBuilders();
    config.Load();

    const CSingleInstance::Result held = instance_->Acquire();
    if (held == CSingleInstance::Result::Running && config.GetInt("Main.Singleton", 1) == 1) {
        instance_->Release();
        instance_->RequestRaise();
        started_ = closed_ = true; // nothing was opened, nothing is saved
        return StartResult::OtherRunning;
    }
    if (held == CSingleInstance::Result::NoLock) {
        // Going on is what the program always did when the flag could not
        // be made for any reason but another copy holding it.
        const std::string text = "no single-instance lock in " +
                                 (instance_->LockDir().empty() ? std::string("any folder") : instance_->LockDir()) +
                                 "; starting anyway";
        PrintNotice(text);
        CQelContext::GetLog()->warn("%s", text.c_str());
    }

    CQelContext::GetLog()->event("Start");

    const std::string tablePath = qz::vok::path::GetSysPath() + "/LanguageTr.xml";
    std::string why;
    if (!qel::CLanguageTr::get_instance().Load(config.GetInt("Main.Language", 0), tablePath, &why) && !why.empty()) {
        const std::string text = tablePath + " not loaded (" + why + "); texts are shown as written";
        CQelContext::GetLog()->error("%s", text.c_str());
        ReportDamagedFile(tablePath, text);
    }

    CQelContext::GetProMan()->CreateDefaultProcessor(
        [](uint32_t processorId, uint32_t sourceId) { CQelContext::SetSelSigSrc(int(processorId), int(sourceId)); });

    LoadPlanLists();
    started_ = true;
    return StartResult::Run;
}

bool CTavrixBootstrap::WaitOnce(uint32_t processorId, const ProcessorLink::FinishLook& look)
{
    // One more termination signal, or the operator's stop, cuts the wait.
    if (TerminationSignalCount() != signalsAtClose_ || (watcher_ && watcher_->StopAsked()))
        return false;
    if (watcher_)
        watcher_->Waiting(processorId, look, ProcessorLink::kFinishPoll);
    else
        platform::SleepFor(ProcessorLink::kFinishPoll);
    return true;
}

// An input logo transfer under way ends first (or is cut), then each
// processor's long job is asked to stop and joined; none is left to outlive
// the close.
void CTavrixBootstrap::StopJobs()
{
    for (const auto& processor : CQelContext::GetProMan()->GetProcessors()) {
        const uint32_t id = processor->GetId();
        const auto cut = processor->jobs().FinishJobs([this, id](const auto& look) { return WaitOnce(id, look); });
        if (cut.unsent > 0)
            ReportUnsent(fstr_format("the input logo transfer to processor %u: %d of its %d logos were not sent (%s)",
                                     id, cut.unsent, cut.total, WhyUnsent(cut.end)));
    }
}

// The batches on their way (an apply's lines, a store's queued ones) reach
// the link while it takes them; what a stall or a stop kept from it is
// named (a drop's cut was named as it happened).
void CTavrixBootstrap::FinishBatches()
{
    for (const auto& processor : CQelContext::GetProMan()->GetProcessors()) {
        const uint32_t id = processor->GetId();
        const auto finished =
            processor->link().FinishBatches([this, id](const auto& look) { return WaitOnce(id, look); });
        for (const auto& batch : finished.cut)
            ReportUnsent(fstr_format("plan \"%s\": %u of its %u lines were not sent to processor %u (%s)",
                                     batch->name.c_str(), batch->unsent.load(), batch->queued.load(), id,
                                     WhyUnsent(finished.end)));
    }
}

void CTavrixBootstrap::ReportUnsent(const std::string& what)
{
    const std::string text = "close: " + what;
    PrintNotice(text);
    CQelContext::GetLog()->error("%s", text.c_str());
}

// A missing or damaged list leaves it empty; the managers log why. Both
// lists are checked against one look at the plan folder, which also clears
// what saves killed in an earlier run left there: no close need look again.
void CTavrixBootstrap::LoadPlanLists()
{
    const plan_store::FolderFiles folder = plan_store::ReadPlanFolder();
    CQelContext::GetPlanMan()->LoadPlanList(folder);
    CQelContext::GetCyclePlanMan()->LoadList(folder);
}

// Asked about or not (a signal asks nobody), a modified plan is the
// operator's work: it is kept, with the lists that name it.
std::vector<CTavrixBootstrap::FailedSave>
CTavrixBootstrap::SaveWork(const std::vector<std::shared_ptr<CQelPlan>>& leaving)
{
    std::vector<FailedSave> failed;
    const auto plans = CQelContext::GetPlanMan();
    for (const auto& plan : plans->GetLoadedPlans())
        if (plan->IsDirty() && std::find(leaving.begin(), leaving.end(), plan) == leaving.end() &&
            !plans->SavePlanFile(plan))
            failed.push_back({"plan \"" + plan->GetName() + "\"", CQelPlanMan::PlanFilePath(plan->GetName())});
    if (!plans->SavePlanList())
        failed.push_back({"PlanList.txt", CQelPlanMan::PlanListPath()});
    std::vector<std::string> unsaved;
    if (!CQelContext::GetCyclePlanMan()->SaveList(&unsaved)) {
        if (unsaved.empty())
            failed.push_back({"CyclePlanList.clt", CQelCyclePlanMan::ListPath()});
        for (const auto& name : unsaved)
            failed.push_back({"cycle plan \"" + name + "\"", CQelCyclePlan::FilePath(name)});
    }
    return failed;
}

CTavrixBootstrap::CloseVerdict
CTavrixBootstrap::SaveWorkBeforeClose(const std::vector<std::shared_ptr<CQelPlan>>& leaving,
                                      std::vector<std::string>& unsaved)
{
    unsaved.clear();
    if (closed_ || !started_)
        return CloseVerdict::Leave;
    for (const auto& [what, path] : SaveWork(leaving)) {
        CQelContext::GetLog()->error("close: cannot save %s", what.c_str());
        if (std::find(unsaved.begin(), unsaved.end(), path) == unsaved.end())
            unsaved.push_back(path);
    }
    const bool toldBefore = std::ranges::all_of(unsaved, [this](const std::string& path) {
        return std::find(toldAtClose_.begin(), toldAtClose_.end(), path) != toldAtClose_.end();
    });
    toldAtClose_ = unsaved;
    if (unsaved.empty())
        return CloseVerdict::Leave;
    return toldBefore ? CloseVerdict::AskToLeave : CloseVerdict::Stay;
}

void CTavrixBootstrap::ReportSaveFailure(const std::string& what, const std::string& path)
{
    if (std::find(unsavedFiles_.begin(), unsavedFiles_.end(), path) == unsavedFiles_.end())
        unsavedFiles_.push_back(path);
    // Tried again after the wait, a file that failed is named once.
    if (std::find(namedFailures_.begin(), namedFailures_.end(), path) != namedFailures_.end())
        return;
    namedFailures_.push_back(path);
    const std::string text = "close: cannot save " + what;
    PrintNotice(text);
    CQelContext::GetLog()->error("%s", text.c_str());
}

void CTavrixBootstrap::SaveAll()
{
    for (const auto& [what, path] : SaveWork({}))
        ReportSaveFailure(what, path);
    for (const auto& processor : CQelContext::GetProMan()->GetProcessors())
        if (!processor->SavePro())
            ReportSaveFailure("the file of processor " + std::to_string(processor->GetId()),
                              CQelProcessor::ProFilePath());
    CQelConfig& config = CQelConfig::get_instance();
    const std::string sys = qz::vok::path::GetSysPath();
    if (!config.SaveMain())
        ReportSaveFailure("Main.ini", sys + "/Main.ini");
    if (!config.SaveView())
        ReportSaveFailure("MultiScreenView.ini", sys + "/MultiScreenView.ini");
}

void CTavrixBootstrap::SaveOnTermination()
{
    if (savedOnTermination_ || closed_ || !started_ || !TerminationRequested())
        return;
    savedOnTermination_ = true;
    SaveAll();
}

void CTavrixBootstrap::Close()
{
    if (closed_ || !started_)
        return;
    closed_ = true;
    // One more termination signal from here on, or the operator, cuts the
    // wait for the work under way.
    signalsAtClose_ = TerminationSignalCount();
    // The work is on disk before anything waits.
    SaveAll();
    // Work under way goes on while its link takes it.
    StopJobs();
    FinishBatches();
    if (watcher_)
        watcher_->WaitEnded();
    CNetManager::get_instance().CloseAll();
    // Again, for what the wait changed (replies to a processor's records)
    // and what failed before: a file that would not change is left as it
    // is, and the exit status tells how the last try went.
    unsavedFiles_.clear();
    SaveAll();
}

void CTavrixBootstrap::Shutdown()
{
    if (shutDown_)
        return;
    shutDown_ = true;
    Close();
    _8PART_NS::C8PartResourceAllocer::Destroy();
    _8PART_NS::C8PartGSysManager::Destroy();
    CEvtQueue::get_instance().Clear(); // events still queued go unread
    instance_->Release();
    CQelConfig::get_instance().SetLog(nullptr);
    SetModelLog(nullptr);
    SetCommLog(nullptr);
    CQelContext::Destroy();
}
