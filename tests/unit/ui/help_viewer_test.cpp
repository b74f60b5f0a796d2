// The help viewer on a small help file: which pages it shows, how much of a page fits, and
// which keys close it.
#include <fstream>
#include <string>

#include "machine/graphics.h"
#include "machine/text_screen.h"
#include "store/help_file.h"
#include "ui/help_viewer.h"
#include "ui_test_support.h"

namespace qxm::test {
namespace {

// Shows pages of a small help file and checks the screen while each page is open and after it
// closes. LoadHelp writes the text to disk and loads it through LoadHelpFile, then the test queues
// steps on the scripted backend and calls ShowHelpPage, which runs them as it waits for keys. The
// steps must therefore be queued before the call, and each one that checks a page also posts the
// key that closes it. StepsLeft being 0 afterwards proves that the viewer waited as often as
// expected.
constexpr KeyCode kEsc = 0x001B, kHelp = 0x3F00, kReturn = 0x1C0D, kSpace = 0x3420;

class HelpViewerTest : public UiTest {
 protected:
  // Loads a help text written with LF line ends as the CR LF file the shell loads.
  void LoadHelp(const std::string& lines) {
    std::string disk;
    for (char c : lines) disk += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // One file per test: ctest runs the tests of this file side by side.
    const std::string path = ::testing::TempDir() + "/ui_help_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".hlp";
    // Binary mode keeps the CR LF pairs exactly as built above. The unnamed stream is destroyed at
    // the end of this statement, so the file is flushed and closed before LoadHelpFile opens it.
    std::ofstream(path, std::ios::binary) << disk;
    LoadHelpFile(path);
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(helpLoaded, 1);
  }
  void TearDown() override {
    // The flag is global and would otherwise carry over to the next test in the same process.
    helpLoaded = 0;
    UiTest::TearDown();
  }
};

std::string Lines(const std::string& prefix, int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) out += prefix + std::to_string(i) + "\n";
  return out;
}

TEST_F(HelpViewerTest, ALongPageShowsItsFirst18LinesOnRows6To23) {
  LoadHelp("HELP_PAGE4\n" + Lines("行", 20) + "HELP_PAGE_END4\n");
  WriteText(1, 24, "bar");
  backend.Then([] {
    EXPECT_EQ(RowText(5), "");
    for (int row = 6; row <= 23; ++row) EXPECT_EQ(RowText(row), "行" + std::to_string(row - 5));
    EXPECT_EQ(RowText(24), "bar") << "nothing past row 23";
    EXPECT_EQ(Pixel(300, 200), 11) << "the full panel";
    PostKey(kEsc);
  });
  ShowHelpPage(4);
  EXPECT_EQ(backend.StepsLeft(), 0);
  for (int row = 5; row <= 23; ++row) EXPECT_EQ(RowText(row), "") << row;
  EXPECT_EQ(Pixel(300, 200), 0);
  EXPECT_EQ(Pixel(5, 50), 0);
  EXPECT_EQ(RowText(24), "bar");
}

TEST_F(HelpViewerTest, ALineWiderThanTheScreenDoesNotRunIntoTheNextRow) {
  LoadHelp("HELP_PAGE1\n" + std::string(100, 'x') + "\nb\nHELP_PAGE_END1\n");
  backend.Then([] {
    EXPECT_EQ(RowText(6), std::string(80, 'x'));
    EXPECT_EQ(RowText(7), "b");
    PostKey(kEsc);
  });
  ShowHelpPage(1);
}

TEST_F(HelpViewerTest, OnlyEscOrHelpCloseIt) {
  LoadHelp("HELP_PAGE0\nmain\nHELP_PAGE_END0\n");
  for (KeyCode closer : {kEsc, kHelp}) {
    SCOPED_TRACE(closer);
    // These keys must be swallowed without closing the page; otherwise the check in the next step
    // would not find "main" or would never run.
    backend.Keys({kReturn, kSpace, 0x1051});
    backend.Then([closer] {
      EXPECT_EQ(RowText(6), "main") << "still open";
      PostKey(closer);
    });
    ShowHelpPage(0);
    EXPECT_EQ(backend.StepsLeft(), 0);
    EXPECT_EQ(RowText(6), "");
  }
}

TEST_F(HelpViewerTest, TwoScreenPagesShowTheirSecondScreenNext) {
  LoadHelp("HELP_PAGE2\ntwo\nHELP_PAGE_END2\nHELP_PAGE3\nthree\nHELP_PAGE_END3\n"
           "HELP_PAGE4\nfour\nHELP_PAGE_END4\nHELP_PAGE5\nfive\nHELP_PAGE_END5\n"
           "HELP_PAGE6\nsix\nHELP_PAGE_END6\nHELP_PAGE7\nseven\nHELP_PAGE_END7\n");
  struct Case {
    int page;
    std::vector<std::string> screens;
  };
  // Page 2 continues with 3 and page 5 with 6, but 3 and 6 opened directly show only themselves.
  const Case cases[] = {{2, {"two", "three"}}, {5, {"five", "six"}}, {3, {"three"}}, {6, {"six"}}, {4, {"four"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // One Esc is queued per screen: on the first screen of a pair it leads to the second, not out
    // of the viewer.
    for (const std::string& screen : c.screens) {
      backend.Then([screen] {
        EXPECT_EQ(RowText(6), screen);
        PostKey(kEsc);
      });
    }
    ShowHelpPage(c.page);
    EXPECT_EQ(backend.StepsLeft(), 0);
    EXPECT_EQ(RowText(6), "");
  }
}

TEST_F(HelpViewerTest, ATwoScreenPageWithoutItsSecondScreenShowsOne) {
  LoadHelp("HELP_PAGE2\ntwo\nHELP_PAGE_END2\n");
  // A wait for a second screen would need another key, and the script holds just this one.
  backend.Key(kEsc);
  ShowHelpPage(2);
  EXPECT_EQ(backend.StepsLeft(), 0);
}

TEST_F(HelpViewerTest, AMissingPageOrEndLineOrHelpFileChangesNothing) {
  struct Case {
    const char* name;
    std::string help;
    bool loaded;
  };
  // A page is shown only if its start line is followed by the end line with the same number and
  // the help file counts as loaded.
  const Case cases[] = {
      {"NoEndLine", "HELP_PAGE1\ntext\nHELP_PAGE_END2\n", true},
      {"EndLineBeforeStart", "HELP_PAGE_END1\nHELP_PAGE1\ntext\n", true},
      {"NoSuchPage", "HELP_PAGE2\ntext\nHELP_PAGE_END2\n", true},
      {"HelpNotLoaded", "HELP_PAGE1\ntext\nHELP_PAGE_END1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHelp(c.help);
    // This has to come after LoadHelp, which asserts that the flag is 1.
    helpLoaded = c.loaded ? 1 : 0;
    ResetScreenModel();
    WriteText(30, 10, "page under help");
    FillBox(0, 0, 639, 399, 9);
    // The Esc is bait: it must stay unread, as the demands count of 0 confirms.
    backend.Key(kEsc);
    ShowHelpPage(1);
    EXPECT_EQ(backend.demands, 0) << "no key was read";
    EXPECT_EQ(RowText(10), std::string(29, ' ') + "page under help");
    EXPECT_EQ(Pixel(300, 200), 9);
    EXPECT_EQ(PendingKeyCount(), 0);
    // A fresh backend drops the unread Esc, so the next case starts with an empty script.
    backend = ScriptBackend();
  }
}

}  // namespace
}  // namespace qxm::test
