// The pointer list and the owning object list of the run-time layer.
#include "platform/rtl/lists.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/positions.h"

TList::~TList() {
  // Derived Notify overrides are gone by now; only the storage is released.
  FList.clear();
}

void TList::Error(const char* message, int64_t data) {
  throw EListError(std::string(message) + " (" + std::to_string(data) + ")");
}

// Every indexed access goes through this check first, because At only asserts its range in debug
// builds. The message carries the offending index, so index 5 in a list of three gives "List index
// out of bounds (5)".
void TList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) Error("List index out of bounds", index);
}

void TList::SetCount(int newCount) {
  if (newCount < 0) Error("List count out of bounds", newCount);
  if (newCount > Count()) {
    FList.resize(static_cast<size_t>(newCount), nullptr);
  } else {
    // Shrinking goes through Delete, one entry at a time, so a descendant hears lnDeleted for each
    // non-nil item. Working from the end means no erase has to shift later entries.
    for (int i = Count() - 1; i >= newCount; --i) Delete(i);
  }
}

void TList::SetCapacity(int newCapacity) {
  if (newCapacity < Count()) Error("List capacity out of bounds", newCapacity);
  // Only raises the reserved storage; a value between Count and the current capacity changes
  // nothing.
  if (static_cast<size_t>(newCapacity) > FList.capacity()) FList.reserve(static_cast<size_t>(newCapacity));
}

void* TList::Items(int index) const {
  CheckIndex(index);
  return At(FList, index);
}

void TList::SetItems(int index, void* item) {
  CheckIndex(index);
  void* old = At(FList, index);
  // The new item is stored before either notification, so an override of Notify already finds it
  // in the list. Storing the same pointer again notifies nobody, which keeps an owning list from
  // freeing an item it still holds.
  At(FList, index) = item;
  if (old != item) {
    if (old) Notify(old, lnDeleted);
    if (item) Notify(item, lnAdded);
  }
}

int TList::Add(void* item) {
  FList.push_back(item);
  if (item) Notify(item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int index, void* item) {
  // Count itself is allowed here, unlike in CheckIndex, and appends.
  if (index < 0 || index > Count()) Error("List index out of bounds", index);
  FList.insert(FList.begin() + index, item);
  if (item) Notify(item, lnAdded);
}

void TList::Delete(int index) {
  CheckIndex(index);
  void* item = At(FList, index);
  // The entry is erased before Notify runs, so while an owning list destroys the object its
  // pointer is no longer in the list.
  FList.erase(FList.begin() + index);
  if (item) Notify(item, lnDeleted);
}

int TList::Remove(void* item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  int index = IndexOf(item);
  if (index < 0) return nullptr;
  // Bypasses Delete so that the notification is lnExtracted, which TObjectList does not answer by
  // freeing the item.
  FList.erase(FList.begin() + index);
  if (item) Notify(item, lnExtracted);
  return item;
}

int TList::IndexOf(void* item) const {
  auto it = std::find(FList.begin(), FList.end(), item);
  return it == FList.end() ? -1 : static_cast<int>(it - FList.begin());
}

void TList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(At(FList, index1), At(FList, index2));
}

void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  void* item = At(FList, curIndex);
  FList.erase(FList.begin() + curIndex);
  // newIndex counts positions after the removal: in A B C D, Move(0, 2) first leaves B C D and
  // then gives B C A D. The item never leaves the list for good, so nothing is notified.
  FList.insert(FList.begin() + newIndex, item);
}

void* TList::First() const { return Items(0); }

// On an empty list this asks for index -1, which CheckIndex rejects.
void* TList::Last() const { return Items(Count() - 1); }

// The remaining items keep their order. No Notify is needed, since nil entries are never notified.
void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

TList* TList::Expand() {
  if (FList.size() == FList.capacity()) {
    size_t cap = FList.capacity();
    // Requests 4 more slots up to a capacity of 8, 16 more up to 64, and a quarter more above
    // that: 8 becomes 12, 20 becomes 36, 100 becomes 125.
    FList.reserve(cap > 64 ? cap + cap / 4 : (cap > 8 ? cap + 16 : cap + 4));
  }
  return this;
}

void TList::Sort(const TListSortCompare& compare) {
  if (FList.size() < 2) return;
  // The comparison may be inconsistent (user code); std::sort would then read
  // out of range, a hand-written quick sort with bounded scans cannot.
  std::function<void(int, int)> quick = [&](int l, int r) {
    while (l < r) {
      int i = l, j = r;
      // The pivot is held as a pointer value, not a position, so the swaps below cannot change it.
      void* pivot = At(FList, (l + r) / 2);
      while (i <= j) {
        while (i < r && compare(At(FList, i), pivot) < 0) ++i;
        while (j > l && compare(At(FList, j), pivot) > 0) --j;
        if (i <= j) {
          std::swap(At(FList, i), At(FList, j));
          ++i;
          --j;
        }
      }
      // Recurse into the smaller part to bound the depth.
      if (j - l < r - i) {
        if (l < j) quick(l, j);
        l = i;
      } else {
        if (i < r) quick(i, r);
        r = j;
      }
    }
  };
  quick(0, Count() - 1);
}

void TList::Clear() {
  SetCount(0);
  FList.shrink_to_fit();
}

void TList::Notify(void*, TListNotification) {}

// --- TObjectList

TObjectList::~TObjectList() { Clear(); }

void TObjectList::SetItems(int index, TObject* item) { TList::SetItems(index, item); }

void TObjectList::Notify(void* item, TListNotification action) {
  // Deletion works through TObject's virtual destructor. With ownership on, an object must be in
  // the list only once, or it would be deleted again with its second entry.
  if (FOwnsObjects && action == lnDeleted) delete static_cast<TObject*>(item);
  TList::Notify(item, action);
}
