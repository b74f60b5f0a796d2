// The host's file operations behind the FileOps table; the write-back reaches the disk only here.
#include "store/file_ops.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace qxm {

namespace {

int ErrorOf(int result) { return result < 0 ? errno : 0; }

int HostCreateExclusive(const std::string& path, int mode, int& fd) {
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int HostWrite(int fd, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t done = ::write(fd, p, count);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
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
  return result < 0 && errno != EINTR ? errno : 0;
}

int HostRename(const std::string& from, const std::string& to) {
  return ErrorOf(::rename(from.c_str(), to.c_str()));
}

int HostRemove(const std::string& path) { return ErrorOf(::unlink(path.c_str())); }

int HostLink(const std::string& from, const std::string& to) {
  return ErrorOf(::link(from.c_str(), to.c_str()));
}

int HostStatus(const std::string& path, FileStatus& status) {
  struct stat info;
  if (::stat(path.c_str(), &info) < 0) return errno;
  status.mode = info.st_mode & 07777;
  status.device = info.st_dev;
  status.inode = info.st_ino;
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
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? errno : 0;
}

int HostRead(int fd, void* bytes, size_t capacity, size_t& got) {
  ssize_t done;
  do {
    done = ::read(fd, bytes, capacity);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return errno;
  got = static_cast<size_t>(done);
  return 0;
}

int HostSyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ErrorOf(::fsync(fd));
  ::close(fd);
  return error;
}

const FileOps kHostFileOps = {
    HostCreateExclusive, HostWrite,       HostSync,          HostClose,
    HostRename,          HostRemove,      HostLink,          HostStatus,
    HostResolve,         HostChangeMode,  HostCheckWritable, HostOpenRead,
    HostRead,            HostSyncDirectory,
};

FileOps activeFileOps = kHostFileOps;

}  // namespace

const FileOps& HostFileOps() { return kHostFileOps; }
const FileOps& ActiveFileOps() { return activeFileOps; }
void SetFileOps(const FileOps& ops) { activeFileOps = ops; }
void ResetFileOps() { activeFileOps = kHostFileOps; }

}  // namespace qxm
