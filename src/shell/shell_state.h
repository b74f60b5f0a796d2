// The shell's state for the whole run: paths, start-up options and the direct-start choice; set
// by the start-up and read by the rewrite prompt. The batch settings live with the batch writer.
#pragma once
#include <string>

#include "store/menu_batch.h"

namespace qxm {

struct ShellStateRec {
  std::string programDir;   // DOS path without a trailing backslash ("A:" for the root)
  std::string dataPath;     // DOS or host path of QXMENU.DAT
  std::string dataHostPath; // where it was resolved on the host
  std::string bakHostPath;  // the backup file's host path, resolved beside it at start-up
  std::string ownHelpFile;  // host path of the help the program ships (English); empty: QXMCUST.HLP
  int dataOptionGiven = 0;  // option D named the data file (even an empty one)
  int keepScreen = 0;
  int keepLineMode = 0;
  int plainMode = 0;        // option G, copied into Ui.PlainMode once the options are read
  int directStart = 0;      // a direct-start option was given
  int directItem = 0;
  int beepChange = 1;       // BEEP_CHANGE:
  int currentDrive = 1;     // CURRENT_DRIVE: on stays in the current directory
  int tenkeyStat = 1;       // TENKEY_STAT:
  int startBeep = 1;        // QX.DEF: the start-up beep sounds
};
extern ShellStateRec ShellState;

}  // namespace qxm
