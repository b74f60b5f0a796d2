// The text plane: rectangle rules, the byte rules of WriteText, the Shift-JIS to JIS mapping.
#include "machine/text_screen.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine/model.h"

namespace qxm {
namespace {

// An operation that writes exactly this code or attribute is invisible to TouchedCells, so test
// data should avoid 'x' and 0x41.
constexpr uint16_t kMarkCode = 'x';
constexpr uint8_t kMarkAttr = 0x41;

// Turns a position counted from 1 into an index from 0: (80, 25) is 24 * 80 + 79 = 1999, the last
// cell. Nothing is clamped, so column 81 of row 1 gives the first cell of row 2.
int CellIndex(int col, int row) { return (row - 1) * kTextColumns + (col - 1); }

// Every cell marked so that a test sees exactly which cells an operation touched.
void MarkScreen() {
  // The reset has to come first, since it sets up the text cells too and would wipe the marks.
  ResetScreenModel();
  for (TextCell& cell : Screen.text) cell = {kMarkCode, kMarkAttr};
}

// A cell counts as touched when its code or its attribute differs from the mark, so a change to
// either half is seen.
std::set<int> TouchedCells() {
  std::set<int> touched;
  for (int i = 0; i < kTextColumns * kTextRows; ++i)
    if (Screen.text[i].code != kMarkCode || Screen.text[i].attr != kMarkAttr) touched.insert(i);
  return touched;
}

// Expects its corners in order, as a reversed pair yields an empty set. The cases therefore spell
// out the sorted rectangle that the tested code should arrive at.
std::set<int> Rectangle(int col1, int row1, int col2, int row2) {
  std::set<int> cells;
  for (int row = row1; row <= row2; ++row)
    for (int col = col1; col <= col2; ++col) cells.insert(CellIndex(col, row));
  return cells;
}

// Cells from (col, row) onwards, in the screen's row-by-row order.
std::set<int> CellRun(int col, int row, int count) {
  // Adds along the index and does not stop at the end of the screen, so the count given must
  // already end at the last cell.
  std::set<int> cells;
  for (int i = 0; i < count; ++i) cells.insert(CellIndex(col, row) + i);
  return cells;
}

// The first set is taken by value and extended, which leaves the caller's set alone; cells in both
// appear once.
std::set<int> Union(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

struct RectangleCase {
  const char* name;
  int col1, row1, col2, row2;
  std::set<int> expect;
};

TEST(ClearArea, RectangleRules) {
  // Columns 78 to 90 make a run of 13 cells. From row 24 all 13 fit, ten of them in row 25; from
  // row 25 only columns 78 to 80 are left, and rows 26 to 30 add nothing. In the last case the run
  // starts at column 75 of row 1 and covers the remaining 2000 - 74 cells.
  const RectangleCase cases[] = {
      {"in order", 3, 4, 10, 6, Rectangle(3, 4, 10, 6)},
      {"both pairs reversed", 80, 25, 1, 1, Rectangle(1, 1, 80, 25)},
      {"columns reversed only", 10, 2, 3, 5, Rectangle(3, 2, 10, 5)},
      {"zero taken as one", 0, 0, 5, 1, Rectangle(1, 1, 5, 1)},
      {"one cell", 80, 25, 80, 25, Rectangle(80, 25, 80, 25)},
      // Each row of the rectangle is a run of cells: past column 80 it goes on in the next row;
      // nothing lies past the end of row 25.
      {"past column 80 into the next row", 78, 24, 90, 30, Union(CellRun(78, 24, 13), CellRun(78, 25, 3))},
      // Coordinates are 16-bit unsigned: -1 is 65535, so the pair is reversed and the row's run
      // reaches the end of the screen.
      {"negative column is a large one", -1, 1, 75, 1, CellRun(75, 1, 80 * 25 - 74)},
  };
  for (const RectangleCase& c : cases) {
    MarkScreen();
    ClearArea(c.col1, c.row1, c.col2, c.row2);
    EXPECT_EQ(TouchedCells(), c.expect) << c.name;
    for (int index : c.expect) {
      EXPECT_EQ(Screen.text[index].code, 0x20) << c.name;
      // Written as a number, while the next test uses kClearedAttr, so the two together also pin
      // the constant's value.
      EXPECT_EQ(Screen.text[index].attr, 0xE1) << c.name;
    }
  }
}

TEST(ClearArea, WholeScreenEitherWay) {
  MarkScreen();
  ClearArea(80, 25, 1, 1);
  for (const TextCell& cell : Screen.text) {
    // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
    ASSERT_EQ(cell.code, 0x20);
    ASSERT_EQ(cell.attr, kClearedAttr);
  }
}

TEST(FillAttr, ComposesColourAndFlagsAndKeepsCodes) {
  struct Case {
    int colour, flags;
    uint8_t attr;
  };
  // The colour's low three bits go to the top of the byte, the flags are added and bit 0 is set: 7
  // and 4 give 0xE0 + 4 + 1 = 0xE5, and colour 8 wraps to 0. By the same rule colour 2 without
  // flags gives 0x41, the mark itself, so it cannot be tested this way.
  const Case cases[] = {{7, 4, 0xE5}, {6, 0, 0xC1}, {0, 0, 0x01}, {4, 2, 0x83}, {8, 0, 0x01}, {1, 16, 0x31}};
  for (const Case& c : cases) {
    MarkScreen();
    FillAttr(2, 3, 4, 3, c.colour, c.flags);
    EXPECT_EQ(TouchedCells(), Rectangle(2, 3, 4, 3)) << c.colour << "," << c.flags;
    for (int col = 2; col <= 4; ++col) {
      EXPECT_EQ(Screen.text[CellIndex(col, 3)].attr, c.attr) << c.colour << "," << c.flags;
      EXPECT_EQ(Screen.text[CellIndex(col, 3)].code, kMarkCode);
    }
  }
  MarkScreen();
  // Each pair is sorted on its own: columns 5 and 1 become 1 to 5, rows 25 and 20 become 20 to 25.
  FillAttr(5, 25, 1, 20, 7, 0);  // pairs reversed like ClearArea
  EXPECT_EQ(TouchedCells(), Rectangle(1, 20, 5, 25));
}

struct WriteCase {
  const char* name;
  int col, row;
  std::string bytes;
  std::vector<std::pair<int, uint16_t>> cells;  // cell index and its code; all others untouched
};

TEST(WriteText, ByteRules) {
  // A double-byte cell holds the JIS row less 0x20 in its low byte and the second JIS byte in its
  // high byte; the right half has 0x80 added to the high byte. For あ, JIS 0x2422, that gives
  // 0x2204 and 0xA204. These are also the cells of the bytes 0x82 0xA0, so the Japanese literals
  // must be compiled to Shift-JIS.
  const WriteCase cases[] = {
      {"ASCII", 1, 1, "AB", {{0, 'A'}, {1, 'B'}}},
      {"lone first byte at the end writes nothing", 1, 1, "AB\x82", {{0, 'A'}, {1, 'B'}}},
      {"invalid second byte skips a cell and starts afresh", 1, 1, "\x82\x20", {{1, 0x20}}},
      {"second byte 0x7F is not one", 1, 1, "\x82\x7F", {{1, 0x7F}}},
      {"second byte above 0xFC is not one", 1, 1, "\x82\xFD", {{1, 0xFD}}},
      {"lead byte after an invalid pair", 1, 1, "\x82\x31\x82\xA0", {{1, '1'}, {2, 0x2204}, {3, 0xA204}}},
      {"hiragana a takes two cells", 1, 1, "あ", {{0, 0x2204}, {1, 0xA204}}},
      {"second byte 0x9F and above", 1, 1, "亜", {{0, 0x2110}, {1, 0xA110}}},
      {"second byte 0x80-0x9E", 1, 1, "\x88\x9E", {{0, 0x7E0F}, {1, 0xFE0F}}},
      {"lead byte 0xE0", 1, 1, "\xE0\x40", {{0, 0x213F}, {1, 0xA13F}}},
      {"JIS row 0x29 takes one cell", 1, 1, "\x85\x40Z", {{0, 0x2109}, {1, 'Z'}}},
      {"JIS row 0x2B takes one cell", 1, 1, "\x86\x9E", {{0, 0x7E0B}}},
      {"JIS row 0x2C takes two cells", 1, 1, "\x86\x9F", {{0, 0x210C}, {1, 0xA10C}}},
      {"half-width katakana and other single bytes", 1, 1, "\xB1\x80\xA0\xF0",
       {{0, 0xB1}, {1, 0x80}, {2, 0xA0}, {3, 0xF0}}},
      {"past column 80 goes on in the next row", 79, 1, "ABC",
       {{CellIndex(79, 1), 'A'}, {CellIndex(80, 1), 'B'}, {CellIndex(1, 2), 'C'}}},
      {"double-byte character across the row end", 80, 3, "あ", {{CellIndex(80, 3), 0x2204}, {CellIndex(1, 4), 0xA204}}},
      {"stops after row 25", 79, 25, "ABCD", {{CellIndex(79, 25), 'A'}, {CellIndex(80, 25), 'B'}}},
      {"right half past row 25 is dropped", 80, 25, "あ", {{CellIndex(80, 25), 0x2204}}},
      {"column 0 taken as 1", 0, 2, "A", {{CellIndex(1, 2), 'A'}}},
      {"start beyond the screen writes nothing", 1, 26, "A", {}},
      {"empty text", 1, 1, "", {}},
  };
  for (const WriteCase& c : cases) {
    MarkScreen();
    WriteText(c.col, c.row, c.bytes.c_str());
    std::set<int> expected;
    for (auto [index, code] : c.cells) {
      expected.insert(index);
      EXPECT_EQ(Screen.text[index].code, code) << c.name << " cell " << index;
      EXPECT_EQ(Screen.text[index].attr, kMarkAttr) << c.name << ": attributes are left alone";
    }
    // The codes above cover only the listed cells; this finds writes anywhere else, and it is the
    // whole check for cases that list none.
    EXPECT_EQ(TouchedCells(), expected) << c.name;
  }
}

TEST(WriteText, PendingFirstByteIsNotCarriedIntoTheNextCall) {
  MarkScreen();
  WriteText(1, 1, "AB\x82");
  // 0x82 and 0xA0 together would be あ. Column 3 is where the unfinished character would have
  // started, so a remembered first byte would show up here as a double-byte code.
  WriteText(3, 1, "\xA0");
  EXPECT_EQ(Screen.text[2].code, 0xA0);
  EXPECT_EQ(TouchedCells(), (std::set<int>{0, 1, 2}));
}

// The arithmetic mapping checked against the system's own Shift_JIS tables for every character
// they define.
TEST(SjisToJis, AgreesWithIconvForEveryDefinedCharacter) {
  // The target encoding is the first argument. EUC-JP holds a JIS X 0208 character as its two JIS
  // bytes with the top bit set, so masking with 0x7F below gives the values to compare with.
  iconv_t cd = iconv_open("EUC-JP", "SHIFT_JIS");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  int checked = 0;
  for (int lead = 0x81; lead <= 0xEF; ++lead) {
    if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
    for (int second = 0x40; second <= 0xFC; ++second) {
      if (second == 0x7F) continue;
      // The buffers and pointers are set up anew for each pair because iconv moves the pointers
      // and lowers the counts as it works.
      char in[2] = {static_cast<char>(lead), static_cast<char>(second)};
      char out[8];
      char* inPtr = in;
      char* outPtr = out;
      size_t inLeft = 2, outLeft = sizeof out;
      // Puts the converter back in its initial state, so that a pair that failed cannot affect the
      // next one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // A failure means that the system's table has no character for this pair, so there is
      // nothing to compare.
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) continue;
      if (outPtr - out != 2) continue;  // not a JIS X 0208 character
      int j1 = 0, j2 = 0;
      SjisToJis(static_cast<unsigned char>(lead), static_cast<unsigned char>(second), j1, j2);
      ASSERT_EQ(j1, (static_cast<unsigned char>(out[0]) & 0x7F)) << std::hex << lead << " " << second;
      ASSERT_EQ(j2, (static_cast<unsigned char>(out[1]) & 0x7F)) << std::hex << lead << " " << second;
      ++checked;
    }
  }
  iconv_close(cd);
  // Guards against a loop that skipped nearly everything and so passed without comparing; JIS X
  // 0208 defines 6,879 characters.
  EXPECT_GT(checked, 6000);
}

TEST(TextScreen, CursorAndConsoleModes) {
  ResetScreenModel();
  ShowCursor(1);
  SetCursorPos(12, 7);
  SetCursorShape(1);
  EXPECT_TRUE(Screen.cursorVisible);
  EXPECT_EQ(Screen.cursorCol, 12);
  EXPECT_EQ(Screen.cursorRow, 7);
  EXPECT_TRUE(Screen.cursorUnderline);
  // Like text, a column past 80 is a cell of a later row; past row 25 the cursor is off the screen.
  const std::pair<std::pair<int, int>, std::pair<int, int>> positions[] = {
      {{80, 25}, {80, 25}}, {{85, 3}, {5, 4}}, {{161, 1}, {1, 3}}, {{0, 0}, {1, 1}}};
  // Column 161 of row 1 is cell index 160, two full rows on, hence column 1 of row 3. A 0 is taken
  // as 1.
  for (auto [given, cell] : positions) {
    SetCursorPos(given.first, given.second);
    EXPECT_EQ(std::make_pair(Screen.cursorCol, Screen.cursorRow), cell) << given.first << "," << given.second;
  }
  // One cell past the last one. The row may exceed the screen here, so code that uses cursorRow as
  // an index has to check it first.
  SetCursorPos(81, 25);
  EXPECT_GT(Screen.cursorRow, kTextRows);
  SetCursorShape(0);
  ShowCursor(0);
  EXPECT_FALSE(Screen.cursorUnderline);
  EXPECT_FALSE(Screen.cursorVisible);

  ShowFnKeyLine(0);
  EXPECT_FALSE(Screen.fnKeyLineShown);
  ShowFnKeyLine(1);
  EXPECT_TRUE(Screen.fnKeyLineShown);

  // The 20-line mode found at start-up is put back at exit.
  Screen.lines25 = false;
  Force25Lines();
  EXPECT_TRUE(Screen.lines25);
  RestoreTextLines();
  EXPECT_FALSE(Screen.lines25);
  // The second round starts in 25-line mode and has to end there: what is put back is the mode
  // found by the latest Force25Lines, not a fixed one.
  Screen.lines25 = true;
  Force25Lines();
  RestoreTextLines();
  EXPECT_TRUE(Screen.lines25);
}

// What is watched is Screen.version, which has to rise with each operation in the list; no test
// backend is installed here.
TEST(TextScreen, EveryChangeTellsTheBackend) {
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"ClearArea", [] { ClearArea(1, 1, 2, 2); }},
      {"FillAttr", [] { FillAttr(1, 1, 2, 2, 3, 0); }},
      {"WriteText", [] { WriteText(1, 1, "A"); }},
      {"ShowCursor", [] { ShowCursor(1); }},
      {"SetCursorPos", [] { SetCursorPos(3, 3); }},
      {"SetCursorShape", [] { SetCursorShape(1); }},
      {"ShowFnKeyLine", [] { ShowFnKeyLine(0); }},
      {"Force25Lines", [] { Force25Lines(); }},
  };
  for (const auto& [name, operation] : operations) {
    // Read again for each operation, so that a rise caused by one cannot hide that the next one
    // left the version alone.
    const uint64_t before = Screen.version;
    operation();
    EXPECT_GT(Screen.version, before) << name;
  }
}

}  // namespace
}  // namespace qxm
