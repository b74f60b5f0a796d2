// Keeping a part of the screen model and putting it back; used by the message box.
#include "machine/screen_area.h"

#include <algorithm>
#include <cstring>

namespace qxm {
namespace {

// Copies a rectangle of text cells and a box of draw-page pixels into a ScreenArea, and later
// writes them back at the same coordinates. Both directions walk row by row, left to right, so the
// vectors need no stored positions. The draw page is looked up on each call, so a restore writes
// to the page current then.
uint8_t* DrawPageBytes() { return Screen.pages[Screen.drawPage & 1]; }

}  // namespace

ScreenArea SaveScreenArea(int col1, int row1, int col2, int row2, int x1, int y1, int x2, int y2) {
  ScreenArea area;
  area.col1 = std::max(col1, 1);
  area.row1 = std::max(row1, 1);
  area.col2 = std::min(col2, kTextColumns);
  area.row2 = std::min(row2, kTextRows);
  for (int row = area.row1; row <= area.row2; ++row)
    for (int col = area.col1; col <= area.col2; ++col)
      area.cells.push_back(Screen.text[(row - 1) * kTextColumns + (col - 1)]);
  area.x1 = std::max(x1, 0);
  area.y1 = std::max(y1, 0);
  area.x2 = std::min(x2, kGraphicsWidth - 1);
  area.y2 = std::min(y2, kGraphicsHeight - 1);
  const uint8_t* page = DrawPageBytes();
  // A box wholly off the right edge keeps x1 above x2 after clipping; without the x test, insert
  // would get a reversed range.
  for (int y = area.y1; y <= area.y2 && area.x1 <= area.x2; ++y)
    area.pixels.insert(area.pixels.end(), page + y * kGraphicsWidth + area.x1,
                       page + y * kGraphicsWidth + area.x2 + 1);
  return area;
}

void RestoreScreenArea(const ScreenArea& area) {
  size_t cell = 0;
  // Bounds are not clipped again here: the indices rely on the clipping done at saving. A default
  // ScreenArea has row2 = 0, so nothing is written.
  for (int row = area.row1; row <= area.row2; ++row)
    for (int col = area.col1; col <= area.col2 && cell < area.cells.size(); ++col)
      Screen.text[(row - 1) * kTextColumns + (col - 1)] = area.cells[cell++];
  uint8_t* page = DrawPageBytes();
  const int width = area.x2 - area.x1 + 1;
  size_t at = 0;
  // x1 = 10 and x2 = 14 give width 5, so rows start at 0, 5, 10 in pixels. Testing width first
  // keeps a negative one out of the unsigned sum.
  for (int y = area.y1; y <= area.y2 && width > 0 && at + width <= area.pixels.size(); ++y, at += width)
    std::memcpy(page + y * kGraphicsWidth + area.x1, area.pixels.data() + at, static_cast<size_t>(width));
  Screen.Touch();
}

}  // namespace qxm
