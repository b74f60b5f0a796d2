// Prompts and selection lists: label/value/input boxes, highlight bar, Yes/No, list items,
// confirmations, messages, and the mouse turned into key codes.
#pragma once

namespace qxm {

// The texts of labels, list entries and messages are shown texts: these routines translate them.
void DrawLabelBox(int col, int row, const char* text);
void DrawValueBox(int col, int row, const char* text, int colour);
void DrawInputBox(int col, int row, const char* text, int width);
void HighlightRow(int col, int row, int state);
void DrawYesNo(int col, int row, int yes);
void DrawListItem(int list, int index, int style);
// The label of fixed sub-list `list` (0-2) entry index, and the list's count.
const char* ListLabel(int list, int index);
int ListCount(int list);
// Item number index + 1 at (29, row) when item numbers are on.
void DrawItemNumber(int index, int row);
int AskYesNo();
void ShowMessage(const char* text);
void WaitButtonRelease(int which);
// Virtual results: 0 nothing, -1 right button held on rows 24-25, 6-25 a clicked row,
// 31-40 / 41-50 a function key (left / both buttons), or a KeyCode (ESC, RETURN, LEFT, RIGHT,
// Q, Y, N, B, U) as the context says.
int PollMouse(int context);

}  // namespace qxm
