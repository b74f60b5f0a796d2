// The menu records inside the DataBuffer, read and rewritten in place: used by the shell at
// start-up, the main screen, the record dialogs and the submenu list.
#include "menu/menu_model.h"

#include <cstring>
#include <string>

#include "store/text_store.h"
#include "store/catalogue.h"

namespace qxm {

MenuIndexRec MenuIndex;
RecordBodyRec RecordBody;
PendingSourceRec PendingSource;
char LineClipboard[128] = {};

namespace {

void (*NoEndMarkerHandler)() = nullptr;

constexpr int kNameSlot = 32;
constexpr int kNameText = kNameSlot - 1;        // 31 bytes of a label or submenu name
constexpr int kLineText = kLineCapacity - 1;    // 127 bytes of a line
constexpr int kFirstTitleSlot = 8;
constexpr int kLastTitleSlot = 23;

constexpr const char* kTitleKey = "TITLE:";
constexpr const char* kSubmenuKey = "SUBMENU:";
constexpr const char* kSecurityKey = "QXSEC";
constexpr const char* kFepKey = "QXFEP";
constexpr const char* kLineEnd = "\r\n";

const char* const kSettingsNames[7] = {
    N_("文字色設定"),         N_("画面色の設定"),     N_("マウスの設定"),
    N_("メニュー環境の設定"), N_("バッチ関連の設定"), N_("個人休日の設定"),
    N_("ＱＸｍａｎａｇｅｒの設定"),
};

// ---- walking the text ------------------------------------------------------------------------

int TextEnd() { return TextEnd(DataBuffer); }

unsigned char ByteAt(int p) { return static_cast<unsigned char>(DataBuffer.bytes[p]); }

int NextLine(int p) { return NextLine(DataBuffer, p); }

int SkipBlanks(int p) {
  int end = TextEnd();
  while (p < end && (ByteAt(p) == ' ' || ByteAt(p) == '\t')) ++p;
  return p;
}

// Where the text of the line at p stops: its CR, its LF, a NUL or the end of the text.
int ContentEnd(int p) {
  int end = TextEnd();
  while (p < end && ByteAt(p) != '\r' && ByteAt(p) != '\n' && ByteAt(p) != '\0') ++p;
  return p;
}

// When the line at p begins (after blanks) with key: the offset after the key; else -1.
int AfterKey(int p, const char* key) {
  int end = TextEnd();
  p = SkipBlanks(p);
  for (const char* k = key; *k != '\0'; ++k, ++p) {
    if (p >= end || DataBuffer.bytes[p] != *k) return -1;
  }
  return p;
}

bool BeginsWith(int p, const char* key) { return AfterKey(p, key) >= 0; }

// A value as the store reads one: up to the line end or ";", TABs dropped.
std::string ValueAfter(int p) {
  std::string value;
  for (int end = ContentEnd(p); p < end && ByteAt(p) != ';'; ++p) {
    if (ByteAt(p) != '\t') value += DataBuffer.bytes[p];
  }
  return value;
}

// ---- names --------------------------------------------------------------------------------------

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The longest prefix of at most max bytes that does not end inside a double-byte character.
int CutLength(const char* text, int length, int max) {
  int i = 0;
  while (i < length) {
    int width = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < length ? 2 : 1;
    if (i + width > max) break;
    i += width;
  }
  return i;
}

template <size_t N>
void CopyName(char (&slot)[N], const std::string& name, int max) {
  int length = CutLength(name.data(), static_cast<int>(name.size()), max);
  std::memset(slot, 0, sizeof slot);
  std::memcpy(slot, name.data(), length);
}

// The bytes of a name buffer up to its NUL (or its size), ending before any CR or LF, so that a
// name can never break its header line.
std::string NameText(const char* name, int size) {
  int length = 0;
  while (length < size && name[length] != '\0' && name[length] != '\r' && name[length] != '\n')
    ++length;
  return std::string(name, length);
}

// ---- where the records are ---------------------------------------------------------------------

int EndMarkerLine() { return FindLine(DataBuffer, 0, kEndMarker); }

// Titles are counted from the line after the menu section header (after the first line of the
// text when the header is missing), so that the main screen's list and the numbering of every
// operation always agree.
int TitleSearchStart() { return NextLine(FindLine(DataBuffer, 0, kMenuSectionHeader)); }

struct TitleSpan {
  bool exists = false;
  int start = 0;  // the header line, or the end-marker line
  int end = 0;    // the next title's header line, or the end-marker line
};

TitleSpan LocateTitle(int n) {
  TitleSpan span;
  const int endMarker = EndMarkerLine();
  span.start = span.end = endMarker;
  if (n < 1) return span;
  int p = TitleSearchStart();
  for (int i = 1;; ++i) {
    int found = FindLineAt(DataBuffer, p, kTitleKey);
    if (found < 0 || found > endMarker) return span;
    if (i == n) {
      span.exists = true;
      span.start = found;
      break;
    }
    p = NextLine(found);
  }
  int next = FindLineAt(DataBuffer, NextLine(span.start), kTitleKey);
  span.end = next >= 0 && next <= endMarker ? next : endMarker;
  return span;
}

struct SubmenuSpan {
  bool exists = false;
  int start = 0;  // the SUBMENU: line, or the title's end
  int end = 0;    // the next SUBMENU: line of the title, or the title's end
};

SubmenuSpan LocateSubmenu(const TitleSpan& title, int k) {
  SubmenuSpan span;
  span.start = span.end = title.end;
  if (!title.exists || k < 0) return span;
  int count = 0;
  for (int p = title.start; p < title.end; p = NextLine(p)) {
    if (!BeginsWith(p, kSubmenuKey)) continue;
    if (count++ == k) {
      span.exists = true;
      span.start = p;
      break;
    }
  }
  if (!span.exists) return span;
  int p = NextLine(span.start);
  while (p < title.end && !BeginsWith(p, kSubmenuKey)) p = NextLine(p);
  span.end = p < title.end ? p : title.end;
  return span;
}

// ---- record bodies ------------------------------------------------------------------------------

struct BodyRead {
  int security = 0;
  int fep = 0;
  std::string extra;  // command lines beyond the 32 slots, each ended with LF
};

// A "QXFEP" line naming entry 0-9: the number. A larger or negative number is no FEP this
// editor can show; such a line stays a command line, so it is neither lost nor misread.
bool ReadFepOption(int p, int& fep) {
  int q = AfterKey(p, kFepKey);
  if (q < 0) return false;
  int end = ContentEnd(q);
  while (q < end && (ByteAt(q) == ' ' || ByteAt(q) == '\t')) ++q;
  bool negative = false;
  if (q < end && (ByteAt(q) == '-' || ByteAt(q) == '+')) negative = ByteAt(q++) == '-';
  int value = 0;
  for (; q < end && ByteAt(q) >= '0' && ByteAt(q) <= '9'; ++q) {
    if (value < 1000) value = value * 10 + (ByteAt(q) - '0');
  }
  if (negative && value != 0) return false;
  if (value > 9) return false;
  fep = value;
  return true;
}

// Reads the lines [p, limit) the way a record body is loaded: one slot for every line, option
// lines taken out (their slots stay empty), lines beyond the 32nd kept in read.extra. Stops
// before a SUBMENU: line when stopAtSubmenu. lines may be null (only the options and the extra
// lines are wanted). Returns where it stopped.
int ReadBody(int p, int limit, bool stopAtSubmenu, char (*lines)[kLineCapacity], BodyRead& read) {
  for (int index = 0; p < limit; p = NextLine(p), ++index) {
    if (stopAtSubmenu && BeginsWith(p, kSubmenuKey)) break;
    if (BeginsWith(p, kSecurityKey)) {
      read.security = 1;
      continue;
    }
    int fep = 0;
    if (ReadFepOption(p, fep)) {
      read.fep = fep;
      continue;
    }
    int text = SkipBlanks(p);
    int length = ContentEnd(text) - text;
    if (length > kLineText) length = kLineText;
    if (index < kBodyLines) {
      if (lines != nullptr) {
        std::memcpy(lines[index], DataBuffer.bytes + text, length);
        lines[index][length] = '\0';
      }
    } else if (length > 0) {
      read.extra.append(DataBuffer.bytes + text, length);
      read.extra += '\n';
    }
  }
  return p;
}

// The record last loaded, kept while it has lines beyond the 32 slots: when exactly that record
// is inserted again (a submenu being moved or copied), its extra lines go with it. A record
// typed by the user never matches, so it is never given lines it did not load.
struct HeldRecord {
  bool valid = false;
  bool isSubmenu = false;
  char lines[kBodyLines][kLineCapacity] = {};
  int security = 0;
  int fep = 0;
  char name[kRecordNameText + 1] = {};
  std::string extra;
};
HeldRecord Held;

const char* RecordName(bool isSubmenu) {
  return isSubmenu ? RecordBody.submenuName : RecordBody.titleName;
}

void HoldRecord(bool isSubmenu, const std::string& extra) {
  Held.valid = !extra.empty();
  Held.extra = extra;
  if (!Held.valid) return;
  Held.isSubmenu = isSubmenu;
  std::memcpy(Held.lines, RecordBody.lines, sizeof Held.lines);
  Held.security = RecordBody.security;
  Held.fep = RecordBody.fep;
  std::memcpy(Held.name, RecordName(isSubmenu), sizeof Held.name);
}

std::string HeldExtraFor(bool isSubmenu) {
  if (!Held.valid || Held.isSubmenu != isSubmenu || Held.security != RecordBody.security ||
      Held.fep != RecordBody.fep ||
      std::memcmp(Held.name, RecordName(isSubmenu), sizeof Held.name) != 0 ||
      std::memcmp(Held.lines, RecordBody.lines, sizeof Held.lines) != 0) {
    return std::string();
  }
  return Held.extra;
}

// One record line: indentation, text, CR LF. The indentation gives way before the text when
// both would pass 127 bytes, since a longer line would be cut when it is read or saved.
void AppendRecordLine(std::string& out, int tabs, const char* text, int length) {
  if (length > kLineText) length = kLineText;
  if (tabs > kLineText - length) tabs = kLineText - length;
  out.append(tabs, '\t');
  out.append(text, length);
  out += kLineEnd;
}

// RecordBody as the canonical block of a title or a submenu, extra lines last.
std::string BuildRecord(bool isSubmenu, const std::string& extra) {
  const int tabs = isSubmenu ? 2 : 1;
  std::string out = isSubmenu ? std::string("\t") + kSubmenuKey : std::string(kTitleKey);
  out += NameText(RecordName(isSubmenu), kRecordNameText + 1);
  out += kLineEnd;
  if (RecordBody.security) AppendRecordLine(out, tabs, kSecurityKey, 5);
  if (RecordBody.fep >= 1 && RecordBody.fep <= 9) {
    char option[] = "QXFEP0";
    option[5] = static_cast<char>('0' + RecordBody.fep);
    AppendRecordLine(out, tabs, option, 6);
  }
  for (const auto& line : RecordBody.lines) {
    int length = static_cast<int>(strnlen(line, kLineText));
    if (length > 0) AppendRecordLine(out, tabs, line, length);
  }
  for (size_t at = 0; at < extra.size();) {
    size_t lf = extra.find('\n', at);
    if (lf == std::string::npos) lf = extra.size();
    AppendRecordLine(out, tabs, extra.data() + at, static_cast<int>(lf - at));
    at = lf + 1;
  }
  return out;
}

// Replaces the bytes [p, q) with the given ones. False, with nothing changed, when the text
// would outgrow the store (which has told the user).
bool Splice(int p, int q, const std::string& with) {
  const int length = static_cast<int>(with.size());
  const int grow = length - (q - p);
  if (grow > 0 && !OpenGap(DataBuffer, q, grow)) return false;
  if (grow < 0) RemoveSpan(DataBuffer, p + length, q);
  if (length > 0) std::memcpy(DataBuffer.bytes + p, with.data(), length);
  return true;
}

}  // namespace

// ---- the index --------------------------------------------------------------------------------

void InitSettingsLabels() {
  for (int i = 0; i < 7; ++i) CopyName(MenuIndex.labels[i], Shown(kSettingsNames[i]), kNameText);
}

void RecountMenu() {
  for (int i = 7; i <= kLastTitleSlot; ++i) std::memset(MenuIndex.labels[i], 0, kNameSlot);
  const int endMarker = EndMarkerLine();
  // FindLineAt: a menu header on the text's first line is found there, so that the titles NEW
  // writes after it are listed.
  const int header = FindLineAt(DataBuffer, 0, kMenuSectionHeader);
  if (header < 0) return;

  int p = NextLine(header);
  int slot = kFirstTitleSlot;
  for (; slot <= kLastTitleSlot; ++slot) {
    MenuIndex.runsDirectly[slot] = 1;
    int title = FindLineAt(DataBuffer, p, kTitleKey);
    if (title < 0 || title > endMarker) break;
    CopyName(MenuIndex.labels[slot], ValueAfter(AfterKey(title, kTitleKey)), kNameText);
    int next = FindLineAt(DataBuffer, NextLine(title), kTitleKey);
    if (next < 0 || next > endMarker) next = endMarker;
    for (int q = NextLine(title); q < next; q = NextLine(q)) {
      if (BeginsWith(q, kSubmenuKey)) {
        MenuIndex.runsDirectly[slot] = 0;
        break;
      }
    }
    p = next;
  }

  const int titles = slot - kFirstTitleSlot;
  MenuIndex.lastIndex[0] = 6;
  MenuIndex.lastIndex[1] = (titles < 8 ? titles : 8) - 1;
  MenuIndex.lastIndex[2] = titles > 8 ? titles - 9 : -1;
}

// ---- reading records ----------------------------------------------------------------------------

int TitleStart(int n) { return LocateTitle(n).start; }

int TitleEnd(int n) { return LocateTitle(n).end; }

void LoadTitleName(int n) {
  TitleSpan title = LocateTitle(n);
  std::string name;
  if (title.exists) name = ValueAfter(AfterKey(title.start, kTitleKey));
  CopyName(RecordBody.titleName, name, kRecordNameText);
}

int LoadSubmenuNames(int n) {
  for (auto& name : RecordBody.submenuNames) std::memset(name, 0, kNameSlot);
  TitleSpan title = LocateTitle(n);
  int count = 0;
  for (int p = title.start; title.exists && p < title.end && count < kMaxSubmenus;
       p = NextLine(p)) {
    int value = AfterKey(p, kSubmenuKey);
    if (value >= 0) CopyName(RecordBody.submenuNames[count++], ValueAfter(value), kNameText);
  }
  RecordBody.lastSubmenu = count - 1;
  return count - 1;
}

void ClearRecordBody() {
  std::memset(RecordBody.lines, 0, sizeof RecordBody.lines);
  RecordBody.security = 0;
  RecordBody.fep = 0;
}

void LoadTitleBody(int n) {
  ClearRecordBody();
  TitleSpan title = LocateTitle(n);
  BodyRead read;
  if (title.exists) ReadBody(NextLine(title.start), title.end, false, RecordBody.lines, read);
  RecordBody.security = read.security;
  RecordBody.fep = read.fep;
  HoldRecord(false, read.extra);
}

void LoadSubmenuBody(int n, int k) {
  ClearRecordBody();
  TitleSpan title = LocateTitle(n);
  SubmenuSpan submenu = LocateSubmenu(title, k);
  BodyRead read;
  if (!submenu.exists) {
    // An empty block at the title's end: a later DeleteSubmenuBlock removes nothing.
    RecordBody.blockStart = RecordBody.blockEnd = submenu.start;
    HoldRecord(true, read.extra);
    return;
  }
  // The name is the rest of the header line after the key's colon, comment and all.
  int name = AfterKey(submenu.start, kSubmenuKey);
  CopyName(RecordBody.submenuName,
           std::string(DataBuffer.bytes + name, ContentEnd(name) - name), kRecordNameText);
  RecordBody.blockStart = submenu.start;
  RecordBody.blockEnd =
      ReadBody(NextLine(submenu.start), title.end, true, RecordBody.lines, read);
  RecordBody.security = read.security;
  RecordBody.fep = read.fep;
  HoldRecord(true, read.extra);
}

// ---- changing records ---------------------------------------------------------------------------

int StoreRecord(int n, int k, int insert, bool* refused) {
  if (refused != nullptr) *refused = false;
  // Without the end marker there is no menu section: a record would land at the top of the file.
  if (EndMarkerLine() == 0) {
    if (refused != nullptr) *refused = true;
    if (NoEndMarkerHandler != nullptr) NoEndMarkerHandler();
    return 0;
  }
  const bool isSubmenu = k >= 0;
  TitleSpan title = LocateTitle(n);
  int start = title.start, end = title.end;
  bool replacing = !insert && title.exists;
  if (isSubmenu) {
    SubmenuSpan submenu = LocateSubmenu(title, k);
    start = submenu.start;
    end = submenu.end;
    replacing = !insert && submenu.exists;
  }
  if (insert) end = start;

  std::string extra;
  if (replacing) {
    // The lines of the stored block beyond the 32 slots are not in RecordBody: keep them.
    BodyRead old;
    ReadBody(NextLine(start), isSubmenu ? title.end : end, isSubmenu, nullptr, old);
    extra = old.extra;
  } else if (insert) {
    extra = HeldExtraFor(isSubmenu);
  }

  std::string block = BuildRecord(isSubmenu, extra);
  if (!Splice(start, end, block)) {
    if (refused != nullptr) *refused = true;
    return 0;
  }
  return static_cast<int>(block.size()) - (end - start);
}

void SetNoEndMarkerHandler(void (*handler)()) { NoEndMarkerHandler = handler; }

void DeleteTitle(int n) {
  TitleSpan title = LocateTitle(n);
  if (title.exists) RemoveSpan(DataBuffer, title.start, title.end);
}

void DeleteSubmenuBlock() {
  const int start = RecordBody.blockStart, end = RecordBody.blockEnd;
  if (start < 0 || start >= end || end > TextEnd() || !BeginsWith(start, kSubmenuKey)) return;
  RemoveSpan(DataBuffer, start, end);
  // The span is gone; a second call must not take the bytes that moved into its place.
  RecordBody.blockEnd = start;
}

bool ConvertToSubmenuTitle(int n) {
  TitleSpan title = LocateTitle(n);
  if (!title.exists) return false;
  LoadTitleName(n);
  std::string line = std::string("\t") + kSubmenuKey +
                     NameText(RecordBody.titleName, kRecordNameText + 1) + kLineEnd;
  int after = NextLine(title.start);
  return Splice(after, after, line);
}

bool MoveCopyTitle(int dest, int move) {
  const int source = PendingSource.sourceTitle;
  TitleSpan from = LocateTitle(source);
  if (!from.exists) return false;
  const int size = from.end - from.start;
  // The slots shown on pages A and B, an empty target slot included.
  const int shown = (MenuIndex.lastIndex[1] + 1) + (MenuIndex.lastIndex[2] + 1);
  // While moving, the source is hidden from the list, so the positions after it shift by one.
  if (dest == shown || (move && dest > source)) ++dest;
  const int target = TitleStart(dest);

  std::string copy(DataBuffer.bytes + from.start, size);
  if (!move) {
    if (!OpenGap(DataBuffer, target, size)) return false;
    std::memcpy(DataBuffer.bytes + target, copy.data(), size);
    return true;
  }
  // A move rotates the bytes between the title and its target in place: the text keeps its
  // length, so even a full store can reorder its titles.
  char* bytes = DataBuffer.bytes;
  if (target > from.end) {
    std::memmove(bytes + from.start, bytes + from.end, target - from.end);
    std::memcpy(bytes + target - size, copy.data(), size);
  } else if (target < from.start) {
    std::memmove(bytes + target + size, bytes + target, from.start - target);
    std::memcpy(bytes + target, copy.data(), size);
  }
  return true;
}

bool RewriteHeader(int n, int k, const char* newName, int newSecurity) {
  const bool isSubmenu = k >= 0;
  TitleSpan title = LocateTitle(n);
  if (!title.exists) return false;
  int header = title.start;
  if (isSubmenu) {
    SubmenuSpan submenu = LocateSubmenu(title, k);
    if (!submenu.exists) return false;
    header = submenu.start;
  }

  const std::string key = isSubmenu ? std::string("\t") + kSubmenuKey : std::string(kTitleKey);
  std::string name = NameText(newName != nullptr ? newName : "", kLineText);
  name.resize(CutLength(name.data(), static_cast<int>(name.size()),
                        kLineText - static_cast<int>(key.size())));
  std::string replacement = key + name + kLineEnd;

  const int afterHeader = NextLine(header);
  const bool wasOn = afterHeader < TextEnd() && BeginsWith(afterHeader, kSecurityKey);
  const bool on = newSecurity != 0;
  int end = afterHeader;
  if (on && !wasOn) {
    replacement += std::string(isSubmenu ? "\t\t" : "\t") + kSecurityKey + kLineEnd;
  } else if (!on && wasOn) {
    end = NextLine(afterHeader);
  }
  return Splice(header, end, replacement);
}

// ---- the record under edit ------------------------------------------------------------------------

int CompactBody() {
  int count = 0;
  for (int i = 0; i < kBodyLines; ++i) {
    if (RecordBody.lines[i][0] != '\0') {
      ++count;
    } else if (i < kBodyLines - 1) {
      std::memcpy(RecordBody.lines[i], RecordBody.lines[i + 1], kLineCapacity);
      std::memset(RecordBody.lines[i + 1], 0, kLineCapacity);
    }
  }
  return count > 0 ? count - 1 : 0;
}

void CutLine(int i) {
  if (i < 0 || i >= kBodyLines) return;
  CopyCut(LineClipboard, RecordBody.lines[i], kLineText);
  std::memset(RecordBody.lines[i], 0, kLineCapacity);
}

void InsertLine(int i, int fromClipboard) {
  if (i < 0 || i >= kBodyLines) return;
  for (int j = kBodyLines - 1; j > i; --j)
    std::memcpy(RecordBody.lines[j], RecordBody.lines[j - 1], kLineCapacity);
  std::memset(RecordBody.lines[i], 0, kLineCapacity);
  if (fromClipboard) CopyCut(RecordBody.lines[i], LineClipboard, kLineText);
}

}  // namespace qxm
