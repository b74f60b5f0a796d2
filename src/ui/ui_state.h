// The live display state the widgets draw with: colours, plain mode, pointer and bar bookkeeping.
#pragma once

namespace qxm {

struct UiState {
  int PlainMode = 0;
  int lightLine = 2, darkLine = 1;
  int LineColour = 4;                 // frame colour in PlainMode (QX.DEF)
  int LiveColours[13] = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
  int MenuColours[9][3] = {};         // MAIN_BACK ... MENU_BACK, red/green/blue levels
  int backgroundLevels[3] = {6, 6, 6};  // QX.DEF background
  int mouseActive = 0;                // MOUSE: was on at start-up
  int pointerShape = 0, pointerColour = 12;  // MOUSE_CHAR_MODE:, MOUSE_CHAR_COLOR:
  int pointerX = 260, pointerY = 140;        // the last position drawn
  int reShowPointer = 1;
  // 0 normal start; 1 started directly on a settings screen, whose first full draw draws the
  // pointer; 2 once the pointer has been drawn the first time.
  int pointerStarted = 0;
  int lastBarSet = 1;
  int printNumbers = 1;               // PRINT_NUM:
  int graphicTitle = 1;               // TITLE_GR:
  int mode = 0;                       // main-screen editing mode 0-6 (EDIT ... COPY)
  int batchListCount = 3;             // entries of fixed list 1 (2 without an FEP section)
  char fkeyLabels[20][7] = {};        // function-key labels, keys 1-20
};
extern UiState Ui;

// Runs the shell's exit sequence (installed by the shell) before a fatal end.
extern void (*ShutdownScreenHook)();

}  // namespace qxm
