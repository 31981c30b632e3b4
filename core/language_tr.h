#pragma once
#include <QString>
#include <map>
#include <string>

namespace qel {

// The caption translation table, loaded once at start-up from
// LanguageTr.xml. Mode 0 shows the Chinese texts as written; mode 1 shows
// the English text of each entry that has one. The table keeps the mode it
// was loaded with; other rules on the mode are their callers' own.
//
// A Chinese text used in places that want different English (a button's
// 设置 "Set", a menu item's 设置 "Settings…") has entries with a role
// besides its plain one: <Tr CHN="设置" Role="menu" ENG="Settings…"/>. A
// lookup names the role; a role without an entry of its own gets the
// plain entry's English.
class CLanguageTr {
public:
    static CLanguageTr& get_instance();

    CLanguageTr() = default;
    virtual ~CLanguageTr() = default;
    CLanguageTr(const CLanguageTr&) = delete;
    CLanguageTr& operator=(const CLanguageTr&) = delete;

    // Keeps `mode` and replaces the table with the file's entries. False,
    // with an empty table, when the file is missing, unreadable, malformed
    // or not a translation table; `why` then says why (empty when missing).
    // The file is only read, never written.
    bool Load(int mode, const std::string& path, std::string* why = nullptr);
    // Brings the table the program ships (`shipped`) into the loaded one,
    // which may be kept from an earlier version: adds the entries it lacks,
    // and takes the shipped English where the loaded entry still holds an
    // English that an earlier version shipped for it (`earlier`, entries of
    // the table's form, one per earlier English). Any other English is the
    // operator's and stays.
    void MergeShipped(const std::string& shipped, const std::string& earlier);
    QString Translate(const QString& text, int mode, const QString& role = {}) const;
    static QString MakeKey(const QString& text, int mode);
    // Whether the table has an entry for the text in that role (the plain
    // entry when `role` is empty).
    bool HasEntry(const QString& text, const QString& role = {}) const;

    int GetMode() const { return mode_; }

private:
    std::map<std::pair<QString, QString>, QString> table_; // (key, role or empty) -> English
    int mode_ = 0;
};

} // namespace qel

// What every caption and message goes through before it is shown.
QString TranslateText(const QString& text);
// The same for a text of the program's own, in UTF-8; with `role`, the
// English of that role. A role is written as a literal beside its text,
// Tr("设置", "menu"), where tavrix_tr_check reads it.
QString Tr(const char* text);
QString Tr(const char* text, const char* role);
