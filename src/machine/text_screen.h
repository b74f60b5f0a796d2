// The text plane: rectangles, Shift-JIS text to cells, the hardware cursor and the console modes.
#pragma once

namespace qxm {

// Columns 1-80 and rows 1-25; reversed pairs are swapped and 0 is taken as 1. Cells follow each
// other row by row: past column 80 a rectangle's row or a string goes on in the next row. Cells
// past the end of row 25 are never written.
void ClearArea(int col1, int row1, int col2, int row2);
void FillAttr(int col1, int row1, int col2, int row2, int colour, int flags);
void WriteText(int col, int row, const char* text);

void ShowCursor(int on);
void SetCursorPos(int col, int row);
void SetCursorShape(int underline);
void ShowFnKeyLine(int on);
void Force25Lines();
void RestoreTextLines();

// Shift-JIS lead byte of a double-byte character (0x81-0x9F, 0xE0-0xEF).
inline bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// The standard Shift_JIS to JIS X 0208 mapping of a lead and a second byte.
void SjisToJis(unsigned char lead, unsigned char second, int& j1, int& j2);

}  // namespace qxm
