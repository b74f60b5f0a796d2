// The lines after "can not read data file!": why the file the start-up chose could not be read,
// and the data files that stand elsewhere on its drive, in a table of small drives.
#include "shell/data_file_note.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "machine/services.h"
#include "shell/command_line.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "store/text_store.h"
#include "../store/store_fixtures.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

TEST(UnreadableDataFileNote, SaysWhyAndWhereElse) {
  const struct {
    const char* name;
    std::vector<std::string> files;    // made on drive A: (a name ending in "/" is a folder)
    std::vector<std::string> options;  // the program's own options
    std::string expected;              // {A} is the drive's host folder
  } cases[] = {
      {"an empty data file", {"QXMENU.DAT"}, {},
       "the data file A:\\QXMENU.DAT ({A}/QXMENU.DAT): the file is empty (looked for in the program's folder A:)\n"},
      {"a folder of that name", {"QXMENU.DAT/"}, {},
       "the data file A:\\QXMENU.DAT ({A}/QXMENU.DAT): Is a directory (looked for in the program's folder A:)\n"},
      // The hint looks for the name /D gave; only QXM_DAT wins over /D, so it names that alone.
      {"/D names a file that is not there", {"QX/QXMENU.DAT", "QX/DATA.DAT"}, {"/DA:\\QX\\MENU.DAT"},
       "the data file A:\\QX\\MENU.DAT ({A}/QX/MENU.DAT): No such file or directory (named by /D)\n"},
      {"/D names a file that stands elsewhere", {"OLD/MENU.DAT"}, {"/DA:\\MENU.DAT"},
       "the data file A:\\MENU.DAT ({A}/MENU.DAT): No such file or directory (named by /D)\n"
       "a data file stands at A:\\OLD\\MENU.DAT: set QXM_DAT='A:\\OLD\\MENU.DAT'\n"},
      // Three at most, in the order of a walk from the root, folder names sorted.
      {"data files in several folders", {"B/QXMENU.DAT", "A/qxmenu.dat", "C/D/QXMENU.DAT", "E/QXMENU.DAT"}, {},
       "the data file A:\\QXMENU.DAT ({A}/QXMENU.DAT): No such file or directory (looked for in the "
       "program's folder A:)\n"
       "data files stand at A:\\A\\qxmenu.dat, A:\\B\\QXMENU.DAT, A:\\C\\D\\QXMENU.DAT: start with "
       "--program='A:\\A\\QXMCUST.EXE' (its folder is then the program's), or set QXM_DAT='A:\\A\\qxmenu.dat'\n"},
  };
  for (const auto& c : cases) {
    test::ScratchDir drive;
    for (const std::string& file : c.files) {
      fs::create_directories((drive / file).parent_path());
      if (file.back() == '/')
        fs::create_directories(drive / file);
      else
        test::WriteHostFile(drive / file, "");
    }
    ResetDrives();
    MountDrive('A', drive.path.string());
    ShellState = ShellStateRec{};
    ShellState.programDir = "A:";
    ApplyOptions(c.options);
    ASSERT_NE(LoadDataFile(), nullptr) << c.name;
    std::string expected = c.expected;
    for (size_t at; (at = expected.find("{A}")) != std::string::npos;) expected.replace(at, 3, drive.path.string());
    EXPECT_EQ(UnreadableDataFileNote(), expected) << c.name;
  }
  ResetDrives();
}

}  // namespace
}  // namespace qxm
