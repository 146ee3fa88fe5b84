#include "model/UnreadCount.h"

#include <algorithm>
#include <array>

#include "model/Text.h"
#include "model/Translation.h"

namespace wrenlight {
namespace {

// More digits than this are taken for "very many" rather than read: nothing is shown above
// 99 anyway, and the value must not overflow.
constexpr std::size_t kMostDigitsRead = 6;
constexpr int kVeryMany = 999999;

// What sets a bare leading count off from the title that follows it. Dashes, bars and colons
// are left out on purpose: "404 - Not Found", "1984 - Wikipedia" and "10: Chapter" are
// titles, not counts.
constexpr std::array<std::string_view, 2> kSeparators{
    "\xC2\xB7",      // · middle dot
    "\xE2\x80\xA2",  // • bullet
};

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void skipSpaces(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
}

// The number at the start of `text`, consumed with a "+" right after it; -1 when `text`
// starts with no digit.
int readNumber(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && isDigit(text[digits])) {
    ++digits;
  }
  if (digits == 0) {
    return -1;
  }
  int value = 0;
  if (digits > kMostDigitsRead) {
    value = kVeryMany;
  } else {
    for (std::size_t i = 0; i < digits; ++i) {
      value = value * 10 + (text[i] - '0');
    }
  }
  text.remove_prefix(digits);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // "99+" says there are more than that.
    value = value < kVeryMany ? value + 1 : value;
  }
  return value;
}

int bracketedCount(std::string_view text) {
  const char open = text.front();
  const char close = open == '(' ? ')' : ']';
  text.remove_prefix(1);
  const int count = readNumber(text);
  if (count < 0 || text.empty() || text.front() != close) {
    return 0;
  }
  return count;
}

int separatedCount(std::string_view text) {
  const int count = readNumber(text);
  if (count < 0) {
    return 0;
  }
  skipSpaces(text);
  for (std::string_view separator : kSeparators) {
    if (text.starts_with(separator)) {
      text.remove_prefix(separator.size());
      // "3 · Inbox", not "3·4" (a product).
      if (text.empty() || text.front() == ' ' || text.front() == '\t') {
        return count;
      }
      return 0;
    }
  }
  return 0;
}

}  // namespace

int unreadCountInTitle(std::string_view title) {
  const std::string trimmed = trimWhitespaceAndNewlines(title);
  const std::string_view text = trimmed;
  if (text.empty()) {
    return 0;
  }
  if (text.front() == '(' || text.front() == '[') {
    return bracketedCount(text);
  }
  return separatedCount(text);
}

std::string unreadBadgeLabel(int count) {
  if (count > kMostUnreadShown) {
    return std::to_string(kMostUnreadShown) + "+";
  }
  return std::to_string(count);
}

std::string unreadToolTip(int count) {
  // TRANSLATORS: %s is the count, or "99+" for more.
  return formatText(trn("%s unread", "%s unread", static_cast<unsigned long>(std::max(count, 0))),
                    {unreadBadgeLabel(count)});
}

std::string unreadMenuSuffix(int count) {
  if (count <= 0) {
    return {};
  }
  return " (" + unreadBadgeLabel(count) + ")";
}

}  // namespace wrenlight
