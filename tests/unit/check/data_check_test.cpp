// The --check report: one small data file per kind of finding, each with the exact line the
// report gives, and the demo disk, which must check clean.
#include "check/data_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "menu/menu_model.h"
#include "store/sjis.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "store/file_ops.h"
#include "store/journal.h"
#include "store/text_store.h"
#include "../store/store_fixtures.h"

// Tests the check at two levels. The lower one loads a text into the program's shared data text
// with SetDataText and compares the findings of CheckLoadedFiles, written as "file:line: message".
// The upper one calls QxmMain with --check on scratch folders and compares the exit code and the
// captured output. Cases start from one clean text and change a few bytes, so an expected line
// number is that text's numbering after the change. The loaded text and ShellState outlast a call,
// so the helpers load their text anew before they check it. String literals here are Shift-JIS,
// which is why messages and UTF-8 fixtures pass through SjisToUtf8.
int QxmMain(int argc, char** argv);

namespace qxm {
namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// A data file the report finds nothing in: every section header, the twelve month lines, one FEP
// block and one title. Line numbers in the cases below count from this text.
const std::string kCleanData =
    ";base\n"                               // 1
    "TITLE_COLOR\t7\n"                      // 2
    ";★ＱＸＭＥＮＵ独自の背景色の設定\n"   // 3
    "★【動作環境の設定】\n"                // 4
    ";★ＭＥＮＵ用のマウス設定\n"           // 5
    ";★ＭＥＮＵ用のバッチ設定\n"           // 6
    "SETHOLIDAY1\t\nSETHOLIDAY2\t\nSETHOLIDAY3\t\nSETHOLIDAY4\t\n"     // 7-10
    "SETHOLIDAY5\t\nSETHOLIDAY6\t\nSETHOLIDAY7\t\nSETHOLIDAY8\t\n"     // 11-14
    "SETHOLIDAY9\t\nSETHOLIDAY10\t\nSETHOLIDAY11\t\nSETHOLIDAY12\t\n"  // 15-18
    "★【ＱＸｍａｎａｇｅｒの設定】\n"      // 19
    "★【ファンクションキーの設定】\n"      // 20
    "【ＦＥＰデーター】\n"                  // 21
    "QXFEP1;ATOK\n"                         // 22
    "FEP_END1\n"                            // 23
    "★【メニューの設定】\n"                // 24
    "TITLE:A\n"                             // 25
    "\tDIR\n"                               // 26
    "END OF QXMENUDAT\n";                   // 27

// Builds the overlong lists of the case table. With numbered, each copy gets its number from 1 and
// an LF: Repeat("P;C", 2, true) gives "P;C1\nP;C2\n". Without it the line must bring its own LF,
// as "\tDIR\n" does, or the copies run together into one line. The result has LF ends, so callers
// pass it through test::Crlf.
std::string Repeat(const std::string& line, int times, bool numbered = false) {
  std::string out;
  for (int i = 1; i <= times; ++i) out += numbered ? line + std::to_string(i) + "\n" : line;
  return out;
}

// One replacement of the first place where from occurs. It is matched against the CR LF text, so a
// from that covers a line end must spell it "\r\n".
struct Edit {
  std::string from, to;
};

// The expected list is the complete report in its order; an empty list says the edited text is
// still without findings.
struct Case {
  const char* name;
  std::vector<Edit> edits;  // applied to the disk form (CR LF) of the clean text, in order
  std::vector<std::string> expected;
};

// Runs the load, preparation and check steps on one data file, with empty companion texts so that
// only data file findings can appear. SetDataText is tested with EXPECT_TRUE because googletest's
// ASSERT macros return without a value and do not compile in a function that returns one.
std::vector<std::string> Findings(const std::string& disk) {
  EXPECT_TRUE(SetDataText(disk));
  // ShellState is a global that keeps its values between calls. Without a fresh record, what an
  // earlier case or a whole QxmMain run left there could reach this one.
  ShellState = ShellStateRec{};
  // Takes no argument because it works on the text just loaded, so it must follow SetDataText. Its
  // result tells the check whether the text was UTF-8; dropping it would lose the findings the
  // Unicode test below expects.
  const Utf8DataFile utf8 = PrepareLoadedData();
  std::vector<std::string> lines;
  // The three CheckedText places are the companions. The help page tests fill the second one;
  // "DAT" is simply the name that the data file's findings carry.
  for (const CheckFinding& f : CheckLoadedFiles("DAT", CheckedText{}, CheckedText{}, CheckedText{}, utf8))
    lines.push_back(f.file + ":" + std::to_string(f.line) + ": " + f.message);
  return lines;
}

TEST(DataCheck, CleanDataFileHasNoFindings) {
  EXPECT_EQ(Findings(test::Crlf(kCleanData)), std::vector<std::string>{});
}

// Each case starts from a fresh copy of the clean text, so cases do not influence each other and
// can be added in any order. Adding or removing a line in kCleanData shifts the expected numbers
// of the cases after it.
TEST(DataCheck, EachKindOfFindingNamesItsLine) {
  // With the tab before it this makes a line of 131 bytes, which a save cuts to 127.
  const std::string d130(130, 'D');
  const Case cases[] = {
      {"long line", {{"\tDIR\r\n", "\t" + d130 + "\r\n"}},
       {"DAT:26: line of 131 bytes: a save cuts it to 127 bytes"}},
      {"long line with a kanji across the cut", {{"\tDIR\r\n", "\t" + std::string(125, 'D') + "漢字\r\n"}},
       {"DAT:26: line of 130 bytes: a save cuts it to 126 bytes"}},
      {"NUL byte", {{"\tDIR\r\n", "\tD\0IR\r\n"s}},
       {"DAT:26: NUL byte in the line: the editor reads the line only up to it (a save keeps the bytes)"}},
      {"lone lead byte", {{"\tDIR\r\n", "\tDIR\x82\r\n"}},
       {"DAT:26: invalid Shift-JIS: a lead byte without its second byte"}},
      {"byte that is no character", {{"\tDIR\r\n", "\tD\xFDIR\r\n"}},
       {"DAT:26: invalid Shift-JIS: a byte that is no character"}},
      {"end-of-file mark inside", {{"\tDIR\r\n", "\tD\x1AIR\r\n"}},
       {"DAT:26: end-of-file mark 0x1A inside the text: DOS programs stop reading here"}},
      {"final end-of-file mark is fine", {{"END OF QXMENUDAT\r\n", "END OF QXMENUDAT\r\n\x1A"}}, {}},
      {"LF alone", {{"\tDIR\r\n", "\tDIR\n"}, {"TITLE:A\r\n", "TITLE:A\n"}},
       {"DAT:25: line ends with LF alone (2 lines in all): a save writes CR LF"}},
      {"lone CR", {{"\tDIR\r\n", "\tDIR\rX\r\n"}},
       {"DAT:26: lone CR, taken as a line end (1 in all): a save writes CR LF"}},
      {"a DOS device as the base batch", {{"バッチ設定\r\n", "バッチ設定\r\nBAT_NAME:\tNUL.BAT\r\n"}},
       {"DAT:7: BAT_NAME: names NUL.BAT, a DOS device and never a file: the batch rewrite refuses it"}},
      {"a DOS device as the temporary batch",
       {{"バッチ設定\r\n", "バッチ設定\r\nTMP_BAT_DRIVE:\tA:\\\r\nTMP_BAT_NAME:\tcon\r\n"}},
       {"DAT:8: TMP_BAT_NAME: names con, a DOS device and never a file: the batch rewrite refuses it"}},
      {"section header missing", {{";★ＭＥＮＵ用のマウス設定\r\n", ""}},
       {"DAT:1: no section header \";★ＭＥＮＵ用のマウス設定\": settings inserted before it (the "
        "environment settings) go to the start of the text instead"}},
      {"FEP header missing", {{"【ＦＥＰデーター】\r\n", ""}},
       {"DAT:1: no line \"【ＦＥＰデーター】\": the batch settings offer no front-end-processor "
        "registration"}},
      {"end marker missing", {{"END OF QXMENUDAT\r\n", ""}},
       {"DAT:1: \"END OF QXMENUDAT\" is missing: the main screen lists no titles and every title or "
        "submenu the user stores is refused"}},
      {"menu header missing", {{"★【メニューの設定】\r\n", ""}},
       {"DAT:1: no menu header \"★【メニューの設定】\": the main screen lists no titles; those added "
        "there are stored but not shown"}},
      {"title before the menu header", {{"★【メニューの設定】\r\n", "TITLE:B\r\n★【メニューの設定】\r\n"}},
       {"DAT:24: \"TITLE:B\" stands before the menu header: the main screen does not list it"}},
      {"title after the end marker", {{"END OF QXMENUDAT\r\n", "END OF QXMENUDAT\r\nTITLE:C\r\n"}},
       {"DAT:28: \"TITLE:C\" stands after \"END OF QXMENUDAT\": the main screen does not list it"}},
      {"seventeen titles", {{"TITLE:A\r\n\tDIR\r\n", test::Crlf(Repeat("TITLE:T", 17, true))}},
       {"DAT:41: the 17th title: the main screen lists 16 titles; this one and those after it stay "
        "in the file but cannot be edited"}},
      {"nine submenus", {{"\tDIR\r\n", test::Crlf(Repeat("\tSUBMENU:S", 9, true))}},
       {"DAT:34: the 9th submenu of title \"A\": a title lists 8 submenus; this one and those after "
        "it stay in the file but cannot be edited"}},
      {"33 lines in a record", {{"\tDIR\r\n", test::Crlf(Repeat("\tDIR\n", 33))}},
       {"DAT:58: title \"A\" has more than 32 lines: the edit dialog shows the first 32; storing the "
        "record keeps the rest after them"}},
      {"33 lines in a submenu", {{"\tDIR\r\n", test::Crlf("\tSUBMENU:S\n" + Repeat("\t\tDIR\n", 33))}},
       {"DAT:59: submenu \"S\" has more than 32 lines: the edit dialog shows the first 32; storing "
        "the record keeps the rest after them"}},
      {"title header with a comment", {{"TITLE:A\r\n", "TITLE:A\t;note\r\n"}},
       {"DAT:25: \"TITLE:A\t;note\": storing the record after an edit writes it as \"TITLE:A\""}},
      {"submenu name longer than its slot", {{"\tDIR\r\n", "\tSUBMENU:" + std::string(33, 'S') + "\r\n"}},
       {"DAT:26: \"SUBMENU:" + std::string(33, 'S') + "\": storing the record after an edit writes it as "
        "\"SUBMENU:" + std::string(32, 'S') + "\""}},
      {"FEP number above 9 in a record", {{"\tDIR\r\n", "\tQXFEP12\r\n\tDIR\r\n"}},
       {"DAT:26: QXFEP12 in title \"A\" names no front-end processor (0-9): the editor keeps the "
        "line as a command line"}},
      {"FEP block without its end line", {{"FEP_END1\r\n", ""}},
       {"DAT:22: QXFEP1 has no FEP_END1 line after it: the editor stops with "
        "\"1番のデータが不正です！\" when it shows the front-end processors"}},
      {"eleven commands in an FEP block", {{"FEP_END1\r\n", test::Crlf(Repeat("C", 11, true)) + "FEP_END1\r\n"}},
       {"DAT:33: QXFEP1 has more than 10 command lines: the page shows the first 10, and storing the "
        "block drops the rest"}},
      {"FEP name of 11 bytes", {{"QXFEP1;ATOK\r\n", "QXFEP1;ATOK8PROFES\r\n"}},
       {"DAT:22: QXFEP1's name has 11 bytes: the editor shows its first 10, and storing the block writes "
        "only those"}},
      {"33 palette sets",
       {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nCOL_DATA_TOP:\r\n" +
                                   test::Crlf(Repeat(std::string(27, '1') + "\t\t;;S", 33, true)) +
                                   "COL_DATA_END:\r\n"}},
       {"DAT:36: COL_DATA_TOP: holds more than 32 lines: the set chooser offers the first 32"}},
      {"seven external programs",
       {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nAPLLI_LIST_TOP\r\n" + test::Crlf(Repeat("P;C", 7, true)) +
                                   "APLLI_LIST_END\r\n"}},
       {"DAT:10: APLLI_LIST_TOP holds more than 6 lines: its page shows the first 6, and storing the "
        "external programs drops the rest"}},
      {"manager list entries that storing changes",
       {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nADD_LIST_TOP\r\nX;Y;Z\r\nADD_LIST_END\r\n"
                                   "PK_MES_TOP\r\nA B;C\r\nNONE\r\n\r\n;C\r\n1;2;3\r\n" + std::string(33, 'L') +
                                   ";L\r\nPK_MES_END\r\n"}},
       {"DAT:7: storing the pager messages writes this entry as \"A;C\"",
        "DAT:8: entry with an empty field: storing the pager messages drops this line",
        "DAT:10: entry with an empty field: storing the pager messages drops this line",
        "DAT:11: storing the pager messages writes this entry as \"1;3\"",
        "DAT:12: storing the pager messages writes this entry as \"" + std::string(31, 'L') + ";L\""}},
      {"FEP number above 9", {{"QXFEP1;ATOK\r\nFEP_END1\r\n", "QXFEP12;VJE\r\nFEP_END12\r\n"}},
       {"DAT:22: QXFEP12: front-end processors are numbered 0-9; the editor takes this line for "
        "number 1's header"}},
      {"palette-set end before start", {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nCOL_DATA_END:\r\nCOL_DATA_TOP:\r\n"}},
       {"DAT:4: COL_DATA_TOP: has no COL_DATA_END: after it: the editor does not read the palette "
        "sets; storing them closes the list right after this line"}},
      {"palette-set end alone", {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nCOL_DATA_END:\r\n"}},
       {"DAT:3: COL_DATA_END: without COL_DATA_TOP:: the editor does not read the palette sets; a "
        "saved set makes a new block before \"★【動作環境の設定】\" and this line stays"}},
      {"saver list without its end", {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nSAVER_PRO_TOP:\r\n"}},
       {"DAT:3: SAVER_PRO_TOP: has no SAVER_PRO_END: after it: the editor does not read the "
        "screen-saver list; storing them closes the list right after this line"}},
      {"list end without its start", {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nDIAL_LIST_END\r\n"}},
       {"DAT:3: DIAL_LIST_END without DIAL_LIST_TOP: the editor does not read the memory dial; "
        "storing them puts a new DIAL_LIST_TOP line before this one"}},
      {"a whole list is fine", {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nPK_MES_TOP\r\nA;B\r\nPK_MES_END\r\n"}}, {}},
      {"month line missing", {{"SETHOLIDAY3\t\r\n", ""}},
       {"DAT:7: no SETHOLIDAY3 line: the holiday calendar cannot store that month's holidays"}},
      {"month 10 before month 1",
       {{"SETHOLIDAY10\t\r\n", ""}, {"SETHOLIDAY1\t\r\n", "SETHOLIDAY10\t\r\nSETHOLIDAY1\t\r\n"}},
       {"DAT:7: SETHOLIDAY10 stands before SETHOLIDAY1: the launcher, which matches keys by prefix, "
        "reads this line for month 1"}},
      {"month 1 missing, month 10 read for it", {{"SETHOLIDAY1\t\r\n", ""}},
       {"DAT:7: no SETHOLIDAY1 line: the holiday calendar cannot store that month's holidays",
        "DAT:15: SETHOLIDAY10 has no SETHOLIDAY1 before it: the launcher, which matches keys by "
        "prefix, reads this line for month 1"}},
      {"month line twice", {{"SETHOLIDAY5\t\r\n", "SETHOLIDAY5\t\r\nSETHOLIDAY5\t3\r\n"}},
       {"DAT:12: SETHOLIDAY5 appears again: only its line 11 is read"}},
      {"settings key twice", {{"TITLE_COLOR\t7\r\n", "TITLE_COLOR\t7\r\nTITLE_COLOR\t3\r\n"}},
       {"DAT:3: TITLE_COLOR appears again: only its line 2 is read"}},
      {"settings key on the first line and again", {{";base\r\n", "MOUSE:-\r\n"}, {"TITLE_COLOR\t7\r\n", "MOUSE:+\r\n"}},
       {"DAT:2: MOUSE: appears again: only its line 1 is read"}},
  };
  for (const Case& c : cases) {
    // Adds the case name to a failure message, which otherwise would show only the two lists from
    // the one shared comparison.
    SCOPED_TRACE(c.name);
    std::string disk = test::Crlf(kCleanData);
    // Edits run in order, each on the result of the one before. The case that moves month 10
    // depends on it: it removes the old SETHOLIDAY10 line first, because after the insertion a
    // search would find the new line, which stands earlier.
    for (const Edit& edit : c.edits) {
      const size_t at = disk.find(edit.from);
      // A missing from would otherwise reach replace with npos, which throws std::out_of_range.
      // The assertion ends the whole test and shows the text as UTF-8, so that Japanese is
      // readable in the log.
      ASSERT_NE(at, std::string::npos) << "the fixture lacks " << SjisToUtf8(edit.from);
      disk.replace(at, edit.from.size(), edit.to);
    }
    // Compares the full lists, so a second, unexpected finding fails a case just as a missing or
    // reworded one does.
    EXPECT_EQ(Findings(disk), c.expected);
  }
}

// A data file saved as UTF-8 is named once and then checked as the start-up converts it: the
// clean text in UTF-8 has that one finding and no other. A character Shift-JIS lacks stops the
// check of the data file there. Shift-JIS text is never taken for UTF-8.
TEST(DataCheck, UnicodeDataFileIsNamedOnceAndCheckedConverted) {
  const std::string utf8Clean = test::Crlf(SjisToUtf8(kCleanData));
  EXPECT_EQ(Findings(utf8Clean),
            std::vector<std::string>{"DAT:3: the text is UTF-8, not Shift-JIS: the editor offers to convert "
                                     "it when it starts; what follows is found in the converted text"});
  std::string withEmoji = utf8Clean;
  withEmoji.replace(withEmoji.find("TITLE:A"), 7, "TITLE:\xF0\x9F\x98\x80");
  EXPECT_EQ(Findings(withEmoji),
            (std::vector<std::string>{
                "DAT:3: the text is UTF-8, not Shift-JIS, and the editor cannot convert it",
                "DAT:25: a character Shift-JIS lacks: the editor ends at start-up (iconv -f UTF-8 -t CP932 names it)"}));
  for (const std::string& line : Findings(test::Crlf(kCleanData)))
    EXPECT_EQ(line.find("UTF-8"), std::string::npos) << line;
}

// A companion saved as UTF-8 is said once, instead of every line's bytes and widths.
TEST(DataCheck, UnicodeCompanionIsNamedOnce) {
  std::string page = "HELP_PAGE0\r\n";
  for (int i = 0; i < 30; ++i) page += std::string(40, ' ') + "\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97\n";
  page += "HELP_PAGE_END0\r\n";
  // The TextBlock built below holds a plain pointer into this vector, so the vector must neither
  // be resized nor go away before the check has run. The 16 zero bytes after the text keep it
  // terminated.
  std::vector<char> storage(page.size() + 16, '\0');
  std::copy(page.begin(), page.end(), storage.begin());
  CheckedText help;
  help.name = "HLP";
  // The fields are the buffer, its capacity and the used length. The last is the index of the
  // final byte, not a count, hence the - 1.
  help.block = TextBlock{storage.data(), static_cast<int>(page.size()), static_cast<int>(page.size()) - 1};
  help.fileSize = static_cast<int>(page.size());
  EXPECT_TRUE(SetDataText(test::Crlf(kCleanData)));
  std::vector<std::string> lines;
  for (const CheckFinding& f : CheckLoadedFiles("DAT", CheckedText{}, help, CheckedText{}))
    lines.push_back(f.file + ":" + std::to_string(f.line) + ": " + f.message);
  EXPECT_EQ(lines, std::vector<std::string>{"HLP:2: the text is UTF-8, not Shift-JIS: the editor shows its Japanese "
                                            "as other characters (iconv -f UTF-8 -t CP932 converts it)"});
}

TEST(DataCheck, HelpPagesAndCompanionCapacity) {
  // The companion's capacity is 15360 bytes; the extra 16 leave room for the terminating NUL when
  // a text fills it completely, as the last case does.
  std::vector<char> storage(15360 + 16, '\0');
  // A used length of -1 is the empty text under the rule that it is the last byte's index; run
  // sets the real value before each check.
  CheckedText help{"HLP", TextBlock{storage.data(), 15360, -1}, false, 0, {}};
  // Puts a text into the shared buffer and returns the report lines. It captures by reference, so
  // help and storage are reused from call to call, and a text may have at most 15375 bytes to
  // leave space for its NUL.
  auto run = [&](const std::string& text, bool truncated) {
    std::copy(text.begin(), text.end(), storage.begin());
    // Ends the text here because the buffer may still hold the tail of a longer text from the call
    // before.
    storage[text.size()] = '\0';
    help.block.usedLength = static_cast<int>(text.size()) - 1;
    help.truncated = truncated;
    // The real size of a truncated file cannot come from the text, so a fixed 20000 is used; the
    // last expected message quotes it.
    help.fileSize = truncated ? 20000 : static_cast<int>(text.size());
    EXPECT_TRUE(SetDataText(test::Crlf(kCleanData)));
    std::vector<std::string> lines;
    for (const CheckFinding& f : CheckLoadedFiles("DAT", CheckedText{}, help, CheckedText{}))
      lines.push_back(f.file + ":" + std::to_string(f.line) + ": " + f.message);
    return lines;
  };
  EXPECT_EQ(run(test::Crlf("HELP_PAGE0\nA\nHELP_PAGE_END0\nHELP_PAGE1\nB\n"), false),
            std::vector<std::string>{"HLP:4: HELP_PAGE1 has no HELP_PAGE_END1 line after it: the page is never shown"});
  // HELP_PAGE1 is the beginning of HELP_PAGE10, so a search by prefix for page 1 stops at the
  // wrong header when page 10 stands first. Both pages are closed here, which leaves the order as
  // the sole finding.
  EXPECT_EQ(run(test::Crlf("HELP_PAGE10\nA\nHELP_PAGE_END10\nHELP_PAGE1\nB\nHELP_PAGE_END1\n"), false),
            std::vector<std::string>{"HLP:1: \"HELP_PAGE10\" stands before HELP_PAGE1: help page 1 shows the wrong page"});
  // 75 columns fit; a full-width character takes two, a half-width kana one.
  std::string page = "HELP_PAGE0\n";
  page.append(75, 'A').append("\n　").append(74, 'B').append("\n").append(74, 'C').append("ｱ\nHELP_PAGE_END0\n");
  EXPECT_EQ(run(test::Crlf(page), false),
            std::vector<std::string>{"HLP:3: help line of 76 columns: what stands past column 75 stays on "
                                     "the screen after the page closes"});
  // The viewer's 18 rows: the 19th line is the first it never shows, however wide it is.
  std::string tall = "HELP_PAGE0\n";
  for (int i = 0; i < 18; ++i) tall += "A\n";
  tall.append(80, 'B').append("\nHELP_PAGE_END0\n");
  EXPECT_EQ(run(test::Crlf(tall), false),
            std::vector<std::string>{"HLP:20: help page line 19: the viewer shows the first 18 lines of a "
                                     "page, not this one or those after it"});
  std::string full;
  while (full.size() < 15360) full += test::Crlf("HELP_PAGE0\nHELP_PAGE_END0\n");
  full.resize(15360);
  EXPECT_EQ(run(full, true),
            std::vector<std::string>{"HLP:1098: the file is 20000 bytes: the editor reads only its first 15360, up to this line"});
}

// The whole run through the entry: the demo disk checks clean; findings give exit code 1 and one
// UTF-8 line each; an unreadable data file gives its start-up message and 255.
TEST(DataCheck, EntryRunsTheCheckWithoutAScreen) {
  // The path is built from this source file's own place, three folders up, so the test does not
  // depend on the working directory as long as __FILE__ is an absolute path.
  const fs::path examples = fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "examples";
  test::ScratchDir disk;
  for (const char* name : {"QXMENU.DAT", "QX.DEF", "MENU.BAT", "QXMCUST.HLP"})
    test::WriteHostFile(disk / name, ReadableToDisk(test::ReadHostFile(examples / name)));
  // Runs the program's entry within the test process, returns its exit code and hands its standard
  // output back through out.
  auto check = [&](std::string& out) {
    std::string home = "--home=" + disk.path.string();
    std::vector<std::string> words = {"qxmcust", "--check", home};
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change after this loop and must
    // live until QxmMain returns.
    for (std::string& w : words) argv.push_back(w.data());
    ::testing::internal::CaptureStdout();
    const int code = QxmMain(static_cast<int>(argv.size()), argv.data());
    out = ::testing::internal::GetCapturedStdout();
    return code;
  };
  // Lists names with sizes, sorted because a directory iterator gives no fixed order. It shows
  // files added, removed or resized, not a rewrite of the same length.
  auto files = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(disk.path))
      names.push_back(entry.path().filename().string() + " " + std::to_string(entry.file_size()));
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();
  std::string out;
  EXPECT_EQ(check(out), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(files(), before) << "the check wrote to the disk";

  // The batch rewrite reads its caller whole and keeps every line but the call line byte for
  // byte: LF line ends, long lines and a file past 10000 bytes are nothing to report, and a
  // fault far into it is found.
  std::string caller = "ECHO OFF\nREM " + std::string(200, 'y') + "\n";
  for (int i = 0; i < 1300; ++i) caller += "REM pad\n";
  test::WriteHostFile(disk / "MENU.BAT", caller + "REM \xFD\n");
  EXPECT_EQ(check(out), 1);
  EXPECT_EQ(out, (disk / "MENU.BAT").string() + ":1303: invalid Shift-JIS: a byte that is no character\n");
  // The same file without its last line must pass, which shows that the finding came from the one
  // bad byte and not from the length or the LF ends.
  test::WriteHostFile(disk / "MENU.BAT", caller);
  EXPECT_EQ(check(out), 0);
  EXPECT_EQ(out, "");

  std::string data = test::ReadHostFile(disk / "QXMENU.DAT");
  data.replace(data.find("END OF QXMENUDAT\r\n"), 18, "");
  test::WriteHostFile(disk / "QXMENU.DAT", data);
  EXPECT_EQ(check(out), 1);
  EXPECT_EQ(out, (disk / "QXMENU.DAT").string() +
                     ":1: \"END OF QXMENUDAT\" is missing: the main screen lists no titles and every "
                     "title or submenu the user stores is refused\n");

  // The message goes to standard output like the findings, and gives the DOS name as well as the
  // host path.
  fs::remove(disk / "QXMENU.DAT");
  EXPECT_EQ(check(out), 255);
  EXPECT_EQ(out, "can not read data file!\nthe data file A:\\QXMENU.DAT (" + (disk / "QXMENU.DAT").string() +
                     "): No such file or directory (looked for in the program's folder A:)\n");
}

// The exit codes these tests see are 0 for no findings, 1 for findings, 2 for a disk that cannot
// be mounted and 255 for a data file that cannot be read.
struct CheckRun {
  int exitCode;
  std::string output, errors;
};

// Takes words by value because it puts the program name and --check in front. The pointers are
// collected only after that insertion, since it can move every string.
CheckRun RunCheckCommand(std::vector<std::string> words) {
  words.insert(words.begin(), {"qxmcust", "--check"});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int code = QxmMain(static_cast<int>(argv.size()), argv.data());
  // Reading a capture also ends it. googletest allows one capture per stream at a time, so both
  // must be read here before the helper is called again.
  CheckRun run{code, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  return run;
}

// Several disks in one run, each under its own names, the exit code the worst of them. Each
// folder's path begins "/t", which as a DOS option would be /T: a path is never an option, while
// /D beside them still names the data file of each.
TEST(DataCheck, SeveralDisksInOneRun) {
  test::ScratchDir clean, broken, empty;
  test::WriteHostFile(clean / "QXMENU.DAT", test::Crlf(kCleanData));
  std::string data = test::Crlf(kCleanData);
  data.replace(data.find("END OF QXMENUDAT\r\n"), 18, "");
  test::WriteHostFile(broken / "QXMENU.DAT", data);
  const std::string missingEnd = ":1: \"END OF QXMENUDAT\" is missing: the main screen lists no titles and every "
                                 "title or submenu the user stores is refused\n";

  CheckRun run = RunCheckCommand({clean.path.string(), broken.path.string()});
  EXPECT_EQ(run.exitCode, 1);
  // The clean disk adds no text, not even its name, so the output is the broken disk's finding
  // alone.
  EXPECT_EQ(run.output, (broken / "QXMENU.DAT").string() + missingEnd);

  // The unreadable disk stands in the middle to show two things: the result is not simply that of
  // the last disk, and output follows the order of the arguments.
  run = RunCheckCommand({broken.path.string(), empty.path.string(), clean.path.string()});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_EQ(run.output, (broken / "QXMENU.DAT").string() + missingEnd + "can not read data file!\nthe data file A:\\QXMENU.DAT (" +
                            (empty / "QXMENU.DAT").string() +
                            "): No such file or directory (looked for in the program's folder A:)\n");

  // The program's options go to every disk: /D names a file that only the second one holds.
  test::WriteHostFile(empty / "OTHER.DAT", test::Crlf(kCleanData));
  // The same folder gave 255 above for want of QXMENU.DAT; with /D naming the other file it now
  // passes.
  run = RunCheckCommand({"/DA:\\OTHER.DAT", empty.path.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "");

  // A disk that cannot be mounted is named and the others are still checked.
  run = RunCheckCommand({clean.path.string(), (clean / "nothing.hdi#2").string(), broken.path.string()});
  // The mount failure's 2 outranks the 1 from the findings of the disk after it. It is reported on
  // standard error, so standard output still holds findings only, and the name there comes without
  // the "#2" of the argument.
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.output, (broken / "QXMENU.DAT").string() + missingEnd);
  EXPECT_EQ(run.errors.find("--home"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("qxmcust: " + (clean / "nothing.hdi").string() + ": No such file or directory"), std::string::npos)
      << run.errors;
}

// An LF-only file that loads can be too large to save: every save writes CR LF. The report
// names the size a save would write and the line where it passes the limit.
TEST(DataCheck, TextTooLargeOnceWrittenWithCrLf) {
  // 5,480 lines and 32,700 bytes with LF alone: 38,180 bytes with CR LF.
  const int lines = 5480, bytes = 32700;
  // 27 is the number of lines in kCleanData, so padding and clean text together have exactly 5480.
  // It must follow any change to that text.
  const int padLines = lines - 27;
  const int padBytes = bytes - static_cast<int>(kCleanData.size());
  std::string pad;
  for (int i = 0; i < padLines; ++i) {
    // Spreads the bytes exactly: the first padBytes % padLines lines are one byte longer, as 10
    // bytes over 3 lines would give 4, 3 and 3. The length includes the semicolon and the LF,
    // hence the - 2 below.
    const int length = padBytes / padLines + (i < padBytes % padLines ? 1 : 0);
    pad += ";" + std::string(static_cast<size_t>(length - 2), 'p') + "\n";
  }
  // The first six bytes are the line ";base\n". The padding goes after it, so that line stays the
  // first one.
  const std::string text = kCleanData.substr(0, 6) + pad + kCleanData.substr(6);
  ASSERT_EQ(text.size(), static_cast<size_t>(bytes));
  // The line whose CR LF form passes 32,768 bytes.
  int passing = 0;
  // Adds each line's length without its LF plus 2 for CR LF, and stops once the sum is above
  // 32768. passing is raised after each line, so it ends as the 1-based number of the line that
  // crossed the limit. The loop cannot run off the text because the whole sum is 38180.
  for (size_t at = 0, written = 0; written <= 32768; at = text.find('\n', at) + 1, ++passing)
    written += text.find('\n', at) - at + 2;
  // The text is given without test::Crlf, since the case needs it small enough to load and too
  // large only when saved.
  EXPECT_EQ(Findings(text),
            (std::vector<std::string>{
                "DAT:1: line ends with LF alone (5480 lines in all): a save writes CR LF",
                "DAT:" + std::to_string(passing) +
                    ": a save would write 38180 bytes (CR LF line ends), more than the 32768 the editor "
                    "writes: every save is refused; the text passes the limit at this line"}));
  // With half the padding the saved text fits: only the line ends are named.
  const std::string fits = kCleanData.substr(0, 6) + pad.substr(0, pad.size() / 2) + kCleanData.substr(6);
  EXPECT_EQ(Findings(fits).size(), 1u);
}

// A FIFO as a companion is named and never opened, so a --check over a collection never waits
// (the alarm fails a run that would); a FIFO as the data file ends the check with its name; a
// caller batch that is a symlink out of the drive is named too.
TEST(DataCheck, FifosAndLinksOutOfTheDriveAreNamedAndNotRead) {
  const fs::path examples = fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "examples";
  test::ScratchDir disk;
  test::WriteHostFile(disk / "QXMENU.DAT", ReadableToDisk(test::ReadHostFile(examples / "QXMENU.DAT")));
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // does here. The check must learn the file type without an open.
  for (const char* name : {"QX.DEF", "QXMCUST.HLP", "MENU.BAT"}) ASSERT_EQ(::mkfifo((disk / name).c_str(), 0644), 0);
  // Like the entry test's helper, with an alarm around the call: SIGALRM ends the process by
  // default, so a blocked run fails after 20 seconds instead of hanging the suite. The alarm is
  // cancelled once QxmMain returns.
  auto check = [&](std::string& out) {
    std::string home = "--home=" + disk.path.string();
    std::vector<std::string> words = {"qxmcust", "--check", home};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    ::testing::internal::CaptureStdout();
    ::alarm(20);
    const int code = QxmMain(static_cast<int>(argv.size()), argv.data());
    ::alarm(0);
    out = ::testing::internal::GetCapturedStdout();
    return code;
  };
  std::string out;
  EXPECT_EQ(check(out), 1);
  const std::string notRead = ":1: a FIFO, not a file: the editor does not read it\n";
  EXPECT_EQ(out, (disk / "QX.DEF").string() + notRead + (disk / "QXMCUST.HLP").string() + notRead +
                     (disk / "MENU.BAT").string() + notRead);

  // A sibling of the scratch folder, so the links made below really lead out of it. It is not
  // inside disk, which is why the test removes it by itself further down.
  const fs::path outside = disk.path.string() + "-outside";
  fs::create_directories(outside);
  test::WriteHostFile(outside / "MENU.BAT", "ECHO OFF\r\n");
  // The FIFO has to go first, because create_symlink throws when the name already exists.
  fs::remove(disk / "MENU.BAT");
  fs::create_symlink(outside / "MENU.BAT", disk / "MENU.BAT");
  // A relative target is resolved from the folder that holds the link, so this one points at a
  // file in the outside folder. That file is never created: the finding must come from where the
  // link leads, not from what is there.
  fs::create_symlink("../" + outside.filename().string() + "/victim", disk / "QXBAT.BAT");
  EXPECT_EQ(check(out), 1);
  // Searches for the message instead of comparing everything, because the two FIFOs left on the
  // disk are still reported as well.
  EXPECT_NE(out.find((disk / "MENU.BAT").string() +
                     ":1: a symlink that leads out of its drive's folder: the batch rewrite neither "
                     "reads nor writes it\n"),
            std::string::npos)
      << out;
  // 95 is the BAT_NAME line of the demo QXMENU.DAT; inserting or removing lines above it there
  // changes this number.
  EXPECT_NE(out.find((disk / "QXMENU.DAT").string() +
                     ":95: BAT_NAME: QXBAT.BAT leads out of its drive's folder through a symlink: the "
                     "batch rewrite refuses it\n"),
            std::string::npos)
      << out;
  // Only the link is removed, as fs::remove does not follow symlinks.
  fs::remove(disk / "QXBAT.BAT");
  fs::remove_all(outside);

  fs::remove(disk / "QXMENU.DAT");
  ASSERT_EQ(::mkfifo((disk / "QXMENU.DAT").c_str(), 0644), 0);
  EXPECT_EQ(check(out), 255);
  // Unlike the companions, which give findings and exit code 1, the data file is needed for any
  // check, so the run ends with this message alone.
  EXPECT_EQ(out, "can not read data file! (" + (disk / "QXMENU.DAT").string() + " is a FIFO, not a file)\n");
}

// A save killed on its way is reported, and the check leaves its files as they are.
TEST(DataCheck, EntryReportsAnInterruptedSave) {
  const fs::path examples = fs::path(__FILE__).parent_path() / ".." / ".." / ".." / "examples";
  test::ScratchDir disk;
  for (const char* name : {"QXMENU.DAT", "QX.DEF", "MENU.BAT", "QXMCUST.HLP"})
    test::WriteHostFile(disk / name, ReadableToDisk(test::ReadHostFile(examples / name)));
  const std::string data = (disk / "QXMENU.DAT").string();
  // Same call as in the entry test; the lambda is used before and after the staged interruption on
  // the same folder.
  auto check = [&](std::string& out) {
    std::vector<std::string> words = {"qxmcust", "--check", "--home=" + disk.path.string()};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    ::testing::internal::CaptureStdout();
    const int code = QxmMain(static_cast<int>(argv.size()), argv.data());
    out = ::testing::internal::GetCapturedStdout();
    return code;
  };
  // Killed before its journal: only a new copy beside the data file.
  test::WriteHostFile(data + ".~qxm99999999.Ab12Cd", "NEW:1\r\n");
  std::string out;
  EXPECT_EQ(check(out), 1);
  // The program writes UTF-8 while the literal is Shift-JIS, so the expected text is converted
  // first.
  EXPECT_EQ(out, data + ":1: " + SjisToUtf8("前回の保存の残りがあります（次の起動で片付けます）") + "\n");
  EXPECT_TRUE(fs::exists(data + ".~qxm99999999.Ab12Cd"));
  // Killed after it: the journal names the renames still to be done.
  SetNamePid(99999999);
  {
    // Stages the interruption with the real save code: AddFile prepares the new content, then
    // Commit runs with its finishing operations failing, and the journal stays behind on the disk.
    Transaction transaction(JournalPathBeside(data));
    ASSERT_EQ(transaction.AddFile(data, "NEW:2\r\n", 2), 0);
    // Starts from the real host operations and replaces three, so writes still reach the disk.
    // Rename and link fail so that the new file cannot take its place, and remove fails so that
    // the journal cannot be cleaned away.
    FileOps stop = HostFileOps();
    stop.rename = [](const std::string&, const std::string&) { return EIO; };
    stop.remove = [](const std::string&) { return EIO; };
    stop.link = [](const std::string&, const std::string&) { return EIO; };
    SetFileOps(stop);
    (void)transaction.Commit();
    ResetFileOps();
  }
  SetNamePid(0);
  // Read after the failed commit and before the check, so the later comparison shows that the
  // check did not finish the pending save.
  const std::string before = test::ReadHostFile(disk / "QXMENU.DAT");
  EXPECT_EQ(check(out), 1);
  // Only the first output line is compared, since the copy from the first half of the test still
  // lies in the folder and other lines may follow.
  EXPECT_EQ(out.substr(0, out.find('\n') + 1),
            data + ":1: " + SjisToUtf8("前回の保存が中断されています（次の起動で完了します）") + "\n");
  EXPECT_EQ(test::ReadHostFile(disk / "QXMENU.DAT"), before);
  // The journal must survive, because the next start needs it to complete the save.
  EXPECT_TRUE(fs::exists(data + ".~qxm99999999.journal"));
}

}  // namespace
}  // namespace qxm
