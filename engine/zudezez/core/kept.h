// What the run's pattern keeps from one call to the next to spare work: each
// value with the key of what it was made from. A value is given only for the
// key of what it would be made from now, and is made anew where that moved,
// so no caller can read one made from other values.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

// Values whose every change takes a stamp no other change in the run's
// process took, so that a kept value's key names them by the stamp instead
// of a copy of every value (equal stamps, the same values; a copy keeps the
// stamp). Read as the vector; changed whole or by appending, each change
// stamped anew.
template <class T>
class TStampedVector {
public:
  TStampedVector() = default;
  TStampedVector(std::vector<T> values) : FValues(std::move(values)), FStamp(NextStamp()) {}
  TStampedVector& operator=(std::vector<T> values) {
    FValues = std::move(values);
    FStamp = NextStamp();
    return *this;
  }
  void push_back(const T& value) {
    FValues.push_back(value);
    FStamp = NextStamp();
  }
  void reserve(std::size_t n) { FValues.reserve(n); }
  // The values, as a vector to read.
  operator const std::vector<T>&() const { return FValues; }
  std::size_t size() const { return FValues.size(); }
  bool empty() const { return FValues.empty(); }
  const T& operator[](std::size_t i) const { return FValues[i]; }
  const T* data() const { return FValues.data(); }
  const T& front() const { return FValues.front(); }
  const T& back() const { return FValues.back(); }
  typename std::vector<T>::const_iterator begin() const { return FValues.begin(); }
  typename std::vector<T>::const_iterator end() const { return FValues.end(); }
  // What a key takes of them.
  std::uint64_t Stamp() const { return FStamp; }

private:
  static std::uint64_t NextStamp() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
  }
  std::vector<T> FValues;
  std::uint64_t FStamp = 0;  // every empty default the same
};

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
  // Adds a text with its length.
  void AddText(const std::string& text) {
    Add(text.size());
    FBytes += text;
  }
  // Adds what `of` gives of each item of a range (a trivially copyable
  // value without padding), in the range's order, with their count.
  template <class TRange, class TOf>
  void AddEach(const TRange& items, TOf&& of) {
    using T = std::decay_t<decltype(of(*items.begin()))>;
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
    Add(items.size());
    const std::size_t at = FBytes.size();
    FBytes.resize(at + items.size() * sizeof(T));
    char* out = FBytes.data() + at;
    for (const auto& item : items) {
      const T value = of(item);
      std::memcpy(out, &value, sizeof(T));
      out += sizeof(T);
    }
  }
  // Room for this many bytes in all, so that adding them grows nothing.
  void Reserve(std::size_t bytes) { FBytes.reserve(bytes); }
  // Appends every value of another key (taking its bytes whole where this one has none).
  void Append(TKeptKey key) {
    if (FBytes.empty()) FBytes = std::move(key.FBytes);
    else FBytes += key.FBytes;
  }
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
