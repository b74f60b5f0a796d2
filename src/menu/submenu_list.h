// The submenu list of one title.
#pragma once

namespace qxm {

extern int submenuCursor;
void RunSubmenuList(int n);

}  // namespace qxm
