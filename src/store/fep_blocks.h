// The front-end-processor blocks: the ten names and the integrity check of the blocks.
#pragma once

namespace qxm {

extern char FepNames[10][16];

// Fills FepNames from the DataBuffer; returns -1 when every block is sound, else the number of
// the first block whose header has no later end line (the caller reports it and ends).
int LoadFepNames();

}  // namespace qxm
