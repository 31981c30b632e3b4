/*
 * Builds four digit fields separated by dot labels and keeps them in step with kept_. Each user
 * edit goes through OnEdited, which either spreads dotted text across the fields from the edited
 * one onward or puts back the field's last accepted text. Show is the one place in this file that
 * writes a field together with its kept_ entry. The event filter catches Backspace at a field's
 * start and moves focus back. Address and ReadAddressField turn the fields into a 32-bit value,
 * with the first field in the top byte, and report the first field that fails.
 */
#include "dialogs/ip_address_ctrl.h"

#include "dialogs/field_check.h"
#include "dialogs/link_settings.h"
#include "platform/ui/modal.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace {

// Three digits cover 0 to 255, so OnEdited refuses a fourth digit.
constexpr int kFieldDigits = 3;
// Upper bound given to ParseIntField. A larger number makes Address fail instead of being clamped.
constexpr int kMaxNumber = 255;

} // namespace

CIpAddressCtrl::CIpAddressCtrl(QWidget* parent) : QWidget(parent)
{
    // Zero margins and spacing make the fields and dots read as one control.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Dots and blanks pass the validator so that pasted dotted text reaches
    // OnEdited whole; each field keeps only its number.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\s]*")), this);
    for (size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            row->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setValidator(digits);
        field->setAlignment(Qt::AlignCenter);
        // Leaves room for four digit widths plus 8 pixels.
        field->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        // Lets eventFilter see each field's keys before the field handles them.
        field->installEventFilter(this);
        // textEdited comes only from user edits, not from setText, so Show's own writes do not
        // re-enter OnEdited. The captured i tells OnEdited which field changed.
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) { OnEdited(i, text); });
        fields_[i] = field;
        row->addWidget(field);
    }
    row->addStretch();
}

bool CIpAddressCtrl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto at = std::find(fields_.begin(), fields_.end(), watched);
    // The first field has no field before it, so Backspace there is left to the field.
    if (at == fields_.end() || at == fields_.begin() || key->key() != Qt::Key_Backspace)
        return QWidget::eventFilter(watched, event);
    const QLineEdit* field = *at;
    if (field->cursorPosition() != 0 || field->hasSelectedText())
        return QWidget::eventFilter(watched, event);
    // Focus moves to the previous field with the cursor at its end, and returning true keeps the
    // key from the field.
    MoveTo(size_t(at - fields_.begin()) - 1, false);
    return true;
}

void CIpAddressCtrl::OnEdited(size_t index, const QString& text)
{
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    QStringList parts = compact.split(QLatin1Char('.'));
    // A dot in an empty number, or more numbers than fields remain, is not
    // an address: the field keeps what it had.
    bool fits = (parts.size() == 1 || !parts.front().isEmpty()) && size_t(parts.size()) <= fields_.size() - index;
    for (const QString& part : parts)
        fits = fits && part.size() <= kFieldDigits;
    if (!fits) {
        // More than one part with an empty first part means a dot was typed at the field's start,
        // for instance over a selected number.
        const bool wasSelected = parts.size() > 1 && parts.front().isEmpty();
        Show(index, kept_[index]);
        // A dot typed over a number just entered leaves it to be typed over.
        if (wasSelected)
            fields_[index]->selectAll();
        return;
    }
    // The first part is written even when empty. Later empty parts leave their fields alone, so
    // "1..3" typed in field 0 keeps field 1 and puts 3 in field 2.
    for (size_t j = 0; j < size_t(parts.size()); ++j)
        if (j == 0 || !parts[qsizetype(j)].isEmpty())
            Show(index + j, parts[qsizetype(j)]);
    const size_t last = index + size_t(parts.size()) - 1;
    // A trailing dot leaves the last part empty, so its field is selected to be typed over.
    // Otherwise the cursor goes to the end.
    if (parts.size() > 1)
        MoveTo(last, parts.back().isEmpty());
    else if (parts.front().size() == kFieldDigits && fields_[index]->cursorPosition() == kFieldDigits &&
             index + 1 < fields_.size())
        MoveTo(index + 1, true);
}

void CIpAddressCtrl::MoveTo(size_t index, bool selectAll)
{
    QLineEdit* field = fields_[index];
    field->setFocus();
    if (selectAll)
        field->selectAll();
    else
        field->end(false);
}

void CIpAddressCtrl::Show(size_t index, const QString& text)
{
    kept_[index] = text;
    // Skips setText when the field already shows this text, so the field is not reset.
    if (fields_[index]->text() != text)
        fields_[index]->setText(text);
}

void CIpAddressCtrl::SetText(const QString& text)
{
    // ParseDottedAddress accepts only four dot-separated numbers from 0 to 255 with nothing else
    // around them.
    if (const auto address = ParseDottedAddress(text.toStdString()))
        SetAddress(*address);
    else
        Clear();
}

void CIpAddressCtrl::SetAddress(uint32_t address)
{
    for (size_t i = 0; i < fields_.size(); ++i)
        Show(i, QString::number((address >> (24 - 8 * i)) & 0xFF));
}

void CIpAddressCtrl::Clear()
{
    for (size_t i = 0; i < fields_.size(); ++i)
        Show(i, QString());
}

bool CIpAddressCtrl::IsBlank() const
{
    for (const QLineEdit* field : fields_)
        if (!field->text().isEmpty())
            return false;
    return true;
}

std::optional<uint32_t> CIpAddressCtrl::Address(int* badField) const
{
    uint32_t address = 0;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const auto value = ParseIntField(fields_[i]->text(), 0, kMaxNumber);
        if (!value) {
            // badField is written only on failure.
            if (badField)
                *badField = int(i);
            return std::nullopt;
        }
        // Example: fields 192, 168, 1 and 20 build 0xC0A80114.
        address = address << 8 | uint32_t(*value);
    }
    return address;
}

QString CIpAddressCtrl::Text() const
{
    // The text is rebuilt from the parsed numbers, not copied from the fields.
    const auto address = Address();
    return address ? QString::fromStdString(DottedAddress(*address)) : QString();
}

void CIpAddressCtrl::SetReadOnly(bool readOnly)
{
    for (QLineEdit* field : fields_)
        field->setReadOnly(readOnly);
}

std::optional<QString> ReadAddressField(CIpAddressCtrl& control)
{
    // Address overwrites bad on every failure, before it is used.
    int bad = 0;
    if (const auto address = control.Address(&bad))
        return QString::fromStdString(DottedAddress(*address));
    ui::inform(&control, RangeMessage(0, 255));
    // Selecting the bad field means the next keys replace it.
    control.Field(bad)->setFocus();
    control.Field(bad)->selectAll();
    return std::nullopt;
}
