// Compositor cost against its anchor, a plain copy of the frame's bytes, measured turn about in
// the same loop so that a machine that gets busier slows both alike (make bench). The "copies"
// counter is the median of compose time / copy time over the iterations; it should be at most 2.
//   BM_ComposeFrame    the whole frame of a busy screen (mixed kanji and ANK text, reverse and
//                      blinking cells over filled graphics), the blink phase changing each time
//   BM_ComposeChanges  the frame composer after what a key on the main screen changes: the
//                      highlight bar moves one item (its text row and its graphics lines)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "host/compositor.h"

namespace {

using qxm::FramePixel;

std::unique_ptr<qxm::ScreenModel> BusyScreen() {
  auto model = std::make_unique<qxm::ScreenModel>();
  model->graphicsOn = true;
  model->sixteenColour = true;
  for (int i = 0; i < 16; ++i) {
    model->palette[i][0] = static_cast<uint8_t>(i);
    model->palette[i][1] = static_cast<uint8_t>(15 - i);
    model->palette[i][2] = static_cast<uint8_t>((i * 5) & 15);
  }
  // Filled panels of every colour, with edges that do not fall on cell boundaries.
  for (int y = 0; y < qxm::kGraphicsHeight; ++y)
    for (int x = 0; x < qxm::kGraphicsWidth; ++x)
      model->pages[0][y * qxm::kGraphicsWidth + x] = static_cast<uint8_t>(((x + 3) / 37 + (y + 5) / 23) & 15);
  // Every row: a run of kanji (two cells each), ANK text, reverse and blinking cells, spaces.
  for (int row = 0; row < qxm::kTextRows; ++row) {
    for (int col = 0; col < qxm::kTextColumns; ++col) {
      qxm::TextCell& cell = model->text[row * qxm::kTextColumns + col];
      const int part = col / 20;
      if (part == 0) {
        const uint16_t left = static_cast<uint16_t>((0x30 + row - 0x20) + (0x21 + col / 2) * 256);
        cell.code = (col & 1) ? static_cast<uint16_t>(left | 0x8000) : left;
        cell.attr = 0xE1;
      } else if (part == 1) {
        cell.code = static_cast<uint16_t>('A' + (col + row) % 26);
        cell.attr = 0xC1;
      } else if (part == 2) {
        cell.code = static_cast<uint16_t>(0xB1 + col % 40);
        cell.attr = (col & 1) ? 0xA5 : 0x23;  // reverse, blinking
      } else {
        cell.code = 0x20;
        cell.attr = 0xE1;
      }
    }
  }
  model->cursorVisible = true;
  model->cursorCol = 10;
  model->cursorRow = 5;
  return model;
}

double Seconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Times `compose` (which returns the frame it made) and a copy of that frame to another place,
// as a backend's upload would, turn about; reports the compose time as the iteration's and the
// median ratio as "copies".
template <typename Compose>
void AgainstCopy(benchmark::State& state, Compose compose) {
  auto to = std::make_unique<FramePixel[]>(qxm::kFramePixels);
  std::vector<double> ratios;
  int64_t frames = 0;
  for (auto _ : state) {
    const double start = Seconds();
    const FramePixel* frame = compose(frames++);
    const double composed = Seconds();
    std::memcpy(to.get(), frame, qxm::kFramePixels * sizeof(FramePixel));
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
    const double copied = Seconds();
    state.SetIterationTime(composed - start);
    ratios.push_back((composed - start) / (copied - composed));
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["copies"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
  state.SetBytesProcessed(frames * qxm::kFramePixels * static_cast<int64_t>(sizeof(FramePixel)));
}

void BM_ComposeFrame(benchmark::State& state) {
  auto model = BusyScreen();
  auto frame = std::make_unique<FramePixel[]>(qxm::kFramePixels);
  AgainstCopy(state, [&](int64_t n) {
    qxm::BlinkPhase phase = qxm::kVisiblePhase;
    phase.glyphsShown = (n & 1) == 0;
    qxm::ComposeFrame(*model, phase, frame.get());
    benchmark::DoNotOptimize(frame.get());
    benchmark::ClobberMemory();
    return frame.get();
  });
}
BENCHMARK(BM_ComposeFrame)->UseManualTime();

void BM_ComposeChanges(benchmark::State& state) {
  auto model = BusyScreen();
  qxm::FrameComposer composer;
  composer.Compose(*model, qxm::kVisiblePhase);
  constexpr int kItemRows[2] = {8, 10};
  AgainstCopy(state, [&](int64_t n) {
    // The bar leaves one item and lands on the other: both text rows and their 32 lines change.
    for (int i = 0; i < 2; ++i) {
      const int row = kItemRows[(n + i) & 1];
      const uint8_t colour = i == 0 ? 9 : 4;
      for (int col = 20; col < 60; ++col) model->text[row * qxm::kTextColumns + col].attr = i == 0 ? 0xC5 : 0xC1;
      for (int y = row * 16; y < row * 16 + 16; ++y)
        std::memset(model->pages[0] + y * qxm::kGraphicsWidth + 160, colour, 320);
    }
    const FramePixel* frame = composer.Compose(*model, qxm::kVisiblePhase);
    benchmark::DoNotOptimize(frame);
    benchmark::ClobberMemory();
    return frame;
  });
}
BENCHMARK(BM_ComposeChanges)->UseManualTime();

}  // namespace
