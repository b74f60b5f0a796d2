// UTF-8 found where Shift-JIS belongs, and its conversion: a table of texts each way.
#include "store/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace qxm {
namespace {

TEST(Utf8TextAt, FindsUtf8OnlyWhereShiftJisCannotBe) {
  const struct {
    const char* name;
    std::string text;
    int expected;
  } cases[] = {
      {"ASCII only", "TITLE:DOS\r\nEND OF QXMENUDAT\r\n", -1},
      {"Shift-JIS Japanese", "TITLE:\x83\x8F\x81\x5B\x83\x76\x83\x8D\r\n", -1},
      // ゲーム: E3 82 B2 E3 83 BC E3 83 A0, whose last byte is no Shift-JIS character.
      {"UTF-8 Japanese, at its first kana", "A\r\nTITLE:\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\r\n", 9},
      // ワー reads as Shift-JIS too (E3 83, AF, E3 83, BC): too short to tell, it stays Shift-JIS.
      {"a short UTF-8 text that is valid Shift-JIS", "TITLE:\xE3\x83\xAF\xE3\x83\xBC\r\n", -1},
      {"UTF-8 of two bytes only (Latin letters read as kana too)", "caf\xC3\xA9\r\n", -1},
      // E3 81 81 E3 81 81 reads as three Shift-JIS characters as well: the files' own encoding wins.
      {"UTF-8 that is also valid Shift-JIS", "\xE3\x81\x81\xE3\x81\x81", -1},
      {"UTF-8 cut inside its last character at a reader's capacity", "\xE3\x81\x82\xE3\x81", 0},
      {"a byte that is no UTF-8", "\xE3\x81\x82\xFF", -1},
      {"a lead byte without its continuation", "\xE3\x41\x41\xE3\x81\x82", -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Utf8TextAt(c.text.data(), static_cast<int>(c.text.size())), c.expected) << c.name;
}

TEST(ConvertUtf8ToSjis, EveryCharacterOrNone) {
  const struct {
    const char* name;
    std::string utf8, sjis;
    size_t badOffset;  // npos: converted
  } cases[] = {
      // A backslash stays the DOS separator; CR LF and TABs stay as they are.
      {"ASCII unchanged", "A:\\QX\\MENU.BAT\t;x\r\n", "A:\\QX\\MENU.BAT\t;x\r\n", std::string::npos},
      {"kanji and kana", "\xE3\x83\xAF\xE6\x96\x87", "\x83\x8F\x95\xB6", std::string::npos},
      {"half-width katakana take one byte", "\xEF\xBD\xB1", "\xB1", std::string::npos},
      // The forms of Windows (U+FF0D) and of JIS X 0208 (U+2212) both become the one minus sign.
      {"full-width minus of either form", "\xEF\xBC\x8D\xE2\x88\x92", "\x81\x7C\x81\x7C", std::string::npos},
      {"a character Shift-JIS lacks", "AB\xF0\x9F\x98\x80", "", 2},
      {"a cut character", "A\xE3\x81", "", 1},
  };
  for (const auto& c : cases) {
    std::string sjis = "left over";
    size_t bad = std::string::npos;
    const bool converted = ConvertUtf8ToSjis(c.utf8, sjis, bad);
    EXPECT_EQ(converted, c.badOffset == std::string::npos) << c.name;
    EXPECT_EQ(sjis, c.sjis) << c.name;
    if (!converted) {
      EXPECT_EQ(bad, c.badOffset) << c.name;
    }
  }
}

}  // namespace
}  // namespace qxm
