// The compositor: graphics page through the palette, the text plane and the cursor over it.
// Called by the SDL backend for every changed frame, by the screenshot and snapshot writers.
#include "screen/host/compositor.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QXM_COMPOSE_SSSE3 1
#else
#define QXM_COMPOSE_SSSE3 0
#endif

#include "screen/font.h"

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

// The 16 pattern bytes of one cell, one a raster line (bit 7 the leftmost pixel; a set bit shows
// the text colour, a clear bit lets the graphics through) with every attribute effect and the
// cursor applied.
void CellPattern(const TextCell& cell, bool glyphsShown, bool cursorHere, bool underlineCursor, uint8_t* pattern) {
  const uint8_t attr = cell.attr;
  uint64_t upper = 0, lower = 0;  // raster lines 0-7 and 8-15, line n in byte n % 8
  if (attr & kAttrVisible) {
    const bool glyphHidden = (attr & kAttrBlink) && !glyphsShown;
    if (!glyphHidden) {
      const CellGlyph glyph = GlyphOfCode(cell.code);
      uint8_t rows[kCellHeight];
      if (glyph.stride == 1) {
        std::memcpy(rows, glyph.rows, sizeof rows);
      } else {
        for (int line = 0; line < kCellHeight; ++line) rows[line] = glyph.rows[line * glyph.stride];
      }
      std::memcpy(&upper, rows, 8);
      std::memcpy(&lower, rows + 8, 8);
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
  std::memcpy(pattern, &upper, 8);
  std::memcpy(pattern + 8, &lower, 8);
}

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

// One text row prepared for its 16 raster lines.
struct RowText {
  bool any = false;
  uint8_t pattern[kTextColumns][kCellHeight];
  uint64_t pair[kTextColumns];  // the cell's text colour, twice
  uint64_t blue[kTextColumns], green[kTextColumns], red[kTextColumns];  // all ones when the colour has it
};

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
    const unsigned bits = text.any ? text.pattern[col][line] : 0;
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
    const unsigned left = text.any ? text.pattern[col][line] : 0;
    const unsigned right = text.any ? text.pattern[col + 1][line] : 0;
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
#else
bool SimdAvailable() { return false; }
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

void ComposeFrame(const ScreenModel& model, BlinkPhase phase, FramePixel* frame, ComposePath path) {
  FramePixel colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = GraphicsColour(model, i);
  const bool simd = path == ComposePath::kFastest && SimdAvailable();
  LineTables tables;
  FillLineTables(colours, !simd, tables);

  const uint8_t* page = model.pages[model.displayPage & 1];
  const bool cursorOn = model.cursorVisible && phase.cursorShown;
  RowText text;

  for (int row = 0; row < kTextRows; ++row) {
    text.any = false;
    for (int col = 0; col < kTextColumns; ++col) {
      const TextCell& cell = model.text[row * kTextColumns + col];
      const bool cursorHere = cursorOn && model.cursorRow - 1 == row && model.cursorCol - 1 == col;
      const int colour = cell.attr >> 5;
      const FramePixel rgb = TextColour(colour);
      text.pair[col] = rgb | static_cast<uint64_t>(rgb) << 32;
      text.blue[col] = (colour & 1) ? ~0ull : 0;
      text.red[col] = (colour & 2) ? ~0ull : 0;
      text.green[col] = (colour & 4) ? ~0ull : 0;
      if (cell.code == 0x20 && (cell.attr & (kAttrReverse | kAttrUnderline | kAttrVerticalLine)) == 0 &&
          !cursorHere) {
        // A plain space is fully transparent: by far the most common cell.
        std::memset(text.pattern[col], 0, kCellHeight);
        continue;
      }
      CellPattern(cell, phase.glyphsShown, cursorHere, model.cursorUnderline, text.pattern[col]);
      text.any = true;
    }
    for (int line = 0; line < kCellHeight; ++line) {
      const int y = row * kCellHeight + line;
#if QXM_COMPOSE_SSSE3
      if (simd) {
        ComposeLineSsse3(page + y * kFrameWidth, text, line, tables, frame + y * kFrameWidth);
        continue;
      }
#endif
      (void)simd;
      ComposeLinePortable(page + y * kFrameWidth, text, line, tables, frame + y * kFrameWidth);
    }
  }
}

}  // namespace qxm
