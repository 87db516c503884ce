// The grid's small lists: integer lists with a change event, sort columns, and controls placed over cells.
#include "grid/support/grid_objects.h"

#include <algorithm>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/strutils.h"

// ---------------------------------------------------------------------------
// TIntList

void TIntList::Check(int Index) const {
  // The comparison is signed, so a negative index is caught before a caller's cast to size_t would
  // make it huge.
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

void TIntList::Changed() {
  if (OnChange) OnChange(this, FCol, FRow);
}

int TIntList::GetItem(int Index) const {
  Check(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TIntList::SetItem(int Index, int Value) {
  Check(Index);
  FItems[static_cast<size_t>(Index)] = Value;
  Changed();
}

void TIntList::AddValue(int Value) {
  FItems.push_back(Value);
  Changed();
}

void TIntList::InsertValue(int Index, int Value) {
  // Unlike Check, this lets Index equal Count, which appends: with 3 items, index 3 is valid and 4
  // raises.
  if (Index < 0 || Index > Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  FItems.insert(FItems.begin() + Index, Value);
}

void TIntList::DeleteIndex(int Index) {
  Check(Index);
  FItems.erase(FItems.begin() + Index);
  Changed();
}

void TIntList::DeleteValue(int Value) {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  if (it != FItems.end()) FItems.erase(it);
}

bool TIntList::HasValue(int Value) const { return std::find(FItems.begin(), FItems.end(), Value) != FItems.end(); }

std::string TIntList::GetCommaText() const {
  std::string r;
  for (size_t i = 0; i < FItems.size(); ++i) {
    if (i) r += ',';
    r += std::to_string(FItems[i]);
  }
  return r;
}

void TIntList::SetCommaText(const std::string& Text) {
  FItems.clear();
  // An empty text just leaves the list empty; the loop would hand an empty item to StrToInt.
  if (Text.empty()) return;
  size_t start = 0;
  while (true) {
    const size_t p = Text.find(',', start);
    // For "3,7" the first pass takes "3" and moves start to 2; the second finds no comma, takes
    // "7" and stops.
    AddValue(StrToInt(Text.substr(start, p == std::string::npos ? std::string::npos : p - start)));
    if (p == std::string::npos) break;
    start = p + 1;
  }
}

// ---------------------------------------------------------------------------
// TSortIndexList

void TSortIndexList::AddIndex(int ACol, bool Ascending) {
  // Column 2 descending is stored as 0x80000002, a negative int. ACol must not be negative, since
  // its top bit would read as the direction.
  AddValue(static_cast<int>(static_cast<uint32_t>(ACol) | (Ascending ? 0u : DescendingBit)));
}

int TSortIndexList::FindIndex(int ACol) const {
  // The direction bit is masked off before comparing, so a column is found either way it sorts;
  // the first match wins.
  for (int i = 0; i < Count(); ++i)
    if (GetSortColumn(i) == ACol) return i;
  return -1;
}

int TSortIndexList::GetSortColumn(int Index) const {
  return static_cast<int>(static_cast<uint32_t>(GetItem(Index)) & ~DescendingBit);
}

bool TSortIndexList::Ascending(int Index) const { return (static_cast<uint32_t>(GetItem(Index)) & DescendingBit) == 0; }

void TSortIndexList::ToggleDirection(int ACol) {
  const int i = FindIndex(ACol);
  if (i < 0) return;
  // The exclusive-or flips the direction bit alone, and going through SetItem fires the change
  // event.
  SetItem(i, static_cast<int>(static_cast<uint32_t>(GetItem(i)) ^ DescendingBit));
}

// ---------------------------------------------------------------------------
// TControlList

TControlItem* TControlList::GetControl(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FItems[static_cast<size_t>(Index)].get();
}

TControlItem* TControlList::Add(int ACol, int ARow, TControl* AControl) {
  // Each entry has its own allocation, so a returned pointer stays valid while the vector grows,
  // until Delete or Clear removes the entry.
  FItems.push_back(std::make_unique<TControlItem>(TControlItem{ACol, ARow, AControl}));
  return FItems.back().get();
}

void TControlList::Delete(int Index) {
  // Called only for its range check; the result is not needed.
  GetControl(Index);
  FItems.erase(FItems.begin() + Index);
}
