// The headless backend against the real key and mouse model: what each token does at the
// program's input demands, scripted clicks as the driver counts them, SNAP, and the end of a script.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "host/backends.h"
#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/mouse.h"
#include "machine/text_screen.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

// Runs short key scripts through an installed headless backend and checks what the program's own
// input calls then return. A ReadKey that finds no key waiting is a demand: the backend applies
// script tokens until one uses it up, and 0 means that no key arrived. Keyboard, screen and Mouse
// are global models shared with the backend, so the fixture resets them first, and Start must
// install a script before the first read.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class HeadlessBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetKeyboardModel();
    ResetScreenModel();
    // This clears the whole state, so it has to come before MouseOpen, or it would wipe out what
    // that call sets up.
    Mouse = MouseState{};
    MouseOpen();
    // The process id keeps test processes that run at the same time out of each other's directory.
    snapDir_ = fs::path(testing::TempDir()) / ("headless_" + std::to_string(getpid()));
    fs::remove_all(snapDir_);
  }
  void TearDown() override {
    // InstallBackend was given a bare pointer, so it is taken back before the fixture destroys
    // backend_.
    InstallBackend(nullptr);
    fs::remove_all(snapDir_);
  }

  // An empty directory name means no snapshots. A failed ASSERT here leaves only Start, not the
  // test that called it.
  void Start(const std::string& script, bool withSnapDir = false) {
    std::string error;
    backend_ = CreateHeadlessBackend({script, withSnapDir ? snapDir_.string() : ""}, error);
    ASSERT_TRUE(backend_) << error;
    InstallBackend(backend_.get());
  }

  fs::path snapDir_;
  std::unique_ptr<Backend> backend_;
};

TEST_F(HeadlessBackendTest, EachDemandAppliesTokensUntilOneUsesIt) {
  Start("y SNAP a IDLE 2 \"\" RETURN SHIFT+ 0x1234 SHIFT- ESC", true);
  EXPECT_EQ(ReadKey(), 0x1579);
  // SNAP uses no demand; IDLE 2 uses two, in which nothing arrives.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(fs::exists(snapDir_ / "a.txt"));
  EXPECT_EQ(ReadKey(), 0);
  // An empty text types nothing and uses no demand.
  EXPECT_EQ(ReadKey(), 0x1C0D);
  // SHIFT+ is the next token but has not been applied, since tokens are taken only on demand.
  EXPECT_EQ(ShiftState() & kShiftFlag, 0);
  EXPECT_EQ(ReadKey(), 0);  // SHIFT+ changes the flags and uses its demand
  EXPECT_EQ(ShiftState() & kShiftFlag, kShiftFlag);
  EXPECT_EQ(ReadKey(), 0x1234);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ShiftState() & kShiftFlag, 0);
  EXPECT_EQ(ReadKey(), 0x001B);
}

TEST_F(HeadlessBackendTest, TextTypesOneCharacterADemand) {
  Start(reinterpret_cast<const char*>(u8"\"ab表\""));
  EXPECT_EQ(ReadKey(), 0x1D61);
  EXPECT_EQ(ReadKey(), 0x2D62);
  // A double-byte character enters as its two bytes, with the scan code of the last key.
  EXPECT_EQ(ReadKey(), 0x2D95);
  // The second byte is already waiting, so the next ReadKey returns it without taking a token.
  EXPECT_EQ(PendingKeyCount(), 1);
  EXPECT_EQ(ReadKey(), 0x2D5C);
}

TEST_F(HeadlessBackendTest, FlushingKeysPullsNoTokens) {
  Start("a b");
  EXPECT_EQ(ReadKey(), 0x1D61);
  // Neither call counts as a demand. If one did, it would take "b" and throw it away, and the last
  // read would find the script used up.
  FlushKeys();
  ClearBiosKeys();
  EXPECT_EQ(ReadKey(), 0x2D62);
}

TEST_F(HeadlessBackendTest, MouseAndButtonTokens) {
  // The limits are left, top, right and bottom, so MOUSE 1000 -3 ends at 620, 35.
  MouseSetRange(8, 35, 620, 385);
  Start("MOUSE 1000 -3 MOUSE 100 200 PRESS L PRESS R RELEASE L RELEASE R");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(Mouse.x, 620);
  EXPECT_EQ(Mouse.y, 35);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(Mouse.x, 100);
  EXPECT_EQ(Mouse.y, 200);
  ReadKey();
  EXPECT_TRUE(Mouse.left && !Mouse.right);
  ReadKey();
  EXPECT_TRUE(Mouse.left && Mouse.right);
  ReadKey();
  EXPECT_TRUE(!Mouse.left && Mouse.right);
  EXPECT_EQ(Mouse.leftReleases, 1);
  ReadKey();
  EXPECT_TRUE(!Mouse.left && !Mouse.right);
  EXPECT_EQ(Mouse.rightReleases, 1);
}

TEST_F(HeadlessBackendTest, ClickIsDownForOneReadAndCountedOnce) {
  Start("CLICK L 200 100 ESC");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(Mouse.x, 200);
  EXPECT_EQ(Mouse.y, 100);
  int x = 0, y = 0, left = 0, right = 0, count = 0;
  // A pressed button reads as -1. This one read is all the click stays down for, so the next call
  // finds the button up with one release counted; asking for the count sets it back to 0.
  MouseRead(x, y, left, right);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, 0);
  MouseLeftReleases(left, count, x, y);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 100);
  MouseLeftReleases(left, count, x, y);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Mouse.leftPresses, 1);
  EXPECT_EQ(ReadKey(), 0x001B);
}

TEST_F(HeadlessBackendTest, ClickWhileAButtonIsHeldKeepsItDown) {
  Start("PRESS R CLICK LR");
  ReadKey();
  ReadKey();
  int left = 0, right = 0, count = 0, x = 0, y = 0;
  // The first read ends the click, the second shows the result: PRESS still holds the right
  // button, so it stays at -1 with no release, while the left one is released as usual.
  MouseRightReleases(right, count, x, y);
  EXPECT_EQ(right, -1);
  MouseRightReleases(right, count, x, y);
  EXPECT_EQ(right, -1);
  EXPECT_EQ(count, 0);
  MouseLeftReleases(left, count, x, y);
  EXPECT_EQ(count, 1);
}

TEST_F(HeadlessBackendTest, ClickNotReadBeforeTheNextDemandStillHappens) {
  Start("CLICK R ESC");
  ReadKey();
  // Nothing read the mouse in between, so this demand first finishes the click and then delivers
  // ESC.
  EXPECT_EQ(ReadKey(), 0x001B);
  EXPECT_EQ(Mouse.right, 0);
  EXPECT_EQ(Mouse.rightReleases, 1);
  EXPECT_EQ(Mouse.rightPresses, 1);
}

TEST_F(HeadlessBackendTest, SnapWritesTheScreenAsSeen) {
  WriteText(3, 2, "QX");
  FillAttr(3, 2, 3, 2, 6, 4);
  Start("SNAP main ESC", true);
  ReadKey();
  const std::string text = ReadFile(snapDir_ / "main.txt");
  // Blanks at the end of a row are dropped, so the empty first row is a bare line break, while the
  // two blanks before column 3 stay.
  EXPECT_EQ(text.substr(0, 7), "\n  QX\n\n");
  const std::string attr = ReadFile(snapDir_ / "main.attr");
  // A row is 80 cells of two hex digits and a line break, 161 characters, so this reads the first
  // four cells of row 2. Column 3 has colour 6 (0xC0), reverse (4) and the shown bit (1): 0xC5.
  EXPECT_EQ(attr.substr(161, 8), "E1E1C5E1");
  EXPECT_GT(fs::file_size(snapDir_ / "main.png"), 100u);
}

TEST_F(HeadlessBackendTest, UsedUpScriptWritesFinalAndEndsWithCodeThree) {
  WriteText(1, 1, "last");
  Start("ESC", true);
  EXPECT_EQ(ReadKey(), 0x001B);
  // The read runs in a child process, which ends with the code; the files it wrote are still there
  // for this process to check.
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(3), "key script is used up");
  EXPECT_EQ(ReadFile(snapDir_ / "final.txt").substr(0, 5), "last\n");
  EXPECT_TRUE(fs::exists(snapDir_ / "final.attr"));
  EXPECT_TRUE(fs::exists(snapDir_ / "final.png"));
}

TEST_F(HeadlessBackendTest, UsedUpScriptWithoutSnapDirEndsToo) {
  Start("");
  // Each exit check has its own child process, so both reads meet the script untouched. The empty
  // pattern accepts any error output.
  EXPECT_EXIT(ReadKey(), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(ReadConsoleKey(), ::testing::ExitedWithCode(3), "");
}

TEST_F(HeadlessBackendTest, CreationReportsScriptAndDirectoryErrors) {
  std::string error;
  EXPECT_FALSE(CreateHeadlessBackend({"ESC\nRETURN\nBOGUS", ""}, error));
  EXPECT_EQ(error, "key script line 3: unknown token \"BOGUS\"");

  fs::create_directories(snapDir_);
  // An ordinary file stands where the directory should be, so it cannot be made.
  std::ofstream(snapDir_ / "file") << "x";
  error.clear();
  EXPECT_FALSE(CreateHeadlessBackend({"ESC", (snapDir_ / "file").string()}, error));
  EXPECT_NE(error.find("snapshot directory"), std::string::npos) << error;

  // A snapshot directory that does not exist yet is made.
  error.clear();
  EXPECT_TRUE(CreateHeadlessBackend({"ESC", (snapDir_ / "new" / "snaps").string()}, error)) << error;
  EXPECT_TRUE(fs::is_directory(snapDir_ / "new" / "snaps"));
}

}  // namespace
}  // namespace qxm
