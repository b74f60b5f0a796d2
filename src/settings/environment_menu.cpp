// The menu environment submenu and its pages; opened from the main screen's settings list.
// Until the page exists it returns to the main screen at once.
#include "settings/settings_screens.h"

namespace qxm {

int RunEnvironmentMenu() { return 0; }

}  // namespace qxm
