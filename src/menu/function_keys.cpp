// Function-key labels (built at start-up and after each edit) and the dialog the main screen opens.
#include "menu/function_keys.h"

#include <cstdio>
#include <cstring>

#include "machine/keyboard.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/ui_state.h"
#include "ui/input_field.h"
#include "store/catalogue.h"

namespace qxm {

namespace {

constexpr int kLabelBytes = 6;
// The field limits are one byte more than the hints say (70 and 6), so that a command of 70
// bytes or a comment of 6 bytes can still be edited.
constexpr int kCommandField = 71;
constexpr int kCommentField = 7;

void KeyName(int key, char* out) { std::snprintf(out, 16, "FUNCTION%02d:", key); }

// Labels are cut by bytes, as the command bar shows them.
void CopyLabel(char* label, const char* from) {
  const size_t length = strnlen(from, kLabelBytes);
  std::memcpy(label, from, length);
  label[length] = '\0';
}

// The text after the last ";" of a line's rest; nullptr when the rest has no ";".
const char* CommentOf(const char* rest) {
  const char* semicolon = std::strrchr(rest, ';');
  return semicolon ? semicolon + 1 : nullptr;
}

}  // namespace

void BuildFunctionKeyLabels() {
  for (int key = 1; key <= 20; ++key) {
    char name[16];
    char rest[kLineCapacity];
    KeyName(key, name);
    if (FindRawValue(DataBuffer, 0, name, rest) == 0) continue;  // a missing key keeps its label
    char* label = Ui.fkeyLabels[key - 1];
    if (const char* comment = CommentOf(rest)) {
      CopyLabel(label, comment);
      continue;
    }
    // Without a comment the command is the label, after its "!" and "#" markers; a command with
    // three or more markers keeps the label it had.
    int markers = 0;
    while (rest[markers] == '!' || rest[markers] == '#') ++markers;
    if (markers >= 3) continue;
    CopyLabel(label, rest + markers);
  }
}

void EditFunctionKey(int key) {
  char name[16];
  char rest[kLineCapacity] = {};
  char command[kLineCapacity] = {};
  // The comment is shown with the label's six bytes; a longer one is kept whole beside it and
  // written back whole until it is edited.
  char comment[kLineCapacity] = {};
  char wholeComment[kLineCapacity] = {};
  KeyName(key, name);

  HideMousePointer();
  OpenDialog(4, 5, 77, 18);
  // The line is written back by replacing it (never inserted), so only a key whose line can be
  // replaced is editable.
  const bool editable = FindLineAt(DataBuffer, 0, name) >= 0;
  if (editable) {
    FindValue(DataBuffer, 0, name, command);
    FindRawValue(DataBuffer, 0, name, rest);
    if (const char* stored = CommentOf(rest)) CopyCutKeepingWhole(comment, wholeComment, stored, kLabelBytes);
  }

  const int colour = Ui.LiveColours[0];
  PutText(5, 7, _("ファンクションキーの設定"), colour, 0);
  PutText(5, 9, _("コマンド登録（70文字まで）"), colour, 0);
  PutText(32, 9, _("即実行[!],終了後一時停止[#]"), colour, 0);
  PutText(5, 11, _("//でコマンドを区切って記述できます"), colour, 0);
  PutText(5, 15, _("コマンドのコメント（６文字まで）"), colour, 0);
  DrawSunkenFrame(30, 186, 602, 208);
  if (editable)
    PutTextClipped(5, 13, command, 4, 0, 70);
  else
    PutText(5, 13, _("設定を編集できません！"), 4, 0);
  DrawSunkenFrame(30, 250, 168, 272);
  PutText(5, 17, comment, 4, 0);

  if (editable) {
    bool inComment = false;
    for (;;) {
      if (!inComment) {
        const int result = EditField(5, 13, command, kCommandField);
        if (result == 1 || result == keys::kUp || result == keys::kDown)
          inComment = true;
        else
          break;
      } else {
        const int result = EditField(5, 17, comment, kCommentField);
        if (result == keys::kUp || result == keys::kDown) {
          inComment = false;
        } else {
          if (result == 1) {
            // The comment is the key's label: it is written whatever comment keeping says.
            BuildRawLine(name, command, WholeUnlessEdited(comment, wholeComment, kLabelBytes));
            (void)PutLine(name, -1);
          }
          break;
        }
      }
    }
  } else {
    // ReadKey, not PollKey: the clock boxes lie under the dialog and must not be drawn over it.
    while (ReadKey() != keys::kEsc) {
    }
  }

  BuildFunctionKeyLabels();
  ShowMousePointer();
}

}  // namespace qxm
