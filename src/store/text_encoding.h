// Whether a text file was saved as UTF-8 where Shift-JIS belongs, and its conversion; used by the
// start-up (which offers to convert a data file) and by --check (which says it once).
#pragma once
#include <string>

namespace qxm {

// The offset of the text's first character of three bytes when the text is UTF-8 and not
// Shift-JIS: every byte is valid UTF-8 (the last character may be cut short), it holds such a character (Japanese in UTF-8 is mostly
// that), and it is not valid Shift-JIS throughout (a text that reads both ways stays Shift-JIS,
// the files' own encoding). Else -1.
int Utf8TextAt(const char* bytes, int length);

// Converts UTF-8 text to Shift-JIS: ASCII unchanged, every other character from JIS X 0208 first
// and CP932 else. False when a character has no Shift-JIS form; badOffset is then its offset in
// the UTF-8 text and sjis holds nothing.
[[nodiscard]] bool ConvertUtf8ToSjis(const std::string& utf8, std::string& sjis, size_t& badOffset);

}  // namespace qxm
