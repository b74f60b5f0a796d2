// Terminal input: any bytes, arriving in any pieces with pauses between, through the input
// filter into libtermkey and the key translation. libtermkey takes every byte the filter hands
// on, never crashes on them and never waits for more (the filter hands on whole sequences only:
// so also never once the input is quiet), and every key it gives is a PC-98 key or a character
// with a Shift-JIS form to try. A control string of any length before the input, in pieces with
// pauses, changes none of the keys the input gives.
#include <termkey.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "fuzz_support.h"
#include "host/tty/tty_keys.h"

using namespace qxm;

namespace {

using Key = std::tuple<int, KeyCode, int, std::string, int, int, int, int>;

TermKeyResult Drain(TermKey* termkey, std::vector<Key>& keys) {
  TermKeyKey key{};
  TermKeyResult result;
  while ((result = termkey_getkey(termkey, &key)) == TERMKEY_RES_KEY) {
    const TtyInput input = TranslateTermKey(termkey, key);
    if (input.kind == TtyInput::kKey) FUZZ_CHECK(input.key != 0);
    if (input.kind == TtyInput::kText) {
      FUZZ_CHECK(!input.text.empty() && static_cast<unsigned char>(input.text[0]) >= 0xC2);
    }
    if (input.kind == TtyInput::kMouse) FUZZ_CHECK(input.row >= 0 && input.col >= 0);
    keys.emplace_back(input.kind, input.key, input.flags, input.text, input.mouse, input.button, input.row,
                      input.col);
  }
  return result;
}

void Push(TermKey* termkey, const std::string& bytes, std::vector<Key>& keys) {
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t pushed = termkey_push_bytes(termkey, bytes.data() + at, bytes.size() - at);
    FUZZ_CHECK(pushed != 0 && pushed != static_cast<size_t>(-1));
    at += pushed;
    Drain(termkey, keys);
  }
  // Once all is in, libtermkey holds no part of a sequence.
  FUZZ_CHECK(Drain(termkey, keys) != TERMKEY_RES_AGAIN);
}

// A control string with a body made of the input's bytes: the introducer and the terminator
// chosen by the first byte, 7-bit, 8-bit raw or 8-bit as UTF-8.
std::string ControlString(const uint8_t* data, size_t size) {
  static const char* const kIntroducers[] = {
      "\x1bP", "\x1b]", "\x1b_", "\x1b^", "\x1bX",                      // DCS OSC APC PM SOS
      "\x90", "\x9d", "\x9f", "\x9e", "\x98",                           // the same raw
      "\xc2\x90", "\xc2\x9d", "\xc2\x9f", "\xc2\x9e", "\xc2\x98",       // and in UTF-8
  };
  static const char* const kTerminators[] = {"\x07", "\x1b\\", "\xc2\x9c", "\x9c"};
  const uint8_t choice = size > 0 ? data[0] : 0;
  const char* terminator = kTerminators[(choice >> 4) % 4];
  // Inside a UTF-8 character a raw 0x9C is a continuation byte, not ST: no high bytes then.
  const bool rawEnd = terminator[0] == '\x9c';
  std::string text = kIntroducers[choice % 15];
  for (size_t i = 0; i < size; ++i) {
    const uint8_t byte = data[i];
    if (byte == 0x07 || byte == 0x18 || byte == 0x1A || byte == 0x1B || (byte >= 0x80 && byte <= 0x9F)) continue;
    if (rawEnd && byte >= 0x80) continue;
    text += static_cast<char>(byte);
  }
  return text + terminator;
}

// The input: pieces, each a length byte (its low 6 bits the length; a pause after the piece
// when that is 0, a long quiet when its top bit is set) and then that many bytes from the
// terminal.
std::vector<Key> Keys(TermKey* termkey, const std::string& before, const uint8_t* data, size_t size) {
  TermInputFilter filter;
  std::vector<Key> keys;
  std::string out;
  // What comes before, in pieces of 37 bytes with a pause after every other one.
  for (size_t at = 0, piece = 0; at < before.size(); at += 37, ++piece) {
    filter.Filter(before.data() + at, std::min<size_t>(37, before.size() - at), out);
    if (piece % 2) filter.Pause(out);
  }
  FUZZ_CHECK(out.empty() && !filter.Holding() && !filter.InString());
  size_t at = 0;
  while (at < size) {
    const uint8_t head = data[at];
    const size_t length = std::min<size_t>(head % 64, size - at - 1);
    ++at;
    filter.Filter(reinterpret_cast<const char*>(data + at), length, out);
    at += length;
    if (length == 0) filter.Pause(out);
    if (head & 0x80) filter.Flush(out);
    Push(termkey, out, keys);
    out.clear();
  }
  filter.Flush(out);
  Push(termkey, out, keys);
  TermKeyKey key{};
  FUZZ_CHECK(termkey_getkey(termkey, &key) != TERMKEY_RES_AGAIN);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TermKey* termkey = OpenTermKey("xterm-256color");
  FUZZ_CHECK(termkey != nullptr);
  const std::vector<Key> plain = Keys(termkey, "", data, size);
  termkey_destroy(termkey);
  termkey = OpenTermKey("xterm-256color");
  FUZZ_CHECK(termkey != nullptr);
  const std::vector<Key> afterString = Keys(termkey, ControlString(data, size), data, size);
  termkey_destroy(termkey);
  if (plain != afterString) {
    size_t i = 0;
    while (i < plain.size() && i < afterString.size() && plain[i] == afterString[i]) ++i;
    std::fprintf(stderr, "%zu keys alone, %zu after the string; the first to differ: %zu\n", plain.size(),
                 afterString.size(), i);
    for (const auto* keys : {&plain, &afterString})
      if (i < keys->size())
        std::fprintf(stderr, "  kind %d key %04x flags %d text %s\n", std::get<0>((*keys)[i]),
                     static_cast<unsigned>(std::get<1>((*keys)[i])), std::get<2>((*keys)[i]),
                     std::get<3>((*keys)[i]).c_str());
  }
  FUZZ_CHECK(plain == afterString);
  return 0;
}
