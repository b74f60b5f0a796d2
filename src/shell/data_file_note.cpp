// The note after "can not read data file!" (see data_file_note.h).
#include "shell/data_file_note.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/services.h"
#include "shell/data_paths.h"
#include "shell/shell_state.h"
#include "store/definition_file.h"
#include "store/sjis.h"

namespace qxm {
namespace {

constexpr size_t kHintedFiles = 3;

// Why the host file cannot be the data file, in the words of the C library where it has them.
std::string WhyUnreadable(const std::string& hostPath) {
  if (hostPath.empty()) return std::strerror(ENOENT);
  struct stat info {};
  if (::stat(hostPath.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return std::strerror(EISDIR);
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  return info.st_size == 0 ? "the file is empty" : "the file cannot be read";
}

// Where the path was looked for on the host: the host path, or the image that holds the drive.
std::string WhereOnTheHost(const std::string& dosPath, const std::string& hostPath) {
  if (dosPath.find('/') != std::string::npos) return {};
  const std::string image = DiskImageOf(ResolveDosPath(dosPath.substr(0, 2) + "\\", false));
  if (!image.empty()) return "in the disk image " + image;
  const std::string tried = hostPath.empty() ? ResolveDosPath(dosPath, true) : hostPath;
  return tried.empty() ? "a folder of it is missing on the host" : tried;
}

// Why this path was the one: the variable, the option or the program's folder.
std::string WhyThisPath() {
  std::string value;
  if (GetEnvValue("QXM_DAT", value)) return "named by QXM_DAT";
  if (ShellState.dataOptionGiven) return "named by /D";
  return "looked for in the program's folder " + SjisToUtf8(ShellState.programDir);
}

// The last component of a DOS path.
std::string FileNameOf(const std::string& dosPath) {
  const size_t dir = ProgramDirOf(dosPath).size();
  return dosPath.substr(dir < dosPath.size() && dosPath[dir] == '\\' ? dir + 1 : dir);
}

}  // namespace

std::string UnreadableDataFileNote() {
  const std::string& dosPath = ShellState.dataPath;
  const std::string& hostPath = ShellState.dataHostPath;
  std::string note = "the data file " + SjisToUtf8(dosPath);
  const std::string where = WhereOnTheHost(dosPath, hostPath);
  if (!where.empty()) note += " (" + where + ")";
  note += ": " + WhyUnreadable(hostPath) + " (" + WhyThisPath() + ")\n";

  // A data file elsewhere on the same drive is most often the launcher's own folder.
  if (dosPath.size() < 2 || dosPath[1] != ':' || dosPath.find('/') != std::string::npos) return note;
  std::vector<std::string> others;
  for (const std::string& found : FindFilesOnDrive(dosPath[0], FileNameOf(dosPath), kHintedFiles + 1))
    if (ResolveDosPath(found, false) != hostPath && others.size() < kHintedFiles) others.push_back(found);
  if (others.empty()) return note;
  std::string list;
  for (const std::string& other : others) list += (list.empty() ? "" : ", ") + SjisToUtf8(other);
  const std::string first = SjisToUtf8(others.front());
  std::string value;
  // QXM_DAT wins over everything, so while it names the file only it can name another one.
  const bool named = GetEnvValue("QXM_DAT", value) || ShellState.dataOptionGiven;
  note += (others.size() == 1 ? "a data file stands at " : "data files stand at ") + list + ": " +
          (named ? "" : "start with --program='" + SjisToUtf8(ProgramDirOf(others.front())) +
                            "\\QXMCUST.EXE' (its folder is then the program's), or ") +
          "set QXM_DAT='" + first + "'\n";
  return note;
}

}  // namespace qxm
