// The layouts of PC-98 disk image files (see disk_image.h); every read is checked against the
// span, every size computed without overflow, so that no input can make them read outside it.
#include "drives/disk_image.h"

#include <algorithm>
#include <cctype>

namespace qxm {
namespace {

enum class Match { Yes, NotThis, Bad };

std::uint32_t U16(ByteSpan bytes, std::uint64_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t U32(ByteSpan bytes, std::uint64_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
  return !__builtin_mul_overflow(a, b, &product);
}

bool Add(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) { return !__builtin_add_overflow(a, b, &sum); }

// sectorSize x sectors x heads x cylinders; false when it does not fit 64 bits.
bool DiskBytes(const DiskGeometry& g, std::uint64_t& bytes) {
  std::uint64_t a = 0, b = 0;
  return Multiply(g.sectorSize, g.sectors, a) && Multiply(a, g.heads, b) && Multiply(b, g.cylinders, bytes);
}

bool IsPowerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

bool IsSectorSize(std::uint32_t size) { return IsPowerOfTwo(size) && size >= 128 && size <= 4096; }

std::string Number(std::uint64_t value) { return std::to_string(value); }

Match Refuse(std::string& error, const std::string& reason) {
  error = reason;
  return Match::Bad;
}

// Whether the disk's first sector holds a FAT boot sector (a floppy or an unpartitioned disk).
bool StartsWithFat(ByteSpan disk) {
  FatVolume fat;
  std::string ignored;
  return ParseFatBootSector(disk, fat, ignored);
}

// The disk's data must lie inside the file: a header that says otherwise belongs to a truncated
// file or is broken.
Match CheckDataInFile(ByteSpan file, const char* format, std::uint64_t offset, std::uint64_t size,
                      std::string& error) {
  std::uint64_t end = 0;
  if (!Add(offset, size, end) || end > file.size())
    return Refuse(error, std::string("the ") + format + " header says the disk's data is " + Number(size) +
                             " bytes from byte " + Number(offset) + ", but the file is only " +
                             Number(file.size()) + " bytes long (truncated?)");
  return Match::Yes;
}

Match ParseHdiOrFdi(ByteSpan file, const ImageFormat* hint, ImageLayout& layout, std::string& error) {
  if (file.size() < 32) return Match::NotThis;
  const std::uint32_t reserved = U32(file, 0), headerSize = U32(file, 8), dataSize = U32(file, 12);
  DiskGeometry g{U32(file, 16), U32(file, 20), U32(file, 24), U32(file, 28)};
  if (reserved != 0 || headerSize < 32 || !IsSectorSize(g.sectorSize) || g.sectors == 0 || g.heads == 0 ||
      g.cylinders == 0)
    return Match::NotThis;
  const bool floppy = hint != nullptr ? *hint == ImageFormat::Fdi : g.heads <= 2 && g.cylinders <= 85;
  const char* name = floppy ? "FDI" : "HDI";
  std::uint64_t bytes = 0;
  if (!DiskBytes(g, bytes) || bytes != dataSize)
    return Refuse(error, std::string("the ") + name + " header's data size (" + Number(dataSize) +
                             " bytes) is not its sector size x sectors x heads x cylinders (" +
                             Number(g.sectorSize) + " x " + Number(g.sectors) + " x " + Number(g.heads) +
                             " x " + Number(g.cylinders) + ")");
  if (CheckDataInFile(file, name, headerSize, dataSize, error) != Match::Yes) return Match::Bad;
  layout = ImageLayout{};
  layout.format = floppy ? ImageFormat::Fdi : ImageFormat::Hdi;
  layout.geometry = g;
  layout.dataOffset = headerSize;
  layout.dataSize = dataSize;
  layout.partitioned = !StartsWithFat(file.subspan(headerSize, dataSize));
  return Match::Yes;
}

constexpr char kNhdMagic[] = "T98HDDIMAGE.R0";

Match ParseNhd(ByteSpan file, ImageLayout& layout, std::string& error) {
  if (file.size() < 16 || !std::equal(kNhdMagic, kNhdMagic + sizeof kNhdMagic, file.begin()))
    return Match::NotThis;
  if (file.size() < 0x200)
    return Refuse(error, "the NHD header is cut short: the file is only " + Number(file.size()) + " bytes long");
  const std::uint32_t headerSize = U32(file, 0x110);
  DiskGeometry g{U16(file, 0x11C), U16(file, 0x11A), U16(file, 0x118), U32(file, 0x114)};
  if (headerSize < 0x200)
    return Refuse(error, "the NHD header says the data starts at byte " + Number(headerSize) +
                             ", inside the 512-byte header");
  if (!IsSectorSize(g.sectorSize) || g.sectors == 0 || g.heads == 0 || g.cylinders == 0)
    return Refuse(error, "the NHD header's geometry makes no sense (sector size " + Number(g.sectorSize) +
                             ", " + Number(g.sectors) + " sectors, " + Number(g.heads) + " heads, " +
                             Number(g.cylinders) + " cylinders)");
  std::uint64_t bytes = 0;
  if (!DiskBytes(g, bytes))
    return Refuse(error, "the NHD header's geometry gives a disk larger than any file");
  if (CheckDataInFile(file, "NHD", headerSize, bytes, error) != Match::Yes) return Match::Bad;
  layout = ImageLayout{};
  layout.format = ImageFormat::Nhd;
  layout.geometry = g;
  layout.dataOffset = headerSize;
  layout.dataSize = bytes;
  layout.partitioned = !StartsWithFat(file.subspan(headerSize, bytes));
  return Match::Yes;
}

constexpr std::uint64_t kD88HeaderSize = 0x2B0;
constexpr std::uint64_t kD88TrackTable = 0x20;
constexpr int kD88Tracks = 164;

struct D88Sector {
  std::uint32_t number = 0;  // R
  std::uint64_t dataOffset = 0;
  std::uint32_t dataSize = 0;
};

Match ParseD88(ByteSpan file, const ImageFormat* hint, ImageLayout& layout, std::string& error) {
  if (file.size() < kD88TrackTable + 4) return Match::NotThis;
  const std::uint8_t protect = file[0x1A], media = file[0x1B];
  const std::uint64_t diskSize = U32(file, 0x1C);
  const bool hinted = hint != nullptr && *hint == ImageFormat::D88;
  const bool plausible = (protect == 0x00 || protect == 0x10) &&
                         (media == 0x00 || media == 0x10 || media == 0x20 || media == 0x30 || media == 0x40);
  if (!plausible || (diskSize != file.size() && !hinted)) return Match::NotThis;
  if (diskSize > file.size())
    return Refuse(error, "the D88 header says the disk is " + Number(diskSize) + " bytes long, but the file is only " +
                             Number(file.size()) + " bytes (truncated?)");
  if (diskSize < kD88TrackTable + 4)
    return Refuse(error, "the D88 header's disk size (" + Number(diskSize) + " bytes) leaves no room for its track table");
  const ByteSpan disk = file.first(diskSize);

  // The table ends where the first track begins (some writers keep 160 entries, not 164).
  std::uint64_t firstTrack = 0;
  for (int i = 0; i < kD88Tracks && kD88TrackTable + 4 * i + 4 <= disk.size(); ++i) {
    const std::uint64_t offset = U32(disk, kD88TrackTable + 4 * i);
    if (offset != 0 && (firstTrack == 0 || offset < firstTrack)) firstTrack = offset;
  }
  if (firstTrack == 0) return Refuse(error, "the D88 track table lists no track");
  if (firstTrack < kD88TrackTable + 4)
    return Refuse(error, "the D88 track table points into the header (byte " + Number(firstTrack) + ")");
  const int tableEntries = static_cast<int>(std::min<std::uint64_t>(kD88Tracks, (firstTrack - kD88TrackTable) / 4));

  std::vector<std::vector<D88Sector>> tracks(tableEntries);
  int lastTrack = -1;
  std::uint32_t sectorSize = 0;
  std::size_t sectorsPerTrack = 0;
  for (int t = 0; t < tableEntries; ++t) {
    std::uint64_t p = U32(disk, kD88TrackTable + 4 * t);
    if (p == 0) continue;
    if (p >= disk.size())
      return Refuse(error, "the D88 track table points outside the file: track " + Number(t) + " at byte " +
                               Number(p) + " of " + Number(disk.size()));
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k == 0 || k < count; ++k) {
      if (p + 16 > disk.size())
        return Refuse(error, "track " + Number(t) + " of the D88 runs past the end of the file");
      if (k == 0) count = U16(disk, p + 4);
      if (count == 0 || count > 255)
        return Refuse(error, "track " + Number(t) + " of the D88 says it holds " + Number(count) + " sectors");
      D88Sector sector{disk[p + 2], p + 16, U16(disk, p + 14)};
      if (sector.dataOffset + sector.dataSize > disk.size())
        return Refuse(error, "a sector of track " + Number(t) + " of the D88 runs past the end of the file");
      tracks[t].push_back(sector);
      p = sector.dataOffset + sector.dataSize;
    }
    if (lastTrack < 0) {
      sectorSize = tracks[t][0].dataSize;
      sectorsPerTrack = tracks[t].size();
    }
    lastTrack = t;
  }
  if (!IsSectorSize(sectorSize))
    return Refuse(error, "the D88's sectors hold " + Number(sectorSize) + " bytes, no sector size of a FAT disk");

  // A FAT file system is read as one run of equal sectors: every track up to the last one
  // present must be there, with the same sectors numbered from 1.
  ImageLayout d88;
  d88.format = ImageFormat::D88;
  for (int t = 0; t <= lastTrack; ++t) {
    std::vector<D88Sector>& sectors = tracks[t];
    if (sectors.empty()) return Refuse(error, "track " + Number(t) + " of the D88 is missing");
    if (sectors.size() != sectorsPerTrack)
      return Refuse(error, "track " + Number(t) + " of the D88 holds " + Number(sectors.size()) + " sectors, not " +
                               Number(sectorsPerTrack) + " as the first track");
    std::sort(sectors.begin(), sectors.end(), [](const D88Sector& a, const D88Sector& b) { return a.number < b.number; });
    for (std::size_t k = 0; k < sectors.size(); ++k) {
      if (sectors[k].number != k + 1 || sectors[k].dataSize != sectorSize)
        return Refuse(error, "track " + Number(t) + " of the D88 is not a run of sectors 1 to " +
                                 Number(sectorsPerTrack) + " of " + Number(sectorSize) + " bytes");
      d88.sectorOffsets.push_back(sectors[k].dataOffset);
    }
  }
  const bool oneSided = media == 0x30 || media == 0x40;
  d88.geometry = DiskGeometry{sectorSize, static_cast<std::uint32_t>(sectorsPerTrack), oneSided ? 1u : 2u,
                              static_cast<std::uint32_t>(oneSided ? lastTrack + 1 : (lastTrack + 2) / 2)};
  d88.dataSize = static_cast<std::uint64_t>(d88.sectorOffsets.size()) * sectorSize;
  d88.writeProtected = protect != 0;
  layout = std::move(d88);
  return Match::Yes;
}

struct RawFloppySize {
  std::uint64_t bytes;
  DiskGeometry geometry;
};
constexpr RawFloppySize kRawFloppies[] = {
    {1261568, {1024, 8, 2, 77}},  // 2HD, the PC-98's own
    {1474560, {512, 18, 2, 80}},  // 1.44 MB
    {737280, {512, 9, 2, 80}},    // 720 KB
    {655360, {512, 8, 2, 80}},    // 640 KB 2DD
};

Match ParseRawFloppy(ByteSpan file, ImageLayout& layout, std::string& error) {
  for (const RawFloppySize& raw : kRawFloppies) {
    if (file.size() != raw.bytes) continue;
    FatVolume fat;
    std::string reason;
    if (!ParseFatBootSector(file, fat, reason))
      return Refuse(error, "its size is a raw floppy's (" + Number(raw.bytes) + " bytes), but " + reason);
    layout = ImageLayout{};
    layout.format = ImageFormat::RawFloppy;
    layout.geometry = raw.geometry;
    layout.dataSize = raw.bytes;
    return Match::Yes;
  }
  return Match::NotThis;
}

Match ParseAs(ImageFormat format, ByteSpan file, const ImageFormat* hint, ImageLayout& layout, std::string& error) {
  switch (format) {
    case ImageFormat::Nhd: return ParseNhd(file, layout, error);
    case ImageFormat::D88: return ParseD88(file, hint, layout, error);
    case ImageFormat::Hdi:
    case ImageFormat::Fdi: return ParseHdiOrFdi(file, hint, layout, error);
    case ImageFormat::RawFloppy: return ParseRawFloppy(file, layout, error);
  }
  return Match::NotThis;
}

std::string TrimName(ByteSpan bytes) {
  std::string name(bytes.begin(), bytes.end());
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

}  // namespace

const char* ImageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Hdi: return "HDI";
    case ImageFormat::Nhd: return "NHD";
    case ImageFormat::Fdi: return "FDI";
    case ImageFormat::RawFloppy: return "raw floppy";
    case ImageFormat::D88: return "D88";
  }
  return "?";
}

bool FormatFromExtension(const std::string& fileName, ImageFormat& format) {
  const std::size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return false;
  std::string extension = fileName.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const struct {
    const char* extension;
    ImageFormat format;
  } kExtensions[] = {{"hdi", ImageFormat::Hdi}, {"nhd", ImageFormat::Nhd}, {"fdi", ImageFormat::Fdi},
                     {"d88", ImageFormat::D88}, {"d98", ImageFormat::D88}, {"88d", ImageFormat::D88},
                     {"98d", ImageFormat::D88}, {"hdm", ImageFormat::RawFloppy}, {"tfd", ImageFormat::RawFloppy},
                     {"xdf", ImageFormat::RawFloppy}, {"dup", ImageFormat::RawFloppy}, {"img", ImageFormat::RawFloppy}};
  for (const auto& known : kExtensions) {
    if (extension == known.extension) {
      format = known.format;
      return true;
    }
  }
  return false;
}

bool ParseImageLayout(ByteSpan file, const ImageFormat* hint, ImageLayout& layout, std::string& error) {
  if (hint != nullptr) {
    const Match match = ParseAs(*hint, file, hint, layout, error);
    if (match != Match::NotThis) return match == Match::Yes;
  }
  for (ImageFormat format : {ImageFormat::Nhd, ImageFormat::D88, ImageFormat::Hdi, ImageFormat::RawFloppy}) {
    const Match match = ParseAs(format, file, nullptr, layout, error);
    if (match != Match::NotThis) return match == Match::Yes;
  }
  error = "not a disk image: no HDI, NHD, FDI or D88 header, and its size (" + Number(file.size()) +
          " bytes) is no raw floppy's";
  return false;
}

bool ParsePartitionTable(ByteSpan disk, const DiskGeometry& geometry, std::vector<Partition>& partitions,
                         std::string& error) {
  partitions.clear();
  constexpr std::uint64_t kEntries = 16, kEntrySize = 32;
  const std::uint64_t table = geometry.sectorSize;
  if (!IsSectorSize(geometry.sectorSize) || disk.size() < table + kEntries * kEntrySize) {
    error = "the disk is too small to hold a partition table (" + Number(disk.size()) + " bytes)";
    return false;
  }
  for (std::uint64_t i = 0; i < kEntries; ++i) {
    const ByteSpan e = disk.subspan(table + i * kEntrySize, kEntrySize);
    if (e[0] == 0) continue;
    Partition p;
    p.number = static_cast<int>(i + 1);
    p.boot = e[0];
    p.system = e[1];
    p.startSector = e[8];
    p.startHead = e[9];
    p.startCylinder = U16(e, 10);
    p.endSector = e[12];
    p.endHead = e[13];
    p.endCylinder = U16(e, 14);
    p.name = TrimName(e.subspan(16, 16));
    std::uint64_t track = 0, sector = 0;
    const bool fits = Multiply(p.startCylinder, geometry.heads, track) && Add(track, p.startHead, track) &&
                      Multiply(track, geometry.sectors, sector) && Add(sector, p.startSector, sector) &&
                      Multiply(sector, geometry.sectorSize, p.offset);
    if (!fits || p.offset >= disk.size()) {
      error = "partition " + Number(p.number) + " starts past the end of the disk (cylinder " +
              Number(p.startCylinder) + ", head " + Number(p.startHead) + ", sector " + Number(p.startSector) +
              "; the disk holds " + Number(disk.size()) + " bytes)";
      return false;
    }
    if (p.offset < table + kEntries * kEntrySize) {
      error = "partition " + Number(p.number) + " starts inside the partition table";
      return false;
    }
    partitions.push_back(p);
  }
  return true;
}

bool ParseFatBootSector(ByteSpan volume, FatVolume& fat, std::string& error) {
  if (volume.size() < 512) {
    error = "no FAT boot sector: only " + Number(volume.size()) + " bytes are left for it";
    return false;
  }
  const std::uint32_t bytesPerSector = U16(volume, 0x0B), sectorsPerCluster = volume[0x0D];
  const std::uint32_t reserved = U16(volume, 0x0E), fats = volume[0x10], rootEntries = U16(volume, 0x11);
  const std::uint32_t media = volume[0x15];
  std::uint64_t totalSectors = U16(volume, 0x13);
  if (totalSectors == 0) totalSectors = U32(volume, 0x20);
  std::uint64_t fatSectors = U16(volume, 0x16);
  if (fatSectors == 0) fatSectors = U32(volume, 0x24);
  auto refuse = [&](const std::string& what) {
    error = "no FAT file system: the boot sector's " + what;
    return false;
  };
  if (!IsSectorSize(bytesPerSector)) return refuse("sector size (" + Number(bytesPerSector) + ") is not 128 to 4096");
  if (!IsPowerOfTwo(sectorsPerCluster) || sectorsPerCluster > 128)
    return refuse("sectors per cluster (" + Number(sectorsPerCluster) + ") is not a power of two up to 128");
  if (reserved == 0) return refuse("reserved sector count is 0");
  if (fats == 0 || fats > 4) return refuse("number of FATs (" + Number(fats) + ") is not 1 to 4");
  if (media < 0xF0) return refuse("media byte (" + Number(media) + ") is no FAT media byte");
  if (totalSectors == 0) return refuse("sector count is 0");
  if (fatSectors == 0) return refuse("FAT size is 0");
  const std::uint64_t rootSectors = (static_cast<std::uint64_t>(rootEntries) * 32 + bytesPerSector - 1) / bytesPerSector;
  const std::uint64_t metadata = reserved + fats * fatSectors + rootSectors;
  if (metadata >= totalSectors)
    return refuse("FATs and root directory (" + Number(metadata) + " sectors) fill the whole volume (" +
                  Number(totalSectors) + " sectors)");
  std::uint64_t size = 0;
  if (!Multiply(totalSectors, bytesPerSector, size) || size > volume.size()) {
    error = "the FAT file system is " + (size != 0 ? Number(size) : std::string("more than")) +
            " bytes long, but only " + Number(volume.size()) + " bytes of the disk are left from its start";
    return false;
  }
  fat = FatVolume{bytesPerSector, totalSectors, size};
  return true;
}

}  // namespace qxm
