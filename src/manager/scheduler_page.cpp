// The scheduler page of the manager submenu: how many months of old data the manager keeps and
// the command of its TODAY mode.
#include <cstdio>

#include "manager/manager_screens.h"
#include "machine/text_screen.h"
#include "settings/page.h"
#include "ui/frames.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

constexpr int kWhite = 7;
constexpr int kMaxMonths = 12;

const PageItem kItems[] = {
    {.key = "SCH_DELETE:", .label = N_("古いデータの削除（月単位）"), .kind = ValueKind::kNumber, .row = 9,
     .maximum = kMaxMonths},
    {.key = "EXECUTE_COMMAND:", .label = N_("TODAYモードの外部コマンド"), .kind = ValueKind::kString, .row = 11,
     .valueCol = 28, .valueRow = 13, .maximum = 47, .readLimit = 47, .inputWidth = 47},
};

// The number stands in white in its box, as it does after a change.
void ShowValue(PageRun& run, int item, int changed) {
  if (item == 1) {
    DrawInputBox(28, 11, run.values[1].text, 47);
    return;
  }
  char number[4];
  FormatNumber3(run.values[0].number, number);
  if (changed) {
    ClearArea(65, 9, 67, 9);
    PutText(65, 9, number, kWhite, 0);
  } else {
    DrawValueBox(65, 9, number, kWhite);
  }
}

// LEFT and RIGHT stop at 0 and 12 instead of wrapping; a stored value outside that range steps
// into it.
KeyAction HandleKey(PageRun& run, KeyCode key) {
  if (run.cursor != 0 || (key != keys::kLeft && key != keys::kRight)) return KeyAction::kNotHandled;
  int& months = run.values[0].number;
  const int before = months;
  if (key == keys::kLeft)
    months = months > kMaxMonths ? kMaxMonths : months > 0 ? months - 1 : 0;
  else
    months = months < 0 ? 0 : months < kMaxMonths ? months + 1 : kMaxMonths;
  if (months != before) ShowValue(run, 0, 1);
  return KeyAction::kHandled;
}

}  // namespace

void RunSchedulerPage() {
  RunSubmenuPage({.title = N_("スケジューラの設定"), .items = kItems, .count = ItemCount(kItems), .anchor = 5,
                  .helpPage = 20, .showValue = ShowValue, .handleKey = HandleKey});
}

}  // namespace qxm
