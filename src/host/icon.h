// The program's icon, drawn from its own ANK font: the "QX" of its title lettering over a menu
// of three lines, the first one lit as the main screen's cursor. Drawn for the window (its icon)
// and by the build's icon generator (the hicolor PNGs), so both are the same picture.
#pragma once
#include <cstdint>
#include <vector>

namespace qxm {

// The icon sizes installed, in pixels.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// size x size pixels of 0xAARRGGBB, rows top down; an empty picture when size is not a multiple
// of 8 from 16 to 512. Sizes that are multiples of 32 show the menu below the letters; smaller
// ones only the letters, which would not be readable otherwise.
std::vector<uint32_t> DrawIcon(int size);

}  // namespace qxm
