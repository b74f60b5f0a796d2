// Tests of the holiday calendar: weekdays against the civil calendar, leap years, the national
// holidays of real years with their equinoxes, substitute and citizens' holidays, and clocks far
// outside the DOS range.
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

// The equinox days as they were published, across the years where the formula's day turns.
TEST(Calendar, EquinoxDaysAreThePublishedOnes) {
  const struct {
    int year, march, september;
  } cases[] = {
      {1971, 21, 24}, {1979, 21, 24}, {1980, 20, 23}, {1995, 21, 23}, {1996, 20, 23}, {2011, 21, 23},
      {2012, 20, 22}, {2016, 20, 22}, {2019, 21, 23}, {2020, 20, 22}, {2023, 21, 23}, {2024, 20, 22},
      {2025, 20, 23}, {2026, 20, 23}, {2027, 21, 23}, {2028, 20, 22},
  };
  for (const auto& c : cases) {
    for (int month : {3, 9}) {
      const int day = month == 3 ? c.march : c.september;
      EXPECT_EQ(HolidayKindOf(c.year, month, day), kNationalHoliday) << c.year << "-" << month << "-" << day;
      for (int other = day - 2; other <= day + 2; ++other) {
        if (other == day || (month == 9 && other <= 22 && c.year >= 2003)) continue;  // Respect for the Aged, a citizens' day
        EXPECT_NE(HolidayKindOf(c.year, month, other), kNationalHoliday) << c.year << "-" << month << "-" << other;
      }
    }
  }
}

TEST(Calendar, SundayHolidaysGiveASubstituteDayByTheRuleOfTheYear) {
  const struct {
    int year, month;
    int day, kind;
  } cases[] = {
      {2023, 1, 1, kNationalHoliday},  {2023, 1, 2, kSubstituteHoliday},  // New Year on a Sunday
      {2026, 5, 3, kNationalHoliday},  {2026, 5, 4, kNationalHoliday},    // May 3 on a Sunday: from
      {2026, 5, 5, kNationalHoliday},  {2026, 5, 6, kSubstituteHoliday},  // 2007 past the holidays
      {1998, 5, 4, kSubstituteHoliday}, {1998, 5, 6, 3},                  // until 2006 the next day
      {1997, 5, 4, 0},                 {1997, 5, 5, kNationalHoliday},    // May 4 a plain Sunday
      {2024, 5, 5, kNationalHoliday},  {2024, 5, 6, kSubstituteHoliday},  // May 5 on a Sunday
      {1972, 1, 16, 0},                {1973, 4, 30, kSubstituteHoliday}, // none before April 1973
      {1995, 7, 20, 4},                {1996, 7, 20, kNationalHoliday},   // a Thursday, then a Saturday
      {2026, 1, 3, 6},                 {2026, 1, 4, 0},
      {1948, 5, 3, 1},                 {1948, 11, 3, kNationalHoliday},   // the law of July 1948
  };
  for (const auto& c : cases) {
    CalendarMonth m;
    ComputeMonth(c.year, c.month, m);
    EXPECT_EQ(m.day[c.day].kind, c.kind) << c.year << "-" << c.month << "-" << c.day;
  }
}

// The national holidays, substitute days and citizens' holidays of whole years, as the official
// calendars of those years have them: the Monday rules of 2000 and 2003, the 2007 rules, Mountain
// Day, the Emperor's Birthday moving, and the one-off days of 1989-1993 and 2019-2021.
TEST(Calendar, WholeYearsMatchTheOfficialHolidays) {
  const struct {
    int year;
    const char* holidays;  // month-day, "s" for a substitute holiday
  } cases[] = {
      {1989, "1-1 1-2s 1-15 1-16s 2-11 2-24 3-21 4-29 5-3 5-4 5-5 9-15 9-23 10-10 11-3 11-23 12-23"},
      {1990, "1-1 1-15 2-11 2-12s 3-21 4-29 4-30s 5-3 5-4 5-5 9-15 9-23 9-24s 10-10 11-3 11-12 11-23 "
             "12-23 12-24s"},
      {1993, "1-1 1-15 2-11 3-20 4-29 5-3 5-4 5-5 6-9 9-15 9-23 10-10 10-11s 11-3 11-23 12-23"},
      {1995, "1-1 1-2s 1-15 1-16s 2-11 3-21 4-29 5-3 5-4 5-5 9-15 9-23 10-10 11-3 11-23 12-23"},
      {1996, "1-1 1-15 2-11 2-12s 3-20 4-29 5-3 5-4 5-5 5-6s 7-20 9-15 9-16s 9-23 10-10 11-3 11-4s "
             "11-23 12-23"},
      {1997, "1-1 1-15 2-11 3-20 4-29 5-3 5-5 7-20 7-21s 9-15 9-23 10-10 11-3 11-23 11-24s 12-23"},
      {1998, "1-1 1-15 2-11 3-21 4-29 5-3 5-4s 5-5 7-20 9-15 9-23 10-10 11-3 11-23 12-23"},
      {1999, "1-1 1-15 2-11 3-21 3-22s 4-29 5-3 5-4 5-5 7-20 9-15 9-23 10-10 10-11s 11-3 11-23 12-23"},
      {2000, "1-1 1-10 2-11 3-20 4-29 5-3 5-4 5-5 7-20 9-15 9-23 10-9 11-3 11-23 12-23"},
      {2007, "1-1 1-8 2-11 2-12s 3-21 4-29 4-30s 5-3 5-4 5-5 7-16 9-17 9-23 9-24s 10-8 11-3 11-23 "
             "12-23 12-24s"},
      {2008, "1-1 1-14 2-11 3-20 4-29 5-3 5-4 5-5 5-6s 7-21 9-15 9-23 10-13 11-3 11-23 11-24s 12-23"},
      {2009, "1-1 1-12 2-11 3-20 4-29 5-3 5-4 5-5 5-6s 7-20 9-21 9-22 9-23 10-12 11-3 11-23 12-23"},
      {2015, "1-1 1-12 2-11 3-21 4-29 5-3 5-4 5-5 5-6s 7-20 9-21 9-22 9-23 10-12 11-3 11-23 12-23"},
      {2019, "1-1 1-14 2-11 3-21 4-29 4-30 5-1 5-2 5-3 5-4 5-5 5-6s 7-15 8-11 8-12s 9-16 9-23 10-14 "
             "10-22 11-3 11-4s 11-23"},
      {2020, "1-1 1-13 2-11 2-23 2-24s 3-20 4-29 5-3 5-4 5-5 5-6s 7-23 7-24 8-10 9-21 9-22 11-3 11-23"},
      {2021, "1-1 1-11 2-11 2-23 3-20 4-29 5-3 5-4 5-5 7-22 7-23 8-8 8-9s 9-20 9-23 11-3 11-23"},
      {2025, "1-1 1-13 2-11 2-23 2-24s 3-20 4-29 5-3 5-4 5-5 5-6s 7-21 8-11 9-15 9-23 10-13 11-3 11-23 "
             "11-24s"},
      {2026, "1-1 1-12 2-11 2-23 3-20 4-29 5-3 5-4 5-5 5-6s 7-20 8-11 9-21 9-22 9-23 10-12 11-3 11-23"},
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
