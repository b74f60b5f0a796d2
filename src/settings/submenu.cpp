// The settings submenus (see submenu.h).
#include "settings/submenu.h"

#include "machine/keyboard.h"
#include "settings/page.h"
#include "ui/frames.h"
#include "ui/widgets.h"

namespace qxm {
namespace {

constexpr int kSlots = 8;
constexpr int kCursorStyle = 4, kPlainStyle = 3;
constexpr KeyCode kKeyQ = 0x1051, kKeyU = 0x1655, kKeyB = 0x2D42;

void DrawSubmenu(const SubmenuDef& menu) {
  HideMousePointer();
  OpenSettingsPage(0, menu.title);
  for (int slot = 0; slot < kSlots; ++slot)
    DrawListItem(menu.list, slot, slot == *menu.selected ? kCursorStyle : kPlainStyle);
  ShowMousePointer();
  DrawPointerOnDirectStart();
}

// The old row is redrawn first because *menu.selected is the only record of which row carries the
// cursor style.
void Select(const SubmenuDef& menu, int entry) {
  DrawListItem(menu.list, *menu.selected, kPlainStyle);
  *menu.selected = entry;
  DrawListItem(menu.list, entry, kCursorStyle);
}

// The key a PollMouse(1) result stands for; a click on an entry's row opens it (entry).
KeyCode MouseKey(const SubmenuDef& menu, int result, int& entry) {
  // An entry of -1 means no row was clicked; a row click returns key 0 and reports itself through
  // entry alone.
  entry = -1;
  if (result == keys::kEsc || result == keys::kLeft || result == keys::kRight || result == kKeyQ)
    return static_cast<KeyCode>(result);
  // A box the menu has switched off gives 0, so its click never toggles the option.
  if (result == kKeyB) return menu.mouseBackUp ? kKeyB : 0;
  if (result == kKeyU) return menu.mouseComment ? kKeyU : 0;
  // Rows arrive as even results from 8 up: with digits at 7, 8 gives entry 0 and 20 gives entry 6.
  if (result >= 8 && result <= 6 + 2 * menu.digits && result % 2 == 0) entry = (result - 8) / 2;
  return 0;
}

}  // namespace

int RunSubmenu(const SubmenuDef& menu) {
  const int count = ListCount(menu.list);
  DrawSubmenu(menu);
  for (;;) {
    KeyCode key = PollKey();
    int entry = -1;
    // The mouse is polled only when no key is waiting.
    if (key == 0) key = MouseKey(menu, PollMouse(1), entry);
    const int digit = DigitKeyValue(key);
    if (digit >= 1 && digit <= menu.digits) entry = digit - 1;
    if (key == keys::kReturn) entry = *menu.selected;
    if (entry >= 0) {
      if (entry != *menu.selected) Select(menu, entry);
      // A digit or click past the list's count still moves the selection, but no page is called.
      if (entry < count) menu.pages[entry]();
      DrawSubmenu(menu);
      continue;
    }
    // The count test keeps an empty list from selecting -1; with five entries, Up from 0 wraps to
    // 4.
    if (key == keys::kUp && count > 0) {
      Select(menu, *menu.selected > 0 ? *menu.selected - 1 : count - 1);
    } else if (key == keys::kDown && count > 0) {
      Select(menu, *menu.selected + 1 < count ? *menu.selected + 1 : 0);
    } else if (key == keys::kEsc || key == keys::kLeft || key == keys::kRight) {
      return 0;
    } else if (IsLetterKey(key, 'Q')) {
      return 1;
    } else {
      (void)HandleOptionKey(key);
    }
  }
}

}  // namespace qxm
