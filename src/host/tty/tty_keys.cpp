// The host key mapping of the terminal backend: libtermkey's symbols and function keys by what
// they name, characters through the PC-98 key table (see tty_keys.h).
#include "host/tty/tty_keys.h"

#include <cstdlib>
#include <cstring>

#include "host/keymap.h"

namespace qxm {
namespace {

struct SymKey {
  TermKeySym sym;
  uint8_t pc98;
};

// Page Down is ROLL UP (the next page), Page Up ROLL DOWN, End HELP, as in the window. Find and
// Select are what some terminals send for Home and End.
constexpr SymKey kSymKeys[] = {
    {TERMKEY_SYM_BACKSPACE, scan::kBackspace}, {TERMKEY_SYM_TAB, scan::kTab},
    {TERMKEY_SYM_ENTER, scan::kReturn},        {TERMKEY_SYM_ESCAPE, scan::kEsc},
    {TERMKEY_SYM_SPACE, scan::kSpace},         {TERMKEY_SYM_DEL, scan::kBackspace},
    {TERMKEY_SYM_UP, scan::kUp},               {TERMKEY_SYM_DOWN, scan::kDown},
    {TERMKEY_SYM_LEFT, scan::kLeft},           {TERMKEY_SYM_RIGHT, scan::kRight},
    {TERMKEY_SYM_INSERT, scan::kIns},          {TERMKEY_SYM_DELETE, scan::kDel},
    {TERMKEY_SYM_HOME, scan::kHome},           {TERMKEY_SYM_FIND, scan::kHome},
    {TERMKEY_SYM_END, scan::kHelp},            {TERMKEY_SYM_SELECT, scan::kHelp},
    {TERMKEY_SYM_HELP, scan::kHelp},           {TERMKEY_SYM_PAGEDOWN, scan::kRollUp},
    {TERMKEY_SYM_PAGEUP, scan::kRollDown},     {TERMKEY_SYM_CLEAR, scan::kHome},
    {TERMKEY_SYM_KPMINUS, 0x40},  {TERMKEY_SYM_KPDIV, 0x41},    {TERMKEY_SYM_KP7, 0x42},
    {TERMKEY_SYM_KP8, 0x43},      {TERMKEY_SYM_KP9, 0x44},      {TERMKEY_SYM_KPMULT, 0x45},
    {TERMKEY_SYM_KP4, 0x46},      {TERMKEY_SYM_KP5, 0x47},      {TERMKEY_SYM_KP6, 0x48},
    {TERMKEY_SYM_KPPLUS, 0x49},   {TERMKEY_SYM_KP1, 0x4A},      {TERMKEY_SYM_KP2, 0x4B},
    {TERMKEY_SYM_KP3, 0x4C},      {TERMKEY_SYM_KPEQUALS, 0x4D}, {TERMKEY_SYM_KP0, 0x4E},
    {TERMKEY_SYM_KPCOMMA, 0x4F},  {TERMKEY_SYM_KPPERIOD, 0x50}, {TERMKEY_SYM_KPENTER, scan::kReturn},
};

constexpr unsigned kYenSign = 0xA5, kReplacement = 0xFFFD;
constexpr unsigned kHalfWidthFirst = 0xFF61, kHalfWidthLast = 0xFF9F;
constexpr int kCsiPasteStart = 200, kCsiPasteEnd = 201;
constexpr size_t kLongestSequence = 64;
constexpr char kLoneEscape[] = "\x1b[27u";
constexpr char kAltO[] = "\x1b[79;3u";

int FlagsOf(int modifiers) {
  int flags = 0;
  if (modifiers & TERMKEY_KEYMOD_SHIFT) flags |= kShiftFlag;
  if (modifiers & TERMKEY_KEYMOD_CTRL) flags |= kCtrlFlag;
  if (modifiers & TERMKEY_KEYMOD_ALT) flags |= kGrphFlag;
  return flags;
}

TtyInput Key(uint8_t pc98, int flags) {
  TtyInput input;
  const auto code = Pc98KeyCode(pc98, flags);
  if (!code) return input;
  input.kind = TtyInput::kKey;
  input.key = *code;
  input.flags = flags;
  return input;
}

// The terminfo strings libtermkey is not to use: the mouse prefix (newer entries give the SGR
// prefix "\e[<", which libtermkey would read as the old three-byte report) and function keys
// past F12 (xterm's entries name the modified F1-F12 so; libtermkey's own reading of the xterm
// forms gives F1-F12 with their modifiers instead).
const char* TerminfoHook(const char* name, const char* value, void*) {
  if (std::strcmp(name, "key_mouse") == 0) return nullptr;
  if (std::strncmp(name, "key_f", 5) == 0 && std::atoi(name + 5) > 12) return nullptr;
  return value;
}

TtyInput Character(const TermKeyKey& key, int flags) {
  TtyInput input;
  const long cp = key.code.codepoint;
  if (cp == static_cast<long>(kYenSign) || (cp >= 0x20 && cp < 0x7F)) {
    const char character = cp == static_cast<long>(kYenSign) ? '\\' : static_cast<char>(cp);
    // Terminals send CTRL+H (0x08) for Backspace as often as DEL.
    if ((flags & kCtrlFlag) && character == 'h' && !(flags & kShiftFlag)) return Key(scan::kBackspace, 0);
    if (flags & kCtrlFlag) {
      // CTRL with a key of the main block: its control code (C-Y is 0x1519).
      if (const auto scanCode = ScanCodeForCharacter(character)) return Key(*scanCode, flags & (kCtrlFlag | kGrphFlag));
      return input;
    }
    const auto code = KeyCodeForCharacter(character);
    if (!code) return input;
    input.kind = TtyInput::kKey;
    input.key = *code;
    // The character already tells whether SHIFT was down; ALT is GRPH.
    input.flags = flags & kGrphFlag;
    return input;
  }
  if (cp >= static_cast<long>(kHalfWidthFirst) && cp <= static_cast<long>(kHalfWidthLast)) {
    const auto code = KeyCodeForKana(static_cast<uint8_t>(0xA1 + (cp - kHalfWidthFirst)));
    if (!code) return input;
    input.kind = TtyInput::kKey;
    input.key = *code;
    input.flags = flags & kGrphFlag;
    return input;
  }
  // Undecodable bytes arrive as U+FFFD; control characters other than the named keys mean nothing.
  if (cp < 0xA0 || cp == static_cast<long>(kReplacement)) return input;
  input.kind = TtyInput::kText;
  input.text = key.utf8;
  return input;
}

}  // namespace

TermKey* OpenTermKey(const char* term) {
  const int flags = TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_SPACESYMBOL | TERMKEY_FLAG_NOTERMIOS |
                    TERMKEY_FLAG_EINTR | TERMKEY_FLAG_NOSTART;
  TermKey* termkey = termkey_new_abstract(term && *term ? term : "xterm", flags);
  if (!termkey) return nullptr;
  termkey_hook_terminfo_getstr(termkey, TerminfoHook, nullptr);
  if (!termkey_start(termkey)) {
    termkey_destroy(termkey);
    return nullptr;
  }
  // The DEL byte most terminals send for Backspace is Backspace.
  termkey_set_canonflags(termkey, termkey_get_canonflags(termkey) | TERMKEY_CANON_DELBS);
  return termkey;
}

TtyInput TranslateTermKey(TermKey* termkey, const TermKeyKey& key) {
  const int flags = FlagsOf(key.modifiers);
  switch (key.type) {
    case TERMKEY_TYPE_UNICODE:
      return Character(key, flags);
    case TERMKEY_TYPE_FUNCTION: {
      // F1-F10 with their SHIFT and CTRL forms; F11 and F12 are the window's own. Terminals
      // that number the modified keys on (F13 is SHIFT+F1, F25 CTRL+F1) are read so too.
      const int n = key.code.number;
      if (n >= 1 && n <= 10) return Key(static_cast<uint8_t>(scan::kF1 + n - 1), flags);
      if (n >= 13 && n <= 22) return Key(static_cast<uint8_t>(scan::kF1 + n - 13), flags | kShiftFlag);
      if (n >= 25 && n <= 34) return Key(static_cast<uint8_t>(scan::kF1 + n - 25), flags | kCtrlFlag);
      return {};
    }
    case TERMKEY_TYPE_KEYSYM:
      for (const SymKey& entry : kSymKeys)
        if (entry.sym == key.code.sym) {
          // SHIFT+TAB is TAB to the PC-98; ESC and the like take no CTRL form.
          return Key(entry.pc98, flags);
        }
      return {};
    case TERMKEY_TYPE_MOUSE: {
      TtyInput input;
      int button = 0, line = 0, col = 0;
      TermKeyMouseEvent event = TERMKEY_MOUSE_UNKNOWN;
      if (termkey_interpret_mouse(termkey, &key, &event, &button, &line, &col) != TERMKEY_RES_KEY) return input;
      input.kind = TtyInput::kMouse;
      input.mouse = event;
      input.button = button;
      input.row = line;
      input.col = col;
      return input;
    }
    case TERMKEY_TYPE_UNKNOWN_CSI: {
      long args[16];
      size_t count = 16;
      unsigned long command = 0;
      TtyInput input;
      if (termkey_interpret_csi(termkey, &key, args, &count, &command) != TERMKEY_RES_KEY) return input;
      if (command == '~' && count >= 1 && args[0] == kCsiPasteStart) input.kind = TtyInput::kPasteStart;
      if (command == '~' && count >= 1 && args[0] == kCsiPasteEnd) input.kind = TtyInput::kPasteEnd;
      return input;
    }
    default:
      return {};
  }
}

namespace {

// The CSI sequences a terminal sends for keys, the SGR mouse reports and the paste marks are
// the only ones handed on: parameters of one to five digits separated by ";" (a "<" before them
// for the mouse), and a final byte of those forms. libtermkey reads others (no first parameter
// before "~", a private marker, ":" sub-parameters, numbers past an int) outside its tables.
bool KeySequence(const std::string& parameters, char final) {
  std::string text = parameters;
  const bool mouse = !text.empty() && text[0] == '<';
  if (mouse) text.erase(0, 1);
  int fields = 0;
  size_t digits = 0;
  for (size_t i = 0; i <= text.size() && !text.empty(); ++i) {
    if (i == text.size() || text[i] == ';') {
      if (digits == 0 || digits > 5) return false;
      ++fields;
      digits = 0;
    } else if (text[i] >= '0' && text[i] <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  if (mouse) return (final == 'M' || final == 'm') && fields == 3;
  switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'H':
    case 'P': case 'Q': case 'R': case 'S': case 'Z':
      return fields <= 2;
    case '~':
      // CSI 27 ; modifiers ; character ~ is xterm's modifyOtherKeys form, never asked for:
      // libtermkey reads its third field even when it is missing (garbage, or a crash).
      if (std::atoi(text.c_str()) == 27) return false;
      return fields >= 1 && fields <= 2;
    case 'u':
      return fields >= 1 && fields <= 2;
    default:
      return false;
  }
}

}  // namespace

void TermInputFilter::Filter(const char* bytes, size_t count, std::string& out) {
  for (size_t i = 0; i < count; ++i) Take(static_cast<unsigned char>(bytes[i]), out);
}

// First the bytes into units: UTF-8 characters whole and only when valid (no overlong form, no
// surrogate, nothing past U+10FFFF), U+0080-U+009F and the raw bytes 0x80-0x9F outside a
// character as C1 controls.
void TermInputFilter::Take(unsigned char byte, std::string& out) {
  if (skip_ > 0) {
    --skip_;
    return;
  }
  if (continuation_ > 0) {
    if (byte >= low_ && byte <= high_) {
      character_ += static_cast<char>(byte);
      low_ = 0x80;
      high_ = 0xBF;
      if (--continuation_ > 0) return;
      const unsigned char lead = static_cast<unsigned char>(character_[0]);
      if (lead == 0xC2 && static_cast<unsigned char>(character_[1]) < 0xA0) {
        const unsigned char code = static_cast<unsigned char>(character_[1]);
        character_.clear();
        Read(Unit::kC1, code, out);
        return;
      }
      Read(Unit::kCharacter, 0, out);
      character_.clear();
      return;
    }
    // The character is cut short: it is invalid, and the byte is read anew.
    character_.clear();
    continuation_ = 0;
    badRun_ = true;
    Read(Unit::kInvalid, 0, out);
  }
  // The continuation bytes of a character found invalid are invalid with it, not C1 controls.
  const bool badRun = badRun_;
  badRun_ = false;
  if (byte < 0x80) {
    Read(Unit::kAscii, byte, out);
  } else if (badRun && byte <= 0xBF) {
    badRun_ = true;
    Read(Unit::kInvalid, 0, out);
  } else if (byte <= 0x9F) {
    Read(Unit::kC1, byte, out);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    character_ = static_cast<char>(byte);
    continuation_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    low_ = byte == 0xE0 ? 0xA0 : byte == 0xF0 ? 0x90 : 0x80;
    high_ = byte == 0xED ? 0x9F : byte == 0xF4 ? 0x8F : 0xBF;
  } else {
    // A continuation byte alone, an overlong lead, or a byte UTF-8 never uses.
    badRun_ = true;
    Read(Unit::kInvalid, 0, out);
  }
}

namespace {
constexpr unsigned char kBel = 0x07, kCan = 0x18, kSub = 0x1A, kEsc = 0x1B;
}

// Then the units through the sequences: only whole ones go on, so that libtermkey never waits
// for the rest of one and nothing dropped can join an ESC before it with what comes after. A C1
// control is ESC with its 7-bit form, as ECMA-48 defines it.
void TermInputFilter::Read(Unit unit, unsigned char code, std::string& out) {
  if (unit == Unit::kC1) {
    // An ESC just before a C1 control is dropped: the control stands for it.
    if (state_ == kEscape) state_ = kText;
    if (state_ == kStringEscape) state_ = kString;
    switch (code) {
      case 0x9C:
        // ST ends a string; anywhere else it ends what is in progress, as the others below do.
        held_.clear();
        state_ = kText;
        return;
      case 0x8F: case 0x90: case 0x98: case 0x9B: case 0x9D: case 0x9E: case 0x9F:
        // SS3, the string introducers and CSI: as their 7-bit forms.
        Read(Unit::kAscii, kEsc, out);
        Read(Unit::kAscii, static_cast<unsigned char>(code - 0x40), out);
        return;
      default:
        // Any other C1 control ends what is in progress and means nothing (never ALT with a key).
        held_.clear();
        state_ = kText;
        return;
    }
  }
  const bool ascii = unit == Unit::kAscii;
  // CAN and SUB cancel a sequence or string, and are dropped with it.
  if (ascii && (code == kCan || code == kSub) && state_ != kText) {
    held_.clear();
    state_ = kText;
    return;
  }
  switch (state_) {
    case kText:
      if (ascii && code == kEsc) state_ = kEscape;
      else if (ascii) out += static_cast<char>(code);
      else if (unit == Unit::kCharacter) out += character_;
      return;
    case kEscape:
      Escaped(unit, code, out);
      return;
    case kString:
      if (ascii && code == kBel) state_ = kText;
      else if (ascii && code == kEsc) state_ = kStringEscape;
      return;
    case kStringEscape:
      if (ascii && code == '\\') {
        state_ = kText;
        return;
      }
      // ESC with anything else ends the string and is a sequence of its own.
      state_ = kEscape;
      Escaped(unit, code, out);
      return;
    case kSs3:
      state_ = kText;
      if (ascii && code >= 0x40 && code <= 0x7E) {
        out += "\x1bO";
        out += static_cast<char>(code);
        return;
      }
      if (ascii && code >= 0x20 && code <= 0x3F) {
        // Parameters no key's SS3 has: the sequence goes to its final byte.
        state_ = kCsi;
        held_.clear();
        broken_ = true;
        return;
      }
      // ESC starts a new sequence; anything else breaks this one and is dropped with it.
      if (ascii && code == kEsc) state_ = kEscape;
      return;
    case kCsi:
      if (ascii && code >= 0x40 && code <= 0x7E) {
        if (code == 'M' && held_.empty() && !broken_) {
          // The old mouse report: three raw bytes follow, which libtermkey would read as
          // UTF-8 and so past the report's end. Reports come in the SGR form asked for; an old
          // one is dropped whole.
          skip_ = 3;
          broken_ = true;
        }
        if (!broken_ && KeySequence(held_, static_cast<char>(code))) {
          out += "\x1b[";
          out += held_;
          out += static_cast<char>(code);
        }
        held_.clear();
        state_ = kText;
        return;
      }
      if (ascii && code == kEsc) {
        // ESC inside a sequence: the sequence is dropped, a new one starts.
        held_.clear();
        state_ = kEscape;
        return;
      }
      // Parameters (0x30-0x3F) only: an intermediate byte, a control, DEL or anything not
      // ASCII inside the sequence, or a sequence longer than any a terminal sends, and it is
      // dropped.
      if (!ascii || code < 0x30 || code > 0x3F || held_.size() >= kLongestSequence) broken_ = true;
      else held_ += static_cast<char>(code);
      return;
  }
}

// The unit after an ESC.
void TermInputFilter::Escaped(Unit unit, unsigned char code, std::string& out) {
  state_ = kText;
  if (unit == Unit::kInvalid) return;  // ESC and the bad byte go together
  if (unit == Unit::kCharacter) {
    // ALT with a character.
    out += '\x1b';
    out += character_;
    return;
  }
  switch (code) {
    case '[':
      held_.clear();
      broken_ = false;
      state_ = kCsi;
      return;
    case 'O':
      state_ = kSs3;
      return;
    case kEsc:
      out += kLoneEscape;
      state_ = kEscape;
      return;
    case 'P': case ']': case '_': case '^': case 'X':
      // A control string (DCS, OSC, APC, PM, SOS): a terminal sends one only as a reply, and the
      // program asks for none. It goes whole, up to its end.
      state_ = kString;
      return;
    default:
      // ESC with a character: ALT with that key.
      out += '\x1b';
      out += static_cast<char>(code);
      return;
  }
}

void TermInputFilter::Pause(std::string& out) {
  skip_ = 0;
  if (continuation_ > 0) {
    // A character cut short is invalid; what comes after the pause is read afresh.
    character_.clear();
    continuation_ = 0;
    Read(Unit::kInvalid, 0, out);
  }
  if (state_ == kEscape) out += kLoneEscape;
  // ESC O alone is what a terminal sends for ALT+O (with SHIFT): that key, in a form that joins
  // nothing.
  if (state_ == kSs3) out += kAltO;
  held_.clear();
  if (!InString()) state_ = kText;
}

void TermInputFilter::Flush(std::string& out) {
  Pause(out);
  state_ = kText;
}

}  // namespace qxm
