// The screen-saver page of the environment submenu.
#include "settings/settings_screens.h"

namespace qxm {

void RunSaverPage() {}

}  // namespace qxm
