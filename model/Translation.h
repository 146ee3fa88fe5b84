#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace wrenlight {

// The program's texts in the user's language. The English text is the key the translators'
// catalogues look it up by (po/), so a text without a translation, or a process that never
// bound the catalogues (the tests), shows the English text as it is written here. Lookups go
// through the C library's gettext, which follows the locale the program set, LANGUAGE first.
//
// Only texts a person reads are translated: log lines, file contents and bus names stay as they
// are. `scripts/translations.sh update` reads the marks below out of the sources.

// The catalogues' name: share/locale/<language>/LC_MESSAGES/wrenlight.mo.
inline constexpr const char* kTextDomain = "wrenlight";

// `text` translated.
std::string tr(std::string_view text);

// `text` translated where `context` tells which of the meanings of the same English words is
// meant, such as the "About" menu entry and the "About" window's title.
std::string trc(std::string_view context, std::string_view text);

// The form of a text that shows a number, for `count`: `singular` and `plural` are the English
// forms; a language with other forms has them in its catalogue.
std::string trn(std::string_view singular, std::string_view plural, unsigned long count);

// Marks `text` for the catalogues where it is written (a table of constants); it is translated
// with tr() where it is shown.
constexpr std::string_view trNoop(std::string_view text) {
  return text;
}

// `pattern` (a translated text) with its "%s" replaced by `arguments` in order, or, as
// translators may write them to put the words in their language's order, "%1$s", "%2$s"... by
// the argument of that number; "%%" is one "%".
std::string formatText(std::string_view pattern, std::initializer_list<std::string_view> arguments);

}  // namespace wrenlight
