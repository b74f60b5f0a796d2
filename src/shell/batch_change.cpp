// The batch-method check run by the rewrite prompt before the data file is written.
#include <cstring>

#include "shell/rewrite_prompt.h"
#include "shell/shell_state.h"

namespace qxm {
namespace {

bool BatchMethodChanged() {
  return BatchSettings.tmpBatch != LoadedBatch.tmpBatch ||
         std::strcmp(BatchSettings.tmpBatDrive, LoadedBatch.tmpBatDrive) != 0 ||
         std::strcmp(BatchSettings.tmpBatName, LoadedBatch.tmpBatName) != 0 ||
         std::strcmp(BatchSettings.batName, LoadedBatch.batName) != 0;
}

}  // namespace

int CheckBatchChange() {
  if (!BatchMethodChanged()) return 1;
  // FIXME: ask whether to rewrite the base batch and write it (MENU.BAT or BAT_NAME:) once the
  // batch writer exists; until then no page changes these settings, and the data file is still
  // written rather than lost.
  return 1;
}

}  // namespace qxm
