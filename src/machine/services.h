// The clock, number formatting, DOS output, break handling and the DOS drive map.
#pragma once
#include <string>
#include <vector>

#include "store/journal.h"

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

// ---- DOS drives mapped to host directories or disk images -------------------------------------
void ResetDrives();
void MountDrive(char letter, const std::string& hostDir);
// Mounts a disk image (FILE, or FILE#N for a partition) as the drive; false with a message naming
// the file and what is wrong when it cannot be used (nothing is written to it then).
[[nodiscard]] bool MountImage(char letter, const std::string& given, std::string& error);
// Whether a --mount or --home value names a disk image rather than a directory.
bool IsDiskImageArgument(const std::string& given);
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

// Whether a DOS file name (a path's last component) is one of DOS's devices: NUL, CON, AUX, PRN,
// COM1-COM4, LPT1-LPT3 or CLOCK$, in any case, with or without an extension. DOS opens the
// device for such a name in every folder; it is never a file.
bool IsDosDeviceName(const std::string& name);
// The first name of a DOS path (drive optional, Shift-JIS aware) that is a device; empty when none.
std::string DosDeviceIn(const std::string& dosPath);

// Why a file a data file names cannot be used as one.
enum class NamedFileRefusal {
  kNone,
  kHostPath,     // it holds a "/", which no DOS name does
  kDeviceName,   // a name of it is a DOS device
  kLeavesDrive,  // a symlink or ".." on the way leads out of its drive's folder
  kNotAFile,     // it is a FIFO, a device, a directory or a socket
};

// A file whose name comes from the data file's contents (the batch files): ResolveDosPath's host
// path, only for a DOS path whose names are no DOS device and, on a directory drive, whose file
// lies inside its drive's folder once every symlink is followed (a symlink that stays inside is
// fine) and is a plain file when it exists. Empty when it cannot be used, with why in refusal
// (kNone when the file or a folder on the way is simply missing).
std::string ResolveNamedFile(const std::string& dosPath, bool forCreate, NamedFileRefusal& refusal);
// The refusal as one message line naming the file (Shift-JIS); empty for kNone.
std::string NamedFileRefusalText(NamedFileRefusal refusal, const std::string& dosPath);

// The image file that holds a host path as ResolveDosPath gave it; empty on a directory drive.
std::string DiskImageOf(const std::string& hostPath);

// The DOS paths ("C:\QX\QXMENU.DAT") of the files on the drive whose name is the name (without
// regard to case), folder by folder from the root, at most limit of them; for a hint when a file
// is not where it was looked for. A folder drive is searched a few folders deep.
std::vector<std::string> FindFilesOnDrive(char letter, const std::string& name, size_t limit);

// ---- saving into disk images ------------------------------------------------------------------
// Empty when the host path (as ResolveDosPath gave it) may be written; else why the disk it lies
// on cannot be (Shift-JIS, for a message line).
std::string DiskWriteRefusal(const std::string& hostPath);
// Puts what was written to the image drives into their images, each replaced whole or not at
// all. True when every image holds its files; else the message (Shift-JIS) and the drives' files
// are as their images hold them.
[[nodiscard]] bool SaveImageDrives(std::string& message);
// After a failed write-back: the image drives' files back as their images hold them.
void DiscardImageDriveChanges();
// The same as steps of one larger save: each image with changes gets its new copy (a step of the
// transaction, of the given kind); false with the message when one cannot be made.
[[nodiscard]] bool PrepareImageDrives(Transaction& transaction, int kind, std::string& message);
// False, with the message, when an image was written by another program since its copy was taken.
[[nodiscard]] bool ImageDrivesUnchanged(std::string& message);
// After the transaction: the drives learn whether their new images are in place.
void FinishImageDrives(bool committed);
// Whether one of the files (host paths as ResolveDosPath gave them) on an image drive was changed
// in its image by another program since it was read out of it.
// With adopt, such files are read out afresh, as if they had been read now.
bool ImageFilesChangedElsewhere(const std::vector<std::string>& hostPaths, bool adopt = false);
// The mounted image files (symlinks resolved).
std::vector<std::string> ImageFiles();
// Opens every image drive afresh (after the start-up finished a save into one).
void ReopenImageDrives();
// The note for the first screen when another process has a mounted image open (Shift-JIS, one
// line); empty when none has.
std::string DiskImagesInUseNote();
// What reading the mounted images found damaged, one English line each.
std::vector<std::string> DiskImageDamage();

}  // namespace qxm
