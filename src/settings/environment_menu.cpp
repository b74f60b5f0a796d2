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
  return {.key = key, .label = label, .row = row};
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

constexpr PageDef kOperation1Page = {.title = "動作環境の設定１", .items = kOperation1Items, .count = 6,
                                     .anchor = kEnvironmentAnchor, .helpPage = 5, .mouse = true,
                                     .tabToggles = true};

void RunOperationPage1() {
  PageRun run;
  (void)RunPage(kOperation1Page, run);
}

// ---- operation 2: three commands on a full-width page, always typing ---------------------------

constexpr PageItem WideString(const char* key, const char* label, int row) {
  return {.key = key, .label = label, .kind = ValueKind::kString, .row = row, .col = 6, .valueCol = 6,
          .valueRow = row + 2, .maximum = 71, .inputWidth = 71};
}

constexpr PageItem kOperation2Items[] = {
    WideString("F40_COMMAND:", "Ｆ４０起動コマンド", 8),
    WideString("HIST_DRV:", "ヒストリー保存ファイル名", 12),
    WideString("Z_KEY_COMMAND:", "ユーザ登録コマンド", 16),
};

constexpr PageDef kOperation2Page = {.title = "動作環境の設定２", .items = kOperation2Items, .count = 3,
                                     .anchor = kEnvironmentAnchor, .helpPage = 7,
                                     .frame = PageFrame::kFullPage};

void RunOperationPage2() {
  PageRun run;
  (void)RunPage(kOperation2Page, run);
  ClearWorkArea();
}

// ---- the editor: a dialog over the submenu ------------------------------------------------------

constexpr PageItem kEditorItem = {.key = "EDITOR:", .kind = ValueKind::kString, .readLimit = 63};

void RunEditorPage() {
  ItemValue value;
  ReadItem(kEditorItem, value);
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
  return {.key = key, .label = label, .kind = choices ? ValueKind::kChoice : ValueKind::kNumber,
          .row = row, .maximum = maximum, .choices = choices};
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

constexpr PageDef kDisplayPage = {.title = "表示の設定", .items = kDisplayItems, .count = 5,
                                  .anchor = kEnvironmentAnchor, .helpPage = 8, .mouse = true};

void RunDisplayPage() {
  PageRun run;
  (void)RunPage(kDisplayPage, run);
}

// ---- time signal -----------------------------------------------------------------------------------

constexpr PageItem NarrowString(const char* key, const char* label, int row, int width,
                                int maximum, int readLimit) {
  return {.key = key, .label = label, .kind = ValueKind::kString, .row = row, .valueCol = 28,
          .valueRow = row + 2, .maximum = maximum, .readLimit = readLimit, .inputWidth = width};
}

constexpr PageItem kTimeSignalItems[] = {
    YesNo("ALARM:", "時報を鳴らすか", 9),
    Gated(NarrowString("ALARM_PRO:", "時報用外部プログラム名", 11, 47, 47, 47), 0),
};

constexpr PageDef kTimeSignalPage = {.title = "時報の設定", .items = kTimeSignalItems, .count = 2,
                                     .anchor = kEnvironmentAnchor, .helpPage = 10, .tabToggles = true};

void RunTimeSignalPage() {
  PageRun run;
  (void)RunPage(kTimeSignalPage, run);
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

constexpr PageDef kTitlePage = {.title = "タイトルの設定", .items = kTitleItems, .count = 3,
                                .anchor = kEnvironmentAnchor, .helpPage = 11, .tabToggles = true,
                                .accepted = UseTitleSwitches};

void RunTitlePage() {
  PageRun run;
  (void)RunPage(kTitlePage, run);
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
  const SubmenuDef menu = {.title = "メニュー環境の設定", .list = 0, .digits = 7, .selected = &selectedEntry,
                           .open = OpenEntry};
  return RunSubmenu(menu);
}

}  // namespace qxm
