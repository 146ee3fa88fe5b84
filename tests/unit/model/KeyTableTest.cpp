#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

#include "model/KeyTable.h"

namespace wrenlight {
namespace {

// How the keys of a test are hashed. The caller hands the table its hashes, so a test can
// make keys collide at will: with a bit set only far above any table's size, two hashes
// differ and still fall into the same slot, whatever the table's size.
struct HashScheme {
  const char* name;
  std::size_t (*hashOf)(std::string_view key, std::size_t index);
};

constexpr std::size_t kFarAbove = std::size_t{1} << 40;

void PrintTo(const HashScheme& scheme, std::ostream* out) {
  *out << scheme.name;
}

std::string keyNumber(std::size_t i) {
  return "key-" + std::to_string(i);  // "key-1" is a prefix of "key-10"
}

class KeyTableProbing : public ::testing::TestWithParam<HashScheme> {
 protected:
  std::size_t hashOf(std::string_view key, std::size_t index) const {
    return GetParam().hashOf(key, index);
  }

  std::pmr::monotonic_buffer_resource arena_;
};

TEST_P(KeyTableProbing, FindsEveryKeyUpToItsCapacityAndNoOther) {
  constexpr std::size_t kKeys = 1000;
  KeyTable table(kKeys, arena_);
  for (std::size_t i = 0; i < kKeys; ++i) {
    const std::string key = keyNumber(i);
    ASSERT_EQ(table.find(key, hashOf(key, i)), nullptr) << key;
    table.insert(key, hashOf(key, i), 10 * i);
  }
  for (std::size_t i = 0; i < kKeys; ++i) {
    const std::string key = keyNumber(i);
    const KeyTable::Entry* entry = table.find(key, hashOf(key, i));
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(entry->key, key);
    EXPECT_EQ(entry->value, 10 * i);
  }
  // A full table must still end every search for a key it lacks.
  for (std::size_t i = kKeys; i < kKeys + 50; ++i) {
    const std::string key = keyNumber(i);
    EXPECT_EQ(table.find(key, hashOf(key, i)), nullptr) << key;
  }
}

TEST_P(KeyTableProbing, AnErasedKeyIsGoneAndTheKeysPlacedAfterItAreStillFound) {
  KeyTable table(8, arena_);
  const std::array<std::string, 4> keys = {"first", "second", "third", "fourth"};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    table.insert(keys[i], hashOf(keys[i], i), i);
  }

  for (std::size_t i : {1, 2}) {
    KeyTable::Entry* entry = table.find(keys[i], hashOf(keys[i], i));
    ASSERT_NE(entry, nullptr) << keys[i];
    KeyTable::erase(*entry);
  }

  EXPECT_EQ(table.find(keys[1], hashOf(keys[1], 1)), nullptr);
  EXPECT_EQ(table.find(keys[2], hashOf(keys[2], 2)), nullptr);
  ASSERT_NE(table.find(keys[0], hashOf(keys[0], 0)), nullptr);
  ASSERT_NE(table.find(keys[3], hashOf(keys[3], 3)), nullptr);
  EXPECT_EQ(table.find(keys[3], hashOf(keys[3], 3))->value, 3u);

  // An erased key can come back, with a new value.
  table.insert(keys[2], hashOf(keys[2], 2), 20);
  ASSERT_NE(table.find(keys[2], hashOf(keys[2], 2)), nullptr);
  EXPECT_EQ(table.find(keys[2], hashOf(keys[2], 2))->value, 20u);
  EXPECT_EQ(table.find(keys[1], hashOf(keys[1], 1)), nullptr);
  EXPECT_EQ(table.find(keys[0], hashOf(keys[0], 0))->value, 0u);
  EXPECT_EQ(table.find(keys[3], hashOf(keys[3], 3))->value, 3u);
}

TEST_P(KeyTableProbing, AFoundEntryChangesInPlace) {
  KeyTable table(4, arena_);
  table.insert("a", hashOf("a", 0), 1);
  table.insert("b", hashOf("b", 1), 1);
  ++table.find("a", hashOf("a", 0))->value;
  EXPECT_EQ(table.find("a", hashOf("a", 0))->value, 2u);
  EXPECT_EQ(table.find("b", hashOf("b", 1))->value, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Hashes, KeyTableProbing,
    ::testing::Values(
        HashScheme{"hashes_of_the_text",
                   [](std::string_view key, std::size_t) { return KeyTable::hash(key); }},
        HashScheme{"one_hash_for_every_key",
                   [](std::string_view, std::size_t) -> std::size_t { return 0x2545F4914F6CDD1D; }},
        HashScheme{"different_hashes_in_one_slot",
                   [](std::string_view, std::size_t i) { return (i + 1) * kFarAbove + 5; }},
        // Every key lands in the last slot, so the search goes on from the first.
        HashScheme{"in_the_last_slot",
                   [](std::string_view, std::size_t i) { return SIZE_MAX - i * kFarAbove; }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(KeyTable, KeepsItsOwnCopyOfEachKeyInTheArena) {
  std::array<char, 256> buffer;
  // No upstream: the table's key copies must fit the buffer, so they can only be there.
  std::pmr::monotonic_buffer_resource arena(buffer.data(), buffer.size(),
                                            std::pmr::null_memory_resource());
  KeyTable table(4, arena);
  auto original = std::make_unique<std::string>("https://example.org/a/rather/long/address");
  const std::string copy = *original;
  table.insert(*original, KeyTable::hash(*original), 7);
  original->assign(original->size(), 'x');  // the record's string changes, then goes away
  original.reset();

  const KeyTable::Entry* entry = table.find(copy, KeyTable::hash(copy));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->key, copy);
  EXPECT_EQ(entry->value, 7u);
  EXPECT_GE(entry->key.data(), buffer.data());
  EXPECT_LE(entry->key.data() + entry->key.size(), buffer.data() + buffer.size());
}

TEST(KeyTable, TellsApartKeysThatShareAHashByTheirText) {
  std::pmr::monotonic_buffer_resource arena;
  KeyTable table(4, arena);
  const std::size_t hash = 42;
  table.insert("ab", hash, 1);
  table.insert("", hash, 2);
  EXPECT_EQ(table.find("abc", hash), nullptr);
  EXPECT_EQ(table.find("a", hash), nullptr);
  EXPECT_EQ(table.find("ab", hash)->value, 1u);
  EXPECT_EQ(table.find("", hash)->value, 2u);
}

}  // namespace
}  // namespace wrenlight
