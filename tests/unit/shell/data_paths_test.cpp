// The shell's path rules: the program directory, the backup name, host text as a DOS path.
#include <gtest/gtest.h>

#include "shell/data_paths.h"

namespace qxm {
namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

TEST(BackupNameOf, ReplacesTheLastComponentsExtension) {
  const struct {
    std::string dataPath, backup;
  } cases[] = {
      {"A:\\QXMENU.DAT", "A:\\QXMENU.BAK"},
      {"A:\\BIN\\QXMENU.DAT", "A:\\BIN\\QXMENU.BAK"},
      {"A:\\QXMENU.DAT.OLD", "A:\\QXMENU.DAT.BAK"},
      {"A:\\QXMENU.", "A:\\QXMENU.BAK"},
      {"A:\\BIN\\QXMENU", "A:\\BIN\\QXMENUBAK"},
      // A "." in a directory name is not the file's extension.
      {"A:\\MY.DIR\\QXMENU", "A:\\MY.DIR\\QXMENUBAK"},
      {"A:QXMENU.DAT", "A:QXMENU.BAK"},
      {"A:QXMENU", "A:QXMENUBAK"},
      {"QXMENU", "QXMENUBAK"},
      {"/home/me/disk/qxmenu.dat", "/home/me/disk/qxmenu.BAK"},
      {"/home/me/v1.2/qxmenu", "/home/me/v1.2/qxmenuBAK"},
      // "ソ" is 0x83 0x5C: its trail byte is not a separator, so the extension is still found.
      {"A:\\QX.ソ", "A:\\QX.BAK"},
      {"A:\\表\\QXMENU.DAT", "A:\\表\\QXMENU.BAK"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupNameOf(c.dataPath), c.backup) << c.dataPath;
}

TEST(ProgramDirOf, CutsAtTheLastBackslash) {
  const struct {
    std::string program, dir;
  } cases[] = {
      {"A:\\QXMCUST.EXE", "A:"},
      {"A:\\BIN\\QXMCUST.EXE", "A:\\BIN"},
      {"C:\\TOOLS\\QX\\QXMCUST.EXE", "C:\\TOOLS\\QX"},
      {"A:\\表\\QXMCUST.EXE", "A:\\表"},
      {"A:\\BIN\\ソ.EXE", "A:\\BIN"},
      {"A:QXMCUST.EXE", "A:"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramDirOf(c.program), c.dir) << c.program;
}

TEST(DosPathFromHostText, ConvertsDosPathsOnly) {
  EXPECT_EQ(DosPathFromHostText("A:\\QXMENU.DAT"), "A:\\QXMENU.DAT");
  EXPECT_EQ(DosPathFromHostText(Utf8(u8"A:\\データ\\QXMENU.DAT")), "A:\\データ\\QXMENU.DAT");
  // A host path names a host file, whose name stays UTF-8.
  EXPECT_EQ(DosPathFromHostText(Utf8(u8"/srv/データ/QXMENU.DAT")), Utf8(u8"/srv/データ/QXMENU.DAT"));
}

}  // namespace
}  // namespace qxm
