// The rule that keeps a path inside its drive's host folder (see host_folder.h).
#include "drives/host_folder.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>
#include <vector>

namespace qxm {
namespace {

// Symlinks followed in one walk before it counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;

std::string Joined(const std::string& folder, const std::vector<std::string>& parts) {
  std::string path = folder;
  for (const std::string& part : parts) path += (path.empty() || path.back() == '/' ? "" : "/") + part;
  return path;
}

// How one walk below the folder ended.
enum class Walk { kFound, kNotFound, kOut, kBroken, kNoKernelSupport };

// The kernel's walk: openat2 below the folder with RESOLVE_BENEATH.
Walk WalkByKernel(int folderFd, const std::vector<std::string>& parts, bool wantFolder) {
  open_how how{};
  how.flags = O_PATH | O_CLOEXEC | (wantFolder ? O_DIRECTORY : 0);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
  const std::string relative = parts.empty() ? "." : Joined("", parts);
  long fd;
  do {
    fd = ::syscall(SYS_openat2, folderFd, relative.c_str(), &how, sizeof how);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0) {
    ::close(static_cast<int>(fd));
    return Walk::kFound;
  }
  switch (errno) {
    case ENOENT: return Walk::kNotFound;
    case EXDEV: return Walk::kOut;
    case ENOSYS:
    case EPERM: return Walk::kNoKernelSupport;  // an old kernel, or a sandbox that filters the call
    default: return Walk::kBroken;
  }
}

// The same walk by hand: each name looked at with lstat, a symlink's body walked from the folder
// that holds the link, ".." above the folder or an absolute body out.
Walk WalkByHand(const std::string& folder, const std::vector<std::string>& parts, bool wantFolder) {
  // Names still to walk, the next one last; the entries walked so far below the folder.
  std::vector<std::string> pending(parts.rbegin(), parts.rend());
  std::vector<std::string> walked;
  int links = 0;
  while (!pending.empty()) {
    const std::string name = pending.back();
    pending.pop_back();
    if (name == "..") {
      if (walked.empty()) return Walk::kOut;
      walked.pop_back();
      continue;
    }
    walked.push_back(name);
    const std::string path = Joined(folder, walked);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? Walk::kNotFound : Walk::kBroken;
    if (S_ISLNK(info.st_mode)) {
      if (++links > kMaxLinks) return Walk::kBroken;
      char target[PATH_MAX];
      const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
      if (length <= 0) return Walk::kBroken;
      if (target[0] == '/') return Walk::kOut;
      walked.pop_back();
      const std::vector<std::string> inner = SplitHostPath(std::string(target, static_cast<size_t>(length)));
      pending.insert(pending.end(), inner.rbegin(), inner.rend());
      continue;
    }
    if ((!pending.empty() || wantFolder) && !S_ISDIR(info.st_mode)) return Walk::kBroken;
  }
  return Walk::kFound;
}

// The place from the walk of the path and, when its last name is missing, of the folder above it
// (a missing name, or a symlink to one, is made afresh in that folder).
template <typename WalkFunction>
FolderPlace PlaceBy(const std::vector<std::string>& parts, WalkFunction walk) {
  Walk result = walk(parts, false);
  if (result == Walk::kNotFound && !parts.empty()) {
    result = walk(std::vector<std::string>(parts.begin(), parts.end() - 1), true);
    if (result == Walk::kFound) return FolderPlace::kCreatable;
    if (result == Walk::kNotFound) result = Walk::kBroken;
  }
  switch (result) {
    case Walk::kFound: return FolderPlace::kInside;
    case Walk::kOut: return FolderPlace::kOutside;
    default: return FolderPlace::kMissing;
  }
}

}  // namespace

FolderPlace PlaceInFolderByHand(const std::string& folder, const std::string& relative) {
  return PlaceBy(SplitHostPath(relative), [&folder](const std::vector<std::string>& parts, bool wantFolder) {
    return WalkByHand(folder, parts, wantFolder);
  });
}

FolderPlace PlaceInFolder(const std::string& folder, const std::string& relative) {
  const int folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return FolderPlace::kMissing;
  const std::vector<std::string> parts = SplitHostPath(relative);
  const bool kernelWalks = WalkByKernel(folderFd, {}, true) != Walk::kNoKernelSupport;
  const FolderPlace place =
      kernelWalks ? PlaceBy(parts, [folderFd](const std::vector<std::string>& walked, bool wantFolder) {
        return WalkByKernel(folderFd, walked, wantFolder);
      })
                  : PlaceInFolderByHand(folder, relative);
  ::close(folderFd);
  return place;
}

std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/') {
      part += c;
      continue;
    }
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
  }
  return parts;
}

}  // namespace qxm
