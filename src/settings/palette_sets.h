// Palette sets: named sets of the nine menu colours kept in the data file between the
// COL_DATA_TOP: and COL_DATA_END: lines. Used by the screen-colour page.
#pragma once

namespace qxm {

constexpr const char* kSetsTopKey = "COL_DATA_TOP:";
constexpr const char* kSetsEndKey = "COL_DATA_END:";
constexpr int kMaxPaletteSets = 32;
constexpr int kSetDataBytes = 31;
constexpr int kSetNameBytes = 16;
constexpr int kSetLevels = 27;  // nine colours of red, green and blue

struct PaletteSet {
  char data[kSetDataBytes + 1] = {};  // one character a level, item by item, R G B
  char name[kSetNameBytes + 1] = {};
};

struct PaletteSets {
  PaletteSet sets[kMaxPaletteSets];
  int count = 0;
};

// Reads the sets of the block (at most 32); the index of the last set, or -1 when there is none
// or the block lacks its end line after its top line.
int LoadPaletteSets(PaletteSets& sets);
// The set's 27 levels: "0"-"9" and "A"-"F" give 0-15, any other character, and a position past
// the end of a short data, gives 0.
void SetLevels(const PaletteSet& set, int levels[9][3]);
// Removes set index's line with its line end: the first line of the block whose data is the
// set's data (of two equal sets, the first goes).
void DeletePaletteSet(const PaletteSets& sets, int index);
// Stores the levels as a new last set named name, with the block's top and end lines when the
// file has no block. All of it or nothing (false, the store-full message shown).
bool SavePaletteSet(const int levels[9][3], const char* name);

}  // namespace qxm
