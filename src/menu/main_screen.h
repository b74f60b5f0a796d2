// The main screen: the settings list and the two title pages, and the whole-title commands.
#pragma once

namespace qxm {

struct MainScreenState {
  int page = 0;          // 0 settings, 1 titles A, 2 titles B
  int item = 0;          // 0-7
  int fkeyNumber = 1;    // 1-20
};
extern MainScreenState MainScreen;

// 0 ESC in EDIT mode (rewrite prompt), 1 quit at once, 2 call again.
int RunMainScreen();
void DrawPage(int page, int item);
void DrawMainItem(int page, int item, int selected);
void OpenTitle(int n);

// Runs settings screen `item` (0-6) of the settings list and returns its result (0 back, 1 quit);
// installed by the shell, which knows the settings and manager screens.
extern int (*RunSettingsScreenHook)(int item);

}  // namespace qxm
