// The PC-98 keyboard as a table: which key and shift state produce which KeyCode. Used by the
// key-script reader and the SDL key translation.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "machine/keyboard.h"

namespace qxm {

namespace scan {
constexpr uint8_t kEsc = 0x00, kBackspace = 0x0E, kTab = 0x0F, kReturn = 0x1C, kSpace = 0x34;
constexpr uint8_t kXfer = 0x35, kRollUp = 0x36, kRollDown = 0x37, kIns = 0x38, kDel = 0x39;
constexpr uint8_t kUp = 0x3A, kLeft = 0x3B, kRight = 0x3C, kDown = 0x3D, kHome = 0x3E, kHelp = 0x3F;
constexpr uint8_t kNfer = 0x51, kStop = 0x60, kCopy = 0x61, kF1 = 0x62;
}  // namespace scan

// The KeyCode the PC-98 key with this scan code gives in a shift state (kShiftFlag, kCapsFlag,
// kKanaFlag, kCtrlFlag of the flags; GRPH changes nothing here). Keys of the main block give their
// character (letters in three forms, CTRL control codes), the editing keys scan x 256, f.1-f.10
// their SHIFT and CTRL forms. Nothing for STOP, COPY, the shift keys and unknown codes.
std::optional<KeyCode> Pc98KeyCode(uint8_t scanCode, int shiftFlags);

// The KeyCode of the key that types this ASCII character (0x20-0x7E, and TAB) with the shift it
// needs: 'y' 0x1579, 'Y' 0x1559, '=' 0x0B3D, '\\' 0x0D5C. Nothing for other bytes.
std::optional<KeyCode> KeyCodeForCharacter(char character);
// The KeyCode of the key that gives this half-width katakana (0xA1-0xDF) under KANA lock.
std::optional<KeyCode> KeyCodeForKana(uint8_t kana);
// The kana form of the key that types this character ('q' or 'Q' gives 0x10C0); with SHIFT held
// the key's small kana or kana punctuation where it has one, as the keyboard gives it ('z' 0x29AF).
std::optional<KeyCode> KanaFormOf(char character, bool shift = false);

// The scan code of the key that types this ASCII character (unshifted or with SHIFT).
std::optional<uint8_t> ScanCodeForCharacter(char character);

}  // namespace qxm
