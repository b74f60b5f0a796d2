// The layouts of PC-98 disk image files (see disk_image.h); every read is checked against the
// span, every size computed without overflow, so that no input can make them read outside it.
#include "drives/disk_image.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "store/sjis.h"

namespace qxm {
namespace {

// Recognises a disk image from its bytes, describes where the disk's data lies, and picks the FAT
// volume to open in it. ParseImageLayout runs the format parsers, which answer Yes with a filled
// layout, NotThis so that another format is tried, or Bad with the error set, which ends the
// search. ChooseVolume comes second: it takes the disk's bytes and that layout, reads the
// partition table where there is one, and accepts a volume only if it fits both its place on the
// disk and the bytes the file holds. No state is kept between calls; results and messages travel
// through reference arguments.
enum class Match { Yes, NotThis, Bad };

// Little-endian: the bytes 00 04 read as 0x0400, 1024. There is no bounds check here, so the
// caller must first have shown that at + 1 lies in the span (at + 3 for U32).
std::uint32_t U16(ByteSpan bytes, std::uint64_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8;
}

std::uint32_t U32(ByteSpan bytes, std::uint64_t at) { return U16(bytes, at) | U16(bytes, at + 2) << 16; }

// The builtin returns true on overflow, hence the negation. After false, product holds a wrapped
// value and must not be used.
bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& product) {
  return !__builtin_mul_overflow(a, b, &product);
}

bool Add(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) { return !__builtin_add_overflow(a, b, &sum); }

// sectorSize x sectors x heads x cylinders; false when it does not fit 64 bits.
bool DiskBytes(const DiskGeometry& g, std::uint64_t& bytes) {
  // Multiplies step by step and stops at the first overflow, so bytes means something only after
  // true. 1024 x 8 x 2 x 77 gives 8192, 16384 and then 1261568.
  std::uint64_t a = 0, b = 0;
  return Multiply(g.sectorSize, g.sectors, a) && Multiply(a, g.heads, b) && Multiply(b, g.cylinders, bytes);
}

// Clearing the lowest set bit leaves nothing of a power of two: 512 & 511 is 0, while 768 & 767 is
// 512. Zero would pass that test too, so it is ruled out first.
bool IsPowerOfTwo(std::uint64_t value) { return value != 0 && (value & (value - 1)) == 0; }

// Passes 128, 256, 512, 1024, 2048 and 4096. Since 0 fails, code behind this check may divide by
// the size.
bool IsSectorSize(std::uint32_t size) { return IsPowerOfTwo(size) && size >= 128 && size <= 4096; }

std::string Number(std::uint64_t value) { return std::to_string(value); }

// Returns Bad so that a parser can set the message and leave in one statement. A reason built from
// error itself, as ParseD88 does, works because the joined string is complete before error is
// assigned.
Match Refuse(std::string& error, const std::string& reason) {
  error = reason;
  return Match::Bad;
}

// Whether the disk's first sector holds a FAT boot sector (a floppy or an unpartitioned disk)
// whose file system fits the disk (of diskBytes; the file may hold less of it).
bool StartsWithFat(ByteSpan data, std::uint64_t diskBytes) {
  // A failed read is no error here: SetFlatData takes it to mean that the disk has a partition
  // table, so the reason is dropped.
  FatVolume fat;
  std::string ignored;
  return ReadFatBootSector(data, fat, ignored) && fat.size <= diskBytes;
}

// The disk's data lies at offset in the file; a file that ends before it holds none of it.
Match CheckDataStarts(ByteSpan file, const char* format, std::uint64_t offset, std::string& error) {
  // An offset equal to the file's size is refused too, as no byte of data would be left.
  // SetFlatData relies on this: its subtraction file.size() - offset would wrap for a larger
  // offset.
  if (offset < file.size()) return Match::Yes;
  return Refuse(error, std::string("the ") + format + " header says the disk's data starts at byte " + Number(offset) +
                           ", but the file is only " + Number(file.size()) + " bytes long (truncated?)");
}

// The flat formats: the disk is as large as its geometry gives; the file may hold less of it
// (cut short), which ChooseVolume allows where the volume opened is whole.
void SetFlatData(ByteSpan file, std::uint64_t offset, std::uint64_t diskBytes, ImageLayout& layout) {
  layout.dataOffset = offset;
  layout.diskSize = diskBytes;
  // With a 4096-byte header, a geometry of 1261568 bytes and a file of 1000000, dataSize is 995904
  // while diskSize stays 1261568. The later checks need both numbers to tell a cut file from a
  // volume too big for its disk.
  layout.dataSize = std::min<std::uint64_t>(diskBytes, file.size() - offset);
  layout.partitioned = !StartsWithFat(file.subspan(offset, layout.dataSize), diskBytes);
}

// This header has no signature, so values that do not fit mean NotThis rather than Bad. Only a
// data offset beyond the file is refused outright, once the rest of the header has been accepted.
Match ParseHdiOrFdi(ByteSpan file, const ImageFormat* hint, ImageLayout& layout, std::string& error) {
  if (file.size() < 32) return Match::NotThis;
  const std::uint32_t reserved = U32(file, 0), headerSize = U32(file, 8), sizeField = U32(file, 12);
  DiskGeometry g{U32(file, 16), U32(file, 20), U32(file, 24), U32(file, 28)};
  std::uint64_t bytes = 0;
  if (reserved != 0 || headerSize < 32 || !IsSectorSize(g.sectorSize) || g.sectors == 0 || g.heads == 0 ||
      g.cylinders == 0 || !DiskBytes(g, bytes))
    return Match::NotThis;
  // Emulators never read the size field, and their writers fill it in their own ways (the data's
  // size, that with the header, or 0): the geometry gives the layout. The field only helps tell
  // the header from other bytes when no extension says what the file is.
  const bool hinted = hint != nullptr && (*hint == ImageFormat::Hdi || *hint == ImageFormat::Fdi);
  // For 1261568 bytes of data behind a 4096-byte header, a size field of 0, 1261568 or 1265664
  // passes. With any other value the file itself must be exactly 1265664 bytes long.
  if (!hinted && sizeField != 0 && sizeField != bytes && sizeField != bytes + headerSize &&
      file.size() != bytes + headerSize)
    return Match::NotThis;
  // The extension decides when there is one to go by. Without it the geometry does: 2 heads and 77
  // cylinders make a floppy, 8 heads a hard disk.
  const bool floppy = hint != nullptr ? *hint == ImageFormat::Fdi : g.heads <= 2 && g.cylinders <= 85;
  if (CheckDataStarts(file, floppy ? "FDI" : "HDI", headerSize, error) != Match::Yes) return Match::Bad;
  // The layout is replaced only after the last check that can fail, so a refusal leaves the
  // caller's layout as it was, and a success carries nothing over from an earlier use.
  layout = ImageLayout{};
  layout.format = floppy ? ImageFormat::Fdi : ImageFormat::Hdi;
  layout.geometry = g;
  SetFlatData(file, headerSize, bytes, layout);
  return Match::Yes;
}

constexpr char kNhdMagic[] = "T98HDDIMAGE.R0";

Match ParseNhd(ByteSpan file, ImageLayout& layout, std::string& error) {
  // sizeof counts the terminating zero, so 15 bytes are compared, the 14 characters and a zero
  // byte after them. Once they match, the file is taken for an NHD and later faults are Bad, not
  // NotThis.
  if (file.size() < 16 || !std::equal(kNhdMagic, kNhdMagic + sizeof kNhdMagic, file.begin()))
    return Match::NotThis;
  if (file.size() < 0x200)
    return Refuse(error, "the NHD header is cut short: the file is only " + Number(file.size()) + " bytes long");
  const std::uint32_t headerSize = U32(file, 0x110);
  // The header stores these in the reverse of DiskGeometry's order: cylinders first, in 32 bits,
  // then heads, sectors and sector size in 16 bits each. The last byte read is 0x11D, covered by
  // the 0x200 check above.
  DiskGeometry g{U16(file, 0x11C), U16(file, 0x11A), U16(file, 0x118), U32(file, 0x114)};
  if (headerSize < 0x200)
    return Refuse(error, "the NHD header says the data starts at byte " + Number(headerSize) +
                             ", inside the 512-byte header");
  if (!IsSectorSize(g.sectorSize) || g.sectors == 0 || g.heads == 0 || g.cylinders == 0)
    return Refuse(error, "the NHD header's geometry makes no sense (sector size " + Number(g.sectorSize) +
                             ", " + Number(g.sectors) + " sectors, " + Number(g.heads) + " heads, " +
                             Number(g.cylinders) + " cylinders)");
  // Even with a checked sector size the product can overflow: the fields allow up to about 2^12 x
  // 2^16 x 2^16 x 2^32, which is 2^76.
  std::uint64_t bytes = 0;
  if (!DiskBytes(g, bytes))
    return Refuse(error, "the NHD header's geometry gives a disk larger than any file");
  if (CheckDataStarts(file, "NHD", headerSize, error) != Match::Yes) return Match::Bad;
  layout = ImageLayout{};
  layout.format = ImageFormat::Nhd;
  layout.geometry = g;
  SetFlatData(file, headerSize, bytes, layout);
  return Match::Yes;
}

constexpr std::uint64_t kD88HeaderSize = 0x2B0;
// Entries are 4-byte offsets counted from the start of the disk, 0 for a track that is absent.
// Entry t stands at 0x20 + 4t, so track 2 is at 0x28.
constexpr std::uint64_t kD88TrackTable = 0x20;
constexpr int kD88Tracks = 164;

// dataOffset points at the sector's data, past its 16-byte header, and counts from the start of
// the disk. dataSize is the length the header states, which may differ between sectors of one
// track.
struct D88Sector {
  std::uint32_t number = 0;  // R
  std::uint64_t dataOffset = 0;
  std::uint32_t dataSize = 0;
};

// The sectors of one track of a D88, in the order the file holds them; false with the reason
// when they do not lie inside the disk.
bool ReadD88Track(ByteSpan disk, int track, std::uint64_t p, std::vector<D88Sector>& sectors, std::string& error) {
  sectors.clear();
  if (p >= disk.size()) {
    error = "the D88 track table points outside the file: track " + Number(track) + " at byte " + Number(p) +
            " of " + Number(disk.size());
    return false;
  }
  std::uint32_t count = 0;
  // The sector count is known only from the first sector's header, so the loop always enters once
  // and takes its limit there. Sectors are chained by their sizes: a header at 0x2B0 with 1024
  // bytes of data puts the next header at 0x6C0. The sums cannot wrap, as p starts as a 32-bit
  // offset and is checked against the disk's size before each step.
  for (std::uint32_t k = 0; k == 0 || k < count; ++k) {
    if (p + 16 > disk.size()) {
      error = "track " + Number(track) + " of the D88 runs past the end of the file";
      return false;
    }
    if (k == 0) count = U16(disk, p + 4);
    if (count == 0 || count > 255) {
      error = "track " + Number(track) + " of the D88 says it holds " + Number(count) + " sectors";
      return false;
    }
    const D88Sector sector{disk[p + 2], p + 16, U16(disk, p + 14)};
    if (sector.dataOffset + sector.dataSize > disk.size()) {
      error = "a sector of track " + Number(track) + " of the D88 runs past the end of the file";
      return false;
    }
    sectors.push_back(sector);
    p = sector.dataOffset + sector.dataSize;
  }
  return true;
}

// The sector numbered r of sectorSize bytes in a track (emulators find a sector by its ID, in
// whatever order the track holds them); nullptr when the track has none.
const D88Sector* FindD88Sector(const std::vector<D88Sector>& sectors, std::uint32_t r, std::uint32_t sectorSize) {
  // Where two sectors match, the first in the file wins. The pointer refers into the vector and
  // dies when ReadD88Track fills it with the next track.
  for (const D88Sector& sector : sectors)
    if (sector.number == r && sector.dataSize == sectorSize) return &sector;
  return nullptr;
}

Match ParseD88(ByteSpan file, const ImageFormat* hint, ImageLayout& layout, std::string& error) {
  if (file.size() < kD88TrackTable + 4) return Match::NotThis;
  const std::uint8_t protect = file[0x1A], media = file[0x1B];
  const std::uint64_t diskSize = U32(file, 0x1C);
  const bool hinted = hint != nullptr && *hint == ImageFormat::D88;
  // The media type's high nibble says the kind of disk (0 2D, 1 2DD, 2 2HD, 3 1D, 4 1DD); writers
  // put their own marks in the low one (0x21 for a 1.44 MB disk, say). The sectors say the rest.
  const bool plausible = (protect == 0x00 || protect == 0x10) && (media >> 4) <= 4;
  // Without a D88 extension the stated size must equal the file's length exactly, since the other
  // two bytes alone prove little. With the extension a mismatch is let through, and a file that is
  // too short is handled as cut.
  if (!plausible || (diskSize != file.size() && !hinted)) return Match::NotThis;
  if (diskSize < kD88TrackTable + 4)
    return Refuse(error, "the D88 header's disk size (" + Number(diskSize) + " bytes) leaves no room for its track table");
  const bool cut = diskSize > file.size();
  // Takes the smaller of the two sizes: bytes after the stated end are ignored, and a cut disk
  // ends where the file does. The offsets below are checked against this span, not against the
  // file.
  const ByteSpan disk = file.first(std::min<std::uint64_t>(diskSize, file.size()));
  const std::string truncated = cut ? " (the header says the disk is " + Number(diskSize) + " bytes long, but the file is only " +
                                          Number(file.size()) + ": truncated?)"
                                    : std::string();

  // The table ends where the first track begins (some writers keep 160 entries, not 164).
  std::uint64_t firstTrack = 0;
  // The table need not be in order, so the smallest non-zero offset is sought, not just the first
  // entry.
  for (int i = 0; i < kD88Tracks && kD88TrackTable + 4 * i + 4 <= disk.size(); ++i) {
    const std::uint64_t offset = U32(disk, kD88TrackTable + 4 * i);
    if (offset != 0 && (firstTrack == 0 || offset < firstTrack)) firstTrack = offset;
  }
  if (firstTrack == 0) return Refuse(error, "the D88 track table lists no track");
  if (firstTrack < kD88TrackTable + 4)
    return Refuse(error, "the D88 track table points into the header (byte " + Number(firstTrack) + ")");
  // Entries past the end of a cut file are read as absent.
  const int tableEntries = static_cast<int>(std::min<std::uint64_t>(
      {std::uint64_t{kD88Tracks}, (firstTrack - kD88TrackTable) / 4, (disk.size() - kD88TrackTable) / 4}));
  // A first track at 0x2A0 leaves room for 0x280 / 4 = 160 entries. Tracks beyond the table give
  // 0, the same as an absent one, so callers may ask for a track number past its end.
  auto trackOffset = [&](int t) { return t < tableEntries ? U32(disk, kD88TrackTable + 4 * t) : 0u; };
  int lastTrack = -1;
  for (int t = 0; t < tableEntries; ++t)
    if (trackOffset(t) != 0) lastTrack = t;

  std::vector<D88Sector> sectors;
  // Track 0 is read before the others because its boot sector gives the sector size and the FAT
  // geometry that the loop over the tracks needs.
  if (trackOffset(0) == 0) return Refuse(error, "track 0 of the D88 is missing");
  if (!ReadD88Track(disk, 0, trackOffset(0), sectors, error)) return Refuse(error, error + truncated);
  // The boot sector is sector 1 of track 0; its size is every sector's size.
  const auto boot = std::find_if(sectors.begin(), sectors.end(), [](const D88Sector& s) { return s.number == 1; });
  if (boot == sectors.end()) return Refuse(error, "track 0 of the D88 holds no sector 1");
  const std::uint32_t sectorSize = boot->dataSize;
  if (!IsSectorSize(sectorSize))
    return Refuse(error, "the D88's sectors hold " + Number(sectorSize) + " bytes, no sector size of a FAT disk");
  // The FAT's geometry says which sectors the file system reads: its sectors a track and its
  // size give the tracks it spans. A track may hold other sectors beside them. Without a FAT
  // boot sector, the run of sectors from 1 in track 0 and every track up to the last one.
  std::uint32_t perTrack = 0;
  // The default without a usable FAT. In that case perTrack is counted up from sector 1: it
  // reaches at least 1, because the boot sector itself matches, and at most 255, because a
  // sector's number is one byte.
  int tracksUsed = lastTrack + 1;
  FatVolume fat;
  std::string ignored;
  // The span runs on past the boot sector because ReadFatBootSector wants 512 bytes, and a sector
  // may hold only 128 or 256. The fields it reads end at byte 0x27, inside even the smallest
  // sector. A FAT whose sector size differs from the stored one is not used, as its sectors would
  // not match the disk's one to one.
  if (ReadFatBootSector(disk.subspan(boot->dataOffset), fat, ignored) &&
      fat.bytesPerSector == sectorSize && fat.sectorsPerTrack >= 1 && fat.sectorsPerTrack <= 255) {
    // The track count is rounded up: 1232 sectors at 8 a track need 154 tracks, 1233 need 155. The
    // cap is one more than the table can list, so a larger file system runs into a missing track
    // and is refused instead of being shortened.
    perTrack = fat.sectorsPerTrack;
    // More tracks than a table lists end at the first one missing.
    tracksUsed = static_cast<int>(std::min<std::uint64_t>((fat.totalSectors + perTrack - 1) / perTrack, kD88Tracks + 1));
  } else {
    while (FindD88Sector(sectors, perTrack + 1, sectorSize) != nullptr) ++perTrack;
  }

  // Built apart and moved into layout at the end, so a refusal halfway through the tracks leaves
  // the caller's layout alone.
  ImageLayout d88;
  d88.format = ImageFormat::D88;
  for (int t = 0; t < tracksUsed; ++t) {
    if (trackOffset(t) == 0)
      return Refuse(error, "track " + Number(t) + " of the D88 is missing" + (t > lastTrack ? truncated : std::string()));
    // Track 0 is still in sectors from above. Each later track overwrites the vector, which is why
    // only offsets are kept, not pointers to its sectors.
    if (t > 0 && !ReadD88Track(disk, t, trackOffset(t), sectors, error)) return Refuse(error, error + truncated);
    // Sectors are listed by number, whatever their order in the file, so the list is indexed by
    // sector of the disk: track t, sector r is at t x perTrack + r - 1. With 8 a track, sector 3
    // of track 2 is entry 18.
    for (std::uint32_t r = 1; r <= perTrack; ++r) {
      const D88Sector* sector = FindD88Sector(sectors, r, sectorSize);
      if (sector == nullptr)
        return Refuse(error, "track " + Number(t) + " of the D88 holds no sector " + Number(r) + " of " +
                                 Number(sectorSize) + " bytes (its FAT reads sectors 1 to " + Number(perTrack) + ")");
      d88.sectorOffsets.push_back(sector->dataOffset);
    }
  }
  // On a two-sided disk two tracks make a cylinder, and an odd last track counts as a whole one:
  // 154 tracks give 77 cylinders, 155 give 78.
  const bool oneSided = (media >> 4) == 3 || (media >> 4) == 4;
  d88.geometry = DiskGeometry{sectorSize, perTrack, oneSided ? 1u : 2u,
                              static_cast<std::uint32_t>(oneSided ? tracksUsed : (tracksUsed + 1) / 2)};
  d88.dataSize = static_cast<std::uint64_t>(d88.sectorOffsets.size()) * sectorSize;
  d88.diskSize = d88.dataSize;
  d88.writeProtected = protect != 0;
  layout = std::move(d88);
  return Match::Yes;
}

// bytes must equal the product of the geometry, because ParseRawFloppy takes the one as the disk's
// size and passes on the other without comparing them. The sizes must also differ from each other,
// as the size alone picks the entry.
struct RawFloppySize {
  std::uint64_t bytes;
  DiskGeometry geometry;
};
constexpr RawFloppySize kRawFloppies[] = {
    {1261568, {1024, 8, 2, 77}},  // 2HD, the PC-98's own
    {1474560, {512, 18, 2, 80}},  // 1.44 MB
    {1228800, {512, 15, 2, 80}},  // 2HC
    {737280, {512, 9, 2, 80}},    // 720 KB
    {655360, {512, 8, 2, 80}},    // 640 KB 2DD
};

Match ParseRawFloppy(ByteSpan file, ImageLayout& layout, std::string& error) {
  for (const RawFloppySize& raw : kRawFloppies) {
    if (file.size() != raw.bytes) continue;
    FatVolume fat;
    std::string reason;
    // A matching size without a whole FAT file system is Bad, so the user hears what is wrong with
    // the boot sector and not merely that the file is no disk image.
    if (!ParseFatBootSector(file, fat, reason))
      return Refuse(error, "its size is a raw floppy's (" + Number(raw.bytes) + " bytes), but " + reason);
    layout = ImageLayout{};
    layout.format = ImageFormat::RawFloppy;
    layout.geometry = raw.geometry;
    layout.dataSize = raw.bytes;
    layout.diskSize = raw.bytes;
    return Match::Yes;
  }
  return Match::NotThis;
}

// The hint goes only to the parsers whose headers can be mistaken for other bytes. NHD has its
// signature and a raw floppy its exact size, so a name would add nothing.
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

// Drops the padding at the end only; spaces inside the name stay. The name is still Shift-JIS,
// whose second bytes are never a space or zero, so no character is cut in half.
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
  // A slash after the last dot means the dot belongs to a directory: "disks.98/image" has no
  // extension.
  if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return false;
  std::string extension = fileName.substr(dot + 1);
  // The cast matters for names outside ASCII: std::tolower is undefined for the negative values a
  // plain char may have.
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
  // The hinted format goes first, with its looser checks. If it answers NotThis, the file is tried
  // as if it had no extension, so a misnamed image can still open; a Bad answer ends the search
  // with that format's message.
  if (hint != nullptr) {
    const Match match = ParseAs(*hint, file, hint, layout, error);
    if (match != Match::NotThis) return match == Match::Yes;
  }
  // The strongest evidence comes first: a signature, then headers judged by their values, and last
  // a bare file size. Fdi is not listed because the Hdi parser recognises both and names the
  // result itself.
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
  // The table is the disk's second sector onwards, 16 entries of 32 bytes: bytes 512 to 1023 with
  // 512-byte sectors, 256 to 767 with 256-byte ones.
  const std::uint64_t table = geometry.sectorSize, tableEnd = table + kEntries * kEntrySize;
  if (!IsSectorSize(geometry.sectorSize) || disk.size() < tableEnd) {
    error = "the disk is too small to hold a partition table (" + Number(disk.size()) + " bytes)";
    return false;
  }
  std::uint64_t diskBytes = 0;
  // A size beyond 64 bits becomes the largest value, so the comparisons below refuse nothing on
  // its account.
  if (!DiskBytes(geometry, diskBytes)) diskBytes = UINT64_MAX;
  // The byte offset of (cylinder, head, sector); false when it does not fit 64 bits.
  auto at = [&](std::uint64_t cylinder, std::uint64_t head, std::uint64_t sector, std::uint64_t& offset) {
    // Sectors count from 0 here, unlike the numbers in a D88. With 8 heads, 17 sectors and 512
    // bytes, cylinder 1, head 0, sector 0 is 8 tracks, 136 sectors, 69632 bytes in.
    std::uint64_t track = 0, index = 0;
    return Multiply(cylinder, geometry.heads, track) && Add(track, head, track) &&
           Multiply(track, geometry.sectors, index) && Add(index, sector, index) &&
           Multiply(index, geometry.sectorSize, offset);
  };
  for (std::uint64_t i = 0; i < kEntries; ++i) {
    const ByteSpan e = disk.subspan(table + i * kEntrySize, kEntrySize);
    if (e[0] == 0) continue;
    Partition p;
    // The number is the entry's place in the table, not a count of those in use: an entry in the
    // third slot is #3 even if the first two are empty.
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
    // The entry names the last sector, while p.end is the first byte after it. An end of cylinder
    // 100, head 0, sector 0 is read as the whole of cylinder 100, so p.end is where cylinder 101
    // starts.
    const bool wholeCylinder = p.endHead == 0 && p.endSector == 0;
    const bool endFits = wholeCylinder ? at(p.endCylinder + 1ull, 0, 0, p.end)
                                       : at(p.endCylinder, p.endHead, p.endSector + 1ull, p.end);
    // Only the first fault found is recorded, and a faulty entry stays in the list so that
    // messages can show it. An entry with an empty problem therefore has tableEnd <= offset < end
    // <= diskBytes, which the subtractions in ChooseVolume rely on.
    if (!at(p.startCylinder, p.startHead, p.startSector, p.offset) || p.offset >= diskBytes) {
      p.problem = "starts past the end of the disk (cylinder " + Number(p.startCylinder) + ", head " +
                  Number(p.startHead) + ", sector " + Number(p.startSector) + "; the disk holds " +
                  Number(diskBytes) + " bytes)";
    } else if (p.offset < tableEnd) {
      p.problem = "starts inside the partition table";
    } else if (!endFits || p.end > diskBytes) {
      p.problem = "ends past the end of the disk (cylinder " + Number(p.endCylinder) + ", head " +
                  Number(p.endHead) + ", sector " + Number(p.endSector) + "; the disk holds " +
                  Number(diskBytes) + " bytes)";
    } else if (p.end <= p.offset) {
      p.problem = "ends before it starts (end cylinder " + Number(p.endCylinder) + ", head " + Number(p.endHead) +
                  ", sector " + Number(p.endSector) + ")";
    }
    partitions.push_back(p);
  }
  return true;
}

bool ReadFatBootSector(ByteSpan volume, FatVolume& fat, std::string& error) {
  if (volume.size() < 512) {
    error = "no FAT boot sector: only " + Number(volume.size()) + " bytes are left for it";
    return false;
  }
  const std::uint32_t bytesPerSector = U16(volume, 0x0B), sectorsPerCluster = volume[0x0D];
  const std::uint32_t reserved = U16(volume, 0x0E), fats = volume[0x10], rootEntries = U16(volume, 0x11);
  const std::uint32_t media = volume[0x15];
  std::uint64_t totalSectors = U16(volume, 0x13);
  // A 16-bit count of 0 means that the 32-bit field further on holds it; the FAT size below works
  // the same way.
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
  // Rounded up to whole sectors: 100 entries of 32 bytes are 3200 bytes, which take 4 sectors of
  // 1024. No root entries give 0.
  const std::uint64_t rootSectors = (static_cast<std::uint64_t>(rootEntries) * 32 + bytesPerSector - 1) / bytesPerSector;
  // The volume needs at least one sector after its metadata, so equality is refused too. With 1
  // reserved sector, 2 FATs of 2 and a root of 6, 11 sectors are taken.
  const std::uint64_t metadata = reserved + fats * fatSectors + rootSectors;
  if (metadata >= totalSectors)
    return refuse("FATs and root directory (" + Number(metadata) + " sectors) fill the whole volume (" +
                  Number(totalSectors) + " sectors)");
  // fat is written only on success. The size cannot overflow: a 32-bit sector count times at most
  // 4096 stays below 2^44.
  fat = FatVolume{bytesPerSector, sectorsPerCluster, U16(volume, 0x18), totalSectors, totalSectors * bytesPerSector};
  return true;
}

bool ParseFatBootSector(ByteSpan volume, FatVolume& fat, std::string& error) {
  if (!ReadFatBootSector(volume, fat, error)) return false;
  // Adds the demand that the whole file system be present in the span. ChooseVolume calls
  // ReadFatBootSector instead and makes its own comparisons, so that its messages can tell a cut
  // file from an overfull disk.
  if (fat.size > volume.size()) {
    error = "the FAT file system is " + Number(fat.size) + " bytes long, but only " + Number(volume.size()) +
            " bytes of the disk are left from its start";
    return false;
  }
  return true;
}

namespace {

// What an entry holds: its FAT file system, or why it has none ("cannot be used: ...", "holds no
// FAT file system: ...", said after the entry's name).
bool EntryHoldsFat(ByteSpan disk, const Partition& p, FatVolume& fat, std::string& reason) {
  // The entry's problem is looked at before its offset is used, since the offset of a faulty entry
  // may be meaningless. A sound entry can still start past the end of a cut file, so that is
  // checked before the subspan is taken.
  if (!p.problem.empty()) {
    reason = "cannot be used: it " + p.problem;
    return false;
  }
  if (p.offset >= disk.size()) {
    reason = "starts past the end of the file, which holds " + Number(disk.size()) + " bytes of the disk (truncated?)";
    return false;
  }
  if (ReadFatBootSector(disk.subspan(p.offset), fat, reason)) return true;
  reason = "holds " + reason;
  return false;
}

// Each line starts with its own line break, so the list can be put straight after a colon in an
// error message.
std::string PartitionList(ByteSpan disk, const std::vector<Partition>& partitions) {
  std::string list;
  for (const Partition& p : partitions) {
    FatVolume fat;
    std::string reason;
    const bool isFat = EntryHoldsFat(disk, p, fat, reason);
    list += "\n  #" + Number(p.number) + "  " + SjisToUtf8(p.name.empty() ? "(no name)" : p.name) + "  " +
            (isFat ? "FAT, " + Number(fat.size / 1024) + " KB" : reason) +
            (p.problem.empty() ? (p.Active() ? ", active" : ", sleeping") : "");
  }
  return list.empty() ? "\n  (the partition table lists none)" : list;
}

}  // namespace

bool ChooseVolume(ByteSpan disk, const ImageLayout& layout, int wanted, ChosenVolume& chosen, std::string& error) {
  chosen = ChosenVolume{};
  // The volume must lie inside what holds it (the disk, or its partition's entry) and inside the
  // file: a save into a volume that overruns its entry would write over the partition after it.
  if (!layout.partitioned) {
    // A disk without a table counts as one volume, so asking for partition 1 is accepted as well
    // as 0, the automatic choice.
    if (wanted > 1) {
      error = std::string("a ") + ImageFormatName(layout.format) + " disk without a partition table has no partition #" +
              Number(wanted);
      return false;
    }
    if (!ReadFatBootSector(disk, chosen.fat, error)) return false;
    if (chosen.fat.size > layout.diskSize) {
      error = "the FAT file system is " + Number(chosen.fat.size) + " bytes long, but only " +
              Number(layout.diskSize) + " bytes of the disk are left from its start";
      return false;
    }
    if (chosen.fat.size > disk.size()) {
      error = "the FAT file system is " + Number(chosen.fat.size) + " bytes long, but the file holds only " +
              Number(disk.size()) + " bytes of the disk (truncated?)";
      return false;
    }
    return true;
  }

  std::vector<Partition> partitions;
  if (!ParsePartitionTable(disk, layout.geometry, partitions, error)) return false;
  const Partition* pick = nullptr;
  if (wanted != 0) {
    for (const Partition& p : partitions)
      if (p.number == wanted) pick = &p;
    if (pick == nullptr) {
      error = "partition #" + Number(wanted) + " does not exist; its partitions:" + PartitionList(disk, partitions);
      return false;
    }
  } else {
    // The first pass takes the first active entry with a FAT, the second falls back to any entry
    // with one. With a sleeping FAT in #1 and an active one in #2, #2 is chosen.
    for (const bool activeOnly : {true, false}) {
      for (const Partition& p : partitions) {
        FatVolume fat;
        std::string reason;
        if (pick == nullptr && (p.Active() || !activeOnly) && EntryHoldsFat(disk, p, fat, reason)) pick = &p;
      }
    }
    if (pick == nullptr) {
      error = "no partition holds a FAT file system; its partitions:" + PartitionList(disk, partitions);
      return false;
    }
  }
  const std::string named = "partition #" + Number(pick->number);
  std::string reason;
  // For a partition asked for by number this is the first look at its contents. For an automatic
  // choice it repeats the test to fill chosen.fat, as the loop kept its result in a local.
  if (!EntryHoldsFat(disk, *pick, chosen.fat, reason)) {
    error = named + " " + reason + "; its partitions:" + PartitionList(disk, partitions);
    return false;
  }
  if (chosen.fat.size > pick->end - pick->offset) {
    error = named + "'s FAT file system is " + Number(chosen.fat.size) + " bytes long, but its partition entry holds only " +
            Number(pick->end - pick->offset) + " bytes (cylinders " + Number(pick->startCylinder) + " to " +
            Number(pick->endCylinder) + "): a save would write past the end of the partition";
    return false;
  }
  // The sum cannot wrap: the check above has shown that it is no greater than pick->end.
  if (pick->offset + chosen.fat.size > disk.size()) {
    error = named + "'s FAT file system ends at byte " + Number(pick->offset + chosen.fat.size) +
            " of the disk, but the file holds only " + Number(disk.size()) + " bytes of it (truncated?)";
    return false;
  }
  // Set only when every check has passed. chosen.fat may already be filled after a refusal, so the
  // caller must go by the return value.
  chosen.partition = pick->number;
  chosen.offset = pick->offset;
  return true;
}

}  // namespace qxm
