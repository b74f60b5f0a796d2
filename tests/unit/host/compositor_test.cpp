// The compositor on small frames: palette levels and modes, text over graphics with each
// attribute effect, double-byte halves, the cursor, and the fast path against the portable one.
#include "host/compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "machine/font.h"

namespace qxm {
namespace {

// Builds small screens in a ScreenModel, composes them to pixels and compares the result with
// fixed colours or with glyph rows from the font. Page 0 is filled with one palette colour, so in
// most tests a pixel is either the text colour or kEntry3, and CellBits can turn a cell back into
// 16 bytes that compare directly with GlyphRows. The later frame tests hold composing methods
// against each other: the fast paths against the portable one, then FrameComposer, which keeps
// state between calls, against frames composed from nothing. The blink tests at the end need no
// frame.
constexpr FramePixel kWhite = 0xFFFFFF, kBlack = 0x000000;

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    model_ = std::make_unique<ScreenModel>();
    model_->graphicsOn = true;
    model_->sixteenColour = true;
    // Entry 3 a colour whose channels all differ, the whole display page in it.
    SetEntry(3, 15, 8, 1);
    FillPage(0, 3);
  }

  // Levels run from 0 to 15 and are stored in the order red, green, blue. Only the model changes,
  // so the new colour shows from the next Compose.
  void SetEntry(int entry, int red, int green, int blue) {
    model_->palette[entry][0] = static_cast<uint8_t>(red);
    model_->palette[entry][1] = static_cast<uint8_t>(green);
    model_->palette[entry][2] = static_cast<uint8_t>(blue);
  }
  void FillPage(int page, uint8_t index) {
    for (uint8_t& pixel : model_->pages[page]) pixel = index;
  }
  // Columns and rows count from 1, as the cursor's do: Cell(5, 3) is text[2 * kTextColumns + 4].
  TextCell& Cell(int col, int row) { return model_->text[(row - 1) * kTextColumns + (col - 1)]; }

  // Each call draws the whole model into a new buffer, so frames from two calls can be compared
  // and nothing carries over from an earlier one.
  std::vector<FramePixel> Compose(BlinkPhase phase = kVisiblePhase, ComposePath path = ComposePath::kFastest) {
    std::vector<FramePixel> frame(kFramePixels);
    ComposeFrame(*model_, phase, frame.data(), path);
    return frame;
  }

  // The pixels of one cell as 16 rows of 8 bits: 1 where the pixel shows `on`, 0 where it shows
  // `off`; fails the test on any other colour.
  static std::vector<int> CellBits(const std::vector<FramePixel>& frame, int col, int row, FramePixel on,
                                   FramePixel off) {
    std::vector<int> rows;
    for (int line = 0; line < 16; ++line) {
      int bits = 0;
      for (int x = 0; x < 8; ++x) {
        const FramePixel pixel = frame[((row - 1) * 16 + line) * kFrameWidth + (col - 1) * 8 + x];
        EXPECT_TRUE(pixel == on || pixel == off) << "pixel " << x << "," << line << " is " << std::hex << pixel;
        // The leftmost pixel goes to bit 7, the same order as in the font's bytes. `on` and `off`
        // must be different colours, or every bit would be set.
        if (pixel == on) bits |= 0x80 >> x;
      }
      rows.push_back(bits);
    }
    return rows;
  }

  // The stride is 1 for a glyph of one byte a line and 2 for a double-byte glyph, whose left and
  // right bytes alternate. Starting at glyph + 1 with stride 2 therefore reads the right half.
  static std::vector<int> GlyphRows(const uint8_t* glyph, int stride) {
    std::vector<int> rows;
    for (int line = 0; line < 16; ++line) rows.push_back(glyph[line * stride]);
    return rows;
  }

  std::unique_ptr<ScreenModel> model_;
};

// The factor 17 spreads 0 to 15 over 0 to 255: 15 gives 0xFF, 8 gives 136 or 0x88, 1 gives 0x11.
// Red is in the highest of the three bytes.
constexpr FramePixel kEntry3 = 0xFF8811;  // levels 15, 8, 1 times 17

TEST_F(CompositorTest, GraphicsThroughThePaletteAndItsModes) {
  EXPECT_EQ(Compose()[0], kEntry3);
  EXPECT_EQ(GraphicsColour(*model_, 3), kEntry3);
  // Only the low four bits of a pixel choose the entry.
  model_->pages[0][1] = 0x13;
  EXPECT_EQ(Compose()[1], kEntry3);

  // Eight-colour mode shows the digital colours (bit 0 blue, 1 red, 2 green); plane 3 is not shown.
  model_->sixteenColour = false;
  EXPECT_EQ(Compose()[0], 0xFF00FFu);  // 3: blue + red
  model_->pages[0][0] = 12;
  EXPECT_EQ(Compose()[0], 0x00FF00u);  // 12 & 7 = 4: green

  // Page 0 still holds its pixels, yet an uncovered pixel is black once graphics are off.
  model_->graphicsOn = false;
  EXPECT_EQ(Compose()[0], kBlack);
}

TEST_F(CompositorTest, ShowsTheDisplayPage) {
  SetEntry(5, 0, 0, 15);
  FillPage(1, 5);
  // Page 1 already holds the other colour here, so this shows that filling a page that is not
  // displayed changes nothing.
  EXPECT_EQ(Compose()[1234], kEntry3);
  model_->displayPage = 1;
  EXPECT_EQ(Compose()[1234], 0x0000FFu);
}

TEST_F(CompositorTest, TextColoursAreFixedDigitalColours) {
  const FramePixel expected[8] = {0x000000, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0xFFFFFF};
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(TextColour(colour), expected[colour]) << colour;
  // A black glyph is drawn, not transparent; the palette does not change text colours.
  Cell(1, 1) = {'A', 0x01};
  // If text went through the palette, the glyph would come out in entry 0's grey and CellBits
  // would report it as a foreign colour.
  SetEntry(0, 9, 9, 9);
  const auto frame = Compose();
  EXPECT_EQ(CellBits(frame, 1, 1, kBlack, kEntry3), GlyphRows(AnkGlyph('A'), 1));
}

// Each attribute effect on one cell, as the rows of pixels in the text colour.
TEST_F(CompositorTest, AttributeEffects) {
  const std::vector<int> glyph = GlyphRows(AnkGlyph('W'), 1);
  // The complement of an int also sets the bits above the low eight, so each row is cut to one
  // byte before it is compared.
  auto transform = [&](auto f) {
    std::vector<int> rows;
    for (int line = 0; line < 16; ++line) rows.push_back(f(line, glyph[line]) & 0xFF);
    return rows;
  };
  struct Case {
    const char* name;
    uint8_t attr;
    BlinkPhase phase;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"plain", 0xE1, kVisiblePhase, glyph},
      {"reverse", 0xE5, kVisiblePhase, transform([](int, int g) { return ~g; })},
      {"blink, shown", 0xE3, {true, true}, glyph},
      {"blink, hidden", 0xE3, {false, true}, transform([](int, int) { return 0; })},
      {"blink and reverse, hidden: a solid block", 0xE7, {false, true}, transform([](int, int) { return 0xFF; })},
      {"underline: the last raster line", 0xE9, kVisiblePhase,
       transform([](int line, int g) { return line == 15 ? 0xFF : g; })},
      {"vertical line: the left pixel column", 0xF1, kVisiblePhase, transform([](int, int g) { return g | 0x80; })},
      {"reverse with underline", 0xED, kVisiblePhase,
       transform([](int line, int g) { return line == 15 ? 0 : ~g; })},
      {"hidden cell (bit 0 clear)", 0xE0, kVisiblePhase, transform([](int, int) { return 0; })},
      {"hidden cell with reverse", 0xE4, kVisiblePhase, transform([](int, int) { return 0; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cell(5, 3) = {'W', c.attr};
    const auto frame = Compose(c.phase);
    EXPECT_EQ(CellBits(frame, 5, 3, kWhite, kEntry3), c.rows);
    // The neighbours stay transparent.
    EXPECT_EQ(CellBits(frame, 4, 3, kWhite, kEntry3), std::vector<int>(16, 0));
    EXPECT_EQ(CellBits(frame, 6, 3, kWhite, kEntry3), std::vector<int>(16, 0));
  }
}

// The low byte of a cell's code is the JIS row less 0x20, the high byte is the JIS column, and
// 0x8000 marks the right half: row 0x24, column 0x22 gives 0x2204 and 0xA204. Columns 79 and 80
// put the pair against the right edge of the screen.
TEST_F(CompositorTest, DoubleByteCharacterDrawsOneHalfInEachCell) {
  // "あ" is JIS 0x2422: 0x2204 in the left cell, 0xA204 in the right.
  Cell(79, 2) = {0x2204, 0xE1};
  Cell(80, 2) = {0xA204, 0xE1};
  const auto frame = Compose();
  const uint8_t* glyph = KanjiGlyph(0x24, 0x22);
  EXPECT_EQ(CellBits(frame, 79, 2, kWhite, kEntry3), GlyphRows(glyph, 2));
  EXPECT_EQ(CellBits(frame, 80, 2, kWhite, kEntry3), GlyphRows(glyph + 1, 2));
  // A blank glyph would match a cell in which nothing was drawn, so the glyph itself must have
  // some pixels set.
  EXPECT_NE(GlyphRows(glyph, 2), std::vector<int>(16, 0));
}

TEST_F(CompositorTest, HalfWidthRowsTakeOneCell) {
  // JIS 0x2941 (row 0x29) mirrors ASCII "A"; 0x2A31 mirrors ANK 0xB1.
  Cell(1, 1) = {0x4109, 0xE1};
  Cell(2, 1) = {0x310A, 0xE1};
  const auto frame = Compose();
  EXPECT_EQ(CellBits(frame, 1, 1, kWhite, kEntry3), GlyphRows(AnkGlyph('A'), 1));
  EXPECT_EQ(CellBits(frame, 2, 1, kWhite, kEntry3), GlyphRows(AnkGlyph(0xB1), 1));
  // Row 0x2B is only partly half-width: column 0x21 maps to ANK 0x80, while column 0x41 gives -1,
  // as does any code from the full-width row tested next.
  EXPECT_EQ(HalfWidthAnkCode(0x2B, 0x21), 0x80);
  EXPECT_EQ(HalfWidthAnkCode(0x2B, 0x41), -1);
  EXPECT_EQ(HalfWidthAnkCode(0x24, 0x22), -1);
}

TEST_F(CompositorTest, CursorInvertsItsCellWhileShown) {
  Cell(10, 4) = {'A', 0x81};  // green
  const std::vector<int> glyph = GlyphRows(AnkGlyph('A'), 1);
  model_->cursorVisible = true;
  model_->cursorCol = 10;
  model_->cursorRow = 4;
  constexpr FramePixel kGreen = 0x00FF00;

  // The cursor swaps text colour and background over the whole cell. It does not complement the
  // pixel colours, so CellBits still finds only green and kEntry3.
  std::vector<int> block;
  for (int g : glyph) block.push_back(~g & 0xFF);
  EXPECT_EQ(CellBits(Compose(), 10, 4, kGreen, kEntry3), block);

  model_->cursorUnderline = true;
  std::vector<int> underline = glyph;
  // The underline cursor inverts just the last three raster lines, 13 to 15.
  for (int line = 13; line < 16; ++line) underline[line] = ~glyph[line] & 0xFF;
  EXPECT_EQ(CellBits(Compose(), 10, 4, kGreen, kEntry3), underline);

  // The second member of the phase is the cursor's: glyphs are shown here while the cursor is
  // blinked out, and the plain glyph returns.
  EXPECT_EQ(CellBits(Compose({true, false}), 10, 4, kGreen, kEntry3), glyph);
  model_->cursorVisible = false;
  EXPECT_EQ(CellBits(Compose(), 10, 4, kGreen, kEntry3), glyph);
}

TEST_F(CompositorTest, FastPathsMatchPortablePath) {
  // Every kind of cell over graphics that change colour within cells.
  for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i) model_->pages[0][i] = static_cast<uint8_t>((i * 7 + i / 640) & 0xFF);
  // Each entry gets its own colour, so a wrong index shows up as a wrong pixel: entry 5 has levels
  // 5, 15 and 10.
  for (int entry = 0; entry < 16; ++entry) SetEntry(entry, entry, (entry * 3) & 15, 15 - entry);
  for (int i = 0; i < kTextRows * kTextColumns; ++i) {
    // The list mixes single-byte codes, a blank, both halves of a double-byte character and a
    // half-width row. As 37 is odd, i * 37 passes through all 256 attribute values in 256
    // consecutive cells.
    const uint16_t codes[] = {'A', 0x20, 0x2204, 0xA204, 0xB1, 0x4109, 0x80, 0x3A30};
    model_->text[i] = {codes[i % 8], static_cast<uint8_t>((i * 37) & 0xFF)};
  }
  model_->cursorVisible = true;
  model_->cursorCol = 33;
  model_->cursorRow = 7;
  for (BlinkPhase phase : {BlinkPhase{true, true}, BlinkPhase{false, false}}) {
    // The portable result is the reference; both other paths must equal it pixel for pixel, with
    // blinking parts shown and hidden.
    const std::vector<FramePixel> portable = Compose(phase, ComposePath::kPortable);
    EXPECT_EQ(Compose(phase, ComposePath::kFastest), portable);
    EXPECT_EQ(Compose(phase, ComposePath::kSsse3), portable);
  }
}

// Frame after frame through every kind of change: each frame equals the one composed whole, and
// the changed range covers every pixel that differs from the frame before (and is empty when
// nothing changed).
TEST_F(CompositorTest, FrameComposerMatchesWholeFramesStepByStep) {
  // Page 1 is filled now but stays out of sight until the step that selects it.
  for (int i = 0; i < kGraphicsWidth * kGraphicsHeight; ++i) model_->pages[1][i] = static_cast<uint8_t>(i % 13);
  Cell(5, 3) = {'A', 0xE1};
  Cell(70, 20) = {'B', 0xE3};  // blinks
  struct Step {
    const char* name;
    void (*change)(ScreenModel&);
    BlinkPhase phase;
  };
  // The steps build on each other, so their order matters. The cursor must appear before it can
  // move, and the pixel changed while graphics are off lies on page 1, the display page by then,
  // so it has to turn up when graphics come back.
  const Step steps[] = {
      {"first frame", [](ScreenModel&) {}, kVisiblePhase},
      {"nothing", [](ScreenModel&) {}, kVisiblePhase},
      {"a cell", [](ScreenModel& m) { m.text[2 * kTextColumns + 6] = {'Z', 0x45}; }, kVisiblePhase},
      {"a graphics pixel", [](ScreenModel& m) { m.pages[0][123 * kGraphicsWidth + 77] = 9; }, kVisiblePhase},
      {"the cursor appears", [](ScreenModel& m) { m.cursorVisible = true, m.cursorCol = 9, m.cursorRow = 11; },
       kVisiblePhase},
      {"the cursor moves along its row", [](ScreenModel& m) { m.cursorCol = 40; }, kVisiblePhase},
      {"the cursor moves down", [](ScreenModel& m) { m.cursorRow = 25; }, kVisiblePhase},
      {"the cursor's shape", [](ScreenModel& m) { m.cursorUnderline = true; }, kVisiblePhase},
      {"the cursor's blink", [](ScreenModel&) {}, BlinkPhase{true, false}},
      {"the glyphs' blink", [](ScreenModel&) {}, BlinkPhase{false, false}},
      {"a palette entry", [](ScreenModel& m) { m.palette[3][1] = 2; }, BlinkPhase{false, false}},
      {"the display page", [](ScreenModel& m) { m.displayPage = 1; }, BlinkPhase{false, false}},
      {"eight colours", [](ScreenModel& m) { m.sixteenColour = false; }, BlinkPhase{false, false}},
      {"graphics off", [](ScreenModel& m) { m.graphicsOn = false; }, BlinkPhase{false, false}},
      {"graphics changed while off", [](ScreenModel& m) { m.pages[1][5] = 7; }, BlinkPhase{false, false}},
      {"graphics on", [](ScreenModel& m) { m.graphicsOn = true; }, kVisiblePhase},
  };
  // One composer serves all steps, because what is tested is how it carries its last frame over to
  // the next.
  FrameComposer composer;
  std::vector<FramePixel> before(kFramePixels);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(*model_);
    const FramePixel* frame = composer.Compose(*model_, step.phase);
    const std::vector<FramePixel> whole = Compose(step.phase);
    ASSERT_TRUE(std::equal(whole.begin(), whole.end(), frame));
    int first = kFrameHeight, last = 0;
    for (int y = 0; y < kFrameHeight; ++y)
      if (!std::equal(frame + y * kFrameWidth, frame + (y + 1) * kFrameWidth, before.begin() + y * kFrameWidth)) {
        first = std::min(first, y);
        last = y + 1;
      }
    // There is no earlier frame to build on, so the whole height must be reported, whatever
    // `before` holds.
    if (&step == &steps[0]) {
      EXPECT_EQ(composer.FirstChanged(), 0);
      EXPECT_EQ(composer.LastChanged(), kFrameHeight);
    } else if (first < last) {
      // The reported range may be wider than the real difference but must not be narrower, or a
      // changed line would be missed.
      EXPECT_LE(composer.FirstChanged(), first);
      EXPECT_GE(composer.LastChanged(), last);
    }
    if (&step == &steps[1]) {
      EXPECT_EQ(composer.FirstChanged(), composer.LastChanged());
    }
    before = whole;
  }
}

TEST(BlinkPhaseTest, OneSecondCycle) {
  struct Case {
    int64_t ms;
    bool glyphs, cursor;
    int64_t next;
  };
  // Within each 1000 ms the cursor is shown for the first 500 and glyphs for the first 750. Times
  // below zero continue the same cycle, so -250 falls at 750 and -1 at 999. The next change is
  // strictly later: 500 gives 750.
  const Case cases[] = {
      {0, true, true, 500},       {499, true, true, 500},     {500, true, false, 750},
      {749, true, false, 750},    {750, false, false, 1000},  {999, false, false, 1000},
      {12000, true, true, 12500}, {-1, false, false, 0},      {-250, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(PhaseAt(c.ms), (BlinkPhase{c.glyphs, c.cursor}));
    EXPECT_EQ(NextPhaseChange(c.ms), c.next);
  }
}

TEST(BlinkPhaseTest, MattersOnlyForAVisibleCursorOrBlinkingCell) {
  auto model = std::make_unique<ScreenModel>();
  EXPECT_FALSE(PhaseMatters(*model));
  model->text[100].attr = 0xE2;  // blinking but hidden
  EXPECT_FALSE(PhaseMatters(*model));
  model->text[100].attr = 0xE3;
  EXPECT_TRUE(PhaseMatters(*model));
  // Taking the blink bit away again leaves the cursor as the one reason for the last result.
  model->text[100].attr = 0xE1;
  model->cursorVisible = true;
  EXPECT_TRUE(PhaseMatters(*model));
}

}  // namespace
}  // namespace qxm
