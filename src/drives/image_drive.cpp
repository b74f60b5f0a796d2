// A DOS drive held in a disk image (see image_drive.h). The image is parsed once when it is
// mounted; each folder a path passes through is listed with mdir when it is first needed; each
// file the editor opens is copied out with mcopy into a staging folder of the drive's own, and
// the save puts the changed files into a sparse scratch of the image with mtools and writes the
// sectors that changed in place (or, where it cannot, into a whole copy beside the image that is
// renamed over it), under the journal.
#include "drives/image_drive.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>

#include "drives/disk_image.h"
#include "drives/host_file.h"
#include "drives/in_place_save.h"
#include "store/sjis.h"
#include "store/file_ops.h"
#include "store/catalogue.h"
#include "store/journal.h"

namespace fs = std::filesystem;

namespace qxm {

namespace {

struct ImageEntry {
  std::string name;  // Shift-JIS, as the image holds it
  bool directory = false;
  std::vector<ImageEntry> children;
  bool listed = false;  // a directory whose children were read from the image

  ImageEntry* Child(const std::string& childName) {
    for (ImageEntry& child : children)
      if (child.name == childName) return &child;
    return nullptr;
  }
};

struct StagedFile {
  std::string hostPath;
  std::optional<std::string> original;  // the bytes in the image; none for a file made here
};

}  // namespace

struct ImageDrive {
  std::string file;       // as given, for messages
  std::string given;      // the argument, with its #N when it named a partition
  std::string imagePath;  // the image file itself (symlinks resolved): what a save replaces
  ImageLayout layout;
  std::uint64_t volumeOffset = 0;  // where the FAT volume starts in the disk's data
  std::uint32_t clusterSize = 0;   // bytes
  std::string workDir, stagingDir, flatPath, configPath, plainConfigPath;
  std::string readOnlyReason;
  ImageEntry root{"", true, {}};
  std::map<std::string, StagedFile> staged;  // by the image path, "QX/QXMENU.DAT"
  // What reading found damaged in the file system, by the image path of the folder or file
  // ("" the root): English, for --check and the messages of the host.
  std::map<std::string, std::string> damage;
  // The image file the drive was opened on, and those a save replaced: each stays open until
  // the drive is closed, so that the host frees a replaced image's blocks after the save rather
  // than during its rename.
  std::vector<int> heldImages;
  // A save prepared and not yet finished: the image as it was when its copy was taken, the
  // changes that went into the copy, and for a D88 the new flat disk and its sector order.
  struct Prepared {
    bool active = false;
    FileStatus image;
    std::string newFlat;
    std::vector<std::uint64_t> sectorOffsets;
  } prepared;

  ImageDrive() = default;
  ImageDrive(const ImageDrive&) = delete;
  ImageDrive& operator=(const ImageDrive&) = delete;
  ~ImageDrive() {
    for (int fd : heldImages) ::close(fd);
    std::error_code ignored;
    if (!workDir.empty()) fs::remove_all(workDir, ignored);
  }
  void HoldImage() {
    const int fd = ::open(imagePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) heldImages.push_back(fd);
  }

  bool Flattened() const { return layout.format == ImageFormat::D88; }
  // The -i argument of mtools for the volume in a file holding the disk's data.
  std::string Target(const std::string& dataFile) const {
    const std::uint64_t offset = Flattened() ? volumeOffset : layout.dataOffset + volumeOffset;
    return dataFile + "@@" + std::to_string(offset);
  }
  std::string Target() const { return Target(Flattened() ? flatPath : imagePath); }
};

namespace {

// The texts of the screen (Shift-JIS at run time).
constexpr const char* kWriteProtected = N_("ディスクに書き込めません！(書込禁止)");
constexpr const char* kReadOnlyFile = N_("ディスクに書き込めません！(読出専用)");
// After "np21w(pid 4242)": the save refused while another process may write to the image.
constexpr const char* kInUseRefusal = N_("が使用中！閉じて再度保存を");
// The first screen's note: "game.hdi を np21w(pid 4242) が開いています".
constexpr const char* kObjectMark = N_(" を ");
constexpr const char* kOpenedBy = N_(" が開いています");
constexpr const char* kCloseBeforeSaving = N_("。保存の前に閉じて下さい");
const std::string kImageWord = N_("イメージ");
// Columns of a message line and of the note's row.
constexpr size_t kMessageWidth = 45, kNoteWidth = 79;

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsAscii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// mtools reads the names on its command line in the locale's character set and turns them into
// the disk's code page, 932 for Shift-JIS names. Under code page 932 it also gives every file it
// writes into a directory that holds others a long name, which a PC-98 never made, so plain ASCII
// names go through its default code page and the C locale.
std::vector<std::string> ToolEnvironment(const ImageDrive& drive, bool asciiOnly) {
  const char* path = std::getenv("PATH");
  return {"MTOOLS_SKIP_CHECK=1", "MTOOLSRC=" + (asciiOnly ? drive.plainConfigPath : drive.configPath),
          "HOME=" + drive.workDir, asciiOnly ? "LC_ALL=C" : "LC_ALL=C.UTF-8",
          std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin")};
}

// 0, or the failure: ENOSPC when mtools found the file system full, else the run's own.
int RunTool(const ImageDrive& drive, const std::vector<std::string>& arguments, std::string& output,
            std::string& errors) {
  bool asciiOnly = arguments[0] != "mdir";
  for (const std::string& argument : arguments) asciiOnly = asciiOnly && IsAscii(argument);
  const int error = ActiveFileOps().runTool(arguments, ToolEnvironment(drive, asciiOnly), output, errors);
  return error == EIO && errors.find("Disk full") != std::string::npos ? ENOSPC : error;
}

// The mtools path of the image path "QX/QXMENU.DAT": "::/QX/QXMENU.DAT", names in UTF-8 (mtools
// turns them into the disk's code page 932).
std::string ToolPath(const std::string& imagePath) { return "::/" + SjisToUtf8(imagePath); }

std::string JoinImagePath(const std::vector<std::string>& names) {
  std::string path;
  for (const std::string& name : names) path += (path.empty() ? "" : "/") + name;
  return path;
}

std::string FirstLine(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The DOS form of an image path, for messages: \QX\SUB (\ for the root).
std::string DosFormOf(const std::string& imagePath) {
  std::string dos = "\\" + SjisToUtf8(imagePath);
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

// Reads the names of one folder of the image (never its subfolders: a loop of folders elsewhere
// in the tree cannot stop the drive). "mdir -b" names each entry with its path, a folder ending
// in "/". When mtools fails on the folder, the damage is kept and the names it could read are
// used; false when it read none (the folder then stays as if empty). An empty folder makes some
// versions of the bare listing fail, which the plain listing tells from a folder mtools cannot
// read. toolMissing is set when mtools is not installed.
bool ListFolder(ImageDrive& drive, ImageEntry& folder, const std::string& imagePath, bool* toolMissing = nullptr) {
  folder.listed = true;
  folder.children.clear();
  const std::string tool = imagePath.empty() ? "::/" : ToolPath(imagePath);
  std::string output, errors;
  const int listed = RunTool(drive, {"mdir", "-i", drive.Target(), "-b", "-a", tool}, output, errors);
  if (listed == ENOENT) {
    if (toolMissing != nullptr) *toolMissing = true;
    return false;
  }
  const bool named = output.find("::/") != std::string::npos;
  if (listed != 0) {
    std::string ignored, plainErrors;
    if (named || RunTool(drive, {"mdir", "-i", drive.Target(), "-a", tool}, ignored, plainErrors) != 0) {
      drive.damage[imagePath] = std::string("the image's file system is damaged: mtools cannot read ") +
                                (named ? "all of the folder " : "the folder ") + DosFormOf(imagePath) + " (" +
                                FirstLine(errors) + ")";
      if (!named) return false;
    }
  }
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("::/", 0) != 0) continue;
    const bool directory = line.back() == '/';
    if (directory) line.pop_back();
    const std::string name = Utf8ToSjis(line.substr(line.find_last_of('/') + 1));
    if (!name.empty() && folder.Child(name) == nullptr) folder.children.push_back(ImageEntry{name, directory, {}});
  }
  return true;
}

// The size a file's directory entry gives (from the plain listing's total of the one file);
// false when it cannot be read.
bool EntrySize(const ImageDrive& drive, const std::string& imagePath, std::uint64_t& size) {
  std::string output, errors;
  if (RunTool(drive, {"mdir", "-i", drive.Target(), "-a", ToolPath(imagePath)}, output, errors) != 0) return false;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    const size_t file = line.find(" 1 file ");
    const size_t bytes = line.rfind(" bytes");
    if (file == std::string::npos || bytes == std::string::npos || bytes < file) continue;
    std::string digits;
    for (char c : line.substr(file + 8, bytes - file - 8))
      if (c >= '0' && c <= '9') digits += c;
      else if (c != ' ') return false;
    if (digits.empty() || digits.size() > 18) return false;
    size = std::stoull(digits);
    return true;
  }
  return false;
}

// A directory entry that says more than its clusters hold: mtools reads the clusters and no
// more, whose unused end is slack, never part of the file. The slack of the last cluster (the
// NULs a fresh cluster holds) is left out, so that a save does not write it back as text, and
// the entry is recorded as damaged.
void CheckEntryAgainstClusters(ImageDrive& drive, const std::string& imagePath, std::string& bytes) {
  if (drive.clusterSize == 0 || bytes.size() % drive.clusterSize != 0) return;
  std::uint64_t entrySize = 0;
  if (!EntrySize(drive, imagePath, entrySize) || entrySize <= bytes.size()) return;
  const size_t chain = bytes.size();
  while (bytes.size() + drive.clusterSize > chain && !bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  drive.damage[imagePath] = "the directory entry of " + DosFormOf(imagePath) + " is damaged: it says " +
                            std::to_string(entrySize) + " bytes, but its clusters hold only " + std::to_string(chain) +
                            "; the editor reads the " + std::to_string(bytes.size()) +
                            " bytes before their unused end";
}

// The sectors of a D88 in logical order: the flat disk mtools works on.
std::string FlattenD88(ByteSpan file, const ImageLayout& layout) {
  std::string flat;
  flat.reserve(layout.dataSize);
  for (std::uint64_t offset : layout.sectorOffsets)
    flat.append(reinterpret_cast<const char*>(file.data() + offset), layout.geometry.sectorSize);
  return flat;
}

struct MappedFile {
  int fd = -1;
  void* bytes = MAP_FAILED;
  size_t size = 0;
  ~MappedFile() {
    if (bytes != MAP_FAILED) ::munmap(bytes, size);
    if (fd >= 0) ::close(fd);
  }
  ByteSpan Span() const { return {static_cast<const std::uint8_t*>(bytes), size}; }
};

std::string WriteRefusalOf(const ImageDrive& drive) {
  if (drive.layout.writeProtected) return kWriteProtected;
  struct stat info {};
  if (::stat(drive.imagePath.c_str(), &info) != 0 || (info.st_mode & 0222) == 0 ||
      ::access(drive.imagePath.c_str(), W_OK) != 0 || ::access(DirectoryOf(drive.imagePath).c_str(), W_OK) != 0)
    return kReadOnlyFile;
  return {};
}

struct ImageUser {
  int pid = 0;
  std::string name;  // the process's name, printable ASCII
  bool writing = false;
};

// The other processes that have the image file open, found through the descriptors under /proc
// of each process this one may look at; in the order of their ids.
std::vector<ImageUser> OtherImageUsers(const ImageDrive& drive) {
  std::vector<ImageUser> users;
  struct stat image {};
  if (::stat(drive.imagePath.c_str(), &image) != 0) return users;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return users;
  const long self = ::getpid();
  while (const dirent* process = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(process->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    const std::string base = std::string("/proc/") + process->d_name;
    DIR* descriptors = ::opendir((base + "/fd").c_str());
    if (descriptors == nullptr) continue;
    ImageUser user{static_cast<int>(pid), {}, false};
    bool holds = false;
    while (const dirent* fd = ::readdir(descriptors)) {
      struct stat held {};
      if (fd->d_name[0] == '.' || ::stat((base + "/fd/" + fd->d_name).c_str(), &held) != 0 ||
          held.st_dev != image.st_dev || held.st_ino != image.st_ino)
        continue;
      holds = true;
      // "flags:" in fdinfo is the descriptor's open flags, in octal.
      std::string info;
      if (!ReadHostFile(base + "/fdinfo/" + fd->d_name, info)) continue;
      const size_t flags = info.find("flags:");
      if (flags != std::string::npos && (std::strtoul(info.c_str() + flags + 6, nullptr, 8) & O_ACCMODE) != O_RDONLY)
        user.writing = true;
    }
    ::closedir(descriptors);
    if (!holds) continue;
    std::string name;
    (void)ReadHostFile(base + "/comm", name);
    for (char c : name)
      if (c != '\n') user.name += c >= 0x20 && c < 0x7F ? c : '?';
    users.push_back(user);
  }
  ::closedir(proc);
  std::sort(users.begin(), users.end(), [](const ImageUser& a, const ImageUser& b) { return a.pid < b.pid; });
  return users;
}

// "np21w(pid 4242)", the name cut so that the whole text stays within width columns.
std::string UserText(const ImageUser& user, size_t width, size_t rest) {
  const std::string pid = "(pid " + std::to_string(user.pid) + ")";
  const size_t room = width > rest + pid.size() + 1 ? width - rest - pid.size() : 1;
  return user.name.substr(0, room) + pid;
}

// A fresh file beside path: the sibling the save builds.
int CreateSibling(const FileOps& ops, const std::string& path, std::string& name, int& fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".new" + (attempt > 0 ? std::to_string(attempt) : std::string());
    const int error = ops.createExclusive(name, 0600, fd);
    if (error != EEXIST) {
      if (error != 0) name.clear();
      return error;
    }
  }
  name.clear();
  return EEXIST;
}

// A copy of from under an own name beside it, with its mode and (where the process may) its owner
// and group; the descriptor stays open in fd.
int CopyBeside(const FileOps& ops, const std::string& from, const FileStatus& status, std::string& name, int& fd,
               bool& ownerKept) {
  int error = CreateOwnTemporary(ops, from, 0600, name, fd);
  if (error != 0) return error;
  int source = -1;
  error = ops.openRead(from, source);
  if (error == 0) {
    error = ops.copyContent(source, fd);
    const int closeError = ops.close(source);
    if (error == 0) error = closeError;
  }
  if (error == 0) {
    ownerKept = GiveOwnerOf(ops, fd, status);
    error = ops.changeMode(fd, status.mode);
  }
  return error;
}

struct Change {
  std::string imagePath;
  std::string hostPath;
  bool removed = false;
  std::string bytes;
};

std::vector<Change> Changes(const ImageDrive& drive) {
  std::vector<Change> changes;
  for (const auto& [imagePath, file] : drive.staged) {
    std::string bytes;
    const bool present = ReadHostFile(file.hostPath, bytes) && IsRegularFile(file.hostPath);
    if (!present && file.original) changes.push_back({imagePath, file.hostPath, true, {}});
    if (present && (!file.original || *file.original != bytes)) changes.push_back({imagePath, file.hostPath, false, bytes});
  }
  return changes;
}

std::string ImageDirectoryOf(const std::string& imagePath) {
  const size_t slash = imagePath.rfind('/');
  return slash == std::string::npos ? std::string() : imagePath.substr(0, slash);
}

// Puts the changes into the volume in dataFile: the files of one directory with one mcopy (the
// staged files carry the image's names), removed files with mdel.
int ApplyChanges(const ImageDrive& drive, const std::vector<Change>& changes, const std::string& dataFile) {
  const std::string target = drive.Target(dataFile);
  std::map<std::string, std::vector<std::string>> putByDirectory;
  std::vector<std::string> removed;
  std::string output, errors;
  for (const Change& change : changes) {
    if (change.removed) {
      removed.push_back(ToolPath(change.imagePath));
    } else if (IsAscii(change.imagePath)) {
      putByDirectory[ImageDirectoryOf(change.imagePath)].push_back(change.hostPath);
    } else {
      // A Shift-JIS host name means nothing to mtools: the image's name is given in UTF-8.
      const int error =
          RunTool(drive, {"mcopy", "-D", "o", "-i", target, change.hostPath, ToolPath(change.imagePath)}, output, errors);
      if (error != 0) return error;
    }
  }
  for (const auto& [directory, hostPaths] : putByDirectory) {
    std::vector<std::string> arguments = {"mcopy", "-D", "o", "-i", target};
    arguments.insert(arguments.end(), hostPaths.begin(), hostPaths.end());
    arguments.push_back(directory.empty() ? "::/" : ToolPath(directory) + "/");
    if (const int error = RunTool(drive, arguments, output, errors); error != 0) return error;
  }
  if (!removed.empty()) {
    std::vector<std::string> arguments = {"mdel", "-i", target};
    arguments.insert(arguments.end(), removed.begin(), removed.end());
    if (const int error = RunTool(drive, arguments, output, errors); error != 0) return error;
  }
  return 0;
}

// The sectors of the D88 as the image holds them at the save (read from its copy), written out
// as the flat disk the changes go onto: a D88 changed since it was opened keeps those changes.
int FlattenCopy(const FileOps& ops, const ImageDrive& drive, const std::string& copy, std::string& before,
                std::vector<std::uint64_t>& sectorOffsets, std::string& flatName) {
  std::string current, reason;
  if (!ReadHostFile(copy, current)) return EIO;
  const ImageFormat hint = ImageFormat::D88;
  ImageLayout layout;
  if (!ParseImageLayout(ByteSpan(reinterpret_cast<const std::uint8_t*>(current.data()), current.size()), &hint, layout,
                        reason) ||
      layout.format != ImageFormat::D88 || layout.geometry.sectorSize != drive.layout.geometry.sectorSize ||
      layout.sectorOffsets.size() != drive.layout.sectorOffsets.size())
    return EIO;
  before = FlattenD88(ByteSpan(reinterpret_cast<const std::uint8_t*>(current.data()), current.size()), layout);
  sectorOffsets = layout.sectorOffsets;
  int fd = -1;
  int error = CreateSibling(ops, drive.flatPath, flatName, fd);
  if (error != 0) return error;
  error = ops.write(fd, before.data(), before.size());
  const int closeError = ops.close(fd);
  return error != 0 ? error : closeError;
}

// The sectors of the new flat disk that differ from before, written into the D88 copy.
int WriteChangedSectors(const FileOps& ops, std::uint32_t sectorSize, const std::string& before,
                        const std::vector<std::uint64_t>& sectorOffsets, const std::string& newFlat, int fd) {
  std::string after;
  if (!ReadHostFile(newFlat, after) || before.size() != after.size()) return EIO;
  for (size_t i = 0; i < sectorOffsets.size(); ++i) {
    const size_t at = i * sectorSize;
    if (before.compare(at, sectorSize, after, at, sectorSize) == 0) continue;
    const int error = ops.writeAt(fd, after.data() + at, sectorSize, sectorOffsets[i]);
    if (error != 0) return error;
  }
  return 0;
}

void RecordSaved(ImageDrive& drive, const std::vector<Change>& changes) {
  for (const Change& change : changes) {
    if (change.removed) {
      drive.staged.erase(change.imagePath);
    } else {
      drive.staged[change.imagePath].original = change.bytes;
    }
    // The tree learns of the new file, or forgets the removed one.
    std::vector<std::string> names;
    std::istringstream parts(change.imagePath);
    for (std::string name; std::getline(parts, name, '/');) names.push_back(name);
    ImageEntry* node = &drive.root;
    for (size_t i = 0; i + 1 < names.size() && node != nullptr; ++i) node = node->Child(names[i]);
    if (node == nullptr || names.empty()) continue;
    if (change.removed) {
      std::erase_if(node->children, [&](const ImageEntry& e) { return e.name == names.back(); });
    } else if (node->Child(names.back()) == nullptr) {
      node->children.push_back(ImageEntry{names.back(), false, {}});
    }
  }
}

// Walks the components through the tree with the drive map's rules, listing each folder on the
// way when it is first passed through; the node reached (nullptr when a component is missing or
// a folder cannot be read) and the image's names on the way.
ImageEntry* Walk(ImageDrive& drive, const std::vector<std::string>& components, size_t count, const NameRules& rules,
                 std::vector<std::string>& actualNames) {
  ImageEntry* node = &drive.root;
  actualNames.clear();
  for (size_t i = 0; i < count; ++i) {
    if (!node->directory) return nullptr;
    if (!node->listed && !ListFolder(drive, *node, JoinImagePath(actualNames))) return nullptr;
    std::vector<std::string> names;
    for (const ImageEntry& child : node->children) names.push_back(child.name);
    const std::string name = rules.match(names, components[i]);
    if (name.empty()) return nullptr;
    node = node->Child(name);
    actualNames.push_back(name);
  }
  return node;
}

}  // namespace

bool IsImageArgument(const std::string& given) {
  if (IsRegularFile(given)) return true;
  const size_t hash = given.rfind('#');
  return hash != std::string::npos && hash + 1 < given.size() &&
         given.find_first_not_of("0123456789", hash + 1) == std::string::npos && IsRegularFile(given.substr(0, hash));
}

std::shared_ptr<ImageDrive> OpenImageDrive(const std::string& given, std::string& error) {
  auto drive = std::make_shared<ImageDrive>();
  int wanted = 0;
  drive->file = given;
  drive->given = given;
  if (!IsRegularFile(given)) {
    const size_t hash = given.rfind('#');
    drive->file = given.substr(0, hash);
    const std::string number = given.substr(hash + 1);
    wanted = number.size() > 3 ? 1000 : std::atoi(number.c_str());
    if (wanted == 0) {
      error = drive->file + ": partitions are numbered from #1";
      return nullptr;
    }
  }
  auto refuse = [&](const std::string& why) {
    error = drive->file + ": " + why;
    return nullptr;
  };
  char resolved[PATH_MAX];
  if (::realpath(drive->file.c_str(), resolved) == nullptr) return refuse(std::strerror(errno));
  drive->imagePath = resolved;
  // A save killed while it wrote into the image is finished before anything of it is read.
  if (CleanBeforeOpening()) (void)CleanLeftovers({DirectoryOf(drive->imagePath)});

  MappedFile mapped;
  mapped.fd = ::open(drive->imagePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (mapped.fd < 0 || ::fstat(mapped.fd, &info) != 0) return refuse(std::strerror(errno));
  if (info.st_size == 0) return refuse("the file is empty, not a disk image");
  mapped.size = static_cast<size_t>(info.st_size);
  mapped.bytes = ::mmap(nullptr, mapped.size, PROT_READ, MAP_PRIVATE, mapped.fd, 0);
  if (mapped.bytes == MAP_FAILED) return refuse(std::strerror(errno));
  const ByteSpan file = mapped.Span();

  ImageFormat hint;
  const bool hinted = FormatFromExtension(drive->file, hint);
  std::string reason;
  if (!ParseImageLayout(file, hinted ? &hint : nullptr, drive->layout, reason)) return refuse(reason);
  const ImageLayout& layout = drive->layout;
  std::string flat;
  if (drive->Flattened()) flat = FlattenD88(file, layout);
  const ByteSpan disk = drive->Flattened() ? ByteSpan(reinterpret_cast<const std::uint8_t*>(flat.data()), flat.size())
                                           : file.subspan(layout.dataOffset, layout.dataSize);
  ChosenVolume volume;
  if (!ChooseVolume(disk, layout, wanted, volume, reason)) return refuse(reason);
  drive->volumeOffset = volume.offset;
  drive->clusterSize = volume.fat.bytesPerSector * volume.fat.sectorsPerCluster;
  drive->readOnlyReason = WriteRefusalOf(*drive);

  drive->workDir = MakeOwnWorkDir();
  if (drive->workDir.empty()) return refuse(std::string("no folder for its files: ") + std::strerror(errno));
  drive->stagingDir = drive->workDir + "/files";
  drive->configPath = drive->workDir + "/mtoolsrc";
  drive->plainConfigPath = drive->workDir + "/mtoolsrc-ascii";
  std::error_code made;
  fs::create_directory(drive->stagingDir, made);
  if (made || !WriteHostFile(drive->configPath, "default_codepage=932\nmtools_skip_check=1\n") ||
      !WriteHostFile(drive->plainConfigPath, "mtools_skip_check=1\n"))
    return refuse("no folder for its files in " + drive->workDir);
  if (drive->Flattened()) {
    drive->flatPath = drive->workDir + "/disk.flat";
    if (!WriteHostFile(drive->flatPath, flat)) return refuse("no room for a flat copy of its sectors");
  }
  bool toolMissing = false;
  if (!ListFolder(*drive, drive->root, "", &toolMissing))
    return refuse(toolMissing ? "opening a disk image takes mtools, which is not installed (Debian package mtools)"
                              : drive->damage[""]);
  drive->HoldImage();
  return drive;
}

std::string ResolveInImage(ImageDrive& drive, const std::vector<std::string>& components, bool forCreate,
                           const NameRules& rules, std::vector<std::string>* actualNames) {
  std::vector<std::string> names;
  const ImageEntry* node = Walk(drive, components, components.size(), rules, names);
  if (node == nullptr) {
    if (!forCreate || components.empty()) return {};
    const ImageEntry* parent = Walk(drive, components, components.size() - 1, rules, names);
    if (parent == nullptr || !parent->directory) return {};
    names.push_back(rules.createName(components.back()));
  }
  if (actualNames != nullptr) *actualNames = names;
  const std::string imagePath = JoinImagePath(names);
  const std::string hostPath = imagePath.empty() ? drive.stagingDir : drive.stagingDir + "/" + imagePath;
  std::error_code made;
  if (node != nullptr && node->directory) {
    fs::create_directories(hostPath, made);
    return made ? std::string() : hostPath;
  }
  fs::create_directories(DirectoryOf(hostPath), made);
  if (made) return {};
  if (drive.staged.count(imagePath) != 0) return hostPath;
  StagedFile staged{hostPath, std::nullopt};
  if (node != nullptr) {
    std::string output, errors, bytes;
    if (RunTool(drive, {"mcopy", "-n", "-i", drive.Target(), ToolPath(imagePath), hostPath}, output, errors) != 0 ||
        !ReadHostFile(hostPath, bytes))
      return {};
    const size_t read = bytes.size();
    CheckEntryAgainstClusters(drive, imagePath, bytes);
    if (bytes.size() != read && !WriteHostFile(hostPath, bytes)) return {};
    staged.original = bytes;
  }
  drive.staged[imagePath] = staged;
  return hostPath;
}

bool ImageDirectoryExists(ImageDrive& drive, const std::vector<std::string>& components,
                          const NameRules& rules, std::vector<std::string>& actualNames) {
  const ImageEntry* node = Walk(drive, components, components.size(), rules, actualNames);
  return node != nullptr && node->directory;
}

bool ImageHoldsHostPath(const ImageDrive& drive, const std::string& hostPath) {
  return hostPath == drive.stagingDir || hostPath.rfind(drive.stagingDir + "/", 0) == 0;
}

std::string ImageWriteRefusal(const ImageDrive& drive) {
  // Kept as written at mount time and translated when it is said.
  if (!drive.readOnlyReason.empty()) return Shown(drive.readOnlyReason.c_str());
  // A save renames a new image over the old one: a process writing to the old one would go on
  // writing to a file no longer there, or overwrite the edit with its own. Asked again at each
  // save, so that the user can close it and answer again.
  for (const ImageUser& user : OtherImageUsers(drive)) {
    if (!user.writing) continue;
    const std::string rest = Shown(kInUseRefusal);
    return UserText(user, kMessageWidth, rest.size()) + rest;
  }
  return {};
}

std::string ImageInUseNote(const ImageDrive& drive) {
  const std::vector<ImageUser> users = OtherImageUsers(drive);
  if (users.empty()) return {};
  const ImageUser* shown = &users.front();
  for (const ImageUser& user : users)
    if (user.writing && !shown->writing) shown = &user;
  const std::string rest = std::string(Shown(kOpenedBy)) + (shown->writing ? Shown(kCloseBeforeSaving) : "");
  const std::string mark = Shown(kObjectMark);
  const std::string imageWord = Shown(kImageWord.c_str());
  const std::string user = UserText(*shown, kNoteWidth - imageWord.size() - mark.size(), rest.size());
  // The image's own name where it fits, else the word for it.
  std::string image = Utf8ToSjis(fs::path(drive.file).filename().string());
  if (image.empty() || image.size() + mark.size() + user.size() + rest.size() > kNoteWidth) image = imageWord;
  return image + mark + user + rest;
}

std::vector<std::string> ImageDamageNotes(const ImageDrive& drive) {
  std::vector<std::string> notes;
  for (const auto& [imagePath, message] : drive.damage) notes.push_back(drive.file + ": " + message);
  return notes;
}

std::string ImageDriveName(const ImageDrive& drive) {
  return drive.file + " (" + ImageFormatName(drive.layout.format) + ")";
}

std::string ImageFileOf(const ImageDrive& drive) { return drive.file; }
std::string ImageArgumentOf(const ImageDrive& drive) { return drive.given; }

void DiscardImageChanges(ImageDrive& drive) {
  for (const auto& [imagePath, file] : drive.staged) {
    std::error_code ignored;
    if (file.original)
      (void)WriteHostFile(file.hostPath, *file.original);
    else
      fs::remove(file.hostPath, ignored);
  }
}

namespace {

// The save in place: mtools works on a sparse scratch of what it reads, and the sectors it changed
// become a patch step (the new bytes and the image's old ones, each in a file beside the image).
// handled false when the volume is not one for it: the whole image is copied then.
int PrepareInPlace(ImageDrive& drive, const std::vector<Change>& changes, Transaction& transaction, int kind,
                   ImageDrive::Prepared& prepared, bool& handled) {
  handled = false;
  const FileOps& ops = ActiveFileOps();
  std::vector<std::pair<std::string, bool>> paths;
  for (const Change& change : changes)
    paths.push_back({change.imagePath, drive.staged.at(change.imagePath).original.has_value()});
  FatScratch scratch;
  bool usable = false;
  int error = BuildFatScratch(ops, drive.imagePath, prepared.image.size, drive.layout.dataOffset + drive.volumeOffset,
                              paths, scratch, usable);
  if (error != 0 || !usable) return error;
  handled = true;
  std::vector<PatchRun> after, before;
  error = ApplyChanges(drive, changes, scratch.path);
  if (error == 0) error = ChangedRuns(drive.imagePath, scratch, after, before);
  (void)ops.remove(scratch.path);
  JournalStep step;
  step.to = drive.imagePath;
  step.kind = kind;
  step.patch = true;
  if (error == 0) error = WritePatchFile(ops, drive.imagePath, after, step.from);
  if (error == 0) error = WritePatchFile(ops, drive.imagePath, before, step.keep);
  if (error != 0) {
    if (!step.from.empty()) (void)ops.remove(step.from);
    return error;
  }
  if (after.empty()) {
    (void)ops.remove(step.from);
    (void)ops.remove(step.keep);
  } else {
    transaction.AddPrepared(step);
  }
  prepared.active = true;
  drive.prepared = prepared;
  return 0;
}

}  // namespace

int PrepareImageSave(ImageDrive& drive, Transaction& transaction, int kind, bool& ownerKept) {
  ownerKept = true;
  const std::vector<Change> changes = Changes(drive);
  if (changes.empty()) return 0;
  if (!ImageWriteRefusal(drive).empty()) return EROFS;
  const FileOps& ops = ActiveFileOps();
  ImageDrive::Prepared prepared;
  // The image as it is when its copy is taken: the copy builds on it, and the commit checks that
  // nothing wrote to it in between.
  int error = ops.status(drive.imagePath, prepared.image);
  // A D88 is written back sector by sector from a flat copy; the other formats in place where
  // their volume allows it.
  if (error == 0 && !drive.Flattened()) {
    bool handled = false;
    error = PrepareInPlace(drive, changes, transaction, kind, prepared, handled);
    if (handled || error != 0) return error;
  }
  std::string sibling, flatBefore;
  int fd = -1;
  if (error == 0) error = CopyBeside(ops, drive.imagePath, prepared.image, sibling, fd, ownerKept);
  if (error == 0 && drive.Flattened())
    error = FlattenCopy(ops, drive, sibling, flatBefore, prepared.sectorOffsets, prepared.newFlat);
  if (error == 0) error = ApplyChanges(drive, changes, drive.Flattened() ? prepared.newFlat : sibling);
  if (error == 0 && drive.Flattened())
    error = WriteChangedSectors(ops, drive.layout.geometry.sectorSize, flatBefore, prepared.sectorOffsets,
                                prepared.newFlat, fd);
  if (error == 0) error = ops.sync(fd);
  if (fd >= 0) {
    const int closeError = ops.close(fd);
    if (error == 0) error = closeError;
  }
  // The old image stays reachable under a link until the save is done, so that a failure of a
  // later step puts it back; without hard links it cannot be put back, and the step is done last.
  JournalStep step;
  step.from = sibling;
  step.to = drive.imagePath;
  step.kind = kind;
  if (error == 0) {
    const std::string keep = OwnNameBeside(drive.imagePath);
    const int linked = ops.link(drive.imagePath, keep);
    if (linked == 0) step.keep = keep;
    else if (linked != EXDEV && linked != EPERM && linked != EOPNOTSUPP && linked != EMLINK && linked != ENOSYS)
      error = linked;
  }
  if (error != 0) {
    if (!sibling.empty()) (void)ops.remove(sibling);
    if (!prepared.newFlat.empty()) (void)ops.remove(prepared.newFlat);
    return error;
  }
  prepared.active = true;
  drive.prepared = prepared;
  transaction.AddPrepared(step);
  if (!ownerKept) transaction.NoteOwnerNotKept(drive.imagePath);
  return 0;
}

bool ImageUnchangedSincePrepared(const ImageDrive& drive) {
  if (!drive.prepared.active) return true;
  FileStatus now;
  const FileStatus& then = drive.prepared.image;
  return ActiveFileOps().status(drive.imagePath, now) == 0 && now.device == then.device &&
         now.inode == then.inode && now.size == then.size && now.modifiedNs == then.modifiedNs;
}

void FinishImageSave(ImageDrive& drive, bool committed) {
  if (!drive.prepared.active) return;
  ImageDrive::Prepared prepared = drive.prepared;
  drive.prepared = ImageDrive::Prepared{};
  std::error_code ignored;
  if (!committed) {
    if (!prepared.newFlat.empty()) fs::remove(prepared.newFlat, ignored);
    return;
  }
  drive.HoldImage();
  if (drive.Flattened()) {
    // Files read out later come from the disk as it now is.
    fs::rename(prepared.newFlat, drive.flatPath, ignored);
    drive.layout.sectorOffsets = prepared.sectorOffsets;
  }
  RecordSaved(drive, Changes(drive));
}

int SaveImageDrive(ImageDrive& drive) {
  Transaction transaction(JournalPathBeside(drive.imagePath));
  bool ownerKept = true;
  int error = PrepareImageSave(drive, transaction, 0, ownerKept);
  if (error == 0 && !ImageUnchangedSincePrepared(drive)) error = EAGAIN;
  if (error == 0) error = transaction.Commit().error;
  else transaction.Abort();
  FinishImageSave(drive, error == 0);
  if (error != 0) DiscardImageChanges(drive);
  return error;
}

std::vector<std::string> ImageFilesChangedElsewhere(ImageDrive& drive, const std::vector<std::string>& hostPaths,
                                                    bool adopt) {
  std::vector<std::string> changed;
  std::vector<std::string> files;
  for (const auto& [imagePath, file] : drive.staged)
    if (std::find(hostPaths.begin(), hostPaths.end(), file.hostPath) != hostPaths.end()) files.push_back(imagePath);
  if (files.empty()) return changed;
  // The volume as the image holds it now (a D88's sectors flattened afresh).
  std::string target = drive.Target();
  const std::string checkFlat = drive.workDir + "/check.flat";
  std::error_code ignored;
  if (drive.Flattened()) {
    std::string current, reason;
    ImageLayout layout;
    const ImageFormat hint = ImageFormat::D88;
    if (!ReadHostFile(drive.imagePath, current)) return {"(image)"};
    const ByteSpan bytes(reinterpret_cast<const std::uint8_t*>(current.data()), current.size());
    if (!ParseImageLayout(bytes, &hint, layout, reason) || layout.format != ImageFormat::D88 ||
        !WriteHostFile(checkFlat, FlattenD88(bytes, layout)))
      return {"(image)"};
    target = drive.Target(checkFlat);
  }
  const std::string readBack = drive.workDir + "/check.file";
  for (const std::string& imagePath : files) {
    const auto& original = drive.staged.at(imagePath).original;
    std::string output, errors, now;
    fs::remove(readBack, ignored);
    const bool present =
        RunTool(drive, {"mcopy", "-n", "-i", target, ToolPath(imagePath), readBack}, output, errors) == 0 &&
        ReadHostFile(readBack, now);
    // Read as the staging read it: a damaged entry's slack is no part of the file.
    if (present) CheckEntryAgainstClusters(drive, imagePath, now);
    // A file that cannot be read back is no change of another program's: the save itself will
    // say what is wrong with the image.
    if (!present || (original && now == *original)) continue;
    changed.push_back(imagePath);
    if (adopt && WriteHostFile(drive.staged.at(imagePath).hostPath, now)) drive.staged.at(imagePath).original = now;
  }
  fs::remove(readBack, ignored);
  fs::remove(checkFlat, ignored);
  return changed;
}

std::string ImagePathOf(const ImageDrive& drive) { return drive.imagePath; }

std::vector<std::vector<std::string>> FindFilesInImage(ImageDrive& drive, const std::string& name,
                                                       const NameRules& rules, size_t limit) {
  std::vector<std::vector<std::string>> found;
  std::vector<std::string> path;
  // Each folder is listed as the walk reaches it (one run of mdir each): the walk stays a few
  // folders deep and stops after a few hundred, so that a loop of folders ends it and a hint
  // never costs more than a moment.
  constexpr size_t kMaxDepth = 4, kMaxFolders = 256;
  size_t folders = 0;
  auto walk = [&](auto& self, ImageEntry& folder) -> void {
    if (++folders > kMaxFolders || path.size() > kMaxDepth) return;
    if (!folder.listed && !ListFolder(drive, folder, JoinImagePath(path))) return;
    std::vector<std::string> names;
    for (const ImageEntry& child : folder.children)
      if (!child.directory) names.push_back(child.name);
    const std::string match = rules.match(names, name);
    if (!match.empty() && found.size() < limit) {
      found.push_back(path);
      found.back().push_back(match);
    }
    for (ImageEntry& child : folder.children) {
      if (!child.directory || found.size() >= limit) continue;
      path.push_back(child.name);
      self(self, child);
      path.pop_back();
    }
  };
  walk(walk, drive.root);
  return found;
}

}  // namespace qxm
