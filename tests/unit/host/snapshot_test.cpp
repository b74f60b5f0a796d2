// Screen dumps: the text dump's cell rules, the attribute dump's format, the PNG read back.
#include "host/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace qxm {
namespace {

std::string Utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::vector<std::string> Lines(const std::string& dump) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override { model_ = std::make_unique<ScreenModel>(); }
  void Put(int col, int row, uint16_t code, uint8_t attr = kClearedAttr) {
    model_->text[(row - 1) * kTextColumns + (col - 1)] = {code, attr};
  }
  std::unique_ptr<ScreenModel> model_;
};

TEST_F(SnapshotTest, TextDumpShowsEachCellOnce) {
  // Row 1: ASCII, "あ" as its two halves, half-width katakana, a graphic symbol, trailing spaces.
  Put(1, 1, 'A');
  Put(2, 1, '\\');
  Put(3, 1, 0x2204);
  Put(4, 1, 0xA204);
  Put(5, 1, 0xB1);
  Put(6, 1, 0x80);
  Put(7, 1, 'z');
  // Row 2: a right half whose left half was overwritten, and a JIS row 0x29 character.
  Put(1, 2, 'x');
  Put(2, 2, 0xA204);
  Put(3, 2, 0x4109);
  // A double-byte character split over the end of row 3 and the start of row 4.
  Put(80, 3, 0x2204);
  Put(1, 4, 0xA204);
  Put(2, 4, 'b');
  // A control code and a kanji without a character.
  Put(1, 5, 0x07);
  Put(2, 5, 0x7E7E);

  const auto lines = Lines(TextDump(*model_));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], Utf8(u8"A\\あｱ?z"));
  EXPECT_EQ(lines[1], "x?A");
  EXPECT_EQ(lines[2], std::string(79, ' ') + Utf8(u8"あ"));
  EXPECT_EQ(lines[3], "b");
  EXPECT_EQ(lines[4], "??");
  for (size_t i = 5; i < lines.size(); ++i) EXPECT_EQ(lines[i], "") << i;
  EXPECT_EQ(TextDump(*model_).back(), '\n');
}

TEST_F(SnapshotTest, AttrDumpIsTwoUpperCaseHexDigitsACell) {
  Put(1, 1, ' ', 0x05);
  Put(80, 25, ' ', 0xAB);
  const std::string dump = AttrDump(*model_);
  const auto lines = Lines(dump);
  ASSERT_EQ(lines.size(), 25u);
  for (const auto& line : lines) EXPECT_EQ(line.size(), 160u);
  EXPECT_EQ(lines[0].substr(0, 6), "05E1E1");
  EXPECT_EQ(lines[24].substr(154), "E1E1AB");
  EXPECT_EQ(dump.size(), 25u * 161u);
}

TEST(FramePngTest, WritesTheFrameAsRgb) {
  std::vector<FramePixel> frame(kFramePixels, 0x102030);
  frame[0] = 0xFF0000;
  frame[kFramePixels - 1] = 0x0000FF;
  const std::string path = testing::TempDir() + "/frame_" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(WriteFramePng(path, frame.data()));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, static_cast<unsigned>(kFrameWidth));
  EXPECT_EQ(image.height, static_cast<unsigned>(kFrameHeight));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2]}), (std::vector<int>{0xFF, 0, 0}));
  EXPECT_EQ((std::vector<int>{rgb[3], rgb[4], rgb[5]}), (std::vector<int>{0x10, 0x20, 0x30}));
  EXPECT_EQ(rgb[rgb.size() - 1], 0xFF);
  std::filesystem::remove(path);

  // An unwritable place is reported, not taken for success.
  EXPECT_FALSE(WriteFramePng(testing::TempDir() + "/no-such-dir/x.png", frame.data()));
}

}  // namespace
}  // namespace qxm
