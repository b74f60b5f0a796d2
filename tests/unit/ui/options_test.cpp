// The backup and comment-keeping toggles as stored in the text, and the fatal report of a
// broken front-end-processor block.
#include <cstdio>
#include <string>

#include "machine/keyboard.h"
#include "ui/options.h"
#include "ui_test_support.h"

namespace qxm::test {
namespace {

const std::string kAnchor = ";★ＭＥＮＵ用のマウス設定\r\n";

TEST_F(UiTest, ToggleOptionRewritesItsLineAndItsBox) {
  struct Case {
    const char* name;
    int which;
    int backup, comments;  // before the toggle
    std::string before;    // the option's line in the text, or empty
    std::string after;
    const char* box;       // the box's value afterwards
    int boxCol, boxRow;
  };
  const Case cases[] = {
      {"CommentsOffDropsTheComment", 1, 1, 1, "COMMENT:+\t\t;コメントをカットしない\r\n", "COMMENT:-\r\n", "OFF", 13, 19},
      {"CommentsOnAddsTheComment", 1, 1, 0, "COMMENT:-\r\n", "COMMENT:+\t\t;コメントをカットしない\r\n", "ON", 13, 19},
      {"BackupOffWithComments", 0, 1, 1, "DATA_BACK:+\r\n", "DATA_BACK:-\t\t;バックアップを作成する\r\n", "OFF", 11, 22},
      {"BackupOnWithoutComments", 0, 0, 0, "DATA_BACK:-\t\t;バックアップを作成する\r\n", "DATA_BACK:+\r\n", "ON", 11, 22},
      {"MissingLineGoesBeforeItsAnchor", 0, 1, 0, "", "DATA_BACK:-\r\n", "OFF", 11, 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backupOn = c.backup;
    commentsOn = c.comments;
    ASSERT_TRUE(SetDataText("MOUSE:+\r\n" + c.before + kAnchor + "END\r\n"));
    ToggleOption(c.which);
    EXPECT_EQ(DataText(), "MOUSE:+\r\n" + c.after + kAnchor + "END\r\n");
    EXPECT_EQ(c.which == 0 ? backupOn : commentsOn, c.which == 0 ? !c.backup : !c.comments);
    EXPECT_EQ(RowText(c.boxRow, c.boxCol, c.boxCol + 2), c.box);
  }
}

TEST_F(UiTest, ToggleOptionKeepsTheOptionWhenTheStoreIsFull) {
  commentsOn = 0;
  const std::string line = "COMMENT:-\r\n";
  std::string text = line + kAnchor;
  text += std::string(kDataCapacity - text.size() - 2, 'x') + "\r\n";
  ASSERT_TRUE(SetDataText(text));
  ToggleOption(1);  // the comment would make the line longer than the room left
  EXPECT_EQ(commentsOn, 0);
  EXPECT_EQ(DataText(), text);
  EXPECT_EQ(RowText(19, 13, 15), "OFF");
}

// Stands in for the shell's exit sequence: says on stderr whether the dialog was on the screen
// (Shift-JIS trail bytes would not survive a regular expression, so the child compares).
void CheckDialogAndLeave() {
  const bool shown = RowText(13, 18, 68) == "4番のデータが不正です！" &&
                     RowText(14, 18, 68) == "エディタ等で確認してください！" &&
                     AttrAt(18, 13) == 4 * 32 + 1 + 2 && AttrAt(18, 14) == 4 * 32 + 1 + 2;
  std::fprintf(stderr, shown ? "dialog shown\n" : "dialog missing\n");
}

TEST_F(UiTest, BadFepDataIsReportedAndEndsTheProgramWith255) {
  ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
  auto report = [this] {
    backend.Then([] {});
    backend.Key(0x3420);
    ShutdownScreenHook = CheckDialogAndLeave;
    ReportBadFepData(4);
  };
  EXPECT_EXIT(report(), ::testing::ExitedWithCode(255), "dialog shown");
}

}  // namespace
}  // namespace qxm::test
