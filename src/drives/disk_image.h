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
  // for a D88 the flat copy of its sectors, dataSize bytes long.
  std::uint64_t dataOffset = 0;
  std::uint64_t dataSize = 0;
  // Whether the disk's first sector holds no FAT boot sector, so a PC-98 partition table follows
  // it (hard disks); floppies hold their file system from the first sector on.
  bool partitioned = false;
  bool writeProtected = false;  // the write-protect byte of a D88
  // D88: the file offset of each sector's data in logical order (cylinder, head, sector number),
  // each sectorSize bytes long.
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
};

// The used entries of the PC-98 partition table in the disk's second sector. False with the
// reason when the table cannot be there or an entry starts outside the disk.
[[nodiscard]] bool ParsePartitionTable(ByteSpan disk, const DiskGeometry& geometry,
                                       std::vector<Partition>& partitions, std::string& error);

struct FatVolume {
  std::uint32_t bytesPerSector = 0;
  std::uint64_t totalSectors = 0;
  std::uint64_t size = 0;  // bytes
};

// Checks that a volume (from its first byte to the end of the disk) starts with a FAT boot
// sector whose fields make sense and whose file system fits. False with the reason otherwise.
[[nodiscard]] bool ParseFatBootSector(ByteSpan volume, FatVolume& fat, std::string& error);

}  // namespace qxm
