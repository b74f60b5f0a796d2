// The front-end-processor registration of the batch submenu.
#include "settings/settings_screens.h"

namespace qxm {

void RunFepRegistration() {}

}  // namespace qxm
