// Shared fixture of the widget tests: a scripted backend that feeds keys, text and mouse clicks
// at the program's input demands, a clean machine model per test, and readers of the text plane.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "machine/backend.h"
#include "machine/keyboard.h"
#include "machine/model.h"
#include "machine/mouse.h"
#include "store/text_store.h"
#include "ui/ui_state.h"

namespace qxm::test {

// Thrown when the program asks for input after the script is used up, so a widget that waits
// for one key too many fails the test instead of hanging it.
struct ScriptExhausted {};

class ScriptBackend final : public Backend {
 public:
  // One step is applied per input demand.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void Key(KeyCode key) {
    Then([key] { PostKey(key); });
  }
  void Keys(std::initializer_list<KeyCode> keys) {
    for (KeyCode key : keys) Key(key);
  }
  // Input-method text as Shift-JIS bytes (the tests' string literals are Shift-JIS already).
  void Text(const std::string& bytes) {
    Then([bytes] { PostTextBytes(bytes); });
  }
  void Shift(bool down) {
    Then([down] { SetShiftFlags(down ? kShiftFlag : 0); });
  }
  // The buttons are seen down by the next mouse read and come up right after it.
  void Click(bool left, bool right) {
    clickLeft_ = left;
    clickRight_ = right;
    clickPending_ = true;
  }
  void Release() {
    Then([] { MouseInterrupt(0, 0, false, false); });
  }
  int StepsLeft() const { return static_cast<int>(steps_.size()); }
  int demands = 0;

  bool textInputOn = false;
  int textInputCol = 0, textInputRow = 0;

  void InputDemand() override {
    ++demands;
    if (steps_.empty()) throw ScriptExhausted{};
    auto step = std::move(steps_.front());
    steps_.pop_front();
    step();
  }
  void BeforeMouseRead() override {
    if (!clickPending_) return;
    clickPending_ = false;
    MouseInterrupt(0, 0, clickLeft_, clickRight_);
    releaseAfterRead_ = true;
  }
  void AfterMouseRead() override {
    if (!releaseAfterRead_) return;
    releaseAfterRead_ = false;
    MouseInterrupt(0, 0, false, false);
  }
  void TextInput(bool on, int col, int row) override {
    textInputOn = on;
    textInputCol = col;
    textInputRow = row;
  }

 private:
  std::deque<std::function<void()>> steps_;
  bool clickPending_ = false, clickLeft_ = false, clickRight_ = false, releaseAfterRead_ = false;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetScreenModel();
    ResetKeyboardModel();
    InstallKeyCodes();
    Mouse = MouseState{};
    ResetPointerModel();
    Ui = UiState{};
    ASSERT_TRUE(SetDataText(""));
    backupOn = 1;
    commentsOn = 1;
    InstallBackend(&backend);
  }
  void TearDown() override { InstallBackend(nullptr); }

  ScriptBackend backend;
};

inline const TextCell& Cell(int col, int row) { return Screen.text[(row - 1) * kTextColumns + (col - 1)]; }
inline uint8_t AttrAt(int col, int row) { return Cell(col, row).attr; }

// The Shift-JIS text of cells col1..col2 of a row, trailing blanks removed (double-byte
// characters from their left cell).
inline std::string RowText(int row, int col1 = 1, int col2 = kTextColumns) {
  std::string out;
  for (int col = col1; col <= col2; ++col) {
    const uint16_t code = Cell(col, row).code;
    if (code & 0x8000) continue;
    if ((code >> 8) == 0) {
      out += static_cast<char>(code & 0xFF);
      continue;
    }
    const int j1 = (code & 0x7F) + 0x20, j2 = code >> 8;
    const int lead = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
    const int second = j2 + ((j1 & 1) ? (j2 < 0x60 ? 0x1F : 0x20) : 0x7E);
    out += static_cast<char>(lead);
    out += static_cast<char>(second);
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

inline uint8_t Pixel(int x, int y) { return Screen.pages[Screen.drawPage][y * kGraphicsWidth + x]; }

}  // namespace qxm::test
