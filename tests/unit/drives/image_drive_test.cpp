// DOS paths on a drive held in a disk image: resolved without regard to case as on a directory
// drive, relative to the drive's current directory, a create named in upper case, and a
// file read out of the image only when it is asked for.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "../../e2e/pc98_images.h"
#include "machine/services.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

class ImageDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qxm-image-drive-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    image = dir / "game.hdm";
    pc98::WriteFile(image, pc98::Floppy2hd(dir, {{"QX/QXMENU.DAT", "DATA\r\n"}, {"QX/help.hlp", "HELP\r\n"}}));
    ResetDrives();
    std::string error;
    ASSERT_TRUE(MountImage('A', image.string(), error)) << error;
    SetCurrentDrive('A');
  }
  void TearDown() override {
    ResetDrives();
    fs::remove_all(dir);
  }
  fs::path dir, image;
};

TEST_F(ImageDriveTest, PathsResolveAsOnADirectoryDrive) {
  const struct {
    const char* path;
    bool forCreate;
    const char* endsWith;  // empty: not found
    const char* content;
  } cases[] = {
      {"A:\\QX\\QXMENU.DAT", false, "/QX/QXMENU.DAT", "DATA\r\n"},
      {"a:\\qx\\qxmenu.dat", false, "/QX/QXMENU.DAT", "DATA\r\n"},
      {"A:\\QX\\HELP.HLP", false, "/QX/help.hlp", "HELP\r\n"},
      {"A:\\QX\\..\\QX\\.\\QXMENU.DAT", false, "/QX/QXMENU.DAT", "DATA\r\n"},
      {"A:\\QX\\NEW.TXT", false, "", nullptr},
      {"A:\\QX\\new.txt", true, "/QX/NEW.TXT", nullptr},
      {"A:\\NOPE\\NEW.TXT", true, "", nullptr},
      {"A:\\QX\\QXMENU.DAT\\X", false, "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string resolved = ResolveDosPath(c.path, c.forCreate);
    if (*c.endsWith == '\0') {
      EXPECT_EQ(resolved, "");
      continue;
    }
    ASSERT_GE(resolved.size(), std::string(c.endsWith).size()) << resolved;
    EXPECT_EQ(resolved.substr(resolved.size() - std::string(c.endsWith).size()), c.endsWith);
    EXPECT_FALSE(resolved.starts_with(dir.string())) << "staged beside the image";
    if (c.content != nullptr) {
      EXPECT_EQ(pc98::ReadFile(resolved), c.content);
    } else {
      EXPECT_FALSE(fs::exists(resolved));
    }
  }
}

TEST_F(ImageDriveTest, ChangeDirAndRelativePaths) {
  EXPECT_EQ(ChangeDir("A:\\qx"), 1);
  EXPECT_EQ(DriveCurrentDir('A'), "\\QX");
  const std::string resolved = ResolveDosPath("QXMENU.DAT", false);
  EXPECT_EQ(pc98::ReadFile(resolved), "DATA\r\n");
  EXPECT_EQ(ChangeDir("A:\\QX\\QXMENU.DAT"), 0);  // a file is no directory
  EXPECT_EQ(ChangeDir("A:\\NOPE"), 0);
  EXPECT_EQ(DriveCurrentDir('A'), "\\QX");
}

// Nothing written, nothing to save: the image file is not even replaced.
TEST_F(ImageDriveTest, ASaveWithoutChangesLeavesTheImageFileAlone) {
  const auto inode = [&] {
    struct stat info {};
    ::stat(image.c_str(), &info);
    return info.st_ino;
  };
  const auto before = inode();
  ASSERT_FALSE(ResolveDosPath("A:\\QX\\QXMENU.DAT", false).empty());
  std::string message;
  EXPECT_TRUE(SaveImageDrives(message)) << message;
  EXPECT_EQ(inode(), before);
}

// Another process that has the image open is looked for at each save: while one may write to it,
// the image refuses (naming it) and stays as it was; one that only reads is no matter; once the
// writer is closed, the same edit saves.
TEST_F(ImageDriveTest, AProcessWritingToTheImageIsLookedForAtEachSave) {
  const std::string data = ResolveDosPath("A:\\QX\\QXMENU.DAT", false);
  ASSERT_FALSE(data.empty());
  const std::string before = pc98::ReadFile(image);
  pc98::Holder reader(image, O_RDONLY);
  ASSERT_GT(reader.pid(), 0);
  EXPECT_EQ(DiskWriteRefusal(data), "");
  pc98::Holder writer(image, O_WRONLY);
  ASSERT_GT(writer.pid(), 0);
  const std::string refusal = DiskWriteRefusal(data);
  EXPECT_EQ(refusal.find("np21w(pid " + std::to_string(writer.pid()) + ")"), 0u) << refusal;
  pc98::WriteFile(data, "NEW\r\n");
  std::string message;
  EXPECT_FALSE(SaveImageDrives(message));
  EXPECT_EQ(message, refusal);
  EXPECT_TRUE(pc98::ReadFile(image) == before);

  writer.Stop();
  EXPECT_EQ(DiskWriteRefusal(data), "");
  pc98::WriteFile(data, "NEW\r\n");
  EXPECT_TRUE(SaveImageDrives(message)) << message;
  std::string saved;
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QX/QXMENU.DAT", saved));
  EXPECT_EQ(saved, "NEW\r\n");
}

}  // namespace
}  // namespace qxm
