/*
 * The application's main window. It builds the caption with its menu and toolbar, the control bar
 * and the tab container of views. It routes menu commands, caption button notices and the
 * select-all shortcut either to its own handlers or to the active wall or switch view. A timer
 * polls the processors, pumps events and checks for a raise request from another instance or a
 * termination signal. Dragging a signal source from the control bar onto the wall view is followed
 * through an application-wide event filter that feeds SourceDragMachine. Closing goes through
 * closeEvent, which first unwinds modal loops, then closes the views, runs the close handler and
 * stops the timer.
 */
#include "frame/main_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QProcess>
#include <QShortcut>
#include <QWindow>
#include <filesystem>
#include <map>

#include "core/config.h"
#include "context/context.h"
#include "core/event_pump.h"
#include "core/language_tr.h"
#include "core/program_log.h"
#include "model/processor_jobs.h"
#include "model/processor_records.h"
#include "model/processor_settings.h"
#include "startup/single_instance.h"
#include "startup/termination_signals.h"
#include "corlane/app_path.h"
#include "dialogs/fwnd_size_fine_tune_dlg.h"
#include "dialogs/input_osd_config_dlg.h"
#include "dialogs/led_wall_wizard.h"
#include "dialogs/matrix_switch_dlg.h"
#include "dialogs/password_dlg.h"
#include "dialogs/preset_slot_dlg.h"
#include "dialogs/screen_power_dlg.h"
#include "dialogs/set_out_resolution_dlg.h"
#include "dialogs/set_processor_dlg.h"
#include "dialogs/zem_about_dlg.h"
#include "frame/about_dlg.h"
#include "frame/caption_buttons.h"
#include "frame/close_wait_window.h"
#include "frame/command_ids.h"
#include "frame/main_ctrl_bar.h"
#include "frame/plan_grid.h"
#include "frame/sig_src_sub_wnd.h"
#include "frame/xml_menu.h"
#include "model/processor.h"
#include "model/processor_manager.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"
#include "platform/ui/colour.h"
#include "platform/ui/image_file.h"
#include "platform/ui/init_ui.h"
#include "platform/ui/modal.h"
#include "uikit/caption_toolbar.h"
#include "uikit/res_path.h"
#include "views/multi_screen_view.h"
#include "views/navigation_view.h"
#include "views/switch_view.h"
#include "views/view_dialogs.h"
#include "views/view_manager.h"
#include "views/view_tab_container.h"

namespace {

constexpr int kTimerId = 1;
constexpr int kCtrlBarId = 1;
constexpr char kWallToolFolder[] = "/Skorvel";
constexpr char kWallTool[] = "/Skorvel V6.014L.exe";
constexpr char kWallToolName[] = "屏幕墙控制工具";
constexpr char kVideoManagerPath[] = "/Tarvolm_VT/Pobrin_tarvolm_v.exe";
constexpr char kVideoManagerName[] = "视频管理程序";
constexpr char kToolMissing[] = "%1未安装，请将其安装为 %2 后重试！";
constexpr char kToolFailed[] = "%1 %2 无法启动，请检查该文件是否可以运行！";
// The highest canvas scale the zoom popup offers; scales start at 1.
constexpr int kMaxZoom = 5;

CQelLog& Log()
{
    return *CQelContext::GetLog();
}

// Starts a program without waiting for it; false when it could not start.
bool StartProgram(const std::string& program, const std::string& folder)
{
    return QProcess::startDetached(QString::fromStdString(program), {}, QString::fromStdString(folder));
}

// Visits every item depth first, each parent before its children, at every level of nesting.
void ForEachItem(ui::MenuSpec& menu, const std::function<void(ui::MenuSpec&)>& visit)
{
    for (auto& item : menu.items) {
        visit(item);
        ForEachItem(item, visit);
    }
}

} // namespace

// The views' dialogs as installed before the frame, with the frame's own
// part: save as, the standard-output plan and the guide lines.
class CMainFrame::FrameViewDialogs : public IViewDialogs {
public:
    // Installs itself as the views' dialogs when constructed and restores the previous set when
    // destroyed, so the frame's own dialogs apply only while this object lives.
    explicit FrameViewDialogs(CMainFrame& frame) : frame_(frame), previous_(setViewDialogs(this)) {}
    ~FrameViewDialogs() override { setViewDialogs(previous_); }

    bool ConfirmPassword(QWidget* parent, const QString& expected) override
    {
        return base().ConfirmPassword(parent, expected);
    }
    std::optional<int> ChoosePresetSlot(QWidget* parent, const std::shared_ptr<CQelProcessor>& processor) override
    {
        return base().ChoosePresetSlot(parent, processor);
    }
    bool SavePlanAs(QWidget* parent, const std::shared_ptr<CQelPlan>& plan, std::string& name) override
    {
        return frame_.SavePlanAs(parent, plan, name);
    }
    std::optional<QString> AskName(QWidget* parent, const QString& caption, const QString& prompt, const QString& name,
                                   const std::function<QString(const QString&)>& check) override
    {
        return base().AskName(parent, caption, prompt, name, check);
    }
    bool EditWindowPosition(QWidget* parent, WindowRectValues& values, const Size& wall,
                            const std::optional<SourceResolution>& source,
                            const std::function<void(const WindowRectValues&)>& preview) override
    {
        return base().EditWindowPosition(parent, values, wall, source, preview);
    }
    bool EditLogoOsd(QWidget* parent, LogoOsdValues& values,
                     const std::function<void(const LogoOsdValues&)>& preview) override
    {
        return base().EditLogoOsd(parent, values, preview);
    }
    bool NewPlanFromView(const std::shared_ptr<CQelPlan>& plan) override { return frame_.NewPlanFromView(plan); }
    void ClearGuideLines() override { frame_.SetReferenceLineStyle(0); }
    bool WaitForInputs(QWidget* parent, InputReadWait& wait) override { return base().WaitForInputs(parent, wait); }

private:
    // With no set installed before, every call that is not the frame's own goes to the cancelling_
    // set held here.
    IViewDialogs& base() { return previous_ ? *previous_ : cancelling_; }

    CMainFrame& frame_;
    IViewDialogs* previous_;
    CancellingViewDialogs cancelling_;
};

// The document is made new and the view dialogs are installed before OnCreate and OnCreateClient
// build the window.
CMainFrame::CMainFrame(std::function<void()> onClose, CSingleInstance* instance, QWidget* parent)
    : QMainWindow(parent), onClose_(std::move(onClose)), instance_(instance)
{
    doc_.OnNewDocument();
    viewDialogs_ = std::make_unique<FrameViewDialogs>(*this);
    connect(&timer_, &ui::UiTimer::timeout, this, &CMainFrame::OnTimer);
    // A termination signal wakes this notifier. Each wake is drained, and only a request that is
    // actually flagged retries the close. A negative descriptor means there is no wake, and only
    // the timer notices the request.
    if (const int fd = TerminationWakeFd(); fd >= 0) {
        auto* wake = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(wake, &QSocketNotifier::activated, this, [this] {
            DrainTerminationWake();
            if (TerminationRequested())
                RetryClose();
        });
    }
    // The frame stays up even when building fails; created_ records the outcome, and the failure
    // is only logged.
    created_ = OnCreate() && OnCreateClient();
    if (!created_)
        Log().error("frame: the main window could not be made");
    OnUpdateFrameTitle();
}

ICloseWatcher& CMainFrame::CloseWatcher()
{
    // Made on first use with the frame as parent, so the frame's deletion removes it too.
    if (!closeWait_)
        closeWait_ = new CCloseWaitWindow(this);
    return *closeWait_;
}

CMainFrame::~CMainFrame()
{
    // Cleared only when this frame is the one registered, so a later registration is left alone.
    if (GetScreenPowerFrame() == this)
        SetScreenPowerFrame(nullptr);
    qApp->removeEventFilter(this);
}

int CMainFrame::GetAppType()
{
    // Only the low bit counts: a stored 3 gives 1, a stored 2 gives 0, and a missing key gives 1.
    return CQelConfig::get_instance().GetInt("MainFrm.AppType", 1) & 1;
}

bool CMainFrame::OnCreate()
{
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    // Without an attached caption nothing else is built, and the frame counts as not created.
    if (!title_->Attach(this))
        return false;
    connect(&*title_, &MXCustomNC::quickBarNotify, this, &CMainFrame::OnCtrlBarNotify);
    // The caption hands a chosen command over queued, once.
    connect(&*title_, &MXCustomNC::menuCommand, this, [this](int id) { OnCommand(id); });
    title_->SetMenuUpdate([this](ui::MenuSpec& menu) { UpdateMenu(menu); });

    // Ctrl+A is the application's shortcut while the frame exists: X11 and
    // Wayland have no portable system-wide hot key.
    auto* selectAll = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    selectAll->setContext(Qt::ApplicationShortcut);
    connect(selectAll, &QShortcut::activated, this, [this] { OnHotKey(cmd::kSelectAllHotKey); });

    CreateCtrlBarButtons();
    LoadMainMenu();

    auto* bar = new CUiMainCtrlBar(central);
    if (!bar->Create(TranslateText(QStringLiteral("功能管理器")), central, kCtrlBarId, kCtrlBarCollapsed,
                     kCtrlBarExpanded, kCtrlBarStyle) ||
        !bar->OnCreate(GetAppType())) {
        delete bar;
        return false;
    }
    ctrlBar_ = bar;
    ctrlBar_->SetFloatImage(ui::resPath("ctlbar_float.png"));
    layout->addWidget(ctrlBar_);
    // The filter sees every event in the application; PreTranslateMessage uses it to follow drags
    // that start in the control bar.
    qApp->installEventFilter(this);

    timer_.start(kTimerMs);

    // A missing or damaged file gives the built-in settings: the controller
    // is made either way.
    screen_.LoadConfig();
    screen_.SetTV(CreateTVByModel(screen_.Settings().model));
    SetScreenPowerFrame(this);
    return true;
}

bool CMainFrame::OnCreateClient()
{
    container_ = new CViewTabContainer(centralWidget());
    centralWidget()->layout()->addWidget(container_);
    container_->show();

    CViewManager& views = CViewManager::get_instance();
    QWidget* navigation =
        views.CreateView(container_, QStringLiteral("VNavigation"), CViewManager::FactoryOf<CNavigationView>());
    if (navigation)
        container_->ShowHomeView(navigation);

    // The start-up plan takes the first free name built from the translated default plan name.
    // Each early return below still reports success: with no processor or no plan, only the home
    // view shows.
    const auto plans = CQelContext::GetPlanMan();
    const std::string name = FirstFreePlanName(*plans, TranslateText(QStringLiteral("新建方案")).toStdString());
    const auto processor = SelectedProcessor();
    if (!processor)
        return true;
    std::shared_ptr<CQelPlan> plan;
    if (!plans->OpenPlan(name, plan) || !plan)
        return true;
    FillPlanGridFromProcessor(*plan, *processor);
    // Any app type other than 1 makes the plan type 2 and opens it in a switch view instead of a
    // wall view.
    if (GetAppType() != 1)
        plan->SetType(2);
    // The start-up name keeps its historical spelling.
    ShowPlanView(plan, GetAppType() == 1 ? kViewWall : kViewSwitch, QStringLiteral("VSwtich_%1"));
    return true;
}

void CMainFrame::OnUpdateFrameTitle()
{
    setWindowTitle(QString::fromLatin1(ui::kProgramTitle));
}

void CMainFrame::SetMenu(const ui::MenuSpec& menu)
{
    menu_ = menu;
    // The menu is always kept, but it is handed to the caption only once the caption has its
    // frame.
    if (title_->Frame())
        title_->SetMenu(menu_);
}

void CMainFrame::LoadMainMenu()
{
    ui::MenuSpec bar;
    BuildMainMenu(bar, qel::CLanguageTr::get_instance().GetMode());
    SetMenu(bar);
}

void CMainFrame::CreateCtrlBarButtons()
{
    MXCustomNC& nc = *title_;
    // Cleared first so a rebuild, such as after toggling the more buttons, does not add every
    // button twice.
    nc.ToolBar().Clear();

    const CQelConfig& config = CQelConfig::get_instance();
    // The same mode, 3 by default, draws both the caption image and the toolbar background
    // picture.
    const int mode = config.GetInt("MainFrm.BkImageExpMode", 3);
    nc.SetCaptionImage(ui::loadImage(ui::resPath("maintitle.bmp")));
    nc.SetCaptionDrawMode(mode);
    nc.SetLeftMargin(config.GetInt("MainFrm.LeftMargins", 0));
    const QImage background = ui::loadImage(ui::resPath("toolbarbk.bmp"));
    // Without a background picture, the toolbar takes the system's active caption colour.
    if (background.isNull())
        nc.SetToolBarBackColor(ui::sysColor(ui::COLOR_ACTIVECAPTION));
    else
        nc.SetToolBarBackBitmap(background, mode);

    CaptionButtonContext context;
    context.appType = GetAppType();
    // With no processor selected, hasProcessor, kind, moreOn and obm keep the context's defaults.
    if (const auto processor = SelectedProcessor()) {
        context.hasProcessor = true;
        context.kind = processor->GetKind();
        context.moreOn = processor->settings().GetAppOptions().moreButtonSwitch != 0;
        context.obm = processor->settings().GetObm();
    }
    for (const CaptionButtonSpec& button : CaptionButtonSet(context)) {
        title_.AddToolButton(button.id, QString(), Tr(button.tip), ui::resPath(button.picture));
        // The more button's picture also becomes the toolbar image.
        if (button.id == captionbtn::kMoreSwitch)
            nc.SetToolBarImage(ui::resPath(button.picture));
    }
    // Laid out again right away only when the caption is attached to a frame.
    if (nc.Frame())
        nc.RecalcLayout(Rect{0, 0, width(), height()});
}

QWidget* CMainFrame::ActiveView() const
{
    if (!container_)
        return nullptr;
    // With no current view in the tabs, the home view counts as active.
    return container_->CurrentView() ? container_->CurrentView() : container_->HomeView();
}

CMultiScreenView* CMainFrame::ActiveWallView() const
{
    QWidget* view = ActiveView();
    // Null unless the active view is of the wall kind; the cast depends on that kind check.
    return CViewManager::GetViewKind(view) == kViewWall ? static_cast<CMultiScreenView*>(view) : nullptr;
}

void CMainFrame::InvalidateActiveView()
{
    if (QWidget* view = ActiveView()) {
        view->update();
        // The wall view paints through its viewport, which is updated separately.
        if (auto* wall = ActiveWallView())
            wall->viewport()->update();
    }
}

void CMainFrame::SetReferenceLineStyle(int style)
{
    // Style 0 turns the guide lines off, which is how ClearGuideLines clears them.
    refLineStyle_ = style;
    InvalidateActiveView();
}

void CMainFrame::RetryClose()
{
    // The close handler's wait watches the signals itself.
    if (handlerRuns_)
        return;
    // A question of the close itself ends, and the close goes on unasked.
    if (closing_)
        ui::endInnermostLoop();
    else
        close();
}

void CMainFrame::OnTimer()
{
    // Both a termination signal and a close put off by modal loops are retried here on every tick
    // until the close goes through.
    if (TerminationRequested() || closeWaits_) {
        RetryClose();
        return;
    }
    // Nothing reaches the UI once the close has begun.
    if (closing_)
        return;
    // pollGate_ decides from the tick count whether this tick polls; events are pumped on every
    // tick.
    if (pollGate_.ShouldPoll(TickCount()))
        PollProcessors();
    PumpEvents();
    if (instance_ && instance_->PollRaise())
        RaiseFromOtherInstance();
}

void CMainFrame::WatchRaiseSocket()
{
    // Set up at most once, and only when there is an instance with a listening descriptor.
    if (raiseWake_ || !instance_ || instance_->ListenFd() < 0)
        return;
    raiseWake_ = new QSocketNotifier(instance_->ListenFd(), QSocketNotifier::Read, this);
    connect(raiseWake_, &QSocketNotifier::activated, this, [this] {
        // Raise requests are ignored once the close has begun.
        if (!closing_ && instance_->PollRaise())
            RaiseFromOtherInstance();
    });
}

void CMainFrame::RaiseFromOtherInstance()
{
    // Clears only the minimized bit, so maximized or full-screen state is kept.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg dialog(this);
    ui::runDialog(dialog);
}

void CMainFrame::UpdateMenu(ui::MenuSpec& menu) const
{
    const auto processor = SelectedProcessor();
    if (!processor) {
        // With no processor, the three connection items are greyed out and the tip items are left
        // unchanged.
        ForEachItem(menu, [](ui::MenuSpec& item) {
            if (item.id == cmd::kConnectTcp || item.id == cmd::kConnectSerial || item.id == cmd::kDisconnect)
                item.enabled = false;
        });
        return;
    }
    const bool connected = processor->IsConnected();
    const CQelProcessor::AppOptions options = processor->settings().GetAppOptions();
    // The connect items are enabled only while disconnected and the disconnect item only while
    // connected; each tip item is ticked when its option is non-zero.
    ForEachItem(menu, [&](ui::MenuSpec& item) {
        switch (item.id) {
        case cmd::kConnectTcp:
        case cmd::kConnectSerial: item.enabled = !connected; break;
        case cmd::kDisconnect: item.enabled = connected; break;
        case cmd::kSegWindowTip: item.checked = options.segWindowPoorTip != 0; break;
        case cmd::kInvalidRectTip: item.checked = options.videoWindowInvalidRectTip != 0; break;
        case cmd::kResourceTip: item.checked = options.disableResourcePoorTip != 0; break;
        default: break;
        }
    });
}

bool CMainFrame::OnCommand(int id)
{
    switch (id) {
    case cmd::kNewPlan: NewPlan(); return true;
    case cmd::kSaveAll:
        if (container_)
            container_->SaveModifiedPlans();
        return true;
    // Queued, so the close runs on a later pass of the event loop rather than inside this call.
    case cmd::kExit: QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); return true;
    case cmd::kResetPassword: OnResetPassword(); return true;
    case cmd::kConnectTcp: OnConnectProcessor(); return true;
    case cmd::kConnectSerial: OnConnectProcessorMode2(); return true;
    case cmd::kDisconnect: OnDisconnectProcessor(); return true;
    case cmd::kSegWindowTip: OnToggleSegWindowTip(); return true;
    case cmd::kInvalidRectTip: OnToggleInvalidRectTip(); return true;
    case cmd::kResourceTip: OnToggleResourceTip(); return true;
    case cmd::kBorderFineTune: OnBorderFineTune(); return true;
    case cmd::kSetProcessor: OnSetProcessor(); return true;
    case cmd::kLedWallWizard: OnLedWallWizard(); return true;
    case cmd::kScreenConfig: OnScreenConfig(); return true;
    case cmd::kRunWallTool: OnRunWallTool(); return true;
    case cmd::kSetOutResolution: OnSetOutResolution(); return true;
    case cmd::kAbout: OnAbout(); return true;
    default: break;
    }
    // Commands the frame does not handle go to the active view according to its kind; the result
    // is false when that view is of another kind or does not take the command.
    QWidget* view = ActiveView();
    switch (CViewManager::GetViewKind(view)) {
    case kViewWall: return static_cast<CMultiScreenView*>(view)->commands().OnCommand(id);
    case kViewSwitch: return static_cast<CSwitchView*>(view)->OnCommand(id);
    default: return false;
    }
}

// Changes only the connection type in the stored settings and then connects; the two connect
// commands pass 1 and 2.
void CMainFrame::ConnectOver(int32_t connectionType)
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    auto connection = processor->settings().GetConnection();
    connection.type = connectionType;
    processor->settings().SetConnection(connection);
    processor->Connect();
}

void CMainFrame::OnConnectProcessor()
{
    ConnectOver(1);
}
void CMainFrame::OnConnectProcessorMode2()
{
    ConnectOver(2);
}

void CMainFrame::OnDisconnectProcessor()
{
    if (const auto processor = SelectedProcessor())
        processor->Disconnect();
}

void CMainFrame::ShowMessage(const std::string& text)
{
    ui::inform(this, TranslateText(QString::fromStdString(text)));
}

void CMainFrame::OnScreenPower(bool open)
{
    const int result = open ? screen_.OpenScreen() : screen_.CloseScreen();
    // A message is shown only when a failure text comes back for this result.
    if (const char* text = ScreenPowerFailureText(open, result))
        ShowMessage(text);
}

namespace {

// Inverts one of the three tip switches of the current processor; false
// when there is none.
bool ToggleAppOption(int32_t CQelProcessor::AppOptions::*flag)
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return false;
    auto options = processor->settings().GetAppOptions();
    // Any non-zero value becomes 0, and 0 becomes 1.
    options.*flag = options.*flag ? 0 : 1;
    processor->settings().SetAppOptions(options);
    return true;
}

} // namespace

void CMainFrame::OnToggleSegWindowTip()
{
    if (ToggleAppOption(&CQelProcessor::AppOptions::segWindowPoorTip))
        InvalidateActiveView();
}
void CMainFrame::OnToggleInvalidRectTip()
{
    if (ToggleAppOption(&CQelProcessor::AppOptions::videoWindowInvalidRectTip))
        InvalidateActiveView();
}
void CMainFrame::OnToggleResourceTip()
{
    if (ToggleAppOption(&CQelProcessor::AppOptions::disableResourcePoorTip))
        InvalidateActiveView();
}

void CMainFrame::OnRunWallTool()
{
    const std::string folder = qz::vok::path::GetHardwarePath() + kWallToolFolder;
    RunExternalTool(kWallToolName, folder + kWallTool, folder);
}

void CMainFrame::RunExternalTool(const char* name, const std::string& program, const std::string& folder)
{
    // A missing file and a failed start get different messages, and each is logged with the
    // program's path.
    const bool missing = !std::filesystem::is_regular_file(program);
    if (!missing && StartProgram(program, folder))
        return;
    Log().error("frame: %s %s", program.c_str(), missing ? "is missing" : "could not be started");
    ui::inform(this, Tr(missing ? kToolMissing : kToolFailed).arg(Tr(name), QString::fromStdString(program)));
}

// Each of these opens a dialog built beside the frame.
void CMainFrame::OnSetProcessor()
{
    ::OnSetProcessor(this);
}

void CMainFrame::OnSetOutResolution()
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    CSetOutResolutionDlg dialog(this);
    // The dialog starts from the processor's stored resolution id and its first resolution; only
    // an accepted dialog is stored back.
    dialog.m_nResolutionId = processor->records().GetOutputResolutionId();
    dialog.m_firstResolution = processor->records().GetResolutionById(dialog.m_nResolutionId);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    StoreOutputResolution(*processor, {dialog.m_nResolutionId, dialog.m_firstResolution, dialog.m_secondResolution});
}

void CMainFrame::OnInputOsdEditor()
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    CInputOSDConfigDlg dialog(this);
    dialog.SetProcessor(processor);
    dialog.DoModal();
}

void CMainFrame::OnMatrixSwitch()
{
    CDlgMatrixSwitch dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnAbout()
{
    CZemAboutDlg dialog(this);
    dialog.DoModal();
}

void CMainFrame::OnScreenConfig()
{
    RunScreenConfig(screen_, this);
}

void CMainFrame::OnBorderFineTune()
{
    // The frame is held through a QPointer, so if it is gone when the callback runs, nothing is
    // executed.
    RunBorderFineTune(this, [frame = QPointer<CMainFrame>(this)] {
        if (CMultiScreenView* view = frame ? frame->ActiveWallView() : nullptr)
            view->AutoExecutePlan();
    });
}

void CMainFrame::OnLedWallWizard()
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    // A new plan is made only when the wall setup returns true; the view is repainted either way.
    if (RunWallSetup(this, processor))
        NewPlan();
    InvalidateActiveView();
}

void CMainFrame::OnResetPassword()
{
    ::OnResetPassword(this);
}

void CMainFrame::OnPresetRecall()
{
    ::OnRecallPreset(this, CViewManager::GetViewKind(ActiveView()));
}

void CMainFrame::OnHotKey(int id)
{
    // Only the select-all hot key is handled, and only a wall view acts on it.
    if (id != cmd::kSelectAllHotKey)
        return;
    if (CMultiScreenView* view = ActiveWallView()) {
        view->editing().SelectAllWindows();
        view->viewport()->update();
    }
}

void CMainFrame::ShowZoomPopup(CMultiScreenView& wall)
{
    // Guarded because the popup runs its own loop, during which the view may be destroyed.
    QPointer<CMultiScreenView> view = &wall;
    ui::MenuSpec menu;
    for (int scale = 1; scale <= kMaxZoom; ++scale)
        menu.items.push_back(ui::MenuSpec::item(scale, Tr("%1倍").arg(scale), scale == wall.geometry().m_nCanvasScale));
    const int chosen = ui::popupMenu(this, menu, QCursor::pos());
    // Any other result from the popup changes nothing.
    if (view && chosen >= 1 && chosen <= kMaxZoom)
        view->SetCanvasScale(chosen);
}

void CMainFrame::ToggleMoreButtons()
{
    const auto processor = SelectedProcessor();
    if (!processor)
        return;
    auto options = processor->settings().GetAppOptions();
    options.moreButtonSwitch = options.moreButtonSwitch ? 0 : 1;
    processor->settings().SetAppOptions(options);
    // The more button's picture follows the new switch value before the buttons are rebuilt from
    // it.
    title_->SetToolBarImage(
        ui::resPath(options.moreButtonSwitch ? captionbtn::kMoreOpenPicture : captionbtn::kMoreClosePicture));
    CreateCtrlBarButtons();
}

// Buttons shared by both view kinds are handled first. The rest depend on whether the active view
// is a switch view or a wall view, and do nothing for any other kind.
void CMainFrame::OnCtrlBarNotify(int id)
{
    using namespace captionbtn;
    switch (id) {
    case kNewPlan: NewPlan(); return;
    case kSaveAll:
        if (container_)
            container_->SaveModifiedPlans();
        return;
    case kWallSetup: OnLedWallWizard(); return;
    default: break;
    }

    QWidget* active = ActiveView();
    const int kind = CViewManager::GetViewKind(active);
    if (kind == kViewSwitch) {
        auto* view = static_cast<CSwitchView*>(active);
        switch (id) {
        case kSavePlan: view->OnSave(); break;
        case kExecute: view->OnSend(); break;
        case kInputOsd: OnInputOsdEditor(); break;
        case kPlanBar: OnPresetRecall(); break;
        case kMatrixSwitch: OnMatrixSwitch(); break;
        default: break;
        }
        return;
    }
    if (kind != kViewWall)
        return;
    auto* view = static_cast<CMultiScreenView*>(active);
    // Buttons that stand for the wall view's own menu commands.
    static const std::map<int, int> kViewCommands = {
        {kExecute, WallViewCore::kCmdExecute}, {6, WallViewCore::kCmdResizeToSource}, {7, WallViewCore::kCmdFullScreen},
        {8, WallViewCore::kCmdLock},           {9, WallViewCore::kCmdLayerUp},        {10, WallViewCore::kCmdLayerDown},
        {11, WallViewCore::kCmdLayerTop},      {12, WallViewCore::kCmdLayerBottom},
    };
    if (const auto it = kViewCommands.find(id); it != kViewCommands.end()) {
        view->commands().OnCommand(it->second);
        return;
    }
    // Guide line ids run in sequence, so the style is the offset from kGuideLinesOff, which itself
    // gives style 0.
    if (id >= kGuideLinesOff && id <= kGuideLines16) {
        SetReferenceLineStyle(id - kGuideLinesOff);
        return;
    }
    switch (id) {
    case kSavePlan: view->SavePlan(); break;
    case kZoomCanvas: ShowZoomPopup(*view); break;
    case kLogoPlace:
        // The view's viewport grabs the mouse, and the view handles the next mouse events in its
        // logo-placing mode.
        view->m_nMode = WallViewCore::kModePlacingLogo;
        view->viewport()->grabMouse();
        break;
    case kInputOsd: OnInputOsdEditor(); break;
    case kScreenOpen:
    case kScreenClose: OnScreenPower(id == kScreenOpen); break;
    case kFreeze:
    case kUnfreeze:
        if (const auto processor = SelectedProcessor()) {
            // Only a connected processor gets the freeze request, with 1 to freeze and 0 to
            // unfreeze.
            if (processor->IsConnected())
                processor->jobs().SetFreezeRequest(id == kFreeze ? 1 : 0);
            else
                ui::inform(this, Tr(viewtext::kNotConnected));
        }
        break;
    case kPlanBar: OnPresetRecall(); break;
    case kMoreSwitch: ToggleMoreButtons(); break;
    case kVideoManager: RunExternalTool(kVideoManagerName, qz::vok::path::GetMainPath() + kVideoManagerPath, {}); break;
    default: break;
    }
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Qt takes a close of a window already closing as done and would take
    // its native window away under the wait.
    if (handlerRuns_ && event->type() == QEvent::Close && watched == windowHandle()) {
        event->ignore();
        return true;
    }
    // Every widget event in the application passes through PreTranslateMessage, and an event it
    // consumes goes no further.
    if (watched->isWidgetType() && PreTranslateMessage(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::PreTranslateMessage(QObject*, QEvent* event)
{
    using Action = SourceDragMachine::Action;
    // Ends a drag's capture: the frame stops grabbing the mouse and the drag cursor is removed.
    const auto release = [this] {
        releaseMouse();
        unsetCursor();
    };
    bool consumed = false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || !ctrlBar_)
            break;
        // A press counts as inside only when it lands in the visible signal source page of the
        // active control bar item; drag_ is told in either case.
        bool inPage = false;
        const auto active = ctrlBar_->ActiveItem();
        QWidget* page = ctrlBar_->SigSrcPage();
        if (active && active->id == CUiMainCtrlBar::kSigSrcItem && page && page->isVisible())
            inPage = page->rect().contains(page->mapFromGlobal(e->globalPosition().toPoint()));
        drag_.OnLeftDown(inPage);
        break;
    }
    case QEvent::MouseMove: {
        if (drag_.State() == SourceDragMachine::kIdle)
            break;
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        CMultiScreenView* view = ActiveWallView();
        // Whether the pointer is over the wall's viewport lets drag_ decide between capturing and
        // releasing.
        const bool over = view && view->viewport()->rect().contains(view->viewport()->mapFromGlobal(global));
        const auto step = drag_.OnMove(over);
        if (step.action == Action::Capture) {
            grabMouse();
            setCursor(Qt::DragCopyCursor);
        } else if (step.action == Action::Release) {
            release();
        }
        // Only moves that drag_ marks as consumed are kept from reaching their widget.
        consumed = step.consumed;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton || drag_.State() == SourceDragMachine::kIdle)
            break;
        // The source is dropped at the release point in the wall view only when drag_ answers
        // Drop.
        if (drag_.OnLeftUp() == Action::Drop) {
            release();
            if (CMultiScreenView* view = ActiveWallView())
                view->DropSignalSource(e->globalPosition().toPoint());
        }
        break;
    }
    default: break;
    }
    // Checked on every event, so if the left button is found up after a release event was missed,
    // the capture is still released.
    if (drag_.State() != SourceDragMachine::kIdle &&
        drag_.CheckButton(QGuiApplication::mouseButtons() & Qt::LeftButton) == Action::Release)
        release();
    return consumed;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!closing_ && ui::runningLoops() > 0) {
        // A close from inside a loop of the modal seam would pull the views,
        // and the dialogs its callers keep on their stacks parented to them,
        // from under those callers: the loops are ended one by one, and the
        // close comes again at a later tick, once the outermost has returned.
        closeWaits_ = true;
        ui::endInnermostLoop();
        event->ignore();
        return;
    }
    // Cleared because the close is now going ahead, so OnTimer stops retrying it.
    closeWaits_ = false;
    if (!closing_) {
        closing_ = true;
        // The timer runs on only to end the close's questions when a
        // termination signal comes. A signal asks nobody: the close handler
        // saves every modified plan.
        const auto leaving =
            container_ ? container_->CloseAll(&TerminationRequested) : std::vector<std::shared_ptr<CQelPlan>>{};
        // A window close whose saves failed leaves everything as it was.
        if (!TerminationRequested() && mayClose_ && !mayClose_(leaving) && !TerminationRequested()) {
            closing_ = false;
            event->ignore();
            return;
        }
        // The event filter and the raise notifier are turned off first, so no drag or raise
        // reaches a window being taken apart.
        qApp->removeEventFilter(this);
        if (raiseWake_)
            raiseWake_->setEnabled(false);
        if (ctrlBar_)
            ctrlBar_->HideFloatWnd();
        // Leaving plans are dropped from the plan list only after the close has been confirmed.
        for (const auto& plan : leaving)
            CQelContext::GetPlanMan()->RemovePlanFromList(plan);
        // The views save their settings as they go, before the close
        // handler writes the settings file.
        CViewManager::get_instance().DestroyViews();
        // A second close while the handler waits is no close: its window
        // says how to stop the wait.
        handlerRuns_ = true;
        // The filter on the native window lets eventFilter refuse a second close while
        // handlerRuns_ is set.
        if (windowHandle())
            windowHandle()->installEventFilter(this);
        if (onClose_)
            onClose_();
        if (windowHandle())
            windowHandle()->removeEventFilter(this);
        handlerRuns_ = false;
        // Stopped only after the handler has returned, because the timer is what ends the
        // handler's questions when a signal comes.
        timer_.stop();
    }
    // Since closing_ stays set, any later close comes straight here and is accepted.
    event->accept();
}
