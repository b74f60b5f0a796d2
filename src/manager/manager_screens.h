// Entry routines of the manager's screens opened from the main screen's settings list.
#pragma once

namespace qxm {

// Each returns 0 (back to the main screen) or 1 (quit request).
int RunPersonalHolidays();
int RunManagerMenu();

}  // namespace qxm
