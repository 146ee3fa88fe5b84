#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wrenlight::platform {

// How titles are shown where the desktop draws them for us: menu entries, tray items'
// titles and tool tips. A title can be any length (a page may name itself with megabytes of
// text), but a menu shows one line of it, and each layout a tray host asks for carries every
// label whole; so a long title is shown cut short. What is stored is never changed.

// The most characters of a title that are shown.
inline constexpr std::size_t kShownTitleCharacters = 100;
// What follows a title that was cut: three full stops, as everywhere in the program's texts.
inline constexpr std::string_view kCutTitleMark = "...";

// `title` as shown: whole when it has at most `limit` characters; otherwise as much of its
// beginning as fits in `limit` characters without splitting a character made of several code
// points (a letter and its accents, an emoji sequence, a flag), followed by "...".
std::string shownTitle(std::string_view title, std::size_t limit = kShownTitleCharacters);

// `title` as shown with `suffix` after it (an unread count, " (3)"), both within the limit: the
// title is cut shorter so that the suffix always shows. Without a suffix, the whole title.
std::string shownTitleFollowedBy(std::string_view title, std::string_view suffix);

// A title as a dbusmenu label: shown as above, and with every underscore doubled, since hosts
// read a single "_" as the mark of a mnemonic.
std::string dbusmenuLabel(std::string_view title);

}  // namespace wrenlight::platform
