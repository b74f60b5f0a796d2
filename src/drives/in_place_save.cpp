// The sparse scratch of an in-place image save (see in_place_save.h). Only FAT12 and FAT16, the
// file systems of PC-98 disks; the directory entries are read as DOS wrote them (8.3 names).
#include "drives/in_place_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

namespace qxm {

namespace {

// Assembles a little-endian number by walking from the highest byte down: the bytes 34 12 give
// 0x1234. There is no bounds check, so callers make sure that at + count lies within bytes.
std::uint32_t Get(const std::string& bytes, size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Reads [offset, offset + count) of the image; false when the file is shorter.
bool ReadAt(int fd, std::uint64_t offset, size_t count, std::string& bytes) {
  // The buffer gets its full size first, so after a false return it still holds count bytes, zeros
  // wherever nothing was read.
  bytes.assign(count, '\0');
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    // End of file (0) counts as failure just like an error, because callers index into the full
    // count without checking again.
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// FAT12 packs two 12-bit entries into three bytes. Cluster 5 starts at byte 5 + 2 = 7; being odd,
// it takes the upper 12 bits of the pair at bytes 7 and 8, while an even cluster takes the lower
// 12.
std::uint32_t FatEntry(const FatScratch& fat, const std::string& table, std::uint32_t cluster) {
  if (fat.fat12) {
    const size_t at = cluster + cluster / 2;
    // An entry past the table reads as an end mark: Chain stops there, and ChangedRuns does not
    // take the cluster for a free one.
    if (at + 1 >= table.size()) return 0xFFF;
    const std::uint32_t pair = Get(table, at, 2);
    return cluster % 2 != 0 ? pair >> 4 : pair & 0xFFF;
  }
  if (2 * cluster + 1 >= table.size()) return 0xFFFF;
  return Get(table, 2 * cluster, 2);
}

// The chain from a start cluster; false when it leaves the volume or loops.
bool Chain(const FatScratch& fat, std::uint32_t start, std::vector<std::uint32_t>& clusters) {
  // Values from here up end a chain. The bad-cluster mark just below is not an end; it fails the
  // range check in the loop, since cluster numbers stay under it.
  const std::uint32_t end = fat.fat12 ? 0xFF8 : 0xFFF8;
  clusters.clear();
  if (start == 0) return true;  // an empty file
  for (std::uint32_t c = start; c < end; c = FatEntry(fat, fat.oldFat, c)) {
    // A chain that runs into a free entry (0) is refused here too. The size test catches loops
    // without a visited set: no sound chain holds more clusters than the volume has.
    if (c < 2 || c >= fat.clusters + 2 || clusters.size() > fat.clusters) return false;
    clusters.push_back(c);
  }
  return true;
}

struct Entry {
  std::string name;  // "NAME.EXT", as stored
  bool directory = false;
  std::uint32_t start = 0;
};

// Splits raw directory bytes into 32-byte entries. Works the same for the root and for
// subdirectories whose clusters were joined in chain order.
std::vector<Entry> Entries(const std::string& bytes) {
  std::vector<Entry> entries;
  for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
    const unsigned char first = static_cast<unsigned char>(bytes[at]);
    // A zero first byte marks the end of the directory; whatever follows is stale and must not be
    // parsed.
    if (first == 0) break;
    const unsigned char attributes = static_cast<unsigned char>(bytes[at + 11]);
    // Skips deleted entries, the pieces of long names and volume labels, none of which has a
    // cluster chain to follow.
    if (first == 0xE5 || attributes == 0x0F || (attributes & 0x08) != 0) continue;
    std::string base = bytes.substr(at, 8), extension = bytes.substr(at + 8, 3);
    // DOS stores a name that really begins with 0xE5 as 0x05, since 0xE5 marks a deletion. Undone
    // only after the deletion test above.
    if (base[0] == '\x05') base[0] = '\xE5';
    while (!base.empty() && base.back() == ' ') base.pop_back();
    while (!extension.empty() && extension.back() == ' ') extension.pop_back();
    // These point back to the directory itself and its parent; following them would make the walk
    // meet a directory twice and give up.
    if (base == "." || base == "..") continue;
    entries.push_back({extension.empty() ? base : base + "." + extension, (attributes & 0x10) != 0,
                       Get(bytes, at + 26, 2)});
  }
  return entries;
}

// Folds case only for bytes below 0x80; the others must be identical, so the result for them does
// not hang on the locale.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 0x80 || y >= 0x80) {
      if (x != y) return false;
      continue;
    }
    if (std::toupper(x) != std::toupper(y)) return false;
  }
  return true;
}

// Empty parts are dropped, so "/QX//A.TXT" gives QX and A.TXT, and a path of slashes alone gives
// an empty list.
std::vector<std::string> Components(const std::string& imagePath) {
  std::vector<std::string> parts;
  for (size_t at = 0; at <= imagePath.size();) {
    const size_t slash = std::min(imagePath.find('/', at), imagePath.size());
    if (slash > at) parts.push_back(imagePath.substr(at, slash - at));
    at = slash + 1;
  }
  return parts;
}

}  // namespace

// Checks the volume and collects the clusters first, and creates the scratch only once nothing can
// rule it out. Until then a return of 0 with usable still false sends the caller to the whole
// copy; a nonzero value is a real failure.
int BuildFatScratch(const FileOps& ops, const std::string& image, std::uint64_t imageSize, std::uint64_t volumeStart,
                    const std::vector<std::pair<std::string, bool>>& imagePaths, FatScratch& fat, bool& usable) {
  usable = false;
  fat = FatScratch{};
  fat.volumeStart = volumeStart;
  int fd = -1;
  int error = ops.openRead(image, fd);
  if (error != 0) return error;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  std::string boot;
  if (!ReadAt(fd, volumeStart, 512, boot)) return 0;
  const std::uint32_t bps = Get(boot, 0x0B, 2), spc = Get(boot, 0x0D, 1), reserved = Get(boot, 0x0E, 2);
  const std::uint32_t fats = Get(boot, 0x10, 1), rootEntries = Get(boot, 0x11, 2), fatSectors = Get(boot, 0x16, 2);
  // The 16-bit sector count is zero when the volume is too large for it; the 32-bit field then
  // holds the count.
  const std::uint64_t total = Get(boot, 0x13, 2) != 0 ? Get(boot, 0x13, 2) : Get(boot, 0x20, 4);
  // Also keeps the divisions below from dividing by zero.
  if (bps < 128 || (bps & (bps - 1)) != 0 || spc == 0 || fats == 0 || fatSectors == 0 || reserved == 0) return 0;
  fat.bytesPerSector = bps;
  fat.clusterBytes = bps * spc;
  const std::uint64_t fatStart = std::uint64_t{reserved} * bps;
  const std::uint64_t rootStart = fatStart + std::uint64_t{fats} * fatSectors * bps;
  // Rounds the root directory up to whole sectors: 100 entries are 3200 bytes, which at 1024 bytes
  // per sector become 4096.
  const std::uint64_t rootBytes = (std::uint64_t{rootEntries} * 32 + bps - 1) / bps * bps;
  fat.dataStart = rootStart + rootBytes;
  // Without the first test the unsigned subtraction below would wrap around.
  if (total * bps <= fat.dataStart || volumeStart + total * bps > imageSize) return 0;
  const std::uint64_t clusters = (total * bps - fat.dataStart) / fat.clusterBytes;
  if (clusters >= 65525) return 0;  // FAT32: the whole image is copied
  fat.clusters = static_cast<std::uint32_t>(clusters);
  fat.fat12 = clusters < 4085;
  std::string metadata;
  if (!ReadAt(fd, volumeStart, fat.dataStart, metadata)) return 0;
  fat.oldFat = metadata.substr(fatStart, std::uint64_t{fatSectors} * bps);

  // Every directory of the volume (mtools reads those on its paths; all of them are few), and
  // the chains of the files to be replaced.
  std::set<std::uint32_t> copy;
  // Cluster numbers start at 2, so cluster 2 lies at the very start of the data area.
  auto clusterOffset = [&](std::uint32_t c) { return volumeStart + fat.dataStart + std::uint64_t{c - 2} * fat.clusterBytes; };
  // A null dir means the root, which lies in the metadata and not in clusters. For others, each
  // cluster read also joins the copy set, so walking a directory is what gets it into the scratch.
  auto readDirectory = [&](const Entry* dir, std::string& bytes) {
    if (dir == nullptr) {
      bytes = metadata.substr(rootStart, rootBytes);
      return true;
    }
    std::vector<std::uint32_t> chain;
    if (!Chain(fat, dir->start, chain) || chain.empty()) return false;
    bytes.clear();
    for (std::uint32_t c : chain) {
      std::string cluster;
      if (!ReadAt(fd, clusterOffset(c), fat.clusterBytes, cluster)) return false;
      bytes += cluster;
      copy.insert(c);
    }
    return true;
  };
  struct Pending {
    Entry dir;
    int depth;
  };
  std::vector<Pending> pending;
  std::string rootBytesRead;
  if (!readDirectory(nullptr, rootBytesRead)) return 0;
  for (const Entry& e : Entries(rootBytesRead))
    if (e.directory) pending.push_back({e, 1});
  std::set<std::uint32_t> seenDirectories;
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    // A start cluster met twice means linked or looping directories; the whole copy takes over.
    if (next.depth > 32 || !seenDirectories.insert(next.dir.start).second) return 0;
    std::string bytes;
    if (!readDirectory(&next.dir, bytes)) return 0;
    for (const Entry& e : Entries(bytes))
      if (e.directory) pending.push_back({e, next.depth + 1});
  }
  for (const auto& [imagePath, exists] : imagePaths) {
    const std::vector<std::string> parts = Components(imagePath);
    std::string bytes;
    if (parts.empty() || !readDirectory(nullptr, bytes)) return 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      // A list of its own, so found stays valid while readDirectory overwrites bytes.
      const std::vector<Entry> entries = Entries(bytes);
      const auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const Entry& e) { return SameName(e.name, parts[i]); });
      if (found == entries.end()) {
        // A file not there yet is made by mtools in a directory that is; a file that is there
        // under a name this cannot find (a long name) leaves the whole copy to do it, since its
        // clusters could not be followed.
        if (i + 1 < parts.size() || exists) return 0;
        break;
      }
      if (i + 1 < parts.size()) {
        if (!found->directory || !readDirectory(&*found, bytes)) return 0;
        continue;
      }
      if (found->directory) return 0;
      std::vector<std::uint32_t> chain;
      if (!Chain(fat, found->start, chain)) return 0;
      // These clusters were allocated before the save, so ChangedRuns would not see them as new;
      // it compares them only because they are listed here.
      copy.insert(chain.begin(), chain.end());
    }
  }

  int out = -1;
  error = CreateOwnTemporary(ops, image, 0600, fat.path, out);
  if (error != 0) return error;
  // Full image size, so every offset is the same in both files; ranges never written stay holes.
  if (::ftruncate(out, static_cast<off_t>(imageSize)) != 0) error = errno;
  if (error == 0) error = ops.writeAt(out, metadata.data(), metadata.size(), volumeStart);
  for (std::uint32_t c : copy) {
    std::string cluster;
    if (error != 0) break;
    if (!ReadAt(fd, clusterOffset(c), fat.clusterBytes, cluster)) error = EIO;
    else error = ops.writeAt(out, cluster.data(), cluster.size(), clusterOffset(c));
  }
  const int closeError = ops.close(out);
  // A close failure is reported only when nothing failed earlier, so the first error survives.
  if (error == 0) error = closeError;
  if (error != 0) {
    (void)ops.remove(fat.path);
    fat.path.clear();
    return error;
  }
  fat.copied.assign(copy.begin(), copy.end());
  usable = true;
  return 0;
}

// The two lists run in parallel: entry i of each has the same offset and length. After an error
// they may hold only part of the changes.
int ChangedRuns(const std::string& image, const FatScratch& fat, std::vector<PatchRun>& after,
                std::vector<PatchRun>& before) {
  after.clear();
  before.clear();
  const int imageFd = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  if (imageFd < 0) return errno;
  const int scratchFd = ::open(fat.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (scratchFd < 0) {
    const int error = errno;
    ::close(imageFd);
    return error;
  }
  int error = 0;
  std::string newMetadata;
  if (!ReadAt(scratchFd, fat.volumeStart, fat.dataStart, newMetadata)) error = EIO;
  // The places mtools can have written: the metadata, the clusters copied in, and every cluster
  // it allocated that was free before.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> places = {{fat.volumeStart, fat.dataStart}};
  if (error == 0) {
    const size_t fatOffset = static_cast<size_t>(Get(newMetadata, 0x0E, 2)) * fat.bytesPerSector;
    const std::string newFat = newMetadata.substr(fatOffset, fat.oldFat.size());
    std::set<std::uint32_t> written(fat.copied.begin(), fat.copied.end());
    // A cluster freed by the save needs no comparison of its data; its changed FAT entry lies in
    // the metadata.
    for (std::uint32_t c = 2; c < fat.clusters + 2; ++c)
      if (FatEntry(fat, fat.oldFat, c) == 0 && FatEntry(fat, newFat, c) != 0) written.insert(c);
    for (std::uint32_t c : written)
      places.push_back({fat.volumeStart + fat.dataStart + std::uint64_t{c - 2} * fat.clusterBytes, fat.clusterBytes});
  }
  for (const auto& [offset, count] : places) {
    if (error != 0) break;
    std::string was, is;
    // The old bytes are read from the image now, so before holds what it contains at this moment.
    if (!ReadAt(imageFd, offset, count, was) || !ReadAt(scratchFd, offset, count, is)) {
      error = EIO;
      break;
    }
    // Every place is a whole number of sectors long, so the last step never runs short.
    for (std::uint64_t at = 0; at < count; at += fat.bytesPerSector) {
      if (was.compare(at, fat.bytesPerSector, is, at, fat.bytesPerSector) == 0) continue;
      const std::uint64_t where = offset + at;
      // Neighbouring changed sectors join one run, even across clusters, since places are in
      // ascending order. With 1024-byte sectors, changes at 8192 and 9216 make one run of 2048
      // bytes; one at 11264 starts another.
      if (!after.empty() && after.back().offset + after.back().bytes.size() == where) {
        after.back().bytes.append(is, at, fat.bytesPerSector);
        before.back().bytes.append(was, at, fat.bytesPerSector);
      } else {
        after.push_back({where, is.substr(at, fat.bytesPerSector)});
        before.push_back({where, was.substr(at, fat.bytesPerSector)});
      }
    }
  }
  ::close(scratchFd);
  ::close(imageFd);
  return error;
}

}  // namespace qxm
