/*
 * Gives display names to a processor's sources and outputs by splitting an id into a board (id /
 * 100) and a port (id % 100). Outputs, whose board part is 100 or more, always get a translated
 * numbered name. An input first takes the name the processor file gives it and otherwise gets a
 * numbered name ending in the type name from InputTypeName.
 */
#include "replies/port_names.h"

#include <boost/property_tree/ptree.hpp>
#include <charconv>

#include "core/xml_file.h"
#include "corlane/file_store.h"
#include "corlane/fstr.h"
#include "model/kinds.h"
#include "model/model_table.h"
#include "model/processor.h"
#include "replies/reply_support.h"

using qz::vok::fstr_format;

namespace {

// The name the processor file gives source `id`; empty when it gives none
// or cannot be read.
std::string NameFromProcessorFile(uint32_t id)
{
    namespace pt = boost::property_tree;
    namespace store = qz::vok::file_store;
    // A file that cannot be read gives an empty name, so the caller falls back to the numbered
    // name.
    const store::read_result file = store::read_file(CQelProcessor::ProFilePath());
    if (file.status != store::read_status::ok)
        return {};
    try {
        pt::ptree tree;
        xml::ReadTree(file.bytes, tree);
        const auto sources = tree.get_child_optional("Processor.SignalSource");
        if (!sources)
            return {};
        // Only "SigSrc" children count, and the first one whose id matches wins; a matching entry
        // without a name attribute gives an empty name, which the caller treats as no name.
        for (const auto& [key, node] : *sources) {
            if (key != "SigSrc")
                continue;
            const std::string text = node.get<std::string>("<xmlattr>.id", "0");
            uint32_t entryId = 0;
            // The id must be the whole attribute: "12a" stops at 'a', leaves end short of the
            // text's end and is skipped, and an entry without an id reads as "0".
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), entryId);
            if (ec != std::errc() || end != text.data() + text.size())
                continue; // not an id at all
            if (entryId == id)
                return node.get<std::string>("<xmlattr>.name", "");
        }
    } catch (const std::exception&) {
        // an unreadable file names nothing: the numbered name applies
    }
    return {};
}

} // namespace

const char* InputTypeName(int32_t kind)
{
    // Kinds 12 and 100 share "OPT/SDI", and any kind not listed is named "Signal".
    switch (kind) {
    case 11: return "CVBS";
    case 3: return "HDMI";
    case 101: return "VGADVI";
    case 2: return "SDI";
    case 7: return "IpNet";
    case 6: return "DVI";
    case 12: return "OPT/SDI";
    case 13: return "HDMI_4K";
    case 100: return "OPT/SDI";
    default: return "Signal";
    }
}

std::string LoadProcessorPortNames(uint32_t id, int32_t model, int32_t kind)
{
    // Models outside the 8-part family get an empty name whatever the id.
    const ModelRow& row = ModelRowOf(model);
    if (row.family != ModelFamily::kEightPart)
        return {};
    const int64_t board = id / 100;
    const int64_t port = id % 100;
    // Outputs never consult the file. For example, id 10203 gives board 102 and port 3; with an
    // outputSlotBase of 0, first is 100 and the name fills "输出 %1_%2" with 2 and 4.
    if (board >= 100) {
        const int64_t first = 100 + row.outputSlotBase;
        return TranslatedText("输出 %1_%2", {std::to_string(board - first), std::to_string(port + 1)});
    }
    std::string name = NameFromProcessorFile(id);
    if (!name.empty())
        return name;
    // Board and port are shown counting from 1. A CVBS port of 4 or more folds its board into the
    // second number: id 105 gives board 1 and port 5, so second is 5 + 4 - 3 = 6 and the name
    // starts "2_6". A non-CVBS id 205 starts "3_6".
    const int64_t second = kind == kSrcCvbs && port >= 4 ? port + 4 * board - 3 : port + 1;
    return fstr_format("%lld_%lld %s", static_cast<long long>(board + 1), static_cast<long long>(second),
                       InputTypeName(kind));
}
