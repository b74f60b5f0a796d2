// The personal holidays calendar; opened from the main screen's settings list.
// Until the page exists it returns to the main screen at once.
#include "manager/manager_screens.h"

namespace qxm {

int RunPersonalHolidays() { return 0; }

}  // namespace qxm
