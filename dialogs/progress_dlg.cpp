/*
 * A small frameless, non-modal, always-on-top window that paints one line of progress text in red.
 * The text comes from ResetProgressText using the four counters last given to SetCounters. Return,
 * Enter and Escape are swallowed, so the keyboard cannot close it.
 */
#include "dialogs/progress_dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "dialogs/device_values.h"
#include "dialogs/dialog_support.h"

namespace {
constexpr int kPointSize = 20;
} // namespace

CDlgProgress::CDlgProgress(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setModal(false);
    // kAlpha is on a 0 to 255 scale and is divided into the 0 to 1 opacity Qt expects.
    setWindowOpacity(kAlpha / 255.0);
}

void CDlgProgress::SetCounters(int step, int steps, int done, int total)
{
    // Only stores the counters; this method does not repaint.
    step_ = step;
    steps_ = steps;
    done_ = done;
    total_ = total;
}

QString CDlgProgress::Text() const
{
    return ResetProgressText(step_, steps_, done_, total_);
}

void CDlgProgress::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font(QStringLiteral("宋体"));
    font.setStyleHint(QFont::SansSerif); // when the font is missing
    font.setPointSize(kPointSize);
    p.setFont(PaintedTextFont(font));
    p.setPen(QColor(0xFF, 0, 0));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text());
}

void CDlgProgress::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // QDialog would accept or reject on these keys; accepting the events here keeps the window
    // open.
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}
