// The menu records on the text store: numbering, loading, storing, moving and the line editing
// helpers of the record dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "menu/menu_model.h"
#include "store/sjis.h"
#include "store/text_store.h"

namespace qxm {
namespace {

// Fixtures are written with "\n"; the text store holds them with CR LF. String literals are
// already Shift-JIS in the program.
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The CR is added whatever stands before the newline, so text that already has CR LF would
    // come out as CR CR LF. Pass each fixture through here once; Load and TextIs do it themselves
    // and take text with bare "\n".
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The COMMENT line stands before the section header on purpose: FillTo puts its padding after the
// text's first line, which keeps the padding outside the menu records.
const std::string kHead = "COMMENT:+\n★【メニューの設定】\n";
const std::string kEnd = "END OF QXMENUDAT\n";

// The records must end with "\n", otherwise the end marker is glued to the last record line and no
// longer begins a line of its own.
std::string Menu(const std::string& records) { return kHead + records + kEnd; }

// Titles T1 .. Tn, each running one command.
std::string Titles(int count) {
  // With a one-digit number a title takes 15 bytes in the store: "TITLE:T1" and CR LF are 10,
  // "\tc1" and CR LF are 5. Two-digit numbers add two bytes, so size sums based on T1 hold only up
  // to T9.
  std::string out;
  for (int i = 1; i <= count; ++i)
    out += "TITLE:T" + std::to_string(i) + "\n\tc" + std::to_string(i) + "\n";
  return out;
}

// The handler is passed as a plain function pointer and can carry no state, so the count is a
// global that SetUp resets for each test.
int fullCount = 0;
void CountFull() { ++fullCount; }

void Load(const std::string& readable) {
  // The text has to be in the store before the recount, which builds the page counts and labels
  // from it. A failing ASSERT here leaves only this helper; the calling test goes on.
  ASSERT_TRUE(SetDataText(Crlf(readable)));
  RecountMenu();
}

// The text equals the expected one, its used length matches and a NUL follows it.
::testing::AssertionResult TextIs(const std::string& readable) {
  const std::string expected = Crlf(readable);
  const std::string actual = DataText();
  if (actual != expected) {
    return ::testing::AssertionFailure() << "text:\n"
                                         << SjisToUtf8(actual) << "\nexpected:\n"
                                         << SjisToUtf8(expected);
  }
  // usedLength is the index of the last text byte, not a count, so the terminator is expected one
  // past it. Comparing the text alone would miss a terminator left at an old place after an insert
  // or delete.
  if (DataBuffer.bytes[DataBuffer.usedLength + 1] != '\0')
    return ::testing::AssertionFailure() << "no NUL after the text";
  return ::testing::AssertionSuccess();
}

// The line that begins at offset p, without its line end.
std::string LineAt(int p) {
  std::string line;
  // Stopping at either CR or LF makes this work for LF-only texts too. The bound includes
  // usedLength because that is the last valid byte; an offset past it gives an empty string.
  while (p <= DataBuffer.usedLength && DataBuffer.bytes[p] != '\r' && DataBuffer.bytes[p] != '\n')
    line += DataBuffer.bytes[p++];
  return line;
}

// The titles as the main screen lists them, "T1,T3,...".
std::string Order() {
  // Recounting first makes the result reflect the text alone. It also overwrites any change a test
  // made to the page counts, so call it after the operation under test and not before.
  RecountMenu();
  std::string out;
  // Each page stores its last index, with -1 for an empty page, so one is added to each. Nine
  // titles give 7 and 0, thus 8 + 1 = 9.
  int titles = (MenuIndex.lastIndex[1] + 1) + (MenuIndex.lastIndex[2] + 1);
  for (int i = 0; i < titles; ++i) {
    if (i > 0) out += ",";
    // Slots 0 to 7 belong to the settings page. Title page A starts at slot 8 and page B follows
    // at 16, so both pages can be read as one run.
    out += MenuIndex.labels[8 + i];
  }
  return out;
}

// Empty slots between filled ones stay visible as doubled bars: the slots "a", "", "b" give
// "a||b", and an empty first slot gives a leading bar. That lets a test check positions as well as
// texts.
std::string Slots() {
  std::string out;
  for (int i = 0; i < kBodyLines; ++i) {
    if (i > 0) out += "|";
    out += RecordBody.lines[i];
  }
  // Trailing empty slots say nothing; drop them.
  while (!out.empty() && out.back() == '|') out.pop_back();
  return out;
}

void SetSlots(const std::vector<std::string>& lines) {
  // Clearing first empties the slots beyond the given lines, so nothing from an earlier load mixes
  // in. At most kBodyLines lines may be given, because the copy below checks neither the index nor
  // the length.
  ClearRecordBody();
  for (size_t i = 0; i < lines.size(); ++i) std::strcpy(RecordBody.lines[i], lines[i].c_str());
}

// Pads the text with comment lines after its first line until it is `free` bytes short of the
// store's capacity.
std::string FillTo(const std::string& readable, int free) {
  std::string text = Crlf(readable);
  // The number of padding bytes still needed. The text is measured after the CR LF conversion,
  // since the capacity counts stored bytes.
  int missing = DataBuffer.capacity - free - static_cast<int>(text.size());
  std::string padding;
  // A full padding line is 1 + 97 + 2 = 100 bytes. Stopping below 103 leaves 3 to 102 bytes,
  // always enough for one last line of ";" and CR LF. For 250 missing bytes, two full lines leave
  // 50, which become ";", 47 x's and the line end.
  for (; missing >= 103; missing -= 100) padding += ";" + std::string(97, 'x') + "\r\n";
  if (missing >= 3)
    padding += ";" + std::string(missing - 3, 'x') + "\r\n";
  else
    padding += std::string(missing, ' ');  // blanks before the next line's key
  // The insertion point is just after the first line end. With the usual header this lies before
  // the menu section, so the padding changes no title number; when fewer than three bytes were
  // missing, it is one or two blanks in front of the next line.
  return text.insert(text.find('\n') + 1, padding);
}

// The code under test works on globals, so every test starts from cleared ones. The text store
// itself is not reset here; a test that reads the text has to load its own.
class MenuModel : public ::testing::Test {
 protected:
  void SetUp() override {
    MenuIndex = {};
    RecordBody = {};
    PendingSource = {};
    LineClipboard[0] = '\0';
    fullCount = 0;
    SetStoreFullHandler(&CountFull);
  }
  // The handler is removed again so that tests outside this fixture do not count into fullCount.
  void TearDown() override { SetStoreFullHandler(nullptr); }
};

// ---- numbering ----------------------------------------------------------------------------------

struct SpanCase {
  const char* name;
  std::string text;
  int n;
  // The cases name the lines found at the two offsets instead of the offsets, so no byte positions
  // need counting. The end is exclusive: it is the first line after the title's own lines.
  const char* startLine;
  const char* endLine;
};
// GoogleTest finds this overload by argument type and prints the case name with a failing
// parameter; without it, it would dump the raw bytes of the struct.
void PrintTo(const SpanCase& c, std::ostream* os) { *os << c.name; }

class TitleSpans : public MenuModel, public ::testing::WithParamInterface<SpanCase> {};

TEST_P(TitleSpans, FindsHeaderAndFollowingLine) {
  const SpanCase& c = GetParam();
  ASSERT_TRUE(SetDataText(Crlf(c.text)));
  EXPECT_EQ(LineAt(TitleStart(c.n)), c.startLine);
  EXPECT_EQ(LineAt(TitleEnd(c.n)), c.endLine);
}

// Strings at namespace scope are initialised from top to bottom within a file, and Menu reads
// kHead and kEnd. Constants built with it must therefore stay below those two.
const std::string kThree = Menu("TITLE:A\n\ta\nTITLE:B\nTITLE:C\n\tc\n");

// Titles count from 1 between the section header and the end marker. A number outside that range
// puts start and end on the same line, the end marker, which makes an empty span that is harmless
// to delete and right for appending. Without an end marker both offsets fall on the text's first
// line. Blanks and tabs may precede the key, but a longer word containing it or a leading
// semicolon does not count.
INSTANTIATE_TEST_SUITE_P(
    Texts, TitleSpans,
    ::testing::Values(
        SpanCase{"First", kThree, 1, "TITLE:A", "TITLE:B"},
        SpanCase{"TitleWithoutLines", kThree, 2, "TITLE:B", "TITLE:C"},
        SpanCase{"LastEndsAtEndMarker", kThree, 3, "TITLE:C", "END OF QXMENUDAT"},
        SpanCase{"MissingIsEndMarker", kThree, 4, "END OF QXMENUDAT", "END OF QXMENUDAT"},
        SpanCase{"NumberZeroIsEndMarker", kThree, 0, "END OF QXMENUDAT", "END OF QXMENUDAT"},
        SpanCase{"OnlyTheTitleKeyCounts",
                 Menu("TITLE_COLOR 7\nMENU_TITLE:x\n;TITLE:old\n \tTITLE:A\nTITLE:B\n"), 1,
                 " \tTITLE:A", "TITLE:B"},
        SpanCase{"TitleAfterEndMarkerIsNotCounted", Menu("TITLE:A\n") + "TITLE:junk\n", 2,
                 "END OF QXMENUDAT", "END OF QXMENUDAT"},
        SpanCase{"TitleBeforeSectionHeaderIsNotCounted",
                 "COMMENT:+\nTITLE:stray\n★【メニューの設定】\nTITLE:A\n" + kEnd, 1, "TITLE:A",
                 "END OF QXMENUDAT"},
        SpanCase{"NoEndMarkerFindsNothing", kHead + "TITLE:A\n\ta\n", 1, "COMMENT:+",
                 "COMMENT:+"}),
    [](const auto& info) { return info.param.name; });

struct CountCase {
  const char* name;
  std::string text;
  // Last indices of the two title pages, -1 when the page has no title.
  int lastA, lastB;
  const char* order;
  // Only as many slots as are listed get compared, so an empty list checks none. The value is 0
  // for a title with a submenu and 1 otherwise, also for a slot with no title.
  std::vector<int> runsDirectly;  // slots 8 ...
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class Recount : public MenuModel, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Recount, ListsTitlesAndPages) {
  const CountCase& c = GetParam();
  Load(c.text);
  // The settings page is fixed: seven labels in slots 0 to 6, whatever the text holds.
  EXPECT_EQ(MenuIndex.lastIndex[0], 6);
  EXPECT_EQ(MenuIndex.lastIndex[1], c.lastA);
  EXPECT_EQ(MenuIndex.lastIndex[2], c.lastB);
  // Order recounts a second time, so the flags checked below also show that a repeated count gives
  // the same result.
  EXPECT_EQ(Order(), c.order);
  for (size_t i = 0; i < c.runsDirectly.size(); ++i)
    EXPECT_EQ(MenuIndex.runsDirectly[8 + i], c.runsDirectly[i]) << "slot " << 8 + i;
  EXPECT_STREQ(MenuIndex.labels[7], "");
}

// Each title page holds eight entries: the ninth title opens page B, giving 7 and 0, and the
// seventeenth is left off the list though it stays in the text. Blank lines do not stop a title
// from running directly, but a submenu does, even as its very last line. A listed name drops its
// tabs and ends at a semicolon.
INSTANTIATE_TEST_SUITE_P(
    Texts, Recount,
    ::testing::Values(
        CountCase{"NoTitles", Menu(""), -1, -1, "", {1}},
        CountCase{"EightTitlesLeavePageBEmpty", Menu(Titles(8)), 7, -1,
                  "T1,T2,T3,T4,T5,T6,T7,T8", {}},
        CountCase{"NineTitlesPutOneOnPageB", Menu(Titles(9)), 7, 0,
                  "T1,T2,T3,T4,T5,T6,T7,T8,T9", {}},
        CountCase{"SeventeenthIsNotListed", Menu(Titles(17)), 7, 7,
                  "T1,T2,T3,T4,T5,T6,T7,T8,T9,T10,T11,T12,T13,T14,T15,T16", {}},
        CountCase{"BlankOnlyTitleRunsDirectly", Menu("TITLE:A\n\n  \n\t\nTITLE:B\n"), 1, -1,
                  "A,B", {1, 1}},
        CountCase{"SubmenuAsLastLineOpensSubmenus",
                  Menu("TITLE:A\n\tQXSEC\n\tSUBMENU:s\nTITLE:B\n\tcmd\n"), 1, -1, "A,B", {0, 1}},
        CountCase{"SubmenuAsLastLineBeforeEndMarker", Menu("TITLE:A\n\n\tSUBMENU:s\n"), 0, -1,
                  "A", {0, 1}},
        CountCase{"NameValueEndsAtSemicolonWithoutTabs", Menu("TITLE:\tMy\tMenu;note\n"), 0, -1,
                  "MyMenu", {1}},
        CountCase{"MenuHeaderOnTheTextsFirstLine", "★【メニューの設定】\nTITLE:A\n" + kEnd, 0,
                  -1, "A", {1}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, RecountReadsLfOnlyText) {
  // Stored without Load, which would add the CRs this test has to do without.
  ASSERT_TRUE(SetDataText("X\n★【メニューの設定】\nTITLE:A\n\tSUBMENU:s\nTITLE:B\n\tdir\n" + kEnd));
  RecountMenu();
  EXPECT_EQ(Order(), "A,B");
  EXPECT_EQ(MenuIndex.runsDirectly[8], 0);
  EXPECT_EQ(MenuIndex.runsDirectly[9], 1);
}

TEST_F(MenuModel, RecountWithoutSectionHeaderKeepsCountsAndEmptiesTitleLabels) {
  Load(Menu(Titles(3)));
  // The replaced text has no section header. The page count stays 2 from the three titles loaded
  // before, while their labels are emptied, so a count alone does not prove that a title is
  // listed.
  ASSERT_TRUE(SetDataText(Crlf("COMMENT:+\nTITLE:A\n" + kEnd)));
  RecountMenu();
  EXPECT_EQ(MenuIndex.lastIndex[1], 2);
  EXPECT_STREQ(MenuIndex.labels[8], "");
}

TEST_F(MenuModel, SettingsLabelsSurviveRecount) {
  // SetUp has cleared the labels, so they are set here, before Load recounts. The recount may
  // rewrite only the title slots from 8 on.
  InitSettingsLabels();
  Load(Menu(Titles(2)));
  const char* names[7] = {"文字色設定",       "画面色の設定",   "マウスの設定",
                          "メニュー環境の設定", "バッチ関連の設定", "個人休日の設定",
                          "ＱＸｍａｎａｇｅｒの設定"};
  for (int i = 0; i < 7; ++i) EXPECT_STREQ(MenuIndex.labels[i], names[i]) << i;
  EXPECT_STREQ(MenuIndex.labels[7], "");
  EXPECT_STREQ(MenuIndex.labels[8], "T1");
}

// ---- names --------------------------------------------------------------------------------------

struct NameCase {
  const char* name;
  std::string fileName;
  std::string recordName;  // as loaded into RecordBody: at most 32 bytes
  std::string label;       // on the main screen and in the submenu list: at most 31 bytes
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class NameCuts : public MenuModel, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameCuts, NeverSplitADoubleByteCharacter) {
  const NameCase& c = GetParam();
  // The same name goes into a title and a submenu, so one case covers all four places that cut it:
  // title record, title label, submenu list and submenu record.
  Load(Menu("TITLE:" + c.fileName + "\n\tSUBMENU:" + c.fileName + "\n"));
  LoadTitleName(1);
  EXPECT_EQ(std::string(RecordBody.titleName), c.recordName);
  EXPECT_EQ(std::string(MenuIndex.labels[8]), c.label);
  // The result is the last submenu index and not a count: 0 means one submenu, -1 none.
  EXPECT_EQ(LoadSubmenuNames(1), 0);
  EXPECT_EQ(std::string(RecordBody.submenuNames[0]), c.label);
  LoadSubmenuBody(1, 0);
  EXPECT_EQ(std::string(RecordBody.submenuName), c.recordName);
}

// Every name the editor writes (NEW 31 bytes, rename 32) comes back whole when its record is
// opened and stored again.
TEST_F(MenuModel, NamesTheEditorWritesReadBackWhole) {
  for (int length : {31, 32}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const std::string text = Menu("TITLE:" + name + "\n\tc\n\tSUBMENU:" + name + "\n\t\td\n");
    Load(text);
    LoadTitleName(1);
    LoadTitleBody(1);
    // The arguments are title number, submenu index and insert flag. Index -1 addresses the title
    // itself, and flag 0 replaces the record instead of adding one. Name and body come from
    // RecordBody, so both must have been loaded before.
    StoreRecord(1, -1, 0);
    LoadSubmenuBody(1, 0);
    StoreRecord(1, 0, 0);
    EXPECT_TRUE(TextIs(text));
  }
}

// Each character takes two bytes in Shift-JIS, so a count of 16 gives 32 bytes.
std::string Kanji(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "漢";
  return out;
}

// "A" with 16 kanji is 33 bytes: a cut at 32 would halve the last character, so 15 kanji and 31
// bytes remain under both limits. Seventeen kanji are 34 bytes: the limit of 32 keeps 16 of them,
// while the limit of 31 keeps 15, which is 30 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, NameCuts,
    ::testing::Values(
        NameCase{"ShortKeptWhole", "Tools", "Tools", "Tools"},
        NameCase{"AsciiCutByBytes", std::string(40, 'a'), std::string(32, 'a'),
                 std::string(31, 'a')},
        NameCase{"OddKanjiBoundary", "A" + Kanji(16), "A" + Kanji(15), "A" + Kanji(15)},
        NameCase{"EvenKanjiBoundary", Kanji(17), Kanji(16), Kanji(15)}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, SubmenuBodyNameKeepsTheRestOfItsHeaderLine) {
  Load(Menu("TITLE:A\n\tSUBMENU:\tList\t;note\n"));
  LoadSubmenuNames(1);
  EXPECT_STREQ(RecordBody.submenuNames[0], "List");
  LoadSubmenuBody(1, 0);
  // The list shows the cleaned name, but the record keeps tabs and note as they stand in the text.
  // Storing the record from a cleaned name would lose the note.
  EXPECT_STREQ(RecordBody.submenuName, "\tList\t;note");
}

TEST_F(MenuModel, MissingTitleLoadsEmptyName) {
  Load(Menu(Titles(1)));
  std::strcpy(RecordBody.titleName, "old");
  // The stale name set above must be emptied; otherwise a missing title would appear under the
  // name of the record opened before it.
  LoadTitleName(2);
  EXPECT_STREQ(RecordBody.titleName, "");
}

TEST_F(MenuModel, TextWithoutLineEndsOrMarkersIsReadSafely) {
  // The text ends inside a submenu header, with no end marker after it.
  const std::string cut = Crlf(kHead) + "TITLE:A\r\n\tSUBMENU:s";
  // The cut text and the empty one go through the same calls. Without an end marker, reads find
  // nothing and writes are refused, and the last check requires the text to be unchanged byte for
  // byte.
  for (const std::string& text : {cut, std::string()}) {
    ASSERT_TRUE(SetDataText(text));
    RecountMenu();
    EXPECT_EQ(MenuIndex.lastIndex[1], -1);
    EXPECT_EQ(LoadSubmenuNames(1), -1);
    LoadSubmenuBody(1, 0);
    DeleteSubmenuBlock();
    LoadTitleBody(1);
    EXPECT_FALSE(RewriteHeader(1, 0, "x", 1));
    bool refused = false;
    StoreRecord(1, 0, 1, &refused);
    EXPECT_TRUE(refused);
    EXPECT_EQ(DataText(), text);
  }
}

TEST_F(MenuModel, EndMarkerWithoutLineEnd) {
  ASSERT_TRUE(SetDataText(Crlf(kHead + "TITLE:A\n\tSUBMENU:s\n") + "END OF QXMENUDAT"));
  RecountMenu();
  EXPECT_EQ(MenuIndex.runsDirectly[8], 0);
  EXPECT_TRUE(RewriteHeader(1, 0, "s", 1));
  ClearRecordBody();
  std::strcpy(RecordBody.submenuName, "t");
  // Index 1 equals the number of submenus, so the insert appends. The new lines go before the end
  // marker, which is still recognised although no line end follows it.
  StoreRecord(1, 1, 1);
  EXPECT_EQ(DataText(),
            Crlf(kHead + "TITLE:A\n\tSUBMENU:s\n\t\tQXSEC\n\tSUBMENU:t\n") + "END OF QXMENUDAT");
}

// ---- loading a record ---------------------------------------------------------------------------

struct BodyCase {
  const char* name;
  std::string lines;  // the title's lines after its header
  // An option line empties its slot but still uses it up, so later commands keep the position they
  // have in the text.
  std::string slots;  // "a||b": slot texts up to the last non-empty one
  int security, fep;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

class TitleBody : public MenuModel, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(TitleBody, FillsSlotsAndOptions) {
  const BodyCase& c = GetParam();
  // The second title has a command of its own, which would show up in the slots if loading ran
  // past the first title.
  Load(Menu("TITLE:X\n" + c.lines + "TITLE:Y\n\tnext\n"));
  // These leftovers stand for a record opened earlier. A load has to reset options and slots that
  // the new record does not mention.
  RecordBody.security = 1;
  RecordBody.fep = 5;
  std::strcpy(RecordBody.lines[31], "stale");
  LoadTitleBody(1);
  EXPECT_EQ(Slots(), c.slots);
  EXPECT_EQ(RecordBody.security, c.security);
  EXPECT_EQ(RecordBody.fep, c.fep);
}

// With QXFEP3 and QXSEC in front, "dir" lands in slot 2, hence "||dir". The FEP number must be a
// single digit: QXFEP alone is still taken as the option with value 0, while 12 and -1 are out of
// range and the line stays a command. Lines are trimmed and cut at 127 bytes.
INSTANTIATE_TEST_SUITE_P(
    Bodies, TitleBody,
    ::testing::Values(
        BodyCase{"BlankOnly", "\n  \n\t\n", "", 0, 0},
        BodyCase{"OptionsLeaveEmptySlots", "\tQXFEP3\n\tQXSEC\n\tdir\n", "||dir", 1, 3},
        BodyCase{"SecurityAnywhereWithTrailingText", "\tdir\n  QXSEC on\n", "dir", 1, 0},
        BodyCase{"BlankAndCommentLines", "\tdir\n\n\t;note\n", "dir||;note", 0, 0},
        BodyCase{"BlanksAndTabsTrimmed", " \t cd \\bin\n", "cd \\bin", 0, 0},
        BodyCase{"FepWithoutDigitsIsNone", "\tQXFEP\n\tdir\n", "|dir", 0, 0},
        BodyCase{"FepAboveNineStaysACommand", "\tQXFEP12\n", "QXFEP12", 0, 0},
        BodyCase{"NegativeFepStaysACommand", "\tQXFEP-1\n", "QXFEP-1", 0, 0},
        BodyCase{"OverLongLineCut", "\t" + std::string(200, 'x') + "\n",
                 std::string(127, 'x'), 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, MissingTitleLoadsEmptyBody) {
  Load(Menu(Titles(2)));
  std::strcpy(RecordBody.lines[0], "stale");
  RecordBody.security = 1;
  LoadTitleBody(3);
  EXPECT_EQ(Slots(), "");
  EXPECT_EQ(RecordBody.security, 0);
}

TEST_F(MenuModel, LfOnlyTitleLoadsAndStoresWithoutTouchingOtherLines) {
  ASSERT_TRUE(
      SetDataText("A\n★【メニューの設定】\nTITLE:X\n\tQXSEC\n\tdir\nTITLE:Y\n\tls\n" + kEnd));
  LoadTitleName(1);
  LoadTitleBody(1);
  EXPECT_STREQ(RecordBody.titleName, "X");
  EXPECT_EQ(Slots(), "|dir");
  EXPECT_EQ(RecordBody.security, 1);
  StoreRecord(1, -1, 0);
  // Only the stored record changes to CR LF; lines of other records keep their bare LF. The
  // expected text is therefore written out here and not passed through Crlf.
  EXPECT_EQ(DataText(), "A\n★【メニューの設定】\nTITLE:X\r\n\tQXSEC\r\n\tdir\r\nTITLE:Y\n\tls\n" + kEnd);
}

// ---- submenus -----------------------------------------------------------------------------------

const std::string kTools = Menu(
    "TITLE:Direct\n\tdir\n"
    "TITLE:Tools\n\tQXSEC\n"
    "\tSUBMENU:Edit\n\t\tQXSEC\n\t\tvi\n"
    "\tSUBMENU:List;note\n\t\tls\n"
    "\tSUBMENU:Last\n"
    "TITLE:After\n\tcmd\n");

TEST_F(MenuModel, SubmenuNamesOfATitle) {
  Load(kTools);
  EXPECT_EQ(LoadSubmenuNames(2), 2);
  EXPECT_EQ(RecordBody.lastSubmenu, 2);
  EXPECT_STREQ(RecordBody.submenuNames[0], "Edit");
  EXPECT_STREQ(RecordBody.submenuNames[1], "List");
  EXPECT_STREQ(RecordBody.submenuNames[2], "Last");
  EXPECT_STREQ(RecordBody.submenuNames[3], "");
  EXPECT_EQ(LoadSubmenuNames(1), -1);
  // The names of the previous title must be gone, or a title without submenus would appear to have
  // some.
  EXPECT_STREQ(RecordBody.submenuNames[0], "");
  EXPECT_EQ(LoadSubmenuNames(4), -1);
}

TEST_F(MenuModel, AtMostEightSubmenusAreListed) {
  std::string title = "TITLE:Many\n";
  for (int i = 0; i < 10; ++i) title += "\tSUBMENU:s" + std::to_string(i) + "\n";
  Load(Menu(title));
  // Ten submenus are in the text but the list has eight places, so the last index is 7, and s8 and
  // s9 are not listed.
  EXPECT_EQ(LoadSubmenuNames(1), 7);
  EXPECT_STREQ(RecordBody.submenuNames[7], "s7");
}

struct SubmenuBodyCase {
  int k;
  const char* name;
  const char* slots;
  int security;
  // The loaded block runs from its header line up to, but not including, blockEndLine.
  // DeleteSubmenuBlock later works on these remembered offsets.
  const char* blockStartLine;
  const char* blockEndLine;
};
void PrintTo(const SubmenuBodyCase& c, std::ostream* os) { *os << "submenu " << c.k; }

class SubmenuBody : public MenuModel, public ::testing::WithParamInterface<SubmenuBodyCase> {};

TEST_P(SubmenuBody, LoadsTheBlockOfSubmenuK) {
  const SubmenuBodyCase& c = GetParam();
  Load(kTools);
  LoadSubmenuBody(2, c.k);
  EXPECT_STREQ(RecordBody.submenuName, c.name);
  EXPECT_EQ(Slots(), c.slots);
  // The security flag comes from the submenu's own lines. "List;note" has 0 although its title
  // carries a QXSEC line.
  EXPECT_EQ(RecordBody.security, c.security);
  EXPECT_EQ(LineAt(RecordBody.blockStart), c.blockStartLine);
  EXPECT_EQ(LineAt(RecordBody.blockEnd), c.blockEndLine);
}

INSTANTIATE_TEST_SUITE_P(
    Submenus, SubmenuBody,
    ::testing::Values(
        // The title's own QXSEC line before its first submenu belongs to no submenu.
        SubmenuBodyCase{0, "Edit", "|vi", 1, "\tSUBMENU:Edit", "\tSUBMENU:List;note"},
        SubmenuBodyCase{1, "List;note", "ls", 0, "\tSUBMENU:List;note", "\tSUBMENU:Last"},
        SubmenuBodyCase{2, "Last", "", 0, "\tSUBMENU:Last", "TITLE:After"}));

TEST_F(MenuModel, MissingSubmenuLeavesAnEmptyBlockThatDeletesNothing) {
  Load(kTools);
  std::strcpy(RecordBody.submenuName, "kept");
  LoadSubmenuBody(2, 3);
  EXPECT_STREQ(RecordBody.submenuName, "kept");
  EXPECT_EQ(Slots(), "");
  // For a missing submenu both offsets are set to the end of the title, so the block is empty.
  // Keeping the offsets of an earlier load would let the delete below remove a different submenu.
  EXPECT_EQ(LineAt(RecordBody.blockStart), "TITLE:After");
  EXPECT_EQ(RecordBody.blockStart, RecordBody.blockEnd);
  DeleteSubmenuBlock();
  EXPECT_TRUE(TextIs(kTools));
}

TEST_F(MenuModel, DeleteSubmenuBlockRemovesTheLoadedBlockOnce) {
  Load(kTools);
  LoadSubmenuBody(2, 0);
  DeleteSubmenuBlock();
  const std::string without = Menu(
      "TITLE:Direct\n\tdir\n"
      "TITLE:Tools\n\tQXSEC\n"
      "\tSUBMENU:List;note\n\t\tls\n"
      "\tSUBMENU:Last\n"
      "TITLE:After\n\tcmd\n");
  EXPECT_TRUE(TextIs(without));
  // After the first delete the next submenu, List, stands at the old block start. A second call
  // must not remove it as well.
  DeleteSubmenuBlock();
  EXPECT_TRUE(TextIs(without));
}

TEST_F(MenuModel, DeleteSubmenuBlockIgnoresASpanThatIsNoSubmenu) {
  Load(kTools);
  // The offsets are set by hand to a whole title, whose first line is no submenu header. The
  // second pair starts on the LF of the first line and ends far beyond the text; neither span may
  // delete anything.
  RecordBody.blockStart = TitleStart(1);
  RecordBody.blockEnd = TitleEnd(1);
  DeleteSubmenuBlock();
  RecordBody.blockStart = 10;
  RecordBody.blockEnd = 1 << 20;
  DeleteSubmenuBlock();
  EXPECT_TRUE(TextIs(kTools));
}

// ---- storing a record ---------------------------------------------------------------------------

TEST_F(MenuModel, StoredTitleIsCanonical) {
  const std::string before = "TITLE:X\n  QXFEP3\n\tQXSEC\n dir\n\n;note\n\tcopy a b\n";
  Load(Menu(before + "TITLE:Y\n"));
  LoadTitleName(1);
  LoadTitleBody(1);
  // The result is the change in the text's length in bytes. Here 53 bytes become 51: the blank
  // line and one blank before QXFEP3 go, and the note gains a tab, so the call returns -2.
  int change = StoreRecord(1, -1, 0);
  // Storing writes a fixed form: QXSEC first, then QXFEP, then the commands with one tab each.
  // Empty slots are not written, so the blank line disappears.
  const std::string after = "TITLE:X\n\tQXSEC\n\tQXFEP3\n\tdir\n\t;note\n\tcopy a b\n";
  EXPECT_TRUE(TextIs(Menu(after + "TITLE:Y\n")));
  EXPECT_EQ(change, static_cast<int>(Crlf(after).size() - Crlf(before).size()));
}

struct StoreCase {
  const char* name;
  // With insert 1 the record goes in front of submenu k; with 0 it replaces submenu k. A k at or
  // past the last submenu adds the record at the end of the title in both modes.
  int n, k, insert;
  std::string expected;
};
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }

class StoreSubmenu : public MenuModel, public ::testing::WithParamInterface<StoreCase> {};

// A submenu "New" with security off, FEP 2 and one command, stored into the Tools title.
TEST_P(StoreSubmenu, WritesTheBlockInPlace) {
  const StoreCase& c = GetParam();
  Load(kTools);
  ClearRecordBody();
  std::strcpy(RecordBody.submenuName, "New");
  RecordBody.fep = 2;
  // Slots 0 to 2 stay empty on purpose: the stored block must hold no blank lines for them.
  std::strcpy(RecordBody.lines[3], "run");
  // Starts as true so that the check below proves the call itself sets the flag on success.
  bool refused = true;
  StoreRecord(c.n, c.k, c.insert, &refused);
  EXPECT_FALSE(refused);
  EXPECT_TRUE(TextIs(c.expected));
}

const std::string kNewBlock = "\tSUBMENU:New\n\t\tQXFEP2\n\t\trun\n";

INSTANTIATE_TEST_SUITE_P(
    Places, StoreSubmenu,
    ::testing::Values(
        StoreCase{"AtCountAppendsBeforeNextTitle", 2, 3, 1,
                  Menu("TITLE:Direct\n\tdir\nTITLE:Tools\n\tQXSEC\n"
                       "\tSUBMENU:Edit\n\t\tQXSEC\n\t\tvi\n\tSUBMENU:List;note\n\t\tls\n"
                       "\tSUBMENU:Last\n" +
                       kNewBlock + "TITLE:After\n\tcmd\n")},
        StoreCase{"InsertBeforeSubmenuK", 2, 1, 1,
                  Menu("TITLE:Direct\n\tdir\nTITLE:Tools\n\tQXSEC\n"
                       "\tSUBMENU:Edit\n\t\tQXSEC\n\t\tvi\n" +
                       kNewBlock +
                       "\tSUBMENU:List;note\n\t\tls\n\tSUBMENU:Last\nTITLE:After\n\tcmd\n")},
        StoreCase{"ReplaceFirstKeepsTitleLines", 2, 0, 0,
                  Menu("TITLE:Direct\n\tdir\nTITLE:Tools\n\tQXSEC\n" + kNewBlock +
                       "\tSUBMENU:List;note\n\t\tls\n\tSUBMENU:Last\nTITLE:After\n\tcmd\n")},
        StoreCase{"ReplaceSubmenuOnLastLine", 2, 2, 0,
                  Menu("TITLE:Direct\n\tdir\nTITLE:Tools\n\tQXSEC\n"
                       "\tSUBMENU:Edit\n\t\tQXSEC\n\t\tvi\n\tSUBMENU:List;note\n\t\tls\n" +
                       kNewBlock + "TITLE:After\n\tcmd\n")},
        StoreCase{"ReplaceMissingInsertsAtTitleEnd", 2, 5, 0,
                  Menu("TITLE:Direct\n\tdir\nTITLE:Tools\n\tQXSEC\n"
                       "\tSUBMENU:Edit\n\t\tQXSEC\n\t\tvi\n\tSUBMENU:List;note\n\t\tls\n"
                       "\tSUBMENU:Last\n" +
                       kNewBlock + "TITLE:After\n\tcmd\n")}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, NewTitleGoesBeforeTitleNOrBeforeTheEndMarker) {
  Load(Menu(Titles(2)));
  ClearRecordBody();
  std::strcpy(RecordBody.titleName, "N");
  std::strcpy(RecordBody.lines[0], "go");
  EXPECT_EQ(StoreRecord(2, -1, 1), static_cast<int>(Crlf("TITLE:N\n\tgo\n").size()));
  EXPECT_TRUE(TextIs(Menu("TITLE:T1\n\tc1\nTITLE:N\n\tgo\nTITLE:T2\n\tc2\n")));
  // There are three titles by now, so 4 is one past the last and the record goes before the end
  // marker. RecordBody still holds the same name and line, so it is stored a second time.
  StoreRecord(4, -1, 1);
  EXPECT_TRUE(TextIs(Menu("TITLE:T1\n\tc1\nTITLE:N\n\tgo\nTITLE:T2\n\tc2\nTITLE:N\n\tgo\n")));
}

TEST_F(MenuModel, NewRecordStartsWithoutOptions) {
  Load(Menu(Titles(1)));
  RecordBody.security = 1;
  RecordBody.fep = 4;
  std::strcpy(RecordBody.lines[2], "old");
  // The name, the options and the lines all share RecordBody, so a new record has to start from a
  // cleared one or it takes over the security flag and FEP number of the record shown before.
  ClearRecordBody();
  std::strcpy(RecordBody.titleName, "N");
  StoreRecord(2, -1, 1);
  EXPECT_TRUE(TextIs(Menu("TITLE:T1\n\tc1\nTITLE:N\n")));
}

TEST_F(MenuModel, StoreWithoutEndMarkerIsRefused) {
  const std::string text = kHead + "TITLE:A\n\tdir\n";
  Load(text);
  std::strcpy(RecordBody.titleName, "N");
  bool refused = false;
  // The handler is a lambda without captures, so it can count only in a static variable. The count
  // is set to 0 separately because a static keeps its value when the test is run repeatedly in one
  // process.
  static int told = 0;
  told = 0;
  SetNoEndMarkerHandler([] { ++told; });
  EXPECT_EQ(StoreRecord(1, -1, 1, &refused), 0);
  // TearDown resets only the handler for a full store, so this one has to be removed here.
  SetNoEndMarkerHandler(nullptr);
  EXPECT_TRUE(refused);
  EXPECT_EQ(told, 1);  // the user is told why the record vanished
  EXPECT_TRUE(TextIs(text));
}

TEST_F(MenuModel, LongCommandLinesStayWhole) {
  // 127 bytes is the longest line that loads whole. With two tabs this one would be stored as 129
  // bytes and lose its end at the next load; the line of 126 bytes has room for just one tab.
  const std::string longest(127, 'y');
  Load(Menu("TITLE:A\n\tSUBMENU:s\n" + longest + "\n\t\t" + std::string(126, 'z') + "\n"));
  LoadSubmenuBody(1, 0);
  StoreRecord(1, 0, 0);
  // The indentation gives way: each written line stays within 127 bytes.
  EXPECT_TRUE(TextIs(Menu("TITLE:A\n\tSUBMENU:s\n" + longest + "\n\t" + std::string(126, 'z') +
                          "\n")));
  LoadSubmenuBody(1, 0);
  EXPECT_EQ(std::string(RecordBody.lines[0]), longest);
  EXPECT_EQ(std::string(RecordBody.lines[1]), std::string(126, 'z'));
}

// ---- records of more than 32 lines --------------------------------------------------------------

std::string Commands(const char* prefix, int from, int to, const char* indent) {
  // Both ends are included: from 1 to 40 gives forty lines.
  std::string out;
  for (int i = from; i <= to; ++i) out += std::string(indent) + prefix + std::to_string(i) + "\n";
  return out;
}

TEST_F(MenuModel, LongTitleFillsThirtyTwoSlotsAndStoresBackWhole) {
  const std::string text = Menu("TITLE:Big\n" + Commands("c", 1, 40, "\t") + "TITLE:Next\n");
  Load(text);
  LoadTitleName(1);
  LoadTitleBody(1);
  // The slots take c1 to c32. The lines c33 to c40 are kept apart from them, and storing writes
  // them after the slots.
  EXPECT_STREQ(RecordBody.lines[31], "c32");
  StoreRecord(1, -1, 0);
  EXPECT_TRUE(TextIs(text));

  // Lines edited in the dialog change; the lines beyond the slots stay after them.
  LoadTitleBody(1);
  std::strcpy(RecordBody.lines[0], "first");
  // Emptying the last slot removes c32 only; c33 must then follow c31 directly.
  RecordBody.lines[31][0] = '\0';
  StoreRecord(1, -1, 0);
  EXPECT_TRUE(TextIs(Menu("TITLE:Big\n\tfirst\n" + Commands("c", 2, 31, "\t") +
                          Commands("c", 33, 40, "\t") + "TITLE:Next\n")));
}

TEST_F(MenuModel, OptionBeyondTheThirtySecondLineIsRead) {
  Load(Menu("TITLE:Big\n" + Commands("c", 1, 35, "\t") + "\tQXFEP4\n\tQXSEC\n"));
  LoadTitleName(1);
  LoadTitleBody(1);
  EXPECT_EQ(RecordBody.security, 1);
  EXPECT_EQ(RecordBody.fep, 4);
  StoreRecord(1, -1, 0);
  EXPECT_TRUE(TextIs(Menu("TITLE:Big\n\tQXSEC\n\tQXFEP4\n" + Commands("c", 1, 35, "\t"))));
}

TEST_F(MenuModel, MovedLongSubmenuKeepsAllItsLines) {
  const std::string big = "\tSUBMENU:Big\n" + Commands("m", 1, 36, "\t\t");
  Load(Menu("TITLE:A\n" + big + "\tSUBMENU:a\nTITLE:B\n\tSUBMENU:b\n"));
  LoadSubmenuBody(1, 0);
  DeleteSubmenuBlock();
  // Loading the target's title name and submenu list must leave the submenu body in RecordBody
  // alone, including its four lines beyond the slots, because the store below takes the moved
  // record from there.
  LoadTitleName(2);
  LoadSubmenuNames(2);
  StoreRecord(2, 1, 1);
  EXPECT_TRUE(TextIs(Menu("TITLE:A\n\tSUBMENU:a\nTITLE:B\n\tSUBMENU:b\n" + big)));
}

TEST_F(MenuModel, NewRecordNeverTakesLinesOfALongOne) {
  Load(Menu("TITLE:A\n\tSUBMENU:Big\n" + Commands("m", 1, 36, "\t\t")));
  // Loading 36 lines leaves m33 to m36 held outside the slots. ClearRecordBody has to drop those
  // too, or the new record would be stored with them at its end.
  LoadSubmenuBody(1, 0);
  // The new-entry dialog: a name, no lines yet, then one typed line.
  ClearRecordBody();
  std::strcpy(RecordBody.submenuName, "Fresh");
  std::strcpy(RecordBody.lines[0], "one");
  StoreRecord(1, 0, 1);
  EXPECT_TRUE(TextIs(Menu("TITLE:A\n\tSUBMENU:Fresh\n\t\tone\n\tSUBMENU:Big\n" +
                          Commands("m", 1, 36, "\t\t"))));
}

// ---- whole titles -------------------------------------------------------------------------------

TEST_F(MenuModel, DeleteTitleRemovesItsBlockOnly) {
  Load(Menu(Titles(3)));
  DeleteTitle(2);
  EXPECT_TRUE(TextIs(Menu("TITLE:T1\n\tc1\nTITLE:T3\n\tc3\n")));
  // Titles are renumbered by the first delete: T3 is now number 2, and number 3 is an empty span,
  // so nothing goes.
  DeleteTitle(3);
  EXPECT_TRUE(TextIs(Menu("TITLE:T1\n\tc1\nTITLE:T3\n\tc3\n")));
}

TEST_F(MenuModel, ConvertMakesTheTitleItsOwnFirstSubmenu) {
  Load(Menu("TITLE:x\n\tQXSEC\n\tdir\n\tls\nTITLE:y\n"));
  EXPECT_TRUE(ConvertToSubmenuTitle(1));
  // Only a submenu header is inserted after the title line. The old lines keep their single tab
  // and still belong to the submenu, because loading trims the indentation.
  EXPECT_TRUE(TextIs(Menu("TITLE:x\n\tSUBMENU:x\n\tQXSEC\n\tdir\n\tls\nTITLE:y\n")));
  RecountMenu();
  EXPECT_EQ(MenuIndex.runsDirectly[8], 0);
  LoadSubmenuBody(1, 0);
  EXPECT_EQ(RecordBody.security, 1);
  EXPECT_EQ(Slots(), "|dir|ls");
}

TEST_F(MenuModel, ConvertOfAMissingTitleChangesNothing) {
  const std::string text = Menu(Titles(1));
  Load(text);
  EXPECT_FALSE(ConvertToSubmenuTitle(2));
  EXPECT_TRUE(TextIs(text));
}

struct MoveCase {
  const char* name;
  // For a move, dest counts in the list with the source hidden. For a copy it counts all titles
  // plus the empty slot after the last.
  int titles, move, source, dest;
  const char* order;
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MoveCopy : public MenuModel, public ::testing::WithParamInterface<MoveCase> {};

// The main screen's list while the command is pending: a move hides the source (the counts stay,
// so the last slot is the empty end position); a copy offers an empty slot after the last title.
TEST_P(MoveCopy, LeavesTheTitlesInOrder) {
  const MoveCase& c = GetParam();
  Load(Menu(Titles(c.titles)));
  if (!c.move) {
    // The extra slot goes on page A while it has room, otherwise on page B. With eight titles page
    // A stands at 7, so page B goes from -1 to 0 and the empty slot is number 9.
    if (MenuIndex.lastIndex[1] < 7)
      ++MenuIndex.lastIndex[1];
    else
      ++MenuIndex.lastIndex[2];
  }
  PendingSource.sourceTitle = c.source;
  PendingSource.sourceSubmenu = -1;
  EXPECT_TRUE(MoveCopyTitle(c.dest, c.move));
  EXPECT_EQ(Order(), c.order);
  // A move must keep the size. A copy adds one title of 15 bytes, the same for every source here
  // because no case goes beyond eight titles.
  EXPECT_EQ(DataText().size(),
            Crlf(Menu(Titles(c.titles))).size() + (c.move ? 0 : Crlf("TITLE:T1\n\tc1\n").size()));
}

// Moving T2 to 4 among six titles: with T2 hidden the list is T1, T3, T4, T5, T6 and an empty
// slot. Slot 4 is T5, so T2 goes in front of it. Slot 6 is the empty one and means the end. A
// title moved to its own number comes back to the same place.
INSTANTIATE_TEST_SUITE_P(
    Pending, MoveCopy,
    ::testing::Values(
        MoveCase{"MoveOntoLaterTitle", 6, 1, 2, 4, "T1,T3,T4,T2,T5,T6"},
        MoveCase{"MoveOntoEmptyLastSlot", 6, 1, 2, 6, "T1,T3,T4,T5,T6,T2"},
        MoveCase{"MoveOntoEarlierTitle", 6, 1, 5, 2, "T1,T5,T2,T3,T4,T6"},
        MoveCase{"MoveOntoItself", 6, 1, 3, 3, "T1,T2,T3,T4,T5,T6"},
        MoveCase{"MoveLastOntoEmptyLastSlot", 6, 1, 6, 6, "T1,T2,T3,T4,T5,T6"},
        MoveCase{"CopyToEmptySlotAppends", 6, 0, 2, 7, "T1,T2,T3,T4,T5,T6,T2"},
        MoveCase{"CopyBeforeFirst", 3, 0, 3, 1, "T3,T1,T2,T3"},
        MoveCase{"CopyToEmptySlotOnPageB", 8, 0, 1, 9, "T1,T2,T3,T4,T5,T6,T7,T8,T1"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, CopyAppendsBeforeTheEndMarker) {
  Load(Menu(Titles(2)));
  ++MenuIndex.lastIndex[1];
  PendingSource.sourceTitle = 1;
  EXPECT_TRUE(MoveCopyTitle(3, 0));
  EXPECT_TRUE(TextIs(Menu("TITLE:T1\n\tc1\nTITLE:T2\n\tc2\nTITLE:T1\n\tc1\n")));
}

TEST_F(MenuModel, SeventeenthTitleIsNeverChanged) {
  Load(Menu(Titles(17)));
  PendingSource.sourceTitle = 1;
  // With T1 hidden, slot 16 is the empty last one of the list, yet the text still has T17 behind
  // it. T1 has to land before T17, which makes it number 16; the delete below then removes T1 and
  // leaves T17 alone.
  EXPECT_TRUE(MoveCopyTitle(16, 1));
  EXPECT_EQ(Order(), "T2,T3,T4,T5,T6,T7,T8,T9,T10,T11,T12,T13,T14,T15,T16,T1");
  DeleteTitle(16);
  EXPECT_TRUE(TextIs(Menu(Titles(17).substr(std::string("TITLE:T1\n\tc1\n").size()))));
}

TEST_F(MenuModel, MoveOfAMissingSourceChangesNothing) {
  const std::string text = Menu(Titles(2));
  Load(text);
  PendingSource.sourceTitle = 5;
  EXPECT_FALSE(MoveCopyTitle(1, 1));
  EXPECT_TRUE(TextIs(text));
}

// ---- renaming -----------------------------------------------------------------------------------

struct RenameCase {
  const char* name;
  int n, k;
  const char* newName;
  // The state wanted after the rename, not a toggle: with the flag already on, no second line is
  // added.
  int security;
  std::string before, after;  // the records
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

class Rename : public MenuModel, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, RewritesHeaderAndSecurityLine) {
  const RenameCase& c = GetParam();
  Load(Menu(c.before));
  EXPECT_TRUE(RewriteHeader(c.n, c.k, c.newName, c.security));
  EXPECT_TRUE(TextIs(Menu(c.after)));
}

// The whole header line is rewritten, so a note after the old name goes too. Only the line right
// after the header counts as the security line; a QXSEC further down is left alone, and switching
// on then adds another in front. A new name ends at its first line break, so it cannot bring a
// record of its own into the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rename,
    ::testing::Values(
        RenameCase{"TitleSecurityOn", 1, -1, "New name", 1, "TITLE:A;c\n\tdir\nTITLE:B\n",
                   "TITLE:New name\n\tQXSEC\n\tdir\nTITLE:B\n"},
        RenameCase{"TitleSecurityOff", 1, -1, "A", 0, "TITLE:A\n  QXSEC x\n\tdir\n",
                   "TITLE:A\n\tdir\n"},
        RenameCase{"TitleSecurityStaysOn", 1, -1, "Z", 1, "TITLE:A\n\tQXSEC\n", "TITLE:Z\n\tQXSEC\n"},
        RenameCase{"SecurityNotRightAfterHeaderCountsAsOff", 1, -1, "A", 1,
                   "TITLE:A\n\tdir\n\tQXSEC\n", "TITLE:A\n\tQXSEC\n\tdir\n\tQXSEC\n"},
        RenameCase{"EmptyName", 2, -1, "", 0, "TITLE:A\nTITLE:B\n", "TITLE:A\nTITLE:\n"},
        RenameCase{"SubmenuSecurityOn", 1, 1, "s1", 1, "TITLE:A\n\tSUBMENU:a\n\tSUBMENU:b\n\t\tls\n",
                   "TITLE:A\n\tSUBMENU:a\n\tSUBMENU:s1\n\t\tQXSEC\n\t\tls\n"},
        RenameCase{"SubmenuOnLastLineSecurityOn", 1, 0, "a", 1, "TITLE:A\n\tSUBMENU:x\nTITLE:B\n",
                   "TITLE:A\n\tSUBMENU:a\n\t\tQXSEC\nTITLE:B\n"},
        RenameCase{"SubmenuSecurityOff", 1, 0, "a", 0, "TITLE:A\n\tSUBMENU:a\n\t\tQXSEC\n\t\tvi\n",
                   "TITLE:A\n\tSUBMENU:a\n\t\tvi\n"},
        RenameCase{"LineBreakInNameEndsIt", 1, -1, "A\r\nTITLE:evil", 0, "TITLE:x\n",
                   "TITLE:A\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, RenameOfAMissingRecordChangesNothing) {
  const std::string text = Menu("TITLE:A\n\tSUBMENU:a\n");
  Load(text);
  EXPECT_FALSE(RewriteHeader(2, -1, "x", 1));
  EXPECT_FALSE(RewriteHeader(1, 1, "x", 1));
  EXPECT_TRUE(TextIs(text));
}

// ---- a full store -------------------------------------------------------------------------------

struct FullCase {
  const char* name;
  // Run inside the test body, after the full text is loaded and counted, so the operations can use
  // the store and the globals.
  std::function<bool()> run;  // true when the operation reported that it was refused
};
void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class FullStore : public MenuModel, public ::testing::WithParamInterface<FullCase> {};

const std::string kSmall = Menu("TITLE:A\n\tSUBMENU:a\n\t\tQXSEC\nTITLE:B\n\tdir\n");

TEST_P(FullStore, GrowingIsRefusedWithoutAChange) {
  const std::string full = FillTo(kSmall, 0);
  ASSERT_TRUE(SetDataText(full));
  // Confirms that the padding is exact. With even a few bytes left, a small operation could fit
  // and the case would test nothing.
  ASSERT_EQ(DataBuffer.Size(), DataBuffer.capacity);
  RecountMenu();
  EXPECT_TRUE(GetParam().run());
  EXPECT_EQ(DataText(), full);
  // Each refused operation is expected to report exactly once, even if it edits the text in
  // several steps.
  EXPECT_EQ(fullCount, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FullStore,
    ::testing::Values(
        FullCase{"StoreNewTitle",
                 [] {
                   ClearRecordBody();
                   std::strcpy(RecordBody.titleName, "N");
                   bool refused = false;
                   return StoreRecord(1, -1, 1, &refused) == 0 && refused;
                 }},
        FullCase{"StoreLongerTitle",
                 [] {
                   LoadTitleName(2);
                   LoadTitleBody(2);
                   std::strcpy(RecordBody.lines[1], "more");
                   bool refused = false;
                   return StoreRecord(2, -1, 0, &refused) == 0 && refused;
                 }},
        FullCase{"Convert", [] { return !ConvertToSubmenuTitle(2); }},
        FullCase{"Copy",
                 [] {
                   PendingSource.sourceTitle = 1;
                   return !MoveCopyTitle(1, 0);
                 }},
        FullCase{"RenameLonger", [] { return !RewriteHeader(2, -1, "Longer", 0); }},
        FullCase{"SecurityOn", [] { return !RewriteHeader(2, -1, "B", 1); }}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, FullStoreStillMovesAndShrinks) {
  const std::string full = FillTo(kSmall, 0);
  ASSERT_TRUE(SetDataText(full));
  RecountMenu();
  PendingSource.sourceTitle = 1;
  // A move leaves the size unchanged, so it has to work with no free byte at all and cannot depend
  // on room for a temporary second copy.
  EXPECT_TRUE(MoveCopyTitle(2, 1));
  EXPECT_EQ(Order(), "B,A");
  EXPECT_EQ(DataBuffer.Size(), DataBuffer.capacity);
  EXPECT_TRUE(RewriteHeader(2, 0, "a", 0));  // its QXSEC line goes
  EXPECT_EQ(fullCount, 0);
  const std::string moved = Crlf("TITLE:B\n\tdir\nTITLE:A\n\tSUBMENU:a\n") + Crlf(kEnd);
  // Everything before the first title, padding included, must be unchanged; only the records after
  // it are written anew in the expected text.
  EXPECT_EQ(DataText(), full.substr(0, full.find("TITLE:")) + moved);
}

TEST_F(MenuModel, StoreFitsExactlyIntoTheLastFreeBytes) {
  const int size = static_cast<int>(Crlf("TITLE:N\n").size());
  // Exactly the 9 bytes of "TITLE:N" and its CR LF are left free, the largest record that must
  // still be accepted.
  ASSERT_TRUE(SetDataText(FillTo(kSmall, size)));
  RecountMenu();
  ClearRecordBody();
  std::strcpy(RecordBody.titleName, "N");
  bool refused = true;
  EXPECT_EQ(StoreRecord(3, -1, 1, &refused), size);
  EXPECT_FALSE(refused);
  EXPECT_EQ(DataBuffer.Size(), DataBuffer.capacity);
  // Even at full capacity the terminator has its own byte, one past the last one counted in the
  // size.
  EXPECT_EQ(DataBuffer.bytes[DataBuffer.usedLength + 1], '\0');
}

// ---- editing lines in the dialog ----------------------------------------------------------------

struct CompactCase {
  const char* name;
  std::vector<std::string> slots;
  // 0 means that a gap was closed in this pass; otherwise the result is the last used slot. An
  // empty body gives 0 as well, so the value alone does not tell the two apart.
  std::vector<int> results;        // CompactBody's result on each pass
  std::vector<std::string> after;  // the slots after the last pass
};
void PrintTo(const CompactCase& c, std::ostream* os) { *os << c.name; }

class Compact : public MenuModel, public ::testing::WithParamInterface<CompactCase> {};

TEST_P(Compact, ClosesOneGapPerPass) {
  const CompactCase& c = GetParam();
  SetSlots(c.slots);
  for (size_t pass = 0; pass < c.results.size(); ++pass)
    EXPECT_EQ(CompactBody(), c.results[pass]) << "pass " << pass;
  std::string expected;
  for (size_t i = 0; i < c.after.size(); ++i) expected += (i ? "|" : "") + c.after[i];
  EXPECT_EQ(Slots(), expected);
}

// Each pass removes one empty slot: "a", "", "", "b" becomes "a", "", "b", then "a", "b", both
// with result 0, and the third pass finds nothing to close and returns 1.
INSTANTIATE_TEST_SUITE_P(
    Passes, Compact,
    ::testing::Values(
        CompactCase{"Empty", {}, {0}, {}},
        CompactCase{"NoGap", {"a", "b"}, {1}, {"a", "b"}},
        CompactCase{"OneGap", {"a", "", "b"}, {0, 1}, {"a", "b"}},
        CompactCase{"RunOfGapsShrinksByOne", {"a", "", "", "b"}, {0}, {"a", "", "b"}},
        CompactCase{"RunOfGapsClosed", {"a", "", "", "b"}, {0, 0, 1}, {"a", "b"}},
        CompactCase{"LeadingGap", {"", "a", "b"}, {0, 1}, {"a", "b"}},
        CompactCase{"Full",
                    std::vector<std::string>(32, "x"),
                    {31},
                    std::vector<std::string>(32, "x")}),
    [](const auto& info) { return info.param.name; });

TEST_F(MenuModel, InsertLineLosesSlot31) {
  std::vector<std::string> lines;
  for (int i = 0; i < 32; ++i) lines.push_back("l" + std::to_string(i));
  SetSlots(lines);
  // The second argument 0 inserts an empty line and 1 inserts the clipboard's. Lines from the
  // given slot on move down by one and l31 has no place left.
  InsertLine(5, 0);
  EXPECT_STREQ(RecordBody.lines[5], "");
  EXPECT_STREQ(RecordBody.lines[6], "l5");
  EXPECT_STREQ(RecordBody.lines[31], "l30");
}

TEST_F(MenuModel, CutAndInsertMoveALineThroughTheClipboard) {
  SetSlots({"a", "b", "c", "d"});
  CutLine(3);
  EXPECT_STREQ(LineClipboard, "d");
  InsertLine(0, 1);
  EXPECT_EQ(Slots(), "d|a|b|c");
  // Inserting does not use up the clipboard, so the same line can be inserted again. At slot 31
  // there is nothing below to move, and the line simply takes that slot.
  InsertLine(31, 1);
  EXPECT_STREQ(RecordBody.lines[31], "d");
  // Indices outside the 32 slots do nothing.
  CutLine(32);
  CutLine(-1);
  InsertLine(32, 1);
  // A cut outside the range must leave the clipboard as it was, or the line waiting there would be
  // lost.
  EXPECT_STREQ(LineClipboard, "d");
  EXPECT_STREQ(RecordBody.lines[0], "d");
}

}  // namespace
}  // namespace qxm
