// The data file as the start-up reads it: every reader of the editor's settings, the function-key
// labels, the front-end-processor names and the menu model's index, then every title and
// submenu loaded as the dialogs load them. The text sits in a buffer of exactly its size, so a
// reader that steps past the text's end is caught; no reader may change the text.
#include <cstring>

#include "fuzz_support.h"
#include "menu/function_keys.h"
#include "menu/menu_model.h"
#include "shell/startup.h"
#include "store/fep_blocks.h"
#include "store/text_store.h"

using namespace qxm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > static_cast<size_t>(kDataCapacity)) return 0;  // refused at start-up
  const std::string input = fuzz::Bytes(data, size);
  fuzz::ExactText text(input, static_cast<int>(size));
  fuzz::DataBufferAs installed(text);

  ReadStartupSettings();
  InitSettingsLabels();
  RecountMenu();
  BuildFunctionKeyLabels();
  (void)LoadFepNames();
  for (auto& name : FepNames) FUZZ_CHECK(fuzz::Terminated(name, sizeof name));

  const int titles = MenuIndex.lastIndex[1] + 1 + (MenuIndex.lastIndex[2] + 1);
  FUZZ_CHECK(MenuIndex.lastIndex[1] >= -1 && MenuIndex.lastIndex[1] <= 7);
  FUZZ_CHECK(MenuIndex.lastIndex[2] >= -1 && MenuIndex.lastIndex[2] <= 7);
  FUZZ_CHECK(MenuIndex.lastIndex[2] < 0 || MenuIndex.lastIndex[1] == 7);
  for (auto& label : MenuIndex.labels) FUZZ_CHECK(fuzz::Terminated(label, sizeof label));

  for (int n = 0; n < titles; ++n) {
    FUZZ_CHECK(TitleStart(n) >= 0 && TitleStart(n) <= TitleEnd(n) && TitleEnd(n) <= text.block().Size());
    LoadTitleName(n);
    FUZZ_CHECK(fuzz::Terminated(RecordBody.titleName, sizeof RecordBody.titleName));
    const int submenus = LoadSubmenuNames(n);
    FUZZ_CHECK(submenus >= -1 && submenus == RecordBody.lastSubmenu && RecordBody.lastSubmenu < kMaxSubmenus);
    for (auto& name : RecordBody.submenuNames) FUZZ_CHECK(fuzz::Terminated(name, sizeof name));
    LoadTitleBody(n);
    FUZZ_CHECK(RecordBody.fep >= 0 && RecordBody.fep <= 9);
    for (auto& line : RecordBody.lines) FUZZ_CHECK(fuzz::Terminated(line, sizeof line));
    for (int k = 0; k <= RecordBody.lastSubmenu; ++k) {
      LoadSubmenuBody(n, k);
      FUZZ_CHECK(RecordBody.blockStart <= RecordBody.blockEnd);
      FUZZ_CHECK(RecordBody.blockEnd <= text.block().Size());
      FUZZ_CHECK(fuzz::Terminated(RecordBody.submenuName, sizeof RecordBody.submenuName));
      for (auto& line : RecordBody.lines) FUZZ_CHECK(fuzz::Terminated(line, sizeof line));
    }
  }
  FUZZ_CHECK(DataText() == input);  // reading changes nothing
  return 0;
}
