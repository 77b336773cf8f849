#pragma once

// Open-addressing hash tables for the assembly's lookups, keyed by views of texts that lie in the
// records (ids, module names). The assembly probes such a table for nearly every reference of
// every graph it takes in; a node-based table spends an allocation on every entry and a cache miss
// on the node of every probe, where these keep each entry's hash, key and value side by side in
// one array. Entries are never removed. A table moves its values when it grows, so a pointer into
// it lasts only until the next insertion, unless the table was reserved for every entry it gets.

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace jelvi {

template <class Key, class Value, class Hash = std::hash<Key>>
class FlatKeyTable {
 public:
  // Room for `count` entries without growing.
  void reserve(std::size_t count) {
    if (count > max_entries(slots_.size())) rehash(slots_for(count));
  }

  std::size_t size() const { return size_; }

  Value *find(const Key &key) { return const_cast<Value *>(std::as_const(*this).find(key)); }
  const Value *find(const Key &key) const {
    if (size_ == 0) return nullptr;
    const std::size_t hash = stored_hash(key);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      const Slot &slot = slots_[at];
      if (slot.hash == 0) return nullptr;
      if (slot.hash == hash && slot.key == key) return &slot.value;
    }
  }

  bool contains(const Key &key) const { return find(key) != nullptr; }

  // The value of `key`, made from `arguments` when the key is new; says whether it was. An entry
  // already present keeps its value, as the first of several insertions wins.
  template <class... Arguments>
  std::pair<Value *, bool> try_emplace(const Key &key, Arguments &&...arguments) {
    if (size_ + 1 > max_entries(slots_.size())) rehash(slots_for(size_ + 1));
    const std::size_t hash = stored_hash(key);
    for (std::size_t at = hash & mask();; at = (at + 1) & mask()) {
      Slot &slot = slots_[at];
      if (slot.hash == hash && slot.key == key) return {&slot.value, false};
      if (slot.hash != 0) continue;
      slot.hash = hash;
      slot.key = key;
      slot.value = Value(std::forward<Arguments>(arguments)...);
      ++size_;
      return {&slot.value, true};
    }
  }

  Value &operator[](const Key &key) { return *try_emplace(key).first; }

 private:
  struct Slot {
    std::size_t hash = 0;  // 0: the slot is empty
    Key key{};
    [[no_unique_address]] Value value{};
  };

  // At most three quarters of the slots are taken, so a probe meets an empty slot soon.
  static std::size_t max_entries(std::size_t slots) { return slots - slots / 4; }
  static std::size_t slots_for(std::size_t count) {
    std::size_t slots = 16;
    while (max_entries(slots) < count) slots *= 2;
    return slots;
  }
  static std::size_t stored_hash(const Key &key) {
    const std::size_t hash = Hash{}(key);
    return hash == 0 ? 1 : hash;
  }
  std::size_t mask() const { return slots_.size() - 1; }

  void rehash(std::size_t slot_count) {
    std::vector<Slot> old(slot_count);
    old.swap(slots_);
    for (Slot &slot : old) {
      if (slot.hash == 0) continue;
      std::size_t at = slot.hash & mask();
      while (slots_[at].hash != 0) at = (at + 1) & mask();
      slots_[at] = std::move(slot);
    }
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

// A set of keys: the table without values.
template <class Key, class Hash = std::hash<Key>>
class FlatKeySet {
 public:
  void reserve(std::size_t count) { table_.reserve(count); }
  std::size_t size() const { return table_.size(); }
  bool contains(const Key &key) const { return table_.contains(key); }
  // Adds `key`; says whether it was new.
  bool insert(const Key &key) { return table_.try_emplace(key).second; }

 private:
  struct Nothing {};
  FlatKeyTable<Key, Nothing, Hash> table_;
};

}  // namespace jelvi
