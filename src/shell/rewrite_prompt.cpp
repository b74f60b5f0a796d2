// The rewrite prompt: shown by the shell's loop when the main screen ends with ESC; Y writes the
// text store back to the data file.
#include "shell/rewrite_prompt.h"

#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/services.h"
#include "machine/text_screen.h"
#include "shell/shell_state.h"
#include "shell/write_back.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

void DrawPrompt() {
  HideMousePointer();
  FillBox(200, 60, 618, 150, Ui.PlainMode ? 0 : 9);
  ClearArea(26, 3, 80, 10);
  DrawRaisedFrame(208, 70, 610, 100);
  PutText(28, 6, "QXMcust", 6, 0);
  PutText(36, 6, "Ver 1.11", 6, 0);
  DrawRaisedFrame(208, 101, 610, 150);
  PutText(33, 8, "Rewrite (Yes / No)?", 7, 0);
  ShowMousePointer();
}

// Why the data file's disk cannot be written (a read-only or write-protected image); empty when
// it can.
std::string WriteRefusal() {
  std::string refusal = DiskWriteRefusal(ShellState.dataHostPath);
  if (refusal.empty() && backupOn) refusal = DiskWriteRefusal(ShellState.bakHostPath);
  return refusal;
}

// Another program changed a file the save would write since it was read: whether to write over
// it (Y) or go back to the main screen with every edit (N).
bool ConfirmOverwrite() {
  HideMousePointer();
  OpenDialog(26, 7, 78, 13);
  PutText(32, 9, _("ファイルが他のプログラムで変更されています。"), 7, 2);
  PutText(32, 11, _("上書きしますか？(y/n)"), 7, 2);
  ShowMousePointer();
  // Y (or its kana, or RETURN) writes; N (or its kana, or ESC) goes back, with nothing typed ahead.
  const bool overwrite = AskYesNo() == 1;
  if (!overwrite) FlushKeys();
  return overwrite;
}

// 1 when the new text is on the disk; else its message is on the screen and every edit is still
// in the store, so the user can try again or leave without writing.
int Rewrite(const std::vector<FileReplacement>& batchFiles) {
  ClearArea(33, 8, 53, 8);
  PutText(33, 8, "Rewriting...", 7, 0);
  const SaveResult result =
      SaveAll(SaveRequest{batchFiles, ShellState.dataHostPath, ShellState.bakHostPath, backupOn != 0});
  if (!result.ok) {
    if (result.batchFailed) return BatchWriteFailure(), 0;
    ShowMessage(result.message.c_str());
    return 0;
  }
  // The batch files now match the settings.
  LoadedBatch = BatchSettings;
  // Saved, yet without the BAK or a file's owner: what the disk now holds.
  if (!result.message.empty()) ShowMessage(result.message.c_str());
  if (!result.detail.empty()) ShowMessage(result.detail.c_str());
  return 1;
}

}  // namespace

int ConfirmRewrite() {
  DrawPrompt();
  for (;;) {
    KeyCode key = PollKey();
    const int mouse = PollMouse(3);
    if (mouse == keys::kEsc || mouse == 0x1559 || mouse == 0x2E4E) key = static_cast<KeyCode>(mouse);
    switch (key) {
      case 0x1559:  // Y
      case 0x1579:  // y
      case 0x15DD:  // the kana on the Y key
      case keys::kReturn:
      {
        // A disk or data file that cannot be written is said so before anything is asked or
        // tried.
        std::string refusal = WriteRefusal();
        if (refusal.empty()) refusal = CheckDataWritable(ShellState.dataHostPath).message;
        if (!refusal.empty()) {
          ShowMessage(refusal.c_str());
          return 0;
        }
        if (ChangedElsewhere()) {
          if (!ConfirmOverwrite()) return 0;
          AcceptChangedElsewhere();
        }
        std::vector<FileReplacement> batchFiles;
        const int batch = CheckBatchChange(batchFiles);
        if (batch < 0) return 0;
        if (batch == 1 && !Rewrite(batchFiles)) return 0;
        return 1;
      }
      case 0x2E4E:  // N
      case 0x2E6E:  // n
      case 0x2ED0:  // the kana on the N key
      case keys::kSpace:
        return 1;
      case keys::kEsc:
        FlushKeys();
        return 0;
      default:
        break;
    }
  }
}

}  // namespace qxm
