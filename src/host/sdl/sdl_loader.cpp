// The program's side of the window module: finds qxmcust-sdl.so beside the program or where an
// installed program keeps it, loads it on the first need of a window and forwards to it. Nothing
// here, and so nothing in a run without a window, touches SDL.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "host/backends.h"
#include "host/install_paths.h"
#include "host/sdl/sdl_module.h"

namespace fs = std::filesystem;

namespace qxm {
namespace {

constexpr const char* kSdlPackage = "libsdl2-2.0-0";

bool DisplayVariableSet() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

// The places the module may be, in the order they are tried.
std::vector<fs::path> ModuleCandidates() {
  return ProgramFileCandidates(kSdlModuleName, kSdlModuleInstallDir, kSdlModuleName);
}

// The module's entry, loaded once; nullptr with the reason in error when it cannot be had.
const SdlModuleEntry* LoadModule(std::string& error) {
  static const SdlModuleEntry* entry = nullptr;
  static std::string failure;
  if (entry || !failure.empty()) {
    error = failure;
    return entry;
  }
  const std::vector<fs::path> candidates = ModuleCandidates();
  for (const fs::path& path : candidates) {
    std::error_code missing;
    if (!fs::exists(path, missing)) continue;
    // The module stays loaded for the rest of the run: the backend's code lives in it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = dlerror();
      failure = "cannot load the window module " + path.string() + ": " + (reason ? reason : "unknown reason") +
                "; the window needs the SDL2 library of the Debian package " + kSdlPackage + " (apt-get install " +
                kSdlPackage + "), or use --backend=headless with a key script";
      break;
    }
    const auto* found = static_cast<const SdlModuleEntry*>(dlsym(handle, "qxmcust_sdl_module"));
    if (!found || found->interface != kSdlModuleInterface) {
      failure = "the window module " + path.string() + " belongs to another build of the program; "
                "reinstall qxmcust, or use --backend=headless with a key script";
      break;
    }
    entry = found;
    break;
  }
  if (!entry && failure.empty()) {
    failure = std::string("the window module ") + kSdlModuleName + " is missing (looked for ";
    for (size_t i = 0; i < candidates.size(); ++i) failure += (i ? " and " : "") + candidates[i].string();
    failure += std::string("); reinstall qxmcust (the window also needs the Debian package ") + kSdlPackage +
               "), or use --backend=headless with a key script";
  }
  error = failure;
  return entry;
}

}  // namespace

bool DisplayAvailable() {
  if (!DisplayVariableSet()) return false;
  std::string error;
  const SdlModuleEntry* module = LoadModule(error);
  // A display is there but the window cannot be had: the window is still the choice, so that
  // the user hears what is missing rather than that there is no display.
  if (!module) return true;
  return module->displayAvailable();
}

std::unique_ptr<Backend> CreateSdlBackend(const SdlOptions& options, std::string& error) {
  if (!DisplayVariableSet()) {
    error = "no display is available for the SDL window (neither DISPLAY nor WAYLAND_DISPLAY is set); "
            "use --backend=headless with a key script";
    return nullptr;
  }
  const SdlModuleEntry* module = LoadModule(error);
  if (!module) return nullptr;
  return std::unique_ptr<Backend>(module->create(options, error));
}

}  // namespace qxm
