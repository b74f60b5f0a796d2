// The settings list's submenus (menu environment, batch, the manager's): a list of pages, its
// remembered selection, the digit keys and the mouse rows. Used by environment_menu.cpp,
// batch_menu.cpp and the manager submenu.
#pragma once

namespace qxm {

struct SubmenuDef {
  const char* title = "";
  int list = 0;               // the fixed sub-list DrawListItem draws
  int digits = 7;             // the digit keys 1..digits open an entry
  bool mouseBackUp = true;    // a click on the BackUp box toggles the backup option
  bool mouseComment = false;  // a click on the Comment box toggles comment keeping
  int* selected = nullptr;    // remembered for the whole run
  // The entries' pages, one for each entry the list can hold; an entry the list does not show
  // (a slot past ListCount) opens nothing.
  void (*const* pages)() = nullptr;
};

// Returns 0 (back) or 1 (a quit request).
int RunSubmenu(const SubmenuDef& menu);

}  // namespace qxm
