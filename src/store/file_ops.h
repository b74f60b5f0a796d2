// The only road to the disk for writing: a small table of host file operations that a test can
// replace to make the N-th call fail.
#pragma once
#include <cstddef>
#include <string>

namespace qxm {

struct FileOps {
  // Each returns 0 on success, an errno value on failure.
  int (*createExclusive)(const std::string& path, int mode, int& fd);
  int (*write)(int fd, const void* bytes, size_t count);  // writes all bytes
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const std::string& from, const std::string& to);
  int (*remove)(const std::string& path);
  int (*link)(const std::string& from, const std::string& to);
};

const FileOps& HostFileOps();     // the real POSIX calls
const FileOps& ActiveFileOps();
void SetFileOps(const FileOps& ops);  // tests
void ResetFileOps();

}  // namespace qxm
