// The title page of the environment submenu: its two switches reach the running editor as the
// page is accepted, and the program title drawn again leaves the header bar as it was.
#include <gtest/gtest.h>

#include <vector>

#include "../ui/ui_test_support.h"
#include "settings/settings_screens.h"
#include "ui/frames.h"

namespace qxm {
namespace {

class TitlePageTest : public test::UiTest {};

constexpr KeyCode kDigit7 = 0x0737, kTab = 0x0F09, kQ = 0x1051;
constexpr int kLogoFace = 5, kLogoShadow = 8;

// The pixels of the header bar's middle frame, (42, 13)-(596, 35), row by row.
std::vector<uint8_t> HeaderFrame() {
  std::vector<uint8_t> pixels;
  for (int y = 13; y <= 35; ++y)
    for (int x = 42; x <= 596; ++x) pixels.push_back(test::Pixel(x, y));
  return pixels;
}

int LogoPixelsInHeader() {
  int count = 0;
  for (int y = 13; y <= 35; ++y)
    for (int x = 42; x <= 596; ++x) count += test::Pixel(x, y) == kLogoFace || test::Pixel(x, y) == kLogoShadow;
  return count;
}

// TITLE_GR: switched either way and accepted: the title changes at once, inside the frame.
TEST_F(TitlePageTest, AcceptedTitleSwitchRedrawsTheTitleInsideTheHeaderFrame) {
  struct Case {
    const char* name;
    int graphicBefore;
  };
  const Case cases[] = {{"GraphicToText", 1}, {"TextToGraphic", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(SetDataText(c.graphicBefore ? "TITLE_GR:+\r\n" : "TITLE_GR:-\r\n"));
    Ui.graphicTitle = 0;
    DrawHeaderBar();
    const std::vector<uint8_t> frameWithTextTitle = HeaderFrame();
    Ui.graphicTitle = c.graphicBefore;
    DrawHeaderBar();
    // The title page: DOWN to TITLE_GR:, TAB toggles it, RETURN accepts; Q leaves the submenu.
    backend.Keys({kDigit7, keys::kDown, kTab, keys::kReturn, kQ});
    EXPECT_EQ(RunEnvironmentMenu(), 1);
    EXPECT_EQ(Ui.graphicTitle, c.graphicBefore ? 0 : 1);
    if (c.graphicBefore) {
      EXPECT_EQ(LogoPixelsInHeader(), 0) << "the graphic title stayed";
      EXPECT_EQ(test::RowText(2, 11, 24), "ＱＸＭｃｕｓｔ");
      // With the text title no pixel of the frame is another than a fresh bar's.
      EXPECT_EQ(HeaderFrame(), frameWithTextTitle) << "the header frame lost part of its bevels";
    } else {
      EXPECT_GT(LogoPixelsInHeader(), 0);
      EXPECT_EQ(test::RowText(2, 11, 24), "");
      // Every pixel of the frame that is no part of the glyphs is as a fresh bar has it.
      const std::vector<uint8_t> now = HeaderFrame();
      for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] == kLogoFace || now[i] == kLogoShadow) continue;
        ASSERT_EQ(now[i], frameWithTextTitle[i]) << "pixel (" << 42 + i % 555 << ", " << 13 + i / 555 << ")";
      }
    }
  }
}

}  // namespace
}  // namespace qxm
