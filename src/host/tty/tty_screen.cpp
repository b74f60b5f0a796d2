// The terminal picture of the model and its painter (see tty_screen.h).
#include "host/tty/tty_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/sjis.h"

namespace qxm {
namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr uint8_t kAttrVisible = 0x01, kAttrBlink = 0x02, kAttrReverse = 0x04, kAttrUnderline = 0x08;

std::string Utf8Of(unsigned cp) {
  std::string utf8;
  if (cp < 0x80) {
    utf8 += static_cast<char>(cp);
  } else if (cp < 0x800) {
    utf8 += static_cast<char>(0xC0 | (cp >> 6));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    utf8 += static_cast<char>(0xE0 | (cp >> 12));
    utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return utf8;
}

unsigned FirstCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const unsigned char lead = static_cast<unsigned char>(utf8[0]);
  if (lead < 0x80) return lead;
  const int length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 4;
  unsigned cp = lead & (0x3F >> (length - 1));
  for (int i = 1; i < length && i < static_cast<int>(utf8.size()); ++i)
    cp = cp << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3F);
  return cp;
}

// East Asian Wide and Fullwidth characters: two columns in every terminal. Everything else a
// double-byte character can be (Greek, Cyrillic, arrows, box drawing, geometric shapes) is of
// ambiguous width, one column in most terminals and two in some.
bool SurelyWide(unsigned cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6);
}

// The full-width form of a double-byte symbol that the JIS mapping gives as a character of
// ambiguous or narrow width, where Unicode has one: the forms the Windows code page gives them
// (minus, cent, pound, not), which every terminal draws two columns wide. 0 for the others.
unsigned FullWidthForm(unsigned cp) {
  switch (cp) {
    case 0x2212: return 0xFF0D;  // − as －
    case 0x00A2: return 0xFFE0;  // ¢
    case 0x00A3: return 0xFFE1;  // £
    case 0x00AC: return 0xFFE2;  // ¬
    default: return 0;
  }
}

// The PC-98 graphic symbols of the ANK set, as the font shows them (0 where a terminal has no
// one-column form: the single-cell kanji of F1-F7).
unsigned GraphicSymbol(int code) {
  static const unsigned kLow[] = {
      0x2581, 0x2582, 0x2583, 0x2584, 0x2585, 0x2586, 0x2587, 0x2588,  // 80-87
      0x258F, 0x258E, 0x258D, 0x258C, 0x258B, 0x258A, 0x2589, 0x253C,  // 88-8F
      0x2534, 0x252C, 0x2524, 0x251C, 0x2594, 0x2500, 0x2502, 0x2595,  // 90-97
      0x250C, 0x2510, 0x2514, 0x2518, 0x256D, 0x256E, 0x2570, 0x256F,  // 98-9F
  };
  static const unsigned kHigh[] = {
      0x2550, 0x255E, 0x256A, 0x2561, 0x25E2, 0x25E3, 0x25E5, 0x25E4,  // E0-E7
      0x2660, 0x2665, 0x2666, 0x2663, 0x25CF, 0x25CB, 0x2571, 0x2572,  // E8-EF
      0x2573,                                                          // F0
  };
  if (code >= 0x80 && code <= 0x9F) return kLow[code - 0x80];
  if (code >= 0xE0 && code <= 0xF0) return kHigh[code - 0xE0];
  return 0;
}

std::string SingleByteText(int code, CellWidth& width) {
  width = CellWidth::kNarrow;
  if (code >= 0x20 && code <= 0x7E) return std::string(1, static_cast<char>(code));
  if (code >= 0xA1 && code <= 0xDF) return Utf8Of(0xFF61 + (code - 0xA1));
  if (const unsigned symbol = GraphicSymbol(code)) {
    width = CellWidth::kUnsure;
    return Utf8Of(symbol);
  }
  // Control codes and the blank codes draw nothing worth a character.
  return code == 0 || code == 0xA0 || code >= 0xF8 ? " " : "?";
}

void SetText(TermCell& cell, const std::string& text) {
  std::memset(cell.text, 0, sizeof cell.text);
  std::memcpy(cell.text, text.data(), std::min(text.size(), sizeof cell.text - 1));
}

// The palette index that covers most of the cell's pixels on the displayed page (the lowest
// index of the most common).
int CellBackgroundIndex(const ScreenModel& model, int row, int col) {
  int counts[16] = {};
  const uint8_t* page = model.pages[model.displayPage & 1];
  for (int y = 0; y < kCellHeight; ++y) {
    const uint8_t* line = page + (row * kCellHeight + y) * kGraphicsWidth + col * kCellWidth;
    for (int x = 0; x < kCellWidth; ++x) ++counts[line[x] & 0x0F];
  }
  int best = 0;
  for (int i = 1; i < 16; ++i)
    if (counts[i] > counts[best]) best = i;
  return best;
}

void AppendNumber(std::string& out, int n) {
  char digits[12];
  std::snprintf(digits, sizeof digits, "%d", n);
  out += digits;
}

void MoveTo(std::string& out, int row, int col) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, col + 1);
  out += 'H';
}

}  // namespace

bool TermCell::operator==(const TermCell& other) const {
  return std::strcmp(text, other.text) == 0 && fg == other.fg && bg == other.bg && underline == other.underline &&
         width == other.width;
}

std::string TermCellText(const ScreenModel& model, int index, CellWidth& width) {
  width = CellWidth::kNarrow;
  const uint16_t code = model.text[index].code;
  const int low = code & 0xFF;
  const int high = code >> 8;
  if (high == 0) return SingleByteText(low, width);
  if (high & 0x80) {
    // A right half is drawn by its left half; alone it is half a character.
    const bool leftHalfBefore = index % kTextColumns > 0 && model.text[index - 1].code == (code & 0x7FFF);
    if (leftHalfBefore) {
      width = CellWidth::kCovered;
      return "";
    }
    return "?";
  }
  if (low >= 9 && low <= 11) {
    const int ank = HalfWidthAnkCode(low + 0x20, high);
    return ank < 0 ? "?" : SingleByteText(ank, width);
  }
  // A left half whose right half is not beside it cannot take two columns.
  const bool rightHalfAfter =
      index % kTextColumns < kTextColumns - 1 && model.text[index + 1].code == (code | 0x8000);
  const int j1 = low + 0x20, j2 = high;
  if (!rightHalfAfter || j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return "?";
  const int lead = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  const int second = (j1 & 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
  std::string utf8 = SjisCharToUtf8(static_cast<unsigned char>(lead), static_cast<unsigned char>(second));
  if (utf8.empty()) return "?";
  unsigned cp = FirstCodePoint(utf8);
  if (const unsigned full = FullWidthForm(cp)) {
    cp = full;
    utf8 = Utf8Of(full);
  }
  width = SurelyWide(cp) ? CellWidth::kWide : CellWidth::kWideUnsure;
  return utf8;
}

void BuildTermPicture(const ScreenModel& model, BlinkPhase phase, TermPicture& picture) {
  picture.anyBlink = false;
  FramePixel graphics[16];
  for (int i = 0; i < 16; ++i) graphics[i] = model.graphicsOn ? GraphicsColour(model, i) : 0;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const int index = row * kTextColumns + col;
      const uint8_t attr = model.text[index].attr;
      TermCell& cell = picture.cells[index];
      const FramePixel back = model.graphicsOn ? graphics[CellBackgroundIndex(model, row, col)] : 0;
      CellWidth width;
      std::string text = TermCellText(model, index, width);
      cell.width = width;
      cell.fg = TextColour(attr >> 5);
      cell.bg = back;
      cell.underline = false;
      if (!(attr & kAttrVisible)) {
        // A secret cell shows nothing of itself, not even its reverse.
        if (width != CellWidth::kCovered) text = " ";
        cell.width = width == CellWidth::kCovered ? width : CellWidth::kNarrow;
        cell.fg = back;
      } else {
        if (attr & kAttrBlink) {
          picture.anyBlink = true;
          if (!phase.glyphsShown && width != CellWidth::kCovered) {
            text = " ";
            cell.width = CellWidth::kNarrow;
          }
        }
        cell.underline = (attr & kAttrUnderline) != 0;
        if (attr & kAttrReverse) std::swap(cell.fg, cell.bg);
      }
      SetText(cell, text);
    }
  }
  // A covered cell whose left cell no longer draws two columns shows as a blank of its own.
  for (int index = 0; index < kTextRows * kTextColumns; ++index) {
    TermCell& cell = picture.cells[index];
    if (cell.width != CellWidth::kCovered) continue;
    const CellWidth left = picture.cells[index - 1].width;
    if (left != CellWidth::kWide && left != CellWidth::kWideUnsure) {
      cell.width = CellWidth::kNarrow;
      SetText(cell, " ");
    }
  }
}

namespace {

struct Lab {
  double l, a, b;
};

// CIE L*a*b* of an sRGB colour: distances in it follow what the eye sees, so a dark blue finds
// the cube's nearest blue rather than the teal that is nearer channel by channel.
Lab LabOf(int red, int green, int blue) {
  auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  const double r = linear(red), g = linear(green), b = linear(blue);
  const double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  const double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// The colours 16-255 of xterm's table: the 6 x 6 x 6 cube and the grey ramp.
struct Table256 {
  Lab lab[240];
  Table256() {
    static const int kLevels[6] = {0, 95, 135, 175, 215, 255};
    for (int i = 0; i < 216; ++i) lab[i] = LabOf(kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]);
    for (int i = 0; i < 24; ++i) lab[216 + i] = LabOf(8 + 10 * i, 8 + 10 * i, 8 + 10 * i);
  }
};

}  // namespace

int Nearest256Colour(FramePixel colour) {
  static const Table256 table;
  // The screen has few colours at a time: the last answers are kept.
  static thread_local FramePixel cachedColour[16];
  static thread_local int cachedIndex[16];
  const size_t slot = (colour ^ colour >> 8 ^ colour >> 16) & 15;
  if (cachedIndex[slot] && cachedColour[slot] == colour) return cachedIndex[slot];
  const Lab target = LabOf(static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                           static_cast<int>(colour & 0xFF));
  int best = 0;
  double bestDistance = 1e300;
  for (int i = 0; i < 240; ++i) {
    const Lab& c = table.lab[i];
    const double distance = (c.l - target.l) * (c.l - target.l) + (c.a - target.a) * (c.a - target.a) +
                            (c.b - target.b) * (c.b - target.b);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  cachedColour[slot] = colour;
  cachedIndex[slot] = 16 + best;
  return 16 + best;
}

namespace {

// A blank without underline shows only its background: its foreground does not matter.
bool PlainBlank(const TermCell& cell) {
  return !cell.underline && cell.width == CellWidth::kNarrow && cell.text[0] == ' ' && cell.text[1] == 0;
}

// Whether two cells look the same on the terminal.
bool SameLook(const TermCell& a, const TermCell& b) {
  if (PlainBlank(a) && PlainBlank(b)) return a.bg == b.bg;
  return a == b;
}

size_t Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The blank runs worth an erase: to the end of the row (ESC [ K), and within it (ESC [ n X, with
// a move over the run after it).
constexpr int kShortestErase = 4, kShortestCountedErase = 10;

}  // namespace

TermPainter::Colour TermPainter::Code(FramePixel value) const {
  return trueColour_ ? static_cast<Colour>(value & 0xFFFFFF) : static_cast<Colour>(Nearest256Colour(value));
}

// The SGR that brings the terminal's pen to the cell's colours and underline, with only what
// differs from the pen it has (all of it, after a reset, when that is not known). A plain blank
// takes any foreground.
void TermPainter::Pen(const TermCell& cell, std::string& out) {
  const Colour fg = Code(cell.fg), bg = Code(cell.bg);
  const bool anyFg = PlainBlank(cell);
  if (penKnown_ && pen_.underline == cell.underline && pen_.bg == bg && (anyFg || pen_.fg == fg)) return;
  auto colour = [&](const char* kind, Colour value) {
    out += kind;
    if (trueColour_) {
      out += ";2;";
      AppendNumber(out, static_cast<int>(value >> 16 & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(value >> 8 & 0xFF));
      out += ';';
      AppendNumber(out, static_cast<int>(value & 0xFF));
    } else {
      out += ";5;";
      AppendNumber(out, static_cast<int>(value));
    }
  };
  out += "\x1b[";
  const size_t start = out.size();
  auto separate = [&] {
    if (out.size() > start) out += ';';
  };
  if (!penKnown_) {
    out += cell.underline ? "0;4" : "0";
  } else if (pen_.underline != cell.underline) {
    out += cell.underline ? "4" : "24";
  }
  if (!penKnown_ || (!anyFg && pen_.fg != fg)) {
    separate();
    colour("38", fg);
    pen_.fg = fg;
  }
  if (!penKnown_ || pen_.bg != bg) {
    separate();
    colour("48", bg);
    pen_.bg = bg;
  }
  out += 'm';
  pen_.underline = cell.underline;
  penKnown_ = true;
}

// The cheapest way from the cursor's column to `col` in the same row: the cells between
// written again when they take the pen as it is and fewer bytes, else a move forward, or a move
// to the cell when the cursor's place is not known.
void TermPainter::Advance(const TermPicture& picture, int row, int from, int col, std::string& out) {
  if (from == col) return;
  if (from < 0 || from > col) {
    MoveTo(out, row, col);
    return;
  }
  const size_t forward = 3 + Digits(col - from);
  size_t again = 0;
  bool canWrite = true;
  for (int c = from; c < col && canWrite; ++c) {
    const TermCell& cell = picture.cells[row * kTextColumns + c];
    if (cell.width == CellWidth::kCovered) continue;
    canWrite = (cell.width == CellWidth::kNarrow || cell.width == CellWidth::kWide) && penKnown_ &&
               pen_.underline == cell.underline && pen_.bg == Code(cell.bg) &&
               (PlainBlank(cell) || pen_.fg == Code(cell.fg)) && (cell.width != CellWidth::kWide || c + 1 < col);
    again += std::strlen(cell.text);
  }
  if (canWrite && again <= forward) {
    for (int c = from; c < col; ++c) out += picture.cells[row * kTextColumns + c].text;
    return;
  }
  out += "\x1b[";
  AppendNumber(out, col - from);
  out += 'C';
}

void TermPainter::Paint(const TermPicture& picture, std::string& out) {
  const bool all = !valid_;
  if (all) penKnown_ = false;
  for (int row = 0; row < kTextRows; ++row) {
    const TermCell* line = picture.cells + row * kTextColumns;
    const TermCell* shownLine = shown_.cells + row * kTextColumns;
    int cursorCol = -1;  // where the terminal cursor stands in this row, when known
    for (int col = 0; col < kTextColumns; ++col) {
      const TermCell& cell = line[col];
      if (cell.width == CellWidth::kCovered) continue;
      const bool wide = cell.width == CellWidth::kWide || cell.width == CellWidth::kWideUnsure;
      bool changed = all || !SameLook(cell, shownLine[col]);
      if (wide && !changed) changed = !(line[col + 1] == shownLine[col + 1]);
      if (!changed) continue;
      if (PlainBlank(cell)) {
        // A run of blanks in one background is erased in one (in the pen's background): to the
        // end of the row, or a count of cells that leaves the cursor where it is.
        int end = col + 1, changedInRun = 1;
        for (; end < kTextColumns && PlainBlank(line[end]) && line[end].bg == cell.bg; ++end)
          changedInRun += all || !SameLook(line[end], shownLine[end]);
        if (end == kTextColumns && changedInRun >= kShortestErase) {
          Pen(cell, out);
          Advance(picture, row, cursorCol, col, out);
          out += "\x1b[K";
          break;
        }
        if (changedInRun >= kShortestCountedErase) {
          Pen(cell, out);
          Advance(picture, row, cursorCol, col, out);
          out += "\x1b[";
          AppendNumber(out, end - col);
          out += 'X';
          cursorCol = col;
          col = end - 1;
          continue;
        }
      }
      Pen(cell, out);
      if (cell.width == CellWidth::kWideUnsure) {
        // Blank the right cell first: a terminal that draws the character one column wide
        // leaves it blank, one that draws it two wide covers it.
        Advance(picture, row, cursorCol, col + 1, out);
        out += ' ';
        cursorCol = -1;
      }
      Advance(picture, row, cursorCol, col, out);
      out += cell.text;
      if (cell.width == CellWidth::kWide) cursorCol = col + 2;
      else if (cell.width == CellWidth::kNarrow) cursorCol = col + 1;
      else cursorCol = -1;  // the terminal decides how far it went
    }
  }
  std::memcpy(static_cast<void*>(&shown_), &picture, sizeof picture);
  valid_ = true;
}

}  // namespace qxm
