// Text and frame primitives, the command bar's bookkeeping, the palette roles, the plain
// display mode and the logo's placement, checked on the machine model.
#include <cstring>
#include <string>

#include "machine/graphics.h"
#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui_test_support.h"

namespace qxm::test {
namespace {

// Draws text, frames, dialogs and logo glyphs, or loads palettes, and then reads the machine model
// back: RowText and AttrAt for text cells, Pixel for graphics, ExpectEntry for the palette. The
// tests steer the drawing through the shared Ui state, such as PlainMode and LiveColours, which
// has to be set before the call that uses it. Attributes here are colour * 32 + 1, with 4 added
// for reverse video, so 0xE1 is colour 7 and 0xE5 the same reversed. Several tests draw repeatedly
// on one screen, so the order of their calls is part of the check.
TEST_F(UiTest, PutTextColoursOnlyTheTextsCellsUpToColumn80) {
  struct Case {
    int col;
    const char* text;
    int firstColoured, lastColoured;
  };
  const Case cases[] = {
      {70, "12345678901234567890", 70, 80},  // runs on into the next row: those cells keep theirs
      {10, "abc", 10, 12},
      {80, "a", 80, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    ResetScreenModel();
    PutText(c.col, 3, c.text, 3, 4);
    for (int col = 1; col <= 80; ++col) {
      const bool coloured = col >= c.firstColoured && col <= c.lastColoured;
      EXPECT_EQ(AttrAt(col, 3), coloured ? 3 * 32 + 1 + 4 : kClearedAttr) << col;
    }
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(col, 4), kClearedAttr) << col;
  }
}

TEST_F(UiTest, PutTextOfAnEmptyTextColoursNothing) {
  PutText(10, 3, "", 2, 0);
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(AttrAt(col, 3), kClearedAttr) << col;
}

// The first three bytes go to columns 5 to 7, so column 8 must keep its cleared attribute. 0xC1 is
// colour 6: 6 * 32 + 1 = 193.
TEST_F(UiTest, PutTextClippedCutsByBytes) {
  PutTextClipped(5, 2, "abcdef", 6, 0, 3);
  EXPECT_EQ(RowText(2), "    abc");
  EXPECT_EQ(AttrAt(7, 2), 0xC1);
  EXPECT_EQ(AttrAt(8, 2), kClearedAttr);
}

// Labels lie ten to a set, so key 6 of set 1 is index 1 * 10 + 6 - 1 = 15. Ui.lastBarSet remembers
// the set last drawn and an equal set is skipped, which is why it starts at 1 before set 0 is
// drawn.
TEST_F(UiTest, CommandBarDrawsOncePerSetUntilTheSetChangesOrIsReset) {
  std::strcpy(Ui.fkeyLabels[1], "EDIT");    // key 2 of set 0
  std::strcpy(Ui.fkeyLabels[15], "SHIFT6"); // key 6 of set 1
  Ui.LiveColours[7] = 5;
  Ui.lastBarSet = 1;
  DrawCommandBar(0);
  EXPECT_EQ(RowText(24, 12, 17), " EDIT") << "label centred in columns 12-17";
  EXPECT_EQ(AttrAt(13, 24), 5 * 32 + 1);
  EXPECT_NE(Pixel(87, 370), 0) << "key 2's frame starts at x 87";

  // This wipes the label text but leaves lastBarSet at 0, so a second drawing of set 0 would put
  // text back in row 24.
  ClearArea(1, 24, 80, 24);
  DrawCommandBar(0);
  EXPECT_EQ(RowText(24), "") << "the same set again draws nothing";

  DrawCommandBar(1);
  EXPECT_EQ(RowText(24, 43, 48), "SHIFT6");
  EXPECT_EQ(Ui.lastBarSet, 1);

  ClearCommandBar();
  EXPECT_EQ(RowText(24), "");
  EXPECT_EQ(Pixel(87, 370), 0) << "frames cleared";
  DrawCommandBar(1);
  EXPECT_EQ(RowText(24), "") << "after ClearCommandBar the bar stays empty for the same set";
  // Putting another set number in the remembered field is what makes set 1 draw again.
  Ui.lastBarSet = 0;
  DrawCommandBar(1);
  EXPECT_EQ(RowText(24, 43, 48), "SHIFT6");
}

// The palette entries the menu colours drive, in MenuColours order.
constexpr int kMenuEntries[9] = {9, 11, 15, 13, 1, 2, 3, 4, 0};
// The grey level for the entry at the same index in kMenuEntries. The ninth entry, palette 0, has
// none: when LoadMenuColours uses greys, it takes Ui.backgroundLevels.
constexpr int kGreys[8] = {6, 6, 5, 8, 2, 10, 4, 9};

void ExpectEntry(int entry, int r, int g, int b) {
  EXPECT_EQ(Screen.palette[entry][0], r) << "entry " << entry;
  EXPECT_EQ(Screen.palette[entry][1], g) << "entry " << entry;
  EXPECT_EQ(Screen.palette[entry][2], b) << "entry " << entry;
}

TEST_F(UiTest, MenuColoursAreGreysUnlessBackColourIsPlus) {
  const std::string levels =
      "MAIN_BACK_COLOR_R\t1\r\nMAIN_BACK_COLOR_G\t2\r\nMAIN_BACK_COLOR_B\t3\r\n"
      "LINE_WHITE_COLOR_G\t14\r\nMENU_BACK_COLOR_B\t7\r\n";
  // Blue is 12 here but 7 in the data text, so entry 0 tells which of the two sources was used.
  Ui.backgroundLevels[0] = 1, Ui.backgroundLevels[1] = 2, Ui.backgroundLevels[2] = 12;
  // None of these turns the menu colours on: a minus, no line at all, and a plus with a space
  // before it. The plus must follow the colon directly, while tabs and a comment after it are
  // accepted further down.
  for (const char* backColour : {"BACK_COLOR:-\r\n", "", "BACK_COLOR: +\r\n"}) {
    SCOPED_TRACE(backColour);
    ASSERT_TRUE(SetDataText(std::string(backColour) + levels));
    LoadMenuColours();
    for (int i = 0; i < 8; ++i) ExpectEntry(kMenuEntries[i], kGreys[i], kGreys[i], kGreys[i]);
    ExpectEntry(0, 1, 2, 12);
  }
  ASSERT_TRUE(SetDataText("BACK_COLOR:+\t\t;comment\r\n" + levels));
  LoadMenuColours();
  ExpectEntry(9, 1, 2, 3);
  // Entry 2 stands at index 5 of kMenuEntries, so its grey is kGreys[5] = 10. The data text gives
  // only its green, 14.
  ExpectEntry(2, 10, 14, 10);  // missing levels keep their grey
  ExpectEntry(0, 1, 2, 7);     // MENU_BACK's missing levels: the QX.DEF background
  ExpectEntry(11, 6, 6, 6);
  EXPECT_EQ(Ui.MenuColours[0][2], 3);
}

TEST_F(UiTest, EditorPaletteSetsTheFixedRoles) {
  Ui.backgroundLevels[0] = 3, Ui.backgroundLevels[1] = 4, Ui.backgroundLevels[2] = 5;
  ApplyEditorPalette();
  ExpectEntry(0, 3, 4, 5);
  ExpectEntry(5, 0, 15, 15);
  ExpectEntry(6, 15, 8, 8);
  ExpectEntry(7, 0, 15, 0);
  ExpectEntry(8, 0, 0, 0);
  ExpectEntry(10, 0, 6, 0);
  ExpectEntry(12, 15, 15, 0);
  ExpectEntry(14, 0, 12, 12);
}

TEST_F(UiTest, ApplyMenuPaletteSwitchesBetweenMenuColoursAndGreys) {
  // The roles get different levels, 15 down to 7, so two swapped entries fail. With greys, entry 0
  // must read 6 and not the 7 kept in MenuColours[8].
  for (int i = 0; i < 9; ++i) Ui.MenuColours[i][0] = Ui.MenuColours[i][1] = Ui.MenuColours[i][2] = 15 - i;
  ApplyMenuPalette(1);
  for (int i = 0; i < 9; ++i) ExpectEntry(kMenuEntries[i], 15 - i, 15 - i, 15 - i);
  ApplyMenuPalette(0);
  for (int i = 0; i < 8; ++i) ExpectEntry(kMenuEntries[i], kGreys[i], kGreys[i], kGreys[i]);
  ExpectEntry(0, 6, 6, 6);
}

TEST_F(UiTest, PlainModeDialogLeavesTheBackgroundUnfilled) {
  Ui.PlainMode = 1;
  Ui.darkLine = 2;
  // With the whole screen in colour 7 first, the 0 inside the dialog proves that its area was
  // cleared and the 7 at x 199 that nothing outside was touched. Column 26 begins at x (26 - 1) *
  // 8 = 200.
  FillBox(0, 0, 639, 399, 7);
  OpenDialog(26, 6, 78, 12);
  EXPECT_EQ(Pixel(300, 150), 0) << "inside the dialog: entry 0";
  EXPECT_EQ(Pixel(200, 150), 4) << "the outline at x 200, one line in the frame colour";
  EXPECT_EQ(Pixel(199, 150), 7) << "outside the dialog";
  EXPECT_EQ(Pixel(204, 150), 2) << "the inner frame";
  Ui.PlainMode = 0;
  Ui.darkLine = 1;
  OpenDialog(26, 6, 78, 12);
  EXPECT_EQ(Pixel(300, 150), 11);
}

TEST_F(UiTest, ItemBoxMarksTheCursorItem) {
  // Plain mode: reverse video on the item's cells; graphics: the cursor-bar fill and lamp.
  Ui.PlainMode = 1;
  DrawItemBox(235, 108, 575, 132, 1);
  EXPECT_EQ(AttrAt(33, 8), 0xE5);
  EXPECT_EQ(AttrAt(70, 8), 0xE5);
  EXPECT_EQ(AttrAt(71, 8), kClearedAttr);
  EXPECT_EQ(Pixel(300, 120), 0) << "no fill in plain mode";
  DrawItemBox(235, 108, 575, 132, 0);
  EXPECT_EQ(AttrAt(33, 8), 0xE1);

  Ui.PlainMode = 0;
  struct Case {
    int style, fill, lamp;
  };
  // The lamp repeats after three styles: 7, 6, 10. The ordinary fill is 9 for styles 0 to 2 and 11
  // for 3 to 5, and the middle style of each group, 1 and 4, has the cursor fill 15.
  for (const Case& c : {Case{0, 9, 7}, Case{1, 15, 6}, Case{2, 9, 10}, Case{3, 11, 7}, Case{4, 15, 6},
                        Case{5, 11, 10}}) {
    SCOPED_TRACE(c.style);
    DrawItemBox(235, 108, 575, 132, c.style);
    EXPECT_EQ(Pixel(300, 120), c.fill);
    EXPECT_EQ(Pixel(257 + 3, 118 + 2), c.lamp);
  }
}

TEST_F(UiTest, RaisedAndSunkenFramesSwapTheThickLines) {
  DrawRaisedFrame(10, 10, 50, 30);
  EXPECT_EQ(Pixel(10, 20), 4);
  EXPECT_EQ(Pixel(11, 20), 4);
  EXPECT_EQ(Pixel(50, 20), 3);
  EXPECT_EQ(Pixel(30, 29), 3);
  DrawSunkenFrame(10, 10, 50, 30);
  EXPECT_EQ(Pixel(10, 20), 3);
  EXPECT_EQ(Pixel(50, 20), 4);
  Ui.PlainMode = 1;
  Ui.LineColour = 2;
  DrawSunkenFrame(10, 10, 50, 30);
  EXPECT_EQ(Pixel(10, 20), 4) << "plain sunken frame avoids the line colour 2";
  // Plain mode draws only the outer line, so x 11 still holds the 3 of the thick sunken frame
  // drawn before PlainMode was set.
  DrawRaisedFrame(10, 10, 50, 30);
  EXPECT_EQ(Pixel(10, 20), 2);
  EXPECT_EQ(Pixel(11, 20), 3) << "plain frames are one line: the inner line stays";
}

// Each glyph is a pair of images, the face at the even number and its shadow at the next. Glyphs
// are four columns wide: the first starts at x (43 - 1) * 8 = 336, the second at 368. The y
// argument counts from 1, so 66 is pixel row 65.
TEST_F(UiTest, LogoGlyphsPutFaceAndShadowAtTheirByteColumns) {
  ResetScreenModel();
  DrawLogoGlyphs(43, 66, 3, 8);
  for (int i = 0; i < 3; ++i) {
    const unsigned char* face = LogoImage(8 + 2 * i);
    const unsigned char* shadow = LogoImage(8 + 2 * i + 1);
    int faces = 0;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        // A row is four bytes with the leftmost pixel in the top bit. For x 10, y 2 that is byte 2
        // * 4 + 1 = 9 and mask 0x80 >> 2 = 0x20.
        const bool inFace = face[y * 4 + x / 8] & (0x80 >> (x % 8));
        const bool inShadow = shadow[y * 4 + x / 8] & (0x80 >> (x % 8));
        EXPECT_FALSE(inFace && inShadow) << "face and shadow share no pixel";
        const int pixel = Pixel((43 + 4 * i - 1) * 8 + x, 65 + y);
        EXPECT_EQ(pixel, inFace ? 5 : inShadow ? 8 : 0) << i << ": " << x << "," << y;
        faces += inFace;
      }
    }
    EXPECT_GT(faces, 40) << "image " << 8 + 2 * i << " has art";
  }
}

TEST_F(UiTest, EveryLogoImageFitsTheHeaderAndTitleStrips) {
  // The header bar and the title strip leave 17 rows for a glyph and its shadow.
  for (int image = 0; image < 16; ++image) {
    SCOPED_TRACE(image);
    const unsigned char* bits = LogoImage(image);
    // Rows are scanned downwards, so lowest ends as the last row with a set bit. A blank image
    // would leave it at -1 and pass the row limit, hence the separate count, which counts non-zero
    // bytes rather than pixels.
    int lowest = -1, count = 0;
    for (int y = 0; y < 32; ++y)
      for (int b = 0; b < 4; ++b)
        if (bits[y * 4 + b]) lowest = y, count++;
    EXPECT_GT(count, 0);
    EXPECT_LE(lowest, 16);
  }
}

TEST_F(UiTest, ProgramTitleIsTextWhenGraphicTitlesAreOff) {
  Ui.graphicTitle = 0;
  DrawProgramTitle();
  EXPECT_EQ(RowText(2, 11, 40), "ＱＸＭｃｕｓｔ        Ver 1.11");
  EXPECT_EQ(AttrAt(11, 2), 5 * 32 + 1);
  Ui.graphicTitle = 1;
  ResetScreenModel();
  DrawProgramTitle();
  EXPECT_EQ(RowText(2, 11, 32), "");
}

TEST_F(UiTest, StatusBoxesShowSizeModeAndOptions) {
  // 1235 characters are set and the size box must show 1,234, one fewer.
  ASSERT_TRUE(SetDataText(std::string(1235, 'x')));
  Ui.mode = 5;
  Ui.LiveColours[6] = 6;
  commentsOn = 0;
  backupOn = 1;
  DrawStatusBoxes();
  EXPECT_EQ(RowText(13), "   Size:   1,234Byte");
  EXPECT_EQ(RowText(16), "   Mode:  MOVE");
  EXPECT_EQ(RowText(19), "   Comment: OFF");
  EXPECT_EQ(RowText(22), "   BackUp:ON");
  EXPECT_EQ(AttrAt(4, 13), 6 * 32 + 1);
  EXPECT_EQ(AttrAt(9, 13), 0xE1);
}

TEST_F(UiTest, PollKeyRedrawsTheClockWhetherOrNotAKeyCame) {
  // This step sends no key, so PollKey has to return 0 and still draw the clock.
  backend.Then([] {});
  EXPECT_EQ(PollKey(), 0);
  EXPECT_EQ(RowText(5, 4, 8), "Date:");
  EXPECT_EQ(RowText(8, 4, 8), "Time:");
  ClearArea(1, 5, 80, 8);
  backend.Key(0x1C0D);
  EXPECT_EQ(PollKey(), 0x1C0D);
  EXPECT_EQ(RowText(8, 4, 8), "Time:");
}

}  // namespace
}  // namespace qxm::test
