#include "frame/tavrix_app.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/config.h"
#include "core/damaged_files.h"
#include "core/language_tr.h"
#include "core/program_log.h"
#include "startup/termination_signals.h"
#include "corlane/app_path.h"
#include "dialogs/about_text.h"
#include "frame/damage_notice.h"
#include "frame/main_frame.h"
#include "frame/shipped_data.h"
#include "model/link_setup.h"
#include "platform/ui/post_to_ui.h"
#include "platform/ui/init_ui.h"
#include "platform/ui/modal.h"
#include "uikit/caption_style.h"
#include "uikit/ui_resource_cache.h"
#include "uikit/ui_sheet_ctrl.h"

namespace {
constexpr int kCaptionStyle = 3;
constexpr char kFilesNotSaved[] = "以下文件未能保存：";
constexpr char kCloseStopped[] = "程序没有退出，修改仍然保留：可另存为其他名称，或排除故障后再关闭。";
constexpr char kLeaveLosesEdits[] = "退出将丢失这些文件中未保存的修改。仍要退出吗？";

QString FilesNotSavedText(const std::vector<std::string>& paths)
{
    QString text = Tr(kFilesNotSaved);
    for (const std::string& path : paths)
        text += QStringLiteral("\n") + QString::fromStdString(path);
    return text;
}
} // namespace

CTavrixApp::CTavrixApp(std::string lockDir) : bootstrap_(std::move(lockDir)) {}

CTavrixApp::~CTavrixApp()
{
    ExitInstance();
}

bool CTavrixApp::InitInstance()
{
    if (bootstrap_.Start() != CTavrixBootstrap::StartResult::Run)
        return false;
    WriteFirstStartAbout(AboutFilePath());
    qel::CLanguageTr& table = qel::CLanguageTr::get_instance();
    if (table.GetMode() == 0) {
        ui::useChineseQtTexts();
    } else {
        // A table kept from an earlier version lacks the texts made since
        // and holds the English since changed.
        MergeShippedTranslation(table);
        ui::useEnglishQtTexts();
    }
    g_CaptionStyle = kCaptionStyle;
    // The sheets draw their cross-hair unless the setting is exactly 1; it
    // does not change while the program runs.
    CUiSheetCtrl::SetHoverCrossShown(CQelConfig::get_instance().GetInt("MainFrm.AppType", 1) != 1);
    InitUiResourceCache();

    frame_ = std::make_unique<CMainFrame>([this] { OnFrameClose(); }, &bootstrap_.Instance());
    if (!frame_->IsCreated()) {
        PrintNotice("the main window could not be made");
        return false;
    }
    frame_->SetMayClose([this](const auto& leaving) { return MayCloseWindow(leaving); });
    bootstrap_.SetCloseWatcher(&frame_->CloseWatcher());
    frame_->showMaximized();
    // Only a copy with a window answers raise requests: one that arrives
    // before this finds nobody and ends quietly.
    bootstrap_.Instance().Listen();
    frame_->WatchRaiseSocket();
    SetLinkMessageBox(WindowLinkMessages(frame_.get()));
    // A preset store holds the UI thread for up to 20 s, and the close with
    // it: a termination signal meanwhile saves the work at once.
    SetRequestWaitHook([this] {
        if (QThread::currentThread() == qApp->thread())
            bootstrap_.SaveOnTermination();
    });
    QPointer<QObject> receiver = frame_.get();

    // Each damaged file is named once in the window: those the start found
    // in one message once it shows, any later one when it is found.
    SetDamagedFileListener([this, receiver] { ui::postToUi(receiver, [this] { TellDamagedFiles(); }); });
    QTimer::singleShot(0, frame_.get(), [this] { TellDamagedFiles(); });
    return true;
}

void CTavrixApp::TellDamagedFiles()
{
    // Nobody reads a box once the close has begun.
    if (!frame_ || frame_->IsClosing() || TerminationRequested())
        return;
    const auto notices = TakeFileNotices();
    if (!notices.empty())
        ui::inform(frame_.get(), FileNoticesText(notices));
}

bool CTavrixApp::MayCloseWindow(const std::vector<std::shared_ptr<CQelPlan>>& leaving)
{
    std::vector<std::string> unsaved;
    switch (bootstrap_.SaveWorkBeforeClose(leaving, unsaved)) {
    case CTavrixBootstrap::CloseVerdict::Leave: return true;
    case CTavrixBootstrap::CloseVerdict::Stay:
        ui::inform(frame_.get(), FilesNotSavedText(unsaved) + QStringLiteral("\n") + Tr(kCloseStopped));
        return false;
    case CTavrixBootstrap::CloseVerdict::AskToLeave:
        // Return keeps the work.
        if (!ui::askYesNo(frame_.get(), FilesNotSavedText(unsaved) + QStringLiteral("\n") + Tr(kLeaveLosesEdits),
                          ui::DefaultAnswer::No))
            return false;
        givenUp_ = unsaved;
        return true;
    }
    return true;
}

void CTavrixApp::OnFrameClose()
{
    bootstrap_.Close();
    if (TerminationRequested())
        return;
    // The files the operator chose to leave unsaved are not told again.
    std::vector<std::string> untold;
    for (const std::string& path : bootstrap_.UnsavedFiles())
        if (std::find(givenUp_.begin(), givenUp_.end(), path) == givenUp_.end())
            untold.push_back(path);
    if (!untold.empty())
        ui::inform(frame_.get(), FilesNotSavedText(untold));
}

void CTavrixApp::ExitInstance(bool tearDownWindow)
{
    if (exited_)
        return;
    exited_ = true;
    SetDamagedFileListener(nullptr);
    if (frame_) {
        frame_->close(); // runs the close handler unless it has run
        bootstrap_.SetCloseWatcher(nullptr);
        if (tearDownWindow)
            frame_.reset();
    }
    SetLinkMessageBox(nullptr);
    SetRequestWaitHook(nullptr);
    FreeUiResourceCache();
    bootstrap_.Shutdown();
}

LinkMessageBox WindowLinkMessages(CMainFrame* frame)
{
    // The link set-up may speak from any thread; the box opens on the UI
    // thread, and not once the operator is closing the program.
    QPointer<CMainFrame> window = frame;
    return [window](const std::string& text, LinkMessageHold hold) {
        ui::postToUi(window, [window, text, hold]() mutable {
            if (window && !window->IsClosing() && !TerminationRequested())
                ui::inform(window, QString::fromStdString(text));
            hold.reset();
        });
    };
}

int RunTavrix(int argc, char** argv)
{
    // Every file lives under the main folder, found from the working
    // folder; without it there is nowhere safe to read or write.
    if (qz::vok::path::GetMainPath().empty()) {
        PrintNotice("the working folder no longer exists or cannot be resolved; "
                    "start the program from its folder");
        return 1;
    }
    InstallTerminationHandlers();
    QApplication application(argc, argv);
    ui::initUi();
    CTavrixApp app;
    if (app.InitInstance())
        QApplication::exec();
    app.ExitInstance(false);
    // A file the close could not save is named on stderr; the status says so too.
    const int status = app.Bootstrap().SaveFailed() ? 1 : 0;
    // The files are written and the program's threads joined: the window and
    // the display connection end with the process, since taking them down
    // piece by piece waits on the display server for nothing that is kept.
    std::fflush(nullptr);
    std::_Exit(status);
}
