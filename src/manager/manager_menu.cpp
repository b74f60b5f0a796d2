// The manager submenu: seven entries for the companion manager's settings and lists. Opened from
// the main screen's settings list (entry 6) or as the start page (option A).
#include "manager/manager_screens.h"
#include "screen/keyboard.h"
#include "settings/page.h"
#include "ui/frames.h"
#include "ui/options.h"
#include "ui/widgets.h"

namespace qxm {

namespace {

constexpr int kManagerList = 2;
constexpr int kEntries = 7;
constexpr int kSlots = 8;
constexpr KeyCode kKeyQ = 0x1051, kKeyU = 0x1655, kKeyB = 0x2D42;

// The selected entry, kept for the whole run.
int selectedEntry = 0;

void DrawManagerMenu() {
  HideMousePointer();
  OpenSettingsPage(0, "ＱＸｍａｎａｇｅｒの設定");
  for (int i = 0; i < kSlots; ++i) DrawListItem(kManagerList, i, i == selectedEntry ? 4 : 3);
  ShowMousePointer();
  DrawPointerOnDirectStart();
}

void OpenEntry(int entry) {
  switch (entry) {
    case 0: RunSchedulerPage(); break;
    case 1: RunModemPage(); break;
    case 2: RunAddressFilesPage(); break;
    case 3: RunMemoryDialPage(); break;
    case 4: RunExternalProgramsPage(); break;
    case 5: RunPagerDialPage(); break;
    case 6: RunPagerMessagesPage(); break;
    default: break;
  }
}

void Select(int entry) {
  if (entry == selectedEntry) return;
  DrawListItem(kManagerList, selectedEntry, 3);
  selectedEntry = entry;
  DrawListItem(kManagerList, selectedEntry, 4);
}

bool IsMouseKey(int m) {
  return m == keys::kEsc || m == kKeyQ || m == kKeyU || m == kKeyB || m == keys::kLeft || m == keys::kRight;
}

}  // namespace

int RunManagerMenu() {
  for (;;) {
    DrawManagerMenu();
    for (;;) {
      KeyCode key = PollKey();
      const int m = PollMouse(1);
      int open = -1;
      if (m >= 8 && m <= 20 && m % 2 == 0) open = (m - 8) / 2;
      if (IsMouseKey(m)) key = static_cast<KeyCode>(m);
      const int digit = DigitKeyValue(key);
      if (digit >= 1 && digit <= kEntries) open = digit - 1;
      if (key == keys::kReturn) open = selectedEntry;
      if (open >= 0) {
        selectedEntry = open;
        OpenEntry(open);
        break;
      }
      if (key == keys::kUp) {
        Select(selectedEntry == 0 ? kEntries - 1 : selectedEntry - 1);
      } else if (key == keys::kDown) {
        Select(selectedEntry == kEntries - 1 ? 0 : selectedEntry + 1);
      } else if (IsLetterKey(key, 'Q')) {
        return 1;
      } else if (key == keys::kEsc || key == keys::kLeft || key == keys::kRight) {
        return 0;
      } else {
        HandleOptionKey(key);
      }
    }
  }
}

}  // namespace qxm
