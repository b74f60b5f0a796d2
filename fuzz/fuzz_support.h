// What the fuzz targets share: a failed property that libFuzzer keeps as a crash, texts in
// buffers of exactly their size (so that AddressSanitizer sees a reader step outside), and files
// in a scratch folder of the process.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "drives/host_file.h"
#include "store/text_store.h"

// A property that does not hold ends the run as a crash, with the property named.
#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace qxm::fuzz {

inline std::string Bytes(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A text in a heap buffer of capacity + 1 bytes and no more: the store's contract (at least
// capacity + 1 bytes) with nothing spare for a stray read or write to land in unseen.
class ExactText {
 public:
  ExactText(const std::string& text, int capacity)
      : storage_(static_cast<size_t>(capacity) + 1, '\0') {
    std::memcpy(storage_.data(), text.data(), text.size());
    block_ = TextBlock{storage_.data(), capacity, static_cast<int>(text.size()) - 1};
  }
  TextBlock& block() { return block_; }

 private:
  std::vector<char> storage_;
  TextBlock block_;
};

// The DataBuffer is the given ExactText while this lives.
class DataBufferAs {
 public:
  explicit DataBufferAs(ExactText& text) : saved_(DataBuffer) { DataBuffer = text.block(); }
  ~DataBufferAs() { DataBuffer = saved_; }
  DataBufferAs(const DataBufferAs&) = delete;
  DataBufferAs& operator=(const DataBufferAs&) = delete;

 private:
  TextBlock saved_;
};

// The input of a target that runs store calls on a data file text: the text, up to the
// separator "\0OPS\0", then the program of calls. While this lives the text is the DataBuffer,
// an ExactText of the given capacity, and a full store calls no handler; a text longer than the
// capacity is not installed.
class StoreInput {
 public:
  StoreInput(const uint8_t* data, size_t size, int capacity) {
    static const std::string kSeparator("\0OPS\0", 5);
    const std::string input = Bytes(data, size);
    const size_t split = input.find(kSeparator);
    const std::string text = input.substr(0, split);
    if (split != std::string::npos) program_ = input.substr(split + kSeparator.size());
    if (text.size() > static_cast<size_t>(capacity)) return;
    store_.emplace(text, capacity);
    installed_.emplace(*store_);
    SetStoreFullHandler(nullptr);
  }
  bool installed() const { return store_.has_value(); }
  TextBlock& block() { return store_->block(); }
  const std::string& program() const { return program_; }

 private:
  std::string program_;
  std::optional<ExactText> store_;
  std::optional<DataBufferAs> installed_;
};

// A scratch folder of this process, made on first use.
inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/qxm-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return dir;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  FUZZ_CHECK(WriteHostFile(path, bytes));
}

inline bool ReadFile(const std::string& path, std::string& bytes) { return ReadHostFile(path, bytes); }

// A NUL-terminated string of at most capacity - 1 bytes inside an array of capacity bytes.
inline bool Terminated(const char* array, size_t capacity) {
  return std::memchr(array, '\0', capacity) != nullptr;
}

// Reads the fuzzer's bytes as a little program of small numbers, 0 once they run out.
class ByteReader {
 public:
  ByteReader(const std::string& bytes) : bytes_(bytes) {}
  bool empty() const { return at_ >= bytes_.size(); }
  unsigned Next() { return empty() ? 0 : static_cast<unsigned char>(bytes_[at_++]); }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<unsigned>(n)); }
  // A string of up to max bytes, its length first.
  std::string Text(int max) {
    int length = Below(max + 1);
    std::string text;
    while (length-- > 0 && !empty()) text += static_cast<char>(Next());
    return text;
  }

 private:
  const std::string& bytes_;
  size_t at_ = 0;
};

}  // namespace qxm::fuzz
