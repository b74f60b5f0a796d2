// Path rules of the shell (see data_paths.h).
#include "shell/data_paths.h"

#include "store/sjis.h"
#include "machine/text_screen.h"

namespace qxm {
namespace {

// Offset of the last path separator ("\", or "/" in a host path), npos when there is none.
size_t LastSeparator(const std::string& path) {
  // A host path is searched bytewise, since no Shift-JIS or UTF-8 multi-byte character contains
  // the byte 0x2F. One "/" is enough to make every backslash an ordinary character.
  if (path.find('/') != std::string::npos) return path.rfind('/');
  size_t last = std::string::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(path[i]);
    // The scan must run forward from the start: whether 0x5C is a trail byte depends on the bytes
    // before it. A lead byte at the very end has no partner to skip.
    if (IsLeadByte(b) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    if (b == '\\') last = i;
  }
  return last;
}

}  // namespace

std::string ProgramDirOf(const std::string& programPath) {
  size_t cut = LastSeparator(programPath);
  if (cut != std::string::npos) return programPath.substr(0, cut);
  if (programPath.size() >= 2 && programPath[1] == ':') return programPath.substr(0, 2);
  return {};
}

std::string BackupNameOf(const std::string& dataPath) {
  size_t separator = LastSeparator(dataPath);
  size_t componentStart = separator == std::string::npos ? 0 : separator + 1;
  if (separator == std::string::npos && dataPath.size() >= 2 && dataPath[1] == ':') componentStart = 2;
  size_t dot = dataPath.rfind('.');
  // In "A:\QX.D\DATA" the dot at 5 lies before the component start at 8, so the result is
  // "A:\QX.D\DATABAK".
  if (dot == std::string::npos || dot < componentStart) return dataPath + "BAK";
  return dataPath.substr(0, dot + 1) + "BAK";
}

std::string DosPathFromHostText(const std::string& text) {
  if (text.find('/') != std::string::npos) return text;
  return Utf8ToSjis(text);
}

}  // namespace qxm
