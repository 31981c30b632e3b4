/*
 * Checks XML text before it is parsed and cleans a tree before it is written. ReadTree scans the
 * text with FindForbiddenCharacter for a raw control byte or a character reference outside XML
 * 1.0's character ranges, and only then hands it to ParseTree with kMaxDepth. WriteTree strips
 * forbidden bytes from every node's data in a copy of the tree and serializes the copy with tab
 * indentation and a UTF-8 declaration.
 */
#include "core/xml_file.h"

#include <boost/property_tree/xml_parser.hpp>

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "core/xml_reader.h"

namespace pt = boost::property_tree;

namespace xml {

namespace {

bool IsForbiddenByte(unsigned char c)
{
    // Tab, LF and CR are the only bytes below 0x20 that pass; DEL and the bytes of multibyte UTF-8
    // are not checked here.
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool IsXmlChar(uint64_t c)
{
    // Surrogates, 0xFFFE, 0xFFFF and anything above 0x10FFFF fail, so a reference whose value
    // wrapped past 64 bits is still judged by what is left.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The value the XML reader gives the character reference starting at `at`
// ("&#..."), read as it reads it: after "&#x" hexadecimal, otherwise
// decimal, taking 0-9, a-f and A-F as digits in either base (so "&#1F;" is
// 25) and wrapping as its unsigned long does. No digits is 0.
uint64_t ReferenceValue(std::string_view text, size_t at)
{
    size_t i = at + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex)
        ++i;
    uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        // For "&#x41;" the digits 4 and 1 give 4*16+1 = 65.
        value = value * (hex ? 16 : 10) + uint64_t(digit);
    }
    return value;
}

void Strip(pt::ptree& node)
{
    std::string& data = node.data();
    // Attribute values sit as data of children under <xmlattr>, so the recursion cleans them too;
    // element and attribute names are not touched.
    std::erase_if(data, [](char c) { return IsForbiddenByte(static_cast<unsigned char>(c)); });
    for (auto& child : node)
        Strip(child.second);
}

} // namespace

size_t FindForbiddenCharacter(std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsForbiddenByte(static_cast<unsigned char>(text[i])))
            return i;
        // Only "&#" starts a check: "&#;" has no digits, reads 0 and is refused.
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '#' && !IsXmlChar(ReferenceValue(text, i)))
            return i;
    }
    return std::string_view::npos;
}

void ReadTree(const std::string& text, pt::ptree& tree, int flags)
{
    const size_t bad = FindForbiddenCharacter(text);
    if (bad != std::string_view::npos) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(text[bad]));
        throw FileError(std::string("a character XML cannot carry (") + (text[bad] == '&' ? "a reference" : code) +
                        ") at line " + std::to_string(LineOf(text, bad)));
    }
    ParseTree(text, tree, flags, kMaxDepth);
}

std::string WriteTree(const pt::ptree& tree)
{
    // The caller's tree is left as it is.
    pt::ptree clean = tree;
    Strip(clean);
    std::ostringstream out;
    pt::write_xml(out, clean, pt::xml_writer_make_settings<std::string>('\t', 1, "utf-8"));
    return out.str();
}

} // namespace xml
