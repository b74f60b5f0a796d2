// Tests of the manager's list blocks: the read rules of the fixed and scrolling lists, storing
// (also with missing or misplaced markers and a full buffer) and the gap closing pass.
#include "manager/manager_lists.h"

#include <gtest/gtest.h>

#include <string>

#include "../store/store_fixtures.h"
#include "store/text_store.h"

namespace qxm {
namespace {

using test::Crlf;

// The list decides both the separator and the field sizes. A line without ";" gives just its first
// field, which ends at a blank or tab. Sizes count bytes: "a" and nine kanji need 1 + 18 = 19, the
// program slot takes 17, so eight kanji stay (1 + 16). The dial number is cut to 31 bytes.
TEST(ManagerLists, EntryLinesSplitByTheirListsRules) {
  const struct {
    ManagerList list;
    const char* line;
    const char* first;
    const char* second;
  } cases[] = {
      {ManagerList::kAddressFiles, "友人;A:\\FRIEND.ADR", "友人", "A:\\FRIEND.ADR"},
      {ManagerList::kAddressFiles, "name  ;A;B", "name", "A;B"},        // the first ";"
      {ManagerList::kPagerMessages, "3341 x;y;至急", "3341", "至急"},   // the last ";"
      {ManagerList::kMemoryDial, "自宅\t03", "自宅", ""},               // no ";": no number
      {ManagerList::kMemoryDial, ";03-1234", "", "03-1234"},
      {ManagerList::kExternalPrograms, "abcdefghijklmnopqrstu;c", "abcdefghijklmnopq", "c"},  // 17 bytes
      // cut to the slot less one byte, never through a double-byte character
      {ManagerList::kExternalPrograms, "a一二三四五六七八九;c", "a一二三四五六七八", "c"},
      {ManagerList::kMemoryDial, "n;0123456789012345678901234567890123", "n",
       "0123456789012345678901234567890"},
  };
  for (const auto& c : cases) {
    ListEntry e;
    SplitEntryLine(ListLayoutOf(c.list), c.line, e);
    EXPECT_STREQ(e.field[0], c.first) << c.line;
    EXPECT_STREQ(e.field[1], c.second) << c.line;
  }
}

TEST(ManagerLists, ReadingTakesTheLinesBetweenTheMarkersUpToTheListsEntries) {
  std::string text = "APLLI_LIST_TOP\t;c\n";
  for (int i = 0; i < 8; ++i) text += "p" + std::to_string(i) + ";c" + std::to_string(i) + "\n";
  text += "APLLI_LIST_END\n";
  ASSERT_TRUE(SetDataText(Crlf(text)));
  ListSlots slots;
  ReadList(ManagerList::kExternalPrograms, slots);
  EXPECT_STREQ(slots.entry[5].field[0], "p5");
  EXPECT_STREQ(slots.entry[5].field[1], "c5");
  EXPECT_STREQ(slots.entry[6].field[0], "");  // only six rows are read

  // The slots still hold p0 to p5 from above, so an empty first field also shows that ReadList
  // clears them when it finds no block. An end marker ahead of the start marker closes nothing.
  for (const char* missing : {"DIAL_LIST_TOP\nx;1\n", "x;1\nDIAL_LIST_END\n", "DIAL_LIST_END\nDIAL_LIST_TOP\nx;1\n"}) {
    ASSERT_TRUE(SetDataText(Crlf(missing)));
    ReadList(ManagerList::kMemoryDial, slots);
    EXPECT_STREQ(slots.entry[0].field[0], "") << missing;
  }
}

// The position in the braces is the slot number, so a pair with an empty string makes a
// half-filled slot. The index is not checked: pass at most kMaxListEntries pairs.
ListSlots Entries(std::initializer_list<std::pair<const char*, const char*>> entries) {
  ListSlots slots;
  int i = 0;
  for (const auto& [first, second] : entries) {
    std::snprintf(slots.entry[i].field[0], kListFieldCapacity, "%s", first);
    std::snprintf(slots.entry[i].field[1], kListFieldCapacity, "%s", second);
    ++i;
  }
  return slots;
}

// Entry b has no second field and the third entry no first, so just a and d are written, with no
// gap between them. Old lines are replaced only where an end marker follows the start marker;
// otherwise the missing marker is written and old;1 stays as an ordinary line.
TEST(ManagerLists, StoringKeepsEveryLineOutsideTheBlockWhereverTheMarkersStand) {
  const ListSlots slots = Entries({{"a", "1"}, {"b", ""}, {"", "3"}, {"d", "4"}});
  const std::string header = "★【ファンクションキーの設定】\n";
  const struct {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"both markers", "x\nPK_LIST_TOP\t;c\nold;1\nold;2\nPK_LIST_END ;e\ny\n",
       "x\nPK_LIST_TOP\na;1\nd;4\nPK_LIST_END ;e\ny\n"},
      {"no markers", "x\n" + header + "y\n", "x\nPK_LIST_TOP\na;1\nd;4\nPK_LIST_END\n" + header + "y\n"},
      {"no markers, no header", "x\n", "PK_LIST_TOP\na;1\nd;4\nPK_LIST_END\nx\n"},
      {"no start marker", "x\nold;1\nPK_LIST_END\ny\n", "x\nold;1\nPK_LIST_TOP\na;1\nd;4\nPK_LIST_END\ny\n"},
      {"no end marker", "x\nPK_LIST_TOP\nold;1\ny\n", "x\nPK_LIST_TOP\na;1\nd;4\nPK_LIST_END\nold;1\ny\n"},
      {"end before start", "PK_LIST_END\nx\nPK_LIST_TOP\nold;1\n",
       "PK_LIST_END\nx\nPK_LIST_TOP\na;1\nd;4\nPK_LIST_END\nold;1\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetDataText(Crlf(c.before)));
    EXPECT_EQ(StoreList(ManagerList::kPagerDial, slots), ListStore::kStored) << c.name;
    EXPECT_EQ(DataText(), Crlf(c.after)) << c.name;
    ListSlots back;
    // With the end marker first, the stray PK_LIST_END above the start marker must not end the
    // block that is read back.
    ReadList(ManagerList::kPagerDial, back);
    EXPECT_STREQ(back.entry[1].field[0], "d") << c.name;
  }
}

// The padding brings the text to exactly kDataCapacity, so the new line a;b, 5 bytes with its CR
// LF, cannot fit.
TEST(ManagerLists, AStoreThatWouldOutgrowTheBufferChangesNothing) {
  std::string full = Crlf("ADD_LIST_TOP\nADD_LIST_END\n");
  full += std::string(kDataCapacity - full.size(), 'x');
  ASSERT_TRUE(SetDataText(full));
  EXPECT_EQ(StoreList(ManagerList::kAddressFiles, Entries({{"a", "b"}})), ListStore::kStoreFull);
  EXPECT_EQ(DataText(), full);
}

// Slots as a pattern: a letter is an entry (first field only), '.' an empty slot.
std::string Pattern(const ListSlots& slots) {
  std::string out;
  for (const ListEntry& e : slots.entry) out += e.field[0][0] ? e.field[0][0] : '.';
  return out;
}

// A pass moves an entry up one slot when the slot before it is empty, so a..b becomes a.b. and
// needs another pass. The result is the highest slot whose entry stayed in place, or 0 if none
// did: in ab.c that is b, slot 1.
TEST(ManagerLists, CompactingClosesEachGapByOneSlotAPass) {
  const struct {
    const char* before;
    const char* after;
    int highest;
  } cases[] = {
      {"................", "................", 0},
      {"a...............", "a...............", 0},
      {"ab.c............", "abc.............", 1},  // c is pulled up and not counted in this pass
      {"a..b............", "a.b.............", 0},
      {".a.b.c.d.e.f.g.h", "a.b.c.d.e.f.g.h.", 0},
      {"abcdefghijklmno.", "abcdefghijklmno.", 14},
      {"abcdefghijklmnop", "abcdefghijklmnop", 15},
      {"...............p", "..............p.", 0},
  };
  for (const auto& c : cases) {
    ListSlots slots;
    for (int i = 0; i < kMaxListEntries; ++i) {
      if (c.before[i] != '.') {
        // One byte per field is written; the zeroed rest of the slot ends the string.
        slots.entry[i].field[0][0] = c.before[i];
        slots.entry[i].field[1][0] = '1';
      }
    }
    EXPECT_EQ(CompactScrollList(slots), c.highest) << c.before;
    EXPECT_EQ(Pattern(slots), c.after) << c.before;
  }
}

}  // namespace
}  // namespace qxm
