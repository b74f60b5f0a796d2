// The save of a data file into a 200 MB hard-disk image (make bench), against a plain cp of the
// same image in the same run: the copy beside the image is the save's main cost, so the ratio of
// the medians (counter cp_ratio) says what the mtools step, the sync and the rename add. Where
// the file system has reflinks the save is far cheaper than the cp.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <time.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine/services.h"
#include "shell/write_back.h"
#include "store/text_store.h"

namespace fs = std::filesystem;
using namespace qxm;

namespace {

constexpr std::uint32_t kSectorSize = 512, kSectors = 32, kHeads = 8;
constexpr std::uint64_t kCylinder = kSectorSize * kSectors * kHeads;  // 128 KB
constexpr std::uint32_t kVolumeCylinders = 1600;                        // 200 MB

void Put32(std::string& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

bool Shell(const std::string& command) {
  return std::system(("PATH=\"$PATH:/usr/sbin:/sbin\" MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null LC_ALL=C " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// An HDI of one FAT16 partition of 200 MB from cylinder 1, written out in full (no holes), with
// a data file in it.
bool BuildImage(const fs::path& dir, const fs::path& image) {
  const fs::path volume = dir / "volume.fat";
  const fs::path data = dir / "QXMENU.DAT";
  std::ofstream(data, std::ios::binary) << "DATA_BACK:+\r\nOLD:1\r\n";
  if (!Shell("mkfs.fat --invariant -C -S 512 -g 8/32 -F 16 -M 0xF8 " + volume.string() + " " +
             std::to_string(kVolumeCylinders * kCylinder / 1024)) ||
      !Shell("mcopy -i " + volume.string() + " " + data.string() + " ::/QXMENU.DAT"))
    return false;
  std::string header(4096, '\0');
  Put32(header, 8, 4096);
  Put32(header, 12, static_cast<std::uint32_t>((kVolumeCylinders + 1) * kCylinder));
  Put32(header, 16, kSectorSize);
  Put32(header, 20, kSectors);
  Put32(header, 24, kHeads);
  Put32(header, 28, kVolumeCylinders + 1);
  std::string firstCylinder(kCylinder, '\0');
  const size_t entry = kSectorSize;
  firstCylinder[entry] = '\xA0';
  firstCylinder[entry + 1] = '\xA1';
  firstCylinder[entry + 10] = 1;  // start cylinder 1
  std::ofstream out(image, std::ios::binary);
  out << header << firstCylinder;
  std::ifstream in(volume, std::ios::binary);
  // Every byte written, so that the copy costs what a real image's copy costs.
  std::string chunk(1 << 20, '\0');
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0)
    out.write(chunk.data(), in.gcount());
  fs::remove(volume);
  return static_cast<bool>(out);
}

// <chrono> does not build with the Shift-JIS execution character set.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

void BM_ImageSave200MB(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "qxm-bench-image-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary directory");
    return;
  }
  const fs::path dir = pattern;
  const fs::path image = dir / "work.hdi";
  if (!BuildImage(dir, image)) {
    state.SkipWithError("cannot build the image (mkfs.fat and mtools)");
    fs::remove_all(dir);
    return;
  }
  std::vector<double> saves, copies;
  int round = 0;
  for (auto _ : state) {
    ResetDrives();
    std::string error;
    if (!MountImage('C', image.string(), error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const std::string dataPath = ResolveDosPath("C:\\QXMENU.DAT", false);
    const std::string bakPath = ResolveDosPath("C:\\QXMENU.BAK", true);
    (void)SetDataText("DATA_BACK:+\r\nNEW:" + std::to_string(++round) + "\r\n");

    const double saveStart = Now();
    const SaveResult written = WriteBack(dataPath, bakPath, true);
    std::string message;
    const bool saved = written.ok && SaveImageDrives(message);
    const double save = Now() - saveStart;
    if (!saved) {
      state.SkipWithError("the save failed");
      break;
    }
    const double copyStart = Now();
    const bool copied = Shell("cp " + image.string() + " " + (dir / "copy.hdi").string());
    const double copy = Now() - copyStart;
    fs::remove(dir / "copy.hdi");
    if (!copied) {
      state.SkipWithError("cp failed");
      break;
    }
    state.SetIterationTime(save);
    saves.push_back(save);
    copies.push_back(copy);
  }
  ResetDrives();
  // Medians: the machine is shared, and one slow round of either should not decide the ratio.
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  if (!copies.empty() && median(copies) > 0) {
    state.counters["cp_seconds"] = median(copies);
    state.counters["save_seconds"] = median(saves);
    state.counters["cp_ratio"] = median(saves) / median(copies);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ImageSave200MB)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
