// The front-end-processor blocks: the ten names for the title dialog and the registration page,
// the check that every block ahead of the menu records has its end line, and the blocks read,
// written and removed by the registration page.
#include "store/fep_blocks.h"

#include <cstring>
#include <string>

#include "store/text_store.h"

namespace qxm {

namespace {

std::string HeaderKey(int n) { return "QXFEP" + std::to_string(n); }
std::string EndKey(int n) { return "FEP_END" + std::to_string(n); }

// The first line beginning "TITLE:", or the text's end when there is none.
int MenuRecordsStart() {
  const int titles = FindLineAt(DataBuffer, 0, "TITLE:");
  return titles < 0 ? TextEnd(DataBuffer) : titles;
}

// Block n's span, header line through end line, ahead of the menu records; false when there is
// none or its end line lies among the records.
bool FindBlock(int n, int& first, int& after) {
  const int titles = FindLineAt(DataBuffer, 0, "TITLE:");
  first = FindLineAt(DataBuffer, 0, HeaderKey(n).c_str());
  if (titles < 0 || first < 0 || first >= titles) return false;
  const int end = FindLineAt(DataBuffer, NextLine(DataBuffer, first), EndKey(n).c_str());
  if (end < 0 || end >= titles) return false;
  after = NextLine(DataBuffer, end);
  return true;
}

}  // namespace

char FepNames[10][16];

int LoadFepNames() {
  std::memset(FepNames, 0, sizeof FepNames);
  // Blocks stand before the first menu record; a "QXFEP" line after it is a record's option.
  int titles = FindLineAt(DataBuffer, 0, "TITLE:");
  if (titles < 0) return -1;
  for (int n = 0; n < 10; ++n) {
    std::string number = std::to_string(n);
    std::string header = "QXFEP" + number;
    int line = FindLineAt(DataBuffer, 0, header.c_str());
    if (line < 0 || line >= titles) continue;
    char rest[kLineCapacity];
    int next = FindRawValue(DataBuffer, line, header.c_str(), rest);
    if (FindLine(DataBuffer, next, ("FEP_END" + number).c_str()) == 0) return n;
    const char* name = std::strchr(rest, ';');
    if (name != nullptr) {
      CopyCut(FepNames[n], name + 1, 10);
    } else {
      CopyCut(FepNames[n], header.c_str(), 10);
    }
  }
  return -1;
}

void LoadFepCommands(int n, char lines[][kLineCapacity], int count) {
  for (int i = 0; i < count; ++i) ClearText(lines[i], kLineCapacity);
  const int header = FindLineAt(DataBuffer, 0, HeaderKey(n).c_str());
  const int titles = MenuRecordsStart();
  if (header < 0 || header >= titles) return;
  int p = NextLine(DataBuffer, header);
  char line[kLineCapacity];
  for (int i = 0; i < kFepCommandLines && i < count && p < titles; ++i) {
    p = ReadLine(DataBuffer, p, line);
    const char* text = line;
    while (*text == ' ' || *text == '\t') ++text;
    if (std::strncmp(text, "FEP_END", 7) == 0) break;
    CopyCut(lines[i], text, kLineCapacity - 1);
  }
}

bool StoreFepBlock(int n, const char* name, const char lines[][kLineCapacity]) {
  std::string block = HeaderKey(n) + ";" + name + "\r\n";
  for (int i = 0; i < kFepCommandLines; ++i) {
    if (lines[i][0] != '\0') block += std::string(lines[i]) + "\r\n";
  }
  block += EndKey(n) + "\r\n";
  int first = 0, after = 0;
  if (FindBlock(n, first, after)) return ReplaceRange(DataBuffer, first, after, block);
  const int header = FindLineAt(DataBuffer, 0, HeaderKey(n).c_str());
  if (header >= 0 && header < MenuRecordsStart()) return false;
  int at = 0;
  if (n > 0) {
    const int previousEnd = FindLineAt(DataBuffer, 0, EndKey(n - 1).c_str());
    if (previousEnd >= 0 && previousEnd < MenuRecordsStart()) at = NextLine(DataBuffer, previousEnd);
  }
  return ReplaceRange(DataBuffer, at, at, block);
}

bool RemoveFepBlock(int n) {
  int first = 0, after = 0;
  if (!FindBlock(n, first, after)) return false;
  RemoveSpan(DataBuffer, first, after);
  return true;
}

}  // namespace qxm
