// The batch-method check run by the rewrite prompt before the data file is written: when the
// batch settings changed, it asks, rewrites the caller's call line and writes the new base batch.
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

std::string DosOnly(const std::string& dosPath, bool forCreate) {
  // An empty name leaves a directory: no file to write there.
  if (dosPath.empty() || dosPath.back() == '\\' || dosPath.back() == ':') return {};
  if (dosPath.find('/') != std::string::npos) return {};
  return ResolveDosPath(dosPath, forCreate);
}

// The message stays until a key is pressed: the user is going back to the main screen.
int BatchFailure(int message) {
  ShowBatchError(message);
  while (PollKey() == 0) {
  }
  return -1;
}

}  // namespace

void ShowBatchError(int message) {
  ClearArea(32, 9, 70, 11);
  PutText(32, 9, Shown(kBatchErrors[message == 0 ? 0 : 1]), 2, 2);
}

int WriteMenuBatch() {
  const MenuBatchPaths paths = BuildMenuBatchPaths(ShellState.programDir, LoadedBatch, BatchSettings);
  // The names come from the data file: a "/" in one would make it a host path of the drive map,
  // where no DOS name can point, and an empty one names a directory; neither is written.
  const std::string callerHostPath = DosOnly(paths.caller, false);
  const std::string baseHostPath = DosOnly(paths.base, true);
  // The caller is read whole, however long: a rewrite never cuts it short.
  std::string caller;
  if (!ReadCaller(callerHostPath, caller) || caller.empty()) return BatchFailure(0);
  std::vector<FileReplacement> files;
  std::string rewritten;
  if (RewriteCallLine(caller, paths, rewritten)) files.push_back({callerHostPath, rewritten});
  if (baseHostPath.empty()) return BatchFailure(1);
  files.push_back({baseHostPath, BaseBatchText(paths)});
  if (ReplaceFiles(files) != 0) return BatchFailure(1);
  // Batch files on a disk image reach it now, as they reach a directory drive before the data file.
  std::string imageMessage;
  if (!SaveImageDrives(imageMessage)) return BatchFailure(1);
  // The batch files now match the settings: a data-file save that fails and is tried again
  // does not rewrite them a second time.
  LoadedBatch = BatchSettings;
  return 1;
}

int CheckBatchChange() {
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
        return WriteMenuBatch();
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
