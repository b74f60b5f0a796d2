// Shift-JIS <-> UTF-8 through glibc iconv, for host text: input-method text, dumps, fixtures.
#pragma once
#include <string>

namespace qxm {

// UTF-8 to Shift-JIS. ASCII passes unchanged (a backslash stays 0x5C); other characters are
// taken from JIS X 0208 first (so U+2212 is 0x817C) and from CP932 else; a character with no
// Shift-JIS form becomes "?".
std::string Utf8ToSjis(const std::string& utf8);
// Shift-JIS to UTF-8, the inverse; a byte sequence with no character becomes "?".
std::string SjisToUtf8(const std::string& sjis);
// One double-byte character (lead, second) as UTF-8, empty when it has none.
std::string SjisCharToUtf8(unsigned char lead, unsigned char second);
// Converts a readable text file's content: UTF-8 with LF to Shift-JIS with CR LF.
std::string ReadableToDisk(const std::string& utf8Lf);
// And back: Shift-JIS with CR LF to UTF-8 with LF (for showing differences).
std::string DiskToReadable(const std::string& sjisCrLf);

}  // namespace qxm
