// The safe save of the text store into the data file; called by the rewrite prompt.
#pragma once
#include <string>
#include <vector>

#include "store/text_store.h"

namespace qxm {

struct SaveResult {
  bool ok = false;
  // Shift-JIS, at most 46 bytes each, for a dialog line: what failed. A save that succeeded has
  // none, except when the previous text could neither become the BAK nor be put back: then the
  // message says the new text is saved, and detail names the file that holds the previous text.
  std::string message;
  std::string detail;
  // The failure was a batch file's (its message is the batch dialog's).
  bool batchFailed = false;
};

// A file to be given new contents by the save.
struct FileReplacement {
  std::string hostPath;
  std::string bytes;
};

// What one save writes: the batch files of a changed batch method (none when it is unchanged),
// the data file and, when backupOn, the BAK.
struct SaveRequest {
  std::vector<FileReplacement> batchFiles;
  std::string dataHostPath, bakHostPath;
  bool backupOn = false;
};

// Writes everything the request names as one transaction: the batch files, the DataBuffer into
// the data file (at a symlink's target, with its mode and, where the process may, its owner and
// group), the previous data file as the BAK, and every disk image that holds any of them. Every
// file holds its old text or every file its new one: a failure puts back what was replaced (the
// image drives' staged files included), and a kill is finished at the next start from the
// journal beside the data file (or beside the image that holds it). The new files are written
// under names of the editor's own beside their files (see store/journal.h). A text that the
// start-up would refuse (empty, or larger than the store's capacity once written with CR LF) is
// not written at all.
[[nodiscard]] SaveResult SaveAll(const SaveRequest& request);

// Why the data file could not be written, said before anything is asked or written (a read-only
// file); ok when it may be.
SaveResult CheckDataWritable(const std::string& dataHostPath);

// The data file as loaded, so that the save can tell whether another program changed it since
// (ChangedElsewhere, which also asks the image drives about their files).
void RememberDataFile(const std::string& dataHostPath);
bool ChangedElsewhere();
// The user chose to write over the other program's change: the save builds on the file as it is
// now (on an image, its staged copy is read afresh), so that the BAK holds that version.
void AcceptChangedElsewhere();

// SaveAll without batch files.
[[nodiscard]] SaveResult WriteBack(const std::string& dataHostPath, const std::string& bakHostPath,
                                   bool backupOn);

// The bytes written for a text: each line's bytes (up to its CR LF, LF or lone CR; a NUL kept),
// cut to 127 bytes never inside a double-byte character, and CR LF; a last line without a line
// end gets one; a 0x1A that is the text's last byte is left out.
std::string WriteBackText(const TextBlock& block);

// Gives every file (on directory drives) its new bytes as one transaction of its own, its
// journal beside the first file: either every file holds its new text or every file its old one.
// A later entry for the same file wins. 0 on success, else the errno of the first failure.
[[nodiscard]] int ReplaceFiles(const std::vector<FileReplacement>& files);

}  // namespace qxm
