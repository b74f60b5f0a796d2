// The image layouts, the partition table and the FAT boot sector over bytes built here: what each
// format yields, and the reason given for each kind of broken input.
#include "drives/disk_image.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// track; each sector's data is filled with its logical number. A track listed in extra holds a
// 128-byte sector numbered sectors + 1 first; bootSector, when given, is sector 1 of track 0.
std::string SmallD88(int tracks, int sectors, char media = '\x20', const std::vector<int>& extra = {},
                     const std::string& bootSector = "") {
  std::string d(0x2B0, '\0');
  d[0x1B] = media;
  auto header = [](int t, int r, int count, std::uint32_t size) {
    std::string h(16, '\0');
    h[0] = static_cast<char>(t / 2);
    h[1] = static_cast<char>(t % 2);
    h[2] = static_cast<char>(r);
    h[3] = 1;
    Put16(h, 4, static_cast<std::uint32_t>(count));
    Put16(h, 14, size);
    return h;
  };
  for (int t = 0; t < tracks; ++t) {
    Put32(d, 0x20 + 4 * t, static_cast<std::uint32_t>(d.size()));
    const bool more = std::find(extra.begin(), extra.end(), t) != extra.end();
    const int count = sectors + (more ? 1 : 0);
    if (more) d += header(t, sectors + 1, count, 128) + std::string(128, 'X');
    for (int k = sectors - 1; k >= 0; --k) {
      std::string data(256, static_cast<char>(t * sectors + k));
      if (t == 0 && k == 0 && !bootSector.empty()) data = bootSector.substr(0, 256);
      d += header(t, k + 1, count, 256) + data;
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
  // The size fields of HDI and FDI as writers fill them: emulators never read them.
  std::string hdiSizeZero = hdi, fdiWithHeader = fdi;
  Put32(hdiSizeZero, 12, 0);
  Put32(fdiWithHeader, 12, 4096 + 1261568);
  std::string hdiCut = hdi.substr(0, 4096 + 512 * 17 * 4 * 3 + 100);
  const std::string raw2hc = BootSector(Bpb{512, 1, 1, 2, 224, 2400, 0xF9, 7}, 1228800);
  // A 1.44 MB disk's type byte with its minor nibble set; the sectors give the rest.
  const std::string d88Minor = SmallD88(4, 3, '\x21');
  const ImageFormat fdiHint = ImageFormat::Fdi, hdiHint = ImageFormat::Hdi;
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
      {"D88 of type 0x21", d88Minor, nullptr, ImageFormat::D88, {256, 3, 2, 2}, 0, 4 * 3 * 256, false},
      {"raw 2HC", raw2hc, nullptr, ImageFormat::RawFloppy, {512, 15, 2, 80}, 0, 1228800, false},
      {"HDI whose size field is 0", hdiSizeZero, nullptr, ImageFormat::Hdi, {512, 17, 4, 10}, 4096, 512 * 17 * 4 * 10, true},
      {"FDI whose size field counts the header", fdiWithHeader, &fdiHint, ImageFormat::Fdi, {1024, 8, 2, 77}, 4096, 1261568,
       false},
      {"HDI cut short: what the file holds of the disk", hdiCut, &hdiHint, ImageFormat::Hdi, {512, 17, 4, 10}, 4096,
       512 * 17 * 4 * 3 + 100, true},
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
    EXPECT_EQ(layout.diskSize, c.geometry.sectorSize * c.geometry.sectors * c.geometry.heads * c.geometry.cylinders);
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

// The file offset of track t of a D88.
std::uint32_t TrackAt(const std::string& d88, int t) {
  const auto byte = [&](size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(d88[at])); };
  const size_t at = 0x20 + 4 * static_cast<size_t>(t);
  return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
}

// Sectors are found by their ID within a track; those the FAT's geometry reads (its sector size,
// sectors a track and size) make the flat disk, and any other sector is no part of it.
TEST(DiskImage, D88SectorsTheFatReads) {
  // 256-byte sectors, 3 a track, 12 sectors in all: 4 tracks.
  std::string boot = BootSector(Bpb{256, 1, 1, 1, 16, 12, 0xFE, 1});
  Put16(boot, 0x18, 3);
  // Two tracks past the file system's end, one of them with its sectors renumbered.
  std::string longer = SmallD88(6, 3, '\x20', {}, boot);
  longer[TrackAt(longer, 5) + 2] = 7;
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"an extra sector in tracks 0 and 2", SmallD88(4, 3, '\x20', {0, 2}, boot)},
      {"tracks past the file system's end", longer},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLayout layout;
    std::string error;
    ASSERT_TRUE(ParseImageLayout(Span(c.bytes), nullptr, layout, error)) << error;
    EXPECT_EQ(layout.geometry.sectorSize, 256u);
    EXPECT_EQ(layout.geometry.sectors, 3u);
    ASSERT_EQ(layout.sectorOffsets.size(), 12u);
    EXPECT_EQ(c.bytes.compare(layout.sectorOffsets[0], 256, boot, 0, 256), 0);
    for (size_t i = 1; i < layout.sectorOffsets.size(); ++i)
      EXPECT_EQ(static_cast<unsigned char>(c.bytes[layout.sectorOffsets[i]]), i) << "logical sector " << i;
  }
  // A track the file system reads must hold each of its sectors.
  std::string gap = SmallD88(4, 3, '\x20', {}, boot);
  gap[TrackAt(gap, 2) + (16 + 256) + 2] = 9;  // sector 2 of track 2, stored second, renumbered
  const struct {
    const char* name;
    std::string bytes;
    const char* said;
  } bad[] = {
      {"a sector missing", gap, "track 2 of the D88 holds no sector 2 of 256 bytes"},
      {"a track missing", SmallD88(3, 3, '\x20', {}, boot), "track 3 of the D88 is missing"},
  };
  for (const auto& c : bad) {
    SCOPED_TRACE(c.name);
    ImageLayout layout;
    std::string error;
    EXPECT_FALSE(ParseImageLayout(Span(c.bytes), nullptr, layout, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
}

TEST(DiskImage, BrokenImagesSayWhatIsWrong) {
  const std::string hdi = HdiHeader(4096, 512 * 17 * 4 * 10, 512, 17, 4, 10) + std::string(512 * 17 * 4 * 10, '\0');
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
      {"an HDI that ends before its data", hdi.substr(0, 4000), nullptr, "truncated"},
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

// A partition entry of a disk: start and end as (cylinder, head, sector), the system byte.
struct Entry {
  int startCylinder, startHead, startSector, endCylinder, endHead, endSector;
  std::uint8_t system = 0xA1;  // active, FAT
  const char* name = "";
};

void PutEntry(std::string& disk, std::uint32_t sectorSize, int i, const Entry& e) {
  const size_t at = sectorSize + 32 * static_cast<size_t>(i);
  disk[at] = '\xA0';
  disk[at + 1] = static_cast<char>(e.system);
  disk[at + 8] = static_cast<char>(e.startSector);
  disk[at + 9] = static_cast<char>(e.startHead);
  Put16(disk, at + 10, static_cast<std::uint32_t>(e.startCylinder));
  disk[at + 12] = static_cast<char>(e.endSector);
  disk[at + 13] = static_cast<char>(e.endHead);
  Put16(disk, at + 14, static_cast<std::uint32_t>(e.endCylinder));
  std::string padded = e.name;
  padded.resize(16, ' ');
  disk.replace(at + 16, 16, padded);
}

// Each used entry is read with where it starts and ends; one that cannot be used keeps its place
// with the reason, and takes nothing from the others.
TEST(DiskImage, PartitionTable) {
  const DiskGeometry g{512, 17, 4, 10};
  const std::uint64_t cylinder = 512 * 17 * 4;
  std::string disk(cylinder * 10, '\0');
  PutEntry(disk, 512, 0, {1, 0, 0, 4, 0, 0, 0xA1, "MS-DOS"});
  PutEntry(disk, 512, 2, {5, 2, 3, 6, 3, 16, 0x21, "GAMES"});
  const struct {
    const char* name;
    Entry entry;
    const char* problem;  // empty: usable
  } cases[] = {
      {"whole cylinders", {1, 0, 0, 4, 0, 0}, ""},
      {"past the end of the disk", {10, 0, 0, 10, 0, 0}, "starts past the end of the disk"},
      {"far past it, where the byte offset would overflow", {0xFFFF, 0, 0, 0xFFFF, 0, 0}, "starts past the end of the disk"},
      {"on the IPL and table sectors", {0, 0, 0, 2, 0, 0}, "starts inside the partition table"},
      {"ending past the end of the disk", {7, 0, 0, 10, 0, 0}, "ends past the end of the disk"},
      {"ending before it starts", {7, 0, 0, 6, 0, 0}, "ends before it starts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string table = disk;
    PutEntry(table, 512, 1, c.entry);
    std::vector<Partition> partitions;
    std::string error;
    ASSERT_TRUE(ParsePartitionTable(Span(table), g, partitions, error)) << error;
    ASSERT_EQ(partitions.size(), 3u);
    EXPECT_EQ(partitions[0].number, 1);
    EXPECT_EQ(partitions[0].name, "MS-DOS");
    EXPECT_EQ(partitions[0].offset, cylinder);
    EXPECT_EQ(partitions[0].end, 5 * cylinder);  // cylinders 1 to 4, the last one whole
    EXPECT_TRUE(partitions[0].Active());
    EXPECT_EQ(partitions[1].number, 2);
    EXPECT_NE(partitions[1].problem.find(c.problem), std::string::npos) << partitions[1].problem;
    EXPECT_EQ(partitions[1].problem.empty(), *c.problem == '\0');
    EXPECT_EQ(partitions[2].number, 3);
    EXPECT_EQ(partitions[2].offset, ((5u * 4 + 2) * 17 + 3) * 512);
    EXPECT_EQ(partitions[2].end, ((6u * 4 + 3) * 17 + 16 + 1) * 512);  // its end sector is its last
    EXPECT_FALSE(partitions[2].Active());
    EXPECT_TRUE(partitions[2].problem.empty()) << partitions[2].problem;
  }
  std::vector<Partition> partitions;
  std::string error;
  EXPECT_FALSE(ParsePartitionTable(Span(disk.substr(0, 700)), g, partitions, error));
  EXPECT_NE(error.find("too small to hold a partition table"), std::string::npos) << error;
}

// The volume a drive opens: the entry asked for, else the first active one holding a FAT file
// system, else the first holding one; only that entry must be sound, its volume inside the entry
// and inside the file.
TEST(DiskImage, ChooseVolume) {
  const DiskGeometry g{256, 16, 2, 20};  // 256-byte sectors, as on a SASI disk: 8 KB a cylinder
  const std::uint64_t cylinder = 256 * 16 * 2;
  // A FAT volume of 1024-byte sectors filling cylinders cylinders.
  auto volume = [&](int cylinders) {
    const std::uint32_t sectors = static_cast<std::uint32_t>(cylinders * cylinder / 1024);
    return BootSector(Bpb{1024, 1, 1, 1, 16, sectors, 0xF8, 1});
  };
  // Partitions of 4 cylinders from cylinders 1, 5, 9 and 13; entries 9 to 16 hold what another
  // tool left in the table's second sector.
  auto build = [&](std::uint8_t s1, std::uint8_t s2, std::uint8_t s3) {
    std::string disk(cylinder * 20, '\0');
    PutEntry(disk, 256, 0, {1, 0, 0, 4, 0, 0, s1, "ONE"});
    PutEntry(disk, 256, 1, {5, 0, 0, 8, 0, 0, s2, "TWO"});
    PutEntry(disk, 256, 2, {9, 0, 0, 12, 0, 0, s3, "THREE"});
    PutEntry(disk, 256, 3, {13, 0, 0, 16, 0, 0, 0xA1, "NO FAT"});
    disk.replace(512, 256, std::string(256, '\xE5'));
    for (int c : {1, 5, 9}) disk.replace(c * cylinder, 512, volume(4));
    return disk;
  };
  const std::string allActive = build(0xA1, 0xA1, 0xA1), firstSleeps = build(0x21, 0xA1, 0xA1),
                    noneActive = build(0x21, 0x21, 0x21);
  std::string overrun = allActive;  // the second volume claims 6 cylinders in an entry of 4
  overrun.replace(5 * cylinder, 512, volume(6));
  std::string pastEnd = allActive;  // the first entry starts past the end of the disk
  PutEntry(pastEnd, 256, 0, {40, 0, 0, 44, 0, 0, 0xA1, "STALE"});
  const struct {
    const char* name;
    const std::string& disk;
    size_t length;  // of the file's data; 0: the whole disk
    int wanted;
    int partition;      // chosen; 0: refused
    const char* said;  // in the refusal
  } cases[] = {
      {"the first active one", allActive, 0, 0, 1, ""},
      {"a sleeping one is passed over", firstSleeps, 0, 0, 2, ""},
      {"a sleeping one opens when named", firstSleeps, 0, 1, 1, ""},
      {"none active: the first holding a FAT file system", noneActive, 0, 0, 1, ""},
      {"an unusable entry passed over", pastEnd, 0, 0, 2, ""},
      {"one past the unusable entries after the table", allActive, 0, 3, 3, ""},
      {"a file cut inside the third: the second is whole", allActive, 10 * cylinder, 2, 2, ""},
      {"a file cut inside the one named", allActive, 10 * cylinder, 3, 0, "ends at byte 106496 of the disk, but the file holds only 81920"},
      {"a file cut before the one named", allActive, 8 * cylinder, 3, 0, "starts past the end of the file"},
      {"an unusable entry named", pastEnd, 0, 1, 0, "partition #1 cannot be used: it starts past the end of the disk"},
      {"a garbage entry named", allActive, 0, 16, 0, "partition #16 cannot be used: it starts past the end of the disk"},
      {"an entry that does not exist", allActive, 0, 5, 0, "partition #5 does not exist"},
      {"no FAT file system in the one named", allActive, 0, 4, 0, "partition #4 holds no FAT file system"},
      {"a volume larger than its entry, named", overrun, 0, 2, 0, "partition #2's FAT file system is 49152 bytes long, but its partition entry holds only 32768 bytes"},
      {"the listing says active and sleeping", firstSleeps, 0, 5, 0, "#1  ONE  FAT, 32 KB, sleeping\n  #2  TWO  FAT, 32 KB, active"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ImageLayout layout;
    layout.format = ImageFormat::Hdi;
    layout.geometry = g;
    layout.partitioned = true;
    layout.diskSize = c.disk.size();
    const std::string data = c.length == 0 ? c.disk : c.disk.substr(0, c.length);
    layout.dataSize = data.size();
    ChosenVolume chosen;
    std::string error;
    const bool opened = ChooseVolume(Span(data), layout, c.wanted, chosen, error);
    EXPECT_EQ(opened, c.partition != 0) << error;
    if (opened) {
      EXPECT_EQ(chosen.partition, c.partition);
      EXPECT_EQ(chosen.offset, (4 * c.partition - 3) * cylinder);
      EXPECT_EQ(chosen.fat.bytesPerSector, 1024u);
    } else {
      EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
  }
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
