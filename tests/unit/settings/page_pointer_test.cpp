// The mouse pointer on the settings pages: the first full draw of a page the program was started
// on places it, and moving it afterwards must leave no copy of it; the mouse page's live shape
// and colour.
#include <gtest/gtest.h>

#include "../ui/ui_test_support.h"
#include "machine/mouse.h"
#include "settings/settings_screens.h"

namespace qxm {
namespace {

class PagePointerTest : public test::UiTest {};

constexpr int kFace = 12;  // the pointer's colour; no page draws with this palette entry

// Pixels of the draw page in palette entry `entry`.
int PixelsOf(int entry) {
  int count = 0;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x) count += test::Pixel(x, y) == entry;
  return count;
}

TEST_F(PagePointerTest, DirectStartPointerMovedAwayLeavesNoImage) {
  struct Case {
    const char* name;
    int (*page)();
  };
  // The mouse page draws (and so places) the pointer with its samples before the direct start's
  // first draw; the text-colour page does not.
  const Case cases[] = {{"MousePage", RunMouseSettings}, {"TextColourPage", RunTextColours}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(SetDataText("MOUSE:+\r\nMOUSE_CHAR_MODE:1\r\nMOUSE_CHAR_COLOR:12\r\n"));
    Ui.mouseActive = 1;
    Ui.pointerStarted = 1;
    Ui.pointerShape = 1;
    Ui.pointerColour = kFace;
    Mouse.x = 260;
    Mouse.y = 140;
    backend.Then([] {
      Mouse.x = 400;
      Mouse.y = 200;
    });
    backend.Key(0x1051);  // Q
    EXPECT_EQ(c.page(), 1);
    EXPECT_EQ(Ui.pointerStarted, 2);
    EXPECT_GT(PixelsOf(kFace), 0) << "the pointer is shown at its new place";
    SetPointerVisible(0);
    EXPECT_EQ(PixelsOf(kFace), 0) << "an image of the pointer stayed behind";
  }
}

// The mouse page changes the live pointer as it goes; ESC puts the stored shape and colour back,
// Q leaves the edited ones (the program ends at once).
TEST_F(PagePointerTest, MousePageEscRestoresTheLivePointerAndQKeepsTheEdits) {
  struct Case {
    const char* name;
    KeyCode leave;
    int result, shape, colour;
  };
  const Case cases[] = {{"Esc", keys::kEsc, 0, 1, 5}, {"Q", 0x1051, 1, 2, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(SetDataText("MOUSE:+\r\nMOUSE_CHAR_MODE:1\r\nMOUSE_CHAR_COLOR:5\r\n"));
    Ui.mouseActive = 1;
    backend.Keys({keys::kDown, keys::kRight, keys::kDown, keys::kRight});
    backend.Then([] { EXPECT_EQ(Ui.pointerShape, 2) << "the pointer takes the shape at once"; });
    backend.Key(c.leave);
    EXPECT_EQ(RunMouseSettings(), c.result);
    EXPECT_EQ(Ui.pointerShape, c.shape);
    EXPECT_EQ(Ui.pointerColour, c.colour);
  }
}

}  // namespace
}  // namespace qxm
