// The modem page of the manager submenu: four yes/no switches and two short times.
#include "manager/manager_screens.h"
#include "settings/page.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

constexpr PageItem Switch(const char* key, const char* label, int row) {
  // Members not named here keep PageItem's defaults; the named ones must follow its declaration
  // order to compile.
  return {.key = key, .label = label, .kind = ValueKind::kYesNo, .row = row};
}
constexpr PageItem ShortText(const char* key, const char* label, int row) {
  // The read limit of 7 exceeds the maximum of 4, unlike the scheduler page's command, where both
  // are 47.
  return {.key = key, .label = label, .kind = ValueKind::kString, .row = row, .maximum = 4, .readLimit = 7};
}

const PageItem kItems[] = {
    Switch("MODEM_ATDT:", N_("電話はトーンか"), 8),
    Switch("CS_CHECK_OFF:", N_("電源オート式のモデムか"), 10),
    Switch("NTT:", N_("メッセージを内部変換するか"), 12),
    Switch("AN_EXTENSION:", N_("内線発信か"), 14),
    ShortText("REDIAL_TIME:", N_("何秒後にリダイヤルするか"), 16),
    ShortText("MAS_WAIT:", N_("メッセージを送るまでの時間"), 18),
};

}  // namespace

void RunModemPage() {
  // The count comes from the table itself; showValue and handleKey, which the scheduler page
  // supplies, stay at their defaults.
  RunSubmenuPage({.title = N_("モデムの設定"), .items = kItems, .count = ItemCount(kItems), .anchor = 5, .helpPage = 16});
}

}  // namespace qxm
