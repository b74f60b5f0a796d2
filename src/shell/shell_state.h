// The shell's state for the whole run: paths, start-up options, the direct-start choice and the
// batch settings; set by the start-up and read by the rewrite prompt and the settings pages.
#pragma once
#include <string>

namespace qxm {

struct ShellStateRec {
  std::string programDir;   // DOS path without a trailing backslash ("A:" for the root)
  std::string dataPath;     // DOS or host path of QXMENU.DAT
  std::string dataHostPath; // where it was resolved on the host
  std::string bakHostPath;  // the backup file's host path, resolved beside it at start-up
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

// The four temporary-batch settings. BatchSettings is what the batch page edits; LoadedBatch
// holds them as loaded, so that the exit can tell whether the batch method changed.
struct BatchSettingsRec {
  int tmpBatch = 1;          // TMP_BATCH:
  char tmpBatDrive[16] = {}; // TMP_BAT_DRIVE:
  char tmpBatName[16] = {};  // TMP_BAT_NAME:
  char batName[16] = {};     // BAT_NAME:
};
extern BatchSettingsRec BatchSettings;
extern BatchSettingsRec LoadedBatch;

}  // namespace qxm
