// Terminal input (libtermkey's keys) to PC-98 keys: the translation table of the terminal
// backend, kept apart so that the tests can feed it bytes without a terminal.
#pragma once
#include <termkey.h>

#include <string>

#include "screen/keyboard.h"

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

}  // namespace qxm
