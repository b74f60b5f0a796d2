// Path rules of the shell: the program's directory, the data and backup file names, and host
// text turned into DOS paths. Used by the start-up and the rewrite prompt.
#pragma once
#include <string>

namespace qxm {

// FindProgramDir: the program file's DOS path cut at its last backslash ("A:\BIN\QXMCUST.EXE"
// gives "A:\BIN", "A:\QXMCUST.EXE" gives "A:"). Shift-JIS aware: the trail byte 0x5C of a
// double-byte character is not a backslash.
std::string ProgramDirOf(const std::string& programPath);

// The backup name of a data file: everything after the last "." of the path's last component
// replaced by "BAK", or "BAK" appended when that component has no ".". A "." in a directory
// name never counts.
std::string BackupNameOf(const std::string& dataPath);

// Text from the host (an argument, an environment value) used as a path: a host path (one
// holding "/") stays as it is; a DOS path is converted from UTF-8 to Shift-JIS, as DOS names are.
std::string DosPathFromHostText(const std::string& text);

}  // namespace qxm
