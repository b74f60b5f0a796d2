// The save into a disk image under a failure of each host call in turn: the image stays byte for
// byte as it was, the failure is on the screen, the edits stay in the store, and the next try
// saves as if the failed one had never happened.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../e2e/pc98_images.h"
#include "drives/host_file.h"
#include "machine/backend.h"
#include "host/backends.h"
#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/services.h"
#include "shell/rewrite_prompt.h"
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

using test::FaultPlan;
using test::kFaultyOps;
using test::plan;
using test::ScriptedKeys;

const std::string kOldText = "DATA_BACK:+\r\nOLD:1\r\n";
const std::string kOldBak = "OLDER BACKUP\r\n";
const std::string kNewText = "DATA_BACK:+\r\nNEW:2\r\n";

class ImageSave : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qxm-image-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    fs::create_directories(dir / "disk");
    floppy = pc98::Floppy2hd(dir, {{"QXMENU.DAT", kOldText}, {"QXMENU.BAK", kOldBak}});
    ASSERT_FALSE(floppy.empty());
    Ui.mouseActive = 0;
    InstallBackend(&keys);
  }
  void TearDown() override {
    InstallBackend(nullptr);
    ResetFileOps();
    RememberDataFile("");
    ResetDrives();
    if (!HasFailure()) fs::remove_all(dir);
  }
  // Mounts a fresh image as A: with the data file loaded and edited, as the editor has it when
  // the rewrite prompt appears.
  void Open(const fs::path& image, const std::string& bytes) {
    pc98::WriteFile(image, bytes);
    fs::permissions(image, fs::perms(0604));
    ResetDrives();
    std::string error;
    ASSERT_TRUE(MountImage('A', image.string(), error)) << error;
    ShellState = ShellStateRec{};
    ShellState.dataHostPath = ResolveDosPath("A:\\QXMENU.DAT", false);
    ShellState.bakHostPath = ResolveDosPath("A:\\QXMENU.BAK", true);
    ASSERT_FALSE(ShellState.dataHostPath.empty());
    ASSERT_TRUE(SetDataText(kNewText));
    RememberDataFile(ShellState.dataHostPath);
    backupOn = 1;
    ResetKeyboardModel();
    ResetScreenModel();
  }
  int Answer(const std::vector<KeyCode>& posted) {
    for (KeyCode key : posted) PostKey(key);
    return ConfirmRewrite();
  }
  std::vector<std::string> Strays(const fs::path& image) {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(image.parent_path()))
      if (entry.path() != image) strays.push_back(entry.path().filename().string());
    return strays;
  }
  ScriptedKeys keys;
  fs::path dir;
  std::string floppy;
};

// The HDI's first partition (cylinders 1 to 8 after the 4096-byte header), and what lies
// around it: the header, the partition table and the second partition.
std::string FirstPartition(const std::string& image) { return image.substr(4096 + pc98::kCylinderBytes, 8 * pc98::kCylinderBytes); }
std::string AroundFirstPartition(const std::string& image) {
  return image.substr(0, 4096 + pc98::kCylinderBytes) + image.substr(4096 + 9 * pc98::kCylinderBytes);
}

TEST_F(ImageSave, AFailureOfAnyCallLeavesTheImageAsItWas) {
  const std::string first = pc98::PartitionVolume(dir, 8, {{"QXMENU.DAT", kOldText}, {"QXMENU.BAK", kOldBak}});
  const std::string second = pc98::PartitionVolume(dir, 8, {{"OTHER.DAT", "the other partition\r\n"}});
  const std::string hardDisk = pc98::Hdi(pc98::HardDisk(20, {{1, first, "DOS"}, {10, second, "WORK"}}));
  const struct {
    const char* name;
    const char* fileName;
    std::string bytes;
    std::string (*sectors)(const std::string& image);
    std::string (*around)(const std::string& image);  // what no save may change
  } formats[] = {
      {"raw floppy, written in place", "game.hdm", floppy, [](const std::string& image) { return image; },
       [](const std::string&) { return std::string(); }},
      {"D88, written back sector by sector", "game.d88", pc98::D88(floppy), pc98::D88Sectors,
       [](const std::string& image) { return image.substr(0, 0x2B0); }},
      {"HDI, the first of two partitions written in place", "work.hdi", hardDisk, FirstPartition,
       AroundFirstPartition},
  };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    fs::remove_all(dir / "disk");
    fs::create_directories(dir / "disk");
    const fs::path image = dir / "disk" / format.fileName;
    const fs::path volume = dir / "volume.img";
    auto read = [&](const char* name) {
      pc98::WriteFile(volume, format.sectors(pc98::ReadFile(image)));
      std::string bytes;
      EXPECT_TRUE(pc98::ReadFromImage(volume, 0, name, bytes)) << name;
      return bytes;
    };
    int failures = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails");
      Open(image, format.bytes);
      plan = FaultPlan{.failAt = n};
      SetNamePid(99999999);
      SetFileOps(kFaultyOps);
      const int result = Answer({0x1559, 0x3420});  // Y, then a key to close a message
      ResetFileOps();
      SetNamePid(0);
      EXPECT_TRUE(format.around(pc98::ReadFile(image)) == format.around(format.bytes)) << "outside the volume";
      // What a failed clean-up left beside the image, the next start removes.
      (void)CleanLeftovers({image.parent_path().string()});
      EXPECT_TRUE(Strays(image).empty()) << Strays(image).front();
      if (result == 1) {
        // The save went through: no call failed, or only one whose failure changes nothing
        // (a directory that cannot be synced after the rename).
        EXPECT_EQ(read("QXMENU.DAT"), kNewText);
        EXPECT_EQ(read("QXMENU.BAK"), kOldText);
        if (plan.calls < n) break;
        continue;
      }
      ++failures;
      EXPECT_TRUE(pc98::ReadFile(image) == format.bytes) << "the image changed";
      EXPECT_EQ(fs::status(image).permissions() & fs::perms::all, fs::perms(0604));
      EXPECT_TRUE(Strays(image).empty()) << Strays(image).front();
      EXPECT_EQ(DataText(), kNewText);
      // The next try saves as if the failed one had not happened: the BAK is the old data file.
      ResetKeyboardModel();
      EXPECT_EQ(Answer({0x1559}), 1);
      EXPECT_EQ(read("QXMENU.DAT"), kNewText);
      EXPECT_EQ(read("QXMENU.BAK"), kOldText);
      pc98::WriteFile(volume, format.sectors(pc98::ReadFile(image)));
      EXPECT_TRUE(pc98::FsckClean(volume, 0, fs::file_size(volume)));
      if (HasFailure()) break;
    }
    EXPECT_GT(failures, 10);
  }
}

// The process killed at each call of a save in place into a hard disk's first partition, then
// the next start, which opens the image: the volume holds the old files or the new ones, fsck-clean, and the header, the
// partition table and the second partition are byte for byte as they were.
TEST_F(ImageSave, AKilledSaveInPlaceIsFinishedOrUndoneByTheNextStart) {
  const std::string first = pc98::PartitionVolume(dir, 8, {{"QXMENU.DAT", kOldText}, {"QXMENU.BAK", kOldBak}});
  const std::string second = pc98::PartitionVolume(dir, 8, {{"OTHER.DAT", "the other partition\r\n"}});
  const std::string hardDisk = pc98::Hdi(pc98::HardDisk(20, {{1, first, "DOS"}, {10, second, "WORK"}}));
  const fs::path image = dir / "disk" / "work.hdi";
  const fs::path volume = dir / "volume.img";
  int finished = 0, undone = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("killed at call " + std::to_string(n));
    Open(image, hardDisk);
    plan = FaultPlan{.failAt = n, .killed = true};
    SetNamePid(99999999);
    SetFileOps(kFaultyOps);
    (void)Answer({0x1559, 0x3420});
    ResetFileOps();
    SetNamePid(0);
    const bool killed = plan.calls >= n;
    ResetDrives();
    // The next start opens the image: what the killed save left beside it is finished first, so
    // the drive reads the whole old or the whole new volume.
    SetCleanBeforeOpening(true);
    std::string error, opened;
    ASSERT_TRUE(MountImage('A', image.string(), error)) << error;
    SetCleanBeforeOpening(false);
    ASSERT_TRUE(ReadHostFile(ResolveDosPath("A:\\QXMENU.DAT", false), opened));
    ResetDrives();
    EXPECT_TRUE(opened == kOldText || opened == kNewText) << opened;
    const std::string after = pc98::ReadFile(image);
    EXPECT_TRUE(AroundFirstPartition(after) == AroundFirstPartition(hardDisk));
    pc98::WriteFile(volume, FirstPartition(after));
    std::string data, bak;
    EXPECT_TRUE(pc98::ReadFromImage(volume, 0, "QXMENU.DAT", data));
    EXPECT_TRUE(pc98::ReadFromImage(volume, 0, "QXMENU.BAK", bak));
    if (data == kNewText) {
      EXPECT_EQ(bak, kOldText);
      finished += killed ? 1 : 0;
    } else {
      EXPECT_TRUE(after == hardDisk) << "neither old nor new";
      ++undone;
    }
    EXPECT_TRUE(pc98::FsckClean(volume, 0, fs::file_size(volume)));
    EXPECT_TRUE(Strays(image).empty()) << Strays(image).front();
    if (HasFailure() || !killed) break;
  }
  EXPECT_GT(finished, 0);
  EXPECT_GT(undone, 10);
}

// Another program (an emulator) writes to the image while the editor runs: the save puts its
// files onto the image as it is then, so that the other program's file stays.
TEST_F(ImageSave, AnImageChangedSinceItWasOpenedKeepsThoseChanges) {
  const std::string changedFloppy =
      pc98::Floppy2hd(dir, {{"QXMENU.DAT", kOldText}, {"QXMENU.BAK", kOldBak}, {"SAVED.GAM", "level 3\r\n"}});
  const struct {
    const char* name;
    const char* fileName;
    std::string opened, changed;
    std::string (*sectors)(const std::string& image);
  } formats[] = {
      {"raw floppy", "game.hdm", floppy, changedFloppy, [](const std::string& image) { return image; }},
      {"D88", "game.d88", pc98::D88(floppy), pc98::D88(changedFloppy), pc98::D88Sectors},
  };
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    const fs::path image = dir / "disk" / format.fileName;
    Open(image, format.opened);
    pc98::WriteFile(image, format.changed);
    EXPECT_EQ(Answer({0x1559}), 1);
    const fs::path volume = dir / "volume.img";
    pc98::WriteFile(volume, format.sectors(pc98::ReadFile(image)));
    std::string data, game;
    EXPECT_TRUE(pc98::ReadFromImage(volume, 0, "QXMENU.DAT", data));
    EXPECT_EQ(data, kNewText);
    EXPECT_TRUE(pc98::ReadFromImage(volume, 0, "SAVED.GAM", game));
    EXPECT_EQ(game, "level 3\r\n");
    EXPECT_TRUE(pc98::FsckClean(volume, 0, fs::file_size(volume)));
  }
}

// Another program changed the data file inside the image after it was read: the save asks; N
// leaves the image as it is, Y writes over it and the BAK inside the image holds their version.
TEST_F(ImageSave, AFileChangedInsideTheImageIsAskedAbout) {
  const std::string theirs = kOldText + "THEIRS:1\r\n";
  const std::string changedFloppy = pc98::Floppy2hd(dir, {{"QXMENU.DAT", theirs}, {"QXMENU.BAK", kOldBak}});
  const fs::path image = dir / "disk" / "game.hdm";
  const fs::path volume = dir / "volume.img";
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "Y" : "N");
    Open(image, floppy);
    pc98::WriteFile(image, changedFloppy);
    EXPECT_EQ(Answer({0x1559, static_cast<KeyCode>(overwrite ? 0x1559 : 0x2E4E)}), overwrite ? 1 : 0);
    EXPECT_EQ(PendingKeyCount(), 0);
    if (!overwrite) {
      EXPECT_TRUE(pc98::ReadFile(image) == changedFloppy);
      EXPECT_EQ(DataText(), kNewText);
      continue;
    }
    std::string data, bak;
    EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QXMENU.DAT", data));
    EXPECT_EQ(data, kNewText);
    EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QXMENU.BAK", bak));
    EXPECT_EQ(bak, theirs);
    EXPECT_TRUE(pc98::FsckClean(image, 0, fs::file_size(image)));
  }
}

// Another program writes to the image while the save builds its new sectors: they are not written
// into the image (which keeps the other program's write), the user is told, and every edit stays.
std::string imageWrittenDuringCopy;
std::string imageBeingCopied;

TEST_F(ImageSave, AnImageWrittenDuringTheCopyIsNotReplaced) {
  const fs::path image = dir / "disk" / "game.hdm";
  Open(image, floppy);
  imageBeingCopied = image.string();
  imageWrittenDuringCopy = pc98::Floppy2hd(dir, {{"QXMENU.DAT", kOldText}, {"SAVED.GAM", "level 4\r\n"}});
  FileOps ops = HostFileOps();
  // The other program writes while mtools builds the new image.
  ops.runTool = [](const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                   std::string& output, std::string& errors) {
    const int error = HostFileOps().runTool(arguments, environment, output, errors);
    if (arguments[0] == "mcopy" && arguments[1] == "-D") pc98::WriteFile(imageBeingCopied, imageWrittenDuringCopy);
    return error;
  };
  SetFileOps(ops);
  EXPECT_EQ(Answer({0x1559, 0x3420}), 0);
  ResetFileOps();
  EXPECT_TRUE(pc98::ReadFile(image) == imageWrittenDuringCopy);
  EXPECT_TRUE(Strays(image).empty()) << Strays(image).front();
  EXPECT_EQ(DataText(), kNewText);
  // The next yes builds on the image as it now is.
  EXPECT_EQ(Answer({0x1559}), 1);
  std::string data, game;
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QXMENU.DAT", data));
  EXPECT_EQ(data, kNewText);
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "SAVED.GAM", game));
  EXPECT_EQ(game, "level 4\r\n");
}

// The saved image keeps the owner and group of the one it replaces (where the process may).
TEST_F(ImageSave, TheImageKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  const fs::path image = dir / "disk" / "game.hdm";
  Open(image, floppy);
  ASSERT_EQ(chown(image.c_str(), 65534, 65534), 0);
  EXPECT_EQ(Answer({0x1559}), 1);
  struct stat info;
  ASSERT_EQ(stat(image.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  std::string data;
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QXMENU.DAT", data));
  EXPECT_EQ(data, kNewText);
}

// A save that writes two images (the data file on A:, the batch files of a changed batch method
// on B:) is one transaction with the files: under a failure of any call, and under a kill at any
// call followed by the next start, both images are whole and old or whole and new, fsck-clean,
// and nothing is left beside them.
TEST_F(ImageSave, TwoImagesAreWrittenAsOneTransaction) {
  const std::string oldCaller = "ECHO OFF\r\nQXMENU\r\nB:\\MENU.BAT\t/A\r\n";
  const std::string newCaller = "ECHO OFF\r\nQXMENU\r\nB:\\QXBASE.BAT/A\r\n";
  const std::string batchFloppy = pc98::Floppy2hd(dir, {{"MENU.BAT", oldCaller}});
  ASSERT_FALSE(batchFloppy.empty());
  const fs::path dataImage = dir / "disk" / "data.hdm", batchImage = dir / "disk" / "batch.hdm";
  auto read = [](const fs::path& image, const char* name) {
    std::string bytes;
    return pc98::ReadFromImage(image, 0, name, bytes) ? bytes : std::string("(none)");
  };
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed at the call, then started again" : "the call fails");
    int interrupted = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n));
      Open(dataImage, floppy);
      pc98::WriteFile(batchImage, batchFloppy);
      std::string error;
      ASSERT_TRUE(MountImage('B', batchImage.string(), error)) << error;
      ShellState.programDir = "B:";
      LoadedBatch = BatchSettingsRec{};
      LoadedBatch.tmpBatch = 0;
      std::strcpy(LoadedBatch.batName, "QXBASE.BAT");
      BatchSettings = LoadedBatch;
      std::strcpy(BatchSettings.tmpBatDrive, "B:");
      std::strcpy(BatchSettings.tmpBatName, "TMP.BAT");
      plan = FaultPlan{.failAt = n, .killed = killed};
      SetNamePid(99999999);
      SetFileOps(kFaultyOps);
      const int result = Answer({0x1559, 0x1559, 0x3420, 0x3420});  // Y, Y, keys for messages
      ResetFileOps();
      SetNamePid(0);
      const bool faultless = plan.calls < n;
      // The killed process's drives are gone; the next start finishes or removes what it left.
      ResetDrives();
      (void)CleanLeftovers({dataImage.parent_path().string()});
      const bool dataNew = read(dataImage, "QXMENU.DAT") == kNewText;
      const bool batchNew = read(batchImage, "MENU.BAT") == newCaller;
      EXPECT_EQ(dataNew, batchNew);
      if (dataNew) {
        EXPECT_EQ(read(dataImage, "QXMENU.BAK"), kOldText);
        EXPECT_EQ(read(batchImage, "QXBASE.BAT").substr(0, 10), "ECHO OFF\r\n");
      } else {
        ++interrupted;
        EXPECT_TRUE(pc98::ReadFile(dataImage) == floppy) << "the data image changed";
        EXPECT_TRUE(pc98::ReadFile(batchImage) == batchFloppy) << "the batch image changed";
      }
      if (!killed) {
        EXPECT_EQ(result == 1, dataNew);
      }
      for (const fs::path& image : {dataImage, batchImage})
        EXPECT_TRUE(pc98::FsckClean(image, 0, fs::file_size(image)));
      std::vector<std::string> strays;
      for (const auto& entry : fs::directory_iterator(dataImage.parent_path()))
        if (entry.path() != dataImage && entry.path() != batchImage) strays.push_back(entry.path().filename().string());
      EXPECT_TRUE(strays.empty()) << strays.front();
      if (HasFailure() || faultless) break;
    }
    EXPECT_GT(interrupted, 10);
  }
  LoadedBatch = BatchSettings = BatchSettingsRec{};
}

}  // namespace
}  // namespace qxm
