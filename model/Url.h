#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wrenlight {

// The parts of an absolute URL the program looks at.
struct ParsedURL {
  std::string scheme;  // lower-cased
  std::string host;    // empty when the URL has no authority (about:blank, mailto:...)
};

// Parses an absolute URL (a scheme, a colon and the rest, RFC 3986 with non-ASCII text
// allowed as in IRIs). Refuses text with white space, control characters, characters a URL
// may not hold, or broken percent escapes.
std::optional<ParsedURL> parseURL(std::string_view text);

// What the program does with a typed or stored address: text that begins with "http://" or
// "https://" (exactly so, case-sensitive) is kept; anything else gets "https://" in front.
std::string normalizedAddress(std::string_view text);

inline constexpr std::string_view kBlankPage = "about:blank";

// Whether a page may have `url` opened for it when it asks for a new window: only what a web
// page can navigate to by itself, an http(s) address or the blank page. Local files and
// other schemes stay out of reach of web content.
bool isOpenableFromPage(std::string_view url);

}  // namespace wrenlight
