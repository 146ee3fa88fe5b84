#include "model/Text.h"

#include <charconv>
#include <cstdint>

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

}  // namespace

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

std::string formatDecimal(double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  if (text.find_first_of(".eEn") == std::string::npos) {
    text += ".0";
  }
  return text;
}

}  // namespace wrenlight
