// Host pointer events turned into the bus-mouse driver's interrupt steps; used by the window
// backend, whose host reports pointer events in batches.
#pragma once
#include <deque>

namespace qxm {

// The program sees a button only by reading the driver (PollMouse): a press and its release
// that reach the driver between two reads would never be seen. The feed therefore holds back a
// button change while an earlier one has not been read yet, and gives the held changes to the
// driver one after each read, so every press the host reports is seen by one read, as a scripted
// CLICK is. A screen that does not read the mouse between two input demands gets the held
// changes all at once, so nothing is replayed on a later screen.
class PointerFeed {
 public:
  // The host pointer at pixel (x, y) of the 640 x 400 frame.
  void Motion(int x, int y);
  // A left or right button change at (x, y).
  void Button(bool left, bool down, int x, int y);
  // After every driver read of the mouse.
  void AfterMouseRead();
  // At the start of every input demand, before the host's events are handled.
  void BeginInputDemand();
  // Changes are held for later reads: the backend should not wait for host events.
  bool Holding() const { return !held_.empty(); }

 private:
  struct Step {
    bool isButton = false;
    bool left = false;
    bool down = false;
    int x = 0, y = 0;
  };
  void Apply(const Step& step);

  std::deque<Step> held_;
  bool unreadChange_ = false;
  bool readSinceDemand_ = false;
};

// Motion counts that bring the driver's pointer to (x, y) through its divisors and remainders,
// in interrupt steps of at most 127 counts.
void FollowHostPointer(int x, int y);

}  // namespace qxm
