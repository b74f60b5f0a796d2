// The program's own files, found from its place (see install_paths.h).
#include "host/install_paths.h"

#include <system_error>

namespace fs = std::filesystem;

namespace qxm {

fs::path ProgramFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return self.parent_path();
}

std::vector<fs::path> ProgramFileCandidates(const char* buildName, const char* installedDir, const char* name) {
  const fs::path dir = ProgramFolder();
  // An empty folder would leave relative paths, looked up from the working directory.
  if (dir.empty()) return {};
  // For a program in /usr/bin, "../share/qxmcust" and "demo" fold to /usr/share/qxmcust/demo, by
  // text alone.
  return {dir / buildName, (dir / installedDir / name).lexically_normal()};
}

fs::path DemoDiskFolder() {
  for (const fs::path& candidate : ProgramFileCandidates("demo-disk", "../share/qxmcust", "demo")) {
    // Taking the error code makes a candidate that cannot be examined count as absent instead of
    // throwing.
    std::error_code error;
    if (fs::is_directory(candidate, error)) return candidate;
  }
  return {};
}

}  // namespace qxm
