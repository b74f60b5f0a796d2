// The key model: the BIOS buffer, the console and its key definitions, letter forms, the beeper.
#include "machine/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_backend.h"

namespace qxm {
namespace {

// Follows keys from PostKey, through the sixteen-key BIOS buffer, to the two ways out: ReadKey
// returns the code as posted, while ReadConsoleKey turns a key into the characters it is defined
// to send, one per call. A KeyCode carries the scan code in its high byte and the character in its
// low byte. The test backend counts the demands for input, and its onDemand callback can post keys
// at that moment. The key model is global, so it is reset before and after each test. The letter
// and digit tests further down only convert codes and need no fixture.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetKeyboardModel(); }
  void TearDown() override { ResetKeyboardModel(); }
  test::ScopedTestBackend backend;
};

// Reads n console keys; every key the test needs is posted beforehand, and a demand for more
// fails the test instead of waiting for ever.
std::vector<KeyCode> ReadConsoleKeys(test::TestBackend& backend, int n) {
  // ADD_FAILURE only records the failure, so the throw is needed to break out of the wait inside
  // ReadConsoleKey. The caller then gets the keys read so far. A callback that a test set earlier
  // is replaced.
  backend.onDemand = [](int) {
    ADD_FAILURE() << "the console waited for a key that was never posted";
    throw 0;
  };
  std::vector<KeyCode> keys;
  try {
    for (int i = 0; i < n; ++i) keys.push_back(ReadConsoleKey());
  } catch (int) {
  }
  // Removed again so that later reads in the same test can find an empty buffer without failing.
  backend.onDemand = nullptr;
  return keys;
}

TEST_F(KeyboardTest, ReadKeyAsksTheBackendOnceAndNeverWaits) {
  // An empty buffer gives 0 after a single demand, where ReadConsoleKey would go on asking.
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(backend->demands, 1);

  // The key arrives during the demand itself, so ReadKey has to look at the buffer again after
  // asking.
  backend->onDemand = [](int) { PostKey(keys::kReturn); };
  EXPECT_EQ(ReadKey(), keys::kReturn);
  EXPECT_EQ(backend->demands, 2);

  // A key already waiting is taken without asking.
  PostKey(keys::kEsc);
  EXPECT_EQ(ReadKey(), keys::kEsc);
  EXPECT_EQ(backend->demands, 2);
}

TEST_F(KeyboardTest, BufferHoldsSixteenKeysInOrderAndDropsTheRest) {
  // Keys 0x1000 to 0x100F fit; 0x1010 to 0x1013 are dropped, so the oldest keys survive and not
  // the newest.
  for (int i = 0; i < 20; ++i) PostKey(static_cast<KeyCode>(0x1000 + i));
  EXPECT_EQ(PendingKeyCount(), 16);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ReadKey(), 0x1000 + i);
  EXPECT_EQ(ReadKey(), 0);
  // Room again once keys were taken.
  PostKey(keys::kTab);
  EXPECT_EQ(ReadKey(), keys::kTab);
}

TEST_F(KeyboardTest, EmptyingNeverAsksTheBackend) {
  PostKey(keys::kF1);
  PostKey('a');
  // f.1 sends two characters. Reading one leaves the second waiting in the console, outside the
  // BIOS buffer that still holds 'a'.
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 1), std::vector<KeyCode>{0x621B});  // ESC of ESC S
  ClearBiosKeys();
  // The rest of the expanded definition is console input, which ClearBiosKeys leaves alone.
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 1), std::vector<KeyCode>{0x6253});
  EXPECT_EQ(PendingKeyCount(), 0);

  PostKey(keys::kF1);
  PostKey(LetterKeyCode('A', 0));
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 1), std::vector<KeyCode>{0x621B});
  // Unlike ClearBiosKeys, this also discards the half-read definition: the next console key is the
  // b posted afterwards and not 0x6253.
  FlushKeys();
  EXPECT_EQ(PendingKeyCount(), 0);
  PostKey(LetterKeyCode('B', 0));
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 1), std::vector<KeyCode>{0x2D62});
  // Covers the reads as well, since each of them found a key already waiting.
  EXPECT_EQ(backend->demands, 0);
}

TEST_F(KeyboardTest, ConsoleDeliversWhatEachKeyIsDefinedToSend) {
  InstallKeyCodes();
  struct Case {
    KeyCode key;
    std::vector<KeyCode> console;
  };
  const Case cases[] = {
      {keys::kUp, {0x3A0B}},
      {keys::kLeft, {0x3B08}},
      {keys::kRight, {0x3C0C}},
      {keys::kDown, {0x3D0A}},
      {keys::kDel, {0x397F}},
      {keys::kHome, {0x3E1A}},
      {keys::kEsc, {0x001B}},
      {0x1B1B, {0x1B1B}},  // CTRL+[
      {keys::kReturn, {0x1C0D}},
      {keys::kBackspace, {0x0E08}},
      {keys::kTab, {0x0F09}},
      {LetterKeyCode('A', 0), {0x1D61}},
      {0x1D01, {0x1D01}},  // CTRL+A
      {keys::kIns, {0x381B, 0x3849}},
      {keys::kRollUp, {0x361B, 0x3652}},
      {keys::kHelp, {0x3F1B, 0x3F48}},
      {keys::kF1, {0x621B, 0x6253}},
      {keys::kShiftF1 + 0x0100, {0x831B, 0x8374}},
  };
  for (const Case& c : cases) {
    PostKey(c.key);
    // Exactly as many keys are read as the case expects. A surplus character would stay in the
    // console and turn up as the first key of the next case.
    EXPECT_EQ(ReadConsoleKeys(backend.backend, static_cast<int>(c.console.size())), c.console)
        << std::hex << c.key;
  }
}

TEST_F(KeyboardTest, KeysWithoutDefinitionOrCharacterDeliverNothing) {
  InstallKeyCodes();
  // f.10 while the program runs, XFER, NFER and CTRL+f.1.
  for (KeyCode silent : {KeyCode{0x6B00}, KeyCode{0x3500}, KeyCode{0x5100}, keys::kCtrlF1}) {
    PostKey(silent);
    // The space is there to end the read: it must be the first key to arrive, and a silent key
    // that sent something would come before it.
    PostKey(keys::kSpace);
    EXPECT_EQ(ReadConsoleKeys(backend.backend, 1), std::vector<KeyCode>{keys::kSpace}) << std::hex << silent;
  }
}

TEST_F(KeyboardTest, ReadConsoleKeyWaitsThroughInputDemands) {
  // The callback receives the running number of the demand. Two demands bring nothing and the
  // third brings SHIFT+Q, which shows that the wait loops and stops as soon as a key is there.
  backend->onDemand = [](int demand) {
    if (demand == 3) PostKey(LetterKeyCode('Q', kShiftFlag));
  };
  EXPECT_EQ(ReadConsoleKey(), 0x1051);
  EXPECT_EQ(backend->demands, 3);
}

TEST_F(KeyboardTest, InstalledDefinitionsAreRestoredAtExit) {
  // A user's own definitions, as the program finds them.
  SetConsoleKeyDefinition(0x3A, "\x1B" "A");
  SetConsoleKeyDefinition(0x6B, "dir\r");
  // Installing has to come after the user's definitions are set, because it keeps what it finds
  // for RestoreKeyCodes to put back.
  InstallKeyCodes();
  PostKey(keys::kUp);
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 1), std::vector<KeyCode>{0x3A0B});
  EXPECT_EQ(ConsoleKeyDefinition(0x6B), "");

  RestoreKeyCodes();
  // The literal is split because a hex escape takes every hex digit that follows; "\x1BA" would be
  // read as one escape.
  EXPECT_EQ(ConsoleKeyDefinition(0x3A), "\x1B" "A");
  EXPECT_EQ(ConsoleKeyDefinition(0x6B), "dir\r");
  PostKey(0x6B00);
  // All four characters of the restored definition arrive with the scan code 0x6B of their key.
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 4), (std::vector<KeyCode>{0x6B64, 0x6B69, 0x6B72, 0x6B0D}));
}

TEST_F(KeyboardTest, RestoreWithoutInstallKeepsTheUsersDefinitions) {
  SetConsoleKeyDefinition(0x3A, "\x1B" "A");
  // Nothing was saved, so there is nothing to put back; copying an empty save over the table would
  // wipe the definitions.
  RestoreKeyCodes();
  RestoreHelpKeyCode();
  EXPECT_EQ(ConsoleKeyDefinition(0x3A), "\x1B" "A");
  EXPECT_EQ(ConsoleKeyDefinition(0x3F), "\x1B" "H");
}

TEST_F(KeyboardTest, HelpReachesTheLineEditorOnlyWhileItRuns) {
  SetHelpKeyCode();
  PostKey(keys::kHelp);
  // In this state HELP sends the single character 0x1A instead of the two characters ESC H.
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 1), std::vector<KeyCode>{0x3F1A});
  RestoreHelpKeyCode();
  PostKey(keys::kHelp);
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 2), (std::vector<KeyCode>{0x3F1B, 0x3F48}));
}

TEST_F(KeyboardTest, TypeAheadKeepsEachCharacterWithItsOwnScanCode) {
  // A letter typed just before TAB must not arrive with TAB's scan code: the line editor would
  // take it for TAB and leave the field.
  PostKey(LetterKeyCode('A', 0));
  PostKey(keys::kTab);
  EXPECT_EQ(ReadConsoleKeys(backend.backend, 2), (std::vector<KeyCode>{0x1D61, 0x0F09}));
}

TEST_F(KeyboardTest, InputMethodTextArrivesWholeWithTheLastScanCode) {
  PostKey(keys::kReturn);
  // Taking RETURN makes 0x1C the last scan code, and the text below arrives with it.
  EXPECT_EQ(ReadKey(), keys::kReturn);
  // Twenty double-byte characters: more than the sixteen keys the buffer holds.
  const std::string text = "漢字漢字漢字漢字漢字漢字漢字漢字漢字漢字";
  // Two bytes a character holds only while the literal is compiled as Shift-JIS; the count of
  // forty reads below rests on it.
  ASSERT_EQ(text.size(), 40u);
  PostTextBytes(text);
  PostKey(keys::kEsc);  // the buffer is full: this key is dropped, it never overtakes the text
  const std::vector<KeyCode> got = ReadConsoleKeys(backend.backend, 40);
  ASSERT_EQ(got.size(), 40u);
  for (size_t i = 0; i < text.size(); ++i)
    EXPECT_EQ(got[i], 0x1C00 | static_cast<uint8_t>(text[i])) << i;
  EXPECT_EQ(PendingKeyCount(), 0);

  PostTextBytes("漢字");
  // Posted text counts as BIOS input, so it is emptied here, unlike the rest of an expanded key
  // definition.
  ClearBiosKeys();
  EXPECT_EQ(PendingKeyCount(), 0);
}

TEST_F(KeyboardTest, ShiftStateAndBeeper) {
  EXPECT_EQ(ShiftState(), 0);
  SetShiftFlags(kShiftFlag | kKanaFlag);
  EXPECT_EQ(ShiftState(), kShiftFlag | kKanaFlag);

  Beep();
  EXPECT_EQ(backend->beeps, 1);
  // Checked against the model's own tone, whatever it is at the start; only after SetBeepTone is a
  // fixed 2000 Hz expected.
  EXPECT_EQ(backend->beepHz, BeepToneHz());
  EXPECT_GT(backend->beepMilliseconds, 0);
  SetBeepTone();
  Beep();
  EXPECT_EQ(backend->beepHz, 2000);
}

// Scan codes and kana of every letter key, from the keyboard's layout.
struct LetterCase {
  char letter;
  uint8_t scan;
  uint8_t kana;
};
constexpr LetterCase kLetters[] = {
    {'Q', 0x10, 0xC0}, {'W', 0x11, 0xC3}, {'E', 0x12, 0xB2}, {'R', 0x13, 0xBD}, {'T', 0x14, 0xB6},
    {'Y', 0x15, 0xDD}, {'U', 0x16, 0xC5}, {'I', 0x17, 0xC6}, {'O', 0x18, 0xD7}, {'P', 0x19, 0xBE},
    {'A', 0x1D, 0xC1}, {'S', 0x1E, 0xC4}, {'D', 0x1F, 0xBC}, {'F', 0x20, 0xCA}, {'G', 0x21, 0xB7},
    {'H', 0x22, 0xB8}, {'J', 0x23, 0xCF}, {'K', 0x24, 0xC9}, {'L', 0x25, 0xD8}, {'Z', 0x29, 0xC2},
    {'X', 0x2A, 0xBB}, {'C', 0x2B, 0xBF}, {'V', 0x2C, 0xCB}, {'B', 0x2D, 0xBA}, {'N', 0x2E, 0xD0},
    {'M', 0x2F, 0xD3}};

TEST(LetterKeys, FormsInEveryShiftState) {
  for (const LetterCase& c : kLetters) {
    const KeyCode scan = static_cast<KeyCode>(c.scan << 8);
    // For Q these are 0x1051, 0x1071 and 0x10C0.
    const KeyCode upper = scan | c.letter, lower = scan | (c.letter + 0x20), kana = scan | c.kana;
    SCOPED_TRACE(c.letter);
    EXPECT_EQ(LetterScanCode(c.letter), c.scan);
    EXPECT_EQ(LetterKeyCode(c.letter, 0), lower);
    EXPECT_EQ(LetterKeyCode(c.letter, kShiftFlag), upper);
    EXPECT_EQ(LetterKeyCode(c.letter, kCapsFlag), upper);
    // SHIFT and CAPS cancel each other, while KANA wins over CAPS in the checks below.
    EXPECT_EQ(LetterKeyCode(c.letter, kShiftFlag | kCapsFlag), lower);
    EXPECT_EQ(LetterKeyCode(c.letter, kKanaFlag), kana);
    EXPECT_EQ(LetterKeyCode(c.letter, kKanaFlag | kCapsFlag), kana);
    // CTRL keeps the scan code and numbers the letters from 1: Q is the 17th, giving 0x1011.
    EXPECT_EQ(LetterKeyCode(c.letter, kCtrlFlag), scan | (c.letter - 'A' + 1));
    for (KeyCode form : {upper, lower, kana}) EXPECT_TRUE(IsLetterKey(form, c.letter)) << std::hex << form;
    EXPECT_FALSE(IsLetterKey(scan | (c.letter - 'A' + 1), c.letter)) << "the CTRL form is not a command letter";
  }
}

TEST(LetterKeys, CommandKeysOfTheScreens) {
  // The KeyCodes the screens compare against, as the keyboard delivers them.
  struct Case {
    char letter;
    KeyCode upper, lower, kana;
  };
  const Case cases[] = {{'Q', 0x1051, 0x1071, 0x10C0}, {'W', 0x1157, 0x1177, 0x11C3}, {'T', 0x1454, 0x1474, 0x14B6},
                        {'Y', 0x1559, 0x1579, 0x15DD}, {'U', 0x1655, 0x1675, 0x16C5}, {'S', 0x1E53, 0x1E73, 0x1EC4},
                        {'D', 0x1F44, 0x1F64, 0x1FBC}, {'C', 0x2B43, 0x2B63, 0x2BBF}, {'B', 0x2D42, 0x2D62, 0x2DBA},
                        {'N', 0x2E4E, 0x2E6E, 0x2ED0}, {'M', 0x2F4D, 0x2F6D, 0x2FD3}};
  for (const Case& c : cases) {
    // A command has to work in each of the three forms, so that a screen reacts the same with CAPS
    // or KANA on.
    for (KeyCode form : {c.upper, c.lower, c.kana}) {
      EXPECT_TRUE(IsLetterKey(form, c.letter)) << c.letter << std::hex << form;
      EXPECT_TRUE(IsLetterKey(form, static_cast<char>(c.letter + 0x20))) << "lower-case letter argument";
    }
    // Another letter's forms never match.
    const char other = c.letter == 'Q' ? 'W' : 'Q';
    EXPECT_FALSE(IsLetterKey(c.upper, other));
    EXPECT_FALSE(IsLetterKey(c.kana, other));
  }
  EXPECT_EQ(keys::kCtrlY, LetterKeyCode('Y', kCtrlFlag));
  EXPECT_EQ(keys::kCtrlN, LetterKeyCode('N', kCtrlFlag));
  EXPECT_EQ(keys::kCtrlJ, LetterKeyCode('J', kCtrlFlag));
  EXPECT_EQ(keys::kCtrlE, LetterKeyCode('E', kCtrlFlag));
  EXPECT_EQ(keys::kCtrlX, LetterKeyCode('X', kCtrlFlag));
  // '@' stands just before 'A' in the character table and is no letter, so no key may match it.
  EXPECT_FALSE(IsLetterKey(keys::kReturn, '@'));
  // Digits have a scan code but no letter forms, hence 0 here although LetterScanCode knows '1'.
  EXPECT_EQ(LetterKeyCode('1', 0), 0);
}

TEST(LetterKeys, DigitScanCodes) {
  // '0' comes after '9' on the keyboard, so its scan code is 0x0A and not 0; 0 means that the
  // character has no key.
  const std::pair<char, uint8_t> digits[] = {{'1', 0x01}, {'5', 0x05}, {'9', 0x09}, {'0', 0x0A}};
  for (auto [digit, scan] : digits) EXPECT_EQ(LetterScanCode(digit), scan) << digit;
  EXPECT_EQ(LetterScanCode('#'), 0);
}

TEST(DigitKeys, MainBlockAndKeypadGiveTheirDigitOthersNone) {
  // Scan code and character must belong together. 0x0A30 and the keypad's 0x4E30 are both digit 0,
  // but 0x0A31 pairs the scan code of '0' with the character '1' and counts as none. The result
  // for none is -1, because 0 is itself a digit.
  struct Case { KeyCode key; int digit; } cases[] = {
      {0x0131, 1}, {0x0838, 8}, {0x0939, 9}, {0x0A30, 0}, {0x4E30, 0}, {0x4A31, 1},
      {0x4338, 8}, {0x4439, 9}, {0x0031, -1}, {0x0A31, -1}, {0x1051, -1}, {0x3C00, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(DigitKeyValue(c.key), c.digit) << std::hex << c.key;
}

}  // namespace
}  // namespace qxm
