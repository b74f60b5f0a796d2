// The record edit, new-entry and rename dialogs, opened by the main screen and the submenu list.
#include "menu/record_dialogs.h"

#include <cstring>

#include "menu/menu_model.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "store/fep_blocks.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/input_field.h"
#include "ui/options.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

enum Decision { kStay = 0, kStore = 1, kClose = 2 };

constexpr int kVisibleRows = 12;
constexpr int kFirstLineRow = 11;
constexpr int kLineField = 75;
constexpr int kWhite = 7, kGreen = 4, kYellow = 6;

// Copies at most n bytes of a name, never half of a double-byte character: a lone lead byte
// written back before the line end would swallow it.
void CopyName(char* destination, const char* source, int n) {
  int length = 0;
  while (source[length] != '\0') {
    const int step = IsLeadByte(static_cast<unsigned char>(source[length])) && source[length + 1] ? 2 : 1;
    if (length + step > n) break;
    length += step;
  }
  std::memcpy(destination, source, length);
  destination[length] = '\0';
}

KeyCode WaitKey() {
  for (;;)
    if (const KeyCode key = ReadKey()) return key;
}

// The keys that edit a field's text or move its cursor (as ReadKey gives them): a character, BS,
// DEL, INS, LEFT, RIGHT and their CTRL forms.
bool IsEditingKey(KeyCode key) {
  const int scan = key >> 8, ch = key & 0xFF;
  if (scan == 0x38 || scan == 0x39 || scan == 0x3B || scan == 0x3C) return true;
  switch (key) {
    case 0x0E08: case 0x1D01: case 0x1E13: case 0x1F04: case 0x2006: case 0x2107: case 0x2208:
      return true;
    default:
      return ch >= 0x20 && ch != 0x7F;
  }
}

// A field of the record and rename dialogs. Unlike the pages' fields, a text that fills the
// field is still edited (a command line typed full can be shortened again with BS or DEL); only a
// longer line read from the file keeps the full-field rule, shown yellow and written back
// unchanged, and even then the editing keys are ignored rather than ending the dialog, so the
// user can still move to another line, cut this one or store the record.
int EditDialogField(int col, int row, char* buffer, int maxLen) {
  const int length = static_cast<int>(std::strlen(buffer));
  int result;
  if (length <= maxLen) {
    PutText(col, row, buffer, kWhite, 0);
    result = EditLine(col, row, buffer, maxLen + 1, length, 0);
    PutText(col, row, buffer, kGreen, 0);
  } else {
    FillAttr(col, row, col + maxLen, row, kYellow, 0);
    KeyCode key;
    do {
      key = WaitKey();
    } while (IsEditingKey(key));
    result = key == keys::kReturn ? 1 : key;
    FillAttr(col, row, col + maxLen, row, kGreen, 0);
  }
  ShowCursor(0);
  return result;
}

// The record's name as the dialog shows it: the submenu's for a submenu record.
char* RecordName(int k) { return k < 0 ? RecordBody.titleName : RecordBody.submenuName; }

// The FEP row is offered only when the data file has its FEP section.
bool FepRowShown() { return Ui.batchListCount == 3; }

// The dialog hides the pointer for as long as it runs, so its pieces draw without hiding it.
void DrawLines(int topLine) {
  for (int r = 0; r < kVisibleRows; ++r) {
    const int row = kFirstLineRow + r;
    ClearArea(3, row, 77, row);
    PutTextClipped(3, row, RecordBody.lines[topLine + r], 4, 0, kLineField);
  }
}

// Marks (state 1) or unmarks an option row of the edit dialog.
void MarkOptionRow(int row, int state) {
  if (Ui.PlainMode) {
    FillAttr(15, row, 49, row, 7, state ? 4 : 0);
    return;
  }
  FillBox(108, RowTopY(row) + 2, 394, RowBottomY(row) - 2, state ? 15 : 11);
}

// The next (step 1) or previous (step -1) entry with a name, at most ten steps round the list;
// with no other named entry the number comes back to where it started.
void StepFep(int step) {
  int fep = RecordBody.fep >= 0 && RecordBody.fep <= 9 ? RecordBody.fep : 0;
  const int start = fep;
  for (int i = 0; i < 10; ++i) {
    fep = (fep + step + 10) % 10;
    if (FepNames[fep][0] != '\0') {
      RecordBody.fep = fep;
      return;
    }
  }
  RecordBody.fep = start;
}

// Draws the FEP row, reading the names again (a broken block ends the program here).
void DrawFepRow() {
  DrawLabelBox(15, 9, N_("使用するＦＥＰ"));
  const int broken = LoadFepNames();
  if (broken >= 0) ReportBadFepData(broken);
  ShowFepName();
}

}  // namespace

void ShowFepName() {
  ClearArea(53, 9, 70, 9);
  DrawSunkenFrame(401, RowTopY(9), 501, RowBottomY(9));
  const int fep = RecordBody.fep;
  if (fep >= 0 && fep <= 9) PutText(53, 9, FepNames[fep], 7, 0);
}

int EditNameInDialog(int k) {
  // The field holds a name as long as the rename dialog writes, so a name read back whole is
  // never cut by being accepted again.
  char buffer[kRecordNameText + 1] = {};
  CopyName(buffer, RecordName(k), kRecordNameText);
  const int length = static_cast<int>(std::strlen(buffer));
  const int col = 38 - length / 2;
  PutText(col, 5, buffer, 7, 0);
  if (EditLine(col, 5, buffer, sizeof buffer, length, 0) == 1)
    std::memcpy(RecordName(k), buffer, sizeof buffer);
  ShowFullPanelTitle(RecordName(k));
  ShowCursor(0);
  return kStay;
}

int SelectSecurity(int k) {
  for (;;) {
    MarkOptionRow(7, 1);
    for (;;) {
      const KeyCode key = WaitKey();
      int result = -1;
      if (key == keys::kEsc) {
        result = kClose;
      } else if (key == keys::kReturn) {
        result = kStore;
      } else if (key == keys::kTab || key == keys::kLeft || key == keys::kRight) {
        RecordBody.security = !RecordBody.security;
        DrawYesNo(52, 7, RecordBody.security);
      } else if (key == keys::kDown) {
        result = kStay;
      } else if (key == keys::kUp) {
        MarkOptionRow(7, 0);
        EditNameInDialog(k);
        break;  // mark the row again
      }
      if (result >= 0) {
        MarkOptionRow(7, 0);
        return result;
      }
    }
  }
}

int SelectFep(int k) {
  for (;;) {
    MarkOptionRow(9, 1);
    for (;;) {
      const KeyCode key = WaitKey();
      int result = -1;
      if (key == keys::kEsc) {
        result = kClose;
      } else if (key == keys::kReturn) {
        result = kStore;
      } else if (key == keys::kLeft) {
        StepFep(-1);
        ShowFepName();
      } else if (key == keys::kRight) {
        StepFep(1);
        ShowFepName();
      } else if (key == keys::kDown) {
        result = kStay;
      } else if (key == keys::kUp) {
        MarkOptionRow(9, 0);
        const int security = SelectSecurity(k);
        if (security != kStay) return security;
        break;  // back on the FEP row
      }
      if (result >= 0) {
        MarkOptionRow(9, 0);
        return result;
      }
    }
  }
}

void EditRecord(int n, int k, int isNew) {
  int lineIndex = 0;
  int topLine = 0;
  int decision = kStay;
  while (decision == kStay) {
    Ui.reShowPointer = 0;
    HideMousePointer();
    for (auto& line : RecordBody.lines) line[0] = '\0';
    if (!isNew) {
      if (k < 0) {
        LoadTitleName(n);
        LoadTitleBody(n);
      } else {
        LoadSubmenuBody(n, k);
      }
    } else {
      // A new record starts without security and without an FEP; the option rows show it.
      RecordBody.security = 0;
      RecordBody.fep = 0;
    }

    OpenFullPage(RecordName(k));
    int lastUsed = CompactBody();
    for (int row = kFirstLineRow; row < kFirstLineRow + kVisibleRows; ++row)
      DrawSunkenFrame(10, (row - 1) * 16 - 2, 618, row * 16);
    DrawLines(topLine);
    DrawLabelBox(15, 7, N_("セキュリティモードにする"));
    DrawYesNo(52, 7, RecordBody.security);
    if (FepRowShown()) DrawFepRow();
    LineClipboard[0] = '\0';

    bool restart = false;
    while (decision == kStay && !restart) {
      const int result =
          EditDialogField(3, kFirstLineRow + lineIndex - topLine, RecordBody.lines[lineIndex],
                          kLineField);
      switch (result) {
        case 1:
          decision = kStore;
          break;
        case keys::kCtrlY:
          CutLine(lineIndex);
          lastUsed = CompactBody();
          DrawLines(topLine);
          break;
        case keys::kCtrlJ:
          InsertLine(lineIndex, 1);
          DrawLines(topLine);
          break;
        case keys::kCtrlN:
          InsertLine(lineIndex, 0);
          DrawLines(topLine);
          break;
        case keys::kUp:
          lastUsed = CompactBody();
          if (lineIndex > 0) {
            if (lineIndex == topLine) --topLine;
            --lineIndex;
          } else {
            decision = FepRowShown() ? SelectFep(k) : SelectSecurity(k);
          }
          DrawLines(topLine);
          break;
        case keys::kDown:
          lastUsed = CompactBody();
          if (lineIndex <= lastUsed && lineIndex < kBodyLines - 1) {
            if (lineIndex == topLine + kVisibleRows - 1) ++topLine;
            ++lineIndex;
          }
          DrawLines(topLine);
          break;
        case keys::kHelp:
          // The record is read again afterwards, so what was changed in the dialog is dropped;
          // the cursor line stays.
          ShowHelpPage(18);
          restart = true;
          break;
        default:
          decision = kClose;
          break;
      }
    }
  }

  bool stored = false;
  if (decision == kStore) {
    bool refused = false;
    StoreRecord(n, k, isNew, &refused);
    stored = !refused;
  }
  if (!stored && k < 0 && isNew) {
    // The empty slot that NEW offered is withdrawn.
    if (n > 8)
      --MenuIndex.lastIndex[2];
    else
      --MenuIndex.lastIndex[1];
  }
  Ui.reShowPointer = 1;
  ClearWorkArea();
  DrawRightPanel();
}

void NewEntry(int n, int k, int isSubmenu) {
  HideMousePointer();
  OpenDialog(26, 7, 78, 12);
  bool entered = false;
  for (;;) {
    PutText(32, 9, _("新規タイトルを入力してください"), Ui.LiveColours[0], 0);
    DrawSunkenFrame(246, 154, 568, 176);
    char buffer[32] = {};
    const int result = EditLine(32, 11, buffer, 32, 0, 0);
    if (result == 1 && buffer[0] == '\0') continue;  // a new entry needs a name
    if (result == 1) {
      char* name = isSubmenu ? RecordBody.submenuName : RecordBody.titleName;
      std::memset(name, 0, kRecordNameText + 1);
      std::memcpy(name, buffer, sizeof buffer);
      entered = true;
    }
    break;
  }
  if (entered) {
    EditRecord(n, k, 1);
  } else if (!isSubmenu) {
    if (n > 8)
      --MenuIndex.lastIndex[2];
    else
      --MenuIndex.lastIndex[1];
  }
  if (!isSubmenu) RecountMenu();
  ShowCursor(0);
  Ui.mode = 0;
  ShowMousePointer();
}

void RenameEntry(int n, int k, int isSubmenu) {
  Ui.reShowPointer = 0;
  HideMousePointer();
  OpenDialog(26, 6, 78, 15);

  // The header line: title n's, or the (k + 1)-th "SUBMENU:" line inside its block.
  const char* key = isSubmenu ? "SUBMENU:" : "TITLE:";
  const int end = TitleEnd(n);
  int header = TitleStart(n);
  bool found = header < end;
  if (found && isSubmenu) {
    char skipped[kLineCapacity];
    int from = ReadLine(DataBuffer, header, skipped);
    found = false;
    for (int count = 0; count <= k; ++count) {
      header = from < end ? FindLineAt(DataBuffer, from, key) : -1;
      if (header < 0 || header >= end) break;
      if (count == k) found = true;
      from = ReadLine(DataBuffer, header, skipped);
    }
  }

  char buffer[kRecordNameText + 1] = {};  // a name may grow to 32 bytes here
  int security = 0;
  if (found) {
    char value[kLineCapacity] = {};
    FindValue(DataBuffer, header, key, value);
    // All of a name the editor wrote: renaming a 32-byte name again does not cut it.
    CopyName(buffer, value, kRecordNameText);
    char next[kLineCapacity] = {};
    char trimmed[kLineCapacity] = {};
    ReadLine(DataBuffer, ReadLine(DataBuffer, header, value), next);
    CopyTrimmed(kLineCapacity - 1, next, trimmed);
    security = std::strncmp(trimmed, "QXSEC", 5) == 0;
  }

  PutText(32, 8, _("新しいタイトルを入力してください"), Ui.LiveColours[0], 0);
  DrawSunkenFrame(246, 138, 568, 160);
  DrawLabelBox(28, 12, N_("セキュリティモードにする"));
  DrawYesNo(65, 12, security);

  bool accepted = false;
  bool done = !found;  // without its header line there is nothing to rename
  while (!done) {
    const int result = EditDialogField(32, 10, buffer, kRecordNameText);
    if (result != 1 && result != keys::kUp && result != keys::kDown) break;
    HighlightRow(28, 12, 1);
    for (;;) {
      const KeyCode pressed = WaitKey();
      if (pressed == keys::kEsc) {
        done = true;
        break;
      }
      if (pressed == keys::kReturn) {
        accepted = done = true;
        break;
      }
      if (pressed == keys::kTab || pressed == keys::kLeft || pressed == keys::kRight) {
        security = !security;
        DrawYesNo(65, 12, security);
      } else if (pressed == keys::kUp || pressed == keys::kDown) {
        break;
      }
    }
    HighlightRow(28, 12, 0);
  }

  if (accepted && RewriteHeader(n, isSubmenu ? k : -1, buffer, security)) {
    if (isSubmenu)
      LoadSubmenuNames(n);
    else
      RecountMenu();
  }
  ShowCursor(0);
  Ui.mode = 0;
  Ui.reShowPointer = 1;
  ShowMousePointer();
}

}  // namespace qxm
