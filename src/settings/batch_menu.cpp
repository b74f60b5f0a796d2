// The batch settings submenu and its pages (the temporary batch, the commands every batch run
// carries); opened from the main screen's settings list. The FEP registration, its third entry,
// has a file of its own.
#include "machine/keyboard.h"
#include "settings/page.h"
#include "settings/settings_screens.h"
#include "settings/submenu.h"
#include "store/menu_batch.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/input_field.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

// ---- the temporary batch: four live values --------------------------------------------------------

// A name in a value box at column 65, edited there; reachable only while the method is on.
constexpr PageItem BatchName(const char* key, const char* label, int row) {
  return {.key = key, .label = label, .kind = ValueKind::kString, .row = row, .maximum = 13,
          .onlyWhileYes = 0, .readLimit = 12};
}

constexpr PageItem kTempBatchItems[] = {
    {.key = "TMP_BATCH:", .label = N_("テンポラリバッチ方式を使用するか")},
    BatchName("TMP_BAT_DRIVE:", N_("テンポラリバッチ用ドライブ"), 10),
    BatchName("TMP_BAT_NAME:", N_("テンポラリバッチ名"), 12),
    BatchName("BAT_NAME:", N_("基本バッチ名"), 14),
};

// A name longer than the page reads is live as the start-up read it until the user edits it, so
// that an accept that changed nothing never looks like a changed batch method.
void PutLiveBatch(const PageRun& run) {
  BatchSettings.tmpBatch = run.values[0].number;
  CopyCut(BatchSettings.tmpBatDrive, ItemText(kTempBatchItems[1], run.values[1]), 15);
  CopyCut(BatchSettings.tmpBatName, ItemText(kTempBatchItems[2], run.values[2]), 15);
  CopyCut(BatchSettings.batName, ItemText(kTempBatchItems[3], run.values[3]), 15);
}

// The live values take the page's values as it opens and keep them when it is accepted. A
// cancelled page puts back what they were before it opened, not the values as the page read
// them: a name longer than the page reads would otherwise come back cut, and the exit would
// take the cut name for a changed batch method.
void TakeBatch(PageRun& run) {
  *static_cast<BatchSettingsRec*>(run.context) = BatchSettings;
  PutLiveBatch(run);
}
void KeepBatch(PageRun& run) { PutLiveBatch(run); }
void RestoreBatch(PageRun& run) { BatchSettings = *static_cast<BatchSettingsRec*>(run.context); }

void RunTempBatchPage() {
  BatchSettingsRec before;
  PageRun run;
  run.context = &before;
  (void)RunPage({.title = N_("テンポラリバッチの設定"), .items = kTempBatchItems, .count = ItemCount(kTempBatchItems),
                 .anchor = kReplaceOnly, .helpPage = 12, .opened = TakeBatch, .accepted = KeepBatch,
                 .cancelled = RestoreBatch},
                run);
}

// ---- commands every batch run carries: seven cursor positions ------------------------------------

// A switch on the label row and its text in an input box of 47 cells two rows below.
constexpr PageItem Flagged(const char* key, const char* label, int row) {
  return {.key = key, .label = label, .kind = ValueKind::kFlaggedString, .row = row, .valueRow = row + 2,
          .maximum = 47, .readLimit = 47, .inputWidth = 47};
}

constexpr PageItem kAlwaysRunItems[] = {
    {.key = "CURRENT_DRIVE:", .label = N_("起動時ディレクトリをカレントとする"), .kind = ValueKind::kPlusYesNo},
    Flagged("END_DRIVE:", N_("メニュー終了時のドライブ"), 10),
    Flagged("BAT_TOP:", N_("バッチ先頭で常時実行するコマンド"), 14),
    Flagged("BAT_END:", N_("バッチ最後で常時実行するコマンド"), 18),
};

// Position 0 is the first switch; 1, 3, 5 the switches of items 1-3 and 2, 4, 6 their texts.
int ItemOfPosition(int position) { return (position + 1) / 2; }
bool IsTextPosition(int position) { return position > 0 && position % 2 == 0; }

enum class Step { kGoOn, kAccept, kCancel };

Step SwitchKey(PageRun& run, int& position, KeyCode key) {
  const int item = ItemOfPosition(position);
  switch (key) {
    case keys::kLeft:
    case keys::kRight:
      run.values[item].number = run.values[item].number ? 0 : 1;
      ShowItemValue(run, item, 1);
      return Step::kGoOn;
    case keys::kReturn: return Step::kAccept;
    case keys::kEsc: return Step::kCancel;
    case keys::kUp:
      position = position == 0 ? 5 : position == 1 ? 0 : position - 2;
      return Step::kGoOn;
    case keys::kDown:
      if (position == 0) position = 1;
      else if (run.values[item].number) position += 1;
      else position = position == 5 ? 0 : position + 2;
      return Step::kGoOn;
    case keys::kHelp:
      ShowHelpPage(run.page->helpPage);
      DrawPage(run);
      return Step::kGoOn;
    default: return Step::kGoOn;
  }
}

Step TextField(PageRun& run, int& position) {
  const PageItem& item = kAlwaysRunItems[ItemOfPosition(position)];
  const int result = EditField(item.col, item.valueRow, run.values[ItemOfPosition(position)].text,
                               item.maximum);
  if (result == 1) return Step::kAccept;
  if (result == keys::kUp) {
    position -= 1;
  } else if (result == keys::kDown) {
    position = position == 6 ? 0 : position + 1;
  } else if (result == keys::kHelp) {
    ShowHelpPage(run.page->helpPage);
    DrawPage(run);
  } else {
    return Step::kCancel;
  }
  return Step::kGoOn;
}

void RunAlwaysRunPage() {
  constexpr PageDef page = {.title = N_("常時実行コマンドなどの設定"), .items = kAlwaysRunItems,
                            .count = ItemCount(kAlwaysRunItems), .anchor = kReplaceOnly, .helpPage = 13};
  PageRun run;
  run.page = &page;
  ReadPageItems(run);
  DrawPage(run);
  int position = 0;
  Step step = Step::kGoOn;
  while (step == Step::kGoOn) {
    MoveCursor(run, ItemOfPosition(position));
    step = IsTextPosition(position) ? TextField(run, position)
                                    : SwitchKey(run, position, PollKey());
  }
  if (step == Step::kAccept) WritePageItems(run);
}

// ---- the submenu ---------------------------------------------------------------------------------

int selectedEntry = 0;

// The third entry is there only with an FEP section: without one its slot is empty and opens
// nothing.
constexpr void (*kPages[])() = {RunTempBatchPage, RunAlwaysRunPage, RunFepRegistration};

}  // namespace

int RunBatchMenu() {
  return RunSubmenu({.title = N_("バッチ関連の設定"), .list = 1, .digits = 3, .mouseBackUp = false,
                     .selected = &selectedEntry, .pages = kPages});
}

}  // namespace qxm
