// The window backend is a module of its own, qxmcust-sdl.so, which the program loads only when a
// window is wanted: a run without one (a key script, the terminal) never maps SDL2 or the
// libraries it pulls in. The module uses the program's own screen model, keyboard and mouse, which
// the program exports to it; it hands back this entry.
#pragma once
#include <string>

#include "host/backends.h"

namespace qxm {

// Grows whenever the entry or the backend interface changes, so that a module left over from
// another build is refused instead of called.
constexpr int kSdlModuleInterface = 2;
constexpr const char* kSdlModuleName = "qxmcust-sdl.so";
// Where an installed program keeps the module, relative to the program's directory.
constexpr const char* kSdlModuleInstallDir = "../lib/qxmcust";

struct SdlModuleEntry {
  int interface;
  bool (*displayAvailable)();
  // nullptr and a message when the window cannot open.
  Backend* (*create)(const SdlOptions& options, std::string& error);
};

}  // namespace qxm

// The module's one exported name.
extern "C" const qxm::SdlModuleEntry qxmcust_sdl_module;
