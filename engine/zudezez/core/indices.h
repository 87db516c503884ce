// A place among a histogram's points and one among a view's reflections,
// each its own type: a reflection profile's first point is not taken for
// the reflection it is of, nor a reflection's place for a point. Made from
// a bare place only by naming the kind (TPatternPointIndex(i)); a table of one kind
// (TIndexed: a view's reflections) is read only by its own.
#pragma once

#include <compare>
#include <cstddef>
#include <vector>

// A place of one kind (TIndex, the class derived from this one): compares, steps
// and measures only against places of its own kind.
template <class TIndex>
class TIndexOf {
public:
  constexpr TIndexOf() = default;
  // The place, named as this kind (the only way from a bare number).
  constexpr explicit TIndexOf(std::size_t place) : FPlace(place) {}
  // The place in a plain array of the kind (a kernel's run of points).
  constexpr std::size_t Value() const { return FPlace; }
  constexpr TIndex& operator++() {
    ++FPlace;
    return static_cast<TIndex&>(*this);
  }
  // n places on, and how many places lie from b to a.
  friend constexpr TIndex operator+(TIndex a, std::size_t n) { return TIndex(a.Value() + n); }
  friend constexpr std::size_t operator-(TIndex a, TIndex b) { return a.Value() - b.Value(); }
  friend constexpr bool operator==(TIndex a, TIndex b) { return a.Value() == b.Value(); }
  friend constexpr std::strong_ordering operator<=>(TIndex a, TIndex b) { return a.Value() <=> b.Value(); }

private:
  std::size_t FPlace = 0;
};

// A place among a histogram's points.
class TPatternPointIndex : public TIndexOf<TPatternPointIndex> {
public:
  using TIndexOf::TIndexOf;
};
// A place among a phase view's reflections.
class TReflectionIndex : public TIndexOf<TReflectionIndex> {
public:
  using TIndexOf::TIndexOf;
};

// The places 0 .. count - 1 of one kind, for a range-for.
template <class TIndex>
class TIndicesUpTo {
public:
  // The range-for's iterator: gives each place as an index of the kind.
  class iterator {
  public:
    // Forward iteration over the places.
    explicit constexpr iterator(std::size_t place) : FAt(place) {}
    constexpr TIndex operator*() const { return FAt; }
    constexpr iterator& operator++() {
      ++FAt;
      return *this;
    }
    // Ends the range-for at end().
    constexpr bool operator!=(const iterator& other) const { return FAt != other.FAt; }

  private:
    TIndex FAt;
  };
  // count places, from 0; begin and end for the range-for.
  explicit constexpr TIndicesUpTo(std::size_t count) : FCount(count) {}
  constexpr iterator begin() const { return iterator(0); }
  constexpr iterator end() const { return iterator(FCount); }

private:
  std::size_t FCount;
};

// A table with one entry a place of one kind, read by that kind alone: a
// bare place reaches an entry only through data(), the run a kernel reads.
// A range-for walks the entries in order, Indices their places.
template <class TIndex, class T>
class TIndexed {
public:
  TIndexed() = default;
  // The entry at i (i below size()).
  T& operator[](TIndex i) { return FItems[i.Value()]; }
  const T& operator[](TIndex i) const { return FItems[i.Value()]; }
  // The places 0 .. size() - 1, for a range-for.
  TIndicesUpTo<TIndex> Indices() const { return TIndicesUpTo<TIndex>(FItems.size()); }
  // Entries in the table, the entries in order, and the run of them a kernel reads;
  // assign gives it count copies of value.
  std::size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  auto begin() { return FItems.begin(); }
  auto end() { return FItems.end(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }
  T* data() { return FItems.data(); }
  const T* data() const { return FItems.data(); }
  void assign(std::size_t count, const T& value) { FItems.assign(count, value); }
  void push_back(const T& value) { FItems.push_back(value); }
  void clear() { FItems.clear(); }

private:
  std::vector<T> FItems;
};
