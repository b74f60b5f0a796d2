// The status boxes of the left column (date, time, data size, editing mode, the two file
// options) and the clock-refreshing key poll that every list and prompt reads keys with.
#include <string>

#include "machine/keyboard.h"
#include "machine/services.h"
#include "machine/text_screen.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/ui_state.h"

namespace qxm {
namespace {

// Every box is a raised frame across the left column with its label at column 4.
void DrawStatusFrame(int y1, int y2, int labelRow, const char* label, int labelColour) {
  DrawRaisedFrame(16, y1, 170, y2);
  PutText(4, labelRow, label, labelColour, 0);
}

const char* OnOffWord(int on) { return on ? "ON " : "OFF"; }

}  // namespace

void DrawDateTimeBoxes() {
  DrawStatusFrame(56, 92, 5, "Date:", Ui.LiveColours[6]);
  FillAttr(10, 5, 20, 5, Ui.LiveColours[6], 0);
  DrawDate(10, 5);
  DrawStatusFrame(104, 140, 8, "Time:", Ui.LiveColours[8]);
  FillAttr(10, 8, 20, 8, Ui.LiveColours[8], 0);
  DrawTime(10, 8);
}

void DrawSizeBox() {
  DrawStatusFrame(182, 218, 13, "Size:", Ui.LiveColours[6]);
  // The used length is the offset of the text's last byte; an empty text shows 0.
  const unsigned used = DataBuffer.usedLength > 0 ? static_cast<unsigned>(DataBuffer.usedLength) : 0;
  char text[16] = {};
  if (!FormatNumber(used & 0xFFFF, used >> 16, text, 8)) text[0] = '\0';
  std::string shown = std::string(text) + "Byte";
  PutText(9, 13, shown.c_str(), 7, 0);
}

void DrawModeBox() {
  static const char* const kModeWords[7] = {"EDIT ", "DEL  ", "TITLE", "SUB  ", "NEW  ", "MOVE ", "COPY "};
  DrawStatusFrame(230, 266, 16, "Mode:", Ui.LiveColours[6]);
  const int mode = Ui.mode >= 0 && Ui.mode < 7 ? Ui.mode : 0;
  PutText(11, 16, kModeWords[mode], 7, 0);
}

void DrawCommentBox() {
  DrawStatusFrame(278, 314, 19, "Comment:", Ui.LiveColours[6]);
  PutText(13, 19, OnOffWord(commentsOn), 7, 0);
}

void DrawBackUpBox() {
  DrawStatusFrame(326, 362, 22, "BackUp:", Ui.LiveColours[6]);
  PutText(11, 22, OnOffWord(backupOn), 7, 0);
}

void DrawStatusBoxes() {
  DrawSizeBox();
  DrawCommentBox();
  DrawBackUpBox();
  DrawModeBox();
}

KeyCode PollKey() {
  const KeyCode key = ReadKey();
  DrawDateTimeBoxes();
  return key;
}

}  // namespace qxm
