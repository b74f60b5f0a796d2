// The five list pages of the manager submenu: address-book files and external programs in fixed
// rows, memory dial, pager dial and pager messages in a scrolling window of ten rows. The user is
// always typing in one field; RETURN stores the whole list, any other leaving key drops the edits.
#include <cstring>
#include <string>

#include "manager/manager_lists.h"
#include "manager/manager_screens.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/input_field.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace qxm {

namespace {

constexpr int kHelpPage = 17;
constexpr int kGreen = 4, kWhite = 7, kBlink = 2, kReverse = 4;
constexpr int kWindowRows = 10;
constexpr int kFirstRow = 9;

// The memory dial's window is where the user left it, for the whole run.
int dialCursor = 0, dialTop = 0;

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// At most n bytes of the text, never half a double-byte character: a field holding more than
// its edit maximum is shown within its box instead of running on into the next row.
std::string Clip(const char* text, int n) {
  int length = 0;
  const int size = static_cast<int>(std::strlen(text));
  while (length < size) {
    const int step = IsLead(static_cast<unsigned char>(text[length])) ? 2 : 1;
    if (length + step > n || length + step > size) break;
    length += step;
  }
  return std::string(text, length);
}

void DrawHeadings(const ListSpec& spec) {
  HideMousePointer();
  OpenFullPage(spec.title);
  for (int f = 0; f < 2; ++f) PutText(spec.headingColumn[f], 7, spec.heading[f], Ui.LiveColours[6], kReverse);
  PutText(7, 21, spec.hint, Ui.LiveColours[6], kBlink);
}

// A store the buffer refused was reported by the store's own message, which covered the page;
// the page stays open with its edits.
bool Store(ManagerList list, const ListSlots& slots) { return StoreList(list, slots) == ListStore::kStored; }

void Leave() {
  ClearWorkArea();
  ShowMousePointer();
}

// ---- fixed rows ---------------------------------------------------------------------------------

struct FixedLayout {
  int column[2];
  int rowStep;  // 1: one row an entry; 2: an input box below each row of headings
};

FixedLayout LayoutOf(ManagerList list) {
  if (list == ManagerList::kAddressFiles) return {{6, 32}, 1};
  return {{6, 23}, 2};
}

void DrawFixedList(ManagerList list, const ListSlots& slots) {
  const ListSpec& spec = ListSpecOf(list);
  DrawHeadings(spec);
  if (list == ManagerList::kAddressFiles) {
    for (int i = 0; i < spec.entries; ++i) {
      const int row = kFirstRow + i, y = (row - 1) * 16 - 2;
      DrawSunkenFrame(40, y, 240, y + 18);
      DrawSunkenFrame(244, y, 534, y + 18);
      for (int f = 0; f < 2; ++f)
        PutText(f == 0 ? 6 : 32, row, Clip(slots.entry[i].field[f], spec.editMax[f]).c_str(), kGreen, 0);
    }
  } else {
    for (int i = 0; i < spec.entries; ++i) {
      DrawInputBox(6, 7 + 2 * i, Clip(slots.entry[i].field[0], spec.editMax[0]).c_str(), spec.editMax[0]);
      DrawInputBox(23, 7 + 2 * i, Clip(slots.entry[i].field[1], spec.editMax[1]).c_str(), spec.editMax[1]);
    }
  }
}

void RunFixedListPage(ManagerList list) {
  const ListSpec& spec = ListSpecOf(list);
  const FixedLayout layout = LayoutOf(list);
  ListSlots slots;
  ReadList(list, slots);
  int entry = 0, field = 0;
  DrawFixedList(list, slots);
  for (;;) {
    const int row = kFirstRow + layout.rowStep * entry;
    const int result = EditField(layout.column[field], row, slots.entry[entry].field[field], spec.editMax[field]);
    if (result == 1) {
      if (Store(list, slots)) break;
      DrawFixedList(list, slots);
    } else if (result == keys::kTab) {
      field = 1 - field;
    } else if (result == keys::kUp) {
      entry = entry == 0 ? spec.entries - 1 : entry - 1;
    } else if (result == keys::kDown) {
      entry = entry == spec.entries - 1 ? 0 : entry + 1;
    } else if (result == keys::kHelp) {
      ShowHelpPage(kHelpPage);
      DrawFixedList(list, slots);
    } else {
      break;
    }
  }
  Leave();
}

// ---- the scrolling window -------------------------------------------------------------------

int FieldColumn(int field) { return field == 0 ? 6 : 37; }

void DrawScrollRows(const ListSpec& spec, const ListSlots& slots, int top) {
  ClearArea(3, kFirstRow, 78, kFirstRow + kWindowRows - 1);
  for (int i = 0; i < kWindowRows && top + i < kMaxListEntries; ++i) {
    const int entry = top + i, row = kFirstRow + i;
    char number[4];
    PadNumber3(entry + 1, number);
    PutText(3, row, number, kWhite, 0);
    for (int f = 0; f < 2; ++f)
      PutText(FieldColumn(f), row, Clip(slots.entry[entry].field[f], spec.slot[f] - 1).c_str(), kGreen, 0);
  }
}

void DrawScrollPage(const ListSpec& spec, ListSlots& slots, int top) {
  DrawHeadings(spec);
  CompactScrollList(slots);
  for (int row = kFirstRow; row < kFirstRow + kWindowRows; ++row) {
    const int y = (row - 1) * 16 - 2;
    DrawSunkenFrame(40, y, 280, y + 18);
    DrawSunkenFrame(284, y, 534, y + 18);
  }
  DrawScrollRows(spec, slots, top);
}

void RunScrollListPage(ManagerList list, int& cursor, int& top) {
  const ListSpec& spec = ListSpecOf(list);
  ListSlots slots;
  ReadList(list, slots);
  if (cursor < 0 || cursor >= kMaxListEntries) cursor = 0;
  if (top < 0 || top > kMaxListEntries - kWindowRows || cursor < top || cursor >= top + kWindowRows) top = 0;
  if (cursor >= top + kWindowRows) cursor = top;
  int field = 0;
  DrawScrollPage(spec, slots, top);
  for (;;) {
    const int row = kFirstRow + cursor - top;
    const int result = EditField(FieldColumn(field), row, slots.entry[cursor].field[field], spec.editMax[field]);
    if (result == 1) {
      if (Store(list, slots)) break;
      DrawScrollPage(spec, slots, top);
    } else if (result == keys::kTab || result == keys::kUp || result == keys::kDown) {
      const int highest = CompactScrollList(slots);
      if (result == keys::kUp && cursor > 0) {
        if (cursor == top) --top;
        --cursor;
      } else if (result == keys::kDown && cursor <= highest && cursor < kMaxListEntries - 1) {
        if (cursor == top + kWindowRows - 1) ++top;
        ++cursor;
      } else if (result == keys::kTab) {
        field = 1 - field;
      }
      DrawScrollRows(spec, slots, top);
    } else if (result == keys::kHelp) {
      ShowHelpPage(kHelpPage);
      DrawScrollPage(spec, slots, top);
    } else {
      break;
    }
  }
  Leave();
}

}  // namespace

void RunAddressFilesPage() { RunFixedListPage(ManagerList::kAddressFiles); }

void RunExternalProgramsPage() { RunFixedListPage(ManagerList::kExternalPrograms); }

void RunMemoryDialPage() { RunScrollListPage(ManagerList::kMemoryDial, dialCursor, dialTop); }

void RunPagerDialPage() {
  int cursor = 0, top = 0;
  RunScrollListPage(ManagerList::kPagerDial, cursor, top);
}

void RunPagerMessagesPage() {
  int cursor = 0, top = 0;
  RunScrollListPage(ManagerList::kPagerMessages, cursor, top);
}

}  // namespace qxm
