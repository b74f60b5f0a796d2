// The write-back of a data file loaded and saved with no edits. Properties: the saved bytes are
// the documented normalisation of the file and nothing else (CR LF line ends, where a lone LF or a
// lone CR also ends a line; a final 0x1A dropped; lines over 127 bytes cut, never inside a
// double-byte character); a file the loader would refuse (over the store's capacity, or empty)
// is never written and the data file stays as it was; the BAK holds the previous file; no
// temporary file is left; and a second save of the saved file is byte-identical to the first.
#include <dirent.h>

#include <set>
#include <string>

#include "fuzz_support.h"
#include "shell/write_back.h"
#include "store/file_ops.h"
#include "store/text_store.h"

using namespace qxm;

namespace {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

// The normalisation, written from its description.
std::string Normalised(std::string text) {
  if (!text.empty() && text.back() == '\x1A') text.pop_back();
  std::string out;
  size_t p = 0;
  while (p < text.size()) {
    size_t end = p;
    while (end < text.size() && text[end] != '\n' &&
           !(text[end] == '\r' && (end + 1 == text.size() || text[end + 1] != '\n')))
      ++end;
    size_t contentEnd = end;
    if (end < text.size() && text[end] == '\n' && contentEnd > p && text[contentEnd - 1] == '\r')
      --contentEnd;
    const std::string line = text.substr(p, contentEnd - p);
    size_t cut = 0;
    while (cut < line.size()) {
      const size_t step = IsLead(static_cast<unsigned char>(line[cut])) && cut + 1 < line.size() ? 2 : 1;
      if (cut + step > 127) break;
      cut += step;
    }
    out += line.substr(0, cut) + "\r\n";
    p = end + 1;
  }
  return out;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    closedir(d);
  }
  return names;
}

int NoSync(int) { return 0; }
int NoDirectorySync(const std::string&) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > static_cast<size_t>(kDataCapacity)) return 0;  // refused at start-up
  const std::string input = fuzz::Bytes(data, size);
  const std::string expected = Normalised(input);
  const bool loadable = !expected.empty() && expected.size() <= static_cast<size_t>(kDataCapacity);

  const std::string dir = fuzz::ScratchDir();
  const std::string dat = dir + "/QXMENU.DAT", bak = dir + "/QXMENU.BAK";
  for (const std::string& name : Names(dir)) unlink((dir + "/" + name).c_str());
  fuzz::WriteFile(dat, input);

  // Syncing changes nothing the properties see, and costs most of a run.
  FileOps ops = HostFileOps();
  ops.sync = NoSync;
  ops.syncDirectory = NoDirectorySync;
  SetFileOps(ops);
  fuzz::ExactText store(input, kDataCapacity);
  {
    fuzz::DataBufferAs installed(store);
    FUZZ_CHECK(WriteBackText(DataBuffer) == expected);
    const SaveResult result = WriteBack(dat, bak, true);
    FUZZ_CHECK(result.ok == loadable);
    FUZZ_CHECK(result.ok || !result.message.empty());
  }
  ResetFileOps();

  std::string onDisk, backup;
  FUZZ_CHECK(fuzz::ReadFile(dat, onDisk));
  if (!loadable) {
    FUZZ_CHECK(onDisk == input);
    FUZZ_CHECK((Names(dir) == std::set<std::string>{"QXMENU.DAT"}));
    return 0;
  }
  FUZZ_CHECK(onDisk == expected);
  FUZZ_CHECK(fuzz::ReadFile(bak, backup) && backup == input);
  FUZZ_CHECK((Names(dir) == std::set<std::string>{"QXMENU.BAK", "QXMENU.DAT"}));

  // Loaded again and saved again: the same bytes.
  fuzz::ExactText reloaded(onDisk, kDataCapacity);
  FUZZ_CHECK(WriteBackText(reloaded.block()) == onDisk);
  return 0;
}
