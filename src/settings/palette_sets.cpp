// Palette sets in the data file: reading the block, a set's levels, deleting and saving a set.
// Used by the screen-colour page.
#include "settings/palette_sets.h"

#include <cstring>
#include <string>

#include "machine/text_screen.h"
#include "store/text_store.h"

namespace qxm {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The set block: the line after the top line and the end line that closes it; false when the
// file has no top line or no end line after it.
bool FindBlock(int& first, int& end) {
  const int top = FindLineAt(DataBuffer, 0, kSetsTopKey);
  if (top < 0) return false;
  first = NextLine(DataBuffer, top);
  end = FindLineAt(DataBuffer, first, kSetsEndKey);
  return end >= 0;
}

// The data token of a line (leading blanks skipped; a space, TAB or ";" ends it).
void DataToken(const char* line, char* out, int capacity) {
  while (IsBlank(*line)) ++line;
  int n = 0;
  while (line[n] && !IsBlank(line[n]) && line[n] != ';' && n < capacity - 1) {
    out[n] = line[n];
    ++n;
  }
  out[n] = '\0';
}

// At most n bytes of text, never ending on the first byte of a double-byte character.
void CopyWhole(char* out, const char* text, int n) {
  int i = 0;
  while (text[i] && i < n) {
    const int length = IsLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] ? 2 : 1;
    if (i + length > n) break;
    i += length;
  }
  std::memcpy(out, text, i);
  out[i] = '\0';
}

char LevelCharacter(int level) {
  level &= 0x0F;  // what the palette shows for a level read from the file outside 0-15
  return static_cast<char>(level < 10 ? '0' + level : 'A' + level - 10);
}

}  // namespace

int LoadPaletteSets(PaletteSets& sets) {
  sets.count = 0;
  int p = 0, end = 0;
  if (!FindBlock(p, end)) return -1;
  while (p < end && sets.count < kMaxPaletteSets) {
    char line[kLineCapacity];
    const int next = ReadLine(DataBuffer, p, line);
    PaletteSet& set = sets.sets[sets.count++];
    DataToken(line, set.data, sizeof set.data);
    const char* semicolon = std::strrchr(line, ';');
    CopyWhole(set.name, semicolon ? semicolon + 1 : "", kSetNameBytes);
    if (next <= p) break;
    p = next;
  }
  return sets.count - 1;
}

void SetLevels(const PaletteSet& set, int levels[9][3]) {
  const int length = static_cast<int>(std::strlen(set.data));
  for (int i = 0; i < kSetLevels; ++i) {
    const char c = i < length ? set.data[i] : '\0';
    int level = 0;
    if (c >= '0' && c <= '9') level = c - '0';
    else if (c >= 'A' && c <= 'F') level = c - 'A' + 10;
    levels[i / 3][i % 3] = level;
  }
}

void DeletePaletteSet(const PaletteSets& sets, int index) {
  if (index < 0 || index >= sets.count) return;
  int p = 0, end = 0;
  if (!FindBlock(p, end)) return;
  while (p < end) {
    char line[kLineCapacity], token[kSetDataBytes + 1];
    const int next = ReadLine(DataBuffer, p, line);
    DataToken(line, token, sizeof token);
    if (std::strcmp(token, sets.sets[index].data) == 0) {
      RemoveSpan(DataBuffer, p, next);
      return;
    }
    if (next <= p) return;
    p = next;
  }
}

bool SavePaletteSet(const int levels[9][3], const char* name) {
  std::string line;
  for (int i = 0; i < kSetLevels; ++i) line += LevelCharacter(levels[i / 3][i % 3]);
  line += "\t\t;;";
  line += name;
  line += "\r\n";

  int at = 0, end = 0;
  std::string text;
  if (FindBlock(at, end)) {
    at = end;  // the new set becomes the last one
    text = line;
  } else if (FindLineAt(DataBuffer, 0, kSetsTopKey) >= 0) {
    // A top line without an end line after it: the new set and an end line follow the top
    // line, so that the block is whole again and no other line moves into or out of it.
    at = NextLine(DataBuffer, FindLineAt(DataBuffer, 0, kSetsTopKey));
    text = line + kSetsEndKey + "\r\n";
  } else {
    // No block: top line, set and end line go together before the operating-environment header.
    at = FindLine(DataBuffer, 0, kSectionHeaders[1]);
    text = std::string(kSetsTopKey) + "\r\n" + line + kSetsEndKey + "\r\n";
  }
  if (!OpenGap(DataBuffer, at, static_cast<int>(text.size()))) return false;
  std::memcpy(DataBuffer.bytes + at, text.data(), text.size());
  return true;
}

}  // namespace qxm
