#include "core/language_tr.h"

#include <boost/property_tree/ptree.hpp>

#include "core/text_helpers.h"
#include "core/xml_file.h"
#include "corlane/file_store.h"

namespace qel {

namespace {
constexpr int kEnglish = 1;
const char kRoot[] = "LanguageTr";
const char kEntry[] = "Tr";
const char kRoleAttribute[] = "<xmlattr>.Role";
} // namespace

CLanguageTr& CLanguageTr::get_instance()
{
    static CLanguageTr table;
    return table;
}

namespace {
struct Entries {
    std::map<QString, QString> plain;
    std::map<std::pair<QString, QString>, QString> roles;
};

// The entries of a table's bytes; false, with `why`, when they are not a
// translation table.
bool ReadEntries(const std::string& bytes, Entries& entries, std::string& why)
{
    namespace pt = boost::property_tree;
    pt::ptree doc;
    try {
        xml::ReadTree(bytes, doc);
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    const auto root = doc.get_child_optional(kRoot);
    if (!root) {
        why = "the root element is not <";
        why.append(kRoot).append(">");
        return false;
    }
    for (const auto& [name, node] : *root) {
        if (name != kEntry) {
            continue;
        }
        const auto chn = node.get_optional<std::string>("<xmlattr>.CHN");
        const auto eng = node.get_optional<std::string>("<xmlattr>.ENG");
        if (!chn || !eng) {
            continue;
        }
        const QString chinese = StdToCString(*chn);
        const QString english = StdToCString(*eng);
        if (chinese.isEmpty() || english.isEmpty()) {
            continue;
        }
        const QString key = CLanguageTr::MakeKey(chinese, kEnglish);
        const QString role = QString::fromStdString(node.get<std::string>(kRoleAttribute, ""));
        if (role.isEmpty()) {
            entries.plain[key] = english;
        } else {
            entries.roles[{key, role}] = english;
        }
    }
    return true;
}
} // namespace

bool CLanguageTr::Load(int mode, const std::string& path, std::string* why)
{
    mode_ = mode;
    table_.clear();
    roles_.clear();
    auto fail = [why](const std::string& reason) {
        if (why) {
            *why = reason;
        }
        return false;
    };

    namespace store = qz::vok::file_store;
    const store::read_result file = store::read_file(path);
    if (file.status == store::read_status::missing) {
        return fail("");
    }
    if (file.status == store::read_status::unreadable) {
        return fail(file.error);
    }
    Entries entries;
    std::string reason;
    if (!ReadEntries(file.bytes, entries, reason)) {
        return fail(reason);
    }
    table_ = std::move(entries.plain);
    roles_ = std::move(entries.roles);
    return true;
}

int CLanguageTr::AddMissing(const std::string& bytes)
{
    Entries entries;
    std::string why;
    if (!ReadEntries(bytes, entries, why)) {
        return 0;
    }
    const auto before = table_.size() + roles_.size();
    table_.merge(entries.plain);
    roles_.merge(entries.roles);
    return static_cast<int>(table_.size() + roles_.size() - before);
}

QString CLanguageTr::Translate(const QString& text, int mode, const QString& role) const
{
    if (mode == 0) {
        return text;
    }
    const QString key = MakeKey(text, mode);
    if (!role.isEmpty()) {
        const auto it = roles_.find({key, role});
        if (it != roles_.end()) {
            return it->second;
        }
    }
    const auto it = table_.find(key);
    return it != table_.end() ? it->second : text;
}

bool CLanguageTr::HasEntry(const QString& text, const QString& role) const
{
    const QString key = MakeKey(text, kEnglish);
    return role.isEmpty() ? table_.contains(key) : roles_.contains({key, role});
}

QString CLanguageTr::MakeKey(const QString& text, int mode)
{
    return mode == kEnglish ? text + QStringLiteral("_ENG") : text;
}

} // namespace qel

QString TranslateText(const QString& text)
{
    const qel::CLanguageTr& table = qel::CLanguageTr::get_instance();
    return table.Translate(text, table.GetMode());
}

QString Tr(const char* text)
{
    return TranslateText(QString::fromUtf8(text));
}

QString Tr(const char* text, const char* role)
{
    const qel::CLanguageTr& table = qel::CLanguageTr::get_instance();
    return table.Translate(QString::fromUtf8(text), table.GetMode(), QString::fromUtf8(role));
}
