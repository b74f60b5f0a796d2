// The cost of --check on the demo disk against its anchor, a headless open-and-exit of the same
// disk (make bench): both run as whole processes, alternately, in the same run; the counter
// "check/open" is the ratio of their median times and should stay at or below 1.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 31;

// <chrono> cannot be compiled with the program's Shift-JIS execution character set.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// One run of the program with its output discarded: the wall time in seconds, or -1 when it
// could not start or did not end with an expected exit code.
double TimedRun(const std::vector<std::string>& arguments, int expectedExit) {
  std::vector<char*> argv;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const double start = Now();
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
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != expectedExit) return -1;
  return Now() - start;
}

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void BM_CheckAgainstOpen(benchmark::State& state) {
  const fs::path disk = QXM_DEMO_DIR;
  if (!fs::exists(disk / "QXMENU.DAT")) {
    state.SkipWithError("the demo disk is missing: build the demo_disk target first");
    return;
  }
  const std::string home = "--home=" + disk.string();
  // Q on the main screen ends the program without writing, so the demo disk stays as it is.
  const std::vector<std::string> open = {QXM_BINARY, "--backend=headless", home, "--keys-text=Q",
                                         "--clock=2026-01-02T03:04:05"};
  const std::vector<std::string> check = {QXM_BINARY, "--check", home};
  std::vector<double> openTimes, checkTimes;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      const double o = TimedRun(open, 0), c = TimedRun(check, 0);
      if (o < 0 || c < 0) {
        state.SkipWithError("a run failed (the demo disk must check clean and open)");
        return;
      }
      openTimes.push_back(o);
      checkTimes.push_back(c);
    }
  }
  state.counters["open_ms"] = Median(openTimes) * 1e3;
  state.counters["check_ms"] = Median(checkTimes) * 1e3;
  state.counters["check/open"] = Median(checkTimes) / Median(openTimes);
}

// The work happens in child processes, so only the wall clock measures it.
BENCHMARK(BM_CheckAgainstOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
