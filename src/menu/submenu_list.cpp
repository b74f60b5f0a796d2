// A title's submenu list, its commands and cross-title moves; opened by the main screen.
#include "menu/submenu_list.h"

#include "menu/menu_model.h"
#include "menu/record_dialogs.h"
#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/options.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {

int submenuCursor = 0;

namespace {

enum Mode { kEdit = 0, kDel = 1, kTitle = 2, kNew = 4, kMove = 5, kCopy = 6 };

constexpr const char* kSubmenuLimitMessage = N_("サブメニューは８個以上設定できません！");
constexpr const char* kDeleteRefusedMessage = N_("サブメニューの削除はできません！");

// The digit 1-8 a key stands for, 0 for any other key.
int DigitOf(KeyCode key) {
  const int digit = DigitKeyValue(key);
  return digit >= 1 && digit <= 8 ? digit : 0;
}

// The mouse results that stand for a key in this list; a click on the Comment box (U) does not.
bool IsMouseKey(int m) {
  return m == keys::kEsc || m == 0x1051 || m == 0x2D42 || m == keys::kLeft || m == keys::kRight;
}

void DrawSubmenuItem(int index, int style) {
  const int y1 = 108 + 32 * index;
  const int row = y1 / 16 + 2;
  HideMousePointer();
  if (index <= RecordBody.lastSubmenu) {
    DrawItemBox(235, y1, 575, y1 + 24, style);
    DrawItemNumber(index, row);
    if (!Ui.PlainMode) {
      PutText(37, row, RecordBody.submenuNames[index], 7, 0);
    } else {
      FillAttr(33, row, 72, row, 7, style == 4 ? 4 : 0);
      WriteText(37, row, RecordBody.submenuNames[index]);
    }
  } else {
    DrawItemBox(235, y1, 575, y1 + 24, 5);
  }
  ShowMousePointer();
}

void ConfirmDeleteSubmenu(int n, int k) {
  HideMousePointer();
  LoadSubmenuBody(n, k);
  OpenDialog(26, 7, 78, 13);
  PutText(32, 9, RecordBody.submenuName, 7, 2);
  PutText(32, 11, _("削除してもいいですか？(y/n)"), 7, 2);
  ShowMousePointer();
  if (AskYesNo()) DeleteSubmenuBlock();
  Ui.mode = kEdit;
}

// Puts the pending submenu (held in RecordBody) before submenu k of title n, or at the end of
// the title; false when the store is full, and then it stays pending.
bool DropPending(int n, int k) {
  bool refused = false;
  StoreRecord(n, k, 1, &refused);
  if (refused) return false;
  Ui.mode = kEdit;
  return true;
}

// Select: what RETURN, a digit or a click on an item does, by mode.
void Select(int n, int submenuCount) {
  if (submenuCursor > RecordBody.lastSubmenu) return;
  switch (Ui.mode) {
    case kEdit:
      EditRecord(n, submenuCursor, 0);
      break;
    case kNew:
      NewEntry(n, submenuCursor, 1);
      break;
    case kMove:
    case kCopy:
      // A title holds at most eight submenus: a drop into a full title is refused and the
      // submenu stays pending.
      if (submenuCount < kMaxSubmenus)
        DropPending(n, submenuCursor);
      else
        ShowMessage(kSubmenuLimitMessage);
      break;
    default:
      break;
  }
}

}  // namespace

void RunSubmenuList(int n) {
  submenuCursor = 0;
  for (;;) {
    // Redraw point.
    HideMousePointer();
    LoadTitleName(n);
    const int submenuCount = LoadSubmenuNames(n) + 1;
    RecordBody.lastSubmenu = submenuCount - 1;
    if (Ui.mode == kNew || ((Ui.mode == kMove || Ui.mode == kCopy) && submenuCount < kMaxSubmenus))
      ++RecordBody.lastSubmenu;  // the empty target slot after the last submenu
    if (Ui.mode == kEdit && submenuCursor > RecordBody.lastSubmenu)
      submenuCursor = RecordBody.lastSubmenu < 0 ? 0 : RecordBody.lastSubmenu;
    OpenSettingsPage(0, RecordBody.titleName);
    for (int i = 0; i < kMaxSubmenus; ++i) DrawSubmenuItem(i, i == submenuCursor ? 4 : 3);
    ShowMousePointer();

    // Read keys until one acts; every action but leaving redraws the list.
    for (;;) {
      KeyCode key = PollKey();
      const int m = PollMouse(1);
      if (m >= 8 && m <= 22 && m % 2 == 0) {
        submenuCursor = (m - 8) / 2;
        key = keys::kReturn;
      }
      if (IsMouseKey(m)) key = static_cast<KeyCode>(m);
      if (key == 0) continue;

      if (key == keys::kEsc) {
        if (Ui.mode == kMove && PendingSource.sourceSubmenu >= 0) {
          bool refused = false;
          StoreRecord(PendingSource.sourceTitle, PendingSource.sourceSubmenu, 1, &refused);
          // The cut submenu lives only in RecordBody: when it cannot go back, it stays pending.
          if (refused) return;
        }
        LoadSubmenuNames(n);
        Ui.mode = kEdit;
        DrawModeBox();
        return;
      }
      if (key == keys::kLeft || key == keys::kRight) {
        if (Ui.mode == kNew) continue;
        return;  // a pending MOVE or COPY stays pending
      }
      if (const int digit = DigitOf(key)) {
        submenuCursor = digit - 1;
        Select(n, submenuCount);
        break;
      }
      if (key == keys::kReturn) {
        Select(n, submenuCount);
        break;
      }
      if (key == keys::kUp || key == keys::kDown) {
        const int last = RecordBody.lastSubmenu < 0 ? 0 : RecordBody.lastSubmenu;
        if (key == keys::kUp)
          submenuCursor = submenuCursor <= 0 ? last : submenuCursor - 1;
        else
          submenuCursor = submenuCursor >= last ? 0 : submenuCursor + 1;
        break;
      }
      if (IsLetterKey(key, 'U')) {
        ToggleOption(1);
        break;
      }
      if (IsLetterKey(key, 'B')) {
        ToggleOption(0);
        break;
      }
      if (key == keys::kHelp) {
        ShowHelpPage(19);
        break;
      }
      if (Ui.mode != kEdit) continue;  // the commands below need EDIT mode
      if (IsLetterKey(key, 'T')) {
        Ui.mode = kTitle;
        DrawModeBox();
        RenameEntry(n, submenuCursor, 1);
        break;
      }
      if (IsLetterKey(key, 'D') || key == keys::kDel) {
        Ui.mode = kDel;
        DrawModeBox();
        if (RecordBody.lastSubmenu > 0)
          ConfirmDeleteSubmenu(n, submenuCursor);
        else
          ShowMessage(kDeleteRefusedMessage);
        Ui.mode = kEdit;
        break;
      }
      if (IsLetterKey(key, 'N') || key == keys::kIns) {
        if (RecordBody.lastSubmenu >= 7) {
          ShowMessage(kSubmenuLimitMessage);
        } else {
          Ui.mode = kNew;
          DrawModeBox();
        }
        break;
      }
      if (IsLetterKey(key, 'M') || IsLetterKey(key, 'C')) {
        // A list left empty (its last submenu moved to another title) has nothing to take: a
        // pending move or copy of no submenu would put a record made of nothing into the text.
        if (submenuCursor >= submenuCount) continue;
        const bool move = IsLetterKey(key, 'M');
        Ui.mode = move ? kMove : kCopy;
        DrawModeBox();
        PendingSource.sourceTitle = n;
        PendingSource.sourceSubmenu = submenuCursor;
        LoadSubmenuBody(n, submenuCursor);
        if (move) DeleteSubmenuBlock();
        break;
      }
    }
  }
}

}  // namespace qxm
