// The text store: loaded texts searched by key, value readers, line builders, replace-or-insert.
#pragma once
#include <string>

namespace qxm {

constexpr int kDataCapacity = 32768;
constexpr int kLineCapacity = 128;  // 127 bytes of text and a NUL

// A loaded text: bytes 0 .. usedLength (the offset of the last byte), a NUL after them.
// usedLength is -1 for an empty text. bytes holds capacity + 16 bytes (at least capacity + 1).
struct TextBlock {
  char* bytes = nullptr;
  int capacity = 0;
  int usedLength = -1;
  int Size() const { return usedLength + 1; }
};

// The loaded QXMENU.DAT.
extern TextBlock DataBuffer;
extern char LineBuffer[kLineCapacity];

// Editor options that govern writing (read at start-up from DATA_BACK: and COMMENT:).
extern int backupOn;
extern int commentsOn;

// Section header lines, the anchors of PutLine, in table order 0-6.
extern const char* const kSectionHeaders[7];
constexpr const char* kMenuSectionHeader = "★【メニューの設定】";  // Shift-JIS in the sources
constexpr const char* kEndMarker = "END OF QXMENUDAT";

// The offset of the NUL after the block's text (the end every walk stops at), and the offset
// after the line end of the line that holds p (or that end). A line ends at its LF, or at a CR
// that no LF follows.
int TextEnd(const TextBlock& block);
int NextLine(const TextBlock& block, int p);
// The bytes of the line at p without its line end (CR LF, LF or a lone CR); NULs count as bytes.
int LineContentLength(const TextBlock& block, int p);
// The longest prefix of length bytes that fits a line (127 bytes) and does not end inside a
// double-byte character.
int CutLineLength(const char* bytes, int length);

// ---- search and read --------------------------------------------------------------------------
// All return 0 for "not found"; out receives at most outCapacity - 1 bytes and a NUL.
int FindValue(const TextBlock& block, int from, const char* key, char* out, int outCapacity = kLineCapacity);
int FindRawValue(const TextBlock& block, int from, const char* key, char* out, int outCapacity = kLineCapacity);
int FindLine(const TextBlock& block, int from, const char* key);
// As FindLine, but -1 for "not found", so a key on the text's first line is found at 0.
int FindLineAt(const TextBlock& block, int from, const char* key);
// Copies the line's content (up to CR, LF or NUL) cut as CutLineLength says; returns NextLine.
int ReadLine(const TextBlock& block, int at, char* out);

// Readers of the DataBuffer (search from offset 0; the raw value is left in LineBuffer).
int GetNumber(const char* key, int defaultValue);
// Copies the value cut to n bytes into out (n + 1 bytes); false (out empty) when missing.
bool GetText(const char* key, int n, char* out);
int GetFlag(const char* key);

// ---- line builders (into LineBuffer; result: the length with CR LF) ----------------------------
// A line whose text would not fit LineBuffer with its CR LF is cut to 125 bytes, never inside a
// double-byte character.
int BuildTextLine(const char* key, const char* text, const char* comment);
int BuildFlagTextLine(const char* key, int flag, const char* text, const char* comment);
int BuildFlagLine(const char* key, int flag, const char* comment);
int BuildNumberLine(const char* key, int number, const char* comment);
int BuildTabNumberLine(const char* key, int number, const char* comment);
int BuildRawLine(const char* key, const char* text, const char* comment);

// ---- writing ------------------------------------------------------------------------------------
// Stores the line in LineBuffer (ending with CR LF): replaces key's line (also on the text's
// first line), or inserts before section header anchor, at the start of the text when the header
// is missing (anchor -1: replace only). False, with nothing changed, when the text would outgrow its
// capacity (the store-full handler is told).
bool PutLine(const char* key, int anchor);
// Opens a gap of length bytes at p (false and nothing changed when it would not fit).
bool OpenGap(TextBlock& block, int p, int length);
// Removes the bytes [p, q).
void RemoveSpan(TextBlock& block, int p, int q);
// Replaces the bytes [p, q) with text (false and nothing changed when it would not fit).
bool ReplaceRange(TextBlock& block, int p, int q, const std::string& text);
// Moves the bytes first..last (inclusive) to dest, correct for overlapping ranges.
void FarMove(TextBlock& block, int first, int last, int dest);
// Copies a NUL-terminated line to dest up to and including its LF; returns the bytes copied.
int FarPutLine(TextBlock& block, int dest, const char* line);

// Called when an insertion is refused because the text would outgrow its capacity; the shell
// installs one that shows a message.
void SetStoreFullHandler(void (*handler)());
// While one lives (scopes nest), a refusal calls the handler only the first time: one accept that
// writes several lines says once that the store is full.
struct StoreFullReportedOnce {
  StoreFullReportedOnce();
  ~StoreFullReportedOnce();
  StoreFullReportedOnce(const StoreFullReportedOnce&) = delete;
  StoreFullReportedOnce& operator=(const StoreFullReportedOnce&) = delete;
};

// ---- files --------------------------------------------------------------------------------------
// Reads at most block.capacity bytes of a host file into the block and NUL-terminates it.
// Returns the bytes read; 0 (and an empty block) when the file cannot be opened or read, or is
// empty. truncated, when given, tells whether the file holds more than block.capacity bytes.
int LoadFile(const std::string& hostPath, TextBlock& block, bool* truncated = nullptr);

// ---- small text helpers ------------------------------------------------------------------------
void ClearText(char* buffer, int n);
void CopyTrimmed(int n, const char* source, char* destination);
void CopyCut(char* destination, const char* source, int n);
// A stored text longer than the field that shows it is shown cut and written back whole until
// the user edits it. CopyCutKeepingWhole puts the first `limit` bytes of stored into shown and,
// when that cut shortened it, the whole (at most 127 bytes) into whole; otherwise whole is empty.
// Both hold at least 128 bytes.
void CopyCutKeepingWhole(char* shown, char* whole, const char* stored, int limit);
// The text to write back: whole while shown is still exactly its cut to limit (any edit, a
// shortening too, writes what the user left), else shown.
const char* WholeUnlessEdited(const char* shown, const char* whole, int limit);
void PadNumber3(int number, char* out);  // out: 4 bytes
int ParseHexDigit(const char* text);
// A decimal number as GetNumber reads it: leading blanks, an optional sign, digits; 16-bit.
int ParseNumber(const char* text);

// Resets the DataBuffer to empty (tests) and gives it the text (tests; false when too large).
bool SetDataText(const std::string& text);
std::string DataText();

}  // namespace qxm
