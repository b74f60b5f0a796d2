// The text store edited as the screens edit it: the input is a data file, optionally followed by
// "\0OPS\0" and a program of operations (PutLine of settings lines, records stored new or over old
// ones, titles and submenus deleted, converted, moved and copied, headers rewritten, gaps opened
// and spans removed, and the pages' stores with new values: the saver list, a month's personal
// holidays, a manager list, palette sets saved and deleted). After every operation the text stays
// inside the store with its NUL, and a refused operation leaves the text exactly as it was. The
// edited text, saved, loaded and saved again, gives the same bytes.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "manager/holiday_store.h"
#include "manager/manager_lists.h"
#include "menu/menu_model.h"
#include "settings/palette_sets.h"
#include "shell/write_back.h"
#include "store/saver_list.h"
#include "store/text_store.h"

using namespace qxm;

namespace {

const char* const kKeys[] = {"DATA_BACK:", "COMMENT:",   "TITLE_COLOR", "BAT_NAME:",
                             "TMP_BATCH:", "MOUSE:",     "QXFEP1",      "F1:",
                             "TITLE:",     "HOLIDAY1:", "BACK_COLOR_R", "END OF QXMENUDAT"};

int Titles() { return (MenuIndex.lastIndex[1] + 1) + (MenuIndex.lastIndex[2] + 1); }

void FillBody(fuzz::ByteReader& ops) {
  int edits = ops.Below(4);
  while (edits-- > 0) {
    const int i = ops.Below(kBodyLines);
    switch (ops.Below(4)) {
      case 0: CutLine(i); break;
      case 1: InsertLine(i, ops.Below(2)); break;
      default: {
        std::string line = ops.Text(kLineCapacity - 1);
        CopyCut(RecordBody.lines[i], line.c_str(), kLineCapacity - 1);
      }
    }
    (void)CompactBody();
  }
}

void SetName(char* name, fuzz::ByteReader& ops) {
  const std::string text = ops.Text(31);
  std::memset(name, 0, 32);
  if (text.empty())
    name[0] = 'X';
  else
    std::memcpy(name, text.data(), text.size());
}

// One operation; returns whether it may have changed the text (false: refused or read only).
bool Step(fuzz::ByteReader& ops) {
  const int titles = Titles();
  const int n = ops.Below(titles + 1);
  switch (ops.Below(15)) {
    case 0: {
      const char* key = kKeys[ops.Below(sizeof kKeys / sizeof kKeys[0])];
      const std::string value = ops.Text(140);
      (void)BuildTextLine(key, value.c_str(), ops.Below(2) ? "comment" : "");
      return PutLine(key, ops.Below(8) - 1);
    }
    case 1: {  // a title stored new (at the empty slot) or over itself
      const bool isNew = n == titles;
      if (isNew) {
        ClearRecordBody();
        SetName(RecordBody.titleName, ops);
      } else {
        LoadTitleName(n);
        LoadTitleBody(n);
      }
      FillBody(ops);
      bool refused = false;
      (void)StoreRecord(n, -1, isNew ? 1 : 0, &refused);
      return !refused;
    }
    case 2: {  // a submenu stored new or over itself
      const int last = LoadSubmenuNames(n);
      const int k = ops.Below(last + 2 < kMaxSubmenus ? last + 2 : kMaxSubmenus);
      const bool isNew = k > last;
      if (isNew) {
        ClearRecordBody();
        SetName(RecordBody.submenuName, ops);
      } else {
        LoadSubmenuBody(n, k);
      }
      FillBody(ops);
      bool refused = false;
      (void)StoreRecord(n, k, isNew ? 1 : 0, &refused);
      return !refused;
    }
    case 3:
      DeleteTitle(n);
      return true;
    case 4:
      return ConvertToSubmenuTitle(n);
    case 5:
      PendingSource.sourceTitle = n;
      PendingSource.sourceSubmenu = -1;
      return MoveCopyTitle(ops.Below(titles + 1), ops.Below(2));
    case 6: {
      char name[32] = {};
      SetName(name, ops);
      return RewriteHeader(n, ops.Below(kMaxSubmenus + 1) - 1, name, ops.Below(3));
    }
    case 7: {  // a submenu deleted, or moved or copied into another title
      const int last = LoadSubmenuNames(n);
      if (last < 0) return false;
      const int k = ops.Below(last + 1);
      LoadSubmenuBody(n, k);
      if (ops.Below(2)) {
        DeleteSubmenuBlock();
        return true;
      }
      bool refused = false;
      (void)StoreRecord(ops.Below(titles), ops.Below(kMaxSubmenus), 1, &refused);
      return !refused;
    }
    case 8: {  // the raw moves the records are built from
      const int size = DataBuffer.Size();
      const int p = ops.Below(size + 1);
      const int length = ops.Below(200);
      if (ops.Below(2)) {
        if (!OpenGap(DataBuffer, p, length)) return false;
        for (int i = 0; i < length; ++i) DataBuffer.bytes[p + i] = static_cast<char>(ops.Next());
      } else {
        RemoveSpan(DataBuffer, p, p + length);
      }
      return true;
    }
    case 9: {
      char lines[kSaverLines][kLineCapacity] = {};
      LoadSaverList(lines);
      const std::string line = ops.Text(kLineCapacity - 1);
      CopyCut(lines[ops.Below(kSaverLines)], line.c_str(), kLineCapacity - 1);
      return StoreSaverList(lines);
    }
    case 10: {
      const int month = 1 + ops.Below(12);
      int personal[32] = {};
      (void)LoadMonthDays(month, personal);
      for (int marks = ops.Below(8); marks > 0; --marks) personal[ops.Below(32)] ^= 1;
      return StoreMonthDays(month, personal, 28 + ops.Below(4)) == MonthStore::kStored;
    }
    case 11: {
      const ManagerList list = static_cast<ManagerList>(ops.Below(5));
      const ListLayout& layout = ListLayoutOf(list);
      ListSlots slots;
      ReadList(list, slots);
      ListEntry& entry = slots.entry[ops.Below(layout.entries)];
      for (int f = 0; f < 2; ++f) {
        const std::string field = ops.Text(layout.editMax[f]);
        CopyCut(entry.field[f], field.c_str(), layout.slot[f] - 1);
      }
      return StoreList(list, slots) == ListStore::kStored;
    }
    case 12: {
      int levels[9][3];
      for (auto& colour : levels)
        for (int& level : colour) level = ops.Below(16);
      const std::string name = ops.Text(kSetNameBytes);
      return SavePaletteSet(levels, name.c_str());
    }
    case 13: {
      PaletteSets sets;
      const int last = LoadPaletteSets(sets);
      if (last < 0) return false;
      DeletePaletteSet(sets, ops.Below(last + 1));
      return true;
    }
    default:
      LoadSubmenuNames(n);
      LoadTitleBody(n);
      return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StoreInput input(data, size, kDataCapacity);
  if (!input.installed()) return 0;
  RecountMenu();
  fuzz::ByteReader ops(input.program());
  for (int step = 0; step < 64 && !ops.empty(); ++step) {
    const std::string before = DataText();
    const bool changed = Step(ops);
    FUZZ_CHECK(DataBuffer.bytes == input.block().bytes);
    FUZZ_CHECK(DataBuffer.usedLength >= -1 && DataBuffer.Size() <= kDataCapacity);
    FUZZ_CHECK(DataBuffer.bytes[DataBuffer.Size()] == '\0');
    if (!changed) FUZZ_CHECK(DataText() == before);
    RecountMenu();
  }
  // The edited text as the save writes it: loaded again and saved again, the same bytes.
  const std::string saved = WriteBackText(DataBuffer);
  if (!saved.empty() && saved.size() <= static_cast<size_t>(kDataCapacity)) {
    fuzz::ExactText reloaded(saved, kDataCapacity);
    FUZZ_CHECK(WriteBackText(reloaded.block()) == saved);
  }
  return 0;
}
