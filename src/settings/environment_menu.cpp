// The menu environment submenu and its pages (operation 1 and 2, editor, display, time signal,
// title; the saver page has a file of its own); opened from the main screen's settings list.
#include "machine/graphics.h"
#include "machine/text_screen.h"
#include "settings/page.h"
#include "settings/settings_screens.h"
#include "settings/submenu.h"
#include "ui/frames.h"
#include "ui/input_field.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

// Every key of these pages is inserted before the mouse-settings section when it is missing,
// except EDITOR:, which is only ever replaced.
constexpr int kEnvironmentAnchor = 2;

// ---- operation 1: six switches ------------------------------------------------------------------

constexpr PageItem kOperation1Items[] = {
    {.key = "RETRACT:", .label = N_("ＨＤＤをリトラクトするか"), .row = 8},
    {.key = "ECHO_ON:", .label = N_("バッチの表示を見るか"), .row = 10},
    {.key = "BEEP_CHANGE:", .label = N_("ビープ音を初期化するか"), .row = 12},
    {.key = "LOOK_KEY_CHANGE:", .label = N_("ＬＯＯＫの起動キーを変更するか"), .row = 14},
    {.key = "MAIN_PATH_SET:", .label = N_("親環境のパスの再設定を行うか"), .row = 16},
    {.key = "LIST_BAR_CG:", .label = N_("セレクトボックスのバーを変更するか"), .row = 18},
};

void RunOperationPage1() {
  RunSubmenuPage({.title = N_("動作環境の設定１"), .items = kOperation1Items, .count = ItemCount(kOperation1Items),
                  .anchor = kEnvironmentAnchor, .helpPage = 5, .mouse = true, .tabToggles = true});
}

// ---- operation 2: three commands on a full-width page, always typing ---------------------------

// A label at column 6 and its command in an input box of 71 cells two rows below.
constexpr PageItem WideString(const char* key, const char* label, int row) {
  return {.key = key, .label = label, .kind = ValueKind::kString, .row = row, .col = 6,
          .valueCol = 6, .valueRow = row + 2, .maximum = 71, .inputWidth = 71};
}

constexpr PageItem kOperation2Items[] = {
    WideString("F40_COMMAND:", N_("Ｆ４０起動コマンド"), 8),
    WideString("HIST_DRV:", N_("ヒストリー保存ファイル名"), 12),
    WideString("Z_KEY_COMMAND:", N_("ユーザ登録コマンド"), 16),
};

void RunOperationPage2() {
  RunSubmenuPage({.title = N_("動作環境の設定２"), .items = kOperation2Items, .count = ItemCount(kOperation2Items),
                  .anchor = kEnvironmentAnchor, .helpPage = 7, .frame = PageFrame::kFullPage});
  ClearWorkArea();
}

// ---- the editor: a dialog over the submenu ------------------------------------------------------

void RunEditorPage() {
  constexpr PageItem kEditor = {.key = "EDITOR:", .kind = ValueKind::kString, .readLimit = 63};
  ItemValue value;
  ReadItem(kEditor, value);
  HideMousePointer();
  OpenDialog(26, 7, 78, 13);
  PutText(32, 9, _("使用するエディタ"), 4, 0);
  DrawInputBox(32, 9, value.text, 32);
  ShowMousePointer();
  if (EditField(32, 11, value.text, 32) != 1) return;
  // Key and text only: no TAB, no comment; a file without the key keeps without it. A stored
  // name longer than the 63 bytes read goes back whole unless it was edited.
  BuildRawLine(kEditor.key, ItemText(kEditor, value), "");
  (void)PutLine(kEditor.key, kReplaceOnly);
}

// ---- display -------------------------------------------------------------------------------------

const char* const kSleepNames[] = {N_("丸くなった猫"), N_("寝る時計"), N_("三日月")};

constexpr PageItem kDisplayItems[] = {
    {.key = "PRINTER:", .label = N_("プリンターの状態を表示するか"), .row = 8},
    {.key = "TODAY_BLINK:", .label = N_("カレンダーで当日をブリンクするか"), .row = 10},
    {.key = "SLEEP:", .label = N_("おやすみモードのキャラクタ"), .kind = ValueKind::kChoice, .row = 12,
     .maximum = 2, .choices = kSleepNames},
    {.key = "SCH_INDICATION:", .label = N_("起動時にスケジュールを表示するか"), .row = 14},
    {.key = "SCH_NEXT_TIME:", .label = N_("スケジュールを表示する時間"), .kind = ValueKind::kNumber, .row = 16,
     .maximum = 10, .onlyWhileYes = 3},
};

void RunDisplayPage() {
  RunSubmenuPage({.title = N_("表示の設定"), .items = kDisplayItems, .count = ItemCount(kDisplayItems),
                  .anchor = kEnvironmentAnchor, .helpPage = 8, .mouse = true});
}

// ---- time signal -----------------------------------------------------------------------------------

constexpr PageItem kTimeSignalItems[] = {
    {.key = "ALARM:", .label = N_("時報を鳴らすか"), .row = 9},
    {.key = "ALARM_PRO:", .label = N_("時報用外部プログラム名"), .kind = ValueKind::kString, .row = 11,
     .valueCol = 28, .valueRow = 13, .maximum = 47, .onlyWhileYes = 0, .readLimit = 47, .inputWidth = 47},
};

void RunTimeSignalPage() {
  RunSubmenuPage({.title = N_("時報の設定"), .items = kTimeSignalItems, .count = ItemCount(kTimeSignalItems),
                  .anchor = kEnvironmentAnchor, .helpPage = 10, .tabToggles = true});
}

// ---- title -------------------------------------------------------------------------------------------

// The title is read with 18 bytes but typed with up to 19, which are written whole.
constexpr PageItem kTitleItems[] = {
    {.key = "PRINT_NUM:", .label = N_("メニュー項目の番号を表示するか"), .row = 9},
    {.key = "TITLE_GR:", .label = N_("グラフィック文字を使用するか"), .row = 11},
    {.key = "MENU_TITLE:", .label = N_("ユーザ独自のタイトル文字列"), .kind = ValueKind::kString, .row = 13,
     .valueCol = 28, .valueRow = 15, .maximum = 19, .readLimit = 18, .inputWidth = 18},
};

// The editor takes the two switches at once: item numbers in its lists, and its own title as
// graphic glyphs or as text. The old title goes from inside the header bar's frame, whose
// bevels stay.
void UseTitleSwitches(PageRun& run) {
  Ui.printNumbers = run.values[0].number;
  Ui.graphicTitle = run.values[1].number;
  HideMousePointer();
  FillBox(80, 15, 215, 33, 0);
  ClearArea(11, 2, 30, 2);
  DrawProgramTitle();
  ShowMousePointer();
}

void RunTitlePage() {
  RunSubmenuPage({.title = N_("タイトルの設定"), .items = kTitleItems, .count = ItemCount(kTitleItems),
                  .anchor = kEnvironmentAnchor, .helpPage = 11, .tabToggles = true,
                  .accepted = UseTitleSwitches});
}

// ---- the submenu --------------------------------------------------------------------------------------

int selectedEntry = 0;

constexpr void (*kPages[])() = {RunOperationPage1, RunOperationPage2, RunEditorPage,
                                RunDisplayPage,    RunSaverPage,      RunTimeSignalPage,
                                RunTitlePage};

}  // namespace

int RunEnvironmentMenu() {
  return RunSubmenu({.title = N_("メニュー環境の設定"), .list = 0, .digits = 7, .selected = &selectedEntry,
                     .pages = kPages});
}

}  // namespace qxm
