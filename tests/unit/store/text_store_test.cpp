// Tests of the text store: key search, readers, builders, PutLine, block moves, capacity, bad bytes.
#include "store/text_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "store_fixtures.h"

namespace qxm {
namespace {

using test::Crlf;

// A block over its own storage: the text, its NUL and the 16 spare bytes after it, then a guard
// that no routine may touch.
struct OwnBlock {
  // The bytes in order: the text, its NUL, unused bytes up to capacity + 16, then 64 guard bytes.
  // The block below points into this vector, so it must not be resized once the constructor is
  // done.
  std::vector<char> storage;
  // usedLength is the index of the last text byte and not a count: "abc" gives 2 and an empty text
  // gives -1, so the NUL sits at usedLength + 1.
  TextBlock block;
  // The text must fit the capacity. Without one, the capacity equals the text's size and the block
  // has no free byte, which suits the tests that only search or read; tests that insert pass a
  // larger number.
  explicit OwnBlock(const std::string& text, int capacity = -1) {
    if (capacity < 0) capacity = static_cast<int>(text.size());
    // The filler is non-zero, so a routine that runs past the NUL meets bytes that do not end a
    // string, and a stray zero written into the guard shows up as a change.
    storage.assign(capacity + 16 + 64, '\x5A');
    std::memcpy(storage.data(), text.data(), text.size());
    storage[text.size()] = '\0';
    block = TextBlock{storage.data(), capacity, static_cast<int>(text.size()) - 1};
  }
  // Checks the last 64 bytes alone. The 16 spare bytes before them may change, since the NUL of a
  // full block lies at index capacity.
  bool GuardIntact() const {
    for (size_t i = block.capacity + 16; i < storage.size(); ++i) {
      if (storage[i] != '\x5A') return false;
    }
    return true;
  }
};

// n double-byte characters (亜 is 0x88 0x9F).
std::string Kanji(int n) {
  std::string text;
  // Two bytes are added per turn, so Kanji(32) is 64 bytes long.
  for (int i = 0; i < n; ++i) text += "亜";
  return text;
}

void ExpectStoreInvariant() {
  // This must hold before the next line uses the value as an index: -1 is the empty store, whose
  // NUL is at bytes[0]. A failed ASSERT returns from this helper only, and the calling test runs
  // on.
  ASSERT_GE(DataBuffer.usedLength, -1);
  EXPECT_EQ(DataBuffer.bytes[DataBuffer.usedLength + 1], '\0');
}

// ---- key matching and the two value searches ----------------------------------------------------

struct SearchCase {
  const char* name;
  // A std::string and not a C string, because one case carries a NUL inside its text.
  std::string text;
  const char* key;
  bool found;
  // FindValue drops TABs before the value and ends it at a TAB or ";", while FindRawValue copies
  // the rest of the line as it stands. For "EDITOR:\tA:\\BIN\\MIFES.EXE\t\t;..." the first gives
  // the bare path, the second also the TABs and the comment.
  const char* value;  // FindValue
  const char* raw;    // FindRawValue
};

TEST(TextStoreSearch, MatchesKeysAsPrefixesAndCopiesValues) {
  const SearchCase cases[] = {
      {"flag directly after the key", Crlf("MOUSE:+\n"), "MOUSE:", true, "+", "+"},
      {"a TAB before the value is dropped", Crlf("MOUSE:\t+\n"), "MOUSE:", true, "+", "\t+"},
      {"a space before the value is kept", Crlf("MOUSE: -\n"), "MOUSE:", true, " -", " -"},
      {"leading blanks of the line are skipped", Crlf(" \t MOUSE:-\n"), "MOUSE:", true, "-", "-"},
      {"value, TABs and comment", Crlf("EDITOR:\tA:\\BIN\\MIFES.EXE\t\t;使用するエディタ\n"),
       "EDITOR:", true, "A:\\BIN\\MIFES.EXE", "\tA:\\BIN\\MIFES.EXE\t\t;使用するエディタ"},
      {"spaces inside the value are kept", Crlf("PRINTER:\tPRINT  /D:PRN \t;x\n"), "PRINTER:",
       true, "PRINT  /D:PRN ", "\tPRINT  /D:PRN \t;x"},
      {"the colon decides: TITLE: is not TITLE_COLOR", Crlf("TITLE_COLOR\t7\nMENU_TITLE:a\n"),
       "TITLE:", false, "", ""},
      {"a key without colon matches any longer key", Crlf("TITLE_COLOR\t7\n"), "TITLE_COLOR",
       true, "7", "\t7"},
      {"keys are case-sensitive", Crlf("mouse:+\n"), "MOUSE:", false, "", ""},
      {"a commented-out setting is invisible", Crlf(";MOUSE:-\n"), "MOUSE:", false, "", ""},
      {"the key must start the line", Crlf("X MOUSE:-\n"), "MOUSE:", false, "", ""},
      {"the first of two occurrences", Crlf("A:1\nA:2\n"), "A:", true, "1", "1"},
      {"LF-only lines", "A:1\nB:2\nC:3\n", "B:", true, "2", "2"},
      {"CR-only lines", "A:1\rB:2\rC:3\r", "B:", true, "2", "2"},
      {"LF CR pairs", "A:1\n\rB:2\n\r", "B:", true, "2", "2"},
      {"a last line without a line end", Crlf("X\n") + "A:5", "A:", true, "5", "5"},
      {"the text ends inside the key", Crlf("X\n") + "MOUS", "MOUSE:", false, "", ""},
      {"an empty value", Crlf("A:\nB:1\n"), "A:", true, "", ""},
      {"a value ending at a NUL inside the file", std::string("A:ab\0cd\r\n", 9), "A:", true,
       "ab", "ab"},
      {"a Shift-JIS value", Crlf("MENU_TITLE:\tＱＸメニュー\t\t;表示\n"), "MENU_TITLE:", true,
       "ＱＸメニュー", "\tＱＸメニュー\t\t;表示"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OwnBlock own(c.text);
    // Preset so that a search that reports a hit but writes nothing fails the comparison below.
    char value[kLineCapacity] = "unchanged";
    char raw[kLineCapacity] = "unchanged";
    // Both searches return an offset behind what they read. A hit on a non-empty key thus ends
    // above 0, which leaves 0 free to mean not found.
    int valueEnd = FindValue(own.block, 0, c.key, value);
    int rawEnd = FindRawValue(own.block, 0, c.key, raw);
    EXPECT_EQ(valueEnd != 0, c.found);
    EXPECT_EQ(rawEnd != 0, c.found);
    // What the buffers hold after a miss is left open: the empty strings in the table's not-found
    // rows are never compared.
    if (c.found) {
      EXPECT_STREQ(value, c.value);
      EXPECT_STREQ(raw, c.raw);
    }
    EXPECT_TRUE(own.GuardIntact());
  }
}

TEST(TextStoreSearch, ResultOffsets) {
  // FindValue stops after a ";" when the value ended there, else at the next line, as
  // FindRawValue always does; a search may start in the middle of the text.
  OwnBlock own(Crlf("A:x;c\nB:yy\nA:z\n"));
  char out[kLineCapacity];
  // Line starts are at 0, 7 and 13 and the text is 18 bytes long. The value "x" ends at the ";" at
  // offset 3, hence 4; the raw search passes the whole first line, hence 7.
  EXPECT_EQ(FindValue(own.block, 0, "A:", out), 4);
  EXPECT_EQ(FindRawValue(own.block, 0, "A:", out), 7);
  EXPECT_STREQ(out, "x;c");
  EXPECT_EQ(FindValue(own.block, 0, "B:", out), 13);
  // Starting at 7 skips the first "A:" and finds the one at 13. Its line is the last, so the
  // result is 18, the text's size.
  EXPECT_EQ(FindValue(own.block, 7, "A:", out), 18);
  EXPECT_STREQ(out, "z");
  // A search from the text's end, or from far beyond it, is a plain miss, so a loop may pass the
  // last result back in as its next start.
  EXPECT_EQ(FindValue(own.block, 18, "A:", out), 0);
  EXPECT_EQ(FindValue(own.block, 500, "A:", out), 0);
}

TEST(TextStoreSearch, ValueIsCutToTheDestination) {
  OwnBlock own(Crlf("A:" + std::string(200, 'v') + "\nB:1\n"));
  char out[8];
  // The size counts the NUL: 8 bytes hold seven characters of the value. The line is 2 + 200 + 2 =
  // 204 bytes long, and the result does not depend on how much was copied.
  int next = FindValue(own.block, 0, "A:", out, sizeof out);
  EXPECT_STREQ(out, "vvvvvvv");
  EXPECT_EQ(next, 204);  // the line is still passed whole
  char line[kLineCapacity];
  // With no size given the limit is a full line buffer, 127 bytes and the NUL.
  EXPECT_EQ(FindRawValue(own.block, 0, "A:", line), 204);
  EXPECT_EQ(std::strlen(line), 127u);
}

TEST(TextStoreSearch, FindLineHidesTheFirstLineButFindLineAtDoesNot) {
  OwnBlock own(Crlf("  KEY:1\nOTHER:2\n"));
  // FindLine returns 0 both for a match on the first line and for no match, as the "NONE:" check
  // below shows. Code that has to tell the two apart needs FindLineAt, which returns -1 for a
  // miss.
  EXPECT_EQ(FindLine(own.block, 0, "KEY:"), 0);
  EXPECT_EQ(FindLineAt(own.block, 0, "KEY:"), 0);
  // The result is the start of the line, not of the key: "  KEY:1" and its CR LF take 9 bytes. For
  // the indented first line it is 0 although the key begins at 2.
  EXPECT_EQ(FindLine(own.block, 0, "OTHER:"), 9);
  EXPECT_EQ(FindLineAt(own.block, 0, "OTHER:"), 9);
  EXPECT_EQ(FindLine(own.block, 0, "NONE:"), 0);
  EXPECT_EQ(FindLineAt(own.block, 0, "NONE:"), -1);
  EXPECT_EQ(FindLineAt(own.block, 1, "KEY:"), 1);  // from counts as the start of a line
  // From offset 3 the first line reads "EY:1", which does not begin with the key, and the second
  // line does not match either.
  EXPECT_EQ(FindLineAt(own.block, 3, "KEY:"), -1);
}

TEST(TextStoreSearch, EmptyTextFindsNothing) {
  OwnBlock own("");
  char out[kLineCapacity];
  // An empty key would be a prefix of any line, but a text with usedLength -1 has no line to
  // match, so both searches miss.
  EXPECT_EQ(FindValue(own.block, 0, "", out), 0);
  EXPECT_EQ(FindLineAt(own.block, 0, ""), -1);
  EXPECT_EQ(ReadLine(own.block, 0, out), 0);
  EXPECT_STREQ(out, "");
}

// ---- ReadLine ------------------------------------------------------------------------------------

TEST(TextStoreReadLine, CopiesOneLineAndFindsTheNext) {
  const std::string lead = "\x88";  // a Shift-JIS lead byte with no second byte
  // next is the start of the following line, or the text's size when there is none. It counts the
  // whole line even if the copy was cut: 64 + 64 + 2 = 130 in the kanji case, where 64 + 62 = 126
  // bytes are copied because the 127th would be a lone first half.
  struct Case {
    const char* name;
    std::string text;
    int at;
    std::string line;
    int next;
  } cases[] = {
      {"CR LF line", Crlf("abc\ndef\n"), 0, "abc", 5},
      {"second line", Crlf("abc\ndef\n"), 5, "def", 10},
      {"LF-only line", "abc\ndef\n", 0, "abc", 4},
      {"empty line", Crlf("\nx\n"), 0, "", 2},
      {"200 bytes are read as 127", Crlf(std::string(200, 'x') + "\nNEXT\n"), 0,
       std::string(127, 'x'), 202},
      {"exactly 127 bytes", Crlf(std::string(127, 'y') + "\n"), 0, std::string(127, 'y'), 129},
      {"a lone lead byte before the line end", Crlf("ab" + lead + "\nNEXT\n"), 0, "ab" + lead, 5},
      {"a lone lead byte ends the text", "ab" + lead, 0, "ab" + lead, 3},
      {"no line end at the end", Crlf("a\n") + "tail", 3, "tail", 7},
      {"a NUL inside ends the content only", std::string("ab\0cd\r\nef\r\n", 11), 0, "ab", 7},
      {"a lone CR ends the line", "ab\rcd\r\nef\r\n", 0, "ab", 3},
      {"the line after a lone CR", "ab\rcd\r\nef\r\n", 3, "cd", 7},
      {"CR-only lines", "ab\rcd\r", 3, "cd", 6},
      {"an LF CR pair: the CR is an empty line", "ab\n\rcd\n\r", 3, "", 4},
      {"a cut never splits a double-byte character", Crlf(std::string(64, 'y') + Kanji(32) + "\nN\n"),
       0, std::string(64, 'y') + Kanji(31), 130},
      {"at the end of the text", Crlf("ab\n"), 4, "", 4},
      {"past the end", Crlf("ab\n"), 50, "", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OwnBlock own(c.text);
    char out[kLineCapacity];
    // No NUL is left in the buffer, so the string comparison below works only if ReadLine ends its
    // copy itself.
    std::memset(out, 'z', sizeof out);
    EXPECT_EQ(ReadLine(own.block, c.at, out), c.next);
    EXPECT_EQ(std::string(out), c.line);
    EXPECT_TRUE(own.GuardIntact());
  }
}

// ---- readers of the DataBuffer --------------------------------------------------------------------

TEST(TextStoreReaders, GetNumber) {
  // The default of 99 is returned only when the key is missing, as with "M:3". A key that is there
  // without digits gives 0, so "N:" and "N:-" do not fall back to the default.
  struct Case {
    const char* line;
    int expected;
  } cases[] = {
      {"N:12", 12},     {"N:\t12\t\t;x", 12}, {"N:12abc", 12},   {"N:abc", 0},
      {"N:", 0},        {"N:  -5", -5},       {"N:+7", 7},       {"N:-", 0},
      {"N:65535", -1},  {"N:70000", 4464},    {"N:1;2", 1},      {"M:3", 99},
      {"N:99999999999999999999999999999999999999", -1},
  };
  // Values are 16-bit as in the launcher: 65535 reads as -1, 70000 wraps; a run of digits of
  // any length is read without overflow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(SetDataText(Crlf(std::string(c.line) + "\n")));
    // The wrap in numbers: 65535 - 65536 = -1 and 70000 - 65536 = 4464. The long run of nines is
    // one less than a multiple of 65536, so it also comes out as -1.
    EXPECT_EQ(GetNumber("N:", 99), c.expected);
  }
}

TEST(TextStoreReaders, GetFlagAndGetText) {
  // A flag is 0 only for a value that is "-". An empty value, other text, a missing key and " -"
  // with its kept leading space all give 1.
  struct Case {
    const char* text;
    int flag;
    bool found;
    const char* cut;  // GetText cut to 5 bytes
    const char* raw;  // what LineBuffer keeps
  } cases[] = {
      {"F:+\n", 1, true, "+", "+"},
      {"F:-\n", 0, true, "-", "-"},
      {"F:\t-\t\t;comment\n", 0, true, "-", "-"},
      {"F: -\n", 1, true, " -", " -"},
      {"F:\n", 1, true, "", ""},
      {"G:-\n", 1, false, "", ""},
      {"F:\tABCDEFGH\n", 1, true, "ABCDE", "ABCDEFGH"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(SetDataText(Crlf(c.text)));
    EXPECT_EQ(GetFlag("F:"), c.flag);
    // Five bytes and the NUL. The preset text shows that GetText writes an empty string when the
    // key is missing, and does not leave the old content.
    char out[6] = "zzzzz";
    EXPECT_EQ(GetText("F:", 5, out), c.found);
    EXPECT_STREQ(out, c.cut);
    // The cut applies to the caller's copy alone: "ABCDEFGH" arrives as "ABCDE" but stays whole in
    // LineBuffer. TABs before the value and the comment are already gone there.
    EXPECT_STREQ(LineBuffer, c.raw);
  }
}

TEST(TextStoreReaders, ReaderClearsLineBufferFirst) {
  std::memset(LineBuffer, 'q', kLineCapacity);
  ASSERT_TRUE(SetDataText(Crlf("A:12\n")));
  EXPECT_EQ(GetNumber("A:", 0), 12);
  // "12" fills the bytes 0 and 1, so from 2 on the buffer must be zero to its end and not just at
  // one NUL. ASSERT stops at the first wrong byte.
  for (int i = 2; i < kLineCapacity; ++i) ASSERT_EQ(LineBuffer[i], '\0') << i;
}

// ---- line builders ------------------------------------------------------------------------------

TEST(TextStoreBuilders, BuildCanonicalLines) {
  // Differences the table fixes: BuildNumberLine sets the number directly after the key,
  // BuildTabNumberLine puts a TAB between them, and BuildRawLine heeds its comment argument but
  // not commentsOn, with null and "" both meaning no comment.
  struct Case {
    const char* name;
    int comments;
    // A function and not a finished line, because the builder must run after the loop has set
    // commentsOn for the case.
    int (*build)();
    std::string line;
  } cases[] = {
      {"text, comments on", 1, [] { return BuildTextLine("EDITOR:", "MIFES", "エディタ"); },
       "EDITOR:\tMIFES\t\t;エディタ\r\n"},
      {"text, comments off", 0, [] { return BuildTextLine("EDITOR:", "MIFES", "エディタ"); },
       "EDITOR:\tMIFES\r\n"},
      {"flag text, on", 1, [] { return BuildFlagTextLine("ALARM:", 1, "10", "アラーム"); },
       "ALARM:+\t10\t;アラーム\r\n"},
      {"flag text, off", 0, [] { return BuildFlagTextLine("ALARM:", 0, "10", "アラーム"); },
       "ALARM:-\t10\r\n"},
      {"flag on", 1, [] { return BuildFlagLine("COMMENT:", 1, "コメントをカットしない"); },
       "COMMENT:+\t\t;コメントをカットしない\r\n"},
      {"flag off", 0, [] { return BuildFlagLine("COMMENT:", 0, "コメントをカットしない"); },
       "COMMENT:-\r\n"},
      {"number", 1, [] { return BuildNumberLine("TITLE_COLOR", 7, "タイトル"); },
       "TITLE_COLOR7\t\t;タイトル\r\n"},
      {"negative number, off", 0, [] { return BuildNumberLine("N:", -12, "x"); }, "N:-12\r\n"},
      {"tab number", 1, [] { return BuildTabNumberLine("SLEEP:", 300, "スリープ"); },
       "SLEEP:\t300\t\t;スリープ\r\n"},
      {"tab number, off", 0, [] { return BuildTabNumberLine("SLEEP:", 300, "x"); },
       "SLEEP:\t300\r\n"},
      {"raw with comment, comments off", 0, [] { return BuildRawLine("FUNCTION01:", "DIR", "ディレク"); },
       "FUNCTION01:DIR\t\t;ディレク\r\n"},
      {"raw without comment, comments on", 1, [] { return BuildRawLine("K:", "v", ""); },
       "K:v\r\n"},
      {"raw, null comment", 1, [] { return BuildRawLine("K:", "v", nullptr); }, "K:v\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    commentsOn = c.comments;
    std::memset(LineBuffer, 'q', kLineCapacity);
    int length = c.build();
    EXPECT_EQ(std::string(LineBuffer), c.line);
    // The returned length includes CR LF but not the NUL.
    EXPECT_EQ(length, static_cast<int>(c.line.size()));
  }
  // commentsOn is shared by all tests in the program, so it is set back to on; otherwise the last
  // row's value would carry over into later tests.
  commentsOn = 1;
}

TEST(TextStoreBuilders, OverlongLineIsCutToFitWithItsLineEnd) {
  commentsOn = 1;
  // The text part keeps at most 125 bytes so that CR LF and the NUL fit LineBuffer.
  struct Case {
    int values;  // bytes of value after "K:" and a TAB
    std::string kept;
  } cases[] = {
      {121, "\t"},        // 124 bytes, then one TAB of the comment's three bytes
      {117, "\t\t;漢"},   // 123 + 2: the first kanji ends exactly at 125
      {118, "\t\t;"},     // the first kanji would straddle 125: it is left out whole
      {100, "\t\t;漢字"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    // The key and the TAB take 3 bytes. With 118 bytes of value, the two TABs and the ";" bring
    // the line to 124, and a two-byte kanji would end at 126, one over the limit.
    int length = BuildTextLine("K:", std::string(c.values, 'a').c_str(), "漢字");
    std::string expected = "K:\t" + std::string(c.values, 'a') + c.kept + "\r\n";
    EXPECT_EQ(std::string(LineBuffer), expected);
    EXPECT_EQ(length, static_cast<int>(expected.size()));
  }
  // A lone lead byte at the end of a value is not written in front of the CR.
  BuildRawLine("K:", "ab\x88", "");
  EXPECT_EQ(std::string(LineBuffer), "K:ab\r\n");
}

// ---- PutLine ---------------------------------------------------------------------------------------

TEST(TextStorePutLine, ReplaceOrInsert) {
  const std::string anchor2 = kSectionHeaders[2];
  // anchor is an index into kSectionHeaders and matters only when the key is missing; -1 then
  // means that nothing is inserted. The rows that find their key replace the line in place,
  // whatever the anchor.
  struct Case {
    const char* name;
    std::string before;
    const char* key;
    int anchor;
    std::string line;
    std::string after;
  } cases[] = {
      {"replace, same length", Crlf("X\nK:1\nY\n"), "K:", 0, "K:2\r\n", Crlf("X\nK:2\nY\n")},
      {"replace, longer", Crlf("X\nK:1\nY\n"), "K:", 0, "K:12345\r\n", Crlf("X\nK:12345\nY\n")},
      {"replace, shorter", Crlf("X\nK:12345\t\t;c\nY\n"), "K:", -1, "K:1\r\n",
       Crlf("X\nK:1\nY\n")},
      {"replace an indented line whole", Crlf("X\n\t  K:1\nY\n"), "K:", 0, "K:2\r\n",
       Crlf("X\nK:2\nY\n")},
      {"the first of two is replaced", Crlf("X\nK:1\nK:2\n"), "K:", 0, "K:3\r\n",
       Crlf("X\nK:3\nK:2\n")},
      {"a key on the first line is replaced there", Crlf("K:1\nY\n"), "K:", 0, "K:2\r\n",
       Crlf("K:2\nY\n")},
      {"an LF-only line is replaced without a remnant", "X\nK:1\nY\n", "K:", 0, "K:2\r\n",
       "X\nK:2\r\nY\n"},
      {"an LF-only first line", "K:1\nY\n", "K:", 0, "K:2\r\n", "K:2\r\nY\n"},
      {"an overlong line is replaced whole", Crlf("X\nK:" + std::string(200, 'o') + "\nY\n"),
       "K:", 0, "K:2\r\n", Crlf("X\nK:2\nY\n")},
      {"the last line without a line end", Crlf("X\n") + "K:1", "K:", 0, "K:2\r\n",
       Crlf("X\nK:2\n")},
      {"missing key: inserted above its anchor", Crlf("A\n" + anchor2 + "\nB\n"), "K:", 2,
       "K:1\r\n", Crlf("A\nK:1\n" + anchor2 + "\nB\n")},
      {"missing key and anchor: the start of the text", Crlf("A\nB\n"), "K:", 2, "K:1\r\n",
       Crlf("K:1\nA\nB\n")},
      {"anchor on the first line: the start of the text", Crlf(anchor2 + "\nB\n"), "K:", 2,
       "K:1\r\n", Crlf("K:1\n" + anchor2 + "\nB\n")},
      {"missing key, replace only: nothing changes", Crlf("A\n"), "K:", -1, "K:1\r\n",
       Crlf("A\n")},
      {"a commented-out key is not replaced", Crlf(";K:0\n" + anchor2 + "\n"), "K:", 2,
       "K:1\r\n", Crlf(";K:0\nK:1\n" + anchor2 + "\n")},
      {"an empty text", "", "K:", 0, "K:1\r\n", "K:1\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case starts from its own text, so no row depends on what an earlier one left in the
    // store.
    ASSERT_TRUE(SetDataText(c.before));
    // PutLine has no argument for the new text: it takes the line, CR LF included, from
    // LineBuffer. Nothing that fills LineBuffer may run between this copy and the call.
    CopyCut(LineBuffer, c.line.c_str(), kLineCapacity - 1);
    // True also for the replace-only row that changes nothing; the result tells whether the store
    // had room, not whether a line was written.
    EXPECT_TRUE(PutLine(c.key, c.anchor));
    EXPECT_EQ(DataText(), c.after);
    EXPECT_EQ(DataBuffer.usedLength, static_cast<int>(c.after.size()) - 1);
    ExpectStoreInvariant();
  }
}

TEST(TextStorePutLine, EveryAnchorInsertsAboveItsOwnHeader) {
  std::string text;
  // All headers are in the text at once, so a line put above the wrong one would be noticed.
  for (const char* header : kSectionHeaders) text += Crlf(std::string(header) + "\n");
  for (int anchor = 0; anchor < 7; ++anchor) {
    SCOPED_TRACE(anchor);
    ASSERT_TRUE(SetDataText(text));
    // Leaves "NEW:+" with its CR LF in LineBuffer, where PutLine picks it up.
    BuildFlagLine("NEW:", 1, "");
    ASSERT_TRUE(PutLine("NEW:", anchor));
    // FindLineAt is needed here: for an anchor at the top of the text the new line starts at
    // offset 0, which FindLine could not tell from a miss.
    int newLine = FindLineAt(DataBuffer, 0, "NEW:");
    ASSERT_GE(newLine, 0);
    char line[kLineCapacity];
    // The inner call reads the new line and returns where the next one starts; the outer call then
    // overwrites the buffer with that next line, which must be the anchor's header.
    ReadLine(DataBuffer, ReadLine(DataBuffer, newLine, line), line);
    EXPECT_STREQ(line, kSectionHeaders[anchor]);
  }
}

// ---- block moves --------------------------------------------------------------------------------

TEST(TextStoreMoves, FarMoveCopiesOverlappingRangesExactly) {
  std::string original(300, '\0');
  // The letters repeat after 23 bytes, and no distance moved below is a multiple of 23 except 0.
  // Bytes copied from a wrong place or already overwritten therefore differ from the expected
  // ones.
  for (int i = 0; i < 300; ++i) original[i] = static_cast<char>('A' + i % 23);
  struct Case {
    // first and last are both included, so 100 to 199 is 100 bytes. Moving them to 150 overlaps at
    // the end and to 50 at the start, so one copying direction cannot serve both.
    int first, last, dest;
  } cases[] = {{100, 199, 150}, {100, 199, 50}, {100, 199, 100}, {7, 7, 250}, {0, 299, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dest);
    OwnBlock own(original, 320);
    FarMove(own.block, c.first, c.last, c.dest);
    std::string moved(own.storage.data() + c.dest, c.last - c.first + 1);
    EXPECT_EQ(moved, original.substr(c.first, c.last - c.first + 1));
    if (c.first == c.last) {
      EXPECT_EQ(own.storage[c.dest + 1], original[c.dest + 1]);  // exactly one byte moved
    }
  }
}

TEST(TextStoreMoves, FarMoveOutsideTheBlockDoesNothing) {
  OwnBlock own("abcdef", 8);
  FarMove(own.block, 0, 5, 4);  // would end at 9, past the NUL slot at 8
  // A negative start, and below it a last index before the first, are ignored as well; the text
  // must come through all three calls unchanged.
  FarMove(own.block, -1, 3, 0);
  FarMove(own.block, 3, 1, 0);
  EXPECT_EQ(std::string(own.storage.data()), "abcdef");
  EXPECT_TRUE(own.GuardIntact());
}

TEST(TextStoreMoves, GapFilledWithLinesAndSpanRemoved) {
  OwnBlock own(Crlf("A\nD\n"), 64);
  // Moves the bytes from offset 3 on up by 6 and adds 6 to usedLength, 5 + 6 = 11. The gap's
  // content still has to be written, which the two FarPutLine calls do.
  ASSERT_TRUE(OpenGap(own.block, 3, 6));
  EXPECT_EQ(own.block.usedLength, 11);
  // Copies up to and including the line end and returns the bytes written, which gives the next
  // offset, 3 + 3 = 6. usedLength is not touched, because OpenGap has already counted these bytes.
  EXPECT_EQ(FarPutLine(own.block, 3, "B\r\nignored"), 3);
  EXPECT_EQ(FarPutLine(own.block, 6, "C\r\n"), 3);
  EXPECT_EQ(std::string(own.storage.data()), Crlf("A\nB\nC\nD\n"));
  // The end offset is excluded: 3 to 9 removes the 6 bytes of the two inserted lines and brings
  // usedLength back to 5.
  RemoveSpan(own.block, 3, 9);
  EXPECT_EQ(std::string(own.storage.data()), Crlf("A\nD\n"));
  EXPECT_EQ(own.block.usedLength, 5);
  RemoveSpan(own.block, 4, 100);  // clamped to the text
  EXPECT_EQ(std::string(own.storage.data()), "A\r\nD");
  EXPECT_EQ(own.block.usedLength, 3);
  EXPECT_FALSE(OpenGap(own.block, 9, 1));  // beyond the text
  EXPECT_EQ(own.block.usedLength, 3);
}

TEST(TextStoreMoves, FarPutLineStopsAtTheBlocksEnd) {
  OwnBlock own("", 4);
  // Offsets 2 and 3 take "xy"; offset 4 is the capacity and is kept for the NUL, so the count is 2
  // and the line end is not written.
  EXPECT_EQ(FarPutLine(own.block, 2, "xyz\r\n"), 2);
  EXPECT_TRUE(own.GuardIntact());
}

// ---- capacity ---------------------------------------------------------------------------------------

int storeFullCalls = 0;

TEST(TextStoreCapacity, InsertionBeyondCapacityIsRefusedUnchanged) {
  storeFullCalls = 0;
  SetStoreFullHandler([] { ++storeFullCalls; });
  std::string header = Crlf(std::string(kSectionHeaders[0]) + "\n");
  std::string filler = Crlf("K:1\n") + header;
  // Fills the store up to 7 bytes below its capacity, so the cases can test both sides of the
  // limit: 7 more bytes fit, 8 do not.
  std::string text = filler + std::string(kDataCapacity - filler.size() - 7, 'f');
  ASSERT_EQ(text.size(), static_cast<size_t>(kDataCapacity - 7));

  // For a replacement the growth counts, not the line's length. "K:1" with CR LF is 5 bytes, so a
  // 13-byte line grows the text by 8 and is refused, while one of 12 bytes grows it by 7 and fits
  // exactly.
  struct Case {
    const char* name;
    const char* key;
    std::string line;
    bool fits;
  } cases[] = {
      {"insert of 8 bytes into 7 free", "NEW:", "NEW:12\r\n", false},
      {"insert of exactly 7 bytes", "NEW:", "NEW:1\r\n", true},
      {"replace growing by 8", "K:", "K:123456789\r\n", false},
      {"replace growing by 7", "K:", "K:12345678\r\n", true},
      {"replace shrinking", "K:", "K:\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(SetDataText(text));
    // Reset after the text is set, so that the count covers PutLine alone.
    storeFullCalls = 0;
    CopyCut(LineBuffer, c.line.c_str(), kLineCapacity - 1);
    EXPECT_EQ(PutLine(c.key, 0), c.fits);
    EXPECT_EQ(storeFullCalls, c.fits ? 0 : 1);
    // A refusal must come before the first byte is moved: the old line stays whole, and no
    // half-opened gap remains.
    if (!c.fits) {
      EXPECT_EQ(DataText(), text);
    }
    EXPECT_LE(DataBuffer.Size(), kDataCapacity);
    ExpectStoreInvariant();
  }

  ASSERT_TRUE(SetDataText(text));
  storeFullCalls = 0;
  EXPECT_FALSE(OpenGap(DataBuffer, 3, 8));
  EXPECT_EQ(storeFullCalls, 1);
  EXPECT_EQ(DataText(), text);
  // The refused call above has used up nothing, so the 7 free bytes are still there and fill the
  // store to the last one.
  EXPECT_TRUE(OpenGap(DataBuffer, 3, 7));
  EXPECT_EQ(DataBuffer.Size(), kDataCapacity);
  ExpectStoreInvariant();
  // The handler is shared state; without this reset it would still be called for refusals in later
  // tests.
  SetStoreFullHandler(nullptr);
}

// Inside a StoreFullReportedOnce scope (nested ones count as one), only the first refusal calls
// the handler; a refusal outside any scope calls it each time.
TEST(TextStoreCapacity, ARefusalIsReportedOncePerScope) {
  const std::string text = std::string(kDataCapacity - 7, 'f');
  ASSERT_TRUE(SetDataText(text));
  SetStoreFullHandler([] { ++storeFullCalls; });
  // Asks for 8 bytes where 7 are free, so each call is refused and leaves the text as it was. That
  // lets the test repeat it as often as it likes.
  const auto refuse = [] { EXPECT_FALSE(OpenGap(DataBuffer, 0, 8)); };
  storeFullCalls = 0;
  {
    const StoreFullReportedOnce once;
    refuse();
    refuse();
    {
      const StoreFullReportedOnce inner;
      refuse();
    }
    // The end of the inner scope must not allow a new report while the outer one is still open.
    refuse();
    EXPECT_EQ(storeFullCalls, 1);
  }
  refuse();
  refuse();
  // One call from the scope and two from the refusals outside it.
  EXPECT_EQ(storeFullCalls, 3);
  {
    const StoreFullReportedOnce again;
    refuse();
    refuse();
  }
  // A new scope starts afresh: its first refusal is reported and the second is not, 3 + 1 = 4.
  EXPECT_EQ(storeFullCalls, 4);
  EXPECT_EQ(DataText(), text);
  SetStoreFullHandler(nullptr);
}

TEST(TextStoreCapacity, SetDataTextRefusesAnOversizedText) {
  EXPECT_TRUE(SetDataText(std::string(kDataCapacity, 'x')));
  EXPECT_FALSE(SetDataText(std::string(kDataCapacity + 1, 'x')));
  // A text that is too long is not cut, and the previous text is not kept either: the store is
  // empty afterwards.
  EXPECT_EQ(DataBuffer.usedLength, -1);
}

// ---- bad bytes --------------------------------------------------------------------------------------

TEST(TextStoreBadBytes, NothingIsReadPastTheUsedLength) {
  // The bytes after the NUL hold a matching line that must stay invisible.
  std::string bytes = Crlf("A:1\nB:") + std::string(1, '\0') + Crlf("C:3\n");
  OwnBlock own(bytes);
  // Cuts the text off by hand: the bytes behind offset 6 are still in storage, and a routine that
  // relied on capacity or scanned ahead would find "C:3".
  own.block.usedLength = 6;  // the text is "A:1\r\nB:" (no line end), the NUL follows
  char out[kLineCapacity];
  EXPECT_EQ(FindValue(own.block, 0, "C:", out), 0);
  EXPECT_EQ(FindLineAt(own.block, 0, "C:"), -1);
  // The value is empty and the text ends with the key, so the result is the text's size, 7. It is
  // still not 0, and the key counts as found.
  EXPECT_EQ(FindValue(own.block, 0, "B:", out), 7);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(ReadLine(own.block, 5, out), 7);
  EXPECT_STREQ(out, "B:");
}

TEST(TextStoreBadBytes, LinesBeyondANulInsideTheTextStayReachable) {
  // The length is given because a string built from the bare literal would end at the NUL. The NUL
  // ends the value of "A:" but not the text, whose size comes from usedLength.
  OwnBlock own(std::string("A:1\0junk\r\nB:2\r\n", 15));
  char out[kLineCapacity];
  EXPECT_EQ(FindValue(own.block, 0, "B:", out), 15);
  EXPECT_STREQ(out, "2");
}

TEST(TextStoreBadBytes, ArbitraryBytesStayInsideTheBuffer) {
  // Texts made of line ends, blanks, key bytes, lead bytes and NULs, read from every offset.
  const char alphabet[] = {'\r', '\n', ' ', '\t', ';', 'K', ':', '\x88', '\xFC', '\0', 'x'};
  // A fixed seed produces the same texts on each run, so a failing round can be repeated.
  std::mt19937 random(1234);
  for (int round = 0; round < 300; ++round) {
    int size = static_cast<int>(random() % 300);
    std::string text(size, ' ');
    // The array is written as single characters and has no closing NUL of its own, so sizeof gives
    // exactly its entries. The '\0' among them is meant to be drawn.
    for (char& c : text) c = alphabet[random() % sizeof alphabet];
    // Exactly the text and its NUL, so that a sanitizer build catches any read beyond them.
    std::unique_ptr<char[]> bytes(new char[size + 1]);
    std::memcpy(bytes.get(), text.data(), size);
    bytes[size] = '\0';
    struct {
      TextBlock block;
    } own{TextBlock{bytes.get(), size, size - 1}};
    char out[kLineCapacity];
    // Runs to one past the text's size, so the empty rest and a start beyond the end are covered
    // too, also for a text of size 0.
    for (int from = 0; from <= size + 1; ++from) {
      int v = FindValue(own.block, from, "K:", out);
      int r = FindRawValue(own.block, from, "K:", out);
      int l = FindLineAt(own.block, from, "K:");
      int n = ReadLine(own.block, from, out);
      // The searches that return a position behind a line may reach size; FindLineAt returns the
      // start of a line and must stay below it.
      ASSERT_TRUE(v >= 0 && v <= size && r >= 0 && r <= size && l >= -1 && l < size);
      ASSERT_TRUE(n >= 0 && n <= size);
      // Callers that walk the text line by line rely on this: a result equal to from before the
      // end would make their loop run forever.
      ASSERT_TRUE(n > from || from >= size);  // ReadLine always moves on
      ASSERT_LT(std::strlen(out), static_cast<size_t>(kLineCapacity));
    }
  }
}

// ---- files ------------------------------------------------------------------------------------------

TEST(TextStoreFiles, LoadFile) {
  test::ScratchDir dir;
  test::WriteHostFile(dir / "ok", Crlf("A:1\n"));
  test::WriteHostFile(dir / "empty", "");
  test::WriteHostFile(dir / "big", std::string(20, 'b'));
  test::WriteHostFile(dir / "exact", std::string(16, 'e'));

  // got is the number of bytes loaded. A missing file and an empty one both give 0 and an empty
  // block, so the result alone does not tell them apart. "big" has 20 bytes and is cut to 16;
  // "exact" just fits and is not marked as truncated.
  struct Case {
    const char* name;
    int got;
    bool truncated;
    int usedLength;
  } cases[] = {
      {"ok", 5, false, 4},    {"empty", 0, false, -1}, {"missing", 0, false, -1},
      {"big", 16, true, 15},  {"exact", 16, false, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old content shows that a failed load empties the block and does not leave the previous
    // text in it.
    OwnBlock own("previous text", 16);
    // Starts as true, so the false expected in four of the rows must be written by LoadFile, also
    // when the file is missing.
    bool truncated = true;
    EXPECT_EQ(LoadFile(dir / c.name, own.block, &truncated), c.got);
    EXPECT_EQ(truncated, c.truncated);
    EXPECT_EQ(own.block.usedLength, c.usedLength);
    // With 16 bytes loaded the NUL lands at index 16, in the spare bytes right behind the
    // capacity.
    EXPECT_EQ(own.storage[c.usedLength + 1], '\0');
    EXPECT_TRUE(own.GuardIntact());
  }
  OwnBlock own("", 16);
  EXPECT_EQ(LoadFile(dir.path.string(), own.block), 0);  // a directory cannot be read
}

// ---- small helpers ------------------------------------------------------------------------------------

TEST(TextStoreHelpers, PadNumber3AndParseHexDigit) {
  const std::pair<int, const char*> padded[] = {{0, "  0"}, {9, "  9"}, {10, " 10"},
                                                {99, " 99"}, {100, "100"}, {999, "999"},
                                                {12345, "123"}};
  for (auto [number, text] : padded) {
    // Three characters and the NUL: short numbers are filled with spaces on the left, and of 12345
    // only the first three digits remain.
    char out[4];
    PadNumber3(number, out);
    EXPECT_STREQ(out, text) << number;
  }
  // A first letter from A to F gives 10 to 15 and what follows it is ignored. Other text is read
  // as a decimal number, so "12" is 12 and not 18, and lower-case letters and " B" give 0.
  const std::pair<const char*, int> hex[] = {{"A", 10}, {"F", 15}, {"Fz", 15}, {"G", 0},
                                             {"a", 0},  {"9", 9},  {"12", 12}, {"", 0},
                                             {" B", 0}};
  for (auto [text, value] : hex) EXPECT_EQ(ParseHexDigit(text), value) << text;
}

TEST(TextStoreHelpers, CopyTrimmedAndCopyCut) {
  char slot[8];
  std::memset(slot, 'z', sizeof slot);
  // Blanks and TABs are dropped at the front only; the space inside "ab c" stays.
  CopyTrimmed(7, " \t ab c", slot);
  EXPECT_STREQ(slot, "ab c");

  std::memset(slot, 'z', sizeof slot);
  CopyCut(slot, "abcdefghij", 5);
  EXPECT_STREQ(slot, "abcde");
  EXPECT_EQ(slot[6], 'z');  // nothing written after the NUL at [n]
  CopyCut(slot, "ab", 5);
  EXPECT_STREQ(slot, "ab");

  char buffer[4] = {'a', 'b', 'c', 'd'};
  ClearText(buffer, 3);
  // Built with an explicit length, as the cleared bytes would otherwise end the string. The last
  // byte shows that exactly 3 were cleared.
  EXPECT_EQ(std::string(buffer, 4), std::string("\0\0\0d", 4));
}

// A stored text longer than its field: shown cut, written back whole until the shown text is
// changed; any change, a shortening included, is written as left.
TEST(TextStoreHelpers, ACutTextIsWrittenBackWholeUntilEdited) {
  // CutAndShortened is the row to watch: "ABC" is still a beginning of the stored text, so a
  // prefix test alone would bring the cut part back against the user's edit.
  struct Case {
    const char* name;
    const char* stored;
    const char* edited;  // nullptr: left as shown
    const char* shown;
    const char* written;
  };
  const Case cases[] = {
      {"Fits", "ABCD", nullptr, "ABCD", "ABCD"},
      {"CutAndUntouched", "ABCDEFGH", nullptr, "ABCD", "ABCDEFGH"},
      {"CutAndEdited", "ABCDEFGH", "ABCX", "ABCD", "ABCX"},
      {"CutAndShortened", "ABCDEFGH", "ABC", "ABCD", "ABC"},
      {"FitsAndEdited", "AB", "ABZ", "AB", "ABZ"},
      {"Empty", "", nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char shown[kLineCapacity], whole[kLineCapacity];
    std::memset(whole, 'z', sizeof whole);
    // Fills both buffers: shown gets at most 4 bytes for the field, whole keeps the longer text.
    // The two must stay together until WholeUnlessEdited compares them, with the same field width.
    CopyCutKeepingWhole(shown, whole, c.stored, 4);
    EXPECT_STREQ(shown, c.shown);
    // Stands in for the user's edit by overwriting the shown text; whole is left alone.
    if (c.edited) CopyCut(shown, c.edited, kLineCapacity - 1);
    EXPECT_STREQ(WholeUnlessEdited(shown, whole, 4), c.written);
  }
  // A whole text is kept to the 127 bytes a line can hold.
  const std::string longText(200, 'L');
  char shown[kLineCapacity], whole[kLineCapacity];
  // The field shows 63 of the 200 bytes and whole keeps 127, so an untouched text comes back with
  // 127 bytes, neither 63 nor 200.
  CopyCutKeepingWhole(shown, whole, longText.c_str(), 63);
  EXPECT_EQ(std::string(WholeUnlessEdited(shown, whole, 63)), std::string(127, 'L'));
}

}  // namespace
}  // namespace qxm
