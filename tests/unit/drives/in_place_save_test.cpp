// The save in place, against the whole copy it replaces: mtools run on the sparse scratch, and the
// runs it changed written into the image, give byte for byte the image that the same mtools run
// on a whole copy gives; a file whose clusters cannot be followed leaves the whole copy to it.
#include "drives/in_place_save.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../e2e/pc98_images.h"
#include "store/file_ops.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

class InPlaceSave : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qxm-in-place-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  fs::path dir;
};

std::string Big(char c, size_t n) { return std::string(n, c) + "\r\n"; }

TEST_F(InPlaceSave, GivesTheImageTheWholeCopyWouldGive) {
  const std::string first = pc98::PartitionVolume(dir, 8, {{"QX/QXMENU.DAT", "DATA:1\r\n"}, {"GAME.DAT", Big('g', 9000)}});
  const std::string hardDisk = pc98::Hdi(pc98::HardDisk(20, {{1, first, "DOS"}, {10, first, "WORK"}}));
  const std::string floppy =
      pc98::Floppy2hd(dir, {{"QXMENU.DAT", "DATA:1\r\n"}, {"QXMENU.BAK", Big('b', 3000)}, {"SUB/A.TXT", "a\r\n"}});
  const struct {
    const char* name;
    std::string image;
    std::uint64_t volume;
    std::vector<std::pair<std::string, bool>> files;  // as the save names them
    // The mtools run, {target} the volume; -m gives the entry the file's own time, so that two runs
    // a second apart write the same bytes.
    std::string command;
  } cases[] = {
      {"a data file grown over several clusters", floppy, 0, {{"QXMENU.DAT", true}},
       "mcopy -m -D o -i {target} {put} ::/QXMENU.DAT"},
      {"a backup shrunk to one cluster", floppy, 0, {{"QXMENU.BAK", true}},
       "mcopy -m -D o -i {target} {small} ::/QXMENU.BAK"},
      {"a new file in a subfolder", floppy, 0, {{"SUB/NEW.BAT", false}}, "mcopy -m -D o -i {target} {put} ::/SUB/NEW.BAT"},
      {"a file removed", floppy, 0, {{"SUB/A.TXT", true}}, "mdel -i {target} ::/SUB/A.TXT"},
      {"a hard disk's first partition, in a folder", hardDisk, 4096 + pc98::kCylinderBytes, {{"QX/QXMENU.DAT", true}},
       "mcopy -m -D o -i {target} {put} ::/QX/QXMENU.DAT"},
  };
  pc98::WriteFile(dir / "put.txt", Big('n', 5000));
  pc98::WriteFile(dir / "small.txt", "small\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path image = dir / "image.img", whole = dir / "whole.img";
    pc98::WriteFile(image, c.image);
    pc98::WriteFile(whole, c.image);
    auto run = [&](const fs::path& file) {
      std::string command = c.command;
      auto replace = [&](const std::string& from, const std::string& to) {
        command.replace(command.find(from), from.size(), to);
      };
      replace("{target}", pc98::Quote(file.string() + "@@" + std::to_string(c.volume)));
      if (command.find("{put}") != std::string::npos) replace("{put}", (dir / "put.txt").string());
      if (command.find("{small}") != std::string::npos) replace("{small}", (dir / "small.txt").string());
      return pc98::Shell(command);
    };
    ASSERT_TRUE(run(whole));
    FatScratch scratch;
    bool usable = false;
    ASSERT_EQ(BuildFatScratch(HostFileOps(), image.string(), c.image.size(), c.volume, c.files, scratch, usable), 0);
    ASSERT_TRUE(usable);
    // The scratch holds little: its allocated blocks are a small part of the image.
    struct stat info {};
    ASSERT_EQ(stat(scratch.path.c_str(), &info), 0);
    EXPECT_EQ(static_cast<size_t>(info.st_size), c.image.size());
    EXPECT_LT(static_cast<size_t>(info.st_blocks) * 512, c.image.size() / 4);
    ASSERT_TRUE(run(scratch.path));
    std::vector<PatchRun> after, before;
    ASSERT_EQ(ChangedRuns(image.string(), scratch, after, before), 0);
    fs::remove(scratch.path);
    EXPECT_FALSE(after.empty());
    std::string patched = c.image;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(c.image.substr(after[i].offset, before[i].bytes.size()), before[i].bytes);
      patched.replace(after[i].offset, after[i].bytes.size(), after[i].bytes);
    }
    EXPECT_TRUE(patched == pc98::ReadFile(whole)) << "the patched image differs from the whole copy's";
  }
}

// A file that is there under a name the directory walk cannot match (a long name), a FAT32
// volume: the whole copy does the save.
TEST_F(InPlaceSave, LeavesWhatItCannotFollowToTheWholeCopy) {
  const std::string longName = pc98::FatVolume(dir, 1232, 1024, "2/8", {{"LongMenuName.dat", "x\r\n"}}, "-F 12 -M 0xFE");
  const std::string fat32 = pc98::FatVolume(dir, 40000, 512, "8/32", {{"QXMENU.DAT", "x\r\n"}}, "-F 32");
  const struct {
    const char* name;
    std::string image;
    std::string file;
  } cases[] = {{"a long name", longName, "LongMenuName.dat"}, {"FAT32", fat32, "QXMENU.DAT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.image.empty());
    const fs::path image = dir / "image.img";
    pc98::WriteFile(image, c.image);
    FatScratch scratch;
    bool usable = true;
    ASSERT_EQ(BuildFatScratch(HostFileOps(), image.string(), c.image.size(), 0, {{c.file, true}}, scratch, usable), 0);
    EXPECT_FALSE(usable);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "nothing is left";
  }
}

}  // namespace
}  // namespace qxm
