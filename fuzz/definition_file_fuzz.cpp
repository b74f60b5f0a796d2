// QX.DEF as the start-up reads it, from a file, and its keys read again from a buffer of exactly
// the file's size, so that a reader stepping past the text's end is caught.
#include "fuzz_support.h"
#include "store/definition_file.h"
#include "store/text_store.h"

using namespace qxm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 30720) return 0;  // the definition buffer's capacity; more is never read
  const std::string input = fuzz::Bytes(data, size);
  const std::string path = fuzz::ScratchDir() + "/QX.DEF";
  fuzz::WriteFile(path, input);
  Definition = DefinitionValues{};
  LoadDefinitionFile(path);
  FUZZ_CHECK(Definition.startBeep == 0 || Definition.startBeep == 1);
  FUZZ_CHECK(Definition.lineColour >= -32768 && Definition.lineColour <= 32767);

  fuzz::ExactText text(input, static_cast<int>(size));
  char value[kLineCapacity];
  for (const char* key : {"BACK_COLOR_R", "BACK_COLOR_G", "BACK_COLOR_B", "LINE_COLOR", "B+"}) {
    for (int from = 0; from >= 0 && from < text.block().Size();) {
      const int next = FindValue(text.block(), from, key, value);
      if (next == 0) break;  // nothing found: nothing written
      FUZZ_CHECK(fuzz::Terminated(value, sizeof value));
      FUZZ_CHECK(next > from && next <= text.block().Size());
      from = next;
    }
  }
  return 0;
}
