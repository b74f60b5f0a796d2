// The PC-98 key table: scan codes, the characters of the main block in normal, SHIFT and KANA
// state, and the fixed codes of the other keys. The key-script reader and the SDL key translation
// both go through it, so a scripted key and a typed key arrive alike.
#include "host/keymap.h"

#include <cctype>

namespace qxm {
namespace {

constexpr uint8_t kScanKeypadFirst = 0x40, kScanKeypadLast = 0x50;
constexpr uint8_t kScanVf1 = 0x52, kScanVf5 = 0x56;
constexpr uint8_t kScanF10 = 0x6B;
constexpr uint8_t kScanUnderscore = 0x33;
constexpr uint8_t kShiftFunctionOffset = 0x20, kCtrlFunctionOffset = 0x30;

// A key of the main block: the character it gives plain, with SHIFT and under KANA lock (0 for
// none; the PC-98's "_" key gives nothing without SHIFT).
struct MainKey {
  char normal;
  char shifted;
  uint8_t kana;
};

// Scan codes 0x01-0x33; the fixed keys in between (BS 0E, TAB 0F, RETURN 1C) have no entry.
constexpr uint8_t kMainFirst = 0x01, kMainLast = 0x33;
constexpr MainKey kMainKeys[kMainLast - kMainFirst + 1] = {
    {'1', '!', 0xC7}, {'2', '"', 0xCC}, {'3', '#', 0xB1}, {'4', '$', 0xB3},     // 01-04
    {'5', '%', 0xB4}, {'6', '&', 0xB5}, {'7', '\'', 0xD4}, {'8', '(', 0xD5},    // 05-08
    {'9', ')', 0xD6}, {'0', '0', 0xDC}, {'-', '=', 0xCE}, {'^', '`', 0xCD},     // 09-0C
    {'\\', '|', 0xB0}, {0, 0, 0}, {0, 0, 0},                                    // 0D-0F
    {'q', 'Q', 0xC0}, {'w', 'W', 0xC3}, {'e', 'E', 0xB2}, {'r', 'R', 0xBD},     // 10-13
    {'t', 'T', 0xB6}, {'y', 'Y', 0xDD}, {'u', 'U', 0xC5}, {'i', 'I', 0xC6},     // 14-17
    {'o', 'O', 0xD7}, {'p', 'P', 0xBE}, {'@', '~', 0xDE}, {'[', '{', 0xDF},     // 18-1B
    {0, 0, 0}, {'a', 'A', 0xC1}, {'s', 'S', 0xC4}, {'d', 'D', 0xBC},            // 1C-1F
    {'f', 'F', 0xCA}, {'g', 'G', 0xB7}, {'h', 'H', 0xB8}, {'j', 'J', 0xCF},     // 20-23
    {'k', 'K', 0xC9}, {'l', 'L', 0xD8}, {';', '+', 0xDA}, {':', '*', 0xB9},     // 24-27
    {']', '}', 0xD1}, {'z', 'Z', 0xC2}, {'x', 'X', 0xBB}, {'c', 'C', 0xBF},     // 28-2B
    {'v', 'V', 0xCB}, {'b', 'B', 0xBA}, {'n', 'N', 0xD0}, {'m', 'M', 0xD3},     // 2C-2F
    {',', '<', 0xC8}, {'.', '>', 0xD9}, {'/', '?', 0xD2}, {0, '_', 0xDB},       // 30-33
};

constexpr char kKeypadCharacters[] = "-/789*456+123=0,.";  // scan codes 0x40-0x50

// KANA with SHIFT: the small kana and the kana punctuation on their keys; every other key gives
// the same kana as without SHIFT (0 here).
uint8_t ShiftedKana(uint8_t scanCode) {
  switch (scanCode) {
    case 0x03: return 0xA7;  // 3  ｧ
    case 0x12: return 0xA8;  // E  ｨ
    case 0x04: return 0xA9;  // 4  ｩ
    case 0x05: return 0xAA;  // 5  ｪ
    case 0x06: return 0xAB;  // 6  ｫ
    case 0x07: return 0xAC;  // 7  ｬ
    case 0x08: return 0xAD;  // 8  ｭ
    case 0x09: return 0xAE;  // 9  ｮ
    case 0x29: return 0xAF;  // Z  ｯ
    case 0x0A: return 0xA6;  // 0  ｦ
    case 0x31: return 0xA1;  // .  ｡
    case 0x1B: return 0xA2;  // [  ｢
    case 0x28: return 0xA3;  // ]  ｣
    case 0x30: return 0xA4;  // ,  ､
    case 0x32: return 0xA5;  // /  ･
    default: return 0;
  }
}

const MainKey* MainKeyOf(uint8_t scanCode) {
  if (scanCode < kMainFirst || scanCode > kMainLast) return nullptr;
  const MainKey& key = kMainKeys[scanCode - kMainFirst];
  return key.shifted ? &key : nullptr;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

KeyCode Make(uint8_t scanCode, uint8_t character) { return static_cast<KeyCode>(scanCode << 8 | character); }

// The control code CTRL gives with a key of the main block: letters and the keys of
// @ [ ¥ ] ^ _ give their ASCII control character; the others are not changed by CTRL.
std::optional<uint8_t> ControlCharacter(const MainKey& key) {
  const char base = key.normal ? key.normal : key.shifted;
  if (IsLetter(base)) return static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(base)) - '@');
  switch (base) {
    case '@': case '[': case '\\': case ']': case '^': case '_':
      return static_cast<uint8_t>(base & 0x1F);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<KeyCode> Pc98KeyCode(uint8_t scanCode, int shiftFlags) {
  const bool shift = shiftFlags & kShiftFlag;
  switch (scanCode) {
    case scan::kEsc: return keys::kEsc;
    case scan::kBackspace: return keys::kBackspace;
    case scan::kTab: return keys::kTab;
    case scan::kReturn: return keys::kReturn;
    case scan::kSpace: return keys::kSpace;
    default: break;
  }
  if (const MainKey* key = MainKeyOf(scanCode)) {
    if (shiftFlags & kCtrlFlag) {
      if (auto control = ControlCharacter(*key)) return Make(scanCode, *control);
    }
    if (shiftFlags & kKanaFlag) {
      const uint8_t small = shift ? ShiftedKana(scanCode) : 0;
      return Make(scanCode, small ? small : key->kana);
    }
    if (IsLetter(key->normal)) {
      // CAPS turns the letters to upper case, and SHIFT with CAPS back to lower case.
      const bool upper = shift != ((shiftFlags & kCapsFlag) != 0);
      return Make(scanCode, static_cast<uint8_t>(upper ? key->shifted : key->normal));
    }
    return Make(scanCode, static_cast<uint8_t>(shift ? key->shifted : key->normal));
  }
  if (scanCode >= scan::kXfer && scanCode <= scan::kHelp) return Make(scanCode, 0);
  if (scanCode >= kScanKeypadFirst && scanCode <= kScanKeypadLast)
    return Make(scanCode, static_cast<uint8_t>(kKeypadCharacters[scanCode - kScanKeypadFirst]));
  if (scanCode == scan::kNfer || (scanCode >= kScanVf1 && scanCode <= kScanVf5)) return Make(scanCode, 0);
  if (scanCode >= scan::kF1 && scanCode <= kScanF10) {
    if (shiftFlags & kCtrlFlag) return Make(scanCode + kCtrlFunctionOffset, 0);
    if (shift) return Make(scanCode + kShiftFunctionOffset, 0);
    return Make(scanCode, 0);
  }
  return std::nullopt;
}

std::optional<uint8_t> ScanCodeForCharacter(char character) {
  if (character == '\t') return scan::kTab;
  if (character == ' ') return scan::kSpace;
  if (character == 0) return std::nullopt;
  for (int scanCode = kMainFirst; scanCode <= kMainLast; ++scanCode) {
    const MainKey* key = MainKeyOf(static_cast<uint8_t>(scanCode));
    if (key && (key->normal == character || key->shifted == character)) return static_cast<uint8_t>(scanCode);
  }
  return std::nullopt;
}

std::optional<KeyCode> KeyCodeForCharacter(char character) {
  const auto scanCode = ScanCodeForCharacter(character);
  if (!scanCode) return std::nullopt;
  if (*scanCode == scan::kTab) return keys::kTab;
  if (*scanCode == scan::kSpace) return keys::kSpace;
  const MainKey* key = MainKeyOf(*scanCode);
  return Make(*scanCode, static_cast<uint8_t>(character == key->normal ? key->normal : key->shifted));
}

std::optional<KeyCode> KeyCodeForKana(uint8_t kana) {
  for (int scanCode = kMainFirst; scanCode <= kMainLast; ++scanCode) {
    const MainKey* key = MainKeyOf(static_cast<uint8_t>(scanCode));
    if (key && (key->kana == kana || ShiftedKana(static_cast<uint8_t>(scanCode)) == kana))
      return Make(static_cast<uint8_t>(scanCode), kana);
  }
  return std::nullopt;
}

std::optional<KeyCode> KanaFormOf(char character, bool shift) {
  const auto scanCode = ScanCodeForCharacter(character);
  if (!scanCode || !MainKeyOf(*scanCode)) return std::nullopt;
  return Pc98KeyCode(*scanCode, kKanaFlag | (shift ? kShiftFlag : 0));
}

}  // namespace qxm
