// The base batch the launcher runs under (MENU.BAT, or BAT_NAME: with a temporary batch): the
// four batch settings, the paths of the rewrite, the new base batch and the caller's call line.
// Text rules only; the shell writes the files.
#pragma once
#include <string>

namespace qxm {

// The four temporary-batch settings. BatchSettings is what the batch page edits; LoadedBatch
// holds them as loaded, so that the exit can tell whether the batch method changed.
struct BatchSettingsRec {
  int tmpBatch = 1;          // TMP_BATCH:
  char tmpBatDrive[16] = {}; // TMP_BAT_DRIVE:
  char tmpBatName[16] = {};  // TMP_BAT_NAME:
  char batName[16] = {};     // BAT_NAME:
};
extern BatchSettingsRec BatchSettings;
extern BatchSettingsRec LoadedBatch;

bool BatchMethodChanged(const BatchSettingsRec& loaded, const BatchSettingsRec& current);

// The DOS paths of a rewrite, chosen by the loaded method.
struct MenuBatchPaths {
  std::string callKey;   // what the old call line begins with
  std::string caller;    // the file holding that call line
  std::string base;      // the new base batch
  bool hasTempLine = false;
  std::string tempLine;  // the temporary batch the new base batch ends with
};
MenuBatchPaths BuildMenuBatchPaths(const std::string& programDir, const BatchSettingsRec& loaded,
                                   const BatchSettingsRec& current);

// The new base batch, CR LF lines.
std::string BaseBatchText(const MenuBatchPaths& paths);

// The caller's text with its first line that begins (after blanks) with the old call key made
// to call the new base batch with the same arguments; every other byte stays as it was, the
// lines after the call line included. False when no line calls the old base batch.
bool RewriteCallLine(const std::string& caller, const MenuBatchPaths& paths, std::string& rewritten);

}  // namespace qxm
