// The screen model as terminal cells, and the escape sequences that bring a terminal from one
// picture to the next: the pure half of the terminal backend, kept apart so that the tests can
// check it without a terminal.
#pragma once
#include <cstdint>
#include <string>

#include "host/compositor.h"
#include "machine/model.h"

namespace qxm {

// How a cell's text occupies the terminal.
enum class CellWidth : uint8_t {
  kNarrow,      // one column, as every terminal draws it
  kUnsure,      // one column on the PC-98, but a terminal may draw the character two wide
  kWide,        // the left cell of a double-byte character that every terminal draws two wide
  kWideUnsure,  // the left cell of a double-byte character that a terminal may draw one wide
  kCovered,     // the right cell of a double-byte character: drawn with its left cell
};

struct TermCell {
  char text[8] = " ";       // UTF-8, NUL-terminated; empty for a covered cell
  FramePixel fg = 0;        // 0x00RRGGBB
  FramePixel bg = 0;
  bool underline = false;
  CellWidth width = CellWidth::kNarrow;
  bool operator==(const TermCell& other) const;
};

struct TermPicture {
  TermCell cells[kTextRows * kTextColumns];
  bool anyBlink = false;  // a visible cell blinks: the picture depends on the glyph phase
};

// The picture of the model in a glyph phase: each cell's character (Shift-JIS through iconv,
// half-width katakana half-width, the PC-98 graphic symbols as their nearest Unicode forms);
// its foreground the attribute's digital colour, its background the graphics colour that covers
// most of its 8 x 16 pixels on the displayed page; reverse swaps the two, a hidden (secret) cell
// and a blinking cell in its hidden phase show no character, underline as the terminal's own.
void BuildTermPicture(const ScreenModel& model, BlinkPhase phase, TermPicture& picture);

// The text of one double-byte or single-byte cell code as UTF-8 (used by the picture).
std::string TermCellText(const ScreenModel& model, int index, CellWidth& width);

// The nearest colour, to the eye, of xterm's 256 (the 6 x 6 x 6 cube and the grey ramp, 16-255).
int Nearest256Colour(FramePixel colour);

// Writes pictures into a terminal: the escape sequences for the cells that differ from the
// picture the terminal shows (all of them after Invalidate), with SGR colours in 24-bit form or
// as the nearest of 256. It sends few bytes: a colour only where it changes (the pen is kept
// from one picture to the next), a move only over cells it skips (a move forward, or the
// skipped cells written again when that is shorter), and a row's blank end as one erase.
class TermPainter {
 public:
  explicit TermPainter(bool trueColour) : trueColour_(trueColour) {}
  // The terminal's picture and pen are not known (a cleared screen, an SGR sent by others).
  void Invalidate() {
    valid_ = false;
    penKnown_ = false;
  }
  // Appends to out what brings the terminal to `picture`; the terminal cursor is left anywhere
  // and the pen as the last cell needed it.
  void Paint(const TermPicture& picture, std::string& out);

 private:
  using Colour = uint32_t;  // a 256-colour index, or 0xRRGGBB
  struct PenState {
    Colour fg = 0, bg = 0;
    bool underline = false;
  };
  Colour Code(FramePixel value) const;
  void Pen(const TermCell& cell, std::string& out);
  void Advance(const TermPicture& picture, int row, int from, int col, std::string& out);
  bool trueColour_;
  bool valid_ = false;
  bool penKnown_ = false;
  PenState pen_;
  TermPicture shown_;
};

}  // namespace qxm
