// The graphics pages: box and edge rules, bitmaps, 16 x 16 glyphs, pages and the palette.
#include "machine/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "machine/font.h"
#include "machine/model.h"
#include "machine/text_screen.h"

namespace qxm {
namespace {

// Both pages start filled with this value, so a test runs a drawing call and compares the pixels
// that no longer hold it with a map of the pixels it expects. A pixel drawn in colour 7 looks
// untouched to that comparison, so the tests have to draw in other colours. Zero would serve badly
// as the mark, because clearing a page writes zero.
constexpr uint8_t kMark = 7;

// Holds the start state and the two map builders the tests compare. Screen is a global model, so
// SetUp resets it before each test, and tests with several steps call SetUp again to get unmarked
// changes out of the way.
class GraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreenModel();
    std::fill(std::begin(Screen.pages[0]), std::end(Screen.pages[0]), kMark);
    std::fill(std::begin(Screen.pages[1]), std::end(Screen.pages[1]), kMark);
  }
  // The pixels of a page that are no longer the mark, with their colours.
  static std::map<std::pair<int, int>, int> Changed(int page = 0) {
    // Keyed by (x, y), so one comparison catches missing pixels, stray pixels and wrong colours
    // together.
    std::map<std::pair<int, int>, int> changed;
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x)
        if (Screen.pages[page][y * kGraphicsWidth + x] != kMark)
          changed[{x, y}] = Screen.pages[page][y * kGraphicsWidth + x];
    return changed;
  }
  // Both corners are inclusive and must be in order and on the page; with x1 > x2 or y1 > y2 the
  // loops do not run and the map is empty.
  static std::map<std::pair<int, int>, int> Box(int x1, int y1, int x2, int y2, int colour) {
    std::map<std::pair<int, int>, int> box;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) box[{x, y}] = colour;
    return box;
  }
};

TEST_F(GraphicsTest, FillBoxRules) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2, colour;
    // These corners are written as drawn, already ordered and clipped. The colour is not repeated,
    // since a drawn box always has the one passed in.
    int ex1, ey1, ex2, ey2;  // expected box; ex1 < 0: nothing drawn
  };
  // A corner off the page is either clipped or rejects the whole call, depending on which corner
  // it is. x2 = 900 with x1 = 600 draws columns 600 to 639, but x1 = 700 with x2 = 5 draws
  // nothing, although the same span in order would cover part of the page.
  const Case cases[] = {
      {"in order", 5, 10, 20, 12, 3, 5, 10, 20, 12},
      {"corners exchanged", 20, 12, 5, 10, 3, 5, 10, 20, 12},
      {"x reversed only", 20, 10, 5, 12, 3, 5, 10, 20, 12},
      {"y reversed only", 5, 12, 20, 10, 3, 5, 10, 20, 12},
      {"left edge clipped", -5, 10, 20, 12, 3, 0, 10, 20, 12},
      {"right and bottom clipped", 630, 390, 700, 450, 4, 630, 390, 639, 399},
      {"whole page", 0, 0, 639, 399, 0, 0, 0, 639, 399},
      {"inside one 16-pixel word", 17, 3, 20, 4, 9, 17, 3, 20, 4},
      {"across words", 15, 0, 33, 0, 9, 15, 0, 33, 0},
      {"single pixel", 639, 399, 639, 399, 15, 639, 399, 639, 399},
      {"colour 16", 5, 10, 20, 12, 16, -1, 0, 0, 0},
      {"colour -1", 5, 10, 20, 12, -1, -1, 0, 0, 0},
      {"x1 beyond the page", 640, 10, 700, 12, 3, -1, 0, 0, 0},
      {"x2 left of the page", -10, 10, -1, 12, 3, -1, 0, 0, 0},
      {"y1 below the page", 5, 400, 20, 420, 3, -1, 0, 0, 0},
      {"y2 above the page", 5, -20, 20, -1, 3, -1, 0, 0, 0},
      // The off-page checks look at the corners as given, before they are put in order.
      {"reversed with x1 beyond the page", 700, 10, 5, 12, 3, -1, 0, 0, 0},
      {"reversed with y2 above the page", 5, 12, 20, -3, 3, -1, 0, 0, 0},
      {"x2 beyond the page, reversed rows", 600, 30, 900, 20, 3, 600, 20, 639, 30},
  };
  for (const Case& c : cases) {
    // The marks must be back before each case, or the pixels of the case before would count as
    // changed.
    SetUp();
    FillBox(c.x1, c.y1, c.x2, c.y2, c.colour);
    const auto expected = c.ex1 < 0 ? std::map<std::pair<int, int>, int>{} : Box(c.ex1, c.ey1, c.ex2, c.ey2, c.colour);
    EXPECT_EQ(Changed(), expected) << c.name;
  }
}

TEST_F(GraphicsTest, FillBoxCanClearToColourZero) {
  FillBox(0, 0, 639, 399, 0);
  for (uint8_t pixel : Screen.pages[0]) ASSERT_EQ(pixel, 0);
}

TEST_F(GraphicsTest, DrawEdgesColoursAndCornerOrder) {
  // A box, one a single column wide, one a single row high, one a single pixel.
  const int boxes[][4] = {{10, 20, 14, 23}, {10, 20, 10, 23}, {10, 20, 14, 20}, {10, 20, 10, 20}};
  for (const auto& box : boxes) {
    SetUp();
    const int x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
    // The four colours are given in the order left, top, right, bottom, which is also the order of
    // painting.
    DrawEdges(x1, y1, x2, y2, 1, 2, 3, 4);
    // Edge after edge: later edges paint over the corners of earlier ones.
    std::map<std::pair<int, int>, int> expected;
    // Assigning to a map key again replaces its colour, so these loops copy the painting order. In
    // the single-column box the right edge replaces the left one and the column reads 3, 3, 3, 4
    // from the top; in the single-row box the bottom edge comes last and all five pixels are 4.
    for (int y = y1; y <= y2; ++y) expected[{x1, y}] = 1;
    for (int x = x1; x <= x2; ++x) expected[{x, y1}] = 2;
    for (int y = y1; y <= y2; ++y) expected[{x2, y}] = 3;
    for (int x = x1; x <= x2; ++x) expected[{x, y2}] = 4;
    EXPECT_EQ(Changed(), expected) << x1 << "," << y1 << " " << x2 << "," << y2;
  }
  // Top over left, right over top, bottom over both sides.
  SetUp();
  DrawEdges(10, 20, 14, 23, 1, 2, 3, 4);
  EXPECT_EQ(DrawPagePixel(10, 20), 2);
  EXPECT_EQ(DrawPagePixel(14, 20), 3);
  EXPECT_EQ(DrawPagePixel(10, 23), 4);
}

TEST_F(GraphicsTest, DrawEdgesColourLimits) {
  // Left colour 16 suppresses the whole call, even though 2, 3 and 4 are valid. The page therefore
  // still holds only marks for the next call.
  DrawEdges(10, 20, 14, 23, 16, 2, 3, 4);
  EXPECT_TRUE(Changed().empty()) << "only the left colour decides whether anything is drawn";

  DrawEdges(10, 20, 14, 23, 1, 16, -4, 4);
  // The pixels looked up lie between the corners, where just one edge paints. A pixel that was not
  // drawn makes at() throw, which fails the test.
  const auto changed = Changed();
  EXPECT_EQ(changed.at({12, 20}), 15) << "top colour 16 is drawn as 15";
  EXPECT_EQ(changed.at({14, 21}), 0) << "a colour below 0 is drawn as 0";

  SetUp();
  // Colours follow the sides of the ordered box and not the order of the arguments: x = 10 is
  // passed second, yet it gets the left colour 1.
  DrawEdges(14, 23, 10, 20, 1, 2, 3, 4);  // corners given the other way round
  EXPECT_EQ(Changed().at({10, 21}), 1);
  EXPECT_EQ(Changed().at({14, 21}), 3);

  SetUp();
  DrawEdges(-5, -5, 5, 5, 1, 2, 3, 4);  // clipped: the left and top edges lie on the page edge
  EXPECT_EQ(Changed().at({0, 3}), 1);
  EXPECT_EQ(Changed().at({3, 0}), 2);
}

TEST_F(GraphicsTest, DrawBitmapSetBitsOnly) {
  const uint8_t bits[] = {0x81, 0xF0, 0x00, 0x01};  // two rows of 16 pixels
  // The first argument counts columns of 8 pixels from 1 and the second counts rows from 1, so 3,
  // 11 starts at pixel (2 * 8, 10) = (16, 10). The highest bit is leftmost: 0x81 sets x = 16 and
  // 23, 0xF0 sets 24 to 27, and 0x01 in the second row sets 31. Clear bits leave the page as it
  // was.
  DrawBitmap(3, 11, bits, 16, 2, 0x1C);             // colour bits 0-3 only: 12
  std::map<std::pair<int, int>, int> expected = {{{16, 10}, 12}, {{23, 10}, 12}, {{24, 10}, 12}, {{25, 10}, 12},
                                                 {{26, 10}, 12}, {{27, 10}, 12}, {{31, 11}, 12}};
  EXPECT_EQ(Changed(), expected);

  SetUp();
  const uint8_t one[] = {0x80};
  DrawBitmap(0, 0, one, 8, 1, 5);
  EXPECT_EQ(Changed(), (std::map<std::pair<int, int>, int>{{{0, 0}, 5}})) << "0 taken as 1";

  SetUp();
  DrawBitmap(2, 1, one, 15, 1, 5);  // width 15: one byte a row
  EXPECT_EQ(Changed().size(), 1u);
}

TEST_F(GraphicsTest, DrawBitmapIsClippedAtThePageEdges) {
  const std::vector<uint8_t> bits(4 * 20, 0xFF);  // 32 x 20, all set
  // Column 79 starts at x = 78 * 8 = 624 and row 390 is y = 389. The bitmap would reach x = 655
  // and y = 408, so 16 of its 32 columns and 11 of its 20 rows remain.
  DrawBitmap(79, 390, bits.data(), 32, 20, 2);
  EXPECT_EQ(Changed(), Box(624, 389, 639, 399, 2)) << "nothing wraps into the next row or past the page";
}

// A glyph with a row whose leftmost pixel is set and whose rightmost pixel is clear.
struct GlyphRow {
  std::string character;
  // Stays -1 when no glyph qualifies; character is then empty too.
  int row = -1;
};

// The Shift-JIS bytes of JIS X 0208 (j1, j2), the inverse of SjisToJis.
std::string JisToSjis(int j1, int j2) {
  // Two JIS rows share one lead byte: 0x21 and 0x22 both give 0x81. From 0x5F on the larger offset
  // jumps from 0x9F to 0xE0, past the range of the single-byte katakana.
  const int lead = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
  // Odd rows take the lower half of the second byte and step over 0x7F: j2 = 0x5F gives 0x7E, 0x60
  // gives 0x80. Even rows start at 0x21 + 0x7E = 0x9F. For example, JIS 0x3441 becomes 0x8ABF.
  const int second = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return {static_cast<char>(lead), static_cast<char>(second)};
}

// Searches the font itself, so the bold test does not depend on how one chosen character is drawn.
// A glyph is 16 rows of two bytes, left byte first; the right end must be clear, or the pixel that
// bold adds there could not be told from the glyph's own.
GlyphRow FindGlyphWithLeftColumn() {
  for (int j1 = 0x21; j1 <= 0x7E; ++j1)
    for (int j2 = 0x21; j2 <= 0x7E; ++j2) {
      const uint8_t* glyph = KanjiGlyph(j1, j2);
      for (int r = 0; r < 16; ++r)
        if ((glyph[2 * r] & 0x80) && !(glyph[2 * r + 1] & 0x01)) return {JisToSjis(j1, j2), r};
    }
  return {};
}

TEST_F(GraphicsTest, DrawKanji16PlainAndBold) {
  const char* ka = "漢";
  int j1 = 0, j2 = 0;
  // The literal has to be Shift-JIS in the compiled program, since its first two bytes are used as
  // lead and second byte. The casts keep bytes from 0x80 up from turning negative where char is
  // signed.
  SjisToJis(static_cast<unsigned char>(ka[0]), static_cast<unsigned char>(ka[1]), j1, j2);
  const uint8_t* glyph = KanjiGlyph(j1, j2);
  std::map<std::pair<int, int>, int> expected;
  // Column 10, for example, is byte 1 of its row with mask 0x80 >> 2 = 0x20, and is expected at x
  // = 215.
  for (int r = 0; r < 16; ++r)
    for (int i = 0; i < 16; ++i)
      if (glyph[2 * r + i / 8] & (0x80 >> (i % 8))) expected[{205 + i, 30 + r}] = 6;
  // With a blank glyph both maps would be empty and the comparison below would prove nothing.
  ASSERT_FALSE(expected.empty()) << "the font has no glyph for 漢";
  DrawKanji16(ka, 205, 30, 6);  // an x that is not on a byte boundary
  EXPECT_EQ(Changed(), expected);

  const GlyphRow sample = FindGlyphWithLeftColumn();
  ASSERT_GE(sample.row, 0) << "no sample glyph with its leftmost column set";
  SetUp();
  // Bit 4 asks for bold and the low four bits are the colour, 9. The cell spans x = 100 to 115, so
  // a set leftmost pixel reappears at the far right of the same row.
  DrawKanji16(sample.character.c_str(), 100, 50, 0x10 | 9);
  const auto bold = Changed();
  EXPECT_EQ(bold.count({100, 50 + sample.row}), 1u);
  EXPECT_EQ(bold.count({115, 50 + sample.row}), 1u) << "bold: the leftmost pixel also sets the rightmost";
  SetUp();
  DrawKanji16(sample.character.c_str(), 100, 50, 9);
  EXPECT_EQ(Changed().count({115, 50 + sample.row}), 0u) << "without bold it does not";
}

TEST_F(GraphicsTest, DrawKanji16IsClippedAtThePageEdges) {
  DrawKanji16("■", 632, 392, 3);
  // Unclipped, the cell would reach x = 647 and y = 407. Columns running over would reappear at x
  // = 0 to 7 one row down, which the first check rejects.
  for (const auto& [pixel, colour] : Changed()) {
    EXPECT_GE(pixel.first, 632);
    EXPECT_GE(pixel.second, 392);
  }
  EXPECT_FALSE(Changed().empty());
  EXPECT_EQ(Screen.pages[0][393 * kGraphicsWidth + 0], kMark) << "nothing wraps into the next row";
}

TEST_F(GraphicsTest, ClearGraphicsClearsTheDrawPage) {
  // Argument 1 clears rows 0 to 199 and argument 0 the whole page; the pixels checked lie on
  // either side of that border.
  ClearGraphics(1);
  EXPECT_EQ(Screen.pages[0][199 * kGraphicsWidth + 639], 0);
  EXPECT_EQ(Screen.pages[0][200 * kGraphicsWidth], kMark) << "top half only";
  SetDrawPage(1);
  ClearGraphics(0);
  EXPECT_EQ(Screen.pages[1][399 * kGraphicsWidth + 639], 0);
  EXPECT_EQ(Screen.pages[0][300 * kGraphicsWidth], kMark) << "page 0 is not the draw page";
}

// Clearing leaves untouched what is zero already: a page that is zero but for a few pixels, the
// first, one in the middle and the last among them, comes out all zero.
TEST_F(GraphicsTest, ClearingAMostlyEmptyPageClearsEveryPixel) {
  for (int page = 0; page < 2; ++page) std::fill(std::begin(Screen.pages[page]), std::end(Screen.pages[page]), 0);
  // These include both neighbours of a 4096-pixel boundary and the last pixel, 255999, where
  // clearing in blocks could miss one.
  const int pixels[] = {0, 4095, 4096, 123457, kGraphicsWidth * kGraphicsHeight - 1};
  for (int i : pixels) Screen.pages[0][i] = Screen.pages[1][i] = 9;
  ClearGraphics(0);
  EXPECT_TRUE(std::all_of(std::begin(Screen.pages[0]), std::end(Screen.pages[0]), [](uint8_t p) { return p == 0; }));
  EXPECT_EQ(Screen.pages[1][4096], 9) << "only the draw page";
  ResetGraphics();
  EXPECT_TRUE(std::all_of(std::begin(Screen.pages[1]), std::end(Screen.pages[1]), [](uint8_t p) { return p == 0; }));
}

TEST_F(GraphicsTest, DrawingGoesToTheDrawPageAndReadsBackFromIt) {
  SetDrawPage(1);
  SetDisplayPage(0);
  FillBox(1, 1, 2, 2, 11);
  EXPECT_TRUE(Changed(0).empty());
  EXPECT_EQ(Changed(1).size(), 4u);
  EXPECT_EQ(DrawPagePixel(1, 2), 11);
  // Read without a bounds check, x = 640 would land on pixel (0, 1), which still holds the mark 7.
  // The result 0 therefore shows that the column is checked.
  EXPECT_EQ(DrawPagePixel(640, 0), 0) << "off the page";
  EXPECT_EQ(Screen.displayPage, 0);
}

TEST_F(GraphicsTest, Palette) {
  LoadStandardPalette();
  struct Entry {
    int entry, red, green, blue;
  };
  // In these entries bit 0 stands for blue, bit 1 for green and bit 2 for red, each 0 or 15. Bit 3
  // makes no difference: 9 is plain blue and 14 is red with green.
  for (const Entry& e : {Entry{0, 0, 0, 0}, Entry{2, 0, 15, 0}, Entry{4, 15, 0, 0}, Entry{9, 0, 0, 15},
                         Entry{7, 15, 15, 15}, Entry{14, 15, 15, 0}}) {
    EXPECT_EQ(Screen.palette[e.entry][0], e.red) << e.entry;
    EXPECT_EQ(Screen.palette[e.entry][1], e.green) << e.entry;
    EXPECT_EQ(Screen.palette[e.entry][2], e.blue) << e.entry;
  }
  SetPalette(13, 1, 2, 3);
  EXPECT_EQ(Screen.palette[13][0], 1);
  EXPECT_EQ(Screen.palette[13][1], 2);
  EXPECT_EQ(Screen.palette[13][2], 3);
  // Four-bit registers: nothing outside the table is ever written.
  SetPalette(16 + 5, 17, 15, 16);
  // Entry and levels keep their low four bits: 21 becomes 5, 17 becomes 1 and 16 becomes 0.
  EXPECT_EQ(Screen.palette[5][0], 1);
  EXPECT_EQ(Screen.palette[5][1], 15);
  EXPECT_EQ(Screen.palette[5][2], 0);
}

TEST_F(GraphicsTest, ModesAtStartAndExit) {
  // Three entries and both page numbers are moved off their start values, so that ResetGraphics
  // has something visible to undo or to keep.
  SetPalette(3, 9, 9, 9);
  SetPalette(0, 9, 9, 9);
  SetPalette(8, 9, 9, 9);
  SetDrawPage(1);
  SetDisplayPage(1);
  ResetGraphics();
  EXPECT_TRUE(Screen.sixteenColour);
  EXPECT_TRUE(Screen.graphicsOn);
  EXPECT_EQ(Screen.drawPage, 0);
  EXPECT_EQ(Screen.displayPage, 0);
  EXPECT_TRUE(Changed(0).size() == 640u * 400u && Changed(1).size() == 640u * 400u) << "both pages cleared";
  EXPECT_EQ(Screen.palette[0][0] + Screen.palette[0][1] + Screen.palette[0][2], 0);
  EXPECT_EQ(Screen.palette[8][0] + Screen.palette[8][1] + Screen.palette[8][2], 0);
  EXPECT_EQ(Screen.palette[3][0], 9) << "other entries are kept";

  RestoreDigitalMode();
  EXPECT_FALSE(Screen.sixteenColour);
  // Entry 3 was 9, 9, 9 until here, so green 15 and red 0 show that leaving the mode loads the
  // standard colours.
  EXPECT_EQ(Screen.palette[3][1], 15);
  EXPECT_EQ(Screen.palette[3][0], 0);

  InitGraphicsMode();
  EXPECT_TRUE(Screen.sixteenColour);
  EXPECT_TRUE(Screen.graphicsOn);
}

TEST_F(GraphicsTest, EveryChangeTellsTheBackend) {
  const uint8_t bits[] = {0xFF};
  // The operations run in this order without a reset between them, so the later drawing goes to
  // page 1. ClearGraphics meets a page that ResetGraphics has already zeroed and must still raise
  // the version, although no pixel changes.
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"ResetGraphics", [] { ResetGraphics(); }},
      {"InitGraphicsMode", [] { InitGraphicsMode(); }},
      {"SetDisplayPage", [] { SetDisplayPage(1); }},
      {"SetDrawPage", [] { SetDrawPage(1); }},
      {"ClearGraphics", [] { ClearGraphics(0); }},
      {"SetPalette", [] { SetPalette(1, 2, 3, 4); }},
      {"LoadStandardPalette", [] { LoadStandardPalette(); }},
      {"RestoreDigitalMode", [] { RestoreDigitalMode(); }},
      {"FillBox", [] { FillBox(1, 1, 5, 5, 3); }},
      {"DrawEdges", [] { DrawEdges(1, 1, 5, 5, 1, 2, 3, 4); }},
      {"DrawBitmap", [&bits] { DrawBitmap(1, 1, bits, 8, 1, 3); }},
      {"DrawKanji16", [] { DrawKanji16("漢", 0, 0, 3); }},
  };
  for (const auto& [name, operation] : operations) {
    const uint64_t before = Screen.version;
    operation();
    EXPECT_GT(Screen.version, before) << name;
  }
}

}  // namespace
}  // namespace qxm
