/*
 * Turns the menu files of the system folder into a ui::MenuSpec. BuildMenuFromXml reads a file
 * with a size cap, parses it with boost property_tree and appends items through AppendMenuItems,
 * which recurses into popups. Any failure appends nothing and is reported once. BuildMainMenu then
 * compares what was read with EarlierShippedMenus and, on an exact match, swaps in ShippedMenu's
 * menu of the same file name.
 */
#include "frame/xml_menu.h"

#include <boost/property_tree/ptree.hpp>

#include <sstream>

#include "context/context.h"
#include "core/xml_file.h"
#include "corlane/app_path.h"
#include "corlane/file_store.h"
#include "core/damaged_files.h"
#include "core/program_log.h"
#include "frame/shipped_data.h"

namespace {

// A menu file is a few kilobytes; anything far larger is not one.
constexpr size_t kMaxMenuFileBytes = 1 << 20;

// A missing file is no damage: only stderr names it.
void LogMenuProblem(const std::string& path, const std::string& why, bool damaged = true)
{
    const std::string text = "menu: " + path + ": " + why + "; the menu bar stays empty";
    CQelContext::GetLog()->error("%s", text.c_str());
    // The error log always gets the text. A damaged file also goes to ReportDamagedFile; otherwise
    // the text is only printed as a notice.
    if (damaged)
        ReportDamagedFile(path, text);
    else
        PrintNotice(text);
}

// Attributes sit under the xml::kAttrs child, so "Popup" is read at kAttrs + ".Popup".
int IntAttribute(const boost::property_tree::ptree& element, const char* name)
{
    // A value that is not a number takes the default, as a missing one.
    return element.get<int>(std::string(xml::kAttrs) + "." + name, 0);
}

// The items of a menu file's text; false, saying why, when it holds no menu.
bool ParseMenu(const std::string& text, ui::MenuSpec& menu, std::string& why)
{
    // ReadTree's parse errors arrive as exceptions and become `why`. Items are appended only once
    // the root is found, so a failure leaves `menu` as it was.
    boost::property_tree::ptree tree;
    try {
        xml::ReadTree(text, tree);
    } catch (const std::exception& e) {
        why = e.what();
        return false;
    }
    const auto root = tree.get_child_optional("Menu");
    if (!root) {
        why = "no <Menu> root";
        return false;
    }
    AppendMenuItems(menu, *root);
    return true;
}

// Whether `kept`, read from the system folder's `name`, holds a menu an
// earlier version shipped there, item for item.
bool EarlierShipped(const std::string& name, const ui::MenuSpec& kept)
{
    // An earlier list that does not parse, or has no root, means no match. Each "Shipped" entry
    // whose File attribute equals `name` is compared whole with operator==. An entry without a
    // Menu compares as an empty spec.
    boost::property_tree::ptree tree;
    try {
        xml::ReadTree(EarlierShippedMenus(), tree);
    } catch (const std::exception&) {
        return false;
    }
    const auto menus = tree.get_child_optional("MainMenuEarlier");
    if (!menus)
        return false;
    for (const auto& [tag, shipped] : *menus) {
        if (tag != "Shipped" || shipped.get<std::string>(std::string(xml::kAttrs) + ".File", "") != name)
            continue;
        ui::MenuSpec earlier;
        if (const auto root = shipped.get_child_optional("Menu"))
            AppendMenuItems(earlier, *root);
        if (earlier == kept)
            return true;
    }
    return false;
}

const char* MainMenuName(int languageMode)
{
    // Language mode 0 reads MainMenu.xml; every other mode shares MainMenu2.xml.
    return languageMode == 0 ? "MainMenu.xml" : "MainMenu2.xml";
}

} // namespace

std::string MainMenuPath(int languageMode)
{
    return qz::vok::path::GetSysPath() + "/" + MainMenuName(languageMode);
}

void BuildMainMenu(ui::MenuSpec& menu, int languageMode)
{
    const std::string path = MainMenuPath(languageMode);
    ui::MenuSpec kept;
    BuildMenuFromXml(kept, path);
    ui::MenuSpec shipped;
    std::string why;
    // An empty read skips the comparison, so an empty earlier entry never counts as a match. If
    // the shipped menu fails to parse, the kept items stay.
    if (!kept.items.empty() && EarlierShipped(MainMenuName(languageMode), kept) &&
        ParseMenu(ShippedMenu(MainMenuName(languageMode)), shipped, why)) {
        CQelContext::GetLog()->event("menu: %s is a menu an earlier version shipped; the menu shipped now is used",
                                     path.c_str());
        kept = std::move(shipped);
    }
    // Items are appended rather than assigned, so whatever `menu` held stays in front.
    menu.items.insert(menu.items.end(), kept.items.begin(), kept.items.end());
}

void BuildMenuFromXml(ui::MenuSpec& menu, const std::string& path)
{
    // A folder, a pipe or a device of that name is unreadable; none blocks.
    const qz::vok::file_store::read_result file = qz::vok::file_store::read_file(path, kMaxMenuFileBytes);
    if (file.status != qz::vok::file_store::read_status::ok) {
        const bool missing = file.status == qz::vok::file_store::read_status::missing;
        // Only a missing file is logged without being marked damaged; every other read failure
        // counts as damage.
        LogMenuProblem(path, missing ? "missing" : "unreadable: " + file.error, !missing);
        return;
    }

    ui::MenuSpec read;
    std::string why;
    if (!ParseMenu(file.bytes, read, why)) {
        LogMenuProblem(path, why);
        return;
    }
    menu.items.insert(menu.items.end(), read.items.begin(), read.items.end());
}

void AppendMenuItems(ui::MenuSpec& menu, const boost::property_tree::ptree& element)
{
    for (const auto& [name, child] : element) {
        if (name != "MenuItem")
            continue;
        const QString caption =
            QString::fromStdString(child.get<std::string>(std::string(xml::kAttrs) + ".Caption", ""));
        // Popup is checked before Separator, so an item with both is a popup. A plain item with no
        // CmdId, or a non-numeric one, gets command 0.
        if (IntAttribute(child, "Popup") == 1) {
            ui::MenuSpec popup = ui::MenuSpec::subMenu(caption, {});
            AppendMenuItems(popup, child);
            if (popup.items.empty()) {
                CQelContext::GetLog()->warn("menu: the popup \"%s\" has no items", caption.toStdString().c_str());
                popup.enabled = false;
            }
            menu.items.push_back(std::move(popup));
        } else if (IntAttribute(child, "Separator") == 1) {
            menu.items.push_back(ui::MenuSpec::separatorItem());
        } else {
            menu.items.push_back(ui::MenuSpec::item(IntAttribute(child, "CmdId"), caption));
        }
    }
}
