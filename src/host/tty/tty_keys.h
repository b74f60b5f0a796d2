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

// A libtermkey instance for the terminal type `term` reading UTF-8 from `fd`, or abstract (fd
// < 0: bytes come through termkey_push_bytes). It never touches the terminal's modes (the
// backend does) and reads SGR mouse reports and modified function keys in their xterm forms,
// whatever the terminfo entry says. nullptr when libtermkey refuses.
TermKey* OpenTermKey(int fd, const char* term);

TtyInput TranslateTermKey(TermKey* termkey, const TermKeyKey& key);

// The terminal's bytes on their way to libtermkey, without the control sequences it cannot take
// (libtermkey 0.22 crashes on a CSI sequence with an intermediate byte, such as ESC [ " F; no
// key or report a terminal sends has one, nor a control or high byte inside), without the
// strings (DCS, OSC) the program never asks for, and with an 8-bit CSI in its 7-bit form; UTF-8
// characters pass whole, invalid bytes not at all. Kept
// across reads, since a sequence may arrive in pieces.
class TermInputFilter {
 public:
  // Appends to out what of the bytes may go on; the start of a sequence is held back.
  void Filter(const char* bytes, size_t count, std::string& out);
  // The input has gone quiet: a held ESC is the ESC key, a sequence, string or character cut
  // short is dropped.
  void Flush(std::string& out);
  bool Holding() const { return state_ != kText || continuation_ > 0; }

 private:
  void Take(unsigned char byte, std::string& out);
  void Sequence(unsigned char byte, std::string& out);
  enum State { kText, kEscape, kSs3, kCsi, kString, kStringEscape };
  State state_ = kText;
  std::string held_;         // the start of a CSI sequence
  bool broken_ = false;      // the sequence held is not one to pass on: it is dropped
  std::string character_;    // the start of a UTF-8 character
  int continuation_ = 0;     // its continuation bytes still due
  int skip_ = 0;             // raw bytes still to drop
  int stringLength_ = 0;     // bytes of a string dropped so far
};

}  // namespace qxm
