// Terminal input (libtermkey's keys) to PC-98 keys: the translation table of the terminal
// backend, kept apart so that the tests can feed it bytes without a terminal.
#pragma once
#include <termkey.h>

#include <string>

#include "machine/keyboard.h"

namespace qxm {

// What one libtermkey key means for the editor.
struct TtyInput {
  enum Kind {
    kNothing,     // no PC-98 key: F11, F12, unknown sequences, replies, undecodable bytes
    kKey,         // `key` with the shift flags `flags` in force
    kText,        // a character no PC-98 key types (kanji, kana), `text` in UTF-8
    kMouse,       // a pointer report: `mouse`, `button` (1 left, 3 right, 0 none), `row`, `col`
    kPasteStart,  // the terminal's bracketed paste begins
    kPasteEnd,    //   and ends
  };
  Kind kind = kNothing;
  KeyCode key = 0;
  int flags = 0;
  std::string text;
  TermKeyMouseEvent mouse = TERMKEY_MOUSE_UNKNOWN;
  int button = 0;
  int row = 0, col = 0;  // 1-based terminal cell
};

// A libtermkey instance for the terminal type `term` (xterm when null or empty), reading UTF-8
// bytes given to it with termkey_push_bytes: it has no terminal, so it never writes to one nor
// changes its modes (not even the keypad string of the terminfo entry; the backend sets every
// mode). It reads SGR mouse reports and modified function keys in their xterm forms, whatever
// the terminfo entry says. nullptr when libtermkey refuses.
TermKey* OpenTermKey(const char* term);

TtyInput TranslateTermKey(TermKey* termkey, const TermKeyKey& key);

// The terminal's bytes on their way to libtermkey, read as ECMA-48 reads them and handed on only
// in the forms libtermkey is known to read safely: whole UTF-8 characters, the control
// sequences a terminal sends for keys, the SGR mouse reports and the paste marks (libtermkey
// 0.22 misreads or crashes on other sequences), ESC with one character (ALT with that key), and
// a lone ESC in a form that can join nothing. Control strings (DCS, OSC, APC, PM, SOS, with
// 7-bit or 8-bit introducers, the 8-bit ones raw or as UTF-8) are dropped whole, whatever their
// length and however many reads they come in, up to their BEL or ST (CAN and SUB cancel one,
// ESC with anything but "\" ends it and starts a sequence). Invalid UTF-8 is dropped, and it
// breaks a sequence it lands in: the sequence is dropped too. Nothing handed on leaves
// libtermkey waiting for more.
class TermInputFilter {
 public:
  // Appends to out what of the bytes may go on; the start of a sequence is held back.
  void Filter(const char* bytes, size_t count, std::string& out);
  // The input has paused (the escape wait): a held ESC is the ESC key, ESC O is ALT+O, a
  // sequence or character cut short is dropped. A control string goes on being dropped: its
  // rest may come in the next read.
  void Pause(std::string& out);
  // The input has been quiet long: as Pause, and a control string whose end never came ends.
  void Flush(std::string& out);
  // Bytes held that the escape wait decides on.
  bool Holding() const { return state_ == kEscape || state_ == kSs3 || state_ == kCsi || continuation_ > 0; }
  // Inside a control string being dropped.
  bool InString() const { return state_ == kString || state_ == kStringEscape; }

 private:
  // What the bytes decode to: an ASCII byte (or C0 control), a C1 control (raw, or U+0080 to
  // U+009F in UTF-8), a UTF-8 character from U+00A0 on, or a byte that is not valid UTF-8.
  enum class Unit { kAscii, kC1, kCharacter, kInvalid };
  void Take(unsigned char byte, std::string& out);
  void Read(Unit unit, unsigned char code, std::string& out);
  void Escaped(Unit unit, unsigned char code, std::string& out);
  enum State { kText, kEscape, kSs3, kCsi, kString, kStringEscape };
  State state_ = kText;
  std::string held_;         // the parameters of a CSI sequence
  bool broken_ = false;      // the sequence held is not one to pass on: it is dropped
  std::string character_;    // a UTF-8 character, whole once continuation_ is 0
  int continuation_ = 0;     // its continuation bytes still due
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  bool badRun_ = false;      // the last byte was invalid UTF-8
  int skip_ = 0;             // raw bytes still to drop
};

}  // namespace qxm
