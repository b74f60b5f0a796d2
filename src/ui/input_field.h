// The one-line Shift-JIS text input field.
#pragma once

namespace qxm {

// Results: 1 accepted, 0 ESC without a change, -1 ESC after a change, 0x3A00 UP, 0x3D00 DOWN,
// 0x3F00 HELP, otherwise the KeyCode that ended the field.
int EditLine(int col, int row, char* buffer, int capacity, int startLength, int overwrite);
int EditField(int col, int row, char* buffer, int maxLen);

}  // namespace qxm
