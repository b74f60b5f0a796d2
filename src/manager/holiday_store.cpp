// The "SETHOLIDAY" month lines of the data file, read and replaced for the personal holidays page.
#include "manager/holiday_store.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "store/text_store.h"

namespace qxm {

namespace {

constexpr const char* kMonthKey = "SETHOLIDAY";
// The value is read as the store's readers read one: at most 127 bytes.
constexpr int kValueLimit = kLineCapacity - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string MonthKey(int month) { return kMonthKey + std::to_string(month); }

// The offset after the key when the line at p is month's line, else -1.
int MatchMonthAt(int p, const std::string& key) {
  const int end = TextEnd(DataBuffer);
  const char* text = DataBuffer.bytes;
  while (p < end && (text[p] == ' ' || text[p] == '\t')) ++p;
  if (end - p < static_cast<int>(key.size()) || std::memcmp(text + p, key.data(), key.size()) != 0)
    return -1;
  p += static_cast<int>(key.size());
  return p < end && IsDigit(text[p]) ? -1 : p;
}

int ValueStart(int month) {
  const int line = FindMonthLine(month);
  return line < 0 ? -1 : MatchMonthAt(line, MonthKey(month));
}

// Marks the day a piece names: its leading decimal digits after blanks, 1-31 only. The value
// is capped while it is read, so a long run of digits never wraps round into a day number.
void MarkPiece(const std::string& piece, int personal[32]) {
  size_t i = 0;
  while (i < piece.size() && piece[i] == ' ') ++i;
  if (i < piece.size() && piece[i] == '+') ++i;
  if (i >= piece.size() || !IsDigit(piece[i])) return;
  int value = 0;
  for (; i < piece.size() && IsDigit(piece[i]); ++i) {
    value = value * 10 + (piece[i] - '0');
    if (value > 31) return;
  }
  if (value >= 1) personal[value] = 1;
}

}  // namespace

int FindMonthLine(int month) {
  const std::string key = MonthKey(month);
  const int end = TextEnd(DataBuffer);
  for (int p = 0; p < end; p = NextLine(DataBuffer, p)) {
    if (MatchMonthAt(p, key) >= 0) return p;
  }
  return -1;
}

bool LoadMonthDays(int month, int personal[32]) {
  for (int d = 0; d < 32; ++d) personal[d] = 0;
  int p = ValueStart(month);
  if (p < 0) return false;
  // The value as the readers take it: up to the line's end or a ";", TABs dropped, 127 bytes.
  // A piece cut short by that limit is not read, so a cut "25" never marks the 2nd.
  const int end = TextEnd(DataBuffer);
  std::string value;
  bool cut = false;
  for (; p < end; ++p) {
    const char c = DataBuffer.bytes[p];
    if (c == '\r' || c == '\n' || c == '\0' || c == ';') break;
    if (c == '\t') continue;
    if (static_cast<int>(value.size()) == kValueLimit) {
      cut = true;
      break;
    }
    value += c;
  }
  size_t start = 0;
  while (start <= value.size()) {
    size_t colon = value.find(':', start);
    if (colon == std::string::npos) {
      if (!cut) MarkPiece(value.substr(start), personal);
      break;
    }
    MarkPiece(value.substr(start, colon - start), personal);
    start = colon + 1;
  }
  return true;
}

MonthStore StoreMonthDays(int month, const int personal[32], int days) {
  const int line = FindMonthLine(month);
  if (line < 0) return MonthStore::kNoLine;
  if (days > 31) days = 31;
  std::string text = MonthKey(month) + "\t";
  int marked = 0;
  for (int d = 1; d <= days; ++d) {
    if (!personal[d]) continue;
    if (++marked > kMaxPersonalHolidays) return MonthStore::kTooMany;
    if (marked > 1) text += ':';
    text += std::to_string(d);
  }
  text += "\r\n";
  // The old line is replaced whole, whatever its length; its comment, if any, is lost.
  const int oldLength = NextLine(DataBuffer, line) - line;
  const int newLength = static_cast<int>(text.size());
  if (newLength > oldLength) {
    if (!OpenGap(DataBuffer, line + oldLength, newLength - oldLength)) return MonthStore::kStoreFull;
  } else if (newLength < oldLength) {
    RemoveSpan(DataBuffer, line + newLength, line + oldLength);
  }
  std::memcpy(DataBuffer.bytes + line, text.data(), newLength);
  return MonthStore::kStored;
}

}  // namespace qxm
