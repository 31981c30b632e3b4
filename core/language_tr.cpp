/*
 * Keeps the caption translation table as a map from (key, role) to English, filled from XML by one
 * parser, ReadEntries, that both Load and MergeShipped use. ReadEntries parses the bytes whole,
 * walks the Tr children of the root and passes on each one with non-empty CHN and ENG attributes.
 * Load sets the mode, empties the table and fills it from the file; MergeShipped can then fold in
 * the table the program ships. Translate tries the role's entry, then the plain one, then gives
 * the text back, and the free functions use the shared table with its loaded mode.
 */
#include "core/language_tr.h"

#include <boost/property_tree/ptree.hpp>
#include <functional>
#include <set>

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
    // A function-local static: built on the first call, once, even when threads race to it.
    static CLanguageTr table;
    return table;
}

namespace {
using EntryId = std::pair<QString, QString>; // (key, role or empty)

// Calls `each` with every entry of a table's bytes; false, with `why`,
// when they are not a translation table.
bool ReadEntries(const std::string& bytes, const std::function<void(EntryId, QString)>& each, std::string& why)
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
    // Only direct children of the root named Tr count; any other child is skipped.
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
        // A missing Role gives the empty role, which is the plain entry.
        const QString role = QString::fromStdString(node.get<std::string>(kRoleAttribute, ""));
        // Stored under the English-mode key, "X" becoming "X_ENG", the key Translate builds in
        // mode 1.
        each({CLanguageTr::MakeKey(chinese, kEnglish), role}, english);
    }
    return true;
}
} // namespace

bool CLanguageTr::Load(int mode, const std::string& path, std::string* why)
{
    // Both are set before any reading, so every failure below leaves an empty table with the new
    // mode.
    mode_ = mode;
    table_.clear();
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
    // The bytes are parsed whole before the first entry is taken.
    std::string reason;
    if (!ReadEntries(
            file.bytes, [this](EntryId id, QString english) { table_[std::move(id)] = std::move(english); }, reason)) {
        return fail(reason);
    }
    return true;
}

void CLanguageTr::MergeShipped(const std::string& shipped, const std::string& earlier)
{
    std::set<std::pair<EntryId, QString>> shippedBefore;
    std::string why;
    // A failure here is ignored: an unreadable earlier list just means no English is replaced.
    ReadEntries(
        earlier, [&](EntryId id, QString english) { shippedBefore.emplace(std::move(id), std::move(english)); }, why);
    ReadEntries(
        shipped,
        [&](EntryId id, QString english) {
            // Missing entries are added. A present one is replaced only when its English is among
            // those shipped before for that id: loaded "Set", earlier "Set", shipped "Setup" gives
            // "Setup"; a loaded "Adjust" stays.
            const auto [it, added] = table_.try_emplace(id, english);
            if (!added && shippedBefore.contains({id, it->second})) {
                it->second = std::move(english);
            }
        },
        why);
}

QString CLanguageTr::Translate(const QString& text, int mode, const QString& role) const
{
    // Mode 0 gives the text back without any lookup.
    if (mode == 0) {
        return text;
    }
    const QString key = MakeKey(text, mode);
    if (!role.isEmpty()) {
        const auto it = table_.find({key, role});
        if (it != table_.end()) {
            return it->second;
        }
    }
    // The plain entry, then the text itself, is what a role without an entry gets.
    const auto it = table_.find({key, QString()});
    return it != table_.end() ? it->second : text;
}

bool CLanguageTr::HasEntry(const QString& text, const QString& role) const
{
    // Always the English-mode key, whatever mode the table was loaded with.
    return table_.contains({MakeKey(text, kEnglish), role});
}

QString CLanguageTr::MakeKey(const QString& text, int mode)
{
    // Any mode other than 1 uses the text itself as the key.
    return mode == kEnglish ? text + QStringLiteral("_ENG") : text;
}

} // namespace qel

QString TranslateText(const QString& text)
{
    const qel::CLanguageTr& table = qel::CLanguageTr::get_instance();
    // The mode is the one the table was loaded with.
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
