// Constructors of the host backends, for the shell's command line.
#pragma once
#include <memory>
#include <string>

#include "machine/backend.h"

namespace qxm {

struct SdlOptions {
  // The window's size as a multiple of 640 x 400; 0: the largest, up to 2, that fits the
  // screen's usable area.
  int scale = 0;
  bool fullscreen = false;
  // A window larger than a whole multiple of 640 x 400: false shows the largest whole multiple
  // that fits, with borders, so every logical pixel is the same number of host pixels; true
  // fills it (keeping the shape) with smooth scaling.
  bool smoothScaling = false;
};

struct HeadlessOptions {
  std::string script;    // the key-script text (from --keys=FILE or --keys-text)
  std::string snapDir;   // where SNAP writes; empty: SNAP writes nothing
};

// True when a display (X11 or Wayland) is available to SDL.
bool DisplayAvailable();
// nullptr and a message for the user when the backend cannot start (no display, a script error).
std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error);
std::unique_ptr<Backend> CreateHeadlessBackend(const HeadlessOptions& options, std::string& error);
// True when standard input and output are both terminals.
bool TerminalAvailable();
// The terminal backend on standard input and output (at least 80 x 25).
std::unique_ptr<Backend> CreateTtyBackend(std::string& error);

// Writes name.txt, name.attr and name.png of the screen as the user sees it into dir.
bool WriteSnapshot(const std::string& dir, const std::string& name);

}  // namespace qxm
