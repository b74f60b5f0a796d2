// Dumps of the screen as the user sees it: the text and attribute dumps of a SNAP, PNG frames.
// Used by the headless backend (SNAP, final.*), the SDL backend's screenshot key, the tests and
// the icon generator.
#pragma once
#include <string>

#include "host/compositor.h"
#include "machine/model.h"

namespace qxm {

// 25 lines of UTF-8 text, one per row, each ending in "\n": a double-byte character once, from
// its left cell; ASCII as itself, half-width katakana as their Unicode forms, other single-byte
// codes and right halves without their left half as "?"; trailing spaces removed.
std::string TextDump(const ScreenModel& model);
// 25 lines of 80 attributes, two upper-case hex digits each, no separators.
std::string AttrDump(const ScreenModel& model);
// Writes a frame (kFramePixels pixels) as an 8-bit RGB PNG; false when the file cannot be written.
[[nodiscard]] bool WriteFramePng(const std::string& path, const FramePixel* frame);
// Writes width x height pixels of 0xAARRGGBB as an 8-bit RGBA PNG (the icon files).
[[nodiscard]] bool WriteArgbPng(const std::string& path, const uint32_t* pixels, int width, int height);

}  // namespace qxm
