// The help file: loaded once by the shell, its pages looked up by the help viewer.
#include "store/help_file.h"

#include <string>

namespace qxm {

namespace {

char HelpStorage[kHelpCapacity + 16];

}  // namespace

TextBlock HelpText{HelpStorage, kHelpCapacity, -1};
int helpLoaded = 1;

void LoadHelpFile(const std::string& hostPath) {
  helpLoaded = LoadFile(hostPath, HelpText) > 0 ? 1 : 0;
}

bool FindHelpPage(int n, int& firstLine, int& endLine) {
  // Keys match as prefixes: the start of page 1 also matches a "HELP_PAGE10" line, so pages are
  // kept in ascending order. The start line may be the file's very first line.
  std::string number = std::to_string(n);
  int start = FindLineAt(HelpText, 0, ("HELP_PAGE" + number).c_str());
  if (start < 0) return false;
  char line[kLineCapacity];
  int first = ReadLine(HelpText, start, line);
  int end = FindLineAt(HelpText, first, ("HELP_PAGE_END" + number).c_str());
  if (end < 0) return false;
  firstLine = first;
  endLine = end;
  return true;
}

}  // namespace qxm
