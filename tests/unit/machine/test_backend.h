// A backend for the screen model's tests: counts the model's calls, lets a test act on them.
#pragma once
#include <functional>

#include "machine/backend.h"

namespace qxm::test {

struct TestBackend final : Backend {
  int demands = 0;
  int beforeReads = 0, afterReads = 0;
  int beepHz = 0, beepMilliseconds = 0, beeps = 0;
  std::function<void(int demand)> onDemand;
  std::function<void()> beforeRead, afterRead;

  void InputDemand() override {
    ++demands;
    if (onDemand) onDemand(demands);
  }
  void BeforeMouseRead() override {
    ++beforeReads;
    if (beforeRead) beforeRead();
  }
  void AfterMouseRead() override {
    ++afterReads;
    if (afterRead) afterRead();
  }
  void Beep(int hz, int milliseconds) override {
    ++beeps;
    beepHz = hz;
    beepMilliseconds = milliseconds;
  }
};

// Installs a fresh TestBackend for the scope of a test and puts the null backend back after it.
struct ScopedTestBackend {
  TestBackend backend;
  ScopedTestBackend() { InstallBackend(&backend); }
  ~ScopedTestBackend() { InstallBackend(nullptr); }
  TestBackend* operator->() { return &backend; }
};

}  // namespace qxm::test
