// The numbers of the model's histograms, phases, atoms and scattering
// entries, each its own type so that one is not taken for another or for a
// bare int (a histogram number where a phase's belongs, 0 where counting
// starts at 1). They count from 1, as the files and the user do.
//
// Code writes one as a literal (THistogramNo(1), checked at compile time) or
// takes it from its makers: the model's ranges, Of for a number a file, a
// macro or the user gave, OfIndex for a position in a 0-based list, Next and
// Previous. A counter or a sum is not wrapped as a number: the compiler
// refuses THistogramNo(h) for an int h.
#pragma once

#include <cassert>
#include <compare>
#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>
#include <vector>

#include "model/keptlist.h"
#include "model/removal.h"

template <class TNumber>
class TNumbersUpTo;

// The base of each kind of model number (TNumber, the kind itself): counts from 1,
// made only by the makers below or a literal.
template <class TNumber>
class TModelNumber {
public:
  // A number a file, a macro or the user gave; nothing below 1.
  static constexpr std::optional<TNumber> Of(int n) {
    if (n < 1) return std::nullopt;
    return Made(n);
  }
  // The number at position i of one of the model's 0-based lists (a grid
  // row, a vector's index).
  static constexpr TNumber OfIndex(int i) {
    assert(i >= 0);
    return Made(i + 1);
  }
  // The number itself, 1 or more.
  constexpr int Value() const { return FValue; }
  // The position in the model's 0-based lists.
  constexpr int Index() const { return FValue - 1; }
  // The number one above (the next item's).
  constexpr TNumber Next() const { return Made(FValue + 1); }
  // The number one below (one was taken out before it); never below 1.
  constexpr TNumber Previous() const { return Made(FValue - 1); }

  friend constexpr bool operator==(TNumber a, TNumber b) { return a.Value() == b.Value(); }
  friend constexpr std::strong_ordering operator<=>(TNumber a, TNumber b) { return a.Value() <=> b.Value(); }
  // Written as its number (test messages).
  template <class TStream>
  friend TStream& operator<<(TStream& out, TNumber n) {
    out << n.Value();
    return out;
  }

protected:
  // The one door of every number: one known to be 1 or more. Each kind opens
  // it to its literals (checked by Literal) and to the makers here alone.
  struct TMade {};
  constexpr TModelNumber(TMade, int n) : FValue(n) { assert(n >= 1); }
  static consteval int Literal(int n) {
    if (n < 1) throw "a model number counts from 1";
    return n;
  }

private:
  static constexpr TNumber Made(int n) { return TNumber(TMade{}, n); }
  friend class TNumbersUpTo<TNumber>;

  int FValue;
};

// Each kind's literal (THistogramNo(1)) and the door only its makers open.
#define ZV_MODEL_NUMBER(TNumber) \
  class TNumber : public TModelNumber<TNumber> { \
  public: \
    consteval explicit TNumber(int n) : TModelNumber(TMade{}, Literal(n)) {} \
\
  private: \
    friend TModelNumber; \
    constexpr TNumber(TMade made, int n) : TModelNumber(made, n) {} \
  }

// A histogram's number, and a phase's, in the model.
ZV_MODEL_NUMBER(THistogramNo);
ZV_MODEL_NUMBER(TPhaseNo);
// An atom's number within its phase.
ZV_MODEL_NUMBER(TAtomNo);
// A user scattering entry's number within its histogram.
ZV_MODEL_NUMBER(TEntryNo);
#undef ZV_MODEL_NUMBER

// The numbers 1 .. count of one kind, for a range-for.
template <class TNumber>
class TNumbersUpTo {
public:
  // Counts wider than int: the end of a count a file gave as the largest int
  // lies one past it.
  class iterator {
  public:
    // Gives each number in turn as the kind.
    explicit constexpr iterator(long long n) : FValue(n) {}
    constexpr TNumber operator*() const { return TNumber::Made(static_cast<int>(FValue)); }
    // Iteration: the next number, and the end test.
    constexpr iterator& operator++() {
      ++FValue;
      return *this;
    }
    // Ends the range-for at end().
    constexpr bool operator!=(const iterator& other) const { return FValue != other.FValue; }

  private:
    long long FValue;
  };
  // 1 .. count (none for a count below 1).
  explicit constexpr TNumbersUpTo(int count) : FCount(count < 0 ? 0 : count) {}
  constexpr iterator begin() const { return iterator(1); }
  constexpr iterator end() const { return iterator(static_cast<long long>(FCount) + 1); }

private:
  int FCount;
};
// The numbers 1 .. count of the kind TNumber.
template <class TNumber>
constexpr TNumbersUpTo<TNumber> NumbersUpTo(int count) {
  return TNumbersUpTo<TNumber>(count);
}

// An iterator of a numbered list: it steps from item to item, and nothing
// more. A random-access one would reach an item by a bare number
// (begin()[i], begin() + i), which the list's own indexing refuses.
template <class TIt>
class TSteppingIterator {
public:
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = typename std::iterator_traits<TIt>::value_type;
  using difference_type = typename std::iterator_traits<TIt>::difference_type;
  using pointer = typename std::iterator_traits<TIt>::pointer;
  using reference = typename std::iterator_traits<TIt>::reference;

  TSteppingIterator() = default;
  explicit TSteppingIterator(TIt it) : FIt(it) {}
  // A list's iterator as a constant one.
  template <class TOther>
  requires std::is_convertible_v<TOther, TIt> TSteppingIterator(const TSteppingIterator<TOther>& other)
      : FIt(other.Base()) {}
  reference operator*() const { return *FIt; }
  pointer operator->() const { return &*FIt; }
  TSteppingIterator& operator++() {
    ++FIt;
    return *this;
  }
  TSteppingIterator operator++(int) { return TSteppingIterator(FIt++); }
  TSteppingIterator& operator--() {
    --FIt;
    return *this;
  }
  TSteppingIterator operator--(int) { return TSteppingIterator(FIt--); }
  friend bool operator==(const TSteppingIterator& a, const TSteppingIterator& b) { return a.FIt == b.FIt; }
  // The list's own iterator, for the list alone.
  TIt Base() const { return FIt; }

private:
  TIt FIt{};
};

// A list holding one item for each number of one kind: item n lies at
// n.Index(). Only that kind indexes it, so a phase number does not pick a
// histogram nor a counter an atom; a range-for walks the items in order.
// The list it is made of stays private: its own indexing (operator[] by
// position, at, data) and a reference to it would take any number.
template <class TNumber, class TList>
class TNumberedList : private TList {
public:
  using TList::TList;
  using TList::operator=;
  // The list's own calls that take no position.
  using TList::back;
  using TList::emplace_back;
  using TList::empty;
  using TList::front;
  using TList::push_back;
  using TList::size;
  using typename TList::value_type;
  using iterator = TSteppingIterator<typename TList::iterator>;
  using const_iterator = TSteppingIterator<typename TList::const_iterator>;
  // The items in order, a step at a time.
  iterator begin() { return iterator(TList::begin()); }
  iterator end() { return iterator(TList::end()); }
  const_iterator begin() const { return const_iterator(TList::begin()); }
  const_iterator end() const { return const_iterator(TList::end()); }
  // Item n (n no more than the list's size).
  decltype(auto) operator[](TNumber n) { return TList::operator[](Position(n)); }
  decltype(auto) operator[](TNumber n) const { return TList::operator[](Position(n)); }
  // Reorders a kept list: item i becomes the one that was item From[i],
  // each named once (else false, nothing changed).
  bool Arrange(const std::vector<TNumber>& From) requires IsKeptList<TList> {
    std::vector<std::size_t> places;
    for (const TNumber n : From) {
      if (n.Index() < 0) return false;
      places.push_back(static_cast<std::size_t>(n.Index()));
    }
    return TList::Arrange(places);
  }
  // Takes item n out; the items after it move up a number.
  void Erase(TNumber n, const TRemovalConsent& Asked) {
    if constexpr (IsKeptList<TList>) TList::Erase(Position(n), Asked);
    else TList::erase(TList::begin() + static_cast<std::ptrdiff_t>(Position(n)));
  }
  // Takes every item, or the last one, out.
  void Clear(const TRemovalConsent& Asked) {
    if constexpr (IsKeptList<TList>) TList::Clear(Asked);
    else TList::clear();
  }
  void PopBack(const TRemovalConsent& Asked) {
    if constexpr (IsKeptList<TList>) TList::PopBack(Asked);
    else TList::pop_back();
  }
  // What the list holds replaced by copies of another list's items (a kept
  // list has no assignment: this is its one whole write).
  void Replace(const TNumberedList& other, const TRemovalConsent& Asked) {
    if constexpr (IsKeptList<TList>) TList::Replace(static_cast<const TList&>(other), Asked);
    else TList::operator=(static_cast<const TList&>(other));
  }

private:
  std::size_t Position(TNumber n) const {
    assert(n.Index() < static_cast<int>(this->size()));
    return static_cast<std::size_t>(n.Index());
  }
};
// A vector of values, one per number (a count or a record kept per histogram).
template <class TNumber, class T>
using TNumbered = TNumberedList<TNumber, std::vector<T>>;
