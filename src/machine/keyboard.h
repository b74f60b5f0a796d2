// Key codes, the BIOS key buffer, the DOS console with its key definitions, and the beeper.
#pragma once
#include <cstdint>
#include <string>

namespace qxm {

// High byte: PC-98 scan code; low byte: the character the key produced (0 for none).
using KeyCode = uint16_t;

namespace keys {
constexpr KeyCode kEsc = 0x001B, kTab = 0x0F09, kReturn = 0x1C0D, kSpace = 0x3420, kBackspace = 0x0E08;
constexpr KeyCode kRollUp = 0x3600, kRollDown = 0x3700, kIns = 0x3800, kDel = 0x3900;
constexpr KeyCode kUp = 0x3A00, kLeft = 0x3B00, kRight = 0x3C00, kDown = 0x3D00;
constexpr KeyCode kHome = 0x3E00, kHelp = 0x3F00;
constexpr KeyCode kF1 = 0x6200;        // f.1-f.10: 0x6200-0x6B00
constexpr KeyCode kShiftF1 = 0x8200;   // SHIFT+f.1-f.10: 0x8200-0x8B00
constexpr KeyCode kCtrlF1 = 0x9200;    // CTRL+f.1-f.10: 0x9200-0x9B00
constexpr KeyCode kCtrlY = 0x1519, kCtrlN = 0x2E0E, kCtrlJ = 0x230A, kCtrlE = 0x1205, kCtrlX = 0x2A18;
constexpr uint8_t kScanShift = 0x70, kScanCaps = 0x71, kScanKana = 0x72, kScanGrph = 0x73, kScanCtrl = 0x74;
}  // namespace keys

// Shift flags as ShiftState reports them.
constexpr int kShiftFlag = 1, kCapsFlag = 2, kKanaFlag = 4, kGrphFlag = 8, kCtrlFlag = 16;

// True when key is the upper-case, lower-case or kana form of the command letter ('A'-'Z').
bool IsLetterKey(KeyCode key, char letter);
// The KeyCode a PC-98 letter key gives in a shift state (SHIFT, CAPS, KANA, CTRL of the flags).
KeyCode LetterKeyCode(char letter, int shiftFlags);
// The digit 0-9 of a digit key of the main block or of the keypad; -1 for any other key.
int DigitKeyValue(KeyCode key);
// Scan code of a letter key ('A'-'Z'), of a digit key of the main block ('0'-'9').
uint8_t LetterScanCode(char letter);

KeyCode ReadKey();          // never waits: 0 when the buffer is empty
int ShiftState();
void FlushKeys();           // empties the console and the BIOS buffer
void ClearBiosKeys();       // empties the BIOS buffer
KeyCode ReadConsoleKey();   // waits for a console character (line editor only)
void InstallKeyCodes();
void RestoreKeyCodes();
void SetHelpKeyCode();
void RestoreHelpKeyCode();
void Beep();
void SetBeepTone();
// The host's text input (its input method) for a line-editor field: on, with its candidate
// window at the text cursor's cell (col, row); or off when the field ends.
void SetTextInputArea(bool on, int col, int row);
// What a close of the host's window stands for while the program waits for a key: the key set
// here (the main screen sets ESC, which opens the rewrite prompt), or 0 (anywhere else: the host
// asks its user before it ends the program without saving).
void SetWindowCloseKey(KeyCode key);
KeyCode WindowCloseKey();
// Gives the host its turn while a screen waits on something other than a key (a mouse button
// to come up): the window waits for its next event, a key script applies its next token.
void WaitForInput();

// ---- host side: used by the backends (host/) and by tests ---------------------------------------
// Puts a key into the BIOS buffer (16 entries; a key arriving when it is full is dropped) and
// records its scan code as the most recent key event.
void PostKey(KeyCode key);
// Text committed by an input method, as Shift-JIS bytes: each byte enters the BIOS buffer with
// the scan code of the most recent key event.
void PostTextBytes(const std::string& shiftJisBytes);
void SetShiftFlags(int flags);
int PendingKeyCount();
// Resets the keyboard model to its power-on state (tests).
void ResetKeyboardModel();
// The beeper tone in Hz (the PC-98 default, or 2000 after SetBeepTone).
int BeepToneHz();
// The console definition of the key with this scan code (the bytes the console delivers for
// it; empty: the key delivers nothing), and setting it as a user's own definition would (tests).
std::string ConsoleKeyDefinition(uint8_t scanCode);
void SetConsoleKeyDefinition(uint8_t scanCode, const std::string& definition);

}  // namespace qxm
