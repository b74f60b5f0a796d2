// The program's own command-line options (the second character of each argument), applied by
// the start-up to the shell state.
#pragma once
#include <string>
#include <vector>

namespace qxm {

// Upper-cases the ASCII letters of an argument in place, as every argument is before it is read.
void UpperCaseArgument(std::string& argument);

// ParseOption: applies one upper-cased argument by its second character: "@" keep the screen,
// "[" keep the line mode, "D" the data file (the rest of the argument), "G" the plain display
// mode, "T" a direct start on the item chosen so far, "C" "M" "E" "B" "H" "A" a direct start on
// settings item 1-6. Arguments shorter than two characters and other letters change nothing.
void ParseOption(const std::string& argument);

// The start-up's option step: each argument from the first to the last upper-cased and applied.
void ApplyOptions(const std::vector<std::string>& arguments);

}  // namespace qxm
