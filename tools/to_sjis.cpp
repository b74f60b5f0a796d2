// Build tool: turns readable text files (UTF-8, LF) into disk files (Shift-JIS, CR LF).
// Usage: to_sjis IN OUT | to_sjis --tree INDIR OUTDIR. Files ending in ".raw" are copied as they
// are, without the suffix; "README.md" files of a tree are not copied.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "store/sjis.h"

namespace fs = std::filesystem;

static bool ConvertFile(const fs::path& in, fs::path out) {
  std::ifstream input(in, std::ios::binary);
  if (!input) {
    std::cerr << "to_sjis: cannot read " << in << "\n";
    return false;
  }
  std::stringstream content;
  content << input.rdbuf();
  std::string bytes = content.str();
  if (out.extension() == ".raw") {
    out.replace_extension();
  } else {
    bytes = qxm::ReadableToDisk(bytes);
  }
  fs::create_directories(out.parent_path());
  std::ofstream output(out, std::ios::binary);
  output << bytes;
  if (!output) {
    std::cerr << "to_sjis: cannot write " << out << "\n";
    return false;
  }
  return true;
}

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--tree") {
    fs::path in = argv[2], out = argv[3];
    bool ok = true;
    for (const auto& entry : fs::recursive_directory_iterator(in)) {
      if (!entry.is_regular_file() || entry.path().filename() == "README.md") continue;
      ok = ConvertFile(entry.path(), out / fs::relative(entry.path(), in)) && ok;
    }
    return ok ? 0 : 1;
  }
  if (argc == 3) return ConvertFile(argv[1], argv[2]) ? 0 : 1;
  std::cerr << "usage: to_sjis IN OUT | to_sjis --tree INDIR OUTDIR\n";
  return 2;
}
