// The base batch and the caller's call line (see menu_batch.h).
#include "store/menu_batch.h"

#include <cstring>
#include <vector>

#include "store/text_store.h"

namespace qxm {

BatchSettingsRec BatchSettings;
BatchSettingsRec LoadedBatch;

bool BatchMethodChanged(const BatchSettingsRec& loaded, const BatchSettingsRec& current) {
  return current.tmpBatch != loaded.tmpBatch ||
         std::strcmp(current.tmpBatDrive, loaded.tmpBatDrive) != 0 ||
         std::strcmp(current.tmpBatName, loaded.tmpBatName) != 0 ||
         std::strcmp(current.batName, loaded.batName) != 0;
}

MenuBatchPaths BuildMenuBatchPaths(const std::string& programDir, const BatchSettingsRec& loaded,
                                   const BatchSettingsRec& current) {
  MenuBatchPaths paths;
  const std::string menuBat = programDir + "\\MENU.BAT";
  const std::string currentTemp = std::string(current.tmpBatDrive) + current.tmpBatName;
  if (!loaded.tmpBatch) {
    // Without a temporary batch the caller is MENU.BAT itself, whatever the method is now.
    paths.callKey = menuBat;
    paths.caller = menuBat;
    paths.base = programDir + "\\" + current.batName;
    paths.hasTempLine = true;
    paths.tempLine = currentTemp;
    return paths;
  }
  paths.callKey = programDir + "\\" + loaded.batName;
  paths.caller = std::string(loaded.tmpBatDrive) + loaded.tmpBatName;
  if (!current.tmpBatch) {
    paths.base = menuBat;
  } else {
    paths.base = programDir + "\\" + current.batName;
    paths.hasTempLine = true;
    paths.tempLine = currentTemp;
  }
  return paths;
}

std::string BaseBatchText(const MenuBatchPaths& paths) {
  std::string text = "ECHO OFF\r\nQXMENU /%1 /%2 /%3 /%4 /%5\r\nECHO OFF\r\n";
  if (paths.hasTempLine) text += paths.tempLine + "\r\n";
  return text;
}

bool RewriteCallLine(const std::string& caller, const MenuBatchPaths& paths,
                     std::string& rewritten) {
  // The caller's bytes as a text block, searched by the store's own key match.
  std::vector<char> bytes(caller.begin(), caller.end());
  bytes.resize(caller.size() + 16, '\0');
  TextBlock block{bytes.data(), static_cast<int>(caller.size()),
                  static_cast<int>(caller.size()) - 1};
  // A call line that is the file's first line counts too (a caller may be that one line).
  const int line = FindLineAt(block, 0, paths.callKey.c_str());
  if (line < 0) return false;
  // The arguments: the rest of the line, TABs dropped, up to ";" or the line end, whole.
  std::vector<char> arguments(caller.size() + 1, '\0');
  (void)FindValue(block, line, paths.callKey.c_str(), arguments.data(),
                  static_cast<int>(arguments.size()));
  rewritten = caller.substr(0, line) + paths.base + arguments.data() + "\r\n" +
              caller.substr(NextLine(block, line));
  return true;
}

}  // namespace qxm
