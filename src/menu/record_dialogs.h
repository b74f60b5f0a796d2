// The record edit dialog, the new-entry dialog and the rename dialog.
#pragma once

namespace qxm {

void EditRecord(int n, int k, int isNew);
void NewEntry(int n, int k, int isSubmenu);
void RenameEntry(int n, int k, int isSubmenu);

}  // namespace qxm
