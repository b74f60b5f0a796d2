// The program's own options: the second character after upper-casing, left to right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/shell_state.h"

namespace qxm {
namespace {

// One row of the option table: the arguments, given without a program name, and the state that
// ShellState must hold after ApplyOptions has gone through them from left to right. The test
// compares all seven members in each row, so a row also shows which ones an option leaves alone.
struct OptionCase {
  const char* what;
  std::vector<std::string> arguments;
  // directItem has a meaning only together with directStart: 0 is its value when no item was asked
  // for and also the item that /t opens.
  int keepScreen, keepLineMode, plainMode, directStart, directItem, dataOptionGiven;
  std::string dataPath;
};

// Passes the bytes of a u8 literal on unchanged, which gives an argument in UTF-8, while the
// expected path in the same row is compared as Shift-JIS.
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(ParseOption, AppliesEachArgumentBySecondCharacter) {
  // /t starts directly but leaves an item chosen earlier alone, so /b then /t stays at 4, whereas
  // among the item letters the last one wins: /b, /h, /a ends at 6. Paths with a drive letter are
  // upper-cased; those written with forward slashes are kept as typed.
  const OptionCase cases[] = {
      {"nothing", {}, 0, 0, 0, 0, 0, 0, ""},
      {"/c then /t keeps the screen colours", {"/c", "/t"}, 0, 0, 0, 1, 1, 0, ""},
      {"/t then /c: the later item wins", {"/t", "/c"}, 0, 0, 0, 1, 1, 0, ""},
      {"/t alone opens item 0", {"/t"}, 0, 0, 0, 1, 0, 0, ""},
      {"lower case is upper-cased", {"-m"}, 0, 0, 0, 1, 2, 0, ""},
      {"the first character may be anything", {"xe"}, 0, 0, 0, 1, 3, 0, ""},
      {"B, H and A", {"/b", "/h", "/a"}, 0, 0, 0, 1, 6, 0, ""},
      {"/b then /t keeps the batch item", {"/B", "/T"}, 0, 0, 0, 1, 4, 0, ""},
      {"keep the screen", {"/@"}, 1, 0, 0, 0, 0, 0, ""},
      {"keep the line mode", {"/["}, 0, 1, 0, 0, 0, 0, ""},
      {"plain mode", {"/g"}, 0, 0, 1, 0, 0, 0, ""},
      {"letters outside the table and short arguments change nothing", {"/x", "/", "c", "", "/1"}, 0, 0, 0, 0, 0, 0, ""},
      {"D takes the rest, upper-cased", {"/da:\\sub\\my.dat"}, 0, 0, 0, 0, 0, 1, "A:\\SUB\\MY.DAT"},
      {"D without a path still names the data file", {"/d"}, 0, 0, 0, 0, 0, 1, ""},
      {"a later D wins", {"/dA:\\ONE.DAT", "/dA:\\TWO.DAT"}, 0, 0, 0, 0, 0, 1, "A:\\TWO.DAT"},
      {"a host path keeps its case", {"/d/tmp/Disk/qxmenu.dat"}, 0, 0, 0, 0, 0, 1, "/tmp/Disk/qxmenu.dat"},
      {"so does one in -D form", {"-D./pc98/qxmenu.dat"}, 0, 0, 0, 0, 0, 1, "./pc98/qxmenu.dat"},
      // Typed on a UTF-8 terminal; "デ" is 0x83 0x66 in Shift-JIS, whose trail byte an
      // upper-casing of the Shift-JIS text would turn into "ェ".
      {"a DOS path in UTF-8 becomes Shift-JIS, its kana intact", {Utf8(u8"/da:\\データ\\qxmenu.dat")}, 0, 0, 0, 0, 0, 1,
       "A:\\データ\\QXMENU.DAT"},
      {"every option of a line at once", {"/@", "/[", "/g", "/c", "/dB:\\Q.DAT"}, 1, 1, 1, 1, 1, 1, "B:\\Q.DAT"},
  };
  for (const OptionCase& c : cases) {
    // ShellState is global and /t keeps an item that is already set, so a record left over from
    // the row before would change the result of this one.
    ShellState = ShellStateRec{};
    ApplyOptions(c.arguments);
    EXPECT_EQ(ShellState.keepScreen, c.keepScreen) << c.what;
    EXPECT_EQ(ShellState.keepLineMode, c.keepLineMode) << c.what;
    EXPECT_EQ(ShellState.plainMode, c.plainMode) << c.what;
    EXPECT_EQ(ShellState.directStart, c.directStart) << c.what;
    EXPECT_EQ(ShellState.directItem, c.directItem) << c.what;
    EXPECT_EQ(ShellState.dataOptionGiven, c.dataOptionGiven) << c.what;
    EXPECT_EQ(ShellState.dataPath, c.dataPath) << c.what;
  }
  // Puts the defaults back, so that the flags and the path of the last row do not reach other
  // tests in the same program.
  ShellState = ShellStateRec{};
}

}  // namespace
}  // namespace qxm
