// Tests of the help file: loading and the page lookup.
#include "store/help_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/sjis.h"
#include "store_fixtures.h"

namespace qxm {
namespace {

using test::Crlf;

// Gives a page's lines from HelpText. The marker "<no page>" keeps a page that is not found apart
// from one that is there but empty, which gives an empty vector.
std::vector<std::string> PageLines(int n) {
  int first = -1, end = -1;
  if (!FindHelpPage(n, first, end)) return {"<no page>"};
  std::vector<std::string> lines;
  char line[kLineCapacity];
  // The range is half open: end is where the end key's line starts, so that line is not part of
  // the page. ReadLine moves p to the next line.
  for (int p = first; p < end;) {
    p = ReadLine(HelpText, p, line);
    lines.push_back(line);
  }
  return lines;
}

// The file is needed only during the load. What the tests look at afterwards is the global
// HelpText and helpLoaded, which each call sets anew.
void LoadHelpText(const std::string& text) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "QXMCUST.HLP", text);
  LoadHelpFile(dir / "QXMCUST.HLP");
}

TEST(HelpFile, PageOneIsNotTakenForPagesTenToNineteen) {
  std::string text = Crlf(";ヘルプ\n");
  for (int n = 0; n <= 19; ++n) {
    std::string number = std::to_string(n);
    // Each page holds its own number as text, so a lookup that lands on the wrong page shows up as
    // a wrong line.
    text += Crlf("HELP_PAGE" + number + "\npage " + number + "\nHELP_PAGE_END" + number + "\n");
  }
  LoadHelpText(text);
  ASSERT_EQ(helpLoaded, 1);
  for (int n = 0; n <= 19; ++n) {
    EXPECT_EQ(PageLines(n), std::vector<std::string>{"page " + std::to_string(n)}) << n;
  }
  // Page 2 exists, but its key must not answer for page 20.
  EXPECT_EQ(PageLines(20), std::vector<std::string>{"<no page>"});
}

TEST(HelpFile, PageBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    // What PageLines(1) must return: {} for an empty page, the "<no page>" marker where the lookup
    // has to fail.
    std::vector<std::string> page1;
  } cases[] = {
      {"start on the file's first line", Crlf("HELP_PAGE1\na\nb\nHELP_PAGE_END1\n"), {"a", "b"}},
      {"blank lines and indented keys", Crlf("x\n  HELP_PAGE1 title\n\n c\n\tHELP_PAGE_END1\n"),
       {"", " c"}},
      {"text after the end key still ends the page",
       Crlf("x\nHELP_PAGE1\na\nHELP_PAGE_END1 おわり\nb\n"), {"a"}},
      {"an empty page", Crlf("x\nHELP_PAGE1\nHELP_PAGE_END1\n"), {}},
      {"LF-only lines", "x\nHELP_PAGE1\na\nHELP_PAGE_END1\n", {"a"}},
      {"the end line without a line end", Crlf("x\nHELP_PAGE1\na\n") + "HELP_PAGE_END1", {"a"}},
      {"no end line", Crlf("x\nHELP_PAGE1\na\n"), {"<no page>"}},
      {"the end before the start", Crlf("HELP_PAGE_END1\nHELP_PAGE1\na\n"), {"<no page>"}},
      {"no start line", Crlf("x\na\nHELP_PAGE_END1\n"), {"<no page>"}},
      {"another page's end does not end it",
       Crlf("x\nHELP_PAGE1\na\nHELP_PAGE_END2\nb\nHELP_PAGE_END1\n"), {"a", "HELP_PAGE_END2", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHelpText(c.text);
    EXPECT_EQ(PageLines(1), c.page1);
  }
}

TEST(HelpFile, PagesBeyondTheBufferAreNotFound) {
  std::string text = Crlf("HELP_PAGE0\nfirst\nHELP_PAGE_END0\n");
  while (text.size() < kHelpCapacity - 10) text += Crlf(";" + std::string(60, 'f') + "\n");
  // The filler stops no earlier than 10 bytes before the capacity. HELP_PAGE1 with its CR LF takes
  // 12, so at least the page's text and end key fall outside the buffer.
  text += Crlf("HELP_PAGE1\nlate\nHELP_PAGE_END1\n");
  LoadHelpText(text);
  // A file that is cut at the capacity still counts as loaded, and the pages before the cut stay
  // usable.
  EXPECT_EQ(helpLoaded, 1);
  EXPECT_EQ(HelpText.Size(), kHelpCapacity);
  EXPECT_EQ(PageLines(0), std::vector<std::string>{"first"});
  EXPECT_EQ(PageLines(1), std::vector<std::string>{"<no page>"});
}

TEST(HelpFile, MissingOrEmptyFileTurnsHelpOff) {
  LoadHelpText("");
  EXPECT_EQ(helpLoaded, 0);
  EXPECT_EQ(PageLines(0), std::vector<std::string>{"<no page>"});
  // A good load in between sets helpLoaded to 1, so the 0 after the missing file must come from
  // that failed load.
  LoadHelpText(Crlf("HELP_PAGE0\na\nHELP_PAGE_END0\n"));
  EXPECT_EQ(helpLoaded, 1);
  LoadHelpFile("/nonexistent/QXMCUST.HLP");
  EXPECT_EQ(helpLoaded, 0);
  EXPECT_EQ(PageLines(0), std::vector<std::string>{"<no page>"});
}

// The English help the program ships, as the build converts it: every page a screen asks for is
// there, fits the viewer (18 rows of 75 columns) and the whole file fits the help buffer.
TEST(HelpFile, TheEnglishHelpHasEveryPageWithinTheViewer) {
  // The path is relative, so this test has to run from the top of the source tree.
  const std::string disk = ReadableToDisk(test::ReadHostFile("doc/QXMCUST-en.HLP"));
  ASSERT_FALSE(disk.empty());
  EXPECT_LE(disk.size(), static_cast<size_t>(kHelpCapacity));
  LoadHelpText(disk);
  for (int n = 0; n <= 20; ++n) {
    SCOPED_TRACE("page " + std::to_string(n));
    const std::vector<std::string> lines = PageLines(n);
    ASSERT_NE(lines, std::vector<std::string>{"<no page>"});
    EXPECT_GE(lines.size(), 4u);
    EXPECT_LE(lines.size(), 18u);
    for (const std::string& line : lines) {
      EXPECT_LE(line.size(), 75u) << line;
      // Only printable ASCII passes, which makes the byte count above equal to the columns. Tabs
      // are refused too, and a byte from 0x80 up fails whether char is signed or not.
      for (char c : line) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << line;
    }
  }
}

}  // namespace
}  // namespace qxm
