// The window's title and the note of a fatal end: what a desktop user reads of the shell's paths.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "machine/services.h"
#include "shell/shell_state.h"
#include "shell/window_title.h"

namespace qxm {
namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

class WindowTitleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qxm-title-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "pc98");
    ResetDrives();
    MountDrive('A', (dir_ / "pc98").string());
    saved_ = ShellState;
  }
  void TearDown() override {
    ShellState = saved_;
    ResetDrives();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  ShellStateRec saved_;
};

TEST_F(WindowTitleTest, NamesTheDataFileAndWhereItLives) {
  const std::string folder = (dir_ / "pc98").string();
  const struct {
    std::string dataPath, dataHostPath, title;
  } cases[] = {
      {"A:\\QXMENU.DAT", folder + "/QXMENU.DAT", Utf8(u8"A:\\QXMENU.DAT — ") + folder + Utf8(u8" — QXMcust")},
      // A DOS name in Shift-JIS reads as UTF-8 in the title.
      {"A:\\\x95\x5C\\QXMENU.DAT", folder + "/x/QXMENU.DAT",
       Utf8(u8"A:\\表\\QXMENU.DAT — ") + folder + Utf8(u8"/x — QXMcust")},
      // A host path (QXM_DAT) already says where it is.
      {"/srv/pc98/QXMENU.DAT", "/srv/pc98/QXMENU.DAT", Utf8(u8"/srv/pc98/QXMENU.DAT — QXMcust")},
      // Not found: the DOS path alone.
      {"A:\\QXMENU.DAT", "", Utf8(u8"A:\\QXMENU.DAT — QXMcust")},
  };
  for (const auto& c : cases) {
    ShellState.dataPath = c.dataPath;
    ShellState.dataHostPath = c.dataHostPath;
    EXPECT_EQ(WindowTitle(), c.title) << c.dataPath;
  }
}

TEST(FatalWindowNote, AddsWhatToDoOnlyWhenTheFileWasNotRead) {
  const std::string tried = "the data file A:\\QXMENU.DAT (/pc98/QXMENU.DAT): not there\n";
  const std::string unread = FatalWindowNote("can not read data file!", tried);
  EXPECT_EQ(unread.rfind("can not read data file!\n\n" + tried, 0), 0u) << unread;
  // A box does not wrap: a long line of the note is broken at a space.
  const std::string longNote = FatalWindowNote("can not read data file!", std::string(60, 'a') + " " + std::string(30, 'b'));
  EXPECT_NE(longNote.find(std::string(60, 'a') + "\n  " + std::string(30, 'b')), std::string::npos) << longNote;
  EXPECT_NE(unread.find("qxmcust --demo"), std::string::npos) << unread;
  // Too large: the file was found and read; no note, no advice.
  EXPECT_EQ(FatalWindowNote("data file is too large!", ""), "data file is too large!");
}

}  // namespace
}  // namespace qxm
