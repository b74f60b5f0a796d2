// Tests of the front-end-processor names and the block check.
#include "store/fep_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "store/text_store.h"
#include "store_fixtures.h"

namespace qxm {
namespace {

using test::Crlf;

TEST(FepBlocks, NamesAndIntegrity) {
  // Each text is put together from this head, the blocks of the case and the menu part. The menu
  // part holds an indented QXFEP5 line behind TITLE:, which looks like a block header but belongs
  // to a menu record.
  const std::string head = Crlf(";設定\n【ＦＥＰデーター】\n");
  const std::string menu = Crlf("★【メニューの設定】\nTITLE:ワープロ\n QXFEP5\nEND OF QXMENUDAT\n");
  struct Case {
    const char* name;
    std::string text;
    // The number of the block whose header has no end line after it, or -1 when there is none. In
    // the case with QXFEP4 closed by FEP_END5 it is 4, and the name of block 4 is not kept either.
    int result;
    std::vector<std::pair<int, std::string>> names;  // the non-empty ones
  } cases[] = {
      {"two blocks", head + Crlf("QXFEP0;ATOK8\nATOK8.SYS\nFEP_END0\nQXFEP3;ＷＸ２\nFEP_END3\n") + menu,
       -1, {{0, "ATOK8"}, {3, "ＷＸ２"}}},
      {"a header without a name", head + Crlf("QXFEP1\nFEP_END1\n") + menu, -1, {{1, "QXFEP1"}}},
      {"a name cut to ten bytes", head + Crlf("QXFEP2;ABCDEFGHIJKLM\nFEP_END2\n") + menu, -1,
       {{2, "ABCDEFGHIJ"}}},
      {"the name is what follows the first ;", head + Crlf("  QXFEP2;VJE;x\nFEP_END2\n") + menu, -1,
       {{2, "VJE;x"}}},
      {"a header without its end line", head + Crlf("QXFEP0;A\nFEP_END0\nQXFEP4;B\nFEP_END5\n") + menu,
       4, {{0, "A"}}},
      {"the end line before the header", head + Crlf("FEP_END6\nQXFEP6;C\n") + menu, 6, {}},
      {"an end line among the menu records still counts",
       head + Crlf("QXFEP7;D\n") + menu + Crlf("FEP_END7\n"), -1, {{7, "D"}}},
      {"an option line after TITLE: is no block", head + menu, -1, {}},
      {"no TITLE: line: no names, no check", head + Crlf("QXFEP0;A\nQXFEP1;B\n"), -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetDataText(c.text));
    // No slot holds a NUL after this, so LoadFepNames must itself write all ten, including those
    // without a block. A slot it skipped would show up as a name of z's.
    std::memset(FepNames, 'z', sizeof FepNames);
    EXPECT_EQ(LoadFepNames(), c.result);
    std::vector<std::pair<int, std::string>> names;
    for (int n = 0; n < 10; ++n) {
      if (FepNames[n][0] != '\0') names.emplace_back(n, FepNames[n]);
    }
    EXPECT_EQ(names, c.names);
  }
}

using Lines = test::LineArray<32>;

// The same two parts frame the texts of the next two tests. The first has no TITLE: line, and the
// second carries the QXFEP5 option line that must not pass for a block.
const std::string kFepHead = Crlf("【ＦＥＰデーター】\n");
const std::string kMenu = Crlf("★【メニューの設定】\nTITLE:ワープロ\n QXFEP5\nEND OF QXMENUDAT\n");

TEST(FepBlocks, CommandsLoaded) {
  std::string twelve;
  // Twelve lines, C0 to C11, are two more than the loader takes; C10 and C11 must be missing from
  // the result.
  for (int i = 0; i < 12; ++i) twelve += "C" + std::to_string(i) + "\r\n";
  const struct {
    const char* what;
    std::string text;
    int n;
    std::vector<std::string> lines;
  } cases[] = {
      {"leading blanks go, up to the end line",
       kFepHead + Crlf("QXFEP1;ATOK\n  ATOK8.SYS /X\n\tADDDRV A.DEV\nFEP_END1\n") + kMenu, 1,
       {"ATOK8.SYS /X", "ADDDRV A.DEV"}},
      {"an end line of another number ends the commands too",
       kFepHead + Crlf("QXFEP1;A\nONE\nFEP_END2\nTWO\nFEP_END1\n") + kMenu, 1, {"ONE"}},
      {"ten lines at most", kFepHead + Crlf("QXFEP0;A\n") + twelve + Crlf("FEP_END0\n") + kMenu, 0,
       {"C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"}},
      {"a header on the text's first line", Crlf("QXFEP2;A\nX\nFEP_END2\n") + kMenu, 2, {"X"}},
      {"an option line among the records is no block", kFepHead + kMenu, 5, {}},
      {"the commands stop before the menu records",
       kFepHead + Crlf("QXFEP3;A\nX\n") + kMenu + Crlf("FEP_END3\n"), 3,
       {"X", "★【メニューの設定】"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetDataText(c.text));
    // The rows start with old text at the front and again beyond the tenth row. Texts() strips
    // empty rows at the end and no others, so a leftover in either place would make the comparison
    // fail: the loader has to clear all 32 rows it is given.
    Lines lines({"stale", "", "", "", "", "", "", "", "", "", "", "", "beyond"});
    LoadFepCommands(c.n, lines.lines, 32);
    EXPECT_EQ(lines.Texts(), c.lines);
  }
}

TEST(FepBlocks, BlocksStoredAndRemoved) {
  // Number 2 is left out on purpose: storing it shows that a new block goes behind the end line of
  // block 1, and thus before block 3. Number 5 has no block 4 before it and goes to the very start
  // of the text, above the section header.
  const std::string blocks = Crlf("QXFEP0;A\nA.SYS\nFEP_END0\nQXFEP1;B\nFEP_END1\nQXFEP3;D\nFEP_END3\n");
  const struct {
    const char* what;
    std::string text;
    int n;
    const char* name;
    std::vector<std::string> lines;
    std::string stored;
  } cases[] = {
      {"a block replaced whole, its empty lines dropped", kFepHead + blocks + kMenu, 1, "NEW",
       {"X", "", "Y"},
       kFepHead + Crlf("QXFEP0;A\nA.SYS\nFEP_END0\nQXFEP1;NEW\nX\nY\nFEP_END1\nQXFEP3;D\nFEP_END3\n") + kMenu},
      {"a new block after the end line of the number before it", kFepHead + blocks + kMenu, 2, "C",
       {"C.SYS"},
       kFepHead + Crlf("QXFEP0;A\nA.SYS\nFEP_END0\nQXFEP1;B\nFEP_END1\nQXFEP2;C\nC.SYS\nFEP_END2\nQXFEP3;D\nFEP_END3\n") + kMenu},
      {"a new block without the number before it goes first", kFepHead + blocks + kMenu, 5, "F", {},
       Crlf("QXFEP5;F\nFEP_END5\n") + kFepHead + blocks + kMenu},
      {"a header without a name gets one", kFepHead + Crlf("QXFEP4\nX\nFEP_END4\n") + kMenu, 4, "E",
       {"X"}, kFepHead + Crlf("QXFEP4;E\nX\nFEP_END4\n") + kMenu},
      {"an end line among the records: nothing is written",
       kFepHead + Crlf("QXFEP3;A\nX\n") + kMenu + Crlf("FEP_END3\n"), 3, "A", {"X"},
       kFepHead + Crlf("QXFEP3;A\nX\n") + kMenu + Crlf("FEP_END3\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(SetDataText(c.text));
    Lines lines(c.lines);
    // The result tells whether the text was written. In the last case the end line lies behind
    // TITLE:, so the call returns false and the text must stay byte for byte the same.
    EXPECT_EQ(StoreFepBlock(c.n, c.name, lines.lines), c.stored != c.text);
    EXPECT_EQ(DataText(), c.stored);
  }

  ASSERT_TRUE(SetDataText(kFepHead + blocks + kMenu));
  EXPECT_TRUE(RemoveFepBlock(1));
  // The header, the commands and the end line go together, and the neighbouring blocks close up
  // without a gap.
  EXPECT_EQ(DataText(), kFepHead + Crlf("QXFEP0;A\nA.SYS\nFEP_END0\nQXFEP3;D\nFEP_END3\n") + kMenu);
  // The block is gone by now, so a second removal finds nothing and reports false.
  EXPECT_FALSE(RemoveFepBlock(1));
  EXPECT_FALSE(RemoveFepBlock(5));  // the option line among the records
  EXPECT_EQ(DataText(), kFepHead + Crlf("QXFEP0;A\nA.SYS\nFEP_END0\nQXFEP3;D\nFEP_END3\n") + kMenu);
}

}  // namespace
}  // namespace qxm
