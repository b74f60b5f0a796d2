// The save of a data file into a hard-disk image (make bench), in place: its cost follows what
// changed, not the image's size. One run saves the same edit into a 500 MB and into a 10 MB
// non-sparse HDI and times, beside them, an mcopy of the one file into the 500 MB image and a cp
// of that image; the counters are ratios of the medians: size_ratio (500 MB save / 10 MB save,
// at most 2), mcopy_ratio (500 MB save / mcopy; the program's own start-up and reads are the
// floor) and cp_ratio (500 MB save / cp, what a save that copies the image costs at least).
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
constexpr std::uint32_t kLargeCylinders = 4000;  // 500 MB
constexpr std::uint32_t kSmallCylinders = 80;    // 10 MB

void Put32(std::string& b, size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

bool Shell(const std::string& command) {
  return std::system(("PATH=\"$PATH:/usr/sbin:/sbin\" MTOOLS_SKIP_CHECK=1 MTOOLSRC=/dev/null LC_ALL=C " + command + " >/dev/null 2>&1").c_str()) == 0;
}

// An HDI of one FAT16 partition of the given cylinders from cylinder 1, written out in full (no
// holes), with a data file in it.
bool BuildImage(const fs::path& dir, const fs::path& image, std::uint32_t cylinders) {
  const fs::path volume = dir / "volume.fat";
  const fs::path data = dir / "QXMENU.DAT";
  std::ofstream(data, std::ios::binary) << "DATA_BACK:+\r\nOLD:1\r\n";
  if (!Shell("mkfs.fat --invariant -C -S 512 -g 8/32 -F 16 -M 0xF8 " + volume.string() + " " +
             std::to_string(cylinders * kCylinder / 1024)) ||
      !Shell("mcopy -i " + volume.string() + " " + data.string() + " ::/QXMENU.DAT"))
    return false;
  std::string header(4096, '\0');
  Put32(header, 8, 4096);
  Put32(header, 12, static_cast<std::uint32_t>((cylinders + 1) * kCylinder));
  Put32(header, 16, kSectorSize);
  Put32(header, 20, kSectors);
  Put32(header, 24, kHeads);
  Put32(header, 28, cylinders + 1);
  std::string firstCylinder(kCylinder, '\0');
  const size_t entry = kSectorSize;
  firstCylinder[entry] = '\xA0';
  firstCylinder[entry + 1] = '\xA1';
  firstCylinder[entry + 10] = 1;  // start cylinder 1
  firstCylinder[entry + 14] = static_cast<char>(cylinders & 0xFF);  // its last cylinder
  firstCylinder[entry + 15] = static_cast<char>(cylinders >> 8);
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

// One save of an edit of the data file into the image mounted as C:; its seconds, or a negative
// number when it failed.
double TimedSave(const fs::path& image, int round) {
  ResetDrives();
  std::string error;
  if (!MountImage('C', image.string(), error)) return -1;
  const std::string dataPath = ResolveDosPath("C:\\QXMENU.DAT", false);
  const std::string bakPath = ResolveDosPath("C:\\QXMENU.BAK", true);
  (void)SetDataText("DATA_BACK:+\r\nNEW:" + std::to_string(round) + "\r\n");
  const double start = Now();
  const bool saved = WriteBack(dataPath, bakPath, true).ok;
  const double seconds = Now() - start;
  ResetDrives();
  return saved ? seconds : -1;
}

void BM_ImageSaveInPlace(benchmark::State& state) {
  std::string pattern = (fs::temp_directory_path() / "qxm-bench-image-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    state.SkipWithError("cannot create a temporary directory");
    return;
  }
  const fs::path dir = pattern;
  const fs::path large = dir / "large.hdi", small = dir / "small.hdi";
  if (!BuildImage(dir, large, kLargeCylinders) || !BuildImage(dir, small, kSmallCylinders)) {
    state.SkipWithError("cannot build the images (mkfs.fat and mtools)");
    fs::remove_all(dir);
    return;
  }
  const fs::path file = dir / "QXMENU.DAT";
  const std::string target = large.string() + "@@" + std::to_string(4096 + kCylinder);
  std::vector<double> larges, smalls, mcopies, copies;
  int round = 0;
  for (auto _ : state) {
    const double largeSave = TimedSave(large, ++round), smallSave = TimedSave(small, round);
    std::ofstream(file, std::ios::binary) << "DATA_BACK:+\r\nMCOPY:" << round << "\r\n";
    double start = Now();
    const bool copiedIn = Shell("mcopy -o -i " + target + " " + file.string() + " ::/QXMENU.DAT");
    const double mcopy = Now() - start;
    start = Now();
    const bool copied = Shell("cp " + large.string() + " " + (dir / "copy.hdi").string());
    const double copy = Now() - start;
    fs::remove(dir / "copy.hdi");
    if (largeSave < 0 || smallSave < 0 || !copiedIn || !copied) {
      state.SkipWithError("a save, the mcopy or the cp failed");
      break;
    }
    state.SetIterationTime(largeSave);
    larges.push_back(largeSave);
    smalls.push_back(smallSave);
    mcopies.push_back(mcopy);
    copies.push_back(copy);
  }
  // Medians: the machine is shared, and one slow round of either should not decide the ratio.
  auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  if (!larges.empty() && median(smalls) > 0 && median(mcopies) > 0 && median(copies) > 0) {
    state.counters["save500_seconds"] = median(larges);
    state.counters["save10_seconds"] = median(smalls);
    state.counters["size_ratio"] = median(larges) / median(smalls);
    state.counters["mcopy_ratio"] = median(larges) / median(mcopies);
    state.counters["cp_ratio"] = median(larges) / median(copies);
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_ImageSaveInPlace)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
