// The editor's live display state, shared by every widget and set up by the shell at start-up.
#include "ui/ui_state.h"

namespace qxm {

UiState Ui;

// Stays empty until the shell installs its exit sequence; a fatal end without it still exits.
void (*ShutdownScreenHook)() = nullptr;

}  // namespace qxm
