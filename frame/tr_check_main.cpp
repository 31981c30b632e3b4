// Names every Chinese text of the program's sources that a translation
// table has no sound English entry for, a missing one as the entry to add:
//   tavrix_tr_check SOURCE-FOLDER [TABLE]
// TABLE is the shipped frame/data/LanguageTr.xml unless given. Status 1
// when anything is missing or wrong.
#include <cstdio>
#include <string>

#include "core/language_tr.h"
#include "frame/table_check.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s SOURCE-FOLDER [TABLE]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::string path = argc == 3 ? argv[2] : root + "/frame/data/LanguageTr.xml";
    qel::CLanguageTr table;
    std::string why;
    if (!table.Load(1, path, &why)) {
        std::fprintf(stderr, "%s not loaded: %s\n", path.c_str(), why.empty() ? "missing" : why.c_str());
        return 1;
    }
    const auto texts = ShownChineseTexts(root);
    if (texts.empty()) {
        std::fprintf(stderr, "no Chinese text under %s: not the source folder?\n", root.c_str());
        return 1;
    }
    const auto problems = TableProblems(texts, table);
    for (const std::string& problem : problems)
        std::printf("%s\n", problem.c_str());
    std::fprintf(stderr, "%zu Chinese texts in the sources, %zu without a sound entry in %s\n", texts.size(),
                 problems.size(), path.c_str());
    return problems.empty() ? 0 : 1;
}
