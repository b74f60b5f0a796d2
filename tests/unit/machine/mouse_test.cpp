// The mouse driver's arithmetic and release counting, and the software pointer's save-under.
#include "machine/mouse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/graphics.h"
#include "machine/model.h"
#include "test_backend.h"

namespace qxm {
namespace {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mouse = MouseState{};
    MouseOpen();
  }
  test::ScopedTestBackend backend;
};

TEST_F(MouseTest, OpenResetsTheDriverButKeepsTheButtons) {
  MouseSetRange(8, 35, 620, 385);
  MouseSetPos(260, 140);
  MouseSetRatio(4, 4);
  MouseInterrupt(3, 0, true, false);
  MouseInterrupt(0, 0, false, false);
  MouseInterrupt(0, 0, false, true);
  EXPECT_EQ(MouseOpen(), 0);
  EXPECT_TRUE(Mouse.installed);
  EXPECT_EQ(Mouse.x, 320);
  EXPECT_EQ(Mouse.y, 200);
  EXPECT_EQ(Mouse.xMin, 0);
  EXPECT_EQ(Mouse.xMax, 639);
  EXPECT_EQ(Mouse.yMin, 0);
  EXPECT_EQ(Mouse.yMax, 399);
  EXPECT_EQ(Mouse.xDiv, 8);
  EXPECT_EQ(Mouse.yDiv, 8);
  EXPECT_EQ(Mouse.leftReleases, 0);
  EXPECT_EQ(Mouse.leftReleaseX, 0);
  EXPECT_EQ(Mouse.right, 0xFF) << "button states are not reset";
  MouseClose();
  EXPECT_FALSE(Mouse.installed);
}

TEST_F(MouseTest, RangeCornersInAnyOrderAndPositionPulledIn) {
  MouseSetPos(639, 0);
  MouseSetRange(620, 385, 8, 35);
  EXPECT_EQ(Mouse.xMin, 8);
  EXPECT_EQ(Mouse.yMin, 35);
  EXPECT_EQ(Mouse.xMax, 620);
  EXPECT_EQ(Mouse.yMax, 385);
  EXPECT_EQ(Mouse.x, 620);
  EXPECT_EQ(Mouse.y, 35);
  MouseSetPos(0, 1000);
  EXPECT_EQ(Mouse.x, 8);
  EXPECT_EQ(Mouse.y, 385);
  // Corners are 16-bit: 40000 is -25536 there, so it is the smaller x and the position is
  // pulled into a rectangle whose minimum is still at or below its maximum.
  MouseSetRange(0, 35, 40000, 385);
  EXPECT_EQ(Mouse.xMin, -25536);
  EXPECT_EQ(Mouse.xMax, 0);
  EXPECT_EQ(Mouse.x, 0);
  MouseInterrupt(-4, 0, false, false);
  EXPECT_LE(Mouse.x, 0);
  EXPECT_GE(Mouse.x, -25536);
}

TEST_F(MouseTest, MotionThroughDivisorsAndRemainders) {
  struct Case {
    const char* name;
    int divisor;
    std::vector<int> counts;
    std::vector<int> positions;  // x after each count
    int remainder;               // after the last one
  };
  const Case cases[] = {
      {"divisor 4: 2 pixels a count", 4, {3}, {306}, 0},
      {"divisor 8: a pixel a count", 8, {1, 1, 1}, {301, 302, 303}, 0},
      {"divisor 3 carries the remainder", 3, {1, 1}, {302, 305}, 1},
      {"negative counts keep a negative remainder", 3, {-1, -1}, {298, 295}, -1},
      {"remainder cancels across directions", 3, {1, -1}, {302, 300}, 0},
      {"clamped at the range", 1, {127, 127}, {639, 639}, 0},
      {"zero count leaves the remainder", 3, {1, 0}, {302, 302}, 2},
  };
  for (const Case& c : cases) {
    MouseOpen();
    MouseSetPos(300, 200);
    MouseSetRatio(c.divisor, c.divisor);
    for (size_t i = 0; i < c.counts.size(); ++i) {
      MouseInterrupt(c.counts[i], c.counts[i], false, false);
      EXPECT_EQ(Mouse.x, c.positions[i]) << c.name << " step " << i;
    }
    EXPECT_EQ(Mouse.xRem, c.remainder) << c.name;
    EXPECT_EQ(Mouse.yRem, c.remainder) << c.name << " (y follows the same rule)";
  }
}

TEST_F(MouseTest, RatioZeroLeavesThatDivisor) {
  MouseSetRatio(0, 5);
  EXPECT_EQ(Mouse.xDiv, 8);
  EXPECT_EQ(Mouse.yDiv, 5);
  // The divisors are 16-bit: 65536 is a 0 there, and motion afterwards still divides by 8 and 5.
  MouseSetRatio(65536, 0x10000);
  EXPECT_EQ(Mouse.xDiv, 8);
  EXPECT_EQ(Mouse.yDiv, 5);
  MouseSetPos(100, 100);
  MouseInterrupt(1, 5, false, false);
  EXPECT_EQ(Mouse.x, 101);
  EXPECT_EQ(Mouse.y, 108);
}

TEST_F(MouseTest, ReleasesAreCountedAtThePositionBeforeTheMotionAndReadOnce) {
  MouseSetPos(100, 50);
  MouseInterrupt(0, 0, true, false);   // left down
  MouseInterrupt(8, 8, false, false);  // up, and a move in the same interrupt
  int left = 0, count = 0, x = 0, y = 0;
  MouseLeftReleases(left, count, x, y);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  MouseLeftReleases(left, count, x, y);
  EXPECT_EQ(count, 0) << "the counter is reset by the read";
  EXPECT_EQ(x, 100) << "the release position stays";

  for (int i = 0; i < 3; ++i) {
    MouseInterrupt(0, 0, false, true);
    MouseInterrupt(0, 0, false, false);
  }
  MouseInterrupt(0, 0, false, true);  // held down
  int right = 0;
  MouseRightReleases(right, count, x, y);
  EXPECT_EQ(right, -1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(x, 108);
  EXPECT_EQ(y, 58);
  MouseLeftReleases(left, count, x, y);
  EXPECT_EQ(count, 0) << "the left counter is its own";
}

TEST_F(MouseTest, EveryReadIsBracketedByTheBackend) {
  // A scripted click: down for the next read, up right after it.
  backend->beforeRead = [] { MouseInterrupt(0, 0, true, false); };
  backend->afterRead = [] { MouseInterrupt(0, 0, false, false); };
  int x = 0, y = 0, left = 0, right = 0, count = 0;
  MouseRead(x, y, left, right);
  EXPECT_EQ(left, -1);
  EXPECT_EQ(right, 0);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 200);
  backend->beforeRead = nullptr;
  backend->afterRead = nullptr;
  MouseLeftReleases(left, count, x, y);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(left, 0);
  MouseRightReleases(right, count, x, y);
  EXPECT_EQ(backend->beforeReads, 3);
  EXPECT_EQ(backend->afterReads, 3);
}

// ---- the software pointer ---------------------------------------------------------------------

class PointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreenModel();
    ResetPointerModel();
    for (int page = 0; page < 2; ++page)
      for (int y = 0; y < kGraphicsHeight; ++y)
        for (int x = 0; x < kGraphicsWidth; ++x)
          Screen.pages[page][y * kGraphicsWidth + x] = static_cast<uint8_t>((x * 7 + y * 3 + page) % 16);
    std::memcpy(background, Screen.pages, sizeof background);
  }
  void TearDown() override { ResetPointerModel(); }

  // Pixels of a page that differ from the background.
  std::vector<std::pair<int, int>> Changed(int page = 0) const {
    std::vector<std::pair<int, int>> changed;
    for (int y = 0; y < kGraphicsHeight; ++y)
      for (int x = 0; x < kGraphicsWidth; ++x)
        if (Screen.pages[page][y * kGraphicsWidth + x] != background[page][y * kGraphicsWidth + x])
          changed.emplace_back(x, y);
    return changed;
  }
  static uint8_t Pixel(int x, int y, int page = 0) { return Screen.pages[page][y * kGraphicsWidth + x]; }

  uint8_t background[2][kGraphicsWidth * kGraphicsHeight];
};

// Colours that never occur in the background at the tested pixels are not needed: the outline
// and face colours are checked pixel by pixel.
constexpr int kFace = 12, kOutline = 1;

TEST_F(PointerTest, ArrowPlacedTwoPixelsLeftAndAboveAnEvenPosition) {
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  // Arrow rows: outline C000 on the top row, face 4000 inside on the next.
  EXPECT_EQ(Pixel(98, 99), kOutline);
  EXPECT_EQ(Pixel(99, 99), kOutline);
  EXPECT_EQ(Pixel(98, 100), kOutline);
  EXPECT_EQ(Pixel(99, 100), kFace);
  EXPECT_EQ(Pixel(100, 100), kOutline);
  for (auto [x, y] : Changed()) {
    EXPECT_GE(x, 98);
    EXPECT_LT(x, 98 + 16);
    EXPECT_GE(y, 99);
    EXPECT_LT(y, 99 + 16);
  }
  EXPECT_EQ(Pixel(100, 99), background[0][99 * kGraphicsWidth + 100]) << "clear bits leave the screen";
}

TEST_F(PointerTest, PlacementRuleAtEachPhase) {
  // x, the image's left edge: x - 2 where (x - 1) mod 8 is not 0, else x - 1; 0 is taken as 1.
  const std::pair<int, int> cases[] = {{100, 98}, {97, 96}, {98, 96}, {1, 0}, {0, 0}, {9, 8}, {16, 14}};
  for (auto [x, leftEdge] : cases) {
    SetUp();
    MovePointer(x, 20, x, 20, 0, kFace, kOutline);
    EXPECT_EQ(Pixel(leftEdge, 19), kOutline) << x;
    if (leftEdge > 0) {
      EXPECT_EQ(Pixel(leftEdge - 1, 19), background[0][19 * kGraphicsWidth + leftEdge - 1]) << x;
    }
    SetPointerVisible(0);
    EXPECT_TRUE(Changed().empty()) << x;
  }
}

TEST_F(PointerTest, MovingPutsTheOldBackgroundBackExactly) {
  MovePointer(100, 100, 100, 100, 1, kFace, kOutline);
  MovePointer(100, 100, 102, 100, 1, kFace, kOutline);
  // Only the new image remains: every changed pixel lies under it.
  for (auto [x, y] : Changed()) {
    EXPECT_GE(x, 100);
    EXPECT_GE(y, 99);
  }
  SetPointerVisible(0);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(PointerTest, SameOldAndNewPositionRestoresNothing) {
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  // The screen is redrawn under the pointer; the next draw at the same place must not put the
  // old background back.
  FillBox(90, 90, 130, 130, 5);
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  EXPECT_EQ(Pixel(110, 112), 5);
  SetPointerVisible(0);
  EXPECT_EQ(Pixel(99, 100), 5) << "the saved background is the redrawn one";
}

TEST_F(PointerTest, HideTwiceRestoresOnceAndShowWhileVisibleDoesNothing) {
  MovePointer(200, 200, 200, 200, 2, kFace, kOutline);
  std::vector<uint8_t> withPointer(Screen.pages[0], Screen.pages[0] + kGraphicsWidth * kGraphicsHeight);
  SetPointerVisible(1);
  EXPECT_TRUE(std::equal(withPointer.begin(), withPointer.end(), Screen.pages[0]));

  SetPointerVisible(0);
  EXPECT_TRUE(Changed().empty());
  FillBox(190, 190, 230, 230, 5);  // a widget draws while the pointer is hidden
  SetPointerVisible(0);
  EXPECT_EQ(Pixel(200, 200), 5);

  SetPointerVisible(1);  // saves the new background and draws over it
  EXPECT_EQ(Pixel(198, 199), kOutline);
  SetPointerVisible(0);
  EXPECT_EQ(Pixel(198, 199), 5);
}

TEST_F(PointerTest, MovingWhileHiddenKeepsWhatWasDrawnSince) {
  MovePointer(200, 200, 200, 200, 0, kFace, kOutline);
  SetPointerVisible(0);
  FillBox(190, 190, 230, 230, 5);
  MovePointer(200, 200, 300, 300, 0, kFace, kOutline);
  EXPECT_EQ(Pixel(199, 200), 5);
  EXPECT_EQ(Pixel(298, 299), background[0][299 * kGraphicsWidth + 298]) << "hidden: not drawn";
  SetPointerVisible(1);
  EXPECT_EQ(Pixel(298, 299), kOutline);
  SetPointerVisible(0);
  EXPECT_EQ(Pixel(298, 299), background[0][299 * kGraphicsWidth + 298]);
}

TEST_F(PointerTest, HideAndShowBeforeAnyPlacementLeaveTheScreenAlone) {
  SetPointerVisible(0);
  SetPointerVisible(1);
  EXPECT_TRUE(Changed().empty());
}

TEST_F(PointerTest, ClippedAtThePageEdges) {
  const std::pair<int, int> corners[] = {{639, 399}, {636, 10}, {1, 399}, {-20, -20}, {700, 420}};
  for (auto [x, y] : corners) {
    MovePointer(x, y, x, y, 3, kFace, kOutline);
    SetPointerVisible(0);
    EXPECT_TRUE(Changed().empty()) << x << "," << y;
    SetPointerVisible(1);
    ResetPointerModel();
    std::memcpy(Screen.pages, background, sizeof background);
  }
  // Right at the edge the image's left columns are drawn and nothing wraps into the next row.
  MovePointer(638, 100, 638, 100, 1, kFace, kOutline);
  EXPECT_EQ(Pixel(636, 99), kOutline);
  EXPECT_EQ(Pixel(0, 100), background[0][100 * kGraphicsWidth]);
}

// Screens redraw the pointer at its place on every poll; once it is drawn over itself the
// page is as it was, and the model does not report a change for the window to show anew.
TEST_F(PointerTest, DrawingOverItselfIsNoChange) {
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  const std::vector<uint8_t> drawn(Screen.pages[0], Screen.pages[0] + kGraphicsWidth * kGraphicsHeight);
  const uint64_t version = Screen.version;
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  EXPECT_EQ(Screen.version, version);
  EXPECT_TRUE(std::equal(drawn.begin(), drawn.end(), Screen.pages[0]));
  MovePointer(100, 100, 100, 100, 0, kOutline, kFace);  // another colour is a change
  EXPECT_NE(Screen.version, version);
}

TEST_F(PointerTest, DrawsOnTheDrawPageOnly) {
  SetDrawPage(1);
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  EXPECT_TRUE(Changed(0).empty());
  EXPECT_FALSE(Changed(1).empty());
  SetPointerVisible(0);
  EXPECT_TRUE(Changed(1).empty());
}

TEST_F(PointerTest, ShapeOutsideTheTableShowsTheArrow) {
  MovePointer(100, 100, 100, 100, 0, kFace, kOutline);
  std::vector<uint8_t> arrow(Screen.pages[0], Screen.pages[0] + kGraphicsWidth * kGraphicsHeight);
  SetPointerVisible(0);
  MovePointer(100, 100, 100, 100, 9, kFace, kOutline);
  SetPointerVisible(1);
  EXPECT_TRUE(std::equal(arrow.begin(), arrow.end(), Screen.pages[0]));
}

}  // namespace
}  // namespace qxm
