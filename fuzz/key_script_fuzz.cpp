// The key-script parser: a script is read whole or refused with a message naming its line, and
// every token read is well formed for the headless backend.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "host/headless/key_script.h"

using namespace qxm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script = fuzz::Bytes(data, size);
  std::vector<ScriptToken> tokens;
  std::string error;
  const bool ok = ParseKeyScript(script, tokens, error);
  if (!ok) {
    FUZZ_CHECK(error.rfind("key script line ", 0) == 0);
    return 0;
  }
  FUZZ_CHECK(error.empty());
  int lines = 1;
  for (char c : script) lines += c == '\n';
  int previous = 1;
  for (const ScriptToken& token : tokens) {
    FUZZ_CHECK(token.line >= previous && token.line <= lines);
    previous = token.line;
    switch (token.kind) {
      case ScriptTokenKind::kText:
        for (const TextUnit& unit : token.text) FUZZ_CHECK((unit.key != 0) != !unit.bytes.empty());
        break;
      case ScriptTokenKind::kClick:
        FUZZ_CHECK(token.left || token.right);
        break;
      case ScriptTokenKind::kPress:
      case ScriptTokenKind::kRelease:
        FUZZ_CHECK(token.left != token.right);
        break;
      case ScriptTokenKind::kSnap:
        FUZZ_CHECK(!token.name.empty());
        break;
      default:
        break;
    }
  }
  return 0;
}
