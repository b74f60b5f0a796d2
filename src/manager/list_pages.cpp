// The five list pages of the manager submenu: address-book files and external programs in fixed
// rows, memory dial, pager dial and pager messages in a scrolling window of ten rows. One routine
// runs them all from the table below. The user is always typing in one field; RETURN stores the
// whole list, any other leaving key drops the edits.
#include <cstring>
#include <string>

#include "manager/manager_lists.h"
#include "manager/manager_screens.h"
#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/input_field.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

constexpr int kHelpPage = 17;
constexpr int kGreen = 4, kWhite = 7, kBlink = 2, kReverse = 4;
constexpr int kWindowRows = 10;
constexpr int kFirstRow = 9;

// How a list's rows look: two framed fields a row, an input box below each row of headings, or
// the numbered scrolling window.
enum class ListLook { kFramedRows, kInputBoxes, kScrollWindow };

struct ListPage {
  ManagerList list;
  ListLook look;
  int column[2];  // where each field is shown and edited
  int rowStep;    // rows from one entry to the next
};

const ListPage kPages[] = {
    {ManagerList::kAddressFiles, ListLook::kFramedRows, {6, 32}, 1},
    {ManagerList::kExternalPrograms, ListLook::kInputBoxes, {6, 23}, 2},
    {ManagerList::kMemoryDial, ListLook::kScrollWindow, {6, 37}, 1},
    {ManagerList::kPagerDial, ListLook::kScrollWindow, {6, 37}, 1},
    {ManagerList::kPagerMessages, ListLook::kScrollWindow, {6, 37}, 1},
};

const ListPage& PageOf(ManagerList list) { return kPages[static_cast<int>(list)]; }

bool Scrolls(const ListPage& page) { return page.look == ListLook::kScrollWindow; }

// The memory dial's window is where the user left it, for the whole run.
int dialCursor = 0, dialTop = 0;

// At most n bytes of the text, whole characters only: a field holding more than its edit maximum
// is shown within its box instead of running on into the next row.
std::string Clip(const char* text, int n) {
  return std::string(text, WholeCharactersWithin(text, static_cast<int>(std::strlen(text)), n));
}

// The ten rows of the window from entry top on: the entry number, then the two fields.
void DrawScrollRows(const ListPage& page, const ListSlots& slots, int top) {
  const ListLayout& layout = ListLayoutOf(page.list);
  ClearArea(3, kFirstRow, 78, kFirstRow + kWindowRows - 1);
  for (int i = 0; i < kWindowRows && top + i < kMaxListEntries; ++i) {
    const int entry = top + i, row = kFirstRow + i;
    char number[4];
    PadNumber3(entry + 1, number);
    PutText(3, row, number, kWhite, 0);
    for (int f = 0; f < 2; ++f)
      PutText(page.column[f], row, Clip(slots.entry[entry].field[f], layout.slot[f] - 1).c_str(), kGreen, 0);
  }
}

void DrawListPage(const ListPage& page, ListSlots& slots, int top) {
  const ListLayout& layout = ListLayoutOf(page.list);
  HideMousePointer();
  OpenFullPage(layout.title);
  for (int f = 0; f < 2; ++f) PutText(layout.headingColumn[f], 7, Shown(layout.heading[f]), Ui.LiveColours[6], kReverse);
  PutText(7, 21, Shown(layout.hint), Ui.LiveColours[6], kBlink);
  switch (page.look) {
    case ListLook::kFramedRows:
      for (int i = 0; i < layout.entries; ++i) {
        const int row = kFirstRow + i, y = (row - 1) * 16 - 2;
        DrawSunkenFrame(40, y, 240, y + 18);
        DrawSunkenFrame(244, y, 534, y + 18);
        for (int f = 0; f < 2; ++f)
          PutText(page.column[f], row, Clip(slots.entry[i].field[f], layout.editMax[f]).c_str(), kGreen, 0);
      }
      return;
    case ListLook::kInputBoxes:
      // Each box is drawn around the row two below the one it is given.
      for (int i = 0; i < layout.entries; ++i)
        for (int f = 0; f < 2; ++f)
          DrawInputBox(page.column[f], kFirstRow - 2 + 2 * i, Clip(slots.entry[i].field[f], layout.editMax[f]).c_str(),
                       layout.editMax[f]);
      return;
    case ListLook::kScrollWindow:
      CompactScrollList(slots);
      for (int row = kFirstRow; row < kFirstRow + kWindowRows; ++row) {
        const int y = (row - 1) * 16 - 2;
        DrawSunkenFrame(40, y, 280, y + 18);
        DrawSunkenFrame(284, y, 534, y + 18);
      }
      DrawScrollRows(page, slots, top);
      return;
  }
}

// UP (-1) or DOWN (+1). Fixed rows wrap between the first and the last entry. The window first
// closes one gap; it then goes up while there is an entry above, and down at most one entry past
// the last one counted, scrolling by one at its edges.
void MoveEntry(const ListPage& page, ListSlots& slots, int direction, int& cursor, int& top) {
  const int entries = ListLayoutOf(page.list).entries;
  if (!Scrolls(page)) {
    cursor = (cursor + (direction < 0 ? entries - 1 : 1)) % entries;
    return;
  }
  const int highest = CompactScrollList(slots);
  if (direction < 0 && cursor > 0) {
    if (cursor == top) --top;
    --cursor;
  } else if (direction > 0 && cursor <= highest && cursor < kMaxListEntries - 1) {
    if (cursor == top + kWindowRows - 1) ++top;
    ++cursor;
  }
  DrawScrollRows(page, slots, top);
}

void RunListPage(ManagerList list, int& cursor, int& top) {
  const ListPage& page = PageOf(list);
  const ListLayout& layout = ListLayoutOf(list);
  ListSlots slots;
  ReadList(list, slots);
  const int window = Scrolls(page) ? kWindowRows : layout.entries;
  if (cursor < 0 || cursor >= layout.entries) cursor = 0;
  if (top < 0 || top > layout.entries - window || cursor < top || cursor >= top + window) top = 0;
  if (cursor >= top + window) cursor = top;
  int field = 0;
  DrawListPage(page, slots, top);
  for (;;) {
    const int row = kFirstRow + page.rowStep * (cursor - top);
    const int result = EditField(page.column[field], row, slots.entry[cursor].field[field], layout.editMax[field]);
    if (result == 1) {
      // A store the buffer refused was reported by the store's own message, which covered the
      // page; the page stays open with its edits.
      if (StoreList(list, slots) == ListStore::kStored) break;
      DrawListPage(page, slots, top);
    } else if (result == keys::kUp || result == keys::kDown) {
      MoveEntry(page, slots, result == keys::kUp ? -1 : 1, cursor, top);
    } else if (result == keys::kTab) {
      if (Scrolls(page)) {
        CompactScrollList(slots);
        DrawScrollRows(page, slots, top);
      }
      field = 1 - field;
    } else if (result == keys::kHelp) {
      ShowHelpPage(kHelpPage);
      DrawListPage(page, slots, top);
    } else {
      break;
    }
  }
  ClearWorkArea();
  ShowMousePointer();
}

// The fixed lists and the pager lists start on their first entry at every visit.
void RunFromFirstEntry(ManagerList list) {
  int cursor = 0, top = 0;
  RunListPage(list, cursor, top);
}

}  // namespace

void RunAddressFilesPage() { RunFromFirstEntry(ManagerList::kAddressFiles); }
void RunExternalProgramsPage() { RunFromFirstEntry(ManagerList::kExternalPrograms); }
void RunMemoryDialPage() { RunListPage(ManagerList::kMemoryDial, dialCursor, dialTop); }
void RunPagerDialPage() { RunFromFirstEntry(ManagerList::kPagerDial); }
void RunPagerMessagesPage() { RunFromFirstEntry(ManagerList::kPagerMessages); }

}  // namespace qxm
