// The --check report: what the editor would refuse, change or not see in the data file and its
// companions, found with the editor's own store, readers and menu model. Run by the entry in
// place of the editor; it writes no file and opens no screen.
#pragma once
#include <string>
#include <vector>

#include "shell/utf8_data.h"
#include "store/text_store.h"

namespace qxm {

// One finding: the file as the user named it (a host path), its 1-based line, and the message
// in Shift-JIS (quoted file text stays as it was read; the report converts it for the terminal).
struct CheckFinding {
  std::string file;
  int line = 1;
  std::string message;
};

// The companions of a data file as the editor would load them; a text whose file could not be
// read has an empty name and is not checked.
struct CheckedText {
  std::string name;  // shown in the report
  TextBlock block;
  bool truncated = false;  // the file holds more than the block's capacity
  int fileSize = 0;
  std::string refusal;  // set for a file the editor does not read (a FIFO): the one finding
};

// The loaded DataBuffer made ready as the editor's start-up makes it: a UTF-8 text converted
// (as the start-up's question offers), the start-up settings read and the titles counted.
Utf8DataFile PrepareLoadedData();

// The findings of the loaded DataBuffer (named dataName; utf8 as PrepareLoadedData found it) and
// the companions, in file order within each file: the data file first, then QX.DEF, the help
// file and the caller batch.
std::vector<CheckFinding> CheckLoadedFiles(const std::string& dataName, const CheckedText& definition,
                                           const CheckedText& help, const CheckedText& batch,
                                           const Utf8DataFile& utf8 = {});

// The whole --check run with the program's own arguments (host options taken out, drives
// mounted, programDir set): 0 nothing found, 1 findings printed, 255 the data file cannot be read
// (its start-up message printed).
int RunCheck(const std::vector<std::string>& arguments);

// A finding as the report prints it: "FILE:LINE: message" in UTF-8, with its line end.
std::string FormatFinding(const CheckFinding& finding);

}  // namespace qxm
