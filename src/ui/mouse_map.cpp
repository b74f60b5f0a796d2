// The mouse turned into the key codes and small numbers the screens already act on: the
// pointer follows the driver, and a click is reported once its button is up again.
#include "machine/keyboard.h"
#include "machine/mouse.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace qxm {
namespace {

constexpr int kKeyQ = 0x1051, kKeyY = 0x1559, kKeyN = 0x2E4E, kKeyB = 0x2D42, kKeyU = 0x1655;

// Function key 1-10 whose label area on the command bar holds the column, 0 between keys.
int CommandBarKey(int col) {
  if (col >= 5 && col <= 38) return (col - 4) % 7 == 0 ? 0 : (col - 5) / 7 + 1;
  if (col >= 43 && col <= 76) return col % 7 == 0 ? 0 : (col - 43) / 7 + 6;
  return 0;
}

// A left click in the right part of the screen, by the screen's context.
int RightAreaClick(int context, int col, int row) {
  switch (context) {
    case 1:  // lists: item rows, and the title strip with its two arrows
      if (row >= 6 && row <= 23) return row;
      if (row == 5) {
        if (col >= 30 && col <= 32) return keys::kLeft;
        if (col >= 70 && col <= 72) return keys::kRight;
        return kKeyQ;
      }
      return 0;
    case 2:  // settings pages: item rows, and the title strip accepts the page
      if (row >= 6 && row <= 25) return row;
      if (row == 5 && col >= 30 && col <= 70) return keys::kReturn;
      return 0;
    case 3:  // the rewrite prompt: the Yes word, anything else is No
      return row == 8 && col >= 41 && col <= 45 ? kKeyY : kKeyN;
    default:
      return 0;
  }
}

// A left click in the status column: the BackUp and Comment boxes toggle their option.
int StatusColumnClick(int col, int row) {
  if (col < 3 || col > 22) return 0;
  if (row >= 21 && row <= 23) return kKeyB;
  if (row >= 18 && row <= 20) return kKeyU;
  return 0;
}

}  // namespace

int PollMouse(int context) {
  if (!Ui.mouseActive) return 0;
  int x = 0, y = 0, left = 0, right = 0;
  MouseRead(x, y, left, right);
  TrackMousePointer(x, y);
  const int col = x / 8 + 1;
  const int row = y / 16 + 1;

  if (right && !left) {
    // Held on the command bar it asks for the shifted labels, on every poll while it lasts.
    if (row == 24 || row == 25) return -1;
    WaitButtonRelease(1);
    return keys::kEsc;
  }
  if (left && right) {
    WaitButtonRelease(0);
    if (row != 24) return 0;
    const int key = CommandBarKey(col);
    // Between two keys nothing is clicked (40 alone would read as the shifted tenth key).
    return key ? 40 + key : 0;
  }
  if (left) {
    WaitButtonRelease(0);
    if (row == 24) {
      const int key = CommandBarKey(col);
      return key ? 30 + key : 0;
    }
    if (col > 27) return RightAreaClick(context, col, row);
    return StatusColumnClick(col, row);
  }
  return 0;
}

}  // namespace qxm
