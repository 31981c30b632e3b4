/*
 * The widget side of the wall view. Construction loads the four title-bar button images, passes
 * their sizes to the geometry and registers the tip. Showing and hiding load or save the settings
 * and subscribe or unsubscribe, and every hide also drops the paint caches. Resizes and scale
 * changes go through RecalcLayout, which feeds the client size to the geometry and sets the scroll
 * ranges before WallViewCore lays out. Scroll bar values become m_ptViewOrg as a negated origin.
 * Invalidation repaints the whole viewport, or during a drag only the region DragDamage finds
 * changed, and progress from other threads is posted back through m_self.
 */
#include "views/multi_screen_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>

#include "platform/ui/image_file.h"
#include "platform/rect_math.h"
#include "platform/ui/post_to_ui.h"
#include "platform/ui/rect_convert.h"
#include "uikit/draw_helpers.h"
#include "uikit/res_path.h"

namespace {

// Loads a button image from the resources and premultiplies its alpha; a null image (a missing
// file) skips that step and is returned as it is.
QImage LoadButtonImage(const char* name)
{
    QImage image = ui::loadImage(ui::resPath(name));
    if (!image.isNull())
        PremultiplyAlpha(image);
    return image;
}

// A null image gives an empty Size, so a missing button image reaches the geometry with no size.
Size SizeOf(const QImage& image)
{
    return image.isNull() ? Size{} : Size{image.width(), image.height()};
}

} // namespace

CMultiScreenView::CMultiScreenView(QWidget* parent)
    : QAbstractScrollArea(parent), m_tip(this), m_self(this),
      m_osdSavingHandle(CReceiverHandle<IOSDSavingProgress>::Make(&m_osdSaving)), m_osdTimer(this)
{
    // The watch strip's header font, set by DrawWatchStrip for the strip's header line.
    m_watchHeaderFont = QFont(QStringLiteral("Arial"));
    m_watchHeaderFont.setPointSizeF(11.5);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The canvas is painted whole: nothing underneath needs erasing.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves with no button down reach viewportEvent too, which relays them to the tip.
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The timer ends the "logos saved" mode that OnSavingProgress starts; OnTimer stops it again.
    connect(&m_osdTimer, &ui::UiTimer::timeout, this, &CMultiScreenView::OnTimer);
    // Runs only after every member above exists: it loads the images and registers the tip tool on
    // the viewport.
    OnCreate();
}

CMultiScreenView::~CMultiScreenView()
{
    OnDestroy();
}

void CMultiScreenView::OnCreate()
{
    m_imgClose = LoadButtonImage("tab_close_btn.png");
    m_imgMaxCell = LoadButtonImage("tab_maxcell_btn.png");
    m_imgMaxScreen = LoadButtonImage("tab_maxscreen_btn.png");
    m_imgLock = LoadButtonImage("lock.png");
    // The four sizes go in this order: close, max-cell, max-screen, lock.
    geometry().SetImageSizes(SizeOf(m_imgClose), SizeOf(m_imgMaxCell), SizeOf(m_imgMaxScreen), SizeOf(m_imgLock));

    // The viewport is the tip's one tool under kTipToolId, with a blank placeholder text.
    m_tip.AddTool(viewport(), kTipToolId, QStringLiteral("    "));
    m_tip.SetTipTextColor(ui::rgb(0, 0, 255));
    m_tip.SetDelayTime(CMSViewTipCtrl::kInitialDelayMs, CMSViewTipCtrl::kAutoPopMs);
    m_tip.RefreshText(viewport(), kTipToolId);
}

void CMultiScreenView::OnDestroy()
{
    // A saving job still running reports no more; a report under way ends
    // first.
    m_osdSavingHandle->Revoke();
    // Stopped before the settings are saved and the view unsubscribes, so OnTimer does not run on
    // a view being torn down.
    m_osdTimer.stop();
    SaveViewSettings();
    Unsubscribe();
    m_tip.DelTool(viewport(), kTipToolId);
}

// Show loads the settings before subscribing; hide saves them before unsubscribing, the same pair
// OnDestroy runs.
void CMultiScreenView::OnShowWindow(bool show)
{
    if (show) {
        LoadViewSettings();
        Subscribe();
    } else {
        SaveViewSettings();
        Unsubscribe();
    }
}

void CMultiScreenView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // A restored top-level window shows its children again spontaneously;
    // only showing the view itself counts.
    if (!event->spontaneous())
        OnShowWindow(true);
}

void CMultiScreenView::hideEvent(QHideEvent* event)
{
    QAbstractScrollArea::hideEvent(event);
    // Released on every hide, spontaneous or not, so a minimised window frees them too; the next
    // paint rebuilds them.
    ReleasePaintCaches();
    if (!event->spontaneous())
        OnShowWindow(false);
}

void CMultiScreenView::ReleasePaintCaches()
{
    // The blend painter goes before its image, since it is open on m_blend.
    m_blendPainter.reset();
    m_blend = QImage();
    m_layer = QImage();
    // With the recorded scenes and device cleared, the next DrawBaseLayer paints the layer whole
    // rather than from damage.
    m_layerScene = WallLayerScene{};
    m_layerDevice = LayerDevice{};
    m_topScene = TopLayerScene{};
}

void CMultiScreenView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    OnSize();
}

void CMultiScreenView::OnSize()
{
    RecalcLayout();
}

void CMultiScreenView::SetCanvasScale(int scale)
{
    geometry().SetCanvasScaleValue(scale);
    RecalcLayout();
}

// The client size is the viewport without scroll bars, so bars coming and going do not change it;
// scroll sizes are set before WallViewCore lays out, so m_ptViewOrg is current.
void CMultiScreenView::RecalcLayout()
{
    const QSize client = maximumViewportSize();
    geometry().SetClientSize(Size{client.width(), client.height()});
    UpdateScrollSizes();
    WallViewCore::RecalcLayout();
}

void CMultiScreenView::UpdateScrollSizes()
{
    const QSize client = maximumViewportSize();
    // Example: a 1000x600 client at scale 3 gives a 3000x1800 canvas; with a 980x580 viewport the
    // ranges are 0 to 2020 and 0 to 1220.
    const int64_t canvasWidth = int64_t(client.width()) * geometry().m_nCanvasScale;
    const int64_t canvasHeight = int64_t(client.height()) * geometry().m_nCanvasScale;
    const QSize page = viewport()->size();
    // The canvas less the page, never negative: a canvas no larger than the viewport gets a range
    // of 0.
    horizontalScrollBar()->setRange(0, int(std::max<int64_t>(canvasWidth - page.width(), 0)));
    verticalScrollBar()->setRange(0, int(std::max<int64_t>(canvasHeight - page.height(), 0)));
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    // A line step is a tenth of the page, at least one pixel so a tiny viewport still scrolls.
    horizontalScrollBar()->setSingleStep(std::max(page.width() / 10, 1));
    verticalScrollBar()->setSingleStep(std::max(page.height() / 10, 1));
    // Setting the ranges may clamp the bar values, so the origin is read from the bars afterwards,
    // as the negated scroll position.
    geometry().m_ptViewOrg = Point{-horizontalScrollBar()->value(), -verticalScrollBar()->value()};
}

// The deltas are ignored: the origin comes straight from the bars, and the whole viewport repaints
// instead of scrolling pixels in place.
void CMultiScreenView::scrollContentsBy(int, int)
{
    geometry().m_ptViewOrg = Point{-horizontalScrollBar()->value(), -verticalScrollBar()->value()};
    viewport()->update();
}

bool CMultiScreenView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    // These events go to the tip first and then on to the scroll area as usual.
    case QEvent::Leave: m_tip.RelayEvent(*event); break;
    default: break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CMultiScreenView::InvalidateView()
{
    // When DeferInvalidation says so, nothing is invalidated now.
    if (DeferInvalidation())
        return;
    // A notice drawn on the window goes only with a whole repaint.
    const bool notice = !m_notice.text.isEmpty();
    m_notice = Notice{};
    // Without a notice the drag damage is tried: nullopt repaints everything, and an empty region
    // means nothing changed and nothing is repainted.
    const std::optional<QRegion> damage = notice ? std::nullopt : DragDamage();
    if (!damage)
        viewport()->update();
    else if (!damage->isEmpty())
        viewport()->update(*damage);
}

std::optional<QRegion> CMultiScreenView::DragDamage()
{
    // A drag repaints at every move: only what it changed, compared with
    // what the last paint drew.
    if (editing().m_nDragMode == 0 || m_layer.isNull() || m_layerDevice.size != viewport()->size() ||
        m_layerDevice.images != ButtonImageKeys())
        return std::nullopt;
    const Rect visible = VisibleCanvas();
    // The scene the next paint would describe, compared with m_layerScene, which the last
    // DrawBaseLayer recorded.
    const WallLayerScene scene = painting().DescribeBaseLayer(visible);
    // A nullopt from LayerDamage means the change cannot be bounded, so the whole viewport
    // repaints.
    std::optional<std::vector<Rect>> damage = LayerDamage(m_layerScene, scene);
    if (!damage)
        return std::nullopt;
    // The top layer gets the same "windows drawn" flag that DrawBaseLayer returns, so it matches
    // what OnDraw would describe.
    const auto top =
        TopLayerDamage(m_topScene, painting().DescribeTopLayer(visible, scene.frame.drawable && scene.frame.gridMatch));
    if (!top)
        return std::nullopt;
    damage->insert(damage->end(), top->begin(), top->end());
    QRegion region;
    // Damage is in canvas coordinates: each piece is cut to the visible canvas and shifted by
    // m_ptViewOrg into viewport pixels.
    for (const Rect& r : *damage) {
        const Rect shown = IntersectRect(r, visible);
        if (!RectEmpty(shown))
            region += ui::toQRect(OffsetRect(shown, geometry().m_ptViewOrg.x, geometry().m_ptViewOrg.y));
    }
    return region;
}

void CMultiScreenView::paintEvent(QPaintEvent*)
{
    // The notice is painted last, over the canvas, and lasts only until InvalidateView clears
    // m_notice.
    QPainter p(viewport());
    OnDraw(p);
    if (!m_notice.text.isEmpty())
        DrawNoticeText(p, m_notice.text, m_notice.height, m_notice.rect);
}

// ---- Progress --------------------------------------------------------------

void CMultiScreenView::OnProgress(int done, int total)
{
    // A report from another thread is posted to the UI thread through m_self and handled there by
    // the same method.
    if (QThread::currentThread() != thread()) {
        ui::postToUi(m_self, [this, done, total] { OnProgress(done, total); });
        return;
    }
    // ProgressNotice decides whether this report changes the text; none means there is nothing to
    // draw.
    const auto text = m_progressNotice.Report(GetProgress(), done, total);
    if (!text)
        return;
    // Drawn with a synchronous repaint, so the notice shows even while the UI thread is busy with
    // the send.
    DrawNoticeOnWindow(*text, wallview::kNoticeHeight, wallview::kNoticeRect);
    // On the last report InvalidateView clears the notice and the view is repainted at once.
    if (done >= total) {
        InvalidateView();
        viewport()->repaint();
    }
}

void CMultiScreenView::DrawNoticeOnWindow(const QString& text, int height, const Rect& rect)
{
    m_notice = Notice{text, height, rect};
    viewport()->repaint();
}

void CMultiScreenView::OnSavingProgress(int done, int total)
{
    // The atomics hold the latest counts for any thread; the UI changes are posted.
    m_nOsdSaveDone.store(done);
    m_nOsdSaveTotal.store(total);
    ui::postToUi(m_self, [this, done, total] {
        // Finished (total <= done, 0 of 0 included): the saved mode starts, and the timer ends it
        // after kOsdNoticeMs.
        if (total <= done) {
            m_nMode = kModeLogosSaved;
            m_osdTimer.start(wallview::kOsdNoticeMs);
        }
        InvalidateView();
    });
}

// Single shot by hand: stop, go back to the normal mode and repaint.
void CMultiScreenView::OnTimer()
{
    m_osdTimer.stop();
    m_nMode = kModeNormal;
    InvalidateView();
}
