// Key throughput of the whole program (make bench): the real qxmcust runs headless on a copy of
// the demo disk with 10,000 key presses through the main screen's navigation, then Q. The
// keys/s counter is what a user's scripted run can expect.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kKeyPresses = 10000;

// Paging, the cursor keys and a digit beyond the settings list (which moves the cursor to the
// last entry and redraws the whole screen): nothing here opens a dialog or a settings page.
const char* const kCycle[] = {"DOWN", "RIGHT", "DOWN", "UP", "LEFT", "UP", "8", "DOWN"};

std::string KeyScript() {
  std::string script;
  for (int i = 0; i < kKeyPresses; ++i) {
    script += kCycle[i % (sizeof kCycle / sizeof kCycle[0])];
    script += (i % 16 == 15) ? '\n' : ' ';
  }
  return script + "\nQ\n";
}

// Runs the program to its end; its exit code, or -1 when it could not start or was killed.
int RunHeadless(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int sink = open("/dev/null", O_RDWR);
    dup2(sink, 0);
    dup2(sink, 1);
    dup2(sink, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void BM_HeadlessKeys(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "qxm-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary directory");
    return;
  }
  const fs::path tmp = pattern, disk = tmp / "disk", keys = tmp / "keys";
  std::error_code error;
  fs::copy(QXM_DEMO_DIR, disk, fs::copy_options::recursive, error);
  if (error || !fs::exists(disk / "QXMENU.DAT")) {
    state.SkipWithError("the demo disk is missing: build the demo_disk target first");
    fs::remove_all(tmp);
    return;
  }
  std::ofstream(keys) << KeyScript();
  const std::vector<std::string> arguments = {QXM_BINARY, "--backend=headless", "--home=" + disk.string(),
                                              "--keys=" + keys.string(), "--clock=2026-01-02T03:04:05"};
  for (auto _ : state) {
    const int exitCode = RunHeadless(arguments);
    if (exitCode != 0) {
      state.SkipWithError(("the run ended with exit code " + std::to_string(exitCode)).c_str());
      break;
    }
  }
  state.counters["keys/s"] = benchmark::Counter(static_cast<double>(kKeyPresses) * state.iterations(),
                                                benchmark::Counter::kIsRate);
  fs::remove_all(tmp);
}

// The work happens in a child process, so only the wall clock measures it.
BENCHMARK(BM_HeadlessKeys)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
