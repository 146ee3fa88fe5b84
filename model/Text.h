#pragma once

#include <string>
#include <string_view>

namespace wrenlight {

// `text` without the white space and line breaks at either end, Unicode's as well as
// ASCII's (no-break spaces, line and paragraph separators, ideographic space...).
std::string trimWhitespaceAndNewlines(std::string_view text);

}  // namespace wrenlight
