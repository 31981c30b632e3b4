#pragma once
// The data the program ships in its system folder: the two menu files, the
// translation table and the pictures under "res" that the caption, the
// control bar and its tabs use. Installing never replaces a file that is
// already there, so an operator's own menu, table or pictures stay.
#include <string>
#include <vector>

// The file names, relative to the system folder.
std::vector<std::string> ShippedFiles();

// Writes every shipped file missing under `sysDir`; false, with `error`
// saying which file, when one cannot be written. The button pictures are
// the icon theme's, rendered here; one whose icon cannot be rendered is
// written as a plain tile and named in `plain`.
bool InstallShippedData(const std::string& sysDir, std::string* error = nullptr,
                        std::vector<std::string>* plain = nullptr);

// The translation table the program ships, as its file holds it.
std::string ShippedTranslationTable();

// The menu file the program ships as `name` ("MainMenu.xml" or
// "MainMenu2.xml"), as the file holds it; empty for any other name.
std::string ShippedMenu(const std::string& name);
// The menus that earlier versions shipped and that differ from those
// shipped now (frame/data/MainMenuEarlier.xml), as its file holds them.
std::string EarlierShippedMenus();

namespace qel {
class CLanguageTr;
}
// Brings the shipped table into `table`, loaded from the system folder,
// where an installation kept an earlier version's: see
// CLanguageTr::MergeShipped.
void MergeShippedTranslation(qel::CLanguageTr& table);
