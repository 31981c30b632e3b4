/*
 * Limits a line edit to digits, optionally after one leading minus, through a validator the edit
 * owns.
 */
#include "uikit/digit_filter.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

void FilterDigits(QLineEdit* edit, bool minus)
{
    static const QRegularExpression kDigits(QStringLiteral("[0-9]*"));
    static const QRegularExpression kSignedDigits(QStringLiteral("-?[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(minus ? kSignedDigits : kDigits, edit));
}
