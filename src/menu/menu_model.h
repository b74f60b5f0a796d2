// The menu records inside the DataBuffer: titles, submenus, the main screen's index, the record
// under edit and a pending move or copy.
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

struct RecordBodyRec {
  char titleName[32] = {};
  char submenuName[32] = {};
  int security = 0;
  int fep = 0;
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

int TitleStart(int n);
int TitleEnd(int n);
void LoadTitleName(int n);
int LoadSubmenuNames(int n);
void LoadTitleBody(int n);
void LoadSubmenuBody(int n, int k);
// Returns the change in length; false-like refusal (text would outgrow the store) returns 0 and
// sets *refused when given.
int StoreRecord(int n, int k, int insert, bool* refused = nullptr);
void DeleteTitle(int n);
void DeleteSubmenuBlock();
bool ConvertToSubmenuTitle(int n);
bool MoveCopyTitle(int dest, int move);
bool RewriteHeader(int n, int k, const char* newName, int newSecurity);
void RecountMenu();
int CompactBody();
void CutLine(int i);
void InsertLine(int i, int fromClipboard);

}  // namespace qxm
