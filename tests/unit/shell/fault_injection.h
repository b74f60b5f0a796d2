// Fault injection for the save tests: a FileOps table over the host's calls in which the N-th
// call (or every call from the N-th on) fails with a chosen error. Used by the fault loops of the
// write-back, the batch writer and the save into a disk image.
#pragma once
#include <cerrno>
#include <string>
#include <vector>

#include "store/file_ops.h"

namespace qxm::test {

struct FaultPlan {
  int failAt = 0;           // the call that fails first (0: none)
  bool persistent = false;  // and every call after it
  int error = EIO;
  int calls = 0;
  bool linkUnsupported = false;  // link answers EPERM, as on a FAT disk
  // The process is killed at the failAt-th call: that call and every later one change nothing
  // (a write leaves half its bytes), as if nothing ran after it.
  bool killed = false;
};
inline FaultPlan plan;

inline bool Fault() {
  ++plan.calls;
  return plan.failAt > 0 &&
         (plan.calls == plan.failAt || ((plan.persistent || plan.killed) && plan.calls > plan.failAt));
}

inline const FileOps& Host() { return HostFileOps(); }

inline const FileOps kFaultyOps = {
    [](const std::string& path, int mode, int& fd) {
      if (Fault()) return fd = -1, plan.error;
      return Host().createExclusive(path, mode, fd);
    },
    [](int fd, const void* bytes, size_t count) {
      if (Fault()) {
        // Half the bytes reach the file before the disk is full (or the process dies).
        if (!plan.killed || plan.calls == plan.failAt) (void)Host().write(fd, bytes, count / 2);
        return plan.error;
      }
      return Host().write(fd, bytes, count);
    },
    [](int fd) { return Fault() ? plan.error : Host().sync(fd); },
    [](int fd) {
      if (Fault()) {
        (void)Host().close(fd);  // the descriptor is gone either way
        return plan.error;
      }
      return Host().close(fd);
    },
    [](const std::string& from, const std::string& to) {
      return Fault() ? plan.error : Host().rename(from, to);
    },
    [](const std::string& path) { return Fault() ? plan.error : Host().remove(path); },
    [](const std::string& from, const std::string& to) {
      if (Fault()) return plan.error;
      return plan.linkUnsupported ? EPERM : Host().link(from, to);
    },
    [](const std::string& path, FileStatus& status) {
      return Fault() ? plan.error : Host().status(path, status);
    },
    [](const std::string& path, std::string& resolved) {
      return Fault() ? plan.error : Host().resolve(path, resolved);
    },
    [](int fd, unsigned mode) { return Fault() ? plan.error : Host().changeMode(fd, mode); },
    [](const std::string& path) { return Fault() ? plan.error : Host().checkWritable(path); },
    [](const std::string& path, int& fd) {
      if (Fault()) return fd = -1, plan.error;
      return Host().openRead(path, fd);
    },
    [](int fd, void* bytes, size_t capacity, size_t& got) {
      if (Fault()) return got = 0, plan.error;
      return Host().read(fd, bytes, capacity, got);
    },
    [](const std::string& directory) {
      return Fault() ? plan.error : Host().syncDirectory(directory);
    },
    [](int fromFd, int toFd) { return Fault() ? plan.error : Host().copyContent(fromFd, toFd); },
    [](int fd, const void* bytes, size_t count, unsigned long long offset) {
      return Fault() ? plan.error : Host().writeAt(fd, bytes, count, offset);
    },
    [](const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
       std::string& output, std::string& errors) {
      // A tool that fails has done its work on the copy, or part of it: it runs, then fails.
      if (plan.killed && plan.failAt > 0 && plan.calls + 1 >= plan.failAt) return Fault(), plan.error;
      const int error = Host().runTool(arguments, environment, output, errors);
      return Fault() ? plan.error : error;
    },
    [](int fd, unsigned owner, unsigned group) {
      return Fault() ? plan.error : Host().changeOwner(fd, owner, group);
    },
    [](const std::string& path, int& fd) {
      if (Fault()) return fd = -1, plan.error;
      return Host().openWrite(path, fd);
    },
};

}  // namespace qxm::test
