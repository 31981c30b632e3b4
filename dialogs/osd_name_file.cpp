/*
 * Reads and writes the per-slot source names kept as an XML file under the hardware path.
 * ReadOsdNames turns the file into one UTF-8 name per slot and never fails: a missing file,
 * element, attribute or conversion leaves that slot as the blank " ", and a damaged or unreadable
 * file is reported while all slots stay blank. WriteOsdName converts one name to the stored
 * encoding, rereads the file, sets or adds that slot's element under the OsdSigName root and
 * replaces the whole file. A damaged file is first kept aside as bad and then rewritten from an
 * empty tree. CanStoreOsdName runs the same conversion, so a caller can check a name before
 * writing it.
 */
#include "dialogs/osd_name_file.h"

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "core/xml_file.h"
#include "corlane/app_path.h"
#include "corlane/file_store.h"
#include "corlane/fstr.h"
#include "dialogs/input_osd_edit.h"
#include "model/model_log.h"

namespace pt = boost::property_tree;
namespace store = qz::vok::file_store;

namespace inputosd {

namespace {

constexpr char kFileName[] = "/OsdName.pro";
constexpr char kRoot[] = "OsdSigName";
constexpr char kNameAttribute[] = "<xmlattr>.name";
// Every slot starts as this single space, so an unnamed slot is never an empty string.
constexpr char kNoName[] = " ";

// The file's tree; false with why when it is damaged.
bool ParseNames(const std::string& bytes, pt::ptree& tree, std::string& error)
{
    // The reader reports parse errors by throwing; they become false plus the message, so each
    // caller decides whether to report the damage or keep the file aside.
    try {
        // Without the layout's whitespace, so a rewrite lays the file out afresh.
        xml::ReadTree(bytes, tree, pt::xml_parser::trim_whitespace);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    // A well-formed file without the root element also counts as damaged, so callers can use
    // get_child(kRoot) afterwards without it throwing.
    if (!tree.get_child_optional(kRoot)) {
        error = "no <OsdSigName> element";
        return false;
    }
    return true;
}

} // namespace

std::string OsdNameFilePath()
{
    return qz::vok::path::GetHardwarePath() + kFileName;
}

std::vector<std::string> ReadOsdNames()
{
    // Sized to kSlotCount before any check, so every early return still hands back one entry per
    // slot.
    std::vector<std::string> names(kSlotCount, kNoName);
    const std::string path = OsdNameFilePath();
    const store::read_result stored = store::read_file(path);
    // A missing file is not reported; all slots simply stay blank.
    if (stored.status == store::read_status::missing)
        return names;
    if (stored.status == store::read_status::unreadable) {
        ReportModelDamage(path, "source names " + path + " not read: " + stored.error);
        return names;
    }
    pt::ptree tree;
    std::string error;
    if (!ParseNames(stored.bytes, tree, error)) {
        ReportModelDamage(path, "source names " + path + " damaged (" + error + "); the names stay blank");
        return names;
    }
    const pt::ptree& root = tree.get_child(kRoot);
    std::string unconverted;
    // A slot's element name is SlotLabel(input, item) and its vector position is SlotIndex(input,
    // item); a missing element or attribute leaves that slot blank without a message.
    for (int input = 0; input < kSlotInputs; ++input) {
        for (int item = 0; item < kSlotItems; ++item) {
            const std::string label = SlotLabel(input, item);
            const auto child = root.get_child_optional(label);
            if (!child)
                continue;
            const auto attribute = child->get_optional<std::string>(kNameAttribute);
            if (!attribute)
                continue;
            std::string utf8;
            if (qz::vok::fstr_ansitoutf8(*attribute, utf8))
                names[size_t(SlotIndex(input, item))] = utf8;
            else
                unconverted += (unconverted.empty() ? "" : " ") + label;
        }
    }
    if (!unconverted.empty())
        LogModelError("source names " + path + ": names of " + unconverted + " are not code page 936; left blank");
    return names;
}

bool CanStoreOsdName(const std::string& utf8Name)
{
    std::string ansi;
    return qz::vok::fstr_utf8toansi(utf8Name, ansi);
}

bool WriteOsdName(const std::string& label, const std::string& utf8Name, std::string& error)
{
    std::string ansi;
    // The name is converted before the file is touched, so a name that cannot be stored fails
    // without any read or write.
    if (!qz::vok::fstr_utf8toansi(utf8Name, ansi)) {
        error = "the name has characters outside code page 936";
        return false;
    }
    const std::string path = OsdNameFilePath();
    const store::read_result stored = store::read_file(path);
    // An unreadable file is refused rather than overwritten, so a read error cannot erase the
    // other slots' names; a missing file falls through with an empty tree and is created.
    if (stored.status == store::read_status::unreadable) {
        error = path + " cannot be read (" + stored.error + "); it is left as it is";
        return false;
    }
    pt::ptree tree;
    if (stored.status == store::read_status::ok) {
        std::string damage;
        if (!ParseNames(stored.bytes, tree, damage)) {
            // The damaged bytes are kept first; the tree is cleared and the file rewritten only
            // when that copy succeeded.
            const store::keep_result kept = store::keep_as_bad(path, stored.bytes);
            LogModelError("source names " + path + " damaged (" + damage + "); " + kept.text);
            if (!kept.kept) {
                error = path + " is damaged and could not be kept";
                return false;
            }
            tree.clear();
        }
    }
    // The root is created only when the tree lacks one (a new file or a damaged one); otherwise it
    // is reused, so the other slots' elements survive the rewrite.
    pt::ptree& root = tree.get_child_optional(kRoot) ? tree.get_child(kRoot) : tree.put_child(kRoot, pt::ptree());
    auto child = root.get_child_optional(label);
    // An existing element keeps its other content; only its name attribute is overwritten.
    if (child)
        child->put(kNameAttribute, ansi);
    else
        root.add_child(label, pt::ptree()).put(kNameAttribute, ansi);
    // The whole tree is serialised and replaces the file in one call; on failure, error holds
    // replace_file's reason with the path put in front.
    if (!store::replace_file(path, xml::WriteTree(tree), error)) {
        error = path + " not written: " + error;
        return false;
    }
    return true;
}

} // namespace inputosd
