/*
 * Helpers the dialogs share: refusing a field's value with a message and leaving it ready to be
 * typed over, filling a port list, and choosing a font for painted text.
 */
#include "dialogs/dialog_support.h"

#include "comm/sport_operator.h"
#include "core/language_tr.h"
#include "dialogs/field_check.h"
#include "dialogs/link_settings.h"
#include "platform/ui/init_ui.h"
#include "platform/ui/modal.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
// The operator hears why, and types over what the field holds: its text,
// or `held` put back without the field's change handlers hearing of it.
void Refuse(QWidget* dialog, QLineEdit* edit, const QString& message, const QString* held = nullptr)
{
    ui::inform(dialog, message);
    if (held) {
        // The blocker lasts only for this scope, so the text put back reaches no change handler
        // while later typing does.
        const QSignalBlocker quiet(edit);
        edit->setText(*held);
    }
    // Focus with all text selected lets the next keystroke replace it.
    edit->setFocus();
    edit->selectAll();
}
} // namespace

std::optional<int64_t> TakeNumberField(QWidget* dialog, QLineEdit* edit, int64_t lo, int64_t hi)
{
    if (const auto value = ParseIntField(edit->text(), lo, hi))
        return value;
    Refuse(dialog, edit, RangeMessage(lo, hi));
    return std::nullopt;
}

void RefuseChange(QWidget* dialog, QLineEdit* edit, const QString& message, const QString& held)
{
    Refuse(dialog, edit, message, &held);
}

bool TakeNameField(QWidget* dialog, QLineEdit* edit, const NameCheck& check)
{
    // No check gives an empty refusal, so the name is taken.
    const QString refusal = check ? check(edit->text()) : QString();
    if (!refusal.isEmpty())
        Refuse(dialog, edit, refusal);
    return refusal.isEmpty();
}

void FillPortList(QComboBox& list, const std::string& device)
{
    std::vector<std::string> found;
    CSPortOperator::EnumPorts(found);
    const PortChoice choice = PortChoiceOf(std::move(found), device);
    list.clear();
    for (const std::string& port : choice.ports)
        list.addItem(QString::fromStdString(port));
    // PortChoiceOf picks both the list and the row; the row is set only after the list is filled.
    list.setCurrentIndex(choice.row);
}

QFont PaintedTextFont(QFont chinese)
{
    // Mode 0 keeps the Chinese font unchanged; any other mode puts the Latin family first, so
    // letters come from it and the rest falls back to the Chinese families.
    if (qel::CLanguageTr::get_instance().GetMode() != 0)
        chinese.setFamilies(QStringList{QString::fromLatin1(ui::kLatinFamily)} << chinese.families());
    return chinese;
}
