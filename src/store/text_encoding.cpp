// UTF-8 found where Shift-JIS belongs, and its conversion (see text_encoding.h).
#include "store/text_encoding.h"

#include <iconv.h>

namespace qxm {
namespace {

unsigned char ByteAt(const char* bytes, int p) { return static_cast<unsigned char>(bytes[p]); }

bool IsSjisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsSjisTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool IsSjisUnused(unsigned char c) { return c == 0x80 || c == 0xA0 || c >= 0xFD; }

bool IsValidSjis(const char* bytes, int length) {
  for (int p = 0; p < length; ++p) {
    const unsigned char c = ByteAt(bytes, p);
    if (IsSjisLead(c)) {
      if (p + 1 >= length || !IsSjisTrail(ByteAt(bytes, p + 1))) return false;
      ++p;
    } else if (IsSjisUnused(c)) {
      return false;
    }
  }
  return true;
}

// The bytes after the first of a UTF-8 sequence, -1 when c cannot start one.
int Utf8Extra(unsigned char c) {
  return c < 0x80                 ? 0
         : c >= 0xC2 && c <= 0xDF ? 1
         : c >= 0xE0 && c <= 0xEF ? 2
         : c >= 0xF0 && c <= 0xF4 ? 3
                                  : -1;
}

// One iconv descriptor for the whole conversion; closed with the converter.
class Converter {
 public:
  explicit Converter(const char* to) : cd_(iconv_open(to, "UTF-8")) {}
  ~Converter() {
    if (Usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Appends the one character to out; false when it has no form here.
  bool Append(const char* unit, size_t length, std::string& out) {
    if (!Usable()) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[8];
    char* in = const_cast<char*>(unit);
    char* to = buffer;
    size_t inLeft = length, outLeft = sizeof buffer;
    if (iconv(cd_, &in, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
    out.append(buffer, to);
    return true;
  }

 private:
  iconv_t cd_;
};

}  // namespace

int Utf8TextAt(const char* bytes, int length) {
  int first = -1;
  for (int p = 0; p < length;) {
    const int extra = Utf8Extra(ByteAt(bytes, p));
    if (extra < 0) return -1;
    // A text cut at a reader's capacity may end inside its last character.
    if (p + extra >= length) break;
    for (int k = 1; k <= extra; ++k)
      if ((ByteAt(bytes, p + k) & 0xC0) != 0x80) return -1;
    if (extra == 2 && first < 0) first = p;
    p += extra + 1;
  }
  if (first < 0 || IsValidSjis(bytes, length)) return -1;
  return first;
}

bool ConvertUtf8ToSjis(const std::string& utf8, std::string& sjis, size_t& badOffset) {
  sjis.clear();
  Converter jis("SHIFT_JIS"), cp932("CP932");
  std::string out;
  out.reserve(utf8.size());
  for (size_t p = 0; p < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[p]);
    if (c < 0x80) {
      // ASCII stays as it is: a backslash is the DOS path separator, never a yen sign.
      out += static_cast<char>(c);
      ++p;
      continue;
    }
    const int extra = Utf8Extra(c);
    const size_t length = extra < 0 ? 1 : static_cast<size_t>(extra) + 1;
    if (extra < 0 || p + length > utf8.size() ||
        (!jis.Append(utf8.data() + p, length, out) && !cp932.Append(utf8.data() + p, length, out))) {
      badOffset = p;
      return false;
    }
    p += length;
  }
  sjis = std::move(out);
  return true;
}

}  // namespace qxm
