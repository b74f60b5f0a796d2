// Tests of QX.DEF reading and the environment lookup.
#include "store/definition_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "store_fixtures.h"

namespace qxm {
namespace {

using test::Crlf;

// These tests check the values read from QX.DEF and the lookup of environment variables. The first
// writes each sample to a scratch directory, loads it into the global Definition and compares the
// fields. The others call GetEnvValue, either on a table installed with SetEnvironmentForTest or,
// after passing null, on the real process environment. Both globals outlast a test, so each test
// restores what it changed.
TEST(DefinitionFile, ReadsColoursLineColourAndBeep) {
  struct Case {
    const char* name;
    // An empty string writes a file of no bytes, while nullopt writes none; both must leave the
    // defaults.
    std::optional<std::string> file;  // none: no file at all
    // Ordered red, green, blue, line colour, beep: A, 3, F, 7 and B+ give {10, 3, 15, 7, 1}. Once
    // a file has content, a key it lacks reads 0 instead of keeping its default. LINE_COLOR is
    // decimal: 12 means twelve.
    DefinitionValues expected;
  } cases[] = {
      {"all keys", Crlf("BACK_COLOR_R\tA\nBACK_COLOR_G\t3\nBACK_COLOR_B\tF\nLINE_COLOR\t7\nB+\n"),
       {10, 3, 15, 7, 1}},
      {"a space before a hex letter reads 0", Crlf("BACK_COLOR_R A\nB+\n"), {0, 0, 0, 0, 1}},
      {"a space before a digit still reads it", Crlf("BACK_COLOR_G 9\n"), {0, 9, 0, 0, 0}},
      {"without LINE_COLOR the colour is 0, not 4", Crlf("BACK_COLOR_R\t1\n"), {1, 0, 0, 0, 0}},
      {"a lower-case hex letter reads 0", Crlf("BACK_COLOR_B\tc\n"), {0, 0, 0, 0, 0}},
      {"B+ indented, comments and other lines ignored",
       Crlf(";QX.DEF\nMOUSE ON\n  B+\t;beep\nLINE_COLOR\t12\n"), {0, 0, 0, 12, 1}},
      {"b+ is not B+", Crlf("b+\n"), {0, 0, 0, 0, 0}},
      {"B- is not B+", Crlf("B-\n"), {0, 0, 0, 0, 0}},
      {"LF-only lines", "BACK_COLOR_R\t2\nLINE_COLOR\t5\nB+\n", {2, 0, 0, 5, 1}},
      {"an empty file keeps the defaults", std::string(), {6, 6, 6, 4, 1}},
      {"no file keeps the defaults", std::nullopt, {6, 6, 6, 4, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchDir dir;
    if (c.file) test::WriteHostFile(dir / "QX.DEF", *c.file);
    // Without this reset the last two cases, which expect the defaults, would find {2, 0, 0, 5, 1}
    // from the case before them.
    Definition = DefinitionValues{};
    LoadDefinitionFile(dir / "QX.DEF");
    EXPECT_EQ(Definition.backRed, c.expected.backRed);
    EXPECT_EQ(Definition.backGreen, c.expected.backGreen);
    EXPECT_EQ(Definition.backBlue, c.expected.backBlue);
    EXPECT_EQ(Definition.lineColour, c.expected.lineColour);
    EXPECT_EQ(Definition.startBeep, c.expected.startBeep);
  }
  Definition = DefinitionValues{};
}

TEST(Environment, GetEnvValueMatchesTheWholeNameAndSkipsBlanksAroundTheEqualsSign) {
  std::string longValue(200, 'p');
  std::string longEntry = "LONG=" + longValue;
  // A host directory deep enough that its path passes 127 bytes.
  std::string longHostPath = "/home/user/" + std::string(150, 'd') + "/qxmenu.dat";
  // The blank after "=" must be skipped, and the path is 172 bytes long, well past the 127 at
  // which LONG is cut.
  std::string longHostEntry = "LONGHOST= " + longHostPath;
  // Laid out like environ: NAME=value pointers closed by a null. The strings built above must stay
  // unchanged while the table points into them.
  std::vector<char*> entries = {
      const_cast<char*>("PATH=A:\\BIN"),
      const_cast<char*>("QXDEF \t= \tA:\\QX\\QX.DEF  "),
      const_cast<char*>("QXDEF=B:\\SECOND.DEF"),
      const_cast<char*>("QXM_DATA=C:\\X"),
      const_cast<char*>("EMPTY="),
      longEntry.data(),
      longHostEntry.data(),
      nullptr,
  };
  SetEnvironmentForTest(entries.data());
  struct Case {
    const char* name;
    int found;
    const char* value;
  } cases[] = {
      {"QXDEF", 1, "A:\\QX\\QX.DEF  "},  // the first match wins; trailing blanks stay
      {"PATH", 1, "A:\\BIN"},
      {"QXM_DAT", 0, "untouched"},  // QXM_DATA is another variable
      {"QXM_DATA", 1, "C:\\X"},
      {"QXDE", 0, "untouched"},
      {"EMPTY", 1, ""},
      {"qxdef", 0, "untouched"},
      {"MISSING", 0, "untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker proves that a failed lookup leaves the output alone, and tells that apart from
    // EMPTY, which is found and sets it to "".
    std::string out = "untouched";
    EXPECT_EQ(GetEnvValue(c.name, out), c.found);
    EXPECT_EQ(out, c.value);
  }
  std::string out;
  ASSERT_EQ(GetEnvValue("LONG", out), 1);
  EXPECT_EQ(out, longValue.substr(0, 127));
  // A host path is kept whole: cut, it would name another file or none.
  ASSERT_EQ(GetEnvValue("LONGHOST", out), 1);
  EXPECT_EQ(out, longHostPath);
  // Null switches lookups back to the process environment, so no later test reads this local
  // table.
  SetEnvironmentForTest(nullptr);
}

TEST(Environment, ReadsTheProcessEnvironmentByDefault) {
  SetEnvironmentForTest(nullptr);
  ASSERT_EQ(setenv("QXM_STORE_TEST_VARIABLE", "A:\\QXMENU.DAT", 1), 0);
  std::string out;
  EXPECT_EQ(GetEnvValue("QXM_STORE_TEST_VARIABLE", out), 1);
  EXPECT_EQ(out, "A:\\QXMENU.DAT");
  unsetenv("QXM_STORE_TEST_VARIABLE");
}

}  // namespace
}  // namespace qxm
