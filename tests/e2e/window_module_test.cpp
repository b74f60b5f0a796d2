// What the real program loads: a run without a window maps no window or sound library, and the
// window module is found beside the program or where an installed program keeps it, with a
// message that says what is missing when it cannot be had.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drives/host_file.h"

namespace fs = std::filesystem;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string errors;
};

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const fs::path& errorsFile) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv, envp;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  ProgramRun run;
  const pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    const int in = open("/dev/null", O_RDWR);
    const int err = open(errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(in, 1);
    dup2(err, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  qxm::ReadHostFile(errorsFile, run.errors);
  return run;
}

class WindowModuleTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "qxm-module-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    tmp_ = pattern;
    fs::create_directories(tmp_ / "disk");
    std::ofstream(tmp_ / "disk" / "QXMENU.DAT", std::ios::binary) << "END OF QXMENUDAT\r\n";
  }
  void TearDown() override { fs::remove_all(tmp_); }

  fs::path tmp_;
};

// The dynamic loader reports every object it maps, those loaded later with dlopen included.
TEST_F(WindowModuleTest, ScriptedRunMapsNoWindowOrSoundLibrary) {
  const ProgramRun run = RunProgram(QXM_BINARY, {"--home=" + (tmp_ / "disk").string(), "--keys-text=ESC y"},
                             {"LD_DEBUG=files", "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0"}, tmp_ / "errors");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  ASSERT_NE(run.errors.find("libc.so"), std::string::npos) << "the loader reported nothing:\n" << run.errors;
  for (const char* library : {"qxmcust-sdl", "libSDL2", "libX11", "libxcb", "libwayland", "libpulse", "libasound",
                              "libdbus", "libdecor", "libxkbcommon"})
    EXPECT_EQ(run.errors.find(library), std::string::npos) << library << " was loaded:\n" << run.errors;
}

// Where the module lies (or what lies there) and what --backend=sdl says with a display variable
// that names no display: a module that loads reaches SDL, which finds no display.
TEST_F(WindowModuleTest, ModuleIsFoundBesideOrInstalledAndMissingOrBrokenIsNamed) {
  struct Case {
    const char* name;
    const char* modulePlace;  // relative to the program's directory; nullptr: no module
    bool brokenModule;
    const char* expected;
  };
  const Case cases[] = {
      {"beside the program", "qxmcust-sdl.so", false, "the SDL window"},
      {"installed", "../lib/qxmcust/qxmcust-sdl.so", false, "the SDL window"},
      {"missing", nullptr, false, "qxmcust-sdl.so is missing"},
      {"unloadable", "qxmcust-sdl.so", true, "the Debian package libsdl2-2.0-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path root = tmp_ / "install", bin = root / "bin";
    fs::remove_all(root);
    fs::create_directories(bin);
    fs::copy_file(QXM_BINARY, bin / "qxmcust");
    if (c.modulePlace) {
      const fs::path module = bin / c.modulePlace;
      fs::create_directories(module.parent_path());
      if (c.brokenModule) std::ofstream(module) << "not a shared object\n";
      else fs::copy_file(QXM_SDL_MODULE, module);
    }
    const ProgramRun run = RunProgram((bin / "qxmcust").string(), {"--backend=sdl", "--home=" + (tmp_ / "disk").string()},
                               {"DISPLAY=:nowhere"}, tmp_ / "errors");
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find(c.expected), std::string::npos) << run.errors;
  }
}

}  // namespace
