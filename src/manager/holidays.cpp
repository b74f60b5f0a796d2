// The personal holidays page: a month calendar on which the user marks personal holidays, the
// current month and the following eleven, and the HOLIDAY_YEAR_CK: switch. Opened from the main
// screen's settings list (entry 5) or as the start page (option H).
#include <cstdio>

#include "manager/calendar.h"
#include "manager/holiday_store.h"
#include "manager/manager_screens.h"
#include "machine/keyboard.h"
#include "machine/services.h"
#include "machine/text_screen.h"
#include "settings/page.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/help_viewer.h"
#include "ui/ui_state.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

constexpr const char* kPageTitle = N_("個人休日の設定");
constexpr const char* kYearKey = "HOLIDAY_YEAR_CK:";
constexpr const char* kYearLabel = N_("個人休日を今年に限るか");
constexpr const char* kLimitMessage = N_("設定数が制限を越えています！");
// Shown while a month without its line in the data file is displayed: its marks cannot be
// stored, and the user learns it before marking rather than losing the marks unseen. Its 14
// characters end at column 65, inside the calendar's frame (which ends at pixel 536).
constexpr const char* kNoLineMessage = N_("この月は設定行がなく登録不可");
constexpr int kHelpPage = 15;
constexpr int kWhite = 7, kRed = 2, kBlink = 2, kReverse = 4;
constexpr int kMessageRow = 16;

struct HolidayPage {
  int todayYear = 0, todayMonth = 1;
  int year = 0, month = 1;
  int cursor = 1;
  int flag = 1;
  int lineMissing = 0;
  CalendarMonth calendar;
};

void LoadMonthHolidays(HolidayPage& page) {
  int personal[32];
  page.lineMissing = LoadMonthDays(page.month, personal) ? 0 : 1;
  for (int d = 1; d <= 31; ++d) page.calendar.day[d].personal = personal[d];
}

MonthStore StoreMonthHolidays(const HolidayPage& page) {
  int personal[32] = {};
  for (int d = 1; d <= 31; ++d) personal[d] = page.calendar.day[d].personal;
  return StoreMonthDays(page.month, personal, page.calendar.days);
}

int DayColour(const CalendarDay& day) {
  if (day.personal) return Ui.LiveColours[5];
  switch (day.kind) {
    case 0: return Ui.LiveColours[1];
    case 6: return Ui.LiveColours[2];
    case kNationalHoliday: return Ui.LiveColours[3];
    case kSubstituteHoliday: return Ui.LiveColours[4];
    default: return kWhite;
  }
}

void DrawDay(const HolidayPage& page, int d, int cursor) {
  const CalendarDay& day = page.calendar.day[d];
  char number[4];
  PadNumber3(d, number);
  PutText(day.column, day.row, number, DayColour(day), cursor ? kReverse : 0);
}

void DrawMessageRow(const HolidayPage& page) {
  ClearArea(36, kMessageRow, 74, kMessageRow);
  if (page.lineMissing) PutText(38, kMessageRow, Shown(kNoLineMessage), kRed, 0);
}

// Computes the displayed month (its personal marks kept) and draws it without cursor.
void DrawCalendar(HolidayPage& page) {
  ClearArea(36, 7, 70, 7);
  char heading[24];
  std::snprintf(heading, sizeof heading, "%d-%d", page.year, page.month);
  PutText(48, 7, heading, Ui.LiveColours[6], 0);
  int personal[32];
  for (int d = 0; d < 32; ++d) personal[d] = page.calendar.day[d].personal;
  ComputeMonth(page.year, page.month, page.calendar);
  for (int d = 0; d < 32; ++d) page.calendar.day[d].personal = personal[d];
  ClearArea(38, 10, 70, 18);
  for (int d = 1; d <= page.calendar.days; ++d) DrawDay(page, d, 0);
  DrawMessageRow(page);
}

void DrawHolidayPage(HolidayPage& page) {
  Ui.reShowPointer = 0;
  HideMousePointer();
  OpenSettingsPage(0, kPageTitle);
  DrawRaisedFrame(282, 92, 536, 124);
  DrawRaisedFrame(282, 124, 536, 268);
  static const char* const kWeekdays[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
  for (int w = 0; w < 7; ++w) {
    const int colour = w == 0 ? Ui.LiveColours[1] : w == 6 ? Ui.LiveColours[2] : kWhite;
    PutText(38 + 4 * w, 9, kWeekdays[w], colour, 0);
  }
  DrawLabelBox(28, 20, kYearLabel);
  DrawYesNo(65, 20, page.flag);
  DrawCalendar(page);
  DrawDay(page, page.cursor, 1);
}

// Waits for ESC, or the right button, with the message blinking on its row.
void ShowLimitMessage() {
  ClearArea(36, kMessageRow, 74, kMessageRow);
  PutText(38, kMessageRow, Shown(kLimitMessage), kRed, kBlink);
  for (;;) {
    const KeyCode key = PollKey();
    if (key == keys::kEsc || PollMouse(2) == keys::kEsc) break;
  }
  ClearArea(36, kMessageRow, 74, kMessageRow);
}

void MoveCursor(HolidayPage& page, int day) {
  DrawDay(page, page.cursor, 0);
  page.cursor = day;
  DrawDay(page, page.cursor, 1);
}

// ROLL UP / ROLL DOWN: the month is stored first; a refused store keeps the month and, as every
// month change does, reloads it from the file, so unsaved marks of a refused month are dropped.
void ChangeMonth(HolidayPage& page, int direction) {
  const MonthStore stored = StoreMonthHolidays(page);
  if (stored == MonthStore::kTooMany) ShowLimitMessage();
  const bool refused = stored == MonthStore::kTooMany || stored == MonthStore::kStoreFull;
  if (!refused) StepShownMonth(page.todayYear, page.todayMonth, page.year, page.month, direction);
  LoadMonthHolidays(page);
  page.cursor = 1;
  if (stored == MonthStore::kStoreFull) {
    DrawHolidayPage(page);  // the store's message covered the page
    return;
  }
  DrawCalendar(page);
  DrawDay(page, page.cursor, 1);
}

// RETURN: true when the month and the switch are stored and the page may close.
bool Accept(HolidayPage& page) {
  const MonthStore stored = StoreMonthHolidays(page);
  if (stored == MonthStore::kTooMany) {
    ShowLimitMessage();
    DrawMessageRow(page);
    return false;
  }
  if (stored == MonthStore::kStoreFull) {
    DrawHolidayPage(page);
    return false;
  }
  BuildFlagLine(kYearKey, page.flag, kYearLabel);
  if (!PutLine(kYearKey, 4)) {
    DrawHolidayPage(page);
    return false;
  }
  return true;
}

void Leave() {
  Ui.reShowPointer = 1;
  ShowMousePointer();
  DrawPointerOnDirectStart();
}

}  // namespace

int RunPersonalHolidays() {
  HolidayPage page;
  int day = 1, weekday = 0;
  GetDate(page.todayYear, page.todayMonth, day, weekday);
  if (page.todayMonth < 1 || page.todayMonth > 12) page.todayMonth = 1;
  page.year = page.todayYear;
  page.month = page.todayMonth;
  page.flag = GetFlag(kYearKey);
  ComputeMonth(page.year, page.month, page.calendar);
  LoadMonthHolidays(page);
  page.cursor = day >= 1 && day <= page.calendar.days ? day : 1;
  DrawHolidayPage(page);

  for (;;) {
    const KeyCode key = PollKey();
    const int days = page.calendar.days;
    if (IsLetterKey(key, 'Q')) {
      Ui.reShowPointer = 1;
      return 1;
    }
    switch (key) {
      case keys::kLeft: MoveCursor(page, page.cursor == 1 ? days : page.cursor - 1); break;
      case keys::kRight: MoveCursor(page, page.cursor == days ? 1 : page.cursor + 1); break;
      case keys::kUp:
        if (page.cursor >= 8) MoveCursor(page, page.cursor - 7);
        break;
      case keys::kDown:
        if (page.cursor + 7 <= days) MoveCursor(page, page.cursor + 7);
        break;
      case keys::kSpace: {
        int& personal = page.calendar.day[page.cursor].personal;
        personal = personal ? 0 : 1;
        DrawDay(page, page.cursor, 1);
        break;
      }
      case keys::kTab:
        page.flag = page.flag ? 0 : 1;
        DrawYesNo(65, 20, page.flag);
        break;
      case keys::kRollUp: ChangeMonth(page, +1); break;
      case keys::kRollDown: ChangeMonth(page, -1); break;
      case keys::kHelp:
        ShowHelpPage(kHelpPage);
        DrawHolidayPage(page);
        break;
      case keys::kReturn:
        if (Accept(page)) {
          Leave();
          return 0;
        }
        break;
      case keys::kEsc:
        Leave();
        return 0;
      default: break;
    }
  }
}

}  // namespace qxm
