// A data file saved as UTF-8 (a copy of the readable examples, say): found and converted to
// Shift-JIS in memory at start-up, and the question whether to go on with the converted text.
// Used by the start-up and by --check, which reports the converted text as the editor sees it.
#pragma once

namespace qxm {

struct Utf8DataFile {
  int line = 0;               // 1-based line of the first UTF-8 character; 0: the text is Shift-JIS
  int unconvertibleLine = 0;  // the first line holding a character Shift-JIS lacks; 0: converted
};

// Looks at the loaded DataBuffer; a UTF-8 text is converted there to Shift-JIS, unless one of
// its characters has no Shift-JIS form (the text then stays as it was loaded). Nothing is written.
Utf8DataFile ConvertUtf8DataFile();

// The start-up's question after a conversion, on the set-up screen before the main frame: Y goes
// on with the converted text (written only by the rewrite prompt's yes), N ends without touching
// anything. A text that could not be converted says so and ends at the next key. 1 to go on.
int AskAboutUtf8DataFile(const Utf8DataFile& found);

}  // namespace qxm
