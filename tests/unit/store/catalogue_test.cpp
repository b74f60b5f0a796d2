// The message catalogue: the language read from the variables, gettext's lookup of shown texts,
// and po/en.po against the sources (every shown text has an English entry that fits its place,
// and every Japanese literal of the screens is marked as shown or as kept).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "store/catalogue.h"
#include "store/sjis.h"

namespace qxm {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A screen cell is one Shift-JIS byte: a full-width character takes two, a half-width one.
size_t Cells(const std::string& utf8) { return Utf8ToSjis(utf8).size(); }

// A Shift-JIS text from UTF-8 source text (a u8 literal stays UTF-8 whatever the build's charset).
std::string Sjis(const char8_t* utf8) { return Utf8ToSjis(reinterpret_cast<const char*>(utf8)); }

struct Entry {
  std::string msgstr;
  bool fuzzy = false;
};

std::string Unquote(const std::string& quoted) {
  std::string out;
  for (size_t i = 1; i + 1 < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 2 < quoted.size()) {
      const char c = quoted[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += quoted[i];
    }
  }
  return out;
}

// The entries of a PO or POT file by msgid (the header, msgid "", left out; obsolete ones too).
std::map<std::string, Entry> ReadCatalogue(const fs::path& path) {
  std::map<std::string, Entry> entries;
  std::istringstream in(ReadText(path));
  std::string line, msgid, msgstr, *field = nullptr;
  bool fuzzy = false, any = false;
  auto finish = [&] {
    if (any && !msgid.empty()) entries[msgid] = {msgstr, fuzzy};
    msgid.clear(), msgstr.clear(), field = nullptr, fuzzy = false, any = false;
  };
  while (std::getline(in, line)) {
    if (line.empty()) {
      finish();
    } else if (line.starts_with("#,")) {
      fuzzy = line.find("fuzzy") != std::string::npos;
    } else if (line.starts_with("msgid ")) {
      field = &msgid, any = true, *field = Unquote(line.substr(6));
    } else if (line.starts_with("msgstr ")) {
      field = &msgstr, *field = Unquote(line.substr(7));
    } else if (line.starts_with("\"") && field) {
      *field += Unquote(line);
    }
  }
  finish();
  return entries;
}

// The printf directives of a text, in order ("%d", "%s").
std::vector<std::string> Directives(const std::string& text) {
  std::vector<std::string> found;
  for (size_t i = text.find('%'); i != std::string::npos && i + 1 < text.size(); i = text.find('%', i + 2))
    found.push_back(text.substr(i, 2));
  return found;
}

// The texts the sources mark today, extracted afresh with the build's own xgettext command.
std::map<std::string, Entry> ExtractFromSources(const fs::path& pot) {
  std::vector<std::string> sources;
  for (const auto& file : fs::recursive_directory_iterator("src"))
    if (file.path().extension() == ".cpp" || file.path().extension() == ".h") sources.push_back(file.path().string());
  std::sort(sources.begin(), sources.end());
  std::string command = std::string(QXM_XGETTEXT) + " " + QXM_XGETTEXT_ARGS + " -o " + pot.string();
  for (const std::string& source : sources) command += " " + source;
  command += " 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadCatalogue(pot);
}

TEST(Catalogue, EveryShownTextHasAnEnglishEntryThatFitsItsPlace) {
  const fs::path pot = fs::temp_directory_path() / ("qxm-shown-" + std::to_string(getpid()) + ".pot");
  const auto shown = ExtractFromSources(pot);
  fs::remove(pot);
  ASSERT_GT(shown.size(), 100u);
  const auto english = ReadCatalogue("po/en.po");
  for (const auto& [msgid, unused] : shown) {
    SCOPED_TRACE(msgid);
    const auto found = english.find(msgid);
    ASSERT_NE(found, english.end()) << "no entry in po/en.po (run: cmake --build build --target pot)";
    const Entry& entry = found->second;
    EXPECT_FALSE(entry.msgstr.empty()) << "not translated";
    EXPECT_FALSE(entry.fuzzy) << "marked fuzzy";
    EXPECT_LE(Cells(entry.msgstr), Cells(msgid)) << "\"" << entry.msgstr << "\" is wider than the Japanese it replaces";
    EXPECT_EQ(Directives(entry.msgstr), Directives(msgid));
    EXPECT_EQ(entry.msgstr.find('\n'), std::string::npos);
    // The program looks a text up by its Shift-JIS bytes turned back into UTF-8: the source's
    // character must be the one that conversion gives, or the entry is never found.
    EXPECT_EQ(SjisToUtf8(Utf8ToSjis(msgid)), msgid) << "a character that does not come back from Shift-JIS";
  }
  // The template in po/ is the sources' own, so that a translator starts from what is shown.
  const auto templ = ReadCatalogue("po/qxmcust.pot");
  std::set<std::string> templIds, shownIds;
  for (const auto& [msgid, unused] : templ) templIds.insert(msgid);
  for (const auto& [msgid, unused] : shown) shownIds.insert(msgid);
  EXPECT_EQ(templIds, shownIds) << "po/qxmcust.pot is out of date (run: cmake --build build --target pot)";
}

// Each string literal with a byte above 0x7F in a file, with what stands just before it.
struct Literal {
  int line;
  std::string before, text;
};

std::vector<Literal> NonAsciiLiterals(const std::string& code) {
  std::vector<Literal> found;
  int line = 1;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '\n') ++line;
    if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
      while (i < code.size() && code[i] != '\n') ++i;
      --i;
    } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
      for (i += 2; i + 1 < code.size() && !(code[i] == '*' && code[i + 1] == '/'); ++i)
        if (code[i] == '\n') ++line;
      ++i;
    } else if (c == '\'') {
      for (++i; i < code.size() && code[i] != '\''; ++i)
        if (code[i] == '\\') ++i;
    } else if (c == '"') {
      const size_t start = i;
      for (++i; i < code.size() && code[i] != '"'; ++i)
        if (code[i] == '\\') ++i;
      const std::string text = code.substr(start, i - start + 1);
      if (std::any_of(text.begin(), text.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; })) {
        size_t b = start;
        while (b > 0 && (code[b - 1] == ' ' || code[b - 1] == '\n')) --b;
        found.push_back({line, code.substr(b >= 8 ? b - 8 : 0, b >= 8 ? 8 : b), text});
      }
    }
  }
  return found;
}

TEST(Catalogue, JapaneseLiteralsOfTheScreensAreMarkedShownOrKept) {
  // The rooms that draw; store/ holds the files' own texts and check/ prints English only.
  int literals = 0;
  for (const char* room : {"app", "shell", "manager", "settings", "menu", "ui", "machine", "host", "drives"}) {
    for (const auto& file : fs::recursive_directory_iterator(fs::path("src") / room)) {
      for (const Literal& literal : NonAsciiLiterals(ReadText(file.path()))) {
        ++literals;
        const bool marked = literal.before.ends_with("N_(") || literal.before.ends_with("_(") ||
                            literal.before.ends_with("AS_IS(");
        EXPECT_TRUE(marked) << file.path().string() << ":" << literal.line << ": " << literal.text
                            << " is neither _(), N_() (shown) nor AS_IS() (the same in every language)";
      }
    }
  }
  EXPECT_GT(literals, 100);
}

TEST(Catalogue, LanguageFromTheVariablesAsGettextReadsThem) {
  struct Case {
    const char *language, *lcAll, *lcMessages, *lang;
    Language expected;
  };
  const Language ja = Language::kJapanese, en = Language::kEnglish;
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, ja},             // no locale at all
      {nullptr, nullptr, nullptr, "C.UTF-8", ja},           // a fresh machine
      {nullptr, nullptr, nullptr, "POSIX", ja},
      {nullptr, nullptr, nullptr, "ja_JP.UTF-8", ja},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", en},
      {nullptr, nullptr, nullptr, "en", en},
      {nullptr, nullptr, nullptr, "en_GB@euro", en},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", ja},       // no catalogue: the texts as written
      {nullptr, nullptr, "en_US.UTF-8", "ja_JP.UTF-8", en}, // LC_MESSAGES before LANG
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", "en_US.UTF-8", ja},  // LC_ALL before both
      {nullptr, "", "", "en_US.UTF-8", en},                 // empty is unset
      {"en", nullptr, nullptr, "C.UTF-8", en},              // LANGUAGE over the locale
      {"fr:en", nullptr, nullptr, "ja_JP.UTF-8", en},       // its first language we have
      {"ja:en", nullptr, nullptr, "en_US.UTF-8", ja},
      {"fr", nullptr, nullptr, "en_US.UTF-8", ja},          // LANGUAGE alone decides
      {"en", nullptr, nullptr, "C", ja},                    // ignored in the C locale
      {"en", nullptr, nullptr, nullptr, ja},
      {"", nullptr, nullptr, "en_US.UTF-8", en},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageFromVariables(c.language, c.lcAll, c.lcMessages, c.lang), c.expected)
        << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
        << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
  }
}

TEST(Catalogue, ShownTextsComeFromTheCompiledCatalogue) {
  const fs::path dir = fs::temp_directory_path() / ("qxm-locale-" + std::to_string(getpid()));
  fs::create_directories(dir / "en" / "LC_MESSAGES");
  const std::string compile = "msgfmt -o " + (dir / "en" / "LC_MESSAGES" / "qxmcust.mo").string() + " po/en.po";
  ASSERT_EQ(std::system(compile.c_str()), 0);

  const std::string mouse = Sjis(u8"マウスの設定");
  // Japanese: the very text given, untouched.
  EXPECT_EQ(Shown(mouse.c_str()), mouse.c_str());
  // No catalogue in a folder: English cannot be had and nothing changes.
  EXPECT_FALSE(UseLanguage(Language::kEnglish, (dir / "none").string()));
  EXPECT_EQ(CurrentLanguage(), Language::kJapanese);

  // This machine need not have an English locale: the lookup does not depend on one.
  unsetenv("LANGUAGE");
  setenv("LANG", "en_US.UTF-8", 1);
  ASSERT_TRUE(UseLanguage(Language::kEnglish, dir.string()));
  EXPECT_EQ(CurrentLanguage(), Language::kEnglish);
  EXPECT_STREQ(Shown(mouse.c_str()), "Mouse");
  EXPECT_EQ(Shown(mouse.c_str()), Shown(mouse.c_str())) << "converted once and kept";
  // A full-width translation comes back as Shift-JIS.
  EXPECT_EQ(std::string(Shown(Sjis(u8"環境設定　Ｍａｉｎ　Ｍｅｎｕ").c_str())), Sjis(u8"Ｓｅｔｔｉｎｇｓ　Ｍｅｎｕ"));
  // A text without an entry (a user's title) is shown as it is.
  const std::string title = Sjis(u8"ワープロ");
  EXPECT_STREQ(Shown(title.c_str()), title.c_str());
  EXPECT_STREQ(Shown(""), "");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qxm
