// The string grid's hidden rows and row filter: the collection item a
// hidden row is kept in, and the filter's conditions (TPlusStringGrid::Filter,
// ApplyFilter).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/stringlist.h"
#include "platform/ui/application/classes.h"
#include "platform/ui/lists/grids.h"

// A hidden row as the grid keeps it: its real index (Idx), its height in
// pixels and its cells.
class TGridItem : public TCollectionItem {
  ZV_CLASS(TGridItem)
public:
  explicit TGridItem(TCollection* Collection);
  ~TGridItem() override;
  int Idx() const { return FIdx; }
  void SetIdx(int v) { FIdx = v; }
  int Height() const { return FHeight; }
  void SetHeight(int v) { FHeight = v; }
  // The row's cell texts with their cell objects (the properties records).
  TStringList* Items() const { return FItems; }
  void SetItems(TStringList* v) { FItems = v; }
  // Which of the texts the user typed, and the numbers the program showed
  // (TStringGrid::CellMark).
  std::vector<TStringGrid::TCellMark> Marks;

private:
  int FIdx = 0, FHeight = 0;
  TStringList* FItems;
  std::unique_ptr<TStringList> FOwnItems;
};

// ---------------------------------------------------------------------------
// Filter

// How a condition's match joins those before it: foSHORT ends at the first miss,
// foNONE takes this one alone, the others combine. And which text of the cell
// is matched: as shown, as stored, without tags, a formula's result.
enum TFilterOperation : int { foSHORT, foNONE, foAND, foXOR, foOR };
enum TFilterCells : int { fcVirtual, fcNormal, fcStripHTML, fcCalculated };

// One condition of the row filter: the text of Column (Prefix and Suffix cut
// off) must match Condition; Operation joins it to the conditions before it.
class TFilterData : public TCollectionItem {
  ZV_CLASS(TFilterData)
public:
  explicit TFilterData(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  int Column() const { return FColumn; }
  void SetColumn(int v) { FColumn = static_cast<int16_t>(v); }
  const std::string& Condition() const { return FCondition; }
  void SetCondition(const std::string& v) { FCondition = v; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool v) { FCaseSensitive = v; }
  const std::string& Suffix() const { return FSuffix; }
  void SetSuffix(const std::string& v) { FSuffix = v; }
  const std::string& Prefix() const { return FPrefix; }
  void SetPrefix(const std::string& v) { FPrefix = v; }
  TFilterOperation Operation() const { return FOperation; }
  void SetOperation(TFilterOperation v) { FOperation = v; }
  TFilterCells Data() const { return FData; }
  void SetData(TFilterCells v) { FData = v; }

private:
  int16_t FColumn = 0;
  std::string FCondition;
  bool FCaseSensitive = true;
  std::string FSuffix, FPrefix;
  TFilterOperation FOperation = foSHORT;
  TFilterCells FData = fcVirtual;
};

// The row filter's conditions, in order; the grid owns them and the items.
class TFilter : public TOwnedCollection {
  ZV_CLASS(TFilter)
public:
  explicit TFilter(TPersistent* AOwner = nullptr) : TOwnedCollection(AOwner, &TFilterData::StaticClass()) {}
  TFilterData* Add() { return static_cast<TFilterData*>(TCollection::Add()); }
  TFilterData* Item(int Index) const { return static_cast<TFilterData*>(Items(Index)); }
};
