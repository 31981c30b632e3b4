#pragma once
#include <memory>
#include <string>
#include <vector>

#include "model/link_setup.h"
#include "startup/bootstrap.h"

class CMainFrame;
class CQelPlan;

// The application object: start-up up to the shown main window, and the
// tear-down after it has closed. Needs a QApplication.
class CTavrixApp {
public:
    explicit CTavrixApp(std::string lockDir = {});
    ~CTavrixApp();
    CTavrixApp(const CTavrixApp&) = delete;
    CTavrixApp& operator=(const CTavrixApp&) = delete;

    // False when this process is to end without a window (another copy
    // runs); the caller then goes straight to ExitInstance.
    bool InitInstance();
    // Closes the window if it is still open, then tears everything down;
    // with `tearDownWindow` false the closed window is left as it is, for
    // the end of the process to take.
    void ExitInstance(bool tearDownWindow = true);

    CMainFrame* MainFrame() const { return frame_.get(); }
    CTavrixBootstrap& Bootstrap() { return bootstrap_; }

private:
    // The window's close handler: the bootstrap's close, then the files it
    // could not save named to the operator, but those already left knowingly
    // (a signal's close tells only stderr and the exit status: nobody may
    // be at the desktop).
    void OnFrameClose();

    // The window's close check: saves the operator's work first; when some
    // file cannot be saved the window stays open, the first time with the
    // files named, after the same failure again unless the operator agrees
    // to leave them.
    bool MayCloseWindow(const std::vector<std::shared_ptr<CQelPlan>>& leaving);

    // Names in one message the damaged files not named yet.
    void TellDamagedFiles();

    CTavrixBootstrap bootstrap_;
    std::unique_ptr<CMainFrame> frame_;
    std::vector<std::string> givenUp_; // unsaved files the operator chose to leave
    bool exited_ = false;
};

// The link's messages in boxes over `frame`, on the UI thread, none once the
// close has begun; each keeps its hold until its box is closed.
LinkMessageBox WindowLinkMessages(CMainFrame* frame);

// The program: runs the application object around the Qt event loop and
// returns the process's exit status.
int RunTavrix(int argc, char** argv);
