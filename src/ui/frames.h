// The editor's look: palette roles, text and frame primitives, screen regions, status boxes,
// the command bar and the mouse pointer bookkeeping.
#pragma once
#include "machine/keyboard.h"

namespace qxm {

inline int RowTopY(int row) { return row * 16 - 20; }
inline int RowBottomY(int row) { return row * 16 + 2; }

// Palette.
void LoadMenuColours();
void ApplyEditorPalette();
void ApplyMenuPalette(int useMenuColours);

// Text.
void PutText(int col, int row, const char* text, int colour, int extra);
void PutTextClipped(int col, int row, const char* text, int colour, int extra, int maxBytes);

// Frames and boxes.
void DrawBevel(int x1, int y1, int x2, int y2, int a, int b);
void DrawRaisedBevel(int x1, int y1, int x2, int y2);
void DrawSunkenBevel(int x1, int y1, int x2, int y2);
void DrawRaisedFrame(int x1, int y1, int x2, int y2);
void DrawSunkenFrame(int x1, int y1, int x2, int y2);
void DrawItemBox(int x1, int y1, int x2, int y2, int style);
void DrawBoldKanjiText(const char* text, int x, int y, int entry);
void DrawLogoGlyphs(int col, int y, int count, int first);
// The 16 logo images of 32 x 32 pixels (128 bytes each).
const unsigned char* LogoImage(int index);

// Screen regions.
void DrawHeaderBar();
void DrawProgramTitle();
void DrawMainFrame();
void ClearWorkArea();
void DrawRightPanel();
void DrawFullPanel();
void ClearRightPanel(int entry, int kind);
// Titles are shown texts: these routines translate them.
void ShowPanelTitle(const char* text);
void ShowFullPanelTitle(const char* text);
void OpenSettingsPage(int kind, const char* title);
void OpenFullPage(const char* title);
void OpenDialog(int c1, int r1, int c2, int r2);
void DrawIconSample(int show);

// Status boxes.
void DrawDateTimeBoxes();
void DrawSizeBox();
void DrawModeBox();
void DrawCommentBox();
void DrawBackUpBox();
void DrawStatusBoxes();

// Command bar.
void DrawCommandBar(int set);
void ClearCommandBar();

// Mouse pointer.
void HideMousePointer();
void ShowMousePointer();
void RefreshMousePointer();
void DrawMousePointerAt(int x, int y, int shape, int colour);
// Moves the pointer image from the last position drawn to (x, y) and remembers it (PollMouse).
void TrackMousePointer(int x, int y);

// ReadKey followed by DrawDateTimeBoxes.
KeyCode PollKey();

}  // namespace qxm
