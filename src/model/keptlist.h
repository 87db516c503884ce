// The list type of what the model keeps of the user's work (its samples,
// refined values and constraints, the items of its numbered lists, a
// background's points, the excluded regions, a scattering table): read,
// walked, indexed and appended to as a vector is, but nothing leaves it
// without the warrant that someone asked (removal.h). Its removals take
// that warrant, and so does replacing it whole; it has no assignment, swap,
// resize or move, so neither has the object that holds it. An owned item
// is reached and changed through its pointer, but the pointer itself is
// handed out constant: it cannot be reset, released or replaced. A value
// item (a pair) is a value, changed in place.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/removal.h"

template <class TItem>
class TKeptList {
  using TItems = std::vector<TItem>;

public:
  // An owned item (a std::unique_ptr): a copy of the list holds copies of
  // its objects, so that a copy of a model shares nothing with it, and the
  // list hands out its pointers constant.
  static constexpr bool Owning = requires(const TItem& item) {
    item.get();
    typename TItem::element_type;
  };
  using value_type = TItem;
  using size_type = std::size_t;
  using const_iterator = typename TItems::const_iterator;
  using iterator = std::conditional_t<Owning, const_iterator, typename TItems::iterator>;
  // A value item (a pair) is changed in place: a change, no removal.
  using reference = std::conditional_t<Owning, const TItem&, TItem&>;

  TKeptList() = default;
  TKeptList(const TKeptList& other) {
    FItems.reserve(other.FItems.size());
    for (const TItem& item : other.FItems) FItems.push_back(CopyOf(item));
  }
  // No move: a list moved from would be left empty (a model's list taken by
  // std::move), so a list given as an rvalue is copied. Replacing a list
  // whole drops what it held: Replace.
  TKeptList& operator=(const TKeptList&) = delete;
  ~TKeptList() = default;

  std::size_t size() const { return FItems.size(); }
  bool empty() const { return FItems.empty(); }
  const_iterator begin() const { return FItems.begin(); }
  const_iterator end() const { return FItems.end(); }
  iterator begin() { return FItems.begin(); }
  iterator end() { return FItems.end(); }
  const TItem& operator[](std::size_t i) const {
    assert(i < FItems.size());
    return FItems[i];
  }
  reference operator[](std::size_t i) {
    assert(i < FItems.size());
    return FItems[i];
  }
  const TItem& front() const { return FItems.front(); }
  const TItem& back() const { return FItems.back(); }
  reference front() { return FItems.front(); }
  reference back() { return FItems.back(); }

  // Appends.
  void reserve(std::size_t n) { FItems.reserve(n); }
  void push_back(TItem item) { FItems.push_back(std::move(item)); }
  template <class... TArgs>
  const TItem& emplace_back(TArgs&&... args) {
    return FItems.emplace_back(std::forward<TArgs>(args)...);
  }
  // Reorders; removes nothing.
  template <class TLess>
  void StableSort(TLess less) {
    std::stable_sort(FItems.begin(), FItems.end(), less);
  }

  // Reorders: the item at place i becomes the one at From[i]. False, with
  // nothing changed, unless From names each place once.
  bool Arrange(const std::vector<std::size_t>& From) {
    std::vector<bool> named(FItems.size(), false);
    if (From.size() != FItems.size()) return false;
    for (const std::size_t i : From) {
      if (i >= named.size() || named[i]) return false;
      named[i] = true;
    }
    TItems arranged;
    arranged.reserve(FItems.size());
    for (const std::size_t i : From) arranged.push_back(std::move(FItems[i]));
    FItems.swap(arranged);
    return true;
  }

  // The removals: item i, every item a test picks, every item, the last one.
  void Erase(std::size_t i, const TRemovalConsent&) {
    assert(i < FItems.size());
    FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(i));
  }
  template <class TPick>
  void EraseIf(TPick pick, const TRemovalConsent&) {
    std::erase_if(FItems, pick);
  }
  void Clear(const TRemovalConsent&) { FItems.clear(); }
  void PopBack(const TRemovalConsent&) { FItems.pop_back(); }
  // What the list holds replaced by copies of another list's items.
  void Replace(const TKeptList& other, const TRemovalConsent&) {
    TKeptList copy(other);
    FItems.swap(copy.FItems);
  }

private:
  static TItem CopyOf(const TItem& item) {
    if constexpr (Owning) {
      using T = typename TItem::element_type;
      return item ? std::make_unique<T>(*item) : nullptr;
    } else {
      return item;
    }
  }

  TItems FItems;
};

// The model's owned objects, kept.
template <class T>
using TOwnedList = TKeptList<std::unique_ptr<T>>;

// Whether a list is kept (the numbered lists hold kept lists and plain vectors alike).
template <class TList>
inline constexpr bool IsKeptList = false;
template <class TItem>
inline constexpr bool IsKeptList<TKeptList<TItem>> = true;
