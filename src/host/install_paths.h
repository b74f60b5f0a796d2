// Where the program's own files are, found from the program's place: beside it in the build
// folder, or where an installed program keeps them (../lib/qxmcust, ../share/qxmcust from its
// directory), so that a staged or unpacked copy finds its own. Used by the window loader and the
// entry (--demo).
#pragma once
#include <filesystem>
#include <vector>

namespace qxm {

// The running program's directory; empty when it cannot be found.
std::filesystem::path ProgramFolder();

// The places a file of the program may be, in the order they are tried: the build folder's
// <program dir>/buildName, then the installed <program dir>/installedDir/name.
std::vector<std::filesystem::path> ProgramFileCandidates(const char* buildName, const char* installedDir,
                                                         const char* name);

// The demo disk's folder (a Shift-JIS copy of examples/); empty when neither place holds it.
std::filesystem::path DemoDiskFolder();

}  // namespace qxm
