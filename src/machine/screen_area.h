// A part of the screen kept and put back as it was: the text cells of a cell rectangle and the
// draw page's pixels of a pixel box. Used by the message box, which screens that draw only what
// changes (the main screen's cursor, a page's marks) would otherwise keep on the screen.
#pragma once
#include <cstdint>
#include <vector>

#include "machine/model.h"

namespace qxm {

struct ScreenArea {
  int col1 = 1, row1 = 1, col2 = 0, row2 = 0;  // cells, 1-based, inclusive
  int x1 = 0, y1 = 0, x2 = -1, y2 = -1;        // pixels, inclusive
  std::vector<TextCell> cells;
  std::vector<uint8_t> pixels;
};

// Keeps the cells and pixels; both rectangles are clipped to the screen.
ScreenArea SaveScreenArea(int col1, int row1, int col2, int row2, int x1, int y1, int x2, int y2);
// Puts them back on the text plane and the draw page.
void RestoreScreenArea(const ScreenArea& area);

}  // namespace qxm
