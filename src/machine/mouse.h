// The bus-mouse driver (position, buttons, release counters) and the software pointer.
#pragma once
#include <cstdint>

namespace qxm {

struct MouseState {
  bool installed = false;
  int16_t x = 320, y = 200;
  int16_t xMin = 0, xMax = 639, yMin = 0, yMax = 399;
  int16_t xDiv = 8, yDiv = 8;
  int16_t xRem = 0, yRem = 0;
  uint8_t left = 0, right = 0;  // 0 up, 0xFF down
  uint16_t leftReleases = 0, rightReleases = 0;
  int16_t leftReleaseX = 0, leftReleaseY = 0, rightReleaseX = 0, rightReleaseY = 0;
  uint16_t leftPresses = 0, rightPresses = 0;
  uint16_t probeTries = 0;
};
extern MouseState Mouse;

int MouseOpen();   // 0 ready; the host model always has an interface
void MouseClose();
void MouseSetRange(int xMin, int yMin, int xMax, int yMax);
void MouseSetPos(int x, int y);
void MouseSetRatio(int xDiv, int yDiv);
void MouseRead(int& x, int& y, int& left, int& right);               // buttons 0 up, -1 down
void MouseLeftReleases(int& left, int& count, int& x, int& y);
void MouseRightReleases(int& right, int& count, int& x, int& y);

// The interrupt handler's step: buttons (releases counted at the position before the motion),
// then the motion counts through the divisors and remainders, clamped. Backends call it for
// every host pointer event.
void MouseInterrupt(int dxCount, int dyCount, bool leftDown, bool rightDown);

// Software pointer: five 16 x 16 shapes drawn on the draw page, saving what lies under them.
void MovePointer(int oldX, int oldY, int newX, int newY, int shape, int colour, int outline);
void SetPointerVisible(int on);
bool PointerVisible();
// Draws shape's outline and face at the place of (x, y) as a picture: nothing is saved under it
// and the pointer's own place and image are left alone (the samples of the mouse page).
void DrawPointerImage(int x, int y, int shape, int colour, int outline);
void ResetPointerModel();  // tests

}  // namespace qxm
