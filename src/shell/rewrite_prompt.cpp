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

// 1 when the new text is on the disk; else its message is on the screen and every edit is still
// in the store, so the user can try again or leave without writing.
// Why the data file's disk cannot be written (a read-only or write-protected image); empty when
// it can.
std::string WriteRefusal() {
  std::string refusal = DiskWriteRefusal(ShellState.dataHostPath);
  if (refusal.empty() && backupOn) refusal = DiskWriteRefusal(ShellState.bakHostPath);
  return refusal;
}

int Rewrite() {
  ClearArea(33, 8, 53, 8);
  PutText(33, 8, "Rewriting...", 7, 0);
  const SaveResult result = WriteBack(ShellState.dataHostPath, ShellState.bakHostPath, backupOn != 0);
  if (!result.ok) {
    DiscardImageDriveChanges();
    ShowMessage(result.message.c_str());
    return 0;
  }
  // Saved, yet without the BAK: what the disk now holds.
  if (!result.message.empty()) ShowMessage(result.message.c_str());
  if (!result.detail.empty()) ShowMessage(result.detail.c_str());
  // What went to a disk image's files reaches the image only here, whole or not at all.
  std::string message;
  if (SaveImageDrives(message)) return 1;
  ShowMessage(message.c_str());
  return 0;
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
        // A disk that cannot be written is said so before anything is asked or tried.
        const std::string refusal = WriteRefusal();
        if (!refusal.empty()) {
          ShowMessage(refusal.c_str());
          return 0;
        }
        const int batch = CheckBatchChange();
        if (batch < 0) return 0;
        if (batch == 1 && !Rewrite()) return 0;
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
