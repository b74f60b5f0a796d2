// The write-back of the data file, run by the rewrite prompt when the user answers yes.
//
// Order of the save: the complete new text is written and synced in a temporary file beside the
// data file; the previous file is linked (or copied) to a temporary name beside the BAK; the new
// file is renamed over the data file; only then the previous text is renamed over the BAK. A
// failure of that last rename puts the previous text back under the data file's name, so the old
// BAK is replaced only by a save that succeeded, and the data file is never left without a text.
#include "shell/write_back.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "store/file_ops.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

// The screen's texts (Shift-JIS at run time).
constexpr const char* kCannotWrite = N_("データファイルが書き込めません！");
constexpr const char* kCannotReplace = N_("データファイルが更新できません！");
constexpr const char* kReadOnly = N_("データファイルが書き込み禁止です！");
constexpr const char* kNoBackup = N_("バックアップが作れません！");
constexpr const char* kTooLarge = N_("データが大きすぎて書き込めません！");
constexpr const char* kNothingToWrite = N_("書き込むデータがありません！");
// The new text is saved, but the previous one could neither become the BAK nor be put back.
constexpr const char* kSavedWithoutBackup = N_("データは保存済み、バックアップは作れません");
constexpr const char* kPreviousTextIn = N_("前のデータ：");
constexpr size_t kMessageBytes = 46;

std::string Reason(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return _("(容量不足)");
    case EACCES:
    case EPERM:
      return _("(権限なし)");
    case EROFS:
      return _("(書込禁止)");
    case EIO:
      return _("(入出力エラー)");
    case ENOENT:
    case ENOTDIR:
      return _("(パスなし)");
    case EISDIR:
    case ENOTEMPTY:
      return _("(ディレクトリ)");  // a directory in the way of the file's name
    case EMFILE:
    case ENFILE:
      return _("(ファイル過多)");  // too many open files
    case ENAMETOOLONG:
      return _("(名前が長すぎ)");
    case EBUSY:
      return _("(使用中)");
    case ELOOP:
      return _("(リンク循環)");
    default:
      return _("(エラー") + std::to_string(error % 1000) + ")";
  }
}

SaveResult Failure(const char* what, int error) {
  return SaveResult{false, std::string(Shown(what)) + (error != 0 ? Reason(error) : std::string()), {}};
}

// The file name of a path, its last bytes when it would not fit a message line after the prefix.
std::string ShownName(const std::string& path, size_t room) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.size() > room) name = "..." + name.substr(name.size() - (room - 3));
  return name;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside path under a name of its own: an existing file is never reused or clobbered.
int CreateTemporary(const FileOps& ops, const std::string& path, int mode, std::string& name,
                    int& fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = path + ".tmp" + (attempt > 0 ? std::to_string(attempt) : std::string());
    int error = ops.createExclusive(name, mode, fd);
    if (error != EEXIST) {
      if (error != 0) name.clear();
      return error;
    }
  }
  name.clear();
  return EEXIST;
}

// Writes bytes into a fresh temporary file beside path, with the given permissions when
// keepMode, synced and closed; on failure nothing of it is left.
int WriteTemporary(const FileOps& ops, const std::string& path, const std::string& bytes,
                   bool keepMode, unsigned mode, std::string& name) {
  int fd = -1;
  int error = CreateTemporary(ops, path, keepMode ? 0600 : 0666, name, fd);
  if (error != 0) return error;
  error = ops.write(fd, bytes.data(), bytes.size());
  if (error == 0 && keepMode) error = ops.changeMode(fd, mode);
  if (error == 0) error = ops.sync(fd);
  int closeError = ops.close(fd);
  if (error == 0) error = closeError;
  if (error != 0) {
    (void)ops.remove(name);
    name.clear();
  }
  return error;
}

bool LinkUnsupported(int error) {
  return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EMLINK || error == ENOSYS;
}

int ReadWhole(const FileOps& ops, const std::string& path, std::string& bytes) {
  int fd = -1;
  int error = ops.openRead(path, fd);
  if (error != 0) return error;
  char chunk[16384];
  for (;;) {
    size_t got = 0;
    error = ops.read(fd, chunk, sizeof chunk, got);
    if (error != 0 || got == 0) break;
    bytes.append(chunk, got);
  }
  int closeError = ops.close(fd);
  return error != 0 ? error : closeError;
}

// The previous data file under a temporary name beside the BAK: a hard link where the file
// system has them, else a complete copy with the same permissions.
int KeepPrevious(const FileOps& ops, const std::string& target, const FileStatus& status,
                 const std::string& bak, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = bak + ".tmp" + (attempt > 0 ? std::to_string(attempt) : std::string());
    int error = ops.link(target, name);
    if (error == 0) return 0;
    if (error == EEXIST) continue;
    name.clear();
    if (!LinkUnsupported(error)) return error;
    std::string previous;
    error = ReadWhole(ops, target, previous);
    if (error != 0) return error;
    return WriteTemporary(ops, bak, previous, true, status.mode, name);
  }
  name.clear();
  return EEXIST;
}

}  // namespace

std::string WriteBackText(const TextBlock& block) {
  TextBlock text = block;
  if (text.usedLength >= 0 && text.bytes[text.usedLength] == '\x1A') --text.usedLength;
  std::string bytes;
  // The line's own bytes, a NUL among them included (only the readers stop there), cut as the
  // line reader cuts them.
  for (int p = 0; p < text.Size(); p = NextLine(text, p)) {
    bytes.append(text.bytes + p, CutLineLength(text.bytes + p, LineContentLength(text, p)));
    bytes += "\r\n";
  }
  return bytes;
}

SaveResult WriteBack(const std::string& dataHostPath, const std::string& bakHostPath,
                     bool backupOn) {
  const FileOps& ops = ActiveFileOps();
  const std::string bytes = WriteBackText(DataBuffer);
  // The start-up refuses an empty file and one beyond the store's capacity, so such a text is
  // never written: the data file stays as it is and the edits stay in the store.
  if (bytes.size() > static_cast<size_t>(kDataCapacity)) return Failure(kTooLarge, 0);
  if (bytes.empty()) return Failure(kNothingToWrite, 0);

  // A data file reached through a symlink is written at its target; the link stays.
  std::string target;
  int error = ops.resolve(dataHostPath, target);
  if (error == ENOENT) {
    target = dataHostPath;
  } else if (error != 0) {
    return Failure(kCannotWrite, error);
  }
  FileStatus status;
  error = ops.status(target, status);
  const bool exists = error == 0;
  if (error != 0 && error != ENOENT) return Failure(kCannotWrite, error);
  if (exists) {
    // A read-only data file stays as it is, as DOS would leave it.
    if ((status.mode & 0222) == 0) return Failure(kReadOnly, 0);
    error = ops.checkWritable(target);
    if (error == EACCES || error == EPERM || error == EROFS) return Failure(kReadOnly, 0);
    if (error != 0) return Failure(kCannotWrite, error);
  }

  std::string newName;
  error = WriteTemporary(ops, target, bytes, exists, status.mode, newName);
  if (error != 0) return Failure(kCannotWrite, error);

  // Without a previous file there is nothing to back up, and the old BAK stays. A BAK that is
  // the data file itself (the same file under another name) is not a separate backup.
  bool keepBackup = backupOn && exists;
  if (keepBackup && !bakHostPath.empty()) {
    FileStatus bakStatus;
    if (ops.status(bakHostPath, bakStatus) == 0 && bakStatus.device == status.device &&
        bakStatus.inode == status.inode) {
      keepBackup = false;
    }
  }
  std::string previousName;
  if (keepBackup) {
    error = bakHostPath.empty() ? ENOENT : KeepPrevious(ops, target, status, bakHostPath,
                                                        previousName);
    if (error != 0) {
      (void)ops.remove(newName);
      return Failure(kNoBackup, error);
    }
  }

  error = ops.rename(newName, target);
  if (error != 0) {
    (void)ops.remove(newName);
    if (!previousName.empty()) (void)ops.remove(previousName);
    return Failure(kCannotReplace, error);
  }
  if (keepBackup) {
    error = ops.rename(previousName, bakHostPath);
    if (error != 0) {
      // Back to the state before the save: the previous text under the data file's name.
      if (ops.rename(previousName, target) == 0) return Failure(kNoBackup, error);
      // That failed too: the data file holds the new text, and the previous text stays in its
      // temporary file rather than being lost. The save has happened; the user is told so and
      // where the previous text is.
      const std::string prefix = Shown(kPreviousTextIn);
      return SaveResult{true, Shown(kSavedWithoutBackup),
                        prefix + ShownName(previousName, kMessageBytes - prefix.size())};
    }
  }
  // The renames are in place; a directory that cannot be synced changes nothing about them.
  (void)ops.syncDirectory(DirectoryOf(target));
  if (keepBackup && DirectoryOf(bakHostPath) != DirectoryOf(target)) {
    (void)ops.syncDirectory(DirectoryOf(bakHostPath));
  }
  return SaveResult{true, {}, {}};
}

}  // namespace qxm

namespace qxm {

namespace {

struct Replacement {
  std::string target;
  const std::string* bytes = nullptr;
  bool existed = false;
  FileStatus status;
  std::string kept;  // the old file under a temporary name, to put back after a later failure
  std::string temporary;
};

// The file back as it was before ReplaceFiles renamed over it (best effort: this runs only after
// another call has failed). The old file goes back by one rename; should that fail, it stays
// under its temporary name rather than being lost.
void PutBack(const FileOps& ops, Replacement& file) {
  if (!file.existed) {
    (void)ops.remove(file.target);
    return;
  }
  if (ops.rename(file.kept, file.target) == 0) file.kept.clear();
}

}  // namespace

int ReplaceFiles(const std::vector<FileReplacement>& files) {
  const FileOps& ops = ActiveFileOps();
  std::vector<Replacement> plan;
  for (const FileReplacement& file : files) {
    Replacement entry;
    int error = ops.resolve(file.hostPath, entry.target);
    if (error == ENOENT) {
      entry.target = file.hostPath;
    } else if (error != 0) {
      return error;
    }
    entry.bytes = &file.bytes;
    for (auto it = plan.begin(); it != plan.end(); ++it) {
      if (it->target == entry.target) {
        plan.erase(it);
        break;
      }
    }
    error = ops.status(entry.target, entry.status);
    if (error != 0 && error != ENOENT) return error;
    entry.existed = error == 0;
    if (entry.existed) {
      // A read-only file stays as it is, as DOS would refuse to create it afresh.
      if ((entry.status.mode & 0222) == 0) return EACCES;
      error = ops.checkWritable(entry.target);
      if (error != 0) return error;
    }
    plan.push_back(std::move(entry));
  }

  // The new texts and, beside each file that exists, its old one (a link or a copy) are all on
  // the disk before any file is replaced.
  auto removeTemporaries = [&ops, &plan](size_t from) {
    for (size_t i = from; i < plan.size(); ++i) {
      if (!plan[i].temporary.empty()) (void)ops.remove(plan[i].temporary);
    }
  };
  auto removeKept = [&ops, &plan]() {
    for (Replacement& entry : plan) {
      if (!entry.kept.empty()) (void)ops.remove(entry.kept);
    }
  };
  for (Replacement& entry : plan) {
    int error = WriteTemporary(ops, entry.target, *entry.bytes, entry.existed, entry.status.mode,
                               entry.temporary);
    if (error == 0 && entry.existed)
      error = KeepPrevious(ops, entry.target, entry.status, entry.target + ".old", entry.kept);
    if (error != 0) {
      removeTemporaries(0);
      removeKept();
      return error;
    }
  }
  for (size_t i = 0; i < plan.size(); ++i) {
    int error = ops.rename(plan[i].temporary, plan[i].target);
    if (error != 0) {
      removeTemporaries(i);
      for (size_t j = 0; j < i; ++j) PutBack(ops, plan[j]);
      // A file never replaced keeps its own old text; only a kept copy not put back stays.
      for (size_t j = i; j < plan.size(); ++j) {
        if (!plan[j].kept.empty()) (void)ops.remove(plan[j].kept);
      }
      return error;
    }
  }
  removeKept();
  for (const Replacement& entry : plan) (void)ops.syncDirectory(DirectoryOf(entry.target));
  return 0;
}

}  // namespace qxm
