// The program's life once the host is set up: start-up, the loop of the main screen and the
// rewrite prompt, and the exit sequence. Called by the entry (QxmMain).
#pragma once
#include <string>
#include <vector>

#include "store/journal.h"

namespace qxm {

// Runs the editor with the program's own arguments (the host options already taken out and
// the drives mounted; ShellState.programDir set). Returns the exit code: 0, or 255 after a
// fatal condition whose message has been printed.
int RunEditor(const std::vector<std::string>& arguments);

// Where the data file and QX.DEF are, as DOS paths or host paths: the variables QXM_DAT and
// QXDEF first, then option D for the data file, else the program's directory.
std::string DataFileDosPath();
std::string DefinitionFileDosPath();

// The files beside which a save writes (the data file, the BAK, the batch files, the images,
// the staging folders' parent): their folders are where an earlier run's leftovers can be.
std::vector<std::string> SaveFolderFiles();
// What a killed run left there, found without writing anything (for --check).
Leftovers FindEarlierSave();

// Steps 6-7 of the start-up: chooses the data file (its DOS, host and BAK paths go into the
// shell state) and loads it into the DataBuffer; nullptr when loaded, else the fatal message.
const char* LoadDataFile();
// What follows a failure of LoadDataFile on the next lines (UTF-8): for an unreadable file the
// paths tried and where else a data file stands; empty for the others.
std::string LoadFailureNote(const char* failure);

// Reads the settings the editor itself runs with from the loaded data file, each by its key and
// with its default (flags are on when missing), into Ui, the store's options and the shell
// state, and counts the batch submenu's entries (two without an FEP section).
void ReadStartupSettings();

// The exit sequence: puts the screen, palette, line mode, key definitions and break handling
// back. Also run before every fatal message.
void ShutdownScreen();

// The settings screen of settings-list item 0-6 (0 back, 1 quit), and its installation as the
// main screen's hook.
int RunSettingsScreen(int item);
void InstallSettingsDispatch();

}  // namespace qxm
