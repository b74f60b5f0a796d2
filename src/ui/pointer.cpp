// The editor's bookkeeping around the software mouse pointer: hide, show, first draw after a
// redraw, and the sample pointer of the mouse page. Nothing happens unless the mouse is active.
#include "machine/mouse.h"
#include "ui/frames.h"
#include "ui/ui_state.h"

namespace qxm {
namespace {

// The pointer's outline is drawn in the thin dark line's entry, or the background in plain mode.
int PointerOutline() { return Ui.PlainMode ? 0 : 1; }

}  // namespace

void HideMousePointer() {
  if (Ui.mouseActive) SetPointerVisible(0);
}

void ShowMousePointer() {
  if (Ui.mouseActive) SetPointerVisible(1);
}

void RefreshMousePointer() {
  if (!Ui.mouseActive) return;
  int x = 0, y = 0, left = 0, right = 0;
  MouseRead(x, y, left, right);
  Ui.pointerX = x;
  Ui.pointerY = y;
  MovePointer(x, y, x, y, Ui.pointerShape, Ui.pointerColour, PointerOutline());
}

// A picture of the pointer, drawn whether or not the mouse is active: the mouse page shows its
// shape samples exactly when it is not.
void DrawMousePointerAt(int x, int y, int shape, int colour) {
  DrawPointerImage(x, y, shape, colour, PointerOutline());
}

// PollMouse: the image follows the driver's position; an unmoved pointer is not redrawn.
void TrackMousePointer(int x, int y) {
  if (x == Ui.pointerX && y == Ui.pointerY) return;
  MovePointer(Ui.pointerX, Ui.pointerY, x, y, Ui.pointerShape, Ui.pointerColour, PointerOutline());
  Ui.pointerX = x;
  Ui.pointerY = y;
}

}  // namespace qxm
