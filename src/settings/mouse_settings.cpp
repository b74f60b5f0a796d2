// The mouse settings page: the launcher's mouse switch, pointer shape and colour (which are
// the editor's own pointer's) and one-click launching; opened from the main screen's settings list.
#include <array>

#include "machine/text_screen.h"
#include "settings/page.h"
#include "settings/settings_screens.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

constexpr int kWhite = 7, kSampleColour = 13;
constexpr int kShapes = 5;
enum Item { kMouse, kShape, kColour, kOneClick, kItemCount };

constexpr std::array<PageItem, kItemCount> Items(int colourRow, int oneClickRow) {
  return {{{.key = "MOUSE:", .label = N_("マウスを使用するか"), .row = 8},
           {.key = "MOUSE_CHAR_MODE:", .label = N_("マウス種類の選択"), .kind = ValueKind::kNumber, .row = 10,
            .maximum = kShapes - 1, .defaultValue = 2},
           {.key = "MOUSE_CHAR_COLOR:", .label = N_("マウスの色の選択"), .kind = ValueKind::kNumber, .row = colourRow,
            .maximum = 15, .defaultValue = 12},
           {.key = "TENKEY_STAT:", .label = N_("ワンクリックで起動するか"), .row = oneClickRow}}};
}
constexpr std::array<PageItem, kItemCount> kActiveItems = Items(12, 14);
// Rows 11-13 hold the shape samples when the mouse is not active, so the last two items move down.
constexpr std::array<PageItem, kItemCount> kInactiveItems = Items(16, 18);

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
  const PageDef page = {
      .title = N_("マウスの設定"), .items = Ui.mouseActive ? kActiveItems.data() : kInactiveItems.data(),
      .count = kItemCount, .anchor = kReplaceOnly, .helpPage = 4, .topLevel = true, .mouse = true,
      .opened = TakePointer, .showValue = ShowMouseValue, .handleKey = MouseKey, .cancelled = RestorePointer};
  PageRun run;
  return TopLevelResult(RunPage(page, run));
}

}  // namespace qxm
