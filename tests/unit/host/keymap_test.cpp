// The PC-98 key table and the host (SDL) key mapping: the KeyCodes the screens compare against,
// the three letter forms, and agreement with the keyboard model's own letter table.
#include "host/keymap.h"

#include <gtest/gtest.h>

#include "host/sdl/sdl_keys.h"

namespace qxm {
namespace {

TEST(KeymapTest, CharactersGiveTheKeyThatTypesThem) {
  struct Case {
    char character;
    KeyCode key;
  };
  const Case cases[] = {
      {'y', 0x1579}, {'Y', 0x1559}, {'3', 0x0333}, {'0', 0x0A30}, {'!', 0x0121}, {';', 0x263B},
      {'+', 0x262B}, {'=', 0x0B3D}, {'-', 0x0B2D}, {'\\', 0x0D5C}, {'|', 0x0D7C}, {'@', 0x1A40},
      {'~', 0x1A7E}, {'`', 0x0C60}, {'_', 0x335F}, {'?', 0x323F}, {' ', 0x3420}, {'\t', 0x0F09},
      {'q', 0x1071}, {'M', 0x2F4D}, {'}', 0x287D}, {'<', 0x303C},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyCodeForCharacter(c.character), c.key) << c.character;
  EXPECT_FALSE(KeyCodeForCharacter('\n'));
  EXPECT_FALSE(KeyCodeForCharacter('\x7F'));
}

TEST(KeymapTest, KeysInEachShiftState) {
  struct Case {
    uint8_t scan;
    int flags;
    std::optional<KeyCode> key;
  };
  const Case cases[] = {
      // Letters: lower, SHIFT upper, CAPS upper, SHIFT+CAPS lower, KANA (CAPS ignored), CTRL.
      {0x10, 0, 0x1071}, {0x10, kShiftFlag, 0x1051}, {0x10, kCapsFlag, 0x1051},
      {0x10, kShiftFlag | kCapsFlag, 0x1071}, {0x10, kKanaFlag, 0x10C0}, {0x10, kKanaFlag | kCapsFlag, 0x10C0},
      {0x15, kCtrlFlag, 0x1519}, {0x15, kCtrlFlag | kKanaFlag, 0x1519}, {0x1B, kCtrlFlag, 0x1B1B},
      {0x15, kGrphFlag, 0x1579},
      // Other keys of the main block: normal, SHIFT, KANA; CAPS does not touch them.
      {0x03, 0, 0x0333}, {0x03, kShiftFlag, 0x0323}, {0x03, kKanaFlag, 0x03B1}, {0x03, kCapsFlag, 0x0333},
      {0x0A, kShiftFlag, 0x0A30}, {0x33, 0, 0x3300}, {0x33, kShiftFlag, 0x335F}, {0x0D, kKanaFlag, 0x0DB0},
      // KANA with SHIFT: the small kana and the kana punctuation; other keys keep their kana.
      {0x03, kKanaFlag | kShiftFlag, 0x03A7}, {0x12, kKanaFlag | kShiftFlag, 0x12A8},
      {0x29, kKanaFlag | kShiftFlag, 0x29AF}, {0x0A, kKanaFlag | kShiftFlag, 0x0AA6},
      {0x31, kKanaFlag | kShiftFlag, 0x31A1}, {0x1B, kKanaFlag | kShiftFlag, 0x1BA2},
      {0x28, kKanaFlag | kShiftFlag, 0x28A3}, {0x30, kKanaFlag | kShiftFlag, 0x30A4},
      {0x32, kKanaFlag | kShiftFlag, 0x32A5}, {0x10, kKanaFlag | kShiftFlag, 0x10C0},
      {0x01, kKanaFlag | kShiftFlag, 0x01C7},
      // Fixed keys.
      {0x00, kShiftFlag, 0x001B}, {0x0E, 0, 0x0E08}, {0x0F, kCtrlFlag, 0x0F09}, {0x1C, 0, 0x1C0D},
      {0x34, kKanaFlag, 0x3420}, {0x36, 0, 0x3600}, {0x3E, 0, 0x3E00}, {0x3F, kShiftFlag, 0x3F00},
      {0x35, 0, 0x3500}, {0x51, 0, 0x5100},
      // Function keys and their SHIFT and CTRL forms.
      {0x62, 0, 0x6200}, {0x6B, 0, 0x6B00}, {0x62, kShiftFlag, 0x8200}, {0x6B, kShiftFlag, 0x8B00},
      {0x62, kCtrlFlag, 0x9200}, {0x6B, kCtrlFlag | kShiftFlag, 0x9B00},
      // Keypad: scan x 256 + its character.
      {0x4E, 0, 0x4E30}, {0x4A, 0, 0x4A31}, {0x44, 0, 0x4439}, {0x40, 0, 0x402D}, {0x4D, 0, 0x4D3D},
      // No KeyCode: STOP, COPY, the shift keys, codes no key has.
      {0x60, 0, std::nullopt}, {0x61, 0, std::nullopt}, {0x70, 0, std::nullopt}, {0x74, 0, std::nullopt},
      {0x1C + 0x80, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pc98KeyCode(c.scan, c.flags), c.key) << std::hex << "scan " << int(c.scan) << " flags " << c.flags;
  }
}

// The keyboard model has its own letter table for the command switches; both must agree, or a
// typed letter would not select its command.
TEST(KeymapTest, LettersAgreeWithTheKeyboardModel) {
  const int states[] = {0, kShiftFlag, kCapsFlag, kShiftFlag | kCapsFlag, kKanaFlag, kCtrlFlag};
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto scanCode = ScanCodeForCharacter(letter);
    ASSERT_TRUE(scanCode) << letter;
    EXPECT_EQ(*scanCode, LetterScanCode(letter)) << letter;
    for (int flags : states) EXPECT_EQ(Pc98KeyCode(*scanCode, flags), LetterKeyCode(letter, flags)) << letter << flags;
    EXPECT_TRUE(IsLetterKey(*KanaFormOf(letter), letter)) << letter;
  }
}

TEST(KeymapTest, KanaLeadsBackToItsKey) {
  EXPECT_EQ(KeyCodeForKana(0xB1), 0x03B1);  // the "3" key
  EXPECT_EQ(KeyCodeForKana(0xC0), 0x10C0);  // the "Q" key
  EXPECT_EQ(KeyCodeForKana(0xDB), 0x33DB);  // the "_" key
  EXPECT_EQ(KeyCodeForKana(0xA7), 0x03A7);  // small kana: the SHIFT form of its key
  for (int scanCode = 0x01; scanCode <= 0x33; ++scanCode) {
    for (int flags : {kKanaFlag, kKanaFlag | kShiftFlag}) {
      const auto kana = Pc98KeyCode(static_cast<uint8_t>(scanCode), flags);
      if (kana && (*kana & 0xFF) >= 0xA1) {
        EXPECT_EQ(KeyCodeForKana(*kana & 0xFF), kana) << scanCode;
      }
    }
  }
  EXPECT_EQ(KanaFormOf('q'), 0x10C0);
  EXPECT_EQ(KanaFormOf('Q'), 0x10C0);
  EXPECT_EQ(KanaFormOf('1'), 0x01C7);
  EXPECT_FALSE(KanaFormOf(' '));
  // With SHIFT, as the window's key under KANA gives it.
  for (char c : std::string("qz3.[")) {
    const auto scanCode = ScanCodeForCharacter(c);
    ASSERT_TRUE(scanCode) << c;
    EXPECT_EQ(KanaFormOf(c, true), Pc98KeyCode(*scanCode, kKanaFlag | kShiftFlag)) << c;
  }
  EXPECT_EQ(KanaFormOf('z', true), 0x29AF);
}

TEST(SdlKeysTest, HostKeysToPc98Keys) {
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    int flags;
    HostKeyRole role;
    KeyCode key;
    bool typesText;
  };
  const Case cases[] = {
      {"Page Down is ROLL UP", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, HostKeyRole::kKey, 0x3600, false},
      {"Page Up is ROLL DOWN", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, HostKeyRole::kKey, 0x3700, false},
      {"End is HELP", SDL_SCANCODE_END, SDLK_END, 0, HostKeyRole::kKey, 0x3F00, false},
      {"Home is HOME/CLR", SDL_SCANCODE_HOME, SDLK_HOME, 0, HostKeyRole::kKey, 0x3E00, false},
      {"keypad Enter is RETURN", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, HostKeyRole::kKey, 0x1C0D, false},
      {"keypad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, 0, HostKeyRole::kKey, 0x4A31, true},
      {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, kShiftFlag, HostKeyRole::kKey, 0x8200, false},
      {"Ctrl+F10", SDL_SCANCODE_F10, SDLK_F10, kCtrlFlag, HostKeyRole::kKey, 0x9B00, false},
      {"y", SDL_SCANCODE_Y, 'y', 0, HostKeyRole::kKey, 0x1579, true},
      {"Shift+y", SDL_SCANCODE_Y, 'y', kShiftFlag, HostKeyRole::kKey, 0x1559, true},
      {"Ctrl+y types no text", SDL_SCANCODE_Y, 'y', kCtrlFlag, HostKeyRole::kKey, 0x1519, false},
      {"y under KANA lock", SDL_SCANCODE_Y, 'y', kKanaFlag, HostKeyRole::kKey, 0x15DD, true},
      {"z of a German layout is still z", SDL_SCANCODE_Y, 'z', 0, HostKeyRole::kKey, 0x297A, true},
      {"= of a US keyboard", SDL_SCANCODE_EQUALS, '=', 0, HostKeyRole::kKey, 0x0B3D, true},
      {"Shift+2 takes the PC-98's SHIFT form", SDL_SCANCODE_2, '2', kShiftFlag, HostKeyRole::kKey, 0x0222, true},
      {"the yen key", SDL_SCANCODE_INTERNATIONAL3, 0xA5, 0, HostKeyRole::kKey, 0x0D5C, true},
      {"Henkan is XFER", SDL_SCANCODE_INTERNATIONAL4, 0, 0, HostKeyRole::kKey, 0x3500, false},
      {"Muhenkan is NFER", SDL_SCANCODE_INTERNATIONAL5, 0, 0, HostKeyRole::kKey, 0x5100, false},
      {"Space", SDL_SCANCODE_SPACE, ' ', 0, HostKeyRole::kKey, 0x3420, true},
      {"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, HostKeyRole::kKey, 0x001B, false},
      {"Scroll Lock toggles KANA", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0, HostKeyRole::kKanaToggle, 0, false},
      {"Katakana/Hiragana toggles KANA", SDL_SCANCODE_INTERNATIONAL2, 0, 0, HostKeyRole::kKanaToggle, 0, false},
      {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0, HostKeyRole::kModifier, 0, false},
      {"Caps Lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0, HostKeyRole::kModifier, 0, false},
      {"Pause is STOP: no KeyCode", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, HostKeyRole::kNone, 0, false},
      {"F11 is the host's", SDL_SCANCODE_F11, SDLK_F11, 0, HostKeyRole::kNone, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostKey key = TranslateHostKey(c.scancode, c.sym, c.flags);
    EXPECT_EQ(key.role, c.role);
    EXPECT_EQ(key.key, c.key) << std::hex << key.key;
    EXPECT_EQ(key.typesText, c.typesText);
  }
}

TEST(SdlKeysTest, ShiftFlagsFromTheHost) {
  EXPECT_EQ(ShiftFlagsFromHost(KMOD_NONE, false), 0);
  EXPECT_EQ(ShiftFlagsFromHost(static_cast<SDL_Keymod>(KMOD_RSHIFT | KMOD_CAPS | KMOD_LALT | KMOD_RCTRL), true),
            kShiftFlag | kCapsFlag | kKanaFlag | kGrphFlag | kCtrlFlag);
  // The right Alt is AltGr on many layouts, not GRPH.
  EXPECT_EQ(ShiftFlagsFromHost(KMOD_RALT, false), 0);
}

}  // namespace
}  // namespace qxm
