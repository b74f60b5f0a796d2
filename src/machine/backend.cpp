// The active backend: a null one (no input, nothing shown) until the shell installs another.
#include "machine/backend.h"

namespace qxm {
namespace {

class NullBackend final : public Backend {
 public:
  void InputDemand() override {}
};

NullBackend nullBackend;
Backend* active = &nullBackend;

}  // namespace

Backend& ActiveBackend() { return *active; }
void InstallBackend(Backend* backend) { active = backend ? backend : &nullBackend; }

}  // namespace qxm
