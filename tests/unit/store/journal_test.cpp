// The save's own names, its journal, the start-up's clean-up of a killed run, the check for a
// file another program changed, and the lock a second editor finds.
#include "store/journal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "store/file_ops.h"
#include "store_fixtures.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

constexpr long kDeadPid = 99999999;

std::map<std::string, std::string> Listing(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] = entry.is_directory() ? "(folder)" : test::ReadHostFile(entry.path());
  return files;
}

TEST(OwnNames, AreUnpredictableAndNeverReuseATakenName) {
  test::ScratchDir dir;
  std::string first, second;
  int fd = -1;
  ASSERT_EQ(CreateOwnTemporary(HostFileOps(), (dir / "QXMENU.DAT").string(), 0600, first, fd), 0);
  ::close(fd);
  ASSERT_EQ(CreateOwnTemporary(HostFileOps(), (dir / "QXMENU.DAT").string(), 0600, second, fd), 0);
  ::close(fd);
  EXPECT_NE(first, second);
  const std::string prefix = (dir / "QXMENU.DAT").string() + ".~qxm" + std::to_string(::getpid()) + ".";
  EXPECT_EQ(first.rfind(prefix, 0), 0u) << first;
  EXPECT_EQ(first.size(), prefix.size() + 6);
}

// What the next start finds: each of the editor's own names of a run that no longer lives is
// removed, everything else (a live run's, another program's look-alikes) stays.
TEST(CleanLeftovers, RemovesOnlyTheEditorsOwnNamesOfADeadRun) {
  test::ScratchDir dir;
  const std::string live = std::to_string(::getpid());
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {"QXMENU.DAT.~qxm99999999.Ab3dE9", true},
      {"game.hdm.~qxm99999999.Zz0099", true},
      {"QXMENU.DAT.tmp", false},
      {"QXMENU.DAT.~qxm99999999.Ab3d", false},       // not six letters
      {"QXMENU.DAT.~qxmABC.Ab3dE9", false},          // no pid
      {"QXMENU.DAT.~qxm99999999.Ab3d-9", false},     // not letters and digits
      {"notes.txt", false},
  };
  for (const auto& c : cases) test::WriteHostFile(dir / c.name, "x");
  const std::string liveName = "QXMENU.DAT.~qxm" + live + ".Ab3dE9";
  test::WriteHostFile(dir / liveName, "a live run's");
  fs::create_directory(dir / "qxm-image-99999999-AbCdEf");
  test::WriteHostFile(dir / "qxm-image-99999999-AbCdEf" / "QXMENU.DAT", "staged");
  fs::create_directory(dir / ("qxm-image-" + live + "-AbCdEf"));
  // A folder with an own-looking name is no temporary file.
  fs::create_directory(dir / "x.~qxm99999999.AbCdEf");

  const Leftovers dry = CleanLeftovers({dir.path.string()}, true);
  EXPECT_EQ(dry.removed, 3);
  EXPECT_EQ(Listing(dir.path).size(), std::size(cases) + 4) << "a dry run writes nothing";

  const Leftovers result = CleanLeftovers({dir.path.string()});
  EXPECT_EQ(result.removed, 3);
  EXPECT_EQ(result.finished, 0);
  const auto files = Listing(dir.path);
  for (const auto& c : cases) EXPECT_EQ(files.count(c.name) == 0, c.removed) << c.name;
  EXPECT_EQ(files.count(liveName), 1u);
  EXPECT_EQ(files.count("qxm-image-99999999-AbCdEf"), 0u);
  EXPECT_EQ(files.count("qxm-image-" + live + "-AbCdEf"), 1u);
  EXPECT_EQ(files.count("x.~qxm99999999.AbCdEf"), 1u);
}

// A journal whose run died is finished: every new file still under its own name is renamed into
// place, every kept old file removed; one cut short (a kill while it was written) committed
// nothing and goes with the new files it would have named.
TEST(CleanLeftovers, FinishesAJournalAndDropsATornOne) {
  for (const bool torn : {false, true}) {
    SCOPED_TRACE(torn ? "torn journal" : "complete journal");
    test::ScratchDir dir;
    test::WriteHostFile(dir / "MENU.BAT", "old caller");
    test::WriteHostFile(dir / "QXMENU.DAT", "old data");
    SetNamePid(kDeadPid);
    std::string journalText;
    {
      Transaction transaction((dir / "QXMENU.DAT.~qxm99999999.journal").string());
      ASSERT_EQ(transaction.AddFile((dir / "MENU.BAT").string(), "new caller", 1), 0);
      ASSERT_EQ(transaction.AddFile((dir / "BASE.BAT").string(), "new base", 1), 0);
      ASSERT_EQ(transaction.AddFile((dir / "QXMENU.DAT").string(), "new data", 2), 0);
      ASSERT_EQ(transaction.AddBackup((dir / "QXMENU.DAT").string(), (dir / "QXMENU.BAK").string(), 3), 0);
      // The process dies right after the first rename: the journal and the prepared files stay.
      FileOps dying = HostFileOps();
      static int renames;
      renames = 0;
      dying.rename = [](const std::string& from, const std::string& to) {
        return ++renames > 1 ? EIO : HostFileOps().rename(from, to);
      };
      dying.link = [](const std::string&, const std::string&) { return EIO; };
      dying.remove = [](const std::string&) { return EIO; };
      SetFileOps(dying);
      const CommitOutcome outcome = transaction.Commit();
      ResetFileOps();
      EXPECT_NE(outcome.error, 0);
      EXPECT_FALSE(outcome.rolledBack);
    }
    SetNamePid(0);
    const fs::path journal = dir / "QXMENU.DAT.~qxm99999999.journal";
    ASSERT_TRUE(fs::exists(journal));
    if (torn) {
      // Cut before its end, as by a kill during its write: the renames never began then.
      const std::string text = test::ReadHostFile(journal);
      test::WriteHostFile(journal, text.substr(0, text.size() - 10));
      fs::remove(dir / "MENU.BAT");
      test::WriteHostFile(dir / "MENU.BAT", "old caller");
    }
    const Leftovers result = CleanLeftovers({dir.path.string()});
    if (torn) {
      EXPECT_EQ(result.finished, 0);
      EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{{"MENU.BAT", "old caller"},
                                                                      {"QXMENU.DAT", "old data"}}));
    } else {
      EXPECT_EQ(result.finished, 1);
      EXPECT_EQ(Listing(dir.path), (std::map<std::string, std::string>{{"MENU.BAT", "new caller"},
                                                                      {"BASE.BAT", "new base"},
                                                                      {"QXMENU.DAT", "new data"},
                                                                      {"QXMENU.BAK", "old data"}}));
    }
  }
}

// Paths with blanks, percent signs and line ends survive the journal; any change of its bytes is
// found.
TEST(Journal, KeepsEveryPathAndFindsDamage) {
  test::ScratchDir dir;
  const std::string odd = (dir / "a b%20\nc.DAT").string();
  test::WriteHostFile(odd, "old");
  SetNamePid(kDeadPid);
  const std::string path = (dir / "J.~qxm99999999.journal").string();
  Transaction transaction(path);
  ASSERT_EQ(transaction.AddFile(odd, "new", 2), 0);
  FileOps stop = HostFileOps();
  stop.rename = [](const std::string&, const std::string&) { return EIO; };
  stop.remove = [](const std::string&) { return EIO; };
  SetFileOps(stop);
  (void)transaction.Commit();
  ResetFileOps();
  SetNamePid(0);
  std::vector<JournalStep> steps;
  long pid = 0;
  ASSERT_TRUE(ReadJournal(path, steps, pid));
  EXPECT_EQ(pid, kDeadPid);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].to, odd);
  EXPECT_EQ(steps[0].kind, 2);
  const std::string text = test::ReadHostFile(path);
  for (size_t at = 0; at < text.size(); at += 7) {
    std::string damaged = text;
    damaged[at] ^= 0x01;
    test::WriteHostFile(path, damaged);
    EXPECT_FALSE(ReadJournal(path, steps, pid)) << "byte " << at;
  }
}

// A patch file puts its runs in place; a damaged one writes nothing.
TEST(PatchFile, WritesItsRunsAndRefusesDamage) {
  test::ScratchDir dir;
  const std::string target = (dir / "disk.img").string();
  test::WriteHostFile(target, std::string(4096, '.'));
  std::string patch;
  ASSERT_EQ(WritePatchFile(HostFileOps(), target, {{10, "abc"}, {4000, std::string(96, 'z')}}, patch), 0);
  ASSERT_EQ(ApplyPatchFile(HostFileOps(), patch, target), 0);
  std::string expected(4096, '.');
  expected.replace(10, 3, "abc");
  expected.replace(4000, 96, std::string(96, 'z'));
  EXPECT_EQ(test::ReadHostFile(target), expected);
  const std::string bytes = test::ReadHostFile(patch);
  for (size_t at = 0; at < bytes.size(); at += 5) {
    std::string damaged = bytes;
    damaged[at] ^= 0x40;
    test::WriteHostFile(patch, damaged);
    test::WriteHostFile(target, std::string(4096, '.'));
    EXPECT_EQ(ApplyPatchFile(HostFileOps(), patch, target), EIO) << "byte " << at;
    EXPECT_EQ(test::ReadHostFile(target), std::string(4096, '.'));
  }
  test::WriteHostFile(patch, bytes.substr(0, bytes.size() - 20));  // cut short
  EXPECT_EQ(ApplyPatchFile(HostFileOps(), patch, target), EIO);
}

TEST(Fingerprint, SeesOtherBytesNotATouch) {
  test::ScratchDir dir;
  const fs::path file = dir / "QXMENU.DAT";
  test::WriteHostFile(file, "A:1\r\n");
  const FileFingerprint then = FingerprintOf(file.string());
  test::WriteHostFile(file, "A:1\r\n");  // the same bytes, a new time
  EXPECT_FALSE(ChangedSince(then, FingerprintOf(file.string())));
  test::WriteHostFile(file, "A:2\r\n");  // the same size, other bytes
  EXPECT_TRUE(ChangedSince(then, FingerprintOf(file.string())));
  test::WriteHostFile(file, "A:1\r\nB:2\r\n");
  EXPECT_TRUE(ChangedSince(then, FingerprintOf(file.string())));
  fs::remove(file);
  EXPECT_TRUE(ChangedSince(then, FingerprintOf(file.string())));
}

TEST(LockForEditing, ASecondEditorFindsTheLock) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "QXMENU.DAT", "A:1\r\n");
  test::WriteHostFile(dir / "OTHER.DAT", "A:1\r\n");
  EXPECT_TRUE(LockForEditing((dir / "QXMENU.DAT").string()));
  // Each lock is taken on an open file of its own, as another process would.
  EXPECT_FALSE(LockForEditing((dir / "QXMENU.DAT").string()));
  EXPECT_TRUE(LockForEditing((dir / "OTHER.DAT").string()));
  EXPECT_TRUE(LockForEditing((dir / "MISSING.DAT").string()));
}

}  // namespace
}  // namespace qxm
