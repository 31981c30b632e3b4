#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/processor_link.h"
#include "platform/clock.h"
#include "startup/single_instance.h"

class CQelPlan;

// What a close shows while it waits for work on its way to a processor,
// and how time passes meanwhile: the window implements it; without one the
// close only sleeps.
class ICloseWatcher {
public:
    virtual ~ICloseWatcher() = default;
    // At each look of the wait: what still goes to the processor; returns
    // once `interval` of the process clock has passed (the window keeps its
    // event loop running meanwhile).
    virtual void Waiting(uint32_t processorId, const ProcessorLink::FinishLook& look, platform::Duration interval) = 0;
    // Whether the operator asked the close to stop sending.
    virtual bool StopAsked() const = 0;
    // The wait is over, or there was none.
    virtual void WaitEnded() = 0;
};

// The program's start and end, without any window: what runs before the
// main window is made, what its close handler runs, and the ordered
// tear-down after it has gone. The UI layer drives it (tests drive it
// directly): Start, then Close from the close handler once the window's
// event pump has stopped, then Shutdown.
class CTavrixBootstrap {
public:
    enum class StartResult {
        Run,          // go on and show the window
        OtherRunning, // another copy runs and only one may: end quietly
    };

    // `lockDir` overrides the lock folder choice (tests); empty chooses it.
    explicit CTavrixBootstrap(std::string lockDir = {});
    // Runs Shutdown when the caller did not.
    ~CTavrixBootstrap();
    CTavrixBootstrap(const CTavrixBootstrap&) = delete;
    CTavrixBootstrap& operator=(const CTavrixBootstrap&) = delete;

    // The files it finds damaged or unreadable are named on stderr and
    // kept for the window (core/damaged_files.h), those of an earlier start
    // forgotten.
    StartResult Start();

    CSingleInstance& Instance() { return *instance_; }

    // What a window close does once it has tried to save the operator's
    // work (SaveWorkBeforeClose).
    enum class CloseVerdict {
        Leave,      // everything was saved: the close goes on
        Stay,       // some file could not be: the program stays open with it
        AskToLeave, // the same files failed again: the operator may leave them
    };
    // A window close's first step, before anything stops: saves the
    // modified plans but those in `leaving` (the operator chose to lose
    // them), the plan list and the cycle plans. `unsaved` gets the files
    // that could not be saved; failing on no file beyond those of the
    // previous try lets the operator leave knowingly.
    CloseVerdict SaveWorkBeforeClose(const std::vector<std::shared_ptr<CQelPlan>>& leaving,
                                     std::vector<std::string>& unsaved);

    // Shows the close's wait (null: nobody; the close only sleeps).
    void SetCloseWatcher(ICloseWatcher* watcher) { watcher_ = watcher; }

    // The close handler's work, done once. First every file the close
    // writes: every modified plan still loaded (the window has asked about
    // those it showed), the plan list, the cycle plans, every processor
    // file, Main.ini and MultiScreenView.ini, so that a kill during the wait
    // loses nothing. Then an input logo transfer and the batches queued to
    // the links go on while the links take their lines (a termination
    // signal that comes meanwhile, the watcher's stop, a link that takes
    // nothing for a few seconds or drops ends it; what they did not send is
    // named on stderr and in the log); jobs and paced senders stop (other
    // queued commands are dropped), the links close, and the files are
    // saved again: only what the wait changed is rewritten. A file that
    // cannot be written is logged and printed, once, and the close goes on.
    void Close();
    // Called on the UI thread while a request holds it (the close runs only
    // once it returns): after a termination signal, every file the close
    // writes is saved at once, the first time, so a kill before the close
    // has begun loses nothing either.
    void SaveOnTermination();
    // Whether the close could not save some file: the program's exit status
    // tells it.
    bool SaveFailed() const { return !unsavedFiles_.empty(); }
    // The paths of the files the close could not save, each once.
    const std::vector<std::string>& UnsavedFiles() const { return unsavedFiles_; }

    // Closes when that has not happened, then releases the process-wide
    // objects in the reverse order of their making. Once.
    void Shutdown();

private:
    // Every file the close writes; one that would not change stays as it is.
    void SaveAll();
    // One look of the close's wait: false once it is to stop.
    bool WaitOnce(uint32_t processorId, const ProcessorLink::FinishLook& look);
    void StopJobs();
    void FinishBatches();
    static void ReportUnsent(const std::string& what);
    void LoadPlanLists();
    struct FailedSave {
        std::string what, path;
    };
    static std::vector<FailedSave> SaveWork(const std::vector<std::shared_ptr<CQelPlan>>& leaving);
    void ReportSaveFailure(const std::string& what, const std::string& path);

    std::unique_ptr<CSingleInstance> instance_;
    ICloseWatcher* watcher_ = nullptr;
    unsigned signalsAtClose_ = 0; // termination signals when the close began
    bool started_ = false;
    bool closed_ = false;
    bool savedOnTermination_ = false;
    bool shutDown_ = false;
    std::vector<std::string> unsavedFiles_;  // those whose last save failed
    std::vector<std::string> namedFailures_; // those named on stderr
    std::vector<std::string> toldAtClose_;   // the files the last window close could not save
};
