// The bus-mouse driver on the model and the software pointer on the draw page; the shell opens it, widgets read it, backends feed it.
#include "machine/mouse.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "machine/backend.h"
#include "machine/model.h"

namespace qxm {

MouseState Mouse;

namespace {

int16_t Clamp(int value, int16_t low, int16_t high) {
  return static_cast<int16_t>(std::clamp(value, static_cast<int>(low), static_cast<int>(high)));
}

void ClampPosition() {
  Mouse.x = Clamp(Mouse.x, Mouse.xMin, Mouse.xMax);
  Mouse.y = Clamp(Mouse.y, Mouse.yMin, Mouse.yMax);
}

// One axis of the handler's motion step: the count is scaled by 8 and divided by the divisor,
// the remainder (truncating toward zero, so it keeps the sign of the dividend) carried to the
// next interrupt; the position is then clamped.
void MoveAxis(int count, int16_t& position, int16_t& remainder, int16_t divisor, int16_t low, int16_t high) {
  if (count == 0) return;
  const int t = count * 8 + remainder;
  remainder = static_cast<int16_t>(t % divisor);
  position = Clamp(position + t / divisor, low, high);
}

// The button step: a release (down before, up now) is counted at the position the pointer had
// before this interrupt's motion.
void ButtonStep(bool down, uint8_t& state, uint16_t& releases, uint16_t& presses, int16_t& releaseX,
                int16_t& releaseY) {
  if (state != 0 && !down) {
    ++releases;
    releaseX = Mouse.x;
    releaseY = Mouse.y;
  } else if (state == 0 && down) {
    ++presses;
  }
  state = down ? 0xFF : 0;
}

// Every driver read is bracketed by the backend, which may press or release buttons around it.
struct MouseReadScope {
  MouseReadScope() { ActiveBackend().BeforeMouseRead(); }
  ~MouseReadScope() { ActiveBackend().AfterMouseRead(); }
};

int ButtonValue(uint8_t state) { return state != 0 ? -1 : 0; }

}  // namespace

int MouseOpen() {
  // The button states are kept as they are; everything else starts afresh.
  Mouse.x = 320;
  Mouse.y = 200;
  Mouse.xMin = 0;
  Mouse.xMax = 639;
  Mouse.yMin = 0;
  Mouse.yMax = 399;
  Mouse.xDiv = 8;
  Mouse.yDiv = 8;
  Mouse.xRem = Mouse.yRem = 0;
  Mouse.leftReleases = Mouse.rightReleases = 0;
  Mouse.leftPresses = Mouse.rightPresses = 0;
  Mouse.leftReleaseX = Mouse.leftReleaseY = Mouse.rightReleaseX = Mouse.rightReleaseY = 0;
  if (Mouse.installed) return 0;
  // Installing the driver also sets the graphics display to 640 x 400 and switches it on.
  Screen.graphicsOn = true;
  Screen.Touch();
  Mouse.installed = true;
  return 0;
}

void MouseClose() { Mouse.installed = false; }

// The corners are 16-bit values and are ordered as such, so the rectangle always has its
// minimum at or below its maximum.
void MouseSetRange(int xMin, int yMin, int xMax, int yMax) {
  auto x1 = static_cast<int16_t>(xMin), x2 = static_cast<int16_t>(xMax);
  auto y1 = static_cast<int16_t>(yMin), y2 = static_cast<int16_t>(yMax);
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  Mouse.xMin = x1;
  Mouse.xMax = x2;
  Mouse.yMin = y1;
  Mouse.yMax = y2;
  ClampPosition();
}

void MouseSetPos(int x, int y) {
  Mouse.x = Clamp(x, Mouse.xMin, Mouse.xMax);
  Mouse.y = Clamp(y, Mouse.yMin, Mouse.yMax);
}

// The divisors are 16-bit: an argument whose 16 bits are 0 leaves that divisor as it is, so the
// motion step never divides by 0.
void MouseSetRatio(int xDiv, int yDiv) {
  if (static_cast<int16_t>(xDiv) != 0) Mouse.xDiv = static_cast<int16_t>(xDiv);
  if (static_cast<int16_t>(yDiv) != 0) Mouse.yDiv = static_cast<int16_t>(yDiv);
}

void MouseRead(int& x, int& y, int& left, int& right) {
  MouseReadScope scope;
  x = Mouse.x;
  y = Mouse.y;
  left = ButtonValue(Mouse.left);
  right = ButtonValue(Mouse.right);
}

// The counter is taken and reset in one step: no release in between is lost or counted twice.
void MouseLeftReleases(int& left, int& count, int& x, int& y) {
  MouseReadScope scope;
  left = ButtonValue(Mouse.left);
  count = std::exchange(Mouse.leftReleases, uint16_t{0});
  x = Mouse.leftReleaseX;
  y = Mouse.leftReleaseY;
}

void MouseRightReleases(int& right, int& count, int& x, int& y) {
  MouseReadScope scope;
  right = ButtonValue(Mouse.right);
  count = std::exchange(Mouse.rightReleases, uint16_t{0});
  x = Mouse.rightReleaseX;
  y = Mouse.rightReleaseY;
}

void MouseInterrupt(int dxCount, int dyCount, bool leftDown, bool rightDown) {
  ButtonStep(leftDown, Mouse.left, Mouse.leftReleases, Mouse.leftPresses, Mouse.leftReleaseX,
             Mouse.leftReleaseY);
  ButtonStep(rightDown, Mouse.right, Mouse.rightReleases, Mouse.rightPresses, Mouse.rightReleaseX,
             Mouse.rightReleaseY);
  MoveAxis(dxCount, Mouse.x, Mouse.xRem, Mouse.xDiv, Mouse.xMin, Mouse.xMax);
  MoveAxis(dyCount, Mouse.y, Mouse.yRem, Mouse.yDiv, Mouse.yMin, Mouse.yMax);
}

// ---- the software pointer ---------------------------------------------------------------------

namespace {

constexpr int kShapeCount = 5;
constexpr int kSaveBytes = 3;   // a 16-pixel image row shifted by up to 7 spans three bytes
constexpr int kImageRows = 16;

// Each shape: the face rows, then the outline rows; bit 15 of a row is its leftmost pixel.
constexpr uint16_t kPointerShapes[kShapeCount][2][kImageRows] = {
    {{0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00, 0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600,
      0x0600, 0x0300, 0x0300, 0x0000},
     {0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00, 0xFF80, 0xFFC0, 0xFFC0, 0xFE00, 0xEF00,
      0xCF00, 0x0780, 0x0780, 0x0380}},
    {{0x0000, 0x6000, 0x6000, 0x6000, 0x6000, 0x6000, 0x6D80, 0x6DB0, 0x6DB0, 0x7FF0, 0x7FF0, 0x7FF0,
      0x7FF0, 0x7FE0, 0x3FC0, 0x0000},
     {0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xFFC0, 0xFFF8, 0xFFF8, 0xFFF8, 0xFFF8, 0xFFF8, 0xFFF8,
      0xFFF8, 0xFFF8, 0xFFF8, 0x7FF0}},
    {{0x0000, 0x7C00, 0x7A20, 0x7550, 0x73E0, 0x56B0, 0x27F0, 0x43E0, 0x45D0, 0x2E38, 0x1FFC, 0x2FFA,
      0x07F0, 0x03E0, 0x1F7C, 0x0000},
     {0xFF80, 0xFF20, 0xFFF0, 0xFFF8, 0xFFF8, 0xFFF8, 0xFFF8, 0xE7F8, 0xFFFC, 0xFFFC, 0xFFFF, 0xFFFF,
      0x7FFF, 0x3FFE, 0x3FFE, 0x3F7E}},
    {{0x0000, 0x7C00, 0x7800, 0x7000, 0x6800, 0x447E, 0x02C4, 0x0188, 0x0390, 0x0660, 0x0440, 0x0480,
      0x0500, 0x0600, 0x0400, 0x0000},
     {0xFE00, 0xFE00, 0xFC00, 0xFC00, 0xFEFF, 0xEFFF, 0xCFFE, 0x07DC, 0x0FF8, 0x0FF0, 0x0EE0, 0x0FC0,
      0x0F80, 0x0F00, 0x0E00, 0x0C00}},
    {{0x0000, 0x6240, 0x55A0, 0x7FF0, 0x3DB0, 0x1660, 0x0FF8, 0x1FFC, 0x1E7A, 0x0E76, 0x07E0, 0x3E7C,
      0x0000, 0x0000, 0x0000, 0x0000},
     {0xF3C0, 0xFFE0, 0xFFF8, 0xFFF8, 0xFFF8, 0x7FF8, 0x1FFC, 0x3FFE, 0x3FFF, 0x3FFF, 0x7FFF, 0x7FFE,
      0x7FFE, 0x0000, 0x0000, 0x0000}},
};

// Where the pointer image lies: its top pixel row, the plane byte column of its left part and
// the bit shift of the image inside those bytes.
struct PointerPlace {
  int row = 0;
  int byteColumn = 0;
  int shift = 0;
};

struct PointerModel {
  bool hidden = false;
  // Nothing has been placed yet: there is no background to put back and no pointer to show
  // until the first MovePointer, so a hide or show before it leaves the screen alone.
  bool placed = false;
  PointerPlace place;
  int shape = 0, colour = 0, outline = 0;
  // The background under the image: 24 pixels (three plane bytes) by 16 rows, as palette
  // indices, which hold all four planes.
  uint8_t saved[kImageRows][kSaveBytes * 8] = {};
};
PointerModel pointer;

// The placement rule for a pointer position; positions below 1 are taken as 1.
PointerPlace PlaceOf(int x, int y) {
  x = std::max(x, 1);
  y = std::max(y, 1);
  PointerPlace place;
  place.row = y - 1;
  place.byteColumn = (x - 1) / 8;
  const int phase = (x - 1) % 8;
  place.shift = phase != 0 ? phase - 1 : 0;
  return place;
}

uint8_t* DrawPage() { return Screen.pages[Screen.drawPage & 1]; }

constexpr int kSaveWidth = kSaveBytes * 8;
constexpr int kImageWidth = 16;

// The shape in the set colours as row masks over its 16 pixels (byte i of a word is pixel i of
// its half: 0xFF where the image has a pixel) and the pixel values there: a row is then drawn
// in two word operations. Worked out again only when the shape or a colour changes.
struct PreparedImage {
  int shape = -1, colour = -1, outline = -1;
  uint64_t mask[kImageRows][2] = {};
  uint64_t value[kImageRows][2] = {};
};
PreparedImage prepared;

// The shape actually shown: a shape number outside the table (a data file may hold any number)
// shows the arrow.
int ShownShape() { return pointer.shape >= 0 && pointer.shape < kShapeCount ? pointer.shape : 0; }

const PreparedImage& Prepared(int shape, int colour, int outline) {
  colour &= 0x0F;
  outline &= 0x0F;
  if (prepared.shape == shape && prepared.colour == colour && prepared.outline == outline) return prepared;
  prepared.shape = shape;
  prepared.colour = colour;
  prepared.outline = outline;
  for (int r = 0; r < kImageRows; ++r)
    for (int half = 0; half < 2; ++half) {
      uint64_t mask = 0, value = 0;
      for (int i = 0; i < 8; ++i) {
        const unsigned bit = 0x8000u >> (half * 8 + i);
        const bool face = kPointerShapes[shape][0][r] & bit, edge = kPointerShapes[shape][1][r] & bit;
        if (!face && !edge) continue;
        // The face is drawn over the outline.
        mask |= 0xFFull << (8 * i);
        value |= static_cast<uint64_t>(face ? colour : outline) << (8 * i);
      }
      prepared.mask[r][half] = mask;
      prepared.value[r][half] = value;
    }
  return prepared;
}

// The columns [first, last) of the saved area that lie on the page; empty when none do.
struct Columns {
  int left = 0;  // the area's left edge
  int first = 0, last = 0;
  bool Whole() const { return first == left && last == left + kSaveWidth; }
};

Columns ColumnsOnPage(const PointerPlace& place) {
  Columns columns;
  columns.left = place.byteColumn * 8;
  columns.first = std::clamp(columns.left, 0, kGraphicsWidth);
  columns.last = std::clamp(columns.left + kSaveWidth, columns.first, kGraphicsWidth);
  return columns;
}

bool RowOnPage(int y) { return y >= 0 && y < kGraphicsHeight; }
bool RowsOnPage(const PointerPlace& place) { return place.row + kImageRows <= kGraphicsHeight; }

uint64_t Word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Pixels of the three-byte area that lie outside the page are neither saved (they keep 0) nor
// written. A row at a time: the pointer costs what its pixels cost.
void SaveBackground(const PointerPlace& place) {
  const uint8_t* page = DrawPage();
  const Columns columns = ColumnsOnPage(place);
  if (columns.Whole() && RowsOnPage(place)) {
    const uint8_t* source = page + place.row * kGraphicsWidth + columns.left;
    for (int r = 0; r < kImageRows; ++r, source += kGraphicsWidth) std::memcpy(pointer.saved[r], source, kSaveWidth);
    return;
  }
  for (int r = 0; r < kImageRows; ++r) {
    uint8_t* saved = pointer.saved[r];
    const int y = place.row + r;
    if (!RowOnPage(y) || columns.first == columns.last) {
      std::memset(saved, 0, kSaveWidth);
      continue;
    }
    const int lead = columns.first - columns.left, width = columns.last - columns.first;
    std::memset(saved, 0, lead);
    std::memcpy(saved + lead, page + y * kGraphicsWidth + columns.first, width);
    std::memset(saved + lead + width, 0, kSaveWidth - lead - width);
  }
}

// True when a pixel changed.
bool RestoreBackground(const PointerPlace& place) {
  uint8_t* page = DrawPage();
  const Columns columns = ColumnsOnPage(place);
  if (columns.Whole() && RowsOnPage(place)) {
    uint64_t difference = 0;
    uint8_t* target = page + place.row * kGraphicsWidth + columns.left;
    for (int r = 0; r < kImageRows; ++r, target += kGraphicsWidth) {
      const uint8_t* saved = pointer.saved[r];
      difference |= (Word(target) ^ Word(saved)) | (Word(target + 8) ^ Word(saved + 8)) |
                    (Word(target + 16) ^ Word(saved + 16));
      std::memcpy(target, saved, kSaveWidth);
    }
    return difference != 0;
  }
  const int lead = columns.first - columns.left, width = columns.last - columns.first;
  bool changed = false;
  for (int r = 0; r < kImageRows && width > 0; ++r) {
    const int y = place.row + r;
    if (!RowOnPage(y)) continue;
    uint8_t* target = page + y * kGraphicsWidth + columns.first;
    const uint8_t* saved = pointer.saved[r] + lead;
    if (std::memcmp(target, saved, width) == 0) continue;
    std::memcpy(target, saved, width);
    changed = true;
  }
  return changed;
}

// The outline of a shape (a number in the table), then the face over it; true when a pixel
// changed.
bool DrawImage(const PointerPlace& place, int shape, int colour, int outline) {
  const PreparedImage& image = Prepared(shape, colour, outline);
  uint8_t* page = DrawPage();
  const int left = place.byteColumn * 8 + place.shift;
  if (left + kImageWidth <= kGraphicsWidth && RowsOnPage(place)) {
    uint64_t difference = 0;
    uint8_t* target = page + place.row * kGraphicsWidth + left;
    for (int r = 0; r < kImageRows; ++r, target += kGraphicsWidth) {
      for (int half = 0; half < 2; ++half) {
        const uint64_t mask = image.mask[r][half];
        if (mask == 0) continue;
        const uint64_t old = Word(target + 8 * half);
        const uint64_t drawn = (old & ~mask) | image.value[r][half];
        difference |= old ^ drawn;
        std::memcpy(target + 8 * half, &drawn, sizeof drawn);
      }
    }
    return difference != 0;
  }
  bool changed = false;
  for (int r = 0; r < kImageRows; ++r) {
    const int y = place.row + r;
    if (!RowOnPage(y)) continue;
    uint8_t* line = page + y * kGraphicsWidth;
    for (int i = 0; i < kImageWidth; ++i) {
      const uint64_t mask = image.mask[r][i / 8] >> (8 * (i % 8)) & 0xFF;
      const int x = left + i;
      if (mask == 0 || x >= kGraphicsWidth) continue;
      const auto index = static_cast<uint8_t>(image.value[r][i / 8] >> (8 * (i % 8)));
      if (line[x] == index) continue;
      line[x] = index;
      changed = true;
    }
  }
  return changed;
}

void DrawPointer() {
  // A pointer drawn again over itself leaves the page as it was: nothing to show anew.
  if (DrawImage(pointer.place, ShownShape(), pointer.colour, pointer.outline)) Screen.Touch();
}

void PutBackBackground(const PointerPlace& place) {
  if (RestoreBackground(place)) Screen.Touch();
}

}  // namespace

void MovePointer(int oldX, int oldY, int newX, int newY, int shape, int colour, int outline) {
  // A hidden pointer has already put its background back when it was hidden; writing that old
  // background again would wipe whatever was drawn there since.
  if ((newX != oldX || newY != oldY) && pointer.placed && !pointer.hidden)
    PutBackBackground(PlaceOf(oldX, oldY));
  pointer.shape = shape;
  pointer.colour = colour;
  pointer.outline = outline;
  pointer.place = PlaceOf(newX, newY);
  pointer.placed = true;
  // A hidden pointer saves its background again when it is shown, before anything reads it.
  if (pointer.hidden) return;
  SaveBackground(pointer.place);
  DrawPointer();
}

void DrawPointerImage(int x, int y, int shape, int colour, int outline) {
  if (shape < 0 || shape >= kShapeCount) shape = 0;
  if (DrawImage(PlaceOf(x, y), shape, colour, outline)) Screen.Touch();
}

void SetPointerVisible(int on) {
  if (on == 0) {
    if (pointer.hidden) return;
    pointer.hidden = true;
    if (pointer.placed) PutBackBackground(pointer.place);
  } else {
    if (!pointer.hidden) return;
    pointer.hidden = false;
    if (pointer.placed) {
      SaveBackground(pointer.place);
      DrawPointer();
    }
  }
}

bool PointerVisible() { return !pointer.hidden; }

void ResetPointerModel() {
  pointer = PointerModel{};
  prepared = PreparedImage{};
}

}  // namespace qxm
