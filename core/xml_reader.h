#pragma once
// The parser under xml::ReadTree. It builds the tree Boost's read_xml
// builds for the same flags, but keeps the open elements in a list of its
// own instead of recursing once a level, so that the nesting limit is the
// parser's own count and no text can take it deeper than that.
#include <boost/property_tree/ptree.hpp>

#include <cstddef>
#include <string_view>

namespace xml {

// The line, counted from 1, of the character at offset `at`.
size_t LineOf(std::string_view text, size_t at);

// Replaces `tree` with the tree of `text`, as read_xml reads it with
// `flags` (no_concat_text, no_comments, trim_whitespace): elements,
// "<xmlattr>", text and CDATA, "<xmlcomment>" unless left out, the five
// named entities and character references expanded; the declaration,
// processing instructions, the document type and any other "<!...>"
// skipped. Throws FileError when the text is not well-formed or an
// element lies more than `maxDepth` levels deep; `tree` is then unchanged.
void ParseTree(std::string_view text, boost::property_tree::ptree& tree, int flags, size_t maxDepth);

} // namespace xml
