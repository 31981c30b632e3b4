/*
 * A frameless window that runs a cycle plan. It steps through the cycle's plans on a timer, shows
 * a miniature of the current plan's windows and a title band with the plan's name, and offers
 * painted close and minimise buttons. Each step loads the next plan and places its windows, then
 * either applies it at once or, when the selected processor has unread inputs, polls an
 * InputReadWait on a second timer. That wait ends by applying the plan or skipping it. Painting
 * goes through an off-screen image that resizeEvent recreates, and the layout rectangles are
 * recomputed on resize and on each step.
 */
#include "dialogs/run_cycle_plan_dlg.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "context/context.h"
#include "core/program_log.h"
#include "dialogs/dialog_support.h"
#include "model/processor.h"
#include "plan/cycle_plan.h"
#include "plan/input_wait.h"
#include "plan/plan.h"
#include "plan/plan_manager.h"
#include "platform/ui/gdi_paint.h"
#include "platform/ui/image_file.h"
#include "platform/rect_math.h"
#include "platform/ui/rect_convert.h"
#include "uikit/draw_helpers.h"
#include "uikit/res_path.h"
#include "uikit/ui_resource_cache.h"
#include "views/input_wait_texts.h"
#include "views/wall_view_core.h"

namespace {
constexpr ui::ColorRef kBackground = ui::rgb(128, 128, 128);
constexpr ui::ColorRef kFrame = ui::rgb(0, 0, 0);
constexpr ui::ColorRef kTitleBand = ui::rgb(64, 64, 64);
constexpr ui::ColorRef kStrip = ui::rgb(100, 100, 100);
constexpr ui::ColorRef kLabel = ui::rgb(255, 255, 255);
constexpr int kLabelIndent = 4;
constexpr unsigned kLineFormat = ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_NOPREFIX;
constexpr char kStepWaiting[] = "正在读取输入信号 %1 的分辨率...";
constexpr char kStepSkipped[] = "输入信号 %1 的分辨率未读取，已跳过";
// The band is one line beside the plan's name.
constexpr size_t kBandNames = 3;

ui::ColorRef BodyColour(MiniatureWindow::Body body)
{
    switch (body) {
    case MiniatureWindow::Joined: return wallview::kJoinedBody;
    case MiniatureWindow::Idle: return wallview::kIdleBody;
    case MiniatureWindow::NoSource: break;
    }
    // NoSource, and any value the switch does not name, are drawn in kNoSourceBody.
    return wallview::kNoSourceBody;
}

QImage LoadButton(const char* file)
{
    QImage image = ui::loadImage(ui::resPath(file));
    PremultiplyAlpha(image);
    return image;
}

Size ImageSize(const QImage& image)
{
    // A missing or unloadable file gives a null image, which is passed to the layout as a zero
    // size.
    return image.isNull() ? Size{} : Size{image.width(), image.height()};
}

} // namespace

CRunCyclePlanDlg::CRunCyclePlanDlg(std::shared_ptr<CQelCyclePlan> cycle, QWidget* parent)
    : CModalDialog(parent), cycle_(std::move(cycle)), tour_(cycle_)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent); // the picture covers it all
    connect(&timer_, &ui::UiTimer::timeout, this, &CRunCyclePlanDlg::OnTimer);
    connect(&waitTimer_, &ui::UiTimer::timeout, this, &CRunCyclePlanDlg::OnWaitTimer);
}

CRunCyclePlanDlg::~CRunCyclePlanDlg()
{
    timer_.stop();
    waitTimer_.stop();
    // The timers are stopped and the join-change connection is dropped, so no callback reaches a
    // destroyed dialog.
    joinChanged_.disconnect();
}

void CRunCyclePlanDlg::OnInitDialog()
{
    closeImage_ = LoadButton(kRunCycleCloseFile);
    minimiseImage_ = LoadButton(kRunCycleMinimiseFile);
    std::shared_ptr<CQelPlan> first;
    const std::string firstName = cycle_->GetCellName(0);
    // An empty first cell name or a failed load leaves first null, and RunWindowSize is then
    // passed a null plan.
    if (!firstName.empty() && !CQelContext::GetPlanMan()->LoadPlanFile(firstName, first))
        first.reset();
    const Size size = RunWindowSize(first.get());
    resize(size.cx, size.cy);
    Layout();
    timer_.start(kPeriodMs);
    // Any change in which sources are joined repaints the whole window, since the miniature's
    // colours depend on it.
    joinChanged_ = CQelEvtSignals::ConnectSigSrcJoinChanged([this](const CSigSrcJoinChangedEvent&) { update(); });
}

void CRunCyclePlanDlg::OnTimer()
{
    // The countdown does not advance while an input wait is running, but the title band is still
    // repainted on every tick.
    if (!wait_ && tour_.Tick())
        NextCell();
    update(ui::toQRect(layout_.title));
}

void CRunCyclePlanDlg::NextCell()
{
    // All step state is cleared before loading, so a failed load shows nothing left from the
    // previous plan.
    plan_.reset();
    wait_.reset();
    waitTimer_.stop();
    skipped_ = false;
    unreadNames_.clear();
    const CycleTour::Step step = tour_.Next();
    if (!step.planName.empty() && !CQelContext::GetPlanMan()->LoadPlanFile(step.planName, plan_))
        plan_.reset();
    Layout();
    update();
    if (!plan_) {
        // A plan that could not be loaded is passed to tour_.Skip, and nothing is applied for this
        // step.
        tour_.Skip();
        return;
    }
    plan_->PlaceWindows();
    const auto processor = SelectedProcessor();
    // The wait starts only when a processor is selected and the plan has unread inputs; otherwise
    // the plan is applied at once.
    if (processor && !UnreadInputs(*plan_, *processor).empty()) {
        wait_ = std::make_unique<InputReadWait>(plan_, processor);
        unreadNames_ = wait_->UnreadNames();
        waitTimer_.start(InputReadWait::kCheckMs);
        return;
    }
    ApplyPlan();
}

void CRunCyclePlanDlg::ApplyPlan()
{
    // Held: applying may run a nested loop that steps again.
    const std::shared_ptr<CQelPlan> plan = plan_;
    if (plan)
        plan->Apply(0, nullptr);
}

void CRunCyclePlanDlg::OnWaitTimer()
{
    // With no wait running, the state is treated as timed out.
    const auto state = wait_ ? wait_->Check() : InputReadWait::State::TimedOut;
    // The band shows them at the countdown's next tick.
    if (wait_)
        unreadNames_ = wait_->UnreadNames();
    if (state == InputReadWait::State::Waiting)
        return;
    wait_.reset();
    waitTimer_.stop();
    // The step's seconds run from now, not from the tick the wait began in.
    timer_.start(kPeriodMs);
    if (state == InputReadWait::State::Ready) {
        ApplyPlan();
    } else if (plan_) {
        skipped_ = true;
        std::string names;
        for (const std::string& name : unreadNames_)
            names += (names.empty() ? "" : ", ") + name;
        CQelContext::GetLog()->warn("Cycle plan %s: plan %s not applied, inputs not read within %d s: %s",
                                    cycle_->GetName().c_str(), plan_->GetName().c_str(),
                                    int(InputReadWait::kLimitMs / 1000), names.c_str());
    }
    update(ui::toQRect(layout_.title));
}

void CRunCyclePlanDlg::Layout()
{
    layout_ = LayOutRunWindow(ui::fromQRect(rect()), ImageSize(closeImage_), ImageSize(minimiseImage_));
}

QString CRunCyclePlanDlg::TitleText() const
{
    if (!plan_)
        return QString();
    // During a wait or after a skip, the band shows the plan name followed by the waiting or
    // skipped text with up to kBandNames names; otherwise it shows the name and the tour's
    // remaining time.
    if (wait_ || skipped_)
        return QStringLiteral("%1 (%2)").arg(
            QString::fromStdString(plan_->GetName()),
            Tr(wait_ ? kStepWaiting : kStepSkipped).arg(NamesList(unreadNames_, kBandNames)));
    return QString::fromStdString(RunTitleText(plan_->GetName(), tour_.Remaining()));
}

void CRunCyclePlanDlg::done(int result)
{
    timer_.stop();
    waitTimer_.stop();
    CModalDialog::done(result);
}

void CRunCyclePlanDlg::resizeEvent(QResizeEvent* event)
{
    CModalDialog::resizeEvent(event);
    // The image is recreated at the new size; its old contents are dropped, and OnPaint redraws
    // everything into it.
    memory_ = QImage(size(), QImage::Format_RGB32);
    Layout();
}

void CRunCyclePlanDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (PtInRect(layout_.close, p.x(), p.y())) {
            // Posted, as the close message was: the dialog ends after this.
            QMetaObject::invokeMethod(
                this, [this] { close(); }, Qt::QueuedConnection);
            return;
        }
        if (PtInRect(layout_.minimise, p.x(), p.y())) {
            showMinimized();
            return;
        }
    }
    CModalDialog::mousePressEvent(event);
}

void CRunCyclePlanDlg::paintEvent(QPaintEvent* event)
{
    QPainter screen(this);
    // Until the first resize creates memory_, painting goes straight to the screen.
    if (memory_.isNull()) {
        OnPaint(screen);
        return;
    }
    {
        QPainter dc(&memory_);
        OnPaint(dc);
    }
    // Only the area being repainted is copied from the off-screen image.
    screen.drawImage(event->rect(), memory_, event->rect());
}

void CRunCyclePlanDlg::OnPaint(QPainter& dc)
{
    const Rect& content = layout_.content;
    ui::fillRect(dc, content, kBackground);
    if (plan_) {
        const auto processor = SelectedProcessor();
        dc.setFont(GetUiFontB());
        dc.setPen(ui::toQColor(kLabel));
        for (const MiniatureWindow& window : LayOutMiniature(*plan_, content, processor.get())) {
            const Rect& r = window.rect;
            ui::fillRect(dc, r, BodyColour(window.body));
            // Computed in 64 bits, so adding the strip height to the top cannot overflow; the
            // strip is drawn only when the window is taller than it.
            const int64_t stripBottom = int64_t(r.top) + kMiniatureStripHeight;
            if (RectHeight(r) > kMiniatureStripHeight)
                ui::fillRect(dc, MakeRect(r.left, r.top, r.right, stripBottom), kStrip);
            if (!window.label.empty()) {
                const Rect text = MakeRect(int64_t(r.left) + kLabelIndent, r.top, r.right, stripBottom);
                ui::drawTextWin(dc, text, QString::fromStdString(window.label), kLineFormat);
            }
            ui::frameRect(dc, r, kFrame);
        }
    }
    PaintTitle(dc);
    DrawImageCentered(layout_.close, dc, closeImage_, 0, 0, closeImage_.width(), closeImage_.height());
    DrawImageCentered(layout_.minimise, dc, minimiseImage_, 0, 0, minimiseImage_.width(), minimiseImage_.height());
    ui::frameRect(dc, content, kFrame);
}

void CRunCyclePlanDlg::PaintTitle(QPainter& dc)
{
    const Rect& title = layout_.title;
    if (RectEmpty(title))
        return;
    // The band is drawn into its own image, so it can be blended over the content at kTitleAlpha
    // in one draw.
    QImage band(int(RectWidth(title)), int(RectHeight(title)), QImage::Format_RGB32);
    band.fill(ui::toQColor(kTitleBand));
    if (plan_) {
        QPainter p(&band);
        p.setFont(PaintedTextFont(GetUiFont18Bold()));
        p.setPen(ui::toQColor(kLabel));
        // Text is placed in the band's own coordinates, from 0,0, before the band is drawn at the
        // title's position.
        ui::drawTextWin(p, Rect{0, 0, band.width(), band.height()}, TitleText(), kLineFormat);
    }
    dc.save();
    dc.setOpacity(kTitleAlpha / 255.0);
    dc.drawImage(QPoint(title.left, title.top), band);
    dc.restore();
}
