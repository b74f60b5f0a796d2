// The graphics pages and analog palette of the screen model with the drawing primitives; used by the widgets and the shell.
#include "machine/graphics.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "machine/font.h"
#include "machine/model.h"
#include "machine/text_screen.h"

namespace qxm {
namespace {

constexpr int kMaxX = kGraphicsWidth - 1;
constexpr int kMaxY = kGraphicsHeight - 1;
constexpr int kPageBytes = kGraphicsWidth * kGraphicsHeight;

uint8_t* DrawPage() { return Screen.pages[Screen.drawPage & 1]; }

// The box rules of FillBox: refused when the colour is not 0-15 or the box lies wholly off the
// page (signed checks on the corners as given), then clipped and put in order.
bool NormaliseBox(int& x1, int& y1, int& x2, int& y2, int colour) {
  if (colour < 0 || colour > 15 || x1 > kMaxX || x2 < 0 || y1 > kMaxY || y2 < 0) return false;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kMaxX);
  y2 = std::min(y2, kMaxY);
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 > y2) std::swap(y1, y2);
  return true;
}

// A span of one row in one colour; the box is already on the page and in order.
void FillRow(int y, int x1, int x2, int colour) {
  std::memset(DrawPage() + y * kGraphicsWidth + x1, colour, static_cast<size_t>(x2 - x1 + 1));
}

void FillColumn(int x, int y1, int y2, int colour) {
  uint8_t* pixel = DrawPage() + y1 * kGraphicsWidth + x;
  for (int y = y1; y <= y2; ++y, pixel += kGraphicsWidth) *pixel = static_cast<uint8_t>(colour);
}

bool RowOnPage(int y) { return y >= 0 && y <= kMaxY; }

// Eight bits of a glyph or bitmap row as eight pixel bytes: byte i is 0xFF when bit 7 - i is set.
struct ByteMasks {
  uint64_t of[256];
  constexpr ByteMasks() : of() {
    for (int bits = 0; bits < 256; ++bits)
      for (int i = 0; i < 8; ++i)
        if (bits & (0x80 >> i)) of[bits] |= 0xFFull << (8 * i);
  }
};
constexpr ByteMasks kByteMasks;

// Sets the pixels of one page row where `bits` holds a 1, bit count - 1 being pixel x (the
// leftmost; count is 8 or 16); pixels off the row are dropped.
void PutRowBits(uint8_t* line, int x, uint32_t bits, int count, uint8_t index) {
  if (bits == 0) return;
  if (x >= 0 && x + count <= kGraphicsWidth) {
    // Eight pixels a step: what the mask covers takes the colour, the rest stays.
    const uint64_t colour = index * 0x0101010101010101ull;
    for (int at = 0; at < count; at += 8) {
      const uint64_t mask = kByteMasks.of[(bits >> (count - 8 - at)) & 0xFF];
      if (mask == 0) continue;
      uint64_t pixels;
      std::memcpy(&pixels, line + x + at, sizeof pixels);
      pixels = (pixels & ~mask) | (colour & mask);
      std::memcpy(line + x + at, &pixels, sizeof pixels);
    }
    return;
  }
  for (; bits != 0; bits &= bits - 1) {
    const int pixel = x + count - 1 - std::countr_zero(bits);
    if (pixel >= 0 && pixel <= kMaxX) line[pixel] = index;
  }
}

// Zeroes bytes of a page, leaving alone the stretches that are zero already: a page the run has
// never drawn on is memory the process has not touched yet, and writing zeros over it would make
// it pay for that memory (reading it costs nothing). The page reads the same either way.
void ZeroPageBytes(uint8_t* bytes, size_t count) {
  constexpr size_t kStretch = 4096;
  for (size_t at = 0; at < count; at += kStretch) {
    const size_t n = std::min(kStretch, count - at);
    uint64_t any = 0;
    for (size_t i = 0; i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + at + i, sizeof word);
      any |= word;
    }
    for (size_t i = n & ~size_t{7}; i < n; ++i) any |= bytes[at + i];
    if (any != 0) std::memset(bytes + at, 0, n);
  }
}

void SetStandardEntry(int entry) {
  Screen.palette[entry][0] = (entry & 4) ? 15 : 0;
  Screen.palette[entry][1] = (entry & 2) ? 15 : 0;
  Screen.palette[entry][2] = (entry & 1) ? 15 : 0;
}

}  // namespace

void ResetGraphics() {
  Screen.graphicsOn = false;
  Screen.sixteenColour = true;
  ZeroPageBytes(Screen.pages[0], kPageBytes);
  ZeroPageBytes(Screen.pages[1], kPageBytes);
  std::memset(Screen.palette[0], 0, sizeof Screen.palette[0]);
  std::memset(Screen.palette[8], 0, sizeof Screen.palette[8]);
  Screen.graphicsOn = true;
  Screen.displayPage = 0;
  Screen.drawPage = 0;
  Screen.Touch();
}

void InitGraphicsMode() {
  Screen.sixteenColour = true;
  Screen.graphicsOn = true;
  Screen.Touch();
}

void SetDisplayPage(int page) {
  Screen.displayPage = page & 1;
  Screen.Touch();
}

void SetDrawPage(int page) {
  Screen.drawPage = page & 1;
  Screen.Touch();
}

void ClearGraphics(int topHalfOnly) {
  const int rows = topHalfOnly != 0 ? kGraphicsHeight / 2 : kGraphicsHeight;
  ZeroPageBytes(DrawPage(), static_cast<size_t>(rows) * kGraphicsWidth);
  Screen.Touch();
}

// The palette registers hold four bits each, the entry number likewise.
void SetPalette(int entry, int red, int green, int blue) {
  uint8_t* levels = Screen.palette[entry & 0x0F];
  levels[0] = static_cast<uint8_t>(red & 0x0F);
  levels[1] = static_cast<uint8_t>(green & 0x0F);
  levels[2] = static_cast<uint8_t>(blue & 0x0F);
  Screen.Touch();
}

void LoadStandardPalette() {
  for (int entry = 0; entry < 16; ++entry) SetStandardEntry(entry);
  Screen.Touch();
}

void RestoreDigitalMode() {
  LoadStandardPalette();
  Screen.sixteenColour = false;
  Screen.Touch();
}

void FillBox(int x1, int y1, int x2, int y2, int colour) {
  if (!NormaliseBox(x1, y1, x2, y2, colour)) return;
  uint8_t* row = DrawPage() + y1 * kGraphicsWidth + x1;
  const auto width = static_cast<size_t>(x2 - x1 + 1);
  if (width == kGraphicsWidth) {
    // Whole rows follow each other: one fill.
    std::memset(row, colour, width * static_cast<size_t>(y2 - y1 + 1));
  } else {
    for (int y = y1; y <= y2; ++y, row += kGraphicsWidth) std::memset(row, colour, width);
  }
  Screen.Touch();
}

// Colours of the four edges are limited to 0-15; only the left one decides whether anything
// is drawn. Later edges paint over the corners of earlier ones.
void DrawEdges(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom) {
  if (!NormaliseBox(x1, y1, x2, y2, left)) return;
  FillColumn(x1, y1, y2, std::clamp(left, 0, 15));
  FillRow(y1, x1, x2, std::clamp(top, 0, 15));
  FillColumn(x2, y1, y2, std::clamp(right, 0, 15));
  FillRow(y2, x1, x2, std::clamp(bottom, 0, 15));
  Screen.Touch();
}

void DrawBitmap(int byteColumn, int row, const uint8_t* bits, int width, int height, int colour) {
  if (bits == nullptr) return;
  if (byteColumn == 0) byteColumn = 1;
  if (row == 0) row = 1;
  const int rowBytes = width / 8;
  const auto index = static_cast<uint8_t>(colour & 0x0F);
  uint8_t* page = DrawPage();
  for (int r = 0; r < height; ++r) {
    const int y = row - 1 + r;
    if (!RowOnPage(y)) continue;
    uint8_t* line = page + y * kGraphicsWidth;
    for (int b = 0; b < rowBytes; ++b) PutRowBits(line, (byteColumn - 1 + b) * 8, bits[r * rowBytes + b], 8, index);
  }
  Screen.Touch();
}

void DrawKanji16(const char* character, int x, int y, int style) {
  if (character == nullptr) return;
  int j1 = 0, j2 = 0;
  SjisToJis(static_cast<unsigned char>(character[0]), static_cast<unsigned char>(character[1]), j1, j2);
  const uint8_t* glyph = KanjiGlyph(j1, j2);
  const bool bold = (style & 0x10) != 0;
  const auto index = static_cast<uint8_t>(style & 0x0F);
  uint8_t* page = DrawPage();
  for (int r = 0; r < 16; ++r) {
    if (!RowOnPage(y + r)) continue;
    auto pixels = static_cast<uint16_t>(glyph[r * 2] << 8 | glyph[r * 2 + 1]);
    // Bold: the row ORed with itself moved one pixel left, pixel 0 wrapping round to pixel 15.
    if (bold) pixels = static_cast<uint16_t>(pixels | pixels << 1 | pixels >> 15);
    PutRowBits(page + (y + r) * kGraphicsWidth, x, pixels, 16, index);
  }
  Screen.Touch();
}

uint8_t DrawPagePixel(int x, int y) {
  if (x < 0 || x > kMaxX || y < 0 || y > kMaxY) return 0;
  return DrawPage()[y * kGraphicsWidth + x];
}

}  // namespace qxm
