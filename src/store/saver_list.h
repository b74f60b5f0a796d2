// The launcher's list of saver programs: the block of lines between SAVER_PRO_TOP: and
// SAVER_PRO_END: in the data file, and the compaction of a list of ten lines that the saver page
// and the FEP registration share.
#pragma once
#include "store/text_store.h"

namespace qxm {

constexpr int kSaverLines = 10;
extern const char* const kSaverListLabel;  // the block's fixed comment

// One pass top to bottom over ten lines: an empty line takes the text of the line below it,
// which becomes empty. Returns how many lines were found non-empty when visited.
int CompactLines(char lines[][kLineCapacity]);

// Fills the ten lines from the block: its first ten list lines; none without a block or when no
// end line follows the top line.
void LoadSaverList(char lines[kSaverLines][kLineCapacity]);

// Rewrites the block from the list: its fixed first line, then the non-empty lines. A file
// without the block gets a whole one before the mouse-settings section; a top line without an
// end line after it gets the list and an end line right after it, every line that followed kept.
// False, with nothing changed, when the text would outgrow the store.
bool StoreSaverList(const char lines[kSaverLines][kLineCapacity]);

}  // namespace qxm
