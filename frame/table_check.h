#pragma once
// The shipped translation table against the program's sources: every
// Chinese text the program may show needs an English entry. A text added
// without one is named in the form of the entry to add.
#include <string>
#include <string_view>
#include <vector>

namespace qel {
class CLanguageTr;
}

struct SourceText {
    std::string text;  // as the program holds it: escapes undone, adjacent literals joined
    std::string where; // "path:line" of its first literal
    std::string role;  // the role written beside it, Tr("设置", "menu"); empty for none
};

// The string literals holding Chinese in one file's C++ text; comments and
// character literals are skipped. `where` is the line number alone.
std::vector<SourceText> ChineseLiterals(std::string_view code);

// The Chinese literals of every .cpp and .h under `root`, but for its
// tests, build and hidden folders, each text once per role, less those
// never shown (font names, a width sample).
std::vector<SourceText> ShownChineseTexts(const std::string& root);

// One line per fault of `table` (loaded in English): a text without an
// entry (a text with a role: without an entry for that role), given as the
// entry to fill in; an entry whose English still holds Chinese or has other
// placeholders (%1, %d) than its Chinese.
std::vector<std::string> TableProblems(const std::vector<SourceText>& texts, const qel::CLanguageTr& table);

// Whether the UTF-8 text holds a Han character or CJK punctuation.
bool HasChinese(const std::string& text);
