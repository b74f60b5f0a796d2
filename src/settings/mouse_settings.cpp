// The mouse settings page: the launcher's mouse switch, pointer shape and colour (which are
// the editor's own pointer's) and one-click launching; opened from the main screen's settings list.
#include "screen/text_screen.h"
#include "settings/page.h"
#include "settings/settings_screens.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace qxm {
namespace {

constexpr int kWhite = 7, kSampleColour = 13;
constexpr int kShapes = 5;
enum Item { kMouse, kShape, kColour, kOneClick, kItemCount };

// Rows 11-13 hold the shape samples when the mouse is not active, so the last two items move down.
void LayOut(PageItem items[kItemCount]) {
  const bool active = Ui.mouseActive != 0;
  const int rows[kItemCount] = {8, 10, active ? 12 : 16, active ? 14 : 18};
  const char* const keysOf[kItemCount] = {"MOUSE:", "MOUSE_CHAR_MODE:", "MOUSE_CHAR_COLOR:", "TENKEY_STAT:"};
  const char* const labels[kItemCount] = {"マウスを使用するか", "マウス種類の選択", "マウスの色の選択",
                                          "ワンクリックで起動するか"};
  const ValueKind kinds[kItemCount] = {ValueKind::kYesNo, ValueKind::kNumber, ValueKind::kNumber,
                                       ValueKind::kYesNo};
  const int maxima[kItemCount] = {1, kShapes - 1, 15, 1};
  const int defaults[kItemCount] = {1, 2, 12, 1};
  for (int i = 0; i < kItemCount; ++i) {
    items[i].key = keysOf[i];
    items[i].label = labels[i];
    items[i].kind = kinds[i];
    items[i].row = rows[i];
    items[i].maximum = maxima[i];
    items[i].defaultValue = defaults[i];
  }
}

// Sample k of the shapes (when the mouse is not active): state 1 sunken with the shape in the
// pointer's colour, state 0 raised in the sample colour. The live pointer is then drawn again
// with its shape and colour and hidden.
void DrawPointerSample(int k, int state) {
  if (!Ui.mouseActive) {
    const int x = 220 + 85 * k;
    if (state == 1) {
      DrawSunkenFrame(x, 170, x + 40, 210);
      DrawMousePointerAt(x + 16, 186, k, Ui.pointerColour);
    } else {
      DrawRaisedFrame(x, 170, x + 40, 210);
      DrawMousePointerAt(x + 16, 186, k, kSampleColour);
    }
  }
  RefreshMousePointer();
  HideMousePointer();
}

void ShowColourNumbers(PageRun& run, bool withEntry) {
  const int row = run.page->items[kColour].row;
  char number[4];
  FormatNumber3(Ui.pointerColour, number);
  PutText(65, row, number, kWhite, 0);
  if (withEntry) {
    FormatNumber3(run.entry[kColour].number, number);
    PutText(72, row, number, kWhite, 0);
  }
}

void ShowMouseValue(PageRun& run, int item, int changed) {
  const PageItem& it = run.page->items[item];
  switch (item) {
    case kMouse:
    case kOneClick:
      DrawYesNo(65, it.row, run.values[item].number);
      return;
    case kShape:
      for (int k = 0; k < kShapes; ++k) DrawPointerSample(k, k == Ui.pointerShape ? 1 : 0);
      return;
    case kColour:
      DrawRaisedFrame(505, RowTopY(it.row), 554, RowBottomY(it.row));
      DrawRaisedFrame(559, RowTopY(it.row), 608, RowBottomY(it.row));
      ShowColourNumbers(run, true);
      return;
  }
}

KeyAction MouseKey(PageRun& run, KeyCode key) {
  // While MOUSE: is no, UP and DOWN do nothing, also on an item a click has selected.
  if ((key == keys::kUp || key == keys::kDown) && !run.values[kMouse].number) return KeyAction::kHandled;
  if (key != keys::kLeft && key != keys::kRight) return KeyAction::kNotHandled;
  const int direction = key == keys::kLeft ? -1 : 1;
  if (run.cursor == kShape) {
    HideMousePointer();
    // A stored shape outside 0-4 has no sample to put back.
    if (Ui.pointerShape >= 0 && Ui.pointerShape < kShapes) DrawPointerSample(Ui.pointerShape, 0);
    Ui.pointerShape = run.values[kShape].number = StepValue(Ui.pointerShape, kShapes - 1, direction);
    DrawPointerSample(Ui.pointerShape, 1);
    ShowMousePointer();
    return KeyAction::kHandled;
  }
  if (run.cursor == kColour) {
    Ui.pointerColour = run.values[kColour].number = StepValue(Ui.pointerColour, 15, direction);
    HideMousePointer();
    ShowColourNumbers(run, false);
    if (Ui.pointerShape >= 0 && Ui.pointerShape < kShapes) DrawPointerSample(Ui.pointerShape, 1);
    else RefreshMousePointer();
    ShowMousePointer();
    return KeyAction::kHandled;
  }
  return KeyAction::kNotHandled;  // the two yes/no items toggle as on every page
}

// The pointer takes the stored shape and colour as the page opens.
void TakePointer(PageRun& run) {
  Ui.pointerShape = run.values[kShape].number;
  Ui.pointerColour = run.values[kColour].number;
}

void RestorePointer(PageRun& run) {
  Ui.pointerShape = run.entry[kShape].number;
  Ui.pointerColour = run.entry[kColour].number;
  HideMousePointer();
  RefreshMousePointer();
  HideMousePointer();
}

}  // namespace

int RunMouseSettings() {
  PageItem items[kItemCount];
  LayOut(items);
  PageDef page;
  page.title = "マウスの設定";
  page.items = items;
  page.count = kItemCount;
  page.anchor = kReplaceOnly;
  page.helpPage = 4;
  page.topLevel = true;
  page.mouse = true;
  page.opened = TakePointer;
  page.showValue = ShowMouseValue;
  page.handleKey = MouseKey;
  page.cancelled = RestorePointer;

  PageRun run;
  return TopLevelResult(RunPage(page, run));
}

}  // namespace qxm
