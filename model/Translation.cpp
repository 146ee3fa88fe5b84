#include "model/Translation.h"

#include <libintl.h>

#include <cstring>
#include <vector>

namespace wrenlight {

std::string tr(std::string_view text) {
  const std::string key(text);
  return dgettext(kTextDomain, key.c_str());
}

std::string trc(std::string_view context, std::string_view text) {
  // gettext keeps a text with a context under "context\4text"; a text without a translation
  // comes back as that key, and then the English text is meant.
  std::string key(context);
  key += '\4';
  key += text;
  const char* translated = dgettext(kTextDomain, key.c_str());
  if (translated == key.c_str() || std::strcmp(translated, key.c_str()) == 0) {
    return std::string(text);
  }
  return translated;
}

std::string trn(std::string_view singular, std::string_view plural, unsigned long count) {
  const std::string one(singular);
  const std::string many(plural);
  return dngettext(kTextDomain, one.c_str(), many.c_str(), count);
}

std::string formatText(std::string_view pattern,
                       std::initializer_list<std::string_view> arguments) {
  const std::vector<std::string_view> given(arguments);
  std::string result;
  result.reserve(pattern.size());
  std::size_t next = 0;
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    if (pattern[at] != '%' || at + 1 == pattern.size()) {
      result += pattern[at];
      continue;
    }
    if (pattern[at + 1] == '%') {
      result += '%';
      ++at;
      continue;
    }
    if (pattern[at + 1] == 's') {
      if (next < given.size()) {
        result += given[next];
      }
      ++next;
      ++at;
      continue;
    }
    // "%N$s": the argument numbered N, counting from 1.
    std::size_t end = at + 1;
    std::size_t number = 0;
    while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9') {
      number = number * 10 + static_cast<std::size_t>(pattern[end] - '0');
      ++end;
    }
    if (end > at + 1 && end + 1 < pattern.size() && pattern[end] == '$' &&
        pattern[end + 1] == 's') {
      if (number >= 1 && number <= given.size()) {
        result += given[number - 1];
      }
      at = end + 1;
      continue;
    }
    result += pattern[at];
  }
  return result;
}

}  // namespace wrenlight
