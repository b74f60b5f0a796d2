// The stores of the settings and manager pages on any data file, as a page leaves them when the
// user changes nothing: the saver list, the personal holidays of each month, the manager's five
// lists and the palette sets. Loaded, stored and loaded again, each reads back what was loaded
// (the list blocks without their empty entries), and a second store leaves the text byte for byte
// as the first did. The input is a data file, optionally followed by "\0OPS\0" and the choices
// of the steps; a refused store changes nothing and the text stays inside the store.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "manager/holiday_store.h"
#include "manager/manager_lists.h"
#include "settings/palette_sets.h"
#include "store/saver_list.h"
#include "store/text_store.h"

using namespace qxm;

namespace {

void CheckStore() {
  FUZZ_CHECK(DataBuffer.usedLength >= -1 && DataBuffer.Size() <= kDataCapacity);
  FUZZ_CHECK(DataBuffer.bytes[DataBuffer.Size()] == '\0');
}

void SaverList() {
  char loaded[kSaverLines][kLineCapacity];
  LoadSaverList(loaded);
  const std::string before = DataText();
  if (!StoreSaverList(loaded)) {
    FUZZ_CHECK(DataText() == before);
    return;
  }
  CheckStore();
  char expected[kSaverLines][kLineCapacity] = {};
  int kept = 0;
  for (auto& line : loaded)
    if (line[0] != '\0') std::strcpy(expected[kept++], line);
  char again[kSaverLines][kLineCapacity];
  LoadSaverList(again);
  for (int i = 0; i < kSaverLines; ++i) FUZZ_CHECK(std::strcmp(again[i], expected[i]) == 0);
  const std::string stored = DataText();
  FUZZ_CHECK(StoreSaverList(again));
  FUZZ_CHECK(DataText() == stored);
}

void MonthDays(int month) {
  int loaded[32] = {};
  if (!LoadMonthDays(month, loaded)) return;
  const std::string before = DataText();
  const MonthStore result = StoreMonthDays(month, loaded, 31);
  if (result != MonthStore::kStored) {
    FUZZ_CHECK(DataText() == before);
    return;
  }
  CheckStore();
  int again[32] = {};
  FUZZ_CHECK(LoadMonthDays(month, again));
  for (int day = 1; day <= 31; ++day) FUZZ_CHECK((again[day] != 0) == (loaded[day] != 0));
  const std::string stored = DataText();
  FUZZ_CHECK(StoreMonthDays(month, again, 31) == MonthStore::kStored);
  FUZZ_CHECK(DataText() == stored);
}

void ManagerListOf(ManagerList list) {
  ListSlots loaded;
  ReadList(list, loaded);
  const std::string before = DataText();
  if (StoreList(list, loaded) != ListStore::kStored) {
    FUZZ_CHECK(DataText() == before);
    return;
  }
  CheckStore();
  ListSlots expected;
  int kept = 0;
  for (const ListEntry& entry : loaded.entry)
    if (entry.field[0][0] != '\0' && entry.field[1][0] != '\0') expected.entry[kept++] = entry;
  ListSlots again;
  ReadList(list, again);
  for (int i = 0; i < kMaxListEntries; ++i)
    for (int f = 0; f < 2; ++f)
      FUZZ_CHECK(std::strcmp(again.entry[i].field[f], expected.entry[i].field[f]) == 0);
  const std::string stored = DataText();
  FUZZ_CHECK(StoreList(list, again) == ListStore::kStored);
  FUZZ_CHECK(DataText() == stored);
}

// A set saved again comes back as the block's last set with the same levels.
void PaletteSetSavedAgain(int pick) {
  PaletteSets sets;
  const int last = LoadPaletteSets(sets);
  FUZZ_CHECK(last >= -1 && last < kMaxPaletteSets);
  if (last < 0) return;
  for (int i = 0; i <= last; ++i) {
    FUZZ_CHECK(fuzz::Terminated(sets.sets[i].data, sizeof sets.sets[i].data));
    FUZZ_CHECK(fuzz::Terminated(sets.sets[i].name, sizeof sets.sets[i].name));
  }
  const PaletteSet chosen = sets.sets[pick % (last + 1)];
  int levels[9][3];
  SetLevels(chosen, levels);
  for (auto& colour : levels)
    for (int level : colour) FUZZ_CHECK(level >= 0 && level <= 15);
  const std::string before = DataText();
  if (!SavePaletteSet(levels, chosen.name)) {
    FUZZ_CHECK(DataText() == before);
    return;
  }
  CheckStore();
  PaletteSets after;
  const int newLast = LoadPaletteSets(after);
  if (newLast < last + 1) return;  // a full block reads only its first 32 sets
  int again[9][3];
  SetLevels(after.sets[newLast], again);
  FUZZ_CHECK(std::memcmp(again, levels, sizeof levels) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StoreInput input(data, size, kDataCapacity);
  if (!input.installed()) return 0;
  fuzz::ByteReader choices(input.program());
  // Without a program every store runs once, in a fixed order.
  const int steps = choices.empty() ? 20 : 16;
  for (int step = 0; step < steps; ++step) {
    const int what = choices.empty() ? step : choices.Below(20);
    if (what == 0) {
      SaverList();
    } else if (what <= 12) {
      MonthDays(what);
    } else if (what <= 17) {
      ManagerListOf(static_cast<ManagerList>(what - 13));
    } else {
      PaletteSetSavedAgain(choices.Below(kMaxPaletteSets));
    }
    FUZZ_CHECK(DataBuffer.bytes == input.block().bytes);
    CheckStore();
  }
  return 0;
}
