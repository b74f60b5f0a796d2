// The text store: QXMENU.DAT kept as text, searched by key and edited in place by every screen.
//
// Every routine here is bounded by the block's used length, never by the NUL that follows the
// text: a file may hold NUL bytes, lone lead bytes, overlong lines or no line end at all, and a
// search or a read still stays inside the buffer. A line ends at its LF, or at a CR that no LF
// follows (a file that passed through other machines has them), so LF-only and CR-only files
// read the same as CR LF ones. A NUL inside a line ends the line's content (the value a reader
// copies), not the line itself.
#include "store/text_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "store/file_ops.h"

namespace qxm {

namespace {

constexpr int kSpareBytes = 16;
// A built line carries its CR LF and a NUL inside LineBuffer, so its text part gets 125 bytes.
constexpr int kBuiltTextLimit = kLineCapacity - 3;

char DataStorage[kDataCapacity + kSpareBytes];
void (*StoreFullHandler)() = nullptr;


bool EndsContent(unsigned char c) { return c == '\r' || c == '\n' || c == '\0'; }

// The first byte of a double-byte character, as the input field counts them.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }


// When the line at p begins (after blanks) with key: the offset after the key; else -1.
int MatchKeyAt(const TextBlock& block, int p, const char* key) {
  int end = TextEnd(block);
  while (p < end && (block.bytes[p] == ' ' || block.bytes[p] == '\t')) ++p;
  for (const char* k = key; *k != '\0'; ++k, ++p) {
    if (p >= end || block.bytes[p] != *k) return -1;
  }
  return p;
}

// The first line at or after from that matches key: its first byte and the offset after the key.
bool FindKeyLine(const TextBlock& block, int from, const char* key, int& line, int& afterKey) {
  int end = TextEnd(block);
  if (key == nullptr) return false;
  for (int p = from < 0 ? 0 : from; p < end; p = NextLine(block, p)) {
    int q = MatchKeyAt(block, p, key);
    if (q >= 0) {
      line = p;
      afterKey = q;
      return true;
    }
  }
  return false;
}

// The open StoreFullReportedOnce scopes, and whether a refusal was reported inside them.
int reportOnceDepth = 0;
bool reportedInScope = false;

void NotifyStoreFull() {
  if (reportOnceDepth > 0) {
    if (reportedInScope) return;
    reportedInScope = true;
  }
  if (StoreFullHandler != nullptr) StoreFullHandler();
}

// Replaces the span [p, p + oldLength) with length bytes of line; the caller checked the size.
void ReplaceSpan(TextBlock& block, int p, int oldLength, const char* line, int length) {
  int end = TextEnd(block);
  std::memmove(block.bytes + p + length, block.bytes + p + oldLength, end - (p + oldLength));
  std::memcpy(block.bytes + p, line, length);
  block.usedLength += length - oldLength;
  block.bytes[block.usedLength + 1] = '\0';
}


// Finishes a built line in LineBuffer: the text part cut to fit (never inside a double-byte
// character, so no lead byte can swallow the CR), then CR LF.
int FinishLine(const std::string& text) {
  int length = 0;
  while (length < static_cast<int>(text.size())) {
    int step = IsLeadByte(static_cast<unsigned char>(text[length])) ? 2 : 1;
    if (length + step > kBuiltTextLimit || length + step > static_cast<int>(text.size())) break;
    length += step;
  }
  ClearText(LineBuffer, kLineCapacity);
  std::memcpy(LineBuffer, text.data(), length);
  LineBuffer[length++] = '\r';
  LineBuffer[length++] = '\n';
  return length;
}

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

std::string Decimal(int number) { return std::to_string(number); }

}  // namespace

int TextEnd(const TextBlock& block) {
  if (block.bytes == nullptr || block.usedLength < 0) return 0;
  return block.usedLength + 1 < block.capacity ? block.usedLength + 1 : block.capacity;
}

// The offset after the line end of the line that holds p (its LF, or a lone CR), or the end of
// the text.
int NextLine(const TextBlock& block, int p) {
  int end = TextEnd(block);
  while (p < end) {
    const char c = block.bytes[p++];
    if (c == '\n') return p;
    if (c == '\r' && (p >= end || block.bytes[p] != '\n')) return p;
  }
  return end;
}

int LineContentLength(const TextBlock& block, int p) {
  int next = NextLine(block, p);
  int length = next - p;
  if (length > 0 && block.bytes[next - 1] == '\n') --length;
  if (length > 0 && block.bytes[p + length - 1] == '\r') --length;
  return length;
}

int CutLineLength(const char* bytes, int length) {
  int cut = 0;
  while (cut < length) {
    int step = IsLeadByte(static_cast<unsigned char>(bytes[cut])) && cut + 1 < length ? 2 : 1;
    if (cut + step > kLineCapacity - 1) break;
    cut += step;
  }
  return cut;
}

TextBlock DataBuffer{DataStorage, kDataCapacity, -1};
char LineBuffer[kLineCapacity];
int backupOn = 1;
int commentsOn = 1;

const char* const kSectionHeaders[7] = {
    ";★ＱＸＭＥＮＵ独自の背景色の設定",
    "★【動作環境の設定】",
    ";★ＭＥＮＵ用のマウス設定",
    ";★ＭＥＮＵ用のバッチ設定",
    "★【ＱＸｍａｎａｇｅｒの設定】",
    "★【ファンクションキーの設定】",
    "【ＦＥＰデーター】",
};

// ---- search and read --------------------------------------------------------------------------

int FindValue(const TextBlock& block, int from, const char* key, char* out, int outCapacity) {
  int line = 0, p = 0;
  if (outCapacity < 1 || !FindKeyLine(block, from, key, line, p)) return 0;
  int end = TextEnd(block);
  int copied = 0;
  while (p < end && !EndsContent(block.bytes[p])) {
    char c = block.bytes[p++];
    if (c == ';') {
      out[copied] = '\0';
      return p;
    }
    if (c != '\t' && copied < outCapacity - 1) out[copied++] = c;
  }
  out[copied] = '\0';
  return NextLine(block, p);
}

int FindRawValue(const TextBlock& block, int from, const char* key, char* out, int outCapacity) {
  int line = 0, p = 0;
  if (outCapacity < 1 || !FindKeyLine(block, from, key, line, p)) return 0;
  int end = TextEnd(block);
  int copied = 0;
  for (; p < end && !EndsContent(block.bytes[p]); ++p) {
    if (copied < outCapacity - 1) out[copied++] = block.bytes[p];
  }
  out[copied] = '\0';
  return NextLine(block, p);
}

int FindLineAt(const TextBlock& block, int from, const char* key) {
  int line = 0, afterKey = 0;
  return FindKeyLine(block, from, key, line, afterKey) ? line : -1;
}

int FindLine(const TextBlock& block, int from, const char* key) {
  int line = FindLineAt(block, from, key);
  return line < 0 ? 0 : line;
}

int ReadLine(const TextBlock& block, int at, char* out) {
  int end = TextEnd(block);
  if (at < 0) at = 0;
  int length = 0;
  while (at + length < end && !EndsContent(block.bytes[at + length])) ++length;
  // An overlong line is cut at 127 bytes, never inside a double-byte character.
  const int copied = at < end ? CutLineLength(block.bytes + at, length) : 0;
  if (copied > 0) std::memcpy(out, block.bytes + at, copied);
  out[copied] = '\0';
  return at < end ? NextLine(block, at) : end;
}

int GetNumber(const char* key, int defaultValue) {
  ClearText(LineBuffer, kLineCapacity);
  if (FindValue(DataBuffer, 0, key, LineBuffer) == 0) return defaultValue;
  return ParseNumber(LineBuffer);
}

bool GetText(const char* key, int n, char* out) {
  ClearText(LineBuffer, kLineCapacity);
  out[0] = '\0';
  if (FindValue(DataBuffer, 0, key, LineBuffer) == 0) return false;
  CopyCut(out, LineBuffer, n);
  return true;
}

int GetFlag(const char* key) {
  ClearText(LineBuffer, kLineCapacity);
  if (FindValue(DataBuffer, 0, key, LineBuffer) == 0) return 1;
  return LineBuffer[0] == '-' ? 0 : 1;
}

// ---- line builders ------------------------------------------------------------------------------

int BuildTextLine(const char* key, const char* text, const char* comment) {
  std::string line = Text(key) + "\t" + Text(text);
  if (commentsOn) line += "\t\t;" + Text(comment);
  return FinishLine(line);
}

int BuildFlagTextLine(const char* key, int flag, const char* text, const char* comment) {
  std::string line = Text(key) + (flag ? "+" : "-") + "\t" + Text(text);
  if (commentsOn) line += "\t;" + Text(comment);
  return FinishLine(line);
}

int BuildFlagLine(const char* key, int flag, const char* comment) {
  std::string line = Text(key) + (flag ? "+" : "-");
  if (commentsOn) line += "\t\t;" + Text(comment);
  return FinishLine(line);
}

int BuildNumberLine(const char* key, int number, const char* comment) {
  std::string line = Text(key) + Decimal(number);
  if (commentsOn) line += "\t\t;" + Text(comment);
  return FinishLine(line);
}

int BuildTabNumberLine(const char* key, int number, const char* comment) {
  std::string line = Text(key) + "\t" + Decimal(number);
  if (commentsOn) line += "\t\t;" + Text(comment);
  return FinishLine(line);
}

int BuildRawLine(const char* key, const char* text, const char* comment) {
  std::string line = Text(key) + Text(text);
  if (!Text(comment).empty()) line += "\t\t;" + Text(comment);
  return FinishLine(line);
}

// ---- writing --------------------------------------------------------------------------------------

bool PutLine(const char* key, int anchor) {
  TextBlock& block = DataBuffer;
  int length = static_cast<int>(strnlen(LineBuffer, kLineCapacity));
  // FindLineAt, not FindLine: a key on the text's first line is replaced there, instead of a
  // second line being inserted that no reader would ever see.
  int p = FindLineAt(block, 0, key);
  if (p >= 0) {
    // The old line is measured by its real end, so an overlong line or an LF-only line end is
    // replaced whole.
    int oldLength = NextLine(block, p) - p;
    if (block.Size() + length - oldLength > block.capacity) {
      NotifyStoreFull();
      return false;
    }
    ReplaceSpan(block, p, oldLength, LineBuffer, length);
    return true;
  }
  if (anchor < 0 || anchor >= 7) return true;
  if (block.Size() + length > block.capacity) {
    NotifyStoreFull();
    return false;
  }
  // A missing header gives 0: the line then becomes the first line of the text.
  p = FindLine(block, 0, kSectionHeaders[anchor]);
  ReplaceSpan(block, p, 0, LineBuffer, length);
  return true;
}

bool OpenGap(TextBlock& block, int p, int length) {
  int end = TextEnd(block);
  if (block.bytes == nullptr || length < 0 || p < 0 || p > end) return false;
  if (block.Size() + length > block.capacity) {
    NotifyStoreFull();
    return false;
  }
  std::memmove(block.bytes + p + length, block.bytes + p, end - p + 1);
  block.usedLength += length;
  return true;
}

void RemoveSpan(TextBlock& block, int p, int q) {
  int end = TextEnd(block);
  if (block.bytes == nullptr) return;
  if (p < 0) p = 0;
  if (q > end) q = end;
  if (p >= q) return;
  std::memmove(block.bytes + p, block.bytes + q, end - q + 1);
  block.usedLength -= q - p;
}

bool ReplaceRange(TextBlock& block, int p, int q, const std::string& text) {
  const int end = TextEnd(block);
  if (block.bytes == nullptr || p < 0 || q < p || q > end) return false;
  const int grow = static_cast<int>(text.size()) - (q - p);
  if (grow > 0 && !OpenGap(block, q, grow)) return false;
  if (grow < 0) RemoveSpan(block, p + static_cast<int>(text.size()), q);
  std::memcpy(block.bytes + p, text.data(), text.size());
  return true;
}

void FarMove(TextBlock& block, int first, int last, int dest) {
  int count = last - first + 1;
  // Offsets 0 .. capacity are the block's: the text and the NUL after a full text.
  if (block.bytes == nullptr || count <= 0 || first < 0 || dest < 0 || last > block.capacity ||
      dest + count - 1 > block.capacity) {
    return;
  }
  std::memmove(block.bytes + dest, block.bytes + first, count);
}

int FarPutLine(TextBlock& block, int dest, const char* line) {
  if (block.bytes == nullptr || dest < 0) return 0;
  int copied = 0;
  while (line[copied] != '\0' && dest + copied < block.capacity) {
    block.bytes[dest + copied] = line[copied];
    if (line[copied++] == '\n') break;
  }
  return copied;
}

void SetStoreFullHandler(void (*handler)()) { StoreFullHandler = handler; }

StoreFullReportedOnce::StoreFullReportedOnce() {
  if (reportOnceDepth++ == 0) reportedInScope = false;
}

StoreFullReportedOnce::~StoreFullReportedOnce() { --reportOnceDepth; }

// ---- files ------------------------------------------------------------------------------------------

int LoadFile(const std::string& hostPath, TextBlock& block, bool* truncated) {
  if (truncated != nullptr) *truncated = false;
  if (block.bytes == nullptr || block.capacity <= 0) return 0;
  block.usedLength = -1;
  block.bytes[0] = '\0';
  // A FIFO or a device reads as a missing file instead of waiting for ever.
  int fd = OpenPlainFile(hostPath);
  if (fd < 0) return 0;
  int total = 0;
  while (total < block.capacity) {
    ssize_t got = ::read(fd, block.bytes + total, block.capacity - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      block.bytes[0] = '\0';
      return 0;
    }
    if (got == 0) break;
    total += static_cast<int>(got);
  }
  if (truncated != nullptr && total == block.capacity) {
    char extra;
    ssize_t got;
    do {
      got = ::read(fd, &extra, 1);
    } while (got < 0 && errno == EINTR);
    *truncated = got > 0;
  }
  ::close(fd);
  block.bytes[total] = '\0';
  block.usedLength = total - 1;
  return total;
}

// ---- small text helpers -----------------------------------------------------------------------------

void ClearText(char* buffer, int n) {
  if (n > 0) std::memset(buffer, 0, n);
}

void CopyTrimmed(int n, const char* source, char* destination) {
  while (*source == ' ' || *source == '\t') ++source;
  // As strncpy: a source of n bytes or more leaves destination without a NUL of its own; callers
  // pass cleared slots one byte larger than n.
  std::strncpy(destination, source, n);
}

void CopyCut(char* destination, const char* source, int n) {
  if (n < 0) n = 0;
  std::strncpy(destination, source, n);
  destination[n] = '\0';
}

void CopyCutKeepingWhole(char* shown, char* whole, const char* stored, int limit) {
  CopyCut(shown, stored, limit);
  whole[0] = '\0';
  if (std::strcmp(shown, stored) != 0) CopyCut(whole, stored, kLineCapacity - 1);
}

const char* WholeUnlessEdited(const char* shown, const char* whole, int limit) {
  if (whole[0] == '\0') return shown;
  char cut[kLineCapacity] = {};
  CopyCut(cut, whole, limit);
  return std::strcmp(cut, shown) == 0 ? whole : shown;
}

// Drawn with every list item: digits put in place, not printed.
void PadNumber3(int number, char* out) {
  if (number < 0 || number > 999) {
    std::snprintf(out, 4, "%3d", number);
    return;
  }
  out[0] = number >= 100 ? static_cast<char>('0' + number / 100) : ' ';
  out[1] = number >= 10 ? static_cast<char>('0' + number / 10 % 10) : ' ';
  out[2] = static_cast<char>('0' + number % 10);
  out[3] = '\0';
}

// Leading blanks, an optional sign, decimal digits; 16-bit like the launcher's numbers.
int ParseNumber(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  unsigned value = 0;
  while (*p >= '0' && *p <= '9') value = (value * 10 + (*p++ - '0')) & 0xFFFF;
  if (negative) value = (0x10000 - value) & 0xFFFF;
  return static_cast<short>(value);
}

int ParseHexDigit(const char* text) {
  if (text[0] >= 'A' && text[0] <= 'F') return text[0] - 'A' + 10;
  return ParseNumber(text);
}

bool SetDataText(const std::string& text) {
  DataBuffer.usedLength = -1;
  DataBuffer.bytes[0] = '\0';
  if (static_cast<int>(text.size()) > DataBuffer.capacity) return false;
  std::memcpy(DataBuffer.bytes, text.data(), text.size());
  DataBuffer.usedLength = static_cast<int>(text.size()) - 1;
  DataBuffer.bytes[text.size()] = '\0';
  return true;
}

std::string DataText() {
  return std::string(DataBuffer.bytes, DataBuffer.bytes + DataBuffer.Size());
}

}  // namespace qxm
