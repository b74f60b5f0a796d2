// The one road between the screen model and a host: what a backend must do for the model.
#pragma once
#include <string>

namespace qxm {

class Backend {
 public:
  virtual ~Backend() = default;
  // The program asks for input and the key buffer is empty. The SDL backend presents the frame
  // when the model changed and waits for host events with a timeout (until the next clock second
  // or blink change, at once on input); the headless backend applies the next script token, or
  // ends the program with exit code 3 when the script is used up.
  virtual void InputDemand() = 0;
  // Around every driver read of the mouse (MouseRead, MouseLeftReleases, MouseRightReleases).
  virtual void BeforeMouseRead() {}
  virtual void AfterMouseRead() {}
  virtual void Beep(int hz, int milliseconds) {}
  // A line-editor field starts (on, with the text cursor's cell) or ends (off).
  virtual void TextInput(bool on, int col, int row) {}
  // The editor's mouse is active for the run (the host pointer is hidden over the window).
  virtual void MouseActive(bool on) {}
  // What is edited, as the window's title (UTF-8).
  virtual void SetTitle(const std::string& title) {}
  // The program ends on a fatal condition whose message (UTF-8) went to standard output: a
  // window, whose user never sees that, shows it and returns once it has been read.
  virtual void FatalMessage(const std::string& message) {}
};

// The backend in use; a null backend (no input ever, nothing shown) until one is installed.
Backend& ActiveBackend();
void InstallBackend(Backend* backend);

}  // namespace qxm
