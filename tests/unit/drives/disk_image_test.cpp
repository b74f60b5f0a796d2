// The image layouts, the partition table and the FAT boot sector over bytes built here: what each
// format yields, and the reason given for each kind of broken input.
#include "drives/disk_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qxm {
namespace {

void Put16(std::string& b, size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& b, size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

ByteSpan Span(const std::string& bytes) { return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}; }

struct Bpb {
  std::uint32_t bytesPerSector = 512, sectorsPerCluster = 1, reserved = 1, fats = 2, rootEntries = 64;
  std::uint32_t totalSectors = 100, media = 0xF8, fatSectors = 1;
};

// A boot sector with the fields of bpb, padded to size bytes (at least 512).
std::string BootSector(const Bpb& bpb, size_t size = 512) {
  std::string b(size, '\0');
  b[0] = '\xEB';
  b[1] = '\x3C';
  b[2] = '\x90';
  Put16(b, 0x0B, bpb.bytesPerSector);
  b[0x0D] = static_cast<char>(bpb.sectorsPerCluster);
  Put16(b, 0x0E, bpb.reserved);
  b[0x10] = static_cast<char>(bpb.fats);
  Put16(b, 0x11, bpb.rootEntries);
  if (bpb.totalSectors < 0x10000) Put16(b, 0x13, bpb.totalSectors);
  else Put32(b, 0x20, bpb.totalSectors);
  b[0x15] = static_cast<char>(bpb.media);
  Put16(b, 0x16, bpb.fatSectors);
  return b;
}

std::string HdiHeader(std::uint32_t headerSize, std::uint32_t dataSize, std::uint32_t sectorSize, std::uint32_t sectors,
                      std::uint32_t heads, std::uint32_t cylinders) {
  std::string h(headerSize, '\0');
  Put32(h, 8, headerSize);
  Put32(h, 12, dataSize);
  Put32(h, 16, sectorSize);
  Put32(h, 20, sectors);
  Put32(h, 24, heads);
  Put32(h, 28, cylinders);
  return h;
}

// A D88 of tracks tracks of sectors sectors of 256 bytes, stored in reverse order inside each
// track; each sector's data is filled with its logical number.
std::string SmallD88(int tracks, int sectors) {
  std::string d(0x2B0, '\0');
  d[0x1B] = '\x20';
  for (int t = 0; t < tracks; ++t) {
    Put32(d, 0x20 + 4 * t, static_cast<std::uint32_t>(d.size()));
    for (int k = sectors - 1; k >= 0; --k) {
      std::string header(16, '\0');
      header[0] = static_cast<char>(t / 2);
      header[1] = static_cast<char>(t % 2);
      header[2] = static_cast<char>(k + 1);
      header[3] = 1;
      Put16(header, 4, static_cast<std::uint32_t>(sectors));
      Put16(header, 14, 256);
      d += header + std::string(256, static_cast<char>(t * sectors + k));
    }
  }
  Put32(d, 0x1C, static_cast<std::uint32_t>(d.size()));
  return d;
}

TEST(DiskImage, EachFormatIsFoundFromItsContent) {
  // A hard disk: the IPL sector holds no boot sector, so a partition table follows.
  const std::string hdi = HdiHeader(4096, 512 * 17 * 4 * 10, 512, 17, 4, 10) + std::string(512 * 17 * 4 * 10, '\0');
  std::string nhd(512, '\0');
  nhd.replace(0, 14, "T98HDDIMAGE.R0");
  Put32(nhd, 0x110, 512);
  Put32(nhd, 0x114, 2);
  Put16(nhd, 0x118, 2);
  Put16(nhd, 0x11A, 8);
  Put16(nhd, 0x11C, 512);
  nhd += BootSector(Bpb{512, 1, 1, 1, 16, 32, 0xF8, 1}, 512 * 8 * 2 * 2);
  std::string raw = BootSector(Bpb{1024, 1, 1, 2, 192, 1232, 0xFE, 2}, 1261568);
  const std::string fdi = HdiHeader(4096, 1261568, 1024, 8, 2, 77) + raw;
  const std::string d88 = SmallD88(4, 3);
  const ImageFormat fdiHint = ImageFormat::Fdi;
  const struct {
    const char* name;
    const std::string& bytes;
    const ImageFormat* hint;
    ImageFormat format;
    DiskGeometry geometry;
    std::uint64_t dataOffset, dataSize;
    bool partitioned;
  } cases[] = {
      {"HDI", hdi, nullptr, ImageFormat::Hdi, {512, 17, 4, 10}, 4096, 512 * 17 * 4 * 10, true},
      {"NHD holding a file system from its first sector", nhd, nullptr, ImageFormat::Nhd, {512, 8, 2, 2}, 512, 16384, false},
      {"FDI", fdi, &fdiHint, ImageFormat::Fdi, {1024, 8, 2, 77}, 4096, 1261568, false},
      {"FDI told by its geometry", fdi, nullptr, ImageFormat::Fdi, {1024, 8, 2, 77}, 4096, 1261568, false},
      {"raw 2HD", raw, nullptr, ImageFormat::RawFloppy, {1024, 8, 2, 77}, 0, 1261568, false},
      {"D88", d88, nullptr, ImageFormat::D88, {256, 3, 2, 2}, 0, 4 * 3 * 256, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLayout layout;
    std::string error;
    ASSERT_TRUE(ParseImageLayout(Span(c.bytes), c.hint, layout, error)) << error;
    EXPECT_EQ(layout.format, c.format);
    EXPECT_EQ(layout.geometry.sectorSize, c.geometry.sectorSize);
    EXPECT_EQ(layout.geometry.sectors, c.geometry.sectors);
    EXPECT_EQ(layout.geometry.heads, c.geometry.heads);
    EXPECT_EQ(layout.geometry.cylinders, c.geometry.cylinders);
    EXPECT_EQ(layout.dataOffset, c.dataOffset);
    EXPECT_EQ(layout.dataSize, c.dataSize);
    EXPECT_EQ(layout.partitioned, c.partitioned);
  }
}

TEST(DiskImage, D88SectorsComeInLogicalOrder) {
  std::string d88 = SmallD88(4, 3);
  d88[0x1A] = '\x10';
  ImageLayout layout;
  std::string error;
  ASSERT_TRUE(ParseImageLayout(Span(d88), nullptr, layout, error)) << error;
  ASSERT_EQ(layout.sectorOffsets.size(), 12u);
  for (size_t i = 0; i < layout.sectorOffsets.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char>(d88[layout.sectorOffsets[i]]), i) << "logical sector " << i;
  EXPECT_TRUE(layout.writeProtected);
}

TEST(DiskImage, BrokenImagesSayWhatIsWrong) {
  const std::string hdi = HdiHeader(4096, 512 * 17 * 4 * 10, 512, 17, 4, 10) + std::string(512 * 17 * 4 * 10, '\0');
  std::string badSize = hdi;
  Put32(badSize, 12, 1000);
  std::string nhdShort(300, '\0');
  nhdShort.replace(0, 14, "T98HDDIMAGE.R0");
  std::string nhdInside(1024, '\0');
  nhdInside.replace(0, 14, "T98HDDIMAGE.R0");
  Put32(nhdInside, 0x110, 16);
  const std::string d88 = SmallD88(4, 3);
  std::string d88Outside = d88;
  Put32(d88Outside, 0x20 + 4 * 2, 0x7FFFFFF0);
  std::string d88Sector = d88;
  Put16(d88Sector, 0x2B0 + 14, 0xFFFF);  // the first sector's data runs past the end
  std::string d88Gap = d88;
  Put32(d88Gap, 0x20 + 4 * 1, 0);  // track 1 missing, tracks 2 and 3 present
  std::string d88Cut = d88.substr(0, d88.size() - 100);
  const ImageFormat d88Hint = ImageFormat::D88;
  std::string raw = BootSector(Bpb{1024, 1, 1, 2, 192, 1232, 0xFE, 2}, 1261568);
  raw[0x0D] = 3;  // sectors per cluster
  const struct {
    const char* name;
    std::string bytes;
    const ImageFormat* hint;
    const char* said;
  } cases[] = {
      {"an HDI cut short", hdi.substr(0, 5000), nullptr, "truncated"},
      {"an HDI whose data size is not its geometry", badSize, nullptr, "data size (1000 bytes)"},
      {"an NHD header cut short", nhdShort, nullptr, "NHD header is cut short"},
      {"an NHD whose data starts inside its header", nhdInside, nullptr, "inside the 512-byte header"},
      {"a D88 track outside the file", d88Outside, nullptr, "points outside the file: track 2"},
      {"a D88 sector past the end", d88Sector, nullptr, "runs past the end of the file"},
      {"a D88 with a track missing", d88Gap, nullptr, "track 1 of the D88 is missing"},
      {"a D88 cut short, told by its extension", d88Cut, &d88Hint, "truncated"},
      {"a raw floppy with a nonsense boot sector", raw, nullptr, "sectors per cluster (3)"},
      {"no image at all", std::string("hello\n"), nullptr, "not a disk image"},
      {"an empty-looking big file", std::string(100000, '\0'), nullptr, "not a disk image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLayout layout;
    std::string error;
    EXPECT_FALSE(ParseImageLayout(Span(c.bytes), c.hint, layout, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
}

TEST(DiskImage, PartitionTable) {
  const DiskGeometry g{512, 17, 4, 10};
  std::string disk(512 * 17 * 4 * 10, '\0');
  auto entry = [](std::string& disk, int i, int cylinder, int head, int sector, const char* name) {
    const size_t at = 512 + 32 * i;
    disk[at] = '\xA0';
    disk[at + 1] = '\xA1';
    disk[at + 8] = static_cast<char>(sector);
    disk[at + 9] = static_cast<char>(head);
    Put16(disk, at + 10, static_cast<std::uint32_t>(cylinder));
    std::string padded = name;
    padded.resize(16, ' ');
    disk.replace(at + 16, 16, padded);
  };
  entry(disk, 0, 1, 0, 0, "MS-DOS");
  entry(disk, 2, 5, 2, 3, "GAMES");
  std::vector<Partition> partitions;
  std::string error;
  ASSERT_TRUE(ParsePartitionTable(Span(disk), g, partitions, error)) << error;
  ASSERT_EQ(partitions.size(), 2u);
  EXPECT_EQ(partitions[0].number, 1);
  EXPECT_EQ(partitions[0].name, "MS-DOS");
  EXPECT_EQ(partitions[0].offset, 1u * 4 * 17 * 512);
  EXPECT_EQ(partitions[1].number, 3);  // the unused second entry keeps its place
  EXPECT_EQ(partitions[1].offset, ((5u * 4 + 2) * 17 + 3) * 512);

  const struct {
    const char* name;
    int cylinder;
    const char* said;
  } bad[] = {
      {"past the end of the disk", 10, "partition 2 starts past the end"},
      {"far past it, where the byte offset would overflow", 0xFFFF, "partition 2 starts past the end"},
      {"on the IPL and table sectors", 0, "partition 2 starts inside the partition table"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    std::string broken = disk;
    entry(broken, 1, c.cylinder, 0, 0, "BROKEN");
    EXPECT_FALSE(ParsePartitionTable(Span(broken), g, partitions, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
  EXPECT_FALSE(ParsePartitionTable(Span(disk.substr(0, 700)), g, partitions, error));
  EXPECT_NE(error.find("too small to hold a partition table"), std::string::npos) << error;
}

TEST(DiskImage, FatBootSectorFields) {
  FatVolume fat;
  std::string error;
  ASSERT_TRUE(ParseFatBootSector(Span(BootSector(Bpb{}, 512 * 100)), fat, error)) << error;
  EXPECT_EQ(fat.size, 512u * 100);
  const struct {
    const char* name;
    Bpb bpb;
    size_t volume;
    const char* said;
  } bad[] = {
      {"sector size", Bpb{500}, 51200, "sector size (500)"},
      {"cluster size", Bpb{512, 0}, 51200, "sectors per cluster (0)"},
      {"no reserved sector", Bpb{512, 1, 0}, 51200, "reserved sector count is 0"},
      {"no FAT", Bpb{512, 1, 1, 0}, 51200, "number of FATs (0)"},
      {"media byte", Bpb{512, 1, 1, 2, 64, 100, 0x12}, 51200, "media byte (18)"},
      {"no sectors", Bpb{512, 1, 1, 2, 64, 0}, 51200, "sector count is 0"},
      {"FATs larger than the volume", Bpb{512, 1, 1, 2, 64, 100, 0xF8, 60}, 51200, "fill the whole volume"},
      {"a volume larger than the disk", Bpb{512, 1, 1, 2, 64, 1000}, 51200, "only 51200 bytes of the disk"},
      {"fewer than 512 bytes", Bpb{}, 100, "no FAT boot sector"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    std::string volume = BootSector(c.bpb, std::max<size_t>(c.volume, 512)).substr(0, c.volume);
    EXPECT_FALSE(ParseFatBootSector(Span(volume), fat, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
}

// Every cut of a valid image is either parsed or refused with a reason, never read past.
TEST(DiskImage, EveryTruncationIsHandled) {
  const std::string hdi = HdiHeader(64, 512 * 2 * 2 * 2, 512, 2, 2, 2) + std::string(512 * 2 * 2 * 2, '\0');
  const std::string d88 = SmallD88(2, 2);
  for (const std::string* image : {&hdi, &d88}) {
    for (size_t length = 0; length <= image->size(); ++length) {
      const std::string cut = image->substr(0, length);
      ImageLayout layout;
      std::string error;
      if (!ParseImageLayout(Span(cut), nullptr, layout, error)) {
        EXPECT_FALSE(error.empty()) << length;
        continue;
      }
      EXPECT_LE(layout.dataOffset + layout.dataSize, cut.size());
      for (std::uint64_t offset : layout.sectorOffsets) EXPECT_LE(offset + layout.geometry.sectorSize, cut.size());
    }
  }
}

}  // namespace
}  // namespace qxm
