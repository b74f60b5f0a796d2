// Tests of the month lines of the personal holidays: whole month numbers, bad day numbers,
// overlong values, and storing with its limit, its missing line and a full buffer.
#include "manager/holiday_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../store/store_fixtures.h"
#include "store/text_store.h"

namespace qxm {
namespace {

using test::Crlf;

std::vector<int> Marked(const int personal[32]) {
  std::vector<int> days;
  for (int d = 1; d <= 31; ++d)
    if (personal[d]) days.push_back(d);
  return days;
}

std::vector<int> Load(int month) {
  int personal[32];
  LoadMonthDays(month, personal);
  return Marked(personal);
}

TEST(HolidayStore, MonthNumbersAreMatchedWholeWhateverTheOrderOfTheLines) {
  ASSERT_TRUE(SetDataText(Crlf("SETHOLIDAY10\t7:8\nSETHOLIDAY11\t9\nSETHOLIDAY1\t2\n")));
  EXPECT_EQ(Load(1), (std::vector<int>{2}));
  EXPECT_EQ(Load(10), (std::vector<int>{7, 8}));
  int personal[32] = {};
  personal[3] = 1;
  ASSERT_EQ(StoreMonthDays(1, personal, 31), MonthStore::kStored);
  EXPECT_EQ(DataText(), Crlf("SETHOLIDAY10\t7:8\nSETHOLIDAY11\t9\nSETHOLIDAY1\t3\n"));
}

TEST(HolidayStore, BadDayNumbersAreIgnoredOnLoadAndVanishWhenStored) {
  ASSERT_TRUE(SetDataText(Crlf(" \tSETHOLIDAY4\t0:32:40:x:5:65541:-3: 7:\t12;comment\nEND\n")));
  EXPECT_EQ(Load(4), (std::vector<int>{5, 7, 12}));
  int personal[32];
  ASSERT_TRUE(LoadMonthDays(4, personal));
  ASSERT_EQ(StoreMonthDays(4, personal, 30), MonthStore::kStored);
  EXPECT_EQ(DataText(), Crlf("SETHOLIDAY4\t5:7:12\nEND\n"));
}

TEST(HolidayStore, LongValuesAreReadWithoutACutNumberAndMoreThanTwentyDaysAllShow) {
  // 126 bytes of "3:" and then "25": the limit of 127 bytes falls inside the 25.
  std::string days;
  for (int i = 0; i < 63; ++i) days += "3:";
  ASSERT_TRUE(SetDataText(Crlf("SETHOLIDAY6\t" + days + "25:26\n")));
  EXPECT_EQ(Load(6), (std::vector<int>{3}));

  // More than twenty stored days all show; storing them again is refused until some go.
  std::string many = "1";
  for (int d = 2; d <= 25; ++d) many += ":" + std::to_string(d);
  ASSERT_TRUE(SetDataText(Crlf("SETHOLIDAY7\t" + many + "\n")));
  int personal[32];
  ASSERT_TRUE(LoadMonthDays(7, personal));
  EXPECT_EQ(Marked(personal).size(), 25u);
  EXPECT_EQ(StoreMonthDays(7, personal, 31), MonthStore::kTooMany);
}

TEST(HolidayStore, StoringWritesTheMarkedDaysOfTheMonthInOrderUpToTwenty) {
  const std::string text = Crlf("A\nSETHOLIDAY2\t1:2\t\t;old comment\nSETHOLIDAY3\t\nB\n");
  ASSERT_TRUE(SetDataText(text));
  int personal[32] = {};
  for (int d : {30, 29, 1, 28}) personal[d] = 1;
  ASSERT_EQ(StoreMonthDays(2, personal, 29), MonthStore::kStored);  // the 30th is no day of it
  EXPECT_EQ(DataText(), Crlf("A\nSETHOLIDAY2\t1:28:29\nSETHOLIDAY3\t\nB\n"));

  int none[32] = {};
  ASSERT_EQ(StoreMonthDays(2, none, 29), MonthStore::kStored);
  EXPECT_EQ(DataText(), Crlf("A\nSETHOLIDAY2\t\nSETHOLIDAY3\t\nB\n"));

  int twenty[32] = {};
  for (int d = 1; d <= 20; ++d) twenty[d] = 1;
  ASSERT_EQ(StoreMonthDays(3, twenty, 31), MonthStore::kStored);
  EXPECT_EQ(DataText(), Crlf("A\nSETHOLIDAY2\t\nSETHOLIDAY3\t1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17:18:19:20\nB\n"));
}

TEST(HolidayStore, RefusedStoresChangeNothing) {
  const std::string text = Crlf("SETHOLIDAY1\t4\nSETHOLIDAY12\t\n");
  ASSERT_TRUE(SetDataText(text));
  int many[32] = {};
  for (int d = 1; d <= 21; ++d) many[d] = 1;
  EXPECT_EQ(StoreMonthDays(1, many, 31), MonthStore::kTooMany);
  int one[32] = {};
  one[5] = 1;
  EXPECT_EQ(StoreMonthDays(2, one, 28), MonthStore::kNoLine);
  EXPECT_EQ(FindMonthLine(2), -1);
  EXPECT_EQ(DataText(), text);
  int personal[32];
  EXPECT_FALSE(LoadMonthDays(2, personal));
  EXPECT_TRUE(Marked(personal).empty());

  // A full buffer: the longer line does not fit.
  std::string full = Crlf("SETHOLIDAY1\t\n");
  full += std::string(kDataCapacity - full.size(), 'x');
  ASSERT_TRUE(SetDataText(full));
  EXPECT_EQ(StoreMonthDays(1, one, 31), MonthStore::kStoreFull);
  EXPECT_EQ(DataText(), full);
}

}  // namespace
}  // namespace qxm
