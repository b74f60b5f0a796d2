// The two editor options that govern writing, toggled by U and B on every top-level screen.
#pragma once

namespace qxm {

// which 0: backup (DATA_BACK:), 1: comment keeping (COMMENT:). Written into the store at once.
void ToggleOption(int which);
// Reports a broken front-end-processor block n and ends the program with exit code 255.
[[noreturn]] void ReportBadFepData(int n);

}  // namespace qxm
