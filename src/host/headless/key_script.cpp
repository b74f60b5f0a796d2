// Reads key scripts for the headless backend: whitespace-separated tokens, "#" comments, quoted
// text (a doubled quote inside stands for one quote, a backslash is itself, so DOS paths read as
// they are written).
#include "host/headless/key_script.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>

#include "host/keymap.h"
#include "store/sjis.h"

namespace qxm {
namespace {

struct Lexeme {
  std::string text;
  int line = 0;
  bool quoted = false;
};

class Lexer {
 public:
  explicit Lexer(const std::string& script) : script_(script) {}

  // The next lexeme; false at the end of the script or on an error (error then set, and the
  // lexeme's line is where the bad text starts).
  bool Next(Lexeme& lexeme, std::string& error) {
    SkipBlanksAndComments();
    lexeme = Lexeme{};
    lexeme.line = line_;
    if (at_ >= script_.size()) return false;
    if (script_[at_] == '"') return ReadQuoted(lexeme, error);
    while (at_ < script_.size() && !IsBlank(script_[at_]) && script_[at_] != '#') lexeme.text += script_[at_++];
    return true;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

  void SkipBlanksAndComments() {
    while (at_ < script_.size()) {
      const char c = script_[at_];
      if (c == '#') {
        while (at_ < script_.size() && script_[at_] != '\n') ++at_;
      } else if (IsBlank(c)) {
        if (c == '\n') ++line_;
        ++at_;
      } else {
        return;
      }
    }
  }

  bool ReadQuoted(Lexeme& lexeme, std::string& error) {
    lexeme.quoted = true;
    ++at_;
    for (;;) {
      if (at_ >= script_.size() || script_[at_] == '\n' || script_[at_] == '\r') {
        error = "text not closed: \"" + lexeme.text;
        return false;
      }
      const char c = script_[at_++];
      if (c != '"') {
        lexeme.text += c;
      } else if (at_ < script_.size() && script_[at_] == '"') {
        lexeme.text += '"';
        ++at_;
      } else {
        break;
      }
    }
    if (at_ < script_.size() && !IsBlank(script_[at_]) && script_[at_] != '#') {
      error = "text \"" + lexeme.text + "\" must be followed by a blank";
      return false;
    }
    return true;
  }

  const std::string& script_;
  size_t at_ = 0;
  int line_ = 1;
};

struct NamedKey {
  const char* name;
  KeyCode key;
};

constexpr NamedKey kNamedKeys[] = {
    {"ESC", keys::kEsc},         {"RETURN", keys::kReturn},     {"TAB", keys::kTab},
    {"SPACE", keys::kSpace},     {"BS", keys::kBackspace},      {"INS", keys::kIns},
    {"DEL", keys::kDel},         {"UP", keys::kUp},             {"DOWN", keys::kDown},
    {"LEFT", keys::kLeft},       {"RIGHT", keys::kRight},       {"HOME", keys::kHome},
    {"HELP", keys::kHelp},       {"ROLLUP", keys::kRollUp},     {"ROLLDOWN", keys::kRollDown},
};

constexpr KeyCode kKeypadDigitKeys[10] = {0x4E30, 0x4A31, 0x4B32, 0x4C33, 0x4634,
                                          0x4735, 0x4836, 0x4237, 0x4338, 0x4439};

// "1" ... "10" as a function-key number.
std::optional<int> FunctionKeyNumber(const std::string& digits) {
  int n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits[0] == '0' || n < 1 || n > 10)
    return std::nullopt;
  return n;
}

// shift: a SHIFT+ of the script is in force, which gives K:x the key's SHIFT kana.
std::optional<KeyCode> KeyToken(const std::string& t, bool shift) {
  for (const NamedKey& named : kNamedKeys)
    if (t == named.name) return named.key;
  if (t.size() == 1) return KeyCodeForCharacter(t[0]);
  if (t.size() >= 2 && t[0] == 'F') {
    if (auto n = FunctionKeyNumber(t.substr(1))) return static_cast<KeyCode>(keys::kF1 + (*n - 1) * 0x100);
  }
  if (t.size() >= 4 && t.compare(0, 3, "S-F") == 0) {
    if (auto n = FunctionKeyNumber(t.substr(3))) return static_cast<KeyCode>(keys::kShiftF1 + (*n - 1) * 0x100);
  }
  if (t.size() == 3 && t.compare(0, 2, "KP") == 0 && t[2] >= '0' && t[2] <= '9') return kKeypadDigitKeys[t[2] - '0'];
  if (t.size() == 3 && t.compare(0, 2, "C-") == 0) {
    if (t[2] >= 'A' && t[2] <= 'Z') {
      const auto scanCode = ScanCodeForCharacter(static_cast<char>(t[2]));
      return static_cast<KeyCode>(*scanCode << 8 | (t[2] - '@'));
    }
    if (t[2] == '[') return static_cast<KeyCode>(*ScanCodeForCharacter('[') << 8 | 0x1B);
  }
  if (t.size() == 3 && t.compare(0, 2, "K:") == 0) return KanaFormOf(t[2], shift);
  return std::nullopt;
}

// A decimal number as a position is written: digits, after an optional "-". A raw KeyCode
// ("0x0744") is not one, so it stays a key after a CLICK.
bool IsNumberLike(const std::string& t) {
  const size_t first = (!t.empty() && t[0] == '-') ? 1 : 0;
  if (t.size() <= first) return false;
  for (size_t i = first; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

std::optional<int> Decimal(const std::string& t, int low, int high) {
  long value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec != std::errc() || end != t.data() + t.size() || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<KeyCode> RawKeyCode(const std::string& t) {
  const std::string digits = t.substr(2);
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  if (digits.empty() || digits.size() > 4 || ec != std::errc() || end != digits.data() + digits.size())
    return std::nullopt;
  return static_cast<KeyCode>(value);
}

bool ValidSnapName(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

size_t Utf8Length(unsigned char lead) {
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

// The typed units of a text: ASCII characters (and the Shift-JIS single bytes that are ASCII, ¥
// and ‾) as their keys, half-width katakana as their KANA keys where one gives them, every other
// character as its Shift-JIS bytes.
bool TextUnits(const std::string& utf8, std::vector<TextUnit>& units, std::string& error) {
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : Utf8Length(lead);
    const std::string character = utf8.substr(i, length);
    i += length;
    const std::string sjis = lead < 0x80 ? character : Utf8ToSjis(character);
    if (lead >= 0x80 && (sjis == "?" || sjis.empty())) {
      error = "the text holds \"" + character + "\", which has no Shift-JIS form";
      return false;
    }
    TextUnit unit;
    const unsigned char first = static_cast<unsigned char>(sjis[0]);
    if (sjis.size() == 1 && first < 0x80) {
      auto key = KeyCodeForCharacter(static_cast<char>(first));
      if (!key) {
        error = "the text holds the control character " + std::to_string(first);
        return false;
      }
      unit.key = *key;
    } else if (sjis.size() == 1) {
      if (auto key = KeyCodeForKana(first)) unit.key = *key;
      else unit.bytes = sjis;
    } else {
      unit.bytes = sjis;
    }
    units.push_back(unit);
  }
  return true;
}

bool Buttons(const std::string& t, bool allowBoth, bool& left, bool& right) {
  left = t == "L" || (allowBoth && t == "LR");
  right = t == "R" || (allowBoth && t == "LR");
  return left || right;
}

class Parser {
 public:
  explicit Parser(const std::string& script) : lexer_(script) {}

  bool Run(std::vector<ScriptToken>& tokens, std::string& error) {
    tokens.clear();
    Lexeme lexeme;
    while (Advance(lexeme)) {
      ScriptToken token;
      token.line = lexeme.line;
      if (!Token(lexeme, token)) break;
      tokens.push_back(std::move(token));
    }
    if (!error_.empty()) {
      error = "key script line " + std::to_string(errorLine_) + ": " + error_;
      return false;
    }
    return true;
  }

 private:
  bool Advance(Lexeme& lexeme) {
    if (!pending_.empty()) {
      lexeme = pending_.back();
      pending_.pop_back();
      return true;
    }
    std::string error;
    if (lexer_.Next(lexeme, error)) return true;
    if (!error.empty()) Fail(lexeme.line, error);
    return false;
  }

  bool Fail(int line, const std::string& message) {
    if (error_.empty()) {
      error_ = message;
      errorLine_ = line;
    }
    return false;
  }

  // The argument of `keyword`; false (with an error) at the end of the script.
  bool Argument(const Lexeme& keyword, const char* what, Lexeme& argument) {
    if (Advance(argument)) return true;
    return Fail(keyword.line, keyword.text + " needs " + what);
  }

  bool Number(const Lexeme& keyword, int low, int high, int& value) {
    Lexeme argument;
    if (!Argument(keyword, "a number", argument)) return false;
    const auto number = argument.quoted ? std::nullopt : Decimal(argument.text, low, high);
    if (!number) return Fail(argument.line, "bad number \"" + argument.text + "\" after " + keyword.text);
    value = *number;
    return true;
  }

  bool Token(const Lexeme& lexeme, ScriptToken& token) {
    const std::string& t = lexeme.text;
    if (lexeme.quoted) {
      token.kind = ScriptTokenKind::kText;
      std::string error;
      if (!TextUnits(t, token.text, error)) return Fail(lexeme.line, error);
      return true;
    }
    if (auto key = KeyToken(t, shiftHeld_)) {
      token.kind = ScriptTokenKind::kKey;
      token.key = *key;
      return true;
    }
    if (t.size() > 2 && t.compare(0, 2, "0x") == 0) {
      auto key = RawKeyCode(t);
      if (!key) return Fail(lexeme.line, "bad number \"" + t + "\"");
      token.kind = ScriptTokenKind::kKey;
      token.key = *key;
      return true;
    }
    if (t == "SHIFT+" || t == "SHIFT-") {
      token.kind = ScriptTokenKind::kShift;
      token.down = t == "SHIFT+";
      shiftHeld_ = token.down;
      return true;
    }
    constexpr int kCoordinateLimit = 32767;
    if (t == "MOUSE") {
      token.kind = ScriptTokenKind::kMouse;
      token.hasPosition = true;
      return Number(lexeme, -kCoordinateLimit, kCoordinateLimit, token.x) &&
             Number(lexeme, -kCoordinateLimit, kCoordinateLimit, token.y);
    }
    if (t == "CLICK" || t == "PRESS" || t == "RELEASE") {
      const bool click = t == "CLICK";
      token.kind = click ? ScriptTokenKind::kClick : t == "PRESS" ? ScriptTokenKind::kPress : ScriptTokenKind::kRelease;
      Lexeme button;
      if (!Argument(lexeme, click ? "L, R or LR" : "L or R", button)) return false;
      if (button.quoted || !Buttons(button.text, click, token.left, token.right))
        return Fail(button.line, t + " needs " + (click ? "L, R or LR" : "L or R") + ", found \"" + button.text + "\"");
      if (!click) return true;
      // A position is two numbers. A lone digit after the button that no second number follows
      // is the digit key typed next ("CLICK L 1 RETURN"), not half a position.
      Lexeme x;
      if (!Advance(x)) return error_.empty();
      if (!x.quoted && IsNumberLike(x.text) && KeyToken(x.text, shiftHeld_)) {
        Lexeme y;
        if (!Advance(y)) {
          pending_.push_back(x);
          return error_.empty();
        }
        pending_.push_back(y);
        pending_.push_back(x);
        if (y.quoted || !IsNumberLike(y.text)) return true;
      } else {
        pending_.push_back(x);
        if (x.quoted || !IsNumberLike(x.text)) return true;
      }
      token.hasPosition = true;
      return Number(lexeme, -kCoordinateLimit, kCoordinateLimit, token.x) &&
             Number(lexeme, -kCoordinateLimit, kCoordinateLimit, token.y);
    }
    if (t == "IDLE") {
      int count = 0;
      if (!Number(lexeme, 0, 1 << 30, count)) return false;
      token.kind = ScriptTokenKind::kIdle;
      token.count = static_cast<uint32_t>(count);
      return true;
    }
    if (t == "SNAP") {
      Lexeme name;
      if (!Argument(lexeme, "a name", name)) return false;
      if (name.quoted || !ValidSnapName(name.text))
        return Fail(name.line, "bad snapshot name \"" + name.text + "\" (letters, digits, _ - .)");
      token.kind = ScriptTokenKind::kSnap;
      token.name = name.text;
      return true;
    }
    return Fail(lexeme.line, "unknown token \"" + t + "\"");
  }

  Lexer lexer_;
  std::vector<Lexeme> pending_;
  std::string error_;
  int errorLine_ = 0;
  bool shiftHeld_ = false;  // the tokens are played in order, so SHIFT+ holds until SHIFT-
};

}  // namespace

bool ParseKeyScript(const std::string& script, std::vector<ScriptToken>& tokens, std::string& error) {
  // At most one token a word: room for all of them at once, where a list that grows by doubling
  // would hold its old copy beside the new one (a long script's tokens are most of a run's memory).
  size_t words = 0;
  for (size_t i = 0; i < script.size(); ++i)
    if (!std::isspace(static_cast<unsigned char>(script[i])) &&
        (i == 0 || std::isspace(static_cast<unsigned char>(script[i - 1]))))
      ++words;
  std::vector<ScriptToken> parsed;
  parsed.reserve(words);
  if (!Parser(script).Run(parsed, error)) return false;
  tokens = std::move(parsed);
  return true;
}

}  // namespace qxm
