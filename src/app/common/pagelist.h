// What a model window's page shows of one of the model's lists, each
// element by its key (an atom by the number it had when the page was
// filled, a region, a point or a table row by its place). An element
// leaves the page only through Remove, which takes the warrant its delete
// command gave after the user's Yes; the page's write-back removes from the
// model only what left so (WriteRemoval, once each), and is told what left
// the page otherwise (Unasked), which it refuses to write. So the write-back
// is the difference between the page and the model, and no removal in it
// goes unasked: a command that empties a page without asking has no warrant
// to hand to Remove, and the model's removals take one too.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "model/removal.h"

template <class TKey>
class TPageList {
public:
  TPageList() = default;
  // A Yes is kept by one page: not copied; moved when a page is laid out
  // anew over the model with the user's changes kept.
  TPageList(const TPageList&) = delete;
  TPageList& operator=(const TPageList&) = delete;
  TPageList(TPageList&& other) noexcept { Take(other); }
  TPageList& operator=(TPageList&& other) noexcept {
    if (this != &other) Take(other);
    return *this;
  }
  ~TPageList() = default;

  // The page shows the model anew: these elements, none taken off.
  void Fill(std::vector<TKey> Keys) {
    FShown = std::move(Keys);
    FTaken.clear();
  }
  const std::vector<TKey>& Shown() const { return FShown; }
  bool Shows(const TKey& Key) const { return Holds(FShown, Key); }
  // Taken off the page by a delete command after its Yes. A key the page
  // was not filled with (a row added since) leaves nothing to keep.
  void Remove(const TKey& Key, const TRemovalConsent&) {
    if (Shows(Key) && !Taken(Key)) FTaken.push_back(Key);
  }
  bool Taken(const TKey& Key) const { return Holds(FTaken, Key); }
  // The model's elements (InModel) that are neither on the page now
  // (OnPage) nor taken off it by a command: a write-back would remove them
  // unasked. One the page was not filled with (the model gained it since)
  // is among them.
  std::vector<TKey> Unasked(const std::vector<TKey>& InModel, const std::vector<TKey>& OnPage) const {
    std::vector<TKey> unasked;
    for (const TKey& k : InModel)
      if (!Holds(OnPage, k) && !Taken(k)) unasked.push_back(k);
    return unasked;
  }
  // The elements taken off by a command and not on the page now: what the
  // write-back removes.
  std::vector<TKey> Leaving(const std::vector<TKey>& OnPage) const {
    std::vector<TKey> leaving;
    for (const TKey& k : FShown)
      if (!Holds(OnPage, k) && Taken(k)) leaving.push_back(k);
    return leaving;
  }
  // The model's removal of an element taken off the page, given the
  // warrant its command gave; spent once. False, with nothing done, for a
  // key no command took off.
  template <class TRemove>
  bool WriteRemoval(const TKey& Key, TRemove&& Remove) {
    const auto it = std::find(FTaken.begin(), FTaken.end(), Key);
    if (it == FTaken.end()) return false;
    FTaken.erase(it);
    std::forward<TRemove>(Remove)(TRemovalConsent::KeptOnPage());
    return true;
  }

private:
  static bool Holds(const std::vector<TKey>& Keys, const TKey& Key) {
    return std::find(Keys.begin(), Keys.end(), Key) != Keys.end();
  }
  void Take(TPageList& other) {
    FShown = std::move(other.FShown);
    FTaken = std::move(other.FTaken);
    other.FShown.clear();
    other.FTaken.clear();
  }

  std::vector<TKey> FShown;
  std::vector<TKey> FTaken;
};

// Places 1 .. n: the keys of a list whose elements rows 1 .. n show.
inline std::vector<int> PagePlaces(int n) {
  std::vector<int> places;
  for (int i = 1; i <= n; ++i) places.push_back(i);
  return places;
}
