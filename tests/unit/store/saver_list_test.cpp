// The saver list: its compaction, and the block read and rewritten in the data file.
#include "store/saver_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store_fixtures.h"

namespace qxm {
namespace {

using test::Crlf;

using List = test::LineArray<kSaverLines>;

TEST(CompactLines, OnePassClosesSingleGaps) {
  const struct {
    const char* what;
    std::vector<std::string> before, after;
    // Counts the texts that stay in their own row. For "A", "", "", "B" it is 1, as B moves up
    // from the fourth row to the third and is not counted; the tenth-row case gives 8, for A to H.
    int count;
  } cases[] = {
      {"a text, two empty lines, a text: the run of gaps closes by one line",
       {"A", "", "", "B"}, {"A", "", "B"}, 1},
      {"single gaps close; the lines moved up are not counted", {"A", "", "B", "", "C"},
       {"A", "B", "", "C"}, 1},
      {"no gaps", {"A", "B"}, {"A", "B"}, 2},
      {"an empty list", {}, {}, 0},
      {"the tenth line moves up", {"A", "B", "C", "D", "E", "F", "G", "H", "", "J"},
       {"A", "B", "C", "D", "E", "F", "G", "H", "J"}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    List list(c.before);
    // The list is changed in place, so the rows are compared after the count. One call does not
    // promise a list without gaps: "A", "", "B", "", "C" still has an empty row before C.
    EXPECT_EQ(CompactLines(list.lines), c.count);
    EXPECT_EQ(list.Texts(), c.after);
  }
}

// A text made of these two parts has no list. Since kAnchor begins with the header of the mouse
// section, the place where a new block is inserted lies exactly between them.
const std::string kHead = Crlf("★【動作環境の設定】\nSAVER_TIME:300\n");
const std::string kAnchor = Crlf(";★ＭＥＮＵ用のマウス設定\nMOUSE:+\n");
// The top line as the store writes it: the key, two TABs and the label as a comment. It replaces
// whatever stood on the old top line, including a comment of the user's.
std::string Top() { return std::string("SAVER_PRO_TOP:\t\t;") + kSaverListLabel + "\r\n"; }

TEST(SaverList, LoadsTheFirstTenLines) {
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "P" + std::to_string(i) + ".EXE\r\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a block", kHead + Crlf("SAVER_PRO_TOP:\nA.EXE\n\nB.EXE\nSAVER_PRO_END:\n") + kAnchor,
       {"A.EXE", "", "B.EXE"}},
      {"more than ten lines", kHead + Crlf("SAVER_PRO_TOP:\n") + eleven + Crlf("SAVER_PRO_END:\n"),
       {"P0.EXE", "P1.EXE", "P2.EXE", "P3.EXE", "P4.EXE", "P5.EXE", "P6.EXE", "P7.EXE", "P8.EXE",
        "P9.EXE"}},
      {"no block", kHead + kAnchor, {}},
      {"no end line after the top line", kHead + Crlf("SAVER_PRO_END:\nSAVER_PRO_TOP:\nA.EXE\n"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetDataText(c.text));
    // An old text in the first row must go even when the data file has no block, or the list of an
    // earlier load would seem to be still there.
    List list({"stale"});
    LoadSaverList(list.lines);
    EXPECT_EQ(list.Texts(), c.lines);
  }
}

TEST(SaverList, StoreRewritesTheBlock) {
  std::string eleven;
  for (int i = 0; i < 11; ++i) eleven += "P" + std::to_string(i) + ".EXE\r\n";
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> list;
    // The end line is looked for after the top line. One that stands before it is kept as an
    // ordinary line, and a new end line is written right behind the list, so that settings such as
    // SAVER_QX: further down are not swallowed.
    std::string stored;
  } cases[] = {
      {"the fixed first line, the non-empty lines, the end line as it was",
       kHead + Crlf("SAVER_PRO_TOP: old comment\nOLD.EXE\nSAVER_PRO_END:\t;kept\n") + kAnchor,
       {"A.EXE", "", "B.EXE"},
       kHead + Top() + Crlf("A.EXE\nB.EXE\nSAVER_PRO_END:\t;kept\n") + kAnchor},
      {"an empty list leaves the two marker lines",
       kHead + Crlf("SAVER_PRO_TOP:\nOLD.EXE\nSAVER_PRO_END:\n") + kAnchor, {},
       kHead + Top() + Crlf("SAVER_PRO_END:\n") + kAnchor},
      {"lines beyond the tenth go", kHead + Crlf("SAVER_PRO_TOP:\n") + eleven + Crlf("SAVER_PRO_END:\n"),
       {"A.EXE"}, kHead + Top() + Crlf("A.EXE\nSAVER_PRO_END:\n")},
      {"no block: a whole one before the mouse section", kHead + kAnchor, {"A.EXE"},
       kHead + Top() + Crlf("A.EXE\nSAVER_PRO_END:\n") + kAnchor},
      {"no top line: a whole one, the stray end line kept",
       kHead + Crlf("SAVER_PRO_END:\n") + kAnchor, {"A.EXE"},
       kHead + Crlf("SAVER_PRO_END:\n") + Top() + Crlf("A.EXE\nSAVER_PRO_END:\n") + kAnchor},
      {"the end line before the top line: the list closed after the top line, all else kept",
       kHead + Crlf("SAVER_PRO_END:\nSAVER_PRO_TOP:\nSAVER_QX:+\n") + kAnchor, {"A.EXE"},
       kHead + Crlf("SAVER_PRO_END:\n") + Top() + Crlf("A.EXE\nSAVER_PRO_END:\nSAVER_QX:+\n") + kAnchor},
      {"no end line at all", kHead + Crlf("SAVER_PRO_TOP:\nSAVER_QX:+\n") + kAnchor, {},
       kHead + Top() + Crlf("SAVER_PRO_END:\nSAVER_QX:+\n") + kAnchor},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetDataText(c.text));
    List list(c.list);
    // Storing succeeds in each case, with or without an existing block, because the texts are far
    // below the capacity.
    EXPECT_TRUE(StoreSaverList(list.lines));
    EXPECT_EQ(DataText(), c.stored);
    // What is stored reads back as the list, compacted.
    List back;
    LoadSaverList(back.lines);
    std::vector<std::string> expected;
    for (const auto& line : c.list) {
      // Empty rows are not written, so "A.EXE", "", "B.EXE" comes back as two adjacent rows.
      if (!line.empty()) expected.push_back(line);
    }
    EXPECT_EQ(back.Texts(), expected);
  }
}

TEST(SaverList, StoreFullChangesNothing) {
  const std::string text = kHead + Crlf("SAVER_PRO_TOP:\nSAVER_PRO_END:\n") + kAnchor;
  // The filler leaves exactly 10 bytes free. The program's line alone needs 25 with its CR LF, and
  // the rewritten top line is longer than the bare one, so the block cannot fit.
  ASSERT_TRUE(SetDataText(text + std::string(kDataCapacity - text.size() - 10, ';')));
  const std::string before = DataText();
  List list({"A_LONG_PROGRAM_NAME.EXE"});
  // A refused store must leave the old block whole. Comparing the full text would reveal a top
  // line already rewritten or a list already removed.
  EXPECT_FALSE(StoreSaverList(list.lines));
  EXPECT_EQ(DataText(), before);
}

}  // namespace
}  // namespace qxm
