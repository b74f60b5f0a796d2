// The message catalogue: which language the editor shows, and the English of a shown text through
// GNU gettext. Called by the entry (the choice) and by every routine that draws a text.
#pragma once
#include <string>

namespace qxm {

enum class Language { kJapanese, kEnglish };

// The language the variables ask for, read as gettext programs read them: LANGUAGE (a list; its
// first Japanese or English entry) unless the locale is C or POSIX, else the first set of LC_ALL,
// LC_MESSAGES, LANG. Japanese for a Japanese, C, POSIX or C.UTF-8 locale or none; English for an
// English one. A null pointer is an unset variable.
Language LanguageFromVariables(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
Language LanguageFromEnvironment();
// "ja" or "en" to a language; false for anything else.
bool LanguageFromName(const std::string& name, Language& language);

// Binds the catalogue under localeDir (the folder holding en/LC_MESSAGES/qxmcust.mo). English
// does not need the English locale to be generated: the messages category is set to C.UTF-8 and
// LANGUAGE names the catalogue. False when English cannot be had (no catalogue, no C.UTF-8); the
// editor then stays Japanese.
[[nodiscard]] bool UseLanguage(Language language, const std::string& localeDir);
Language CurrentLanguage();

// The text to draw for a Shift-JIS text the program shows: its translation in English (converted
// to Shift-JIS once and kept), the text itself in Japanese or when it has no translation. Only for
// what is drawn or printed: a text that goes into a file is never passed through here, so no
// language can change a written byte.
const char* Shown(const char* sjis);

}  // namespace qxm

// _("...") marks a shown literal and translates it where it stands; N_("...") only marks one that
// a table keeps (it is also written, or translated later with Shown where it is drawn).
#define _(text) ::qxm::Shown(text)
#define N_(text) text
// AS_IS("...") marks a literal that is the same in every language: a text the files keep (a line
// comment, a section header) or a name.
#define AS_IS(text) text
