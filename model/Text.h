#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wrenlight {

// `text` without the white space and line breaks at either end, Unicode's as well as
// ASCII's (no-break spaces, line and paragraph separators, ideographic space...).
std::string trimWhitespaceAndNewlines(std::string_view text);

// `text` in lower case: each character by Unicode's lower-case mapping ("Ä" becomes "ä", "Σ"
// becomes "σ"), the rest unchanged. Bytes that do not form UTF-8 are kept as they are.
std::string lowercased(std::string_view text);

// The first character of `text` as a reader sees it (a letter with the accents that follow
// it, an emoji with its modifiers and joined parts, a flag), upper-cased; "" for "". Upper
// case follows Unicode's mappings for the Latin, Greek, Cyrillic and Armenian scripts and
// leaves every other character as it is.
std::string firstCharacterUppercased(std::string_view text);

// Whether `text` is well-formed UTF-8: no stray byte, overlong form, surrogate or code point
// above U+10FFFF.
bool isWellFormedUtf8(std::string_view text);

// The first `count` code points of `text` (all of it when it has no more), as a text field
// that holds at most `count` characters keeps them. A stray byte counts as one code point.
std::string_view firstCodePoints(std::string_view text, std::size_t count);

// A number as the log shows it: the shortest text that reads back as the same value, with a
// fraction always written ("820.0", "820.5").
std::string formatDecimal(double value);

// "20250314T093000Z" for a time in seconds since 2001-01-01 UTC: how the names of files set
// aside say when that happened.
std::string utcStamp(double secondsSinceReferenceDate);

}  // namespace wrenlight
