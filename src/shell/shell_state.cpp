// The shell's global records (see shell_state.h).
#include "shell/shell_state.h"

namespace qxm {

ShellStateRec ShellState;

}  // namespace qxm
