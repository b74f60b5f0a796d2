// The message catalogue through GNU gettext: the language choice and the cached English of shown
// texts. The program works in Shift-JIS, the catalogue in UTF-8: a text is looked up by its UTF-8
// form and its translation converted back to Shift-JIS once.
#include "store/catalogue.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "store/sjis.h"

namespace qxm {
namespace {

constexpr const char* kDomain = "qxmcust";

Language current = Language::kJapanese;

bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

// What a locale or LANGUAGE entry names: 'e' English, 'j' Japanese (C and POSIX too, the
// untranslated texts), 0 another language.
char LanguageOf(std::string_view name) {
  const std::string_view base = name.substr(0, name.find_first_of("_.@"));
  if (base == "en") return 'e';
  if (base == "ja" || base == "C" || base == "POSIX") return 'j';
  return 0;
}

}  // namespace

Language LanguageFromVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
  const char* locale = Set(lcAll) ? lcAll : Set(lcMessages) ? lcMessages : Set(lang) ? lang : nullptr;
  // gettext reads LANGUAGE only when a locale other than C is chosen.
  const bool plainC = locale == nullptr || std::string_view(locale) == "C" || std::string_view(locale) == "POSIX";
  if (Set(language) && !plainC) {
    std::string_view list(language);
    while (!list.empty()) {
      const size_t colon = list.find(':');
      const char found = LanguageOf(list.substr(0, colon));
      if (found) return found == 'e' ? Language::kEnglish : Language::kJapanese;
      list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return Language::kJapanese;  // no catalogue for any language listed: the texts as written
  }
  return locale != nullptr && LanguageOf(locale) == 'e' ? Language::kEnglish : Language::kJapanese;
}

Language LanguageFromEnvironment() {
  return LanguageFromVariables(std::getenv("LANGUAGE"), std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                               std::getenv("LANG"));
}

bool LanguageFromName(const std::string& name, Language& language) {
  if (name != "ja" && name != "en") return false;
  language = name == "en" ? Language::kEnglish : Language::kJapanese;
  return true;
}

bool UseLanguage(Language language, const std::string& localeDir) {
  current = Language::kJapanese;
  if (language == Language::kJapanese) return true;
  std::error_code error;
  if (!std::filesystem::is_regular_file(localeDir + "/en/LC_MESSAGES/qxmcust.mo", error)) return false;
  // gettext ignores LANGUAGE in the C locale, and the user's English locale may not be generated;
  // C.UTF-8 always is (glibc has it built in), and LANGUAGE then chooses the catalogue. Only the
  // messages category changes: character classes and numbers stay as the program expects them.
  bool localeSet = false;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
    if (std::setlocale(LC_MESSAGES, name) != nullptr) {
      localeSet = true;
      break;
    }
  if (!localeSet) return false;
  setenv("LANGUAGE", "en", 1);
  if (bindtextdomain(kDomain, localeDir.c_str()) == nullptr) return false;
  bind_textdomain_codeset(kDomain, "UTF-8");
  // A catalogue that was found answers the empty text with its header.
  const char* header = dgettext(kDomain, "");
  if (header == nullptr || header[0] == '\0') return false;
  current = Language::kEnglish;
  return true;
}

Language CurrentLanguage() { return current; }

const char* Shown(const char* sjis) {
  if (current == Language::kJapanese || sjis == nullptr || sjis[0] == '\0') return sjis;
  // Node-based, so a returned text stays where it is for the rest of the run.
  static std::unordered_map<std::string, std::string> cache;
  auto [entry, added] = cache.try_emplace(sjis);
  if (added) {
    const std::string msgid = SjisToUtf8(sjis);
    const char* translated = dgettext(kDomain, msgid.c_str());
    entry->second = translated == msgid.c_str() ? std::string(sjis) : Utf8ToSjis(translated);
  }
  return entry->second.c_str();
}

}  // namespace qxm
