// The editor's analog palette: fixed roles, and the launcher's menu colours previewed in the
// entries the editor draws its frames and boxes with. Called by the shell at start-up and by the
// screen-colours page.
#include <string>

#include "machine/graphics.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/ui_state.h"

namespace qxm {
namespace {

// The nine menu colours in MenuColours order, the palette entry each one drives and its grey.
struct MenuColourRole {
  const char* name;
  int entry;
  int grey;
};
constexpr MenuColourRole kMenuColourRoles[9] = {
    {"MAIN_BACK", 9, 6},   {"SUB_BACK", 11, 6},   {"BAR_BACK", 15, 5},
    {"ICON_BACK", 13, 8},  {"LINE_BLACK", 1, 2},  {"LINE_WHITE", 2, 10},
    {"WLINE_BLACK", 3, 4}, {"WLINE_WHITE", 4, 9}, {"MENU_BACK", 0, -1},  // -1: QX.DEF background
};
constexpr int kMenuBackIndex = 8;

// Entries whose colour never changes: lamps, logo face and shadow, the two free entries.
struct FixedEntry {
  int entry, red, green, blue;
};
constexpr FixedEntry kFixedEntries[7] = {
    {6, 15, 8, 8}, {7, 0, 15, 0}, {10, 0, 6, 0}, {5, 0, 15, 15},
    {8, 0, 0, 0},  {12, 15, 15, 0}, {14, 0, 12, 12},
};

int DefaultLevel(int role, int component) {
  if (role == kMenuBackIndex) return Ui.backgroundLevels[component];
  return kMenuColourRoles[role].grey;
}

void SetBackgroundEntry() {
  SetPalette(0, Ui.backgroundLevels[0], Ui.backgroundLevels[1], Ui.backgroundLevels[2]);
}

}  // namespace

void LoadMenuColours() {
  char value[kLineCapacity] = {};
  const int useMenuColours =
      FindValue(DataBuffer, 0, "BACK_COLOR:", value, sizeof value) != 0 && value[0] == '+';
  static const char* const kSuffixes[3] = {"_COLOR_R", "_COLOR_G", "_COLOR_B"};
  for (int role = 0; role < 9; ++role) {
    for (int component = 0; component < 3; ++component) {
      const int fallback = DefaultLevel(role, component);
      if (useMenuColours) {
        std::string key = std::string(kMenuColourRoles[role].name) + kSuffixes[component];
        Ui.MenuColours[role][component] = GetNumber(key.c_str(), fallback);
      } else {
        Ui.MenuColours[role][component] = fallback;
      }
    }
  }
  ApplyEditorPalette();
  ApplyMenuPalette(useMenuColours);
}

void ApplyEditorPalette() {
  SetBackgroundEntry();
  for (const FixedEntry& fixed : kFixedEntries) {
    SetPalette(fixed.entry, fixed.red, fixed.green, fixed.blue);
  }
}

void ApplyMenuPalette(int useMenuColours) {
  for (int role = 0; role < 9; ++role) {
    const MenuColourRole& r = kMenuColourRoles[role];
    if (useMenuColours) {
      SetPalette(r.entry, Ui.MenuColours[role][0], Ui.MenuColours[role][1], Ui.MenuColours[role][2]);
    } else if (role == kMenuBackIndex) {
      SetBackgroundEntry();
    } else {
      SetPalette(r.entry, r.grey, r.grey, r.grey);
    }
  }
}

}  // namespace qxm
