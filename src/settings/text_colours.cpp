// The text-colour page: the launcher's 13 text colours, which are also the editor's own
// (LiveColours) and change it while the page runs; opened from the main screen's settings list.
#include <cstdio>

#include "machine/text_screen.h"
#include "settings/page.h"
#include "settings/settings_screens.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

constexpr int kColourCount = 13;
constexpr int kNotSet = 8;     // what a missing key reads as
constexpr int kFirstRow = 9;
constexpr int kReverse = 4;

constexpr PageItem Colour(const char* key, const char* label, int index) {
  return {.key = key, .label = label, .kind = ValueKind::kTabNumber, .row = kFirstRow + index,
          .maximum = 7, .defaultValue = kNotSet};
}

constexpr PageItem kItems[kColourCount] = {
    Colour("TITLE_COLOR", N_("タイトル"), 0),
    Colour("SUNDAY_COLOR", N_("カレンダー＜日曜＞"), 1),
    Colour("SATURDAY_COLOR", N_("カレンダー＜土曜＞"), 2),
    Colour("HOLIDAY_COLOR", N_("カレンダー＜祝日＞"), 3),
    Colour("HOLIDAY2_COLOR", N_("カレンダー＜振替休日＞"), 4),
    Colour("PERHOLI_COLOR", N_("カレンダー＜個人休日＞"), 5),
    Colour("INFO_COLOR", N_("インフォメーション"), 6),
    Colour("FKEY_COLOR", N_("ファンクション文字"), 7),
    Colour("TIME_COLOR", N_("デジタル時計"), 8),
    Colour("PERSONAL_COLOR", N_("スケジューラ＜パーソナルデータ＞"), 9),
    Colour("EVENT_COLOR", N_("スケジューラ＜イベントデータ＞"), 10),
    Colour("MENU_NUM_COLOR", N_("タイトル番号"), 11),
    Colour("MAIN_COLOR", N_("実行可能タイトル"), 12),
};

// The text colour a value shows in: a value read from the file outside 0-8 still gives one of
// the eight colours (never an attribute of another field).
int CellColour(int value) { return ((value % 8) + 8) % 8; }

// LEFT from 0 or from "not set" gives 7; RIGHT from 7 gives 0 and leaves "not set" as it is. A
// stored value outside 0-8 steps into 0-7.
int StepColour(int value, int direction) {
  if (direction > 0 && value == kNotSet) return kNotSet;
  return StepValue(value, 7, direction);
}

// The item's label in its own colour (reverse video when current) and its value beside it.
void DrawColourItem(PageRun& run, int i, int current) {
  const int row = kItems[i].row;
  const int value = run.values[i].number;
  FillAttr(28, row, 62, row, CellColour(value), current ? kReverse : 0);
  WriteText(28, row, Shown(kItems[i].label));
  if (value != kNotSet) {
    char number[4];
    FormatNumber3(value, number);
    FillAttr(66, row, 70, row, CellColour(value), 0);
    WriteText(67, row, number);
  }
}

void DrawColourBody(PageRun& run) {
  DrawRaisedFrame(210, 124, 500, 340);
  DrawRaisedFrame(505, 124, 554, 340);
  DrawRaisedFrame(559, 124, 608, 340);
  ShowMousePointer();
  for (int i = 0; i < kColourCount; ++i) {
    DrawColourItem(run, i, i == run.cursor);
    if (run.values[i].number != kNotSet) {
      const int entryValue = run.entry[i].number;
      char number[8];
      std::snprintf(number, sizeof number, "%d", entryValue);
      FillAttr(71, kItems[i].row, 75, kItems[i].row, CellColour(entryValue), 0);
      WriteText(73, kItems[i].row, number);
    }
  }
}

KeyAction ColourKey(PageRun& run, KeyCode key) {
  if (key != keys::kLeft && key != keys::kRight) return KeyAction::kNotHandled;
  int& value = run.values[run.cursor].number;
  value = StepColour(value, key == keys::kLeft ? -1 : 1);
  Ui.LiveColours[run.cursor] = value;
  DrawColourItem(run, run.cursor, 1);
  return KeyAction::kHandled;
}

// The page works on the live colours: they take the stored values as it opens.
void TakeColours(PageRun& run) {
  for (int i = 0; i < kColourCount; ++i) Ui.LiveColours[i] = run.values[i].number;
}

void RestoreColours(PageRun& run) {
  for (int i = 0; i < kColourCount; ++i) Ui.LiveColours[i] = run.entry[i].number;
}

constexpr PageDef kPage = {
    .title = N_("文字色設定"), .items = kItems, .count = kColourCount, .anchor = 0, .helpPage = 1,
    .topLevel = true, .mouse = true,
    .opened = TakeColours, .drawBody = DrawColourBody, .markItem = DrawColourItem, .handleKey = ColourKey,
    .cancelled = RestoreColours};

}  // namespace

int RunTextColours() {
  PageRun run;
  return TopLevelResult(RunPage(kPage, run));
}

}  // namespace qxm
