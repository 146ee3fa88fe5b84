/*
 * Turns a stable id into a bounded name by escaping it byte by byte, and replaces the tail with a
 * hash when the result is too long.
 */
#include "platform/TrayItemId.h"

#include <cstdint>

namespace wrenlight::platform {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool keptAsIs(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// 64-bit FNV-1a: small, stable across builds and platforms, which is all an Id needs.
std::uint64_t hashOf(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

}  // namespace

std::string trayItemId(std::string_view stableId) {
  std::string id;
  id.reserve(stableId.size());
  for (unsigned char c : stableId) {
    if (keptAsIs(c)) {
      id += static_cast<char>(c);
    } else {
      // A '_' in the input itself becomes "_5F", so it cannot be mistaken for an escape.
      id += '_';
      id += kHexDigits[c >> 4];
      id += kHexDigits[c & 0xF];
    }
  }
  if (id.size() <= kTrayItemIdLimit) {
    return id;
  }
  constexpr std::size_t kHashLength = 1 + 16;
  // Keeps 128 - 17 = 111 characters, which may cut an escape in two.
  id.resize(kTrayItemIdLimit - kHashLength);
  id += '_';
  const std::uint64_t hash = hashOf(stableId);
  // Highest digit first, leading zeros included: 16 digits bring the length to exactly 128.
  for (int shift = 60; shift >= 0; shift -= 4) {
    id += kHexDigits[(hash >> shift) & 0xF];
  }
  return id;
}

}  // namespace wrenlight::platform
