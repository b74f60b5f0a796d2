// The host's file operations behind the FileOps table; the write-back reaches the disk only here.
#include "store/file_ops.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qxm {

namespace {

// Must wrap the system call directly, because any later call may overwrite errno.
int ErrorOf(int result) { return result < 0 ? errno : 0; }

// O_EXCL makes a taken name fail with EEXIST, which CreateOwnTemporary relies on to try another
// name instead of overwriting a file.
int HostCreateExclusive(const std::string& path, int mode, int& fd) {
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

// One write may take fewer bytes than asked: if 4096 of 10000 are taken, the loop goes on with
// 5904 from p + 4096.
int HostWrite(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t done = ::write(fd, p, count);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    // Without this a call that keeps taking nothing would loop forever.
    if (done == 0) return EIO;
    p += done;
    count -= static_cast<size_t>(done);
  }
  return 0;
}

int HostSync(int fd) { return ErrorOf(::fsync(fd)); }

int HostClose(int fd) {
  // Linux releases the descriptor even when close reports an error; it is never retried.
  int result = ::close(fd);
  // EINTR counts as success, since the descriptor is gone by then.
  return result < 0 && errno != EINTR ? errno : 0;
}

int HostRename(const std::string& from, const std::string& to) {
  return ErrorOf(::rename(from.c_str(), to.c_str()));
}

int HostRemove(const std::string& path) { return ErrorOf(::unlink(path.c_str())); }

int HostLink(const std::string& from, const std::string& to) {
  return ErrorOf(::link(from.c_str(), to.c_str()));
}

// Fills status only on success. A missing file gives ENOENT, which AddFile reads as "to be
// created" rather than as a failure.
int HostStatus(const std::string& path, FileStatus& status) {
  struct stat info;
  if (::stat(path.c_str(), &info) < 0) return errno;
  // The mask drops the file type and keeps the permission, set-id and sticky bits, so the value
  // can go straight to changeMode.
  status.mode = info.st_mode & 07777;
  status.device = info.st_dev;
  status.inode = info.st_ino;
  status.owner = info.st_uid;
  status.group = info.st_gid;
  status.size = static_cast<unsigned long long>(info.st_size);
  status.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  status.changedNs = static_cast<long long>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return 0;
}

int HostResolve(const std::string& path, std::string& resolved) {
  char buffer[PATH_MAX];
  if (::realpath(path.c_str(), buffer) == nullptr) return errno;
  resolved = buffer;
  return 0;
}

int HostChangeMode(int fd, unsigned mode) { return ErrorOf(::fchmod(fd, mode)); }

int HostCheckWritable(const std::string& path) { return ErrorOf(::access(path.c_str(), W_OK)); }

int HostOpenRead(const std::string& path, int& fd) {
  fd = OpenPlainFile(path);
  return fd < 0 ? errno : 0;
}

// May return fewer bytes than capacity before the end, so a caller reads until got is 0, as
// ReadWhole does. On an error got is left untouched.
int HostRead(int fd, void* bytes, size_t capacity, size_t& got) {
  ssize_t done;
  do {
    done = ::read(fd, bytes, capacity);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return errno;
  got = static_cast<size_t>(done);
  return 0;
}

// Syncing a file does not make its name durable; a rename, link or removal needs its directory
// synced as well.
int HostSyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ErrorOf(::fsync(fd));
  ::close(fd);
  return error;
}

// Copies [at, at + count) of one file into the same place of another: in the kernel where it
// can, else through a buffer.
int CopyRange(int fromFd, int toFd, off_t at, off_t count) {
  // One 64 KiB buffer shared by all calls, so two copies must not run at the same time.
  static char buffer[1 << 16];
  bool inKernel = true;
  while (count > 0) {
    if (inKernel) {
      // The call advances the offsets it is given, so it gets copies; at moves only by the count
      // reported as done.
      off_t in = at, out = at;
      ssize_t done = ::copy_file_range(fromFd, &in, toFd, &out, static_cast<size_t>(count), 0);
      if (done < 0 && errno == EINTR) continue;
      // These errors mean the kernel cannot copy between these two files. at and count are
      // unchanged, so the buffered path takes over exactly where the kernel stopped.
      if (done < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        inKernel = false;
        continue;
      }
      if (done < 0) return errno;
      // Nothing copied with count still above 0 means the source ended early, for example because
      // it was shortened meanwhile.
      if (done == 0) return EIO;
      at += done;
      count -= done;
      continue;
    }
    ssize_t got = ::pread(fromFd, buffer, static_cast<size_t>(std::min<off_t>(count, sizeof buffer)), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;
    for (ssize_t put = 0; put < got;) {
      ssize_t done = ::pwrite(toFd, buffer + put, static_cast<size_t>(got - put), at + put);
      if (done < 0 && errno == EINTR) continue;
      if (done < 0) return errno;
      put += done;
    }
    at += got;
    count -= got;
  }
  return 0;
}

// Expects toFd to be empty: ftruncate only extends it to the source's size, and skipped holes read
// as zeros because nothing was there before.
int HostCopyContent(int fromFd, int toFd) {
  // A failed clone for whatever reason falls through to the copy.
  if (::ioctl(toFd, FICLONE, fromFd) == 0) return 0;
  struct stat info;
  if (::fstat(fromFd, &info) < 0) return errno;
  // Holes of the source stay holes; the rest is copied in pieces, each sent on its way to the
  // disk at once, so that the sync that follows the copy has little left to wait for.
  if (::ftruncate(toFd, info.st_size) < 0) return errno;
  // 8 MiB: a data stretch of 20 MiB goes out as pieces of 8, 8 and 4.
  constexpr off_t kPiece = 8 << 20;
  for (off_t at = 0; at < info.st_size;) {
    off_t data = ::lseek(fromFd, at, SEEK_DATA);
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) data = at;                 // no hole information: all of it is data
    // The end of the file counts as a hole, so the last stretch ends at the file size. These seeks
    // move fromFd's position, which does not matter because CopyRange uses explicit offsets.
    off_t hole = ::lseek(fromFd, data, SEEK_HOLE);
    if (hole < 0) hole = info.st_size;
    for (off_t piece = data; piece < hole; piece += kPiece) {
      const off_t count = std::min(kPiece, hole - piece);
      if (int error = CopyRange(fromFd, toFd, piece, count); error != 0) return error;
      (void)::sync_file_range(toFd, piece, count, SYNC_FILE_RANGE_WRITE);
    }
    at = hole;
  }
  return 0;
}

// Leaves the descriptor's own position alone, so ApplyPatchFile can write its runs at any offsets.
int HostWriteAt(int fd, const void* bytes, size_t count, unsigned long long offset) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t done = ::pwrite(fd, p, count, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return EIO;
    p += done;
    offset += static_cast<unsigned long long>(done);
    count -= static_cast<size_t>(done);
  }
  return 0;
}

int HostRunTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                std::string& output, std::string& errors) {
  output.clear();
  errors.clear();
  if (arguments.empty()) return EINVAL;
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the pipe ends out of the program; the copies dup2 makes on 1 and 2 lack
  // the flag and stay open in it.
  if (::pipe2(outPipe, O_CLOEXEC) < 0) return errno;
  if (::pipe2(errPipe, O_CLOEXEC) < 0) {
    int error = errno;
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return error;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  std::vector<char*> argv, envp;
  // argv and envp only point into the caller's strings, and each needs a closing null pointer.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t child = 0;
  // Returns the error number itself instead of setting errno.
  int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  if (spawned == 0) {
    // Both pipes are watched together: reading one to its end first could block forever once the
    // program fills the other. The end arrives only because the parent's write ends were closed
    // above.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&output, &errors};
    int open = 2;
    char chunk[4096];
    while (open > 0) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          // poll skips a negative descriptor; the real one stays in outPipe or errPipe and is
          // closed after the loop.
          fds[i].fd = -1;
          --open;
        } else {
          sinks[i]->append(chunk, static_cast<size_t>(got));
        }
      }
    }
  }
  ::close(outPipe[0]);
  ::close(errPipe[0]);
  if (spawned != 0) {
    errors = arguments[0] + ": " + std::string(::strerror(spawned));
    return spawned;
  }
  int status = 0;
  // Reaps the child, so no zombie stays behind.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // A non-zero exit and a death by signal both become EIO.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : EIO;
}

// An id of -1 leaves that owner or group as it is; GiveOwnerOf uses this to change the group
// alone.
int HostChangeOwner(int fd, unsigned owner, unsigned group) {
  return ErrorOf(::fchown(fd, static_cast<uid_t>(owner), static_cast<gid_t>(group)));
}

int HostOpenWrite(const std::string& path, int& fd) {
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

// Filled by position, so the order must match FileOps. Several members share a type, such as sync
// and close or rename and link, and swapping those would still compile.
const FileOps kHostFileOps = {
    HostCreateExclusive, HostWrite,       HostSync,          HostClose,
    HostRename,          HostRemove,      HostLink,          HostStatus,
    HostResolve,         HostChangeMode,  HostCheckWritable, HostOpenRead,
    HostRead,            HostSyncDirectory, HostCopyContent, HostWriteAt,
    HostRunTool,         HostChangeOwner,   HostOpenWrite,
};

FileOps activeFileOps = kHostFileOps;

}  // namespace

int OpenPlainFile(const std::string& path) {
  // What is no plain file is not even opened (opening a device can act on it). Should the name
  // change in between, the open does not wait either: a FIFO opens at once instead of waiting for
  // a writer, and the fstat of what was opened refuses it.
  struct stat named;
  // When stat itself fails, the open below is left to report the reason.
  if (::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    errno = S_ISDIR(named.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat info;
  int error = ::fstat(fd, &info) < 0 ? errno : S_ISREG(info.st_mode) ? 0 : S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
  // O_NONBLOCK was needed only for the open, so readers get an ordinary blocking descriptor.
  if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) < 0) error = errno;
  if (error == 0) return fd;
  ::close(fd);
  // Set after the close, which may change errno.
  errno = error;
  return -1;
}

std::string NonFileKind(const std::string& hostPath) {
  struct stat info {};
  if (::stat(hostPath.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "a device";
}

const FileOps& HostFileOps() { return kHostFileOps; }
const FileOps& ActiveFileOps() { return activeFileOps; }
// Copies the whole table, and callers use its entries without a null check, so a replacement must
// fill every one; starting from HostFileOps() does that.
void SetFileOps(const FileOps& ops) { activeFileOps = ops; }
void ResetFileOps() { activeFileOps = kHostFileOps; }

}  // namespace qxm
