/*
 * Paints rectangles, frames, lines and text with the edge rules the header sets out, on top of
 * QPainter. drawTextWin does the most work: it splits the text into paragraphs, strips the "&"
 * prefixes, optionally wraps each paragraph with QTextLayout, and then measures, elides, places
 * and draws each line with its underline. A probe held in a function-local static, set through
 * setTextLineProbe, is told of each line before any ellipsis is applied. The blend fills and the
 * dotted frame share fillInBands, which splits tall fills into bands.
 */
#include "platform/ui/gdi_paint.h"
#include "platform/ui/rect_convert.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <vector>

namespace ui {

void fillRect(QPainter& p, const Rect& r, ColorRef colour)
{
    if (r.right <= r.left || r.bottom <= r.top || colour == kNoColor)
        return;
    p.fillRect(toQRect(r), toQColor(colour));
}

void frameRect(QPainter& p, const Rect& r, ColorRef colour)
{
    if (r.right <= r.left || r.bottom <= r.top || colour == kNoColor)
        return;
    const QColor c = toQColor(colour);
    // With right and bottom excluded, w and h are pixel counts: (10, 10, 20, 20) gives w = h = 10,
    // so the strips cover rows and columns 10 and 19, and each corner pixel is covered by two
    // strips.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    p.fillRect(QRect(r.left, r.top, w, 1), c);
    p.fillRect(QRect(r.left, r.bottom - 1, w, 1), c);
    p.fillRect(QRect(r.left, r.top, 1, h), c);
    p.fillRect(QRect(r.right - 1, r.top, 1, h), c);
}

namespace {

template <typename Fill>
void fillInBands(QPainter& p, const QRect& r, const Fill& fill)
{
    // Each band is at most 64 rows and the last takes what is left. A rectangle from row 0 to row
    // 149 is filled as 0–63, 64–127 and 128–149 (22 rows). An empty QRect has bottom() < top(), so
    // no band is filled.
    constexpr int kBandLines = 64;
    for (int top = r.top(); top <= r.bottom(); top += kBandLines)
        p.fillRect(QRect(r.left(), top, r.width(), std::min(kBandLines, r.bottom() + 1 - top)), fill);
}

} // namespace

void blendFillRect(QPainter& p, const QRect& r, const QColor& colour)
{
    fillInBands(p, r, colour);
}

void blendFillRect(QPainter& p, const QRect& r, const QBrush& brush)
{
    fillInBands(p, r, brush);
}

void frameRectDotted(QPainter& p, const Rect& r, ColorRef colour)
{
    if (r.right <= r.left || r.bottom <= r.top || colour == kNoColor)
        return;
    // Along the frame the pixels alternate with x + y, so a checkerboard
    // anchored at the corner paints them.
    const QRect q = toQRect(r);
    const QPoint origin = p.brushOrigin();
    // Moving the brush origin to the corner puts the checkerboard's phase there; the caller's
    // origin is saved before and restored after.
    p.setBrushOrigin(q.topLeft());
    const QBrush dots(toQColor(colour), Qt::Dense4Pattern);
    // The one-row strips use plain fillRect, while the tall one-pixel columns go through
    // blendFillRect so that they are filled in bands.
    p.fillRect(QRect(q.left(), q.top(), q.width(), 1), dots);
    p.fillRect(QRect(q.left(), q.bottom(), q.width(), 1), dots);
    blendFillRect(p, QRect(q.left(), q.top(), 1, q.height()), dots);
    blendFillRect(p, QRect(q.right(), q.top(), 1, q.height()), dots);
    p.setBrushOrigin(origin);
}

void drawLineWin(QPainter& p, int x1, int y1, int x2, int y2)
{
    // A zero-length line returns before the pen is touched.
    if (x1 == x2 && y1 == y2)
        return;
    // A flat cap on a cosmetic pen is what leaves the end point out.
    p.save();
    QPen pen = p.pen();
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.drawLine(x1, y1, x2, y2);
    p.restore();
}

namespace {

struct TextLine {
    QString text;
    int mnemonic = -1; // index of the underlined character
};

// "&x" marks x, "&&" is a literal '&'; a trailing '&' is dropped.
TextLine stripPrefix(const QString& raw)
{
    // For example, "&File && E&xit" gives the text "File & Exit" with mnemonic 0. Only the first
    // marked character is kept, so the later "&x" underlines nothing.
    TextLine line;
    line.text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'&') {
            if (i + 1 >= raw.size())
                break;
            ++i;
            if (raw[i] != u'&' && line.mnemonic < 0)
                line.mnemonic = int(line.text.size());
        }
        line.text.append(raw[i]);
    }
    return line;
}

QStringList splitParagraphs(const QString& text, bool singleLine)
{
    QString t = text;
    if (singleLine) {
        // Line breaks are removed without putting anything in their place, so "a\nb" becomes "ab".
        t.remove(u'\r');
        t.remove(u'\n');
        return {t};
    }
    // "\r\n" is replaced before a lone '\r' so that the pair makes one break, not two: "a\r\nb\rc"
    // gives {"a", "b", "c"}. An empty text gives one empty paragraph, so it still takes one line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t.split(u'\n');
}

// Breaks one paragraph at word boundaries (CJK text between characters) to
// fit `width`; a word longer than the width stays whole.
std::vector<TextLine> wrap(const TextLine& para, const QFont& font, QPaintDevice* device, int width)
{
    std::vector<TextLine> out;
    // An empty paragraph stays as one empty line, so a blank line still adds a line's height.
    if (para.text.isEmpty()) {
        out.push_back(para);
        return out;
    }
    QTextLayout layout(para.text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine tl = layout.createLine();
        if (!tl.isValid())
            break;
        // A width of zero or less is clamped to 0, which leaves each word on a line of its own.
        tl.setLineWidth(std::max(width, 0));
        const int start = tl.textStart();
        TextLine piece;
        piece.text = para.text.mid(start, tl.textLength());
        // Trailing spaces are dropped so that the widths used later for centring, right alignment
        // and the ellipsis test ignore them.
        while (!piece.text.isEmpty() && piece.text.back().isSpace())
            piece.text.chop(1);
        // The mnemonic follows the piece that holds it, shifted by that piece's start. For "Open
        // file" with mnemonic 5, the second line "file" starts at 5 and gets mnemonic 0.
        if (para.mnemonic >= start && para.mnemonic < start + piece.text.size())
            piece.mnemonic = para.mnemonic - start;
        out.push_back(piece);
    }
    layout.endLayout();
    if (out.empty())
        out.push_back(TextLine{});
    return out;
}

} // namespace

namespace {
TextLineProbe& Probe()
{
    // A function-local static, so it exists on first use. An empty probe makes drawTextWin skip
    // the reporting.
    static TextLineProbe probe;
    return probe;
}
} // namespace

void setTextLineProbe(TextLineProbe probe)
{
    Probe() = std::move(probe);
}

int drawTextWin(QPainter& p, Rect& r, const QString& text, unsigned format)
{
    const bool singleLine = format & DT_SINGLELINE;
    const QFont font = p.font();
    const QFontMetrics fm(font, p.device());
    const int lineHeight = fm.height();
    const int width = r.right - r.left;

    std::vector<TextLine> lines;
    for (const QString& raw : splitParagraphs(text, singleLine)) {
        // Each paragraph is wrapped only with DT_WORDBREAK and without DT_SINGLELINE; otherwise it
        // stays a single line however wide it is.
        TextLine para = (format & DT_NOPREFIX) ? TextLine{raw, -1} : stripPrefix(raw);
        if ((format & DT_WORDBREAK) && !singleLine) {
            for (TextLine& piece : wrap(para, font, p.device(), width))
                lines.push_back(std::move(piece));
        } else {
            lines.push_back(std::move(para));
        }
    }
    // The height is the number of lines times the font's line height, for wrapped lines as well.
    const int height = int(lines.size()) * lineHeight;

    // DT_CALCRECT returns before the probe, the ellipsis and any painting. The rectangle is
    // resized to the widest line, and this can shrink it as well as enlarge it.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const TextLine& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line.text));
        r.right = r.left + widest;
        r.bottom = r.top + height;
        return height;
    }

    // The probe sees each line's full width before elision, so a line that will be elided is still
    // reported as cut off.
    if (Probe())
        for (const TextLine& line : lines)
            Probe()(line.text, fm.horizontalAdvance(line.text), width);
    if (format & DT_END_ELLIPSIS) {
        for (TextLine& line : lines) {
            if (fm.horizontalAdvance(line.text) <= width)
                continue;
            line.text = fm.elidedText(line.text, Qt::ElideRight, std::max(width, 0));
            // An elided mnemonic is no longer shown.
            if (line.mnemonic >= line.text.size() - 1)
                line.mnemonic = -1;
        }
    }

    int y = r.top;
    // Vertical placement applies only to single lines; wrapped text always starts at the top. For
    // VCENTER with top 0, bottom 30 and a line height of 16, y = 7.
    if (singleLine) {
        if (format & DT_VCENTER)
            y = r.top + (r.bottom - r.top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = r.bottom - lineHeight;
    }

    p.save();
    if (!(format & DT_NOCLIP)) {
        // With clipping, an empty or inverted rectangle draws nothing but still returns the text's
        // height.
        if (r.right <= r.left || r.bottom <= r.top) {
            p.restore();
            return height;
        }
        // IntersectClip keeps any clip the caller set, so the text is limited by both.
        p.setClipRect(toQRect(r), Qt::IntersectClip);
    }
    for (const TextLine& line : lines) {
        const int lineWidth = fm.horizontalAdvance(line.text);
        int x = r.left;
        // DT_CENTER wins over DT_RIGHT when both are set. A line wider than the rectangle gets an
        // x left of r.left.
        if (format & DT_CENTER)
            x = r.left + (width - lineWidth) / 2;
        else if (format & DT_RIGHT)
            x = r.right - lineWidth;
        const int baseline = y + fm.ascent();
        p.drawText(QPoint(x, baseline), line.text);
        if (line.mnemonic >= 0 && line.mnemonic < line.text.size()) {
            const int ux = x + fm.horizontalAdvance(line.text.left(line.mnemonic));
            const int uw = fm.horizontalAdvance(line.text.mid(line.mnemonic, 1));
            // The underline is one pixel high, one pixel below the baseline, as wide as the marked
            // character, and drawn in the pen's colour.
            p.fillRect(QRect(ux, baseline + 1, uw, 1), p.pen().color());
        }
        y += lineHeight;
    }
    p.restore();
    return height;
}

QSize textExtent(const QFont& font, const QString& text)
{
    // These metrics take no paint device, unlike drawTextWin's, which measure for the painter's
    // device.
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(text), fm.height());
}

} // namespace ui
