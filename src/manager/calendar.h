// The month calendar of the personal holidays page: weekdays, leap years, the national holidays
// by the law in force in each year with their substitute days, citizens' holidays and the
// equinox days. Pure functions; the page draws them.
#pragma once

namespace qxm {

// Day kinds: 0-6 the weekday (0 Sunday ... 6 Saturday), then the two kinds of holiday.
constexpr int kNationalHoliday = 7;
constexpr int kSubstituteHoliday = 8;

struct CalendarDay {
  int kind = 0;
  int personal = 0;
  int column = 0, row = 0;  // the text cell of the day's number
};

// Days 1-31 of a month (index 0 unused), its length and the weekday of its 1st.
struct CalendarMonth {
  int year = 0, month = 1;
  int days = 31;
  int firstWeekday = 0;
  CalendarDay day[32];
};

bool IsLeapYear(int year);
// The length of month 1-12 of the year (a month outside 1-12 is taken as January).
int DaysInMonthOf(int year, int month);
// 0 Sunday ... 6 Saturday, for any year (months outside 1-12 are taken as January).
int WeekdayOfFirst(int year, int month);
// What the holiday law in force on the date makes of the day: kNationalHoliday for a national
// holiday (the Monday rules of 2000 and 2003, the days added and moved since, the one-off days,
// the equinoxes by their formula) and for a citizens' holiday between two of them,
// kSubstituteHoliday for a substitute holiday (the next day until 2006, from 2007 the next day
// that is no holiday itself), 0 for any other day. No day before 20 July 1948 is a holiday.
int HolidayKindOf(int year, int month, int day);
// Weekdays, cells and holiday kinds of the month; personal marks are left clear.
void ComputeMonth(int year, int month, CalendarMonth& out);

// The month a ROLL UP (direction +1) or ROLL DOWN (-1) shows after year-month, given today's
// year and month: only today's month and the eleven after it can be shown, since a month line
// of the data file carries no year. False, with year and month unchanged, at either end.
bool StepShownMonth(int todayYear, int todayMonth, int& year, int& month, int direction);

}  // namespace qxm
