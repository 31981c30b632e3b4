#include "frame/damage_notice.h"

#include "core/language_tr.h"
#include "corlane/file_store.h"

QString DamagedFilesText(const char* lead, const std::vector<std::string>& paths)
{
    namespace store = qz::vok::file_store;
    QString text = Tr(lead);
    for (const std::string& path : paths) {
        const QString name = QString::fromStdString(path);
        text += QStringLiteral("\n");
        switch (store::last_outcome(path)) {
        case store::outcome::kept_as_bad: text += Tr(damagetext::kKeptAsBad).arg(name); break;
        case store::outcome::unreadable:
        case store::outcome::not_kept: text += Tr(damagetext::kLeftAsItIs).arg(name); break;
        case store::outcome::none: text += name; break;
        }
    }
    return text;
}
