// The keyboard model (BIOS key buffer, DOS console and its key definitions, letter forms, beeper); screens poll it, backends feed it.
#include "machine/keyboard.h"

#include <array>
#include <cctype>
#include <deque>

#include "machine/backend.h"

namespace qxm {
namespace {

constexpr size_t kBiosBufferSize = 16;
constexpr char kEscape = 0x1B;

// The host's beeper tone until SetBeepTone asks for the launcher's 2000 Hz.
constexpr int kPowerOnBeepToneHz = 2400;
constexpr int kSetBeepToneHz = 2000;
constexpr int kBeepMilliseconds = 100;

constexpr uint8_t kScanRollUp = 0x36, kScanRollDown = 0x37, kScanIns = 0x38, kScanDel = 0x39;
constexpr uint8_t kScanUp = 0x3A, kScanLeft = 0x3B, kScanRight = 0x3C, kScanDown = 0x3D;
constexpr uint8_t kScanHome = 0x3E, kScanHelp = 0x3F;
constexpr uint8_t kScanF1 = 0x62, kScanF10 = 0x6B, kScanShiftF1 = 0x82;

// The console's definitions of the editing and function keys on this host, before the program
// changes any. Keys whose definition is an escape sequence reach the line editor as ESC (the
// rest of the sequence is flushed), so the editor tells them apart by their scan code; the
// letters only keep the sequences distinct from each other.
//
//   key          definition        key             definition
//   ROLL UP      ESC R             f.1 ... f.5     ESC S, ESC T, ESC U, ESC V, ESC W
//   ROLL DOWN    ESC D             f.6 ... f.10    ESC E, ESC J, ESC P, ESC Q, ESC Z
//   INS          ESC I             SHIFT+f.1-f.5   ESC s, ESC t, ESC u, ESC v, ESC w
//   DEL          7F                SHIFT+f.6-f.10  ESC e, ESC j, ESC p, ESC q, ESC z
//   UP           0B                HOME/CLR        1A
//   LEFT         08                HELP            ESC H
//   RIGHT        0C
//   DOWN         0A
constexpr char kFunctionKeyLetters[] = "STUVWEJPQZ";

using Definitions = std::array<std::string, 256>;

Definitions DefaultDefinitions() {
  Definitions d;
  d[kScanRollUp] = {kEscape, 'R'};
  d[kScanRollDown] = {kEscape, 'D'};
  d[kScanIns] = {kEscape, 'I'};
  d[kScanDel] = "\x7F";
  d[kScanUp] = "\x0B";
  d[kScanLeft] = "\x08";
  d[kScanRight] = "\x0C";
  d[kScanDown] = "\x0A";
  d[kScanHome] = "\x1A";
  d[kScanHelp] = {kEscape, 'H'};
  for (int i = 0; i < 10; ++i) {
    const char letter = kFunctionKeyLetters[i];
    d[kScanF1 + i] = {kEscape, letter};
    d[kScanShiftF1 + i] = {kEscape, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))};
  }
  return d;
}

// The cursor keys and f.10 as InstallKeyCodes saves and replaces them, in that order.
constexpr uint8_t kInstalledKeys[] = {kScanUp, kScanLeft, kScanRight, kScanDown, kScanF10};
const char* const kInstalledDefinitions[] = {"\x0B", "\x08", "\x0C", "\x0A", ""};

struct KeyboardModel {
  std::deque<KeyCode> bios;          // the BIOS key buffer, at most 16 keys
  std::deque<KeyCode> textWaiting;   // input-method bytes that did not fit into the buffer yet
  std::deque<KeyCode> console;       // console bytes of an expanded key, each with its scan code
  int shiftFlags = 0;
  uint8_t lastScan = 0;
  Definitions definitions = DefaultDefinitions();
  bool keyCodesSaved = false;
  std::string savedKeyCodes[5];
  bool helpSaved = false;
  std::string savedHelp;
  int toneHz = kPowerOnBeepToneHz;
};
KeyboardModel keyboard;

// Input-method text moves up into the buffer as keys leave it, so a long committed text is
// delivered whole instead of losing everything past the sixteenth byte.
void MoveWaitingText() {
  while (!keyboard.textWaiting.empty() && keyboard.bios.size() < kBiosBufferSize) {
    keyboard.bios.push_back(keyboard.textWaiting.front());
    keyboard.textWaiting.pop_front();
  }
}

KeyCode PopBiosKey() {
  const KeyCode key = keyboard.bios.front();
  keyboard.bios.pop_front();
  MoveWaitingText();
  return key;
}

// A key's console bytes: its character when it has one, else its key definition. Each byte is
// paired with the scan code of the key it came from, so that type-ahead cannot lend a typed
// character the scan code of a later key (a letter taken for TAB would leave the field).
void ExpandToConsole(KeyCode key) {
  const uint8_t scan = key >> 8;
  const uint8_t character = key & 0xFF;
  if (character != 0) {
    keyboard.console.push_back(key);
    return;
  }
  for (char byte : keyboard.definitions[scan])
    keyboard.console.push_back(static_cast<KeyCode>(scan << 8 | static_cast<uint8_t>(byte)));
}

struct LetterKey {
  uint8_t scan;
  uint8_t kana;
};

// 'A'-'Z': scan code and the kana the key gives under KANA lock.
constexpr LetterKey kLetterKeys[26] = {
    {0x1D, 0xC1}, {0x2D, 0xBA}, {0x2B, 0xBF}, {0x1F, 0xBC}, {0x12, 0xB2}, {0x20, 0xCA},
    {0x21, 0xB7}, {0x22, 0xB8}, {0x17, 0xC6}, {0x23, 0xCF}, {0x24, 0xC9}, {0x25, 0xD8},
    {0x2F, 0xD3}, {0x2E, 0xD0}, {0x18, 0xD7}, {0x19, 0xBE}, {0x10, 0xC0}, {0x13, 0xBD},
    {0x1E, 0xC4}, {0x14, 0xB6}, {0x16, 0xC5}, {0x2C, 0xCB}, {0x11, 0xC3}, {0x2A, 0xBB},
    {0x15, 0xDD}, {0x29, 0xC2}};

int LetterIndex(char letter) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

}  // namespace

bool IsLetterKey(KeyCode key, char letter) {
  const int index = LetterIndex(letter);
  if (index < 0) return false;
  const KeyCode scan = static_cast<KeyCode>(kLetterKeys[index].scan << 8);
  return key == (scan | ('A' + index)) || key == (scan | ('a' + index)) ||
         key == (scan | kLetterKeys[index].kana);
}

KeyCode LetterKeyCode(char letter, int shiftFlags) {
  const int index = LetterIndex(letter);
  if (index < 0) return 0;
  const LetterKey& k = kLetterKeys[index];
  const KeyCode scan = static_cast<KeyCode>(k.scan << 8);
  if (shiftFlags & kCtrlFlag) return scan | (index + 1);
  if (shiftFlags & kKanaFlag) return scan | k.kana;
  const bool upper = ((shiftFlags & kShiftFlag) != 0) != ((shiftFlags & kCapsFlag) != 0);
  return scan | (upper ? 'A' + index : 'a' + index);
}

int DigitKeyValue(KeyCode key) {
  // Keypad digits 0-9 in digit order; the main block's 1-9 are scans 01-09 and its 0 is 0A.
  static constexpr KeyCode kKeypad[10] = {0x4E30, 0x4A31, 0x4B32, 0x4C33, 0x4634,
                                          0x4735, 0x4836, 0x4237, 0x4338, 0x4439};
  for (int digit = 0; digit < 10; ++digit) {
    const KeyCode mainBlock = static_cast<KeyCode>(((digit == 0 ? 0x0A : digit) << 8) | ('0' + digit));
    if (key == mainBlock || key == kKeypad[digit]) return digit;
  }
  return -1;
}

uint8_t LetterScanCode(char letter) {
  if (letter >= '1' && letter <= '9') return static_cast<uint8_t>(letter - '0');
  if (letter == '0') return 0x0A;
  const int index = LetterIndex(letter);
  return index < 0 ? 0 : kLetterKeys[index].scan;
}

KeyCode ReadKey() {
  if (keyboard.bios.empty()) ActiveBackend().InputDemand();
  if (keyboard.bios.empty()) return 0;
  return PopBiosKey();
}

int ShiftState() { return keyboard.shiftFlags; }

void FlushKeys() {
  keyboard.console.clear();
  keyboard.bios.clear();
  keyboard.textWaiting.clear();
}

void ClearBiosKeys() {
  keyboard.bios.clear();
  keyboard.textWaiting.clear();
}

KeyCode ReadConsoleKey() {
  for (;;) {
    if (!keyboard.console.empty()) {
      const KeyCode key = keyboard.console.front();
      keyboard.console.pop_front();
      return key;
    }
    if (!keyboard.bios.empty()) {
      ExpandToConsole(PopBiosKey());
      continue;
    }
    ActiveBackend().InputDemand();
  }
}

void InstallKeyCodes() {
  for (size_t i = 0; i < std::size(kInstalledKeys); ++i) {
    keyboard.savedKeyCodes[i] = keyboard.definitions[kInstalledKeys[i]];
    keyboard.definitions[kInstalledKeys[i]] = kInstalledDefinitions[i];
  }
  keyboard.keyCodesSaved = true;
}

// Only what InstallKeyCodes saved is written back: restoring before any save would wipe the
// user's own definitions with empty ones.
void RestoreKeyCodes() {
  if (!keyboard.keyCodesSaved) return;
  for (size_t i = 0; i < std::size(kInstalledKeys); ++i)
    keyboard.definitions[kInstalledKeys[i]] = keyboard.savedKeyCodes[i];
}

void SetHelpKeyCode() {
  keyboard.savedHelp = keyboard.definitions[kScanHelp];
  keyboard.helpSaved = true;
  keyboard.definitions[kScanHelp] = "\x1A";
}

void RestoreHelpKeyCode() {
  if (!keyboard.helpSaved) return;
  keyboard.definitions[kScanHelp] = keyboard.savedHelp;
}

void Beep() { ActiveBackend().Beep(BeepToneHz(), kBeepMilliseconds); }

void SetTextInputArea(bool on, int col, int row) { ActiveBackend().TextInput(on, col, row); }

void WaitForInput() { ActiveBackend().InputDemand(); }

namespace {
KeyCode windowCloseKey = 0;
}  // namespace

void SetWindowCloseKey(KeyCode key) { windowCloseKey = key; }
KeyCode WindowCloseKey() { return windowCloseKey; }

void SetBeepTone() { keyboard.toneHz = kSetBeepToneHz; }

void PostKey(KeyCode key) {
  keyboard.lastScan = key >> 8;
  if (keyboard.textWaiting.empty() && keyboard.bios.size() < kBiosBufferSize)
    keyboard.bios.push_back(key);
}

void PostTextBytes(const std::string& shiftJisBytes) {
  for (char byte : shiftJisBytes)
    keyboard.textWaiting.push_back(static_cast<KeyCode>(keyboard.lastScan << 8 | static_cast<uint8_t>(byte)));
  MoveWaitingText();
}

void SetShiftFlags(int flags) { keyboard.shiftFlags = flags; }

int PendingKeyCount() { return static_cast<int>(keyboard.bios.size() + keyboard.textWaiting.size()); }

void ResetKeyboardModel() { keyboard = KeyboardModel{}; }

int BeepToneHz() { return keyboard.toneHz; }

std::string ConsoleKeyDefinition(uint8_t scanCode) { return keyboard.definitions[scanCode]; }

void SetConsoleKeyDefinition(uint8_t scanCode, const std::string& definition) {
  keyboard.definitions[scanCode] = definition;
}

}  // namespace qxm
