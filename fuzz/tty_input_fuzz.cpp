// Terminal input: any bytes, arriving in any pieces with pauses between, through the input
// filter into libtermkey and the key translation. libtermkey takes every byte the filter hands
// on, never crashes on them, never waits for more once the input is quiet, and every key it
// gives is a PC-98 key or a character with a Shift-JIS form to try.
#include <termkey.h>

#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "host/tty/tty_keys.h"

using namespace qxm;

namespace {

void Drain(TermKey* termkey) {
  TermKeyKey key{};
  while (termkey_getkey(termkey, &key) == TERMKEY_RES_KEY) {
    const TtyInput input = TranslateTermKey(termkey, key);
    if (input.kind == TtyInput::kKey) FUZZ_CHECK(input.key != 0);
    if (input.kind == TtyInput::kText) {
      FUZZ_CHECK(!input.text.empty() && static_cast<unsigned char>(input.text[0]) >= 0xC2);
    }
    if (input.kind == TtyInput::kMouse) FUZZ_CHECK(input.row >= 0 && input.col >= 0);
  }
}

void Push(TermKey* termkey, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t pushed = termkey_push_bytes(termkey, bytes.data() + at, bytes.size() - at);
    FUZZ_CHECK(pushed != 0 && pushed != static_cast<size_t>(-1));
    at += pushed;
    Drain(termkey);
  }
}

}  // namespace

// The input: pieces, each a length byte (0-63: a pause after the piece when it is 0) and then
// that many bytes from the terminal.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TermKey* termkey = OpenTermKey(-1, "xterm-256color");
  FUZZ_CHECK(termkey != nullptr);
  TermInputFilter filter;
  size_t at = 0;
  while (at < size) {
    const size_t length = std::min<size_t>(data[at] % 64, size - at - 1);
    ++at;
    std::string out;
    filter.Filter(reinterpret_cast<const char*>(data + at), length, out);
    at += length;
    if (length == 0) filter.Flush(out);
    Push(termkey, out);
  }
  std::string out;
  filter.Flush(out);
  Push(termkey, out);
  TermKeyKey key{};
  FUZZ_CHECK(termkey_getkey(termkey, &key) != TERMKEY_RES_AGAIN);
  termkey_destroy(termkey);
  return 0;
}
