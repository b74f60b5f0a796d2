// The twenty function-key lines, their labels and the dialog that edits one key.
#pragma once

namespace qxm {

void BuildFunctionKeyLabels();
void EditFunctionKey(int key);

}  // namespace qxm
