#include "dialogs/dialog_support.h"

#include "context/context.h"
#include "core/language_tr.h"
#include "dialogs/field_check.h"
#include "platform/ui/modal.h"

#include <QLineEdit>

std::shared_ptr<CQelProcessor> CurrentProcessor()
{
    return SelectedProcessor();
}

std::optional<int64_t> TakeNumberField(QWidget* dialog, QLineEdit* edit, int64_t lo, int64_t hi)
{
    if (const auto value = ParseIntField(edit->text(), lo, hi))
        return value;
    ui::inform(dialog, RangeMessage(lo, hi));
    edit->setFocus();
    edit->selectAll();
    return std::nullopt;
}
