// The key-script language of the headless backend: script text to a list of tokens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "machine/keyboard.h"

namespace qxm {

enum class ScriptTokenKind {
  kKey,      // one KeyCode: a named key, a typed character, K:x, 0xHHHH
  kText,     // "text": one unit a demand
  kShift,    // SHIFT+ / SHIFT-
  kMouse,    // MOUSE x y
  kClick,    // CLICK L|R|LR [x y]
  kPress,    // PRESS L|R
  kRelease,  // RELEASE L|R
  kIdle,     // IDLE n
  kSnap,     // SNAP name
};

// One character of a "text" token: the key that types it, or (key 0) the Shift-JIS bytes that
// enter the key buffer as input-method text.
struct TextUnit {
  KeyCode key = 0;
  std::string bytes;
  bool operator==(const TextUnit&) const = default;
};

struct ScriptToken {
  ScriptTokenKind kind = ScriptTokenKind::kKey;
  int line = 0;
  KeyCode key = 0;               // kKey
  std::vector<TextUnit> text;    // kText
  bool down = false;             // kShift: SHIFT+
  bool hasPosition = false;      // kMouse always, kClick when x y were given
  int x = 0, y = 0;
  bool left = false, right = false;  // kClick, kPress, kRelease
  uint32_t count = 0;            // kIdle
  std::string name;              // kSnap
};

// Reads a whole script. On an error (an unknown token, a bad number, a missing argument, an
// unclosed or untypable text, a bad snapshot name) returns false with a message that names the
// token and its line.
[[nodiscard]] bool ParseKeyScript(const std::string& script, std::vector<ScriptToken>& tokens, std::string& error);

}  // namespace qxm
