// The numbers of the model's histograms, phases, atoms and scattering
// entries, each its own type so that one is not taken for another or for a
// bare int (a histogram number where a phase's belongs, 0 where counting
// starts at 1). They count from 1, as the files and the user do.
#pragma once

#include <cassert>
#include <compare>
#include <optional>

template <class TNumber>
class TModelNumber {
public:
  // Code's own numbers: never below 1.
  constexpr explicit TModelNumber(int n) : FValue(n) { assert(n >= 1); }
  // A number a file, a macro or the user gave; nothing below 1.
  static constexpr std::optional<TNumber> Of(int n) {
    if (n < 1) return std::nullopt;
    return TNumber(n);
  }
  // The number at position i of one of the model's 0-based lists (a grid
  // row, a vector's index).
  static constexpr TNumber OfIndex(int i) {
    assert(i >= 0);
    return TNumber(i + 1);
  }
  constexpr int Value() const { return FValue; }
  // The position in the model's 0-based lists.
  constexpr int Index() const { return FValue - 1; }
  constexpr TNumber Next() const { return TNumber(FValue + 1); }
  // The number one below (one was taken out before it); never below 1.
  constexpr TNumber Previous() const { return TNumber(FValue - 1); }

  friend constexpr bool operator==(TNumber a, TNumber b) { return a.Value() == b.Value(); }
  friend constexpr std::strong_ordering operator<=>(TNumber a, TNumber b) { return a.Value() <=> b.Value(); }
  // Written as its number (test messages).
  template <class TStream>
  friend TStream& operator<<(TStream& out, TNumber n) {
    out << n.Value();
    return out;
  }

private:
  int FValue;
};

class THistogramNo : public TModelNumber<THistogramNo> {
public:
  using TModelNumber::TModelNumber;
};
class TPhaseNo : public TModelNumber<TPhaseNo> {
public:
  using TModelNumber::TModelNumber;
};
// An atom's number within its phase.
class TAtomNo : public TModelNumber<TAtomNo> {
public:
  using TModelNumber::TModelNumber;
};
// A user scattering entry's number within its histogram.
class TEntryNo : public TModelNumber<TEntryNo> {
public:
  using TModelNumber::TModelNumber;
};

// The numbers 1 .. count of one kind, for a range-for.
template <class TNumber>
class TNumbersUpTo {
public:
  // Counts wider than int: the end of a count a file gave as the largest int
  // lies one past it.
  class iterator {
  public:
    explicit constexpr iterator(long long n) : FValue(n) {}
    constexpr TNumber operator*() const { return TNumber(static_cast<int>(FValue)); }
    constexpr iterator& operator++() {
      ++FValue;
      return *this;
    }
    constexpr bool operator!=(const iterator& other) const { return FValue != other.FValue; }

  private:
    long long FValue;
  };
  explicit constexpr TNumbersUpTo(int count) : FCount(count < 0 ? 0 : count) {}
  constexpr iterator begin() const { return iterator(1); }
  constexpr iterator end() const { return iterator(static_cast<long long>(FCount) + 1); }

private:
  int FCount;
};
template <class TNumber>
constexpr TNumbersUpTo<TNumber> NumbersUpTo(int count) {
  return TNumbersUpTo<TNumber>(count);
}
