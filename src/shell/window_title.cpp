// The window's title and the note of a fatal end (see window_title.h).
#include "shell/window_title.h"

#include <filesystem>

#include "machine/services.h"
#include "shell/shell_state.h"
#include "store/sjis.h"

namespace qxm {
namespace {

// Where the data file is on the host: the disk image that holds it, else its folder; empty when
// it was not found.
std::string HostPlaceOfDataFile() {
  const std::string& host = ShellState.dataHostPath;
  if (host.empty()) return {};
  const std::string image = DiskImageOf(host);
  if (!image.empty()) return image;
  return std::filesystem::path(host).parent_path().string();
}

// A message box does not wrap its lines: the long ones are broken at spaces into lines of at
// most kBoxColumns bytes (a word longer than that stays whole), each continued line indented.
constexpr size_t kBoxColumns = 72;

std::string WrapLines(const std::string& text) {
  std::string wrapped;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (line.size() > kBoxColumns) {
      const size_t space = line.rfind(' ', kBoxColumns);
      if (space == std::string::npos || space < 4) break;
      wrapped += line.substr(0, space) + "\n";
      line = "  " + line.substr(space + 1);
    }
    wrapped += line;
    if (end == text.size()) break;
    wrapped += '\n';
    start = end + 1;
  }
  return wrapped;
}

}  // namespace

// The window's texts are UTF-8, and this file's narrow literals are compiled to Shift-JIS: its
// one non-ASCII character is spelled out in bytes.
constexpr const char* kDash = " \xE2\x80\x94 ";

std::string WindowTitle() {
  const std::string place = HostPlaceOfDataFile();
  std::string title = SjisToUtf8(ShellState.dataPath);
  // A host path (QXM_DAT=/srv/QXMENU.DAT) already says where it is.
  if (!place.empty() && ShellState.dataPath.find('/') == std::string::npos) title += kDash + place;
  return title + kDash + "QXMcust";
}

std::string FatalWindowNote(const char* message, const std::string& note) {
  std::string text = SjisToUtf8(message);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (note.empty()) return text;
  text += "\n\n" + WrapLines(note);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  text += "\n\nStart QXMcust in a folder that holds QXMENU.DAT, or name the folder:\n"
          "    qxmcust --home=FOLDER\n"
          "or try it on a fresh copy of its demo disk:\n"
          "    qxmcust --demo";
  return text;
}

}  // namespace qxm
