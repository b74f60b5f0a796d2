// The rule that keeps a path inside its drive's folder: the same answers from openat2 and from
// the walk by hand, for symlinks that stay inside, leave, come back, dangle or loop.
#include "drives/host_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qxm {
namespace {

namespace fs = std::filesystem;

class HostFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qxm-folder-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    top = pattern;
    drive = top / "drive";
    fs::create_directories(drive / "sub");
    fs::create_directories(top / "outside");
    std::ofstream(drive / "FILE") << "x";
    std::ofstream(drive / "sub" / "INNER") << "x";
    std::ofstream(top / "outside" / "victim") << "x";
    const struct {
      const char* name;
      std::string target;
    } links[] = {
        {"inlink", "sub/INNER"},          {"dirlink", "sub"},
        {"sub/up", "../FILE"},            {"outlink", "../outside/victim"},
        {"outdir", "../outside"},         {"abslink", (drive / "FILE").string()},
        {"dangling-in", "sub/missing"},   {"dangling-out", "../outside/missing"},
        {"roundtrip", "../drive/FILE"},   {"loop1", "loop2"},
        {"loop2", "loop1"},
    };
    for (const auto& link : links) fs::create_symlink(link.target, drive / link.name);
  }
  void TearDown() override { fs::remove_all(top); }
  fs::path top, drive;
};

TEST_F(HostFolder, SymlinksInsideAreFollowedAndThoseLeavingAreOutside) {
  const struct {
    const char* path;
    FolderPlace place;
  } cases[] = {
      {"FILE", FolderPlace::kInside},
      {"NEW", FolderPlace::kCreatable},
      {"sub/INNER", FolderPlace::kInside},
      {"inlink", FolderPlace::kInside},
      {"dirlink/INNER", FolderPlace::kInside},
      {"dirlink/NEW", FolderPlace::kCreatable},
      {"sub/up", FolderPlace::kInside},
      {"outlink", FolderPlace::kOutside},
      {"outdir/victim", FolderPlace::kOutside},
      {"outdir/NEW", FolderPlace::kOutside},
      {"abslink", FolderPlace::kOutside},          // absolute, even though it points inside
      {"roundtrip", FolderPlace::kOutside},        // climbs out before it comes back
      {"dangling-in", FolderPlace::kCreatable},    // a save replaces the link itself
      {"dangling-out", FolderPlace::kOutside},
      {"loop1", FolderPlace::kMissing},
      {"nosub/NEW", FolderPlace::kMissing},
      {"FILE/NEW", FolderPlace::kMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PlaceInFolder(drive.string(), c.path), c.place);
    EXPECT_EQ(PlaceInFolderByHand(drive.string(), c.path), c.place);
  }
}

// A drive whose own folder is reached through a symlink is still that folder.
TEST_F(HostFolder, DriveFolderGivenThroughASymlink) {
  fs::create_symlink(drive, top / "drive-link");
  for (auto place : {PlaceInFolder, PlaceInFolderByHand}) {
    EXPECT_EQ(place((top / "drive-link").string(), "inlink"), FolderPlace::kInside);
    EXPECT_EQ(place((top / "drive-link").string(), "outlink"), FolderPlace::kOutside);
  }
}

}  // namespace
}  // namespace qxm
