// The help file: one buffer of 15360 bytes loaded at start-up; pages found by key.
#pragma once
#include <string>
#include "store/text_store.h"

namespace qxm {

constexpr int kHelpCapacity = 15360;
extern TextBlock HelpText;
extern int helpLoaded;

void LoadHelpFile(const std::string& hostPath);
// The lines of page n (between "HELP_PAGE"+n and the next "HELP_PAGE_END"+n); false when the
// page or its end line is missing. firstLine: the offset of the page's first text line (the line
// after the start line); endLine: the offset of the end line; the page is the lines between.
bool FindHelpPage(int n, int& firstLine, int& endLine);

}  // namespace qxm
