#include "platform/WindowFeatures.h"

#include <cstdint>
#include <map>
#include <string>

namespace wrenlight::platform {
namespace {

bool isSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == '=' || c == ',';
}

// The name-value pairs of the text, names in lower case; a later pair wins over an earlier one
// of the same name.
std::map<std::string, std::string> tokenize(std::string_view text) {
  std::map<std::string, std::string> features;
  std::size_t at = 0;
  const auto skip = [&](auto&& keep) {
    std::size_t start = at;
    while (at < text.size() && keep(text[at])) {
      ++at;
    }
    return text.substr(start, at - start);
  };
  while (at < text.size()) {
    skip(isSeparator);
    std::string name(skip([](char c) { return !isSeparator(c); }));
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    // Up to the "=" (spaces around it allowed), then past it and any separators but a comma.
    skip([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; });
    std::string value;
    if (at < text.size() && text[at] == '=') {
      skip([](char c) { return isSeparator(c) && c != ','; });
      value = std::string(skip([](char c) { return !isSeparator(c); }));
    }
    if (!name.empty()) {
      features[name] = value;
    }
  }
  return features;
}

// The leading whole number of `value` ("420px" is 420), when it starts with one.
std::optional<std::int64_t> leadingNumber(std::string_view value) {
  std::size_t at = 0;
  bool negative = false;
  if (at < value.size() && (value[at] == '-' || value[at] == '+')) {
    negative = value[at] == '-';
    ++at;
  }
  if (at >= value.size() || value[at] < '0' || value[at] > '9') {
    return std::nullopt;
  }
  std::int64_t number = 0;
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    // Any size this large is as good as infinite; the window is brought into the screen.
    if (number < 1'000'000'000) {
      number = number * 10 + (value[at] - '0');
    }
  }
  return negative ? -number : number;
}

bool isYes(std::string_view value) {
  if (value.empty()) {
    return true;
  }
  std::string lower(value);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  if (lower == "yes" || lower == "true") {
    return true;
  }
  const std::optional<std::int64_t> number = leadingNumber(value);
  return number && *number != 0;
}

std::optional<double> size(const std::map<std::string, std::string>& features, const char* name,
                           const char* alias) {
  auto found = features.find(name);
  if (found == features.end()) {
    found = features.find(alias);
  }
  if (found == features.end()) {
    return std::nullopt;
  }
  const std::optional<std::int64_t> number = leadingNumber(found->second);
  if (!number) {
    return std::nullopt;
  }
  return static_cast<double>(*number);
}

bool flag(const std::map<std::string, std::string>& features, const char* name,
          bool otherwise = false) {
  const auto found = features.find(name);
  return found != features.end() ? isYes(found->second) : otherwise;
}

}  // namespace

WindowFeatures parseWindowFeatures(std::string_view text) {
  std::map<std::string, std::string> features = tokenize(text);
  WindowFeatures parsed;
  parsed.noopener = flag(features, "noopener") || flag(features, "noreferrer");
  // They say nothing about the window itself.
  features.erase("noopener");
  features.erase("noreferrer");
  parsed.width = size(features, "width", "innerwidth");
  parsed.height = size(features, "height", "innerheight");
  if (features.empty()) {
    return parsed;
  }
  if (features.contains("popup")) {
    parsed.popup = flag(features, "popup");
    return parsed;
  }
  // A window with neither a location bar nor a tool bar, or without the menu bar, resizing,
  // scroll bars or the status bar, is a popup. Of the bars, those not named are left out;
  // resizing stays unless refused.
  parsed.popup = (!flag(features, "location") && !flag(features, "toolbar")) ||
                 !flag(features, "menubar") || !flag(features, "resizable", true) ||
                 !flag(features, "scrollbars") || !flag(features, "status");
  return parsed;
}

}  // namespace wrenlight::platform
