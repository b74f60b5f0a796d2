// The batch-method check run by the rewrite prompt before the data file is written: when the
// batch settings changed, it asks, and gives the caller's new call line and the new base batch to
// the save, which writes them with the data file as one transaction.
#include <string>
#include <vector>

#include "machine/services.h"
#include "machine/text_screen.h"
#include "shell/rewrite_prompt.h"
#include "shell/shell_state.h"
#include "shell/write_back.h"
#include "store/file_ops.h"
#include "store/menu_batch.h"
#include "ui/frames.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

constexpr const char* kBatchErrors[2] = {N_("バッチファイルが読み込めません"),
                                         N_("バッチファイルが出力できません")};

// The whole file through the one road to the disk; false when it cannot be read.
bool ReadCaller(const std::string& hostPath, std::string& bytes) {
  const FileOps& ops = ActiveFileOps();
  int fd = -1;
  if (hostPath.empty() || ops.openRead(hostPath, fd) != 0) return false;
  char chunk[16384];
  int error = 0;
  for (;;) {
    size_t got = 0;
    error = ops.read(fd, chunk, sizeof chunk, got);
    if (error != 0 || got == 0) break;
    bytes.append(chunk, got);
  }
  return ops.close(fd) == 0 && error == 0;
}

// The message stays until a key is pressed: the user is going back to the main screen. A
// refusal of a file names it on the line below the message.
int BatchFailure(int message, const std::string& refusal = {}) {
  ShowBatchError(message);
  if (!refusal.empty()) PutText(32, 10, refusal.c_str(), 7, 0);
  while (PollKey() == 0) {
  }
  return -1;
}

}  // namespace

void ShowBatchError(int message) {
  // The question goes first: the message never stands above a stale "(y/n)".
  ClearArea(27, 8, 77, 12);
  PutText(32, 9, Shown(kBatchErrors[message == 0 ? 0 : 1]), 2, 2);
}

int BatchWriteFailure() { return BatchFailure(1); }

int CollectMenuBatch(std::vector<FileReplacement>& files) {
  const MenuBatchPaths paths = BuildMenuBatchPaths(ShellState.programDir, LoadedBatch, BatchSettings);
  // The names come from the data file: only DOS names of files inside their drive's folder are
  // read or written (no "/", no device, no symlink out of the folder, no FIFO).
  NamedFileRefusal callerRefusal, baseRefusal;
  const std::string callerHostPath = ResolveNamedFile(paths.caller, false, callerRefusal);
  const std::string baseHostPath = ResolveNamedFile(paths.base, true, baseRefusal);
  // The caller is read whole, however long: a rewrite never cuts it short.
  std::string caller;
  if (!ReadCaller(callerHostPath, caller) || caller.empty())
    return BatchFailure(0, NamedFileRefusalText(callerRefusal, paths.caller));
  files.clear();
  std::string rewritten;
  if (RewriteCallLine(caller, paths, rewritten)) files.push_back({callerHostPath, rewritten});
  if (baseHostPath.empty()) return BatchFailure(1, NamedFileRefusalText(baseRefusal, paths.base));
  // The temporary batch the new base batch calls is a file the launcher writes: never a device.
  if (paths.hasTempLine && !DosDeviceIn(paths.tempLine).empty())
    return BatchFailure(1, NamedFileRefusalText(NamedFileRefusal::kDeviceName, paths.tempLine));
  files.push_back({baseHostPath, BaseBatchText(paths)});
  return 1;
}

int CheckBatchChange(std::vector<FileReplacement>& files) {
  files.clear();
  if (!BatchMethodChanged(LoadedBatch, BatchSettings)) return 1;
  HideMousePointer();
  OpenDialog(26, 7, 78, 13);
  PutText(32, 10, _("バッチ方式が変更されました。"), 7, 2);
  PutText(32, 12, _("バッチファイルを書き換えますか？(y/n)"), 7, 2);
  ShowMousePointer();
  for (;;) {
    switch (PollKey()) {
      case 0x1559:  // Y
      case 0x1579:  // y
      case 0x15DD:  // the kana on the Y key
      case 0x1C0D:  // RETURN
        return CollectMenuBatch(files);
      case 0x2E4E:  // N
      case 0x2E6E:  // n
      case 0x2ED0:  // the kana on the N key
      case 0x3420:  // SPACE
        return 0;
      default:
        break;
    }
  }
}

}  // namespace qxm
