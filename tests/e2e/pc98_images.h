// Small PC-98 disk images built by the tests themselves: FAT volumes from mkfs.fat with the PC-98
// geometry, files put in and taken out with mtools, and the image headers and the partition table
// written here. Used by the image-drive end-to-end tests and the save's fault-injection tests.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drives/host_file.h"

namespace pc98 {

namespace fs = std::filesystem;

inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The environment of the tools: mkfs.fat and fsck.fat live in sbin, which a user's PATH may lack.
inline std::string ToolEnvironment() {
  return "PATH=\"$PATH:/usr/sbin:/sbin\" MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null LC_ALL=C ";
}

// Runs a shell command quietly; true when it succeeded.
inline bool Shell(const std::string& command) {
  return std::system((ToolEnvironment() + command + " >/dev/null 2>&1").c_str()) == 0;
}

inline std::string ReadFile(const fs::path& path) {
  std::string bytes;
  qxm::ReadHostFile(path, bytes);
  return bytes;
}

inline void WriteFile(const fs::path& path, const std::string& bytes) { qxm::WriteHostFile(path, bytes); }

inline void PutU16(std::string& bytes, size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

inline void PutU32(std::string& bytes, size_t at, std::uint32_t value) {
  PutU16(bytes, at, value & 0xFFFF);
  PutU16(bytes, at + 2, value >> 16);
}

// A file put into (or read out of) a FAT volume; dosPath like "QX/QXMENU.DAT".
struct File {
  std::string dosPath;
  std::string bytes;
};

// A FAT volume of kilobytes KB with files in it, as its bytes.
inline std::string FatVolume(const fs::path& work, int kilobytes, int sectorSize, const std::string& geometry,
                             const std::vector<File>& files, const std::string& extra = "") {
  const fs::path volume = work / "volume.fat";
  fs::remove(volume);
  if (!Shell("mkfs.fat --invariant -C -S " + std::to_string(sectorSize) + " -g " + geometry + " " + extra + " " +
             Quote(volume.string()) + " " + std::to_string(kilobytes)))
    return {};
  for (const File& file : files) {
    const fs::path host = work / "put.tmp";
    WriteFile(host, file.bytes);
    const std::string dir = file.dosPath.find('/') == std::string::npos ? "" : file.dosPath.substr(0, file.dosPath.rfind('/'));
    if (!dir.empty()) Shell("mmd -D s -i " + Quote(volume.string()) + " ::/" + Quote(dir));
    if (!Shell("mcopy -D o -i " + Quote(volume.string()) + " " + Quote(host.string()) + " ::/" + Quote(file.dosPath)))
      return {};
    fs::remove(host);
  }
  std::string bytes = ReadFile(volume);
  fs::remove(volume);
  return bytes;
}

// The PC-98 2HD floppy: 1024-byte sectors, 8 a track, 2 heads, 77 cylinders.
inline std::string Floppy2hd(const fs::path& work, const std::vector<File>& files) {
  return FatVolume(work, 1232, 1024, "2/8", files, "-F 12 -f 2 -r 192 -M 0xFE -s 1");
}

// An FDI: its 4096-byte header and the sectors of a 2HD floppy.
inline std::string Fdi(const std::string& floppy) {
  std::string header(4096, '\0');
  PutU32(header, 4, 0x90);
  PutU32(header, 8, 4096);
  PutU32(header, 12, static_cast<std::uint32_t>(floppy.size()));
  PutU32(header, 16, 1024);
  PutU32(header, 20, 8);
  PutU32(header, 24, 2);
  PutU32(header, 28, 77);
  return header + floppy;
}

// The 1.44 MB floppy: 512-byte sectors, 18 a track, 2 heads, 80 cylinders; the 2HC one: 15 a track.
inline std::string Floppy144(const fs::path& work, const std::vector<File>& files) {
  return FatVolume(work, 1440, 512, "2/18", files, "-F 12 -f 2 -r 224 -M 0xF0 -s 1");
}
inline std::string Floppy2hc(const fs::path& work, const std::vector<File>& files) {
  return FatVolume(work, 1200, 512, "2/15", files, "-F 12 -f 2 -r 224 -M 0xF9 -s 1");
}

// How a D88 lays out a floppy's sectors: the 2HD one of 1024-byte sectors, 8 a track, by default.
struct D88Layout {
  size_t sectorSize = 1024, perTrack = 8, tracks = 154;
  char media = '\x20';
  // Tracks that hold one more sector (R = perTrack + 1, 128 bytes, filled with 'X'), as copy
  // protection and some tools leave them.
  std::vector<size_t> extraSectorTracks = {};
};

// A D88 of a floppy: each track the sectors of its cylinder and head, each after its 16-byte
// header. writeProtect sets the write-protect byte.
inline std::string D88(const std::string& floppy, bool writeProtect = false, const D88Layout& layout = {}) {
  constexpr size_t kHeader = 0x2B0;
  std::string image(kHeader, '\0');
  image.replace(0, 8, "QXMTEST\0", 8);
  image[0x1A] = writeProtect ? '\x10' : '\0';
  image[0x1B] = layout.media;
  for (size_t t = 0; t < layout.tracks; ++t) {
    PutU32(image, 0x20 + 4 * t, static_cast<std::uint32_t>(image.size()));
    const bool extra = std::find(layout.extraSectorTracks.begin(), layout.extraSectorTracks.end(), t) !=
                       layout.extraSectorTracks.end();
    const size_t count = layout.perTrack + (extra ? 1 : 0);
    auto header = [&](size_t r, size_t size, int n) {
      std::string sector(16, '\0');
      sector[0] = static_cast<char>(t / 2);
      sector[1] = static_cast<char>(t % 2);
      sector[2] = static_cast<char>(r);
      sector[3] = static_cast<char>(n);
      PutU16(sector, 4, static_cast<std::uint32_t>(count));
      PutU16(sector, 14, static_cast<std::uint32_t>(size));
      return sector;
    };
    // Sectors stored in an interleaved order, as real disks often are: logical order comes from R.
    for (size_t k = 0; k < layout.perTrack; ++k) {
      const size_t r = (k * 7) % layout.perTrack;
      image += header(r + 1, layout.sectorSize, layout.sectorSize == 1024 ? 3 : 2) +
               floppy.substr((t * layout.perTrack + r) * layout.sectorSize, layout.sectorSize);
      if (extra && k == 1) image += header(layout.perTrack + 1, 128, 0) + std::string(128, 'X');
    }
  }
  PutU32(image, 0x1C, static_cast<std::uint32_t>(image.size()));
  return image;
}

inline std::uint32_t GetU16(const std::string& bytes, size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}
inline std::uint32_t GetU32(const std::string& bytes, size_t at) { return GetU16(bytes, at) | GetU16(bytes, at + 2) << 16; }

// The flat sectors of a D88 built by D88() (for reading its files back): sectors 1 to perTrack of
// each track, in logical order.
inline std::string D88SectorsOf(const std::string& image, const D88Layout& layout) {
  std::string floppy(layout.tracks * layout.perTrack * layout.sectorSize, '\0');
  for (size_t t = 0; t < layout.tracks; ++t) {
    size_t p = GetU32(image, 0x20 + 4 * t);
    const size_t count = GetU16(image, p + 4);
    for (size_t k = 0; k < count; ++k) {
      const size_t r = static_cast<unsigned char>(image[p + 2]), size = GetU16(image, p + 14);
      if (size == layout.sectorSize && r >= 1 && r <= layout.perTrack)
        floppy.replace((t * layout.perTrack + r - 1) * layout.sectorSize, size, image.substr(p + 16, size));
      p += 16 + size;
    }
  }
  return floppy;
}
inline std::string D88Sectors(const std::string& image) { return D88SectorsOf(image, {}); }

// A hard disk: the IPL sector, the partition table in the second sector (on a disk of 256-byte
// sectors its sixteen entries span two), and each volume from its start cylinder on. By default
// 512-byte sectors, 32 a track, 8 heads (one cylinder is 128 KB).
struct HardDiskGeometry {
  std::uint32_t sectorSize = 512, sectors = 32, heads = 8;
  std::uint32_t CylinderBytes() const { return sectorSize * sectors * heads; }
};
struct Volume {
  int startCylinder;
  std::string bytes;
  std::string name;
  bool active = true;  // the system byte's bit 7
};
constexpr std::uint32_t kDiskSectorSize = 512, kDiskSectors = 32, kDiskHeads = 8;
constexpr std::uint32_t kCylinderBytes = kDiskSectorSize * kDiskSectors * kDiskHeads;

inline std::string HardDisk(std::uint32_t cylinders, const std::vector<Volume>& volumes, const HardDiskGeometry& g = {}) {
  std::string disk(static_cast<size_t>(cylinders) * g.CylinderBytes(), '\0');
  for (size_t i = 0; i < volumes.size(); ++i) {
    const Volume& v = volumes[i];
    const size_t entry = g.sectorSize + 32 * i;
    disk[entry] = '\xA0';                               // bootable, MS-DOS
    disk[entry + 1] = v.active ? '\xA1' : '\x21';      // FAT, active or sleeping
    PutU16(disk, entry + 10, static_cast<std::uint32_t>(v.startCylinder));
    // The end cylinder is the partition's last; end head and sector 0 take it whole.
    const std::uint32_t endCylinder = v.startCylinder + static_cast<std::uint32_t>(v.bytes.size() / g.CylinderBytes()) - 1;
    PutU16(disk, entry + 14, endCylinder);
    std::string name = v.name;
    name.resize(16, ' ');
    disk.replace(entry + 16, 16, name);
    disk.replace(static_cast<size_t>(v.startCylinder) * g.CylinderBytes(), v.bytes.size(), v.bytes);
  }
  return disk;
}

// A FAT volume for a hard-disk partition of the given number of cylinders, of fatSectorSize-byte
// sectors (0: the disk's own, at least 512).
inline std::string PartitionVolume(const fs::path& work, int cylinders, const std::vector<File>& files,
                                   const HardDiskGeometry& g = {}, int fatSectorSize = 0) {
  const int sectorSize = fatSectorSize != 0 ? fatSectorSize : std::max<int>(512, static_cast<int>(g.sectorSize));
  return FatVolume(work, cylinders * static_cast<int>(g.CylinderBytes() / 1024), sectorSize,
                   std::to_string(g.heads) + "/" + std::to_string(g.sectors), files, "-F 12 -M 0xF8");
}

inline std::string Hdi(const std::string& disk, const HardDiskGeometry& g = {}) {
  std::string header(4096, '\0');
  PutU32(header, 8, 4096);
  PutU32(header, 12, static_cast<std::uint32_t>(disk.size()));
  PutU32(header, 16, g.sectorSize);
  PutU32(header, 20, g.sectors);
  PutU32(header, 24, g.heads);
  PutU32(header, 28, static_cast<std::uint32_t>(disk.size() / g.CylinderBytes()));
  return header + disk;
}

inline std::string Nhd(const std::string& disk, const HardDiskGeometry& g = {}) {
  std::string header(512, '\0');
  header.replace(0, 14, "T98HDDIMAGE.R0");
  PutU32(header, 0x110, 512);
  PutU32(header, 0x114, static_cast<std::uint32_t>(disk.size() / g.CylinderBytes()));
  PutU16(header, 0x118, g.heads);
  PutU16(header, 0x11A, g.sectors);
  PutU16(header, 0x11C, g.sectorSize);
  return header + disk;
}

// A process that holds a file open (flags as for open) until it is stopped, under an
// emulator's name: the image an emulator is running on.
class Holder {
 public:
  Holder(const fs::path& file, int flags) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_NAME, "np21w");
      const int fd = open(file.c_str(), flags);
      const char answer = fd >= 0 ? 'y' : 'n';
      (void)!write(ready[1], &answer, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char answer = 'n';
    if (pid_ < 0 || read(ready[0], &answer, 1) != 1 || answer != 'y') Stop();
    close(ready[0]);
  }
  ~Holder() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// Reads a file out of the FAT volume at offset of an image file; false when it is not there.
inline bool ReadFromImage(const fs::path& image, std::uint64_t offset, const std::string& dosPath, std::string& bytes) {
  const fs::path out = image.string() + ".out";
  fs::remove(out);
  if (!Shell("mcopy -n -i " + Quote(image.string() + "@@" + std::to_string(offset)) + " ::/" + Quote(dosPath) + " " +
             Quote(out.string())))
    return false;
  bytes = ReadFile(out);
  fs::remove(out);
  return true;
}

// Whether fsck.fat finds the volume at offset sound (checked on a copy of its bytes).
inline bool FsckClean(const fs::path& image, std::uint64_t offset, std::uint64_t size) {
  const std::string bytes = ReadFile(image);
  if (offset + size > bytes.size()) return false;
  const fs::path volume = image.string() + ".fsck";
  WriteFile(volume, bytes.substr(offset, size));
  const bool clean = Shell("fsck.fat -n " + Quote(volume.string()));
  fs::remove(volume);
  return clean;
}

// The short (8.3) names of a directory of the volume, as "NAME    EXT" entries, upper-case;
// long names, when any, after a "|".
inline std::string Listing(const fs::path& image, std::uint64_t offset, const std::string& dosDir) {
  const fs::path out = image.string() + ".dir";
  std::system((ToolEnvironment() + "mdir -a -i " + Quote(image.string() + "@@" + std::to_string(offset)) +
               " ::/" + Quote(dosDir) + " > " + Quote(out.string()) + " 2>/dev/null").c_str());
  std::string text = ReadFile(out);
  fs::remove(out);
  return text;
}

}  // namespace pc98
