// The glyph tables generated at build time from GNU Unifont (Japanese variant).
#pragma once
#include <cstdint>

namespace qxm {

// The generated tables (tools/fontgen): 256 ANK glyphs and the 94 x 94 JIS X 0208 glyphs.
extern const unsigned char kAnkFont[256][16];
extern const unsigned char kKanjiFont[94 * 94][32];
extern const uint8_t kEmptyKanjiGlyph[32];

// 8 x 16 glyph of a single-byte code as the PC-98 shows it: 16 bytes, bit 7 leftmost.
inline const uint8_t* AnkGlyph(uint8_t code) { return kAnkFont[code]; }

// 16 x 16 glyph of JIS X 0208 (j1, j2), 0x21-0x7E each: 32 bytes, two a row, left byte first.
// An empty glyph for codes outside the table or without a character.
inline const uint8_t* KanjiGlyph(int j1, int j2) {
  if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return kEmptyKanjiGlyph;
  return kKanjiFont[(j1 - 0x21) * 94 + (j2 - 0x21)];
}

}  // namespace qxm
