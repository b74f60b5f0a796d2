// The manager's list blocks: read into slots, stored back whole, and the scrolling lists' gap
// closing; used by the five list pages.
#include "manager/manager_lists.h"

#include <cstring>
#include <string>

#include "machine/text_screen.h"
#include "store/text_store.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

// The address-book name is edited to 24 bytes, the size its 25-byte slot holds with its NUL (and
// the twelve full-width characters the hint promises): a 25th byte would not survive the next read.
const ListLayout kLayouts[5] = {
    {N_("住所録ファイルの登録"), "ADD_LIST_TOP", "ADD_LIST_END", 8, 0, {25, 64}, {24, 36},
     {N_("分類名"), N_("ファイル名")}, {6, 32}, N_("分類名は全角で12文字まで ファイル名はフルパスで")},
    {N_("外部プログラムの登録"), "APLLI_LIST_TOP", "APLLI_LIST_END", 6, 0, {18, 64}, {15, 45},
     {N_("名前"), N_("コマンド名")}, {6, 22}, N_("名前は全角で７文字まで")},
    {N_("メモリーダイヤルの登録"), "DIAL_LIST_TOP", "DIAL_LIST_END", 16, 1, {32, 32}, {30, 31},
     {N_("名前"), N_("電話番号")}, {6, 37}, N_("名前は全角で15文字まで 電話番号は30文字まで")},
    {N_("ポケベルのダイヤル登録"), "PK_LIST_TOP", "PK_LIST_END", 16, 1, {32, 32}, {30, 30},
     {N_("ダイヤル"), N_("コメント")}, {6, 36}, N_("ダイヤルは30文字まで")},
    {N_("ポケベルのメッセージ登録"), "PK_MES_TOP", "PK_MES_END", 16, 1, {32, 32}, {30, 30},
     {N_("メッセージ"), N_("コメント")}, {6, 36}, N_("メッセージは30文字まで")},
};

// Copies what of [text, text + length) fits in n bytes, whole characters only, and a NUL.
void CopyField(char* out, const char* text, int length, int n) {
  const int copied = WholeCharactersWithin(text, length, n);
  std::memcpy(out, text, copied);
  out[copied] = '\0';
}

bool Filled(const ListEntry& e) { return e.field[0][0] != '\0' && e.field[1][0] != '\0'; }

}  // namespace

int WholeCharactersWithin(const char* text, int length, int n) {
  int fits = 0;
  while (fits < length) {
    const int step = IsLeadByte(static_cast<unsigned char>(text[fits])) ? 2 : 1;
    if (fits + step > n || fits + step > length) break;
    fits += step;
  }
  return fits;
}

const ListLayout& ListLayoutOf(ManagerList list) { return kLayouts[static_cast<int>(list)]; }

void SplitEntryLine(const ListLayout& layout, const char* line, ListEntry& entry) {
  const int length = static_cast<int>(std::strlen(line));
  const int firstEnd = static_cast<int>(std::strcspn(line, " \t;"));
  CopyField(entry.field[0], line, firstEnd, layout.slot[0] - 1);
  const char* rest = line + firstEnd;
  const char* semicolon = layout.scrolling ? std::strrchr(rest, ';') : std::strchr(rest, ';');
  if (semicolon == nullptr) {
    entry.field[1][0] = '\0';
    return;
  }
  CopyField(entry.field[1], semicolon + 1, static_cast<int>(line + length - semicolon - 1),
            layout.slot[1] - 1);
}

void ReadList(ManagerList list, ListSlots& slots) {
  const ListLayout& layout = ListLayoutOf(list);
  slots = ListSlots{};
  const int start = FindLineAt(DataBuffer, 0, layout.startMarker);
  if (start < 0) return;
  int p = NextLine(DataBuffer, start);
  const int end = FindLineAt(DataBuffer, p, layout.endMarker);
  if (end < 0) return;
  char line[kLineCapacity];
  for (int i = 0; i < layout.entries && p < end; ++i) {
    p = ReadLine(DataBuffer, p, line);
    SplitEntryLine(layout, line, slots.entry[i]);
  }
}

ListStore StoreList(ManagerList list, const ListSlots& slots) {
  const ListLayout& layout = ListLayoutOf(list);
  std::string entries;
  for (int i = 0; i < layout.entries; ++i) {
    const ListEntry& e = slots.entry[i];
    if (Filled(e)) entries += std::string(e.field[0]) + ";" + e.field[1] + "\r\n";
  }
  const std::string startLine = std::string(layout.startMarker) + "\r\n";
  const std::string endLine = std::string(layout.endMarker) + "\r\n";

  // The span [from, to) that the new block replaces.
  int from = 0, to = 0;
  std::string block;
  const int start = FindLineAt(DataBuffer, 0, layout.startMarker);
  const int end = start < 0 ? FindLineAt(DataBuffer, 0, layout.endMarker)
                            : FindLineAt(DataBuffer, NextLine(DataBuffer, start), layout.endMarker);
  if (start >= 0 && end >= 0) {
    from = start;
    to = end;
    block = startLine + entries;
  } else if (start >= 0) {
    from = start;
    to = NextLine(DataBuffer, start);
    block = startLine + entries + endLine;
  } else if (end >= 0) {
    from = to = end;
    block = startLine + entries;
  } else {
    // A missing header gives 0: the block then opens the text, as PutLine would insert it.
    from = to = FindLine(DataBuffer, 0, kSectionHeaders[5]);
    block = startLine + entries + endLine;
  }

  const int grow = static_cast<int>(block.size()) - (to - from);
  if (grow > 0) {
    if (!OpenGap(DataBuffer, to, grow)) return ListStore::kStoreFull;
  } else if (grow < 0) {
    RemoveSpan(DataBuffer, from + static_cast<int>(block.size()), to);
  }
  std::memcpy(DataBuffer.bytes + from, block.data(), block.size());
  return ListStore::kStored;
}

int CompactScrollList(ListSlots& slots) {
  int count = 0;
  for (int i = 0; i < kMaxListEntries; ++i) {
    ListEntry& e = slots.entry[i];
    if (e.field[0][0] != '\0' || e.field[1][0] != '\0') {
      ++count;
    } else if (i < kMaxListEntries - 1) {
      e = slots.entry[i + 1];
      slots.entry[i + 1] = ListEntry{};
    }
  }
  return count == 0 ? 0 : count - 1;
}

}  // namespace qxm
