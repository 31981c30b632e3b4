/*
 * Finds the Chinese string literals in C++ sources and checks them against the translation table.
 * LiteralReader walks one file's text in a single pass. It skips comments and character literals,
 * undoes escapes, and joins string literals that only spaces or comments separate. Each text keeps
 * the line it started on and the role literal that closes its call. ShownChineseTexts runs the
 * reader over the sorted files under a root and keeps the first place of each text-role pair.
 * TableProblems then reports a missing entry as a ready-to-fill XML line, and also reports English
 * that still holds Chinese and English whose placeholders differ from the Chinese.
 */
#include "frame/table_check.h"

#include <QString>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "core/language_tr.h"

namespace fs = std::filesystem;

namespace {

// Language index handed to Translate to get the English.
constexpr int kEnglish = 1;

// Literals the program never shows: the font it asks for and the sample a
// tab strip measures.
constexpr std::string_view kNotShown[] = {"宋体", "一二..."};

bool IsWordChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsLiteralPrefix(std::string_view word)
{
    // Accepts "", u8, u, U, L and each of them followed by R. For example, "u8R" matches: it has
    // size 3, starts with u8 and ends in R.
    for (std::string_view prefix : {"", "u8", "u", "U", "L"})
        if (word == prefix || (word.size() == prefix.size() + 1 && word.starts_with(prefix) && word.back() == 'R'))
            return true;
    return false;
}

// Reads C++ text token by token, far enough to tell literals from code.
class LiteralReader {
public:
    explicit LiteralReader(std::string_view code) : code_(code) {}

    std::vector<SourceText> Run()
    {
        // Comments are tested before quotes. Whitespace goes through Step(false), which keeps a
        // literal open, so "a" "b" become one text. Any other character ends the literal.
        while (pos_ < code_.size()) {
            const char c = code_[pos_];
            if (Starts("//"))
                SkipPast("\n");
            else if (Starts("/*"))
                SkipPast("*/");
            else if (c == '"')
                String(false);
            else if (c == '\'')
                CharLiteral();
            else if (IsWordChar(c))
                Word();
            else
                Step(!std::isspace(static_cast<unsigned char>(c)));
        }
        Flush();
        return found_;
    }

private:
    bool Starts(std::string_view s) const { return code_.substr(pos_).starts_with(s); }

    void Step(bool code)
    {
        if (code)
            Flush();
        // Newlines are counted here and in the skips, so each recorded line number matches the
        // file.
        line_ += code_[pos_] == '\n';
        ++pos_;
    }

    void SkipPast(std::string_view end)
    {
        const size_t at = code_.find(end, pos_ + 2);
        const size_t stop = at == std::string_view::npos ? code_.size() : at + end.size();
        line_ += int(std::count(code_.begin() + long(pos_), code_.begin() + long(stop), '\n'));
        pos_ = stop;
    }

    // An identifier or number (digit separators too); a literal's prefix
    // leads into its string.
    void Word()
    {
        const size_t start = pos_;
        // An apostrophe joins the token only when the token began with a digit, so 1'000 is one
        // number. An apostrophe after an identifier starts a character literal instead.
        while (pos_ < code_.size() && (IsWordChar(code_[pos_]) ||
                                       (code_[pos_] == '\'' && std::isdigit(static_cast<unsigned char>(code_[start])))))
            ++pos_;
        const std::string_view word = code_.substr(start, pos_ - start);
        // A prefix counts only directly before the quote. Any other word ends the open literal, so
        // "甲" X "乙" gives two texts.
        if (pos_ < code_.size() && code_[pos_] == '"' && IsLiteralPrefix(word))
            String(word.ends_with('R'));
        else
            Flush();
    }

    void CharLiteral()
    {
        Flush();
        // A backslash skips the next character, so '\'' ends at its real closing quote; a newline
        // also stops the scan.
        for (++pos_; pos_ < code_.size() && code_[pos_] != '\'' && code_[pos_] != '\n'; ++pos_)
            pos_ += code_[pos_] == '\\';
        ++pos_;
    }

    void String(bool raw)
    {
        // A literal that follows another with only spaces or comments between appends to the same
        // text and keeps the first start line.
        if (!open_) {
            open_ = true;
            text_.clear();
            startLine_ = line_;
        }
        ++pos_;
        if (raw) {
            // The delimiter is the text between the quote and '('. For R"x(abc)x" the close is
            // )x", and the text is abc.
            const size_t paren = code_.find('(', pos_);
            // Appended piece by piece: GCC 12 warns (-Wrestrict) wrongly on
            // a literal added to a temporary string at -O3.
            std::string close(1, ')');
            close += code_.substr(pos_, paren - pos_);
            close += '"';
            const size_t end = std::min(code_.find(close, paren), code_.size());
            text_ += code_.substr(paren + 1, end - paren - 1);
            line_ += int(std::count(code_.begin() + long(pos_), code_.begin() + long(end), '\n'));
            pos_ = end + close.size();
            return;
        }
        // An ordinary literal stops at its quote or at a newline; a backslash at the very end is
        // copied as it is.
        for (; pos_ < code_.size() && code_[pos_] != '"' && code_[pos_] != '\n'; ++pos_) {
            if (code_[pos_] != '\\' || pos_ + 1 >= code_.size()) {
                text_ += code_[pos_];
                continue;
            }
            const char e = code_[++pos_];
            if (e == 'x') {
                int value = 0;
                for (int digits = 0; digits < 2 && pos_ + 1 < code_.size() &&
                                     std::isxdigit(static_cast<unsigned char>(code_[pos_ + 1]));
                     ++digits)
                    value = value * 16 + std::stoi(std::string(1, code_[++pos_]), nullptr, 16);
                text_ += char(value);
            } else {
                text_ += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == '0' ? '\0' : e;
            }
        }
        ++pos_;
    }

    // Ends the literal being read: code other than spaces and comments
    // follows it.
    void Flush()
    {
        // Only texts holding Chinese are kept; here `where` is the line number alone.
        if (open_ && HasChinese(text_))
            found_.push_back({text_, std::to_string(startLine_), RoleAfter()});
        open_ = false;
    }

    // The role literal that closes a call after the text: `, "menu")`.
    std::string RoleAfter() const
    {
        // Anchored at the code that ended the literal, for example `, "menu")`. A role must start
        // with a letter and hold only letters and spaces. Anything else, such as .arg(, gives no
        // role.
        static const std::regex role(R"re(^,\s*"([A-Za-z][A-Za-z ]*)"\s*\))re");
        const std::string_view ahead = code_.substr(pos_, 80);
        std::match_results<std::string_view::const_iterator> found;
        return std::regex_search(ahead.begin(), ahead.end(), found, role) ? found[1].str() : std::string();
    }

    std::string_view code_;
    size_t pos_ = 0;
    int line_ = 1;
    bool open_ = false;
    std::string text_;
    int startLine_ = 0;
    std::vector<SourceText> found_;
};

bool Skipped(const fs::path& folder, int depth)
{
    const std::string leaf = folder.filename().string();
    // Hidden folders are skipped at any depth; tests and build* are skipped only directly under
    // the root.
    return leaf.starts_with('.') || (depth == 0 && (leaf == "tests" || leaf.starts_with("build")));
}

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

// The placeholders a text is filled through, in order: printf's must stay
// in order, Qt's %1..%9 may move.
std::string Placeholders(const std::string& text)
{
    // Matches %%, %1 to %9, and printf conversions with flags, width, precision and an optional
    // l/ll/h length.
    static const std::regex placeholder("%(%|[1-9]|[-+ #0]*[0-9]*(\\.[0-9]+)?(ll|l|h)?[dsxXuc])");
    std::vector<std::string> printf;
    std::multiset<std::string> numbered;
    for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
        const std::string found = it->str();
        if (std::isdigit(static_cast<unsigned char>(found[1])) && found.size() == 2)
            numbered.insert(found);
        else if (found != "%%")
            printf.push_back(found);
    }
    // Example: "%d of %s (%2, %1)" gives "%d%s %1 %2". Numbered ones are sorted, so their order
    // does not count, while printf ones keep theirs.
    std::string all;
    for (const std::string& p : printf)
        all += p;
    for (const std::string& p : numbered)
        all += " " + p;
    return all;
}

} // namespace

bool HasChinese(const std::string& text)
{
    const QString wide = QString::fromUtf8(text);
    return std::any_of(wide.begin(), wide.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // Covers CJK punctuation, the ideographs from Extension A through the unified block,
        // compatibility ideographs, and full- and halfwidth forms.
        return (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF) ||
               (u >= 0xFF00 && u <= 0xFFEF);
    });
}

std::vector<SourceText> ChineseLiterals(std::string_view code)
{
    return LiteralReader(code).Run();
}

std::vector<SourceText> ShownChineseTexts(const std::string& root)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // Pruning a skipped folder keeps everything beneath it out of the list.
        if (it->is_directory() && Skipped(it->path(), it.depth()))
            it.disable_recursion_pending();
        else if (it->path().extension() == ".cpp" || it->path().extension() == ".h")
            files.push_back(it->path());
    }
    // Sorting fixes which occurrence of a repeated text is reported, whatever order the folder
    // walk took.
    std::sort(files.begin(), files.end());
    std::vector<SourceText> texts;
    std::set<std::pair<std::string, std::string>> seen;
    for (std::string_view text : kNotShown)
        seen.insert({std::string(text), ""});
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string code((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (SourceText& literal : ChineseLiterals(code)) {
            // A text already seen with the same role is dropped; the same text with another role
            // is kept.
            if (!seen.insert({literal.text, literal.role}).second)
                continue;
            // Turns the line number into "relative/path:line".
            literal.where = fs::relative(file, root).string() + ":" + literal.where;
            texts.push_back(std::move(literal));
        }
    }
    return texts;
}

std::vector<std::string> TableProblems(const std::vector<SourceText>& texts, const qel::CLanguageTr& table)
{
    std::vector<std::string> problems;
    for (const SourceText& t : texts) {
        const QString chinese = QString::fromUtf8(t.text);
        const QString role = QString::fromStdString(t.role);
        const std::string english = table.Translate(chinese, kEnglish, role).toStdString();
        // A missing entry is written as a <Tr> element with an empty ENG, a Role attribute only
        // when the role is non-empty, and an XML comment giving the place.
        if (!table.HasEntry(chinese, role))
            problems.push_back("  <Tr CHN=\"" + XmlEscaped(t.text) + "\"" +
                               (t.role.empty() ? "" : " Role=\"" + XmlEscaped(t.role) + "\"") + " ENG=\"\"/> <!-- " +
                               t.where + " -->");
        else if (HasChinese(english))
            problems.push_back(t.where + ": the English of \"" + t.text + "\" holds Chinese: \"" + english + "\"");
        else if (Placeholders(english) != Placeholders(t.text))
            problems.push_back(t.where + ": \"" + english + "\" has other placeholders than \"" + t.text + "\"");
    }
    return problems;
}
