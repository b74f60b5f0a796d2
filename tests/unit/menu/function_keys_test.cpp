// Function-key labels derived from the FUNCTIONnn: lines of the data file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "menu/function_keys.h"
#include "store/text_store.h"
#include "ui/ui_state.h"

namespace qxm {
namespace {

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct LabelCase {
  const char* name;
  const char* line;   // the key's line, without CR LF; empty: the key has no line
  const char* label;  // the label of key 1 afterwards (it is "old" before)
};

class FunctionKeyLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FunctionKeyLabels, DerivesLabelOfKeyOne) {
  const LabelCase& c = GetParam();
  std::string text = "★【ファンクションキーの設定】\r\n";
  if (*c.line) text += std::string(c.line) + "\r\n";
  text += "END OF QXMENUDAT\r\n";
  ASSERT_TRUE(SetDataText(text));
  // The old label tells a key that was left alone ("old") from one whose label was emptied ("").
  std::strcpy(Ui.fkeyLabels[0], "old");

  BuildFunctionKeyLabels();

  EXPECT_STREQ(Ui.fkeyLabels[0], c.label);
}

// A comment after the last ";" wins over the command; without one the command's first word is
// used, less up to two leading markers. Labels hold six bytes, and the cut ignores character
// borders: abc and 漢 take five, so the sixth is the first half of 字.
INSTANTIATE_TEST_SUITE_P(
    Lines, FunctionKeyLabels,
    ::testing::Values(
        LabelCase{"CommentIsTheLabel", "FUNCTION01:dir /w\t\t;一覧", "一覧"},
        LabelCase{"LongCommentCutToSixBytes", "FUNCTION01:dir\t\t;abcdefghi", "abcdef"},
        LabelCase{"CutByBytesInsideADoubleByteCharacter", "FUNCTION01:x\t\t;abc漢字", "abc漢\x8E"},
        LabelCase{"TheLastSemicolonCounts", "FUNCTION01:a;b\t\t;cd", "cd"},
        LabelCase{"EmptyCommentGivesEmptyLabel", "FUNCTION01:dir;", ""},
        LabelCase{"CommandWithoutComment", "FUNCTION01:format b:", "format"},
        LabelCase{"OneMarkerIsSkipped", "FUNCTION01:!chkdsk", "chkdsk"},
        LabelCase{"TwoMarkersAreSkipped", "FUNCTION01:#!mem", "mem"},
        LabelCase{"ThreeMarkersKeepTheLabel", "FUNCTION01:!#!cls", "old"},
        LabelCase{"MarkersBeforeACommentDoNotMatter", "FUNCTION01:!!!cls\t\t;消去", "消去"},
        LabelCase{"MissingLineKeepsTheLabel", "", "old"},
        LabelCase{"KeyTenIsNotKeyOne", "FUNCTION10:ten", "old"}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

// Key nn fills slot nn - 1, so FUNCTION11 lands in slot 10 and FUNCTION20 in slot 19. Key 20 also
// has a tab and a marker before its command, which its comment overrides.
TEST(FunctionKeyLabelsAll, ShiftedKeysFillSlotsElevenToTwenty) {
  ASSERT_TRUE(SetDataText("★【ファンクションキーの設定】\r\n"
                          "FUNCTION11:s-one\r\n"
                          "FUNCTION20:\t!twenty\t\t;S-F10\r\n"
                          "END OF QXMENUDAT\r\n"));
  BuildFunctionKeyLabels();
  EXPECT_STREQ(Ui.fkeyLabels[10], "s-one");
  EXPECT_STREQ(Ui.fkeyLabels[19], "S-F10");
}

}  // namespace
}  // namespace qxm
