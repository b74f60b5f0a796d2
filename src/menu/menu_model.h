// The menu records inside the DataBuffer: titles, submenus, the main screen's index, the record
// under edit and a pending move or copy. Used by the main screen, the record dialogs and the
// submenu list; every operation works on the loaded text in place.
#pragma once

namespace qxm {

constexpr int kMaxTitles = 16;
constexpr int kMaxSubmenus = 8;
constexpr int kBodyLines = 32;

struct MenuIndexRec {
  char labels[24][32] = {};
  int runsDirectly[24] = {};
  int lastIndex[3] = {6, -1, -1};  // page 0, A, B
};
extern MenuIndexRec MenuIndex;

// The longest record name: the rename dialog writes names of up to 32 bytes, so a name is read
// back from the file with that many bytes (the main screen's labels show the first 31).
constexpr int kRecordNameText = 32;

struct RecordBodyRec {
  char titleName[kRecordNameText + 1] = {};
  char submenuName[kRecordNameText + 1] = {};
  int security = 0;
  int fep = 0;  // always 0-9
  char lines[kBodyLines][128] = {};
  int blockStart = 0, blockEnd = 0;
  char submenuNames[kMaxSubmenus][32] = {};
  int lastSubmenu = -1;
};
extern RecordBodyRec RecordBody;

struct PendingSourceRec {
  int sourceTitle = 0;
  int sourceSubmenu = -1;
};
extern PendingSourceRec PendingSource;

extern char LineClipboard[128];

// Copies the seven settings-screen names into label slots 0-6 (start-up).
void InitSettingsLabels();

// Empties the 32 lines and sets security and FEP to 0 (the names stay): the state a new record
// starts from, and what every load begins with.
void ClearRecordBody();

// Offsets of title n's header line and of the line after its block; the end-marker line when
// title n does not exist.
int TitleStart(int n);
int TitleEnd(int n);
// Names are cut by bytes (to kRecordNameText), never inside a double-byte character.
void LoadTitleName(int n);
int LoadSubmenuNames(int n);  // also sets RecordBody.lastSubmenu
// A record of more than 32 lines keeps the command lines it has beyond the 32nd: storing the
// record back, or moving or copying it unchanged, writes them after the 32 slots.
void LoadTitleBody(int n);
// When title n has no submenu k, the lines are cleared and blockStart = blockEnd = the title's end.
void LoadSubmenuBody(int n, int k);
// Returns the change in length. Refused, with the text unchanged and *refused set, when the text
// would outgrow the store (the store-full handler has told the user) or when the text has no
// end marker to hold a menu (the no-end-marker handler tells the user); then the result is 0.
int StoreRecord(int n, int k, int insert, bool* refused = nullptr);
// Called when StoreRecord refuses a record because the text has no end marker; the shell
// installs one that shows a message.
void SetNoEndMarkerHandler(void (*handler)());
void DeleteTitle(int n);
// Removes blockStart..blockEnd once; a span that is not a submenu block is left alone.
void DeleteSubmenuBlock();
// The bool operations return false, with the text unchanged, when the record does not exist or
// the text would outgrow the store.
bool ConvertToSubmenuTitle(int n);
bool MoveCopyTitle(int dest, int move);
bool RewriteHeader(int n, int k, const char* newName, int newSecurity);
void RecountMenu();
int CompactBody();
void CutLine(int i);
void InsertLine(int i, int fromClipboard);

}  // namespace qxm
