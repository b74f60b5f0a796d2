// The rewrite prompt: which keys write, which end without writing, ESC back to the main screen,
// and a failed save that keeps every edit.
#include "shell/rewrite_prompt.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "machine/backend.h"
#include "host/backends.h"
#include "drives/host_file.h"
#include "store/sjis.h"
#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/services.h"
#include "shell/shell_state.h"
#include "shell/write_back.h"
#include "store/file_ops.h"
#include "store/journal.h"
#include "store/text_store.h"
#include "ui/ui_state.h"
#include "fault_injection.h"
#include "scripted_keys.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

using test::ScriptedKeys;

std::string ReadAll(const fs::path& path) {
  std::string bytes;
  ReadHostFile(path, bytes);
  return bytes;
}

class RewritePrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qxm-prompt-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    std::ofstream(dir / "QXMENU.DAT", std::ios::binary) << kOldText;
    ShellState = ShellStateRec{};
    ShellState.dataHostPath = (dir / "QXMENU.DAT").string();
    ShellState.bakHostPath = (dir / "QXMENU.BAK").string();
    ASSERT_TRUE(SetDataText(kNewText));
    RememberDataFile(ShellState.dataHostPath);
    backupOn = 0;
    Ui.mouseActive = 0;
    ResetKeyboardModel();
    ResetScreenModel();
    InstallBackend(&keys);
  }
  void TearDown() override {
    InstallBackend(nullptr);
    ResetFileOps();
    RememberDataFile("");
    fs::remove_all(dir);
  }
  // The prompt's result after the posted keys, with the keys left unread.
  int Run(const std::vector<KeyCode>& posted) {
    for (KeyCode key : posted) PostKey(key);
    return ConfirmRewrite();
  }
  std::string ScreenRow(int row) {
    EXPECT_TRUE(WriteSnapshot(dir.string(), "screen"));
    std::istringstream text(ReadAll(dir / "screen.txt"));
    std::string line;
    for (int r = 1; r <= row && std::getline(text, line); ++r) {
    }
    return line;
  }

  static constexpr const char* kOldText = "DATA_BACK:-\r\nOLD:1\r\n";
  static constexpr const char* kNewText = "DATA_BACK:-\r\nNEW:2\r\n";
  ScriptedKeys keys;
  fs::path dir;
};

TEST_F(RewritePrompt, AnswersByKey) {
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    int result;
    bool written;
  } cases[] = {
      {"Y", {0x1559}, 1, true},
      {"y", {0x1579}, 1, true},
      {"the kana on the Y key", {0x15DD}, 1, true},
      {"RETURN", {0x1C0D}, 1, true},
      {"N", {0x2E4E}, 1, false},
      {"n", {0x2E6E}, 1, false},
      {"the kana on the N key", {0x2ED0}, 1, false},
      {"SPACE", {0x3420}, 1, false},
      {"ESC", {0x001B}, 0, false},
      {"B, a digit, Q and CTRL+Y change nothing; the N after them answers", {0x2D42, 0x0131, 0x1051, 0x1519, 0x2E4E}, 1, false},
      {"Q does not quit here; the y after it writes", {0x1051, 0x1579}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "QXMENU.DAT", std::ios::binary | std::ios::trunc) << kOldText;
    ResetKeyboardModel();
    EXPECT_EQ(Run(c.keys), c.result);
    EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), c.written ? kNewText : kOldText);
    EXPECT_EQ(DataText(), kNewText);
    EXPECT_FALSE(fs::exists(dir / "QXMENU.BAK"));
  }
}

TEST_F(RewritePrompt, DrawsTheQuestionAndShowsTheWrite) {
  EXPECT_EQ(Run({0x001B}), 0);
  EXPECT_EQ(ScreenRow(6).substr(27), "QXMcust Ver 1.11");
  EXPECT_EQ(ScreenRow(8).substr(32), "Rewrite (Yes / No)?");
  EXPECT_EQ(Run({0x1559}), 1);
  EXPECT_EQ(ScreenRow(8).substr(32), "Rewriting...");
}

TEST_F(RewritePrompt, EscapeDiscardsKeysTypedAhead) {
  EXPECT_EQ(Run({0x001B, 0x1559, 0x1559}), 0);
  EXPECT_EQ(PendingKeyCount(), 0);
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
}

TEST_F(RewritePrompt, BackupOnKeepsThePreviousFile) {
  std::ofstream(dir / "QXMENU.BAK", std::ios::binary) << "older backup\r\n";
  backupOn = 1;
  EXPECT_EQ(Run({0x1559}), 1);
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kNewText);
  EXPECT_EQ(ReadAll(dir / "QXMENU.BAK"), kOldText);
}

// A save that fails shows why and goes back to the main screen: the file is untouched, every edit
// is still in the store, and the prompt can be answered again.
TEST_F(RewritePrompt, FailedSaveShowsItsMessageAndKeepsTheEdits) {
  FileOps failing = HostFileOps();
  failing.createExclusive = [](const std::string&, int, int& fd) { return fd = -1, ENOSPC; };
  SetFileOps(failing);
  const std::string message = WriteBack(ShellState.dataHostPath, ShellState.bakHostPath, false).message;
  ASSERT_FALSE(message.empty());

  std::vector<std::string> shown;  // row 9 while a message waits, which a key then closes
  keys.whenWaiting = [&] {
    shown.push_back(ScreenRow(9));
    PostKey(0x3420);
  };
  EXPECT_EQ(Run({0x1559}), 0);  // Y
  keys.whenWaiting = nullptr;
  EXPECT_EQ(PendingKeyCount(), 0);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(SjisToUtf8(message)), std::string::npos) << shown[0];
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
  EXPECT_EQ(DataText(), kNewText);
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_TRUE(entry.path().filename() == "QXMENU.DAT" || entry.path().extension() == ".txt" ||
                entry.path().extension() == ".attr" || entry.path().extension() == ".png")
        << "left behind: " << entry.path();

  ResetFileOps();
  EXPECT_EQ(Run({0x1559}), 1);
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kNewText);
}

// The new text is saved but the previous one could neither become the BAK nor be put back: the
// prompt says so, then where the previous text is, and the editor ends as after a save.
int linksMade = 0;

TEST_F(RewritePrompt, SaveWithoutItsBakSaysWhatTheDiskHolds) {
  backupOn = 1;
  FileOps failing = HostFileOps();
  failing.rename = [](const std::string& from, const std::string& to) {
    return to.ends_with("QXMENU.BAK") ? EIO : HostFileOps().rename(from, to);
  };
  linksMade = 0;
  failing.link = [](const std::string& from, const std::string& to) {
    return ++linksMade > 2 ? EIO : HostFileOps().link(from, to);
  };
  SetNamePid(99999999);
  SetFileOps(failing);
  std::vector<std::string> shown;  // row 9 while each message waits, which a key then closes
  keys.whenWaiting = [&] {
    shown.push_back(ScreenRow(9));
    PostKey(0x3420);
  };
  PostKey(0x1559);  // Y
  EXPECT_EQ(ConfirmRewrite(), 1);
  SetNamePid(0);
  keys.whenWaiting = nullptr;
  EXPECT_EQ(PendingKeyCount(), 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[1].find(SjisToUtf8("前のデータ：QXMENU.BAK.~qxm99999999.")), std::string::npos) << shown[1];
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kNewText);
  ResetFileOps();
  // The next start makes the previous text the BAK.
  (void)CleanLeftovers({dir.string()});
  EXPECT_EQ(ReadAll(dir / "QXMENU.BAK"), kOldText);
}

// Another program changed the data file after it was read: the save says so and asks. Y writes
// over it (the BAK then holds the other program's version), N and ESC go back to the main screen
// with every edit and write nothing; the same bytes under a new time are no change.
TEST_F(RewritePrompt, ChangedByAnotherProgramIsAskedAbout) {
  const std::string theirs = std::string(kOldText) + "THEIRS:1\r\n";
  const struct {
    const char* what;
    std::string onDisk;
    std::vector<KeyCode> keys;
    int result;
    bool asked, written;
  } cases[] = {
      {"Y overwrites", theirs, {0x1559, 0x1559}, 1, true, true},
      {"RETURN overwrites", theirs, {0x1559, 0x1C0D}, 1, true, true},
      {"N goes back", theirs, {0x1559, 0x2E4E}, 0, true, false},
      {"ESC goes back", theirs, {0x1559, 0x001B}, 0, true, false},
      {"the same bytes, touched: no question", kOldText, {0x1559}, 1, false, true},
  };
  backupOn = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "QXMENU.DAT", std::ios::binary | std::ios::trunc) << kOldText;
    fs::remove(dir / "QXMENU.BAK");
    RememberDataFile(ShellState.dataHostPath);
    std::ofstream(dir / "QXMENU.DAT", std::ios::binary | std::ios::trunc) << c.onDisk;
    ResetKeyboardModel();
    ResetScreenModel();
    EXPECT_EQ(Run(c.keys), c.result);
    EXPECT_EQ(PendingKeyCount(), 0);
    if (c.asked) {
      EXPECT_NE(ScreenRow(9).find(SjisToUtf8("ファイルが他のプログラムで変更されています。")), std::string::npos)
          << ScreenRow(9);
    }
    EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), c.written ? kNewText : c.onDisk);
    EXPECT_EQ(ReadAll(dir / "QXMENU.BAK"), c.written ? c.onDisk : "");
    EXPECT_EQ(DataText(), kNewText);
  }
}

// ---- a changed batch method ------------------------------------------------------------------------

class BatchRewrite : public RewritePrompt {
 protected:
  void SetUp() override {
    RewritePrompt::SetUp();
    ResetDrives();
    MountDrive('A', dir.string());
    ShellState.programDir = "A:";
    std::ofstream(dir / "MENU.BAT", std::ios::binary) << kOldCaller;
    LoadedBatch = BatchSettingsRec{};
    LoadedBatch.tmpBatch = 0;
    std::strcpy(LoadedBatch.batName, "QXBASE.BAT");
    BatchSettings = LoadedBatch;
    std::strcpy(BatchSettings.tmpBatDrive, "A:");
    std::strcpy(BatchSettings.tmpBatName, "TMP.BAT");
  }
  void TearDown() override {
    LoadedBatch = BatchSettings = BatchSettingsRec{};
    ResetDrives();
    RewritePrompt::TearDown();
  }
  std::string FileOrNone(const char* name) {
    return fs::exists(dir / name) ? ReadAll(dir / name) : std::string("(none)");
  }
  static constexpr const char* kOldCaller = "ECHO OFF\r\nQXMENU\r\nA:\\MENU.BAT\t/A\r\n";
  static constexpr const char* kNewCaller = "ECHO OFF\r\nQXMENU\r\nA:\\QXBASE.BAT/A\r\n";
  static constexpr const char* kNewBase =
      "ECHO OFF\r\nQXMENU /%1 /%2 /%3 /%4 /%5\r\nECHO OFF\r\nA:TMP.BAT\r\n";
};

TEST_F(BatchRewrite, QuestionAnswered) {
  const struct {
    const char* what;
    KeyCode answer;
    const char* caller;
    const char* base;
    bool dataWritten;
  } cases[] = {
      {"Y: the caller's call line and the new base batch, then the data file", 0x1559, kNewCaller,
       kNewBase, true},
      {"RETURN as Y", 0x1C0D, kNewCaller, kNewBase, true},
      {"N: nothing at all is written", 0x2E4E, kOldCaller, "(none)", false},
      {"SPACE as N", 0x3420, kOldCaller, "(none)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir / "MENU.BAT", std::ios::binary | std::ios::trunc) << kOldCaller;
    std::ofstream(dir / "QXMENU.DAT", std::ios::binary | std::ios::trunc) << kOldText;
    fs::remove(dir / "QXBASE.BAT");
    LoadedBatch.tmpBatName[0] = '\0';
    // ESC and other letters do not answer the batch question.
    EXPECT_EQ(Run({0x1559, 0x001B, 0x1051, c.answer}), 1);
    EXPECT_EQ(ReadAll(dir / "MENU.BAT"), c.caller);
    EXPECT_EQ(FileOrNone("QXBASE.BAT"), c.base);
    EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), c.dataWritten ? kNewText : kOldText);
  }
}

TEST_F(BatchRewrite, QuestionShown) {
  PostKey(0x1559);
  PostKey(0x2E4E);
  EXPECT_EQ(ConfirmRewrite(), 1);
  EXPECT_EQ(ScreenRow(10).substr(31), SjisToUtf8("バッチ方式が変更されました。"));
  EXPECT_EQ(ScreenRow(12).substr(31), SjisToUtf8("バッチファイルを書き換えますか？(y/n)"));
}

// A batch file that cannot be read or written: its message, every old file kept, the data file
// not written, and back to the main screen with the edits, where the prompt can be answered again.
TEST_F(BatchRewrite, FailureKeepsEveryFileAndGoesBack) {
  FileOps failing = HostFileOps();
  failing.rename = [](const std::string&, const std::string&) { return EIO; };
  SetFileOps(failing);
  EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);  // Y, Y to the batch question, a key for the message
  EXPECT_EQ(PendingKeyCount(), 0);
  EXPECT_EQ(ScreenRow(9).substr(31), SjisToUtf8("バッチファイルが出力できません"));
  EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kOldCaller);
  EXPECT_EQ(FileOrNone("QXBASE.BAT"), "(none)");
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
  EXPECT_EQ(DataText(), kNewText);
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_TRUE(entry.path().filename() == "QXMENU.DAT" || entry.path().filename() == "MENU.BAT" ||
                entry.path().extension() == ".txt" || entry.path().extension() == ".attr" ||
                entry.path().extension() == ".png")
        << "left behind: " << entry.path();

  ResetFileOps();
  fs::remove(dir / "MENU.BAT");
  EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);
  EXPECT_EQ(ScreenRow(9).substr(31), SjisToUtf8("バッチファイルが読み込めません"));
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);

  std::ofstream(dir / "MENU.BAT", std::ios::binary) << kOldCaller;
  EXPECT_EQ(Run({0x1559, 0x1559}), 1);
  EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kNewCaller);
  EXPECT_EQ(ReadAll(dir / "QXBASE.BAT"), kNewBase);
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kNewText);
}

// Y to the rewrite and to the batch question, with each file call in turn failing once (reading
// the caller, writing both batch files, the data file's save): the three files are all old or all
// new, nothing stays after the next start, a data file not written keeps every edit in the store,
// and the next Y writes them all.
TEST_F(BatchRewrite, EachFileCallFailingOnceKeepsTheFilesWholeAndTheEdits) {
  const BatchSettingsRec loaded = LoadedBatch;
  bool doneWithoutFault = false;
  for (int n = 1; n < 300 && !doneWithoutFault; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    std::ofstream(dir / "MENU.BAT", std::ios::binary | std::ios::trunc) << kOldCaller;
    std::ofstream(dir / "QXMENU.DAT", std::ios::binary | std::ios::trunc) << kOldText;
    fs::remove(dir / "QXBASE.BAT");
    LoadedBatch = loaded;
    ResetKeyboardModel();
    test::plan = test::FaultPlan{n, false, EIO, 0, false};
    SetNamePid(99999999);
    SetFileOps(test::kFaultyOps);
    const int result = Run({0x1559, 0x1559, 0x3420});  // Y, Y, a key for a message
    ResetFileOps();
    SetNamePid(0);
    doneWithoutFault = test::plan.calls < n;
    // What a failed clean-up left, the next start removes.
    (void)CleanLeftovers({dir.string()});

    const std::string caller = ReadAll(dir / "MENU.BAT"), base = FileOrNone("QXBASE.BAT");
    const bool batchWritten = caller == kNewCaller;
    EXPECT_TRUE(batchWritten ? base == kNewBase : caller == kOldCaller && base == "(none)")
        << caller << base;
    const bool dataWritten = ReadAll(dir / "QXMENU.DAT") == kNewText;
    EXPECT_TRUE(dataWritten || ReadAll(dir / "QXMENU.DAT") == kOldText);
    EXPECT_EQ(result, dataWritten ? 1 : 0);
    // One transaction: all three files old, or all three new.
    EXPECT_EQ(dataWritten, batchWritten);
    if (doneWithoutFault) {
      EXPECT_TRUE(dataWritten);
    }
    EXPECT_EQ(DataText(), kNewText);
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "QXMENU.DAT" || name == "MENU.BAT" || name == "QXBASE.BAT" ||
                  entry.path().extension() == ".txt" || entry.path().extension() == ".attr" ||
                  entry.path().extension() == ".png")
          << "left behind: " << name;
    }
    if (dataWritten) continue;
    // Tried again without a fault: a batch already written is not asked about again.
    ResetKeyboardModel();
    EXPECT_EQ(Run(batchWritten ? std::vector<KeyCode>{0x1559} : std::vector<KeyCode>{0x1559, 0x1559}), 1);
    EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kNewCaller);
    EXPECT_EQ(FileOrNone("QXBASE.BAT"), kNewBase);
    EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kNewText);
  }
  EXPECT_TRUE(doneWithoutFault);
}

// The process killed at each file call in turn (nothing after the kill reaches the disk), then
// the next start: the caller, the base batch, the data file and the BAK are all old or all new,
// and nothing else is left in the folder.
TEST_F(BatchRewrite, AKillAtAnyCallIsFinishedOrUndoneByTheNextStart) {
  const BatchSettingsRec loaded = LoadedBatch;
  backupOn = 1;
  int finishedForward = 0, undone = 0;
  bool doneWithoutKill = false;
  for (int n = 1; n < 300 && !doneWithoutKill; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    std::ofstream(dir / "MENU.BAT", std::ios::binary) << kOldCaller;
    std::ofstream(dir / "QXMENU.DAT", std::ios::binary) << kOldText;
    std::ofstream(dir / "QXMENU.BAK", std::ios::binary) << "older backup\r\n";
    LoadedBatch = loaded;
    ResetKeyboardModel();
    test::plan = test::FaultPlan{.failAt = n, .killed = true};
    SetNamePid(99999999);
    SetFileOps(test::kFaultyOps);
    (void)Run({0x1559, 0x1559, 0x3420, 0x3420});
    ResetFileOps();
    SetNamePid(0);
    doneWithoutKill = test::plan.calls < n;
    (void)CleanLeftovers({dir.string()});
    const std::map<std::string, std::string> oldFiles = {
        {"MENU.BAT", kOldCaller}, {"QXMENU.DAT", kOldText}, {"QXMENU.BAK", "older backup\r\n"}};
    const std::map<std::string, std::string> newFiles = {
        {"MENU.BAT", kNewCaller}, {"QXBASE.BAT", kNewBase}, {"QXMENU.DAT", kNewText}, {"QXMENU.BAK", kOldText}};
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(dir)) files[entry.path().filename().string()] = ReadAll(entry.path());
    EXPECT_TRUE(files == oldFiles || files == newFiles) << ::testing::PrintToString(files);
    if (files == newFiles && !doneWithoutKill) ++finishedForward;
    if (files == oldFiles) ++undone;
  }
  EXPECT_TRUE(doneWithoutKill);
  // Kills after the journal are finished forward; those before it leave the old files.
  EXPECT_GT(finishedForward, 2);
  EXPECT_GT(undone, 10);
}

// A write-protected data file with a changed batch method: said before the batch question, and
// nothing is written, so the batch files never get ahead of the data file.
TEST_F(BatchRewrite, ReadOnlyDataFileIsSaidBeforeTheBatchQuestion) {
  fs::permissions(dir / "QXMENU.DAT", fs::perms(0444));
  std::vector<std::string> shown;  // rows 9 and 12 while the message waits, which a key then closes
  keys.whenWaiting = [&] {
    shown.push_back(ScreenRow(9) + "|" + ScreenRow(12));
    PostKey(0x3420);
  };
  EXPECT_EQ(Run({0x1559}), 0);
  keys.whenWaiting = nullptr;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find(SjisToUtf8("データファイルが書き込み禁止です！")), std::string::npos) << shown[0];
  EXPECT_EQ(shown[0].find(SjisToUtf8("バッチファイルを書き換えますか")), std::string::npos);
  EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kOldCaller);
  EXPECT_EQ(FileOrNone("QXBASE.BAT"), "(none)");
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
  EXPECT_EQ(DataText(), kNewText);
}

// A batch file that cannot be replaced after the others were written: all of them are put back,
// the data file is not written, and the question is gone from the screen under the message.
TEST_F(BatchRewrite, ALaterFailurePutsTheBatchFilesBack) {
  FileOps failing = HostFileOps();
  // The data file's rename fails: the batch files were renamed before it.
  failing.rename = [](const std::string& from, const std::string& to) {
    return to.ends_with("QXMENU.DAT") && from.find("~qxm") != std::string::npos ? EIO : HostFileOps().rename(from, to);
  };
  SetFileOps(failing);
  EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);
  ResetFileOps();
  EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kOldCaller);
  EXPECT_EQ(FileOrNone("QXBASE.BAT"), "(none)");
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
  EXPECT_EQ(DataText(), kNewText);
}

TEST_F(BatchRewrite, BatchFailureClearsTheQuestionFirst) {
  fs::permissions(dir / "MENU.BAT", fs::perms(0444));
  EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);
  EXPECT_EQ(ScreenRow(9).substr(31), SjisToUtf8("バッチファイルが出力できません"));
  EXPECT_EQ(ScreenRow(12).find(SjisToUtf8("(y/n)")), std::string::npos) << ScreenRow(12);
  EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kOldCaller);
  EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
}

// A caller longer than the 10000 bytes DOS gave its work buffer is read and written whole.
TEST_F(BatchRewrite, LongCallerKeptWhole) {
  std::string caller;
  while (caller.size() < 12000) caller += "REM " + std::string(60, 'r') + "\r\n";
  const std::string tail = "REM the end\r\n";
  std::ofstream(dir / "MENU.BAT", std::ios::binary | std::ios::trunc)
      << caller << "A:\\MENU.BAT\r\n" << tail;
  EXPECT_EQ(Run({0x1559, 0x1559}), 1);
  EXPECT_EQ(ReadAll(dir / "MENU.BAT"), caller + "A:\\QXBASE.BAT\r\n" + tail);
}

// A base batch name that is empty or holds a "/" names no DOS file: message 1, nothing written.
TEST_F(BatchRewrite, BaseBatchWithoutADosNameIsNotWritten) {
  for (const char* name : {"", "../ESCAPE.BAT"}) {
    SCOPED_TRACE(name);
    std::strcpy(BatchSettings.batName, name);
    LoadedBatch.tmpBatName[0] = '\0';
    EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);
    EXPECT_EQ(ScreenRow(9).substr(31), SjisToUtf8("バッチファイルが出力できません"));
    EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kOldCaller);
    EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
    EXPECT_FALSE(fs::exists(dir.parent_path() / "ESCAPE.BAT"));
  }
}

// Batch files the data file names are written only inside the drive's folder: a symlink that
// leaves it (to a file, through a folder, or as MENU.BAT itself) refuses the rewrite with a
// message naming the file, and nothing anywhere is written; one that stays inside is followed.
TEST_F(BatchRewrite, SymlinksLeavingTheDriveAreRefusedAndThoseInsideFollowed) {
  const fs::path outside = dir.string() + "-outside";
  const std::string up = "../" + outside.filename().string();
  struct Case {
    const char* what;
    const char* batName;
    std::function<void()> setUp;
    const char* message;  // row 9
    const char* refusal;  // row 10; null when the rewrite goes through
  };
  const Case cases[] = {
      {"BAT_NAME: P7.BAT, a symlink to a file outside", "P7.BAT",
       [&] { fs::create_symlink(up + "/victim", dir / "P7.BAT"); }, "バッチファイルが出力できません",
       "P7.BAT はドライブ外へのリンクです"},
      {"SUB\\P13.BAT through a symlinked folder outside", "SUB\\P13.BAT",
       [&] { fs::create_symlink(up, dir / "SUB"); }, "バッチファイルが出力できません",
       "P13.BAT はドライブ外へのリンクです"},
      {"MENU.BAT itself a symlink to a file outside", "QXBASE.BAT",
       [&] {
         fs::remove(dir / "MENU.BAT");
         WriteHostFile(outside / "MENU.BAT", kOldCaller);
         fs::create_symlink(up + "/MENU.BAT", dir / "MENU.BAT");
       },
       "バッチファイルが読み込めません", "MENU.BAT はドライブ外へのリンクです"},
      {"symlinks that stay inside: MENU.BAT and the base batch in a folder of the drive", "P7.BAT",
       [&] {
         fs::create_directories(dir / "BATS");
         fs::rename(dir / "MENU.BAT", dir / "BATS" / "MENU.BAT");
         fs::create_symlink("BATS/MENU.BAT", dir / "MENU.BAT");
         WriteHostFile(dir / "BATS" / "P7.BAT", "old base\r\n");
         fs::create_symlink("BATS/P7.BAT", dir / "P7.BAT");
       },
       nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"MENU.BAT", "P7.BAT", "SUB", "BATS"}) fs::remove_all(dir / name);
    fs::remove_all(outside);
    fs::create_directories(outside);
    WriteHostFile(outside / "victim", "victim\r\n");
    WriteHostFile(dir / "MENU.BAT", kOldCaller);
    WriteHostFile(dir / "QXMENU.DAT", kOldText);
    c.setUp();
    LoadedBatch.tmpBatName[0] = '\0';
    std::strcpy(BatchSettings.batName, c.batName);
    ResetKeyboardModel();
    if (c.refusal == nullptr) {
      EXPECT_EQ(Run({0x1559, 0x1559}), 1);
      EXPECT_EQ(ReadAll(dir / "BATS" / "MENU.BAT"), "ECHO OFF\r\nQXMENU\r\nA:\\P7.BAT/A\r\n");
      EXPECT_EQ(ReadAll(dir / "BATS" / "P7.BAT"), kNewBase);
      EXPECT_TRUE(fs::is_symlink(dir / "MENU.BAT") && fs::is_symlink(dir / "P7.BAT")) << "the links stay";
      EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kNewText);
    } else {
      EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);
      EXPECT_EQ(ScreenRow(9).substr(31), SjisToUtf8(c.message));
      EXPECT_EQ(ScreenRow(10).substr(31), SjisToUtf8(c.refusal));
      EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kOldCaller);
      EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
      EXPECT_EQ(DataText(), kNewText);
    }
    std::vector<std::string> outsideFiles;
    for (const auto& entry : fs::directory_iterator(outside)) outsideFiles.push_back(entry.path().filename().string());
    std::sort(outsideFiles.begin(), outsideFiles.end());
    EXPECT_EQ(ReadAll(outside / "victim"), "victim\r\n");
    const bool callerOutside = fs::exists(outside / "MENU.BAT");
    const std::vector<std::string> expected =
        callerOutside ? std::vector<std::string>{"MENU.BAT", "victim"} : std::vector<std::string>{"victim"};
    EXPECT_EQ(outsideFiles, expected) << "nothing is made outside the drive";
    if (callerOutside) {
      EXPECT_EQ(ReadAll(outside / "MENU.BAT"), kOldCaller);
    }
  }
  fs::remove_all(outside);
}

// DOS device names are never files: as the base batch or the temporary batch it would call, the
// rewrite is refused with the name, no host file of that name is made and MENU.BAT stays.
TEST_F(BatchRewrite, DeviceNamesAreRefusedAsBatchNames) {
  const struct {
    const char* batName;
    const char* tmpBatName;
    const char* refusal;
  } cases[] = {
      {"NUL", "TMP.BAT", "NUL はDOSの装置名です"},       {"con", "TMP.BAT", "con はDOSの装置名です"},
      {"AUX.BAT", "TMP.BAT", "AUX.BAT はDOSの装置名です"}, {"PRN", "TMP.BAT", "PRN はDOSの装置名です"},
      {"COM1.BAT", "TMP.BAT", "COM1.BAT はDOSの装置名です"}, {"LPT3", "TMP.BAT", "LPT3 はDOSの装置名です"},
      {"CLOCK$", "TMP.BAT", "CLOCK$ はDOSの装置名です"},   {"QXBASE.BAT", "NUL.BAT", "NUL.BAT はDOSの装置名です"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.batName + std::string(" ") + c.tmpBatName);
    LoadedBatch.tmpBatName[0] = '\0';
    std::strcpy(BatchSettings.batName, c.batName);
    std::strcpy(BatchSettings.tmpBatName, c.tmpBatName);
    ResetKeyboardModel();
    EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);
    EXPECT_EQ(ScreenRow(9).substr(31), SjisToUtf8("バッチファイルが出力できません"));
    EXPECT_EQ(ScreenRow(10).substr(31), SjisToUtf8(c.refusal));
    EXPECT_EQ(ReadAll(dir / "MENU.BAT"), kOldCaller);
    EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
    EXPECT_FALSE(fs::exists(dir / c.batName));
    EXPECT_FALSE(fs::exists(dir / "QXBASE.BAT"));
  }
}

// A FIFO as the caller or as the base batch is named and never opened: the rewrite does not
// wait for a writer (the alarm fails a run that would hang), and the FIFO stays a FIFO.
TEST_F(BatchRewrite, FifosAreNamedAndNeverWaitedOn) {
  const struct {
    const char* fifo;
    const char* message;
  } cases[] = {
      {"MENU.BAT", "バッチファイルが読み込めません"},
      {"QXBASE.BAT", "バッチファイルが出力できません"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fifo);
    fs::remove(dir / "MENU.BAT");
    fs::remove(dir / "QXBASE.BAT");
    WriteHostFile(dir / "MENU.BAT", kOldCaller);
    fs::remove(dir / c.fifo);
    ASSERT_EQ(::mkfifo((dir / c.fifo).c_str(), 0644), 0);
    LoadedBatch.tmpBatName[0] = '\0';
    ResetKeyboardModel();
    ::alarm(20);
    EXPECT_EQ(Run({0x1559, 0x1559, 0x3420}), 0);
    ::alarm(0);
    EXPECT_EQ(ScreenRow(9).substr(31), SjisToUtf8(c.message));
    EXPECT_EQ(ScreenRow(10).substr(31), SjisToUtf8(std::string(c.fifo) + " はファイルではありません"));
    EXPECT_TRUE(fs::is_fifo(dir / c.fifo));
    EXPECT_EQ(ReadAll(dir / "QXMENU.DAT"), kOldText);
  }
  fs::remove(dir / "MENU.BAT");
  fs::remove(dir / "QXBASE.BAT");
}

}  // namespace
}  // namespace qxm
