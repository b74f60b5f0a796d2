// The program's icon (see icon.h): laid out on a grid of 16 or 32 cells, each cell a square of
// size / grid pixels, so every stroke of the font keeps one width.
#include "host/icon.h"

#include <cstddef>

#include "machine/font.h"

namespace qxm {
namespace {

// The PC-98's own colours: the deep blue of the editor's frames, white letters, the yellow cursor.
constexpr uint32_t kBackground = 0xFF0000AAu;
constexpr uint32_t kBorder = 0xFF55FFFFu;
constexpr uint32_t kLetters = 0xFFFFFFFFu;
constexpr uint32_t kCursorBar = 0xFFFFFF55u;
constexpr uint32_t kMenuLine = 0xFFAAAAAAu;

struct Canvas {
  int grid, cell;
  std::vector<uint32_t> pixels;

  void Fill(int x, int y, int width, int height, uint32_t colour) {
    const int size = grid * cell;
    for (int py = y * cell; py < (y + height) * cell && py < size; ++py)
      for (int px = x * cell; px < (x + width) * cell && px < size; ++px) pixels[static_cast<std::size_t>(py) * size + px] = colour;
  }

  // An 8 x 16 glyph with its top-left corner on cell (x, y); rows above firstRow are skipped. Bold
  // doubles each stroke to the right, as the PC-98's bold lettering does.
  void Glyph(uint8_t code, int x, int y, int firstRow, bool bold, uint32_t colour) {
    const uint8_t* glyph = AnkGlyph(code);
    for (int row = firstRow; row < 16; ++row)
      for (int bit = 0; bit < 8; ++bit)
        if (glyph[row] & (0x80 >> bit)) Fill(x + bit, y + row - firstRow, bold ? 2 : 1, 1, colour);
  }
};

}  // namespace

std::vector<uint32_t> DrawIcon(int size) {
  if (size < 16 || size > 512 || size % 8 != 0) return {};
  const bool withMenu = size % 32 == 0;
  // A size that is no whole number of cells (24 is 16 cells of 1.5) takes the largest whole cell
  // and a transparent margin: a fractional cell would give strokes of two widths.
  const int grid = withMenu ? 32 : 16;
  const int cell = size / grid;
  const int offset = (size - grid * cell) / 2;
  Canvas canvas{grid, cell, std::vector<uint32_t>(static_cast<std::size_t>(grid * cell) * (grid * cell), 0)};
  if (withMenu) {
    canvas.Fill(1, 0, grid - 2, grid, kBorder);
    canvas.Fill(0, 1, grid, grid - 2, kBorder);
    canvas.Fill(2, 1, grid - 4, grid - 2, kBackground);
    canvas.Fill(1, 2, grid - 2, grid - 4, kBackground);
    // The letters' first two rows are blank in the font; the menu sits below them.
    canvas.Glyph('Q', 7, 2, 2, true, kLetters);
    canvas.Glyph('X', 16, 2, 2, true, kLetters);
    canvas.Fill(5, 19, 22, 3, kCursorBar);
    canvas.Fill(5, 23, 18, 2, kMenuLine);
    canvas.Fill(5, 27, 14, 2, kMenuLine);
  } else {
    canvas.Fill(0, 0, grid, grid, kBackground);
    canvas.Glyph('Q', 0, 0, 0, false, kLetters);
    canvas.Glyph('X', 8, 0, 0, false, kLetters);
  }
  if (offset == 0) return canvas.pixels;
  std::vector<uint32_t> framed(static_cast<std::size_t>(size) * size, 0);
  const int drawn = grid * cell;
  for (int y = 0; y < drawn; ++y)
    for (int x = 0; x < drawn; ++x)
      framed[static_cast<std::size_t>(y + offset) * size + x + offset] = canvas.pixels[static_cast<std::size_t>(y) * drawn + x];
  return framed;
}

}  // namespace qxm
