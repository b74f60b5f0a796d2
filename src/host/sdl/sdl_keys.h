// Host keys (SDL) to PC-98 keys: the translation table of the SDL backend, kept apart so that
// the tests can check it without a window.
#pragma once
#include <SDL_keyboard.h>

#include <optional>

#include "machine/keyboard.h"

namespace qxm {

// What a host key means for the PC-98.
enum class HostKeyRole {
  kNone,        // no PC-98 key (F11/F12 are the backend's own, STOP and COPY give no KeyCode)
  kKey,         // a PC-98 key with a KeyCode
  kKanaToggle,  // the Katakana/Hiragana key or Scroll Lock: KANA lock on or off
  kModifier,    // SHIFT, CTRL, GRPH, CAPS: only the shift flags change
};

struct HostKey {
  HostKeyRole role = HostKeyRole::kNone;
  KeyCode key = 0;
  // The key also arrives as text while host text input is on (printable characters): the text
  // event then carries what it typed, so the key must not be posted a second time.
  bool typesText = false;
};

// The PC-98 meaning of a host key press with the PC-98 shift flags in force. Printable keys give
// the PC-98 key of the character they type: on a US keyboard "=" is scan 0B with 3D, as on the
// PC-98 with SHIFT.
HostKey TranslateHostKey(SDL_Scancode scancode, SDL_Keycode sym, int shiftFlags);

// The PC-98 shift flags from the host's modifier state and the KANA lock.
int ShiftFlagsFromHost(SDL_Keymod modifiers, bool kanaLock);

}  // namespace qxm
