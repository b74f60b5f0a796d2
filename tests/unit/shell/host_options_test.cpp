// The host's command line: options beginning with "--" taken out, checked, and their errors.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/host_options.h"

namespace qxm {
namespace {

// What one run of the parser gave back. Parse returns it whether or not the words were accepted,
// so a test checks ok before it relies on options or arguments; the refusal test reads only ok and
// error.
struct Parsed {
  bool ok = false;
  HostOptions options;
  // The words left after the host options are taken out, without the program name that Parse puts
  // in front.
  std::vector<std::string> arguments;
  std::string error;
};

// Builds an argc/argv pair as main would receive it and runs ParseHostOptions on it. The words are
// taken by value because the parser wants writable char pointers and the list gets one more entry.
Parsed Parse(std::vector<std::string> words) {
  // Slot 0 holds the program's name, so even an empty row of a table gives an argc of 1. This
  // insert has to come before the pointers are collected, since it moves the strings and may
  // reallocate them.
  words.insert(words.begin(), "qxmcust");
  std::vector<char*> argv;
  // The pointers refer into words, which lives until Parse returns; what the tests look at
  // afterwards are the strings held in Parsed.
  for (std::string& w : words) argv.push_back(w.data());
  Parsed p;
  p.ok = ParseHostOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.arguments, p.error);
  return p;
}

TEST(ParseHostOptions, TakesHostOptionsOutAndKeepsTheProgramsOwnInOrder) {
  // Host options and program options alternate here, so the order of the rest is really tested.
  // The drive letter b comes back as B, the relative folder "rel" is kept as written, and "/dA:"
  // keeps its small d.
  Parsed p = Parse({"--home=/pc98/a", "/c", "--mount=b:/pc98/b", "-t", "--mount=C:rel", "/dA:\\X.DAT"});
  ASSERT_TRUE(p.ok) << p.error;
  EXPECT_EQ(p.options.home, "/pc98/a");
  // An assertion that ends the test, because the next two lines index the vector.
  ASSERT_EQ(p.options.mounts.size(), 2u);
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // template's angle brackets.
  EXPECT_EQ(p.options.mounts[0], (std::pair<char, std::string>('B', "/pc98/b")));
  EXPECT_EQ(p.options.mounts[1], (std::pair<char, std::string>('C', "rel")));
  EXPECT_EQ(p.arguments, (std::vector<std::string>{"/c", "-t", "/dA:\\X.DAT"}));
}

TEST(ParseHostOptions, ReadsEveryValue) {
  const struct {
    std::vector<std::string> words;
    // A predicate for each row, since the rows look at different fields and some at several at
    // once.
    std::function<bool(const HostOptions&)> holds;
    // Names the row in a failure message, as a predicate cannot be printed.
    const char* what;
  } cases[] = {
      {{}, [](const HostOptions& o) { return o.backend == BackendChoice::Automatic && o.scale == 2 && !o.scaleGiven && !o.fullscreen && !o.keysGiven && !o.demo; },
       "defaults"},
      {{"--backend=headless"}, [](const HostOptions& o) { return o.backend == BackendChoice::Headless; }, "headless"},
      {{"--backend=sdl"}, [](const HostOptions& o) { return o.backend == BackendChoice::Sdl; }, "sdl"},
      {{"--backend=tty"}, [](const HostOptions& o) { return o.backend == BackendChoice::Tty; }, "tty is known (and refused later)"},
      {{"--scale=3", "--fullscreen"}, [](const HostOptions& o) { return o.scale == 3 && o.scaleGiven && o.fullscreen; }, "window"},
      {{"--home="}, [](const HostOptions& o) { return o.home.empty(); }, "an empty --home is the current directory"},
      {{"--demo"}, [](const HostOptions& o) { return o.demo; }, "demo"},
      {{"--fullscreen"}, [](const HostOptions& o) { return !o.smoothScaling; }, "integer scaling by default"},
      {{"--scale-mode=smooth"}, [](const HostOptions& o) { return o.smoothScaling; }, "smooth scaling"},
      {{"--scale-mode=smooth", "--scale-mode=integer"}, [](const HostOptions& o) { return !o.smoothScaling; }, "the last mode wins"},
      {{"--keys=run.keys"}, [](const HostOptions& o) { return o.keysGiven && o.keysFile == "run.keys"; }, "key file"},
      {{"--keys-text=DOWN Q"}, [](const HostOptions& o) { return o.keysGiven && o.keysText == "DOWN Q"; }, "inline keys"},
      {{"--keys-text="}, [](const HostOptions& o) { return o.keysGiven && o.keysText.empty(); }, "an empty script"},
      {{"--snap-dir=out"}, [](const HostOptions& o) { return o.snapDir == "out"; }, "snap dir"},
      {{"--clock=2026-01-02T03:04:05"}, [](const HostOptions& o) { return o.clock == "2026-01-02T03:04:05"; }, "clock"},
      {{"--clock=2024-02-29T23:59:59"}, [](const HostOptions& o) { return !o.clock.empty(); }, "leap day"},
      {{"--program=A:\\BIN\\QXMCUST.EXE"}, [](const HostOptions& o) { return o.program == "A:\\BIN\\QXMCUST.EXE"; }, "program"},
      {{"--home=/x", "--home=/y"}, [](const HostOptions& o) { return o.home == "/y"; }, "the later value wins"},
      {{"--help"}, [](const HostOptions& o) { return o.help; }, "help"},
      {{"--version"}, [](const HostOptions& o) { return o.version; }, "version"},
  };
  for (const auto& c : cases) {
    // Each row starts from a fresh HostOptions, so a value set by one row cannot satisfy the next.
    Parsed p = Parse(c.words);
    ASSERT_TRUE(p.ok) << c.what << ": " << p.error;
    EXPECT_TRUE(c.holds(p.options)) << c.what;
  }
}

// Covers unknown names, malformed values and options that are valid alone but clash together. Some
// rows mirror accepted ones above: 29 February passes for 2024 and is refused for 2025, and a
// repeated --home takes the later value while a drive mounted twice is an error, with C and c
// counting as one drive.
TEST(ParseHostOptions, RefusesUnknownOptionsAndBadValues) {
  const struct {
    std::vector<std::string> words;
    const char* message;  // a part of the error
  } cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--"}, "unknown option --"},
      {{"--HOME=/x"}, "unknown option --HOME=/x"},  // host options are not upper-cased
      {{"--home"}, "--home needs DIR"},
      {{"--mount=/srv"}, "--mount wants a drive letter"},
      {{"--mount=1:/srv"}, "--mount wants a drive letter"},
      {{"--mount=B:"}, "--mount wants a drive letter"},
      {{"--mount=C:/a", "--mount=c:/b"}, "--mount: drive C: is given twice"},
      {{"--program=QXMCUST.EXE"}, "--program wants the DOS path"},
      {{"--program=A:/BIN/QXMCUST.EXE"}, "--program wants the DOS path"},
      {{"--program=A:\\BIN\\"}, "--program wants the DOS path"},
      {{"--backend=vga"}, "unknown backend \"vga\""},
      {{"--scale=0"}, "--scale wants a whole number"},
      {{"--scale=17"}, "--scale wants a whole number"},
      {{"--scale=2x"}, "--scale wants a whole number"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--scale-mode=linear"}, "unknown scale mode"},
      {{"--scale-mode"}, "--scale-mode"},
      {{"--help=me"}, "--help takes no value"},
      {{"--demo", "--home=/x"}, "give one of them"},
      {{"--demo=yes"}, "--demo takes no value"},
      {{"--keys-text"}, "--keys-text needs a script"},
      {{"--clock=2026-01-02 03:04:05"}, "--clock wants a date and time"},
      {{"--clock=2026-13-01T00:00:00"}, "--clock wants"},
      {{"--clock=2026-02-30T00:00:00"}, "--clock wants"},
      {{"--clock=2025-02-29T00:00:00"}, "--clock wants"},
      {{"--clock=2026-01-02T24:00:00"}, "--clock wants"},
      {{"--clock=2026-01-02T03:04:5"}, "--clock wants"},
      {{"--keys=a", "--keys-text=b"}, "give the key script once"},
      {{"--backend=sdl", "--keys=a"}, "--backend=headless only"},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.words);
    // Every row needs at least one word, because front() labels the failure. Both checks are
    // non-fatal, so one wrong row does not hide the others.
    EXPECT_FALSE(p.ok) << c.words.front();
    // Searching for a part of the text shows that the row was refused for the expected reason, and
    // leaves the rest of the wording free to change.
    EXPECT_NE(p.error.find(c.message), std::string::npos) << c.words.front() << " gave: " << p.error;
  }
}

}  // namespace
}  // namespace qxm
