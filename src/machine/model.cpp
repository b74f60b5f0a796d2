// The one screen model of the run; every screen operation and every backend works on it.
#include "machine/model.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace qxm {

namespace {

// Zeroed storage outside the program file's data: a model with its initial values written into
// the program would carry its half megabyte of graphics pages in the file and read them in at
// start-up. Here the pages stay untouched memory until something draws on them.
alignas(ScreenModel) unsigned char modelStorage[sizeof(ScreenModel)];

}  // namespace

ScreenModel& Screen = *new (modelStorage) ScreenModel;

void ResetScreenModel() {
  std::fill(std::begin(Screen.text), std::end(Screen.text), TextCell{});
  Screen.cursorVisible = false;
  Screen.cursorCol = 1;
  Screen.cursorRow = 1;
  Screen.cursorUnderline = false;
  Screen.fnKeyLineShown = true;
  Screen.lines25 = true;
  for (auto& page : Screen.pages) std::fill(std::begin(page), std::end(page), uint8_t{0});
  Screen.displayPage = 0;
  Screen.drawPage = 0;
  Screen.sixteenColour = false;
  Screen.graphicsOn = false;
  for (auto& entry : Screen.palette) std::fill(std::begin(entry), std::end(entry), uint8_t{0});
  Screen.Touch();
}

}  // namespace qxm
