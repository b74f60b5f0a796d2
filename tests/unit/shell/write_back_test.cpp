// Tests of the write-back: the bytes written, and the save under a failure of each file call.
#include "shell/write_back.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "../store/store_fixtures.h"
#include "fault_injection.h"
#include "store/file_ops.h"
#include "store/journal.h"
#include "store/text_store.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;
using test::Crlf;

// ---- the bytes written ------------------------------------------------------------------------

// n double-byte characters (亜 is 0x88 0x9F).
std::string Kanji(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "亜";
  return text;
}

TEST(WriteBackText, LinesAreWrittenWithCrLf) {
  struct Case {
    const char* name;
    std::string text;
    std::string written;
  } cases[] = {
      {"CR LF lines", Crlf("A:1\nB:2\n"), Crlf("A:1\nB:2\n")},
      {"LF-only lines get CR LF", "A:1\nB:2\n", Crlf("A:1\nB:2\n")},
      {"a last line without a line end gets one", Crlf("A:1\n") + "B:2", Crlf("A:1\nB:2\n")},
      {"a one-byte last line", Crlf("A:1\n") + "B", Crlf("A:1\nB\n")},
      {"a final 0x1A is dropped", Crlf("A:1\n") + "\x1A", Crlf("A:1\n")},
      {"a final 0x1A after text", Crlf("A:1\n") + "B\x1A", Crlf("A:1\nB\n")},
      {"a 0x1A inside is kept", Crlf("A\x1A\nB\n"), Crlf("A\x1A\nB\n")},
      {"long lines are cut to 127 bytes", Crlf(std::string(200, 'x') + "\nB\n"),
       Crlf(std::string(127, 'x') + "\nB\n")},
      {"blank and comment lines stay", Crlf("\n;★コメント\n\n"), Crlf("\n;★コメント\n\n")},
      {"a lone CR at the end", "A:1\r", Crlf("A:1\n")},
      {"only an end-of-file mark", "\x1A", ""},
      {"an empty text", "", ""},
      // 64 kanji are 128 bytes: the cut keeps 63 of them whole, no lone lead byte.
      {"a long line is cut between characters", Crlf(Kanji(64) + "\nB\n"),
       Crlf(Kanji(63) + "\nB\n")},
      {"an odd cut keeps 127 bytes", Crlf("x" + Kanji(64) + "\n"), Crlf("x" + Kanji(63) + "\n")},
      {"CR-only lines", "A:1\rB:2\rEND\r", Crlf("A:1\nB:2\nEND\n")},
      {"LF CR pairs keep every line", "A:1\n\rB:2\n\r", Crlf("A:1\n\nB:2\n\n")},
      {"a lone CR inside a line ends it", Crlf("JX\r.EXE\nB\n"), Crlf("JX\n.EXE\nB\n")},
      {"the bytes after a NUL are kept", Crlf(std::string("JX\0.EXE\nB\n", 10)),
       Crlf(std::string("JX\0.EXE\nB\n", 10))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetDataText(c.text));
    EXPECT_EQ(WriteBackText(DataBuffer), c.written);
  }
}

// ---- fault injection ----------------------------------------------------------------------------

using test::Fault;
using test::FaultPlan;
using test::kFaultyOps;
using test::plan;

// The names of the save's own files carry a pid that no process has, so that the next start
// (CleanLeftovers) takes them as a killed run's.
constexpr long kDeadPid = 99999999;

// What the next start does with what a save left in the folder (and its subfolders, where the
// targets of links lie).
void NextStart(const fs::path& dir) {
  std::vector<std::string> folders = {dir.string()};
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_directory() && !entry.is_symlink()) folders.push_back(entry.path().string());
  (void)CleanLeftovers(folders);
}

struct Scenario {
  const char* name;
  bool backupOn = true;
  bool dataExists = true;
  bool bakExists = true;
  bool linkUnsupported = false;
  bool throughSymlink = false;  // QXMENU.DAT is a link to real/target.dat
  unsigned mode = 0644;
};

const std::string kOldData = Crlf("OLD:1\n;古いデータ\n");
const std::string kOldBak = Crlf("OLDBAK:1\n");
// The new text ends without a line end, so what is written differs from the store's bytes.
const std::string kNewText = Crlf("NEW:2\n;新しいデータ\n") + std::string(100, 'n');

std::optional<std::string> ReadIfPresent(const fs::path& path) {
  if (!fs::exists(path)) return std::nullopt;
  return test::ReadHostFile(path);
}

// Every file under the directory (links listed as they are, not followed) with its content.
std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string name = entry.path().lexically_relative(dir).string();
    if (entry.is_symlink()) {
      files[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      files[name] = test::ReadHostFile(entry.path());
    }
  }
  return files;
}

struct Outcome {
  SaveResult result;
  std::optional<std::string> data, bak;
  std::map<std::string, std::string> files;
  unsigned dataMode = 0;
  bool linkKept = true;
};

Outcome RunSave(const Scenario& s, int failAt, bool persistent, int error = EIO) {
  test::ScratchDir dir;
  fs::path data = dir / "QXMENU.DAT";
  fs::path bak = dir / "QXMENU.BAK";
  fs::path stored = data;
  if (s.throughSymlink) {
    fs::create_directory(dir / "real");
    stored = dir / "real" / "target.dat";
    fs::create_symlink("real/target.dat", data);
  }
  if (s.dataExists) {
    test::WriteHostFile(stored, kOldData);
    chmod(stored.c_str(), s.mode);
  }
  if (s.bakExists) test::WriteHostFile(bak, kOldBak);
  EXPECT_TRUE(SetDataText(kNewText));

  plan = FaultPlan{failAt, persistent, error, 0, s.linkUnsupported};
  SetNamePid(kDeadPid);
  SetFileOps(kFaultyOps);
  Outcome outcome;
  outcome.result = WriteBack(data.string(), bak.string(), s.backupOn);
  ResetFileOps();
  // A save whose clean-up failed leaves its own files; the next start removes them.
  if (outcome.result.ok && !outcome.result.detail.empty()) {
    outcome.files = Listing(dir.path);
  } else {
    NextStart(dir.path);
  }
  SetNamePid(0);

  outcome.data = ReadIfPresent(data);
  outcome.bak = ReadIfPresent(bak);
  if (outcome.files.empty()) outcome.files = Listing(dir.path);
  struct stat info;
  if (stat(data.c_str(), &info) == 0) outcome.dataMode = info.st_mode & 07777;
  outcome.linkKept = !s.throughSymlink || fs::is_symlink(data);
  return outcome;
}

// What the directory must hold after a save that succeeded, or one that failed.
std::map<std::string, std::string> ExpectedFiles(const Scenario& s, bool saved) {
  std::map<std::string, std::string> files;
  std::string dataName = "QXMENU.DAT";
  if (s.throughSymlink) {
    files["QXMENU.DAT"] = "-> real/target.dat";
    dataName = "real/target.dat";
  }
  if (saved) {
    files[dataName] = WriteBackText(DataBuffer);
  } else if (s.dataExists) {
    files[dataName] = kOldData;
  }
  if (saved && s.backupOn && s.dataExists) {
    files["QXMENU.BAK"] = kOldData;
  } else if (s.bakExists) {
    files["QXMENU.BAK"] = kOldBak;
  }
  return files;
}

constexpr const char* kSavedWithoutBackup = "データは保存済み、バックアップは作れません";
constexpr const char* kPreviousTextIn = "前のデータ：";

void CheckMessage(const Outcome& outcome) {
  const SaveResult& result = outcome.result;
  EXPECT_LE(result.message.size(), 46u) << result.message;
  EXPECT_LE(result.detail.size(), 46u) << result.detail;
  if (!result.ok) {
    EXPECT_FALSE(result.message.empty());
    EXPECT_TRUE(result.detail.empty());
  } else if (result.message.empty()) {
    EXPECT_TRUE(result.detail.empty());
  } else {
    // Saved without its BAK: the detail names the file that holds the previous text.
    EXPECT_EQ(result.message, kSavedWithoutBackup);
    const std::string prefix = kPreviousTextIn;
    ASSERT_EQ(result.detail.rfind(prefix, 0), 0u) << result.detail;
    const auto previous = outcome.files.find(result.detail.substr(prefix.size()));
    ASSERT_NE(previous, outcome.files.end()) << result.detail;
    EXPECT_EQ(previous->second, kOldData);
  }
}

const Scenario kScenarios[] = {
    {"backup on, a BAK exists"},
    {"backup on, no BAK yet", true, true, false},
    {"backup off: the BAK is never touched", false},
    {"backup on, no hard links: the BAK is a copy", true, true, true, true},
    {"through a symlink", true, true, true, false, true},
    {"through a symlink, no hard links", true, true, true, true, true},
    {"no data file yet: the old BAK stays", true, false, true},
    {"permissions are kept", true, true, true, false, false, 0640},
};

TEST(WriteBackFaults, EachCallFailingOnceLosesNothing) {
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    bool savedWithoutFault = false;
    for (int n = 1; n < 200 && !savedWithoutFault; ++n) {
      SCOPED_TRACE("failing call " + std::to_string(n));
      Outcome outcome = RunSave(s, n, false);
      savedWithoutFault = plan.calls < n;
      if (savedWithoutFault) {
        ASSERT_TRUE(outcome.result.ok);
      }
      CheckMessage(outcome);
      // The directory holds exactly the old state or exactly the new one: no temporary file,
      // no half-written data file, the old BAK replaced only by a save that succeeded.
      EXPECT_EQ(outcome.files, ExpectedFiles(s, outcome.result.ok));
      EXPECT_TRUE(outcome.linkKept);
      if (outcome.result.ok && s.dataExists) {
        EXPECT_EQ(outcome.dataMode, s.mode);
      }
    }
    EXPECT_TRUE(savedWithoutFault);
  }
}

TEST(WriteBackFaults, EveryCallFailingFromTheNthOnIsAllOldOrAllNewAfterTheNextStart) {
  // Here even the clean-up and the putting back fail: the save may leave its own files, but the
  // next start finishes it or removes them, and then the folder holds exactly the old files or
  // exactly the new ones.
  for (const Scenario& s : kScenarios) {
    SCOPED_TRACE(s.name);
    bool savedWithoutFault = false;
    for (int n = 1; n < 200 && !savedWithoutFault; ++n) {
      SCOPED_TRACE("failing from call " + std::to_string(n));
      Outcome outcome = RunSave(s, n, true);
      savedWithoutFault = plan.calls < n;
      CheckMessage(outcome);
      if (!outcome.result.detail.empty()) {
        // Saved without its BAK: the next start makes the previous text the BAK.
        test::ScratchDir again;
        continue;
      }
      const bool asNew = outcome.files == ExpectedFiles(s, true);
      EXPECT_TRUE(asNew || (!outcome.result.ok && outcome.files == ExpectedFiles(s, false)));
      EXPECT_TRUE(outcome.linkKept);
    }
    EXPECT_TRUE(savedWithoutFault);
  }
}

TEST(WriteBackFaults, MessageSaysWhatFailed) {
  const Scenario plain{"plain"};
  // Call 1 resolves the path, 2 reads its status, 3 checks it may be written, 4 reads the
  // status again for the new file's mode, 5 creates the new file, 6 writes it.
  const struct {
    int call, error;
    std::string message;
  } cases[] = {
      {6, ENOSPC, "データファイルが書き込めません！(容量不足)"},
      {5, EACCES, "データファイルが書き込めません！(権限なし)"},
      {5, EMFILE, "データファイルが書き込めません！(ファイル過多)"},
      {5, ENAMETOOLONG, "データファイルが書き込めません！(名前が長すぎ)"},
      {5, EISDIR, "データファイルが書き込めません！(ディレクトリ)"},
      {5, EXDEV, "データファイルが書き込めません！(別のディスク)"},
      // A cause without words of its own is still said in words, never as a bare number.
      {5, EBADMSG, "データファイルが書き込めません！(原因不明)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Outcome outcome = RunSave(plain, c.call, false, c.error);
    EXPECT_FALSE(outcome.result.ok);
    EXPECT_EQ(outcome.result.message, c.message);
    CheckMessage(outcome);
  }
  // Every cause the host can give, at the write and at the rename: words that fit the line.
  for (int error = 1; error < 134; ++error) {
    if (error == EEXIST) continue;  // a name taken in advance: another is chosen
    for (const int call : {6, 13}) {
      SCOPED_TRACE("errno " + std::to_string(error) + " at call " + std::to_string(call));
      Outcome outcome = RunSave(plain, call, false, error);
      CheckMessage(outcome);
      EXPECT_EQ(outcome.result.message.find_first_of("0123456789"), std::string::npos) << outcome.result.message;
    }
  }
}

// The previous text can neither become the BAK nor go back under the data file's name: the new
// text is saved, and the user is told so and where the previous text is, not that nothing
// changed; the next start then makes that text the BAK.
int linksMade = 0;

TEST(WriteBackFaults, BakAndPutBackBothFailingSaysWhatTheDiskHolds) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "QXMENU.DAT", kOldData);
  test::WriteHostFile(dir / "QXMENU.BAK", kOldBak);
  ASSERT_TRUE(SetDataText(kNewText));
  FileOps ops = HostFileOps();
  ops.rename = [](const std::string& from, const std::string& to) {
    return to.ends_with("QXMENU.BAK") ? EIO : HostFileOps().rename(from, to);
  };
  // The two links the save keeps the previous text with are made; the put-back's is not.
  linksMade = 0;
  ops.link = [](const std::string& from, const std::string& to) {
    return ++linksMade > 2 ? EIO : HostFileOps().link(from, to);
  };
  SetNamePid(kDeadPid);
  SetFileOps(ops);
  Outcome outcome;
  outcome.result = WriteBack((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), true);
  ResetFileOps();
  SetNamePid(0);
  outcome.files = Listing(dir.path);
  EXPECT_TRUE(outcome.result.ok);
  EXPECT_EQ(outcome.result.message, kSavedWithoutBackup);
  const std::string kept = outcome.result.detail.substr(std::string(kPreviousTextIn).size());
  EXPECT_EQ(kept.rfind("QXMENU.BAK.~qxm99999999.", 0), 0u) << kept;
  EXPECT_EQ(outcome.files.at("QXMENU.DAT"), WriteBackText(DataBuffer));
  EXPECT_EQ(outcome.files.at("QXMENU.BAK"), kOldBak);
  CheckMessage(outcome);
  NextStart(dir.path);
  EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{
                                   {"QXMENU.DAT", WriteBackText(DataBuffer)}, {"QXMENU.BAK", kOldData}}));
}

// ---- the file system's own cases -------------------------------------------------------------------

TEST(WriteBack, ReadOnlyDataFileIsLeftAsItIs) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "QXMENU.DAT", kOldData);
  chmod((dir / "QXMENU.DAT").c_str(), 0444);
  ASSERT_TRUE(SetDataText(kNewText));
  SaveResult result = WriteBack((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), true);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "データファイルが書き込み禁止です！");
  EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{{"QXMENU.DAT", kOldData}}));
}

// A text the start-up would refuse is never written: an LF-only file that CR LF grows past the
// store's capacity (2,200 short lines), and a text that writes as nothing.
TEST(WriteBack, TextTheStartUpWouldRefuseIsNotWritten) {
  std::string lfLines;
  for (int i = 0; i < 2200; ++i) lfLines += "LINE:" + std::to_string(10000000 + i) + "\n";  // 14 bytes
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"grows past the capacity", lfLines, "データが大きすぎて書き込めません！"},
      {"only an end-of-file mark", "\x1A", "書き込むデータがありません！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    test::WriteHostFile(dir / "QXMENU.DAT", kOldData);
    ASSERT_TRUE(SetDataText(c.text));
    SaveResult result =
        WriteBack((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{{"QXMENU.DAT", kOldData}}));
    EXPECT_EQ(DataText(), c.text);
  }
  // Exactly the capacity once written is still saved: the start-up takes 32768 bytes.
  std::string full;
  for (int i = 0; i < kDataCapacity / 128; ++i) full += std::string(126, 'x') + "\r\n";
  ASSERT_TRUE(SetDataText(full));
  test::ScratchDir dir;
  EXPECT_TRUE(WriteBack((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), true).ok);
}

// A directory where the BAK should be: the save is undone and the cause named in words.
TEST(WriteBack, DirectoryInThePlaceOfTheBakIsNamed) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "QXMENU.DAT", kOldData);
  fs::create_directory(dir / "QXMENU.BAK");
  ASSERT_TRUE(SetDataText(kNewText));
  SaveResult result = WriteBack((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), true);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "バックアップが作れません！(ディレクトリ)");
  EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{{"QXMENU.DAT", kOldData}}));
}

TEST(WriteBack, BakNamingTheDataFileItselfIsNoBackup) {
  // The BAK name leads to the data file (a symlink here): the save writes the data file once and
  // leaves the link alone, instead of renaming the previous text over the new one.
  test::ScratchDir dir;
  test::WriteHostFile(dir / "QXMENU.DAT", kOldData);
  fs::create_symlink("QXMENU.DAT", dir / "QXMENU.BAK");
  ASSERT_TRUE(SetDataText(kNewText));
  SaveResult result = WriteBack((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), true);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{
                                   {"QXMENU.DAT", WriteBackText(DataBuffer)},
                                   {"QXMENU.BAK", "-> QXMENU.DAT"}}));
}

TEST(WriteBack, ExistingFilesWithTheTemporaryNamesAreNotTouched) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "QXMENU.DAT", kOldData);
  // Every name a predictable scheme could choose, taken in advance: the save is not stopped by
  // them and touches none.
  std::map<std::string, std::string> expected = {{"QXMENU.DAT", WriteBackText(DataBuffer)}};
  for (const char* base : {"QXMENU.DAT.tmp", "QXMENU.BAK.tmp"}) {
    for (int i = 0; i < 100; ++i) {
      const std::string name = base + (i > 0 ? std::to_string(i) : std::string());
      test::WriteHostFile(dir / name, "someone's file");
      expected[name] = "someone's file";
    }
  }
  ASSERT_TRUE(SetDataText(kNewText));
  expected["QXMENU.DAT"] = WriteBackText(DataBuffer);
  expected["QXMENU.BAK"] = kOldData;
  SaveResult result = WriteBack((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), true);
  EXPECT_TRUE(result.ok) << result.message;
  EXPECT_EQ(Listing(dir.path), expected);
}

// The new file gets the old one's owner and group and its mode; where the process may not give
// them (not root, another's file), the save is done and says so.
TEST(WriteBack, OwnerAndGroupAreKeptOrTheLossIsSaid) {
  test::ScratchDir dir;
  const fs::path data = dir / "QXMENU.DAT";
  test::WriteHostFile(data, kOldData);
  chmod(data.c_str(), 0640);
  ASSERT_TRUE(SetDataText(kNewText));
  if (geteuid() == 0) {
    ASSERT_EQ(chown(data.c_str(), 65534, 65534), 0);
    const SaveResult result = WriteBack(data.string(), (dir / "QXMENU.BAK").string(), true);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, "");
    for (const fs::path& file : {data, dir / "QXMENU.BAK"}) {
      struct stat info;
      ASSERT_EQ(stat(file.c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, 65534u) << file;
      EXPECT_EQ(info.st_gid, 65534u) << file;
      EXPECT_EQ(info.st_mode & 07777, 0640u) << file;
    }
  }
  // A process that may not give the owner: the file is its own now, and the user is told.
  test::WriteHostFile(data, kOldData);
  struct stat info;
  ASSERT_EQ(stat(data.c_str(), &info), 0);
  FileOps ops = HostFileOps();
  ops.status = [](const std::string& path, FileStatus& status) {
    const int error = HostFileOps().status(path, status);
    status.owner = 4242;  // someone else's file
    return error;
  };
  ops.changeOwner = [](int, unsigned, unsigned) { return EPERM; };
  SetFileOps(ops);
  const SaveResult result = WriteBack(data.string(), (dir / "QXMENU.BAK").string(), false);
  ResetFileOps();
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "所有者を保てません：QXMENU.DAT");
  EXPECT_EQ(test::ReadHostFile(data), WriteBackText(DataBuffer));
}

TEST(WriteBack, MissingDirectoryFails) {
  ASSERT_TRUE(SetDataText(kNewText));
  SaveResult result = WriteBack("/nonexistent-qxm/QXMENU.DAT", "/nonexistent-qxm/QXMENU.BAK", true);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "データファイルが書き込めません！(パスなし)");
}

// ---- several files replaced together -----------------------------------------------------------------

// The batch files of a changed batch method: the caller exists, the new base batch may not yet;
// whichever call fails, the directory holds every old file or every new one, and nothing else.
const std::string kOldCaller = Crlf("ECHO OFF\nA:\\OLD.BAT\n");
const std::string kOldBase = Crlf("ECHO OFF\nOLD\n");

// The old caller (mode 0640) and, when baseExists, the old base batch written in dir, then both
// replaced by "new caller" and "new base" under the faults: ReplaceFiles' answer.
int ReplaceBatchesUnder(const FaultPlan& faults, const fs::path& dir, bool baseExists) {
  test::WriteHostFile(dir / "MENU.BAT", kOldCaller);
  chmod((dir / "MENU.BAT").c_str(), 0640);
  if (baseExists) test::WriteHostFile(dir / "BASE.BAT", kOldBase);
  plan = faults;
  SetNamePid(kDeadPid);
  SetFileOps(kFaultyOps);
  const int error = ReplaceFiles({{(dir / "MENU.BAT").string(), "new caller"},
                                  {(dir / "BASE.BAT").string(), "new base"}});
  ResetFileOps();
  NextStart(dir);
  SetNamePid(0);
  return error;
}

TEST(ReplaceFilesFaults, EachCallFailingOnceKeepsEveryOldFileOrWritesAll) {
  for (const bool baseExists : {true, false}) {
    SCOPED_TRACE(baseExists ? "the base batch exists" : "no base batch yet");
    bool doneWithoutFault = false;
    for (int n = 1; n < 200 && !doneWithoutFault; ++n) {
      SCOPED_TRACE("failing call " + std::to_string(n));
      test::ScratchDir dir;
      const int error = ReplaceBatchesUnder(FaultPlan{n, false, EIO, 0, false}, dir.path, baseExists);
      doneWithoutFault = plan.calls < n;
      if (doneWithoutFault) {
        ASSERT_EQ(error, 0);
      }
      std::map<std::string, std::string> expected;
      if (error == 0) {
        expected = {{"MENU.BAT", "new caller"}, {"BASE.BAT", "new base"}};
      } else {
        expected = {{"MENU.BAT", kOldCaller}};
        if (baseExists) expected["BASE.BAT"] = kOldBase;
      }
      // After the next start nothing else is left.
      EXPECT_EQ(Listing(dir.path), expected);
      struct stat info;
      ASSERT_EQ(stat((dir / "MENU.BAT").c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0640u);
    }
    EXPECT_TRUE(doneWithoutFault);
  }
}

// Every call failing from the N-th on, the clean-up and the putting back included: after the next
// start both batch files are old or both new, and nothing else is left.
TEST(ReplaceFilesFaults, EveryCallFailingFromTheNthOnIsAllOldOrAllNewAfterTheNextStart) {
  for (const bool baseExists : {true, false}) {
    SCOPED_TRACE(baseExists ? "the base batch exists" : "no base batch yet");
    bool doneWithoutFault = false;
    for (int n = 1; n < 200 && !doneWithoutFault; ++n) {
      SCOPED_TRACE("failing from call " + std::to_string(n));
      test::ScratchDir dir;
      const int error = ReplaceBatchesUnder(FaultPlan{n, true, EIO, 0, false}, dir.path, baseExists);
      doneWithoutFault = plan.calls < n;
      std::map<std::string, std::string> old = {{"MENU.BAT", kOldCaller}};
      if (baseExists) old["BASE.BAT"] = kOldBase;
      const std::map<std::string, std::string> all = {{"MENU.BAT", "new caller"}, {"BASE.BAT", "new base"}};
      const auto files = Listing(dir.path);
      EXPECT_TRUE(files == all || (error != 0 && files == old));
    }
    EXPECT_TRUE(doneWithoutFault);
  }
}

TEST(ReplaceFiles, ReadOnlyFileRefusedBeforeAnyIsWritten) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "MENU.BAT", "old caller");
  test::WriteHostFile(dir / "BASE.BAT", "old base");
  chmod((dir / "BASE.BAT").c_str(), 0444);
  EXPECT_NE(ReplaceFiles({{(dir / "MENU.BAT").string(), "new caller"},
                          {(dir / "BASE.BAT").string(), "new base"}}),
            0);
  EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{
                                   {"MENU.BAT", "old caller"}, {"BASE.BAT", "old base"}}));
}

TEST(ReplaceFiles, TheSameFileTwiceTakesTheLaterText) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "MENU.BAT", "old");
  EXPECT_EQ(ReplaceFiles({{(dir / "MENU.BAT").string(), "first"},
                          {(dir / "MENU.BAT").string(), "second"}}),
            0);
  EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{{"MENU.BAT", "second"}}));
}

}  // namespace
}  // namespace qxm
