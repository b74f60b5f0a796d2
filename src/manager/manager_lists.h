// The manager's five lists in the data file: address-book files, external programs, memory
// dial, pager dial and pager messages. Each is the block of entry lines between a start and an
// end marker line; an entry is two fields written as first + ";" + second.
#pragma once

namespace qxm {

constexpr int kMaxListEntries = 16;
constexpr int kListFieldCapacity = 65;  // the widest slot (64 bytes) and a NUL

enum class ManagerList { kAddressFiles, kExternalPrograms, kMemoryDial, kPagerDial, kPagerMessages };

struct ListLayout {
  const char* title;
  const char* startMarker;
  const char* endMarker;
  int entries;                 // 8 or 6 fixed rows, 16 in a scrolling window
  int scrolling;               // the second field follows the last ";" instead of the first
  int slot[2];                 // bytes a field is read into, its NUL included
  int editMax[2];
  const char* heading[2];
  int headingColumn[2];
  const char* hint;
};
const ListLayout& ListLayoutOf(ManagerList list);

struct ListEntry {
  char field[2][kListFieldCapacity] = {};
};

struct ListSlots {
  ListEntry entry[kMaxListEntries];
};

// How many bytes of text[0, length) fit in n bytes without splitting a double-byte character.
int WholeCharactersWithin(const char* text, int length, int n);

// Splits an entry line into its two fields, each cut to its slot less one byte (never inside
// a double-byte character).
void SplitEntryLine(const ListLayout& layout, const char* line, ListEntry& entry);

// Reads the entry lines between the markers into the slots, all emptied first; at most as many
// lines as the list has entries. A list without its start marker, or without an end marker after
// it, reads as empty.
void ReadList(ManagerList list, ListSlots& slots);

enum class ListStore { kStored, kStoreFull };
// Replaces the block by the start marker and every entry whose two fields are both non-empty.
// A missing or misplaced marker never costs a line of the text:
//   - both markers missing: a new block goes directly above the function-key section's header;
//   - no start marker: it goes directly above the end marker line, with the entries;
//   - no end marker after the start marker: the end marker follows the stored entries, and the
//     lines that stood after the start marker stay where they are.
// Nothing changes when the text would outgrow the data buffer (the store-full handler is told).
ListStore StoreList(ManagerList list, const ListSlots& slots);

// One pass that closes gaps: every slot below an empty one moves up by one. Returns the highest
// counted index (the count of non-empty slots met less one, or 0 when there were none).
int CompactScrollList(ListSlots& slots);

}  // namespace qxm
