/*
 * Tests for FlatKeyTable and FlatKeySet. The table must agree with std::unordered_map, across
 * thousands of inserts and growth, on which insertions add a key and which values are stored. It
 * must also keep the first value given to a key. The set is tested under hashes that send every
 * key to one slot, including the hash value that marks an empty slot. It is also tested after a
 * reserve far smaller than the number of keys later inserted.
 */
#include "project_air/flat_key_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace jelvi {
namespace {

// Every key lands on the same slot, so each probe runs through the others.
struct OneHash {
  std::size_t operator()(std::string_view) const { return 42; }
};
// A hash of 0 marks an empty slot inside the table; a key that hashes to it must still be found.
struct ZeroHash {
  std::size_t operator()(std::string_view) const { return 0; }
};

TEST(FlatKeyTable, AgreesWithAStandardMapThroughGrowth) {
  std::vector<std::string> keys;
  // The trailing index keeps all 5000 keys distinct, while the repeated middle part makes hundreds
  // of keys share long prefixes.
  for (int i = 0; i < 5000; ++i) keys.push_back("skill:m" + std::to_string(i % 700) + "/S" + std::to_string(i));
  keys.push_back("");  // the empty text is a key like any other
  FlatKeyTable<std::string_view, int> table;
  // Both containers hold string_views into `keys`, which is fully built before either is filled
  // and outlives both, so every view stays valid.
  std::unordered_map<std::string_view, int> expected;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const auto [value, added] = table.try_emplace(keys[i], static_cast<int>(i));
    // The standard map decides whether this insertion should count as new, so the empty key and
    // any repeat are judged the same way for both containers.
    const bool expected_added = expected.try_emplace(keys[i], static_cast<int>(i)).second;
    ASSERT_EQ(added, expected_added) << keys[i];
    ASSERT_EQ(*value, expected.at(keys[i])) << keys[i];
  }
  EXPECT_EQ(table.size(), expected.size());
  for (const auto &[key, value] : expected) {
    const int *found = table.find(key);
    ASSERT_NE(found, nullptr) << key;
    EXPECT_EQ(*found, value) << key;
  }
  // The prefix matches stored keys, but the whole key was never inserted, so the lookup must miss.
  EXPECT_EQ(table.find("skill:m1/absent"), nullptr);
}

TEST(FlatKeyTable, TheFirstValueOfAKeyStays) {
  FlatKeyTable<std::string_view, std::vector<int>> table;
  // operator[] creates an empty vector for a new key, and the push then lands in the stored value.
  table["a"].push_back(1);
  // The key already exists, so try_emplace must report no insertion and leave {1} in place rather
  // than {9}.
  EXPECT_FALSE(table.try_emplace("a", std::vector<int>{9}).second);
  table["a"].push_back(2);
  EXPECT_EQ(*table.find("a"), (std::vector<int>{1, 2}));
  EXPECT_EQ(table.size(), 1u);
}

template <class Hash>
void expect_keys_apart() {
  FlatKeySet<std::string_view, Hash> set;
  const std::vector<std::string_view> keys = {"x", "y", "", "xy", "yx", "z"};
  // The empty key and the two orderings of "x" and "y" are included so that equal hashes cannot
  // hide a wrong key comparison.
  for (std::string_view key : keys) EXPECT_TRUE(set.insert(key)) << key;
  for (std::string_view key : keys) {
    EXPECT_FALSE(set.insert(key)) << key;
    EXPECT_TRUE(set.contains(key)) << key;
  }
  EXPECT_FALSE(set.contains("w"));
  EXPECT_EQ(set.size(), keys.size());
}

TEST(FlatKeySet, KeysOfOneHashStayApart) {
  expect_keys_apart<OneHash>();
  expect_keys_apart<ZeroHash>();
}

TEST(FlatKeySet, ReservedRoomKeepsEveryKey) {
  FlatKeySet<std::string_view> set;
  // Room for 3 keys is reserved but 100 are inserted, so the set must grow past the reserved size
  // without losing any key.
  set.reserve(3);
  std::vector<std::string> keys;
  for (int i = 0; i < 100; ++i) keys.push_back(std::to_string(i));
  for (const std::string &key : keys) EXPECT_TRUE(set.insert(key));
  for (const std::string &key : keys) EXPECT_TRUE(set.contains(key)) << key;
  // A default-constructed set that holds nothing must still answer a lookup with false.
  EXPECT_FALSE(FlatKeySet<std::string_view>().contains("anything"));
}

}  // namespace
}  // namespace jelvi
