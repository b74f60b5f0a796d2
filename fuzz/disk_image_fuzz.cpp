// The disk-image parsers on any bytes: the layout of an image file (with or without the hint of
// an extension), the PC-98 partition table of the disk it holds and the FAT boot sector of each
// volume. Whatever is accepted lies inside the file: the disk's data, every D88 sector, every
// partition and every file system; whatever is refused says why.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "drives/disk_image.h"

using namespace qxm;

namespace {

void CheckVolume(ByteSpan volume) {
  FatVolume fat;
  std::string error;
  if (!ParseFatBootSector(volume, fat, error)) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  FUZZ_CHECK(fat.bytesPerSector > 0);
  FUZZ_CHECK(fat.size <= volume.size());
  FUZZ_CHECK(fat.size == fat.totalSectors * fat.bytesPerSector);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the extension's hint: none, or one of the five formats.
  const ImageFormat formats[] = {ImageFormat::Hdi, ImageFormat::Nhd, ImageFormat::Fdi,
                                 ImageFormat::RawFloppy, ImageFormat::D88};
  const int pick = data[0] % 6;
  const ImageFormat* hint = pick == 0 ? nullptr : &formats[pick - 1];
  const ByteSpan file(data + 1, size - 1);

  ImageLayout layout;
  std::string error;
  if (!ParseImageLayout(file, hint, layout, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  const DiskGeometry& g = layout.geometry;
  FUZZ_CHECK(g.sectorSize > 0 && g.sectors > 0 && g.heads > 0 && g.cylinders > 0);

  // The disk's bytes as the image drive sees them.
  std::vector<uint8_t> flat;
  ByteSpan disk;
  if (layout.format == ImageFormat::D88) {
    FUZZ_CHECK(layout.dataSize == layout.sectorOffsets.size() * uint64_t{g.sectorSize});
    for (uint64_t offset : layout.sectorOffsets) {
      FUZZ_CHECK(offset + g.sectorSize <= file.size());
      flat.insert(flat.end(), file.begin() + offset, file.begin() + offset + g.sectorSize);
    }
    disk = ByteSpan(flat);
  } else {
    FUZZ_CHECK(layout.dataOffset + layout.dataSize <= file.size());
    disk = file.subspan(layout.dataOffset, layout.dataSize);
  }

  if (!layout.partitioned) {
    CheckVolume(disk);
    return 0;
  }
  std::vector<Partition> partitions;
  if (!ParsePartitionTable(disk, g, partitions, error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  for (const Partition& partition : partitions) {
    FUZZ_CHECK(partition.number >= 1);
    FUZZ_CHECK(partition.offset < disk.size());
    FUZZ_CHECK(partition.name.size() <= 16);
    CheckVolume(disk.subspan(partition.offset));
  }
  return 0;
}
