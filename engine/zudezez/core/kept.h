// What the run's pattern keeps from one call to the next to spare work: each
// value with the key of what it was made from. A value is given only for the
// key of what it would be made from now, and is made anew where that moved,
// so no caller can read one made from other values.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// What a kept value is made from, byte for byte: two keys are equal only
// where every value added is the same to the last bit, which makes the
// same value again.
class TKeptKey {
public:
  // Adds one value's bytes (a trivially copyable value).
  template <class T>
  void Add(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    FBytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  // The values with their count.
  template <class T>
  void AddAll(const std::vector<T>& values) {
    static_assert(std::is_trivially_copyable_v<T>);
    Add(values.size());
    FBytes.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
  }
  // Appends every value of another key.
  void Append(const TKeptKey& key) { FBytes += key.FBytes; }
  // Equal only where every byte added is the same.
  bool operator==(const TKeptKey& other) const { return FBytes == other.FBytes; }

private:
  std::string FBytes;
};

// Values kept at places of their own (a histogram, a view), each with the
// key it was made from; at each place the `Recent` values made last, the
// latest read first.
template <class TValue, std::size_t Recent = 1>
class TKept {
  static_assert(Recent > 0);

public:
  // The value at `place` made from `key`: the one kept there where it was
  // made from an equal key, else one made by make(value) in the room of the
  // least recently read (which make may reuse; it holds what that one
  // left). Null where make returns false: nothing is kept then. What it
  // points to stays until the place is asked for again.
  template <class TMake>
  const TValue* Of(std::size_t place, TKeptKey key, TMake&& make) const {
    std::array<TEntry, Recent>& entries = At(place);
    TEntry* found = Find(entries, key);
    if (found == nullptr) {
      found = &entries.back();
      found->Made = false;
      if (!make(found->Value)) return nullptr;
      found->Key = std::move(key);
      found->Made = true;
    }
    return &ToFront(entries, *found);
  }
  // The value kept at `place` made from `key`, without making one: null
  // where there is none.
  const TValue* Find(std::size_t place, const TKeptKey& key) const {
    const TEntry* found = place < FPlaces.size() ? Find(FPlaces[place], key) : nullptr;
    return found != nullptr ? &found->Value : nullptr;
  }
  // Keeps at `place` a value that was made elsewhere from `key`.
  void Keep(std::size_t place, TKeptKey key, TValue value) {
    std::array<TEntry, Recent>& entries = At(place);
    TEntry* found = Find(entries, key);
    if (found == nullptr) found = &entries.back();
    found->Key = std::move(key);
    found->Value = std::move(value);
    found->Made = true;
    ToFront(entries, *found);
  }

private:
  // One slot of the recent values.
  struct TEntry {
    // The key it was made at, the value, and whether the slot holds one yet.
    TKeptKey Key;
    TValue Value{};
    bool Made = false;
  };
  // The one comparison of a kept value's key.
  static TEntry* Find(std::array<TEntry, Recent>& entries, const TKeptKey& key) {
    for (TEntry& e : entries)
      if (e.Made && e.Key == key) return &e;
    return nullptr;
  }
  // The latest read first.
  static TValue& ToFront(std::array<TEntry, Recent>& entries, TEntry& entry) {
    const auto at = entries.begin() + (&entry - entries.data());
    std::rotate(entries.begin(), at, at + 1);
    return entries.front().Value;
  }
  // A deque: a place's values stay where they are while others are added.
  std::array<TEntry, Recent>& At(std::size_t place) const {
    if (FPlaces.size() <= place) FPlaces.resize(place + 1);
    return FPlaces[place];
  }
  mutable std::deque<std::array<TEntry, Recent>> FPlaces;
};
