// The front-end-processor blocks of a data file, read from a buffer of exactly the file's size:
// the check names no block that lacks a header, every name fits its slot whole, and reading
// changes nothing.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "store/fep_blocks.h"
#include "store/text_store.h"

using namespace qxm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > static_cast<size_t>(kDataCapacity)) return 0;
  const std::string input = fuzz::Bytes(data, size);
  fuzz::ExactText text(input, static_cast<int>(size));
  fuzz::DataBufferAs installed(text);
  const int broken = LoadFepNames();
  FUZZ_CHECK(broken >= -1 && broken <= 9);
  if (broken >= 0)
    FUZZ_CHECK(FindLineAt(DataBuffer, 0, ("QXFEP" + std::to_string(broken)).c_str()) >= 0);
  for (int n = 0; n < 10; ++n) {
    FUZZ_CHECK(std::strlen(FepNames[n]) <= 10);
    if (broken >= 0 && n >= broken) continue;  // names after a broken block are not read
    const bool declared = FindLineAt(DataBuffer, 0, ("QXFEP" + std::to_string(n)).c_str()) >= 0;
    if (FepNames[n][0] != '\0') FUZZ_CHECK(declared);
  }
  FUZZ_CHECK(DataText() == input);
  return 0;
}
