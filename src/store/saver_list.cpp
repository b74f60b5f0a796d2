// The saver list block of the data file (see saver_list.h).
#include "store/saver_list.h"
#include "store/catalogue.h"

#include <cstring>
#include <string>

namespace qxm {

namespace {

constexpr const char* kTopKey = "SAVER_PRO_TOP:";
constexpr const char* kEndKey = "SAVER_PRO_END:";

}  // namespace

const char* const kSaverListLabel = N_("セーバーランダム起動（１０個まで）");

int CompactLines(char lines[][kLineCapacity]) {
  int count = 0;
  for (int i = 0; i < kSaverLines; ++i) {
    if (lines[i][0] != '\0') {
      ++count;
    } else if (i < kSaverLines - 1) {
      std::memcpy(lines[i], lines[i + 1], kLineCapacity);
      ClearText(lines[i + 1], kLineCapacity);
    }
  }
  return count;
}

void LoadSaverList(char lines[kSaverLines][kLineCapacity]) {
  for (int i = 0; i < kSaverLines; ++i) ClearText(lines[i], kLineCapacity);
  const int top = FindLineAt(DataBuffer, 0, kTopKey);
  if (top < 0) return;
  int p = NextLine(DataBuffer, top);
  // Without an end line after the top line no line is known to be a list line (the rewrite then
  // keeps them all).
  const int end = FindLineAt(DataBuffer, p, kEndKey);
  if (end < 0) return;
  for (int i = 0; i < kSaverLines && p < end; ++i) {
    p = ReadLine(DataBuffer, p, lines[i]);
  }
}

bool StoreSaverList(const char lines[kSaverLines][kLineCapacity]) {
  std::string block = std::string(kTopKey) + "\t\t;" + kSaverListLabel + "\r\n";
  for (int i = 0; i < kSaverLines; ++i) {
    if (lines[i][0] != '\0') block += std::string(lines[i]) + "\r\n";
  }
  const int top = FindLineAt(DataBuffer, 0, kTopKey);
  if (top < 0) {
    // No block yet: a whole one, where the environment pages insert their keys.
    block += std::string(kEndKey) + "\r\n";
    const int at = FindLine(DataBuffer, 0, kSectionHeaders[2]);
    return ReplaceRange(DataBuffer, at, at, block);
  }
  const int end = FindLineAt(DataBuffer, NextLine(DataBuffer, top), kEndKey);
  if (end < 0) {
    // No end line after the top line: which of the following lines were meant as the list is
    // not known, so none is taken; the new list is closed by an end line of its own.
    block += std::string(kEndKey) + "\r\n";
    return ReplaceRange(DataBuffer, top, NextLine(DataBuffer, top), block);
  }
  return ReplaceRange(DataBuffer, top, end, block);
}

}  // namespace qxm
