// The rewrite prompt shown when the user leaves the main screen with ESC, and the batch-method
// check that runs before the data file is written.
#pragma once

namespace qxm {

// Asks "Rewrite (Yes / No)?". 0: ESC, back to the main screen (also after a failed save, whose
// message has been shown, so that no edit is lost); 1: the program is to end, written or not.
int ConfirmRewrite();

// 1 when the batch settings are as loaded (or the batch files were rewritten), 0 when the data
// file must not be written.
int CheckBatchChange();

}  // namespace qxm
