// The host's command-line options (see host_options.h).
#include "shell/host_options.h"

#include <cstdlib>

namespace qxm {
namespace {

// Accepts only the characters 0 to 9, so a sign or blank that atoi would take is refused. Running
// past the end of the text gives false; a count of 0 gives true, so callers rule out empty text
// themselves.
bool IsDigits(const std::string& text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Gives a number only for text that IsDigits has passed; atoi reports no errors. Leading zeros
// stay decimal: "08" is 8.
int Field(const std::string& text, size_t from, size_t count) {
  return std::atoi(text.substr(from, count).c_str());
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Expects a letter that IsDriveLetter accepted; other characters come back unchanged.
char UpperDrive(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool IsClockText(const std::string& text) {
  // The length is tested first, so the fixed positions that follow exist. With the separators at
  // 4, 7, 10, 13 and 16, the fields start at 0, 5, 8, 11, 14 and 17.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':')
    return false;
  if (!IsDigits(text, 0, 4) || !IsDigits(text, 5, 2) || !IsDigits(text, 8, 2) || !IsDigits(text, 11, 2) ||
      !IsDigits(text, 14, 2) || !IsDigits(text, 17, 2))
    return false;
  int year = Field(text, 0, 4), month = Field(text, 5, 2), day = Field(text, 8, 2);
  int hours = Field(text, 11, 2), minutes = Field(text, 14, 2), seconds = Field(text, 17, 2);
  // February has 29 here so that the leap-year test below can decide about the 29th.
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month's range must be tested before the day, because kDays is indexed with month - 1.
  // Years before 1980, where DOS dates begin, are refused.
  if (year < 1980 || month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  // 2024-02-29 passes (divisible by 4, not by 100), 2000-02-29 passes (divisible by 400), and
  // 2100-02-29 is refused.
  if (month == 2 && day == 29 && !(year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) return false;
  return hours <= 23 && minutes <= 59 && seconds <= 59;
}

// Options are stored as they are read, so after false the results may be partly filled and error
// holds the first problem found. programArguments is appended to, not cleared. When an option is
// repeated the last value wins, except for --mount, which refuses a second directory for one
// drive.
bool ParseHostOptions(int argc, char** argv, HostOptions& options,
                      std::vector<std::string>& programArguments, std::string& error) {
  // These flags record that an option was present, which keysText cannot show: "--keys-text=" is
  // valid and leaves it empty.
  bool keysFileGiven = false, keysTextGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Anything without two leading dashes goes through untouched, including "/G" and "-G". A bare
    // "--" is no end marker; it ends up as an unknown option.
    if (!argument.starts_with("--")) {
      programArguments.push_back(argument);
      continue;
    }
    // Only the first "=" splits, so "--keys-text=a=b" has the value "a=b". Without one, equals is
    // npos and substr yields the whole argument as the name.
    const size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    const std::string value = hasValue ? argument.substr(equals + 1) : std::string();

    // Refuses a missing value and an empty one alike. The value must be joined with "=": in
    // "--scale 2" the option fails before the 2 is looked at. For --scale the message reads
    // "--scale needs N (--scale=N)".
    auto needValue = [&](const char* what) {
      if (hasValue && !value.empty()) return true;
      error = name + " needs " + what + " (" + name + "=" + what + ")";
      return false;
    };
    // Tests for the "=" itself, so "--demo=" is refused even though its value is empty.
    auto noValue = [&]() {
      if (!hasValue) return true;
      error = name + " takes no value";
      return false;
    };

    // --help, --check and --version only set a flag and reading goes on, so a bad option after
    // them still makes the whole call fail.
    if (name == "--help") {
      if (!noValue()) return false;
      options.help = true;
    } else if (name == "--check") {
      if (!noValue()) return false;
      options.check = true;
    } else if (name == "--version") {
      if (!noValue()) return false;
      options.version = true;
    } else if (name == "--lang") {
      if (!needValue("ja|en")) return false;
      if (value != "ja" && value != "en") {
        error = "--lang wants ja (Japanese) or en (English), not \"" + value + "\"";
        return false;
      }
      options.language = value;
    } else if (name == "--home") {
      // An empty value is the current directory, as no --home is: a desktop entry's
      // --home=%f is empty when it is started from the menu.
      if (!hasValue) {
        error = "--home needs DIR (--home=DIR)";
        return false;
      }
      options.home = value;
    } else if (name == "--demo") {
      if (!noValue()) return false;
      options.demo = true;
    } else if (name == "--mount") {
      if (!needValue("X:DIR")) return false;
      // Three characters are the least that hold a letter, a colon and some path: "B:/" passes,
      // "B:" does not. The size test comes first because the others index into the value.
      if (value.size() < 3 || !IsDriveLetter(value[0]) || value[1] != ':') {
        error = "--mount wants a drive letter, a colon and a host directory or disk image, as in --mount=B:/srv/pc98, not \"" +
                value + "\"";
        return false;
      }
      // A second directory for the same drive would leave the first one silently unused.
      for (const auto& mount : options.mounts) {
        // Stored letters are already upper case, so the new one is raised before comparing: "b:/x"
        // collides with an earlier "B:/y".
        if (mount.first != UpperDrive(value[0])) continue;
        error = std::string("--mount: drive ") + mount.first + ": is given twice";
        return false;
      }
      // "b:/srv/pc98" is stored as 'B' and "/srv/pc98". Whether the path exists is not looked at
      // here.
      options.mounts.emplace_back(UpperDrive(value[0]), value.substr(2));
    } else if (name == "--program") {
      if (!needValue("X:\\PATH\\QXMCUST.EXE")) return false;
      // The path must be absolute on its drive and name a file: "A:\X" is the shortest accepted,
      // while "A:X.EXE" and "A:\BIN\" are refused. Unlike a mount's letter, the drive letter keeps
      // the case it was given in.
      if (value.size() < 4 || !IsDriveLetter(value[0]) || value[1] != ':' || value[2] != '\\' ||
          value.back() == '\\') {
        error = "--program wants the DOS path of the program file, as in --program=A:\\BIN\\QXMCUST.EXE, not \"" +
                value + "\"";
        return false;
      }
      options.program = value;
    } else if (name == "--backend") {
      if (!needValue("NAME")) return false;
      if (value == "sdl") options.backend = BackendChoice::Sdl;
      else if (value == "headless") options.backend = BackendChoice::Headless;
      else if (value == "tty") options.backend = BackendChoice::Tty;
      else {
        error = "unknown backend \"" + value + "\" (choose sdl, tty or headless)";
        return false;
      }
    } else if (name == "--scale") {
      if (!needValue("N")) return false;
      // The digit test keeps out signs and fractions, and the two-character limit keeps atoi far
      // from overflow. "08" is taken as 8, but "016" is refused for its length.
      if (!IsDigits(value, 0, value.size()) || value.size() > 2 || std::atoi(value.c_str()) < 1 ||
          std::atoi(value.c_str()) > 16) {
        error = "--scale wants a whole number from 1 to 16, not \"" + value + "\"";
        return false;
      }
      options.scale = std::atoi(value.c_str());
      // Tells an explicit --scale=2 from the default, which is also 2.
      options.scaleGiven = true;
    } else if (name == "--scale-mode") {
      if (!needValue("MODE")) return false;
      if (value != "integer" && value != "smooth") {
        error = "unknown scale mode \"" + value + "\" (choose integer or smooth)";
        return false;
      }
      // Assigned either way, so a later --scale-mode=integer undoes an earlier smooth.
      options.smoothScaling = value == "smooth";
    } else if (name == "--fullscreen") {
      if (!noValue()) return false;
      options.fullscreen = true;
    } else if (name == "--keys") {
      if (!needValue("FILE")) return false;
      options.keysFile = value;
      keysFileGiven = true;
    } else if (name == "--keys-text") {
      // An empty script is a script too: the program then ends at its first wait for input.
      if (!hasValue) {
        error = "--keys-text needs a script (--keys-text=SCRIPT)";
        return false;
      }
      options.keysText = value;
      keysTextGiven = true;
    } else if (name == "--snap-dir") {
      if (!needValue("DIR")) return false;
      options.snapDir = value;
    } else if (name == "--clock") {
      if (!needValue("YYYY-MM-DDTHH:MM:SS")) return false;
      if (!IsClockText(value)) {
        error = "--clock wants a date and time as YYYY-MM-DDTHH:MM:SS, not \"" + value + "\"";
        return false;
      }
      options.clock = value;
    } else {
      error = "unknown option " + argument;
      return false;
    }
  }
  // The checks on combinations wait until all arguments are read, so the order of the options does
  // not matter. The flags also catch "--keys=FILE --keys-text=", where the inline script is empty.
  if (keysFileGiven && keysTextGiven) {
    error = "give the key script once: --keys=FILE or --keys-text=SCRIPT";
    return false;
  }
  options.keysGiven = keysFileGiven || keysTextGiven;
  // An empty "--home=" counts as not given, so it may stand beside --demo.
  if (options.demo && !options.home.empty()) {
    error = "--demo opens the demo disk as drive A:, which --home also names: give one of them";
    return false;
  }
  // With no --backend the choice is still Automatic here and a script is accepted; --backend=tty
  // or sdl together with a script is refused.
  if (options.keysGiven && options.backend != BackendChoice::Automatic &&
      options.backend != BackendChoice::Headless) {
    error = "a key script (--keys, --keys-text) is played by --backend=headless only";
    return false;
  }
  return true;
}

// One string built from adjacent literals, so each line must carry its own "\n" and each backslash
// shown is doubled. Names, limits and defaults are written out by hand: an option changed in
// ParseHostOptions has to be changed here too.
std::string UsageText() {
  return
      "usage: qxmcust [host options] [/options of QXMcust]\n"
      "\n"
      "Host options:\n"
      "  --home=DIR            mount DIR as drive A: with the program at A:\\QXMCUST.EXE\n"
      "                        (default: the current directory)\n"
      "  --demo                edit a fresh copy of the installed demo disk (drive A:)\n"
      "  --mount=X:DIR         mount DIR as drive X: (repeatable)\n"
      "                        DIR may also be a disk image (HDI, NHD, FDI, D88, raw\n"
      "                        floppy), FILE#N for the N-th partition of a hard disk\n"
      "  --program=X:\\PATH\\QXMCUST.EXE\n"
      "                        the DOS path of the program file; its directory holds\n"
      "                        QXMENU.DAT, QX.DEF and QXMCUST.HLP\n"
      "  --backend=sdl|tty|headless\n"
      "                        a window (default with a display), the terminal (default\n"
      "                        without one), or no screen, keys from a script (default\n"
      "                        when a script is given)\n"
      "  --scale=N             window size: N times 640 x 400 (default: 2, or 1 when\n"
      "                        that does not fit the screen)\n"
      "  --fullscreen          start in full screen (F11 switches)\n"
      "  --scale-mode=integer|smooth\n"
      "                        a resized or full-screen window: the largest whole\n"
      "                        scale that fits, with borders (default), or smooth\n"
      "                        scaling to fill\n"
      "  --keys=FILE           headless: the key script\n"
      "  --keys-text=SCRIPT    headless: the key script given inline\n"
      "  --snap-dir=DIR        headless: where SNAP writes its screen dumps\n"
      "  --clock=YYYY-MM-DDTHH:MM:SS\n"
      "                        freeze the clock at that date and time\n"
      "  --check [DIR|IMAGE ...]\n"
      "                        report what the editor would refuse, change or not see\n"
      "                        in the data file, QX.DEF, the help file and the batch\n"
      "                        file of --home's disk and of each disk named; writes\n"
      "                        nothing (exit 0 nothing found, 1 findings)\n"
      "  --lang=ja|en          the language of the screens (default: from LANGUAGE,\n"
      "                        LC_ALL, LC_MESSAGES, LANG; Japanese unless English)\n"
      "  --help, --version\n"
      "\n"
      "Options of QXMcust (the second character counts; / or - first):\n"
      "  /@  keep the screen        /[  keep the line mode     /G  plain display\n"
      "  /Dpath  the data file (the variable QXM_DAT wins over it)\n"
      "  /T /C /M /E /B /H /A  start on a settings screen: text colours, screen\n"
      "      colours, mouse, menu environment, batch, personal holidays, QXmanager\n"
      "\n"
      "Environment: QXM_DAT (data file), QXDEF (QX.DEF); DOS paths or host paths.\n"
      "Exit codes: 0 normal end; 255 the data file could not be read or is too large,\n"
      "or a front-end-processor block has no end line; 2 a usage error, no display\n"
      "for the window, a terminal smaller than 80 x 25, or a disk image that cannot be\n"
      "used; 3 the key script ran out while the program waited for input; 1 --check\n"
      "found something.\n"
      "\n"
      "The manual has the keys, key scripts and more: man qxmcust\n";
}

}  // namespace qxm
