// The --check report (see data_check.h). Every finding is looked for with the routines the
// editor itself runs (the store's line walk and key search, the menu model's title numbering),
// so that the report and the editor can never disagree about what the editor sees.
#include "check/data_check.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "manager/manager_lists.h"
#include "menu/menu_model.h"
#include "store/sjis.h"
#include "machine/services.h"
#include "shell/command_line.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/utf8_data.h"
#include "shell/write_back.h"
#include "store/definition_file.h"
#include "store/file_ops.h"
#include "store/text_encoding.h"
#include "store/text_store.h"

namespace qxm {
namespace {

constexpr int kLineText = kLineCapacity - 1;
constexpr int kDefinitionCapacity = 30720;
constexpr int kHelpCapacity = 15360;
constexpr int kHelpPages = 21;
constexpr int kHelpColumns = 75;
constexpr int kHelpRows = 18;
constexpr int kFepCommands = 10;
constexpr size_t kFepNameBytes = 10;  // the viewer's rows 6-23

// ---- where lines are ------------------------------------------------------------------------

// The first byte of every line of a text, in the store's own line walk, with the lines grouped by
// their first byte after blanks, so that a key is only compared with the lines it could match.
class LineMap {
 public:
  explicit LineMap(const TextBlock& block) : block_(block) {
    const int end = TextEnd(block);
    for (int p = 0; p < end; p = NextLine(block, p)) {
      int q = p;
      while (q < end && (block.bytes[q] == ' ' || block.bytes[q] == '\t')) ++q;
      if (q < end) byFirstByte_[static_cast<unsigned char>(block.bytes[q])].push_back(p);
      starts_.push_back(p);
    }
    if (starts_.empty()) starts_.push_back(0);
  }
  // The 1-based number of the line that holds offset p.
  int LineOf(int p) const {
    auto after = std::upper_bound(starts_.begin(), starts_.end(), p);
    return static_cast<int>(after - starts_.begin());
  }
  const std::vector<int>& Starts() const { return starts_; }
  const std::vector<int>& LinesBeginningWith(char c) const {
    return byFirstByte_[static_cast<unsigned char>(c)];
  }
  const TextBlock& Block() const { return block_; }

 private:
  const TextBlock& block_;
  std::vector<int> starts_;
  std::vector<int> byFirstByte_[256];
};

class Report {
 public:
  Report(std::string file, const LineMap& lines) : file_(std::move(file)), lines_(lines) {}
  void AtOffset(int p, const std::string& message) { AtLine(lines_.LineOf(p), message); }
  int LineOfOffset(int p) const { return lines_.LineOf(p); }
  void AtLine(int line, const std::string& message) { found_.push_back({file_, line, message}); }
  // In file order; findings of one line keep the order they were found in.
  void MoveInto(std::vector<CheckFinding>& out) {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const CheckFinding& a, const CheckFinding& b) { return a.line < b.line; });
    out.insert(out.end(), found_.begin(), found_.end());
  }

 private:
  std::string file_;
  const LineMap& lines_;
  std::vector<CheckFinding> found_;
};

unsigned char ByteAt(const TextBlock& block, int p) { return static_cast<unsigned char>(block.bytes[p]); }

// The offset after key when the line at p begins (after blanks) with it; else -1.
int AfterKey(const TextBlock& block, int p, const char* key) {
  const int end = TextEnd(block);
  while (p < end && (block.bytes[p] == ' ' || block.bytes[p] == '\t')) ++p;
  for (const char* k = key; *k != '\0'; ++k, ++p)
    if (p >= end || block.bytes[p] != *k) return -1;
  return p;
}

// Every line that matches key, in file order (the first line of the text included).
std::vector<int> LinesWithKey(const LineMap& lines, const char* key) {
  std::vector<int> found;
  for (int p : lines.LinesBeginningWith(key[0]))
    if (AfterKey(lines.Block(), p, key) >= 0) found.push_back(p);
  return found;
}

// The first line at or after from that matches key, -1 when none does (the store's FindLineAt;
// FindLine is the same with offset 0 counted as "not found").
int FirstLineWithKey(const LineMap& lines, const std::string& key, int from = 0) {
  for (int p : lines.LinesBeginningWith(key[0]))
    if (p >= from && AfterKey(lines.Block(), p, key.c_str()) >= 0) return p;
  return -1;
}

int FindLineIn(const LineMap& lines, const std::string& key, int from = 0) {
  const int p = FirstLineWithKey(lines, key, from);
  return p < 0 ? 0 : p;
}

// The text of the line at p up to its line end, as the store reads it (blanks kept).
std::string LineText(const TextBlock& block, int p) {
  char line[kLineCapacity];
  ReadLine(block, p, line);
  return line;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// ---- the bytes of any text file -------------------------------------------------------------

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }
bool IsUnusedSingle(unsigned char c) { return c == 0x80 || c == 0xA0 || c >= 0xFD; }

enum class FileRole { DataFile, ReadOnly, CallerBatch };

// Long lines, NUL bytes, invalid Shift-JIS, 0x1A inside the text and line ends other than CR LF.
void CheckBytes(const LineMap& lines, FileRole role, Report& report) {
  const TextBlock& block = lines.Block();
  const int end = TextEnd(block);
  int lfOnlyFirst = -1, lfOnlyCount = 0, loneCrFirst = -1, loneCrCount = 0;
  for (int start : lines.Starts()) {
    if (start >= end) break;
    const int next = NextLine(block, start);
    int content = next;
    while (content > start && (ByteAt(block, content - 1) == '\n' || ByteAt(block, content - 1) == '\r'))
      --content;
    // A final 0x1A is the DOS end-of-file mark, dropped by a save; anywhere else it is text.
    int length = content - start;
    if (content == end && length > 0 && ByteAt(block, end - 1) == 0x1A) --length;
    // The batch rewrite keeps every line of the caller but its call line byte for byte.
    if (length > kLineText && role != FileRole::CallerBatch) {
      // The cut never splits a double-byte character: it may keep 126 bytes.
      const std::string size = std::to_string(length);
      const std::string kept = std::to_string(CutLineLength(block.bytes + start, length));
      report.AtOffset(start, role == FileRole::DataFile
                                 ? "line of " + size + " bytes: a save cuts it to " + kept + " bytes"
                                 : "line of " + size + " bytes: the editor reads only its first " + kept);
    }
    bool nulSeen = false, sjisSeen = false;
    for (int p = start; p < start + length; ++p) {
      const unsigned char c = ByteAt(block, p);
      if (c == '\0' && !nulSeen) {
        nulSeen = true;
        report.AtOffset(p, role == FileRole::DataFile
                               ? "NUL byte in the line: the editor reads the line only up to it "
                                 "(a save keeps the bytes)"
                               : "NUL byte in the line: the editor reads the line only up to it");
      } else if (c == 0x1A && p < end - 1) {
        report.AtOffset(p, "end-of-file mark 0x1A inside the text: DOS programs stop reading here");
      } else if (c == '\r') {
        if (loneCrFirst < 0) loneCrFirst = p;
        ++loneCrCount;
      }
      if (IsLead(c)) {
        if (p + 1 < start + length && IsTrail(ByteAt(block, p + 1))) {
          ++p;
          continue;
        }
        if (!sjisSeen) report.AtOffset(p, "invalid Shift-JIS: a lead byte without its second byte");
        sjisSeen = true;
      } else if (IsUnusedSingle(c) && !sjisSeen) {
        report.AtOffset(p, "invalid Shift-JIS: a byte that is no character");
        sjisSeen = true;
      }
    }
    // How the line ends: CR LF, LF alone, or CR alone (which the editor also takes as a line end).
    if (next > start && ByteAt(block, next - 1) == '\n') {
      if (next - 2 < start || ByteAt(block, next - 2) != '\r') {
        if (lfOnlyFirst < 0) lfOnlyFirst = start;
        ++lfOnlyCount;
      }
    } else if (next > start && ByteAt(block, next - 1) == '\r') {
      if (loneCrFirst < 0) loneCrFirst = next - 1;
      ++loneCrCount;
    }
  }
  if (role == FileRole::CallerBatch) return;
  const char* saveNote = role == FileRole::ReadOnly ? "" : ": a save writes CR LF";
  if (lfOnlyFirst >= 0)
    report.AtOffset(lfOnlyFirst, "line ends with LF alone (" + std::to_string(lfOnlyCount) +
                                     (lfOnlyCount == 1 ? " line" : " lines") + " in all)" + saveNote);
  if (loneCrFirst >= 0)
    report.AtOffset(loneCrFirst, "lone CR, taken as a line end (" + std::to_string(loneCrCount) +
                                     " in all)" + saveNote);
}

void CheckCapacity(const CheckedText& text, int capacity, const LineMap& lines, Report& report) {
  if (!text.truncated) return;
  report.AtOffset(capacity - 1, "the file is " + std::to_string(text.fileSize) +
                                    " bytes: the editor reads only its first " +
                                    std::to_string(capacity) + ", up to this line");
}

// ---- the data file ------------------------------------------------------------------------------

constexpr const char* kSettingsKeys[] = {
    "TITLE_COLOR", "SUNDAY_COLOR", "SATURDAY_COLOR", "HOLIDAY_COLOR", "HOLIDAY2_COLOR",
    "PERHOLI_COLOR", "INFO_COLOR", "FKEY_COLOR", "TIME_COLOR", "PERSONAL_COLOR", "EVENT_COLOR",
    "MENU_NUM_COLOR", "MAIN_COLOR", "BACK_COLOR:", "MOUSE:", "MOUSE_CHAR_MODE:",
    "MOUSE_CHAR_COLOR:", "TENKEY_STAT:", "RETRACT:", "ECHO_ON:", "BEEP_CHANGE:",
    "LOOK_KEY_CHANGE:", "MAIN_PATH_SET:", "LIST_BAR_CG:", "F40_COMMAND:", "HIST_DRV:",
    "Z_KEY_COMMAND:", "EDITOR:", "PRINTER:", "TODAY_BLINK:", "SLEEP:", "SCH_INDICATION:",
    "SCH_NEXT_TIME:", "ALARM:", "ALARM_PRO:", "PRINT_NUM:", "TITLE_GR:", "MENU_TITLE:",
    "SAVER_TIME:", "SAVER_QX:", "DATA_BACK:", "COMMENT:", "TMP_BATCH:", "TMP_BAT_DRIVE:",
    "TMP_BAT_NAME:", "BAT_NAME:", "CURRENT_DRIVE:", "END_DRIVE:", "BAT_TOP:", "BAT_END:",
    "HOLIDAY_YEAR_CK:", "SCH_DELETE:", "EXECUTE_COMMAND:", "MODEM_ATDT:", "CS_CHECK_OFF:",
    "NTT:", "AN_EXTENSION:", "REDIAL_TIME:", "MAS_WAIT:",
};
constexpr const char* kPaletteNames[9] = {"MAIN_BACK",   "SUB_BACK",    "BAR_BACK",
                                          "ICON_BACK",   "LINE_BLACK",  "LINE_WHITE",
                                          "WLINE_BLACK", "WLINE_WHITE", "MENU_BACK"};

std::vector<std::string> AllSettingsKeys() {
  std::vector<std::string> keys(std::begin(kSettingsKeys), std::end(kSettingsKeys));
  for (const char* name : kPaletteNames)
    for (const char* level : {"_COLOR_R", "_COLOR_G", "_COLOR_B"}) keys.push_back(std::string(name) + level);
  for (int n = 1; n <= 20; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "FUNCTION%02d:", n);
    keys.push_back(key);
  }
  return keys;
}

// The readers take the first line of a key; a second line of it is never read.
void CheckSettingsKeys(const LineMap& lines, Report& report) {
  for (const std::string& key : AllSettingsKeys()) {
    const std::vector<int> found = LinesWithKey(lines, key.c_str());
    for (size_t i = 1; i < found.size(); ++i)
      report.AtOffset(found[i], key + " appears again: only its line " +
                                    std::to_string(report.LineOfOffset(found[0])) + " is read");
  }
}

// A missing section header moves every insertion meant for the end of its section to the start
// of the text.
void CheckSectionHeaders(const LineMap& lines, Report& report) {
  static const char* const kInsertedBefore[7] = {
      "the text colours", "the screen colours", "the environment settings", nullptr,
      "HOLIDAY_YEAR_CK:", "the scheduler and modem settings", nullptr};
  for (int anchor = 0; anchor < 7; ++anchor) {
    const char* header = kSectionHeaders[anchor];
    if (kInsertedBefore[anchor] != nullptr && LinesWithKey(lines, header).empty())
      report.AtLine(1, "no section header " + Quoted(header) + ": settings inserted before it (" +
                           kInsertedBefore[anchor] + ") go to the start of the text instead");
  }
  // The batch submenu offers the front-end-processor registration only when this line is found.
  if (FindLineIn(lines, kSectionHeaders[6]) == 0)
    report.AtLine(1, "no line " + Quoted(kSectionHeaders[6]) +
                         ": the batch settings offer no front-end-processor registration");
}

// ---- the menu -----------------------------------------------------------------------------------

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The number after key at p (digits only; -1 when none follow). A long run of digits stops
// growing past 10000 instead of overflowing.
int NumberAfter(const TextBlock& data, int afterKey) {
  const int end = TextEnd(data);
  int value = -1;
  for (int q = afterKey; q < end && IsDigit(ByteAt(data, q)); ++q) {
    if (value <= 10000) value = (value < 0 ? 0 : value) * 10 + (ByteAt(data, q) - '0');
  }
  return value;
}

// The header lines of the titles the main screen numbers: the model finds the first, and each
// next one is the following "TITLE:" line up to the end marker, as the model walks them. The
// 17th is the last one that matters (it is the first one not listed).
std::vector<int> TitlesSeen(const std::vector<int>& titleLines) {
  std::vector<int> starts;
  const int endMarker = FindLine(DataBuffer, 0, kEndMarker);
  const int first = TitleStart(1);
  if (first == endMarker) return starts;
  for (auto p = std::find(titleLines.begin(), titleLines.end(), first);
       p != titleLines.end() && *p <= endMarker && starts.size() <= kMaxTitles; ++p)
    starts.push_back(*p);
  return starts;
}

// Lines of a record body [p, limit): one slot each, option lines included, as the dialog loads
// them; the first command line past the 32 slots is where the record no longer fits.
template <typename Name>
void CheckRecordBody(const TextBlock& data, int p, int limit, bool stopAtSubmenu, Name what,
                     Report& report) {
  for (int index = 0; p < limit; p = NextLine(data, p), ++index) {
    if (stopAtSubmenu && AfterKey(data, p, "SUBMENU:") >= 0) break;
    const int fep = AfterKey(data, p, "QXFEP");
    if (fep >= 0) {
      int at = fep;
      while (at < TextEnd(data) && (ByteAt(data, at) == ' ' || ByteAt(data, at) == '\t')) ++at;
      if (const int number = NumberAfter(data, at); number > 9) {
        report.AtOffset(p, "QXFEP" + std::to_string(number) + " in " + what() +
                               " names no front-end processor (0-9): the editor keeps the line "
                               "as a command line");
        continue;
      }
    }
    if (index >= kBodyLines && AfterKey(data, p, "QXSEC") < 0 && fep < 0 &&
        LineText(data, p).find_first_not_of(" \t") != std::string::npos) {
      report.AtOffset(p, what() + " has more than 32 lines: the edit dialog shows the first 32; "
                                "storing the record keeps the rest after them");
      return;
    }
  }
}

// The edit dialog stores a record with its header line rebuilt from the name it loaded: a name
// cut to its slot, or one whose comment or TABs the loader leaves out, is written that way. A
// name short enough for every slot, without TAB or ";", loads as it stands, so the model's
// loader (which searches the text from the top) runs only for the others.
template <typename Loader>
void CheckHeaderName(const TextBlock& data, int p, const std::string& key, Loader load, Report& report) {
  constexpr size_t kNameFitsEverySlot = 31;
  const std::string line = LineText(data, p);
  const std::string text = line.substr(line.find(key) + key.size());
  if (text.size() <= kNameFitsEverySlot && text.find_first_of("\t;") == std::string::npos) return;
  const std::string loaded = load();
  if (text == loaded) return;
  report.AtOffset(p, Quoted(key + text) + ": storing the record after an edit writes it as " +
                         Quoted(key + loaded));
}

void CheckMenu(const LineMap& lines, Report& report) {
  const TextBlock& data = lines.Block();
  const int endMarker = FindLineIn(lines, kEndMarker);
  if (endMarker == 0)
    report.AtLine(1, Quoted(kEndMarker) +
                         " is missing: the main screen lists no titles and every title or "
                         "submenu the user stores is refused");
  const int header = FirstLineWithKey(lines, kMenuSectionHeader);
  if (header < 0 && endMarker != 0)
    report.AtLine(1, "no menu header " + Quoted(kMenuSectionHeader) +
                         ": the main screen lists no titles; those added there are "
                         "stored but not shown");

  const std::vector<int> titleLines = LinesWithKey(lines, "TITLE:");
  const std::vector<int> seen = TitlesSeen(titleLines);
  const int titles = static_cast<int>(seen.size());
  for (int p : titleLines) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
    const std::string name = Quoted(LineText(data, p));
    if (endMarker != 0 && p > endMarker)
      report.AtOffset(p, name + " stands after " + Quoted(kEndMarker) +
                             ": the main screen does not list it");
    else if (endMarker != 0 && header >= 0 && p < header)
      report.AtOffset(p, name + " stands before the menu header: the main screen does not list it");
  }
  for (int n = 1; n <= titles; ++n) {
    const int start = seen[n - 1];
    // A title's block ends where the next one starts, the last one's at the end marker.
    const int end = n < titles ? seen[n] : TitleEnd(n);
    if (n == kMaxTitles + 1) {
      report.AtOffset(start, "the 17th title: the main screen lists 16 titles; this one and those "
                             "after it stay in the file but cannot be edited");
      break;
    }
    auto loadedName = [n] {
      LoadTitleName(n);
      return std::string(RecordBody.titleName);
    };
    auto title = [&loadedName] { return "title " + Quoted(loadedName()); };
    CheckHeaderName(data, start, "TITLE:", loadedName, report);
    std::vector<int> submenus;
    for (int p = start; p < end; p = NextLine(data, p))
      if (AfterKey(data, p, "SUBMENU:") >= 0) submenus.push_back(p);
    if (submenus.empty()) {
      CheckRecordBody(data, NextLine(data, start), end, false, title, report);
      continue;
    }
    for (size_t k = 0; k < submenus.size(); ++k) {
      if (k == kMaxSubmenus) {
        report.AtOffset(submenus[k], "the 9th submenu of " + title() +
                                         ": a title lists 8 submenus; this one and those after it "
                                         "stay in the file but cannot be edited");
        break;
      }
      const int header = submenus[k];
      CheckHeaderName(data, header, "SUBMENU:", [n, k] {
        LoadSubmenuBody(n, static_cast<int>(k));
        return std::string(RecordBody.submenuName);
      }, report);
      auto submenu = [&data, header] {
        const std::string line = LineText(data, header);
        return "submenu " + Quoted(line.substr(line.find("SUBMENU:") + 8));
      };
      CheckRecordBody(data, NextLine(data, header), end, true, submenu, report);
    }
  }
}

// ---- front-end-processor blocks -----------------------------------------------------------------

void CheckFepBlocks(const LineMap& lines, Report& report) {
  const TextBlock& data = lines.Block();
  const int titles = FindLineIn(lines, "TITLE:");
  if (titles == 0) return;
  for (int n = 0; n < 10; ++n) {
    const std::string number = std::to_string(n);
    const std::string header = "QXFEP" + number;
    const int line = FindLineIn(lines, header);
    if (line == 0 || line >= titles) continue;
    char rest[kLineCapacity];
    const int next = FindRawValue(data, line, header.c_str(), rest);
    const int end = FindLineIn(lines, "FEP_END" + number, next);
    if (end == 0) {
      report.AtOffset(line, header + " has no FEP_END" + number +
                                " line after it: the editor stops with \"" + number +
                                "番のデータが不正です！\" when it shows the front-end processors");
      continue;
    }
    // The name table keeps 10 bytes of a name, and a stored block is written with them.
    const char* name = std::strchr(rest, ';');
    if (name != nullptr && std::strlen(name + 1) > kFepNameBytes)
      report.AtOffset(line, header + "'s name has " + std::to_string(std::strlen(name + 1)) +
                                " bytes: the editor shows its first 10, and storing the block writes "
                                "only those");
    // The page reads the commands up to the first end line, ten at most, and stores only those.
    int commands = 0;
    for (int p = NextLine(data, line); p < end && AfterKey(data, p, "FEP_END") < 0; p = NextLine(data, p)) {
      if (++commands <= kFepCommands) continue;
      report.AtOffset(p, header + " has more than 10 command lines: the page shows the first 10, and "
                                  "storing the block drops the rest");
      break;
    }
  }
  for (int p : LinesWithKey(lines, "QXFEP")) {
    if (p == 0 || p >= titles) continue;
    const int number = NumberAfter(data, AfterKey(data, p, "QXFEP"));
    if (number <= 9) continue;
    const std::string first = std::to_string(number).substr(0, 1);
    const bool takenFor = FindLineIn(lines, "QXFEP" + first) == p;
    report.AtOffset(p, "QXFEP" + std::to_string(number) +
                           ": front-end processors are numbered 0-9; " +
                           (takenFor ? "the editor takes this line for number " + first + "'s header"
                                     : std::string("the editor does not see this block")));
  }
}

// ---- list blocks ----------------------------------------------------------------------------------

// A manager list's entry, split by the list page's own reader and stored as first + ";" +
// second, or not at all when a field is empty: a line that does not come back the same changes.
void CheckListEntry(const TextBlock& data, int p, const ListLayout& layout, const std::string& what,
                    Report& report) {
  const std::string text = LineText(data, p);
  if (text.find_first_not_of(" \t") == std::string::npos) return;  // an empty slot, nothing lost
  ListEntry entry;
  SplitEntryLine(layout, text.c_str(), entry);
  if (entry.field[0][0] == '\0' || entry.field[1][0] == '\0') {
    report.AtOffset(p, "entry with an empty field: storing " + what + " drops this line");
    return;
  }
  const std::string stored = std::string(entry.field[0]) + ";" + entry.field[1];
  if (stored != text) report.AtOffset(p, "storing " + what + " writes this entry as " + Quoted(stored));
}

// A list is the lines between its top line and the first end line after it. Without that end
// line nothing is read, and storing the list closes it right after the top line (the lines that
// followed stay). An end line without a top line is read as nothing; what storing does then
// differs by list.
void CheckListBlocks(const LineMap& lines, Report& report) {
  struct ListMarkers {
    const char* top;
    const char* end;
    const char* what;
    const char* strayEnd;  // what storing the list does when only the end line exists
    int entries;           // the lines its page reads (and stores, but for the palette sets)
    const ListLayout* entryFields;  // a manager list's two fields; null: lines stored as they are
  };
  static const std::string kPaletteStray =
      std::string("a saved set makes a new block before ") + Quoted(kSectionHeaders[1]) +
      " and this line stays";
  static const std::string kSaverStray =
      std::string("storing the list makes a new block before ") + Quoted(kSectionHeaders[2]) +
      " and this line stays";
  static const ListMarkers kLists[] = {
      {"COL_DATA_TOP:", "COL_DATA_END:", "the palette sets", kPaletteStray.c_str(), 32, nullptr},
      {"SAVER_PRO_TOP:", "SAVER_PRO_END:", "the screen-saver list", kSaverStray.c_str(), 10, nullptr},
      {"ADD_LIST_TOP", "ADD_LIST_END", "the address-book files", nullptr, 8,
       &ListLayoutOf(ManagerList::kAddressFiles)},
      {"DIAL_LIST_TOP", "DIAL_LIST_END", "the memory dial", nullptr, 16,
       &ListLayoutOf(ManagerList::kMemoryDial)},
      {"APLLI_LIST_TOP", "APLLI_LIST_END", "the external programs", nullptr, 6,
       &ListLayoutOf(ManagerList::kExternalPrograms)},
      {"PK_LIST_TOP", "PK_LIST_END", "the pager dial", nullptr, 16, &ListLayoutOf(ManagerList::kPagerDial)},
      {"PK_MES_TOP", "PK_MES_END", "the pager messages", nullptr, 16,
       &ListLayoutOf(ManagerList::kPagerMessages)},
  };
  const TextBlock& data = lines.Block();
  for (const ListMarkers& list : kLists) {
    const std::string top = list.top, end = list.end, what = list.what;
    const int topLine = FirstLineWithKey(lines, top);
    if (topLine >= 0) {
      const int endLine = FirstLineWithKey(lines, end, NextLine(data, topLine));
      if (endLine >= 0) {
        int count = 0;
        for (int p = NextLine(data, topLine); list.entries > 0 && p < endLine; p = NextLine(data, p)) {
          if (++count <= list.entries) {
            if (list.entryFields != nullptr) CheckListEntry(data, p, *list.entryFields, what, report);
            continue;
          }
          // Sets are saved and deleted one line at a time: the lines past the 32nd stay unseen.
          const bool sets = list.strayEnd == kPaletteStray.c_str();
          report.AtOffset(p, top + " holds more than " + std::to_string(list.entries) + " lines: " +
                                 (sets ? std::string("the set chooser offers the first 32")
                                       : "its page shows the first " + std::to_string(list.entries) +
                                             ", and storing " + what + " drops the rest"));
          break;
        }
        continue;
      }
      report.AtOffset(topLine, top + " has no " + end + " after it: the editor does not read " +
                                   what + "; storing them closes the list right after this line");
      continue;
    }
    const int endLine = FirstLineWithKey(lines, end);
    if (endLine < 0) continue;
    report.AtOffset(endLine, end + " without " + top + ": the editor does not read " + what + "; " +
                                 (list.strayEnd != nullptr
                                      ? std::string(list.strayEnd)
                                      : "storing them puts a new " + top + " line before this one"));
  }
}

// ---- personal holidays --------------------------------------------------------------------------

void CheckHolidayMonths(const LineMap& lines, Report& report) {
  const TextBlock& data = lines.Block();
  std::vector<int> firstLine(13, -1);
  std::vector<std::pair<int, int>> monthLines;  // offset, month
  for (int p : LinesWithKey(lines, "SETHOLIDAY")) {
    const int month = NumberAfter(data, AfterKey(data, p, "SETHOLIDAY"));
    if (month < 1 || month > 12) continue;
    monthLines.emplace_back(p, month);
    if (firstLine[month] < 0) {
      firstLine[month] = p;
    } else {
      report.AtOffset(p, "SETHOLIDAY" + std::to_string(month) + " appears again: only its line " +
                             std::to_string(report.LineOfOffset(firstLine[month])) + " is read");
    }
  }
  if (monthLines.empty()) {
    report.AtLine(1, "no SETHOLIDAY lines: the holiday calendar cannot store any month");
    return;
  }
  for (int month = 1; month <= 12; ++month) {
    if (firstLine[month] >= 0) continue;
    report.AtOffset(monthLines.front().first,
                    "no SETHOLIDAY" + std::to_string(month) +
                        " line: the holiday calendar cannot store that month's holidays");
  }
  // The launcher finds a month by prefix: a line of months 10-12 ahead of month 1's is read for it.
  for (const auto& [p, month] : monthLines) {
    if (month < 10) continue;
    if (firstLine[1] >= 0 && p > firstLine[1]) continue;
    report.AtOffset(p, "SETHOLIDAY" + std::to_string(month) +
                           (firstLine[1] >= 0 ? " stands before SETHOLIDAY1"
                                              : " has no SETHOLIDAY1 before it") +
                           ": the launcher, which matches keys by prefix, reads this line for month 1");
    break;
  }
}

// ---- what a save writes --------------------------------------------------------------------------

// Every save writes CR LF line ends: a file read with LF alone can load and yet be too large to
// be saved, which the editor then refuses at every save.
void CheckSavedSize(Report& report) {
  const std::string saved = WriteBackText(DataBuffer);
  if (saved.size() <= static_cast<size_t>(kDataCapacity)) return;
  // The saved text has the store's lines in order: the line that passes the capacity is the
  // store's line of the same number.
  const std::string within = saved.substr(0, kDataCapacity);
  int line = 1;
  for (size_t at = within.find("\r\n"); at != std::string::npos; at = within.find("\r\n", at + 2)) ++line;
  report.AtLine(line, "a save would write " + std::to_string(saved.size()) +
                          " bytes (CR LF line ends), more than the " + std::to_string(kDataCapacity) +
                          " the editor writes: every save is refused; the text passes the limit at this line");
}

// The batch names are files on DOS: a device name there is refused by the batch rewrite, and so
// is a base batch that a symlink takes out of its drive's folder or that is no file.
void CheckBatchNames(const LineMap& lines, Report& report) {
  const struct {
    const char* key;
    std::string path;
  } names[] = {
      {"BAT_NAME:", LoadedBatch.batName},
      {"TMP_BAT_NAME:", std::string(LoadedBatch.tmpBatDrive) + LoadedBatch.tmpBatName},
  };
  for (const auto& name : names) {
    const std::string device = DosDeviceIn(name.path);
    const int line = FirstLineWithKey(lines, name.key);
    if (device.empty() || line < 0) continue;
    report.AtOffset(line, std::string(name.key) + " names " + device +
                              ", a DOS device and never a file: the batch rewrite refuses it");
  }
  const int line = FirstLineWithKey(lines, "BAT_NAME:");
  NamedFileRefusal refusal = NamedFileRefusal::kNone;
  const std::string base = ShellState.programDir + "\\" + LoadedBatch.batName;
  if (line < 0 || LoadedBatch.batName[0] == '\0') return;
  (void)ResolveNamedFile(base, true, refusal);
  if (refusal == NamedFileRefusal::kLeavesDrive)
    report.AtOffset(line, "BAT_NAME: " + std::string(LoadedBatch.batName) +
                              " leads out of its drive's folder through a symlink: the batch rewrite refuses it");
  if (refusal == NamedFileRefusal::kNotAFile)
    report.AtOffset(line, "BAT_NAME: " + std::string(LoadedBatch.batName) +
                              " is no plain file (a FIFO, a device or a folder): the batch rewrite refuses it");
}

// ---- the help file --------------------------------------------------------------------------------

// The columns the line at p takes on the text screen (up to its line end, at most 127 bytes as
// the viewer reads it): a byte a column, except the characters of JIS rows 0x29-0x2B, drawn
// half-width in one cell.
int ScreenColumns(const TextBlock& text, int p) {
  const int end = std::min(TextEnd(text), p + kLineText);
  int columns = 0;
  for (int i = p; i < end; ++i, ++columns) {
    const unsigned char c = ByteAt(text, i);
    if (c == '\r' || c == '\n' || c == '\0') break;
    if (!IsLead(c) || i + 1 >= end) continue;
    const unsigned char second = ByteAt(text, ++i);
    const bool halfWidth = c == 0x85 || (c == 0x86 && second < 0x9F);
    if (!halfWidth) ++columns;
  }
  return columns;
}

// The viewer writes a page from column 1 on rows 6-23 and clears only columns 1-75 when it
// closes: the 19th line and those after it are never shown.
void CheckHelpPageText(const TextBlock& help, int first, int endLine, Report& report) {
  int row = 0;
  for (int p = first; p < endLine; p = NextLine(help, p), ++row) {
    if (row == kHelpRows) {
      report.AtOffset(p, "help page line " + std::to_string(row + 1) + ": the viewer shows the first " +
                             std::to_string(kHelpRows) +
                             " lines of a page, not this one or those after it");
      return;
    }
    const int columns = ScreenColumns(help, p);
    if (columns > kHelpColumns)
      report.AtOffset(p, "help line of " + std::to_string(columns) +
                             " columns: what stands past column 75 stays on the screen after "
                             "the page closes");
  }
}

void CheckHelpPages(const LineMap& lines, Report& report) {
  const TextBlock& help = lines.Block();
  for (int n = 0; n < kHelpPages; ++n) {
    const std::string number = std::to_string(n);
    const std::string startKey = "HELP_PAGE" + number;
    const int start = FirstLineWithKey(lines, startKey);
    if (start < 0) continue;
    const int afterKey = AfterKey(help, start, startKey.c_str());
    if (afterKey < TextEnd(help) && IsDigit(ByteAt(help, afterKey))) {
      report.AtOffset(start, Quoted(LineText(help, start)) + " stands before " + startKey +
                                 ": help page " + number + " shows the wrong page");
      continue;
    }
    char line[kLineCapacity];
    const int first = ReadLine(help, start, line);
    const int endLine = FirstLineWithKey(lines, "HELP_PAGE_END" + number, first);
    if (endLine < 0)
      report.AtOffset(start, startKey + " has no HELP_PAGE_END" + number +
                                 " line after it: the page is never shown");
    else
      CheckHelpPageText(help, first, endLine, report);
  }
}

// ---- the batch files ------------------------------------------------------------------------------

// The caller file the batch rewrite would read with the loaded batch method.
std::string CallerBatchPath() {
  if (!LoadedBatch.tmpBatch) return ShellState.programDir + "\\MENU.BAT";
  return std::string(LoadedBatch.tmpBatDrive) + LoadedBatch.tmpBatName;
}

enum class NamedFile { kByProgram, kByDataFile };

struct LoadedText {
  std::vector<char> storage;
  CheckedText text;
};

// How the report names a file: its host path, or on a disk image the image and the DOS path in it.
std::string ReportName(const std::string& dosPath, const std::string& hostPath) {
  const std::string image = DiskImageOf(hostPath);
  return image.empty() ? hostPath : image + "[" + SjisToUtf8(dosPath) + "]";
}

// Loads a companion file as the editor would, with its capacity (0: the whole file, as the batch
// rewrite reads its caller); an empty name when unreadable.
void LoadCompanion(const std::string& dosPath, int capacity, LoadedText& loaded,
                   NamedFile named = NamedFile::kByProgram) {
  std::string hostPath = ResolveDosPath(dosPath, false);
  // What the editor would not read is named, and not read here either (a FIFO would wait).
  NamedFileRefusal refusal = NamedFileRefusal::kNone;
  if (named == NamedFile::kByDataFile && !hostPath.empty())
    (void)ResolveNamedFile(dosPath, false, refusal);
  const std::string kind = hostPath.empty() ? std::string() : NonFileKind(hostPath);
  if (!kind.empty() || refusal == NamedFileRefusal::kLeavesDrive) {
    loaded.text.name = ReportName(dosPath, hostPath);
    loaded.text.refusal = !kind.empty() ? kind + ", not a file: the editor does not read it"
                                        : "a symlink that leads out of its drive's folder: the batch "
                                          "rewrite neither reads nor writes it";
    return;
  }
  if (capacity == 0) {
    std::error_code error;
    const auto size = hostPath.empty() ? 0 : std::filesystem::file_size(hostPath, error);
    capacity = error || size == 0 ? 1 : static_cast<int>(std::min<uintmax_t>(size, INT_MAX - 16));
  }
  loaded.storage.assign(capacity + 16, '\0');
  loaded.text.block = TextBlock{loaded.storage.data(), capacity, -1};
  if (hostPath.empty() || LoadFile(hostPath, loaded.text.block, &loaded.text.truncated) == 0) return;
  std::error_code error;
  const auto size = std::filesystem::file_size(hostPath, error);
  loaded.text.fileSize = error ? loaded.text.block.Size() : static_cast<int>(size);
  loaded.text.name = ReportName(dosPath, hostPath);
}

void CheckCompanion(const CheckedText& text, int capacity, FileRole role, std::vector<CheckFinding>& out,
                    void (*more)(const LineMap&, Report&) = nullptr) {
  if (text.name.empty()) return;
  if (!text.refusal.empty()) {
    out.push_back({text.name, 1, text.refusal});
    return;
  }
  LineMap lines(text.block);
  Report report(text.name, lines);
  // A file saved as UTF-8 is said once: every other finding would come of reading it as
  // Shift-JIS (invalid bytes, widths and lengths measured in the wrong characters, a size that
  // converting it shrinks).
  const int utf8 = Utf8TextAt(text.block.bytes, text.block.Size());
  if (utf8 >= 0) {
    report.AtOffset(utf8, std::string("the text is UTF-8, not Shift-JIS: ") +
                              (role == FileRole::CallerBatch ? "DOS reads" : "the editor shows") +
                              " its Japanese as other characters (iconv -f UTF-8 -t CP932 converts it)");
    report.MoveInto(out);
    return;
  }
  CheckCapacity(text, capacity, lines, report);
  CheckBytes(lines, role, report);
  if (more != nullptr) more(lines, report);
  report.MoveInto(out);
}

}  // namespace

Utf8DataFile PrepareLoadedData() {
  const Utf8DataFile utf8 = ConvertUtf8DataFile();
  ReadStartupSettings();
  RecountMenu();
  return utf8;
}

std::vector<CheckFinding> CheckLoadedFiles(const std::string& dataName, const CheckedText& definition,
                                           const CheckedText& help, const CheckedText& batch,
                                           const Utf8DataFile& utf8) {
  std::vector<CheckFinding> findings;
  if (utf8.line != 0) {
    // The start-up converts a UTF-8 data file when the user takes it, so the findings after this
    // one are those of the converted text; a text it cannot convert is checked no further.
    findings.push_back({dataName, utf8.line,
                        utf8.unconvertibleLine == 0
                            ? "the text is UTF-8, not Shift-JIS: the editor offers to convert it when "
                              "it starts; what follows is found in the converted text"
                            : "the text is UTF-8, not Shift-JIS, and the editor cannot convert it"});
    if (utf8.unconvertibleLine != 0)
      findings.push_back({dataName, utf8.unconvertibleLine,
                          "a character Shift-JIS lacks: the editor ends at start-up (iconv -f UTF-8 "
                          "-t CP932 names it)"});
  }
  if (utf8.unconvertibleLine == 0) {
    LineMap lines(DataBuffer);
    Report report(dataName, lines);
    CheckBytes(lines, FileRole::DataFile, report);
    CheckSectionHeaders(lines, report);
    CheckSettingsKeys(lines, report);
    CheckFepBlocks(lines, report);
    CheckMenu(lines, report);
    CheckListBlocks(lines, report);
    CheckHolidayMonths(lines, report);
    CheckSavedSize(report);
    CheckBatchNames(lines, report);
    report.MoveInto(findings);
  }
  CheckCompanion(definition, kDefinitionCapacity, FileRole::ReadOnly, findings);
  CheckCompanion(help, kHelpCapacity, FileRole::ReadOnly, findings, CheckHelpPages);
  CheckCompanion(batch, batch.block.capacity, FileRole::CallerBatch, findings);
  return findings;
}

std::string FormatFinding(const CheckFinding& finding) {
  return finding.file + ":" + std::to_string(finding.line) + ": " + SjisToUtf8(finding.message) + "\n";
}

int RunCheck(const std::vector<std::string>& arguments) {
  InitSettingsLabels();
  ApplyOptions(arguments);
  if (const char* failure = LoadDataFile()) {
    std::printf("%s\n%s", failure, LoadFailureNote(failure).c_str());
    return 255;
  }
  const Utf8DataFile utf8 = PrepareLoadedData();

  LoadedText definition, help, batch;
  LoadCompanion(DefinitionFileDosPath(), kDefinitionCapacity, definition);
  LoadCompanion(ShellState.programDir + "\\QXMCUST.HLP", kHelpCapacity, help);
  LoadCompanion(CallerBatchPath(), 0, batch, NamedFile::kByDataFile);

  std::vector<CheckFinding> findings = CheckLoadedFiles(
      ReportName(ShellState.dataPath, ShellState.dataHostPath), definition.text, help.text, batch.text, utf8);
  // A save killed on its way: the next start of the editor finishes or removes it.
  const Leftovers earlier = FindEarlierSave();
  if (earlier.finished > 0 || earlier.removed > 0)
    findings.insert(findings.begin(),
                    {ReportName(ShellState.dataPath, ShellState.dataHostPath), 1,
                     earlier.finished > 0 ? "前回の保存が中断されています（次の起動で完了します）"
                                          : "前回の保存の残りがあります（次の起動で片付けます）"});
  for (const CheckFinding& finding : findings) std::fputs(FormatFinding(finding).c_str(), stdout);
  // What reading the images found damaged: folders mtools cannot read, entries larger than their
  // clusters (whose unused end the editor leaves out).
  const std::vector<std::string> damage = DiskImageDamage();
  for (const std::string& note : damage) std::printf("%s\n", note.c_str());
  std::fflush(stdout);
  return findings.empty() && damage.empty() ? 0 : 1;
}

}  // namespace qxm
