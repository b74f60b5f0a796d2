// The clock, number formatting, DOS output, break handling and the DOS drive map.
#pragma once
#include <string>

namespace qxm {

void DrawTime(int col, int row);
void DrawDate(int col, int row);
void GetDate(int& year, int& month, int& day, int& weekday);
// Host local time, or the frozen time set with FreezeClock.
void GetTime(int& hours, int& minutes, int& seconds);
// Freezes the clock at a "YYYY-MM-DDTHH:MM:SS" time; false when the text is not one.
bool FreezeClock(const std::string& isoTime);
int FormatNumber(unsigned low, unsigned high, char* text, int width);
// Writes the text to standard output; its NUL is replaced by "$" in place.
void DosPrint(char* text);
void DisableBreak();
void RestoreBreak();
int ChangeDir(const char* path);

// ---- DOS drives mapped to host directories ----------------------------------------------------
void ResetDrives();
void MountDrive(char letter, const std::string& hostDir);
bool DriveMounted(char letter);
char CurrentDrive();
void SetCurrentDrive(char letter);
// The current directory of a drive as a DOS path without the drive ("\" for the root).
std::string DriveCurrentDir(char letter);
// Resolves a DOS path (drive optional, "\" separators, relative to the drive's current
// directory; Shift-JIS aware) or a host path (one containing "/") to a host path: each component
// an exact name, else a host name in UTF-8 that is the component in Shift-JIS, else a
// case-insensitive match, else (forCreate) the name as given. Empty when the drive is not
// mounted or a component is missing (for a create: one other than the last).
std::string ResolveDosPath(const std::string& path, bool forCreate);

}  // namespace qxm
