// The glyph tables generated at build time from GNU Unifont (Japanese variant).
#pragma once
#include <cstdint>

namespace qxm {

// 8 x 16 glyph of a single-byte code as the PC-98 shows it: 16 bytes, bit 7 leftmost.
const uint8_t* AnkGlyph(uint8_t code);
// 16 x 16 glyph of JIS X 0208 (j1, j2), 0x21-0x7E each: 32 bytes, two a row, left byte first.
// An empty glyph for codes outside the table or without a character.
const uint8_t* KanjiGlyph(int j1, int j2);

}  // namespace qxm
