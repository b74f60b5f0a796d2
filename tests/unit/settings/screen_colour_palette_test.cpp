// The screen-colour page's live palette: what the hardware entries hold while the flag, a level
// or a previewed set changes, and that leaving the page shows the colours the file says.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "../ui/ui_test_support.h"
#include "machine/model.h"
#include "settings/settings_screens.h"
#include "ui/frames.h"

namespace qxm {
namespace {

class ScreenColourPaletteTest : public test::UiTest {};

using Levels = std::array<int, 3>;
constexpr int kMainBack = 9;  // the palette entry of MAIN_BACK
constexpr Levels kStored = {1, 2, 3}, kGrey = {6, 6, 6};

Levels MainBackEntry() {
  const uint8_t* p = Screen.palette[kMainBack];
  return {p[0], p[1], p[2]};
}

// A key of the script, and what entry 9 must hold when the page asks for it.
struct Step {
  KeyCode key;
  Levels before;
};

TEST_F(ScreenColourPaletteTest, EntriesFollowThePageAndEscPutsTheStoredColoursBack) {
  const std::string levels = "MAIN_BACK_COLOR_R\t1\r\nMAIN_BACK_COLOR_G\t2\r\nMAIN_BACK_COLOR_B\t3\r\n";
  const std::string sets = "COL_DATA_TOP:\r\nFED000000000000000000000000\t\t;;x\r\nCOL_DATA_END:\r\n";
  struct Case {
    const char* name;
    std::string data;
    std::vector<Step> steps;  // ESC or RETURN on the page comes last
    Levels after = kStored;   // what the entry holds once the page is left
  };
  const Case cases[] = {
      {"FlagNoLoadsTheGreys", "BACK_COLOR:+\r\n" + levels,
       {{keys::kRight, kStored}, {keys::kEsc, kGrey}}},
      {"LevelWrittenAtOnceWhateverTheFlag", "BACK_COLOR:+\r\n" + levels,
       {{keys::kDown, kStored}, {keys::kSpace, kStored}, {keys::kUp, kStored}, {keys::kReturn, {2, 2, 3}},
        {keys::kEsc, {2, 2, 3}}}},
      {"SetPreviewedThenCancelled", "BACK_COLOR:+\r\n" + levels + sets,
       {{0x1E53, kStored}, {keys::kEsc, {15, 14, 13}}, {keys::kEsc, kStored}}},
      {"SetTakenThenPageCancelled", "BACK_COLOR:+\r\n" + levels + sets,
       {{0x1E53, kStored}, {keys::kReturn, {15, 14, 13}}, {keys::kEsc, {15, 14, 13}}}},
      // Start-up reads a missing flag as no, the page as yes: ESC then shows the colours.
      {"MissingFlagShownAsYes", levels, {{keys::kEsc, kGrey}}},
      // The file now says yes: the running editor shows the colours.
      {"MissingFlagAccepted", levels, {{keys::kReturn, kGrey}}},
      // The chooser previews a set with the switch on No; once it is closed, and after the page
      // writes BACK_COLOR:- with the set's levels, the screen shows the greys the file says.
      {"SetTakenWhileTheFlagIsNo", "BACK_COLOR:-\r\n" + levels + sets,
       {{0x1E53, kGrey}, {keys::kReturn, {15, 14, 13}}, {keys::kReturn, kGrey}}, kGrey},
      {"SetPreviewedWhileTheFlagIsNo", "BACK_COLOR:-\r\n" + levels + sets,
       {{0x1E53, kGrey}, {keys::kEsc, {15, 14, 13}}, {keys::kEsc, kGrey}}, kGrey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(SetDataText(c.data));
    LoadMenuColours();
    for (const Step& step : c.steps) {
      const Step s = step;
      backend.Then([s] {
        EXPECT_EQ(MainBackEntry(), s.before) << "before key " << std::hex << s.key;
        PostKey(s.key);
      });
    }
    EXPECT_EQ(RunScreenColours(), 0);
    EXPECT_EQ(backend.StepsLeft(), 0);
    EXPECT_EQ(MainBackEntry(), c.after);
  }
}

}  // namespace
}  // namespace qxm
