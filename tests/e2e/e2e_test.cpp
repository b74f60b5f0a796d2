// End-to-end driver: runs the real qxmcust headless on a copy of each case's disk (tests/e2e/<case>/)
// and compares what the run leaves behind with the case's expectations (format in README.md).
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drives/host_file.h"
#include "store/sjis.h"

namespace fs = std::filesystem;

namespace {

// Wall-clock limit for one run, not for the whole suite.
constexpr int kTimeoutSeconds = 20;
// A fixed time keeps the date and time in the screen dumps the same from run to run.
constexpr const char* kDefaultClock = "--clock=2026-01-02T03:04:05";

// ---- small file helpers -------------------------------------------------------------------------

std::string ReadBytesOrEmpty(const fs::path& path) {
  std::string bytes;
  // The result of the read is dropped on purpose: args, env and expect/absent are optional, and a
  // missing one counts as empty. Files that must exist are read with ReadHostFile directly and its
  // result tested.
  qxm::ReadHostFile(path, bytes);
  return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // Names from a disk tree may contain subfolders, which do not exist yet in the fresh temporary
  // copy.
  fs::create_directories(path.parent_path());
  qxm::WriteHostFile(path, bytes);
}

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  // Text of nothing but blanks has to leave here, since substr would throw on npos.
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Line ends are lost here: "a\r\nb\n" and "a\nb" both give the two lines a and b. DescribeText
    // therefore cannot see such a difference, and its callers fall back to bytes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // expanded again. The pattern must not be empty, because an empty one matches at every position
  // and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Lower(std::string text) {
  // Through unsigned char, because tolower is undefined for the negative values a plain char can
  // give for bytes above 0x7F.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The files of a tree as they stand on the program's disk, by relative path ("/" separators).
// Readable files become Shift-JIS with CR LF; a ".raw" file is taken byte for byte without the
// suffix.
std::map<std::string, std::string> LoadDiskTree(const fs::path& root) {
  std::map<std::string, std::string> files;
  // A case may leave out disk or expect/files; that means no files, not an error.
  if (!fs::is_directory(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::string relative = fs::relative(entry.path(), root).generic_string();
    std::string bytes = ReadBytesOrEmpty(entry.path());
    // The length test keeps a file called just ".raw" at the root from ending up with an empty
    // name.
    if (relative.size() > 4 && relative.ends_with(".raw"))
      relative.resize(relative.size() - 4);
    else
      bytes = qxm::ReadableToDisk(bytes);
    files[relative] = bytes;
  }
  return files;
}

// Every regular file under root as the run left it, by relative path.
std::map<std::string, std::string> ReadActualTree(const fs::path& root) {
  // No conversion here: LoadDiskTree has already brought the expectations into disk form, so the
  // two maps compare byte for byte.
  std::map<std::string, std::string> files;
  if (!fs::is_directory(root)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), root).generic_string()] = ReadBytesOrEmpty(entry.path());
  }
  return files;
}

// ---- showing a difference -----------------------------------------------------------------------

bool LooksLikeText(const std::string& bytes) {
  // Bytes from 0x80 up pass, as Shift-JIS text needs them. A 0x1A is below 0x20 and makes the file
  // count as binary.
  for (unsigned char c : bytes)
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\t') return false;
  return true;
}

std::string HexAround(const std::string& bytes, size_t at) {
  std::ostringstream out;
  // The window runs from 16 bytes before the difference to 31 after it, cut at both ends: at 40 in
  // a 50-byte text it shows bytes 24 to 49.
  size_t from = at >= 16 ? at - 16 : 0;
  size_t to = std::min(bytes.size(), at + 32);
  char cell[4];
  for (size_t i = from; i < to; ++i) {
    // The cast stops a negative char from being widened to eight hex digits, which would not fit
    // the cell of two digits and a terminator.
    snprintf(cell, sizeof cell, "%02X", static_cast<unsigned char>(bytes[i]));
    out << (i == at ? "[" : "") << cell << (i == at ? "]" : "") << ' ';
  }
  // DescribeBytes never passes a position beyond the end, so this range is empty just for an empty
  // text. A difference at the end of a longer one shows its last 16 bytes without brackets.
  if (to == from) out << "(end of file)";
  return out.str();
}

std::string DescribeBytes(const std::string& expected, const std::string& actual) {
  // Counted from 0, unlike the line numbers of DescribeText. When one text is a prefix of the
  // other, this stops at the shorter length: "AB" against "ABC" differs at byte 2.
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  std::ostringstream out;
  out << "first difference at byte " << at << " (expected " << expected.size() << " bytes, got "
      << actual.size() << ")\n  expected: " << HexAround(expected, at)
      << "\n  actual:   " << HexAround(actual, at) << "\n";
  return out.str();
}

// Two readable (UTF-8) texts, from a few lines before the first differing line.
std::string DescribeText(const std::string& expected, const std::string& actual) {
  std::vector<std::string> want = Lines(expected);
  std::vector<std::string> got = Lines(actual);
  size_t first = 0;
  while (first < want.size() && first < got.size() && want[first] == got[first]) ++first;
  // An empty result means the lines are equal, and callers use it as the signal to describe the
  // bytes instead.
  if (first == want.size() && first == got.size()) return {};
  size_t from = first >= 3 ? first - 3 : 0;
  std::ostringstream out;
  out << "first difference at line " << first + 1 << "\n--- expected\n";
  for (size_t i = from; i < want.size() && i < first + 6; ++i)
    out << (i == first ? "> " : "  ") << i + 1 << ": " << want[i] << "\n";
  if (first >= want.size()) out << "> (end of text)\n";
  out << "--- actual\n";
  for (size_t i = from; i < got.size() && i < first + 6; ++i)
    out << (i == first ? "> " : "  ") << i + 1 << ": " << got[i] << "\n";
  if (first >= got.size()) out << "> (end of text)\n";
  return out.str();
}

// Two disk files: as readable lines when both are text, else (or when only the bytes that the
// readable form hides differ: line ends, a final 0x1A, invalid Shift-JIS) as bytes.
std::string DescribeFiles(const std::string& expected, const std::string& actual) {
  if (LooksLikeText(expected) && LooksLikeText(actual)) {
    std::string lines = DescribeText(qxm::DiskToReadable(expected), qxm::DiskToReadable(actual));
    if (!lines.empty()) return lines;
  }
  return DescribeBytes(expected, actual);
}

// ---- running the program ------------------------------------------------------------------------

struct RunResult {
  // False just when fork failed. A program that could not be executed still counts as started and
  // shows up as exit code 126 or 127.
  bool started = false;
  bool timedOut = false;
  int exitCode = -1;  // -1 when it ended by a signal
  int signal = 0;
  std::string output;  // standard output, as the program wrote it
  std::string errors;  // standard error
};

RunResult RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                     const fs::path& workDir, const fs::path& outputDir) {
  RunResult result;
  // Output goes to files rather than pipes, so a talkative program cannot block on a full pipe
  // while the parent only waits.
  fs::path outPath = outputDir / "stdout", errPath = outputDir / "stderr";
  // These arrays borrow the characters of the argument and environment strings, which outlive the
  // call. They are filled before the fork, leaving the child little to do before execve.
  std::vector<char*> argv, envp;
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    // A group of its own, so that a hung run is killed with everything it started.
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // 126 means the child could not be prepared. _exit skips the exit handlers and stdio buffers
    // copied from the test process, which would otherwise run or be written twice.
    if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    // The environment is exactly the list passed in; nothing is inherited from the test process.
    // execve returns only on failure, hence the 127 below.
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Set on both sides of the fork, because either process may run first; the group then exists
  // before the parent can need it for the kill.
  setpgid(pid, pid);
  result.started = true;
  // <chrono> is out of reach here: the sources are compiled for a Shift-JIS execution
  // character set, which cannot hold its unit suffixes.
  timespec start{};
  // The monotonic clock is not moved by changes to the system time, which could cut a run short or
  // stretch its limit.
  clock_gettime(CLOCK_MONOTONIC, &start);
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child runs, so the loop can watch the time limit between its 5
    // ms sleeps.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still adds up: from 1.9 s to 3.1 s is 2000 - 800 =
    // 1200 ms.
    long long elapsedMs = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsedMs >= kTimeoutSeconds * 1000LL) {
      // The negative pid addresses the whole group; the second kill reaches the child itself even
      // if the group was not set. The blocking wait then reaps it, so no zombie is left.
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    usleep(5000);
  }
  // After a timeout the status only tells of our own SIGKILL, so exitCode stays -1 and signal 0.
  if (!result.timedOut) {
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  }
  result.output = ReadBytesOrEmpty(outPath);
  result.errors = ReadBytesOrEmpty(errPath);
  return result;
}

// ---- the cases ----------------------------------------------------------------------------------

fs::path CasesRoot() {
  const char* override = getenv("QXM_E2E_DIR");
  // The environment variable wins over the folder compiled in under the same name; an empty value
  // counts as unset.
  return override && *override ? fs::path(override) : fs::path(QXM_E2E_DIR);
}

// Every folder is a case; one without a keys file fails rather than being skipped unseen.
std::vector<std::string> FindCases() {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code, a cases folder that cannot be opened gives an empty list instead of an
  // exception while the tests are being registered.
  for (const auto& entry : fs::directory_iterator(CasesRoot(), error)) {
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting keeps the test order stable.
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestNameFor(const std::string& caseName) {
  std::string name;
  // GoogleTest accepts only letters, digits and underscores: "menu-esc" becomes "menu_esc". Two
  // folders that differ only in such characters would get the same name, which it refuses.
  for (char c : caseName) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

// One case from start to finish: build a temporary disk, run the program, then compare. The setup
// uses ASSERT, since nothing after it makes sense without it; the comparisons add failures and go
// on, so one run reports everything that differs.
TEST_P(EndToEnd, Run) {
  const std::string caseName = GetParam();
  const fs::path caseDir = CasesRoot() / caseName;

  ASSERT_TRUE(fs::is_regular_file(caseDir / "keys")) << caseName << ": the key script (keys) is missing";
  std::string exitText;
  ASSERT_TRUE(qxm::ReadHostFile(caseDir / "expect" / "exit", exitText))
      << caseName << ": expect/exit is missing (every case states its exit code)";
  const int expectedExit = std::stoi(Trim(exitText));

  // mkdtemp overwrites the six X in the string's own buffer, so the pattern is the real path
  // afterwards.
  std::string pattern = (fs::temp_directory_path() / ("qxm-e2e-" + caseName + "-XXXXXX")).string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot create a temporary directory";
  const fs::path tmp = pattern;
  // Kept apart so that each check sees only its own kind of file: dumps and captured output would
  // otherwise count as stray writes on the disk.
  const fs::path disk = tmp / "disk", snaps = tmp / "snaps", work = tmp / "cwd";
  fs::create_directories(disk);
  fs::create_directories(snaps);
  fs::create_directories(work);

  // Kept beyond the copying, since the unchanged-input and stray-file checks need the original
  // contents after the run.
  const std::map<std::string, std::string> inputs = LoadDiskTree(caseDir / "disk");
  for (const auto& [name, bytes] : inputs) WriteBytes(disk / name, bytes);
  const std::map<std::string, std::string> expectedFiles = LoadDiskTree(caseDir / "expect" / "files");

  auto substitute = [&](const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "{disk}", disk.string()), "{tmp}", tmp.string());
  };

  // The key script's path is made absolute because the child changes into its own working
  // directory before it starts the program.
  std::vector<std::string> arguments = {QXM_BINARY, "--backend=headless", "--home=" + disk.string(),
                                        "--keys=" + fs::absolute(caseDir / "keys").string(),
                                        "--snap-dir=" + snaps.string()};
  std::vector<std::string> extra;
  {
    std::istringstream in(Trim(ReadBytesOrEmpty(caseDir / "args")));
    // Words are split at white space without any quoting. Substituting after the split keeps a
    // temporary path with a blank in it as one argument.
    for (std::string word; in >> word;) extra.push_back(substitute(word));
  }
  bool clockGiven = std::any_of(extra.begin(), extra.end(),
                                [](const std::string& a) { return a.starts_with("--clock="); });
  // Added only when the case brings no clock of its own, so the program never gets two.
  if (!clockGiven) arguments.push_back(kDefaultClock);
  arguments.insert(arguments.end(), extra.begin(), extra.end());

  // One entry per line of the env file, taken whole apart from the placeholders; this is all the
  // program gets as its environment.
  std::vector<std::string> environment;
  for (const std::string& line : Lines(ReadBytesOrEmpty(caseDir / "env")))
    if (!Trim(line).empty()) environment.push_back(substitute(line));

  const RunResult run = RunProgram(arguments, environment, work, tmp);
  ASSERT_TRUE(run.started) << "cannot start " << QXM_BINARY;

  const std::string where = "\n(case " + caseName + ", temporary copy kept at " + tmp.string() + ")";
  const std::string errors = run.errors.empty() ? "" : "\nstandard error:\n" + run.errors;

  // One of the three is reported: after a timeout or a signal exitCode is still -1, and comparing
  // it would add a second, meaningless failure.
  if (run.timedOut) ADD_FAILURE() << "the run did not end within " << kTimeoutSeconds << " s and was killed" << where << errors;
  else if (run.signal) ADD_FAILURE() << "the run ended by signal " << run.signal << where << errors;
  else
    EXPECT_EQ(run.exitCode, expectedExit) << "exit code" << where << errors;

  // Every disk check below works on this one reading, made after the program has ended.
  const std::map<std::string, std::string> actual = ReadActualTree(disk);

  // Files expected byte for byte.
  for (const auto& [name, bytes] : expectedFiles) {
    auto found = actual.find(name);
    if (found == actual.end()) {
      ADD_FAILURE() << name << " should have been written but is not on the disk" << where;
      continue;
    }
    if (found->second != bytes) {
      // Subfolders are flattened, A/B.TXT becoming A_B.TXT.actual, and the copy lies beside the
      // disk folder rather than in it.
      fs::path kept = tmp / (ReplaceAll(name, "/", "_") + ".actual");
      WriteBytes(kept, LooksLikeText(found->second) ? qxm::DiskToReadable(found->second) : found->second);
      ADD_FAILURE() << name << " differs from expect/files/" << name << " (actual, readable: " << kept.string()
                    << ")\n" << DescribeFiles(bytes, found->second) << where;
    }
  }

  // Names that must not exist (compared without regard to case, as DOS names are).
  std::set<std::string> absent;
  for (const std::string& line : Lines(ReadBytesOrEmpty(caseDir / "expect" / "absent")))
    if (!Trim(line).empty()) absent.insert(Lower(Trim(line)));

  // Inputs not named in expect/files stay as they were (those named in expect/absent go).
  for (const auto& [name, bytes] : inputs) {
    if (expectedFiles.count(name) || absent.count(Lower(name))) continue;
    auto found = actual.find(name);
    if (found == actual.end())
      ADD_FAILURE() << name << " was on the disk before the run and is gone" << where;
    else if (found->second != bytes)
      ADD_FAILURE() << name << " changed, but the case expects it unchanged\n"
                    << DescribeFiles(bytes, found->second) << where;
  }

  for (const auto& [name, bytes] : actual)
    if (absent.count(Lower(name))) ADD_FAILURE() << name << " must not exist after the run" << where;

  // Anything else the run left on the disk is a stray write.
  for (const auto& [name, bytes] : actual) {
    if (inputs.count(name) || expectedFiles.count(name) || absent.count(Lower(name))) continue;
    ADD_FAILURE() << name << " appeared on the disk but the case does not expect it "
                  << "(list it under expect/files/ or expect/absent)" << where;
  }

  // Nothing is written into the working directory.
  for (const auto& entry : fs::recursive_directory_iterator(work))
    ADD_FAILURE() << "the run wrote " << fs::relative(entry.path(), work).string()
                  << " into its working directory" << where;

  // Screen dumps: the text (NAME.txt) and, where the case gives one, the attributes (NAME.attr).
  const fs::path expectedSnaps = caseDir / "expect" / "snaps";
  // The loop follows the case's dumps, not the run's: a dump the case has no file for is not
  // checked.
  if (fs::is_directory(expectedSnaps)) {
    for (const auto& entry : fs::directory_iterator(expectedSnaps)) {
      const std::string extension = entry.path().extension().string();
      if (!entry.is_regular_file() || (extension != ".txt" && extension != ".attr")) continue;
      const std::string name = entry.path().filename().string();
      std::string got;
      if (!qxm::ReadHostFile(snaps / name, got)) {
        ADD_FAILURE() << "no screen dump " << name << " was taken (is SNAP "
                      << entry.path().stem().string() << " in the keys?)" << where;
        continue;
      }
      // Line ends at the very end do not count, whole empty lines included; blanks within or after
      // a line still do.
      auto withoutFinalLines = [](std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        return text;
      };
      std::string want = withoutFinalLines(ReadBytesOrEmpty(entry.path()));
      if (withoutFinalLines(got) != want)
        ADD_FAILURE() << "screen dump " << name << " differs (actual: " << (snaps / name).string() << ")\n"
                      << (DescribeText(want, withoutFinalLines(got)).empty()
                              ? DescribeBytes(want, withoutFinalLines(got))
                              : DescribeText(want, withoutFinalLines(got)))
                      << where;
    }
  }

  // Standard output: UTF-8 in the case, Shift-JIS from the program, line ends and all.
  std::string expectedOutput;
  // Without expect/stdout the output is not checked at all; an empty file, by contrast, demands
  // that nothing be printed.
  if (qxm::ReadHostFile(caseDir / "expect" / "stdout", expectedOutput)) {
    // Placeholders are filled in while the text is still UTF-8, then everything is converted at
    // once, so the comparison is on the bytes the program wrote.
    std::string want = qxm::Utf8ToSjis(substitute(expectedOutput));
    if (run.output != want) {
      fs::path kept = tmp / "stdout.actual";
      WriteBytes(kept, qxm::SjisToUtf8(run.output));
      ADD_FAILURE() << "standard output differs (actual, readable: " << kept.string() << ")\n  expected: \""
                    << expectedOutput << "\"\n  actual:   \"" << qxm::SjisToUtf8(run.output) << "\"" << where;
    }
  }

  const char* keep = getenv("QXM_E2E_KEEP");
  // The copy survives a failure, as the messages point into it, or when QXM_E2E_KEEP is set and
  // not empty. A failed ASSERT returns earlier and so leaves it too.
  if (!HasFailure() && !(keep && *keep)) fs::remove_all(tmp);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEnd, ::testing::ValuesIn(FindCases()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return TestNameFor(info.param); });
// With no case folders the list is empty, which GoogleTest would otherwise report as a failure of
// its own.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);

}  // namespace
