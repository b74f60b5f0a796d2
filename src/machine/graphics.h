// The 640 x 400 graphics pages and the analog palette, with the drawing primitives.
#pragma once
#include <cstdint>

namespace qxm {

void ResetGraphics();
void InitGraphicsMode();
void SetDisplayPage(int page);
void SetDrawPage(int page);
void ClearGraphics(int topHalfOnly);
void SetPalette(int entry, int red, int green, int blue);
void LoadStandardPalette();
void RestoreDigitalMode();
void FillBox(int x1, int y1, int x2, int y2, int colour);
void DrawEdges(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom);
// byteColumn and row are 1-based (a 0 is taken as 1); each bitmap row is width / 8 bytes, most
// significant bit leftmost. Pixels that would fall outside the page are not drawn.
void DrawBitmap(int byteColumn, int row, const uint8_t* bits, int width, int height, int colour);
// One double-byte Shift-JIS character (two bytes at character) as a 16 x 16 glyph at pixel
// (x, y); style bits 0-3 colour, bit 4 bold.
void DrawKanji16(const char* character, int x, int y, int style);

// The pixel of the draw page / display page (tests and the compositor).
uint8_t DrawPagePixel(int x, int y);

}  // namespace qxm
