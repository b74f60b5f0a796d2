// The manager submenu and its pages; opened from the main screen's settings list.
// Until the page exists it returns to the main screen at once.
#include "manager/manager_screens.h"

namespace qxm {

int RunManagerMenu() { return 0; }

}  // namespace qxm
