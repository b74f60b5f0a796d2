// The disk-image parsers on any bytes: the layout of an image file (with or without the hint of
// an extension), the PC-98 partition table of the disk it holds, the FAT boot sector of each
// volume and the volume a drive would open (by default and by number). Whatever is accepted lies
// inside the file: the disk's data, every D88 sector, every usable partition's start, and the
// volume opened (inside its partition too); whatever is refused says why.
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

  FUZZ_CHECK(layout.dataSize <= layout.diskSize);

  // The volume a drive opens, by default and as #1 to #3 and #16.
  for (int wanted : {0, 1, 2, 3, 16}) {
    ChosenVolume chosen;
    if (!ChooseVolume(disk, layout, wanted, chosen, error)) {
      FUZZ_CHECK(!error.empty());
      continue;
    }
    FUZZ_CHECK(wanted == 0 || chosen.partition == wanted || (!layout.partitioned && wanted == 1));
    FUZZ_CHECK(chosen.fat.size > 0 && chosen.offset + chosen.fat.size <= disk.size());
    if (!layout.partitioned) continue;
    std::vector<Partition> partitions;
    FUZZ_CHECK(ParsePartitionTable(disk, g, partitions, error));
    bool inside = false;
    for (const Partition& p : partitions)
      inside = inside || (p.number == chosen.partition && p.problem.empty() && p.offset == chosen.offset &&
                          chosen.offset + chosen.fat.size <= p.end);
    FUZZ_CHECK(inside);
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
    FUZZ_CHECK(partition.number >= 1 && partition.number <= 16);
    FUZZ_CHECK(partition.name.size() <= 16);
    if (!partition.problem.empty()) continue;
    FUZZ_CHECK(partition.offset < partition.end && partition.end <= layout.diskSize);
    if (partition.offset < disk.size()) CheckVolume(disk.subspan(partition.offset));
  }
  return 0;
}
