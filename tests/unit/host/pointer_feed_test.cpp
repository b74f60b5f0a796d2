// The host pointer fed to the mouse driver: fast clicks reported in one batch of host events.
#include "host/pointer_feed.h"

#include <gtest/gtest.h>

#include <vector>

#include "../machine/test_backend.h"
#include "machine/mouse.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"

namespace qxm {
namespace {

constexpr int kKeyU = 0x1655;  // what a click on the Comment box gives

struct HostEvent {
  bool down;
  int x, y;
};

class PointerFeedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mouse = MouseState{};
    MouseOpen();
    Ui.mouseActive = 1;
    backend->afterRead = [this] { feed.AfterMouseRead(); };
    // Each input demand handles the host's next batch of left-button events, as the window does.
    backend->onDemand = [this](int) {
      feed.BeginInputDemand();
      if (next < batches.size()) {
        for (const HostEvent& e : batches[next]) feed.Button(true, e.down, e.x, e.y);
        ++next;
      }
    };
  }
  void TearDown() override { Ui.mouseActive = 0; }

  // A screen's poll loop: an input demand, then a mouse read.
  int PollsGiving(int wanted, int polls) {
    int seen = 0;
    for (int i = 0; i < polls; ++i) {
      backend->InputDemand();
      if (PollMouse(1) == wanted) ++seen;
    }
    return seen;
  }

  test::ScopedTestBackend backend;
  PointerFeed feed;
  std::vector<std::vector<HostEvent>> batches;
  size_t next = 0;
};

TEST_F(PointerFeedTest, EveryClickOfOneBatchIsSeen) {
  // Ten clicks on the Comment box reach the backend in one batch, as xdotool sends them.
  batches.emplace_back();
  for (int i = 0; i < 10; ++i) {
    batches[0].push_back({true, 80, 300});
    batches[0].push_back({false, 80, 300});
  }
  EXPECT_EQ(PollsGiving(kKeyU, 100), 10);
  EXPECT_FALSE(feed.Holding());
  EXPECT_EQ(Mouse.left, 0);
}

TEST_F(PointerFeedTest, ClicksInSeparateBatchesAreSeenAsBefore) {
  for (int i = 0; i < 3; ++i) {
    batches.push_back({{true, 80, 300}});
    batches.push_back({{false, 80, 300}});
  }
  EXPECT_EQ(PollsGiving(kKeyU, 20), 3);
}

TEST_F(PointerFeedTest, AScreenThatDoesNotReadTheMouseGetsTheLatestState) {
  // A text field reads no mouse: the held changes are given at the next input demand, so no
  // click is replayed when a screen that reads the mouse comes back.
  batches.push_back({{true, 80, 300}, {false, 80, 300}, {true, 400, 200}, {false, 400, 200}});
  backend->InputDemand();
  backend->InputDemand();
  EXPECT_FALSE(feed.Holding());
  EXPECT_EQ(Mouse.left, 0);
  EXPECT_EQ(Mouse.x, 400);
  EXPECT_EQ(PollsGiving(kKeyU, 5), 0);
}

}  // namespace
}  // namespace qxm
