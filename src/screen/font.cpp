// Glyph lookup over the tables that tools/fontgen generates at build time.
#include "screen/font.h"

namespace qxm {

extern const unsigned char kAnkFont[256][16];
extern const unsigned char kKanjiFont[94 * 94][32];

const uint8_t* AnkGlyph(uint8_t code) { return kAnkFont[code]; }

const uint8_t* KanjiGlyph(int j1, int j2) {
  static const uint8_t kEmpty[32] = {};
  if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return kEmpty;
  return kKanjiFont[(j1 - 0x21) * 94 + (j2 - 0x21)];
}

}  // namespace qxm
