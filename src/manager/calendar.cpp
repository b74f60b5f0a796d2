// The month calendar of the personal holidays page; computed here, drawn by the page.
#include "manager/calendar.h"

namespace qxm {

namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The fixed table; March and September carry the usual equinox day, July none.
constexpr int kHolidayTable[12][3] = {
    {1, 15, 0}, {11, 0, 0}, {21, 0, 0}, {29, 0, 0}, {3, 4, 5}, {0, 0, 0},
    {0, 0, 0},  {0, 0, 0},  {15, 23, 0}, {10, 0, 0}, {3, 23, 0}, {23, 0, 0},
};

int ValidMonth(int month) { return month >= 1 && month <= 12 ? month : 1; }

// The remainder 0 .. n - 1, also for negative values (a clock far outside the DOS range).
int Modulo(int value, int n) { return ((value % n) + n) % n; }

int VernalEquinox(int year) {
  const int c = Modulo(year, 100);
  if ((c <= 27 || c >= 92) && (c % 4 == 0 || c % 4 == 1)) return 20;
  if (c >= 28 && c <= 50 && c % 4 != 3) return 20;
  if (c >= 72 && c <= 92 && c % 4 == 0) return 20;
  return 21;
}

int AutumnalEquinox(int year) {
  const int c = Modulo(year, 100);
  if (c == 71) return 24;
  if (c >= 10 && c <= 50 && c % 4 == 0) return 22;
  if (c == 45 || c == 49 || c == 75 || c == 79) return 22;
  return 23;
}

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonthOf(int year, int month) {
  month = ValidMonth(month);
  if (month == 2) return IsLeapYear(year) ? 29 : 28;
  return kMonthLengths[month - 1];
}

int WeekdayOfFirst(int year, int month) {
  month = ValidMonth(month);
  int y = year, m = month;
  if (month <= 2) {
    y = year - 1;
    m = month + 12;
  }
  return Modulo(y + y / 4 - y / 100 + y / 400 + (13 * m + 8) / 5 + 1, 7);
}

int NationalHolidayDays(int year, int month, int days[3]) {
  month = ValidMonth(month);
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    int d = kHolidayTable[month - 1][i];
    if (month == 3 && d == 21) d = VernalEquinox(year);
    if (month == 9 && d == 23) d = AutumnalEquinox(year);
    days[i] = d;
    if (d != 0) ++count;
  }
  if (month == 7 && year >= 1996) {
    days[0] = 20;
    count = 1;
  }
  return count;
}

void ComputeMonth(int year, int month, CalendarMonth& out) {
  month = ValidMonth(month);
  out = CalendarMonth{};
  out.year = year;
  out.month = month;
  out.days = DaysInMonthOf(year, month);
  out.firstWeekday = WeekdayOfFirst(year, month);
  int weekday = out.firstWeekday, row = 10;
  for (int d = 1; d <= out.days; ++d) {
    out.day[d].kind = weekday;
    out.day[d].column = 38 + 4 * weekday;
    out.day[d].row = row;
    if (++weekday == 7) {
      weekday = 0;
      ++row;
    }
  }
  // In table order: a holiday that falls on a Sunday makes the next day a substitute holiday,
  // unless a later entry of the table turns that day into a holiday of its own (May 3 and 4).
  int holidays[3];
  NationalHolidayDays(year, month, holidays);
  for (int d : holidays) {
    if (d < 1 || d > out.days) continue;
    if (out.day[d].kind == 0 && d + 1 <= out.days) out.day[d + 1].kind = kSubstituteHoliday;
    out.day[d].kind = kNationalHoliday;
  }
}

bool StepShownMonth(int todayYear, int todayMonth, int& year, int& month, int direction) {
  if (direction > 0) {
    if (year != todayYear && !(year > todayYear && month < todayMonth - 1)) return false;
    if (++month > 12) {
      month = 1;
      ++year;
    }
    return true;
  }
  if (!(year == todayYear && month > todayMonth) && !(year > todayYear)) return false;
  if (--month < 1) {
    month = 12;
    --year;
  }
  return true;
}

}  // namespace qxm
