/*
 * Looks up and adds keys by linear probing: both walks start at the slot the hash's low bits give
 * and step forward, wrapping at the end.
 */
#include "model/KeyTable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace wrenlight {

// For 100 keys, 200 rounds up to 256 slots; mask() needs the power of two.
KeyTable::KeyTable(std::size_t maximumKeys, std::pmr::memory_resource& arena)
    : entries_(std::bit_ceil(std::max<std::size_t>(16, 2 * maximumKeys))), arena_(arena) {}

std::size_t KeyTable::hash(std::string_view key) {
  return std::hash<std::string_view>{}(key);
}

KeyTable::Entry* KeyTable::find(std::string_view key, std::size_t hash) {
  for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
    Entry& entry = entries_[i];
    // Only an empty slot ends the search; the key may lie beyond an erased one.
    if (entry.state == Entry::State::Empty) {
      return nullptr;
    }
    if (entry.state == Entry::State::Used && entry.hash == hash && entry.key == key) {
      return &entry;
    }
  }
}

void KeyTable::insert(std::string_view key, std::size_t hash, std::size_t value) {
  std::size_t i = hash & mask();
  // Stops at an erased slot too, which is then reused.
  while (entries_[i].state == Entry::State::Used) {
    i = (i + 1) & mask();
  }
  void* copy = arena_.allocate(key.size(), 1);
  std::memcpy(copy, key.data(), key.size());
  entries_[i] = {hash, {static_cast<const char*>(copy), key.size()}, value, Entry::State::Used};
}

}  // namespace wrenlight
