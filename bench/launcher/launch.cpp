// A small launcher for whole-process benchmarks (make bench): runs each command it is given in
// turn, many rounds, and reports the median wall time and the peak resident memory of every
// command, each against the first one (the anchor).
//
//   qxm_launch [--runs=N] ::: NAME PROGRAM ARG... ::: NAME PROGRAM ARG... ...
//
// Each run is a child of this launcher and of nothing else, and its peak memory comes from
// wait4's rusage. The kernel counts a child's peak from the moment of fork, so the launcher
// itself must stay small: no shell, no benchmark library, no large buffers. The commands take
// turns round by round, so a machine that gets busier midway slows them all alike.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Command {
  const char* name = nullptr;
  std::vector<char*> argv;  // null-terminated
  std::vector<double> milliseconds;
  std::vector<long> peakKilobytes;
};

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// One run: the wall time in milliseconds and the peak resident set in kilobytes. False when the
// program could not start or did not end with exit code 0.
bool RunOnce(Command& command) {
  const double start = Now();
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const int sink = open("/dev/null", O_RDWR);
    dup2(sink, 0);
    dup2(sink, 1);
    dup2(sink, 2);
    execv(command.argv[0], command.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return false;
  const double elapsed = Now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "qxm_launch: %s ended with %s %d\n", command.name,
                 WIFEXITED(status) ? "exit code" : "signal", WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
    return false;
  }
  command.milliseconds.push_back(elapsed);
  command.peakKilobytes.push_back(usage.ru_maxrss);
  return true;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 21;
  std::vector<Command> commands;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--runs=", 7) == 0) {
      runs = std::max(1, std::atoi(argv[i] + 7));
    } else if (std::strcmp(argv[i], ":::") == 0) {
      commands.emplace_back();
    } else if (!commands.empty()) {
      Command& command = commands.back();
      if (!command.name) command.name = argv[i];
      else command.argv.push_back(argv[i]);
    } else {
      std::fprintf(stderr, "usage: qxm_launch [--runs=N] ::: NAME PROGRAM ARG... [::: NAME PROGRAM ARG...]\n");
      return 2;
    }
  }
  for (Command& command : commands) {
    if (!command.name || command.argv.empty()) {
      std::fprintf(stderr, "qxm_launch: a command without a program\n");
      return 2;
    }
    command.argv.push_back(nullptr);
  }
  if (commands.empty()) return 2;
  // One round unmeasured: the page cache and the dynamic loader's caches warm up.
  for (Command& command : commands) {
    if (!RunOnce(command)) return 1;
    command.milliseconds.clear();
    command.peakKilobytes.clear();
  }
  for (int round = 0; round < runs; ++round)
    for (Command& command : commands)
      if (!RunOnce(command)) return 1;

  const Command& anchor = commands.front();
  const double anchorTime = Median(anchor.milliseconds);
  const long anchorPeak = Median(anchor.peakKilobytes);
  for (const Command& command : commands) {
    const double time = Median(command.milliseconds);
    const long peak = Median(command.peakKilobytes);
    std::printf("%-12s median %8.3f ms (min %8.3f)  peak %7ld KB", command.name, time,
                *std::min_element(command.milliseconds.begin(), command.milliseconds.end()), peak);
    if (&command != &anchor)
      std::printf("   time %.2f x %s, memory %.2f x %s", time / anchorTime, anchor.name,
                  static_cast<double>(peak) / static_cast<double>(anchorPeak), anchor.name);
    std::printf("\n");
  }
  return 0;
}
