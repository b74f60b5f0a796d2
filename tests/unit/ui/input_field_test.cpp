// The text input field as the user drives it: console keys and input-method text through the
// keyboard model, checked on the buffer, the result and the screen.
#include <string>
#include <vector>

#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "ui/input_field.h"
#include "ui_test_support.h"

namespace qxm::test {
namespace {

// Runs the text field with scripted input and checks the buffer, the result code and the screen.
// Most behaviour sits in the kEditCases table: K and T build the inputs, Script queues them on the
// backend, and EditLine consumes them until a key ends the field. The later tests use steps that
// look at cursor, colours and key definitions while the field is waiting, then post the next key.
// EditField is tested as the layer that adds colours and a different treatment of full texts.
// Everything has to be queued before the call, because neither function returns until a leaving
// key arrives.
constexpr KeyCode kLeft = 0x3B00, kRight = 0x3C00, kUp = 0x3A00, kDown = 0x3D00, kBs = 0x0E08,
                  kDel = 0x3900, kIns = 0x3800, kEsc = 0x001B, kReturn = 0x1C0D, kTab = 0x0F09,
                  kHelp = 0x3F00, kRollUp = 0x3600, kHome = 0x3E00, kF1 = 0x6200, kCtrlY = 0x1519,
                  kCtrlA = 0x1D01, kCtrlF = 0x2006, kCtrlB = 0x2D02;

// One scripted step. Only kKey reads key and only kText reads text; the shift kinds carry no data
// and change the shift state until the opposite step comes.
struct Input {
  enum Kind { kKey, kText, kShiftDown, kShiftUp } kind;
  KeyCode key = 0;
  std::string text;
};
Input K(KeyCode key) { return {Input::kKey, key, {}}; }
Input T(const char* text) { return {Input::kText, 0, text}; }
const Input kShiftDown{Input::kShiftDown, 0, {}};
const Input kShiftUp{Input::kShiftUp, 0, {}};

// Only queues the steps, in order; they take effect later, when the field asks for input. A shift
// press therefore applies to the inputs queued after it.
void Script(ScriptBackend& backend, const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    switch (in.kind) {
      case Input::kKey: backend.Key(in.key); break;
      case Input::kText: backend.Text(in.text); break;
      case Input::kShiftDown: backend.Shift(true); break;
      case Input::kShiftUp: backend.Shift(false); break;
    }
  }
}

std::string A(int n) { return std::string(n, 'a'); }
std::string Repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// One run of EditLine. capacity counts the terminating zero, so 76 leaves room for 75 bytes.
// startLength is the cursor's starting position in bytes, with 0 before the first character.
// result is 1 for Return, 0 for Esc without a change, -1 for Esc after one, even if the change was
// undone, and otherwise the code of the key that left the field.
struct EditCase {
  const char* name;
  std::string text;     // Shift-JIS
  int capacity;
  int startLength;      // -1: the text's length
  int overwrite;
  std::vector<Input> inputs;
  std::string expected; // Shift-JIS
  int result;
};

// GoogleTest prints a failing parameter through this, so reports show the case's name rather than
// a dump of its bytes.
std::ostream& operator<<(std::ostream& os, const EditCase& c) { return os << c.name; }

class EditLineCases : public UiTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(EditLineCases, EditsTheBufferAndEnds) {
  const EditCase& c = GetParam();
  // The eight spare zero bytes lie past the capacity passed to EditLine. A text that came out
  // slightly too long would still end in a zero and fail the comparison below, instead of being
  // read beyond the vector.
  std::vector<char> buffer(c.capacity + 8, '\0');
  std::copy(c.text.begin(), c.text.end(), buffer.begin());
  Script(backend, c.inputs);
  // With -1 the cursor starts behind the last byte. For a text that fills its room, this is the
  // special position where the first typed character is ignored.
  const int start = c.startLength < 0 ? static_cast<int>(c.text.size()) : c.startLength;
  const int result = EditLine(3, 11, buffer.data(), c.capacity, start, c.overwrite);
  EXPECT_EQ(std::string(buffer.data()), c.expected);
  EXPECT_EQ(result, c.result);
  // Keys left over would mean an earlier key already ended the field, which the buffer and result
  // alone might not reveal.
  EXPECT_EQ(backend.StepsLeft(), 0) << "the field ended before its last key";
}

// Double-byte characters take two bytes and must go in or drop off whole. With capacity 6 the room
// is 5 bytes: 亜亜a fills it, and あ typed at the start makes 7, so the a goes and then the whole
// second 亜, leaving あ亜 at 4 bytes. At the end of 74 bytes, あ would need 76 where 75 fit, so it is
// dropped, while a single x still fits.
const EditCase kEditCases[] = {
    // The 75-byte fields of the record dialog: capacity 76.
    {"SingleByteFitsAfter74Bytes", A(74), 76, -1, 0, {T("x"), K(kReturn)}, A(74) + "x", 1},
    {"DoubleByteDroppedAfter74Bytes", A(74), 76, -1, 0, {T("あ"), K(kReturn)}, A(74), 1},
    {"SingleByteStillFitsAfterDroppedDoubleByte", A(74), 76, -1, 0, {T("あ"), T("x"), K(kReturn)},
     A(74) + "x", 1},
    {"InsertIntoFullTextDropsLastByte", "x" + A(74), 76, 0, 0, {T("y"), K(kReturn)},
     "yx" + A(73), 1},
    {"InsertIntoFullTextDropsLastDoubleByteWhole", A(73) + std::string("あ"), 76, 0, 0, {T("y"), K(kReturn)},
     "y" + A(73), 1},
    {"DoubleByteIntoFullTextDropsLastBytes", A(75), 76, 0, 0, {T("あ"), K(kReturn)},
     std::string("あ") + A(73), 1},
    // A first byte inserted alone pairs with the byte after it: when the cut it causes is judged
    // from that pairing, the text's last character must still go whole once the second byte is in.
    {"DoubleByteBeforeDoubleBytesOfFullTextDropsLastWhole", Repeat("亜", 37) + "a", 76, 0, 0,
     {T("あ"), K(kReturn)}, "あ" + Repeat("亜", 36), 1},
    {"DoubleByteIntoShortFullTextKeepsNoHalfCharacter", std::string("亜亜a"), 6, 0, 0, {T("あ"), K(kReturn)},
     std::string("あ亜"), 1},
    {"DoubleByteMidTextBeforeFullTextEnd", std::string("bｱ亜ｱ"), 6, 2, 0, {T("あ"), K(kReturn)},
     std::string("bｱあ"), 1},
    {"FullTextLastCharacterReplacedByEachTyped", A(75), 76, -1, 0, {T("x"), T("y"), K(kReturn)},
     A(74) + "y", 1},
    {"FullTextEndingInDoubleByteReplacedWhole", A(73) + std::string("あ"), 76, 73, 0, {T("x"), K(kReturn)},
     A(73) + "x", 1},
    // A full text starts with the cursor after it: the first byte typed there is ignored (with the
    // second byte of a double-byte character) and is no change; the cursor then rests on the last
    // character.
    {"FullTextAtStartIgnoresTheFirstByte", "abc", 4, -1, 0, {T("x"), K(kReturn)}, "abc", 1},
    {"FullTextAtStartIgnoresAWholeDoubleByte", "abc", 4, -1, 0, {T("あ"), K(kReturn)}, "abc", 1},
    {"FullTextAtStartThenReplacesTheLast", "abc", 4, -1, 0, {T("x"), T("y"), K(kReturn)}, "aby", 1},
    {"FullTextAtStartIgnoredByteIsNoChange", "abc", 4, -1, 0, {T("x"), K(kEsc)}, "abc", 0},
    {"FullTextAtStartLeftStepsBackOneCharacter", std::string("aあ"), 4, -1, 0, {K(kLeft), K(kBs), K(kReturn)},
     std::string("あ"), 1},
    // Double-byte characters move and delete as units.
    {"BackspaceRemovesBothBytes", std::string("aあ"), 32, -1, 0, {K(kBs), K(kReturn)}, "a", 1},
    {"LeftStepsOverDoubleByte", std::string("aあ"), 32, -1, 0, {K(kLeft), T("x"), K(kReturn)}, std::string("axあ"), 1},
    {"RightStepsOverDoubleByte", std::string("あa"), 32, 0, 0, {K(kRight), T("x"), K(kReturn)}, std::string("あxa"), 1},
    {"DelRemovesBothBytes", std::string("あa"), 32, 0, 0, {K(kDel), K(kReturn)}, "a", 1},
    {"CursorStopsAtBothEnds", "ab", 32, 0, 0, {K(kLeft), K(kBs), K(kCtrlF), K(kRight), K(kDel), T("c"), K(kReturn)},
     "abc", 1},
    {"CtrlAToStart", "ab", 32, -1, 0, {K(kCtrlA), T("x"), K(kReturn)}, "xab", 1},
    // Overwrite mode.
    {"OverwriteFirstByteWithAsciiLeavesNoStrayByte", std::string("あい"), 32, 0, 1, {T("x"), K(kReturn)},
     std::string("xい"), 1},
    {"OverwriteDoubleByteWithDoubleByte", std::string("あい"), 32, 0, 1, {T("う"), K(kReturn)}, std::string("うい"), 1},
    {"OverwriteAsciiBeforeDoubleByteLeavesNoStrayByte", std::string("aい"), 32, 0, 1, {T("う"), K(kReturn)},
     std::string("う"), 1},
    {"OverwriteAtEndAppends", "ab", 32, -1, 1, {T("c"), K(kReturn)}, "abc", 1},
    {"InsTogglesOnceAndTypesNothing", "ab", 32, 0, 0, {K(kIns), T("x"), K(kReturn)}, "xb", 1},
    // Input-method text after a key the field tells by its scan code is still typed.
    {"TextAfterCursorKeyIsTyped", "ab", 32, -1, 0, {K(kLeft), T("あ"), K(kReturn)}, std::string("aあb"), 1},
    {"TextAfterDelIsTyped", "ab", 32, 0, 0, {K(kDel), T("x"), K(kReturn)}, "xb", 1},
    // Leaving keys and their results.
    {"EscWithoutChange", "ab", 32, -1, 0, {K(kEsc)}, "ab", 0},
    {"EscAfterChangeUndoneStillReportsChange", "ab", 32, -1, 0, {T("x"), K(kBs), K(kEsc)}, "ab", -1},
    {"EscAfterDeleteReportsChange", "ab", 32, -1, 0, {K(kBs), K(kEsc)}, "a", -1},
    {"TabLeavesWithItsKeyCode", "ab", 32, -1, 0, {K(kTab)}, "ab", kTab},
    {"ShiftTabDoesNothing", "ab", 32, -1, 0, {kShiftDown, K(kTab), kShiftUp, K(kReturn)}, "ab", 1},
    {"ShiftEscDoesNothing", "ab", 32, -1, 0, {kShiftDown, K(kEsc), kShiftUp, K(kReturn)}, "ab", 1},
    {"ShiftReturnAccepts", "ab", 32, -1, 0, {kShiftDown, K(kReturn)}, "ab", 1},
    {"ShiftLeftToStartShiftRightToEnd", "abc", 32, -1, 0,
     {kShiftDown, K(kLeft), kShiftUp, T("x"), kShiftDown, K(kRight), kShiftUp, T("y"), K(kReturn)},
     "xabcy", 1},
    {"ShiftRightStopsOnLastCharacterOfFullText", "abc", 4, 0, 0,
     {kShiftDown, K(kRight), kShiftUp, T("x"), K(kReturn)}, "abx", 1},
    {"Up", "ab", 32, -1, 0, {K(kUp)}, "ab", kUp},
    {"Down", "ab", 32, -1, 0, {K(kDown)}, "ab", kDown},
    {"Help", "ab", 32, -1, 0, {K(kHelp)}, "ab", kHelp},
    {"RollUpWithoutItsCharacter", "ab", 32, -1, 0, {K(kRollUp)}, "ab", kRollUp},
    {"HomeKeepsItsCharacter", "ab", 32, -1, 0, {K(kHome)}, "ab", 0x3E1A},
    {"FunctionKeyLeavesWithEscape", "ab", 32, -1, 0, {K(kF1)}, "ab", 0x621B},
    {"CtrlYLeaves", "ab", 32, -1, 0, {K(kCtrlY)}, "ab", kCtrlY},
    {"ShiftedFunctionKeyIgnoredWithoutTypingItsSequence", "ab", 32, -1, 0,
     {kShiftDown, K(kRollUp), kShiftUp, K(kReturn)}, "ab", 1},
    {"IgnoredControlKey", "ab", 32, -1, 0, {K(kCtrlB), K(kReturn)}, "ab", 1},
    {"StartInsideDoubleByteSnapsToItsStart", std::string("あ"), 32, 1, 0, {T("x"), K(kReturn)}, std::string("xあ"), 1},
};

// The names become part of the test names, so each must be unique and made of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(Cases, EditLineCases, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, EditLineShowsTextCursorAndCandidateWindowAtTheCursor) {
  char buffer[32] = "ab";
  backend.Text("x");
  // The field starts at column 10 with the cursor after two bytes; the typed x moves it to offset
  // 3, so the column is 10 + 3 = 13. The input method's window has to be at the same place.
  backend.Then([&] {
    EXPECT_TRUE(Screen.cursorVisible);
    EXPECT_EQ(Screen.cursorCol, 10 + 3);
    EXPECT_EQ(Screen.cursorRow, 7);
    EXPECT_TRUE(Screen.cursorUnderline) << "insert mode";
    EXPECT_TRUE(backend.textInputOn);
    EXPECT_EQ(backend.textInputCol, 13);
    EXPECT_EQ(backend.textInputRow, 7);
    EXPECT_EQ(RowText(7, 10, 40), "abx");
    PostKey(kIns);
  });
  backend.Then([&] {
    EXPECT_FALSE(Screen.cursorUnderline) << "overwrite mode shows the block";
    PostKey(kLeft);
  });
  backend.Then([&] {
    EXPECT_EQ(backend.textInputCol, 12) << "the candidate window follows the cursor";
    // While the field runs, HELP is redefined to send a single code. The check after EditLine
    // returns makes sure the old definition is restored, since other screens share the key table.
    EXPECT_EQ(ConsoleKeyDefinition(0x3F), "\x1A") << "HELP reaches the field";
    PostKey(kReturn);
    // Return ends the field first, so this letter is still waiting at that moment. The pending
    // count of 0 below shows that it was thrown away and cannot reach whatever reads keys next.
    PostKey(LetterKeyCode('z', 0));  // typed ahead: discarded when the field ends
  });
  EXPECT_EQ(EditLine(10, 7, buffer, sizeof buffer, 2, 0), 1);
  EXPECT_FALSE(Screen.cursorVisible);
  EXPECT_FALSE(backend.textInputOn);
  EXPECT_EQ(ConsoleKeyDefinition(0x3F), "\x1B" "H") << "HELP's own definition is back";
  EXPECT_EQ(PendingKeyCount(), 0);
}

TEST_F(UiTest, EditLineRedrawClearsTheWholeField) {
  // Capacity 8 gives seven cells, columns 10 to 16. After two backspaces the cells of e and f must
  // be blank, while the Z in column 17 stays.
  char buffer[8] = "abcdef";
  WriteText(10, 7, "abcdef");
  WriteText(17, 7, "Z");  // just past the field's 7 cells
  backend.Keys({kBs, kBs, kReturn});
  EXPECT_EQ(EditLine(10, 7, buffer, sizeof buffer, 6, 0), 1);
  EXPECT_EQ(RowText(7, 10, 17), "abcd   Z");
}

// A text that already fills its length is not opened for editing at once: EditField colours it
// yellow, 6 * 32 + 1 = 0xC1, and waits for a key. Return gives 1 and the others come back as their
// own codes. Esc too returns kEsc here, where EditLine would report 0 for an unchanged text.
TEST_F(UiTest, EditFieldOnFullTextWaitsOnYellowAndReturnsPlainKeys) {
  struct Case {
    KeyCode key;
    int result;
  };
  for (const Case& c : {Case{kReturn, 1}, Case{kDown, kDown}, Case{kEsc, kEsc}, Case{kHelp, kHelp}}) {
    SCOPED_TRACE(c.key);
    std::string text = A(75);
    char buffer[80] = {};
    // std::string::copy writes no terminator; the zeroed buffer supplies it.
    text.copy(buffer, text.size());
    backend.Then([&] {
      EXPECT_EQ(AttrAt(3, 11), 0xC1) << "yellow while waiting";
      // The text occupies columns 3 to 77, so column 78 is one cell further: the colour covers the
      // length plus one.
      EXPECT_EQ(AttrAt(78, 11), 0xC1);
      PostKey(c.key);
    });
    EXPECT_EQ(EditField(3, 11, buffer, 75), c.result);
    EXPECT_EQ(std::string(buffer), text);
    EXPECT_EQ(AttrAt(3, 11), 0x81) << "green again";
    EXPECT_EQ(AttrAt(78, 11), 0x81);
    EXPECT_FALSE(Screen.cursorVisible);
  }
}

// With two of ten bytes used, the field goes straight to editing, in white, 7 * 32 + 1 = 0xE1. On
// leaving, the text turns green, 4 * 32 + 1 = 0x81, including the c that was added during the
// edit.
TEST_F(UiTest, EditFieldEditsInWhiteAndLeavesTheTextGreen) {
  char buffer[16] = "ab";
  backend.Then([&] {
    EXPECT_EQ(AttrAt(5, 13), 0xE1) << "white while editing";
    PostKey(LetterKeyCode('c', 0));
  });
  backend.Key(kReturn);
  EXPECT_EQ(EditField(5, 13, buffer, 10), 1);
  EXPECT_EQ(std::string(buffer), "abc");
  EXPECT_EQ(RowText(13, 5, 20), "abc");
  for (int col = 5; col <= 7; ++col) EXPECT_EQ(AttrAt(col, 13), 0x81);
  EXPECT_FALSE(Screen.cursorVisible);
}

}  // namespace
}  // namespace qxm::test
