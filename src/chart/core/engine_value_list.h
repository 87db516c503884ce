// The value lists of a series: their storage, one list, and the set of them.
#pragma once

#include <algorithm>
#include <compare>
#include <span>
#include <string>
#include <vector>

#include "chart/core/engine_base.h"
#include "platform/ui/application/classes.h"

// A point of a series: its place in the series' value lists, labels and
// colours. A row of a grid that shows the points is none (TGridRow): the
// data grid maps one to the other in one place. A literal is a point; an
// index a series gives (a count, what an add returns) is made one with OfSeries.
class TPointIndex {
public:
  // From a constant only (a literal); a run-time index goes through OfSeries.
  consteval TPointIndex(int Index) : FIndex(Index) {}
  // Index, as a series hands it out, as a point index.
  static constexpr TPointIndex OfSeries(int Index) { return TPointIndex(Index, 0); }
  // The number the series' int members take.
  constexpr int Index() const { return FIndex; }
  constexpr size_t Offset() const { return static_cast<size_t>(FIndex); }
  // Whether this is one of Count points (or entries of a list kept per point).
  constexpr bool Within(int Count) const { return FIndex >= 0 && FIndex < Count; }
  friend constexpr bool operator==(TPointIndex, TPointIndex) = default;
  friend constexpr auto operator<=>(TPointIndex, TPointIndex) = default;

private:
  constexpr TPointIndex(int Index, int) : FIndex(Index) {}
  int FIndex;
};

// The order a value list keeps its values in as points are added: none
// (points stay where they are added), or sorted up or down.
enum TChartListOrder : int { loNone, loAscending, loDescending };
// The order's names, for streaming and the editor.
const TEnumInfo& ChartListOrderEnumInfo();

// The long arrays of a series deleted from a chart that lives are kept for
// the chart's next series (a series deleted and made anew fills again) until
// the chart paints or goes; KeptValueBytes counts them.
size_t KeptValueBytes();
// Gives back what the chart keeps of deleted series.
void GiveBackKeptValues(const TCustomAxisPanel* Chart);

// The storage of a value list; its length is the list's capacity. What an
// entry holds that the list never stored nor zeroed is undefined (the list
// zeroes such entries before it shows them). Long arrays have pages mapped
// for them alone: growing moves the mapping instead of copying the values.
// Emptied, the storage keeps its memory, so a refill neither copies at each
// step nor faults in fresh pages; Trim gives back what the length no longer
// needs. A chart (Keeper) may keep freed long arrays for its next series.
class TChartValues {
public:
  // Empty: no array until the first Reserve.
  TChartValues();
  ~TChartValues() { Free(nullptr); }
  TChartValues(const TChartValues&) = delete;
  TChartValues& operator=(const TChartValues&) = delete;

  // The entries as an array, their number and indexed access (no check).
  double* data() { return FData; }
  const double* data() const { return FData; }
  size_t size() const { return FSize; }
  // The entries allocated from data() on: the length or more.
  size_t room() const { return FRoom; }
  const double* begin() const { return FData; }
  const double* end() const { return FData + FSize; }
  double& operator[](size_t Index) { return FData[Index]; }
  const double& operator[](size_t Index) const { return FData[Index]; }
  // Room for Count entries without changing the length, keeping the values
  // of the first Keep entries. Growing: room made a step at a time for an
  // unknown number of values, not for a known one. An array the Keeper
  // keeps may serve; one left behind goes to it.
  void Reserve(size_t Count, size_t Keep, bool Growing, const void* Keeper);
  // Another length, keeping the first Keep entries.
  void Resize(size_t Length, size_t Keep, bool Growing, const void* Keeper) {
    Reserve(Length, Keep, Growing, Keeper);
    FSize = Length;
  }
  // The length 0, the memory kept for the next values.
  void Empty() { FSize = 0; }
  // Gives back the room beyond the length where it is far more than the
  // length needs (a megabyte or more, and more than the length itself).
  void Trim();
  // Entries From..To-1, none of them stored yet, read zero.
  void Zero(size_t From, size_t To) const;
  // Entries below Upto may hold values: Zero clears them too.
  void Stored(size_t Upto);
  // Gives the memory back (to the Keeper, or to the system); the length is 0.
  void Free(const void* Keeper);

private:
  double* FData = nullptr;
  size_t FSize = 0;
  size_t FRoom = 0;      // entries allocated from FData on
  size_t FShift;         // entries between the block's start and FData
  size_t FZeroFrom = 0;  // entries from here on read zero until stored (fresh pages)
  // Mapped blocks: the address space held from the block's start, in bytes,
  // which the room grows into where it is (0: the allocator's block).
  size_t FReserved = 0;
};

// One list of a series' values (X, Y, or a further list such as Open or Z),
// with its order, date-time flag and cached minimum, maximum and total.
class TChartValueList : public TPersistent {
  ZV_CLASS(TChartValueList)
public:
  // Appends itself to the owner's value lists.
  TChartValueList(TChartSeries* Owner, const std::string& Name);
  ~TChartValueList() override;

  // ---- Virtual operations, in slot order ----
  // Stores the value as pending value and inserts it at its ordered place.
  virtual int AddValue(double Value);
  // Every value gone; the memory stays for the next fill.
  virtual void ClearValues();
  // Stores Value at Point whatever the order, moving the later values up.
  virtual void InsertValue(TPointIndex Point, double Value);
  // Takes out the value at Point, moving the later values down.
  virtual void DeleteValue(TPointIndex Point);

  // Inserts the pending value at its ordered position; returns it.
  int AddTempValue() { return StoreInOrder(FTempValue); }
  // Stores Value at its ordered position (the pending value untouched); returns it.
  int StoreInOrder(double Value);
  // Stores Value at the end when that is its ordered place, as AddValue
  // would; false, with nothing stored, otherwise.
  bool AppendInOrder(double Value) {
    const int n = FCount;
    if (n > 0 && FOrder != loNone &&
        !(FOrder == loAscending ? Value >= FValues[static_cast<size_t>(n - 1)]
                                : Value <= FValues[static_cast<size_t>(n - 1)]))
      return false;
    if (FCount >= static_cast<int>(FValues.size())) Grow();
    FValues[static_cast<size_t>(FCount)] = Value;
    CountAppended();
    return true;
  }
  // Stores Value at the end whatever the order, as InsertValue at Count() does.
  void AppendValue(double Value) {
    if (FCount >= static_cast<int>(FValues.size())) Grow();
    FValues[static_cast<size_t>(FCount)] = Value;
    CountAppended();
    FTailOrder = loNone;
  }
  // The series' short way of adding a point (TChartSeries::AddXYPoint):
  // Value here and OtherValue in Other, both lists holding Count values with
  // room for one more, Value not before the last in this list's order and
  // Other in none. Both lists are read before either is written.
  [[gnu::always_inline]] void StorePairAtEnd(int Count, double Value, TChartValueList* Other, double OtherValue) {
    double* const mine = FValues.data();
    double* const other = Other->FValues.data();
    mine[Count] = Value;
    other[Count] = OtherValue;
    FCount = Count + 1;
    Other->FCount = Count + 1;
  }
  // The value of a point (no range check).
  double GetValue(TPointIndex Point) const { return FValues[Point.Offset()]; }
  // Stores, and tells the series' dependents that the point was modified.
  void SetValue(TPointIndex Point, double Value);
  // Stores without telling anyone (series setters, statistics stale).
  void StoreValue(TPointIndex Point, double Value) {
    FValues[Point.Offset()] = Value;
    ValuesChanged();
  }
  // The Count() values, overwritten in place as StoreValue does (a plot
  // that changes every value of a long series on each update) through the
  // writer ValuesToStore returns. Changes() moves when it is made and again
  // when it ends, after the values are written: a drawing kept for values
  // read while it was open is not taken for the values it leaves.
  class TWriter {
  public:
    explicit TWriter(TChartValueList& List) : FList(List) { FList.ValuesChanged(); }
    ~TWriter() { FList.ValuesChanged(); }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;
    double& operator[](size_t Index) const { return begin()[Index]; }
    size_t size() const { return static_cast<size_t>(FList.FCount); }
    double* begin() const { return FList.FValues.data(); }
    double* end() const { return begin() + size(); }

  private:
    TChartValueList& FList;
  };
  // The writer over the values (see TWriter).
  [[nodiscard]] TWriter ValuesToStore() { return TWriter(*this); }
  // The first and the last of the Count() values; the list must not be empty.
  double FirstValue() const { return FValues[0]; }
  double LastValue() const { return FValues[static_cast<size_t>(FCount - 1)]; }
  // The first index holding exactly Value (within First..Last for the range
  // form); -1 when none does.
  int IndexOfValue(double Value) const;
  int IndexOfValueInRange(int First, int Last, double Value) const;
  // The extremes and sums of the Count() values, kept until the list changes;
  // 0 for an empty list.
  double MaxValue();
  double MinValue();
  double Total();
  double TotalAbs();
  // Holds another total of absolute values until the list next changes
  // (a series that appends a summary point counted elsewhere).
  void OverrideTotalAbs(double Value) {
    RecalcTotals();
    FTotalAbs = Value;
  }
  // The largest value less the smallest.
  double ValueRange();
  // True when no value is below the one before it (none is NaN): what a
  // drawing that searches the values for a place may rely on, whatever the
  // list's Order says after values were stored in place.
  bool ValuesAscend() {
    RecalcStats();
    return FAscending;
  }
  // Raises EAssertionFailed when the count exceeds the array length.
  int GetCount() const;
  // The number of values (every point of the series has one in each list).
  int Count() const { return FCount; }
  // A negative count, or one larger than the array, is refused.
  void SetCount(int Value);
  // The values the storage holds before it must grow.
  int Capacity() const { return static_cast<int>(FValues.size()); }
  // Room for Extra more values at once (a known number of points to come).
  void ReserveValues(int Extra);
  // The memory of the values given back, to the Keeper (a chart) or to the
  // system; the list is empty. ClearValues keeps it for the next values.
  void FreeValues(const void* Keeper);
  // Gives back the storage's room that the values no longer need.
  void TrimValues();
  // Takes out Number values from First on; a range past the last value
  // raises EAssertionFailed.
  void DeleteRange(int First, int Number);
  // Appends Count values at the end regardless of the order, growing the
  // storage in steps of ValueListGrowStep as single adds do.
  void AppendValues(const double* Values, int Count);
  // Appends the leading run of Values that AddTempValue would put at the
  // end one by one (up to the first out of the list's order); returns its length.
  int AppendRunInOrder(const double* Values, int Count);
  // Swaps two values and tells the series' dependents.
  void Exchange(int A, int B);
  // -1, 0 or 1 as value A sorts before, with or after value B in the list's Order.
  int CompareValues(int A, int B) const;
  // Sorts the series' points by this list's Order (every list and the colours
  // and labels move with them); nothing for loNone.
  void SortByOrder();
  // Every value becomes its index (0, 1, 2, ...).
  void FillWithIndices();
  // The first value moves to the end, the others one place forward.
  void RotateValues();

  // The values are dates and times (days since 1899-12-30): the axes label
  // them as such. Setting it repaints the chart.
  bool DateTime() const { return FDateTime; }
  void SetDateTime(bool Value);
  // DateTime and its stored default together, without repaint (series constructors).
  void SetDefaultDateTime(bool Value) { FDateTime = FDefaultDateTime = Value; }
  // The DateTime a series type starts with, left out when the list is stored.
  bool DefaultDateTime() const { return FDefaultDateTime; }
  // The list's name ("X", "Y", "Open", "Z" ...): what function sources, the
  // data grid and the mark texts find it by.
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  // The order the list keeps; X lists are usually ascending, so that points
  // drawn left to right need no sorting.
  TChartListOrder Order() const { return FOrder; }
  // Stores without sorting (the series sorts with SortByOrder when it must).
  void SetOrder(TChartListOrder Value);
  // The source's list (or field) this list takes its values from when the
  // series is fed by another; empty: the source's main list. Setting it
  // refills the series from its source.
  const std::string& ValueSource() const { return FValueSource; }
  void SetValueSource(const std::string& Value);
  // The series whose points the list holds.
  TChartSeries* Owner() const { return FOwner; }

  // Copies Order, DateTime and ValueSource from another list.
  void Assign(TPersistent* Source) override;
  // Reads the multiplier of old chart files, which is no longer kept.
  void DefineProperties(TFiler* Filer) override;

  // The pending value: what AddTempValue stores, and what a series type
  // sets in its further lists for the point it adds next. An OnBeforeAdd
  // handler reads the point it is asked about in the X and Y lists' ones;
  // adding a point leaves those as they were.
  double TempValue() const { return FTempValue; }
  void SetTempValue(double Value) { FTempValue = Value; }
  // Moves, to a number no list had before, with every change of the values
  // but values appended at the end: with Count(), it tells whether the
  // values are still those a reader saw (a drawing kept for them).
  unsigned long long Changes() const { return FChanges; }
  // The Count() values, for a reader that goes no further: the storage past
  // them is left as it is (after a refill into a longer kept array, making
  // it read zero would clear megabytes on every paint).
  std::span<const double> CountedValues() const { return {FValues.data(), static_cast<size_t>(FCount)}; }
  // The storage; its length is the capacity, and an entry never stored
  // reads zero.
  const TChartValues& Values() const {
    const size_t high = HighWater();
    if (high < FValues.size()) {
      FValues.Zero(high, FValues.size());
      FHighCount = static_cast<int>(FValues.size());
    }
    return FValues;
  }

private:
  // GetValue by a bare position: only the series' and their functions' own
  // walks over the points use it (TChartSeries::ValueAt, TGrafFunction::ValueAt).
  double ValueAt(int Index) const { return FValues[static_cast<size_t>(Index)]; }
  friend class TChartSeries;
  friend class TGrafFunction;

  void Grow();
  // The chart whose kept arrays the storage may take and leave arrays to.
  const void* Keeper() const;
  // AppendValues, or AppendRunInOrder with InOrder; returns how many were stored.
  size_t CopyToEnd(const double* Values, size_t Count, bool InOrder);
  // The count raised by one for a value just stored at its end.
  void CountAppended() {
    ++FCount;
    PointsChanged();
  }
  // The count, the storage or the order changed other than by the series'
  // short way of adding: the series leaves that way until it checks again.
  void PointsChanged();
  // The entries below it were stored or zeroed, the others not: what the
  // storage keeps when it grows, and where zeroes start when a count rises.
  size_t HighWater() const { return static_cast<size_t>(std::max(FHighCount, FCount)); }
  // Before the count falls: the entries above it keep their values.
  void KeepHighWater() { FHighCount = std::max(FHighCount, FCount); }
  // The extremes, and the sums apart: the axes ask for the extremes of a
  // series on every paint, and the sums take a chain of additions a value.
  // The extremes go on from where they were while values only came in at
  // the end, and are made anew after any other change.
  void RecalcStats();
  // After any change among the values but an append: the extremes are
  // made anew, and Changes() moves.
  void ValuesChanged() {
    FStatsCount = -1;
    FChanges = NewChangeStamp();
  }
  static unsigned long long NewChangeStamp();
  // The extremes of all Count() values, the sums to be made again.
  void KeepStats(double Lo, double Hi, bool Ascending);
  void RecalcTotals();
  void ReadMultiplier(TReader* Reader);

  double FTempValue = 0;
  bool FDateTime = false;
  double FMaxValue = 0;
  double FMinValue = 0;
  bool FAscending = true;
  std::string FName;
  TChartListOrder FOrder = loNone;
  TChartSeries* FOwner;
  double FTotal = 0;
  double FTotalAbs = 0;
  std::string FValueSource;
  bool FDefaultDateTime = false;
  int FCount = 0;
  // With the count, the high-water mark of the storage (HighWater): kept
  // apart so that appending a value stores one count only.
  mutable int FHighCount = 0;
  TChartValues FValues;
  int FStatsCount = -1;  // the leading values the extremes take in; -1 after a change among them
  unsigned long long FChanges = NewChangeStamp();
  // The values after those were each stored at the end in this order to the
  // one before (none a NaN but perhaps the first value of all): the extremes
  // then follow from the last value alone. loNone: not known.
  TChartListOrder FTailOrder = loNone;
  bool FTotalsStale = true;  // the sums, once the extremes are made again
};

// The series' value lists: X first, Y second, further lists in creation order.
// Owns the lists.
class TChartValueLists : public TObject {
public:
  TChartValueLists() = default;
  ~TChartValueLists() override;
  TChartValueLists(const TChartValueLists&) = delete;
  TChartValueLists& operator=(const TChartValueLists&) = delete;
  std::string ClassName() const override { return "TChartValueLists"; }

  // The lists, by position (0 is X, 1 is Y).
  int Count() const { return static_cast<int>(FItems.size()); }
  TChartValueList* ListAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TChartValueList* operator[](int Index) const { return ListAt(Index); }
  // Takes ownership of a list (a value list's constructor adds itself).
  void Add(TChartValueList* List) { FItems.push_back(List); }
  // The list's position; -1 when it is not one of these.
  int IndexOf(const TChartValueList* List) const;
  // Frees every list, then empties itself.
  void Clear();
  // Walks the lists in order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  std::vector<TChartValueList*> FItems;
};
