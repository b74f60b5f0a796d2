// Where a drive's files live when the drive is a host folder: whether a path below the folder
// stays inside it once its symlinks are followed. Used by the DOS drive table for the files a
// data file names.
#pragma once
#include <string>
#include <vector>

namespace qxm {

enum class FolderPlace {
  kInside,     // an existing entry inside the folder
  kCreatable,  // the last name is missing, and the folder it would be made in is inside
  kMissing,    // a folder on the way is missing, is no folder, or its symlinks loop
  kOutside,    // a symlink or ".." leads out of the folder, or a symlink is absolute
};

// Where the relative path below folder leads, every symlink followed by the rule of the kernel's
// RESOLVE_BENEATH: a symlink that stays inside is followed, one that climbs out (even to come
// back in) or that is absolute is outside. openat2 decides where the kernel has it; elsewhere
// the same walk is done by hand.
FolderPlace PlaceInFolder(const std::string& folder, const std::string& relative);
// The components of a host path between its "/"s, without empty ones and ".".
std::vector<std::string> SplitHostPath(const std::string& path);
// The walk by hand alone (the rule where the kernel lacks openat2), for the tests.
FolderPlace PlaceInFolderByHand(const std::string& folder, const std::string& relative);

}  // namespace qxm
