// The host's own command-line options (all beginning with "--"), read by the entry before the
// program's own options; they are taken out of the argument list and never upper-cased.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace qxm {

enum class BackendChoice { Automatic, Sdl, Headless, Tty };

struct HostOptions {
  std::string home;                               // --home: host directory mounted as A:
                                                  // (empty: the current directory)
  bool demo = false;                              // --demo: a fresh copy of the demo disk as A:
  std::vector<std::pair<char, std::string>> mounts;  // --mount=X:DIR, in the order given
  std::string program;                            // --program: DOS path of the program file
  BackendChoice backend = BackendChoice::Automatic;
  int scale = 2;
  bool scaleGiven = false;                        // --scale given; else the largest that fits
  bool fullscreen = false;
  bool smoothScaling = false;                     // --scale-mode=smooth
  std::string keysFile;                           // --keys
  std::string keysText;                           // --keys-text
  bool keysGiven = false;                         // either of the two
  std::string snapDir;
  std::string clock;                              // --clock, already checked for its form
  bool check = false;                             // --check: report, change nothing
  std::string language;                           // --lang: "ja" or "en", empty: the environment's
  bool help = false;
  bool version = false;
};

// Splits argv into the host options and the program's own arguments (in their order). Returns
// false with a message for the user on an unknown "--" option or a bad value.
[[nodiscard]] bool ParseHostOptions(int argc, char** argv, HostOptions& options,
                                    std::vector<std::string>& programArguments, std::string& error);

// Whether the text is a time of the form YYYY-MM-DDTHH:MM:SS with every field in its range.
bool IsClockText(const std::string& text);

// The --help text.
std::string UsageText();

}  // namespace qxm
