// The one pattern every settings page follows: value kinds with their readers and line writers,
// the insertion rule, the item table and the common key loop with Q/U/B, HELP and the mouse.
// Used by the settings pages (text colours, screen colours, mouse, environment, batch, FEP) and
// the manager's pages.
//
// How a page is written
// ---------------------
// A plain page is a table of its items plus a PageDef, and its entry routine is two lines:
//
//   constexpr PageItem kItems[] = {
//       {.key = "RETRACT:", .label = "ＨＤＤをリトラクトするか", .row = 8},  // yes/no by default
//       {.key = "ECHO_ON:", .label = "バッチの表示を見るか", .row = 10},
//   };
//   constexpr PageDef kPage = {.title = "動作環境の設定１", .items = kItems, .count = 2, .anchor = 2,
//                              .helpPage = 5, .mouse = true, .tabToggles = true};
//   PageRun run;  RunPage(kPage, run);
//
// RunPage reads every item with its kind's reader, draws the page, runs the common loop and, on
// RETURN, writes every item in item order with its kind's writer and the page's insertion rule.
// What a page's own description does differently goes into the PageItem fields (columns, the
// input row of a string, maxima, defaults, "reachable only while item K is yes") and into the
// hooks of PageDef, each of which replaces or follows one step of the pattern:
//
//   opened      runs once the items are read, before the first draw (live values take them)
//   drawBody    draws the items (default: label box and value of each item)
//   markItem    marks an item as current / plain (default: HighlightRow on its label box)
//   showValue   shows an item's value (default: the kind's Yes/No buttons, value or input box)
//   handleKey   gets every key first (after the mouse is turned into keys); returns what it did
//   changed     runs after the loop changed an item with LEFT/RIGHT/TAB (live preview)
//   accepted    runs on RETURN before the lines are written (the page may set live values)
//   writeLines  replaces the standard writing of the items' lines
//   cancelled   runs on ESC (restore live values from run.entry)
//
// Pages whose loop differs wholly (palette editing, palette sets, saver list, FEP registration,
// calendar, lists) keep their own loops and still use ReadItem, BuildItemLine / WriteItem,
// StepValue, HandleTopLevelKey, PageMouseKey and DrawPointerOnDirectStart from here.
#pragma once
#include "machine/keyboard.h"
#include "store/text_store.h"

namespace qxm {

enum class ValueKind {
  kYesNo,          // flag: yes unless the stored value begins with "-" (missing: yes)
  kPlusYesNo,      // flag: yes only when the stored value begins with "+" (missing: no)
  kNumber,         // number, written key + decimal
  kTabNumber,      // number, written key + TAB + decimal
  kChoice,         // number 0..maximum shown by name (choices), written as kNumber
  kString,         // text cut to readLimit bytes, written key + TAB + text
  kFlaggedString,  // flag + text: "+"/"-", TAB, text; written with a single TAB before ";"
};

// Insertion rule of a page: insert before section anchor 0-6, or replace only.
constexpr int kReplaceOnly = -1;

struct PageItem {
  const char* key = nullptr;    // nullptr: an item that is not a key line (never read or written)
  const char* label = "";       // on-screen label, also the line comment
  ValueKind kind = ValueKind::kYesNo;
  int row = 8;                  // the label box's row
  int col = 28;                 // the label box's column
  int valueCol = 65;            // Yes/No buttons, value box, or the text of a string
  int valueRow = 0;             // the row of a string's text (0: the label row; value box there)
  int maximum = 1;              // number/choice: the largest value (the smallest is 0);
                                // string: the EditField maximum
  int defaultValue = 0;         // number/choice read when the key is missing
  int onlyWhileYes = -1;        // item index of a yes/no item; this item is reachable by UP/DOWN
                                // only while that item is yes (-1: always)
  int readLimit = 127;          // string: bytes kept when read
  int inputWidth = 0;           // string: >0 draws an input box of this width two rows below
                                // valueRow - 2 (DrawInputBox); 0 draws a value box at valueRow
  const char* const* choices = nullptr;  // choice: names 0..maximum
  const char* comment = nullptr;         // line comment when it is not the label
};

constexpr int kMaxPageItems = 32;

struct ItemValue {
  int number = 0;                // yes/no flag, number, choice, or the flag of a flagged string
  char text[kLineCapacity] = {};  // string, flagged string
  // A stored string longer than the item's read limit, whole: text shows it cut to the limit, and
  // while text is still that cut the line is written with the whole value, so that accepting a
  // page never shortens what the user did not edit.
  char whole[kLineCapacity] = {};
};

enum class PageFrame { kRightPanel, kFullPage, kNone };

enum class PageResult { kAccepted, kCancelled, kQuit };

// What a page's handleKey did with a key.
enum class KeyAction {
  kNotHandled,  // the common loop handles the key
  kHandled,     // done; the loop reads the next key
  kRedraw,      // the whole page is drawn again (values and cursor kept)
  kAccept,      // as RETURN
  kCancel,      // as ESC
};

struct PageDef;

// A running page: its values, the values as read on entry, and the cursor.
struct PageRun {
  const PageDef* page = nullptr;
  ItemValue values[kMaxPageItems];
  ItemValue entry[kMaxPageItems];
  int cursor = 0;
  void* context = nullptr;  // the page's own state, for its hooks
};

struct PageDef {
  const char* title = "";
  const PageItem* items = nullptr;
  int count = 0;
  int anchor = kReplaceOnly;
  int helpPage = -1;            // -1: HELP does nothing
  PageFrame frame = PageFrame::kRightPanel;
  int frameKind = 0;            // OpenSettingsPage kind
  bool topLevel = false;        // Q, U and B are page keys (top-level pages and submenus)
  bool mouse = false;           // PollMouse context 2 after every key read
  bool tabToggles = false;      // TAB toggles yes/no items too
  bool hidePointer = false;     // the mouse pointer stays hidden while the page runs

  void (*opened)(PageRun& run) = nullptr;
  void (*drawBody)(PageRun& run) = nullptr;
  void (*markItem)(PageRun& run, int item, int current) = nullptr;
  void (*showValue)(PageRun& run, int item, int changed) = nullptr;
  KeyAction (*handleKey)(PageRun& run, KeyCode key) = nullptr;
  void (*changed)(PageRun& run, int item) = nullptr;
  void (*accepted)(PageRun& run) = nullptr;
  void (*writeLines)(PageRun& run) = nullptr;
  void (*cancelled)(PageRun& run) = nullptr;
};

// ---- kinds: readers and writers ----------------------------------------------------------------
// Reads item's key from the DataBuffer into value by its kind (missing: the kind's default).
void ReadItem(const PageItem& item, ItemValue& value);
// A string's text as its line is written and as the editor uses it: the whole stored value while
// the shown one is still exactly its cut, else what the user left.
const char* ItemText(const PageItem& item, const ItemValue& value);
// Builds item's line into LineBuffer by its kind; the comment only while comment keeping is on.
void BuildItemLine(const PageItem& item, const ItemValue& value);
// Builds and stores item's line with the insertion rule (anchor 0-6 or kReplaceOnly). False when
// the store was full and kept the text as it was.
bool WriteItem(const PageItem& item, const ItemValue& value, int anchor);

// LEFT (direction -1) or RIGHT (+1) on a value of range 0..maximum, wrapping at the ends. A value
// read from the file outside the range steps into it: down to maximum, up to 0.
int StepValue(int value, int maximum, int direction);
// The number right-aligned in three cells (out: 4 bytes).
void FormatNumber3(int number, char* out);

// ---- the common loop -------------------------------------------------------------------------
// Reads the items, runs the page and writes it on RETURN. run.page is set; run.context may be set
// by the caller beforehand. A kQuit result wrote nothing and restored nothing.
PageResult RunPage(const PageDef& page, PageRun& run);
// The parts of RunPage, for pages that depart from it.
void ReadPageItems(PageRun& run);
void DrawPage(PageRun& run);
void WritePageItems(PageRun& run);
void MarkItem(PageRun& run, int item, int current);
void ShowItemValue(PageRun& run, int item, int changed);
// The next item from `from` in `direction` (-1 UP, +1 DOWN), wrapping, skipping unreachable ones.
int NeighbourItem(const PageRun& run, int from, int direction);
bool ItemReachable(const PageRun& run, int item);
// Moves the cursor, unmarking the old item and marking the new one.
void MoveCursor(PageRun& run, int item);
// The item whose label row is row, or -1.
int ItemAtRow(const PageRun& run, int row);

// The top-level keys: U and B toggle their option at once (true: handled); Q is the caller's.
bool HandleOptionKey(KeyCode key);
// The key a PollMouse(2) result stands for on a settings page: ESC, RETURN or B; 0 otherwise.
// A clicked row comes back in row (else 0).
KeyCode PageMouseKey(int mouseResult, int& row);
// The result a top-level page's entry routine returns: 1 for a quit request, else 0.
inline int TopLevelResult(PageResult result) { return result == PageResult::kQuit ? 1 : 0; }
// A page opened from a submenu: what it did is no concern of the submenu, which draws itself
// again afterwards.
inline void RunSubmenuPage(const PageDef& page) {
  PageRun run;
  (void)RunPage(page, run);
}
// The number of items of a page's table, for PageDef::count.
template <int N>
constexpr int ItemCount(const PageItem (&)[N]) {
  return N;
}

// The first full draw of a page the program was started on also draws the mouse pointer.
void DrawPointerOnDirectStart();

}  // namespace qxm
