/*
 * Fills in a new record's starting values, taking its id and creation time from two virtual calls,
 * which the system version answers with a random UUID and the wall clock.
 */
#include "model/BookmarkFactory.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

namespace wrenlight {

Bookmark BookmarkFactory::make(std::string title, std::string url) {
  Bookmark bookmark;
  bookmark.id = newId();
  bookmark.title = std::move(title);
  bookmark.url = std::move(url);
  bookmark.createdAt = now();
  bookmark.isAlwaysOnTop = true;
  return bookmark;
}

std::string SystemBookmarkFactory::newId() {
  // std::random_device reads the kernel's random source on Linux.
  static thread_local std::random_device device;
  std::array<std::uint8_t, 16> bytes;
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = device();
    for (std::size_t k = 0; k < 4; ++k) {
      bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
    }
  }
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  // Six random bits stay under the fixed top bits 10, so 0xFF becomes 0xBF and this byte's first
  // digit is 8, 9, A or B.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Each byte gives two digits, so a dash before byte 4 follows the first eight.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      text += '-';
    }
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

double SystemBookmarkFactory::now() {
  using namespace std::chrono;
  const auto sinceEpoch = duration<double>(system_clock::now().time_since_epoch());
  // The system clock counts from 1970; a clock set before 2001 gives a negative result.
  return sinceEpoch.count() - kReferenceDateUnixOffset;
}

}  // namespace wrenlight
