// The safe save of the text store into the data file; called by the rewrite prompt.
#pragma once
#include <string>

#include "store/text_store.h"

namespace qxm {

struct SaveResult {
  bool ok = false;
  std::string message;  // Shift-JIS, at most 46 bytes: what failed, for a dialog line
};

// Writes the DataBuffer to the data file (at a symlink's target, with its permissions), keeping
// the previous file as the BAK when backupOn. The new text goes to a temporary file first and
// replaces the data file by a rename, so the data file's name always holds either the old or the
// new complete text; on any failure the data file and the old BAK are left as they were and the
// temporary files are removed.
[[nodiscard]] SaveResult WriteBack(const std::string& dataHostPath, const std::string& bakHostPath,
                                   bool backupOn);

// The bytes written for a text: each line as ReadLine gives it (at most 127 bytes) and CR LF; a
// last line without a line end gets one; a 0x1A that is the text's last byte is left out.
std::string WriteBackText(const TextBlock& block);

}  // namespace qxm
