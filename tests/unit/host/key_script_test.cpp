// The key-script reader: every token kind, quoting and comments, and the errors it reports.
#include "host/headless/key_script.h"

#include <gtest/gtest.h>

namespace qxm {
namespace {

// Scripts are UTF-8 files; the program's own literals are Shift-JIS, so fixtures use u8"".
std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// EXPECT is used because ASSERT cannot return from a function with a result. A failed parse still
// hands back whatever tokens there are, so callers check the size before they index.
std::vector<ScriptToken> Parse(const std::string& script) {
  std::vector<ScriptToken> tokens;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(script, tokens, error)) << script << ": " << error;
  return tokens;
}

// The counterpart of Parse: a script that is wrongly accepted fails here, and the message returned
// is whatever the parser left.
std::string ErrorOf(const std::string& script) {
  std::vector<ScriptToken> tokens;
  std::string error;
  EXPECT_FALSE(ParseKeyScript(script, tokens, error)) << script;
  return error;
}

TEST(KeyScriptTest, KeyTokens) {
  struct Case {
    const char* token;
    // The scan code is the high byte and the character the low one: "y" and "Y" share scan code
    // 0x15 and differ in 0x79 and 0x59. With C- the character is cut to its low five bits, so C-Y
    // is 0x1519. A lone "0" is the digit key, while "0x0" is a raw code.
    KeyCode key;
  };
  const Case cases[] = {
      {"ESC", 0x001B},    {"RETURN", 0x1C0D}, {"TAB", 0x0F09},      {"SPACE", 0x3420},   {"BS", 0x0E08},
      {"INS", 0x3800},    {"DEL", 0x3900},    {"UP", 0x3A00},       {"DOWN", 0x3D00},    {"LEFT", 0x3B00},
      {"RIGHT", 0x3C00},  {"HOME", 0x3E00},   {"HELP", 0x3F00},     {"ROLLUP", 0x3600},  {"ROLLDOWN", 0x3700},
      {"F1", 0x6200},     {"F10", 0x6B00},    {"S-F1", 0x8200},     {"S-F10", 0x8B00},   {"KP0", 0x4E30},
      {"KP1", 0x4A31},    {"KP9", 0x4439},    {"C-A", 0x1D01},      {"C-Y", 0x1519},     {"C-N", 0x2E0E},
      {"C-Z", 0x291A},    {"C-[", 0x1B1B},    {"y", 0x1579},        {"Y", 0x1559},       {"3", 0x0333},
      {";", 0x263B},      {"=", 0x0B3D},      {"\\", 0x0D5C},       {"K:Q", 0x10C0},     {"K:q", 0x10C0},
      {"K:3", 0x03B1},    {"0x1234", 0x1234}, {"0xff", 0x00FF},     {"0x0", 0x0000},     {"0", 0x0A30},
  };
  for (const Case& c : cases) {
    const auto tokens = Parse(c.token);
    // A token split in two would otherwise pass on its first half.
    ASSERT_EQ(tokens.size(), 1u) << c.token;
    EXPECT_EQ(tokens[0].kind, ScriptTokenKind::kKey) << c.token;
    EXPECT_EQ(tokens[0].key, c.key) << c.token;
  }
}

// K:x while the script holds SHIFT types what the window's SHIFT gives under KANA: the small kana
// and the kana punctuation on their keys, and on every other key the same kana as without it.
TEST(KeyScriptTest, KanaUnderShiftIsTheKeysShiftKana) {
  const auto tokens = Parse("K:z SHIFT+ K:z K:3 K:. K:q 0x29C2 SHIFT- K:z");
  const std::vector<KeyCode> expected = {0x29C2, 0, 0x29AF, 0x03A7, 0x31A1, 0x10C0, 0x29C2, 0, 0x29C2};
  ASSERT_EQ(tokens.size(), expected.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (expected[i] == 0) {
      EXPECT_EQ(tokens[i].kind, ScriptTokenKind::kShift) << i;
      continue;
    }
    EXPECT_EQ(tokens[i].key, expected[i]) << i;
  }
}

TEST(KeyScriptTest, TextIsTypedCharacterByCharacter) {
  const auto tokens = Parse(Utf8(u8"\"aB 表ｱ¥\""));
  ASSERT_EQ(tokens.size(), 1u);
  ASSERT_EQ(tokens[0].kind, ScriptTokenKind::kText);
  // A unit is either a key code with no bytes, or key 0 with the two Shift-JIS bytes of a
  // double-byte character.
  const std::vector<TextUnit> expected = {
      {0x1D61, ""}, {0x2D42, ""}, {0x3420, ""},
      {0, "\x95\x5C"},  // 表: a trail byte that is a backslash
      {0x03B1, ""},     // half-width katakana from its KANA key
      {0x0D5C, ""},     // the yen sign is the PC-98's 0x5C
  };
  EXPECT_EQ(tokens[0].text, expected);
}

TEST(KeyScriptTest, QuotingAndComments) {
  // A doubled quote is one quote; a backslash is itself, so a DOS path ends in one.
  auto tokens = Parse("\"say \"\"hi\"\"\" \"A:\\\" \"\" \"# not a comment\"");
  ASSERT_EQ(tokens.size(), 4u);
  // The eight units are s, a, y, a blank, a quote, h, i and a quote; each doubled quote counts
  // once.
  EXPECT_EQ(tokens[0].text.size(), 8u);
  EXPECT_EQ(tokens[0].text[4].key, 0x0222);  // '"'
  // The backslash does not escape the closing quote, so the text is A, colon and backslash.
  ASSERT_EQ(tokens[1].text.size(), 3u);
  EXPECT_EQ(tokens[1].text[2].key, 0x0D5C);
  // An empty text still makes a token.
  EXPECT_TRUE(tokens[2].text.empty());
  // Inside quotes the # is an ordinary character; all 15 characters are kept.
  EXPECT_EQ(tokens[3].text.size(), 15u);

  // Comment lines and empty lines count towards the line numbers but give no tokens. The # also
  // ends RETURN without a blank, and the carriage return does not disturb the count.
  tokens = Parse("# a script\nESC  # leave\n\n\tRETURN#no blank needed\r\nTAB");
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].line, 2);
  EXPECT_EQ(tokens[1].line, 4);
  EXPECT_EQ(tokens[1].key, 0x1C0D);
  EXPECT_EQ(tokens[2].line, 5);
}

TEST(KeyScriptTest, ShiftMouseIdleAndSnapTokens) {
  // Operands belong to the token before them, so this line makes 12 tokens, not one for each word.
  const auto t = Parse("SHIFT+ SHIFT- MOUSE 10 -5 CLICK L CLICK LR 300 200 CLICK R ESC PRESS L RELEASE R IDLE 0 IDLE 7 SNAP main-1.a");
  ASSERT_EQ(t.size(), 12u);
  EXPECT_EQ(t[0].kind, ScriptTokenKind::kShift);
  EXPECT_TRUE(t[0].down);
  EXPECT_FALSE(t[1].down);
  EXPECT_EQ(t[2].kind, ScriptTokenKind::kMouse);
  EXPECT_EQ(t[2].x, 10);
  EXPECT_EQ(t[2].y, -5);
  EXPECT_EQ(t[3].kind, ScriptTokenKind::kClick);
  EXPECT_TRUE(t[3].left && !t[3].right && !t[3].hasPosition);
  EXPECT_TRUE(t[4].left && t[4].right && t[4].hasPosition);
  EXPECT_EQ(t[4].x, 300);
  EXPECT_EQ(t[4].y, 200);
  // A key after a CLICK is not taken for its position.
  EXPECT_TRUE(!t[5].left && t[5].right && !t[5].hasPosition);
  EXPECT_EQ(t[6].key, 0x001B);
  EXPECT_EQ(t[7].kind, ScriptTokenKind::kPress);
  EXPECT_TRUE(t[7].left && !t[7].right);
  EXPECT_EQ(t[8].kind, ScriptTokenKind::kRelease);
  EXPECT_TRUE(!t[8].left && t[8].right);
  // Zero is an accepted count.
  EXPECT_EQ(t[9].count, 0u);
  EXPECT_EQ(t[10].count, 7u);
  EXPECT_EQ(t[11].kind, ScriptTokenKind::kSnap);
  EXPECT_EQ(t[11].name, "main-1.a");
  // A CLICK at the very end.
  EXPECT_EQ(Parse("CLICK L").size(), 1u);
}

TEST(KeyScriptTest, ClickPositionIsTwoNumbers) {
  struct Case {
    const char* script;
    bool hasPosition;
    int x, y;
    // The codes of the tokens that must follow the click. A text token carries no key of its own,
    // so it is listed as 0.
    std::vector<KeyCode> keysAfter;
  };
  // The position is taken only when two plain numbers follow. A single digit followed by something
  // else is a key: "CLICK L 3 y" clicks, then types 3 and y. A number such as 30 is no key, so
  // "CLICK L 30 y" is an error, as the table of errors below shows.
  const Case cases[] = {
      {"CLICK L 120 48", true, 120, 48, {}},
      {"CLICK L 1 2", true, 1, 2, {}},
      {"CLICK L 3 -4 RETURN", true, 3, -4, {0x1C0D}},
      // A digit key after the click: the menu item typed next, not half a position.
      {"CLICK L 1 RETURN", false, 0, 0, {0x0131, 0x1C0D}},
      {"CLICK L 3 y", false, 0, 0, {0x0333, 0x1579}},
      {"CLICK R 7", false, 0, 0, {0x0737}},
      {"CLICK L 2 \"5\"", false, 0, 0, {0x0232, 0}},
      // A raw KeyCode is a key, wherever it stands.
      {"CLICK L 0x0744", false, 0, 0, {0x0744}},
      {"CLICK L 4 0x7144", false, 0, 0, {0x0434, 0x7144}},
  };
  for (const Case& c : cases) {
    const auto t = Parse(c.script);
    // Checked before indexing, and it also catches a digit that was both used as a position and
    // typed.
    ASSERT_EQ(t.size(), 1 + c.keysAfter.size()) << c.script;
    EXPECT_EQ(t[0].kind, ScriptTokenKind::kClick) << c.script;
    EXPECT_EQ(t[0].hasPosition, c.hasPosition) << c.script;
    EXPECT_EQ(t[0].x, c.x) << c.script;
    EXPECT_EQ(t[0].y, c.y) << c.script;
    for (size_t i = 0; i < c.keysAfter.size(); ++i) EXPECT_EQ(t[1 + i].key, c.keysAfter[i]) << c.script;
  }
}

TEST(KeyScriptTest, ErrorsNameTheTokenAndItsLine) {
  struct Case {
    const char* script;
    const char* message;  // a part of the message, after "key script line N: "
    int line;
  };
  // Names are matched exactly, so "esc" is unknown. In "K:#" the # starts a comment, so the token
  // that is left, and quoted in the message, is "K:". "12" is refused because only single digits
  // are keys, and "0x12345" because it does not fit 16 bits.
  const Case cases[] = {
      {"ESC\nFOO", "unknown token \"FOO\"", 2},
      {"esc", "unknown token \"esc\"", 1},
      {"F11", "unknown token \"F11\"", 1},
      {"S-F0", "unknown token \"S-F0\"", 1},
      {"C-1", "unknown token \"C-1\"", 1},
      {"K:#", "unknown token \"K:\"", 1},
      {"12", "unknown token \"12\"", 1},
      {"a\"b\"", "unknown token \"a\"b\"\"", 1},
      {"IDLE x", "bad number \"x\" after IDLE", 1},
      {"IDLE -1", "bad number \"-1\" after IDLE", 1},
      {"IDLE \"3\"", "bad number \"3\" after IDLE", 1},
      {"MOUSE 1\n\n  y", "bad number \"y\" after MOUSE", 3},
      {"MOUSE 99999 0", "bad number \"99999\" after MOUSE", 1},
      {"CLICK L 30 y", "bad number \"y\" after CLICK", 1},
      {"CLICK L 30", "CLICK needs a number", 1},
      {"0xZZ", "bad number \"0xZZ\"", 1},
      {"0x12345", "bad number \"0x12345\"", 1},
      {"ESC\nMOUSE 1", "MOUSE needs a number", 2},
      {"IDLE", "IDLE needs a number", 1},
      {"SNAP", "SNAP needs a name", 1},
      {"CLICK X", "CLICK needs L, R or LR, found \"X\"", 1},
      {"PRESS LR", "PRESS needs L or R, found \"LR\"", 1},
      {"ESC\n\"open\nESC", "text not closed", 2},
      {"\"ab\"c", "text \"ab\" must be followed by a blank", 1},
      {"\"\xF0\x9F\x98\x80\"", "has no Shift-JIS form", 1},
      {"\"\x01\"", "control character", 1},
      {"SNAP ../escape", "bad snapshot name \"../escape\"", 1},
      {"SNAP .hidden", "bad snapshot name", 1},
      {"SNAP a/b", "bad snapshot name", 1},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf(c.script);
    // A substring is enough here, since some rows give only the start or the middle of the
    // message.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.script << " gave: " << error;
    // rfind with position 0 can match only at the start, so this checks the prefix together with
    // the exact line number.
    EXPECT_EQ(error.rfind("key script line " + std::to_string(c.line) + ": ", 0), 0u) << c.script << " gave: " << error;
  }
}

}  // namespace
}  // namespace qxm
