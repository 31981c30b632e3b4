#include "frame/damage_notice.h"

#include <algorithm>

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

using LineOf = QString (*)(const std::string&);

// Appends `lead` and the lines of the first `room` of `paths`; how many
// more there are ends the last line named, so that no line stands for them
// alone. Returns how many it named.
size_t AppendSection(QString& text, const char* lead, const std::vector<std::string>& paths, size_t room, LineOf line)
{
    if (!text.isEmpty())
        text += QStringLiteral("\n");
    text += Tr(lead);
    const size_t shown = std::min(paths.size(), room);
    for (size_t i = 0; i < shown; ++i) {
        const QString named = line(paths[i]);
        const bool more = i + 1 == shown && shown < paths.size();
        // In one pass: a path may hold a "%2" of its own.
        text += QStringLiteral("\n") +
                (more ? Tr(damagetext::kMoreFiles).arg(named, QString::number(paths.size() - shown)) : named);
    }
    return shown;
}

} // namespace

QString DamagedFilesText(const char* lead, const std::vector<std::string>& paths)
{
    QString text;
    AppendSection(text, lead, paths, damagetext::kNamedFiles, DamagedLine);
    return text;
}

QString FileNoticesText(const std::map<FileNotice, std::vector<std::string>>& notices)
{
    struct Section {
        FileNotice kind;
        const char* lead;
        LineOf line;
    };
    static constexpr Section kSections[] = {
        {FileNotice::damaged, damagetext::kFiles, DamagedLine},
        {FileNotice::listedAgain, damagetext::kListedAgain, PlainLine},
        {FileNotice::nameRefused, damagetext::kNameRefused, PlainLine},
    };
    std::vector<std::pair<const Section*, const std::vector<std::string>*>> told;
    for (const Section& section : kSections)
        if (const auto it = notices.find(section.kind); it != notices.end() && !it->second.empty())
            told.emplace_back(&section, &it->second);
    // Each kind told names one file at least: a lead over nothing but a
    // count would read as a piece.
    static_assert(damagetext::kNamedFiles >= std::size(kSections));
    QString text;
    size_t named = 0;
    for (size_t i = 0; i < told.size(); ++i) {
        const auto& [section, paths] = told[i];
        const size_t later = told.size() - i - 1;
        const size_t room = damagetext::kNamedFiles - named - later;
        named += AppendSection(text, section->lead, *paths, room, section->line);
    }
    return text;
}
