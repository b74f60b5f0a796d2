// Runs the settings screen of an item of the main screen's settings list; installed as
// RunSettingsScreenHook by the start-up and used for a direct start.
#include "manager/manager_screens.h"
#include "menu/main_screen.h"
#include "settings/settings_screens.h"
#include "shell/startup.h"

namespace qxm {

int RunSettingsScreen(int item) {
  switch (item) {
    case 0: return RunTextColours();
    case 1: return RunScreenColours();
    case 2: return RunMouseSettings();
    case 3: return RunEnvironmentMenu();
    case 4: return RunBatchMenu();
    case 5: return RunPersonalHolidays();
    case 6: return RunManagerMenu();
    default: return 0;
  }
}

void InstallSettingsDispatch() { RunSettingsScreenHook = RunSettingsScreen; }

}  // namespace qxm
