// The save's transaction, its journal and the start-up's clean-up (see journal.h).
//
// A step is a rename of a complete new file over its target. Whichever of a step's files exist
// tells how far it got: while its new file (from) exists, the target holds the old text; once
// from is gone, the new one. Finishing a journal is therefore "rename every from that still
// exists", in order, however often it is interrupted. A put-back within the run first links the
// target back to from (so that from again holds the new text) and only then renames the kept old
// file over the target, so that a kill during a put-back still finishes forward at the next start.
#include "store/journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace qxm {

namespace {

long namePid = 0;
bool cleanBeforeOpening = false;
Leftovers cleanedSoFar;

long NamePid() { return namePid != 0 ? namePid : static_cast<long>(::getpid()); }

constexpr const char* kMarker = ".~qxm";
constexpr const char* kJournalSuffix = ".journal";
constexpr const char* kWorkDirPrefix = "qxm-image-";
constexpr const char* kJournalHeader = "QXMCUST-JOURNAL 1";

std::string RandomLetters() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // No random source: the time and an address still differ between runs and tries.
    static unsigned long counter = 0;
    unsigned long seed = static_cast<unsigned long>(::time(nullptr)) ^ (++counter * 2654435761UL) ^
                         reinterpret_cast<unsigned long>(&counter);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(seed >>= 5);
  }
  std::string letters;
  for (unsigned char b : bytes) letters += kLetters[b % 62];
  return letters;
}

std::string OwnName(const std::string& path) {
  return path + kMarker + std::to_string(NamePid()) + "." + RandomLetters();
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool LinkUnsupported(int error) {
  return error == EXDEV || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EMLINK || error == ENOSYS;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

bool ProcessAlive(long pid) {
  if (pid <= 0 || pid > 0x7FFFFFFFL) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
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
  const int closeError = ops.close(fd);
  return error != 0 ? error : closeError;
}

}  // namespace

bool GiveOwnerOf(const FileOps& ops, int fd, const FileStatus& status) {
  if (status.owner == ::geteuid() && status.group == ::getegid()) return true;
  if (ops.changeOwner(fd, status.owner, status.group) == 0) return true;
  // Not the owner: the group alone, as a member of it may give it.
  (void)ops.changeOwner(fd, static_cast<unsigned>(-1), status.group);
  return false;
}

std::string OwnNameBeside(const std::string& path) { return OwnName(path); }

namespace {

// Writes bytes into a fresh own file beside path: with the previous file's mode and owner when
// there was one (previous), synced and closed. On failure nothing of it is left.
int WriteOwnFile(const FileOps& ops, const std::string& path, const std::string& bytes,
                 const FileStatus* previous, std::string& name, bool& ownerKept) {
  int fd = -1;
  ownerKept = true;
  int error = CreateOwnTemporary(ops, path, previous != nullptr ? 0600 : 0666, name, fd);
  if (error != 0) return error;
  error = ops.write(fd, bytes.data(), bytes.size());
  if (error == 0 && previous != nullptr) {
    ownerKept = GiveOwnerOf(ops, fd, *previous);
    // The mode after the owner: a change of owner clears the set-id bits.
    error = ops.changeMode(fd, previous->mode);
  }
  if (error == 0) error = ops.sync(fd);
  const int closeError = ops.close(fd);
  if (error == 0) error = closeError;
  if (error != 0) {
    (void)ops.remove(name);
    name.clear();
  }
  return error;
}

// The previous file under an own name beside `beside`: a hard link where the file system has
// them, else a complete copy with the same mode and owner.
int KeepPrevious(const FileOps& ops, const std::string& target, const FileStatus& status,
                 const std::string& beside, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = OwnName(beside);
    const int error = ops.link(target, name);
    if (error == 0) return 0;
    if (error == EEXIST) continue;
    name.clear();
    if (!LinkUnsupported(error)) return error;
    std::string previous;
    if (const int readError = ReadWhole(ops, target, previous); readError != 0) return readError;
    bool ownerKept = true;
    return WriteOwnFile(ops, beside, previous, &status, name, ownerKept);
  }
  name.clear();
  return EEXIST;
}

// ---- the journal's text: one step a line, each field escaped, a checksum at the end ----------
std::string Escape(const std::string& field) {
  std::string out = "=";
  for (char c : field) {
    if (c == '%' || c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& field, std::string& out) {
  if (field.empty() || field[0] != '=') return false;
  out.clear();
  for (size_t i = 1; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size() || !std::isxdigit(static_cast<unsigned char>(field[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(field[i + 2])))
      return false;
    out += static_cast<char>(std::strtol(field.substr(i + 1, 2).c_str(), nullptr, 16));
    i += 2;
  }
  return true;
}

std::string HexOf(std::uint64_t value) {
  char text[20];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

std::string JournalText(const std::vector<JournalStep>& steps) {
  std::string text = std::string(kJournalHeader) + " " + std::to_string(NamePid()) + "\n";
  for (const JournalStep& step : steps) {
    text += "S " + std::to_string(step.kind) + " " + (step.patch ? "P" : step.created ? "1" : "0") + " " + Escape(step.from) +
            " " + Escape(step.to) + " " + Escape(step.keep) + "\n";
  }
  return text + "END " + HexOf(HashBytes(text)) + "\n";
}

bool ParseJournal(const std::string& text, std::vector<JournalStep>& steps, long& pid) {
  steps.clear();
  const size_t end = text.rfind("END ");
  if (end == std::string::npos || (end > 0 && text[end - 1] != '\n')) return false;
  if (text.substr(end) != "END " + HexOf(HashBytes(text.substr(0, end))) + "\n") return false;
  size_t at = 0;
  bool first = true;
  while (at < end) {
    const size_t newline = text.find('\n', at);
    const std::string line = text.substr(at, newline - at);
    at = newline + 1;
    std::vector<std::string> fields;
    for (size_t p = 0; p <= line.size();) {
      const size_t space = std::min(line.find(' ', p), line.size());
      fields.push_back(line.substr(p, space - p));
      p = space + 1;
    }
    if (first) {
      if (line.rfind(kJournalHeader, 0) != 0 || fields.size() != 3) return false;
      pid = std::atol(fields[2].c_str());
      first = false;
      continue;
    }
    JournalStep step;
    if (fields.size() != 6 || fields[0] != "S" || !Unescape(fields[3], step.from) ||
        !Unescape(fields[4], step.to) || !Unescape(fields[5], step.keep))
      return false;
    step.kind = std::atoi(fields[1].c_str());
    step.created = fields[2] == "1";
    step.patch = fields[2] == "P";
    steps.push_back(step);
  }
  return !first;
}

int WriteJournalFile(const FileOps& ops, const std::string& path, const std::vector<JournalStep>& steps) {
  const std::string text = JournalText(steps);
  int fd = -1;
  int error = ops.createExclusive(path, 0600, fd);
  if (error != 0) return error;
  error = ops.write(fd, text.data(), text.size());
  if (error == 0) error = ops.sync(fd);
  const int closeError = ops.close(fd);
  if (error == 0) error = closeError;
  if (error == 0) error = ops.syncDirectory(DirectoryOf(path));
  if (error != 0) (void)ops.remove(path);
  return error;
}

// A file's own name and whether it is one of the editor's: its pid, and whether it is a journal.
bool ParseOwnName(const std::string& name, long& pid, bool& journal) {
  const size_t marker = name.rfind(kMarker);
  if (marker == std::string::npos || marker == 0) return false;
  const std::string rest = name.substr(marker + std::string(kMarker).size());
  const size_t dot = rest.find('.');
  if (dot == std::string::npos || dot == 0 || rest.find_first_not_of("0123456789") != dot) return false;
  const std::string tail = rest.substr(dot);
  journal = tail == kJournalSuffix;
  if (!journal) {
    if (tail.size() != 7) return false;
    for (size_t i = 1; i < tail.size(); ++i)
      if (!std::isalnum(static_cast<unsigned char>(tail[i]))) return false;
  }
  pid = std::atol(rest.substr(0, dot).c_str());
  return true;
}

bool ParseWorkDirName(const std::string& name, long& pid) {
  if (name.rfind(kWorkDirPrefix, 0) != 0) return false;
  const std::string rest = name.substr(std::string(kWorkDirPrefix).size());
  const size_t dash = rest.find('-');
  if (dash == std::string::npos || dash == 0 || rest.find_first_not_of("0123456789") != dash ||
      rest.size() - dash != 7)
    return false;
  pid = std::atol(rest.substr(0, dash).c_str());
  return true;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

constexpr const char* kPatchMagic = "QXMCUST-PATCH 1\n";

void PutNumber(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint64_t GetNumber(const std::string& in, size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes; i-- > 0;) value = value << 8 | static_cast<unsigned char>(in[at + i]);
  return value;
}

// One step forward: its rename, or its patch written in place.
int DoStep(const FileOps& ops, const JournalStep& step) {
  return step.patch ? ApplyPatchFile(ops, step.from, step.to) : ops.rename(step.from, step.to);
}

}  // namespace

int WritePatchFile(const FileOps& ops, const std::string& beside, const std::vector<PatchRun>& runs,
                   std::string& name) {
  std::string bytes = kPatchMagic;
  for (const PatchRun& run : runs) {
    PutNumber(bytes, run.offset, 8);
    PutNumber(bytes, run.bytes.size(), 4);
    bytes += run.bytes;
  }
  PutNumber(bytes, HashBytes(bytes), 8);
  bool ownerKept = true;
  return WriteOwnFile(ops, beside, bytes, nullptr, name, ownerKept);
}

int ApplyPatchFile(const FileOps& ops, const std::string& patch, const std::string& target) {
  std::string bytes;
  if (const int error = ReadWhole(ops, patch, bytes); error != 0) return error;
  const size_t magic = std::string(kPatchMagic).size();
  if (bytes.size() < magic + 8 || bytes.compare(0, magic, kPatchMagic) != 0 ||
      GetNumber(bytes, bytes.size() - 8, 8) != HashBytes(bytes.substr(0, bytes.size() - 8)))
    return EIO;
  int fd = -1;
  int error = ops.openWrite(target, fd);
  if (error != 0) return error;
  for (size_t at = magic; error == 0 && at + 12 <= bytes.size() - 8;) {
    const std::uint64_t offset = GetNumber(bytes, at, 8);
    const size_t count = GetNumber(bytes, at + 8, 4);
    at += 12;
    if (at + count > bytes.size() - 8) {
      error = EIO;
      break;
    }
    error = ops.writeAt(fd, bytes.data() + at, count, offset);
    at += count;
  }
  if (error == 0) error = ops.sync(fd);
  const int closeError = ops.close(fd);
  return error != 0 ? error : closeError;
}

void SetNamePid(long pid) { namePid = pid; }

int CreateOwnTemporary(const FileOps& ops, const std::string& path, int mode, std::string& name, int& fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = OwnName(path);
    const int error = ops.createExclusive(name, mode, fd);
    if (error != EEXIST) {
      if (error != 0) name.clear();
      return error;
    }
  }
  name.clear();
  return EEXIST;
}

std::string MakeOwnWorkDir() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + kWorkDirPrefix +
                        std::to_string(NamePid()) + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

std::string JournalPathBeside(const std::string& path) {
  return path + kMarker + std::to_string(NamePid()) + kJournalSuffix;
}

// ---- the transaction ----------------------------------------------------------------------------

Transaction::Transaction(std::string journalPath) : journal_(std::move(journalPath)) {}

Transaction::~Transaction() {
  if (!finished_) Abort();
}

int Transaction::AddFile(const std::string& target, const std::string& bytes, int kind) {
  const FileOps& ops = ActiveFileOps();
  JournalStep step;
  step.kind = kind;
  FileStatus status;
  int error = ops.status(target, status);
  if (error != 0 && error != ENOENT) return error;
  step.created = error == ENOENT;
  bool ownerKept = true;
  error = WriteOwnFile(ops, target, bytes, step.created ? nullptr : &status, step.from, ownerKept);
  if (error != 0) return error;
  if (!step.created) {
    error = KeepPrevious(ops, target, status, target, step.keep);
    if (error != 0) {
      (void)ops.remove(step.from);
      return error;
    }
  }
  step.to = target;
  if (!ownerKept) ownerNotKept_.push_back(target);
  // A later entry for the same file wins.
  for (auto it = steps_.begin(); it != steps_.end(); ++it) {
    if (it->to != target) continue;
    (void)ops.remove(it->from);
    if (!it->keep.empty()) (void)ops.remove(it->keep);
    steps_.erase(it);
    break;
  }
  steps_.push_back(step);
  return 0;
}

int Transaction::AddBackup(const std::string& source, const std::string& backup, int kind) {
  const FileOps& ops = ActiveFileOps();
  FileStatus status;
  int error = ops.status(source, status);
  if (error != 0) return error;
  JournalStep step;
  step.kind = kind;
  step.to = backup;
  error = KeepPrevious(ops, source, status, backup, step.from);
  if (error != 0) return error;
  steps_.push_back(step);
  return 0;
}

void Transaction::AddPrepared(const JournalStep& step) { steps_.push_back(step); }

void Transaction::Abort() {
  const FileOps& ops = ActiveFileOps();
  for (JournalStep& step : steps_) {
    if (!step.from.empty()) (void)ops.remove(step.from);
    if (!step.keep.empty()) (void)ops.remove(step.keep);
  }
  steps_.clear();
  finished_ = true;
}

CommitOutcome Transaction::Commit() {
  const FileOps& ops = ActiveFileOps();
  finished_ = true;
  CommitOutcome outcome;
  const bool journaled = !journal_.empty() && !steps_.empty();
  if (journaled) {
    outcome.error = WriteJournalFile(ops, journal_, steps_);
    if (outcome.error != 0) {
      // A journal that could not be removed may be complete: its new files then stay for the
      // next start to finish, rather than be removed under a journal that names them.
      if (Exists(journal_) && ops.remove(journal_) != 0) {
        outcome.rolledBack = false;
        return outcome;
      }
      finished_ = false;
      Abort();
      return outcome;
    }
  }
  size_t done = 0;
  for (; done < steps_.size(); ++done) {
    if (const int error = DoStep(ops, steps_[done]); error != 0) {
      outcome.error = error;
      outcome.failedStep = done;
      break;
    }
  }
  if (outcome.error != 0) {
    // Put back what was done, the last first: a patch that failed may be half written, so it is
    // put back too.
    bool back = true;
    for (size_t j = done + (steps_[done].patch ? 1 : 0); j-- > 0 && back;) {
      JournalStep& step = steps_[j];
      if (step.patch) {
        // The old bytes back in place; the new ones stay in from, as the journal names them.
        back = !step.keep.empty() && ApplyPatchFile(ops, step.keep, step.to) == 0;
        continue;
      }
      if (step.created) {
        back = ops.rename(step.to, step.from) == 0;
        continue;
      }
      if (step.keep.empty()) {
        back = false;
        break;
      }
      // The new file again under from, then the old one over the target.
      int error = ops.link(step.to, step.from);
      if (LinkUnsupported(error)) {
        std::string bytes;
        int fd = -1;
        error = ReadWhole(ops, step.to, bytes);
        if (error == 0) error = ops.createExclusive(step.from, 0600, fd);
        if (error == 0) {
          error = ops.write(fd, bytes.data(), bytes.size());
          if (error == 0) error = ops.sync(fd);
          const int closeError = ops.close(fd);
          if (error == 0) error = closeError;
        }
      }
      back = error == 0 && ops.rename(step.keep, step.to) == 0;
      if (back) step.keep.clear();
    }
    if (back) {
      for (const JournalStep& step : steps_) (void)ops.syncDirectory(DirectoryOf(step.to));
      // The journal goes before the new files: while it names them, they are to be renamed.
      if (!journaled || ops.remove(journal_) == 0) {
        Abort();
        return outcome;
      }
    }
    // Neither undone nor finished yet: forward, as the next start would.
    outcome.rolledBack = false;
    for (size_t j = 0; j < steps_.size(); ++j) {
      if (!Exists(steps_[j].from)) continue;
      if (const int error = DoStep(ops, steps_[j]); error != 0) {
        outcome.failedStep = j;
        return outcome;  // the journal stays for the next start
      }
    }
    outcome = CommitOutcome{};
  }
  std::set<std::string> folders;
  for (const JournalStep& step : steps_) folders.insert(DirectoryOf(step.to));
  for (const std::string& folder : folders) (void)ops.syncDirectory(folder);
  for (const JournalStep& step : steps_) {
    if (!step.keep.empty()) (void)ops.remove(step.keep);
    if (step.patch) (void)ops.remove(step.from);
  }
  if (journaled) {
    (void)ops.remove(journal_);
    (void)ops.syncDirectory(DirectoryOf(journal_));
  }
  return outcome;
}

bool ReadJournal(const std::string& path, std::vector<JournalStep>& steps, long& pid) {
  std::string text;
  if (ReadWhole(HostFileOps(), path, text) != 0) return false;
  return ParseJournal(text, steps, pid);
}

// ---- what a killed run left ---------------------------------------------------------------------

Leftovers CleanLeftovers(const std::vector<std::string>& given, bool dryRun) {
  const FileOps& ops = ActiveFileOps();
  Leftovers result;
  std::vector<std::string> folders;
  for (const std::string& folder : given) {
    if (folder.empty()) continue;
    std::error_code error;
    const std::string canonical = fs::weakly_canonical(folder, error).string();
    const std::string name = error ? folder : canonical;
    if (std::find(folders.begin(), folders.end(), name) == folders.end()) folders.push_back(name);
  }
  // Files named by a journal that is not finished now: never removed.
  std::set<std::string> protectedPaths;
  // The journals first: one may name files in every folder.
  for (const std::string& folder : folders) {
    for (const std::string& name : NamesIn(folder)) {
      long pid = 0;
      bool journal = false;
      if (!ParseOwnName(name, pid, journal) || !journal) continue;
      const std::string path = folder + "/" + name;
      result.journals.push_back(path);
      std::vector<JournalStep> steps;
      long writer = 0;
      const bool valid = ReadJournal(path, steps, writer);
      if (ProcessAlive(pid) || dryRun) {
        for (const JournalStep& step : steps) protectedPaths.insert({step.from, step.keep});
        if (dryRun && !ProcessAlive(pid)) ++(valid ? result.finished : result.removed);
        continue;
      }
      if (!valid) {
        // Cut short before it was complete: the save never began its renames.
        if (ops.remove(path) == 0) ++result.removed; else ++result.kept;
        continue;
      }
      bool finished = true;
      for (const JournalStep& step : steps) {
        if (Exists(step.from) && DoStep(ops, step) != 0) finished = false;
      }
      if (!finished) {
        for (const JournalStep& step : steps) protectedPaths.insert({step.from, step.keep});
        ++result.kept;
        continue;
      }
      std::set<std::string> touched;
      for (const JournalStep& step : steps) touched.insert(DirectoryOf(step.to));
      for (const std::string& dir : touched) (void)ops.syncDirectory(dir);
      for (const JournalStep& step : steps) {
        if (!step.keep.empty() && Exists(step.keep)) (void)ops.remove(step.keep);
        if (step.patch && Exists(step.from)) (void)ops.remove(step.from);
      }
      (void)ops.remove(path);
      ++result.finished;
    }
  }
  for (const std::string& folder : folders) {
    for (const std::string& name : NamesIn(folder)) {
      long pid = 0;
      bool journal = false;
      const std::string path = folder + "/" + name;
      if (ParseWorkDirName(name, pid)) {
        if (ProcessAlive(pid)) continue;
        struct stat info {};
        // In a temporary folder shared with other users: only a folder of this user's own.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        if (dryRun) {
          ++result.removed;
          continue;
        }
        std::error_code error;
        fs::remove_all(path, error);
        ++(error ? result.kept : result.removed);
        continue;
      }
      if (!ParseOwnName(name, pid, journal) || journal || ProcessAlive(pid)) continue;
      if (protectedPaths.count(path) != 0) continue;
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      if (dryRun) {
        ++result.removed;
        continue;
      }
      if (ops.remove(path) == 0) ++result.removed; else ++result.kept;
    }
  }
  if (!dryRun) {
    cleanedSoFar.finished += result.finished;
    cleanedSoFar.removed += result.removed;
    cleanedSoFar.kept += result.kept;
  }
  return result;
}

Leftovers TakeLeftoversCleaned() {
  const Leftovers taken = cleanedSoFar;
  cleanedSoFar = Leftovers{};
  return taken;
}

void SetCleanBeforeOpening(bool on) { cleanBeforeOpening = on; }
bool CleanBeforeOpening() { return cleanBeforeOpening; }

// ---- changed by another program -----------------------------------------------------------------

std::uint64_t HashBytes(const std::string& bytes) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

FileFingerprint FingerprintOf(const std::string& path) {
  FileFingerprint print;
  const FileOps& ops = HostFileOps();
  FileStatus status;
  std::string bytes;
  if (ops.status(path, status) != 0 || ReadWhole(ops, path, bytes) != 0) return print;
  print.exists = true;
  print.size = bytes.size();
  print.modifiedNs = status.modifiedNs;
  print.hash = HashBytes(bytes);
  return print;
}

bool ChangedSince(const FileFingerprint& then, const FileFingerprint& now) {
  if (then.exists != now.exists) return true;
  if (!then.exists) return false;
  return then.size != now.size || then.hash != now.hash;
}

// ---- the advisory lock --------------------------------------------------------------------------

bool LockForEditing(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;  // nothing to lock: no other editor can hold it either
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // held until the process ends
  const bool held = errno == EWOULDBLOCK;
  ::close(fd);
  return !held;
}

}  // namespace qxm
