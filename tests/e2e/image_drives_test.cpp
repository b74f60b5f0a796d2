// Disk images as drives, end to end: the real qxmcust runs headless on small images the test builds
// (a raw 2HD floppy, an FDI, a D88, an HDI with two partitions, an NHD), and what it leaves in
// them is read back with mcopy and checked with fsck.fat; images it must refuse are refused before
// anything is shown and are never written.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "pc98_images.h"
#include "store/sjis.h"

namespace {

namespace fs = std::filesystem;
using pc98::File;

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs qxmcust headless with the arguments, in an empty working directory of its own, with only
// the environment entries given.
RunResult RunProgram(const fs::path& tmp, std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
  arguments.insert(arguments.begin(), {QXM_BINARY, "--backend=headless", "--clock=2026-01-02T03:04:05"});
  const fs::path cwd = tmp / "cwd";
  fs::create_directories(cwd);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    int out = open((tmp / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((tmp / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    env.push_back("TMPDIR=" + (tmp / "staging").string());
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  RunResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = pc98::ReadFile(tmp / "stdout");
  result.err = pc98::ReadFile(tmp / "stderr");
  return result;
}

// Each test works in a temporary directory of its own, kept when the test fails.
class ImageDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qxm-images-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tmp = pattern;
    fs::create_directories(tmp / "staging");
    fs::create_directories(tmp / "home");
    fs::create_directories(tmp / "snaps");
  }
  void TearDown() override {
    // The program leaves no staged files behind.
    EXPECT_TRUE(fs::is_empty(tmp / "staging")) << "staging left in " << tmp;
    if (!HasFailure()) fs::remove_all(tmp);
    else std::printf("kept %s\n", tmp.c_str());
  }
  // The files of the directory the image lies in, other than the image itself.
  std::vector<std::string> Strays(const fs::path& image) {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(image.parent_path()))
      if (entry.path() != image) strays.push_back(entry.path().filename().string());
    return strays;
  }
  fs::path tmp;
};

const std::string kOldData =
    ";QXMcust image test\r\nDATA_BACK:-\r\nCOMMENT:-\r\nTITLE_GR:-\r\n★【メニューの設定】\r\nTITLE:ゲーム\r\n"
    "\tA:\\BIN\\JX.EXE\r\nEND OF QXMENUDAT\r\n";
// B turns the backup option on, so the save also keeps the previous file as the BAK.
const std::string kNewData =
    ";QXMcust image test\r\nDATA_BACK:+\r\nCOMMENT:-\r\nTITLE_GR:-\r\n★【メニューの設定】\r\nTITLE:ゲーム\r\n"
    "\tA:\\BIN\\JX.EXE\r\nEND OF QXMENUDAT\r\n";
const std::string kHelp = "HELP_PAGE0\r\nHelp read from the disk image\r\nHELP_PAGE_END0\r\n";

struct FormatCase {
  const char* name;
  const char* fileName;
  // The image's bytes, its data file stored as dataPath (and the help file beside it).
  std::function<std::string(const fs::path& work, const std::vector<File>& files)> build;
  std::vector<std::string> arguments;     // {image} stands for the image's path
  std::vector<std::string> environment;
  const char* dataPath;                   // in the volume, as stored
  const char* bakPath;                    // as the save makes it
  // The volume's bytes within the image (for reading it back).
  std::function<std::string(const std::string& image)> volume;
  // What of the image the save must leave byte for byte as it was (a header, another
  // partition, sectors no file system reads); none when empty.
  std::function<std::string(const std::string& image)> kept = nullptr;
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

const std::string kDecoy = "DECOY\r\n";
constexpr std::uint32_t kCylinder = pc98::kCylinderBytes;

// The second partition of a disk of 24 cylinders: a decoy data file in the first one shows that
// #2 is the one written.
std::string TwoPartitionDisk(const fs::path& work, const std::vector<File>& files) {
  const std::string first = pc98::PartitionVolume(work, 8, {{"QX/QXMENU.DAT", kDecoy}});
  const std::string second = pc98::PartitionVolume(work, 8, files);
  return pc98::HardDisk(24, {{1, first, "MS-DOS 3.30"}, {12, second, "WORK"}});
}

std::string SecondPartition(const std::string& disk) { return disk.substr(12 * kCylinder, 8 * kCylinder); }

// A disk of 256-byte sectors (32 a track, 8 heads: 64 KB a cylinder) whose FAT volumes have
// 1024-byte sectors, as a PC-98 SASI disk is formatted. Its table's sixteen entries span the
// second and third sectors; the third holds bytes another tool left there, so entries 9 to 16
// point far past the end of the disk.
const pc98::HardDiskGeometry kSasi{256, 32, 8};
std::string SasiDisk(const fs::path& work, const std::vector<File>& files) {
  const std::string first = pc98::PartitionVolume(work, 8, {{"QXMENU.DAT", kDecoy}}, kSasi, 1024);
  const std::string second = pc98::PartitionVolume(work, 8, files, kSasi, 1024);
  std::string disk = pc98::HardDisk(24, {{1, first, "MS-DOS"}, {12, second, "WORK"}}, kSasi);
  disk.replace(512, 256, std::string(256, '\xE5'));
  return disk;
}

// Three partitions of 4 cylinders (from cylinders 1, 5 and 9), the file cut inside the third:
// the second is whole.
std::string CutThreePartitionHdi(const fs::path& work, const std::vector<File>& files) {
  const std::string decoy = pc98::PartitionVolume(work, 4, {{"QXMENU.DAT", kDecoy}});
  const std::string second = pc98::PartitionVolume(work, 4, files);
  const std::string hdi = pc98::Hdi(pc98::HardDisk(13, {{1, decoy, "A"}, {5, second, "B"}, {9, decoy, "C"}}));
  return hdi.substr(0, 4096 + 10 * kCylinder + 1000);
}

// A D88 whose tracks 0, 3 and 153 hold an extra 128-byte sector numbered 9 beside sectors 1 to 8.
const pc98::D88Layout kExtraSectors{1024, 8, 154, '\x20', {0, 3, 153}};
// A 1.44 MB D88 whose type byte is 0x21, as an emulator's new-disk dialog writes it.
const pc98::D88Layout k144D88{512, 18, 160, '\x21'};

// The header of a D88 and every sector other than those the file system reads.
std::string D88Kept(const std::string& image, const pc98::D88Layout& layout) {
  std::string kept = image.substr(0, 0x2B0);
  for (size_t t = 0; t < layout.tracks; ++t) {
    size_t p = pc98::GetU32(image, 0x20 + 4 * t);
    for (size_t k = 0, count = pc98::GetU16(image, p + 4); k < count; ++k) {
      const size_t size = pc98::GetU16(image, p + 14);
      if (size != layout.sectorSize) kept += image.substr(p, 16 + size);
      p += 16 + size;
    }
  }
  return kept;
}

std::string WithU32(std::string bytes, size_t at, std::uint32_t value) {
  pc98::PutU32(bytes, at, value);
  return bytes;
}

const FormatCase kFormats[] = {
    {"raw 2HD floppy, names stored in lower case", "game.hdm",
     [](const fs::path& work, const std::vector<File>& files) { return pc98::Floppy2hd(work, files); },
     {"--home={image}"}, {}, "qxmenu.dat", "QXMENU.BAK", [](const std::string& image) { return image; }},
    {"raw 2HC floppy", "game.img",
     [](const fs::path& work, const std::vector<File>& files) { return pc98::Floppy2hc(work, files); },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK", [](const std::string& image) { return image; }},
    {"FDI", "game.fdi",
     [](const fs::path& work, const std::vector<File>& files) { return pc98::Fdi(pc98::Floppy2hd(work, files)); },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK", [](const std::string& image) { return image.substr(4096); }},
    {"FDI whose size field counts its header", "game.fdi",
     [](const fs::path& work, const std::vector<File>& files) {
       return WithU32(pc98::Fdi(pc98::Floppy2hd(work, files)), 12, 4096 + 1261568);
     },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK", [](const std::string& image) { return image.substr(4096); }},
    {"D88 with 1024-byte sectors", "game.d88",
     [](const fs::path& work, const std::vector<File>& files) { return pc98::D88(pc98::Floppy2hd(work, files)); },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK", [](const std::string& image) { return pc98::D88Sectors(image); },
     [](const std::string& image) { return image.substr(0, 0x2B0); }},
    {"D88 of a 1.44 MB disk, type byte 0x21", "game.d88",
     [](const fs::path& work, const std::vector<File>& files) { return pc98::D88(pc98::Floppy144(work, files), false, k144D88); },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK",
     [](const std::string& image) { return pc98::D88SectorsOf(image, k144D88); },
     [](const std::string& image) { return D88Kept(image, k144D88); }},
    {"D88 with an extra sector in some tracks", "game.d88",
     [](const fs::path& work, const std::vector<File>& files) {
       return pc98::D88(pc98::Floppy2hd(work, files), false, kExtraSectors);
     },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK",
     [](const std::string& image) { return pc98::D88SectorsOf(image, kExtraSectors); },
     [](const std::string& image) { return D88Kept(image, kExtraSectors); }},
    {"HDI, second partition, program and data in folders", "work.hdi",
     [](const fs::path& work, const std::vector<File>& files) { return pc98::Hdi(TwoPartitionDisk(work, files)); },
     {"--home={home}", "--mount=C:{image}#2", "--program=C:\\QX\\QXMCUST.EXE"}, {}, "QX/QXMENU.DAT", "QX/QXMENU.BAK",
     [](const std::string& image) { return SecondPartition(image.substr(4096)); },
     [](const std::string& image) { return image.substr(0, 4096 + 12 * kCylinder); }},
    {"HDI whose size field is 0, with no extension to say what it is", "work.dsk",
     [](const fs::path& work, const std::vector<File>& files) { return WithU32(pc98::Hdi(TwoPartitionDisk(work, files)), 12, 0); },
     {"--home={home}", "--mount=C:{image}#2", "--program=C:\\QX\\QXMCUST.EXE"}, {}, "QX/QXMENU.DAT", "QX/QXMENU.BAK",
     [](const std::string& image) { return SecondPartition(image.substr(4096)); }},
    {"HDI of 256-byte sectors and 1024-byte FAT sectors, bytes after its table", "sasi.hdi",
     [](const fs::path& work, const std::vector<File>& files) { return pc98::Hdi(SasiDisk(work, files), kSasi); },
     {"--home={image}#2"}, {}, "QXMENU.DAT", "QXMENU.BAK",
     [](const std::string& image) { return image.substr(4096 + 12 * kSasi.CylinderBytes(), 8 * kSasi.CylinderBytes()); },
     [](const std::string& image) { return image.substr(0, 4096 + 12 * kSasi.CylinderBytes()); }},
    {"HDI cut short inside its third partition, the second opened", "cut.hdi", CutThreePartitionHdi,
     {"--home={image}#2"}, {}, "QXMENU.DAT", "QXMENU.BAK",
     [](const std::string& image) { return image.substr(4096 + 5 * kCylinder, 4 * kCylinder); },
     [](const std::string& image) { return image.substr(0, 4096 + 5 * kCylinder) + image.substr(4096 + 9 * kCylinder); }},
    {"NHD, the data file named by QXM_DAT with a DOS path", "disk.nhd",
     [](const fs::path& work, const std::vector<File>& files) {
       const std::string volume = pc98::PartitionVolume(work, 8, files);
       return pc98::Nhd(pc98::HardDisk(10, {{1, volume, "DOS"}}));
     },
     {"--mount=D:{image}", "--home={home}", "--program=D:\\QXMCUST.EXE"}, {"QXM_DAT=D:\\DATA\\MY.DAT"}, "DATA/MY.DAT",
     "DATA/MY.BAK", [](const std::string& image) { return image.substr(512 + kCylinder, 8 * kCylinder); }},
    {"NHD with 2048-byte FAT sectors", "big.nhd",
     [](const fs::path& work, const std::vector<File>& files) {
       return pc98::Nhd(pc98::HardDisk(10, {{1, pc98::PartitionVolume(work, 8, files, {}, 2048), "DOS"}}));
     },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK",
     [](const std::string& image) { return image.substr(512 + kCylinder, 8 * kCylinder); }},
    {"NHD whose first partition sleeps: the active second one by default", "sleep.nhd",
     [](const fs::path& work, const std::vector<File>& files) {
       const std::string decoy = pc98::PartitionVolume(work, 4, {{"QXMENU.DAT", kDecoy}});
       return pc98::Nhd(pc98::HardDisk(9, {{1, decoy, "SLEEPS", false}, {5, pc98::PartitionVolume(work, 4, files), "ACTIVE"}}));
     },
     {"--home={image}"}, {}, "QXMENU.DAT", "QXMENU.BAK",
     [](const std::string& image) { return image.substr(512 + 5 * kCylinder, 4 * kCylinder); },
     [](const std::string& image) { return image.substr(0, 512 + 5 * kCylinder); }},
    {"HDI whose sleeping first partition is named", "sleep.hdi",
     [](const fs::path& work, const std::vector<File>& files) {
       const std::string decoy = pc98::PartitionVolume(work, 4, {{"QXMENU.DAT", kDecoy}});
       return pc98::Hdi(pc98::HardDisk(9, {{1, pc98::PartitionVolume(work, 4, files), "SLEEPS", false}, {5, decoy, "ACTIVE"}}));
     },
     {"--home={image}#1"}, {}, "QXMENU.DAT", "QXMENU.BAK",
     [](const std::string& image) { return image.substr(4096 + kCylinder, 4 * kCylinder); },
     [](const std::string& image) { return image.substr(0, 4096 + kCylinder) + image.substr(4096 + 5 * kCylinder); }},
};

std::vector<std::string> Expand(std::vector<std::string> texts, const fs::path& image, const fs::path& home) {
  for (std::string& text : texts) text = Replace(Replace(text, "{image}", image.string()), "{home}", home.string());
  return texts;
}

// The help file sits beside the program file (the root or C:\QX).
std::string HelpPathFor(const FormatCase& c) {
  const std::string program = c.arguments.back();
  if (program.find("--program=C:\\QX\\") == 0) return "QX/QXMCUST.HLP";
  return "QXMCUST.HLP";
}

TEST_F(ImageDrives, EachFormatIsReadAndSavedInPlace) {
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.name);
    const fs::path work = tmp / "build";
    fs::create_directories(work);
    const fs::path image = tmp / "disks" / c.fileName;
    fs::create_directories(image.parent_path());
    const std::string built = c.build(work, {{c.dataPath, kOldData}, {HelpPathFor(c), kHelp}});
    ASSERT_FALSE(built.empty());
    pc98::WriteFile(image, built);
    fs::permissions(image, fs::perms(0640));

    std::vector<std::string> arguments = Expand(c.arguments, image, tmp / "home");
    arguments.insert(arguments.end(), {"--snap-dir=" + (tmp / "snaps").string(), "--keys-text=HELP SNAP help ESC B ESC Y"});
    const RunResult run = RunProgram(tmp, arguments, c.environment);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(pc98::ReadFile(tmp / "snaps" / "help.txt").find("Help read from the disk image"), std::string::npos);

    const std::string after = pc98::ReadFile(image);
    ASSERT_EQ(after.size(), built.size());
    const fs::path volume = tmp / "volume.img";
    const std::string volumeBytes = c.volume(after);
    pc98::WriteFile(volume, volumeBytes);
    std::string data, bak;
    EXPECT_TRUE(pc98::ReadFromImage(volume, 0, c.dataPath, data));
    EXPECT_EQ(data, kNewData);
    EXPECT_TRUE(pc98::ReadFromImage(volume, 0, c.bakPath, bak));
    EXPECT_EQ(bak, kOldData);
    EXPECT_TRUE(pc98::FsckClean(volume, 0, volumeBytes.size()));
    // The backup made on the disk has the upper-case 8.3 name DOS gives it, and no long name.
    const std::string bakName = fs::path(c.bakPath).filename().string();
    const std::string listing = pc98::Listing(volume, 0, fs::path(c.bakPath).parent_path().string());
    EXPECT_NE(listing.find(bakName.substr(0, bakName.find('.'))), std::string::npos) << listing;
    EXPECT_EQ(listing.find(bakName + "\n"), std::string::npos) << listing;
    // Everything else of the image stays as it was: a D88's header and other sectors, the other
    // partitions; a file cut short keeps its length (above).
    if (c.kept) {
      EXPECT_TRUE(c.kept(after) == c.kept(built)) << "changed outside the volume";
    }
    EXPECT_EQ(fs::status(image).permissions() & fs::perms::all, fs::perms(0640));
    EXPECT_TRUE(Strays(image).empty());
    fs::remove_all(tmp / "disks");
    fs::remove_all(work);
    fs::remove(volume);
  }
}

// Cases of the directory drive run again with their disk in a floppy image: the same keys give
// the same exit code, the same screens and the same files, read back out of the image.
TEST_F(ImageDrives, DirectoryCasesGiveTheSameResultsOnAnImage) {
  const fs::path cases = QXM_E2E_DIR;
  auto diskBytes = [](const fs::path& file, std::string& name) {
    name = file.filename().string();
    const std::string bytes = pc98::ReadFile(file);
    if (file.extension() == ".raw") {
      name = file.stem().string();
      return bytes;
    }
    return qxm::ReadableToDisk(bytes);
  };
  auto trimmed = [](std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  };
  for (const char* name : {"rewrite-yes-writes-back", "start-option-d-lower-case", "main-help-page", "batch-rewrite-yes",
                           "batch-always-run"}) {
    SCOPED_TRACE(name);
    const fs::path dir = cases / name;
    std::vector<File> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "disk")) {
      if (!entry.is_regular_file()) continue;
      std::string fileName;
      const std::string bytes = diskBytes(entry.path(), fileName);
      const fs::path relative = fs::relative(entry.path().parent_path(), dir / "disk") / fileName;
      files.push_back({relative.lexically_normal().string(), bytes});
    }
    const fs::path work = tmp / "build";
    fs::create_directories(work);
    const std::string floppy = pc98::Floppy2hd(work, files);
    ASSERT_FALSE(floppy.empty());
    const fs::path image = tmp / "disks" / "case.hdm";
    fs::create_directories(image.parent_path());
    pc98::WriteFile(image, floppy);
    fs::remove_all(tmp / "snaps");
    fs::create_directories(tmp / "snaps");

    std::vector<std::string> arguments = {"--home=" + image.string(), "--keys=" + (dir / "keys").string(),
                                          "--snap-dir=" + (tmp / "snaps").string()};
    std::istringstream extra(pc98::ReadFile(dir / "args"));
    for (std::string argument; extra >> argument;) arguments.push_back(argument);
    const RunResult run = RunProgram(tmp, arguments);
    EXPECT_EQ(run.exitCode, std::stoi(pc98::ReadFile(dir / "expect" / "exit"))) << run.err;

    if (fs::exists(dir / "expect" / "files")) {
      for (const auto& entry : fs::recursive_directory_iterator(dir / "expect" / "files")) {
        if (!entry.is_regular_file()) continue;
        std::string fileName, actual;
        const std::string expected = diskBytes(entry.path(), fileName);
        const fs::path relative = fs::relative(entry.path().parent_path(), dir / "expect" / "files") / fileName;
        EXPECT_TRUE(pc98::ReadFromImage(image, 0, relative.lexically_normal().string(), actual)) << relative;
        EXPECT_EQ(actual, expected) << relative;
      }
    }
    std::istringstream absent(pc98::ReadFile(dir / "expect" / "absent"));
    for (std::string file; absent >> file;) {
      std::string ignored;
      EXPECT_FALSE(pc98::ReadFromImage(image, 0, file, ignored)) << file << " was made";
    }
    if (fs::exists(dir / "expect" / "snaps")) {
      for (const auto& entry : fs::directory_iterator(dir / "expect" / "snaps")) {
        if (entry.path().extension() != ".txt") continue;
        EXPECT_EQ(trimmed(pc98::ReadFile(tmp / "snaps" / entry.path().filename())), trimmed(pc98::ReadFile(entry.path())))
            << entry.path().filename();
      }
    }
    EXPECT_TRUE(pc98::FsckClean(image, 0, floppy.size()));
    fs::remove_all(tmp / "disks");
  }
}

// A file system with no room for the backup: the save fails inside the copy, the image stays as
// it was, and the message is on the screen with the edits kept.
TEST_F(ImageDrives, AFullFileSystemLeavesTheImageAsItWas) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  // 1221 clusters of 1024 bytes: one for the data file, the rest for the filler.
  const std::string floppy = pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData}, {"FILLER.BIN", std::string(1220 * 1024, 'f')}});
  ASSERT_FALSE(floppy.empty());
  const fs::path image = tmp / "disks" / "full.hdm";
  fs::create_directories(image.parent_path());
  pc98::WriteFile(image, floppy);
  const RunResult run = RunProgram(tmp, {"--home=" + image.string(), "--snap-dir=" + (tmp / "snaps").string(),
                                         "--keys-text=B ESC Y SNAP failed SPACE SNAP back ESC N"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string failed = pc98::ReadFile(tmp / "snaps" / "failed.txt");
  EXPECT_NE(failed.find(qxm::SjisToUtf8("イメージが更新できません！(容量不足)")), std::string::npos) << failed;
  EXPECT_NE(pc98::ReadFile(tmp / "snaps" / "back.txt").find("BackUp:ON"), std::string::npos);
  EXPECT_TRUE(pc98::ReadFile(image) == floppy) << "the image changed";
  EXPECT_TRUE(Strays(image).empty());
}

// A save killed before its journal left the image's new copy beside it and its staging folder;
// the next start removes both (they hold only new copies), says so once on its first screen,
// and leaves a live run's files and the image alone.
TEST_F(ImageDrives, AKilledSavesLeftoversAreRemovedAtTheNextStart) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const std::string floppy = pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData}});
  const fs::path image = tmp / "disks" / "game.hdm";
  fs::create_directories(image.parent_path());
  pc98::WriteFile(image, floppy);
  const std::string dead = "99999999", live = std::to_string(getppid());
  pc98::WriteFile(image.string() + ".~qxm" + dead + ".Ab12Cd", floppy + "half");
  pc98::WriteFile(image.string() + ".~qxm" + live + ".Ab12Cd", "a live run's copy");
  fs::create_directories(tmp / "staging" / ("qxm-image-" + dead + "-Qw12Er") / "files");
  pc98::WriteFile(tmp / "staging" / ("qxm-image-" + dead + "-Qw12Er") / "files" / "QXMENU.DAT", kNewData);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "the start after the kill" : "the start after that");
    const RunResult result = RunProgram(tmp, {"--home=" + image.string(), "--snap-dir=" + (tmp / "snaps").string(),
                                              "--keys-text=SNAP first SPACE SNAP main ESC N"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string first = pc98::ReadFile(tmp / "snaps" / "first.txt");
    const bool said = first.find(qxm::SjisToUtf8("前回の保存の残りを片付けました")) != std::string::npos;
    EXPECT_EQ(said, run == 0) << first;
    EXPECT_TRUE(pc98::ReadFile(image) == floppy) << "the image changed";
    EXPECT_EQ(Strays(image), std::vector<std::string>{"game.hdm.~qxm" + live + ".Ab12Cd"});
  }
  fs::remove(image.string() + ".~qxm" + live + ".Ab12Cd");
}

// The save writes what changed in place: an image on a file system with less room left than the
// image holds saves all the same (a copy of it would not fit).
TEST_F(ImageDrives, ASaveNeedsNoRoomForACopyOfTheImage) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const std::string floppy = pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData}});
  ASSERT_FALSE(floppy.empty());
  const fs::path small = tmp / "small";
  fs::create_directories(small);
  if (!pc98::Shell("mount -t tmpfs -o size=2m tmpfs " + pc98::Quote(small.string())))
    GTEST_SKIP() << "cannot mount a small tmpfs here (not root)";
  struct Unmount {
    fs::path at;
    ~Unmount() { std::system(("umount " + pc98::Quote(at.string())).c_str()); }
  } unmount{small};
  const fs::path image = small / "game.hdm";
  pc98::WriteFile(image, floppy);
  const fs::space_info room = fs::space(small);
  ASSERT_LT(room.available, floppy.size()) << "the file system must have less room than the image";
  const RunResult run = RunProgram(tmp, {"--home=" + image.string(), "--keys-text=B ESC Y"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(Strays(image).empty());
  // Read back from a copy beside the test's other files: the small file system has no room.
  const fs::path copy = tmp / "saved.hdm";
  pc98::WriteFile(copy, pc98::ReadFile(image));
  std::string data, bak;
  EXPECT_TRUE(pc98::ReadFromImage(copy, 0, "QXMENU.DAT", data));
  EXPECT_EQ(data, kNewData);
  EXPECT_TRUE(pc98::ReadFromImage(copy, 0, "QXMENU.BAK", bak));
  EXPECT_EQ(bak, kOldData);
  EXPECT_TRUE(pc98::FsckClean(copy, 0, floppy.size()));
}

// A second editor started on a data file that another one holds says so on its first screen, and
// edits on as usual.
TEST_F(ImageDrives, ASecondEditorIsToldOnItsFirstScreen) {
  const fs::path home = tmp / "home";
  pc98::WriteFile(home / "QXMENU.DAT", kOldData);
  const int held = open((home / "QXMENU.DAT").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  RunResult result = RunProgram(tmp, {"--home=" + home.string(), "--snap-dir=" + (tmp / "snaps").string(),
                                      "--keys-text=SNAP first SPACE B ESC Y"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const std::string first = pc98::ReadFile(tmp / "snaps" / "first.txt");
  EXPECT_NE(first.find(qxm::SjisToUtf8("このデータファイルは他のQXMcustが使用中です")), std::string::npos) << first;
  EXPECT_EQ(pc98::ReadFile(home / "QXMENU.DAT"), kNewData);
  close(held);
  // Without another holder the first screen is the main screen.
  result = RunProgram(tmp, {"--home=" + home.string(), "--snap-dir=" + (tmp / "snaps").string(),
                            "--keys-text=SNAP first ESC N"});
  EXPECT_EQ(pc98::ReadFile(tmp / "snaps" / "first.txt").find(qxm::SjisToUtf8("使用中")), std::string::npos);
}

// A folder with a Shift-JIS name, as a PC-98 made it, is found from the DOS path in /D.
TEST_F(ImageDrives, ShiftJisFolderNames) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  std::string floppy = pc98::Floppy2hd(work, {{"GAME/QXMENU.DAT", kOldData}});
  // The folder's directory entry renamed to the Shift-JIS bytes of ゲーム.
  const std::string ascii = "GAME       ", japanese = "ゲーム  ";
  const size_t entry = floppy.find(ascii);
  ASSERT_NE(entry, std::string::npos);
  floppy.replace(entry, japanese.size(), japanese);
  const fs::path image = tmp / "disks" / "game.hdm";
  fs::create_directories(image.parent_path());
  pc98::WriteFile(image, floppy);

  const RunResult run = RunProgram(tmp, {"--home=" + image.string(), "--keys-text=B ESC Y",
                                         qxm::SjisToUtf8("/DA:\\ゲーム\\QXMENU.DAT")});  // arguments are UTF-8
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string after = pc98::ReadFile(image);
  ASSERT_EQ(after.compare(entry, japanese.size(), japanese), 0);
  after.replace(entry, ascii.size(), ascii);
  pc98::WriteFile(image, after);
  std::string data, bak;
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "GAME/QXMENU.DAT", data));
  EXPECT_EQ(data, kNewData);
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "GAME/QXMENU.BAK", bak));
  EXPECT_EQ(bak, kOldData);
  EXPECT_TRUE(pc98::FsckClean(image, 0, after.size()));
}

// An image that cannot be written opens; the rewrite prompt's yes says so and goes back to the
// main screen with every edit, and the image is left as it was.
TEST_F(ImageDrives, ReadOnlyImagesOpenAndRefuseTheSave) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const std::string floppy = pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData}});
  const struct {
    const char* name;
    const char* fileName;
    std::string bytes;
    fs::perms mode;
    const char* reason;
    const char* english;  // what an English run says instead
  } cases[] = {
      {"a read-only file", "ro.hdm", floppy, fs::perms(0444), "(読出専用)", "The image file is read-only!"},
      {"a D88 with its write-protect byte set", "wp.d88", pc98::D88(floppy, true), fs::perms(0644), "(書込禁止)",
       "The disk is write-protected!"},
  };
  for (const auto& c : cases)
  for (const bool english : {false, true}) {
    SCOPED_TRACE(std::string(c.name) + (english ? ", in English" : ""));
    const fs::path image = tmp / "disks" / c.fileName;
    fs::create_directories(image.parent_path());
    pc98::WriteFile(image, c.bytes);
    fs::permissions(image, c.mode);
    const RunResult run =
        RunProgram(tmp, {"--home=" + image.string(), "--snap-dir=" + (tmp / "snaps").string(),
                         "--keys-text=B ESC Y SNAP refused SPACE SNAP back ESC N"},
                   english ? std::vector<std::string>{"LANG=en_US.UTF-8"} : std::vector<std::string>{});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string refused = pc98::ReadFile(tmp / "snaps" / "refused.txt");
    // Dumps are UTF-8; the sources' literals are Shift-JIS.
    const std::string said = english ? std::string(c.english) : qxm::SjisToUtf8(std::string("ディスクに書き込めません！") + c.reason);
    EXPECT_NE(refused.find(said), std::string::npos) << refused;
    // Back on the main screen, the edit still there: the backup option shows ON.
    EXPECT_NE(pc98::ReadFile(tmp / "snaps" / "back.txt").find("BackUp:ON"), std::string::npos);
    EXPECT_EQ(pc98::ReadFile(image), c.bytes);
    EXPECT_TRUE(Strays(image).empty());
    fs::permissions(image, fs::perms(0644));
    fs::remove_all(tmp / "disks");
  }
}

// Each image the program cannot use is named with what is wrong with it, before anything is
// shown (exit code 2), by the editor and by --check alike, and never written.
TEST_F(ImageDrives, BadImagesAreRefusedBeforeAnythingIsShown) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const std::string floppy = pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData}});
  const std::string disk = TwoPartitionDisk(work, {{"QX/QXMENU.DAT", kOldData}});
  const std::string hdi = pc98::Hdi(disk);
  auto patched = [](std::string bytes, size_t at, std::uint32_t value, bool wide) {
    wide ? pc98::PutU32(bytes, at, value) : pc98::PutU16(bytes, at, value);
    return bytes;
  };
  // The first partition without a file system: only #2 can be used.
  std::string blankFirst = hdi;
  blankFirst.replace(4096 + kCylinder, 512, std::string(512, '\0'));
  // Sector 8 of track 5 renumbered 10: the FAT reads sectors 1 to 8 of every track.
  std::string noSector = pc98::D88(floppy);
  noSector[pc98::GetU32(noSector, 0x20 + 4 * 5) + 1 * (16 + 1024) + 2] = 10;  // stored second
  constexpr size_t kEntry = 4096 + 512;  // the partition table's first entry in the HDI
  const struct {
    const char* name;
    const char* fileName;
    std::string bytes;
    const char* suffix;  // after the file's name in the option
    std::vector<const char*> said;
  } cases[] = {
      {"an HDI cut short inside the partition named", "cut.hdi", hdi.substr(0, 4096 + 14 * kCylinder), "#2",
       {"partition #2's FAT file system ends at byte", "truncated"}},
      {"a partition entry pointing past the end, named", "past.hdi", patched(hdi, kEntry + 32 + 10, 4000, false), "#2",
       {"partition #2 cannot be used: it starts past the end of the disk", "#1  MS-DOS 3.30  FAT, 1024 KB, active"}},
      {"a FAT volume larger than its partition's entry", "over.hdi", patched(hdi, kEntry + 14, 4, false), "",
       {"partition #1's FAT file system is 1048576 bytes long", "its partition entry holds only 524288 bytes"}},
      {"a D88 track without a sector its FAT reads", "gap.d88", noSector, "",
       {"track 5 of the D88 holds no sector 8 of 1024 bytes"}},
      {"a FAT boot sector with nonsense fields", "nonsense.hdm", patched(floppy, 0x0B, 1000, false), "",
       {"sector size (1000)"}},
      {"a D88 whose track table points outside the file", "table.d88", patched(pc98::D88(floppy), 0x20 + 4 * 5, 0x7FFFFFF0, true),
       "", {"track table points outside the file"}},
      {"not an image at all", "notes.txt", "just some notes\n", "", {"not a disk image"}},
      {"a partition that does not exist", "three.hdi", hdi, "#3", {"partition #3 does not exist", "#1  MS-DOS 3.30", "#2  WORK"}},
      {"a partition without a FAT file system", "blank.hdi", blankFirst, "#1",
       {"partition #1", "holds no FAT file system", "#2  WORK  FAT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path image = tmp / "disks" / c.fileName;
    fs::create_directories(image.parent_path());
    pc98::WriteFile(image, c.bytes);
    const std::string argument = image.string() + c.suffix;
    const struct {
      std::vector<std::string> arguments;
      std::string named;  // how the message names the file
    } runs[] = {
        {{"--home=" + argument}, "--home: " + image.string() + ": "},
        {{"--home=" + (tmp / "home").string(), "--mount=C:" + argument}, "--mount=C: " + image.string() + ": "},
        {{"--check", "--home=" + argument}, "--home: " + image.string() + ": "},
    };
    for (const auto& r : runs) {
      std::vector<std::string> arguments = r.arguments;
      arguments.insert(arguments.end(), {"--snap-dir=" + (tmp / "snaps").string(), "--keys-text=ESC Y"});
      const RunResult run = RunProgram(tmp, arguments);
      EXPECT_EQ(run.exitCode, 2);
      EXPECT_NE(run.err.find(r.named), std::string::npos) << run.err;
      for (const char* said : c.said) EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
      EXPECT_TRUE(run.out.empty());
    }
    EXPECT_TRUE(fs::is_empty(tmp / "snaps"));
    EXPECT_EQ(pc98::ReadFile(image), c.bytes);
    EXPECT_TRUE(Strays(image).empty());
    fs::remove_all(tmp / "disks");
  }
}

// --check reads the files inside an image as the editor does, names them by the image and the
// DOS path, and leaves the image as it was.
TEST_F(ImageDrives, CheckReportsFilesInsideTheImage) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const fs::path image = tmp / "disks" / "game.hdm";
  fs::create_directories(image.parent_path());
  const std::string floppy =
      pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData + "TITLE:あと\r\n"}, {"QXMCUST.HLP", kHelp}});
  ASSERT_FALSE(floppy.empty());
  pc98::WriteFile(image, floppy);
  const RunResult run = RunProgram(tmp, {"--check", "--home=" + image.string()});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string finding = image.string() +
                              "[A:\\QXMENU.DAT]:9: \"TITLE:あと\" stands after \"END OF QXMENUDAT\": the "
                              "main screen does not list it\n";
  EXPECT_NE(run.out.find(qxm::SjisToUtf8(finding)), std::string::npos) << run.out;
  EXPECT_EQ(pc98::ReadFile(image), floppy);
  EXPECT_TRUE(Strays(image).empty());
}

// An emulator that has the image open: the first screen says so and the editor goes on; a save
// while it may write is refused with its name, the edits kept; one that only reads is no matter.
TEST_F(ImageDrives, AnImageAnotherProcessHasOpen) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const std::string floppy = pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData}});
  ASSERT_FALSE(floppy.empty());
  const fs::path image = tmp / "disks" / "game.hdm";
  fs::create_directories(image.parent_path());
  const struct {
    const char* name;
    int flags;
    bool refused;
  } cases[] = {
      {"open for writing", O_RDWR, true},
      {"open only for reading", O_RDONLY, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc98::WriteFile(image, floppy);
    pc98::Holder holder(image, c.flags);
    ASSERT_GT(holder.pid(), 0);
    const std::string user = "np21w(pid " + std::to_string(holder.pid()) + ")";
    fs::remove_all(tmp / "snaps");
    const RunResult run = RunProgram(tmp, {"--home=" + image.string(), "--snap-dir=" + (tmp / "snaps").string(),
                                           c.refused ? "--keys-text=SNAP first B ESC Y SNAP refused SPACE SNAP back ESC N"
                                                     : "--keys-text=SNAP first B ESC Y"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string first = pc98::ReadFile(tmp / "snaps" / "first.txt");
    std::string note = "game.hdm を " + user + " が開いています";
    if (c.refused) note += "。保存の前に閉じて下さい";
    EXPECT_NE(first.find(qxm::SjisToUtf8(note)), std::string::npos) << first;
    std::string data;
    if (c.refused) {
      const std::string refused = pc98::ReadFile(tmp / "snaps" / "refused.txt");
      EXPECT_NE(refused.find(user + qxm::SjisToUtf8("が使用中！閉じて再度保存を")), std::string::npos) << refused;
      EXPECT_NE(pc98::ReadFile(tmp / "snaps" / "back.txt").find("BackUp:ON"), std::string::npos);
      EXPECT_TRUE(pc98::ReadFile(image) == floppy) << "the image changed";
    } else {
      EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QXMENU.DAT", data));
      EXPECT_EQ(data, kNewData);
    }
    EXPECT_TRUE(Strays(image).empty());
  }
}

// The directory entry named name (11 bytes, "QX         ") in a volume's bytes; npos when none.
size_t EntryOf(const std::string& volume, const std::string& name, size_t from = 0) { return volume.find(name, from); }

// A loop of folders elsewhere in the image is no matter: only the folders on a path are read. A
// folder mtools cannot read, on the data file's path, is named as damaged.
TEST_F(ImageDrives, DamagedFoldersElsewhereAndOnThePath) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  std::string floppy = pc98::Floppy2hd(work, {{"QX/QXMENU.DAT", kOldData}, {"LOOP/X.TXT", "x\r\n"}, {"LOOP/SUB/X.TXT", "x\r\n"}});
  ASSERT_FALSE(floppy.empty());
  // LOOP\SUB made to start at LOOP's own cluster: LOOP\SUB\SUB\... for ever.
  const size_t loop = EntryOf(floppy, "LOOP       "), sub = EntryOf(floppy, "SUB        ");
  ASSERT_NE(loop, std::string::npos);
  ASSERT_NE(sub, std::string::npos);
  pc98::PutU16(floppy, sub + 26, pc98::GetU16(floppy, loop + 26));
  std::string damaged = floppy;  // QX starts at a cluster past the end of the FAT
  pc98::PutU16(damaged, EntryOf(damaged, "QX         ") + 26, 3000);
  const fs::path image = tmp / "disks" / "game.hdm";
  fs::create_directories(image.parent_path());

  pc98::WriteFile(image, floppy);
  RunResult run = RunProgram(tmp, {"--home=" + image.string(), "--program=A:\\QX\\QXMCUST.EXE", "--keys-text=B ESC Y"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string data;
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QX/QXMENU.DAT", data));
  EXPECT_EQ(data, kNewData);
  // Looking for the data file elsewhere walks into the loop, and comes out of it.
  run = RunProgram(tmp, {"--home=" + image.string(), "--keys-text=Q"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.out.find("a data file stands at A:\\QX\\QXMENU.DAT"), std::string::npos) << run.out;

  pc98::WriteFile(image, damaged);
  const std::string said = image.string() + ": the image's file system is damaged: mtools cannot read the folder \\QX";
  run = RunProgram(tmp, {"--home=" + image.string(), "--program=A:\\QX\\QXMCUST.EXE", "--keys-text=B ESC Y"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.out.find("can not read data file!"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
  run = RunProgram(tmp, {"--check", "--home=" + image.string(), "--program=A:\\QX\\QXMCUST.EXE"});
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
  EXPECT_TRUE(pc98::ReadFile(image) == damaged) << "the image changed";
}

// A directory entry that says more than its clusters hold: the text is what the clusters hold
// before their unused end (no NULs reach the text or the save), and --check says the entry is
// damaged.
TEST_F(ImageDrives, AnEntryLargerThanItsClusters) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  std::string floppy = pc98::Floppy2hd(work, {{"QXMENU.DAT", kOldData}});
  ASSERT_FALSE(floppy.empty());
  const size_t entry = EntryOf(floppy, "QXMENU  DAT");
  ASSERT_NE(entry, std::string::npos);
  pc98::PutU32(floppy, entry + 28, 40000);
  const fs::path image = tmp / "disks" / "game.hdm";
  fs::create_directories(image.parent_path());
  pc98::WriteFile(image, floppy);

  RunResult run = RunProgram(tmp, {"--check", "--home=" + image.string()});
  EXPECT_EQ(run.exitCode, 1);
  const std::string said = image.string() + ": the directory entry of \\QXMENU.DAT is damaged: it says 40000 bytes, but "
                           "its clusters hold only 1024; the editor reads the " + std::to_string(kOldData.size()) +
                           " bytes before their unused end\n";
  EXPECT_NE(run.out.find(said), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("NUL"), std::string::npos) << run.out;
  run = RunProgram(tmp, {"--home=" + image.string(), "--keys-text=B ESC Y"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::string data;
  EXPECT_TRUE(pc98::ReadFromImage(image, 0, "QXMENU.DAT", data));
  EXPECT_EQ(data, kNewData);
  EXPECT_TRUE(pc98::FsckClean(image, 0, floppy.size()));
}

// A data file that is not beside the program but in a folder of the image: the start-up names
// the path it tried, the image it looked in and the data file it found, and --check over the
// image and a folder at once says the same for the image and checks the folder.
TEST_F(ImageDrives, AnUnreadableDataFileNamesWhereItLookedAndWhatItFound) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const fs::path image = tmp / "disks" / "small.hdm";
  fs::create_directories(image.parent_path());
  const std::string floppy = pc98::Floppy2hd(work, {{"QX/QXMENU.DAT", kOldData}});
  ASSERT_FALSE(floppy.empty());
  pc98::WriteFile(image, floppy);
  const std::string note =
      "can not read data file!\n"
      "the data file A:\\QXMENU.DAT (in the disk image " + image.string() +
      "): No such file or directory (looked for in the program's folder A:)\n"
      "a data file stands at A:\\QX\\QXMENU.DAT: start with --program='A:\\QX\\QXMCUST.EXE' (its folder is "
      "then the program's), or set QXM_DAT='A:\\QX\\QXMENU.DAT'\n";
  RunResult run = RunProgram(tmp, {"--home=" + image.string(), "--keys-text="});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(run.out, note);

  const fs::path folder = tmp / "folder";
  fs::create_directories(folder);
  pc98::WriteFile(folder / "QXMENU.DAT", kOldData);
  run = RunProgram(tmp, {"--check", image.string(), folder.string()});
  EXPECT_EQ(run.exitCode, 255) << run.err;
  EXPECT_EQ(run.out.substr(0, note.size()), note);
  EXPECT_NE(run.out.find("\n" + (folder / "QXMENU.DAT").string() + ":1: no SETHOLIDAY lines"), std::string::npos)
      << run.out;

  // The hint, taken, opens the data file in the image.
  run = RunProgram(tmp, {"--home=" + image.string(), "--program=A:\\QX\\QXMCUST.EXE", "--keys-text=Q"});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_EQ(pc98::ReadFile(image), floppy);
  EXPECT_TRUE(Strays(image).empty());
}

}  // namespace

namespace {

// --check over a folder and the second partition of a hard disk at once: each finding is named
// after the folder's file or the partition's, and the decoy of the first partition is not read.
TEST_F(ImageDrives, CheckReportsAFolderAndAPartitionEachUnderItsOwnNames) {
  const fs::path work = tmp / "build";
  fs::create_directories(work);
  const fs::path image = tmp / "disks" / "two.hdi";
  fs::create_directories(image.parent_path());
  pc98::WriteFile(image, pc98::Hdi(TwoPartitionDisk(work, {{"QXMENU.DAT", kOldData}})));
  const fs::path folder = tmp / "folder";
  fs::create_directories(folder);
  pc98::WriteFile(folder / "QXMENU.DAT", kOldData);
  const RunResult run = RunProgram(tmp, {"--check", folder.string(), image.string() + "#2"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string finding = ":1: no SETHOLIDAY lines: the holiday calendar cannot store any month\n";
  EXPECT_NE(run.out.find((folder / "QXMENU.DAT").string() + finding), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(image.string() + "#2[A:\\QXMENU.DAT]" + finding), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("DECOY"), std::string::npos) << run.out;
}

}  // namespace
