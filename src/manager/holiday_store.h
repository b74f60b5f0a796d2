// The personal holidays of the data file: one "SETHOLIDAY" + month line per month, holding the
// marked days joined by ":". Read and stored by the personal holidays page.
#pragma once

namespace qxm {

constexpr int kMaxPersonalHolidays = 20;

// The offset of month's line, its number matched whole ("SETHOLIDAY1" is not the line of
// month 10 or 11), or -1 when the file has none.
int FindMonthLine(int month);

// Marks personal[1..31] from the month's line (index 0 unused); numbers outside 1-31 and
// pieces that are no number are ignored. False, with nothing marked, when the line is missing.
bool LoadMonthDays(int month, int personal[32]);

enum class MonthStore { kStored, kTooMany, kNoLine, kStoreFull };
// Replaces the month's line by the marked days 1..days in ascending order. Nothing changes
// unless the result is kStored: more than 20 marked days, no line for the month (the line is
// never inserted), or a text that would outgrow the data buffer.
MonthStore StoreMonthDays(int month, const int personal[32], int days);

}  // namespace qxm
