// The help file's page lookup, over a help file in a buffer of exactly its size: every page found
// lies inside the text, its first line after its start line and before its end line, and its lines
// read as the help viewer reads them.
#include "fuzz_support.h"
#include "store/help_file.h"
#include "store/text_store.h"

using namespace qxm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > static_cast<size_t>(kHelpCapacity)) return 0;  // never read beyond the capacity
  const std::string input = fuzz::Bytes(data, size);
  const std::string path = fuzz::ScratchDir() + "/QXMCUST.HLP";
  fuzz::WriteFile(path, input);
  LoadHelpFile(path);
  FUZZ_CHECK(helpLoaded == (size > 0 ? 1 : 0));
  FUZZ_CHECK(std::string(HelpText.bytes, HelpText.Size()) == input);

  fuzz::ExactText text(input, static_cast<int>(size));
  const TextBlock loaded = HelpText;
  HelpText = text.block();
  for (int n = 0; n <= 20; ++n) {
    int first = -1, end = -1;
    if (!FindHelpPage(n, first, end)) continue;
    FUZZ_CHECK(first > 0 && first <= end && end <= HelpText.Size());
    char line[kLineCapacity];
    for (int p = first; p < end;) {
      const int next = ReadLine(HelpText, p, line);
      FUZZ_CHECK(next > p && fuzz::Terminated(line, sizeof line));
      p = next;
    }
  }
  HelpText = loaded;
  return 0;
}
