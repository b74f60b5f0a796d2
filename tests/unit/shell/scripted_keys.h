// A backend for the prompt tests: every key the prompt reads is posted before it runs; a prompt
// that keeps waiting after them fails the test instead of spinning for ever.
#pragma once
#include <functional>
#include <stdexcept>

#include "machine/backend.h"

namespace qxm::test {

class ScriptedKeys final : public Backend {
 public:
  void InputDemand() override {
    if (whenWaiting) whenWaiting();
    if (++emptyDemands > 1000) throw std::runtime_error("the prompt is still waiting for a key");
  }
  int emptyDemands = 0;
  // Runs at every demand: a test looks at the screen while the prompt waits (a message box goes
  // with the key that closes it) and posts that key.
  std::function<void()> whenWaiting;
};

}  // namespace qxm::test
