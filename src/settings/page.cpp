// The settings page pattern: kind readers and writers, the common key loop and its top-level
// keys and mouse rows. Used by every settings page through settings/page.h.
#include "settings/page.h"

#include <cstdio>
#include <cstring>

#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/input_field.h"
#include "ui/options.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

constexpr int kWhite = 7, kGreen = 4;

const char* CommentOf(const PageItem& item) { return item.comment ? item.comment : item.label; }

bool IsString(const PageItem& item) { return item.kind == ValueKind::kString; }
bool IsFlag(const PageItem& item) {
  return item.kind == ValueKind::kYesNo || item.kind == ValueKind::kPlusYesNo ||
         item.kind == ValueKind::kFlaggedString;
}

// A `valueRow` of 0 means the label's own row: row 10 with `valueRow` 0 puts the text on 10, with
// `valueRow` 12 on 12.
int TextRow(const PageItem& item) { return item.valueRow ? item.valueRow : item.row; }

// The name of a choice, or its number when the stored value lies outside the names.
void ChoiceText(const PageItem& item, int value, char* out, int capacity) {
  // `maximum` is itself a valid index, so the table needs `maximum` + 1 names. With `maximum` 3, a
  // stored 3 shows the fourth name and a stored 7 shows as a number.
  if (item.choices && value >= 0 && value <= item.maximum) {
    std::snprintf(out, capacity, "%s", Shown(item.choices[value]));
  } else {
    FormatNumber3(value, out);
  }
}

void ShowStandardValue(const PageItem& item, const ItemValue& value, int changed) {
  char text[kLineCapacity];
  switch (item.kind) {
    case ValueKind::kYesNo:
    case ValueKind::kPlusYesNo:
      DrawYesNo(item.valueCol, item.row, value.number);
      return;
    case ValueKind::kFlaggedString:
      DrawYesNo(item.valueCol, item.row, value.number);
      // Flipping the flag redraws the buttons alone and leaves the text box as it stands. The box
      // is drawn at the label's column here, not at `valueCol`, which the buttons occupy.
      if (!changed && item.inputWidth > 0)
        DrawInputBox(item.col, TextRow(item) - 2, value.text, item.inputWidth);
      return;
    case ValueKind::kNumber:
    case ValueKind::kTabNumber:
    case ValueKind::kChoice:
      if (item.kind == ValueKind::kChoice)
        ChoiceText(item, value.number, text, sizeof text);
      else
        FormatNumber3(value.number, text);
      // The box is drawn with the page; later changes only replace its text. The area is cleared
      // first because a shorter name would leave the end of a longer one on screen.
      if (changed) {
        // A changed value is written over the box's text in white.
        ClearArea(item.valueCol, item.row, item.valueCol + 13, item.row);
        PutText(item.valueCol, item.row, text, kWhite, 0);
      } else {
        DrawValueBox(item.valueCol, item.row, text, kGreen);
      }
      return;
    case ValueKind::kString:
      if (item.inputWidth > 0)
        DrawInputBox(item.valueCol, TextRow(item) - 2, value.text, item.inputWidth);
      else
        DrawValueBox(item.valueCol, TextRow(item), value.text, kGreen);
      return;
  }
}

void DrawStandardBody(PageRun& run) {
  for (int i = 0; i < run.page->count; ++i) {
    const PageItem& item = run.page->items[i];
    DrawLabelBox(item.col, item.row, item.label);
    ShowItemValue(run, i, 0);
  }
}

void ShowHelpAndRedraw(PageRun& run) {
  // With a negative `helpPage` no help is shown, yet the page is still drawn again.
  if (run.page->helpPage >= 0) ShowHelpPage(run.page->helpPage);
  DrawPage(run);
}

// Changes the current item as LEFT (-1) or RIGHT (+1) say; TAB comes as +1 on a flag.
void ChangeItem(PageRun& run, int direction) {
  const PageItem& item = run.page->items[run.cursor];
  ItemValue& value = run.values[run.cursor];
  if (IsFlag(item)) {
    value.number = value.number ? 0 : 1;
  } else if (item.kind == ValueKind::kString) {
    // Leaving here skips both the redraw and the `changed` hook, since nothing was altered.
    return;
  } else {
    value.number = StepValue(value.number, item.maximum, direction);
  }
  ShowItemValue(run, run.cursor, 1);
  // The hook comes last, so it finds the new value in `run.values` and can draw over what was just
  // shown.
  if (run.page->changed) run.page->changed(run, run.cursor);
}

enum class Outcome { kGoOn, kAccept, kCancel, kQuit };

// A string item: the keyboard belongs to EditField until one of its ending keys.
Outcome RunStringItem(PageRun& run) {
  const PageItem& item = run.page->items[run.cursor];
  // The field edits `run.values` in place, so the text is already changed when the user leaves by
  // any key; `run.entry` still has the text as read. `maximum` defaults to 1, so a string item has
  // to set its own.
  const int result = EditField(item.valueCol, TextRow(item), run.values[run.cursor].text, item.maximum);
  if (result == 1) return Outcome::kAccept;
  if (result == keys::kUp || result == keys::kDown) {
    // When no other item is reachable the neighbour is the item itself, the cursor stays, and the
    // loop enters the field again.
    MoveCursor(run, NeighbourItem(run, run.cursor, result == keys::kUp ? -1 : 1));
    return Outcome::kGoOn;
  }
  if (result == keys::kHelp) {
    ShowHelpAndRedraw(run);
    return Outcome::kGoOn;
  }
  return Outcome::kCancel;
}

Outcome HandleKey(PageRun& run, KeyCode key, int clickedRow) {
  const PageDef& page = *run.page;
  if (clickedRow) {
    // Only label rows count, so a click on any other row ends here without reaching the page's
    // hook.
    const int item = ItemAtRow(run, clickedRow);
    if (item < 0) return Outcome::kGoOn;
    // A click on the current item acts as RIGHT; on another it selects that item, reachable
    // or not.
    if (item != run.cursor) {
      MoveCursor(run, item);
      return Outcome::kGoOn;
    }
    // The click is turned into a key before the hook is called, so a page that handles RIGHT
    // itself handles the click the same way.
    key = keys::kRight;
  }
  if (key == 0) return Outcome::kGoOn;
  if (page.handleKey) {
    // Any answer but `kNotHandled` ends the key here, so a hook can take over even RETURN, ESC or
    // the top-level letters.
    switch (page.handleKey(run, key)) {
      case KeyAction::kNotHandled: break;
      case KeyAction::kHandled: return Outcome::kGoOn;
      case KeyAction::kRedraw: DrawPage(run); return Outcome::kGoOn;
      case KeyAction::kAccept: return Outcome::kAccept;
      case KeyAction::kCancel: return Outcome::kCancel;
    }
  }
  switch (key) {
    case keys::kReturn: return Outcome::kAccept;
    case keys::kEsc: return Outcome::kCancel;
    case keys::kUp: MoveCursor(run, NeighbourItem(run, run.cursor, -1)); return Outcome::kGoOn;
    case keys::kDown: MoveCursor(run, NeighbourItem(run, run.cursor, 1)); return Outcome::kGoOn;
    case keys::kLeft: ChangeItem(run, -1); return Outcome::kGoOn;
    case keys::kRight: ChangeItem(run, 1); return Outcome::kGoOn;
    case keys::kHelp: ShowHelpAndRedraw(run); return Outcome::kGoOn;
    case keys::kTab:
      if (page.tabToggles && IsFlag(page.items[run.cursor])) ChangeItem(run, 1);
      return Outcome::kGoOn;
    default: break;
  }
  if (page.topLevel) {
    // Letters are tested after the hook and the common keys, and only on top-level pages;
    // elsewhere they are ignored.
    if (IsLetterKey(key, 'Q')) return Outcome::kQuit;
    if (HandleOptionKey(key) && page.hidePointer) HideMousePointer();
  }
  return Outcome::kGoOn;
}

}  // namespace

// ---- kinds ------------------------------------------------------------------------------------

namespace {

int ReadLimitOf(const PageItem& item) {
  // One byte of the line capacity is kept for the terminator, however large the item's limit is.
  return item.readLimit < kLineCapacity - 1 ? item.readLimit : kLineCapacity - 1;
}

void KeepCut(const PageItem& item, ItemValue& value, const char* stored) {
  // The cut made here and the comparison in `ItemText` must use the same limit, or an untouched
  // text would count as edited. With a limit of 4, a stored "12345" shows "1234" and is written
  // back as "12345"; edited to "1239" it is written as "1239".
  CopyCutKeepingWhole(value.text, value.whole, stored, ReadLimitOf(item));
}

}  // namespace

const char* ItemText(const PageItem& item, const ItemValue& value) {
  return WholeUnlessEdited(value.text, value.whole, ReadLimitOf(item));
}

void ReadItem(const PageItem& item, ItemValue& value) {
  // Everything is reset first, so an item without a key ends with 0 and empty text; even its
  // `defaultValue` is not applied. A page fills such items in its `opened` hook.
  value = ItemValue{};
  if (!item.key) return;
  char stored[kLineCapacity] = {};
  const bool found = FindValue(DataBuffer, 0, item.key, stored, sizeof stored) != 0;
  switch (item.kind) {
    case ValueKind::kYesNo:
      // Only a leading "-" means no; a value with any other first character, or an empty one,
      // reads as yes.
      value.number = found && stored[0] == '-' ? 0 : 1;
      return;
    case ValueKind::kPlusYesNo:
      value.number = found && stored[0] == '+' ? 1 : 0;
      return;
    case ValueKind::kNumber:
    case ValueKind::kTabNumber:
    case ValueKind::kChoice:
      // The number is not held to `maximum` here; `ChoiceText` and `StepValue` deal with values
      // outside the range.
      value.number = found ? ParseNumber(stored) : item.defaultValue;
      return;
    case ValueKind::kString: {
      if (found) KeepCut(item, value, stored);
      return;
    }
    case ValueKind::kFlaggedString: {
      value.number = found && stored[0] == '-' ? 0 : 1;
      if (!found) return;
      // The text follows the sign; a value stored without one loses its first character.
      const char* p = stored;
      while (*p == ' ') ++p;
      // The test keeps `p` on the terminator when the value is empty or all spaces, so the text
      // comes out empty.
      if (*p) ++p;
      KeepCut(item, value, p);
      return;
    }
  }
}

void BuildItemLine(const PageItem& item, const ItemValue& value) {
  const char* comment = CommentOf(item);
  switch (item.kind) {
    case ValueKind::kYesNo:
    case ValueKind::kPlusYesNo:
      BuildFlagLine(item.key, value.number, comment);
      return;
    case ValueKind::kNumber:
    case ValueKind::kChoice:
      BuildNumberLine(item.key, value.number, comment);
      return;
    case ValueKind::kTabNumber:
      BuildTabNumberLine(item.key, value.number, comment);
      return;
    case ValueKind::kString:
      BuildTextLine(item.key, ItemText(item, value), comment);
      return;
    case ValueKind::kFlaggedString:
      BuildFlagTextLine(item.key, value.number, ItemText(item, value), comment);
      return;
  }
}

bool WriteItem(const PageItem& item, const ItemValue& value, int anchor) {
  // Nothing was refused, so an item without a key counts as written.
  if (!item.key) return true;
  // The line is built in the shared `LineBuffer`, so it has to be stored before another line is
  // built.
  BuildItemLine(item, value);
  return PutLine(item.key, anchor);
}

int StepValue(int value, int maximum, int direction) {
  // With `maximum` 5, RIGHT on 5 gives 0 and LEFT on 0 gives 5. A stored 9 goes to 5 on LEFT (8 is
  // still outside) and to 0 on RIGHT.
  const int next = value + (direction < 0 ? -1 : 1);
  if (next >= 0 && next <= maximum) return next;
  return direction < 0 ? maximum : 0;
}

void FormatNumber3(int number, char* out) { PadNumber3(number, out); }

// ---- the loop ---------------------------------------------------------------------------------

void ReadPageItems(PageRun& run) {
  for (int i = 0; i < run.page->count && i < kMaxPageItems; ++i) {
    ReadItem(run.page->items[i], run.values[i]);
    // The copy is taken before the `opened` hook runs, so values that hook sets are not in `entry`
    // unless it puts them there itself.
    run.entry[i] = run.values[i];
  }
}

void MarkItem(PageRun& run, int item, int current) {
  // The hook replaces the default entirely, so it must not call `MarkItem` for its own drawing:
  // that would call the hook again without end. The same holds for `showValue` and
  // `ShowItemValue`.
  if (run.page->markItem) {
    run.page->markItem(run, item, current);
    return;
  }
  const PageItem& it = run.page->items[item];
  HighlightRow(it.col, it.row, current ? 1 : 0);
}

void ShowItemValue(PageRun& run, int item, int changed) {
  if (run.page->showValue) {
    run.page->showValue(run, item, changed);
    return;
  }
  ShowStandardValue(run.page->items[item], run.values[item], changed);
}

void DrawPage(PageRun& run) {
  const PageDef& page = *run.page;
  // The flag stays 0 while the page is drawn. It returns to 1 below only if the page shows the
  // pointer; otherwise `RunPage` sets it on leaving.
  Ui.reShowPointer = 0;
  HideMousePointer();
  switch (page.frame) {
    case PageFrame::kRightPanel: OpenSettingsPage(page.frameKind, page.title); break;
    case PageFrame::kFullPage: OpenFullPage(page.title); break;
    case PageFrame::kNone: break;
  }
  if (page.drawBody)
    page.drawBody(run);
  else
    DrawStandardBody(run);
  // The mark goes on after the body, which would otherwise draw the label box over it.
  MarkItem(run, run.cursor, 1);
  if (page.hidePointer) {
    // A page started directly still places the pointer once, so that the main screen can show
    // it when the page is left.
    DrawPointerOnDirectStart();
    // The call before may have shown the pointer, so it is hidden once more.
    HideMousePointer();
    return;
  }
  Ui.reShowPointer = 1;
  ShowMousePointer();
  DrawPointerOnDirectStart();
}

void WritePageItems(PageRun& run) {
  const StoreFullReportedOnce once;
  // A refused line does not stop the rest, since a later line that does not grow may still fit.
  // Items out of reach of the cursor are written too.
  for (int i = 0; i < run.page->count; ++i) (void)WriteItem(run.page->items[i], run.values[i], run.page->anchor);
}

bool ItemReachable(const PageRun& run, int item) {
  const int gate = run.page->items[item].onlyWhileYes;
  // Only the gate's own value counts, not whether the gate is itself reachable. A gate index
  // outside the table leaves the item reachable.
  return gate < 0 || gate >= run.page->count || run.values[gate].number != 0;
}

int NeighbourItem(const PageRun& run, int from, int direction) {
  const int count = run.page->count;
  int item = from;
  for (int step = 0; step < count; ++step) {
    // Adding `count` - 1 steps back without a negative remainder: from item 0 of 4, UP gives (0 +
    // 3) % 4 = 3. After `count` steps the search is back at `from`, so it ends even when nothing
    // is reachable.
    item = (item + (direction < 0 ? count - 1 : 1)) % count;
    if (ItemReachable(run, item)) return item;
  }
  return from;
}

void MoveCursor(PageRun& run, int item) {
  if (item == run.cursor) return;
  MarkItem(run, run.cursor, 0);
  run.cursor = item;
  MarkItem(run, run.cursor, 1);
}

int ItemAtRow(const PageRun& run, int row) {
  // If two items share a label row, the first in the table is taken.
  for (int i = 0; i < run.page->count; ++i)
    if (run.page->items[i].row == row) return i;
  return -1;
}

bool HandleOptionKey(KeyCode key) {
  if (IsLetterKey(key, 'U')) {
    ToggleOption(1);
    return true;
  }
  if (IsLetterKey(key, 'B')) {
    ToggleOption(0);
    return true;
  }
  return false;
}

KeyCode PageMouseKey(int mouseResult, int& row) {
  row = 0;
  constexpr int kKeyB = 0x2D42;
  if (mouseResult == keys::kEsc || mouseResult == keys::kReturn || mouseResult == kKeyB)
    return static_cast<KeyCode>(mouseResult);
  // Rows 6-25 are clicked rows; the Comment box's U and the command-bar numbers do nothing here.
  if (mouseResult >= 6 && mouseResult <= 25) row = mouseResult;
  return 0;
}

void DrawPointerOnDirectStart() {
  if (Ui.pointerStarted != 1) return;
  // Moving the state from 1 to 2 makes later calls return at once, so redraws do not place the
  // pointer again.
  Ui.pointerStarted = 2;
  // A page's own drawing may have placed and shown the pointer already (the mouse page's
  // samples do); it is taken off first, so that the background kept under it is the page's and
  // moving it leaves no image behind.
  HideMousePointer();
  RefreshMousePointer();
  ShowMousePointer();
}

PageResult RunPage(const PageDef& page, PageRun& run) {
  run.page = &page;
  // A table longer than the run's value slots is a page's mistake: it opens nothing.
  if (page.count <= 0 || page.count > kMaxPageItems) return PageResult::kCancelled;
  ReadPageItems(run);
  if (page.opened) page.opened(run);
  // The cursor is checked after `opened`, so that hook or the caller may choose the starting item;
  // an index outside the table becomes 0.
  if (run.cursor < 0 || run.cursor >= page.count) run.cursor = 0;
  DrawPage(run);

  Outcome outcome = Outcome::kGoOn;
  while (outcome == Outcome::kGoOn) {
    // While a string item is current, `EditField` takes the input: `handleKey`, the top-level
    // letters and the mouse poll below are not reached.
    if (IsString(page.items[run.cursor])) {
      outcome = RunStringItem(run);
      continue;
    }
    KeyCode key = PollKey();
    int row = 0;
    if (page.mouse) {
      const KeyCode clicked = PageMouseKey(PollMouse(2), row);
      // A typed key wins over the mouse, and the clicked row is dropped with it; otherwise
      // `HandleKey` would act on the row and lose the key.
      if (key == 0) key = clicked;
      else row = 0;
    }
    outcome = HandleKey(run, key, row);
  }

  Ui.reShowPointer = 1;
  switch (outcome) {
    case Outcome::kAccept: {
      if (page.accepted) page.accepted(run);
      // A full store refuses every line that grows: it is said once for the whole accept.
      const StoreFullReportedOnce once;
      if (page.writeLines)
        page.writeLines(run);
      else
        WritePageItems(run);
      return PageResult::kAccepted;
    }
    case Outcome::kCancel:
      if (page.cancelled) page.cancelled(run);
      return PageResult::kCancelled;
    // Quitting calls neither `accepted` nor `cancelled`, so live values a page has changed stay as
    // they are.
    default:
      return PageResult::kQuit;
  }
}

}  // namespace qxm
