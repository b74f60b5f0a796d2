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
  const std::string head = Crlf(";設定\n【ＦＥＰデーター】\n");
  const std::string menu = Crlf("★【メニューの設定】\nTITLE:ワープロ\n QXFEP5\nEND OF QXMENUDAT\n");
  struct Case {
    const char* name;
    std::string text;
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
    std::memset(FepNames, 'z', sizeof FepNames);
    EXPECT_EQ(LoadFepNames(), c.result);
    std::vector<std::pair<int, std::string>> names;
    for (int n = 0; n < 10; ++n) {
      if (FepNames[n][0] != '\0') names.emplace_back(n, FepNames[n]);
    }
    EXPECT_EQ(names, c.names);
  }
}

}  // namespace
}  // namespace qxm
