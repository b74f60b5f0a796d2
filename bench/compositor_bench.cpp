// Compositor cost against a plain copy of the frame's bytes (make bench). A full frame of mixed
// kanji and ANK text, reverse and blinking cells over filled graphics should cost at most three
// copies; the "copies" counter of BM_ComposeFrame says how many it costs.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstring>
#include <memory>

#include "screen/host/compositor.h"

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
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

double CopySeconds(const FramePixel* from, FramePixel* to, int rounds) {
  const double start = Seconds();
  for (int i = 0; i < rounds; ++i) {
    std::memcpy(to, from, qxm::kFramePixels * sizeof(FramePixel));
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  return (Seconds() - start) / rounds;
}

void BM_ComposeFrame(benchmark::State& state) {
  auto model = BusyScreen();
  auto frame = std::make_unique<FramePixel[]>(qxm::kFramePixels);
  auto copy = std::make_unique<FramePixel[]>(qxm::kFramePixels);
  qxm::BlinkPhase phase = qxm::kVisiblePhase;
  int64_t frames = 0;
  const double start = Seconds();
  for (auto _ : state) {
    phase.glyphsShown = (frames & 1) == 0;
    qxm::ComposeFrame(*model, phase, frame.get());
    benchmark::DoNotOptimize(frame.get());
    benchmark::ClobberMemory();
    ++frames;
  }
  const double composeSeconds = (Seconds() - start) / static_cast<double>(frames);
  state.counters["copies"] = composeSeconds / CopySeconds(frame.get(), copy.get(), 200);
  state.SetBytesProcessed(frames * qxm::kFramePixels * static_cast<int64_t>(sizeof(FramePixel)));
}
BENCHMARK(BM_ComposeFrame);

void BM_CopyFrame(benchmark::State& state) {
  auto from = std::make_unique<FramePixel[]>(qxm::kFramePixels);
  auto to = std::make_unique<FramePixel[]>(qxm::kFramePixels);
  std::memset(from.get(), 0x5A, qxm::kFramePixels * sizeof(FramePixel));
  for (auto _ : state) {
    std::memcpy(to.get(), from.get(), qxm::kFramePixels * sizeof(FramePixel));
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * qxm::kFramePixels * static_cast<int64_t>(sizeof(FramePixel)));
}
BENCHMARK(BM_CopyFrame);

}  // namespace
