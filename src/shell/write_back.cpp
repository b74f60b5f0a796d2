// The write-back of the data file, run by the rewrite prompt when the user answers yes.
//
// One save is one transaction (store/journal.h): the batch files of a changed batch method, the
// data file, the disk images that hold any of them, and last the BAK. Every new file is written
// complete and synced under an own name beside its file, and the previous data file is linked
// (or copied) beside the BAK, before anything is replaced; the journal beside the data file then
// names every rename, and only then the renames are done. A failure puts back what was renamed,
// so the old BAK is replaced only by a save that succeeded, and a kill is finished from the
// journal at the next start.
#include "shell/write_back.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "machine/services.h"
#include "store/file_ops.h"
#include "store/catalogue.h"
#include "store/journal.h"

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
constexpr const char* kCannotWriteBatch = N_("バッチファイルが出力できません");
constexpr const char* kCannotUpdateImage = N_("イメージが更新できません！");
// The renames could be neither finished nor undone: the next start finishes them.
constexpr const char* kUnfinished = N_("保存を完了できません！次の起動で完了します");
// Saved, but a file is now the process's own: its owner or group could not be given back.
constexpr const char* kOwnerNotKept = N_("所有者を保てません：");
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
    case EEXIST:
      return _("(同名あり)");
    case EXDEV:
      return _("(別のディスク)");
    case ETXTBSY:
      return _("(使用中)");
    case EINVAL:
    case EOPNOTSUPP:
    case ENOSYS:
      return _("(未対応の操作)");
    case ENXIO:
    case ENODEV:
      return _("(装置がない)");
    case ENOMEM:
      return _("(メモリ不足)");
    case EINTR:
    case EAGAIN:
      return _("(中断)");
    case ESTALE:
    case ETIMEDOUT:
    case ENOTCONN:
    case EHOSTDOWN:
      return _("(接続切れ)");
    case EMLINK:
      return _("(リンク過多)");
    case EOVERFLOW:
      return _("(大きすぎ)");
    default:
      // A cause the messages have no words for is still said in words, never as a bare number.
      return _("(原因不明)");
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

namespace {

enum StepKind { kBatchStep = 1, kDataStep, kBackupStep, kImageStep };

// The file a path leads to (a symlink's target; the path itself for a file still to be made).
int TargetOf(const FileOps& ops, const std::string& path, std::string& target) {
  const int error = ops.resolve(path, target);
  if (error == ENOENT) target = path;
  return error == ENOENT ? 0 : error;
}

// 0 when the file may be replaced (or does not exist yet); EACCES for a read-only one.
int Replaceable(const FileOps& ops, const std::string& target, bool& exists, FileStatus& status) {
  int error = ops.status(target, status);
  exists = error == 0;
  if (error == ENOENT) return 0;
  if (error != 0) return error;
  // A read-only file stays as it is, as DOS would leave it.
  if ((status.mode & 0222) == 0) return EACCES;
  return ops.checkWritable(target);
}

bool OnImage(const std::string& hostPath) { return !DiskImageOf(hostPath).empty(); }

SaveResult StepFailure(int kind, int error) {
  switch (kind) {
    case kBatchStep: {
      SaveResult result = Failure(kCannotWriteBatch, 0);
      result.batchFailed = true;
      return result;
    }
    case kBackupStep: return Failure(kNoBackup, error);
    case kImageStep: return Failure(kCannotUpdateImage, error);
    default: return Failure(kCannotReplace, error);
  }
}

// Where the data file is written (a symlink's target) and whether it may be replaced there: ok,
// or the message that refuses the save.
SaveResult DataTarget(const FileOps& ops, const std::string& dataHostPath, std::string& target,
                      bool& exists, FileStatus& status) {
  int error = TargetOf(ops, dataHostPath, target);
  if (error != 0) return Failure(kCannotWrite, error);
  error = Replaceable(ops, target, exists, status);
  if (error == EACCES || error == EPERM || error == EROFS) return Failure(kReadOnly, 0);
  if (error != 0) return Failure(kCannotWrite, error);
  return SaveResult{true, {}, {}};
}

FileFingerprint dataFingerprint;
std::string rememberedDataPath;

}  // namespace

SaveResult CheckDataWritable(const std::string& dataHostPath) {
  if (OnImage(dataHostPath)) return SaveResult{true, {}, {}};
  std::string target;
  bool exists = false;
  FileStatus status;
  return DataTarget(ActiveFileOps(), dataHostPath, target, exists, status);
}

SaveResult SaveAll(const SaveRequest& request) {
  const FileOps& ops = ActiveFileOps();
  const std::string bytes = WriteBackText(DataBuffer);
  // The start-up refuses an empty file and one beyond the store's capacity, so such a text is
  // never written: the data file stays as it is and the edits stay in the store.
  if (bytes.size() > static_cast<size_t>(kDataCapacity)) return Failure(kTooLarge, 0);
  if (bytes.empty()) return Failure(kNothingToWrite, 0);

  // A data file reached through a symlink is written at its target; the link stays.
  std::string target;
  bool exists = false;
  FileStatus status;
  if (SaveResult refused = DataTarget(ops, request.dataHostPath, target, exists, status); !refused.ok)
    return refused;
  int error = 0;

  // The files on image drives are staged copies of the editor's own: they are written at once,
  // and the images built from them join the one transaction of the host files, whose journal
  // lies beside the data file (or beside the image that holds it).
  std::string journalBeside = target;
  if (OnImage(request.dataHostPath) && ops.resolve(DiskImageOf(request.dataHostPath), journalBeside) != 0)
    journalBeside = DiskImageOf(request.dataHostPath);
  Transaction staged("");
  Transaction host(JournalPathBeside(journalBeside));
  auto transactionOf = [&](const std::string& path) -> Transaction& { return OnImage(path) ? staged : host; };

  for (const FileReplacement& file : request.batchFiles) {
    std::string batchTarget;
    bool batchExists = false;
    FileStatus batchStatus;
    error = TargetOf(ops, file.hostPath, batchTarget);
    if (error == 0) error = Replaceable(ops, batchTarget, batchExists, batchStatus);
    if (error == 0) error = transactionOf(file.hostPath).AddFile(batchTarget, file.bytes, kBatchStep);
    if (error != 0) return StepFailure(kBatchStep, error);
  }
  error = transactionOf(request.dataHostPath).AddFile(target, bytes, kDataStep);
  if (error != 0) return Failure(kCannotWrite, error);

  // Without a previous file there is nothing to back up, and the old BAK stays. A BAK that is
  // the data file itself (the same file under another name) is not a separate backup.
  bool keepBackup = request.backupOn && exists;
  if (keepBackup && !request.bakHostPath.empty()) {
    FileStatus bakStatus;
    if (ops.status(request.bakHostPath, bakStatus) == 0 && bakStatus.device == status.device &&
        bakStatus.inode == status.inode) {
      keepBackup = false;
    }
  }
  if (keepBackup) {
    error = request.bakHostPath.empty()
                ? ENOENT
                : transactionOf(request.bakHostPath).AddBackup(target, request.bakHostPath, kBackupStep);
    if (error != 0) return Failure(kNoBackup, error);
  }

  // The staged files first (the images are built from them), then every image's new copy.
  const CommitOutcome inStaging = staged.Commit();
  if (inStaging.error != 0) {
    DiscardImageDriveChanges();
    return StepFailure(staged.Steps()[inStaging.failedStep].kind, inStaging.error);
  }
  std::string imageMessage;
  if (!PrepareImageDrives(host, kImageStep, imageMessage) || !ImageDrivesUnchanged(imageMessage)) {
    host.Abort();
    FinishImageDrives(false);
    DiscardImageDriveChanges();
    return SaveResult{false, imageMessage, {}};
  }
  const std::vector<JournalStep> steps = host.Steps();
  const CommitOutcome outcome = host.Commit();
  FinishImageDrives(outcome.error == 0);
  if (outcome.error == 0) {
    rememberedDataPath.clear();
    if (!host.OwnerNotKept().empty()) {
      const std::string prefix = Shown(kOwnerNotKept);
      return SaveResult{true, prefix + ShownName(host.OwnerNotKept().front(), kMessageBytes - prefix.size()), {}};
    }
    return SaveResult{true, {}, {}};
  }
  DiscardImageDriveChanges();
  const JournalStep& failed = steps[outcome.failedStep];
  if (outcome.rolledBack) return StepFailure(failed.kind, outcome.error);
  if (failed.kind == kBackupStep && outcome.failedStep + 1 == steps.size()) {
    // Every file is new, but the previous text could neither become the BAK nor be put back:
    // the save has happened, and the previous text is in its own file (which the next start
    // renames over the BAK, from the journal).
    const std::string prefix = Shown(kPreviousTextIn);
    return SaveResult{true, Shown(kSavedWithoutBackup), prefix + ShownName(failed.from, kMessageBytes - prefix.size())};
  }
  return Failure(kUnfinished, 0);
}

SaveResult WriteBack(const std::string& dataHostPath, const std::string& bakHostPath, bool backupOn) {
  return SaveAll(SaveRequest{{}, dataHostPath, bakHostPath, backupOn});
}

int ReplaceFiles(const std::vector<FileReplacement>& files) {
  const FileOps& ops = ActiveFileOps();
  if (files.empty()) return 0;
  std::string first;
  if (const int error = TargetOf(ops, files.front().hostPath, first); error != 0) return error;
  Transaction transaction(JournalPathBeside(first));
  for (const FileReplacement& file : files) {
    std::string target;
    bool exists = false;
    FileStatus status;
    int error = TargetOf(ops, file.hostPath, target);
    if (error == 0) error = Replaceable(ops, target, exists, status);
    if (error == 0) error = transaction.AddFile(target, file.bytes, kBatchStep);
    if (error != 0) return error;
  }
  return transaction.Commit().error;
}

void RememberDataFile(const std::string& dataHostPath) {
  rememberedDataPath = dataHostPath;
  if (!dataHostPath.empty() && !OnImage(dataHostPath)) dataFingerprint = FingerprintOf(dataHostPath);
}

bool ChangedElsewhere() {
  if (rememberedDataPath.empty()) return false;
  // On an image the file is compared with what the image holds now.
  if (OnImage(rememberedDataPath)) return ImageFilesChangedElsewhere({rememberedDataPath});
  return ChangedSince(dataFingerprint, FingerprintOf(rememberedDataPath));
}

void AcceptChangedElsewhere() {
  if (!rememberedDataPath.empty() && OnImage(rememberedDataPath))
    (void)ImageFilesChangedElsewhere({rememberedDataPath}, true);
}

}  // namespace qxm
