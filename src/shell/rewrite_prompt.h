// The rewrite prompt shown when the user leaves the main screen with ESC, and the batch-method
// check that runs before the data file is written.
#pragma once

namespace qxm {

// Asks "Rewrite (Yes / No)?". 0: ESC, back to the main screen (also after a failed save, whose
// message has been shown, so that no edit is lost); 1: the program is to end, written or not.
int ConfirmRewrite();

// 1 when the batch settings are as loaded (or the batch files were rewritten); 0 when the user
// declined, so that nothing at all is written and the program ends; -1 when a batch file could
// not be read or written: its message has been shown, every old file is as it was, and the data
// file is not written, so that the user can go back and try again.
int CheckBatchChange();
// Writes the caller's new call line and the new base batch (the CheckBatchChange results).
int WriteMenuBatch();
// Message n of the batch dialog: 0 the caller cannot be read, 1 a batch file cannot be written.
void ShowBatchError(int message);

}  // namespace qxm
