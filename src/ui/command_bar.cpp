// The function-key command bar on row 24: ten framed labels of one of the two label sets.
// Drawn by the main screen and the submenu list, which switch sets with SHIFT and the right button.
#include <cstring>

#include "machine/graphics.h"
#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui/ui_state.h"

namespace qxm {

void DrawCommandBar(int set) {
  // The screens call this on every poll; only a change of set redraws.
  if (set == Ui.lastBarSet) return;
  ClearArea(1, 24, 80, 24);
  int x = 31;
  for (int i = 0; i < 10; ++i) {
    DrawRaisedFrame(x, 368, x + 48, 384);
    const char* label = Ui.fkeyLabels[set == 0 ? i : 10 + i];
    const int length = static_cast<int>(strnlen(label, sizeof Ui.fkeyLabels[0]));
    PutTextClipped(x / 8 + (6 - length) / 2 + 2, 24, label, Ui.LiveColours[7], 0, 6);
    x += i == 4 ? 80 : 56;
  }
  Ui.lastBarSet = set;
}

void ClearCommandBar() {
  HideMousePointer();
  ClearArea(1, 24, 80, 24);
  FillBox(31, 368, 607, 384, 0);
  ShowMousePointer();
}

}  // namespace qxm
