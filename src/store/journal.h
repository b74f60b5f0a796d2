// One save as one transaction, whatever files and disk images it writes: every new file is
// written complete and synced under a name of the editor's own beside the file it replaces, then
// a small journal naming every rename is written and synced (the commit point), then the renames
// are done, then the journal is removed. A save killed before the journal left only new copies
// beside untouched files; one killed after it is finished at the next start from the journal.
// Also the start-up's clean-up of what a killed run left, the check that a file changed on the
// disk since it was read, and the advisory lock that tells a second editor on the same data file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/file_ops.h"

namespace qxm {

// ---- the editor's own names ---------------------------------------------------------------------
// "<path>.~qxm<pid>.<six random letters and digits>": a name nobody can take in advance. Made
// with O_EXCL and the given mode; fd stays open for writing.
[[nodiscard]] int CreateOwnTemporary(const FileOps& ops, const std::string& path, int mode,
                                     std::string& name, int& fd);
// An own name beside path, not yet made (for a link).
std::string OwnNameBeside(const std::string& path);
// Gives a new file the previous one's owner and group where the process may; false when it
// could not (the file is then the process's own; the group is kept where it may be).
bool GiveOwnerOf(const FileOps& ops, int fd, const FileStatus& previous);
// The folder of a disk image drive's staged files: "$TMPDIR/qxm-image-<pid>-XXXXXX"; empty
// when it cannot be made.
std::string MakeOwnWorkDir();
// The pid written into the names (tests give one of a process that cannot exist).
void SetNamePid(long pid);

// ---- one transaction ----------------------------------------------------------------------------
struct JournalStep {
  std::string from, to;  // renamed in this order; from holds the complete new file
  // to's previous file (a link or a copy), so that a failure later in the same run puts it back;
  // empty when to did not exist (created) or cannot be put back (a backup, renamed last).
  std::string keep;
  bool created = false;
  // A step that writes bytes in place (an image's changed sectors) rather than renaming: from
  // and keep are patch files (WritePatchFile) of the new and of the old bytes; applying from
  // again is harmless, so the step is redone until the transaction's end removes its files.
  bool patch = false;
  // The kind of file, for the caller's message (a batch file, the data file, an image, ...).
  int kind = 0;
};

struct CommitOutcome {
  int error = 0;           // 0: every step done
  size_t failedStep = 0;   // the step whose rename failed first
  // Only when error != 0: true when every file is as before the save (nothing of it left);
  // false when the renames could be neither undone nor finished: the journal stays, and the
  // next start finishes the save.
  bool rolledBack = true;
};

class Transaction {
 public:
  // journalPath empty: no journal (a folder of the editor's own, such as an image's staging).
  explicit Transaction(std::string journalPath);
  ~Transaction();  // an uncommitted transaction removes what it prepared
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // The new bytes of a file (at a symlink's target): written and synced under an own name beside
  // it with the existing file's mode (or 0666 less the umask for a new file) and, where the
  // process may, its owner and group; the existing file kept beside it for a put-back. 0 or the
  // errno of the failure (then nothing of this file is left).
  [[nodiscard]] int AddFile(const std::string& target, const std::string& bytes, int kind);
  // The previous file of source becomes backup, as the last step (a link or a copy made now).
  [[nodiscard]] int AddBackup(const std::string& source, const std::string& backup, int kind);
  // A step whose files the caller made (an image's new copy and its kept link); the transaction
  // owns them from now on.
  void AddPrepared(const JournalStep& step);
  // Where the owner or group of a file could not be kept (host paths).
  const std::vector<std::string>& OwnerNotKept() const { return ownerNotKept_; }
  void NoteOwnerNotKept(const std::string& path) { ownerNotKept_.push_back(path); }
  const std::vector<JournalStep>& Steps() const { return steps_; }

  CommitOutcome Commit();
  // Removes every file prepared (the transaction is not to be committed).
  void Abort();

 private:
  std::string journal_;
  std::vector<JournalStep> steps_;
  std::vector<std::string> ownerNotKept_;
  bool finished_ = false;
};

// A patch file: byte runs (offset, bytes) to be written into a file in place.
struct PatchRun {
  std::uint64_t offset = 0;
  std::string bytes;
};
// Writes the runs, synced, under an own name beside path. 0 or the errno.
[[nodiscard]] int WritePatchFile(const FileOps& ops, const std::string& beside, const std::vector<PatchRun>& runs,
                                 std::string& name);
// Writes a patch file's runs into target and syncs it; EIO for a damaged patch.
[[nodiscard]] int ApplyPatchFile(const FileOps& ops, const std::string& patch, const std::string& target);

// The journal as written (for tests and the start-up): its steps, false when it is damaged (a
// journal cut short by a kill never committed anything).
bool ReadJournal(const std::string& path, std::vector<JournalStep>& steps, long& pid);
// The journal a save of a file beside path writes ("<path>.~qxm<pid>.journal" of this run).
std::string JournalPathBeside(const std::string& path);

// ---- what a killed run left ---------------------------------------------------------------------
struct Leftovers {
  int finished = 0;  // journals rolled forward: interrupted saves finished
  int removed = 0;   // own temporary files and staging folders removed
  int kept = 0;      // left because they could not be removed, or their journal not finished
  std::vector<std::string> journals;  // the journals found (also those of a live run)
};
// Looks in each folder for the editor's own names made by a process that no longer runs:
// finishes each journal (renames what is still to be renamed, removes the kept old files) and
// removes the temporary files and staging folders without one (they hold only new copies, or a
// second copy of a file still in place). Nothing else is touched. With dryRun nothing is
// written: only found.
Leftovers CleanLeftovers(const std::vector<std::string>& folders, bool dryRun = false);
// What CleanLeftovers finished, removed and kept in this process since the last call (for the
// start-up's one note).
Leftovers TakeLeftoversCleaned();
// Whether opening a disk image first finishes what a killed save left beside it, so that the
// image is read whole (the editor; off by default, and for --check, which writes nothing).
void SetCleanBeforeOpening(bool on);
bool CleanBeforeOpening();

// ---- changed by another program -----------------------------------------------------------------
struct FileFingerprint {
  bool exists = false;
  std::uint64_t size = 0;
  long long modifiedNs = 0;
  std::uint64_t hash = 0;  // of the bytes
};
FileFingerprint FingerprintOf(const std::string& path);
// Whether the file now differs from its fingerprint: another size or other bytes (a new time
// with the same bytes is no change).
bool ChangedSince(const FileFingerprint& then, const FileFingerprint& now);
std::uint64_t HashBytes(const std::string& bytes);

// ---- the advisory lock on the data file -----------------------------------------------------------
// Takes the lock (held until the process ends); false when another process holds it.
bool LockForEditing(const std::string& path);

}  // namespace qxm
