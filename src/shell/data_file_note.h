// What the start-up says after "can not read data file!": the DOS path and the host path it
// tried, why they could not be read, and where else on the drive a data file stands. Printed by
// the editor's fatal end and by --check.
#pragma once
#include <string>

namespace qxm {

// The lines (UTF-8, each with its line end) for the data file of the shell state (dataPath and
// dataHostPath as LoadDataFile left them).
std::string UnreadableDataFileNote();

}  // namespace qxm
