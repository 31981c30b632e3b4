/*
 * Reads XML text into a Boost property tree shaped as read_xml shapes it, without recursing once
 * per level. Parser moves one cursor, pos_, through the text and keeps open_ as a stack: the
 * document node first, then each element whose start tag has been read and whose end tag has not.
 * Run alternates between Content, which reads text or a closing tag inside the innermost open
 * element, and Markup, which handles whatever follows a '<'. Element pushes onto open_ and a
 * closing tag pops it, so the depth check only compares open_'s size. Errors throw FileError with
 * the line from LineOf, and the caller's tree is replaced only after the whole text has been read.
 */
#include "core/xml_reader.h"

#include <boost/property_tree/xml_parser.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "core/xml_attributes.h"
#include "corlane/fstr.h"

namespace pt = boost::property_tree;

namespace xml {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Anything but blanks, '/', '>' and '?' may stand in an element's name.
bool IsNameChar(char c)
{
    return c != '\0' && !IsSpace(c) && c != '/' && c != '>' && c != '?';
}

bool IsAttributeNameChar(char c)
{
    // Attribute names also stop at '=', so in "a=\"1\"" the name is "a" even with no blank before
    // the '='.
    return IsNameChar(c) && c != '<' && c != '=' && c != '!';
}

struct NamedEntity {
    std::string_view text;
    char value;
};
constexpr NamedEntity kNamedEntities[] = {
    {"&amp;", '&'}, {"&apos;", '\''}, {"&quot;", '"'}, {"&gt;", '>'}, {"&lt;", '<'},
};

class Parser {
public:
    Parser(std::string_view text, int flags, size_t maxDepth)
        : text_(text.substr(0, text.find('\0'))), // a NUL ends the text, as it ends read_xml's
          flags_(flags), maxDepth_(maxDepth)
    {
    }

    void Run(pt::ptree& tree)
    {
        pt::ptree document;
        // The loop keeps going after the root element closes, so any further top-level markup is
        // read into the document as well.
        open_ = {&document};
        if (Follows(0, "\xEF\xBB\xBF"))
            pos_ = 3;
        while (open_.size() > 1 || !AtDocumentEnd()) {
            if (open_.size() == 1)
                Expect('<', "expected <");
            else if (!Content())
                continue;
            Markup();
        }
        // Swapping only here leaves `tree` untouched whenever a Fail throws earlier.
        tree.swap(document);
    }

private:
    bool Trim() const { return (flags_ & pt::xml_parser::trim_whitespace) != 0; }
    // '\0' past the end is safe to return: the constructor cut text_ at its first NUL, so '\0'
    // from At always means the end.
    char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
    bool Follows(size_t at, std::string_view s) const { return at <= text_.size() && text_.substr(at).starts_with(s); }
    pt::ptree& Current() { return *open_.back(); }

    [[noreturn]] void Fail(const std::string& what, size_t at) const
    {
        throw FileError("not well-formed XML: " + what + " at line " + std::to_string(LineOf(text_, at)));
    }

    void SkipSpace()
    {
        while (IsSpace(At(pos_)))
            ++pos_;
    }

    void Expect(char c, const char* what)
    {
        if (At(pos_) != c)
            Fail(what, pos_);
        ++pos_;
    }

    // Where `end` next starts from `from`; the text ending first is damage.
    size_t Find(std::string_view end, size_t from) const
    {
        const size_t at = text_.find(end, from);
        if (at == std::string_view::npos)
            Fail("unexpected end of data", text_.size());
        return at;
    }

    bool AtDocumentEnd()
    {
        SkipSpace();
        return pos_ >= text_.size();
    }

    // Inside an element: its closing tag (false) or text, both read here,
    // or the start of markup (true, past the '<').
    bool Content()
    {
        const size_t start = pos_;
        if (Trim())
            SkipSpace();
        // Without trimming, leading blanks are only looked past here; Text goes back to `start` so
        // they are kept.
        if (At(pos_) != '<') {
            if (pos_ >= text_.size())
                Fail("unexpected end of data", pos_);
            Text(start);
            return false;
        }
        if (At(pos_ + 1) != '/') {
            ++pos_;
            return true;
        }
        // Closing tags are not matched against their elements' names.
        pos_ += 2;
        while (IsNameChar(At(pos_)))
            ++pos_;
        SkipSpace();
        Expect('>', "expected >");
        open_.pop_back();
        return false;
    }

    // What follows a '<' that opens no closing tag.
    void Markup()
    {
        if (At(pos_) == '?') {
            // The XML declaration and any processing instruction are skipped through their "?>".
            pos_ = Find("?>", pos_ + 1) + 2;
        } else if (At(pos_) != '!') {
            Element();
        } else if (Follows(pos_ + 1, "--")) {
            // pos_ is at '!', so pos_+3 is past "!--": in "<!--a-->" the comment text is "a".
            const size_t start = pos_ + 3;
            const size_t end = Find("-->", start);
            if (!(flags_ & pt::xml_parser::no_comments))
                Current().push_back({pt::xml_parser::xmlcomment<std::string>(),
                                     pt::ptree(std::string(text_.substr(start, end - start)))});
            pos_ = end + 3;
        } else if (Follows(pos_ + 1, "[CDATA[")) {
            // pos_+8 is past "![CDATA[". CDATA text is added as it stands, with no reference
            // expansion or trimming.
            const size_t start = pos_ + 8;
            const size_t end = Find("]]>", start);
            AddText(std::string(text_.substr(start, end - start)));
            pos_ = end + 3;
        } else if (Follows(pos_ + 1, "DOCTYPE") && IsSpace(At(pos_ + 8))) {
            SkipDocumentType(pos_ + 9);
        } else {
            pos_ = Find(">", pos_ + 1) + 1; // any other declaration ends at its first '>'
        }
    }

    // Up to the '>' outside the internal subset's brackets.
    void SkipDocumentType(size_t at)
    {
        int brackets = 0;
        // A '>' inside the internal subset's brackets does not end the declaration; a ']' with no
        // open bracket is ignored.
        for (; brackets > 0 || At(at) != '>'; ++at) {
            if (at >= text_.size())
                Fail("unexpected end of data", at);
            if (At(at) == '[')
                ++brackets;
            else if (At(at) == ']' && brackets > 0)
                --brackets;
        }
        pos_ = at + 1;
    }

    void Element()
    {
        // The offset of '<', used to report the line.
        const size_t open = pos_ - 1;
        const size_t name = pos_;
        while (IsNameChar(At(pos_)))
            ++pos_;
        if (pos_ == name)
            Fail("expected element name", pos_);
        // The document itself is the first entry of open_.
        if (open_.size() > maxDepth_)
            throw FileError("elements nested deeper than " + std::to_string(maxDepth_) + " levels at line " +
                            std::to_string(LineOf(text_, open)));
        pt::ptree& element = Current().push_back({std::string(text_.substr(name, pos_ - name)), pt::ptree()})->second;
        SkipSpace();
        pt::ptree* attributes = nullptr;
        while (IsAttributeNameChar(At(pos_))) {
            const size_t start = pos_;
            while (IsAttributeNameChar(At(pos_)))
                ++pos_;
            std::string attribute(text_.substr(start, pos_ - start));
            SkipSpace();
            Expect('=', "expected =");
            SkipSpace();
            const char quote = At(pos_);
            if (quote != '\'' && quote != '"')
                Fail("expected ' or \"", pos_);
            ++pos_;
            std::string value = Expand(quote, false);
            Expect(quote, "expected ' or \"");
            if (!attributes)
                attributes = &element.push_back({kAttrs, pt::ptree()})->second;
            attributes->push_back({std::move(attribute), pt::ptree(std::move(value))});
            SkipSpace();
        }
        // A self-closing element is never pushed, so no closing tag is expected for it.
        if (At(pos_) == '/') {
            ++pos_;
            Expect('>', "expected >");
            return;
        }
        Expect('>', "expected >");
        open_.push_back(&element);
    }

    void Text(size_t contentStart)
    {
        if (!Trim())
            pos_ = contentStart;
        std::string value = Expand('<', Trim());
        // Leading blanks were skipped and runs collapsed, so at most one trailing space is left: "
        // a  b  " reads "a b " and becomes "a b".
        if (Trim() && !value.empty() && value.back() == ' ')
            value.pop_back();
        AddText(std::move(value));
    }

    void AddText(std::string value)
    {
        // With no_concat_text each piece becomes its own <xmltext> child, cut at any NUL a
        // reference put in. Otherwise pieces are appended to the element's data, so text on both
        // sides of a child element joins.
        if (flags_ & pt::xml_parser::no_concat_text)
            Current().push_back({pt::xml_parser::xmltext<std::string>(), pt::ptree(value.substr(0, value.find('\0')))});
        else
            Current().data() += value;
    }

    // Text up to `stop` or the end, with references expanded and, when
    // `collapse`, each run of blanks made one space.
    std::string Expand(char stop, bool collapse)
    {
        std::string out;
        // Reaching the end without `stop` returns normally; for an attribute value the caller's
        // Expect then fails.
        while (pos_ < text_.size() && At(pos_) != stop) {
            const char c = At(pos_);
            if (c == '&' && Reference(out))
                continue;
            // Any run of spaces, tabs and line breaks becomes one space.
            if (collapse && IsSpace(c)) {
                out += ' ';
                SkipSpace();
                continue;
            }
            out += c;
            ++pos_;
        }
        return out;
    }

    // Expands the reference at pos_ into `out`; false for an '&' that
    // starts none, which then stands for itself.
    bool Reference(std::string& out)
    {
        for (const NamedEntity& entity : kNamedEntities) {
            if (Follows(pos_, entity.text)) {
                out += entity.value;
                pos_ += entity.text.size();
                return true;
            }
        }
        // Returning false makes Expand append this '&' as an ordinary character.
        if (At(pos_ + 1) != '#')
            return false;
        const bool hex = At(pos_ + 2) == 'x';
        pos_ += hex ? 3 : 2;
        uint64_t code = 0; // wraps, as in Boost's reader
        // Hexadecimal letters count in decimal references too, as in
        // Boost's reader (and in FindForbiddenCharacter).
        for (int digit = qz::vok::fstr_hex_value(At(pos_)); digit >= 0; digit = qz::vok::fstr_hex_value(At(++pos_)))
            code = code * (hex ? 16 : 10) + uint64_t(digit);
        // A reference with no digits appends code 0.
        AppendUtf8(out, code);
        Expect(';', "expected ;");
        return true;
    }

    void AppendUtf8(std::string& out, uint64_t code) const
    {
        if (code >= 0x110000)
            Fail("invalid numeric character entity", pos_);
        if (code < 0x80) {
            out += char(code);
            return;
        }
        // 0x20AC takes two tail bytes: lead 0xE0|(0x20AC>>12) = 0xE2, then 0x80|0x02 = 0x82 and
        // 0x80|0x2C = 0xAC.
        const int tail = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        const unsigned lead[] = {0, 0xC0, 0xE0, 0xF0};
        out += char(lead[tail] | unsigned(code >> (6 * tail)));
        for (int i = tail - 1; i >= 0; --i)
            out += char(0x80 | unsigned((code >> (6 * i)) & 0x3F));
    }

    std::string_view text_;
    int flags_;
    size_t maxDepth_;
    size_t pos_ = 0;
    std::vector<pt::ptree*> open_; // the document, then every element open at pos_
};

} // namespace

size_t LineOf(std::string_view text, size_t at)
{
    size_t line = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

void ParseTree(std::string_view text, pt::ptree& tree, int flags, size_t maxDepth)
{
    Parser(text, flags, maxDepth).Run(tree);
}

} // namespace xml
