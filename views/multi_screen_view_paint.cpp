// Painting the wall view: each operation paints what WallViewCore decided,
// in canvas coordinates, and skips what lies outside the visible canvas.
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include "core/language_tr.h"
#include "platform/rect_math.h"
#include "platform/ui/gdi_paint.h"
#include "platform/ui/rect_convert.h"
#include "uikit/draw_helpers.h"
#include "uikit/ui_resource_cache.h"
#include "views/multi_screen_view.h"

namespace {

// One line centred both ways, in the DrawText-style flags that ui::drawTextWin takes; kLeftLine is
// the same line aligned left.
constexpr unsigned kCentredLine = ui::DT_CENTER | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX;
constexpr unsigned kLeftLine = ui::DT_LEFT | ui::DT_VCENTER | ui::DT_SINGLELINE | ui::DT_NOPREFIX;
constexpr ui::ColorRef kWhite = ui::rgb(255, 255, 255);
constexpr ui::ColorRef kBlack = ui::rgb(0, 0, 0);
constexpr ui::ColorRef kRed = ui::rgb(255, 0, 0);
constexpr ui::ColorRef kBlue = ui::rgb(0, 0, 255);

// A cosmetic pen keeps its width in device pixels whatever the painter's transform.
QPen SolidPen(ui::ColorRef colour, int width = 1)
{
    QPen pen(ui::toQColor(colour));
    pen.setWidth(width);
    pen.setCosmetic(true);
    return pen;
}

// One pixel on, one off, as dotted grid lines and outlines are drawn.
QPen DottedPen(ui::ColorRef colour)
{
    QPen pen = SolidPen(colour);
    pen.setDashPattern({1.0, 1.0});
    return pen;
}

// True when the two rectangles share any area.
bool Meets(const Rect& a, const Rect& b)
{
    return !RectEmpty(IntersectRect(a, b));
}

// The format of the image the painter paints: the base layer is painted in
// it, so that its pixels are those a paint straight onto it would give.
QImage::Format DeviceFormat(QPainter& p)
{
    // The paint engine's device is asked first, as it can differ from p.device(); a device that is
    // not a QImage, such as the viewport widget, gets premultiplied ARGB32.
    const QPaintDevice* device = p.paintEngine() ? p.paintEngine()->paintDevice() : p.device();
    if (device && device->devType() == QInternal::Image)
        return static_cast<const QImage*>(device)->format();
    return QImage::Format_ARGB32_Premultiplied;
}

} // namespace

// The origin is read from the scroll bars afresh, so a paint uses their current values even when
// UpdateScrollSizes has not run since they moved.
void CMultiScreenView::PrepareCanvasDC(QPainter& p)
{
    geometry().m_ptViewOrg = Point{-horizontalScrollBar()->value(), -verticalScrollBar()->value()};
    p.translate(geometry().m_ptViewOrg.x, geometry().m_ptViewOrg.y);
}

// The canvas is painted under the translation, which restore undoes; the white fill afterwards
// works in plain viewport pixels.
void CMultiScreenView::OnDraw(QPainter& p)
{
    const QRect client = viewport()->rect();
    p.save();
    PrepareCanvasDC(p);
    m_rcVisible = VisibleCanvas();
    // The base layer first, then the top layer described from the same visible rectangle; the top
    // scene is kept for DragDamage to compare against.
    const bool windows = DrawBaseLayer(p);
    m_topScene = painting().DescribeTopLayer(m_rcVisible, windows);
    DrawTopLayer(p, m_topScene);
    p.restore();

    // Whatever of the viewport the canvas does not cover is white.
    const Rect& c = geometry().m_rcCanvas;
    const Rect canvas = geometry().CanvasToDeviceRect(c.left, c.top, c.right, c.bottom);
    // Subtraction leaves only the uncovered parts: a canvas 500 pixels wide in an 800-wide
    // viewport leaves one strip 300 wide.
    const QRegion outside = QRegion(client).subtracted(QRegion(ui::toQRect(canvas)));
    for (const QRect& r : outside)
        p.fillRect(r, Qt::white);
}

void CMultiScreenView::DrawNoticeText(QPainter& p, const QString& text, int height, const Rect& rect) const
{
    // Made once per height: matching a face is slow and notices repaint
    // often.
    auto [it, added] = m_noticeFonts.try_emplace(std::max(height, 1), QStringLiteral("Arial"));
    if (added) {
        it->second.setPixelSize(it->first);
        it->second.setWeight(QFont::Normal);
    }
    p.save();
    p.setFont(it->second);
    p.setPen(ui::toQColor(wallview::kNoticeText));
    // A notice longer than the rectangle's width wraps; the Chinese ones
    // keep to one line.
    ui::drawTextWin(p, rect, text, ui::DT_NOPREFIX | ui::DT_WORDBREAK);
    p.restore();
}

// ---- The wall --------------------------------------------------------------

std::array<qint64, 4> CMultiScreenView::ButtonImageKeys() const
{
    // cacheKey changes when an image is replaced or modified, so a different set forces a whole
    // paint of the base layer.
    return {m_imgClose.cacheKey(), m_imgMaxCell.cacheKey(), m_imgMaxScreen.cacheKey(), m_imgLock.cacheKey()};
}

Rect CMultiScreenView::VisibleCanvas() const
{
    const Rect client = ui::fromQRect(viewport()->rect());
    const Point& origin = geometry().m_ptViewOrg;
    // Example: with the origin at (-200,-50), an 800x600 viewport shows canvas (200,50,1000,650),
    // then cut to m_rcCanvas.
    return IntersectRect(OffsetRect(client, -int64_t(origin.x), -int64_t(origin.y)), geometry().m_rcCanvas);
}

void CMultiScreenView::DrawTopLayer(QPainter& p, const TopLayerScene& top)
{
    // Painted in this order, later items over earlier: move frame, snap mark, rubber band, margin
    // frame, size texts, watch strip, marks, notices.
    ui::frameRect(p, top.moveFrame, wallview::kMoveFrame);
    DrawSnapMark(p, top.snapMark);
    DrawRubberBand(p, top.rubberBand);
    ui::frameRect(p, top.marginFrame, wallview::kMarginFrame);

    p.save();
    p.setFont(GetUiFont18());
    p.setPen(ui::toQColor(wallview::kSizeText));
    for (const TextItem& text : top.sizeTexts)
        ui::drawTextWin(p, text.rect, text.text, kCentredLine);
    if (top.resolutionMismatch) {
        p.setPen(ui::toQColor(kRed));
        const Rect& c = geometry().m_rcCanvas;
        // A 20-pixel strip across the top of the canvas carries the mismatch message.
        const Rect strip{c.left, c.top, c.right, c.top + 20};
        ui::drawTextWin(p, strip,
                        TranslateText(QStringLiteral("当前方案的输出分辨率和设备不匹配，请重新创建方案布局窗口。")),
                        kCentredLine);
    }
    p.restore();
    DrawWatchStrip(p, top.watchStrip);
    DrawOverlayMarks(p, top.shortage);
    DrawOverlayMarks(p, top.overlay);
    // Both notices use kNoticeRect, so when both are set the shortage text is drawn over the
    // status.
    if (!top.status.isEmpty())
        DrawNoticeText(p, top.status, wallview::kNoticeHeight, wallview::kNoticeRect);
    if (!top.shortageNotice.isEmpty())
        DrawNoticeText(p, top.shortageNotice, wallview::kNoticeHeight, wallview::kNoticeRect);
}

bool CMultiScreenView::DrawBaseLayer(QPainter& p)
{
    // The new scene is compared with the last one only when the device (viewport size, pixel
    // format, button images) is unchanged and a layer image exists.
    WallLayerScene scene = painting().DescribeBaseLayer(m_rcVisible);
    const LayerDevice device{viewport()->size(), DeviceFormat(p), ButtonImageKeys()};
    std::optional<std::vector<Rect>> damage;
    if (device == m_layerDevice && !m_layer.isNull())
        damage = LayerDamage(m_layerScene, scene);
    // Without usable damage, a new image the size of the viewport is cleared to white and painted
    // whole (an empty list means all); empty damage reuses the cached image untouched.
    if (!damage) {
        m_layer = QImage(device.size, device.format);
        m_layer.fill(Qt::white);
        PaintBaseLayer(scene.frame, scene.windows, {});
    } else if (!damage->empty()) {
        PaintBaseLayer(scene.frame, scene.windows, *damage);
    }
    // Recorded after painting, so the next paint and DragDamage compare against what m_layer now
    // holds.
    m_layerDevice = device;
    const bool windows = scene.frame.drawable && scene.frame.gridMatch;
    m_layerScene = std::move(scene);

    p.save();
    // Source mode copies the layer's pixels as they are instead of blending them over the
    // viewport.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Drawn at minus the origin because the painter is translated by it, which puts the image back
    // at viewport (0,0).
    p.drawImage(QPoint(-geometry().m_ptViewOrg.x, -geometry().m_ptViewOrg.y), m_layer);
    p.restore();
    return windows;
}

void CMultiScreenView::PaintBaseLayer(const LayerFrame& frame, const std::vector<LayerWindow>& windows,
                                      const std::vector<Rect>& damage)
{
    // m_rcRedraw tells the drawing helpers what they may skip: the visible canvas unless damage
    // narrows it, and reset at the end.
    QPainter p(&m_layer);
    m_rcRedraw = m_rcVisible;
    if (!damage.empty()) {
        // Painted again within the damage only, every pixel there comes
        // out as a whole paint gives it.
        QRegion clip;
        Rect box{};
        // The clip is built in image pixels, shifted by the origin, while m_rcRedraw keeps the
        // damage's canvas bounding box.
        for (const Rect& r : damage) {
            const Rect shown = IntersectRect(r, m_rcVisible);
            if (RectEmpty(shown))
                continue;
            clip += ui::toQRect(OffsetRect(shown, geometry().m_ptViewOrg.x, geometry().m_ptViewOrg.y));
            box = UnionRect(box, shown);
        }
        // Damage that lies wholly off screen leaves nothing to paint.
        if (clip.isEmpty())
            return;
        p.setClipRegion(clip);
        m_rcRedraw = box;
    }
    // The translation comes after the clip is set, so the clip stays in image pixels.
    p.translate(geometry().m_ptViewOrg.x, geometry().m_ptViewOrg.y);
    for (const Rect& band : painting().BackgroundBands())
        ui::fillRect(p, band, frame.background);
    ui::fillRect(p, IntersectRect(frame.wallArea, frame.canvas), frame.wall);
    if (frame.drawable) {
        DrawCellNames(p, frame.cells);
        // With two output parts the wall area goes back to the background, and the wall colour is
        // limited to the listed parts.
        if (frame.twoOutputParts) {
            ui::fillRect(p, frame.wallArea, frame.background);
            for (const Rect& part : *frame.twoOutputParts)
                ui::fillRect(p, part, frame.wall);
        }
        // Grid lines and windows need gridMatch as well, the same condition DrawBaseLayer returns.
        if (frame.gridMatch) {
            DrawGridLines(p, frame.rows, frame.wallArea, true);
            DrawGridLines(p, frame.columns, frame.wallArea, false);
            DrawWindows(p, windows);
        }
    }
    m_rcRedraw = m_rcVisible;
}

void CMultiScreenView::DrawCellNames(QPainter& p, const std::vector<CellPaint>& cells)
{
    if (cells.empty())
        return;
    p.save();
    const QFont& font = GetUiFont18();
    p.setFont(font);
    p.setPen(ui::toQColor(kBlack));
    // A name may reach past its cell: a line's height to either side of
    // its extent is room enough.
    const auto nameReaches = [&](const CellPaint& cell) {
        if (cell.name.isEmpty())
            return false;
        const Rect& r = cell.rect;
        // Example: a name 120 wide with 20-pixel lines gives half = 80, so a cell centred at x 500
        // reaches from 420 to 580, and 20 pixels above and below the cell.
        const int64_t half = m_texts.Width(font, cell.name) / 2 + m_texts.LineHeight(font);
        const int64_t middle = (int64_t(r.left) + r.right) / 2;
        const int64_t height = m_texts.LineHeight(font);
        return Meets(MakeRect(middle - half, int64_t(r.top) - height, middle + half, int64_t(r.bottom) + height),
                     m_rcRedraw);
    };
    for (const CellPaint& cell : cells) {
        if (!Meets(cell.rect, m_rcVisible))
            continue;
        // A partial paint redraws a cell when it or its name's reach meets the damage box; a whole
        // paint redraws every visible cell.
        if (m_rcRedraw != m_rcVisible && !Meets(cell.rect, m_rcRedraw) && !nameReaches(cell))
            continue;
        // A cell without output is filled in the no-output colour instead of being named.
        if (cell.noOutput)
            ui::fillRect(p, cell.rect, painting().m_clrNoOutputCell);
        else if (!cell.name.isEmpty())
            ui::drawTextWin(p, cell.rect, cell.name, kCentredLine);
    }
    p.restore();
}

void CMultiScreenView::DrawGridLines(QPainter& p, const GridLines& lines, const Rect& rc, bool rows)
{
    // A line one pixel thick outside what is painted again draws nothing
    // there; drawn anyway, each clipped dotted line costs its whole length.
    const int from = rows ? m_rcRedraw.top : m_rcRedraw.left;
    // Example: redrawing rows 100 to 300 draws a row line at 299 but skips one at 300, the bottom
    // being exclusive.
    const int to = rows ? m_rcRedraw.bottom : m_rcRedraw.right;
    const auto draw = [&](const std::vector<int>& at) {
        for (int v : at) {
            if (v < from || v >= to)
                continue;
            if (rows)
                ui::drawLineWin(p, rc.left, v, rc.right, v);
            else
                ui::drawLineWin(p, v, rc.top, v, rc.bottom);
        }
    };
    p.save();
    // Solid lines in the grid colour first, then the dotted black ones over them.
    p.setPen(SolidPen(painting().m_clrGridLine));
    draw(lines.solid);
    p.setPen(DottedPen(kBlack));
    draw(lines.dotted);
    p.restore();
}

void CMultiScreenView::DrawRowLines(QPainter& p, const Rect& rc)
{
    // The lines for rc come from the painting part and are drawn by the shared helper, limited to
    // m_rcRedraw like the base layer.
    DrawGridLines(p, painting().RowLines(rc), rc, true);
}

void CMultiScreenView::DrawColumnLines(QPainter& p, const Rect& rc)
{
    DrawGridLines(p, painting().ColumnLines(rc), rc, false);
}

// ---- Windows ---------------------------------------------------------------

void CMultiScreenView::DrawWindows(QPainter& p, const std::vector<LayerWindow>& windows)
{
    // Translucent windows are each blended, bottom first, since each one shows what lies below it.
    if (m_bTransparent) {
        for (const auto& window : windows)
            DrawWindowTranslucent(p, window);
    } else {
        // An opaque window paints every pixel of its rectangle (a logo
        // may not), so a window needs painting only where no later one
        // will paint over it: on a crowded wall most of the fills and
        // texts below are never seen.
        std::vector<QRegion> shown(windows.size());
        QRegion above;
        // Walks from the top window down, gathering what later windows cover. Example: window 1
        // (0,0,100,100) under window 2 (50,0,150,100): window 2 shows whole, window 1 only
        // (0,0,50,100).
        for (size_t i = windows.size(); i-- > 0;) {
            const WindowPaint& d = windows[i].paint;
            const QRect visible = ui::toQRect(IntersectRect(d.rc, m_rcRedraw));
            QRegion reach(visible);
            // Information lines below the window show where nothing
            // later covers them.
            if (const Rect column = InfoColumn(d); column.bottom > d.rc.bottom)
                reach += ui::toQRect(IntersectRect(column, m_rcRedraw));
            if (reach.isEmpty())
                continue;
            // A window may show its reach less everything above it; its information column counts
            // toward its reach but covers nothing.
            shown[i] = reach.subtracted(above);
            // A logo does not cover the windows beneath it, so they still paint there.
            if (!d.logo)
                above += visible;
        }
        // Painted bottom first, each window limited to its shown region.
        for (size_t i = 0; i < windows.size(); ++i)
            if (!shown[i].isEmpty())
                DrawWindowOpaque(p, windows[i], shown[i]);
    }
    // Closes the blend painter that translucent windows opened; BlendPainter opens it again in the
    // next paint.
    m_blendPainter.reset();
}

void CMultiScreenView::DrawWindowOpaque(QPainter& p, const LayerWindow& window, const QRegion& shown)
{
    PaintWindow(p, window, &shown);
}

void CMultiScreenView::DrawWindowTranslucent(QPainter& p, const LayerWindow& window)
{
    const WindowPaint& d = window.paint;
    const Rect shown = IntersectRect(d.rc, m_rcRedraw);
    if (RectEmpty(shown))
        return;
    // Detail is where texts, images, a dotted ring or a logo lie; the rest of the window is plain
    // fills, blended directly.
    const QRegion detail = WindowDetail(d).intersected(ui::toQRect(shown));
    if (!d.logo)
        BlendWindowSolids(p, d, QRegion(ui::toQRect(shown)).subtracted(detail));
    if (detail.isEmpty())
        return;

    // What is not one colour is drawn into an image of its own and
    // blended from there.
    const QRect box = detail.boundingRect();
    // The blend image only has to hold the detail's bounding box; BlendPainter only ever grows it.
    QPainter& blend = BlendPainter(box.size());
    // The shared painter still holds the last window's translation, so it is reset for each
    // window.
    blend.resetTransform();
    // A window's body covers its rectangle; only a logo whose bitmap
    // cannot be drawn would leave the last window's pixels showing.
    if (d.logo) {
        blend.setCompositionMode(QPainter::CompositionMode_Source);
        // Cleared to transparent, so pixels the logo leaves undrawn blend to nothing instead of
        // repeating the last window.
        blend.fillRect(0, 0, box.width(), box.height(), Qt::transparent);
        blend.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The window paints in canvas coordinates; shifting by the box's corner puts the detail at the
    // image's (0,0).
    blend.translate(-box.left(), -box.top());
    // Only the detail is blended: fills go no further, and texts and
    // images outside it are left out.
    PaintWindow(blend, window, &detail);
    p.save();
    // Each detail rectangle is copied from the matching place in m_blend at the window opacity.
    p.setOpacity(wallview::kWindowAlpha / 255.0);
    for (const QRect& r : detail)
        p.drawImage(r.topLeft(), m_blend, r.translated(-box.topLeft()));
    p.restore();
}

CMultiScreenView::DetailBoxes CMultiScreenView::DetailBoxesOf(const WindowPaint& d)
{
    // Room for glyphs and images that reach past their boxes.
    constexpr int kSlack = 3;
    const Rect& rc = d.rc;
    // Grows a box by dx and dy on each side and cuts it to `within`; an empty box stays empty, so
    // a missing text or button adds nothing.
    const auto grown = [&](const Rect& r, int64_t dx, int64_t dy, const Rect& within) {
        if (RectEmpty(r))
            return Rect{};
        return IntersectRect(
            MakeRect(int64_t(r.left) - dx, int64_t(r.top) - dy, int64_t(r.right) + dx, int64_t(r.bottom) + dy), within);
    };
    const auto text = [&](const QFont& font, const Rect& r, const QString& line, bool centred, const Rect& within) {
        return grown(m_texts.LineBox(font, r, line, centred), kSlack, kSlack, within);
    };
    // An image is centred in its button and may be larger than it.
    const auto button = [&](const TitleButton& b) {
        // Grown by its own width and height plus slack. Example: a button from x 100 to 110 grows
        // to 87 to 123, holding a 20-wide image centred on it.
        return grown(b.rect, RectWidth(b.rect) + kSlack, RectHeight(b.rect) + kSlack, rc);
    };
    DetailBoxes boxes;
    const QFont& font12 = GetUiFont12();
    boxes.sourceName = text(font12, Rect{rc.left, d.titleBar.bottom, rc.right, rc.bottom}, d.sourceName, true, rc);
    boxes.title =
        text(font12, Rect{d.titleTextLeft, d.titleBar.top, d.titleBar.right, d.titleBar.bottom}, d.title, false, rc);
    boxes.lock = button(d.lock);
    boxes.close = button(d.close);
    boxes.maxCell = button(d.maxCell);
    boxes.maxScreen = button(d.maxScreen);
    if (!d.infoLines.empty()) {
        const QFont& font = InfoFont(d);
        const int lineHeight = m_texts.LineHeight(font) + 4;
        int64_t y = int64_t(d.titleBar.bottom) + 4;
        for (const QString& line : d.infoLines) {
            const Rect lineRect = MakeRect(int64_t(rc.left) + 4, y, rc.right, y + lineHeight);
            // A line's box is cut to its own line, not to the window, so lines that fall below a
            // short window keep their boxes.
            boxes.infoLines.push_back({lineRect, text(font, lineRect, line, false, lineRect)});
            y += lineHeight;
        }
    }
    return boxes;
}

Rect CMultiScreenView::InfoColumn(const WindowPaint& d)
{
    // No column for a logo or without lines; otherwise the same 4-pixel inset and spacing as
    // DetailBoxesOf.
    if (d.logo || d.infoLines.empty())
        return Rect{};
    const int64_t top = int64_t(d.titleBar.bottom) + 4;
    const int64_t height = int64_t(m_texts.LineHeight(InfoFont(d)) + 4) * int64_t(d.infoLines.size());
    return MakeRect(int64_t(d.rc.left) + 4, top, d.rc.right, top + height);
}

std::optional<std::vector<Rect>> CMultiScreenView::LayerDamage(const WallLayerScene& before, const WallLayerScene& now)
{
    std::optional<std::vector<Rect>> damage = BaseLayerDamage(before, now);
    // No damage to extend, or a translucent wall: the base damage is returned as it is.
    if (!damage || now.frame.translucent)
        return damage;
    for (size_t i = 0; i < now.windows.size(); ++i) {
        // For each changed window both columns are added, where its lines were and where they now
        // are.
        if (before.windows[i] == now.windows[i])
            continue;
        for (const LayerWindow* w : {&before.windows[i], &now.windows[i]})
            if (const Rect column = InfoColumn(w->paint); column.bottom > w->paint.rc.bottom)
                damage->push_back(column);
    }
    return damage;
}

QPainter& CMultiScreenView::BlendPainter(const QSize& size)
{
    // Each side grows to the larger of the two; the painter is dropped first because it is open on
    // the old image.
    if (m_blend.width() < size.width() || m_blend.height() < size.height()) {
        m_blendPainter.reset();
        m_blend = QImage(std::max(size.width(), m_blend.width()), std::max(size.height(), m_blend.height()),
                         QImage::Format_ARGB32_Premultiplied);
    }
    // Opened once per paint: starting a painter costs more than many a
    // window's texts.
    if (!m_blendPainter)
        m_blendPainter = std::make_unique<QPainter>(&m_blend);
    return *m_blendPainter;
}

QRegion CMultiScreenView::WindowDetail(const WindowPaint& d)
{
    const Rect& rc = d.rc;
    // A logo's bitmap may cover any of its rectangle, so all of it is detail.
    if (d.logo)
        return QRegion(ui::toQRect(rc));
    QRegion detail;
    const auto add = [&](const Rect& r) {
        if (!RectEmpty(r))
            detail += ui::toQRect(r);
    };
    // A few larger boxes rather than many small ones: every piece of
    // the rest is blended on its own.
    const DetailBoxes boxes = DetailBoxesOf(d);
    add(boxes.sourceName);
    add(boxes.lock);
    // The title text and the three title buttons merge into one box; the lock stays a box of its
    // own.
    Rect titleBar = boxes.title;
    for (const Rect* r : {&boxes.close, &boxes.maxCell, &boxes.maxScreen})
        titleBar = UnionRect(titleBar, *r);
    add(titleBar);
    Rect lines{};
    // All the information lines merge into one box.
    for (const auto& line : boxes.infoLines)
        lines = UnionRect(lines, line.box);
    add(lines);
    // A dotted frame is not one colour, so its one-pixel ring is detail too.
    if (d.frame == WindowPaint::Frame::Dotted)
        detail += Ring(rc);
    return detail;
}

QRegion CMultiScreenView::Ring(const Rect& rc)
{
    const QRect r = ui::toQRect(rc);
    // The outer one-pixel border: a 10x10 rectangle less its 8x8 inside leaves 36 pixels.
    return QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
}

int CMultiScreenView::WindowBlendAlpha()
{
    // The alpha at which a colour filled over the canvas gives the pixels
    // an opaque image of it blended at the window opacity gives.
    static const int alpha = [] {
        QImage src(1, 1, QImage::Format_ARGB32_Premultiplied);
        src.fill(Qt::white);
        QImage dst(1, 1, QImage::Format_ARGB32_Premultiplied);
        dst.fill(Qt::black);
        QPainter p(&dst);
        p.setOpacity(wallview::kWindowAlpha / 255.0);
        p.drawImage(0, 0, src);
        p.end();
        return qRed(dst.pixel(0, 0));
    }();
    return alpha;
}

void CMultiScreenView::BlendWindowSolids(QPainter& p, const WindowPaint& d, const QRegion& solid)
{
    const auto blend = [&](const QRegion& area, ui::ColorRef colour) {
        // A part in kNoColor is not blended.
        if (colour == ui::kNoColor)
            return;
        QColor c = ui::toQColor(colour);
        c.setAlpha(WindowBlendAlpha());
        for (const QRect& r : area)
            ui::blendFillRect(p, r, c);
    };
    QRegion inside = solid;
    // A solid frame is blended as its ring in the frame colour, and the body fills then only get
    // what lies inside the ring.
    if (d.frame != WindowPaint::Frame::Dotted && d.frameColour != ui::kNoColor) {
        const QRegion ring = Ring(d.rc);
        blend(solid.intersected(ring), d.frameColour);
        inside = solid.subtracted(ring);
    }
    for (const Fill& fill : BodyFills(d))
        blend(inside.intersected(ui::toQRect(fill.rect)), fill.colour);
}

std::vector<CMultiScreenView::Fill> CMultiScreenView::BodyFills(const WindowPaint& d)
{
    // Disjoint, so every pixel is filled once (fills are most of a
    // paint): the title bar, the source's part below it, the rest in the
    // fill colour.
    std::vector<Fill> fills;
    const Rect& rc = d.rc;
    // Example: rc (0,0,200,100), title bar down to 20, source part (0,20,120,60) give the body
    // (0,20,120,60), fill (120,20,200,100) and fill (0,60,120,100).
    int top = rc.top;
    if (d.titleFilled) {
        fills.push_back({d.titleBar, d.titleColour});
        top = d.titleBar.bottom;
    }
    const Rect& part = d.sourcePart; // from rc's top-left corner
    if (RectEmpty(part)) {
        fills.push_back({Rect{rc.left, top, rc.right, rc.bottom}, d.fill});
        return fills;
    }
    fills.push_back({Rect{part.left, std::max(top, part.top), part.right, part.bottom}, d.body});
    fills.push_back({Rect{part.right, top, rc.right, rc.bottom}, d.fill});
    fills.push_back({Rect{rc.left, std::max(top, part.bottom), part.right, rc.bottom}, d.fill});
    return fills;
}

void CMultiScreenView::DrawButton(QPainter& p, const TitleButton& button, const QImage& image, int cellWidth)
{
    // A button with an empty rectangle is not drawn; the part of the image from cellX, cellWidth
    // wide, is centred in it.
    if (!RectEmpty(button.rect))
        DrawImageCentered(button.rect, p, image, button.cellX, 0, cellWidth, image.height());
}

const QFont& CMultiScreenView::InfoFont(const WindowPaint& d)
{
    const QFont& font12 = GetUiFont12();
    // Only the first line is measured: wider than the window less its 4-pixel inset, all lines
    // take GetUiFontA. infoLines must not be empty.
    return m_texts.Width(font12, d.infoLines.front()) > RectWidth(d.rc) - 4 ? GetUiFontA() : font12;
}

void CMultiScreenView::PaintWindow(QPainter& p, const LayerWindow& window, const QRegion* shown)
{
    const WindowPaint& d = window.paint;
    const Rect& rc = d.rc;
    // Fills stay inside rc by themselves; only texts and buttons are
    // clipped to it (clipping makes large fills slower).
    if (d.logo) {
        // A logo draws its bitmap over the rectangle, a frame and only the close button, whatever
        // `shown` holds.
        const auto& bitmap = window.bitmap;
        DrawDib(p, bitmap.data(), bitmap.size(), rc, d.logoSource);
        ui::frameRect(p, rc, d.frameColour);
        p.save();
        p.setClipRect(ui::toQRect(rc), Qt::IntersectClip);
        DrawButton(p, d.close, m_imgClose, m_imgClose.height());
        p.restore();
        return;
    }

    for (const Fill& fill : BodyFills(d)) {
        if (!shown) {
            ui::fillRect(p, fill.rect, fill.colour);
            continue;
        }
        const QColor colour = ui::toQColor(fill.colour);
        // With `shown`, each fill is cut to it, so the covered parts of the window are not filled.
        for (const QRect& r : shown->intersected(ui::toQRect(fill.rect)))
            p.fillRect(r, colour);
    }
    // Below a later window a text or image would be painted over.
    const DetailBoxes boxes = DetailBoxesOf(d);
    // Without `shown`, every box counts as seen.
    const auto seen = [&](const Rect& box) { return !shown || shown->intersects(ui::toQRect(box)); };
    const auto drawButton = [&](const TitleButton& button, const Rect& box, const QImage& image, int cellWidth) {
        if (seen(box))
            DrawButton(p, button, image, cellWidth);
    };

    p.save();
    p.setClipRect(ui::toQRect(rc), Qt::IntersectClip);
    const QFont& font12 = GetUiFont12();
    // The source name in black, then the title in white on the title bar.
    p.setPen(ui::toQColor(kBlack));
    if (seen(boxes.sourceName))
        m_texts.DrawLine(p, font12, Rect{rc.left, d.titleBar.bottom, rc.right, rc.bottom}, d.sourceName, true);
    drawButton(d.lock, boxes.lock, m_imgLock, m_imgLock.height());
    p.setPen(ui::toQColor(kWhite));
    if (seen(boxes.title))
        m_texts.DrawLine(p, font12, Rect{d.titleTextLeft, d.titleBar.top, d.titleBar.right, d.titleBar.bottom}, d.title,
                         false);

    drawButton(d.close, boxes.close, m_imgClose, m_imgClose.height());
    drawButton(d.maxCell, boxes.maxCell, m_imgMaxCell, m_imgMaxCell.height());
    // The max-screen image is cut in cells 11 pixels wide rather than its own height.
    drawButton(d.maxScreen, boxes.maxScreen, m_imgMaxScreen, 11);
    p.restore();

    // The information lines take the small font when the first is too wide.
    // They are held to their column, not to the window: one too low for
    // them shows them below itself (a translucent one's go with its edge).
    if (!boxes.infoLines.empty()) {
        const QFont& font = InfoFont(d);
        p.save();
        // Clipped to the information column, which can reach below rc.
        p.setClipRect(ui::toQRect(InfoColumn(d)), Qt::IntersectClip);
        p.setPen(ui::toQColor(kBlack));
        for (size_t i = 0; i < boxes.infoLines.size(); ++i)
            if (seen(boxes.infoLines[i].box))
                m_texts.DrawLine(p, font, boxes.infoLines[i].rect, d.infoLines[i], false);
        p.restore();
    }

    if (d.frame == WindowPaint::Frame::Dotted) {
        // White first, then dotted in the frame colour, so the gaps between the dots show white.
        if (!shown || shown->intersects(Ring(rc))) {
            ui::frameRect(p, rc, kWhite);
            ui::frameRectDotted(p, rc, d.frameColour);
        }
    } else {
        ui::frameRect(p, rc, d.frameColour);
    }
}

void CMultiScreenView::DrawSnapMark(QPainter& p, const std::vector<Point>& points)
{
    // A polyline needs two points; fewer draw nothing.
    if (points.size() < 2)
        return;
    QPolygon line;
    for (const Point& pt : points)
        line << QPoint(pt.x, pt.y);
    p.save();
    p.setPen(SolidPen(wallview::kSnapMark, kSnapMarkWidth));
    p.drawPolyline(line);
    p.restore();
}

void CMultiScreenView::DrawRubberBand(QPainter& p, const Rect& r)
{
    if (RectEmpty(r))
        return;
    // A Dense4 brush gives a halftone outline, drawn as four fills one pixel thick.
    const QBrush halftone(Qt::black, Qt::Dense4Pattern);
    const QRect q = ui::toQRect(r);
    p.fillRect(QRect(q.left(), q.top(), q.width(), 1), halftone);
    // QRect's bottom() and right() are the last pixels inside it, so all four edges lie within r.
    p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), halftone);
    p.fillRect(QRect(q.left(), q.top(), 1, q.height()), halftone);
    p.fillRect(QRect(q.right(), q.top(), 1, q.height()), halftone);
}

// ---- Watch strip -----------------------------------------------------------

void CMultiScreenView::DrawWatchStrip(QPainter& p, const WatchStripPaint& strip)
{
    if (!strip.shown)
        return;
    p.save();
    p.setFont(m_watchHeaderFont);
    p.setPen(ui::toQColor(kBlack));
    ui::drawTextWin(p, strip.header.rect, strip.header.text, kLeftLine);
    p.setFont(GetUiFont12());
    // Each input line is the 12-point font's height plus 4, measured from the top of its rect.
    const int lineHeight = QFontMetrics(GetUiFont12()).height() + 4;
    for (const WatchSlotPaint& slot : strip.watchSlots) {
        const Rect& s = slot.rect;
        // Each slot gets its body fill, white title, grid lines, black inputs and frame, then the
        // blue take text.
        ui::fillRect(p, s, wallview::kIdleBody);
        p.setPen(ui::toQColor(kWhite));
        ui::drawTextWin(p, slot.title.rect, slot.title.text, kLeftLine);
        p.setPen(SolidPen(painting().m_clrGridLine));
        for (int x : slot.columnLines.solid)
            ui::drawLineWin(p, x, s.top, x, s.bottom);
        for (int y : slot.rowLines.solid)
            ui::drawLineWin(p, s.left, y, s.right, y);
        p.setPen(ui::toQColor(kBlack));
        for (const TextItem& input : slot.inputs) {
            const Rect line =
                MakeRect(input.rect.left, input.rect.top, input.rect.right, int64_t(input.rect.top) + lineHeight);
            ui::drawTextWin(p, line, input.text, kLeftLine);
        }
        ui::frameRect(p, s, painting().m_clrGridLine);
        p.setPen(ui::toQColor(kBlue));
        ui::drawTextWin(p, slot.take.rect, slot.take.text, kLeftLine);
    }
    p.restore();
}

// ---- Layers and notices ----------------------------------------------------

void CMultiScreenView::DrawOverlayMarks(QPainter& p, const std::vector<OverlayMark>& marks)
{
    for (const OverlayMark& mark : marks) {
        QColor colour = ui::toQColor(mark.colour);
        // Every mark takes the same resource alpha, whatever its colour's own, and is cut to the
        // visible canvas before blending.
        colour.setAlpha(wallview::kResourceAlpha);
        const Rect shown = IntersectRect(mark.rect, m_rcVisible);
        if (!RectEmpty(shown))
            ui::blendFillRect(p, ui::toQRect(shown), colour);
    }
}
