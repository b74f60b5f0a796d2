// Prompts, list items, the highlight bar and the mouse turned into key codes, driven through the
// keyboard model and the mouse driver's interrupt step.
#include <string>

#include "machine/graphics.h"
#include "machine/mouse.h"
#include "machine/text_screen.h"
#include "ui/frames.h"
#include "ui/widgets.h"
#include "ui_test_support.h"

namespace qxm::test {
namespace {

// ---- PollMouse ----------------------------------------------------------------------------------

enum Buttons { kLeft, kRight, kBoth };

// One click and what PollMouse must return for it: 0 for nothing, otherwise a row number, a bar
// code or a key code. Columns and rows count from 1.
struct ClickCase {
  const char* name;
  Buttons buttons;
  int col, row, context;
  int result;
};

// GoogleTest prints a failing parameter through this operator; without it the report would show
// the struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const ClickCase& c) { return os << c.name; }

class PollMouseClicks : public UiTest, public ::testing::WithParamInterface<ClickCase> {};

// The pointer in the middle of the cell.
void PointAt(int col, int row) { MouseSetPos((col - 1) * 8 + 4, (row - 1) * 16 + 8); }

// Click() only arms the press. The backend sets the buttons down just before the mouse read and up
// right after it, so no script step is needed for the release.
TEST_P(PollMouseClicks, ReportsTheClickOnceItsButtonIsUp) {
  const ClickCase& c = GetParam();
  Ui.mouseActive = 1;
  PointAt(c.col, c.row);
  // kBoth differs from both kRight and kLeft, so both arguments come out true; kLeft gives true,
  // false.
  backend.Click(c.buttons != kRight, c.buttons != kLeft);
  EXPECT_EQ(PollMouse(c.context), c.result);
  EXPECT_EQ(PollMouse(c.context), 0) << "a click is reported once";
}

// The low byte is the character, as 0x51 is Q in 0x1051; the arrow keys have 0 there.
constexpr int kEsc = 0x001B, kReturn = 0x1C0D, kLeftKey = 0x3B00, kRightKey = 0x3C00, kQ = 0x1051,
              kY = 0x1559, kN = 0x2E4E, kB = 0x2D42, kU = 0x1655;

// On the bar, key n gives 30 + n with the left button and 10 more with both: column 12 is key 2,
// so 32 or 42. A list click gives its row, so row 10 gives 10. Cases sit on both sides of an edge,
// such as columns 10, 11 and 12, so a label area that shifts by one cell fails.
const ClickCase kClickCases[] = {
    // Row 24: the label areas of the command bar, nothing in the gaps.
    {"BarGapAtColumn11", kLeft, 11, 24, 1, 0},
    {"BarKey2AtColumn12", kLeft, 12, 24, 1, 32},
    {"BarKey1FirstColumn", kLeft, 5, 24, 1, 31},
    {"BarKey1LastColumn", kLeft, 10, 24, 1, 31},
    {"BarLeftOfKey1", kLeft, 4, 24, 1, 0},
    {"BarKey5LastColumn", kLeft, 38, 24, 1, 35},
    {"BarBetweenTheHalves", kLeft, 40, 24, 1, 0},
    {"BarKey6FirstColumn", kLeft, 43, 24, 1, 36},
    {"BarGapAtColumn49", kLeft, 49, 24, 1, 0},
    {"BarKey7AtColumn50", kLeft, 50, 24, 1, 37},
    {"BarGapAtColumn70", kLeft, 70, 24, 1, 0},
    {"BarKey10LastColumn", kLeft, 76, 24, 1, 40},
    {"BarRightOfKey10", kLeft, 77, 24, 1, 0},
    {"BarSameInEveryContext", kLeft, 12, 24, 3, 32},
    {"BothButtonsKey2", kBoth, 12, 24, 1, 42},
    {"BothButtonsKey10", kBoth, 71, 24, 2, 50},
    {"BothButtonsInAGapClickNothing", kBoth, 11, 24, 1, 0},
    {"BothButtonsOffTheBar", kBoth, 40, 10, 1, 0},
    {"RightClickIsEsc", kRight, 40, 10, 1, kEsc},
    {"RightClickInStatusColumnIsEsc", kRight, 5, 19, 2, kEsc},
    // Lists.
    {"ListItemRow", kLeft, 40, 10, 1, 10},
    {"ListLastRow", kLeft, 40, 23, 1, 23},
    {"ListRow25", kLeft, 40, 25, 1, 0},
    {"ListTitleLeftArrow", kLeft, 30, 5, 1, kLeftKey},
    {"ListTitleRightArrow", kLeft, 72, 5, 1, kRightKey},
    {"ListTitleElsewhereQuits", kLeft, 50, 5, 1, kQ},
    {"ListAboveTheTitle", kLeft, 50, 4, 1, 0},
    // Settings pages.
    {"PageRow25", kLeft, 40, 25, 2, 25},
    {"PageTitleAccepts", kLeft, 30, 5, 2, kReturn},
    {"PageTitleRightEnd", kLeft, 70, 5, 2, kReturn},
    {"PageTitleBeyondItsStrip", kLeft, 71, 5, 2, 0},
    {"PageCommentBoxToggles", kLeft, 10, 19, 2, kU},
    // The rewrite prompt.
    {"PromptYesFirstColumn", kLeft, 41, 8, 3, kY},
    {"PromptYesLastColumn", kLeft, 45, 8, 3, kY},
    {"PromptBesideYesIsNo", kLeft, 46, 8, 3, kN},
    {"PromptAnyOtherRowIsNo", kLeft, 43, 12, 3, kN},
    {"PromptUpperRightIsNo", kLeft, 70, 2, 3, kN},
    // The status column.
    {"BackUpBoxTop", kLeft, 3, 21, 1, kB},
    {"BackUpBoxBottomRight", kLeft, 22, 23, 1, kB},
    {"CommentBox", kLeft, 10, 18, 1, kU},
    {"LeftOfTheBoxes", kLeft, 2, 21, 1, 0},
    {"RightOfTheBoxes", kLeft, 23, 21, 1, 0},
    {"SizeBoxDoesNothing", kLeft, 10, 13, 1, 0},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PollMouseClicks, ::testing::ValuesIn(kClickCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The script is empty here, so a PollMouse that waited for the release would end in
// ScriptExhausted. The button is set through MouseInterrupt because Click() would let it up after
// the first read.
TEST_F(UiTest, PollMouseHeldRightButtonOnTheBarIsReportedOnEveryPollWithoutWaiting) {
  Ui.mouseActive = 1;
  for (int row : {24, 25}) {
    SCOPED_TRACE(row);
    PointAt(20, row);
    MouseInterrupt(0, 0, false, true);
    EXPECT_EQ(PollMouse(1), -1);
    EXPECT_EQ(PollMouse(1), -1);
    EXPECT_EQ(backend.demands, 0);
    // The button comes up before the next row is tried, and -1 must stop with it.
    MouseInterrupt(0, 0, false, false);
    EXPECT_EQ(PollMouse(1), 0);
  }
}

TEST_F(UiTest, PollMouseRightClickWaitsForTheReleaseThenGivesEscOnce) {
  Ui.mouseActive = 1;
  PointAt(40, 10);
  MouseInterrupt(0, 0, false, true);
  // The release exists only as a script step, so PollMouse has to make an input demand before it
  // can see the button up.
  backend.Release();
  EXPECT_EQ(PollMouse(1), kEsc);
  EXPECT_EQ(backend.demands, 1) << "it waited for the button to come up";
  EXPECT_EQ(PollMouse(1), 0);
}

TEST_F(UiTest, PollMouseLeftClickWaitsForTheRelease) {
  Ui.mouseActive = 1;
  PointAt(40, 12);
  MouseInterrupt(0, 0, true, false);
  // This step changes nothing, so the button is still down after the first demand and the wait
  // must go on to a second one.
  backend.Then([] {});
  backend.Release();
  EXPECT_EQ(PollMouse(1), 12);
  EXPECT_EQ(backend.demands, 2);
}

TEST_F(UiTest, PollMouseDoesNothingWithoutAnActiveMouse) {
  PointAt(40, 10);
  backend.Click(true, false);
  EXPECT_EQ(PollMouse(1), 0);
  // The armed press reaches Mouse only through BeforeMouseRead, so a left button still at 0 shows
  // that no read took place.
  EXPECT_EQ(Mouse.left, 0) << "the driver was not read";
}

TEST_F(UiTest, PollMouseMovesThePointerImageToTheDriversPosition) {
  Ui.mouseActive = 1;
  Ui.pointerColour = 12;
  // The pointer is drawn before the driver's position changes, which leaves the move itself to
  // PollMouse.
  RefreshMousePointer();
  MouseSetPos(300, 200);
  EXPECT_EQ(PollMouse(1), 0);
  EXPECT_EQ(Ui.pointerX, 300);
  EXPECT_EQ(Ui.pointerY, 200);
  int drawn = 0;
  for (int y = 195; y < 220; ++y)
    for (int x = 290; x < 320; ++x) drawn += Pixel(x, y) == 12;
  EXPECT_GT(drawn, 0);
}

// A dialog closed with the pointer on show over it, then the work area cleared: the pointer must
// not keep the dialog's pixels under itself, or moving it paints a patch of the dialog back.
TEST_F(UiTest, ClearingTheWorkAreaLeavesNoTraceOfWhatLayUnderThePointer) {
  Ui.mouseActive = 1;
  Ui.pointerColour = 12;
  MouseSetPos(150, 245);
  RefreshMousePointer();
  HideMousePointer();
  FillBox(0, 50, 623, 366, 11);  // a dialog's panel
  // Showing the pointer here puts it over the panel, so the pixels under it are now colour 11.
  // ClearWorkArea has to deal with that copy as well as with the screen.
  ShowMousePointer();
  ClearWorkArea();
  MouseSetPos(400, 200);
  EXPECT_EQ(PollMouse(1), 0);
  // The window surrounds the old position (150, 245). The pointer has moved to (400, 200), so any
  // pixel here that is not 0 was painted back from under it.
  int trace = 0;
  for (int y = 240; y < 265; ++y)
    for (int x = 145; x < 170; ++x) trace += Pixel(x, y) != 0;
  EXPECT_EQ(trace, 0);
}

// ---- lists, rows and prompts --------------------------------------------------------------------

TEST_F(UiTest, BatchListShowsItsFepEntryOnlyWhenTheDataHasAnFepSection) {
  for (int count : {2, 3}) {
    SCOPED_TRACE(count);
    ResetScreenModel();
    Ui.batchListCount = count;
    // Item 2 lands on text row 8 + 2 * 2 = 12.
    DrawListItem(1, 2, 3);
    const bool shown = count == 3;
    EXPECT_EQ(RowText(12, 37, 72), shown ? std::string("ＦＥＰの登録") : std::string());
    EXPECT_EQ(Pixel(235 + 24, 172 + 12), shown ? 7 : 10) << "the lamp of a normal or an empty item";
  }
}

TEST_F(UiTest, ListItemNumbersFollowThePrintNumberSetting) {
  Ui.LiveColours[11] = 5;
  DrawListItem(0, 2, 4);
  // Items count from 0 and their numbers from 1, so item 2 shows 3. RowText trims trailing blanks
  // only, which keeps the two leading ones.
  EXPECT_EQ(RowText(12, 29, 36), "  3");
  EXPECT_EQ(AttrAt(31, 12), 5 * 32 + 1);
  // Without a clean screen the number from the first draw could still stand in these cells.
  ResetScreenModel();
  Ui.printNumbers = 0;
  DrawListItem(0, 2, 4);
  EXPECT_EQ(RowText(12, 29, 36), "");
}

TEST_F(UiTest, PlainModeListItemMarksTheCursorByReverseVideo) {
  Ui.PlainMode = 1;
  DrawListItem(2, 0, 4);
  EXPECT_EQ(RowText(8, 37, 72), "スケジューラの設定");
  // 0xE5 is colour 7 (7 * 32) plus 4 for reverse video plus 1; 0xE1 is the same without the
  // reverse bit.
  EXPECT_EQ(AttrAt(33, 8), 0xE5);
  EXPECT_EQ(AttrAt(72, 8), 0xE5);
  DrawListItem(2, 0, 3);
  EXPECT_EQ(AttrAt(33, 8), 0xE1);
}

TEST_F(UiTest, HighlightRowFillsOrReversesTheLabelBox) {
  struct Case {
    int state, entry;
  };
  for (const Case& c : {Case{1, 15}, Case{0, 11}, Case{2, 0}}) {
    SCOPED_TRACE(c.state);
    // A background of 5, which no state uses, makes the box's edge visible: for column 28 and row
    // 9 the corners are (212, 126) and (498, 144), and x = 499 must still be 5.
    FillBox(0, 0, 639, 399, 5);
    HighlightRow(28, 9, c.state);
    EXPECT_EQ(Pixel(28 * 8 - 12, 8 * 16 - 2), c.entry);
    EXPECT_EQ(Pixel(28 * 8 + 274, 9 * 16), c.entry);
    EXPECT_EQ(Pixel(28 * 8 + 275, 9 * 16), 5);
  }
  Ui.PlainMode = 1;
  HighlightRow(28, 9, 1);
  EXPECT_EQ(AttrAt(28, 9), 0xE5);
  EXPECT_EQ(AttrAt(62, 9), 0xE5);
  // Plain mode reverses columns 28 to 62 and must leave the next cell as it was.
  EXPECT_EQ(AttrAt(63, 9), kClearedAttr);
  HighlightRow(28, 9, 0);
  EXPECT_EQ(AttrAt(28, 9), 0xE1);
}

TEST_F(UiTest, HighlightRowShowsThePointerAgainOnlyWhileReShowPointerIsSet) {
  Ui.mouseActive = 1;
  Ui.pointerColour = 12;
  MouseSetPos(260, 140);  // inside the label box of (28, 9)
  RefreshMousePointer();
  auto pointerPixels = [] {
    int n = 0;
    for (int y = 130; y < 160; ++y)
      for (int x = 250; x < 280; ++x) n += Pixel(x, y) == 12;
    return n;
  };
  // The pointer must be seen first, or the count of 0 below would prove nothing.
  ASSERT_GT(pointerPixels(), 0);
  Ui.reShowPointer = 0;
  HighlightRow(28, 9, 1);
  EXPECT_EQ(pointerPixels(), 0) << "a page still drawing keeps the pointer off";
  Ui.reShowPointer = 1;
  HighlightRow(28, 9, 0);
  EXPECT_GT(pointerPixels(), 0);
}

TEST_F(UiTest, YesNoMarksTheChosenButton) {
  DrawYesNo(65, 9, 1);
  EXPECT_EQ(RowText(9, 65, 75), "Yes    No");
  EXPECT_EQ(AttrAt(65, 9), 0x81);
  EXPECT_EQ(AttrAt(72, 9), 0xE1);
  // The Yes button's sample point is x = 65 * 8 - 15 = 505, and the No button's lies 54 pixels
  // further right.
  const int x = 65 * 8 - 15;
  EXPECT_EQ(Pixel(x, RowTopY(9) + 5), 3) << "the chosen button is sunken";
  EXPECT_EQ(Pixel(x + 54, RowTopY(9) + 5), 4) << "the other raised";
  DrawYesNo(65, 9, 0);
  EXPECT_EQ(AttrAt(65, 9), 0xE1);
  EXPECT_EQ(AttrAt(72, 9), 0x81);
  EXPECT_EQ(Pixel(x, RowTopY(9) + 5), 4);
  Ui.PlainMode = 1;
  DrawYesNo(65, 9, 0);
  EXPECT_EQ(AttrAt(72, 9), 0x85) << "reversed in plain mode";
}

TEST_F(UiTest, InputBoxShowsAtMostItsWidthTwoRowsBelow) {
  DrawInputBox(6, 7, "abcdefgh", 5);
  EXPECT_EQ(RowText(9, 6, 20), "abcde");
  EXPECT_EQ(AttrAt(6, 9), 0x81);
  EXPECT_EQ(RowText(7), "");
}

TEST_F(UiTest, AskYesNoIgnoresOtherKeys) {
  struct Case {
    KeyCode key;
    int answer;
  };
  // Y and N are taken as capital, small letter and the half-width kana of the same key, with the
  // same high byte; Return counts as yes and ESC as no.
  const Case cases[] = {{0x1559, 1}, {0x1579, 1}, {0x15DD, 1}, {0x1C0D, 1},
                        {0x2E4E, 0}, {0x2E6E, 0}, {0x2ED0, 0}, {0x001B, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    backend.Keys({0x3420, 0x0131, 0x4A31, 0x1051});  // SPACE, 1, keypad 1, Q: no answer
    backend.Key(c.key);
    EXPECT_EQ(AskYesNo(), c.answer);
    // All five keys must be used up: an ignored key that ended the prompt early would leave steps
    // behind.
    EXPECT_EQ(backend.StepsLeft(), 0);
  }
}

// The message waits for any key, and the key takes the box away again with the screen under it
// as it was: text, attributes and pixels.
TEST_F(UiTest, ShowMessageWaitsForAnyKeyAndPutsBackWhatItCovered) {
  Ui.LiveColours[0] = 6;
  // Colour 9 differs from the dialog's 11, so a pixel that was not put back shows up below.
  FillBox(0, 0, 639, 399, 9);
  PutText(26, 6, "under the top left corner", 5, 0);
  PutText(57, 12, "under the bottom right", 3, 0);
  // A demand that brings no key must not close the message.
  backend.Then([] {});
  // This step runs inside ShowMessage, while the box is on the screen, so the checks of the box
  // have to be made here, before the key is posted.
  backend.Then([this] {
    EXPECT_EQ(RowText(9, 32, 78), "タイトルの削除はできません！");
    EXPECT_EQ(AttrAt(32, 9), 0xC1);
    EXPECT_EQ(Pixel(300, 140), 11) << "the dialog's background";
    EXPECT_EQ(RowText(6, 26, 50), "");
    PostKey(0x3420);
  });
  ShowMessage("タイトルの削除はできません！");
  EXPECT_EQ(backend.StepsLeft(), 0);
  EXPECT_EQ(RowText(6, 26, 50), "under the top left corner");
  EXPECT_EQ(AttrAt(26, 6), 5 * 32 + 1);
  EXPECT_EQ(RowText(12, 57, 80), "under the bottom right");
  EXPECT_EQ(RowText(9, 32, 78), "");
  // The nine points spread over the area the box covered, so a partial restore is noticed too.
  for (int x : {200, 300, 618}) {
    for (int y : {92, 140, 188}) EXPECT_EQ(Pixel(x, y), 9) << x << "," << y;
  }
}

}  // namespace
}  // namespace qxm::test
