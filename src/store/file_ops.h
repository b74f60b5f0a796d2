// The only road to the disk for writing: a small table of host file operations that a test can
// replace to make the N-th call fail. Used by the write-back of the data file and by the save of
// a disk image drive.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace qxm {

struct FileStatus {
  unsigned mode = 0;  // permission bits (07777)
  unsigned long long device = 0, inode = 0;
  unsigned owner = 0, group = 0;
  unsigned long long size = 0;
  long long modifiedNs = 0, changedNs = 0;  // the times of the content and of the inode
};

struct FileOps {
  // Each returns 0 on success, an errno value on failure.
  int (*createExclusive)(const std::string& path, int mode, int& fd);
  int (*write)(int fd, const void* bytes, size_t count);  // writes all bytes
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const std::string& from, const std::string& to);
  int (*remove)(const std::string& path);
  int (*link)(const std::string& from, const std::string& to);
  // The status of the file a path names, symlinks followed; ENOENT when there is none.
  int (*status)(const std::string& path, FileStatus& status);
  // The path with every symlink resolved (the file must exist; ENOENT otherwise).
  int (*resolve)(const std::string& path, std::string& resolved);
  int (*changeMode)(int fd, unsigned mode);
  // Whether this process may write the file (EACCES, EROFS ... when not).
  int (*checkWritable)(const std::string& path);
  // Only a plain file is opened (see OpenPlainFile).
  int (*openRead)(const std::string& path, int& fd);
  int (*read)(int fd, void* bytes, size_t capacity, size_t& got);  // got 0 at the end
  int (*syncDirectory)(const std::string& directory);
  // The whole content of one open file into another, empty one: a reflink where the file system
  // shares blocks between files, else a copy made in the kernel, else through a buffer.
  int (*copyContent)(int fromFd, int toFd);
  int (*writeAt)(int fd, const void* bytes, size_t count, unsigned long long offset);
  // Runs a program (found on the default search path when PATH is unset) with the environment
  // given, waits for it, and collects what it wrote; EIO when it failed, with its complaint in
  // errors.
  int (*runTool)(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                 std::string& output, std::string& errors);
  // Gives an open file an owner and a group (EPERM where the process may not).
  int (*changeOwner)(int fd, unsigned owner, unsigned group);
  // Opens an existing file for writing in place (nothing is created or cut).
  int (*openWrite)(const std::string& path, int& fd);
};

// A plain file (symlinks followed) opened for reading, never waiting: -1 with errno ENXIO for a
// FIFO, a device or a socket, EISDIR for a directory, as for any other failure to open it. Every
// read of a file a user names goes through here, so that no FIFO can hang the editor.
int OpenPlainFile(const std::string& path);

// What a path names when that is not a plain file: "a FIFO", "a device", "a directory",
// "a socket"; empty for a plain file or when there is nothing there. Symlinks are followed.
std::string NonFileKind(const std::string& hostPath);

const FileOps& HostFileOps();     // the real POSIX calls
const FileOps& ActiveFileOps();
void SetFileOps(const FileOps& ops);  // tests
void ResetFileOps();

}  // namespace qxm
