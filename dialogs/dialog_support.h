#pragma once
// What the dialogs share: translated texts, the current processor and
// taking a number field's value.
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/language_tr.h"

class QComboBox;
class QLineEdit;
class QWidget;

// Places a control of a dialog's fixed layout and names it by its control
// id, by which tests and the templates know it.
template <class Control>
Control* PlaceControl(Control* control, const QRect& rect, int id)
{
    control->setGeometry(rect);
    control->setObjectName(QString::number(id));
    return control;
}

// A number field's value as it is taken (OK, or the button that uses it):
// within lo to hi, else the range message, the field focused with its text
// selected to be typed over, and nothing. While the operator types, a
// field filtered to digits (FilterDigits) refuses only what is no digit,
// for a message box then would swallow the keys after it; a field whose
// every change writes into what the dialog edits is the exception below.
std::optional<int64_t> TakeNumberField(QWidget* dialog, QLineEdit* edit, int64_t lo, int64_t hi);

// A change an edit writes on each keystroke but cannot take: the message,
// then the field shows `held` again, what its owner kept, selected to be
// typed over; so what the operator sees is what is kept.
void RefuseChange(QWidget* dialog, QLineEdit* edit, const QString& message, const QString& held);

// An opener's check of a typed name: the message refusing it, or nothing
// (an empty text) when the name can be taken.
using NameCheck = std::function<QString(const QString&)>;

// A name field as it is taken: true when there is no check or it passes;
// else its message, the field focused with its text selected, and false.
bool TakeNameField(QWidget* dialog, QLineEdit* edit, const NameCheck& check);

// Fills a serial port list with the ports found and selects the stored
// `device`, which stays listed when it is not found (PortChoiceOf).
void FillPortList(QComboBox& list, const std::string& device);

// The font for a text a dialog paints itself in a Chinese font: with English
// chosen its letters and "…" come from the Latin family, the characters that
// family lacks (a Chinese name) from the Chinese font.
QFont PaintedTextFont(QFont chinese);
