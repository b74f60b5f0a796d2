// The month calendar of the personal holidays page; computed here, drawn by the page.
#include "manager/calendar.h"

#include <cmath>

namespace qxm {

namespace {

constexpr int kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

int ValidMonth(int month) { return month >= 1 && month <= 12 ? month : 1; }

// The remainder 0 .. n - 1, also for negative values (a clock far outside the DOS range).
int Modulo(int value, int n) { return ((value % n) + n) % n; }
int FloorDivide(int value, int n) { return (value - Modulo(value, n)) / n; }

// A date as one comparable number.
long long DateNumber(int year, int month, int day) { return year * 10000LL + month * 100 + day; }

// When the holiday law and its amendments came into force.
constexpr long long kHolidayLaw = 19480720;           // the national holidays
constexpr long long kSubstituteRule = 19730412;       // a Sunday holiday's next day is a holiday
constexpr long long kCitizensHolidayRule = 19851227;  // a day between two holidays is a holiday
constexpr long long kRules2007 = 20070101;            // the substitute moves past holidays; Sundays too

int WeekdayOf(int year, int month, int day) {
  return Modulo(WeekdayOfFirst(year, month) + day - 1, 7);
}

// The day of the n-th Monday of the month (the Monday rules of 2000 and 2003).
int NthMonday(int year, int month, int n) {
  return 1 + Modulo(1 - WeekdayOfFirst(year, month), 7) + 7 * (n - 1);
}

// Gregorian leap years after 1980 up to and including the year.
int LeapYearsSince1980(int year) {
  const auto count = [](int y) { return FloorDivide(y, 4) - FloorDivide(y, 100) + FloorDivide(y, 400); };
  return count(year) - count(1980);
}

// The equinox day by the usual formula of the equinox moments, floor(base + 0.242194 (year -
// 1980) - leap days since 1980), with the base published for 1900-1979, 1980-2099 and 2100-2150;
// later years go on from the base of 1980-2099 with whole Gregorian leap-day counts.
int EquinoxDay(int year, const double base[3]) {
  const int span = year - 1980;
  double day = 0;
  if (year < 1980) {
    day = base[0] + 0.242194 * span - FloorDivide(span, 4);
  } else if (year <= 2099) {
    day = base[1] + 0.242194 * span - FloorDivide(span, 4);
  } else if (year <= 2150) {
    day = base[2] + 0.242194 * span - FloorDivide(span, 4);
  } else {
    day = base[1] + 0.242194 * span - LeapYearsSince1980(year);
  }
  return static_cast<int>(std::floor(day));
}

constexpr double kVernalBase[3] = {20.8357, 20.8431, 21.8510};
constexpr double kAutumnalBase[3] = {23.2588, 23.2488, 24.2488};

// A national holiday named by the law in force on the date (not the substitute and citizens'
// holidays, which follow from these).
bool IsNamedHoliday(int year, int month, int day) {
  if (DateNumber(year, month, day) < kHolidayLaw) return false;
  switch (month) {
    case 1:  // New Year's Day; Coming of Age Day, the second Monday from 2000
      return day == 1 || day == (year < 2000 ? 15 : NthMonday(year, 1, 2));
    case 2:  // National Foundation Day from 1967; the Emperor's Birthday from 2020; 1989's funeral
      return (day == 11 && year >= 1967) || (day == 23 && year >= 2020) || (year == 1989 && day == 24);
    case 3:  // the vernal equinox
      return day == EquinoxDay(year, kVernalBase);
    case 4:  // the Emperor's Birthday, Greenery Day from 1989, Showa Day from 2007; 1959's wedding
      return day == 29 || (year == 1959 && day == 10);
    case 5:  // Constitution Day, Children's Day, Greenery Day from 2007; 2019's accession
      return day == 3 || day == 5 || (day == 4 && year >= 2007) || (year == 2019 && day == 1);
    case 6:  // 1993's wedding
      return year == 1993 && day == 9;
    case 7:  // Marine Day from 1996, the third Monday from 2003; the Games of 2020 and 2021
      if (year == 2020) return day == 23 || day == 24;
      if (year == 2021) return day == 22 || day == 23;
      return year >= 1996 && day == (year < 2003 ? 20 : NthMonday(year, 7, 3));
    case 8:  // Mountain Day from 2016, moved for the Games of 2020 and 2021
      if (year == 2020) return day == 10;
      if (year == 2021) return day == 8;
      return year >= 2016 && day == 11;
    case 9:  // Respect for the Aged Day from 1966, the third Monday from 2003; the equinox
      return day == EquinoxDay(year, kAutumnalBase) ||
             (year >= 1966 && day == (year < 2003 ? 15 : NthMonday(year, 9, 3)));
    case 10:  // Health and Sports Day from 1966, the second Monday from 2000, none in 2020 and
              // 2021 (moved to July); 2019's enthronement
      if (year == 2019 && day == 22) return true;
      if (year == 2020 || year == 2021) return false;
      return year >= 1966 && day == (year < 2000 ? 10 : NthMonday(year, 10, 2));
    case 11:  // Culture Day, Labour Thanksgiving Day; 1990's enthronement
      return day == 3 || day == 23 || (year == 1990 && day == 12);
    case 12:  // the Emperor's Birthday of 1989-2018
      return day == 23 && year >= 1989 && year <= 2018;
    default:
      return false;
  }
}

// The day before or after a date, across month and year ends.
void StepDay(int& year, int& month, int& day, int direction) {
  day += direction;
  if (day < 1) {
    if (--month < 1) {
      month = 12;
      --year;
    }
    day = DaysInMonthOf(year, month);
  } else if (day > DaysInMonthOf(year, month)) {
    day = 1;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
}

// Whether the day before (direction -1) or after (+1) the date is a named holiday.
bool IsNamedHolidayBeside(int year, int month, int day, int direction) {
  StepDay(year, month, day, direction);
  return IsNamedHoliday(year, month, day);
}

// A substitute holiday: until 2006 the day after a named holiday on a Sunday, from 2007 the
// first day after it that is not a named holiday itself.
bool IsSubstituteHoliday(int year, int month, int day) {
  const long long date = DateNumber(year, month, day);
  if (date < kSubstituteRule || IsNamedHoliday(year, month, day)) return false;
  const int furthest = date < kRules2007 ? 1 : 7;
  int y = year, m = month, d = day;
  for (int back = 1; back <= furthest; ++back) {
    StepDay(y, m, d, -1);
    if (!IsNamedHoliday(y, m, d)) return false;
    if (WeekdayOf(y, m, d) == 0) return true;
  }
  return false;
}

// A citizens' holiday: a day between two named holidays; until 2006 not a Sunday or a
// substitute holiday.
bool IsCitizensHoliday(int year, int month, int day) {
  const long long date = DateNumber(year, month, day);
  if (date < kCitizensHolidayRule || IsNamedHoliday(year, month, day)) return false;
  if (!IsNamedHolidayBeside(year, month, day, -1) || !IsNamedHolidayBeside(year, month, day, 1)) return false;
  return date >= kRules2007 || (WeekdayOf(year, month, day) != 0 && !IsSubstituteHoliday(year, month, day));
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

int HolidayKindOf(int year, int month, int day) {
  month = ValidMonth(month);
  if (IsNamedHoliday(year, month, day)) return kNationalHoliday;
  if (IsSubstituteHoliday(year, month, day)) return kSubstituteHoliday;
  if (IsCitizensHoliday(year, month, day)) return kNationalHoliday;
  return 0;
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
  for (int d = 1; d <= out.days; ++d) {
    if (const int holiday = HolidayKindOf(year, month, d)) out.day[d].kind = holiday;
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
