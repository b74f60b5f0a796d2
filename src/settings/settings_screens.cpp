// The settings screens' entry points; each page arrives with its own screen, until then an
// entry returns to the main screen at once.
#include "settings/settings_screens.h"

namespace qxm {

int RunTextColours() { return 0; }
int RunScreenColours() { return 0; }
int RunMouseSettings() { return 0; }
int RunEnvironmentMenu() { return 0; }
int RunBatchMenu() { return 0; }

}  // namespace qxm
