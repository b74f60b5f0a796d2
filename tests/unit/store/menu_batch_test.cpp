// The base batch writer's text rules: which files a changed method rewrites, the new base batch
// and the caller's call line.
#include "store/menu_batch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "store_fixtures.h"

namespace qxm {
namespace {

using test::Crlf;

// Sets the four fields the batch rules compare. The texts are copied without a length check, so
// the literals passed in must fit the record's fields.
BatchSettingsRec Batch(int tmpBatch, const char* drive, const char* name, const char* batName) {
  BatchSettingsRec batch;
  batch.tmpBatch = tmpBatch;
  std::strcpy(batch.tmpBatDrive, drive);
  std::strcpy(batch.tmpBatName, name);
  std::strcpy(batch.batName, batName);
  return batch;
}

TEST(MenuBatch, ChangedWhenAnyOfTheFourDiffers) {
  const BatchSettingsRec loaded = Batch(1, "D:", "TMP.BAT", "QXBASE.BAT");
  // The same record on both sides is no change. Each of the four calls below differs from it in
  // one field, so a field left out of the comparison fails on its own line.
  EXPECT_FALSE(BatchMethodChanged(loaded, loaded));
  EXPECT_TRUE(BatchMethodChanged(loaded, Batch(0, "D:", "TMP.BAT", "QXBASE.BAT")));
  EXPECT_TRUE(BatchMethodChanged(loaded, Batch(1, "E:", "TMP.BAT", "QXBASE.BAT")));
  EXPECT_TRUE(BatchMethodChanged(loaded, Batch(1, "D:", "TMP2.BAT", "QXBASE.BAT")));
  // The names differ in case alone, and that already counts as a change, although DOS would open
  // the same file.
  EXPECT_TRUE(BatchMethodChanged(loaded, Batch(1, "D:", "TMP.BAT", "qxbase.bat")));
}

TEST(MenuBatch, PathsFollowTheLoadedMethod) {
  const struct {
    const char* what;
    BatchSettingsRec loaded, current;
    // The loaded settings decide which file is edited: MENU.BAT when the temporary batch was off,
    // else the old temporary batch, where the call of the old base is looked for. The current
    // settings decide the new target: MENU.BAT when the method goes from on to off, else the new
    // base name.
    MenuBatchPaths paths;
  } cases[] = {
      {"no temporary batch before: MENU.BAT calls the new base, which ends with the temporary batch",
       Batch(0, "D:", "OLD.BAT", "OLDBASE.BAT"), Batch(1, "E:\\", "NEW.BAT", "NEWBASE.BAT"),
       {"A:\\QX\\MENU.BAT", "A:\\QX\\MENU.BAT", "A:\\QX\\NEWBASE.BAT", true, "E:\\NEW.BAT"}},
      {"only the temporary name changed, the method still off: the first row all the same",
       Batch(0, "D:", "OLD.BAT", "QXBASE.BAT"), Batch(0, "D:", "NEW.BAT", "QXBASE.BAT"),
       {"A:\\QX\\MENU.BAT", "A:\\QX\\MENU.BAT", "A:\\QX\\QXBASE.BAT", true, "D:NEW.BAT"}},
      {"temporary batch switched off: the old temporary batch now calls MENU.BAT",
       Batch(1, "D:", "OLD.BAT", "OLDBASE.BAT"), Batch(0, "E:", "NEW.BAT", "NEWBASE.BAT"),
       {"A:\\QX\\OLDBASE.BAT", "D:OLD.BAT", "A:\\QX\\MENU.BAT", false, ""}},
      {"temporary batch on before and after",
       Batch(1, "D:", "OLD.BAT", "OLDBASE.BAT"), Batch(1, "E:", "NEW.BAT", "NEWBASE.BAT"),
       {"A:\\QX\\OLDBASE.BAT", "D:OLD.BAT", "A:\\QX\\NEWBASE.BAT", true, "E:NEW.BAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The directory is joined to a name with a backslash, but the temporary drive and name are
    // joined as they are: "E:\" gives E:\NEW.BAT, while "D:" gives D:NEW.BAT, which DOS takes
    // relative to the current directory of that drive.
    const MenuBatchPaths paths = BuildMenuBatchPaths("A:\\QX", c.loaded, c.current);
    EXPECT_EQ(paths.callKey, c.paths.callKey);
    EXPECT_EQ(paths.caller, c.paths.caller);
    EXPECT_EQ(paths.base, c.paths.base);
    EXPECT_EQ(paths.hasTempLine, c.paths.hasTempLine);
    EXPECT_EQ(paths.tempLine, c.paths.tempLine);
  }
}

TEST(MenuBatch, BaseBatchText) {
  // The three empty paths play no part here; the text depends on the flag and the temporary line.
  MenuBatchPaths paths{"", "", "", true, "D:TMP.BAT"};
  // The temporary batch is named on the last line, so DOS gets to it after the launcher has ended.
  // Without CALL, control passes to that batch and does not come back.
  EXPECT_EQ(BaseBatchText(paths),
            Crlf("ECHO OFF\nQXMENU /%1 /%2 /%3 /%4 /%5\nECHO OFF\nD:TMP.BAT\n"));
  // The line's text is still set, so this shows that the flag alone decides whether it is written.
  paths.hasTempLine = false;
  EXPECT_EQ(BaseBatchText(paths), Crlf("ECHO OFF\nQXMENU /%1 /%2 /%3 /%4 /%5\nECHO OFF\n"));
}

TEST(MenuBatch, CallLineRewritten) {
  // A line that starts with the first path is the call line, and the third path takes its place.
  // The other members have no influence on the rewriting.
  const MenuBatchPaths paths{"A:\\QX\\OLD.BAT", "", "A:\\QX\\NEW.BAT", false, ""};
  const struct {
    const char* what;
    std::string caller;
    // The expected text shows that the path is swapped and the rest of the line is kept. One TAB
    // right after the old path is lost, as with a value read by key, while a space stays.
    std::string rewritten;  // empty: no call line
  } cases[] = {
      {"arguments after a TAB follow the new path directly",
       Crlf("ECHO OFF\nA:\\QX\\OLD.BAT\t/X /Y\n"), Crlf("ECHO OFF\nA:\\QX\\NEW.BAT/X /Y\n")},
      {"the lines after the call line are kept, as a GOTO may still reach them",
       Crlf("IF \"%1\"==\"\" GOTO END\nA:\\QX\\OLD.BAT %1\n:END\nECHO bye\n"),
       Crlf("IF \"%1\"==\"\" GOTO END\nA:\\QX\\NEW.BAT %1\n:END\nECHO bye\n")},
      {"a call line that is the first line is rewritten too", Crlf("A:\\QX\\OLD.BAT\n"),
       Crlf("A:\\QX\\NEW.BAT\n")},
      {"blanks before the call line go; only the first call line changes",
       Crlf("  A:\\QX\\OLD.BAT 1\nA:\\QX\\OLD.BAT 2\n"), Crlf("A:\\QX\\NEW.BAT 1\nA:\\QX\\OLD.BAT 2\n")},
      {"a last line without a line end gets one", "ECHO OFF\r\nA:\\QX\\OLD.BAT",
       Crlf("ECHO OFF\nA:\\QX\\NEW.BAT\n")},
      {"other lines keep their bytes: LF-only ends, long lines",
       "REM " + std::string(200, 'x') + "\nA:\\QX\\OLD.BAT\r\nREM\n",
       "REM " + std::string(200, 'x') + "\nA:\\QX\\NEW.BAT\r\nREM\n"},
      {"a long argument list is kept whole",
       Crlf("A:\\QX\\OLD.BAT " + std::string(150, 'a') + "\n"),
       Crlf("A:\\QX\\NEW.BAT " + std::string(150, 'a') + "\n")},
      {"CALL before the path is not the call line", Crlf("CALL A:\\QX\\OLD.BAT\n"), ""},
      {"no call line", Crlf("ECHO OFF\nQXMENU\n"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Preset so that a caller without a call line can be seen to leave the output alone, besides
    // returning false.
    std::string rewritten = "untouched";
    EXPECT_EQ(RewriteCallLine(c.caller, paths, rewritten), !c.rewritten.empty());
    EXPECT_EQ(rewritten, c.rewritten.empty() ? "untouched" : c.rewritten);
  }
}

}  // namespace
}  // namespace qxm
