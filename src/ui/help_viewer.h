// The help viewer: one numbered page of the help file shown in the work area.
#pragma once

namespace qxm {

void ShowHelpPage(int n);

}  // namespace qxm
