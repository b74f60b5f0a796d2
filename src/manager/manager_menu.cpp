// The manager submenu: seven entries for the companion manager's settings and lists. Opened from
// the main screen's settings list (entry 6) or as the start page (option A).
#include "manager/manager_screens.h"
#include "settings/submenu.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

// The selected entry, kept for the whole run.
int selectedEntry = 0;

constexpr void (*kPages[])() = {RunSchedulerPage,      RunModemPage,
                                RunAddressFilesPage,   RunMemoryDialPage,
                                RunExternalProgramsPage, RunPagerDialPage,
                                RunPagerMessagesPage};

}  // namespace

// Unlike the settings submenus, a click on the Comment box toggles comment keeping here.
int RunManagerMenu() {
  return RunSubmenu({.title = N_("ＱＸｍａｎａｇｅｒの設定"), .list = 2, .digits = 7, .mouseComment = true,
                     .selected = &selectedEntry, .pages = kPages});
}

}  // namespace qxm
