// The compositor: the screen model as one 640 x 400 frame, for every backend and the snapshots.
#pragma once
#include <cstdint>
#include <memory>

#include "machine/model.h"

namespace qxm {

constexpr int kFrameWidth = kGraphicsWidth;
constexpr int kFrameHeight = kGraphicsHeight;
constexpr int kFramePixels = kFrameWidth * kFrameHeight;

// One frame pixel: 0x00RRGGBB (SDL's XRGB8888), rows top to bottom.
using FramePixel = uint32_t;

// What blinks: blinking glyphs and the hardware cursor each have a visible and a hidden phase.
struct BlinkPhase {
  bool glyphsShown = true;
  bool cursorShown = true;
  bool operator==(const BlinkPhase&) const = default;
};
constexpr BlinkPhase kVisiblePhase{true, true};

// Which code builds the pixels: the fastest the processor runs (AVX2 or SSSE3 where it has
// them), SSSE3 where it has it, or the portable one; all give the same frame (the tests hold
// them to it).
enum class ComposePath { kFastest, kSsse3, kPortable };

// Builds the frame (kFramePixels pixels) from the model: the display page through the palette
// (digital colours in 8-colour mode, black with the graphics display off), the text plane over it
// (glyph pixels in the cell's full-intensity colour, the rest transparent), then the cursor. Pure:
// reads only its arguments and the font tables.
void ComposeFrame(const ScreenModel& model, BlinkPhase phase, FramePixel* frame,
                  ComposePath path = ComposePath::kFastest);

// Frames one after another for a backend that shows every change: each time only the text rows
// whose cells, cursor or blink phase changed and the raster lines whose graphics changed since
// the last frame are composed again. Every frame is exactly ComposeFrame's.
class FrameComposer {
 public:
  FrameComposer();
  ~FrameComposer();
  FrameComposer(const FrameComposer&) = delete;
  FrameComposer& operator=(const FrameComposer&) = delete;

  // The frame of the model now (kFramePixels pixels, kept until the next call).
  const FramePixel* Compose(const ScreenModel& model, BlinkPhase phase, ComposePath path = ComposePath::kFastest);
  // The raster lines [FirstChanged(), LastChanged()) hold every pixel that differs from the
  // frame before; an empty range when nothing the frame is made of changed. The first frame is
  // changed throughout.
  int FirstChanged() const { return firstChanged_; }
  int LastChanged() const { return lastChanged_; }

 private:
  struct CursorShown {
    int row = -1, col = 0;
    bool underline = false;
    bool operator==(const CursorShown&) const = default;
  };
  std::unique_ptr<FramePixel[]> frame_;
  std::unique_ptr<uint8_t[]> page_;   // the graphics the frame shows
  std::unique_ptr<TextCell[]> text_;  // the text plane the frame shows
  FramePixel colours_[16] = {};
  CursorShown cursor_;
  BlinkPhase phase_;
  bool composed_ = false;
  int firstChanged_ = 0, lastChanged_ = 0;
};

// The fixed digital colour of a text colour number 0-7 (bit 0 blue, 1 red, 2 green).
FramePixel TextColour(int colour);
// The colour a graphics pixel of this palette index shows with the model's mode and palette.
FramePixel GraphicsColour(const ScreenModel& model, int index);

// The phase at a wall-clock time in milliseconds: glyphs blink on a one-second cycle (hidden for
// its last quarter), the cursor on the same cycle (hidden for its second half), so the phase
// changes at most three times a second, once of them with the clock's second.
BlinkPhase PhaseAt(int64_t milliseconds);
// The first time after `milliseconds` at which PhaseAt changes.
int64_t NextPhaseChange(int64_t milliseconds);
// True when the frame depends on the phase: a visible blinking cell or a visible cursor.
bool PhaseMatters(const ScreenModel& model);

// JIS rows 0x29-0x2B hold the PC-98's half-width characters in one cell; they are drawn with the
// ANK glyph they mirror (row 0x29 the ASCII set, row 0x2A the upper half of the ANK set, row
// 0x2B the graphic symbols 0x80-0x9F). -1 when (j1, j2) mirrors nothing.
int HalfWidthAnkCode(int j1, int j2);

}  // namespace qxm
