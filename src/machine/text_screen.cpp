// The text plane of the screen model (rectangles, Shift-JIS text to cells, cursor, console modes); used by the widgets and the shell.
#include "machine/text_screen.h"

#include <algorithm>
#include <cstdint>

#include "machine/model.h"

namespace qxm {
namespace {

constexpr int kCellCount = kTextColumns * kTextRows;

// The line mode found by Force25Lines, put back by RestoreTextLines.
struct LineModeMemory {
  bool saved = false;
  bool lines25 = true;
};
LineModeMemory lineMode;

// Callers pass 16-bit unsigned coordinates: a negative value is a very large one, which the
// clipping below then keeps off the screen.
int Coordinate(int value) { return static_cast<uint16_t>(value); }

// The rectangle rules shared by ClearArea and FillAttr: each pair ordered on its own, 0 taken
// as 1. Cells follow each other row by row, so a row of the rectangle that runs past column 80
// goes on at column 1 of the next row, as in the text memory; cells past the end of row 25 are
// not there and are never touched.
template <typename CellAction>
void ForEachCell(int col1, int row1, int col2, int row2, CellAction action) {
  col1 = Coordinate(col1);
  col2 = Coordinate(col2);
  row1 = Coordinate(row1);
  row2 = Coordinate(row2);
  if (col2 < col1) std::swap(col1, col2);
  if (row2 < row1) std::swap(row1, row2);
  col1 = std::max(col1, 1);
  col2 = std::max(col2, 1);
  row1 = std::max(row1, 1);
  row2 = std::max(row2, 1);
  row2 = std::min(row2, kTextRows);
  TextCell* cells = Screen.text;
  for (int row = row1; row <= row2; ++row) {
    const long first = static_cast<long>(row - 1) * kTextColumns + (col1 - 1);
    const long end = std::min(static_cast<long>(row - 1) * kTextColumns + col2, static_cast<long>(kCellCount));
    for (long index = first; index < end; ++index) action(cells[index]);
  }
  Screen.Touch();
}

void PutCode(int index, uint16_t code) {
  if (index >= 0 && index < kCellCount) Screen.text[index].code = code;
}

}  // namespace

void SjisToJis(unsigned char lead, unsigned char second, int& j1, int& j2) {
  j1 = lead < 0xA0 ? 2 * (lead - 0x70) - 1 : 2 * (lead - 0xB0) - 1;
  if (second >= 0x9F) {
    ++j1;
    j2 = second - 0x7E;
  } else {
    j2 = second - 0x1F;
    if (second >= 0x80) --j2;
  }
}

void ClearArea(int col1, int row1, int col2, int row2) {
  ForEachCell(col1, row1, col2, row2, [](TextCell& cell) {
    cell.code = 0x20;
    cell.attr = kClearedAttr;
  });
}

void FillAttr(int col1, int row1, int col2, int row2, int colour, int flags) {
  const auto attr = static_cast<uint8_t>(((colour * 32) & 0xFF) + 1 + flags);
  ForEachCell(col1, row1, col2, row2, [attr](TextCell& cell) { cell.attr = attr; });
}

void WriteText(int col, int row, const char* text) {
  if (text == nullptr) return;
  col = std::max(Coordinate(col), 1);
  row = std::max(Coordinate(row), 1);
  // Cells follow each other row by row, so a string past column 80 goes on in the next row;
  // past the last cell of row 25 nothing more is written.
  long position = static_cast<long>(row - 1) * kTextColumns + (col - 1);
  int pending = 0;  // a held first byte; never carried from one call to the next
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (position >= kCellCount) break;
    const unsigned char b = *p;
    if (pending != 0) {
      if (b < 0x40 || b == 0x7F || b > 0xFC) {
        // Not a second byte: the first byte leaves its cell untouched and b starts afresh.
        ++position;
        pending = 0;
        if (position >= kCellCount) break;
      } else {
        int j1 = 0, j2 = 0;
        SjisToJis(static_cast<unsigned char>(pending), b, j1, j2);
        pending = 0;
        const auto code = static_cast<uint16_t>((j1 - 0x20) + j2 * 256);
        const int row9to11 = j1 - 0x20;
        PutCode(static_cast<int>(position), code);
        if (row9to11 >= 9 && row9to11 <= 11) {
          position += 1;
        } else {
          PutCode(static_cast<int>(position + 1), code | 0x8000);
          position += 2;
        }
        continue;
      }
    }
    if (IsLeadByte(b)) {
      pending = b;
    } else {
      PutCode(static_cast<int>(position), b);
      ++position;
    }
  }
  Screen.Touch();
}

void ShowCursor(int on) {
  Screen.cursorVisible = on != 0;
  Screen.Touch();
}

// The cursor goes to a cell offset like text does, so a column past 80 is a cell of a later row
// (a field that runs past the row's end keeps its cursor on its text); past row 25 it is off the
// screen and not shown.
void SetCursorPos(int col, int row) {
  col = std::max(Coordinate(col), 1);
  row = std::max(Coordinate(row), 1);
  const long index = static_cast<long>(row - 1) * kTextColumns + (col - 1);
  Screen.cursorCol = static_cast<int>(index % kTextColumns) + 1;
  Screen.cursorRow = static_cast<int>(std::min<long>(index / kTextColumns + 1, kTextRows + 1));
  Screen.Touch();
}

void SetCursorShape(int underline) {
  Screen.cursorUnderline = underline != 0;
  Screen.Touch();
}

void ShowFnKeyLine(int on) {
  Screen.fnKeyLineShown = on != 0;
  Screen.Touch();
}

void Force25Lines() {
  lineMode.saved = true;
  lineMode.lines25 = Screen.lines25;
  Screen.lines25 = true;
  Screen.Touch();
}

void RestoreTextLines() {
  if (!lineMode.saved) return;
  Screen.lines25 = lineMode.lines25;
  Screen.Touch();
}

}  // namespace qxm
