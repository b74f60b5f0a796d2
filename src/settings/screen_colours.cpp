// The screen-colour page: the launcher's own background flag and its nine analog-palette
// colours, which are the editor's live palette, and the named palette sets kept in the data
// file; opened from the main screen's settings list.
#include <cstdio>
#include <cstring>
#include <string>

#include "machine/graphics.h"
#include "machine/text_screen.h"
#include "settings/page.h"
#include "settings/palette_sets.h"
#include "settings/settings_screens.h"
#include "ui/frames.h"
#include "ui/input_field.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

constexpr int kWhite = 7, kYellow = 6, kBlink = 2, kReverse = 4;
constexpr int kHighlight = 15, kPlain = 11;
constexpr int kPaletteItems = 9;
constexpr int kAnchor = 1;  // "★【動作環境の設定】"
constexpr const char* kFlagKey = "BACK_COLOR:";
constexpr const char* kFlagLabel = N_("QXMENUのバックカラーを変更する");
constexpr const char* kComponentSuffix[3] = {"_COLOR_R", "_COLOR_G", "_COLOR_B"};
constexpr const char* kComponentLabel[3] = {N_("赤の輝度"), N_("緑の輝度"), N_("青の輝度")};

struct PaletteItem {
  const char* stem;
  const char* label;
  int entry;  // analog palette entry
  int grey;   // default level of each component; -1: the QX.DEF background
  int col, row;
};
constexpr PaletteItem kPalette[kPaletteItems] = {
    {"MAIN_BACK", N_("メインメニュー"), 9, 6, 28, 9},
    {"SUB_BACK", N_("サブメニュー"), 11, 6, 28, 11},
    {"BAR_BACK", N_("メニューカーソル"), 15, 5, 28, 13},
    {"ICON_BACK", N_("アイコンバック"), 13, 8, 28, 15},
    {"LINE_BLACK", N_("枠の細い線１"), 1, 2, 50, 9},
    {"LINE_WHITE", N_("枠の細い線２"), 2, 10, 50, 11},
    {"WLINE_BLACK", N_("枠の太い線１"), 3, 4, 50, 13},
    {"WLINE_WHITE", N_("枠の太い線２"), 4, 9, 50, 15},
    {"MENU_BACK", N_("メニューバック"), 0, -1, 50, 17},
};

// Row 0 is the flag; items 1-9 are reachable only while it is yes. The levels themselves are the
// live MenuColours, read and written by this page's own code.
constexpr PageItem Entry(int index) {
  PageItem item;
  if (index == 0) {
    item.key = kFlagKey;
    item.label = kFlagLabel;
    item.row = 7;
  } else {
    item.label = kPalette[index - 1].label;
    item.row = kPalette[index - 1].row;
    item.col = kPalette[index - 1].col;
    item.onlyWhileYes = 0;
  }
  return item;
}
constexpr PageItem kItems[1 + kPaletteItems] = {Entry(0), Entry(1), Entry(2), Entry(3), Entry(4),
                                                Entry(5), Entry(6), Entry(7), Entry(8), Entry(9)};

struct ScreenColourState {
  int entryLevels[kPaletteItems][3] = {};
  bool setsEnabled = false;  // a COL_DATA_TOP: line was there at the last right-panel draw
};

int DefaultLevel(int item, int component) {
  const int grey = kPalette[item].grey;
  return grey >= 0 ? grey : Ui.backgroundLevels[component];
}

// A level is a tab-number item of its own key, commented with its component's label.
struct LevelItem {
  std::string key;
  PageItem item;
  LevelItem(int paletteItem, int component)
      : key(std::string(kPalette[paletteItem].stem) + kComponentSuffix[component]) {
    item.key = key.c_str();
    item.label = kComponentLabel[component];
    item.kind = ValueKind::kTabNumber;
    item.defaultValue = DefaultLevel(paletteItem, component);
  }
  LevelItem(const LevelItem&) = delete;  // item.key points into key
};

int& Flag(PageRun& run) { return run.values[0].number; }
ScreenColourState& State(PageRun& run) { return *static_cast<ScreenColourState*>(run.context); }

// The hardware entry of a palette item from the given levels; the palette takes each level's
// low four bits, as the hardware does with a stray level read from the file.
void LoadEntry(int item, const int levels[3]) {
  SetPalette(kPalette[item].entry, levels[0], levels[1], levels[2]);
}

void LoadLiveLevels() {
  for (int item = 0; item < kPaletteItems; ++item) LoadEntry(item, Ui.MenuColours[item]);
}

// ---- drawing ----------------------------------------------------------------------------------

void ShowLevels(PageRun& run, int item) {
  const ScreenColourState& state = State(run);
  for (int c = 0; c < 3; ++c) {
    FillAttr(53 + 9 * c, 20, 57 + 9 * c, 22, kWhite, 0);
    char number[4];
    FormatNumber3(Ui.MenuColours[item][c], number);
    WriteText(54 + 9 * c, 21, number);
    FormatNumber3(state.entryLevels[item][c], number);
    WriteText(54 + 9 * c, 22, number);
  }
}

// The cells wholly inside a pixel span of a row, for the plain mode's reverse-video marks.
void MarkCells(int x1, int x2, int row, int on) {
  FillAttr((x1 + 7) / 8 + 1, row, (x2 - 7) / 8 + 1, row, kWhite, on ? kReverse : 0);
}

void MarkEntry(PageRun& run, int k, int current) {
  const int row = kItems[k].row;
  const int x1 = k == 0 ? 212 : k <= 4 ? 212 : 388;
  const int x2 = k == 0 ? 498 : k <= 4 ? 378 : 554;
  if (Ui.PlainMode)
    MarkCells(x1, x2, row, current);
  else
    FillBox(x1, (row - 1) * 16 - 2, x2, row * 16, current ? kHighlight : kPlain);
  ShowLevels(run, k == 0 ? 0 : k - 1);
}

void DrawRightPanelPart(PageRun& run) {
  State(run).setsEnabled = FindLineAt(DataBuffer, 0, kSetsTopKey) >= 0;
  DrawRightPanel();
  ClearRightPanel(kPlain, 0);
  ShowPanelTitle(N_("画面色の設定"));
  DrawLabelBox(28, 7, kFlagLabel);
  DrawYesNo(65, 7, Flag(run));
  for (int c = 0; c < 3; ++c) {
    PutText(50 + 9 * c, 19, Shown(kComponentLabel[c]), kWhite, 0);
    DrawRaisedFrame(389 + 73 * c, 284, 458 + 73 * c, 306);
    DrawSunkenFrame(389 + 73 * c, 316, 458 + 73 * c, 354);
  }
  for (int item = 0; item < kPaletteItems; ++item) {
    const PaletteItem& p = kPalette[item];
    const int x = (p.col - 2) * 8 + 2;
    DrawRaisedFrame(x, RowTopY(p.row), x + 170, RowBottomY(p.row));
    PutText(p.col, p.row, Shown(p.label), kWhite, 0);
  }
  MarkEntry(run, run.cursor, 1);
}

void DrawScreenColourPage(PageRun& run) {
  DrawIconSample(1);
  DrawCommentBox();
  DrawBackUpBox();
  DrawRightPanelPart(run);
}

// ---- editing one entry -----------------------------------------------------------------------

void MarkComponent(int c, int on) {
  if (Ui.PlainMode)
    FillAttr(53 + 9 * c, 21, 57 + 9 * c, 21, kWhite, on ? kReverse : 0);
  else
    FillBox(391 + 73 * c, 318, 456 + 73 * c, 336, on ? kHighlight : kPlain);
}

void EditPaletteEntry(PageRun& run, int item) {
  int c = 0;
  MarkComponent(c, 1);
  for (;;) {
    const KeyCode key = PollKey();
    if (key == keys::kEsc || key == keys::kReturn) break;
    if (key == keys::kLeft || key == keys::kRight) {
      MarkComponent(c, 0);
      c = StepValue(c, 2, key == keys::kLeft ? -1 : 1);
      MarkComponent(c, 1);
    } else if (key == keys::kUp || key == keys::kDown) {
      int& level = Ui.MenuColours[item][c];
      level = StepValue(level, 15, key == keys::kUp ? 1 : -1);
      LoadEntry(item, Ui.MenuColours[item]);
      ShowLevels(run, item);
      if (Ui.PlainMode) MarkComponent(c, 1);
    }
  }
  MarkComponent(c, 0);
}

// ---- the palette-set chooser -----------------------------------------------------------------

int rememberedSet = 0;  // the set last shown, for the whole run

void ShowSet(const PaletteSets& sets) {
  ClearArea(45, 9, 65, 11);
  PutText(45, 9, _("データ選択"), kYellow, 0);
  DrawInputBox(45, 9, sets.sets[rememberedSet].name, 16);
  int levels[kPaletteItems][3];
  SetLevels(sets.sets[rememberedSet], levels);
  for (int item = 0; item < kPaletteItems; ++item) LoadEntry(item, levels[item]);
}

// The question of D; true to delete.
bool ConfirmDelete() {
  ClearArea(45, 9, 65, 9);
  PutText(45, 9, _("削除しますか？(Y/N)"), kYellow, kBlink);
  const bool yes = AskYesNo() == 1;
  ClearArea(42, 13, 62, 13);
  return yes;
}

void SelectPaletteSet() {
  PaletteSets sets;
  if (LoadPaletteSets(sets) < 0) return;
  if (rememberedSet >= sets.count) rememberedSet = sets.count - 1;
  if (rememberedSet < 0) rememberedSet = 0;
  OpenDialog(40, 7, 69, 13);
  ShowSet(sets);
  for (;;) {
    const KeyCode key = PollKey();
    if (key == keys::kUp) {
      rememberedSet = rememberedSet == 0 ? sets.count - 1 : rememberedSet - 1;
      ShowSet(sets);
    } else if (key == keys::kDown) {
      rememberedSet = rememberedSet == sets.count - 1 ? 0 : rememberedSet + 1;
      ShowSet(sets);
    } else if (IsLetterKey(key, 'D') || key == keys::kDel) {
      if (ConfirmDelete()) DeletePaletteSet(sets, rememberedSet);
      if (LoadPaletteSets(sets) < 0) {
        LoadLiveLevels();
        return;
      }
      if (rememberedSet >= sets.count) rememberedSet = sets.count - 1;
      ShowSet(sets);
    } else if (key == keys::kReturn) {
      SetLevels(sets.sets[rememberedSet], Ui.MenuColours);
      return;
    } else if (key == keys::kEsc) {
      LoadLiveLevels();
      return;
    }
  }
}

void SaveSetFromPage() {
  OpenDialog(40, 7, 69, 13);
  PutText(45, 9, _("データ保存"), kYellow, 0);
  char name[kSetNameBytes + 1] = {};
  DrawInputBox(45, 9, name, kSetNameBytes);
  if (EditField(45, 11, name, kSetNameBytes) != 1 || name[0] == '\0') return;
  (void)SavePaletteSet(Ui.MenuColours, name);
}

// ---- the page's keys, writing and cancelling ---------------------------------------------------

KeyAction ScreenColourKey(PageRun& run, KeyCode key) {
  const int k = run.cursor;
  if (key == keys::kLeft || key == keys::kRight) {
    if (k == 0) {
      Flag(run) = Flag(run) ? 0 : 1;
      DrawYesNo(65, 7, Flag(run));
      ApplyMenuPalette(Flag(run));
    } else if (k <= 4) {
      MoveCursor(run, k + 4);
    } else if (k <= 8) {
      MoveCursor(run, k - 4);
    }
    return KeyAction::kHandled;
  }
  if (key == keys::kSpace) {
    if (k > 0) EditPaletteEntry(run, k - 1);
    return KeyAction::kHandled;
  }
  if (IsLetterKey(key, 'S')) {
    if (!State(run).setsEnabled) return KeyAction::kHandled;
    SelectPaletteSet();
    // The chooser previews the sets whatever the switch says; afterwards the screen shows what
    // the switch will write (with No, the greys), as the next start would.
    ApplyMenuPalette(Flag(run));
    DrawRightPanelPart(run);
    return KeyAction::kHandled;
  }
  if (IsLetterKey(key, 'W')) {
    SaveSetFromPage();
    DrawRightPanelPart(run);
    return KeyAction::kHandled;
  }
  return KeyAction::kNotHandled;
}

void ReadLevels(PageRun& run) {
  ScreenColourState& state = State(run);
  for (int item = 0; item < kPaletteItems; ++item) {
    for (int c = 0; c < 3; ++c) {
      ItemValue value;
      ReadItem(LevelItem(item, c).item, value);
      Ui.MenuColours[item][c] = state.entryLevels[item][c] = value.number;
    }
  }
}

void WriteScreenColours(PageRun& run) {
  (void)WriteItem(kItems[0], run.values[0], kAnchor);
  for (int item = 0; item < kPaletteItems; ++item) {
    for (int c = 0; c < 3; ++c) {
      ItemValue value;
      value.number = Ui.MenuColours[item][c];
      (void)WriteItem(LevelItem(item, c).item, value, kAnchor);
    }
  }
  // The running editor shows what the file now says (a switch read as Yes from a file without
  // it has not been shown yet).
  ApplyMenuPalette(Flag(run));
}

void RestoreScreenColours(PageRun& run) {
  Flag(run) = run.entry[0].number;
  std::memcpy(Ui.MenuColours, State(run).entryLevels, sizeof Ui.MenuColours);
  ApplyMenuPalette(Flag(run));
}

// What the page departs in: no frame of the pattern's (it draws its own panel), no mouse, and
// the 27 levels kept outside the item table, in the live MenuColours.
constexpr PageDef kPage = {
    .title = N_("画面色の設定"), .items = kItems, .count = 1 + kPaletteItems, .anchor = kAnchor, .helpPage = 2,
    .frame = PageFrame::kNone, .topLevel = true, .hidePointer = true,
    .opened = ReadLevels, .drawBody = DrawScreenColourPage, .markItem = MarkEntry,
    .handleKey = ScreenColourKey, .writeLines = WriteScreenColours, .cancelled = RestoreScreenColours};

}  // namespace

int RunScreenColours() {
  ScreenColourState state;
  PageRun run;
  run.context = &state;
  const PageResult result = RunPage(kPage, run);
  if (result != PageResult::kQuit) DrawIconSample(0);
  return TopLevelResult(result);
}

}  // namespace qxm
