// The settings list's two submenus (menu environment, batch): a list of pages, its remembered
// selection, the digit keys and the mouse rows. Used by environment_menu.cpp and batch_menu.cpp.
#pragma once

namespace qxm {

struct SubmenuDef {
  const char* title = "";
  int list = 0;              // the fixed sub-list DrawListItem draws
  int digits = 7;            // the digit keys 1..digits open an entry
  bool mouseBackUp = true;   // a click on the BackUp box toggles the backup option
  int* selected = nullptr;   // remembered for the whole run
  void (*open)(int entry) = nullptr;  // runs the entry's page (an entry that does not exist too)
};

// Returns 0 (back) or 1 (a quit request).
int RunSubmenu(const SubmenuDef& menu);

}  // namespace qxm
