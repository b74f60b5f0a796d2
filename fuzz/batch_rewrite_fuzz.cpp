// The batch writer's rewrite of the caller file, for any batch settings and any caller text:
// exactly one line changes, the first that calls the old base batch, into a call of the new one
// with one CR LF; every other byte of the caller stays as it was.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "store/menu_batch.h"

using namespace qxm;

namespace {

// A setting as the data file's reader leaves it: up to 15 bytes, no line end and no NUL.
void Setting(fuzz::ByteReader& bytes, char* out) {
  std::string text = bytes.Text(15);
  std::string kept;
  for (char c : text)
    if (c != '\r' && c != '\n' && c != '\0') kept += c;
  std::memcpy(out, kept.data(), kept.size());
  out[kept.size()] = '\0';
}

// The caller's lines with their ends: a line ends at LF or at a CR that no LF follows.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t p = 0;
  while (p < text.size()) {
    size_t q = p;
    while (q < text.size() && text[q] != '\n' &&
           !(text[q] == '\r' && (q + 1 == text.size() || text[q + 1] != '\n')))
      ++q;
    q = q < text.size() ? q + 1 : q;
    lines.push_back(text.substr(p, q - p));
    p = q;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input = fuzz::Bytes(data, size);
  fuzz::ByteReader bytes(input);
  BatchSettingsRec loaded, current;
  loaded.tmpBatch = bytes.Below(2);
  current.tmpBatch = bytes.Below(2);
  for (BatchSettingsRec* batch : {&loaded, &current}) {
    Setting(bytes, batch->tmpBatDrive);
    Setting(bytes, batch->tmpBatName);
    Setting(bytes, batch->batName);
  }
  const size_t used = std::min(input.size(), static_cast<size_t>(2 + 6 * 16));
  const std::string caller = input.substr(used);
  const MenuBatchPaths paths = BuildMenuBatchPaths("A:\\QX", loaded, current);
  FUZZ_CHECK(!paths.callKey.empty() && !paths.base.empty());

  const std::string base = BaseBatchText(paths);
  FUZZ_CHECK(base.size() >= 2 && base.compare(base.size() - 2, 2, "\r\n") == 0);

  std::string rewritten;
  if (!RewriteCallLine(caller, paths, rewritten)) return 0;
  const std::vector<std::string> before = Lines(caller), after = Lines(rewritten);
  FUZZ_CHECK(before.size() == after.size());
  int changed = -1;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    FUZZ_CHECK(changed < 0);
    changed = static_cast<int>(i);
  }
  if (changed < 0) return 0;  // the call line was already the new call
  const std::string& line = after[changed];
  FUZZ_CHECK(line.rfind(paths.base, 0) == 0);
  FUZZ_CHECK(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0);
  // The old call line began (after blanks) with the old call key.
  const std::string& old = before[changed];
  const size_t start = old.find_first_not_of(" \t");
  FUZZ_CHECK(start != std::string::npos && old.compare(start, paths.callKey.size(), paths.callKey) == 0);
  return 0;
}
