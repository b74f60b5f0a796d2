// Build tool of the fuzz build: writes seed images for the disk_image target into a folder, made
// as the image-drive tests make theirs (mkfs.fat and mtools). Each seed is the target's input: a
// byte for the extension's hint (0: none; 1-5: HDI, NHD, FDI, raw floppy, D88) and the file.
// Usage: image_seeds OUTDIR
#include <iostream>

#include "../tests/e2e/pc98_images.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: image_seeds OUTDIR\n";
    return 2;
  }
  const pc98::fs::path out = argv[1];
  pc98::fs::create_directories(out);
  const pc98::fs::path work = out / "work";
  pc98::fs::create_directories(work);
  const std::vector<pc98::File> files = {{"QXMENU.DAT", "END OF QXMENUDAT\r\n"}};
  const std::string floppy = pc98::Floppy2hd(work, files);
  const std::string volume = pc98::PartitionVolume(work, 2, files);
  pc98::fs::remove_all(work);
  if (floppy.empty() || volume.empty()) {
    std::cerr << "image_seeds: mkfs.fat or mtools failed\n";
    return 1;
  }
  const std::string disk = pc98::HardDisk(3, {{1, volume, "MS-DOS"}});
  const struct {
    const char* name;
    char hint;
    std::string bytes;
  } seeds[] = {
      {"hdi", 1, pc98::Hdi(disk)},     {"nhd", 2, pc98::Nhd(disk)},
      {"fdi", 3, pc98::Fdi(floppy)},   {"raw-floppy", 4, floppy},
      {"d88", 5, pc98::D88(floppy)},   {"hdi-no-hint", 0, pc98::Hdi(disk)},
      {"d88-extra-sectors", 5, pc98::D88(floppy, false, {1024, 8, 154, '\x21', {0, 7}})},
      {"hdi-cut", 1, pc98::Hdi(pc98::HardDisk(5, {{1, volume, "MS-DOS"}, {3, volume, "CUT"}})).substr(0, 4096 + 500000)},
      {"nhd-sleeping", 2, pc98::Nhd(pc98::HardDisk(5, {{1, volume, "SLEEPS", false}, {3, volume, "ACTIVE"}}))},
  };
  for (const auto& seed : seeds) pc98::WriteFile(out / seed.name, std::string(1, seed.hint) + seed.bytes);
  return 0;
}
