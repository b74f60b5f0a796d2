// The --check report over a data file and its companions (QX.DEF, the help file, the caller
// batch), each in a buffer of exactly its size: the input holds the four texts separated by
// "\0FILE\0". Every finding names one of the files and a line inside it, in file order, and
// prints as exactly one report line; the check changes nothing; and a data file the check finds
// nothing in is saved byte for byte as it was.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "menu/menu_model.h"
#include "check/data_check.h"
#include "shell/startup.h"
#include "shell/write_back.h"
#include "store/text_store.h"

using namespace qxm;

namespace {

std::vector<std::string> Split(const std::string& input) {
  const std::string separator("\0FILE\0", 6);
  std::vector<std::string> parts;
  size_t p = 0;
  while (parts.size() < 3) {
    const size_t q = input.find(separator, p);
    if (q == std::string::npos) break;
    parts.push_back(input.substr(p, q - p));
    p = q + separator.size();
  }
  parts.push_back(input.substr(p));
  parts.resize(4);
  return parts;
}

int LineCount(const std::string& text) {
  int lines = 1;
  for (size_t i = 0; i < text.size(); ++i)
    lines += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> texts = Split(fuzz::Bytes(data, size));
  if (texts[0].empty() || texts[0].size() > static_cast<size_t>(kDataCapacity)) return 0;
  const char* const names[4] = {"QXMENU.DAT", "QX.DEF", "QXMCUST.HLP", "MENU.BAT"};
  fuzz::ExactText dat(texts[0], static_cast<int>(texts[0].size()));
  std::vector<fuzz::ExactText> companions;
  std::vector<CheckedText> checked(3);
  for (int i = 1; i < 4; ++i) companions.emplace_back(texts[i], static_cast<int>(texts[i].size()));
  for (int i = 1; i < 4; ++i) {
    if (texts[i].empty()) continue;  // an unreadable companion is not checked
    checked[i - 1].name = names[i];
    checked[i - 1].block = companions[i - 1].block();
    checked[i - 1].fileSize = static_cast<int>(texts[i].size());
  }

  fuzz::DataBufferAs installed(dat);
  ReadStartupSettings();
  RecountMenu();
  const std::vector<CheckFinding> findings =
      CheckLoadedFiles(names[0], checked[0], checked[1], checked[2]);
  FUZZ_CHECK(DataText() == texts[0]);

  int file = 0, line = 1;
  bool dataClean = true;
  for (const CheckFinding& finding : findings) {
    int index = 0;
    while (index < 4 && finding.file != names[index]) ++index;
    FUZZ_CHECK(index < 4 && !texts[index].empty());
    FUZZ_CHECK(index > file || (index == file && finding.line >= line));
    if (index > file) line = 1;
    file = index;
    line = finding.line;
    FUZZ_CHECK(finding.line >= 1 && finding.line <= LineCount(texts[index]));
    FUZZ_CHECK(!finding.message.empty());
    const std::string printed = FormatFinding(finding);
    FUZZ_CHECK(printed.find('\n') == printed.size() - 1);
    dataClean = dataClean && index != 0;
  }
  if (dataClean) FUZZ_CHECK(WriteBackText(DataBuffer) == texts[0]);
  return 0;
}
