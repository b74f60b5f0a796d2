// The interactive pieces of the settings pages, lists and dialogs: label, value and input boxes,
// the highlight bar, the Yes/No buttons, the fixed sub-lists, the yes/no question and the message box.
#include <cstdio>
#include <cstring>

#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "machine/screen_area.h"
#include "machine/text_screen.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

// kGreen and kReverse share the value 4 but are not interchangeable: one is a colour argument, the
// other an attribute flag.
constexpr int kWhite = 7, kGreen = 4, kReverse = 4;

// The entry order is the index that ListLabel takes. The lengths are repeated as literals in
// ListCount and in ListLabel's bounds, so a new entry must be counted there too.
const char* const kEnvironmentList[] = {
    N_("動作環境の設定１"), N_("動作環境の設定２"), N_("エディタの設定"), N_("表示の設定"),
    N_("セーバーの設定"),   N_("時報の設定"),       N_("タイトルの設定"),
};
const char* const kBatchList[] = {
    N_("テンポラリバッチの設定"),
    N_("常時実行コマンドなどの設定"),
    N_("ＦＥＰの登録"),
};
const char* const kManagerList[] = {
    N_("スケジューラの設定"),     N_("モデムの設定"),           N_("住所録ファイルの登録"),   N_("メモリーダイヤルの登録"),
    N_("外部プログラムの登録"),   N_("ポケベルのダイヤル登録"), N_("ポケベルのメッセージ登録"),
};

// HighlightRow and DrawYesNo hide the pointer unconditionally, so while reShowPointer is not 1 it
// stays hidden until something else shows it.
void ShowPointerIfWanted() {
  if (Ui.reShowPointer == 1) ShowMousePointer();
}

}  // namespace

void DrawLabelBox(int col, int row, const char* text) {
  DrawRaisedFrame(col * 8 - 14, RowTopY(row), col * 8 + 276, RowBottomY(row));
  PutText(col, row, Shown(text), kWhite, 0);
}

void DrawValueBox(int col, int row, const char* text, int colour) {
  DrawSunkenFrame(col * 8 - 15, RowTopY(row), col * 8 + 94, RowBottomY(row));
  PutText(col, row, text, colour, 0);
}

// The row is the one above the box's blank line: the frame's 32 pixels and the text's row + 2 are
// the same two-row shift and must change together.
void DrawInputBox(int col, int row, const char* text, int width) {
  DrawSunkenFrame(col * 8 - 14, RowTopY(row) + 32, (col + width) * 8, RowBottomY(row) + 32);
  PutTextClipped(col, row + 2, text, kGreen, 0, width);
}

void HighlightRow(int col, int row, int state) {
  if (Ui.PlainMode) {
    FillAttr(col, row, col + 34, row, kWhite, state == 1 ? kReverse : 0);
    return;
  }
  HideMousePointer();
  // Entries 15 and 11 are the BAR_BACK and SUB_BACK colours of the palette, so states 1 and 0
  // follow the menu colours; another state fills with the background, entry 0.
  const int entry = state == 1 ? 15 : state == 0 ? 11 : 0;
  FillBox(col * 8 - 12, (row - 1) * 16 - 2, col * 8 + 274, row * 16, entry);
  ShowPointerIfWanted();
}

void DrawYesNo(int col, int row, int yes) {
  HideMousePointer();
  const int x = col * 8 - 15;
  const int top = RowTopY(row), bottom = RowBottomY(row);
  // Plain mode marks the choice in reverse as well as in green; otherwise the sunken frame carries
  // it.
  const int chosenColour = kGreen, chosenFlags = Ui.PlainMode ? kReverse : 0;
  if (yes) {
    DrawSunkenFrame(x, top, x + 49, bottom);
    DrawRaisedFrame(x + 54, top, x + 103, bottom);
    PutText(col, row, "Yes", chosenColour, chosenFlags);
    PutText(col + 7, row, "No ", kWhite, 0);
  } else {
    DrawRaisedFrame(x, top, x + 49, bottom);
    DrawSunkenFrame(x + 54, top, x + 103, bottom);
    PutText(col, row, "Yes", kWhite, 0);
    PutText(col + 7, row, "No ", chosenColour, chosenFlags);
  }
  ShowPointerIfWanted();
}

int ListCount(int list) {
  switch (list) {
    case 0: return 7;
    // Clamped to the three entries of kBatchList, whatever the state holds.
    case 1: return Ui.batchListCount < 0 ? 0 : Ui.batchListCount > 3 ? 3 : Ui.batchListCount;
    case 2: return 7;
    default: return 0;
  }
}

const char* ListLabel(int list, int index) {
  // Seven is the length of the two longer lists; the batch list needs its own test against 3
  // below, as its array ends earlier.
  if (index < 0 || index >= 7) return "";
  switch (list) {
    case 0: return Shown(kEnvironmentList[index]);
    case 1: return index < 3 ? Shown(kBatchList[index]) : "";
    case 2: return Shown(kManagerList[index]);
    default: return "";
  }
}

void DrawItemNumber(int index, int row) {
  if (!Ui.printNumbers) return;
  char number[8];
  // The remainder keeps the number within three digits: index 0 gives 1, index 999 gives 0.
  PadNumber3((index + 1) % 1000, number);
  PutText(29, row, number, Ui.LiveColours[11], 0);
}

void DrawListItem(int list, int index, int style) {
  HideMousePointer();
  const int y1 = 108 + 32 * index;
  const int y2 = y1 + 24;
  // Places the text row inside the box: index 0 has y1 = 108, and 108 / 16 + 2 = 8; index 1 has y1
  // = 140 and gives row 10.
  const int row = y1 / 16 + 2;
  if (index >= 0 && index < ListCount(list)) {
    DrawItemBox(235, y1, 575, y2, style);
    DrawItemNumber(index, row);
    if (!Ui.PlainMode) {
      PutText(37, row, ListLabel(list, index), kWhite, 0);
    } else {
      FillAttr(33, row, 72, row, kWhite, style == 4 ? kReverse : 0);
      WriteText(37, row, ListLabel(list, index));
    }
  } else {
    // A slot past the list's end is still drawn, in style 5 and without text.
    DrawItemBox(235, y1, 575, y2, 5);
  }
  ShowMousePointer();
}

int AskYesNo() {
  for (;;) {
    // Each poll also redraws the clock boxes. The letter codes come in groups sharing a high byte,
    // with low bytes such as 0x59 'Y' and 0x79 'y', so both cases answer.
    switch (PollKey()) {
      case 0x1559: case 0x1579: case 0x15DD: case keys::kReturn:
        return 1;
      case 0x2E4E: case 0x2E6E: case 0x2ED0: case keys::kEsc:
        return 0;
      default:
        break;
    }
  }
}

void ShowMessage(const char* text) {
  // Hidden before the save, or the pointer's image would be stored with the area and painted back
  // later.
  HideMousePointer();
  // What the box covers comes back with the key that closes it: the screen under it may be one
  // that redraws only what changes (the main screen's cursor, a page's marks).
  const ScreenArea covered = SaveScreenArea(26, 6, kTextColumns, 12, (26 - 1) * 8, RowTopY(7),
                                            (78 - 1) * 8 + 2, RowTopY(13));
  OpenDialog(26, 6, 78, 12);
  PutText(32, 9, Shown(text), Ui.LiveColours[0], 0);
  // ReadKey rather than PollKey: the date and time are not redrawn while the box is open.
  while (ReadKey() == 0) {
  }
  RestoreScreenArea(covered);
  ShowMousePointer();
}

// Returns once the chosen button is up, 0 meaning left and anything else right. PollMouse calls it
// before reporting a click, so one press is not reported again by the next poll.
void WaitButtonRelease(int which) {
  for (;;) {
    int down = 0, count = 0, x = 0, y = 0;
    if (which == 0) {
      MouseLeftReleases(down, count, x, y);
    } else {
      MouseRightReleases(down, count, x, y);
    }
    if (down == 0) return;
    // The host delivers the release between input demands; waiting here without one would spin
    // for ever under a scripted run and burn the CPU under a window.
    WaitForInput();
  }
}

}  // namespace qxm
