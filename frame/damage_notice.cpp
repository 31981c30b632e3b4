#include "frame/damage_notice.h"

#include "core/language_tr.h"
#include "corlane/file_store.h"

namespace {

QString DamagedLine(const std::string& path)
{
    namespace store = qz::vok::file_store;
    const QString name = QString::fromStdString(path);
    switch (store::last_outcome(path)) {
    case store::outcome::kept_as_bad: return Tr(damagetext::kKeptAsBad).arg(name);
    case store::outcome::unreadable:
    case store::outcome::not_kept: return Tr(damagetext::kLeftAsItIs).arg(name);
    case store::outcome::none: break;
    }
    return name;
}

QString PlainLine(const std::string& path)
{
    return QString::fromStdString(path);
}

// Appends `lead` and the lines of `paths` while `named` stays within the
// bound, then how many more there are.
void AppendSection(QString& text, size_t& named, const char* lead, const std::vector<std::string>& paths,
                   QString (*line)(const std::string&))
{
    if (!text.isEmpty())
        text += QStringLiteral("\n");
    text += Tr(lead);
    size_t shown = 0;
    for (; shown < paths.size() && named < damagetext::kNamedFiles; ++shown, ++named)
        text += QStringLiteral("\n") + line(paths[shown]);
    if (shown < paths.size())
        text += QStringLiteral("\n") + Tr(damagetext::kMoreFiles).arg(paths.size() - shown);
}

} // namespace

QString DamagedFilesText(const char* lead, const std::vector<std::string>& paths)
{
    QString text;
    size_t named = 0;
    AppendSection(text, named, lead, paths, DamagedLine);
    return text;
}

QString FileNoticesText(const std::map<FileNotice, std::vector<std::string>>& notices)
{
    struct Section {
        FileNotice kind;
        const char* lead;
        QString (*line)(const std::string&);
    };
    static constexpr Section kSections[] = {
        {FileNotice::damaged, damagetext::kFiles, DamagedLine},
        {FileNotice::listedAgain, damagetext::kListedAgain, PlainLine},
        {FileNotice::nameRefused, damagetext::kNameRefused, PlainLine},
    };
    QString text;
    size_t named = 0;
    for (const Section& section : kSections)
        if (const auto it = notices.find(section.kind); it != notices.end() && !it->second.empty())
            AppendSection(text, named, section.lead, it->second, section.line);
    return text;
}
