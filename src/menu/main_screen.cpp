// The main screen: settings list, title pages and whole-title commands; the shell's loop calls it.
#include "menu/main_screen.h"

#include <cstring>

#include "menu/function_keys.h"
#include "menu/menu_model.h"
#include "menu/record_dialogs.h"
#include "menu/submenu_list.h"
#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/options.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {

MainScreenState MainScreen;
int (*RunSettingsScreenHook)(int item) = nullptr;

namespace {

enum Mode { kEdit = 0, kDel = 1, kTitle = 2, kSub = 3, kNew = 4, kMove = 5, kCopy = 6 };
enum Command { kNoCommand, kFunctionKey, kDelete, kRename, kConvert, kNewTitle, kMoveTitle, kCopyTitle };

constexpr const char* kTitleLimitMessage = N_("タイトルは１６個以上設定できません！");
constexpr const char* kDeleteRefusedMessage = N_("タイトルの削除はできません！");
constexpr const char* kPageTitles[3] = {N_("環境設定　Ｍａｉｎ　Ｍｅｎｕ"), AS_IS("Ｍａｉｎ　Ｔｉｔｌｅ　−Ａ−"),
                                        AS_IS("Ｍａｉｎ　Ｔｉｔｌｅ　−Ｂ−")};

// Settings slots 0-6: the ones that open a further list (environment, batch, manager) do not run
// directly.
constexpr int kSettingsRunDirectly[7] = {1, 1, 1, 0, 0, 1, 0};

// The digit 1-8 a key stands for, 0 for any other key.
int DigitOf(KeyCode key) {
  const int digit = DigitKeyValue(key);
  return digit >= 1 && digit <= 8 ? digit : 0;
}

// The mouse results that stand for a key on this screen.
bool IsMouseKey(int m) {
  return m == keys::kEsc || m == 0x1051 || m == 0x1655 || m == 0x2D42 || m == keys::kLeft ||
         m == keys::kRight;
}

int TitleNumber(int page, int item) { return (page - 1) * 8 + item + 1; }

// A title stands under the cursor: the page lists it (an empty page, or the empty target slot
// of a pending command, holds none).
bool TitleUnderCursor() {
  const MainScreenState& s = MainScreen;
  return s.page > 0 && s.item >= 0 && s.item <= MenuIndex.lastIndex[s.page];
}

// NEW and COPY offer one empty target slot after the last title.
void OfferEmptySlot() {
  if (MenuIndex.lastIndex[1] < 7)
    ++MenuIndex.lastIndex[1];
  else
    ++MenuIndex.lastIndex[2];
}

void NextPage() {
  MainScreenState& s = MainScreen;
  if (s.page == 0)
    s.page = 1;
  else if (s.page == 1 && MenuIndex.lastIndex[2] >= 0)
    s.page = 2;
  else
    return;
  ClearRightPanel(9, 1);
  s.item = 0;
  DrawPage(s.page, s.item);
}

void PreviousPage() {
  MainScreenState& s = MainScreen;
  if (s.page == 2)
    s.page = 1;
  else if (s.page == 1 && Ui.mode == kEdit)  // a pending NEW, MOVE or COPY cannot reach page 0
    s.page = 0;
  else
    return;
  ClearRightPanel(9, 1);
  s.item = 0;
  DrawPage(s.page, s.item);
}

// UP and DOWN wrap between 0 and the page's last item.
void MoveCursor(int step) {
  MainScreenState& s = MainScreen;
  const int last = MenuIndex.lastIndex[s.page];
  if (last < 0) return;  // an empty page has no item to move to
  DrawMainItem(s.page, s.item, 0);
  if (step < 0)
    s.item = s.item <= 0 ? last : s.item - 1;
  else
    s.item = s.item >= last ? 0 : s.item + 1;
  DrawMainItem(s.page, s.item, 1);
}

// MOVE takes the source title out of the list (the slots after it move up, the counts stay, so
// the last slot becomes the empty end position); COPY offers an empty slot like NEW.
void BeginMoveCopy() {
  if (Ui.mode == kMove) {
    for (int slot = PendingSource.sourceTitle + 7; slot < 23; ++slot) {
      std::memcpy(MenuIndex.labels[slot], MenuIndex.labels[slot + 1], sizeof MenuIndex.labels[slot]);
      MenuIndex.runsDirectly[slot] = MenuIndex.runsDirectly[slot + 1];
    }
    MenuIndex.labels[23][0] = '\0';
  } else {
    OfferEmptySlot();
  }
}

void ConfirmDeleteTitle(int n) {
  HideMousePointer();
  LoadTitleName(n);
  OpenDialog(26, 7, 78, 12);
  PutText(32, 9, RecordBody.titleName, 7, 2);
  PutText(32, 11, _("削除してもいいですか？(y/n)"), 7, 2);
  ShowMousePointer();
  if (AskYesNo()) {
    DeleteTitle(n);
    RecountMenu();
  }
  Ui.mode = kEdit;
}

void ConfirmConvertTitle(int n) {
  HideMousePointer();
  OpenDialog(26, 7, 78, 12);
  LoadTitleName(n);
  PutText(29, 9, RecordBody.titleName, 7, 2);
  PutText(29, 11, _("サブメニューのあるタイトルに変更しますか？(y/n)"), 7, 2);
  ShowMousePointer();
  if (AskYesNo()) {
    if (ConvertToSubmenuTitle(n)) RecountMenu();
  }
  Ui.mode = kEdit;
}

// RETURN on a title of page A or B, by mode.
void ChooseTitle(int n) {
  MainScreenState& s = MainScreen;
  switch (Ui.mode) {
    case kEdit:
      OpenTitle(n);
      break;
    case kNew:
      NewEntry(n, -1, 0);
      break;
    case kMove:
    case kCopy:
      if (PendingSource.sourceSubmenu < 0) {
        // A refused move or copy (the store is full) leaves the text as it was; the command ends
        // either way, since nothing can be freed while it is pending.
        (void)MoveCopyTitle(n, Ui.mode == kMove);
        Ui.mode = kEdit;
        RecountMenu();
      } else if (!MenuIndex.runsDirectly[s.page * 8 + s.item]) {
        RunSubmenuList(n);  // the pending submenu is dropped in that title's list
      }
      break;
    default:
      break;
  }
}

int RunCommand(Command command) {
  MainScreenState& s = MainScreen;
  const int n = TitleNumber(s.page, s.item);
  switch (command) {
    case kFunctionKey:
      EditFunctionKey(s.fkeyNumber);
      ClearWorkArea();
      break;
    case kDelete:
      if (MenuIndex.lastIndex[1] > 0 && TitleUnderCursor()) {
        Ui.mode = kDel;
        DrawModeBox();
        ConfirmDeleteTitle(n);
      } else {
        ShowMessage(kDeleteRefusedMessage);
      }
      break;
    case kRename:
      Ui.mode = kTitle;
      DrawModeBox();
      RenameEntry(n, -1, 0);
      break;
    case kConvert:
      if (MenuIndex.runsDirectly[s.page * 8 + s.item]) {
        Ui.mode = kSub;
        DrawModeBox();
        ConfirmConvertTitle(n);
      }
      break;
    case kNewTitle:
      if (MenuIndex.lastIndex[2] < 7) {
        Ui.mode = kNew;
        DrawModeBox();
        OfferEmptySlot();
      } else {
        ShowMessage(kTitleLimitMessage);
      }
      break;
    case kMoveTitle:
    case kCopyTitle:
      if (command == kCopyTitle && MenuIndex.lastIndex[2] == 7) {
        ShowMessage(kTitleLimitMessage);
        break;
      }
      Ui.mode = command == kMoveTitle ? kMove : kCopy;
      DrawModeBox();
      PendingSource.sourceTitle = n;
      PendingSource.sourceSubmenu = -1;
      BeginMoveCopy();
      break;
    case kNoCommand:
      break;
  }
  return 2;
}

// The title commands need EDIT mode and a title under the cursor.
Command TitleCommand(Command command) {
  return Ui.mode == kEdit && TitleUnderCursor() ? command : kNoCommand;
}

// NEW needs EDIT mode and a title page; it may start on an empty page (a menu without titles).
Command NewCommand() { return Ui.mode == kEdit && MainScreen.page > 0 ? kNewTitle : kNoCommand; }

// DEL on a title page in EDIT mode: on an empty page too, where it says that nothing can be
// deleted rather than doing nothing without a word.
Command DeleteCommand() { return Ui.mode == kEdit && MainScreen.page > 0 ? kDelete : kNoCommand; }

}  // namespace

void DrawPage(int page, int item) {
  HideMousePointer();
  DrawRaisedFrame(235, 60, 575, 84);
  if (Ui.graphicTitle) {
    if (page == 0) {
      DrawBoldKanjiText(Shown(kPageTitles[0]), 280, 66, 8);
      DrawBoldKanjiText(Shown(kPageTitles[0]), 276, 64, 5);
    } else if (page == 1) {
      DrawLogoGlyphs(43, 66, 3, 8);
    } else {
      DrawLogoGlyphs(43, 66, 2, 8);
      DrawLogoGlyphs(51, 66, 1, 14);
    }
  } else {
    PutText(35, 5, Shown(kPageTitles[page]), 7, 0);
  }
  ShowMousePointer();
  for (int i = 0; i < 8; ++i) DrawMainItem(page, i, i == item);
}

void DrawMainItem(int page, int item, int selected) {
  if (item < 0 || item > 7) return;
  const int y1 = 108 + 32 * item;
  const int row = 2 * item + 8;
  const int slot = page * 8 + item;
  const int colour = MenuIndex.runsDirectly[slot] ? Ui.LiveColours[12] : 7;
  HideMousePointer();
  if (item <= MenuIndex.lastIndex[page]) {
    DrawItemBox(235, y1, 575, y1 + 24, selected ? 1 : 0);
    DrawItemNumber(item, row);
  } else {
    DrawItemBox(235, y1, 575, y1 + 24, 2);
  }
  if (!Ui.PlainMode) {
    PutText(37, row, MenuIndex.labels[slot], colour, 0);
  } else {
    FillAttr(33, row, 72, row, colour, selected ? 4 : 0);
    WriteText(37, row, MenuIndex.labels[slot]);
  }
  ShowMousePointer();
}

void OpenTitle(int n) {
  if (MenuIndex.runsDirectly[n + 7]) {
    EditRecord(n, -1, 0);
    RecountMenu();
  } else {
    RunSubmenuList(n);
  }
}

int RunMainScreen() {
  MainScreenState& s = MainScreen;
  for (int i = 0; i < 7; ++i) MenuIndex.runsDirectly[i] = kSettingsRunDirectly[i];

  HideMousePointer();
  ClearRightPanel(9, 0);
  DrawRightPanel();
  Ui.lastBarSet = 1;
  DrawCommandBar(0);

  // An empty page keeps its cursor on the first slot, where nothing opens.
  if (Ui.mode == kEdit && s.item > MenuIndex.lastIndex[s.page])
    s.item = MenuIndex.lastIndex[s.page] < 0 ? 0 : MenuIndex.lastIndex[s.page];

  DrawPage(s.page, s.item);
  DrawStatusBoxes();
  ShowMousePointer();
  if (Ui.pointerStarted == 0) {
    Ui.pointerStarted = 2;
    RefreshMousePointer();
  }

  KeyCode key = 0;
  Command command = kNoCommand;
  for (;;) {
    // Closing the window here is leaving the main screen with ESC; inside a command it is not.
    SetWindowCloseKey(keys::kEsc);
    key = PollKey();
    SetWindowCloseKey(0);
    const int m = PollMouse(1);
    const int shift = ShiftState();
    DrawCommandBar(m == -1 || (shift & kShiftFlag) ? 1 : 0);

    if (m >= 8 && m <= 22 && m % 2 == 0) {
      s.item = (m - 8) / 2;
      key = keys::kReturn;
    }
    if (IsMouseKey(m)) key = static_cast<KeyCode>(m);
    if (m > 30 && m <= 50 && Ui.mode == kEdit) {
      DrawCommandBar(m > 40 ? 1 : 0);
      s.fkeyNumber = m - 30;
      command = kFunctionKey;
      break;
    }

    if (key == 0) continue;
    if (const int digit = DigitOf(key)) {
      s.item = digit - 1;
      key = keys::kReturn;
      break;
    }
    if (DigitKeyValue(key) == 9 || key == keys::kRight) {
      NextPage();
    } else if (DigitKeyValue(key) == 0 || key == keys::kLeft) {
      PreviousPage();
    } else if (key == keys::kUp) {
      MoveCursor(-1);
    } else if (key == keys::kDown) {
      MoveCursor(1);
    } else if (key == keys::kReturn || key == keys::kEsc) {
      break;
    } else if (IsLetterKey(key, 'Q')) {
      return 1;
    } else if (key == keys::kHelp) {
      ShowHelpPage(0);
      return 2;
    } else if (IsLetterKey(key, 'U')) {
      ToggleOption(1);
    } else if (IsLetterKey(key, 'B')) {
      ToggleOption(0);
    } else if (IsLetterKey(key, 'D') || key == keys::kDel) {
      if ((command = DeleteCommand()) != kNoCommand) break;
    } else if (IsLetterKey(key, 'T')) {
      if ((command = TitleCommand(kRename)) != kNoCommand) break;
    } else if (IsLetterKey(key, 'S')) {
      if ((command = TitleCommand(kConvert)) != kNoCommand) break;
    } else if (IsLetterKey(key, 'N') || key == keys::kIns) {
      if ((command = NewCommand()) != kNoCommand) break;
    } else if (IsLetterKey(key, 'M')) {
      if ((command = TitleCommand(kMoveTitle)) != kNoCommand) break;
    } else if (IsLetterKey(key, 'C')) {
      if ((command = TitleCommand(kCopyTitle)) != kNoCommand) break;
    } else if (key >= keys::kF1 && key <= 0x6B00 && (key & 0xFF) == 0) {
      if (Ui.mode == kEdit) {
        s.fkeyNumber = (key >> 8) - 0x61 + (m == -1 ? 10 : 0);
        command = kFunctionKey;
        break;
      }
    } else if (key >= keys::kShiftF1 && key <= 0x8B00 && (key & 0xFF) == 0) {
      if (Ui.mode == kEdit) {
        s.fkeyNumber = (key >> 8) - 0x81 + 10;
        command = kFunctionKey;
        break;
      }
    }
  }

  if (command != kNoCommand) return RunCommand(command);

  if (key == keys::kEsc) {
    if (Ui.mode == kEdit) return 0;
    if (Ui.mode == kMove && PendingSource.sourceSubmenu >= 0) {
      bool refused = false;
      StoreRecord(PendingSource.sourceTitle, PendingSource.sourceSubmenu, 1, &refused);
      // The cut submenu lives only in RecordBody: when it cannot go back, it stays pending.
      if (refused) return 2;
    }
    Ui.mode = kEdit;
    RecountMenu();
    return 2;
  }

  // RETURN (also a digit or a click on an item).
  if (s.item > MenuIndex.lastIndex[s.page] || s.item < 0) {
    s.item = MenuIndex.lastIndex[s.page] < 0 ? 0 : MenuIndex.lastIndex[s.page];
    return 2;
  }
  ClearCommandBar();
  if (s.page == 0) {
    const int result = RunSettingsScreenHook ? RunSettingsScreenHook(s.item) : 0;
    return result == 0 ? 2 : result;
  }
  ChooseTitle(TitleNumber(s.page, s.item));
  return 2;
}

}  // namespace qxm
