// Small helpers shared by the store's tests: readable fixtures turned into disk text, scratch
// directories.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstring>
#include <string>
#include <vector>

#include "drives/host_file.h"
#include "store/text_store.h"

namespace qxm::test {

// "\n" becomes "\r\n"; string literals are already Shift-JIS in the program.
inline std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The file's bytes, empty when it cannot be read.
inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::string bytes;
  qxm::ReadHostFile(path, bytes);
  return bytes;
}

inline void WriteHostFile(const std::filesystem::path& path, const std::string& bytes) {
  qxm::WriteHostFile(path, bytes);
}

// Rows of lines as the list stores load and store them, filled with the given texts; Texts()
// reads them back without the empty rows at the end.
template <int kRows>
struct LineArray {
  char lines[kRows][kLineCapacity] = {};
  explicit LineArray(const std::vector<std::string>& texts = {}) {
    for (size_t i = 0; i < texts.size(); ++i) std::strcpy(lines[i], texts[i].c_str());
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& line : lines) texts.emplace_back(line);
    while (!texts.empty() && texts.back().empty()) texts.pop_back();
    return texts;
  }
};

// A fresh directory under the system's temporary directory, removed with its contents at the end.
struct ScratchDir {
  std::filesystem::path path;
  ScratchDir() {
    char pattern[] = "/tmp/qxm-store-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return path / name; }
};

}  // namespace qxm::test
