// The rewrite prompt shown when the user leaves the main screen with ESC, and the batch-method
// check that runs before the data file is written.
#pragma once
#include <vector>

#include "shell/write_back.h"

namespace qxm {

// Asks "Rewrite (Yes / No)?". 0: ESC, back to the main screen (also after a failed save, whose
// message has been shown, so that no edit is lost); 1: the program is to end, written or not.
int ConfirmRewrite();

// 1 when the batch settings are as loaded (files empty) or the user agreed to rewrite the batch
// files (files: the caller's new call line and the new base batch, for the save to write with
// the data file); 0 when the user declined, so that nothing at all is written and the program
// ends; -1 when the caller could not be read or a batch file has no name: its message has been
// shown, and nothing is written, so that the user can go back and try again.
int CheckBatchChange(std::vector<FileReplacement>& files);
// The caller's new call line and the new base batch (the CheckBatchChange results).
int CollectMenuBatch(std::vector<FileReplacement>& files);
// Message n of the batch dialog: 0 the caller cannot be read, 1 a batch file cannot be written;
// the question is cleared first.
void ShowBatchError(int message);
// Message 1 until a key is pressed; -1.
int BatchWriteFailure();

}  // namespace qxm
