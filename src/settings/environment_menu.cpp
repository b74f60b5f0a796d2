// The menu environment submenu and its pages (operation 1 and 2, editor, display, time signal,
// title; the saver page has a file of its own); opened from the main screen's settings list.
#include <cstring>

#include "screen/graphics.h"
#include "screen/text_screen.h"
#include "settings/page.h"
#include "settings/settings_screens.h"
#include "settings/submenu.h"
#include "ui/frames.h"
#include "ui/input_field.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace qxm {
namespace {

// Every key of these pages is inserted before the mouse-settings section when it is missing,
// except EDITOR:, which is only ever replaced.
constexpr int kEnvironmentAnchor = 2;

constexpr PageItem YesNo(const char* key, const char* label, int row) {
  PageItem item;
  item.key = key;
  item.label = label;
  item.row = row;
  return item;
}

// ---- operation 1: six switches ------------------------------------------------------------------

constexpr PageItem kOperation1Items[] = {
    YesNo("RETRACT:", "ＨＤＤをリトラクトするか", 8),
    YesNo("ECHO_ON:", "バッチの表示を見るか", 10),
    YesNo("BEEP_CHANGE:", "ビープ音を初期化するか", 12),
    YesNo("LOOK_KEY_CHANGE:", "ＬＯＯＫの起動キーを変更するか", 14),
    YesNo("MAIN_PATH_SET:", "親環境のパスの再設定を行うか", 16),
    YesNo("LIST_BAR_CG:", "セレクトボックスのバーを変更するか", 18),
};

void RunOperationPage1() {
  PageDef page;
  page.title = "動作環境の設定１";
  page.items = kOperation1Items;
  page.count = 6;
  page.anchor = kEnvironmentAnchor;
  page.helpPage = 5;
  page.tabToggles = true;
  page.mouse = true;
  PageRun run;
  (void)RunPage(page, run);
}

// ---- operation 2: three commands on a full-width page, always typing ---------------------------

constexpr PageItem WideString(const char* key, const char* label, int row) {
  PageItem item;
  item.key = key;
  item.label = label;
  item.kind = ValueKind::kString;
  item.row = row;
  item.col = 6;
  item.valueCol = 6;
  item.valueRow = row + 2;
  item.maximum = 71;
  item.inputWidth = 71;
  return item;
}

constexpr PageItem kOperation2Items[] = {
    WideString("F40_COMMAND:", "Ｆ４０起動コマンド", 8),
    WideString("HIST_DRV:", "ヒストリー保存ファイル名", 12),
    WideString("Z_KEY_COMMAND:", "ユーザ登録コマンド", 16),
};

void RunOperationPage2() {
  PageDef page;
  page.title = "動作環境の設定２";
  page.items = kOperation2Items;
  page.count = 3;
  page.anchor = kEnvironmentAnchor;
  page.helpPage = 7;
  page.frame = PageFrame::kFullPage;
  PageRun run;
  (void)RunPage(page, run);
  ClearWorkArea();
}

// ---- the editor: a dialog over the submenu ------------------------------------------------------

void RunEditorPage() {
  PageItem item;
  item.key = "EDITOR:";
  item.kind = ValueKind::kString;
  item.readLimit = 63;
  ItemValue value;
  ReadItem(item, value);
  HideMousePointer();
  OpenDialog(26, 7, 78, 13);
  PutText(32, 9, "使用するエディタ", 4, 0);
  DrawInputBox(32, 9, value.text, 32);
  ShowMousePointer();
  if (EditField(32, 11, value.text, 32) != 1) return;
  // Key and text only: no TAB, no comment; a file without the key keeps without it.
  BuildRawLine("EDITOR:", value.text, "");
  (void)PutLine("EDITOR:", kReplaceOnly);
}

// ---- display -------------------------------------------------------------------------------------

const char* const kSleepNames[] = {"丸くなった猫", "寝る時計", "三日月"};

constexpr PageItem Number(const char* key, const char* label, int row, int maximum,
                          const char* const* choices) {
  PageItem item;
  item.key = key;
  item.label = label;
  item.kind = choices ? ValueKind::kChoice : ValueKind::kNumber;
  item.row = row;
  item.maximum = maximum;
  item.choices = choices;
  return item;
}

constexpr PageItem Gated(PageItem item, int onlyWhileYes) {
  item.onlyWhileYes = onlyWhileYes;
  return item;
}

constexpr PageItem kDisplayItems[] = {
    YesNo("PRINTER:", "プリンターの状態を表示するか", 8),
    YesNo("TODAY_BLINK:", "カレンダーで当日をブリンクするか", 10),
    Number("SLEEP:", "おやすみモードのキャラクタ", 12, 2, kSleepNames),
    YesNo("SCH_INDICATION:", "起動時にスケジュールを表示するか", 14),
    Gated(Number("SCH_NEXT_TIME:", "スケジュールを表示する時間", 16, 10, nullptr), 3),
};

void RunDisplayPage() {
  PageDef page;
  page.title = "表示の設定";
  page.items = kDisplayItems;
  page.count = 5;
  page.anchor = kEnvironmentAnchor;
  page.helpPage = 8;
  page.mouse = true;
  PageRun run;
  (void)RunPage(page, run);
}

// ---- time signal -----------------------------------------------------------------------------------

constexpr PageItem NarrowString(const char* key, const char* label, int row, int width,
                                int maximum, int readLimit) {
  PageItem item;
  item.key = key;
  item.label = label;
  item.kind = ValueKind::kString;
  item.row = row;
  item.valueCol = 28;
  item.valueRow = row + 2;
  item.maximum = maximum;
  item.readLimit = readLimit;
  item.inputWidth = width;
  return item;
}

constexpr PageItem kTimeSignalItems[] = {
    YesNo("ALARM:", "時報を鳴らすか", 9),
    Gated(NarrowString("ALARM_PRO:", "時報用外部プログラム名", 11, 47, 47, 47), 0),
};

void RunTimeSignalPage() {
  PageDef page;
  page.title = "時報の設定";
  page.items = kTimeSignalItems;
  page.count = 2;
  page.anchor = kEnvironmentAnchor;
  page.helpPage = 10;
  page.tabToggles = true;
  PageRun run;
  (void)RunPage(page, run);
}

// ---- title -------------------------------------------------------------------------------------------

// The title is read with 18 bytes but typed with up to 19, which are written whole.
constexpr PageItem kTitleItems[] = {
    YesNo("PRINT_NUM:", "メニュー項目の番号を表示するか", 9),
    YesNo("TITLE_GR:", "グラフィック文字を使用するか", 11),
    NarrowString("MENU_TITLE:", "ユーザ独自のタイトル文字列", 13, 18, 19, 18),
};

// The editor takes the two switches at once: item numbers in its lists, and its own title as
// graphic glyphs or as text.
void UseTitleSwitches(PageRun& run) {
  Ui.printNumbers = run.values[0].number;
  Ui.graphicTitle = run.values[1].number;
  HideMousePointer();
  FillBox(80, 14, 215, 34, 0);
  ClearArea(11, 2, 30, 2);
  DrawProgramTitle();
  ShowMousePointer();
}

void RunTitlePage() {
  PageDef page;
  page.title = "タイトルの設定";
  page.items = kTitleItems;
  page.count = 3;
  page.anchor = kEnvironmentAnchor;
  page.helpPage = 11;
  page.tabToggles = true;
  page.accepted = UseTitleSwitches;
  PageRun run;
  (void)RunPage(page, run);
}

// ---- the submenu --------------------------------------------------------------------------------------

int selectedEntry = 0;

void OpenEntry(int entry) {
  switch (entry) {
    case 0: RunOperationPage1(); break;
    case 1: RunOperationPage2(); break;
    case 2: RunEditorPage(); break;
    case 3: RunDisplayPage(); break;
    case 4: RunSaverPage(); break;
    case 5: RunTimeSignalPage(); break;
    case 6: RunTitlePage(); break;
    default: break;
  }
}

}  // namespace

int RunEnvironmentMenu() {
  SubmenuDef menu;
  menu.title = "メニュー環境の設定";
  menu.list = 0;
  menu.digits = 7;
  menu.selected = &selectedEntry;
  menu.open = OpenEntry;
  return RunSubmenu(menu);
}

}  // namespace qxm
