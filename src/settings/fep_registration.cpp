// The front-end-processor registration of the batch submenu: the ten FEP names, the selected
// FEP's command lines, and rename, new and delete. Every change of a block is written at once.
#include <cstring>
#include <string>

#include "menu/menu_model.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "settings/settings_screens.h"
#include "store/fep_blocks.h"
#include "store/saver_list.h"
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

constexpr int kFeps = 10;
constexpr int kWhite = 7, kGreen = 4, kBlink = 2, kReverse = 4;
constexpr int kFirstCommandRow = 11;
constexpr int kNameBytes = 10;

struct FepPage {
  int selected = 0;
  bool pendingNew = false;
};

// The command lines live in the record editor's line buffer, with its line clipboard.
char (&Lines())[kBodyLines][128] { return RecordBody.lines; }

int BoxColumn(int n) { return 5 + 14 * (n % 5); }
int BoxRow(int n) { return n < 5 ? 7 : 9; }

void DrawNameBox(int n) {
  const int c = BoxColumn(n), r = BoxRow(n);
  DrawRaisedFrame(8 * c - 14, RowTopY(r), 8 * c + 86, RowBottomY(r));
  if (n == 0) DrawSunkenFrame(8 * c - 16, RowTopY(r) - 2, 8 * c + 88, RowBottomY(r) + 2);
  PutText(c, r, FepNames[n], kWhite, 0);
}

void MarkBox(int n, bool selected) {
  const int c = BoxColumn(n), r = BoxRow(n);
  if (Ui.PlainMode) {
    FillAttr(c, r, c + 10, r, kWhite, selected ? kReverse : 0);
    return;
  }
  HideMousePointer();
  FillBox(8 * c - 12, 16 * (r - 1) - 2, 8 * c + 84, 16 * r, selected ? 15 : 11);
  ShowMousePointer();
}

void ClearBoxName(int n) { ClearArea(BoxColumn(n), BoxRow(n), BoxColumn(n) + 10, BoxRow(n)); }

void ShowLines() {
  ClearArea(3, kFirstCommandRow, 78, 22);
  for (int i = 0; i < kFepCommandLines; ++i) {
    ClearArea(3, kFirstCommandRow + i, 78, kFirstCommandRow + i);
    PutTextClipped(3, kFirstCommandRow + i, Lines()[i], kGreen, 0, 76);
  }
}

void DrawCommandArea() {
  HideMousePointer();
  FillBox(10, 158, 618, 320, Ui.PlainMode ? 0 : 11);
  for (int r = kFirstCommandRow; r <= 20; ++r) DrawSunkenFrame(10, 16 * r - 18, 618, 16 * r);
  ShowLines();
  ShowMousePointer();
}

void Draw(FepPage& page) {
  HideMousePointer();
  OpenFullPage(N_("ＦＥＰの登録"));
  const int broken = LoadFepNames();
  if (broken >= 0) ReportBadFepData(broken);
  for (int n = 0; n < kFeps; ++n) DrawNameBox(n);
  MarkBox(page.selected, true);
  DrawCommandArea();
  ShowMousePointer();
}

void Select(FepPage& page, int n) {
  MarkBox(page.selected, false);
  page.selected = n;
  MarkBox(page.selected, true);
}

void LoadSelected(const FepPage& page) {
  LoadFepCommands(page.selected, Lines(), kBodyLines);
  ShowLines();
}

// The next number in direction (+1 RIGHT, -1 LEFT) that has a name; the same one when no
// other has.
int NextNamed(int from, int direction) {
  for (int step = 1; step < kFeps; ++step) {
    const int n = (from + direction * step + kFeps) % kFeps;
    if (FepNames[n][0] != '\0') return n;
  }
  return from;
}

// Edits the selected number's name in its box; true when RETURN took the new name.
bool EditName(const FepPage& page) {
  const int n = page.selected;
  char name[kLineCapacity] = {};
  CopyCut(name, FepNames[n], kNameBytes);
  const int result =
      EditLine(BoxColumn(n), BoxRow(n), name, kNameBytes + 1, static_cast<int>(std::strlen(name)), 0);
  ShowCursor(0);
  if (result == 1) {
    CopyCut(FepNames[n], name, kNameBytes);
    return true;
  }
  ClearBoxName(n);
  PutText(BoxColumn(n), BoxRow(n), FepNames[n], kWhite, 0);
  return false;
}

void DeleteFepBlock(const FepPage& page) {
  const int n = page.selected;
  HideMousePointer();
  OpenDialog(16, 12, 68, 16);
  char question[64];
  std::snprintf(question, sizeof question, _("%sを削除しますか？(Yes/No)"), FepNames[n]);
  PutText(30, 14, question, kWhite, kBlink);
  ShowMousePointer();
  for (;;) {
    const KeyCode key = ReadKey();
    if (key == 0x1559 || key == 0x1579 || key == 0x15DD || key == keys::kReturn) break;
    if (key == 0x2E4E || key == 0x2E6E || key == 0x2ED0 || key == keys::kEsc) return;
  }
  if (!RemoveFepBlock(n)) return;
  FepNames[n][0] = '\0';
  ClearBoxName(n);
}

void Leave() {
  ClearWorkArea();
  DrawRightPanel();
  ShowMousePointer();
}

enum class Mode { kNames, kCommands, kLeave };

// The command lines of the selected FEP, edited one after another.
Mode CommandMode(FepPage& page) {
  int i = 0;
  (void)CompactLines(Lines());
  for (;;) {
    const int result = EditField(3, kFirstCommandRow + i, Lines()[i], 64);
    switch (result) {
      case 1:
        (void)StoreFepBlock(page.selected, FepNames[page.selected], Lines());
        page.pendingNew = false;
        Leave();
        return Mode::kLeave;
      case keys::kUp:
        (void)CompactLines(Lines());
        if (i > 0) --i;
        ShowLines();
        break;
      case keys::kDown: {
        // Only the ten lines that are shown and stored can be reached.
        const int count = CompactLines(Lines());
        if (i < count && i < kFepCommandLines - 1) ++i;
        ShowLines();
        break;
      }
      case keys::kCtrlY:
        (void)CompactLines(Lines());
        CutLine(i);
        ShowLines();
        break;
      case keys::kCtrlN:
      case keys::kCtrlJ:
        (void)CompactLines(Lines());
        InsertLine(i, result == keys::kCtrlJ ? 1 : 0);
        ShowLines();
        break;
      case keys::kHelp:
        // The names are read again from the store: a new FEP not stored yet is gone.
        ShowHelpPage(18);
        page.pendingNew = false;
        Draw(page);
        return Mode::kNames;
      default:
        if (page.pendingNew) {
          FepNames[page.selected][0] = '\0';
          ClearBoxName(page.selected);
          page.pendingNew = false;
        }
        DrawCommandArea();
        return Mode::kNames;
    }
  }
}

Mode NameMode(FepPage& page) {
  const KeyCode key = ReadKey();
  switch (key) {
    case keys::kRight:
    case keys::kLeft:
      Select(page, NextNamed(page.selected, key == keys::kRight ? 1 : -1));
      LoadSelected(page);
      return Mode::kNames;
    case keys::kUp:
    case keys::kDown: {
      const int other = (page.selected + 5) % kFeps;
      if (FepNames[other][0] != '\0') Select(page, other);
      LoadSelected(page);
      return Mode::kNames;
    }
    case keys::kReturn: return Mode::kCommands;
    case keys::kHelp:
      ShowHelpPage(14);
      Draw(page);
      return Mode::kNames;
    case keys::kEsc:
      Leave();
      return Mode::kLeave;
    default: break;
  }
  if (IsLetterKey(key, 'T')) {
    if (EditName(page)) (void)StoreFepBlock(page.selected, FepNames[page.selected], Lines());
  } else if (IsLetterKey(key, 'D')) {
    // Number 0 stays: a title's FEP number 0 means no FEP.
    if (page.selected >= 1) {
      DeleteFepBlock(page);
      DrawCommandArea();
    }
  } else if (IsLetterKey(key, 'N')) {
    int free = 0;
    while (free < kFeps && FepNames[free][0] != '\0') ++free;
    // Ten names and no free number: nothing to offer, the page stays as it is.
    if (free == kFeps) {
      Beep();
      return Mode::kNames;
    }
    Select(page, free);
    if (EditName(page)) {
      page.pendingNew = true;
      for (int i = 0; i < kFepCommandLines; ++i) ClearText(Lines()[i], kLineCapacity);
      ClearArea(3, kFirstCommandRow, 78, 22);
      return Mode::kCommands;
    }
  }
  return Mode::kNames;
}

}  // namespace

void RunFepRegistration() {
  FepPage page;
  LoadFepCommands(0, Lines(), kBodyLines);
  Draw(page);
  Mode mode = Mode::kNames;
  while (mode != Mode::kLeave) mode = mode == Mode::kNames ? NameMode(page) : CommandMode(page);
}

}  // namespace qxm
