// The two editor options that govern writing (backup, comment keeping), toggled by U and B on
// every top-level screen, and the fatal report of a broken front-end-processor block.
#include <cstdio>
#include <cstdlib>

#include "machine/keyboard.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/options.h"
#include "ui/ui_state.h"
#include "store/catalogue.h"

namespace qxm {

void ToggleOption(int which) {
  const bool backup = which == 0;
  int& option = backup ? backupOn : commentsOn;
  const char* key = backup ? "DATA_BACK:" : "COMMENT:";
  option = option ? 0 : 1;
  BuildFlagLine(key, option, backup ? AS_IS("バックアップを作成する") : AS_IS("コメントをカットしない"));
  if (!PutLine(key, 2)) {
    // The store is full and kept the old line: the option stays as the file says, so the
    // box never shows a state that would not be written.
    option = option ? 0 : 1;
  }
  HideMousePointer();
  if (backup) {
    DrawBackUpBox();
  } else {
    DrawCommentBox();
  }
  ShowMousePointer();
}

void ReportBadFepData(int n) {
  HideMousePointer();
  OpenDialog(16, 12, 68, 16);
  char message[64];
  std::snprintf(message, sizeof message, _("%d番のデータが不正です！"), n);
  constexpr int kGreen = 4, kBlink = 2;
  PutText(18, 13, message, kGreen, kBlink);
  PutText(18, 14, _("エディタ等で確認してください！"), kGreen, kBlink);
  while (ReadKey() == 0) {
  }
  if (ShutdownScreenHook) ShutdownScreenHook();
  std::exit(255);
}

}  // namespace qxm
