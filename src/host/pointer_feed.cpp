// The host pointer fed to the bus-mouse driver (see pointer_feed.h).
#include "host/pointer_feed.h"

#include <algorithm>
#include <cmath>

#include "machine/mouse.h"

namespace qxm {
namespace {

// Counts of one interrupt of the bus-mouse interface are signed bytes.
constexpr int kMaxMotionCount = 127;
// Held changes beyond this many (a host flooding clicks faster than the screen reads) are
// dropped, oldest first.
constexpr size_t kMaxHeldSteps = 64;

// count x 8 / divisor pixels a count.
int CountsFor(int target, int position, int divisor, int remainder) {
  if (divisor <= 0) divisor = 8;
  const double counts = (static_cast<double>(target - position) * divisor - remainder) / 8.0;
  return static_cast<int>(std::lround(counts));
}

}  // namespace

void FollowHostPointer(int x, int y) {
  int dx = CountsFor(x, Mouse.x, Mouse.xDiv, Mouse.xRem);
  int dy = CountsFor(y, Mouse.y, Mouse.yDiv, Mouse.yRem);
  const bool left = Mouse.left != 0, right = Mouse.right != 0;
  while (dx != 0 || dy != 0) {
    const int stepX = std::clamp(dx, -kMaxMotionCount, kMaxMotionCount);
    const int stepY = std::clamp(dy, -kMaxMotionCount, kMaxMotionCount);
    MouseInterrupt(stepX, stepY, left, right);
    dx -= stepX;
    dy -= stepY;
  }
}

void PointerFeed::Apply(const Step& step) {
  FollowHostPointer(step.x, step.y);
  if (!step.isButton) return;
  const bool left = step.left ? step.down : Mouse.left != 0;
  const bool right = step.left ? Mouse.right != 0 : step.down;
  MouseInterrupt(0, 0, left, right);
  unreadChange_ = true;
}

void PointerFeed::Motion(int x, int y) {
  if (held_.empty()) {
    FollowHostPointer(x, y);
    return;
  }
  // Behind held button changes the pointer waits too; only its latest place matters.
  if (!held_.back().isButton) held_.pop_back();
  held_.push_back(Step{false, false, false, x, y});
}

void PointerFeed::Button(bool left, bool down, int x, int y) {
  const Step step{true, left, down, x, y};
  if (!unreadChange_ && held_.empty()) {
    Apply(step);
    return;
  }
  if (held_.size() >= kMaxHeldSteps) held_.pop_front();
  held_.push_back(step);
}

void PointerFeed::AfterMouseRead() {
  unreadChange_ = false;
  readSinceDemand_ = true;
  while (!held_.empty() && !unreadChange_) {
    const Step step = held_.front();
    held_.pop_front();
    Apply(step);
  }
}

void PointerFeed::BeginInputDemand() {
  if (!readSinceDemand_) {
    while (!held_.empty()) {
      Apply(held_.front());
      held_.pop_front();
    }
    unreadChange_ = false;
  }
  readSinceDemand_ = false;
}

}  // namespace qxm
