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
};

// Writes the DataBuffer to the data file (at a symlink's target, with its permissions), keeping
// the previous file as the BAK when backupOn. The new text goes to a temporary file first and
// replaces the data file by a rename, so the data file's name always holds either the old or the
// new complete text; on any failure the data file and the old BAK are left as they were and the
// temporary files are removed. A text that the start-up would refuse (empty, or larger than the
// store's capacity once written with CR LF) is not written at all.
[[nodiscard]] SaveResult WriteBack(const std::string& dataHostPath, const std::string& bakHostPath,
                                   bool backupOn);

// The bytes written for a text: each line's bytes (up to its CR LF, LF or lone CR; a NUL kept),
// cut to 127 bytes never inside a double-byte character, and CR LF; a last line without a line
// end gets one; a 0x1A that is the text's last byte is left out.
std::string WriteBackText(const TextBlock& block);

// A file to be given new contents by ReplaceFiles.
struct FileReplacement {
  std::string hostPath;
  std::string bytes;
};

// Gives every file its new bytes through the save's own road: each complete text is written and
// synced in a temporary file beside its file (at a symlink's target, keeping the permissions of
// a file that exists) before any file is replaced, and a failure after some renames puts the
// replaced files back, so either every file holds its new text or every file its old one. The
// old file is kept beside it (FILE.old.tmp, a link or a copy) until every rename is done, so a
// put-back that fails too loses no old text; a kept copy whose removal fails stays there. A
// later entry for the same file wins. 0 on success, else the errno of the first failure.
[[nodiscard]] int ReplaceFiles(const std::vector<FileReplacement>& files);

}  // namespace qxm
