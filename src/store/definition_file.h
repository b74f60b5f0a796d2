// QX.DEF (background colour, plain-mode frame colour, start-up beep) and the environment lookup.
#pragma once
#include <string>

namespace qxm {

struct DefinitionValues {
  int backRed = 6, backGreen = 6, backBlue = 6;
  int lineColour = 4;
  int startBeep = 1;
};
extern DefinitionValues Definition;

// Reads the definition file at a host path (defaults stay when it cannot be read).
void LoadDefinitionFile(const std::string& hostPath);

// The process environment as name=value entries; an entry matches when it is the whole name,
// then blanks and "=" (QXM_DATA is not QXM_DAT); the value after every "=", space and TAB that
// follows, at most 127 bytes (a host path, one holding "/", whole).
int GetEnvValue(const char* name, std::string& out);
// Replaces the environment the lookup sees (tests); nullptr restores the process environment.
void SetEnvironmentForTest(char** entries);

}  // namespace qxm
