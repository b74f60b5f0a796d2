// Checks the demo disk in examples/ as the program sees it: converted to Shift-JIS with CR LF.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/sjis.h"
#include "store/definition_file.h"
#include "store/fep_blocks.h"
#include "store/help_file.h"
#include "store/text_store.h"
#include "store_fixtures.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

// Climbs three folders from tests/unit/store to the top of the tree. The path comes from __FILE__,
// so if the compiler was given a relative source path, the tests find examples/ only from a
// matching working directory.
const fs::path kExamples = fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "examples";

std::string Readable(const std::string& name) { return test::ReadHostFile(kExamples / name); }

// The disk form, written into a scratch directory for the loaders.
fs::path OnDisk(const test::ScratchDir& dir, const std::string& name) {
  test::WriteHostFile(dir / name, ReadableToDisk(Readable(name)));
  return dir / name;
}

// Splits at CR LF and drops the pair: "A\r\nB\r\n" gives "A" and "B", with start going 0, 3, 6 and
// no empty line at the end. A last line without CR LF is a failure and is left out of the result.
std::vector<std::string> DiskLines(const std::string& disk) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < disk.size()) {
    size_t end = disk.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "a line without CR LF at " << start;
    // EXPECT_NE records the failure but does not stop the loop. Without this break, npos + 2 would
    // wrap to 1 and the split would begin again near the start, without end.
    if (end == std::string::npos) break;
    lines.push_back(disk.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(DemoDisk, EveryCharacterHasAShiftJisForm) {
  for (const char* name : {"QXMENU.DAT", "QX.DEF", "MENU.BAT", "QXMCUST.HLP"}) {
    SCOPED_TRACE(name);
    std::string readable = Readable(name);
    ASSERT_FALSE(readable.empty());
    // The round trip shows up a character with no Shift-JIS form: it could not come back as the
    // same UTF-8 bytes.
    EXPECT_EQ(SjisToUtf8(Utf8ToSjis(readable)), readable);
    for (const std::string& line : DiskLines(ReadableToDisk(readable))) {
      // The limit counts Shift-JIS bytes, not characters: 63 full-width characters take 126 and
      // pass, 64 take 128 and fail. The line is turned back into UTF-8 only for the message.
      EXPECT_LE(line.size(), 127u) << SjisToUtf8(line);
    }
  }
}

TEST(DemoDisk, DataFileLoadsWithItsSectionsInOrder) {
  test::ScratchDir dir;
  // Starts as true so that the check below passes only if LoadFile itself clears it.
  bool truncated = true;
  ASSERT_GT(LoadFile(OnDisk(dir, "QXMENU.DAT"), DataBuffer, &truncated), 0);
  EXPECT_FALSE(truncated);
  EXPECT_LE(DataBuffer.Size(), kDataCapacity);

  // The anchors, the menu header and the end marker, each once and in this order.
  std::vector<int> positions;
  // The index into positions is the section number used below: the anchors come first from 0, then
  // the menu header at 7 and the end marker at 8. Another anchor in kSectionHeaders would shift
  // those last two and the section numbers of the groups.
  for (const char* header : kSectionHeaders) positions.push_back(FindLineAt(DataBuffer, 0, header));
  positions.push_back(FindLineAt(DataBuffer, 0, kMenuSectionHeader));
  positions.push_back(FindLineAt(DataBuffer, 0, kEndMarker));
  for (size_t i = 0; i < positions.size(); ++i) {
    // FindLineAt gives a byte offset, negative when there is no such line. Offset 0 is refused as
    // well, so no header may open the file.
    ASSERT_GT(positions[i], 0) << "header " << i;
    if (i > 0) {
      EXPECT_LT(positions[i - 1], positions[i]) << "header " << i;
    }
  }

  // Each key stands in the section where a missing one would be inserted: before its anchor and
  // after the one before it.
  struct KeyGroup {
    int section;  // the anchor that follows the key
    std::vector<std::string> keys;
  };
  // The rows must stay in section order, because the loops below add their generated keys through
  // groups[1], groups[4] and groups[6].
  std::vector<KeyGroup> groups = {
      {0, {"TITLE_COLOR", "SUNDAY_COLOR", "SATURDAY_COLOR", "HOLIDAY_COLOR", "HOLIDAY2_COLOR",
           "PERHOLI_COLOR", "INFO_COLOR", "FKEY_COLOR", "TIME_COLOR", "PERSONAL_COLOR",
           "EVENT_COLOR", "MENU_NUM_COLOR", "MAIN_COLOR"}},
      {1, {"BACK_COLOR:", "COL_DATA_TOP:", "COL_DATA_END:"}},
      {2, {"RETRACT:", "ECHO_ON:", "BEEP_CHANGE:", "LOOK_KEY_CHANGE:", "MAIN_PATH_SET:",
           "LIST_BAR_CG:", "F40_COMMAND:", "HIST_DRV:", "Z_KEY_COMMAND:", "EDITOR:", "PRINTER:",
           "TODAY_BLINK:", "SLEEP:", "SCH_INDICATION:", "SCH_NEXT_TIME:", "ALARM:", "ALARM_PRO:",
           "PRINT_NUM:", "TITLE_GR:", "MENU_TITLE:", "SAVER_TIME:", "SAVER_QX:", "SAVER_PRO_TOP:",
           "SAVER_PRO_END:", "DATA_BACK:", "COMMENT:"}},
      {3, {"MOUSE:", "MOUSE_CHAR_MODE:", "MOUSE_CHAR_COLOR:", "TENKEY_STAT:"}},
      {4, {"TMP_BATCH:", "TMP_BAT_DRIVE:", "TMP_BAT_NAME:", "BAT_NAME:", "CURRENT_DRIVE:",
           "END_DRIVE:", "BAT_TOP:", "BAT_END:", "HOLIDAY_YEAR_CK:"}},
      {5, {"SCH_DELETE:", "EXECUTE_COMMAND:", "MODEM_ATDT:", "CS_CHECK_OFF:", "NTT:",
           "AN_EXTENSION:", "REDIAL_TIME:", "MAS_WAIT:", "ADD_LIST_TOP", "ADD_LIST_END",
           "DIAL_LIST_TOP", "DIAL_LIST_END", "APLLI_LIST_TOP", "APLLI_LIST_END", "PK_LIST_TOP",
           "PK_LIST_END", "PK_MES_TOP", "PK_MES_END"}},
      {6, {}},
  };
  const char* stems[] = {"MAIN_BACK",   "SUB_BACK",    "BAR_BACK",   "ICON_BACK", "LINE_BLACK",
                         "LINE_WHITE", "WLINE_BLACK", "WLINE_WHITE", "MENU_BACK"};
  // Nine stems with three components each add 27 keys to section 1, from MAIN_BACK_COLOR_R to
  // MENU_BACK_COLOR_B.
  for (const char* stem : stems) {
    for (const char* component : {"_COLOR_R", "_COLOR_G", "_COLOR_B"}) {
      groups[1].keys.push_back(std::string(stem) + component);
    }
  }
  for (int month = 1; month <= 12; ++month) {
    groups[4].keys.push_back("SETHOLIDAY" + std::to_string(month));
  }
  for (int key = 1; key <= 20; ++key) {
    // Numbers below ten get a leading zero, so the keys run from FUNCTION01: to FUNCTION20: and
    // none is a prefix of another.
    groups[6].keys.push_back((key < 10 ? "FUNCTION0" : "FUNCTION") + std::to_string(key) + ":");
  }
  for (const KeyGroup& group : groups) {
    for (const std::string& key : group.keys) {
      SCOPED_TRACE(key);
      int line = FindLineAt(DataBuffer, 0, key.c_str());
      ASSERT_GT(line, 0);
      EXPECT_LT(line, positions[group.section]);
      // Section 0 has no anchor before it, so its keys are only checked against the one that
      // follows.
      if (group.section > 0) {
        EXPECT_GT(line, positions[group.section - 1]);
      }
    }
  }

  // Month keys match as prefixes: the first line found for each month must be that month's.
  for (int month = 1; month <= 12; ++month) {
    char value[kLineCapacity];
    std::string key = "SETHOLIDAY" + std::to_string(month);
    int line = FindLineAt(DataBuffer, 0, key.c_str());
    ASSERT_GE(line, 0);
    // SETHOLIDAY1 is 11 bytes long, so the byte at line + 11 must be the tab before the value. Had
    // the line of SETHOLIDAY10 been found first, that byte would be '0'.
    EXPECT_EQ(DataBuffer.bytes[line + key.size()], '\t') << key;
    EXPECT_NE(FindRawValue(DataBuffer, 0, key.c_str(), value), 0);
  }

  // A dozen titles between the menu header and the end marker: both title pages hold some.
  int titles = 0;
  // The search goes on from p + 1, since from p it would find the same title again. The colon in
  // the key keeps TITLE_COLOR and TITLE_GR: from being counted.
  for (int p = FindLineAt(DataBuffer, 0, "TITLE:"); p >= 0;
       p = FindLineAt(DataBuffer, p + 1, "TITLE:")) {
    EXPECT_GT(p, positions[7]);
    EXPECT_LT(p, positions[8]);
    ++titles;
  }
  EXPECT_EQ(titles, 12);
}

TEST(DemoDisk, FrontEndProcessorBlocksAreSound) {
  test::ScratchDir dir;
  ASSERT_GT(LoadFile(OnDisk(dir, "QXMENU.DAT"), DataBuffer), 0);
  // LoadFepNames takes no argument, so the data file has to be in DataBuffer before this call.
  // Here -1 is the result expected of sound blocks, not a sign of failure.
  EXPECT_EQ(LoadFepNames(), -1);
  EXPECT_STREQ(FepNames[0], "標準");
  EXPECT_STREQ(FepNames[1], "ＡＴＯＫ８");
  EXPECT_STREQ(FepNames[2], "ＶＪＥ−β");
  // The demo disk names three entries; the other seven must be empty strings.
  for (int n = 3; n < 10; ++n) EXPECT_STREQ(FepNames[n], "") << n;
}

TEST(DemoDisk, HelpFileHoldsItsPagesWithinItsLimits) {
  test::ScratchDir dir;
  fs::path help = OnDisk(dir, "QXMCUST.HLP");
  // Measured on the converted file, since the Shift-JIS form is what has to fit the buffer.
  EXPECT_LE(fs::file_size(help), static_cast<uintmax_t>(kHelpCapacity));
  LoadHelpFile(help);
  ASSERT_EQ(helpLoaded, 1);
  // These three pages must exist. The loop further down passes over any other page that is
  // missing.
  for (int n : {0, 18, 19}) {
    int first = 0, end = 0;
    EXPECT_TRUE(FindHelpPage(n, first, end)) << n;
  }
  // Every page present is found under its own number, not under a longer one that shares its
  // digits (the start of page 1 must not be taken from page 18), and fits the viewer.
  for (int n = 0; n <= 20; ++n) {
    SCOPED_TRACE(n);
    int first = 0, end = 0;
    if (!FindHelpPage(n, first, end)) continue;
    std::string key = "HELP_PAGE" + std::to_string(n);
    int start = FindLineAt(HelpText, 0, key.c_str());
    // For page 1 the key is 10 bytes long, so this is the byte at start + 10. If the line found
    // were HELP_PAGE18, it would be '8' and the check would fail.
    char after = HelpText.bytes[start + key.size()];
    EXPECT_TRUE(after < '0' || after > '9');
    int lines = 0;
    char line[kLineCapacity];
    // ReadLine returns the offset of the next line, so the count covers the lines from first up
    // to, but not including, end.
    for (int p = first; p < end; p = ReadLine(HelpText, p, line)) ++lines;
    EXPECT_LE(lines, 18);
  }
}

TEST(DemoDisk, DefinitionFileGivesItsColours) {
  test::ScratchDir dir;
  // Definition is shared by the whole program: cleared here so that the values below can only come
  // from QX.DEF, and again at the end so that they do not reach a later test.
  Definition = DefinitionValues{};
  LoadDefinitionFile(OnDisk(dir, "QX.DEF"));
  EXPECT_EQ(Definition.backRed, 6);
  EXPECT_EQ(Definition.backGreen, 7);
  EXPECT_EQ(Definition.backBlue, 10);
  EXPECT_EQ(Definition.lineColour, 4);
  EXPECT_EQ(Definition.startBeep, 1);
  Definition = DefinitionValues{};
}

TEST(DemoDisk, MenuBatchStartsTheLauncher) {
  std::vector<std::string> lines = DiskLines(ReadableToDisk(Readable("MENU.BAT")));
  // Comparing whole vectors also fixes the number of lines and their order.
  EXPECT_EQ(lines, (std::vector<std::string>{"ECHO OFF", "QXMENU /%1 /%2 /%3 /%4 /%5", "ECHO OFF"}));
}

}  // namespace
}  // namespace qxm
