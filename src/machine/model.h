// The in-memory model of the PC-98 that every screen operation works on; backends show it.
#pragma once
#include <cstdint>

namespace qxm {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kGraphicsWidth = 640;
constexpr int kGraphicsHeight = 400;
constexpr uint8_t kClearedAttr = 0xE1;

struct TextCell {
  uint16_t code = 0x20;
  uint8_t attr = kClearedAttr;
};

// The text plane (cells row by row, index (row - 1) * 80 + (col - 1)), the hardware cursor,
// the console's guide line and line mode, the two graphics pages (one palette index a pixel)
// and the analog palette. `version` grows with every change so a backend redraws only when
// something changed.
struct ScreenModel {
  TextCell text[kTextRows * kTextColumns];
  bool cursorVisible = false;
  int cursorCol = 1, cursorRow = 1;
  bool cursorUnderline = false;
  bool fnKeyLineShown = true;
  bool lines25 = true;

  // No initializer of its own: the run's model is built in zeroed memory (model.cpp), so that
  // the pages cost no memory until drawn on; ScreenModel{} and make_unique zero them.
  uint8_t pages[2][kGraphicsWidth * kGraphicsHeight];
  int displayPage = 0;
  int drawPage = 0;
  bool sixteenColour = false;
  bool graphicsOn = false;
  uint8_t palette[16][3] = {};  // red, green, blue levels 0-15

  uint64_t version = 0;
  void Touch() { ++version; }
};

extern ScreenModel& Screen;
// Puts the model back into its power-on state in place (tests; the model is too big to copy).
void ResetScreenModel();

}  // namespace qxm
