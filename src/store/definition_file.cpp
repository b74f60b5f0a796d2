// QX.DEF and the environment lookup; the shell reads both once at start-up.
#include "store/definition_file.h"

#include <cstring>
#include <memory>

#include "store/text_store.h"

extern char** environ;

namespace qxm {

namespace {

constexpr int kDefinitionCapacity = 30720;
char** environmentOverride = nullptr;

}  // namespace

DefinitionValues Definition;

void LoadDefinitionFile(const std::string& hostPath) {
  // Only what the file fills is written (and the zeros after it that a search may read ahead
  // into): the room for a file of the largest size is not zeroed for a file of a few lines.
  constexpr int kZerosAfterText = 16;
  const auto storage = std::make_unique_for_overwrite<char[]>(kDefinitionCapacity + kZerosAfterText);
  TextBlock text{storage.get(), kDefinitionCapacity, -1};
  const int length = LoadFile(hostPath, text);
  if (length == 0) return;
  std::memset(storage.get() + length, 0, kZerosAfterText);
  // Once the file is read, a missing colour key reads as the value of an empty text, 0.
  const char* const levelKeys[3] = {"BACK_COLOR_R", "BACK_COLOR_G", "BACK_COLOR_B"};
  int* const levels[3] = {&Definition.backRed, &Definition.backGreen, &Definition.backBlue};
  for (int i = 0; i < 3; ++i) {
    ClearText(LineBuffer, kLineCapacity);
    FindValue(text, 0, levelKeys[i], LineBuffer);
    *levels[i] = ParseHexDigit(LineBuffer);
  }
  ClearText(LineBuffer, kLineCapacity);
  FindValue(text, 0, "LINE_COLOR", LineBuffer);
  Definition.lineColour = ParseNumber(LineBuffer);
  ClearText(LineBuffer, kLineCapacity);
  Definition.startBeep = FindValue(text, 0, "B+", LineBuffer) != 0 ? 1 : 0;
}

int GetEnvValue(const char* name, std::string& out) {
  size_t nameLength = std::strlen(name);
  for (char** entry = environmentOverride != nullptr ? environmentOverride : environ;
       entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, name, nameLength) != 0) continue;
    // The whole name: QXM_DATA=... is not QXM_DAT (DOS matched by prefix, which on a host with
    // hundreds of variables takes the wrong one). Blanks before the "=" are still allowed.
    const char* value = *entry + nameLength;
    while (*value == ' ' || *value == '\t') ++value;
    if (*value != '=') continue;
    while (*value == '=' || *value == ' ' || *value == '\t') ++value;
    // A DOS path fits 127 bytes; a host path (one holding "/") is kept whole, since a host
    // directory can lie deeper than that and the cut path would name another file or none.
    out = value;
    if (out.find('/') == std::string::npos && out.size() > kLineCapacity - 1)
      out.resize(kLineCapacity - 1);
    return 1;
  }
  return 0;
}

void SetEnvironmentForTest(char** entries) { environmentOverride = entries; }

}  // namespace qxm
