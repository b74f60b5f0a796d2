// The program's own command-line options (see command_line.h).
#include "shell/command_line.h"

#include "shell/data_paths.h"
#include "shell/shell_state.h"

namespace qxm {
namespace {

void DirectStart(int item) {
  ShellState.directStart = 1;
  ShellState.directItem = item;
}

}  // namespace

void UpperCaseArgument(std::string& argument) {
  for (char& c : argument)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void ParseOption(const std::string& argument) {
  if (argument.size() < 2) return;
  switch (argument[1]) {
    case '@': ShellState.keepScreen = 1; break;
    case '[': ShellState.keepLineMode = 1; break;
    case 'D':
      ShellState.dataPath = DosPathFromHostText(argument.substr(2));
      ShellState.dataOptionGiven = 1;
      break;
    case 'G': ShellState.plainMode = 1; break;
    // T keeps whatever item an earlier option chose, so "/C /T" still opens the screen colours.
    case 'T': ShellState.directStart = 1; break;
    case 'C': DirectStart(1); break;
    case 'M': DirectStart(2); break;
    case 'E': DirectStart(3); break;
    case 'B': DirectStart(4); break;
    case 'H': DirectStart(5); break;
    case 'A': DirectStart(6); break;
    default: break;
  }
}

void ApplyOptions(const std::vector<std::string>& arguments) {
  for (std::string argument : arguments) {
    const std::string asGiven = argument;
    UpperCaseArgument(argument);
    // Upper-casing is the DOS rule for a DOS path; a host path (one holding "/") keeps its case,
    // since a host directory may hold qxmenu.dat and QXMENU.DAT side by side.
    if (argument.size() >= 2 && argument[1] == 'D' && asGiven.find('/', 2) != std::string::npos)
      argument = argument.substr(0, 2) + asGiven.substr(2);
    ParseOption(argument);
  }
}

}  // namespace qxm
