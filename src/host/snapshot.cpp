// Screen dumps: the text and attribute dumps of a SNAP and PNG frames through libpng.
#include "host/snapshot.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "host/backends.h"
#include "store/sjis.h"

namespace qxm {
namespace {

// U+FF61 (half-width ideographic full stop) is the Unicode form of ANK 0xA1, and the half-width
// katakana follow it in the ANK order up to 0xDF.
std::string HalfWidthKatakana(int code) {
  // The three-byte UTF-8 form is enough because the results stay within U+FF61 to U+FF9F. Code
  // 0xB1 gives 0xFF61 + 0x10 = U+FF71, written as EF BD B1. The caller keeps code within 0xA1 to
  // 0xDF.
  const unsigned cp = 0xFF61 + (code - 0xA1);
  std::string utf8;
  utf8 += static_cast<char>(0xE0 | (cp >> 12));
  utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  utf8 += static_cast<char>(0x80 | (cp & 0x3F));
  return utf8;
}

// Anything outside the two ranges, 0 and control codes included, becomes one "?", so the cell
// still takes a place in its line.
std::string SingleByteText(int code) {
  if (code >= 0x20 && code <= 0x7E) return std::string(1, static_cast<char>(code));
  if (code >= 0xA1 && code <= 0xDF) return HalfWidthKatakana(code);
  return "?";
}

std::string DoubleByteText(int j1, int j2) {
  if (j2 < 0x21 || j2 > 0x7E || j1 < 0x21 || j1 > 0x7E) return "?";
  // Two JIS rows share one lead byte. The larger offset from row 0x5F on skips 0xA0 to 0xDF: 0x5E
  // gives 0x9F, 0x5F gives 0xE0.
  const int lead = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  // Odd rows take the lower trail bytes and step over 0x7F (0x5F gives 0x7E, 0x60 gives 0x80);
  // even rows start at 0x9F. JIS 30 21 thus becomes 88 9F.
  const int second = (j1 & 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
  const std::string utf8 = SjisCharToUtf8(static_cast<unsigned char>(lead), static_cast<unsigned char>(second));
  return utf8.empty() ? "?" : utf8;
}

// A double-byte cell holds the first JIS byte less 0x20 in its low byte and the second in its high
// byte, where bit 7 marks a right half. Code 0x2110 is therefore JIS 30 21.
std::string CellText(const ScreenModel& model, int index) {
  const uint16_t code = model.text[index].code;
  const int low = code & 0xFF;
  const int high = code >> 8;
  if (high == 0) return SingleByteText(low);
  if (high & 0x80) {
    // A right half is shown with its left half; alone it is only half a character.
    const bool leftHalfBefore = index > 0 && model.text[index - 1].code == (code & 0x7FFF);
    // The empty string is right here because the left cell has already given the whole character.
    return leftHalfBefore ? "" : "?";
  }
  // First bytes 0x29 to 0x2B must be caught before DoubleByteText: they stand for single-byte
  // characters, and a negative result means there is none.
  if (low >= 9 && low <= 11) {
    const int ank = HalfWidthAnkCode(low + 0x20, high);
    return ank < 0 ? "?" : SingleByteText(ank);
  }
  return DoubleByteText(low + 0x20, high);
}

bool WriteFile(const std::string& path, const std::string& content) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  // Buffered data may reach the disk only now, so a full disk can show up here first; the close
  // also runs after a short write.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

// libpng reports its errors by longjmp, so nothing here may live across the setjmp.
bool EncodePng(png_structp png, png_infop info, FILE* file, png_bytep* rows, int width, int height, int colourType) {
  // A libpng error in the calls below lands here a second time with a nonzero value. The file,
  // rows and structures belong to WritePng, which releases them either way.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

// Writes rows of 8-bit samples (3 a pixel for RGB, 4 for RGBA) as a PNG file; a file that could not
// be written whole is removed.
bool WritePng(const std::string& path, std::vector<png_byte>& samples, int width, int height, int colourType) {
  // The height must be above zero and divide the sample count: 32 x 32 RGBA is 4096 bytes, 128 a
  // row.
  const size_t rowBytes = samples.size() / static_cast<size_t>(height);
  std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
  // These point into samples, which must not be resized until the picture is written.
  for (int y = 0; y < height; ++y) rowPointers[y] = &samples[static_cast<size_t>(y) * rowBytes];

  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool encoded = png && info && EncodePng(png, info, file, rowPointers.data(), width, height, colourType);
  // Runs after a failure too, when either structure may be missing. libpng does not close the file
  // given to png_init_io, so that follows separately.
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  const bool closed = std::fclose(file) == 0;
  if (!(encoded && closed)) {
    std::remove(path.c_str());  // no half-written picture is left behind
    return false;
  }
  return true;
}

}  // namespace

std::string TextDump(const ScreenModel& model) {
  std::string dump;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int col = 0; col < kTextColumns; ++col) line += CellText(model, row * kTextColumns + col);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // An all-blank row still gives its newline, which keeps line numbers equal to row numbers.
    dump += line;
    dump += '\n';
  }
  return dump;
}

std::string AttrDump(const ScreenModel& model) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string dump;
  dump.reserve(kTextRows * (kTextColumns * 2 + 1));
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const uint8_t attr = model.text[row * kTextColumns + col].attr;
      // High digit first: attribute 0xE1 is written "E1".
      dump += kHex[attr >> 4];
      dump += kHex[attr & 15];
    }
    dump += '\n';
  }
  return dump;
}

bool WriteFramePng(const std::string& path, const FramePixel* frame) {
  std::vector<png_byte> rows(static_cast<size_t>(kFramePixels) * 3);
  for (int i = 0; i < kFramePixels; ++i) {
    // Each cast keeps the low 8 bits, so 0x123456 becomes 12 34 56 and the bits above red are
    // dropped.
    rows[i * 3] = static_cast<png_byte>(frame[i] >> 16);
    rows[i * 3 + 1] = static_cast<png_byte>(frame[i] >> 8);
    rows[i * 3 + 2] = static_cast<png_byte>(frame[i]);
  }
  return WritePng(path, rows, kFrameWidth, kFrameHeight, PNG_COLOR_TYPE_RGB);
}

bool WriteArgbPng(const std::string& path, const uint32_t* pixels, int width, int height) {
  // Widened before multiplying, so the product is not formed in int. Both sizes must be positive,
  // as WritePng divides by the height.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<png_byte> rows(count * 4);
  for (size_t i = 0; i < count; ++i) {
    rows[i * 4] = static_cast<png_byte>(pixels[i] >> 16);
    rows[i * 4 + 1] = static_cast<png_byte>(pixels[i] >> 8);
    rows[i * 4 + 2] = static_cast<png_byte>(pixels[i]);
    // Alpha moves from the top byte to the end: 0x80FF0000 is stored as FF 00 00 80.
    rows[i * 4 + 3] = static_cast<png_byte>(pixels[i] >> 24);
  }
  return WritePng(path, rows, width, height, PNG_COLOR_TYPE_RGB_ALPHA);
}

bool WriteSnapshot(const std::string& dir, const std::string& name) {
  const std::filesystem::path base = std::filesystem::path(dir) / name;
  auto frame = std::make_unique<FramePixel[]>(kFramePixels);
  // A constant phase, not the clock's, keeps the moment of the call out of the picture.
  ComposeFrame(Screen, kVisiblePhase, frame.get());
  // The results are kept apart so that one failed write does not stop the others; files already
  // written stay. The suffix is appended, so a dot in the name survives.
  const bool text = WriteFile(base.string() + ".txt", TextDump(Screen));
  const bool attr = WriteFile(base.string() + ".attr", AttrDump(Screen));
  const bool png = WriteFramePng(base.string() + ".png", frame.get());
  return text && attr && png;
}

}  // namespace qxm
