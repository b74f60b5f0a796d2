// Runs the settings screen of an item of the main screen's settings list; installed as
// RunSettingsScreenHook by the start-up and used for a direct start.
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
    // FIXME: personal holidays (5) and the QXmanager settings (6) return to the main screen
    // until their screens exist.
    default: return 0;
  }
}

void InstallSettingsDispatch() { RunSettingsScreenHook = RunSettingsScreen; }

}  // namespace qxm
