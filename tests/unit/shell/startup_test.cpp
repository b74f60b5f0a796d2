// The start-up settings read from the data file, and the host errors the entry refuses before
// the editor starts.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/shell_state.h"
#include "store/sjis.h"
#include "store/text_store.h"
#include "ui/ui_state.h"

// Two levels of start-up are exercised: settings parsed from text held in the store, and whole
// runs of QxmMain inside the test process. For the first, ReadFrom loads a text, resets Ui and
// ShellState, reads the settings and copies the resulting globals into a Settings value, which
// ExpectSame compares with the expected one. For the second, RunEntry turns a word list into an
// argv and hands back the exit code with both output streams. These runs share the process's
// environment and alarm timer, so a test that changes either puts it back or cancels it.
int QxmMain(int argc, char** argv);

namespace qxm {
namespace {

namespace fs = std::filesystem;

// A flat copy of settings that live in several globals. It is filled by position, here and in the
// expected lists, and nearly all members are ints, so a changed order still compiles but compares
// the wrong settings.
struct Settings {
  int beepChange, printNumbers, graphicTitle, currentDrive, mouseActive, tenkeyStat;
  int pointerShape, pointerColour, backup, comments, batchListCount, tmpBatch;
  std::vector<int> colours;
  std::string tmpBatDrive, tmpBatName, batName;
};

Settings ReadFrom(const std::string& text) {
  EXPECT_TRUE(SetDataText(text));
  // Cleared before the read so that a value left by an earlier text cannot pass for a default. The
  // backup and comment flags and the batch records are not cleared here; their values rest on what
  // ReadStartupSettings stores.
  Ui = UiState{};
  ShellState = ShellStateRec{};
  ReadStartupSettings();
  // Right after a read the loaded record and the editable one must agree: a difference between
  // them is what the rewrite prompt takes as a changed batch method.
  EXPECT_EQ(std::string(LoadedBatch.batName), BatchSettings.batName);
  EXPECT_EQ(LoadedBatch.tmpBatch, BatchSettings.tmpBatch);
  return Settings{ShellState.beepChange, Ui.printNumbers, Ui.graphicTitle, ShellState.currentDrive, Ui.mouseActive,
                  ShellState.tenkeyStat, Ui.pointerShape, Ui.pointerColour, backupOn, commentsOn,
                  Ui.batchListCount, BatchSettings.tmpBatch,
                  std::vector<int>(std::begin(Ui.LiveColours), std::end(Ui.LiveColours)),
                  BatchSettings.tmpBatDrive, BatchSettings.tmpBatName, BatchSettings.batName};
}

// Compares member by member instead of as a whole, so a failure names the setting that differs;
// the trace adds which text it came from.
void ExpectSame(const Settings& got, const Settings& want, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(got.beepChange, want.beepChange);
  EXPECT_EQ(got.printNumbers, want.printNumbers);
  EXPECT_EQ(got.graphicTitle, want.graphicTitle);
  EXPECT_EQ(got.currentDrive, want.currentDrive);
  EXPECT_EQ(got.mouseActive, want.mouseActive);
  EXPECT_EQ(got.tenkeyStat, want.tenkeyStat);
  EXPECT_EQ(got.pointerShape, want.pointerShape);
  EXPECT_EQ(got.pointerColour, want.pointerColour);
  EXPECT_EQ(got.backup, want.backup);
  EXPECT_EQ(got.comments, want.comments);
  EXPECT_EQ(got.batchListCount, want.batchListCount);
  EXPECT_EQ(got.tmpBatch, want.tmpBatch);
  EXPECT_EQ(got.colours, want.colours);
  EXPECT_EQ(got.tmpBatDrive, want.tmpBatDrive);
  EXPECT_EQ(got.tmpBatName, want.tmpBatName);
  EXPECT_EQ(got.batName, want.batName);
}

TEST(ReadStartupSettings, MissingKeysTakeTheirDefaults) {
  // With no keys at all the flags are on, the pointer has shape 0 and colour 12, and all 13
  // colours are 8. The batch list count goes with the temporary batch flag: 2 here where the flag
  // is 1, 3 in the next test where it is 0.
  ExpectSame(ReadFrom(";\r\nEND OF QXMENUDAT\r\n"),
             {1, 1, 1, 1, 1, 1, 0, 12, 1, 1, 2, 1, std::vector<int>(13, 8), "", "", ""}, "an empty file");
}

TEST(ReadStartupSettings, EveryKeyIsReadIntoItsPlace) {
  // Each colour has its own value, so one stored in another's place shows. Values may follow a
  // tab, and a tabbed ";" remark is not part of them: TMP_BAT_NAME gives just QXTMP.BAT. The 21
  // characters of BAT_NAME are cut to 15, "A_VERY_LONG_BAT".
  const std::string text =
      ";QXMENU.DAT\r\n"
      "TITLE_COLOR\t10\r\nSUNDAY_COLOR\t11\r\nSATURDAY_COLOR\t12\r\nHOLIDAY_COLOR\t13\r\n"
      "HOLIDAY2_COLOR\t14\r\nPERHOLI_COLOR\t15\r\nINFO_COLOR\t16\r\nFKEY_COLOR\t17\r\n"
      "TIME_COLOR\t18\r\nPERSONAL_COLOR\t19\r\nEVENT_COLOR\t20\r\nMENU_NUM_COLOR\t21\r\nMAIN_COLOR\t22\r\n"
      "BEEP_CHANGE:-\r\nPRINT_NUM:-\r\nTITLE_GR:-\r\nCURRENT_DRIVE:-\r\nMOUSE:-\r\nTENKEY_STAT:-\r\n"
      "MOUSE_CHAR_MODE:3\r\nMOUSE_CHAR_COLOR:\t5\r\nDATA_BACK:-\t\t;バックアップを作成する\r\nCOMMENT:-\r\n"
      "TMP_BATCH:-\r\nTMP_BAT_DRIVE:\tD:\\\r\nTMP_BAT_NAME:\tQXTMP.BAT\t\t;テンポラリ\r\n"
      "BAT_NAME:\tA_VERY_LONG_BATCH.BAT\r\n"
      "【ＦＥＰデーター】\r\nEND OF QXMENUDAT\r\n";
  std::vector<int> colours;
  // 10 for TITLE_COLOR up to 22 for MAIN_COLOR: the live colours keep the order of the keys in the
  // text above.
  for (int i = 0; i < 13; ++i) colours.push_back(10 + i);
  ExpectSame(ReadFrom(text), {0, 0, 0, 0, 0, 0, 3, 5, 0, 0, 3, 0, colours, "D:\\", "QXTMP.BAT", "A_VERY_LONG_BAT"},
             "every key set");
}

TEST(ReadStartupSettings, FlagsAreOffOnlyForALeadingMinus) {
  // A space before "-" makes the value begin with a space: on.
  Settings got = ReadFrom(";\r\nMOUSE: -\r\nDATA_BACK:\t-\r\nCOMMENT:+\r\nPRINT_NUM:\r\n");
  EXPECT_EQ(got.mouseActive, 1);
  // A tab before the minus is skipped, unlike the space in the MOUSE line, so this one is off.
  EXPECT_EQ(got.backup, 0);
  EXPECT_EQ(got.comments, 1);
  // A key with nothing after its colon counts as on.
  EXPECT_EQ(got.printNumbers, 1);
}

// ---- the entry's host errors --------------------------------------------------------------------

struct EntryRun {
  int exitCode;
  // Kept apart because the stream matters: option errors are expected on standard error with
  // nothing on standard output, while the unreadable data file is reported on standard output.
  std::string output, errors;
};

EntryRun RunEntry(std::vector<std::string> words) {
  // The program name goes in before any pointer is taken, since inserting can move the strings
  // that argv points into.
  words.insert(words.begin(), "qxmcust");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  // The closing null is not counted in argc: for {"--help"} argc is 2 and argv has 3 entries.
  argv.push_back(nullptr);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int code = QxmMain(static_cast<int>(words.size()), argv.data());
  EntryRun run{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  return run;
}

TEST(QxmMain, HelpAndVersionPrintAndEnd) {
  EntryRun help = RunEntry({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: qxmcust"), std::string::npos);
  EXPECT_NE(help.output.find("--backend=sdl|tty|headless"), std::string::npos);
  EntryRun version = RunEntry({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Compared whole, unlike the help text, so anything extra printed with the version fails.
  EXPECT_EQ(version.output, "QXMcust " QXM_VERSION "\n");
}

TEST(QxmMain, HostErrorsEndWithExitCodeTwo) {
  const fs::path home = fs::temp_directory_path();
  // A folder that exists, so that rows using it fail on their other words and not on the home.
  const std::string homeOption = "--home=" + home.string();
  // Without a display the window cannot open; the message names the way out.
  const char* display = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  // The values are copied before unsetenv, after which the pointers from getenv may no longer be
  // read. Later they serve only to tell a variable that was unset from one that was empty.
  const std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  // Each message is searched for as a part of the error text; rows ending in a newline also pin
  // how the line ends. In the disk image row the reported path comes without its "#2".
  const struct {
    std::vector<std::string> words;
    const char* message;
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--scale=0"}, "qxmcust: --scale wants a whole number from 1 to 16, not \"0\"; see qxmcust --help\n"},
      {{"--home=/nonexistent/qxm"}, "qxmcust: --home: /nonexistent/qxm: No such file or directory\n"},
      {{"--home=/nonexistent/qxm.hdi#2"}, "--home: /nonexistent/qxm.hdi: No such file or directory"},
      {{homeOption, "--mount=B:/nonexistent/qxm"}, "--mount=B: /nonexistent/qxm: No such file or directory"},
      {{"--home=/dev/null"}, "--home: /dev/null is not a directory or a disk image"},
      // A folder that exists is a path, never the option its second character would be (/T).
      {{homeOption, home.string()}, " is a path, not an option: open it with --home="},
      {{homeOption, "--program=C:\\QX\\QXMCUST.EXE"}, "drive C: is not mounted"},
      // Standard output is captured here, so there is no terminal either.
      {{homeOption, "--backend=tty"}, "needs a terminal on standard input and output"},
      {{homeOption, "--keys=/nonexistent/qxm.keys"}, "--keys: cannot read"},
      {{homeOption, "--keys-text=NOSUCHKEY"}, "NOSUCHKEY"},
      {{homeOption}, "--backend=headless"},
      {{homeOption, "--backend=sdl"}, "--backend=headless"},
  };
  for (const auto& c : cases) {
    EntryRun run = RunEntry(c.words);
    EXPECT_EQ(run.exitCode, 2) << c.words.back();
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.words.back() << " gave: " << run.errors;
    // One line says what is wrong; the whole usage is --help's.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << c.words.back() << " gave: " << run.errors;
    EXPECT_EQ(run.output, "") << c.words.back();
  }
  // Reached even when a row fails, because the loop uses EXPECT and not ASSERT.
  if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
  if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
}

// A FIFO as QX.DEF or the help file is not read (as if missing) and named on the first screen;
// the help key then does nothing. A FIFO as the data file ends the start-up with its name. No
// run waits on a FIFO (the alarm fails one that would).
TEST(QxmMain, FifosAreNamedAndNeverWaitedOn) {
  // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
  // holds the real folder name.
  std::string pattern = (fs::temp_directory_path() / "qxm-fifo-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path home = pattern;
  // An ordinary data file, so this run gets past reading it and reaches the screens where the
  // other two names are shown.
  std::ofstream(home / "QXMENU.DAT", std::ios::binary) << "MOUSE:-\r\nDATA_BACK:-\r\nEND OF QXMENUDAT\r\n";
  for (const char* name : {"QX.DEF", "QXMCUST.HLP"}) ASSERT_EQ(::mkfifo((home / name).c_str(), 0644), 0);
  const fs::path snaps = home / "snaps";
  fs::create_directories(snaps);
  // Rows count from 1. A snapshot that was never written gives an empty line, so the searches
  // below fail on it.
  auto row = [&](const char* snap, int number) {
    std::ifstream in(snaps / (std::string(snap) + ".txt"));
    std::string line;
    for (int r = 1; r <= number && std::getline(in, line); ++r) {
    }
    return line;
  };
  auto screen = [&](const char* snap) {
    std::ifstream in(snaps / (std::string(snap) + ".txt"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // Each SPACE closes the message just captured. "main" is taken right before HELP and "afterhelp"
  // right after, so equal snapshots mean the key drew nothing; the given clock keeps the screen
  // independent of when the test runs.
  const std::vector<std::string> words = {"--home=" + home.string(), "--backend=headless", "--snap-dir=" + snaps.string(),
                                          "--clock=2026-01-02T03:04:05",
                                          "--keys-text=SNAP definition SPACE SNAP help SPACE SNAP main HELP SNAP "
                                          "afterhelp Q"};
  ::alarm(20);
  EntryRun run = RunEntry(words);
  ::alarm(0);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(row("definition", 9).find(SjisToUtf8("QX.DEF はファイルではありません")), std::string::npos);
  EXPECT_NE(row("help", 9).find(SjisToUtf8("QXMCUST.HLP はファイルではありません")), std::string::npos);
  EXPECT_EQ(screen("afterhelp"), screen("main")) << "the help key does nothing";
  EXPECT_TRUE(fs::is_fifo(home / "QXMCUST.HLP"));

  // Now the data file itself becomes a FIFO, while the other two stay in place.
  fs::remove(home / "QXMENU.DAT");
  ASSERT_EQ(::mkfifo((home / "QXMENU.DAT").c_str(), 0644), 0);
  ::alarm(20);
  run = RunEntry({"--home=" + home.string(), "--backend=headless", "--keys-text=Q"});
  ::alarm(0);
  // Not the 2 of a refused option: the words here are valid and it is the data file that cannot be
  // read.
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.output, "can not read data file! (" + (home / "QXMENU.DAT").string() + " is a FIFO, not a file)\n");
  fs::remove_all(home);
}

}  // namespace
}  // namespace qxm
