// The shell's state for the whole run: paths, start-up options and the direct-start choice.
#pragma once
#include <string>

namespace qxm {

struct ShellStateRec {
  std::string programDir;   // DOS path without a trailing backslash ("A:" for the root)
  std::string dataPath;     // DOS or host path of QXMENU.DAT
  std::string dataHostPath; // where it was resolved on the host
  int keepScreen = 0;
  int keepLineMode = 0;
  int directStart = 0;      // a direct-start option was given
  int directItem = 0;
  int beepChange = 1;
};
extern ShellStateRec ShellState;

}  // namespace qxm
