// Drawing primitives of the editor's look (coloured text, bevels, frames, list item boxes, large
// glyph text) and the fixed screen regions built from them. Used by every screen and widget.
#include <cstring>
#include <string>

#include "machine/graphics.h"
#include "machine/model.h"
#include "machine/mouse.h"
#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "store/catalogue.h"

namespace qxm {

// ---- text -------------------------------------------------------------------------------------

void PutText(int col, int row, const char* text, int colour, int extra) {
  WriteText(col, row, text);
  const int length = static_cast<int>(std::strlen(text));
  // An empty text colours nothing (handing FillAttr an empty range would colour two cells).
  if (length == 0) return;
  // Cells are counted in bytes, so a double-byte character takes two. Five bytes at column 78
  // would end at 82, so the clamp stops the colouring at the row's last column.
  int last = col + length - 1;
  if (last > kTextColumns) last = kTextColumns;
  FillAttr(col, row, last, row, colour, extra);
}

void PutTextClipped(int col, int row, const char* text, int colour, int extra, int maxBytes) {
  // strnlen lets text be a fixed-size field that is full and has no NUL. A negative maxBytes
  // becomes 0 first, since as a size_t it would turn into a huge limit.
  std::string cut(text, strnlen(text, maxBytes < 0 ? 0 : static_cast<size_t>(maxBytes)));
  PutText(col, row, cut.c_str(), colour, extra);
}

// ---- frames and boxes ---------------------------------------------------------------------------

void DrawBevel(int x1, int y1, int x2, int y2, int a, int b) { DrawEdges(x1, y1, x2, y2, a, a, b, b); }

void DrawRaisedBevel(int x1, int y1, int x2, int y2) { DrawBevel(x1, y1, x2, y2, Ui.lightLine, Ui.darkLine); }

void DrawSunkenBevel(int x1, int y1, int x2, int y2) { DrawBevel(x1, y1, x2, y2, Ui.darkLine, Ui.lightLine); }

// Two nested bevels make a border two pixels thick, inside the given corners; plain mode draws a
// single line.
void DrawRaisedFrame(int x1, int y1, int x2, int y2) {
  if (Ui.PlainMode) {
    DrawBevel(x1, y1, x2, y2, Ui.LineColour, Ui.LineColour);
    return;
  }
  DrawBevel(x1, y1, x2, y2, Ui.lightLine + 2, Ui.darkLine + 2);
  DrawBevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, Ui.lightLine + 2, Ui.darkLine + 2);
}

void DrawSunkenFrame(int x1, int y1, int x2, int y2) {
  if (Ui.PlainMode) {
    // The sunken line must differ from LineColour, or plain mode would show raised and sunken
    // alike: 2 normally, 4 when LineColour is already 2.
    const int entry = Ui.LineColour == 2 ? 4 : 2;
    DrawBevel(x1, y1, x2, y2, entry, entry);
    return;
  }
  DrawBevel(x1, y1, x2, y2, Ui.darkLine + 2, Ui.lightLine + 2);
  DrawBevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1, Ui.darkLine + 2, Ui.lightLine + 2);
}

void DrawItemBox(int x1, int y1, int x2, int y2, int style) {
  // style % 3 picks frame and lamp, while style >= 3 only changes the fill. Style 5 gives s = 2:
  // raised frame, lamp 10, fill 11. With s = 1 the fill is 15 in both groups.
  const int s = style % 3;
  const int lamp = s == 0 ? 7 : s == 1 ? 6 : 10;
  if (s == 1) {
    DrawSunkenFrame(x1, y1, x2, y2);
  } else {
    DrawRaisedFrame(x1, y1, x2, y2);
  }
  if (Ui.PlainMode) {
    // This covers the line just drawn by either frame, so in plain mode style 1 stands out by its
    // text attribute instead.
    DrawBevel(x1, y1, x2, y2, Ui.LineColour, Ui.LineColour);
    // Undoes RowTopY: a box at y1 = 92 gives 5 + 2, text row 7.
    const int row = y1 / 16 + 2;
    FillAttr(x1 / 8 + 4, row, x2 / 8 - 1, row, 7, style == 1 ? 4 : 0);
    return;
  }
  // This outline lies two pixels outside the given corners, so neighbouring boxes need that much
  // space between them.
  DrawBevel(x1 - 2, y1 - 2, x2 + 2, y2 + 2, Ui.darkLine, Ui.darkLine);
  FillBox(x1 + 2, y1 + 2, x2 - 2, y2 - 2, s == 1 ? 15 : style >= 3 ? 11 : 9);
  DrawBevel(x1 + 20, y1 + 8, x1 + 32, y1 + 16, Ui.darkLine, Ui.lightLine);
  FillBox(x1 + 22, y1 + 10, x1 + 30, y1 + 14, lamp);
}

void DrawBoldKanjiText(const char* text, int x, int y, int entry) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (IsLeadByte(*p)) {
      if (p[1] == 0) break;  // half a character at the end draws nothing
      DrawKanji16(reinterpret_cast<const char*>(p), x, y, (entry & 15) | 16);
      x += 16;
      p += 2;
    } else {
      x += 8;  // a single-byte character keeps its half-width place but has no glyph here
      ++p;
    }
  }
}

// ---- screen regions -------------------------------------------------------------------------------

void DrawHeaderBar() {
  // Wipes the whole text screen, so this has to run before anything else is drawn, as in
  // DrawMainFrame.
  ClearArea(1, 1, 80, 25);
  if (!Ui.PlainMode) FillBox(0, 0, 639, 399, 0);
  DrawRaisedFrame(15, 13, 39, 35);
  DrawRaisedFrame(42, 13, 596, 35);
  DrawRaisedFrame(599, 13, 624, 35);
  DrawProgramTitle();
}

void DrawProgramTitle() {
  if (Ui.graphicTitle) {
    DrawLogoGlyphs(11, 19, 4, 0);
  } else {
    PutText(11, 2, AS_IS("ＱＸＭｃｕｓｔ"), 5, 0);
  }
  PutText(33, 2, "Ver 1.11", 7, 0);
}

void DrawMainFrame() {
  HideMousePointer();
  DrawHeaderBar();
  DrawDateTimeBoxes();
  DrawSizeBox();
  DrawModeBox();
  DrawCommentBox();
  DrawBackUpBox();
  DrawRightPanel();
  ShowMousePointer();
}

void ClearWorkArea() {
  // A pointer on show over the area keeps under itself the pixels of whatever is cleared away
  // (a dialog just closed); it is taken off first and put back over the cleared area, so that
  // moving it leaves no trace of them.
  const bool shown = Ui.mouseActive && PointerVisible();
  HideMousePointer();
  // Text and graphics are cleared separately. The ranges spare the header above and the command
  // bar, whose frames start at y = 368 on row 24.
  FillBox(0, 50, 623, 366, 0);
  ClearArea(1, 5, 80, 23);
  // A pointer the caller had already hidden, as ShowHelpPage does, is not brought back in the
  // middle of its drawing.
  if (shown) ShowMousePointer();
}

void DrawRightPanel() {
  DrawRaisedBevel(195, 50, 623, 366);
  DrawSunkenBevel(199, 54, 619, 362);
}

void DrawFullPanel() {
  DrawRaisedBevel(5, 50, 623, 366);
  DrawSunkenBevel(9, 54, 619, 362);
  if (!Ui.PlainMode) FillBox(11, 56, 617, 360, 11);
}

void ClearRightPanel(int entry, int kind) {
  // Plain mode replaces the fill with 0, except for kind 2, which keeps the caller's entry.
  const int fill = Ui.PlainMode && kind != 2 ? 0 : entry;
  // Kind 1 repaints only the title box, yet the text of the whole panel is still cleared below.
  if (kind == 1) {
    FillBox(235, 60, 575, 84, fill);
  } else {
    FillBox(200, 55, 618, 361, fill);
  }
  ClearArea(28, 5, 80, 23);
}

void ShowPanelTitle(const char* text) {
  // Translation comes first because the centring needs the length of the text really shown. Row 5
  // is not cleared here; OpenSettingsPage has ClearRightPanel do it beforehand.
  text = Shown(text);
  DrawRaisedFrame(235, 60, 575, 84);
  const int length = static_cast<int>(std::strlen(text));
  PutText(50 - length / 2, 5, text, Ui.LiveColours[0], 0);
}

void ShowFullPanelTitle(const char* text) {
  text = Shown(text);
  DrawRaisedFrame(135, 60, 485, 84);
  ClearArea(22, 5, 70, 5);
  const int length = static_cast<int>(std::strlen(text));
  // Centres by bytes around column 38: a 10-byte title starts at column 33.
  PutText(38 - length / 2, 5, text, Ui.LiveColours[0], 0);
}

void OpenSettingsPage(int kind, const char* title) {
  DrawRightPanel();
  ClearRightPanel(11, kind);
  ShowPanelTitle(title);
  DrawStatusBoxes();
}

void OpenFullPage(const char* title) {
  ClearWorkArea();
  DrawFullPanel();
  ShowFullPanelTitle(title);
}

// Takes text cells and derives the pixel frame: columns 20 to 60 and rows 8 to 15 give x 152 to
// 474 and y 124 to 236. What lay underneath is not saved, so the caller redraws it after closing.
void OpenDialog(int c1, int r1, int c2, int r2) {
  const int x1 = (c1 - 1) * 8;
  const int x2 = (c2 - 1) * 8 + 2;
  const int y1 = RowTopY(r1 + 1);
  const int y2 = RowTopY(r2 + 1);
  // The fill covers the frame's own rectangle, so it must come before the frames.
  FillBox(x1, y1, x2, y2, Ui.PlainMode ? 0 : 11);
  ClearArea(c1, r1, c2, r2);
  DrawRaisedFrame(x1, y1, x2, y2);
  DrawSunkenFrame(x1 + 4, y1 + 4, x2 - 4, y2 - 4);
}

void DrawIconSample(int show) {
  // The old sample is erased whatever show is; any value but 1 leaves the area empty.
  FillBox(16, 150, 170, 276, 0);
  ClearArea(1, 9, 21, 18);
  if (show != 1) return;
  DrawRaisedFrame(16, 150, 170, 250);
  DrawSunkenFrame(18, 152, 168, 248);
  // Sixteen small boxes, at x = 20 to 155 in steps of 9, fill the strip inside the sunken frame.
  for (int x = 20; x <= 155; x += 9) {
    DrawRaisedFrame(x, 154, x + 8, 162);
    // Covers the frame's inner bevel too, leaving a one-pixel edge around each box.
    FillBox(x + 1, 155, x + 7, 161, 13);
  }
  DrawRaisedFrame(106, 166, 166, 246);
  DrawSunkenFrame(108, 168, 164, 244);
  FillBox(110, 170, 162, 242, 9);
}

}  // namespace qxm
