// Build tool of the fuzz build: copies a C++ source, writing every character of its string and
// character literals that is not ASCII as octal escapes of its Shift-JIS (CP932) bytes, the bytes
// g++ puts there with -fexec-charset=CP932. clang takes only UTF-8 as the execution character
// set, so the fuzz build compiles these copies instead. Comments and code pass unchanged.
// Usage: sjis_literals IN OUT
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The CP932 bytes of a run of UTF-8 characters, through iconv as g++ converts them; false when a
// character has no CP932 form (g++ refuses such a source too).
bool ToCp932(const std::string& utf8, std::string& out) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in = utf8;
  char* inPtr = in.data();
  size_t inLeft = in.size();
  std::string buffer(in.size() * 2 + 4, '\0');
  char* outPtr = buffer.data();
  size_t outLeft = buffer.size();
  const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                  inLeft == 0;
  iconv_close(cd);
  out.assign(buffer.data(), buffer.size() - outLeft);
  return ok;
}

std::string OctalEscapes(const std::string& bytes) {
  std::string out;
  char escape[8];
  for (unsigned char c : bytes) {
    std::snprintf(escape, sizeof escape, "\\%03o", c);
    out += escape;
  }
  return out;
}

bool IsWordByte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Returns false (with a message) when a literal holds a character without a CP932 form.
bool Convert(const std::string& source, std::string& out, std::string& error) {
  enum { kCode, kLineComment, kBlockComment, kLiteral } state = kCode;
  char quote = 0;
  int line = 1;
  for (size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == '\n') ++line;
    switch (state) {
      case kCode:
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
          state = kLineComment;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
          out += "/*";
          i += 2;
          state = kBlockComment;
          continue;
        } else if (c == '"' || (c == '\'' && (i == 0 || !IsWordByte(source[i - 1])))) {
          // A quote after a digit is a digit separator (1'000), not a character literal.
          state = kLiteral;
          quote = c;
        }
        out += c;
        ++i;
        break;
      case kLineComment:
        if (c == '\n') state = kCode;
        out += c;
        ++i;
        break;
      case kBlockComment:
        if (c == '*' && i + 1 < source.size() && source[i + 1] == '/') {
          out += "*/";
          i += 2;
          state = kCode;
          continue;
        }
        out += c;
        ++i;
        break;
      case kLiteral:
        if (c == '\\' && i + 1 < source.size()) {
          out.append(source, i, 2);
          i += 2;
        } else if (static_cast<unsigned char>(c) >= 0x80) {
          size_t end = i;
          while (end < source.size() && static_cast<unsigned char>(source[end]) >= 0x80) ++end;
          std::string bytes;
          if (!ToCp932(source.substr(i, end - i), bytes)) {
            error = "line " + std::to_string(line) + ": a literal without a CP932 form";
            return false;
          }
          out += OctalEscapes(bytes);  // at most three digits each: a digit after it stays a digit
          i = end;
        } else {
          if (c == quote || c == '\n') state = kCode;
          out += c;
          ++i;
        }
        break;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sjis_literals IN OUT\n";
    return 2;
  }
  std::ifstream input(argv[1], std::ios::binary);
  if (!input) {
    std::cerr << "sjis_literals: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::stringstream content;
  content << input.rdbuf();
  std::string out, error;
  if (!Convert(content.str(), out, error)) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream output(argv[2], std::ios::binary);
  output << out;
  if (!output) {
    std::cerr << "sjis_literals: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
