// The clock and its status texts, FormatNumber, DosPrint, break handling and the DOS drives.
#include "machine/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/model.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

// Reads a run of the text plane back as a string. Column and row count from 1, so (10, 3) starts
// at cell 2 * kTextColumns + 9. Only the low byte of each code is kept, which suits single-byte
// text alone, and a length past the row's end reads on into the next row.
std::string RowText(int col, int row, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text += static_cast<char>(Screen.text[(row - 1) * kTextColumns + col - 1 + i].code);
  return text;
}

TEST(Clock, FrozenTimeAndDateInTheStatusTexts) {
  ResetScreenModel();
  ASSERT_TRUE(FreezeClock("2026-01-02T09:05:03"));
  // Set after the reset, which would otherwise overwrite it, and before DrawTime, so that the
  // check below can tell a kept attribute from a rewritten one.
  Screen.text[(3 - 1) * kTextColumns + 10 - 1].attr = 0x41;
  DrawTime(10, 3);
  EXPECT_EQ(RowText(10, 3, 8), "09:05:03");
  EXPECT_EQ(Screen.text[(3 - 1) * kTextColumns + 10 - 1].attr, 0x41) << "characters only";
  DrawDate(20, 4);
  EXPECT_EQ(RowText(20, 4, 10), "2026/01/02");

  int hours = 0, minutes = 0, seconds = 0;
  GetTime(hours, minutes, seconds);
  // One comparison covers all three fields: 9 * 10000 + 5 * 100 + 3 is 90503.
  EXPECT_EQ(hours * 10000 + minutes * 100 + seconds, 90503);
}

TEST(Clock, WeekdayOfTheDate) {
  struct Case {
    const char* time;
    int year, month, day, weekday;
  };
  // Weekdays count from 0 for Sunday: 1 January 1995 was a Sunday, 2 January 2026 a Friday, hence
  // 5. The leap day of 2000 needs the rule that a century divisible by 400 is a leap year.
  const Case cases[] = {{"2026-01-02T00:00:00", 2026, 1, 2, 5},
                        {"1995-01-01T12:00:00", 1995, 1, 1, 0},
                        {"2000-02-29T23:59:59", 2000, 2, 29, 2},
                        {"2099-12-31T00:00:00", 2099, 12, 31, 4}};
  for (const Case& c : cases) {
    ASSERT_TRUE(FreezeClock(c.time)) << c.time;
    // The weekday starts at -1 because 0 is a real answer (Sunday) and must come from GetDate
    // itself.
    int year = 0, month = 0, day = 0, weekday = -1;
    GetDate(year, month, day, weekday);
    EXPECT_EQ(year, c.year) << c.time;
    EXPECT_EQ(month, c.month) << c.time;
    EXPECT_EQ(day, c.day) << c.time;
    EXPECT_EQ(weekday, c.weekday) << c.time;
  }
}

TEST(Clock, FreezeRefusesWhatIsNotATime) {
  // A valid time goes in first, so that the date read after all the refusals has a known value to
  // be compared with.
  ASSERT_TRUE(FreezeClock("2026-01-02T03:04:05"));
  // Each text breaks one rule: a missing part, a wrong separator, a one-digit field, something
  // after the seconds, a non-digit, or a field out of range. Days are checked against the month
  // and the leap year, so 29 February 2026 and 31 April are refused, and so are second 60 and year
  // 0.
  for (const char* text : {"", "2026-01-02", "2026-01-02 03:04:05", "2026-1-02T03:04:05", "2026-01-02T03:04:05Z",
                           "2026-02-29T00:00:00", "2026-13-01T00:00:00", "2026-00-10T00:00:00",
                           "2026-04-31T00:00:00", "2026-01-02T24:00:00", "2026-01-02T03:60:00",
                           "2026-01-02T03:04:60", "20x6-01-02T03:04:05", "0000-01-01T00:00:00"}) {
    EXPECT_FALSE(FreezeClock(text)) << text;
  }
  int year = 0, month = 0, day = 0, weekday = 0;
  GetDate(year, month, day, weekday);
  EXPECT_EQ(year * 10000 + month * 100 + day, 20260102) << "a refused text leaves the clock as it was";
}

TEST(FormatNumber, RightAlignedWithSeparators) {
  struct Case {
    unsigned value;
    int width;
    const char* text;
  };
  // Separators count towards the width, and a number that is too long loses its left end while the
  // call still returns 1: 123,456,789 in 8 characters leaves ",456,789". The last row is the
  // largest accepted value, 9999 * 65536 + 65535.
  const Case cases[] = {
      {1234, 8, "   1,234"},
      {1234, 11, "      1,234"},
      {123456, 11, "    123,456"},
      {0, 5, "    0"},
      {123456789, 11, "123,456,789"},
      {123456789, 8, ",456,789"},
      {999, 3, "999"},
      {999, 11, "        999"},
      {1000, 5, "1,000"},
      {65536, 7, " 65,536"},
      {999999, 7, "999,999"},
      {1000000, 11, "  1,000,000"},
      {32768, 6, "32,768"},
      {12345, 2, "45"},
      {7, 0, ""},
      {655359999, 11, "655,359,999"},
  };
  for (const Case& c : cases) {
    char text[16];
    // Filled with a visible character so that the terminator found by the comparison is one the
    // call wrote, not a leftover zero.
    std::memset(text, '#', sizeof text);
    // The value travels as two 16-bit halves, low half first: 123456 is passed as 57920 and 1.
    EXPECT_EQ(FormatNumber(c.value & 0xFFFF, c.value >> 16, text, c.width), 1) << c.value;
    EXPECT_STREQ(text, c.text) << c.value << " width " << c.width;
  }
}

TEST(FormatNumber, RefusedWidthsAndValues) {
  char text[16] = "unchanged";
  // 11 is the widest field accepted. A refused width leaves the buffer as it was, unlike a refused
  // value further down, which empties it.
  EXPECT_EQ(FormatNumber(1234, 0, text, 12), 0);
  EXPECT_STREQ(text, "unchanged");
  EXPECT_EQ(FormatNumber(1234, 0, text, -1), 0);
  EXPECT_STREQ(text, "unchanged");

  // 655,360,000 and more: nothing fits, the text is left empty.
  EXPECT_EQ(FormatNumber(0, 10000, text, 8), 0);
  EXPECT_STREQ(text, "");
  // Refilled so that the empty text expected next is the work of this call and not of the one
  // before.
  std::strcpy(text, "unchanged");
  EXPECT_EQ(FormatNumber(0xFFFF, 0xFFFF, text, 11), 0);
  EXPECT_STREQ(text, "");
  // The same value that was refused at width 8 is accepted here, so the outcome depends on value
  // and width together.
  EXPECT_EQ(FormatNumber(0, 10000, text, 2), 1) << "two spaces still fit a width of 2";
  EXPECT_STREQ(text, "  ");
}

TEST(FormatNumber, WritesNoMoreThanWidthAndItsNul) {
  char text[8];
  std::memset(text, '#', sizeof text);
  ASSERT_EQ(FormatNumber(5, 0, text, 3), 1);
  EXPECT_STREQ(text, "  5");
  // The text takes bytes 0 to 2 and the NUL byte 3, so byte 4 is the first one past width + 1.
  EXPECT_EQ(text[4], '#') << "a buffer of width + 1 bytes is enough";
}

TEST(DosPrint, WritesUpToTheDollarAndLeavesIt) {
  char text[] = "QXMcust: can not read data file!";
  testing::internal::CaptureStdout();
  DosPrint(text);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "QXMcust: can not read data file!");
  // The last index of the array is where the literal's NUL was. The call puts a '$' there as its
  // end mark and does not put the NUL back, so the argument must be writable and is no longer a C
  // string afterwards.
  EXPECT_EQ(text[sizeof text - 1], '$');

  // A '$' already in the text ends the output early, so the B is not printed.
  char early[] = "A$B";
  testing::internal::CaptureStdout();
  DosPrint(early);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "A");
}

void (*CurrentSigintHandler())(int) {
  struct sigaction current {};
  // A null new action makes sigaction only report the present one, so asking does not change what
  // is being tested.
  sigaction(SIGINT, nullptr, &current);
  return current.sa_handler;
}

TEST(Break, IgnoredForTheRunAndPutBack) {
  // The handler belongs to the whole process and depends on who started it, so the test compares
  // with what it found instead of assuming the default.
  const auto original = CurrentSigintHandler();
  DisableBreak();
  EXPECT_EQ(CurrentSigintHandler(), SIG_IGN);
  DisableBreak();  // already saved: the original stays what is put back
  RestoreBreak();
  EXPECT_EQ(CurrentSigintHandler(), original);
  RestoreBreak();  // nothing saved: nothing changes
  EXPECT_EQ(CurrentSigintHandler(), original);
}

// ---- DOS drives on a temporary directory ------------------------------------------------------

// Folder names as a copy to Linux gives them, in UTF-8: ソフト, and メモ.txt.
const std::string kSoftUtf8 = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";
// The extension is in lower case while the lookup asks for .TXT, so a match needs both the
// conversion to UTF-8 and the case folding.
const std::string kMemoUtf8 = "\xE3\x83\xA1\xE3\x83\xA2.txt";

// Builds a small directory tree on the host, mounts it as A: and makes that the current drive. The
// drive table outlives a single test, so it is reset before and after each one.
class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's trees.
    root = fs::temp_directory_path() / ("qxm-drives-" + std::to_string(::getpid()));
    // An earlier process with the same id may have ended without its TearDown, so whatever is left
    // under this name goes first.
    fs::remove_all(root);
    fs::create_directories(root / "Sub" / "Deep");
    // These names are raw Shift-JIS bytes and not valid UTF-8, so the temporary directory must lie
    // on a file system that takes any bytes in a name.
    fs::create_directories(root / "\x95\x5C");  // 表, whose second byte is a backslash
    fs::create_directories(root / kSoftUtf8);
    std::ofstream(root / kSoftUtf8 / "Qxmenu.dat") << "x";
    std::ofstream(root / kMemoUtf8) << "x";
    // The spellings mix upper and lower case on purpose, so that a lookup has to ignore case and
    // return the name as it is on disk.
    for (const fs::path& file : {root / "QXMENU.DAT", root / "menu.bat", root / "\x95\x5C" / "x.txt",
                                 root / "\x83\x41.TXT", root / "Sub" / "Deep" / "Help.Hlp"})
      std::ofstream(file) << "x";
    ResetDrives();
    // Mounted by a small letter and selected by a capital: both mean the same drive.
    MountDrive('a', root.string());
    SetCurrentDrive('A');
  }
  void TearDown() override {
    ResetDrives();
    fs::remove_all(root);
  }
  // Joins without touching the disk, so it also serves for files that do not exist.
  std::string Host(const std::string& relative) const { return (root / relative).string(); }

  fs::path root;
};

TEST_F(DriveTest, ResolvesDosPathsComponentByComponent) {
  struct Case {
    const char* path;
    bool forCreate;
    std::string expected;  // relative to the drive's directory; "-" for no path
  };
  // Empty and "." components are skipped, and ".." at the root stays at the root. With forCreate
  // only the last component may be missing: A:\SUB\NEW.BAK resolves, A:\NOSUCH\NEW.BAK does not.
  // Separators have to be found character by character, since a plain search for backslashes would
  // cut 表 in two.
  const Case cases[] = {
      {"A:\\QXMENU.DAT", false, "QXMENU.DAT"},
      {"a:\\qxmenu.dat", false, "QXMENU.DAT"},
      {"A:\\MENU.BAT", false, "menu.bat"},
      {"A:\\SUB\\DEEP\\HELP.HLP", false, "Sub/Deep/Help.Hlp"},
      {"A:\\SUB\\\\DEEP\\.\\HELP.HLP", false, "Sub/Deep/Help.Hlp"},
      {"A:\\SUB\\..\\QXMENU.DAT", false, "QXMENU.DAT"},
      {"A:\\..\\QXMENU.DAT", false, "QXMENU.DAT"},
      {"A:QXMENU.DAT", false, "QXMENU.DAT"},
      {"QXMENU.DAT", false, "QXMENU.DAT"},
      {"\\SUB", false, "Sub"},
      {"A:", false, ""},
      {"A:\\NEW.BAK", false, "-"},
      {"A:\\NEW.BAK", true, "NEW.BAK"},
      {"A:\\SUB\\NEW.BAK", true, "Sub/NEW.BAK"},
      {"A:\\NOSUCH\\NEW.BAK", true, "-"},
      {"B:\\QXMENU.DAT", false, "-"},
      {"A:\\表\\X.TXT", false, "\x95\x5C/x.txt"},
      {"A:\\\x83\x41.txt", false, "\x83\x41.TXT"},
      // The second byte of a double-byte character is not folded: 0x83 0x61 is another character.
      {"A:\\\x83\x61.TXT", false, "-"},
      // A Japanese DOS name reaches a host name in UTF-8, with or without regard to case.
      {"A:\\ソフト\\QXMENU.DAT", false, kSoftUtf8 + "/Qxmenu.dat"},
      {"A:\\ソフト\\NEW.BAK", true, kSoftUtf8 + "/NEW.BAK"},
      {"A:\\メモ.TXT", false, kMemoUtf8},
      {"A:\\ソフ\\QXMENU.DAT", false, "-"},
  };
  for (const Case& c : cases) {
    const std::string resolved = ResolveDosPath(c.path, c.forCreate);
    // An empty result means that nothing was found, while an empty expectation means the drive's
    // own directory, so failure needs the separate mark "-". The root is compared as it is because
    // root / "" would end in a slash and be a different path.
    if (c.expected == "-")
      EXPECT_EQ(resolved, "") << c.path;
    else
      EXPECT_EQ(fs::path(resolved), c.expected.empty() ? root : root / c.expected) << c.path;
  }
}

TEST_F(DriveTest, HostPathsAreResolvedWithoutRegardToCase) {
  EXPECT_EQ(ResolveDosPath(Host("qxmenu.dat"), false), Host("QXMENU.DAT"));
  // Components that exist come back in their spelling on disk. A last component still to be
  // created, as in the next check, keeps the spelling it was given.
  EXPECT_EQ(ResolveDosPath(Host("SUB/deep/help.hlp"), false), Host("Sub/Deep/Help.Hlp"));
  EXPECT_EQ(ResolveDosPath(Host("sub/new.dat"), true), Host("Sub/new.dat"));
  EXPECT_EQ(ResolveDosPath(Host("sub/new.dat"), false), "");
  EXPECT_EQ(ResolveDosPath(Host("nosuch/new.dat"), true), "");
}

TEST_F(DriveTest, ChangeDirOnTheModel) {
  // Kept to show later that ChangeDir moves only the model's directory and not that of the host
  // process.
  const fs::path processDir = fs::current_path();
  EXPECT_EQ(ChangeDir("a:"), 1);
  EXPECT_EQ(CurrentDrive(), 'A');
  EXPECT_EQ(DriveCurrentDir('A'), "\\");

  EXPECT_EQ(ChangeDir("A:\\SUB"), 1);
  // The directory is stored as it is spelled on disk, not as it was typed.
  EXPECT_EQ(DriveCurrentDir('A'), "\\Sub");
  EXPECT_EQ(ChangeDir("A:DEEP"), 1) << "relative to the drive's current directory";
  EXPECT_EQ(DriveCurrentDir('A'), "\\Sub\\Deep");
  EXPECT_EQ(fs::path(ResolveDosPath("HELP.HLP", false)), root / "Sub/Deep/Help.Hlp");
  EXPECT_EQ(fs::path(ResolveDosPath("A:\\QXMENU.DAT", false)), root / "QXMENU.DAT");
  EXPECT_EQ(fs::current_path(), processDir) << "the host process stays where it is";

  // Failures keep the drive and its directory.
  EXPECT_EQ(ChangeDir("A:\\NOSUCH"), 0);
  EXPECT_EQ(ChangeDir("A:\\QXMENU.DAT"), 0) << "a file is not a directory";
  EXPECT_EQ(DriveCurrentDir('A'), "\\Sub\\Deep");
  EXPECT_EQ(ChangeDir("A:\\"), 1);
  EXPECT_EQ(DriveCurrentDir('A'), "\\");
}

TEST_F(DriveTest, ChangeDirFailureSelectsTheOldDriveAgain) {
  // C: lies on a folder inside A:'s tree, so the same host directory is reached through two drives
  // whose current directories are separate.
  MountDrive('C', (root / "Sub").string());
  SetCurrentDrive('C');
  EXPECT_EQ(ChangeDir("B:"), 0) << "B: is not mounted";
  EXPECT_EQ(CurrentDrive(), 'C');
  // A: is mounted and only the directory is missing, so this failure comes after a valid drive
  // letter and must still leave C: selected.
  EXPECT_EQ(ChangeDir("A:\\NOSUCH"), 0);
  EXPECT_EQ(CurrentDrive(), 'C');
  EXPECT_EQ(ChangeDir("A:\\SUB"), 1);
  EXPECT_EQ(CurrentDrive(), 'A');
  EXPECT_EQ(DriveCurrentDir('C'), "\\") << "each drive keeps its own directory";
  // The path starts from C:'s own directory, the root, although A: is the current drive and stands
  // in \Sub.
  EXPECT_EQ(fs::path(ResolveDosPath("C:DEEP", false)), root / "Sub/Deep");
  EXPECT_EQ(ChangeDir("QXMENU"), 0) << "no drive letter";
  EXPECT_TRUE(DriveMounted('c'));
  EXPECT_FALSE(DriveMounted('B'));
}

TEST(DosDevices, DeviceNamesInAnyCaseWithOrWithoutAnExtension) {
  for (const char* name : {"NUL", "nul", "CON", "AUX.BAT", "Prn.txt", "COM1", "COM4.BAT", "LPT1", "lpt3.bat",
                           "CLOCK$", "NUL .BAT", "CON."})
    EXPECT_TRUE(IsDosDeviceName(name)) << name;
  // The part before the first dot must be the whole device name, so N.UL is a file called N. The
  // numbers stop at COM4 and LPT3, and there is no port 0.
  for (const char* name : {"NULL", "CONFIG.SYS", "COM5", "COM0", "LPT4", "AUXX.BAT", "CLOCK", ".BAT", "MENU.BAT",
                           "N.UL"})
    EXPECT_FALSE(IsDosDeviceName(name)) << name;
  // Every component is looked at, folders too, and the one that matches is returned as written,
  // with its extension.
  EXPECT_EQ(DosDeviceIn("A:\\BIN\\NUL.BAT"), "NUL.BAT");
  EXPECT_EQ(DosDeviceIn("A:\\CON\\MENU.BAT"), "CON");
  EXPECT_EQ(DosDeviceIn("A:QXTMP.BAT"), "");
}

// Files a data file names: inside the drive's folder (a symlink that stays inside is fine), no
// device name, no FIFO or folder, no host path.
TEST_F(DriveTest, NamedFilesStayInsideTheDriveAndArePlainFiles) {
  // A sibling of the drive's folder, which TearDown does not remove, so the test deletes it itself
  // at the end.
  const fs::path outside = root.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "victim";
  // The link's target is inside the drive, and the path expected below is that of the link itself,
  // not of menu.bat.
  fs::create_symlink("menu.bat", root / "LINKIN.BAT");
  fs::create_symlink("../" + outside.filename().string() + "/victim", root / "OUT.BAT");
  fs::create_symlink("../" + outside.filename().string(), root / "OUTDIR");
  // Opening a FIFO to read waits for a writer, so a resolver that opened the file to examine it
  // would hang here.
  ASSERT_EQ(::mkfifo((root / "PIPE.BAT").c_str(), 0644), 0);
  // kNone does not by itself mean success: a file that is missing, or a path ending in a
  // backslash, gives kNone together with an empty path. A caller has to look at both results.
  const struct {
    const char* path;
    bool forCreate;
    const char* expected;  // relative to the drive's folder; "-" for none
    NamedFileRefusal refusal;
  } cases[] = {
      {"A:\\MENU.BAT", false, "menu.bat", NamedFileRefusal::kNone},
      {"A:\\LINKIN.BAT", false, "LINKIN.BAT", NamedFileRefusal::kNone},
      {"A:\\NEW.BAT", true, "NEW.BAT", NamedFileRefusal::kNone},
      {"A:\\NEW.BAT", false, "-", NamedFileRefusal::kNone},
      {"A:\\SUB\\", true, "-", NamedFileRefusal::kNone},
      {"A:\\OUT.BAT", true, "-", NamedFileRefusal::kLeavesDrive},
      {"A:\\OUT.BAT", false, "-", NamedFileRefusal::kLeavesDrive},
      {"A:\\OUTDIR\\P13.BAT", true, "-", NamedFileRefusal::kLeavesDrive},
      {"A:\\PIPE.BAT", false, "-", NamedFileRefusal::kNotAFile},
      {"A:\\PIPE.BAT", true, "-", NamedFileRefusal::kNotAFile},
      {"A:\\SUB", true, "-", NamedFileRefusal::kNotAFile},
      {"A:\\NUL", true, "-", NamedFileRefusal::kDeviceName},
      {"A:\\SUB\\aux.bat", true, "-", NamedFileRefusal::kDeviceName},
      {"A:\\SUB/../../x.bat", true, "-", NamedFileRefusal::kHostPath},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    NamedFileRefusal refusal = NamedFileRefusal::kNone;
    const std::string got = ResolveNamedFile(c.path, c.forCreate, refusal);
    EXPECT_EQ(got, std::string(c.expected) == "-" ? std::string() : Host(c.expected));
    EXPECT_EQ(refusal, c.refusal);
  }
  // The message names the last component of the path, even though the link here is the folder
  // OUTDIR.
  EXPECT_EQ(NamedFileRefusalText(NamedFileRefusal::kLeavesDrive, "A:\\OUTDIR\\P13.BAT"),
            "P13.BAT はドライブ外へのリンクです");
  EXPECT_EQ(NamedFileRefusalText(NamedFileRefusal::kDeviceName, "A:\\SUB\\aux.bat"), "aux.bat はDOSの装置名です");
  EXPECT_EQ(NamedFileRefusalText(NamedFileRefusal::kNone, "A:\\MENU.BAT"), "");
  // A long name is cut to fit one message line, never inside a double-byte character.
  const std::string text =
      NamedFileRefusalText(NamedFileRefusal::kNotAFile, "A:\\" + std::string(10, 'X') + "\x83\x41\x83\x41\x83\x41");
  // The name is 10 + 6 = 16 bytes long and 12 are kept: the ten X and one whole double-byte
  // character.
  EXPECT_EQ(text, std::string(10, 'X') + "\x83\x41 はファイルではありません");
  // Read back because OUT.BAT was resolved for creation above, and doing so must not have emptied
  // the file behind the link.
  std::string victim;
  std::getline(std::ifstream(outside / "victim"), victim);
  EXPECT_EQ(victim, "victim");
  fs::remove_all(outside);
}

}  // namespace
}  // namespace qxm
