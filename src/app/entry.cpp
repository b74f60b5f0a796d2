// The program's entry (called by main): the host options, the drives and the backend, then the
// editor itself.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "machine/backend.h"
#include "host/backends.h"
#include "host/install_paths.h"
#include "machine/services.h"
#include "check/data_check.h"
#include "shell/data_paths.h"
#include "shell/host_options.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "store/catalogue.h"
#include "store/journal.h"

namespace fs = std::filesystem;

namespace qxm {
namespace {

constexpr int kUsageExit = 2;

// One line that says what is wrong, and where the whole usage is.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "qxmcust: %s; see qxmcust --help\n", message.c_str());
  return kUsageExit;
}

int HostError(const std::string& message) {
  std::fprintf(stderr, "qxmcust: %s\n", message.c_str());
  return kUsageExit;
}

// --demo: a fresh copy of the installed demo disk in a new temporary folder, writable by the
// user, so that every screen can be tried and saved; the installed disk is only read. The folder
// is left for the user to look at (its place is said). Empty with the message in error when it
// cannot be made.
std::string CopyDemoDisk(std::string& error) {
  const fs::path demo = DemoDiskFolder();
  if (demo.empty()) {
    error = "--demo: the demo disk is missing (it is installed in ../share/qxmcust/demo from the program's "
            "directory); reinstall qxmcust";
    return {};
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qxmcust-demo-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    error = "--demo: cannot make a folder like " + pattern + " for the copy of the demo disk";
    return {};
  }
  std::error_code copied;
  fs::copy(demo, pattern, fs::copy_options::recursive, copied);
  for (auto it = fs::recursive_directory_iterator(pattern, copied); !copied && it != fs::recursive_directory_iterator();
       it.increment(copied))
    fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write |
                    (it->is_directory() ? fs::perms::owner_exec : fs::perms::none), fs::perm_options::add, copied);
  if (copied) {
    error = "--demo: cannot copy the demo disk " + demo.string() + " to " + pattern + ": " + copied.message();
    return {};
  }
  return pattern;
}

// Whether a program argument names something on the host (a folder, a file, or FILE#N of an
// existing FILE): such an argument is a path, never a DOS option ("/tmp/a" is not /T).
bool NamesHostPath(const std::string& argument) {
  std::error_code error;
  if (fs::exists(argument, error)) return true;
  const size_t hash = argument.rfind('#');
  return hash != std::string::npos && hash > 0 && fs::is_regular_file(argument.substr(0, hash), error);
}

// Why a --home or --mount value cannot be a drive: it is not there, or it is neither a folder nor
// a disk image (a device, say).
std::string NotADrive(const std::string& given) {
  std::error_code error;
  const size_t hash = given.rfind('#');
  const std::string file = hash != std::string::npos && !fs::exists(given, error) ? given.substr(0, hash) : given;
  if (!fs::exists(fs::absolute(file, error), error)) return file + ": No such file or directory";
  return given + " is not a directory or a disk image";
}

// Mounts the drives and sets programDir; an empty result when all is well, else the message.
std::string SetUpDrives(const HostOptions& options, const char* argv0) {
  ResetDrives();
  std::error_code error;
  std::string imageError;
  if (!options.home.empty() && IsDiskImageArgument(options.home)) {
    if (!MountImage('A', options.home, imageError)) return "--home: " + imageError;
  } else {
    // Without --home, drive A: is where the user stands: `cd ~/pc98/a && qxmcust` edits the
    // files there.
    fs::path home = options.home.empty() ? fs::current_path(error) : fs::absolute(options.home, error);
    if (!fs::is_directory(home, error)) return "--home: " + NotADrive(home.string());
    MountDrive('A', home.string());
  }
  for (const auto& [letter, dir] : options.mounts) {
    if (IsDiskImageArgument(dir)) {
      if (!MountImage(letter, dir, imageError)) return std::string("--mount=") + letter + ": " + imageError;
      continue;
    }
    fs::path hostDir = fs::absolute(dir, error);
    if (!fs::is_directory(hostDir, error)) return std::string("--mount=") + letter + ": " + NotADrive(hostDir.string());
    MountDrive(letter, hostDir.string());
  }
  const std::string program = options.program.empty() ? std::string("A:\\QXMCUST.EXE")
                                                       : DosPathFromHostText(options.program);
  const char drive = static_cast<char>(program[0] >= 'a' && program[0] <= 'z' ? program[0] - 'a' + 'A' : program[0]);
  if (!DriveMounted(drive))
    return std::string("--program: drive ") + drive + ": is not mounted (add --mount=" + drive + ":DIR)";
  ShellState.programDir = ProgramDirOf(program);
  SetCurrentDrive(drive);
  return {};
}

// Where a file the program ships lives: beside the program in the build tree, else under
// share/ of the prefix it is installed in (bin/../share).
fs::path ShippedFile(const fs::path& inBuildTree, const fs::path& installed) {
  std::error_code error;
  const fs::path programDir = fs::read_symlink("/proc/self/exe", error).parent_path();
  if (error) return installed;
  if (fs::exists(programDir / inBuildTree, error)) return programDir / inBuildTree;
  return programDir / ".." / "share" / installed;
}

// The language of the screens (--lang, else the environment's); English also brings the help
// file the program ships in place of the disk's Japanese one.
void ChooseLanguage(const HostOptions& options) {
  Language language = LanguageFromEnvironment();
  if (!options.language.empty()) (void)LanguageFromName(options.language, language);
  if (language == Language::kJapanese) return;
  const fs::path locale = ShippedFile("locale", "locale");
  if (!UseLanguage(language, locale.string())) {
    std::fprintf(stderr, "qxmcust: the English messages (%s/en/LC_MESSAGES/qxmcust.mo) cannot be used; "
                 "the screens stay Japanese\n", locale.c_str());
    return;
  }
  // Without the English help the disk's own pages are still better than none.
  const fs::path help = ShippedFile("QXMCUST-en.HLP", "qxmcust/QXMCUST-en.HLP").lexically_normal();
  std::error_code error;
  if (fs::is_regular_file(help, error)) ShellState.ownHelpFile = help.string();
}

// The backend the options ask for, or nullptr with the message in error.
std::unique_ptr<Backend> CreateBackend(const HostOptions& options, std::string& error) {
  BackendChoice choice = options.backend;
  if (choice == BackendChoice::Automatic) {
    // A key script only makes sense without a window.
    if (options.keysGiven)
      choice = BackendChoice::Headless;
    else if (DisplayAvailable())
      choice = BackendChoice::Sdl;
    else if (TerminalAvailable())
      choice = BackendChoice::Tty;
    else {
      error = "no display for a window and no terminal on standard input and output; choose "
              "--backend=sdl (where X11 or Wayland runs), --backend=tty (in a terminal) or "
              "--backend=headless with a key script (--keys=FILE)";
      return nullptr;
    }
  }
  switch (choice) {
    case BackendChoice::Tty:
      return CreateTtyBackend(error);
    case BackendChoice::Sdl: {
      SdlOptions sdl;
      sdl.scale = options.scaleGiven ? options.scale : 0;
      sdl.fullscreen = options.fullscreen;
      sdl.smoothScaling = options.smoothScaling;
      return CreateSdlBackend(sdl, error);
    }
    default: break;
  }
  HeadlessOptions headless;
  if (!options.keysFile.empty()) {
    std::ifstream in(options.keysFile, std::ios::binary);
    if (!in) {
      error = "--keys: cannot read " + options.keysFile;
      return nullptr;
    }
    std::ostringstream script;
    script << in.rdbuf();
    headless.script = script.str();
  } else {
    headless.script = options.keysText;
  }
  if (!options.snapDir.empty()) {
    std::error_code made;
    fs::create_directories(options.snapDir, made);
    if (!fs::is_directory(options.snapDir, made)) {
      error = "--snap-dir: cannot create " + options.snapDir;
      return nullptr;
    }
    headless.snapDir = options.snapDir;
  }
  return CreateHeadlessBackend(headless, error);
}

// The worse of two exit codes of --check runs: an unreadable data file, then a disk that cannot
// be used, then findings.
int WorseCheckExit(int a, int b) {
  for (int code : {255, kUsageExit, 1})
    if (a == code || b == code) return code;
  return 0;
}

// --check over each disk in turn (--home's first, or the current directory when none is named),
// each reported under its own names; the program's own options apply to every one.
int RunChecks(const HostOptions& options, std::vector<std::string> disks,
              const std::vector<std::string>& arguments, const char* argv0) {
  const bool homeFirst = !options.home.empty() || disks.empty();
  if (homeFirst) disks.insert(disks.begin(), options.home);
  int exitCode = 0;
  for (size_t i = 0; i < disks.size(); ++i) {
    HostOptions one = options;
    one.home = disks[i];
    ShellState = ShellStateRec{};
    std::string error = SetUpDrives(one, argv0);
    // A disk named on its own is named so in its message, not as --home.
    const std::string homePrefix = "--home: ";
    if ((i > 0 || !homeFirst) && error.starts_with(homePrefix)) error.erase(0, homePrefix.size());
    if (!error.empty()) std::fprintf(stderr, "qxmcust: %s\n", error.c_str());
    exitCode = WorseCheckExit(exitCode, error.empty() ? RunCheck(arguments) : kUsageExit);
  }
  return exitCode;
}

}  // namespace
}  // namespace qxm

int QxmMain(int argc, char** argv) {
  using namespace qxm;
  HostOptions options;
  std::vector<std::string> arguments;
  std::string error;
  if (!ParseHostOptions(argc, argv, options, arguments, error)) return UsageError(error);
  if (options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("QXMcust %s\n", QXM_VERSION);
    return 0;
  }
  if (!options.clock.empty() && !FreezeClock(options.clock)) return UsageError("--clock: " + options.clock + " is not a time");
  if (options.demo) {
    options.home = CopyDemoDisk(error);
    if (options.home.empty()) return HostError(error);
    std::fprintf(stderr, "qxmcust: the demo disk is a fresh copy in %s\n", options.home.c_str());
  }

  // An argument that names a folder or file on the host is a disk for --check; the editor opens
  // one disk, given with --home. Of the program's options only /D changes what --check reads, so
  // there any longer argument is a disk as well, and one that is not there is said so.
  std::vector<std::string> disks, dosArguments;
  for (const std::string& argument : arguments) {
    const bool checkDisk = options.check && argument.size() > 2 && argument[1] != 'D' && argument[1] != 'd';
    (NamesHostPath(argument) || checkDisk ? disks : dosArguments).push_back(argument);
  }
  const char* argv0 = argc > 0 ? argv[0] : nullptr;
  // The check opens no screen: it needs no backend, display or terminal.
  if (options.check) return RunChecks(options, disks, dosArguments, argv0);
  if (!disks.empty())
    return UsageError(disks.front() + " is a path, not an option: open it with --home=" + disks.front() +
                      " or check it with --check");

  // Before the drives, so that what they say is said in the chosen language.
  ChooseLanguage(options);
  // The editor finishes what a killed save left in an image before it reads the image.
  SetCleanBeforeOpening(true);
  error = SetUpDrives(options, argv0);
  if (!error.empty()) return HostError(error);

  std::unique_ptr<Backend> backend = CreateBackend(options, error);
  if (!backend) return HostError(error);
  InstallBackend(backend.get());
  const int exitCode = RunEditor(arguments);
  std::fflush(stdout);
  InstallBackend(nullptr);
  return exitCode;
}
