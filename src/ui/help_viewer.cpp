// The help viewer: one page of the help file over the whole work area until ESC or HELP.
// Every screen calls it for the HELP key and redraws itself afterwards.
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "store/help_file.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"

namespace qxm {
namespace {

constexpr int kFirstRow = 6, kLastRow = 23;  // 18 rows; a longer page shows its first 18 lines
constexpr int kRowBytes = 80;                // a line never runs on into the row below

// Shows page n, whose text lines run from firstLine up to its end line, then the page after
// it for the two-screen pages, and clears the area again.
void ShowFoundPage(int n, int firstLine, int endLine) {
  ShowCursor(0);
  ClearWorkArea();
  DrawFullPanel();
  int at = firstLine;
  for (int row = kFirstRow; row <= kLastRow && at < endLine; ++row) {
    char line[kLineCapacity] = {};
    const int next = ReadLine(HelpText, at, line);
    PutTextClipped(1, row, line, 7, 0, kRowBytes);
    if (next <= at) break;
    at = next;
  }
  for (;;) {
    const KeyCode key = ReadKey();
    if (key == keys::kEsc || key == keys::kHelp) break;
  }
  if (n == 2 || n == 5) {
    int nextFirst = 0, nextEnd = 0;
    if (FindHelpPage(n + 1, nextFirst, nextEnd)) ShowFoundPage(n + 1, nextFirst, nextEnd);
  }
  ClearArea(1, 5, 75, 23);
  FillBox(5, 50, 623, 366, 0);
}

}  // namespace

void ShowHelpPage(int n) {
  if (!helpLoaded) return;
  int firstLine = 0, endLine = 0;
  if (!FindHelpPage(n, firstLine, endLine)) return;
  // The page covers the work area: the pointer comes off first so that it does not carry
  // the old screen's pixels back when it moves again.
  HideMousePointer();
  ShowFoundPage(n, firstLine, endLine);
  ShowMousePointer();
}

}  // namespace qxm
