// Build-time generator of the program's icon files: icongen OUTDIR writes
// OUTDIR/NxN/apps/qxmcust.png for every installed size, drawn by the program's own icon routine.
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/icon.h"
#include "host/snapshot.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: icongen OUTDIR\n");
    return 2;
  }
  for (int size : qxm::kIconSizes) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    const std::string path = (dir / "qxmcust.png").string();
    const auto pixels = qxm::DrawIcon(size);
    if (pixels.empty() || !qxm::WriteArgbPng(path, pixels.data(), size, size)) {
      std::fprintf(stderr, "icongen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
