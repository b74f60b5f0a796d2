// A save into a disk image that costs what changed: mtools works on a sparse scratch file of the
// image's size holding only what it reads (the volume's boot sector, FATs and root directory,
// every directory of the volume, and the clusters of the files the save replaces); what differs
// afterwards in the places mtools can have written (those, and the clusters it newly allocated)
// is the set of sectors the save writes into the image in place, under the journal.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/file_ops.h"
#include "store/journal.h"

namespace qxm {

struct FatScratch {
  std::string path;               // the scratch file (an own name beside the image)
  std::uint64_t volumeStart = 0;  // the volume's first byte in the image file
  std::uint32_t bytesPerSector = 0, clusterBytes = 0;
  std::uint64_t dataStart = 0;  // from the volume's start
  std::uint32_t clusters = 0;
  bool fat12 = false;
  std::string oldFat;                      // the first FAT as the image holds it
  std::vector<std::uint32_t> copied;       // the clusters copied into the scratch
};

// Builds the scratch for a save of the files at the image paths ("QX/QXMENU.DAT", the image's
// names), each marked whether it exists in the image (else the save creates it). usable false (and nothing left) when the volume is not one
// this can be done for (FAT32, a name it cannot find, a damaged chain): the save then copies the
// whole image. 0 or the errno of a failure.
[[nodiscard]] int BuildFatScratch(const FileOps& ops, const std::string& image, std::uint64_t imageSize,
                                  std::uint64_t volumeStart,
                                  const std::vector<std::pair<std::string, bool>>& imagePaths,
                                  FatScratch& scratch, bool& usable);

// The bytes mtools changed in the scratch, as runs of the new bytes and of the image's old ones.
[[nodiscard]] int ChangedRuns(const std::string& image, const FatScratch& scratch, std::vector<PatchRun>& after,
                              std::vector<PatchRun>& before);

}  // namespace qxm
