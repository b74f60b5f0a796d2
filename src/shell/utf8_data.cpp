// A data file saved as UTF-8 (see utf8_data.h).
#include "shell/utf8_data.h"

#include <cstdio>
#include <string>

#include "machine/keyboard.h"
#include "machine/text_screen.h"
#include "store/text_encoding.h"
#include "store/text_store.h"
#include "ui/frames.h"
#include "ui/widgets.h"
#include "store/catalogue.h"

namespace qxm {
namespace {

int LineOf(const std::string& text, size_t offset) {
  int line = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  return line;
}

}  // namespace

Utf8DataFile ConvertUtf8DataFile() {
  Utf8DataFile found;
  const std::string text = DataText();
  const int first = Utf8TextAt(text.data(), static_cast<int>(text.size()));
  if (first < 0) return found;
  found.line = LineOf(text, static_cast<size_t>(first));
  std::string sjis;
  size_t bad = 0;
  // Shift-JIS is never longer than the UTF-8 it comes from, so the converted text fits the store.
  if (ConvertUtf8ToSjis(text, sjis, bad) && SetDataText(sjis)) return found;
  found.unconvertibleLine = LineOf(text, bad);
  (void)SetDataText(text);
  return found;
}

int AskAboutUtf8DataFile(const Utf8DataFile& found) {
  HideMousePointer();
  // Right of the Date and Time boxes, which every poll for a key draws again.
  OpenDialog(26, 7, 78, 15);
  PutText(29, 9, _("データファイルが UTF-8 で書かれています。"), 7, 0);
  if (found.unconvertibleLine != 0) {
    char line[96];
    std::snprintf(line, sizeof line, _("%d 行目の文字は Shift-JIS にありません。"), found.unconvertibleLine);
    PutText(29, 11, line, 2, 0);
    PutText(29, 13, _("変換できないので、何かキーで終了します。"), 7, 0);
    ShowMousePointer();
    FlushKeys();
    while (PollKey() == 0) {
    }
    return 0;
  }
  PutText(29, 11, _("Y : Shift-JIS に変換して編集する"), 7, 0);
  PutText(29, 12, _("N : 何もせずに終了する"), 7, 0);
  PutText(29, 14, _("保存は Rewrite の Yes のときだけです。"), 6, 0);
  ShowMousePointer();
  FlushKeys();
  const int yes = AskYesNo();
  return yes;
}

}  // namespace qxm
