// The one screen model of the run; every screen operation and every backend works on it.
#include "screen/model.h"

#include <algorithm>
#include <iterator>

namespace qxm {

ScreenModel Screen;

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
