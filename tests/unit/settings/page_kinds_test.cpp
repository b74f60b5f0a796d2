// The settings pages' value kinds: what each reads from the text, what line it writes back, and
// where a missing line goes under each insertion rule.
#include <gtest/gtest.h>

#include <string>

#include "settings/page.h"
#include "store/text_store.h"

namespace qxm {
namespace {

// The key carries its own colon, and the label is the text that the writers append after the
// semicolon. The default limit of 127 is longer than the strings used here, so it cuts none of
// them.
PageItem Item(ValueKind kind, const char* key, int readLimit = 127, int defaultValue = 0) {
  PageItem item;
  item.key = key;
  item.label = "ラベル";
  item.kind = kind;
  item.readLimit = readLimit;
  item.defaultValue = defaultValue;
  return item;
}

// For a yes/no value a tab after the key is skipped but a space is not, so "K: -" has a space
// where the sign belongs and reads as yes. A flagged string gives up one character to the sign
// even if it is none: "A:" reads as ":". Numbers wrap at 16 bits, 65537 becoming 1, and text that
// is no number gives 0 rather than the default.
TEST(PageKinds, ReadersTakeTheStoredValueOrTheKindsDefault) {
  struct Case {
    const char* name;
    ValueKind kind;
    std::string text;  // the data file
    int readLimit, defaultValue;
    int number;
    std::string value;
  };
  const Case cases[] = {
      {"YesNoMinus", ValueKind::kYesNo, "K:-\r\n", 127, 0, 0, ""},
      {"YesNoPlus", ValueKind::kYesNo, "K:+\r\n", 127, 0, 1, ""},
      {"YesNoSpaceThenMinusIsYes", ValueKind::kYesNo, "K: -\r\n", 127, 0, 1, ""},
      {"YesNoTabThenMinusIsNo", ValueKind::kYesNo, "K:\t-\r\n", 127, 0, 0, ""},
      {"YesNoMissingIsYes", ValueKind::kYesNo, "L:-\r\n", 127, 0, 1, ""},
      {"PlusYesNoMissingIsNo", ValueKind::kPlusYesNo, "L:+\r\n", 127, 0, 0, ""},
      {"PlusYesNoOtherIsNo", ValueKind::kPlusYesNo, "K:x\r\n", 127, 0, 0, ""},
      {"PlusYesNoPlus", ValueKind::kPlusYesNo, "K:+\r\n", 127, 0, 1, ""},
      {"NumberAfterTabAndWithComment", ValueKind::kTabNumber, "K:\t7\t\t;c\r\n", 127, 8, 7, ""},
      {"NumberSignAndBlanks", ValueKind::kNumber, "K:  -3\r\n", 127, 8, -3, ""},
      {"NumberNotANumberIsZero", ValueKind::kNumber, "K:abc\r\n", 127, 8, 0, ""},
      {"NumberMissingIsDefault", ValueKind::kNumber, "", 127, 8, 8, ""},
      {"NumberSixteenBits", ValueKind::kNumber, "K:65537\r\n", 127, 0, 1, ""},
      {"ChoiceMissingIsDefault", ValueKind::kChoice, "", 127, 2, 2, ""},
      {"StringCutToItsLimit", ValueKind::kString, "K:\tABCDEFGH\r\n", 4, 0, 0, "ABCD"},
      {"StringStopsAtComment", ValueKind::kString, "K:\tA B\t\t;x\r\n", 127, 0, 0, "A B"},
      {"StringMissingIsEmpty", ValueKind::kString, "", 127, 0, 0, ""},
      {"FlaggedStringPlus", ValueKind::kFlaggedString, "K:+\tA:\t;c\r\n", 47, 0, 1, "A:"},
      {"FlaggedStringMinus", ValueKind::kFlaggedString, "K:-\tCD \\\r\n", 47, 0, 0, "CD \\"},
      {"FlaggedStringWithoutSignLosesFirstChar", ValueKind::kFlaggedString, "K:A:\r\n", 47, 0, 1, ":"},
      {"FlaggedStringBlanksBeforeSign", ValueKind::kFlaggedString, "K: -X\r\n", 47, 0, 1, "X"},
      {"FlaggedStringMissing", ValueKind::kFlaggedString, "", 47, 0, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the whole store, so no case sees the lines of the one before.
    ASSERT_TRUE(SetDataText(c.text));
    ItemValue value;
    ReadItem(Item(c.kind, "K:", c.readLimit, c.defaultValue), value);
    EXPECT_EQ(value.number, c.number);
    EXPECT_EQ(std::string(value.text), c.value);
  }
}

// The kinds differ in their blanks: yes/no values, plain numbers and choices follow the key
// directly, tab numbers and strings come after a tab, and a flagged string has its sign first and
// the tab after it. The comment follows two tabs, but only one after a flagged string.
TEST(PageKinds, WritersBuildTheLineWithTheCommentOnlyWhileCommentsAreKept) {
  struct Case {
    const char* name;
    ValueKind kind;
    int number;
    const char* text;
    std::string withComments, withoutComments;
  };
  const Case cases[] = {
      {"YesNo", ValueKind::kYesNo, 0, "", "K:-\t\t;ラベル\r\n", "K:-\r\n"},
      {"PlusYesNo", ValueKind::kPlusYesNo, 1, "", "K:+\t\t;ラベル\r\n", "K:+\r\n"},
      {"Number", ValueKind::kNumber, 12, "", "K:12\t\t;ラベル\r\n", "K:12\r\n"},
      {"Choice", ValueKind::kChoice, 2, "", "K:2\t\t;ラベル\r\n", "K:2\r\n"},
      {"TabNumber", ValueKind::kTabNumber, -3, "", "K:\t-3\t\t;ラベル\r\n", "K:\t-3\r\n"},
      {"String", ValueKind::kString, 0, "A B", "K:\tA B\t\t;ラベル\r\n", "K:\tA B\r\n"},
      {"FlaggedString", ValueKind::kFlaggedString, 1, "A:", "K:+\tA:\t;ラベル\r\n", "K:+\tA:\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ItemValue value;
    value.number = c.number;
    CopyCut(value.text, c.text, 127);
    for (int comments : {1, 0}) {
      commentsOn = comments;
      BuildItemLine(Item(c.kind, "K:"), value);
      EXPECT_EQ(std::string(LineBuffer), comments ? c.withComments : c.withoutComments);
    }
  }
  // commentsOn is shared by the tests and the loop ends with 0, so it is set back to 1 for those
  // that follow.
  commentsOn = 1;
}

TEST(PageKinds, WriteItemReplacesOrFollowsTheInsertionRule) {
  // The line that anchor 0 stands for; this literal has to match the text that WriteItem looks
  // for, or the insert case fails.
  const std::string anchor0 = ";★ＱＸＭＥＮＵ独自の背景色の設定\r\n";
  struct Case {
    const char* name;
    std::string before;
    int anchor;
    std::string after;
  };
  const Case cases[] = {
      {"ReplacesTheWholeLine", "A\r\nK:+\t\t;old\r\n" + anchor0, 0, "A\r\nK:-\r\n" + anchor0},
      {"InsertsBeforeTheAnchor", "A\r\n" + anchor0 + "B\r\n", 0, "A\r\nK:-\r\n" + anchor0 + "B\r\n"},
      {"ReplaceOnlyLeavesAMissingKeyMissing", "A\r\n" + anchor0, kReplaceOnly, "A\r\n" + anchor0},
      {"ReplaceOnlyStillReplaces", "K:+\r\n" + anchor0, kReplaceOnly, "K:-\r\n" + anchor0},
  };
  commentsOn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetDataText(c.before));
    ItemValue value;
    value.number = 0;
    // WriteItem returns true even when kReplaceOnly leaves a missing key out, so success does not
    // mean that a line was written.
    EXPECT_TRUE(WriteItem(Item(ValueKind::kYesNo, "K:"), value, c.anchor));
    EXPECT_EQ(DataText(), c.after);
  }
  commentsOn = 1;
}

// A stored string longer than its read limit is shown cut, and written back whole unless the user
// changed it; any change, a shortening included, is written as left.
TEST(PageKinds, AnOverlongStoredStringIsWrittenBackWholeUntilEdited) {
  struct Case {
    const char* name;
    ValueKind kind;
    const char* stored;
    const char* edited;  // nullptr: accepted as read
    const char* written;
  };
  const Case cases[] = {
      {"StringUntouched", ValueKind::kString, "K:\tABCDEFGH\r\n", nullptr, "K:\tABCDEFGH\r\n"},
      {"StringEdited", ValueKind::kString, "K:\tABCDEFGH\r\n", "ABCX", "K:\tABCX\r\n"},
      {"StringShortened", ValueKind::kString, "K:\tABCDEFGH\r\n", "ABC", "K:\tABC\r\n"},
      {"StringThatFits", ValueKind::kString, "K:\tABCD\r\n", nullptr, "K:\tABCD\r\n"},
      {"FlaggedUntouched", ValueKind::kFlaggedString, "K:-\tABCDEFGH\r\n", nullptr, "K:-\tABCDEFGH\r\n"},
  };
  commentsOn = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetDataText(c.stored));
    // A limit of 4 makes ABCDEFGH overlong, while ABCD just fits.
    const PageItem item = Item(c.kind, "K:", 4);
    ItemValue value;
    // The same value goes from ReadItem to WriteItem, as it does when a user leaves the field
    // alone. ABC in the shortened case is still the start of the stored string, so matching a
    // prefix is not enough to call it untouched.
    ReadItem(item, value);
    EXPECT_EQ(std::string(value.text), std::string("ABCDEFGH").substr(0, 4));
    if (c.edited) CopyCut(value.text, c.edited, 127);
    EXPECT_TRUE(WriteItem(item, value, kReplaceOnly));
    EXPECT_EQ(DataText(), c.written);
  }
  commentsOn = 1;
}

// Values run from 0 to maximum. A stray value is not stepped but enters at the end the direction
// comes from: 9 with maximum 4 goes to 0 upwards and to 4 downwards, and -3 with maximum 7 goes to
// 0 and 7.
TEST(PageKinds, StepValueWrapsAndBringsStrayValuesIntoRange) {
  struct Case {
    int value, maximum, direction, expected;
  };
  const Case cases[] = {
      {0, 4, -1, 4}, {4, 4, 1, 0}, {2, 4, 1, 3}, {2, 4, -1, 1},
      {9, 4, 1, 0},  {9, 4, -1, 4},  // a stored shape of 9
      {-3, 7, 1, 0}, {-3, 7, -1, 7},  // a stored colour of -3
      {99, 15, 1, 0}, {99, 15, -1, 15},
      {0, 1, 1, 1},  {1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StepValue(c.value, c.maximum, c.direction), c.expected)
        << c.value << " max " << c.maximum << " dir " << c.direction;
  }
}

}  // namespace
}  // namespace qxm
