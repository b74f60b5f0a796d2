// Entry routines of the manager's screens: the two opened from the main screen's settings list,
// and the pages of the manager submenu.
#pragma once

namespace qxm {

// Each returns 0 (back to the main screen) or 1 (quit request).
int RunPersonalHolidays();
int RunManagerMenu();

// The pages of the manager submenu; they take no arguments and return nothing.
void RunSchedulerPage();
void RunModemPage();
void RunAddressFilesPage();
void RunMemoryDialPage();
void RunExternalProgramsPage();
void RunPagerDialPage();
void RunPagerMessagesPage();

}  // namespace qxm
