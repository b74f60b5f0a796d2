// Clock, number fields, DOS output, break handling and the DOS drives mapped to host directories; used across the program.
#include "machine/services.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

#include "drives/host_folder.h"
#include "drives/image_drive.h"
#include "store/file_ops.h"
#include "store/sjis.h"
#include "machine/text_screen.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

// ---- clock ------------------------------------------------------------------------------------

struct ClockTime {
  int year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
};

struct FrozenClock {
  bool frozen = false;
  ClockTime time;
};
FrozenClock frozenClock;

ClockTime Now() {
  if (frozenClock.frozen) return frozenClock.time;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// 0 Sunday to 6 Saturday in the Gregorian calendar (Sakamoto's method).
int Weekday(int year, int month, int day) {
  static const int kMonthOffset[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) --year;
  return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[month - 1] + day) % 7;
}

void PutTwoDigits(char* out, int value) {
  out[0] = static_cast<char>('0' + value / 10 % 10);
  out[1] = static_cast<char>('0' + value % 10);
}

// ---- break handling ---------------------------------------------------------------------------

struct BreakState {
  bool saved = false;
  struct sigaction previous {};
};
BreakState breakState;

// ---- drives -----------------------------------------------------------------------------------

struct Drive {
  std::string hostDir;
  std::vector<std::string> currentDir;  // DOS components below the root
  // A drive held in a disk image: its names are the image's, its files staged host files.
  std::shared_ptr<ImageDrive> image;
  std::string imageGiven;  // as mounted, FILE or FILE#N
};

struct DriveTable {
  std::map<char, Drive> drives;
  char current = 'A';
};
DriveTable driveTable;

char DriveLetter(char letter) { return static_cast<char>(std::toupper(static_cast<unsigned char>(letter))); }

// ASCII letters fold to upper case; the second byte of a double-byte character is left alone,
// since it is part of another character (0x83 0x41 is not 0x83 0x61).
std::string FoldCase(const std::string& name) {
  std::string folded = name;
  for (size_t i = 0; i < folded.size(); ++i) {
    const auto b = static_cast<unsigned char>(folded[i]);
    if (IsLeadByte(b)) {
      ++i;
      continue;
    }
    folded[i] = static_cast<char>(std::toupper(b));
  }
  return folded;
}

bool Exists(const std::string& hostPath) {
  struct stat info {};
  return ::stat(hostPath.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& hostPath) {
  struct stat info {};
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Whether the bytes are well-formed UTF-8 holding at least one character beyond ASCII.
bool IsUtf8BeyondAscii(const std::string& name) {
  bool beyondAscii = false;
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || i + length > name.size() || (length == 2 && b < 0xC2)) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) return false;
    }
    beyondAscii = beyondAscii || length > 1;
    i += length;
  }
  return beyondAscii;
}

// A host name as a DOS name: a name copied to the host with a UTF-8 name (the usual case for a
// Japanese folder) in Shift-JIS; empty when the name is not UTF-8 or a character of it has no
// Shift-JIS form.
std::string ShiftJisFormOf(const std::string& hostName) {
  if (!IsUtf8BeyondAscii(hostName)) return {};
  const std::string converted = Utf8ToSjis(hostName);
  if (std::count(converted.begin(), converted.end(), '?') !=
      std::count(hostName.begin(), hostName.end(), '?')) {
    return {};
  }
  return converted;
}

// The name of an entry of dir that is the component: itself when it exists; else one whose
// UTF-8 name is the component in Shift-JIS; else one that matches it without regard to case, by
// its own name or its Shift-JIS form. The first in byte order wins within each rank; empty when
// there is none.
std::string FindEntry(const std::string& dir, const std::string& component) {
  if (Exists(Join(dir, component))) return component;
  DIR* handle = ::opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return {};
  const std::string wanted = FoldCase(component);
  std::string found;
  int foundRank = 3;
  while (const dirent* entry = ::readdir(handle)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string sjis = ShiftJisFormOf(name);
    int rank = 3;
    if (!sjis.empty() && sjis == component)
      rank = 1;
    else if (FoldCase(name) == wanted || (!sjis.empty() && FoldCase(sjis) == wanted))
      rank = 2;
    if (rank < foundRank || (rank == foundRank && rank < 3 && name < found)) {
      found = name;
      foundRank = rank;
    }
  }
  ::closedir(handle);
  return found;
}

// The entry of names a component means, by the rule of FindEntry: itself, else the first (in
// byte order) that matches it without regard to case.
std::string MatchImageName(const std::vector<std::string>& names, const std::string& component) {
  const std::string wanted = FoldCase(component);
  std::string found;
  for (const std::string& name : names) {
    if (name == component) return name;
    if (FoldCase(name) == wanted && (found.empty() || name < found)) found = name;
  }
  return found;
}

// A file made on a disk image gets the upper-case name DOS would give it.
std::string ImageCreateName(const std::string& component) { return FoldCase(component); }

const NameRules kImageNameRules = {MatchImageName, ImageCreateName};

// Walks the components below base: each an existing name, else a case-insensitive match, else
// for a create the last one as given. Empty when a component is missing.
std::string ResolveComponents(const std::string& base, const std::vector<std::string>& components, bool forCreate) {
  std::string path = base;
  for (size_t i = 0; i < components.size(); ++i) {
    std::string name = FindEntry(path, components[i]);
    if (name.empty()) {
      if (!forCreate || i + 1 != components.size()) return {};
      name = components[i];
    }
    path = Join(path, name);
  }
  return path;
}

// Splits a DOS path at backslashes that are not the second byte of a double-byte character
// (0x95 0x5C is one character), dropping empty parts and "."; ".." steps up, never above the root.
void AppendDosComponents(std::vector<std::string>& components, const std::string& path) {
  std::string part;
  auto finish = [&]() {
    if (part == "..") {
      if (!components.empty()) components.pop_back();
    } else if (!part.empty() && part != ".") {
      components.push_back(part);
    }
    part.clear();
  };
  for (size_t i = 0; i < path.size(); ++i) {
    const auto b = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(b) && i + 1 < path.size()) {
      part += path[i];
      part += path[++i];
    } else if (b == '\\') {
      finish();
    } else {
      part += path[i];
    }
  }
  finish();
}

// A host path: split at "/", each component resolved like a DOS one (names in the data file are
// often upper-cased while the host's are not).
std::string ResolveHostPath(const std::string& path, bool forCreate) {
  const std::vector<std::string> components = SplitHostPath(path);
  const std::string base = path.front() == '/' ? "/" : "";
  if (components.empty()) return base.empty() ? "." : base;
  std::string resolved = base;
  for (size_t i = 0; i < components.size(); ++i) {
    std::string name = components[i] == ".." ? ".." : FindEntry(resolved, components[i]);
    if (name.empty()) {
      if (!forCreate || i + 1 != components.size()) return {};
      name = components[i];
    }
    resolved = Join(resolved, name);
  }
  return resolved;
}

// The drive letter of a DOS path and the rest after the colon; the current drive when the path
// names none.
char SplitDrive(const std::string& path, std::string& rest) {
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    rest = path.substr(2);
    return DriveLetter(path[0]);
  }
  rest = path;
  return driveTable.current;
}

// The DOS components of a path on its drive: from the root when it starts with a backslash,
// else from the drive's current directory.
std::vector<std::string> DosComponents(const Drive& drive, const std::string& rest) {
  std::vector<std::string> components;
  if (rest.empty() || rest[0] != '\\') components = drive.currentDir;
  AppendDosComponents(components, rest);
  return components;
}

// A refusal of a named file fits one message line of a dialog.
constexpr size_t kRefusalBytes = 38;

// The name (cut to fit, never inside a double-byte character) and what is wrong with it.
std::string NamedRefusal(const std::string& name, const std::string& what) {
  const size_t room = kRefusalBytes > what.size() + 1 ? kRefusalBytes - what.size() - 1 : 0;
  size_t keep = 0;
  for (size_t i = 0; i < name.size();) {
    const size_t step = IsLeadByte(static_cast<unsigned char>(name[i])) && i + 1 < name.size() ? 2 : 1;
    if (i + step > room) break;
    i += step;
    keep = i;
  }
  return name.substr(0, keep) + " " + what;
}

}  // namespace

// ---- clock ------------------------------------------------------------------------------------

void GetTime(int& hours, int& minutes, int& seconds) {
  const ClockTime now = Now();
  hours = now.hours;
  minutes = now.minutes;
  seconds = now.seconds;
}

void GetDate(int& year, int& month, int& day, int& weekday) {
  const ClockTime now = Now();
  year = now.year;
  month = now.month;
  day = now.day;
  weekday = Weekday(now.year, now.month, now.day);
}

bool FreezeClock(const std::string& isoTime) {
  // Exactly YYYY-MM-DDTHH:MM:SS, a real calendar date and a time of day.
  static const char kPattern[] = "dddd-dd-ddTdd:dd:dd";
  if (isoTime.size() != sizeof kPattern - 1) return false;
  for (size_t i = 0; i < isoTime.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(isoTime[i])) != 0;
    if (kPattern[i] == 'd' ? !digit : isoTime[i] != kPattern[i]) return false;
  }
  auto number = [&](size_t at, size_t length) { return std::stoi(isoTime.substr(at, length)); };
  ClockTime t{number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)};
  if (t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  if (t.hours > 23 || t.minutes > 59 || t.seconds > 59) return false;
  frozenClock.frozen = true;
  frozenClock.time = t;
  return true;
}

void DrawTime(int col, int row) {
  int hours = 0, minutes = 0, seconds = 0;
  GetTime(hours, minutes, seconds);
  char text[] = "00:00:00";
  PutTwoDigits(text, hours);
  PutTwoDigits(text + 3, minutes);
  PutTwoDigits(text + 6, seconds);
  WriteText(col, row, text);
}

void DrawDate(int col, int row) {
  int year = 0, month = 0, day = 0, weekday = 0;
  GetDate(year, month, day, weekday);
  char text[] = "0000/00/00";
  // The screens draw the date on every poll: digits put in place, not printed.
  PutTwoDigits(text, year / 100 % 100);
  PutTwoDigits(text + 2, year % 100);
  PutTwoDigits(text + 5, month);
  PutTwoDigits(text + 8, day);
  WriteText(col, row, text);
}

// ---- numbers ----------------------------------------------------------------------------------

int FormatNumber(unsigned low, unsigned high, char* text, int width) {
  // A negative width has no last characters to take: refused like one above 11.
  if (width > 11 || width < 0) return 0;
  low &= 0xFFFF;
  high &= 0xFFFF;
  // Values of 655,360,000 and more do not fit the nine digits: the field is two spaces only.
  char field[12] = "  ";
  if (high < 10000) {
    char digits[10];
    std::snprintf(digits, sizeof digits, "%9u", high * 65536u + low);
    const int n = static_cast<int>(std::strlen(digits) - std::strspn(digits, " "));
    if (n <= 3)
      std::snprintf(field, sizeof field, "  %s", digits);
    else if (n <= 6)
      std::snprintf(field, sizeof field, " %.6s,%s", digits, digits + 6);
    else
      std::snprintf(field, sizeof field, "%.3s,%.3s,%s", digits, digits + 3, digits + 6);
  }
  const int length = static_cast<int>(std::strlen(field));
  if (length < width) {
    text[0] = '\0';
    return 0;
  }
  std::memcpy(text, field + length - width, static_cast<size_t>(width) + 1);
  return 1;
}

// ---- DOS output and break ---------------------------------------------------------------------

void DosPrint(char* text) {
  if (text == nullptr) return;
  // DOS prints up to the first "$": the text's NUL becomes one, and the text stays changed.
  text[std::strlen(text)] = '$';
  const char* end = std::strchr(text, '$');
  std::fwrite(text, 1, static_cast<size_t>(end - text), stdout);
  std::fflush(stdout);
}

void DisableBreak() {
  if (breakState.saved) return;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  if (::sigaction(SIGINT, &ignore, &breakState.previous) == 0) breakState.saved = true;
}

void RestoreBreak() {
  if (!breakState.saved) return;
  ::sigaction(SIGINT, &breakState.previous, nullptr);
  breakState.saved = false;
}

// ---- drives -----------------------------------------------------------------------------------

int ChangeDir(const char* path) {
  if (path == nullptr) return 0;
  const std::string dosPath = path;
  if (dosPath.size() < 2 || dosPath[1] != ':' || !std::isalpha(static_cast<unsigned char>(dosPath[0]))) return 0;
  const char remembered = driveTable.current;
  const char letter = DriveLetter(dosPath[0]);
  auto found = driveTable.drives.find(letter);
  if (found == driveTable.drives.end()) return 0;
  driveTable.current = letter;
  if (dosPath.size() == 2) return 1;
  Drive& drive = found->second;
  const std::vector<std::string> components = DosComponents(drive, dosPath.substr(2));
  if (drive.image) {
    std::vector<std::string> imageNames;
    if (!ImageDirectoryExists(*drive.image, components, kImageNameRules, imageNames)) {
      driveTable.current = remembered;
      return 0;
    }
    drive.currentDir = imageNames;
    return 1;
  }
  std::vector<std::string> hostNames;
  std::string hostPath = drive.hostDir;
  for (const std::string& component : components) {
    const std::string name = FindEntry(hostPath, component);
    if (name.empty()) break;
    hostNames.push_back(name);
    hostPath = Join(hostPath, name);
  }
  if (hostNames.size() != components.size() || !IsDirectory(hostPath)) {
    driveTable.current = remembered;
    return 0;
  }
  drive.currentDir = hostNames;
  return 1;
}

void ResetDrives() { driveTable = DriveTable{}; }

void MountDrive(char letter, const std::string& hostDir) {
  driveTable.drives[DriveLetter(letter)] = Drive{hostDir, {}, nullptr, {}};
}

bool MountImage(char letter, const std::string& given, std::string& error) {
  std::shared_ptr<ImageDrive> image = OpenImageDrive(given, error);
  if (!image) return false;
  driveTable.drives[DriveLetter(letter)] = Drive{std::string(), {}, image, given};
  return true;
}

bool IsDiskImageArgument(const std::string& given) { return IsImageArgument(given); }

bool DriveMounted(char letter) { return driveTable.drives.count(DriveLetter(letter)) != 0; }

char CurrentDrive() { return driveTable.current; }

void SetCurrentDrive(char letter) { driveTable.current = DriveLetter(letter); }

std::string DriveCurrentDir(char letter) {
  auto found = driveTable.drives.find(DriveLetter(letter));
  if (found == driveTable.drives.end()) return {};
  std::string dir;
  for (const std::string& component : found->second.currentDir) dir += "\\" + component;
  return dir.empty() ? "\\" : dir;
}

std::string ResolveDosPath(const std::string& path, bool forCreate) {
  if (path.empty()) return {};
  if (path.find('/') != std::string::npos) return ResolveHostPath(path, forCreate);
  std::string rest;
  const char letter = SplitDrive(path, rest);
  auto found = driveTable.drives.find(letter);
  if (found == driveTable.drives.end()) return {};
  if (found->second.image)
    return ResolveInImage(*found->second.image, DosComponents(found->second, rest), forCreate, kImageNameRules);
  return ResolveComponents(found->second.hostDir, DosComponents(found->second, rest), forCreate);
}

bool IsDosDeviceName(const std::string& name) {
  static const char* const kDevices[] = {"NUL",  "CON",  "AUX",  "PRN",  "COM1", "COM2",
                                         "COM3", "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};
  // DOS pads a name to eight characters with blanks: "NUL .BAT" is the device too.
  std::string base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  base = FoldCase(base);
  return std::find(std::begin(kDevices), std::end(kDevices), base) != std::end(kDevices);
}

std::string DosDeviceIn(const std::string& dosPath) {
  std::string rest;
  (void)SplitDrive(dosPath, rest);
  std::vector<std::string> components;
  AppendDosComponents(components, rest);
  for (const std::string& component : components)
    if (IsDosDeviceName(component)) return component;
  return {};
}

std::string ResolveNamedFile(const std::string& dosPath, bool forCreate, NamedFileRefusal& refusal) {
  refusal = NamedFileRefusal::kNone;
  if (dosPath.empty()) return {};
  // A "/" would make it a host path, which no name on a DOS disk can be.
  if (dosPath.find('/') != std::string::npos) {
    refusal = NamedFileRefusal::kHostPath;
    return {};
  }
  std::string rest;
  const char letter = SplitDrive(dosPath, rest);
  auto found = driveTable.drives.find(letter);
  if (found == driveTable.drives.end()) return {};
  const Drive& drive = found->second;
  const std::vector<std::string> components = DosComponents(drive, rest);
  // An empty last name names a folder: no file to use there.
  if (components.empty() || rest.empty() || rest.back() == '\\') return {};
  if (!DosDeviceIn(dosPath).empty()) {
    refusal = NamedFileRefusal::kDeviceName;
    return {};
  }
  if (drive.image) return ResolveInImage(*drive.image, components, forCreate, kImageNameRules);
  const std::string hostPath = ResolveComponents(drive.hostDir, components, forCreate);
  if (hostPath.empty()) return {};
  switch (PlaceInFolder(drive.hostDir, hostPath.substr(drive.hostDir.size()))) {
    case FolderPlace::kOutside:
      refusal = NamedFileRefusal::kLeavesDrive;
      return {};
    case FolderPlace::kMissing:
      return {};
    case FolderPlace::kCreatable:
      if (!forCreate) return {};
      break;
    case FolderPlace::kInside:
      break;
  }
  if (!NonFileKind(hostPath).empty()) {
    refusal = NamedFileRefusal::kNotAFile;
    return {};
  }
  return hostPath;
}

std::string NamedFileRefusalText(NamedFileRefusal refusal, const std::string& dosPath) {
  std::string rest;
  (void)SplitDrive(dosPath, rest);
  std::vector<std::string> components;
  AppendDosComponents(components, rest);
  const std::string name = components.empty() ? dosPath : components.back();
  switch (refusal) {
    case NamedFileRefusal::kNone: return {};
    case NamedFileRefusal::kHostPath: return NamedRefusal(dosPath, _("はDOSの名前ではありません"));
    case NamedFileRefusal::kDeviceName: return NamedRefusal(DosDeviceIn(dosPath), _("はDOSの装置名です"));
    case NamedFileRefusal::kLeavesDrive: return NamedRefusal(name, _("はドライブ外へのリンクです"));
    case NamedFileRefusal::kNotAFile: return NamedRefusal(name, _("はファイルではありません"));
  }
  return {};
}

namespace {
const ImageDrive* ImageHolding(const std::string& hostPath) {
  for (const auto& [letter, drive] : driveTable.drives)
    if (drive.image && ImageHoldsHostPath(*drive.image, hostPath)) return drive.image.get();
  return nullptr;
}
}  // namespace

std::string DiskImageOf(const std::string& hostPath) {
  const ImageDrive* image = ImageHolding(hostPath);
  return image != nullptr ? ImageFileOf(*image) : std::string();
}

std::string DiskImageArgumentOf(const std::string& hostPath) {
  const ImageDrive* image = ImageHolding(hostPath);
  return image != nullptr ? ImageArgumentOf(*image) : std::string();
}

std::vector<std::string> FindFilesOnDrive(char letter, const std::string& name, size_t limit) {
  std::vector<std::string> found;
  auto drive = driveTable.drives.find(DriveLetter(letter));
  if (drive == driveTable.drives.end()) return found;
  const std::string root = std::string(1, DriveLetter(letter)) + ":";
  auto dosPath = [&](const std::vector<std::string>& components) {
    std::string path = root;
    for (const std::string& component : components) path += "\\" + component;
    return path;
  };
  if (drive->second.image) {
    for (const auto& components : FindFilesInImage(*drive->second.image, name, kImageNameRules, limit))
      found.push_back(dosPath(components));
    return found;
  }
  // A folder drive may be a whole home directory: the walk stays a few folders deep and stops
  // after a few thousand folders, so a hint never costs more than a moment.
  constexpr size_t kMaxDepth = 4, kMaxFolders = 4000;
  const std::string wanted = FoldCase(name);
  size_t folders = 0;
  std::vector<std::string> components;
  auto walk = [&](auto& self, const std::string& dir) -> void {
    if (++folders > kMaxFolders) return;
    DIR* handle = ::opendir(dir.c_str());
    if (handle == nullptr) return;
    std::vector<std::string> files, subfolders;
    while (const dirent* entry = ::readdir(handle)) {
      const std::string entryName = entry->d_name;
      // A name beginning with "." is the host's own (.git, .cache), never a DOS name.
      if (entryName.empty() || entryName[0] == '.') continue;
      struct stat info {};
      if (::lstat(Join(dir, entryName).c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode))
        subfolders.push_back(entryName);
      else if (S_ISREG(info.st_mode) && FoldCase(entryName) == wanted)
        files.push_back(entryName);
    }
    ::closedir(handle);
    std::sort(files.begin(), files.end());
    std::sort(subfolders.begin(), subfolders.end());
    for (const std::string& file : files) {
      if (found.size() >= limit) return;
      components.push_back(file);
      found.push_back(dosPath(components));
      components.pop_back();
    }
    if (components.size() >= kMaxDepth) return;
    for (const std::string& folder : subfolders) {
      if (found.size() >= limit) return;
      const std::string sjis = ShiftJisFormOf(folder);
      components.push_back(sjis.empty() ? folder : sjis);
      self(self, Join(dir, folder));
      components.pop_back();
    }
  };
  walk(walk, drive->second.hostDir);
  return found;
}

std::string DiskWriteRefusal(const std::string& hostPath) {
  for (const auto& [letter, drive] : driveTable.drives)
    if (drive.image && ImageHoldsHostPath(*drive.image, hostPath)) return ImageWriteRefusal(*drive.image);
  return {};
}

bool SaveImageDrives(std::string& message) {
  const std::vector<std::string> images = ImageFiles();
  if (images.empty()) return true;
  // Every image replaced, or none: one transaction, its journal beside the first image.
  Transaction transaction(JournalPathBeside(images.front()));
  bool saved = PrepareImageDrives(transaction, 0, message) && ImageDrivesUnchanged(message);
  if (saved) {
    const CommitOutcome outcome = transaction.Commit();
    saved = outcome.error == 0;
    if (!saved) message = _("イメージが更新できません！");
  } else {
    transaction.Abort();
  }
  FinishImageDrives(saved);
  if (!saved) DiscardImageDriveChanges();
  return saved;
}

void DiscardImageDriveChanges() {
  for (auto& [letter, drive] : driveTable.drives)
    if (drive.image) DiscardImageChanges(*drive.image);
}

bool PrepareImageDrives(Transaction& transaction, int kind, std::string& message) {
  for (auto& [letter, drive] : driveTable.drives) {
    if (!drive.image) continue;
    bool ownerKept = true;
    const int error = PrepareImageSave(*drive.image, transaction, kind, ownerKept);
    if (error == 0) continue;
    message = error == EROFS ? ImageWriteRefusal(*drive.image) : _("イメージが更新できません！");
    if (error == ENOSPC || error == EDQUOT) message += _("(容量不足)");
    if (error == EACCES || error == EPERM) message += _("(権限なし)");
    return false;
  }
  return true;
}

bool ImageDrivesUnchanged(std::string& message) {
  for (const auto& [letter, drive] : driveTable.drives) {
    if (drive.image && !ImageUnchangedSincePrepared(*drive.image)) {
      message = _("イメージが保存中に他で変更されました！");
      return false;
    }
  }
  return true;
}

void FinishImageDrives(bool committed) {
  for (auto& [letter, drive] : driveTable.drives)
    if (drive.image) FinishImageSave(*drive.image, committed);
}

bool ImageFilesChangedElsewhere(const std::vector<std::string>& hostPaths, bool adopt) {
  bool changed = false;
  for (auto& [letter, drive] : driveTable.drives)
    if (drive.image && !ImageFilesChangedElsewhere(*drive.image, hostPaths, adopt).empty()) changed = true;
  return changed;
}

std::vector<std::string> ImageFiles() {
  std::vector<std::string> files;
  for (const auto& [letter, drive] : driveTable.drives)
    if (drive.image) files.push_back(ImagePathOf(*drive.image));
  return files;
}

void ReopenImageDrives() {
  for (auto& [letter, drive] : driveTable.drives) {
    if (!drive.image) continue;
    std::string error;
    // The image is whole (old or new); one that no longer opens keeps the drive as it was.
    if (std::shared_ptr<ImageDrive> image = OpenImageDrive(drive.imageGiven, error)) drive.image = image;
  }
}

std::string DiskImagesInUseNote() {
  for (const auto& [letter, drive] : driveTable.drives)
    if (drive.image)
      if (std::string note = ImageInUseNote(*drive.image); !note.empty()) return note;
  return {};
}

std::vector<std::string> DiskImageDamage() {
  std::vector<std::string> notes;
  for (const auto& [letter, drive] : driveTable.drives)
    if (drive.image)
      for (const std::string& note : ImageDamageNotes(*drive.image)) notes.push_back(note);
  return notes;
}

}  // namespace qxm
