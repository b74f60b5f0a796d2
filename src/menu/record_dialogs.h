// The record edit dialog, the new-entry dialog and the rename dialog.
#pragma once

namespace qxm {

void EditRecord(int n, int k, int isNew);
void NewEntry(int n, int k, int isSubmenu);
void RenameEntry(int n, int k, int isSubmenu);

// The option rows of the edit dialog and its name in the title strip (k -1: the title record);
// each returns 0 back to the command lines, 1 store and close, 2 close without storing.
int SelectSecurity(int k);
int SelectFep(int k);
int EditNameInDialog(int k);
// Redraws the value of the FEP row.
void ShowFepName();

}  // namespace qxm
