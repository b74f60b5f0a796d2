// The one-line text input field: Shift-JIS aware editing in place on the text screen, read
// through the console so that input-method text arrives as characters. Used by every dialog and
// page that takes typed text (EditField), and by the name dialogs directly (EditLine).
#include <algorithm>
#include <cstring>
#include <string>

#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui/input_field.h"

namespace qxm {
namespace {

constexpr int kWhite = 7, kGreen = 4, kYellow = 6;

// Scan codes and console characters the field tells keys by.
constexpr uint8_t kScanTab = 0x0F, kScanRollUp = 0x36, kScanRollDown = 0x37, kScanIns = 0x38,
                  kScanDel = 0x39, kScanUp = 0x3A, kScanLeft = 0x3B, kScanRight = 0x3C,
                  kScanDown = 0x3D, kScanHome = 0x3E, kScanHelp = 0x3F;
constexpr uint8_t kCharLeft = 0x08, kCharDown = 0x0A, kCharUp = 0x0B, kCharRight = 0x0C,
                  kCharReturn = 0x0D, kCharEsc = 0x1B;

struct Field {
  int col = 1, row = 1;
  int room = 0;  // bytes of text the buffer holds (its capacity less the NUL)
  char* buffer = nullptr;
  std::string text;
  int cursor = 0;
  bool insert = true;
  bool changed = false;
  // The byte the last key typed, or -1: the cursor rules look at a first byte typed just now.
  int typedAt = -1;
  // A first byte typed just now was dropped for want of room: its second byte, which follows
  // as the next byte, is dropped too instead of standing alone in the text.
  bool dropSecondByte = false;
  // Overwrite mode: the last byte typed was a first byte put over a single-byte character, so
  // its second byte will land on whatever followed that character.
  bool firstByteOverSingle = false;
  // Insert mode: the first byte typed just now made the text cut at its end, judged before its
  // second byte came; the end is looked at again once that byte is in.
  int firstByteCutAt = -1;
  int reportedCol = -1;  // the cursor cell last given to the host's input method
};

int Length(const Field& f) { return static_cast<int>(f.text.size()); }

bool IsLead(const Field& f, int i) { return IsLeadByte(static_cast<unsigned char>(f.text[i])); }

// Bytes of the character starting at i: a first byte takes the byte after it whatever its value.
int CharLength(const Field& f, int i) { return IsLead(f, i) && i + 1 < Length(f) ? 2 : 1; }

// Whether byte i begins a character, scanning from the start of the text.
bool IsCharStart(const Field& f, int i) {
  int p = 0;
  while (p < i) p += CharLength(f, p);
  return p == i;
}

// The start of the character that holds byte index - 1 (the character before the cursor).
int PreviousBoundary(const Field& f, int index) {
  int p = 0, previous = 0;
  while (p < index) {
    previous = p;
    p += CharLength(f, p);
  }
  return previous;
}

// The first character boundary after index.
int NextBoundary(const Field& f, int index) {
  int p = 0;
  while (p <= index && p < Length(f)) p += CharLength(f, p);
  return std::min(p, Length(f));
}

void StoreText(Field& f) {
  std::memcpy(f.buffer, f.text.data(), f.text.size());
  f.buffer[f.text.size()] = '\0';
}

void ShowCursorShape(const Field& f) { SetCursorShape(f.insert ? 1 : 0); }

void PlaceCursor(Field& f) {
  const int cursorCol = f.col + f.cursor;
  SetCursorPos(cursorCol, f.row);
  if (cursorCol != f.reportedCol) {
    SetTextInputArea(true, cursorCol, f.row);
    f.reportedCol = cursorCol;
  }
}

void Redraw(Field& f) {
  if (f.room > 0) ClearArea(f.col, f.row, std::min(f.col + f.room - 1, kTextColumns), f.row);
  WriteText(f.col, f.row, f.buffer);
  PlaceCursor(f);
}

// Insert mode: a text grown past the room is cut, never through the middle of a character.
// Returns whether it cut.
bool CutToRoom(Field& f) {
  if (Length(f) <= f.room) return false;
  f.text.resize(f.room);
  const int last = f.room - 1;
  if (last >= 0 && IsLead(f, last) && IsCharStart(f, last)) {
    f.text.resize(last);
    if (last == f.typedAt) {
      f.dropSecondByte = true;
      f.typedAt = -1;
    }
  }
  return true;
}

// A first byte inserted alone pairs with the byte after it until its own second byte follows,
// so a cut made then may have kept the first half of the text's last character: once the
// second byte is in, a first byte left alone at the end goes.
void DropHalfCharacterAtEnd(Field& f) {
  const int last = Length(f) - 1;
  if (last >= 0 && last != f.typedAt && IsLead(f, last) && IsCharStart(f, last)) f.text.resize(last);
}

void TypeByte(Field& f, char b) {
  const int firstByteCutAt = f.firstByteCutAt;
  f.firstByteCutAt = -1;
  if (f.dropSecondByte) {
    f.dropSecondByte = false;
    f.firstByteOverSingle = false;
    return;
  }
  const bool newIsLead = IsLeadByte(static_cast<unsigned char>(b));
  if (f.cursor >= f.room) {
    // No room at the cursor: a first byte ignored here takes its second byte with it.
    f.dropSecondByte = newIsLead;
    f.firstByteOverSingle = false;
    return;
  }
  const int p = f.cursor;
  bool overSingle = false;
  if (f.insert) {
    f.text.insert(f.text.begin() + p, b);
    f.typedAt = p;
    const bool startsCharacter = newIsLead && IsCharStart(f, p);
    const bool cut = CutToRoom(f);
    if (cut && startsCharacter && !f.dropSecondByte) f.firstByteCutAt = p;
    if (firstByteCutAt >= 0 && p == firstByteCutAt + 1) DropHalfCharacterAtEnd(f);
  } else if (p >= Length(f)) {
    f.text.push_back(b);
    f.typedAt = p;
  } else if (!IsCharStart(f, p)) {
    // The second byte of a character whose first byte was just typed over the text.
    const bool orphans = f.firstByteOverSingle && IsLead(f, p) && p + 1 < Length(f);
    f.text[p] = b;
    if (orphans) f.text.erase(p + 1, 1);
    f.typedAt = p;
  } else {
    const bool wasDoubleByte = CharLength(f, p) == 2;
    f.text[p] = b;
    if (wasDoubleByte && !newIsLead) f.text.erase(p + 1, 1);
    overSingle = newIsLead && !wasDoubleByte;
    f.typedAt = p;
  }
  f.firstByteOverSingle = overSingle;
  f.cursor = p + 1;
  f.changed = true;
}

// After every key: the cursor never stands beyond the text, and never on the free byte after
// a full text but on its last character; a first byte that took the last free byte is removed.
void NormaliseCursor(Field& f) {
  int length = Length(f);
  if (f.cursor > length) f.cursor = length;
  if (f.cursor < f.room || length == 0) return;
  const int last = length - 1;
  if (last == f.typedAt && length == f.room && IsLead(f, last) && IsCharStart(f, last)) {
    f.text.resize(last);
    f.dropSecondByte = true;
    f.cursor = last;
    return;
  }
  f.cursor = PreviousBoundary(f, std::min(length, f.room));
}

// A printable byte is always text to type, whatever scan code it carries: input-method text
// arrives with the scan code of the key pressed before it, which may be a cursor key, TAB or
// HELP. Only control bytes and DEL's 0x7F are told apart by the key that sent them.
bool IsTextByte(uint8_t ch) { return ch >= 0x20 && ch != 0x7F; }

// Key codes some front-end processors send while switching; the field ignores them.
bool IsIgnoredCode(KeyCode key) { return key == 0x0744 || key == 0x7144 || key == 0x7244; }

enum class EditAction { kContinue, kAccept };

// The editing keys other than typing; RETURN is the one among them that ends the field.
EditAction ApplyEditingKey(Field& f, KeyCode key) {
  const uint8_t scan = key >> 8, ch = key & 0xFF;
  f.dropSecondByte = false;
  f.firstByteOverSingle = false;
  f.firstByteCutAt = -1;
  if (key == 0x0E08 || key == 0x2208) {  // BS, CTRL+H
    if (f.cursor > 0) {
      const int start = PreviousBoundary(f, f.cursor);
      f.text.erase(start, f.cursor - start);
      f.cursor = start;
      f.changed = true;
    }
  } else if (scan == kScanRight || key == 0x1F04 || ch == kCharRight) {  // RIGHT, CTRL+D
    if (f.cursor < Length(f)) f.cursor = NextBoundary(f, f.cursor);
  } else if (scan == kScanLeft || key == 0x1E13 || ch == kCharLeft) {  // LEFT, CTRL+S
    if (f.cursor > 0) f.cursor = PreviousBoundary(f, f.cursor);
  } else if (key == 0x1D01) {  // CTRL+A
    f.cursor = 0;
  } else if (key == 0x2006) {  // CTRL+F
    f.cursor = Length(f);
  } else if (scan == kScanDel || key == 0x2107) {  // DEL, CTRL+G
    if (f.cursor < Length(f)) {
      f.text.erase(f.cursor, NextBoundary(f, f.cursor) - f.cursor);
      f.changed = true;
    }
  } else if (scan == kScanIns) {
    f.insert = !f.insert;
    ShowCursorShape(f);
  } else if (ch == kCharReturn) {  // RETURN, CTRL+M
    return EditAction::kAccept;
  } else if (ch <= kCharEsc || IsIgnoredCode(key)) {
    ClearBiosKeys();
  } else {
    TypeByte(f, static_cast<char>(ch));  // 0x7F from a key other than DEL
  }
  return EditAction::kContinue;
}

// Whether the key (SHIFT not held) ends the field, and with what result; false for the
// editing keys.
bool IsLeavingKey(const Field& f, KeyCode key, int& result) {
  const uint8_t scan = key >> 8, ch = key & 0xFF;
  if (scan == kScanTab || key == keys::kCtrlY || key == keys::kCtrlN || key == keys::kCtrlJ) {
    result = key;
    return true;
  }
  if (scan == kScanHome || scan == kScanHelp) {
    result = key;
    return true;
  }
  if (scan == kScanIns || scan == kScanDel) return false;
  if (key == keys::kEsc || key == 0x1B1B) {
    result = f.changed ? -1 : 0;
    return true;
  }
  if (key == keys::kCtrlE || key == keys::kCtrlX) {
    result = key;
    return true;
  }
  if (ch == kCharUp || ch == kCharDown) {
    result = scan == kScanUp ? keys::kUp : scan == kScanDown ? keys::kDown : key;
    return true;
  }
  if (ch <= kCharReturn) return false;
  if (ch == kCharEsc) {
    result = key;
    return true;
  }
  return false;
}

// A key whose console definition is an escape sequence arrives as several bytes with one scan
// code; only its first byte means anything to the field.
bool StartsEscapeSequence(KeyCode key) {
  const uint8_t scan = key >> 8, ch = key & 0xFF;
  return ch == kCharEsc && scan != 0x00 && scan != 0x1B;
}

int LeaveField(Field& f, int result) {
  StoreText(f);
  FlushKeys();
  RestoreHelpKeyCode();
  SetTextInputArea(false, 0, 0);
  ShowCursor(0);
  if (result > 0xFF) {
    const uint8_t scan = result >> 8;
    if (scan == kScanRollUp || scan == kScanRollDown || scan == kScanHelp) result &= 0xFF00;
  }
  return result;
}

}  // namespace

int EditLine(int col, int row, char* buffer, int capacity, int startLength, int overwrite) {
  Field f;
  f.col = col;
  f.row = row;
  f.room = std::max(capacity - 1, 0);
  f.buffer = buffer;
  f.text = buffer;
  f.insert = overwrite == 0;
  // A full text starts with the cursor after it, where the first byte typed is ignored; the
  // cursor comes onto the last character after the first key.
  f.cursor = std::clamp(startLength, 0, Length(f));
  if (!IsCharStart(f, f.cursor)) f.cursor = PreviousBoundary(f, f.cursor);

  SetHelpKeyCode();
  ShowCursorShape(f);
  PlaceCursor(f);
  ShowCursor(1);

  for (;;) {
    const KeyCode key = ReadConsoleKey();
    const bool shift = (ShiftState() & kShiftFlag) != 0;
    const uint8_t scan = key >> 8;
    f.typedAt = -1;
    int result = 0;
    if (IsTextByte(key & 0xFF) && !IsIgnoredCode(key)) {
      TypeByte(f, static_cast<char>(key & 0xFF));
    } else if (shift && scan == kScanLeft) {
      f.cursor = 0;
      f.dropSecondByte = f.firstByteOverSingle = false;
      f.firstByteCutAt = -1;
    } else if (shift && scan == kScanRight) {
      f.cursor = std::min(Length(f), f.room);
      f.dropSecondByte = f.firstByteOverSingle = false;
      f.firstByteCutAt = -1;
    } else if (!shift && IsLeavingKey(f, key, result)) {
      return LeaveField(f, result);
    } else if (ApplyEditingKey(f, key) == EditAction::kAccept) {
      return LeaveField(f, 1);
    }
    NormaliseCursor(f);
    StoreText(f);
    Redraw(f);
    if (StartsEscapeSequence(key)) FlushKeys();
  }
}

int EditField(int col, int row, char* buffer, int maxLen) {
  const int length = static_cast<int>(std::strlen(buffer));
  int result;
  if (length >= maxLen) {
    // A full field cannot be edited: it shows yellow until a key says where to go.
    FillAttr(col, row, col + maxLen, row, kYellow, 0);
    KeyCode key;
    while ((key = ReadKey()) == 0) {
    }
    result = key == keys::kReturn ? 1 : key;
    FillAttr(col, row, col + maxLen, row, kGreen, 0);
  } else {
    PutText(col, row, buffer, kWhite, 0);
    result = EditLine(col, row, buffer, maxLen + 1, length, 0);
    PutText(col, row, buffer, kGreen, 0);
  }
  ShowCursor(0);
  return result;
}

}  // namespace qxm
