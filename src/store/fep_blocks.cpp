// The front-end-processor blocks: the ten names for the title dialog and the registration page,
// and the check that every block ahead of the menu records has its end line.
#include "store/fep_blocks.h"

#include <cstring>
#include <string>

#include "store/text_store.h"

namespace qxm {

char FepNames[10][16];

int LoadFepNames() {
  std::memset(FepNames, 0, sizeof FepNames);
  // Blocks stand before the first menu record; a "QXFEP" line after it is a record's option.
  int titles = FindLine(DataBuffer, 0, "TITLE:");
  if (titles == 0) return -1;
  for (int n = 0; n < 10; ++n) {
    std::string number = std::to_string(n);
    std::string header = "QXFEP" + number;
    int line = FindLine(DataBuffer, 0, header.c_str());
    if (line == 0 || line >= titles) continue;
    char rest[kLineCapacity];
    int next = FindRawValue(DataBuffer, line, header.c_str(), rest);
    if (FindLine(DataBuffer, next, ("FEP_END" + number).c_str()) == 0) return n;
    const char* name = std::strchr(rest, ';');
    if (name != nullptr) {
      CopyCut(FepNames[n], name + 1, 10);
    } else {
      CopyCut(FepNames[n], header.c_str(), 10);
    }
  }
  return -1;
}

}  // namespace qxm
