// The headless backend: no window, input from a key script, never a wait. The shell installs it
// for --backend=headless; the end-to-end tests run the program through it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/backends.h"
#include "host/headless/key_script.h"
#include "machine/keyboard.h"
#include "machine/mouse.h"

namespace qxm {
namespace {

constexpr int kExitScriptUsedUp = 3;

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(std::vector<ScriptToken> tokens, std::string snapDir)
      : tokens_(std::move(tokens)), snapDir_(std::move(snapDir)) {}

  // Applies tokens until one has produced input or used up this demand.
  void InputDemand() override {
    // A click the program did not read the mouse for still happens, as it would on the machine.
    if (click_.pending) {
      PressClickButtons();
      ReleaseClickButtons();
    }
    for (;;) {
      if (next_ >= tokens_.size()) ScriptUsedUp();
      if (Apply(tokens_[next_])) return;
    }
  }

  // The buttons of a scripted click are down for exactly one driver read.
  void BeforeMouseRead() override {
    if (click_.pending) PressClickButtons();
  }
  void AfterMouseRead() override {
    if (click_.down) ReleaseClickButtons();
  }

 private:
  struct Click {
    bool pending = false;  // applied, not yet seen by a mouse read
    bool down = false;     // pressed for the read in progress
    bool left = false, right = false;
    bool heldLeft = false, heldRight = false;  // the buttons down before the click
  };

  // True when the token used the demand; the token counter moves past finished tokens.
  bool Apply(const ScriptToken& token) {
    switch (token.kind) {
      case ScriptTokenKind::kKey:
        PostKey(token.key);
        ++next_;
        return true;
      case ScriptTokenKind::kText: {
        if (textAt_ >= token.text.size()) {
          textAt_ = 0;
          ++next_;
          return false;  // an empty text types nothing
        }
        const TextUnit& unit = token.text[textAt_++];
        if (unit.key) PostKey(unit.key);
        else PostTextBytes(unit.bytes);
        if (textAt_ >= token.text.size()) {
          textAt_ = 0;
          ++next_;
        }
        return true;
      }
      case ScriptTokenKind::kShift:
        SetShiftFlags(token.down ? ShiftState() | kShiftFlag : ShiftState() & ~kShiftFlag);
        ++next_;
        return true;
      case ScriptTokenKind::kMouse:
        MouseSetPos(token.x, token.y);
        ++next_;
        return true;
      case ScriptTokenKind::kClick:
        if (token.hasPosition) MouseSetPos(token.x, token.y);
        click_ = Click{};
        click_.pending = true;
        click_.left = token.left;
        click_.right = token.right;
        ++next_;
        return true;
      case ScriptTokenKind::kPress:
      case ScriptTokenKind::kRelease: {
        const bool down = token.kind == ScriptTokenKind::kPress;
        const bool left = token.left ? down : Mouse.left != 0;
        const bool right = token.right ? down : Mouse.right != 0;
        MouseInterrupt(0, 0, left, right);
        ++next_;
        return true;
      }
      case ScriptTokenKind::kIdle:
        if (token.count == 0) {
          ++next_;
          return false;
        }
        if (++idleUsed_ >= token.count) {
          idleUsed_ = 0;
          ++next_;
        }
        return true;
      case ScriptTokenKind::kSnap:
        Snap(token.name);
        ++next_;
        return false;
    }
    ++next_;
    return false;
  }

  void PressClickButtons() {
    click_.heldLeft = Mouse.left != 0;
    click_.heldRight = Mouse.right != 0;
    MouseInterrupt(0, 0, click_.heldLeft || click_.left, click_.heldRight || click_.right);
    click_.pending = false;
    click_.down = true;
  }

  void ReleaseClickButtons() {
    MouseInterrupt(0, 0, click_.heldLeft, click_.heldRight);
    click_.down = false;
  }

  void Snap(const std::string& name) {
    if (snapDir_.empty()) return;
    if (!WriteSnapshot(snapDir_, name))
      std::fprintf(stderr, "qxmcust: cannot write the snapshot %s into %s\n", name.c_str(), snapDir_.c_str());
  }

  // The program waits for input the script does not have: the screen as it was left, then the
  // end, without the program's exit sequence, so nothing is written.
  [[noreturn]] void ScriptUsedUp() {
    Snap("final");
    std::fflush(stdout);
    std::fprintf(stderr, "qxmcust: the key script is used up and the program waits for input\n");
    std::exit(kExitScriptUsedUp);
  }

  std::vector<ScriptToken> tokens_;
  std::string snapDir_;
  size_t next_ = 0;
  size_t textAt_ = 0;
  uint32_t idleUsed_ = 0;
  Click click_;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend(const HeadlessOptions& options, std::string& error) {
  std::vector<ScriptToken> tokens;
  if (!ParseKeyScript(options.script, tokens, error)) return nullptr;
  if (!options.snapDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(options.snapDir, ec);
    if (ec || !std::filesystem::is_directory(options.snapDir)) {
      error = "cannot use the snapshot directory " + options.snapDir + ": " +
              (ec ? ec.message() : std::string("not a directory"));
      return nullptr;
    }
  }
  return std::make_unique<HeadlessBackend>(std::move(tokens), options.snapDir);
}

}  // namespace qxm
