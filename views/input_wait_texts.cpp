#include "views/input_wait_texts.h"

#include <QStringList>

#include "core/language_tr.h"

namespace {
constexpr char kNameSeparator[] = "、";
constexpr char kMoreNames[] = "%1 以及另外 %2 个";
constexpr char kUnreadLine[] = "未读取的输入：%1";
// Enough to tell which inputs to look at, few enough for one line.
constexpr size_t kNamedUnread = 10;
} // namespace

QString NamesList(const std::vector<std::string>& names, size_t shown)
{
    const size_t named = names.size() <= shown + 1 ? names.size() : shown;
    QStringList listed;
    for (size_t i = 0; i < named; ++i)
        listed.push_back(QString::fromStdString(names[i]));
    const QString list = listed.join(Tr(kNameSeparator));
    if (named == names.size())
        return list;
    // In one pass: a name may hold a "%2" of its own.
    return Tr(kMoreNames).arg(list, QString::number(names.size() - named));
}

QString WithUnreadNames(const QString& text, const std::vector<std::string>& names)
{
    if (names.empty())
        return text;
    return text + QStringLiteral("\n") + Tr(kUnreadLine).arg(NamesList(names, kNamedUnread));
}
