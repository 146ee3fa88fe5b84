#include "model/Text.h"

#include <locale.h>
#include <wctype.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "model/Bookmark.h"

namespace wrenlight {
namespace {

bool isWhitespaceOrNewline(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Decodes the character starting at `i`; returns its length, or 1 for a stray byte (which
// is never white space).
std::size_t decodeAt(std::string_view text, std::size_t i, std::uint32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (lead < 0x80 || i + length > text.size()) {
    c = lead < 0x80 ? lead : 0xFFFD;
    return 1;
  }
  c = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  return length;
}

// The length of the well-formed UTF-8 sequence starting at `i`, or 0 when there is none.
std::size_t wellFormedLengthAt(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || i + length > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0;
    }
  }
  return length;
}

// Code points that belong to the character before them rather than starting one of their own:
// combining marks, variation selectors, emoji skin tones, the tags of subdivision flags.
bool extendsCharacter(std::uint32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) ||
         (c >= 0x0591 && c <= 0x05BD) || (c >= 0x0610 && c <= 0x061A) ||
         (c >= 0x064B && c <= 0x065F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
         (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
         (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F) ||
         (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) ||
         (c >= 0xE0100 && c <= 0xE01EF);
}

constexpr std::uint32_t kZeroWidthJoiner = 0x200D;

bool isRegionalIndicator(std::uint32_t c) {
  return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// The upper-case partner of a code point where it is a single one; `c` itself otherwise.
std::uint32_t upperCaseOf(std::uint32_t c) {
  const auto pairedWithPrevious = [c](std::uint32_t first, std::uint32_t last, bool lowerIsOdd) {
    return c >= first && c <= last && ((c % 2 == 1) == lowerIsOdd);
  };
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
      (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F) ||
      (c >= 0xFF41 && c <= 0xFF5A)) {
    return c - 0x20;
  }
  switch (c) {
    case 0xB5:
      return 0x39C;  // micro sign: Greek capital mu
    case 0xFF:
      return 0x178;
    case 0x131:
      return 'I';  // dotless i
    case 0x17F:
      return 'S';  // long s
    case 0x3C2:
      return 0x3A3;  // final sigma
    case 0x3AC:
      return 0x386;
    case 0x3CC:
      return 0x38C;
    case 0x4CF:
      return 0x4C0;
    default:
      break;
  }
  if (c >= 0x3AD && c <= 0x3AF) {
    return c - 0x25;
  }
  if (c >= 0x3CD && c <= 0x3CE) {
    return c - 0x3F;
  }
  if (c >= 0x450 && c <= 0x45F) {
    return c - 0x50;
  }
  if (c >= 0x561 && c <= 0x586) {
    return c - 0x30;
  }
  if (pairedWithPrevious(0x100, 0x137, true) || pairedWithPrevious(0x139, 0x148, false) ||
      pairedWithPrevious(0x14A, 0x177, true) || pairedWithPrevious(0x179, 0x17E, false) ||
      pairedWithPrevious(0x460, 0x481, true) || pairedWithPrevious(0x48A, 0x4BF, true) ||
      pairedWithPrevious(0x4C1, 0x4CE, false) || pairedWithPrevious(0x4D0, 0x52F, true) ||
      pairedWithPrevious(0x1E00, 0x1E95, true) || pairedWithPrevious(0x1EA0, 0x1EFF, true)) {
    return c - 1;
  }
  return c;
}

void appendUtf8(std::string& into, std::uint32_t c) {
  if (c < 0x80) {
    into.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    into.push_back(static_cast<char>(0xC0 | (c >> 6)));
    into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    into.push_back(static_cast<char>(0xE0 | (c >> 12)));
    into.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    into.push_back(static_cast<char>(0xF0 | (c >> 18)));
    into.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    into.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    into.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The length of the well-formed UTF-8 character at `i` (no overlong form, no surrogate,
// nothing above U+10FFFF) and its code point; 0 when the bytes there are no such character.
std::size_t decodeStrictly(std::string_view text, std::size_t i, std::uint32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  }
  if (length == 0 || i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) {
    return 0;
  }
  c = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  return length;
}

// The C library's Unicode character tables, independent of the user's locale. Null where the
// C library has no C.UTF-8 locale; only ASCII letters are lowered then.
locale_t unicodeLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

std::string lowercased(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  const locale_t locale = unicodeLocale();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      result += static_cast<char>(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead);
      ++i;
      continue;
    }
    std::uint32_t c = 0;
    const std::size_t length = decodeStrictly(text, i, c);
    if (length == 0) {
      result += static_cast<char>(lead);
      ++i;
      continue;
    }
    const auto lower =
        locale ? static_cast<std::uint32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c;
    appendUtf8(result, lower <= 0x10FFFF ? lower : c);
    i += length;
  }
  return result;
}

std::string firstCharacterUppercased(std::string_view text) {
  if (text.empty()) {
    return {};
  }
  if (wellFormedLengthAt(text, 0) == 0) {
    return std::string(text.substr(0, 1));  // a stray byte stays as it was
  }
  std::uint32_t first;
  std::size_t end = decodeAt(text, 0, first);
  std::string result;
  if (first == 0xDF) {
    result = "SS";  // sharp s has no single upper-case letter
  } else {
    appendUtf8(result, upperCaseOf(first));
  }
  bool pendingRegionalIndicator = isRegionalIndicator(first);
  while (end < text.size() && wellFormedLengthAt(text, end) != 0) {
    std::uint32_t next;
    const std::size_t length = decodeAt(text, end, next);
    std::size_t taken = 0;
    if (extendsCharacter(next)) {
      taken = length;
    } else if (pendingRegionalIndicator && isRegionalIndicator(next)) {
      // Two regional indicators make one flag; a third starts the next one.
      taken = length;
      pendingRegionalIndicator = false;
    } else if (next == kZeroWidthJoiner) {
      // A joiner glues the following code point on (family and profession emoji).
      taken = length;
      if (end + length < text.size() && wellFormedLengthAt(text, end + length) != 0) {
        std::uint32_t joined;
        taken += decodeAt(text, end + length, joined);
      }
    }
    if (taken == 0) {
      break;
    }
    result += text.substr(end, taken);
    end += taken;
  }
  return result;
}

bool isWellFormedUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    std::uint32_t c = 0;
    const std::size_t length = decodeStrictly(text, i, c);
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::uint32_t c;
    const std::size_t length = decodeAt(text, begin, c);
    if (!isWhitespaceOrNewline(c)) {
      break;
    }
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // Step back to the start of the last character.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 &&
           end - start < 4) {
      --start;
    }
    std::uint32_t c;
    if (decodeAt(text, start, c) != end - start || !isWhitespaceOrNewline(c)) {
      break;
    }
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

std::string_view firstCodePoints(std::string_view text, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t taken = 0; end < text.size() && taken < count; ++taken) {
    std::uint32_t c = 0;
    end += decodeAt(text, end, c);
  }
  return text.substr(0, end);
}

std::string formatDecimal(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  if (text.find_first_of(".eEn") == std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string utcStamp(double secondsSinceReferenceDate) {
  const auto unixSeconds =
      static_cast<std::time_t>(std::floor(secondsSinceReferenceDate + kReferenceDateUnixOffset));
  std::tm parts{};
  gmtime_r(&unixSeconds, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace wrenlight
