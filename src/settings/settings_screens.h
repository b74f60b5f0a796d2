// Entry routines of the settings screens opened from the main screen's settings list.
#pragma once

namespace qxm {

// Each returns 0 (back to the main screen) or 1 (quit request).
int RunTextColours();
int RunScreenColours();
int RunMouseSettings();
int RunEnvironmentMenu();
int RunBatchMenu();

// Pages of the two submenus that live in files of their own.
void RunSaverPage();
void RunFepRegistration();

}  // namespace qxm
