// The compositor: graphics page through the palette, the text plane and the cursor over it.
// Called by the SDL backend for every changed frame, by the screenshot and snapshot writers.
#include "host/compositor.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QXM_COMPOSE_SSSE3 1
#else
#define QXM_COMPOSE_SSSE3 0
#endif

#include "machine/font.h"

namespace qxm {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the frame is written two pixels at a time in little-endian order");

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kCycleMs = 1000;
constexpr int kGlyphHiddenFromMs = 750;
constexpr int kCursorHiddenFromMs = 500;
// The cursor in underline shape covers the cell's lowest three raster lines.
constexpr int kUnderlineCursorFirstLine = kCellHeight - 3;

constexpr uint8_t kAttrVisible = 0x01, kAttrBlink = 0x02, kAttrReverse = 0x04,
                  kAttrUnderline = 0x08, kAttrVerticalLine = 0x10;

const uint8_t kBlankRows[32] = {};

// The 16 glyph rows of a cell: byte `rows[line * stride]` holds raster line `line`.
struct CellGlyph {
  const uint8_t* rows;
  int stride;
};

CellGlyph GlyphOfCode(uint16_t code) {
  const int low = code & 0xFF;
  const int high = code >> 8;
  if (high == 0) return {AnkGlyph(static_cast<uint8_t>(low)), 1};
  const int j1 = low + 0x20;
  const bool singleCellRow = low >= 9 && low <= 11;
  if (high & 0x80) {
    // The right cell of a double-byte character draws the right half of its glyph.
    if (singleCellRow) return {kBlankRows, 1};
    return {KanjiGlyph(j1, high & 0x7F) + 1, 2};
  }
  if (singleCellRow) {
    const int ank = HalfWidthAnkCode(j1, high);
    return ank < 0 ? CellGlyph{kBlankRows, 1} : CellGlyph{AnkGlyph(static_cast<uint8_t>(ank)), 1};
  }
  return {KanjiGlyph(j1, high), 2};
}

// Bytes 0, 2, 4 and 6 of the eight at `bytes`, as the low four bytes of the result.
uint64_t EveryOtherByte(const uint8_t* bytes) {
  uint64_t x;
  std::memcpy(&x, bytes, sizeof x);
  x &= 0x00FF00FF00FF00FFull;
  x = (x | x >> 8) & 0x0000FFFF0000FFFFull;
  return (x | x >> 16) & 0x00000000FFFFFFFFull;
}

// One text row prepared for its 16 raster lines: the pattern bytes of raster line `line` of
// every cell follow each other, so that a line routine reads the bytes of neighbouring cells at
// once.
struct RowText {
  bool any = false;
  uint8_t pattern[kCellHeight][kTextColumns];
  uint64_t pair[kTextColumns];  // the cell's text colour, twice
  uint64_t blue[kTextColumns], green[kTextColumns], red[kTextColumns];  // all ones when the colour has it
};

// The 16 pattern bytes of one cell, one a raster line (bit 7 the leftmost pixel; a set bit shows
// the text colour, a clear bit lets the graphics through) with every attribute effect and the
// cursor applied.
// Raster lines 0-7 go into `upper`, 8-15 into `lower`, line n in byte n % 8.
void CellPattern(const TextCell& cell, bool glyphsShown, bool cursorHere, bool underlineCursor, uint64_t& upperLines,
                 uint64_t& lowerLines) {
  const uint8_t attr = cell.attr;
  uint64_t upper = 0, lower = 0;  // raster lines 0-7 and 8-15, line n in byte n % 8
  if (attr & kAttrVisible) {
    const bool glyphHidden = (attr & kAttrBlink) && !glyphsShown;
    if (!glyphHidden) {
      const CellGlyph glyph = GlyphOfCode(cell.code);
      if (glyph.stride == 1) {
        std::memcpy(&upper, glyph.rows, 8);
        std::memcpy(&lower, glyph.rows + 8, 8);
      } else {
        upper = EveryOtherByte(glyph.rows) | EveryOtherByte(glyph.rows + 8) << 32;
        lower = EveryOtherByte(glyph.rows + 16) | EveryOtherByte(glyph.rows + 24) << 32;
      }
    }
    constexpr uint64_t kEveryLine = 0x0101010101010101ull;
    if (attr & kAttrVerticalLine) {
      upper |= 0x80 * kEveryLine;
      lower |= 0x80 * kEveryLine;
    }
    if (attr & kAttrUnderline) lower |= 0xFFull << 56;
    if (attr & kAttrReverse) {
      upper = ~upper;
      lower = ~lower;
    }
  }
  if (cursorHere) {
    // The cursor inverts the lines it covers, in the cell's colour.
    if (underlineCursor) {
      lower ^= 0xFFFFFFull << (8 * (kUnderlineCursorFirstLine - 8));
    } else {
      upper = ~upper;
      lower = ~lower;
    }
  }
  upperLines = upper;
  lowerLines = lower;
}

// Eight cells' pattern words (byte n of word c: line n of cell c) turned into eight line words
// (byte c of word n: line n of cell c), by swapping ever smaller blocks across the diagonal.
void TransposeBytes(uint64_t w[8]) {
  for (int i = 0; i < 4; ++i) {
    const uint64_t t = ((w[i] >> 32) ^ w[i + 4]) & 0x00000000FFFFFFFFull;
    w[i] ^= t << 32;
    w[i + 4] ^= t;
  }
  for (int i : {0, 1, 4, 5}) {
    const uint64_t t = ((w[i] >> 16) ^ w[i + 2]) & 0x0000FFFF0000FFFFull;
    w[i] ^= t << 16;
    w[i + 2] ^= t;
  }
  for (int i = 0; i < 8; i += 2) {
    const uint64_t t = ((w[i] >> 8) ^ w[i + 1]) & 0x00FF00FF00FF00FFull;
    w[i] ^= t << 8;
    w[i + 1] ^= t;
  }
}

// The row's cell patterns into its line-by-line form.
void SpreadPatterns(const uint64_t* upper, const uint64_t* lower, RowText& text) {
  for (int col = 0; col < kTextColumns; col += 8) {
    for (int half = 0; half < 2; ++half) {
      uint64_t w[8];
      std::memcpy(w, (half ? lower : upper) + col, sizeof w);
      TransposeBytes(w);
      for (int line = 0; line < 8; ++line) std::memcpy(&text.pattern[half * 8 + line][col], &w[line], 8);
    }
  }
}

// A text colour in the forms the line routines use.
struct TextColourForms {
  uint64_t pair;  // the colour, twice
  uint64_t blue, green, red;  // all ones when the colour has it
};

constexpr TextColourForms FormsOf(int colour) {
  const uint64_t rgb = ((colour & 2) ? 0xFF0000u : 0) | ((colour & 4) ? 0x00FF00u : 0) | ((colour & 1) ? 0x0000FFu : 0);
  return {rgb | rgb << 32, (colour & 1) ? ~0ull : 0, (colour & 4) ? ~0ull : 0, (colour & 2) ? ~0ull : 0};
}
constexpr TextColourForms kTextColourForms[8] = {FormsOf(0), FormsOf(1), FormsOf(2), FormsOf(3),
                                                 FormsOf(4), FormsOf(5), FormsOf(6), FormsOf(7)};

// Pair masks: index bit 1 selects the left pixel (low half), bit 0 the right pixel (high half).
constexpr uint64_t kPairMask[4] = {0, 0xFFFFFFFF00000000ull, 0x00000000FFFFFFFFull, ~0ull};

// Pattern bits to pixel bytes: byte i is 0xFF when bit 7 - i is set.
struct ExpandTable {
  uint64_t bytes[256];
  constexpr ExpandTable() : bytes() {
    for (int bits = 0; bits < 256; ++bits)
      for (int i = 0; i < 8; ++i)
        if (bits & (0x80 >> i)) bytes[bits] |= 0xFFull << (8 * i);
  }
};
constexpr ExpandTable kExpand;

// The graphics colours in the forms the two line routines use.
struct LineTables {
  uint64_t pairs[256];  // portable: entry (a | b << 4) is pixel a, then pixel b
  uint8_t blue[16], green[16], red[16];  // SIMD: one channel a table
};

void FillLineTables(const FramePixel* colours, bool pairs, LineTables& t) {
  if (pairs) {
    for (int a = 0; a < 16; ++a)
      for (int b = 0; b < 16; ++b) t.pairs[a | b << 4] = colours[a] | static_cast<uint64_t>(colours[b]) << 32;
  }
  for (int i = 0; i < 16; ++i) {
    t.blue[i] = static_cast<uint8_t>(colours[i]);
    t.green[i] = static_cast<uint8_t>(colours[i] >> 8);
    t.red[i] = static_cast<uint8_t>(colours[i] >> 16);
  }
}

void ComposeLinePortable(const uint8_t* source, const RowText& text, int line, const LineTables& t,
                         FramePixel* target) {
  for (int col = 0; col < kTextColumns; ++col) {
    uint64_t indices;
    std::memcpy(&indices, source + col * kCellWidth, sizeof indices);
    indices &= 0x0F0F0F0F0F0F0F0Full;
    // Byte 2k of `packed` now holds pixel 2k | pixel (2k + 1) << 4.
    const uint64_t packed = indices | indices >> 4;
    uint64_t p0 = t.pairs[packed & 0xFF];
    uint64_t p1 = t.pairs[(packed >> 16) & 0xFF];
    uint64_t p2 = t.pairs[(packed >> 32) & 0xFF];
    uint64_t p3 = t.pairs[(packed >> 48) & 0xFF];
    const unsigned bits = text.any ? text.pattern[line][col] : 0;
    if (bits) {
      const uint64_t colour = text.pair[col];
      uint64_t m = kPairMask[bits >> 6];
      p0 = (p0 & ~m) | (colour & m);
      m = kPairMask[(bits >> 4) & 3];
      p1 = (p1 & ~m) | (colour & m);
      m = kPairMask[(bits >> 2) & 3];
      p2 = (p2 & ~m) | (colour & m);
      m = kPairMask[bits & 3];
      p3 = (p3 & ~m) | (colour & m);
    }
    // Separate stores: a frame row is written once, two pixels at a time.
    FramePixel* out = target + col * kCellWidth;
    std::memcpy(out, &p0, sizeof p0);
    std::memcpy(out + 2, &p1, sizeof p1);
    std::memcpy(out + 4, &p2, sizeof p2);
    std::memcpy(out + 6, &p3, sizeof p3);
  }
}

#if QXM_COMPOSE_SSSE3
bool SimdAvailable() {
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
}

// Sixteen pixels (two cells) a step: the palette index looks up each colour channel in one
// shuffle, the text pixels replace it channel by channel, then B, G, R interleave into XRGB.
__attribute__((target("ssse3"))) void ComposeLineSsse3(const uint8_t* source, const RowText& text, int line,
                                                        const LineTables& t, FramePixel* target) {
  const __m128i low = _mm_set1_epi8(0x0F);
  const __m128i zero = _mm_setzero_si128();
  const __m128i blueTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.blue));
  const __m128i greenTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.green));
  const __m128i redTable = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.red));
  for (int col = 0; col < kTextColumns; col += 2) {
    const __m128i indices =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + col * kCellWidth)), low);
    __m128i blue = _mm_shuffle_epi8(blueTable, indices);
    __m128i green = _mm_shuffle_epi8(greenTable, indices);
    __m128i red = _mm_shuffle_epi8(redTable, indices);
    const unsigned left = text.any ? text.pattern[line][col] : 0;
    const unsigned right = text.any ? text.pattern[line][col + 1] : 0;
    if (left | right) {
      const __m128i mask =
          _mm_set_epi64x(static_cast<int64_t>(kExpand.bytes[right]), static_cast<int64_t>(kExpand.bytes[left]));
      const auto channel = [&](__m128i graphics, const uint64_t* on) {
        const __m128i textOn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(on + col));
        return _mm_or_si128(_mm_andnot_si128(mask, graphics), _mm_and_si128(mask, textOn));
      };
      blue = channel(blue, text.blue);
      green = channel(green, text.green);
      red = channel(red, text.red);
    }
    const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green);
    const __m128i blueGreenHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i redLow = _mm_unpacklo_epi8(red, zero);
    const __m128i redHigh = _mm_unpackhi_epi8(red, zero);
    __m128i* out = reinterpret_cast<__m128i*>(target + col * kCellWidth);
    _mm_storeu_si128(out, _mm_unpacklo_epi16(blueGreenLow, redLow));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(blueGreenLow, redLow));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(blueGreenHigh, redHigh));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(blueGreenHigh, redHigh));
  }
}

bool Avx2Available() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

// Thirty-two pixels (four cells) a step, as the SSSE3 routine does sixteen, without a branch:
// cells without text blend in an empty mask.
__attribute__((target("avx2"))) void ComposeLineAvx2(const uint8_t* source, const RowText& text, int line,
                                                      const LineTables& t, FramePixel* target) {
  const __m256i low = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i blueTable = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.blue)));
  const __m256i greenTable = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.green)));
  const __m256i redTable = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.red)));
  // Each pixel's byte of the pattern (the four cells' bytes spread over their eight pixels) and
  // the bit of that byte that is the pixel's.
  const __m256i spread = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,  //
                                          2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
  const __m256i pixelBit = _mm256_setr_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1,  //
                                            -128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  const uint8_t* pattern = text.pattern[line];
  for (int col = 0; col < kTextColumns; col += 4) {
    const __m256i indices =
        _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + col * kCellWidth)), low);
    __m256i blue = _mm256_shuffle_epi8(blueTable, indices);
    __m256i green = _mm256_shuffle_epi8(greenTable, indices);
    __m256i red = _mm256_shuffle_epi8(redTable, indices);
    if (text.any) {
      uint32_t bytes;
      std::memcpy(&bytes, pattern + col, sizeof bytes);
      const __m256i bits = _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bytes)), spread);
      const __m256i mask = _mm256_cmpeq_epi8(_mm256_and_si256(bits, pixelBit), pixelBit);
      // (A lambda would not be compiled for AVX2.)
      blue = _mm256_blendv_epi8(blue, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.blue + col)), mask);
      green = _mm256_blendv_epi8(green, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.green + col)), mask);
      red = _mm256_blendv_epi8(red, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.red + col)), mask);
    }
    // Within each 128-bit lane the pixels come out in order; the lanes then go to their places.
    const __m256i blueGreenLow = _mm256_unpacklo_epi8(blue, green);
    const __m256i blueGreenHigh = _mm256_unpackhi_epi8(blue, green);
    const __m256i redLow = _mm256_unpacklo_epi8(red, zero);
    const __m256i redHigh = _mm256_unpackhi_epi8(red, zero);
    const __m256i p0 = _mm256_unpacklo_epi16(blueGreenLow, redLow);    // pixels 0-3 | 16-19
    const __m256i p1 = _mm256_unpackhi_epi16(blueGreenLow, redLow);    // 4-7 | 20-23
    const __m256i p2 = _mm256_unpacklo_epi16(blueGreenHigh, redHigh);  // 8-11 | 24-27
    const __m256i p3 = _mm256_unpackhi_epi16(blueGreenHigh, redHigh);  // 12-15 | 28-31
    __m256i* out = reinterpret_cast<__m256i*>(target + col * kCellWidth);
    _mm256_storeu_si256(out, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
    _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
    _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
  }
}
#else
bool SimdAvailable() { return false; }
bool Avx2Available() { return false; }
#endif

}  // namespace

FramePixel TextColour(int colour) {
  const FramePixel blue = (colour & 1) ? 0x0000FF : 0;
  const FramePixel red = (colour & 2) ? 0xFF0000 : 0;
  const FramePixel green = (colour & 4) ? 0x00FF00 : 0;
  return red | green | blue;
}

FramePixel GraphicsColour(const ScreenModel& model, int index) {
  if (!model.graphicsOn) return 0;
  index &= 15;
  if (!model.sixteenColour) {
    // Eight-colour mode: the fourth plane is not shown and the digital palette is the standard
    // one, which shows index i as digital colour i (bit 0 blue, bit 1 red, bit 2 green).
    return TextColour(index & 7);
  }
  const uint8_t* level = model.palette[index];
  const FramePixel red = (level[0] & 15) * 17u;
  const FramePixel green = (level[1] & 15) * 17u;
  const FramePixel blue = (level[2] & 15) * 17u;
  return red << 16 | green << 8 | blue;
}

int HalfWidthAnkCode(int j1, int j2) {
  if (j2 < 0x21 || j2 > 0x7E) return -1;
  switch (j1) {
    case 0x29: return j2;
    case 0x2A: return j2 | 0x80;
    case 0x2B: return j2 < 0x41 ? 0x80 + (j2 - 0x21) : -1;
    default: return -1;
  }
}

BlinkPhase PhaseAt(int64_t milliseconds) {
  const int64_t t = ((milliseconds % kCycleMs) + kCycleMs) % kCycleMs;
  return {t < kGlyphHiddenFromMs, t < kCursorHiddenFromMs};
}

int64_t NextPhaseChange(int64_t milliseconds) {
  const int64_t t = ((milliseconds % kCycleMs) + kCycleMs) % kCycleMs;
  const int64_t start = milliseconds - t;
  if (t < kCursorHiddenFromMs) return start + kCursorHiddenFromMs;
  if (t < kGlyphHiddenFromMs) return start + kGlyphHiddenFromMs;
  return start + kCycleMs;
}

bool PhaseMatters(const ScreenModel& model) {
  if (model.cursorVisible && model.cursorCol >= 1 && model.cursorCol <= kTextColumns &&
      model.cursorRow >= 1 && model.cursorRow <= kTextRows)
    return true;
  for (const TextCell& cell : model.text)
    if ((cell.attr & (kAttrVisible | kAttrBlink)) == (kAttrVisible | kAttrBlink)) return true;
  return false;
}

namespace {

// Composes the raster lines of each text row whose bit is set in lines[row] (bit n: line n of
// the row), from the model; the other lines of the frame are left as they are.
void ComposeLines(const ScreenModel& model, BlinkPhase phase, FramePixel* frame, ComposePath path,
                  const uint16_t* lines) {
  FramePixel colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = GraphicsColour(model, i);
  const bool avx2 = path == ComposePath::kFastest && Avx2Available();
  const bool simd = (path == ComposePath::kFastest || path == ComposePath::kSsse3) && SimdAvailable();
  LineTables tables;
  FillLineTables(colours, !simd, tables);

  const uint8_t* page = model.pages[model.displayPage & 1];
  const bool cursorOn = model.cursorVisible && phase.cursorShown;
  RowText text;
  uint64_t upper[kTextColumns], lower[kTextColumns];

  for (int row = 0; row < kTextRows; ++row) {
    if (lines[row] == 0) continue;
    text.any = false;
    const int cursorCol = cursorOn && model.cursorRow - 1 == row ? model.cursorCol - 1 : -1;
    for (int col = 0; col < kTextColumns; ++col) {
      const TextCell& cell = model.text[row * kTextColumns + col];
      const bool cursorHere = col == cursorCol;
      // Each line routine reads the colour in its own form.
      const TextColourForms& forms = kTextColourForms[cell.attr >> 5];
      if (simd) {
        text.blue[col] = forms.blue;
        text.green[col] = forms.green;
        text.red[col] = forms.red;
      } else {
        text.pair[col] = forms.pair;
      }
      if (cell.code == 0x20 && (cell.attr & (kAttrReverse | kAttrUnderline | kAttrVerticalLine)) == 0 &&
          !cursorHere) {
        // A plain space is fully transparent: by far the most common cell.
        upper[col] = lower[col] = 0;
        continue;
      }
      CellPattern(cell, phase.glyphsShown, cursorHere, model.cursorUnderline, upper[col], lower[col]);
      text.any = true;
    }
    if (text.any) SpreadPatterns(upper, lower, text);
    for (int line = 0; line < kCellHeight; ++line) {
      if ((lines[row] >> line & 1) == 0) continue;
      const int y = row * kCellHeight + line;
#if QXM_COMPOSE_SSSE3
      if (avx2) {
        ComposeLineAvx2(page + y * kFrameWidth, text, line, tables, frame + y * kFrameWidth);
        continue;
      }
      if (simd) {
        ComposeLineSsse3(page + y * kFrameWidth, text, line, tables, frame + y * kFrameWidth);
        continue;
      }
#endif
      (void)avx2;
      (void)simd;
      ComposeLinePortable(page + y * kFrameWidth, text, line, tables, frame + y * kFrameWidth);
    }
  }
}

constexpr uint16_t kAllLines = 0xFFFF;

// The text row the cursor shows in with this phase, or -1 when it shows nowhere.
int CursorRow(const ScreenModel& model, BlinkPhase phase) {
  if (!model.cursorVisible || !phase.cursorShown || model.cursorCol < 1 || model.cursorCol > kTextColumns ||
      model.cursorRow < 1 || model.cursorRow > kTextRows)
    return -1;
  return model.cursorRow - 1;
}

bool RowBlinks(const ScreenModel& model, int row) {
  for (int col = 0; col < kTextColumns; ++col) {
    const uint8_t attr = model.text[row * kTextColumns + col].attr;
    if ((attr & (kAttrVisible | kAttrBlink)) == (kAttrVisible | kAttrBlink)) return true;
  }
  return false;
}

}  // namespace

void ComposeFrame(const ScreenModel& model, BlinkPhase phase, FramePixel* frame, ComposePath path) {
  uint16_t lines[kTextRows];
  std::fill(std::begin(lines), std::end(lines), kAllLines);
  ComposeLines(model, phase, frame, path, lines);
}

FrameComposer::FrameComposer()
    : frame_(std::make_unique<FramePixel[]>(kFramePixels)),
      page_(std::make_unique<uint8_t[]>(kFramePixels)),
      text_(std::make_unique<TextCell[]>(kTextRows * kTextColumns)) {}

FrameComposer::~FrameComposer() = default;

const FramePixel* FrameComposer::Compose(const ScreenModel& model, BlinkPhase phase, ComposePath path) {
  uint16_t lines[kTextRows] = {};
  FramePixel colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = GraphicsColour(model, i);
  const bool everything = !composed_ || std::memcmp(colours, colours_, sizeof colours) != 0;
  const int cursorRow = CursorRow(model, phase);
  const CursorShown cursor{cursorRow, cursorRow < 0 ? 0 : model.cursorCol, model.cursorUnderline};
  for (int row = 0; row < kTextRows; ++row) {
    const TextCell* now = model.text + row * kTextColumns;
    TextCell* before = text_.get() + row * kTextColumns;
    bool textChanged = everything;
    for (int col = 0; col < kTextColumns && !textChanged; ++col)
      textChanged = now[col].code != before[col].code || now[col].attr != before[col].attr;
    if (textChanged) std::copy(now, now + kTextColumns, before);
    if (!textChanged && phase.glyphsShown != phase_.glyphsShown) textChanged = RowBlinks(model, row);
    if (!textChanged && !(cursor == cursor_)) textChanged = row == cursor.row || row == cursor_.row;
    if (textChanged) lines[row] = kAllLines;
  }
  // Graphics lines: each one that differs from what the last frame showed.
  const uint8_t* page = model.pages[model.displayPage & 1];
  for (int y = 0; y < kFrameHeight; ++y) {
    const uint8_t* now = page + y * kFrameWidth;
    uint8_t* before = page_.get() + y * kFrameWidth;
    if (!everything && std::memcmp(now, before, kFrameWidth) == 0) continue;
    std::memcpy(before, now, kFrameWidth);
    lines[y / kCellHeight] |= static_cast<uint16_t>(1u << (y % kCellHeight));
  }
  firstChanged_ = kFrameHeight;
  lastChanged_ = 0;
  for (int row = 0; row < kTextRows; ++row) {
    if (lines[row] == 0) continue;
    firstChanged_ = std::min(firstChanged_, row * kCellHeight + std::countr_zero(lines[row]));
    lastChanged_ = std::max(lastChanged_, row * kCellHeight + kCellHeight - std::countl_zero(lines[row]));
  }
  if (firstChanged_ >= lastChanged_) firstChanged_ = lastChanged_ = 0;
  ComposeLines(model, phase, frame_.get(), path, lines);
  std::memcpy(colours_, colours, sizeof colours);
  cursor_ = cursor;
  phase_ = phase;
  composed_ = true;
  return frame_.get();
}

}  // namespace qxm
