// A whole host file read or written at once, for the host code and the tests and fuzz targets
// that set up or check files.
#pragma once
#include <fstream>
#include <sstream>
#include <string>

namespace qxm {

// The file's bytes; false when it cannot be opened.
inline bool ReadHostFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  bytes = content.str();
  return true;
}

// The file made or truncated to hold the bytes; false when that failed.
inline bool WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

}  // namespace qxm
