// The screen-saver page of the environment submenu: the delay, the built-in saver and the list
// of up to ten saver programs, each row with a loop of its own.
#include <cstring>

#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "settings/page.h"
#include "settings/settings_screens.h"
#include "store/saver_list.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/input_field.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

constexpr int kEnvironmentAnchor = 2;
constexpr int kTimeRow = 7, kBuiltInRow = 9, kListRow = 11, kFirstListRow = 13;
constexpr const char* kTimeLabel = N_("セーバー起動までの時間");

// The delay is kept as typed (its check is the page's own); it is written without a TAB.
constexpr PageItem kTimeItem = {.key = "SAVER_TIME:", .label = kTimeLabel, .kind = ValueKind::kString,
                                .readLimit = 4};
constexpr PageItem kBuiltInItem = {.key = "SAVER_QX:", .label = N_("内蔵セーバーを使用するか")};

struct SaverPage {
  ItemValue time, builtIn;
  char lines[kSaverLines][kLineCapacity] = {};
  int row = kTimeRow;
  int index = 0;
};

void ShowList(const SaverPage& page) {
  ClearArea(6, kFirstListRow, 78, kFirstListRow + kSaverLines - 1);
  for (int i = 0; i < kSaverLines; ++i) {
    ClearArea(6, kFirstListRow + i, 78, kFirstListRow + i);
    PutTextClipped(6, kFirstListRow + i, page.lines[i], 4, 0, 70);
  }
}

void Draw(const SaverPage& page) {
  HideMousePointer();
  OpenFullPage(N_("セーバーの設定"));
  DrawLabelBox(6, kTimeRow, kTimeLabel);
  DrawLabelBox(6, kBuiltInRow, kBuiltInItem.label);
  DrawLabelBox(6, kListRow, kSaverListLabel);
  DrawInputBox(43, kTimeRow - 2, page.time.text, 3);
  DrawYesNo(43, kBuiltInRow, page.builtIn.number);
  for (int i = 0; i < kSaverLines; ++i) DrawSunkenFrame(34, 190 + 16 * i, 616, 208 + 16 * i);
  ShowList(page);
  HighlightRow(6, page.row, 1);
  ShowMousePointer();
}

void MoveTo(SaverPage& page, int row) {
  HighlightRow(6, page.row, 0);
  page.row = row;
  HighlightRow(6, page.row, 1);
}

enum class Step { kGoOn, kAccept, kLeave };

// HELP on any row: the help page, then the page drawn again with what was typed and the row kept.
Step ShowHelp(const SaverPage& page) {
  ShowHelpPage(9);
  Draw(page);
  return Step::kGoOn;
}

// The delay: 0, or 30-900 seconds, in at most three digits; anything else keeps the user in
// the field (a text that is not a number counts as 0).
Step TimeRow(SaverPage& page) {
  for (;;) {
    const int result = EditField(43, kTimeRow, page.time.text, 4);
    if (result == keys::kHelp) return ShowHelp(page);
    if (result != 1 && result != keys::kUp && result != keys::kDown) return Step::kLeave;
    if (std::strlen(page.time.text) > 3) {
      page.time.text[3] = '\0';
      ClearArea(43, kTimeRow, 46, kTimeRow);
      continue;
    }
    const int seconds = ParseNumber(page.time.text);
    if (seconds != 0 && (seconds < 30 || seconds > 900)) continue;
    if (result == 1) return Step::kAccept;
    page.index = 0;
    MoveTo(page, kBuiltInRow);
    return Step::kGoOn;
  }
}

// Keys are read directly: the clock boxes stay under the full-width page.
Step BuiltInRow(SaverPage& page) {
  switch (ReadKey()) {
    case keys::kTab:
    case keys::kLeft:
    case keys::kRight:
      page.builtIn.number = page.builtIn.number ? 0 : 1;
      DrawYesNo(43, kBuiltInRow, page.builtIn.number);
      return Step::kGoOn;
    case keys::kReturn: return Step::kAccept;
    case keys::kEsc: return Step::kLeave;
    case keys::kUp: MoveTo(page, kTimeRow); return Step::kGoOn;
    case keys::kDown:
      // The list is for the launcher's own choice of savers: out of reach while the built-in
      // one is used.
      page.index = 0;
      MoveTo(page, page.builtIn.number ? kTimeRow : kListRow);
      return Step::kGoOn;
    case keys::kHelp: return ShowHelp(page);
    default: return Step::kGoOn;
  }
}

Step ListRow(SaverPage& page) {
  const int result = EditField(6, kFirstListRow + page.index, page.lines[page.index], 71);
  if (result == 1) return Step::kAccept;
  if (result == keys::kDown) {
    const int count = CompactLines(page.lines);
    if (page.index < kSaverLines - 1 && page.index < count) {
      ++page.index;
    } else {
      MoveTo(page, kTimeRow);
    }
    ShowList(page);
    return Step::kGoOn;
  }
  if (result == keys::kUp) {
    (void)CompactLines(page.lines);
    if (page.index > 0) {
      --page.index;
    } else {
      MoveTo(page, kBuiltInRow);
    }
    ShowList(page);
    return Step::kGoOn;
  }
  if (result == keys::kHelp) return ShowHelp(page);
  return Step::kLeave;
}

void WriteSaverPage(const SaverPage& page) {
  // The delay is written without a TAB, as the launcher reads it.
  BuildRawLine(kTimeItem.key, page.time.text, commentsOn ? kTimeLabel : "");
  if (!PutLine(kTimeItem.key, kEnvironmentAnchor)) return;
  if (!WriteItem(kBuiltInItem, page.builtIn, kEnvironmentAnchor)) return;
  (void)StoreSaverList(page.lines);
}

}  // namespace

void RunSaverPage() {
  SaverPage page;
  ReadItem(kTimeItem, page.time);
  ReadItem(kBuiltInItem, page.builtIn);
  LoadSaverList(page.lines);
  Draw(page);
  Step step = Step::kGoOn;
  while (step == Step::kGoOn) {
    switch (page.row) {
      case kTimeRow: step = TimeRow(page); break;
      case kBuiltInRow: step = BuiltInRow(page); break;
      default: step = ListRow(page); break;
    }
  }
  if (step == Step::kAccept) WriteSaverPage(page);
  ClearWorkArea();
  ShowMousePointer();
}

}  // namespace qxm
