// Shift-JIS conversion through glibc iconv: JIS X 0208 first, CP932 for the rest.
#include "store/sjis.h"

#include <iconv.h>


namespace qxm {
namespace {

// Converts one complete input unit; false when iconv has no mapping for it.
bool ConvertUnit(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Room for the result of one character, the most a caller passes in a unit.
  char buffer[16];
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outPtr = buffer;
  size_t outLeft = sizeof buffer;
  size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  // Input left over counts as failure too. out is assigned only on success, so a caller can try a
  // second encoding with the same string.
  if (result == static_cast<size_t>(-1) || inLeft != 0) return false;
  out.assign(buffer, outPtr);
  return true;
}

// Length from the lead byte's high bits. A stray continuation byte or 0xF8 and up gives 1, which
// Utf8ToSjis tells from ASCII by its value and turns into "?".
size_t Utf8SequenceLength(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string Utf8ToSjis(const std::string& utf8) {
  std::string result;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    size_t length = Utf8SequenceLength(b);
    if (length == 1) {
      result += static_cast<char>(b < 0x80 ? b : '?');
      ++i;
      continue;
    }
    // substr stops at the end of the text, so a sequence cut short there fails both conversions
    // and gives one "?".
    std::string unit = utf8.substr(i, length);
    std::string converted;
    if (ConvertUnit("SHIFT_JIS", "UTF-8", unit, converted) ||
        ConvertUnit("CP932", "UTF-8", unit, converted))
      result += converted;
    else
      result += '?';
    i += length;
  }
  return result;
}

std::string SjisCharToUtf8(unsigned char lead, unsigned char second) {
  std::string unit{static_cast<char>(lead), static_cast<char>(second)};
  std::string converted;
  if (ConvertUnit("UTF-8", "SHIFT_JIS", unit, converted) ||
      ConvertUnit("UTF-8", "CP932", unit, converted))
    return converted;
  return {};
}

std::string SjisToUtf8(const std::string& sjis) {
  std::string result;
  for (size_t i = 0; i < sjis.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(sjis[i]);
    if (b < 0x80) {
      result += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      // Half-width katakana take a single byte: 0xB1 becomes U+FF71, three bytes in UTF-8.
      std::string converted;
      if (ConvertUnit("UTF-8", "CP932", std::string(1, static_cast<char>(b)), converted))
        result += converted;
      else
        result += '?';
    } else if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < sjis.size()) {
      std::string converted = SjisCharToUtf8(b, static_cast<unsigned char>(sjis[i + 1]));
      result += converted.empty() ? std::string("?") : converted;
      // The second byte is skipped even when the pair has no character; it may lie in the ASCII
      // range, as in 0x83 0x5C, and would otherwise be read as a backslash.
      ++i;
    } else {
      // Reached by 0x80, 0xA0, 0xFD to 0xFF, and a lead byte that ends the text.
      result += '?';
    }
  }
  return result;
}

std::string ReadableToDisk(const std::string& utf8Lf) {
  std::string sjis = Utf8ToSjis(utf8Lf);
  std::string result;
  result.reserve(sjis.size() + sjis.size() / 16);
  for (char c : sjis) {
    // Expects LF-only input: an existing CR LF would become CR CR LF.
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

std::string DiskToReadable(const std::string& sjisCrLf) {
  std::string noCr;
  // A CR without an LF right after it is kept.
  for (size_t i = 0; i < sjisCrLf.size(); ++i)
    if (!(sjisCrLf[i] == '\r' && i + 1 < sjisCrLf.size() && sjisCrLf[i + 1] == '\n')) noCr += sjisCrLf[i];
  return SjisToUtf8(noCr);
}

}  // namespace qxm
