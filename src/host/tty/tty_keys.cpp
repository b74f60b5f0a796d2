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
constexpr int kLongestString = 512;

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

TermKey* OpenTermKey(int fd, const char* term) {
  const int flags = TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_CTRLC | TERMKEY_FLAG_SPACESYMBOL | TERMKEY_FLAG_NOTERMIOS |
                    TERMKEY_FLAG_EINTR | TERMKEY_FLAG_NOSTART;
  TermKey* termkey = fd >= 0 ? termkey_new(fd, flags) : termkey_new_abstract(term ? term : "xterm", flags);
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
    case '~': case 'u':
      return fields >= 1 && fields <= 2;
    default:
      return false;
  }
}

}  // namespace

void TermInputFilter::Filter(const char* bytes, size_t count, std::string& out) {
  for (size_t i = 0; i < count; ++i) Take(static_cast<unsigned char>(bytes[i]), out);
}

// First the bytes: UTF-8 characters whole, an 8-bit CSI as ESC [, nothing of the rest.
void TermInputFilter::Take(unsigned char byte, std::string& out) {
  if (skip_ > 0) {
    --skip_;
    return;
  }
  if (continuation_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      character_ += static_cast<char>(byte);
      if (--continuation_ == 0) {
        for (char c : character_) Sequence(static_cast<unsigned char>(c), out);
        character_.clear();
      }
      return;
    }
    // The character is cut short: it goes, the byte counts.
    character_.clear();
    continuation_ = 0;
  }
  if (byte == 0x9B) {
    Sequence(0x1B, out);
    Sequence('[', out);
  } else if (byte < 0x80) {
    Sequence(byte, out);
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    character_ = static_cast<char>(byte);
    continuation_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
  }
  // Else a lone continuation byte, a C1 control or a byte UTF-8 never uses: nothing.
}

// Then the control sequences: only whole ones go on, so that libtermkey never waits for the
// rest of one and nothing dropped can join an ESC before it with what comes after. An ESC that
// starts nothing goes on in the one form that cannot join anything, CSI 27 u.
void TermInputFilter::Sequence(unsigned char byte, std::string& out) {
  switch (state_) {
    case kText:
      if (byte == 0x1B) state_ = kEscape;
      else out += static_cast<char>(byte);
      return;
    case kEscape:
      switch (byte) {
        case '[':
          held_ = "\x1b[";
          state_ = kCsi;
          broken_ = false;
          return;
        case 'O':
          state_ = kSs3;
          return;
        case 0x1B:
          out += kLoneEscape;
          return;
        case 'P': case ']': case '_': case '^': case 'X':
          // A string (DCS, OSC and the like): a terminal sends one only as a reply, and the
          // program asks for none. It goes whole, up to its end (BEL or ESC \\).
          state_ = kString;
          stringLength_ = 0;
          return;
        default:
          // ESC with a character: ALT with that key.
          out += '\x1b';
          out += static_cast<char>(byte);
          state_ = kText;
          return;
      }
    case kString:
    case kStringEscape:
      if (byte == 0x07 || (state_ == kStringEscape && byte == '\\') || ++stringLength_ > kLongestString) {
        state_ = kText;
        return;
      }
      state_ = byte == 0x1B ? kStringEscape : kString;
      return;
    case kSs3:
      state_ = kText;
      if (byte >= 0x40 && byte <= 0x7E) {
        out += "\x1bO";
        out += static_cast<char>(byte);
        return;
      }
      out += kLoneEscape;
      out += 'O';
      Sequence(byte, out);
      return;
    case kCsi:
      // libtermkey takes every byte up to one of 0x40-0x7F into the sequence, as here.
      if (byte >= 0x40 && byte <= 0x7F) {
        if (byte == 'M' && held_.size() == 2) {
          // The old mouse report: three raw bytes follow, which libtermkey would read as
          // UTF-8 and so past the report's end. Reports come in the SGR form asked for; an old
          // one is dropped whole.
          skip_ = 3;
          broken_ = true;
        }
        if (!KeySequence(held_.substr(2), static_cast<char>(byte))) broken_ = true;
        if (!broken_) {
          out += held_;
          out += static_cast<char>(byte);
        }
        held_.clear();
        state_ = kText;
        return;
      }
      // Parameters (0x30-0x3F) only: an intermediate byte, a control or a high byte inside
      // the sequence, or a sequence longer than any a terminal sends, and it is dropped.
      if (byte < 0x30 || byte > 0x3F || held_.size() >= kLongestSequence) broken_ = true;
      else held_ += static_cast<char>(byte);
      return;
  }
}

void TermInputFilter::Flush(std::string& out) {
  skip_ = 0;
  character_.clear();
  continuation_ = 0;
  if (state_ == kEscape) out += kLoneEscape;
  if (state_ == kSs3) {
    out += kLoneEscape;
    out += 'O';
  }
  held_.clear();
  state_ = kText;
}

}  // namespace qxm
