#include "model/Url.h"

#include <cctype>

namespace wrenlight {
namespace {

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Characters a URL may hold outside percent escapes: RFC 3986's unreserved and reserved
// sets, plus any byte of a non-ASCII character.
bool isURLCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) {
    return true;
  }
  if (std::isalnum(byte)) {
    return true;
  }
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':  // unreserved
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@':  // gen-delims
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':  // sub-delims
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<ParsedURL> parseURL(std::string_view text) {
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 ||
      !std::isalpha(static_cast<unsigned char>(text[0]))) {
    return std::nullopt;
  }
  ParsedURL parsed;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
    parsed.scheme += static_cast<char>(std::tolower(c));
  }
  bool seenFragment = false;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) {
        return std::nullopt;
      }
      i += 2;
      continue;
    }
    if (!isURLCharacter(c)) {
      return std::nullopt;
    }
    if (c == '#') {
      if (seenFragment) {
        return std::nullopt;
      }
      seenFragment = true;
    }
  }

  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") {
    return parsed;
  }
  std::string_view authority = rest.substr(2);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  std::string_view host = authority;
  const bool bracketed = !host.empty() && host.front() == '[';
  if (bracketed) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view after = host.substr(close + 1);
    if (!after.empty() && after.front() != ':') {
      return std::nullopt;
    }
    host = host.substr(1, close - 1);  // the address without its brackets
  } else if (const std::size_t portColon = host.find(':'); portColon != std::string_view::npos) {
    const std::string_view port = host.substr(portColon + 1);
    for (char digit : port) {
      if (!std::isdigit(static_cast<unsigned char>(digit))) {
        return std::nullopt;
      }
    }
    host = host.substr(0, portColon);
  }
  if (host.find_first_of("[]") != std::string_view::npos && !bracketed) {
    return std::nullopt;
  }
  parsed.host = std::string(host);
  return parsed;
}

std::string normalizedAddress(std::string_view text) {
  if (text.starts_with("http://") || text.starts_with("https://")) {
    return std::string(text);
  }
  return "https://" + std::string(text);
}

bool isOpenableFromPage(std::string_view url) {
  if (url == kBlankPage) {
    return true;
  }
  const std::optional<ParsedURL> parsed = parseURL(url);
  return parsed && (parsed->scheme == "http" || parsed->scheme == "https") && !parsed->host.empty();
}

}  // namespace wrenlight
