// Palette sets in the data file: reading a block (short, odd or misplaced data), deleting and
// saving a set without ever writing half a block.
#include <gtest/gtest.h>

#include <string>

#include "settings/palette_sets.h"
#include "store/text_store.h"

namespace qxm {
namespace {

// A save that finds no block in the text puts a new one right before this section line, so the
// save cases place it where the insert position can be seen.
const std::string kHeader = "★【動作環境の設定】\r\n";

TEST(PaletteSets, BlockLinesGiveDataAndName) {
  struct Case {
    const char* name;
    std::string text;
    int last;
    const char* firstData;
    const char* firstName;
  };
  // last is the index of the last set read, not a count: two lines give 1, and -1 covers an empty
  // block as well as a top line with no end line after it. Nine kana come back as eight, so a name
  // is cut between characters and not inside one.
  const Case cases[] = {
      {"TwoSets", "COL_DATA_TOP:\r\n012\t\t;;青\r\n  345 ;x;緑の名前\r\nCOL_DATA_END:\r\n", 1, "012", "青"},
      {"NoName", "COL_DATA_TOP:\r\nABC\r\nCOL_DATA_END:\r\n", 0, "ABC", ""},
      {"EmptyBlock", "COL_DATA_TOP:\r\nCOL_DATA_END:\r\n", -1, "", ""},
      {"NoBlock", "A\r\n", -1, "", ""},
      {"EndMissing", "COL_DATA_TOP:\r\n012\r\n", -1, "", ""},
      {"EndBeforeTop", "COL_DATA_END:\r\nCOL_DATA_TOP:\r\n012\r\n", -1, "", ""},
      {"LongNameCutWhole", "COL_DATA_TOP:\r\n0;あいうえおかきくけ\r\nCOL_DATA_END:\r\n", 0, "0", "あいうえおかきく"},
      {"LongDataCut", "COL_DATA_TOP:\r\n" + std::string(40, '1') + "\r\nCOL_DATA_END:\r\n", 0,
       "1111111111111111111111111111111", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetDataText(c.text));
    PaletteSets sets;
    EXPECT_EQ(LoadPaletteSets(sets), c.last);
    // With -1 no set was read, so there is no first slot to compare.
    if (c.last >= 0) {
      EXPECT_STREQ(sets.sets[0].data, c.firstData);
      EXPECT_STREQ(sets.sets[0].name, c.firstName);
    }
  }
}

TEST(PaletteSets, AtMostThirtyTwoAreOffered) {
  std::string text = "COL_DATA_TOP:\r\n";
  // The names run from s0 to s32, 33 sets in all. The last index is then 31, and finding s31 there
  // shows that the surplus is dropped from the end of the block.
  for (int i = 0; i < 33; ++i) text += "0\t\t;;s" + std::to_string(i) + "\r\n";
  ASSERT_TRUE(SetDataText(text + "COL_DATA_END:\r\n"));
  PaletteSets sets;
  EXPECT_EQ(LoadPaletteSets(sets), 31);
  EXPECT_STREQ(sets.sets[31].name, "s31");
}

TEST(PaletteSets, LevelsFromCharactersNeverReadPastTheData) {
  struct Case {
    const char* data;
    int first[3];  // MAIN_BACK
    int last[3];   // MENU_BACK
  };
  // One hexadecimal character gives one level and three make a row, so row 8 begins at character
  // 24: F9A there becomes 15, 9, 10. Lower-case letters, other characters and positions past the
  // end of the data count as 0.
  const Case cases[] = {
      {"012", {0, 1, 2}, {0, 0, 0}},
      {"ABCDEF", {10, 11, 12}, {0, 0, 0}},
      {"a*G", {0, 0, 0}, {0, 0, 0}},
      {"000000000000000000000000F9A", {0, 0, 0}, {15, 9, 10}},
      {"", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    PaletteSet set;
    std::snprintf(set.data, sizeof set.data, "%s", c.data);
    int levels[9][3];
    // No character can yield 99, so a level that SetLevels leaves unwritten fails the comparison
    // instead of passing as 0.
    for (auto& row : levels) row[0] = row[1] = row[2] = 99;
    SetLevels(set, levels);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(levels[0][i], c.first[i]);
      EXPECT_EQ(levels[8][i], c.last[i]);
    }
  }
}

TEST(PaletteSets, DeleteRemovesTheFirstEqualLineOfTheBlockOnly) {
  // The same 27 characters also open a line ahead of the block, and that line must survive the
  // delete.
  const std::string set = "123456789ABCDEF012345678901";
  const std::string text = set + "X:\r\nCOL_DATA_TOP:\r\nFFF\t\t;;a\r\n" + set + "\t\t;;b\r\n" + set +
                           "\t\t;;c\r\nCOL_DATA_END:\r\n";
  ASSERT_TRUE(SetDataText(text));
  PaletteSets sets;
  ASSERT_EQ(LoadPaletteSets(sets), 2);
  DeletePaletteSet(sets, 2);  // the second of two equal sets: the first of them goes
  // The line named b is gone and c remains, although index 2 was c: lines are matched by their
  // data, whatever name follows.
  EXPECT_EQ(DataText(), set + "X:\r\nCOL_DATA_TOP:\r\nFFF\t\t;;a\r\n" + set +
                            "\t\t;;c\r\nCOL_DATA_END:\r\n");
}

TEST(PaletteSets, SaveAddsTheSetAsTheLastOneOrMakesTheBlock) {
  int levels[9][3];
  // The levels count 0 to 15 and start again at 0, which gives the digits 0-F and then 0-9 in
  // line99. The 99 set next is saved as 3, its remainder modulo 16.
  for (int i = 0; i < 27; ++i) levels[i / 3][i % 3] = i % 16;
  levels[8][2] = 99;  // a level read from the file outside 0-15: saved as the palette shows it
  const std::string line99 = "0123456789ABCDEF01234567893\t\t;;名前\r\n";
  struct Case {
    const char* name;
    std::string before, after;
  };
  // Without an end line after the top, the set and a new end line go directly below the top line,
  // so the old line F ends up outside the block.
  const Case cases[] = {
      {"LastOfTheBlock", "COL_DATA_TOP:\r\nF\r\nCOL_DATA_END:\r\n" + kHeader,
       "COL_DATA_TOP:\r\nF\r\n" + line99 + "COL_DATA_END:\r\n" + kHeader},
      {"NewBlockBeforeTheHeader", "A\r\n" + kHeader + "B\r\n",
       "A\r\nCOL_DATA_TOP:\r\n" + line99 + "COL_DATA_END:\r\n" + kHeader + "B\r\n"},
      {"EndMissingGetsOneAfterTheSet", "COL_DATA_TOP:\r\nF\r\n" + kHeader,
       "COL_DATA_TOP:\r\n" + line99 + "COL_DATA_END:\r\nF\r\n" + kHeader},
      {"EndBeforeTopKeepsTheStrayEnd", "COL_DATA_END:\r\nCOL_DATA_TOP:\r\n",
       "COL_DATA_END:\r\nCOL_DATA_TOP:\r\n" + line99 + "COL_DATA_END:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetDataText(c.before));
    EXPECT_TRUE(SavePaletteSet(levels, "名前"));
    EXPECT_EQ(DataText(), c.after);
    PaletteSets sets;
    // Whatever state the block was in before, the saved text must read back with at least one set.
    EXPECT_GE(LoadPaletteSets(sets), 0);
  }
}

TEST(PaletteSets, SaveIntoAFullStoreWritesNothing) {
  int levels[9][3] = {};
  const std::string start = "A\r\n" + kHeader;
  // Room for the set line alone, not for the block's top and end lines with it.
  const int setLine = 27 + 4 + 1 + 2;
  // The filler leaves 34 bytes below kDataCapacity: 27 levels, 4 separators, a one-letter name and
  // CR LF. A new block also needs 15 bytes each for its top and end lines, 64 in all, so the save
  // has to refuse before it writes anything.
  std::string text = start + std::string(kDataCapacity - start.size() - setLine - 2, 'x') + "\r\n";
  ASSERT_TRUE(SetDataText(text));
  EXPECT_FALSE(SavePaletteSet(levels, "n"));
  EXPECT_EQ(DataText(), text);
}

}  // namespace
}  // namespace qxm
