// Tests of the holiday calendar: weekdays against the civil calendar, leap years, the holiday
// table with its equinox and July rules, substitute days, and clocks far outside the DOS range.
#include "manager/calendar.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace qxm {
namespace {

// The C library's civil calendar: the weekday of a date and the day before the next month's 1st.
std::tm Civil(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  const time_t seconds = timegm(&t);
  std::tm out{};
  gmtime_r(&seconds, &out);
  return out;
}

TEST(Calendar, WeekdayOfTheFirstAgreesWithTheCivilCalendarFrom1900To2199) {
  for (int y = 1900; y < 2200; ++y) {
    for (int m = 1; m <= 12; ++m) {
      ASSERT_EQ(WeekdayOfFirst(y, m), Civil(y, m, 1).tm_wday) << y << "-" << m;
      ASSERT_EQ(DaysInMonthOf(y, m), Civil(y, m + 1, 0).tm_mday) << y << "-" << m;
    }
  }
}

TEST(Calendar, LeapYearsFollowTheHundredAndFourHundredRules) {
  const struct { int year; bool leap; } cases[] = {
      {1995, false}, {1996, true}, {1900, false}, {2000, true}, {2100, false}, {2400, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
    EXPECT_EQ(DaysInMonthOf(c.year, 2), c.leap ? 29 : 28) << c.year;
  }
}

TEST(Calendar, NationalHolidaysByYear) {
  const struct {
    int year, month;
    int days[3];
  } cases[] = {
      {1995, 3, {21, 0, 0}},  {1996, 3, {20, 0, 0}},  {2024, 3, {20, 0, 0}}, {2026, 3, {21, 0, 0}},
      {1980, 3, {20, 0, 0}},  {1981, 3, {21, 0, 0}},  {2030, 3, {20, 0, 0}}, {2031, 3, {21, 0, 0}},
      {1995, 9, {15, 23, 0}}, {1996, 9, {15, 23, 0}}, {2012, 9, {15, 22, 0}}, {1971, 9, {15, 24, 0}},
      {1979, 9, {15, 22, 0}}, {2045, 9, {15, 22, 0}}, {2051, 9, {15, 23, 0}},
      {1995, 7, {0, 0, 0}},   {1996, 7, {20, 0, 0}},  {2026, 7, {20, 0, 0}},
      {2026, 1, {1, 15, 0}},  {2026, 5, {3, 4, 5}},   {2026, 6, {0, 0, 0}},  {2026, 11, {3, 23, 0}},
  };
  for (const auto& c : cases) {
    int days[3] = {-1, -1, -1};
    NationalHolidayDays(c.year, c.month, days);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(days[i], c.days[i]) << c.year << "-" << c.month << " #" << i;
  }
}

TEST(Calendar, SundayHolidaysMakeTheNextDayASubstituteUnlessItIsAHolidayItself) {
  const struct {
    int year, month;
    int day, kind;
  } cases[] = {
      {2023, 1, 1, kNationalHoliday},  {2023, 1, 2, kSubstituteHoliday},  // New Year on a Sunday
      {2026, 5, 3, kNationalHoliday},  {2026, 5, 4, kNationalHoliday},    // May 3 on a Sunday
      {2026, 5, 5, kNationalHoliday},  {2026, 5, 6, 3},                   // ... and no substitute
      {2024, 5, 5, kNationalHoliday},  {2024, 5, 6, kSubstituteHoliday},  // May 5 on a Sunday
      {1995, 7, 20, 4},                {1996, 7, 20, kNationalHoliday},   // a Thursday, then a Saturday
      {2026, 1, 3, 6},                 {2026, 1, 4, 0},
  };
  for (const auto& c : cases) {
    CalendarMonth m;
    ComputeMonth(c.year, c.month, m);
    EXPECT_EQ(m.day[c.day].kind, c.kind) << c.year << "-" << c.month << "-" << c.day;
  }
}

// The holidays and substitute days of whole years, against the official calendars of the years
// the table was made for. The table holds May 4 every year, so it is a holiday also where the
// official calendar has a plain Sunday (1997) or a substitute day (1998) there.
TEST(Calendar, WholeYearsMatchTheOfficialHolidaysOf1995To1999) {
  const struct {
    int year;
    const char* holidays;  // month-day, "s" for a substitute holiday
  } cases[] = {
      {1995, "1-1 1-2s 1-15 1-16s 2-11 3-21 4-29 5-3 5-4 5-5 9-15 9-23 10-10 11-3 11-23 12-23"},
      {1996, "1-1 1-15 2-11 2-12s 3-20 4-29 5-3 5-4 5-5 5-6s 7-20 9-15 9-16s 9-23 10-10 11-3 11-4s "
             "11-23 12-23"},
      {1997, "1-1 1-15 2-11 3-20 4-29 5-3 5-4 5-5 7-20 7-21s 9-15 9-23 10-10 11-3 11-23 11-24s 12-23"},
      {1998, "1-1 1-15 2-11 3-21 4-29 5-3 5-4 5-5 7-20 9-15 9-23 10-10 11-3 11-23 12-23"},
      {1999, "1-1 1-15 2-11 3-21 3-22s 4-29 5-3 5-4 5-5 7-20 9-15 9-23 10-10 10-11s 11-3 11-23 12-23"},
  };
  for (const auto& c : cases) {
    std::string holidays;
    for (int month = 1; month <= 12; ++month) {
      CalendarMonth m;
      ComputeMonth(c.year, month, m);
      for (int d = 1; d <= m.days; ++d) {
        if (m.day[d].kind < kNationalHoliday) continue;
        if (!holidays.empty()) holidays += ' ';
        holidays += std::to_string(month) + "-" + std::to_string(d);
        if (m.day[d].kind == kSubstituteHoliday) holidays += 's';
      }
    }
    EXPECT_EQ(holidays, c.holidays) << c.year;
  }
}

TEST(Calendar, DaysStandInTheirWeekdayColumnAndWeekRow) {
  CalendarMonth m;
  ComputeMonth(2026, 1, m);  // the 1st is a Thursday, the 31st a Saturday
  EXPECT_EQ(m.days, 31);
  EXPECT_EQ(m.day[1].column, 54);
  EXPECT_EQ(m.day[1].row, 10);
  EXPECT_EQ(m.day[3].column, 62);
  EXPECT_EQ(m.day[4].column, 38);
  EXPECT_EQ(m.day[4].row, 11);
  EXPECT_EQ(m.day[31].row, 14);
  ComputeMonth(2026, 8, m);  // a Saturday 1st: the 31st stands in a sixth week
  EXPECT_EQ(m.day[31].row, 15);
}

TEST(Calendar, AClockFarOutsideTheDosRangeStillGivesAWholeMonth) {
  for (int year : {-400, -1, 0, 1, 1979, 2100, 9999, 32767}) {
    for (int month : {0, 1, 2, 3, 7, 9, 12, 13}) {
      CalendarMonth m;
      ComputeMonth(year, month, m);
      ASSERT_GE(m.days, 28);
      ASSERT_LE(m.days, 31);
      for (int d = 1; d <= m.days; ++d) {
        ASSERT_GE(m.day[d].kind, 0);
        ASSERT_LE(m.day[d].kind, kSubstituteHoliday);
        ASSERT_GE(m.day[d].column, 38);
        ASSERT_LE(m.day[d].column, 62);
        ASSERT_GE(m.day[d].row, 10);
        ASSERT_LE(m.day[d].row, 15);
      }
    }
  }
}

// Every month ROLL UP reaches from today's, then every month ROLL DOWN reaches back from there.
std::string Walk(int todayYear, int todayMonth, int direction, int& year, int& month) {
  std::string months;
  while (StepShownMonth(todayYear, todayMonth, year, month, direction))
    months += std::to_string(year) + "-" + std::to_string(month) + " ";
  return months;
}

TEST(Calendar, RollingReachesTodaysMonthAndTheElevenAfterIt) {
  int year = 1995, month = 6;
  EXPECT_EQ(Walk(1995, 6, +1, year, month),
            "1995-7 1995-8 1995-9 1995-10 1995-11 1995-12 1996-1 1996-2 1996-3 1996-4 1996-5 ");
  EXPECT_EQ(Walk(1995, 6, -1, year, month),
            "1996-4 1996-3 1996-2 1996-1 1995-12 1995-11 1995-10 1995-9 1995-8 1995-7 1995-6 ");
  EXPECT_EQ(year * 100 + month, 199506);
  year = 2026, month = 1;
  EXPECT_EQ(Walk(2026, 1, +1, year, month), "2026-2 2026-3 2026-4 2026-5 2026-6 2026-7 2026-8 2026-9 "
                                              "2026-10 2026-11 2026-12 2027-1 ");
  year = 2026, month = 12;
  EXPECT_EQ(Walk(2026, 12, +1, year, month), "2027-1 2027-2 2027-3 2027-4 2027-5 2027-6 2027-7 2027-8 "
                                               "2027-9 2027-10 2027-11 ");
}

}  // namespace
}  // namespace qxm
