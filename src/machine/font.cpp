// The glyph of no character, for codes outside the generated tables (font.h).
#include "machine/font.h"

namespace qxm {

const uint8_t kEmptyKanjiGlyph[32] = {};

}  // namespace qxm
