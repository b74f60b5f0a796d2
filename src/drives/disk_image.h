// The layouts of PC-98 disk image files: the headers of HDI, NHD, FDI and D88/D98 images, raw
// floppies, the PC-98 partition table and the FAT boot sector. Pure functions over the bytes of a
// file, so that any byte string can be handed to them (the image drive mounts through them; the
// fuzzers feed them arbitrary input). Nothing here touches the host.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qxm {

using ByteSpan = std::span<const std::uint8_t>;

enum class ImageFormat { Hdi, Nhd, Fdi, RawFloppy, D88 };
// The format's name for messages: "HDI", "NHD", "FDI", "raw floppy", "D88".
const char* ImageFormatName(ImageFormat format);
// The format an extension suggests (".hdi" -> Hdi ...); false when it suggests none. Only a hint:
// the content decides.
bool FormatFromExtension(const std::string& fileName, ImageFormat& format);

struct DiskGeometry {
  std::uint32_t sectorSize = 0, sectors = 0, heads = 0, cylinders = 0;
};

struct ImageLayout {
  ImageFormat format = ImageFormat::RawFloppy;
  DiskGeometry geometry;
  // The disk's data: for the flat formats a run of the file [dataOffset, dataOffset + dataSize);
  // for a D88 the flat copy of its sectors, dataSize bytes long. A file cut short holds less of
  // the disk than its geometry gives (diskSize): what it holds can still be used where it is whole.
  std::uint64_t dataOffset = 0;
  std::uint64_t dataSize = 0;
  std::uint64_t diskSize = 0;
  // Whether the disk's first sector holds no FAT boot sector, so a PC-98 partition table follows
  // it (hard disks); floppies hold their file system from the first sector on.
  bool partitioned = false;
  bool writeProtected = false;  // the write-protect byte of a D88
  // D88: the file offset of each sector's data in logical order (track, then sector number), each
  // sectorSize bytes long: the sectors the FAT's geometry reads. Any other sector a track holds is
  // no part of the flat disk and is never written.
  std::vector<std::uint64_t> sectorOffsets;
};

// Finds the layout of an image file from its content (hint: the format the file's extension
// suggests, when it suggests one; tried first). False with the reason in error (English, one
// line, without the file's name) when the bytes are no image this program can use.
[[nodiscard]] bool ParseImageLayout(ByteSpan file, const ImageFormat* hint, ImageLayout& layout,
                                    std::string& error);

struct Partition {
  int number = 0;  // 1-based position in the table
  std::uint8_t boot = 0, system = 0;
  std::uint32_t startSector = 0, startHead = 0, startCylinder = 0;
  std::uint32_t endSector = 0, endHead = 0, endCylinder = 0;
  std::string name;         // the 16-byte name with its trailing blanks and NULs removed
  std::uint64_t offset = 0;  // byte offset of its first sector in the disk's data
  // Byte offset just past its last sector: the end cylinder is its last one, and with end head
  // and sector 0 the partition runs to the end of that cylinder; else the end sector is its last.
  std::uint64_t end = 0;
  // Why the entry cannot be used (it starts or ends outside the disk, or inside the table);
  // empty when it can. Such an entry is listed, never opened.
  std::string problem;
  // The system byte's bit 7: an active partition; a sleeping one opens only when it is named.
  bool Active() const { return (system & 0x80) != 0; }
};

// The used entries of the PC-98 partition table in the disk's second sector (on a disk of
// 256-byte sectors the sixteen entries span two sectors), each with its problem when it cannot
// be used. False with the reason only when the disk cannot hold a table.
[[nodiscard]] bool ParsePartitionTable(ByteSpan disk, const DiskGeometry& geometry,
                                       std::vector<Partition>& partitions, std::string& error);

struct FatVolume {
  std::uint32_t bytesPerSector = 0, sectorsPerCluster = 0, sectorsPerTrack = 0;
  std::uint64_t totalSectors = 0;
  std::uint64_t size = 0;  // bytes
};

// Reads the fields of the FAT boot sector at the start of volume and checks that they make
// sense; false with the reason otherwise. Says nothing of whether the file system fits.
[[nodiscard]] bool ReadFatBootSector(ByteSpan volume, FatVolume& fat, std::string& error);
// The same, and the file system fits in volume (from its first byte to the end of the disk).
[[nodiscard]] bool ParseFatBootSector(ByteSpan volume, FatVolume& fat, std::string& error);

struct ChosenVolume {
  int partition = 0;         // its entry's number; 0 on a disk without a partition table
  std::uint64_t offset = 0;  // where the FAT volume starts in the disk's data
  FatVolume fat;
};

// The FAT volume a drive opens on the disk whose data the file holds (disk: what of it the file
// holds, layout.dataSize bytes). Without a partition table the disk is the volume (wanted 0 or
// 1). With one, wanted names the entry (1-based); 0 takes the first active entry holding a FAT
// file system, else the first entry holding one. Only the entry chosen must be sound: inside the
// disk, its volume inside the entry and wholly inside the file. False with the reason (and the
// list of the partitions, each said active or sleeping) otherwise.
[[nodiscard]] bool ChooseVolume(ByteSpan disk, const ImageLayout& layout, int wanted, ChosenVolume& chosen,
                                std::string& error);

}  // namespace qxm
