// The chart engine: value lists, chart elements and the series base (points,
// drawing and legend hooks, data sources and the point stream, marks,
// pointers and callouts), the function base, series lists and groups, axis
// label items, the axes (scale, label steps and texts, drawing), the axes
// and tools lists, and the axis panel with its paint cycle.
//
// Series and axes depend on each other (a series converts values through its
// axes, an axis asks the chart's series for its range), and so do the axis
// panel and the paint cycle: everything of that circle is declared here.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "chart/core/attributes.h"
#include "chart/core/canvas.h"
#include "chart/core/panel.h"
#include "chart/core/shapes.h"
#include "chart/core/utilities.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/classes.h"

class TChartSeries;
class TCustomAxisPanel;
class TChartAxis;
class TGrafFunction;
class TCustomChartLegend;
class TSeriesMarks;
class TCustomSeriesList;
class TChartSeriesList;
class TStream;

// Raised for a refused series, source or function operation (ChartException)
// and for a refused axis setting (AxisException).
ZV_DECLARE_EXCEPTION(ChartException, Exception)
ZV_DECLARE_EXCEPTION(AxisException, Exception)

// Colour sentinels of series points.
constexpr TColor clDefaultColor = clDefault;

// Text separators: lines, and the two columns of a legend text.
constexpr char LineSeparator = '\r';
constexpr char LegendColumnSeparator = '\x06';

// ---- Unit-wide values ------------------------------------------------------

// Growth of a value list's array when it is full (never doubling). A caller
// about to add many points may set it and restore it afterwards.
extern int ValueListGrowStep;
// ValueListGrowStep set to the number of points a caller is about to add
// (at least 1), and restored when the guard goes, exception or not.
class TValueListGrowStepFor {
public:
  explicit TValueListGrowStepFor(long long Points) : FSaved(ValueListGrowStep) {
    ValueListGrowStep = static_cast<int>(std::clamp<long long>(Points, 1, 0x7fffffff));
  }
  ~TValueListGrowStepFor() { ValueListGrowStep = FSaved; }
  TValueListGrowStepFor(const TValueListGrowStepFor&) = delete;
  TValueListGrowStepFor& operator=(const TValueListGrowStepFor&) = delete;

private:
  int FSaved;
};
// The largest pixel coordinate the linear value-to-pixel conversions return.
extern int AxisPixelLimit;
// A real pixel position limited to +-AxisPixelLimit and rounded half to
// even (adding and taking away 1.5 x 2^52 rounds in the current rounding
// mode, as nearbyint does, without a library call); NaN gives 0.
inline int ClampAxisPixel(double P) {
  if (!(P == P)) return 0;
  const double limit = AxisPixelLimit;
  P = P < -limit ? -limit : (P > limit ? limit : P);
  constexpr double kRound = 6755399441055744.0;
  return static_cast<int>((P + kRound) - kRound);
}
// Random sample data at run time (the series of a chart asking for it).
extern bool RandomSampleDataAtRunTime;
// Arrow colours of callouts contrast with the point and the chart.
extern bool CalloutArrowContrast;

// Start-up of the engine unit: class groups, pixel limit, streaming classes.
// Runs once; charts call it as they are created.
void EngineUnitStartup();
// Undoes the start-up once the last chart that ran it has gone.
void EngineUnitShutdown();
// Describes the axis line pen and the axis grid pen for streaming, with
// their own defaults and extras (once; their constructors call it too).
void RegisterEngineAttributeClasses();

// ============================================================================
// Value lists
// ============================================================================

// The order a value list keeps its values in as points are added: none
// (points stay where they are added), or sorted up or down.
enum TChartListOrder { loNone, loAscending, loDescending };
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
  // Stores Value at Index whatever the order, moving the later values up.
  virtual void InsertValueAt(int Index, double Value);
  // Takes out the value at Index, moving the later values down.
  virtual void DeleteValueAt(int Index);

  // Inserts the pending value at its ordered position; returns it.
  int AddTempValue();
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
  // Stores Value at the end whatever the order, as InsertValueAt(Count(), Value) does.
  void AppendValue(double Value) {
    if (FCount >= static_cast<int>(FValues.size())) Grow();
    FValues[static_cast<size_t>(FCount)] = Value;
    CountAppended();
    FTailOrder = loNone;
  }
  // Whether AppendInOrder would store Value without growing the storage.
  // These three are the per-point path of a fill: kept inline in the loop.
  [[gnu::always_inline]] bool FitsAtEnd(double Value) const {
    const int n = FCount;
    // Read here whatever the order, so that the store after it reads it no more.
    const double* const values = FValues.data();
    if (n >= static_cast<int>(FValues.size())) return false;
    if (n == 0 || FOrder == loNone) return true;
    const double last = values[static_cast<size_t>(n - 1)];
    return FOrder == loAscending ? Value >= last : Value <= last;
  }
  // Whether one more value fits without growing the storage.
  [[gnu::always_inline]] bool HasRoomAtEnd() const { return FCount < static_cast<int>(FValues.size()); }
  // Appends Value here and OtherValue to Other, both lists holding Count
  // values with room for one more. Both lists are read before either is
  // written: a store to this list's count would make the other's be read
  // again, behind the stores just made, and each point of a fill would wait
  // on the last point's stores twice over.
  [[gnu::always_inline]] void StorePairAtEnd(int Count, double Value, TChartValueList* Other, double OtherValue) {
    double* const mine = FValues.data();
    double* const other = Other->FValues.data();
    mine[Count] = Value;
    other[Count] = OtherValue;
    FCount = Count + 1;
    Other->FCount = Count + 1;
  }
  // The value at Index (no range check).
  double GetValue(int Index) const { return FValues[static_cast<size_t>(Index)]; }
  double operator[](int Index) const { return GetValue(Index); }
  // Stores, and tells the series' dependents that the point was modified.
  void SetValue(int Index, double Value);
  // Stores without telling anyone (series setters, statistics stale).
  void StoreValue(int Index, double Value) {
    FValues[static_cast<size_t>(Index)] = Value;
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
  void TrimValues() { FValues.Trim(); }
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
  void SetOrder(TChartListOrder Value) {
    // No values past the statistics are in any order.
    if (Value != FOrder) FTailOrder = FStatsCount == FCount ? Value : loNone;
    FOrder = Value;
  }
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

  // The pending value of the next ordered add or point add.
  double TempValue = 0;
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
  void Grow();
  // The chart whose kept arrays the storage may take and leave arrays to.
  const void* Keeper() const;
  // AppendValues, or AppendRunInOrder with InOrder; returns how many were stored.
  size_t CopyToEnd(const double* Values, size_t Count, bool InOrder);
  // The count raised by one for a value just stored at its end.
  [[gnu::always_inline]] void CountAppended() { ++FCount; }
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

// ============================================================================
// Chart elements
// ============================================================================

// What series and tools have in common: a parent chart and an Active switch.
class TCustomChartElement : public TComponent {
  ZV_CLASS(TCustomChartElement)
public:
  // Owned by AOwner (usually the chart's form); SetParentChart puts it on a chart.
  explicit TCustomChartElement(TComponent* AOwner);
  // Descendants that override SetParentChart leave their chart in their own
  // destructor (virtual calls do not reach them from here).
  ~TCustomChartElement() override;

  // ---- Virtual operations, in slot order ----
  // A pen, brush or other part changed: the chart repaints.
  virtual void PartChanged(TObject* Sender);
  // The class name of the element's editor form; empty here.
  virtual std::string EditorFormClassName() const { return ""; }
  // Switches drawing (and a tool's reactions) on or off; repaints.
  virtual void SetActive(bool Value);
  // Moves the element onto a chart (nil: off every chart).
  virtual void SetParentChart(TCustomAxisPanel* Value);
  // Copies the pen's settings into the element's own pen.
  virtual void SetPen(TChartPen* Value);

  // An inactive element stays in its chart's lists but neither draws nor
  // takes part in the axes' ranges.
  bool Active() const { return FActive; }
  // The fill and the line the element draws with; the setters copy settings in.
  TChartBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TChartBrush* Value);
  TChartPen* Pen() const { return FPen.get(); }
  // The chart the element belongs to; nil while it is on none.
  TCustomAxisPanel* ParentChart() const { return FParentChart; }
  // Whether the chart editor lists the element (off for helpers made by code).
  bool ShowInEditor() const { return FShowInEditor; }
  void SetShowInEditor(bool Value) { FShowInEditor = Value; }
  // Created by code for internal use: not streamed with the chart.
  bool Internal = false;

  // From another element: Active (no repaint), brush, pen and Tag.
  void Assign(TPersistent* Source) override;
  // A new pen whose changes repaint the element's chart (caller owns it).
  std::unique_ptr<TChartPen> NewPen();
  // Invalidates the parent chart, when there is one.
  void RequestRedraw();

  // The universal setters: store and repaint only on a change.
  void ChangeBool(bool& Field, bool Value);
  void ChangeColor(TColor& Field, TColor Value);
  void ChangeInteger(int& Field, int Value);
  void ChangeDouble(double& Field, double Value);
  void ChangeString(std::string& Field, const std::string& Value);

  // Streaming re-attaches an element to its chart as its parent.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

protected:
  friend class TCustomAxisPanel;
  bool FActive = true;
  std::unique_ptr<TChartBrush> FBrush;
  TCustomAxisPanel* FParentChart = nullptr;
  std::unique_ptr<TChartPen> FPen;
  bool FShowInEditor = true;
};

// The editor form class name of an element class (empty for a class that
// cannot be created).
std::string ElementEditorClassName(TClass ElementClass);

// Bits 0..5 of a series' style; streamed and copied, read by no core code.
enum TChartSeriesStyleItem { csfTemplate, csfFixedType, csfUndeletable, csfNoClone, csfPersistent, csfHideSource };
// The set of those bits.
using TChartSeriesStyle = TEnumSet<TChartSeriesStyleItem>;

// A series as the chart's lists see it: title, legend and editor flags,
// style flags; the data and drawing are TChartSeries'.
class TCustomChartSeries : public TCustomChartElement {
  ZV_CLASS(TCustomChartSeries)
public:
  explicit TCustomChartSeries(TComponent* AOwner);

  // ---- Virtual operations, in slot order ----
  // Pixels the series needs beyond its first and last X (a bar's half width,
  // a pointer's size), reserved on automatically scaled axes; 0 here.
  virtual void GetHorizMargins(int& Left, int& Right);
  // The same above and below its highest and lowest Y.
  virtual void GetVertMargins(int& Top, int& Bottom);
  // Called on every active series at the start of each paint, before the
  // axes are fitted (a series that computes its levels or palette here).
  virtual void PrepareChartDraw() {}

  // ---- Dynamic operations ----
  // The series was just attached to a chart.
  virtual void SeriesAdded() {}
  // A gallery miniature shows the series flat or in 3D: sets its chart's view.
  virtual void ApplyGallery3D(bool Value);
  // The series was just taken off its chart.
  virtual void SeriesRemoved();

  // Shows or hides the series, telling the chart's listeners (legend, editor).
  void SetActive(bool Value) override;
  // Whether the legend has a row (or rows) for the series.
  bool ShowInLegend() const { return FShowInLegend; }
  void SetShowInLegend(bool Value);
  // The series' name in the legend and the editor; empty: the component name.
  // Setting it tells the chart's listeners.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& Value);
  // A free text kept and streamed with the series, for the program's own use.
  const std::string& Identifier() const { return FIdentifier; }
  void SetIdentifier(const std::string& Value) { FIdentifier = Value; }
  // The style bits (see TChartSeriesStyleItem).
  TChartSeriesStyle Style() const { return FStyle; }
  void SetStyle(TChartSeriesStyle Value) { FStyle = Value; }

  // Either series is an instance of the other's class.
  bool ClassCompatible(const TCustomChartSeries* Other) const;
  // Tells an attached designer that the chart changed.
  void RefreshDesigner();

  // From another TCustomChartSeries: ShowInLegend, Title, style and
  // identifier; then the element's assignment.
  void Assign(TPersistent* Source) override;
  // Streams the identifier and the style bits.
  void DefineProperties(TFiler* Filer) override;

protected:
  bool FShowInLegend = true;
  std::string FTitle;
  std::string FIdentifier;
  TChartSeriesStyle FStyle;
};

// ============================================================================
// Series points, labels and sources
// ============================================================================

// Which horizontal and which vertical axis a series is drawn against: a
// standard one, both of them, or the custom axis the series names.
enum THorizAxis { aTopAxis, aBottomAxis, aBothHorizAxis, aCustomHorizAxis };
enum TVertAxis { aLeftAxis, aRightAxis, aBothVertAxis, aCustomVertAxis };
// The names of these and of the next enums, for streaming and the editor.
const TEnumInfo& HorizAxisEnumInfo();
const TEnumInfo& VertAxisEnumInfo();

// What a legend row shows for a point: its label alone, its value or its
// percentage of the total left or right of the label, its X value, or a
// pair of these (the pairs in two columns).
enum TLegendTextStyle {
  ltsPlain,
  ltsLeftValue,
  ltsRightValue,
  ltsLeftPercent,
  ltsRightPercent,
  ltsXValue,
  ltsValue,
  ltsPercent,
  ltsXAndValue,
  ltsXAndPercent
};
const TEnumInfo& LegendTextStyleEnumInfo();

// Which changes of a source series a dependent recalculates on.
enum TSeriesRecalcOption { rOnDelete, rOnModify, rOnInsert, rOnClear };
using TSeriesRecalcOptions = TEnumSet<TSeriesRecalcOption>;

// Series-to-dependent change codes.
enum TSeriesChangeCode { scCleared = 0, scAdded = 1, scDeleted = 2, scRefresh = 3, scModified = 4 };

// Series events: before a point is added (false refuses it), after one was
// added, after the points were cleared, while a mark's text is made (it may
// be changed), and a click on a point (its index, the button and the pixel).
using TSeriesOnBeforeAdd = std::function<bool(TChartSeries* Sender)>;
using TSeriesOnAfterAdd = std::function<void(TChartSeries* Sender, int ValueIndex)>;
using TSeriesOnClear = std::function<void(TChartSeries* Sender)>;
using TSeriesOnGetMarkText = std::function<void(TChartSeries* Sender, int ValueIndex, std::string& MarkText)>;
using TSeriesClick =
    std::function<void(TChartSeries* Sender, int ValueIndex, TMouseButton Button, TShiftState Shift, int X, int Y)>;

// One label per point index, each empty or a text; it may be shorter than the
// point count (an index beyond it has no label).
class TLabelsList : public TObject {
public:
  explicit TLabelsList(TChartSeries* Series) : FSeries(Series) {}
  std::string ClassName() const override { return "TLabelsList"; }

  // The entries held; an empty list means no point has a label.
  int Count() const { return static_cast<int>(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  // Empty beyond the list or for an empty entry.
  std::string LabelAt(int Index) const;
  // Pads the list for a text; repaints the series.
  void SetLabelAt(int Index, const std::string& Text);
  // A new entry at Index (a point inserted there), the later ones moving up.
  void InsertTextAt(int Index, const std::string& Text);
  // The entry of a removed point; the later ones move down.
  void RemoveTextAt(int Index);
  // Copies, clears or swaps entries as the series' points are copied,
  // cleared or swapped.
  void Assign(const TLabelsList& Other);
  void Clear() { FItems.clear(); }
  void Exchange(int A, int B);
  // Removes up to Number entries from Index (as far as the list reaches).
  void DeleteRange(int Index, int Number);

private:
  // Entries may have come in: the series' points are no longer plain.
  void Grown();

  TChartSeries* FSeries;
  std::vector<std::string> FItems;
};

// The data sources of a series; removing an entry by any means tells the
// series (DetachSource).
class TDataSourcesList : public TObject {
public:
  explicit TDataSourcesList(TChartSeries* Series) : FSeries(Series) {}
  ~TDataSourcesList() override;
  std::string ClassName() const override { return "TDataSourcesList"; }

  // The sources (series or source components), borrowed.
  int Count() const { return static_cast<int>(FItems.size()); }
  TComponent* Items(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TComponent* operator[](int Index) const { return Items(Index); }
  // -1 when the component is no source of the series.
  int IndexOf(const TComponent* Item) const;
  // Adds a source beside the others and refills the series from it (as
  // ReplaceSources does without Replace); returns its index.
  int AddSource(TComponent* Source);
  // Removes the source and detaches it from the series.
  void Delete(int Index);
  // The series leaves the dependents of its source series; the list empties;
  // the points go unless the data is manual.
  void Clear();
  // Appends without any check (AttachSource).
  int Append(TComponent* Source);
  // Puts New in the place of Old (once), without detaching anything.
  void ReplaceItem(TComponent* Old, TComponent* New);

private:
  friend class TChartSeries;
  void Removed(TComponent* Item);
  TChartSeries* FSeries;
  std::vector<TComponent*> FItems;
};

// A non-visual component that fills a series (database tables, files ...).
// The series it fills is borrowed (forgotten when the series goes).
class TGrafSeriesSource : public TComponent {
  ZV_CLASS(TGrafSeriesSource)
public:
  explicit TGrafSeriesSource(TComponent* AOwner);
  ~TGrafSeriesSource() override;

  // ---- Virtual operations, in slot order ----
  // On: loads the series (Load); off: the series loses its points.
  virtual void SetActive(bool Value);
  // Whether the chart may use this kind of source at all.
  virtual bool SourceAvailable(TCustomAxisPanel*) { return true; }
  // The kind's name in the series page's list of data sources.
  virtual std::string Description() { return ""; }
  // The form the series page shows to set the source up; nil: none.
  virtual TClass SourceEditorClass() { return nullptr; }
  // Whether the series page offers new, edit and delete buttons for its data.
  virtual bool CanCreateSeries() { return false; }
  // Whether the series' first source is of this kind.
  virtual bool FeedsSeries(TChartSeries* Series);
  // Switches the source off (not while loading or going).
  virtual void Close();
  // Fills the series; nothing here.
  virtual void Load() {}
  // Switches the source on, which loads its series.
  virtual void Open();

  // Whether the source has loaded its series and keeps it loaded.
  bool Active() const { return FActive; }
  // While set, switching the source off keeps the series' points.
  bool LoadMode = false;
  // The series the source fills; setting it makes this its data source.
  TChartSeries* Series() const { return FSeries; }
  void SetSeries(TChartSeries* Value);
  // Loads the series again when the source is on.
  void ReloadIfActive();
  // After streaming: loads the series when the source was stored on.
  void Loaded() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TChartSeries;
  bool FActive = false;
  TChartSeries* FSeries = nullptr;
};

// The series-source classes the chart editor offers.
std::vector<TClass>& SeriesSourceClassList();

// ============================================================================
// Marks, pointer and callouts
// ============================================================================

// What a mark shows: the point's value, its percentage of the total, its
// label, label and percentage or value, the series' legend text, the
// percentage with the total, label with both, the X value, or X and Y.
enum TSeriesMarksStyle {
  smsValue,
  smsPercent,
  smsLabel,
  smsLabelPercent,
  smsLabelValue,
  smsLegend,
  smsPercentTotal,
  smsLabelPercentTotal,
  smsXValue,
  smsXY
};
const TEnumInfo& SeriesMarksStyleEnumInfo();

// Where one mark is drawn: its box and the arrow from the point to it;
// Custom when the user placed it.
class TSeriesMarkPosition : public TObject {
public:
  std::string ClassName() const override { return "TSeriesMarkPosition"; }
  // Chart pixels the arrow starts at (the point) and ends at (the mark).
  TPoint ArrowFrom;
  // With a custom place: the arrow still starts at the point as drawn.
  bool ArrowFix = false;
  TPoint ArrowTo;
  // The user moved the mark there; it keeps its place on later paints.
  bool Custom = false;
  // The box: its left-top corner and size, in pixels.
  int Height = 0;
  TPoint LeftTop;
  int Width = 0;

  // Arrow start, arrow end, left-top, height and width.
  void CopyPositionFrom(const TSeriesMarkPosition& Other);
  // The mark's box.
  TRect ToRect() const { return Bounds(LeftTop.X, LeftTop.Y, Width, Height); }
};

// Stored mark positions by point index; entries may be empty.
class TSeriesMarksPositions : public TObject {
public:
  std::string ClassName() const override { return "TSeriesMarksPositions"; }
  // Entries held (up to the last point that had its mark placed).
  int Count() const { return static_cast<int>(FItems.size()); }
  // None beyond the list or for an empty entry.
  TSeriesMarkPosition* PositionAt(int Index) const;
  // The entry at Index, created (padding the list) when missing.
  TSeriesMarkPosition* EnsureAt(int Index);
  // Keeps Position as the place the user gave point Index's mark.
  void StoreCustom(int Index, const TSeriesMarkPosition& Position);
  // Whether any mark has a place of the user's (then it is streamed).
  bool HasCustom() const;
  // Stored positions move with the points: appended, deleted, swapped, cleared.
  void Append(std::unique_ptr<TSeriesMarkPosition> Position) { FItems.push_back(std::move(Position)); }
  void Delete(int Index);
  void DeleteRange(int Index, int Number);
  void Exchange(int A, int B);
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TSeriesMarkPosition>> FItems;
};

// The look and text of one point's mark.
class TMarksItem : public TGrafCustomShape {
  ZV_CLASS(TMarksItem)
public:
  explicit TMarksItem(TCustomGrafPanel* Panel = nullptr);
  ~TMarksItem() override;
  // Created on first use; its changes repaint the chart.
  TStringList* Text();
  // Whether the point has a text of its own instead of the series' mark text.
  bool HasText() const { return FText && FText->Count() > 0; }
  void SetText(TStringList* Value);

private:
  std::unique_ptr<TStringList> FText;
};

// Per-point overrides of the marks' look, made on first use (see ItemAt).
class TMarksItems : public TObject {
public:
  explicit TMarksItems(TSeriesMarks* Marks) : FMarks(Marks) {}
  std::string ClassName() const override { return "TMarksItems"; }
  // Items made so far (up to the last point given one).
  int Count() const { return static_cast<int>(FItems.size()); }
  // The item of a point, created (padding the list) on first access.
  TMarksItem* ItemAt(int Index);
  // The item of a point, or nil when it has none (nothing is created).
  TMarksItem* Peek(int Index) const;
  // Frees all items and repaints the chart.
  void Clear();
  // Items move with their points: deleted, swapped.
  void Delete(int Index);
  void Exchange(int A, int B);
  // The items came from a stream: clearing the marks keeps them.
  bool ItemsLoaded = false;

private:
  friend class TSeriesMarks;
  TSeriesMarks* FMarks;
  std::vector<std::unique_ptr<TMarksItem>> FItems;
};

// The small colour square inside a mark.
class TSeriesMarksSymbol : public TGrafCustomShape {
  ZV_CLASS(TSeriesMarksSymbol)
public:
  explicit TSeriesMarksSymbol(TCustomGrafPanel* Panel = nullptr);
  // A symbol's shadow is one pixel.
  void SetShadowDefaults(TGrafShadow* AShadow) override;
  // Whether there is anything to draw.
  bool IsPaintable() const { return Visible() && !Transparent(); }
};

// The shape of a point's symbol.
enum TSeriesPointerStyle {
  psRectangle,
  psCircle,
  psTriangle,
  psDownTriangle,
  psCross,
  psDiagCross,
  psStar,
  psDiamond,
  psSmallDot,
  psNothing,
  psLeftTriangle,
  psRightTriangle
};
// The end of a callout's arrow: none (the pointer shape is drawn at the
// point instead), two lines, or a filled triangle.
enum TArrowHeadStyle { ahNone, ahLine, ahSolid };
// The names of the two enums above, for streaming and the editor.
const TEnumInfo& SeriesPointerStyleEnumInfo();
const TEnumInfo& ArrowHeadStyleEnumInfo();

// The symbol a series draws at a point, flat or as a solid 3D body.
class TSeriesPointer : public TGrafCustomShapeBrushPen {
  ZV_CLASS(TSeriesPointer)
public:
  // Series: the series it draws for (nil: none).
  explicit TSeriesPointer(TChartSeries* Series = nullptr);
  ~TSeriesPointer() override;
  void Assign(TPersistent* Source) override;

  // Whether the pointer editor lets the user change the size.
  bool AllowChangeSize = true;
  // What counts as the default of these when the pointer is stored; series
  // that start their pointer otherwise set them.
  bool VisibleDefault = true;
  bool Draw3DDefault = true;
  bool InflateMarginsDefault = true;
  TSeriesPointerStyle StyleDefault = psRectangle;
  int HorizSizeDefault = 4;
  int VertSizeDefault = 4;
  // The sides of a 3D symbol are drawn darker than its front.
  bool Dark3D() const { return FDark3D; }
  void SetDark3D(bool Value);
  // In a 3D chart, the symbol is a solid body rather than flat.
  bool Draw3D() const { return FDraw3D; }
  void SetDraw3D(bool Value);
  // The gradient fills the whole symbol, not only its front face.
  bool FullGradient = false;
  // The symbol's gradient fill (when its gradient is visible).
  TGrafGradient* Gradient() const { return FGradient.get(); }
  void SetGradient(TCustomGrafGradient* Value) { FGradient->Assign(Value); }
  // Half the symbol's width (HorizSize) and height (VertSize), pixels.
  int HorizSize() const { return FHorizSize; }
  void SetHorizSize(int Value);
  // The axes leave room for half a symbol beyond the outermost points.
  bool InflateMargins() const { return FInflateMargins; }
  void SetInflateMargins(bool Value);
  // The series the pointer draws for.
  TChartSeries* Series() const { return FSeries; }
  // The shape drawn at each point.
  TSeriesPointerStyle Style() const { return FStyle; }
  void SetStyle(TSeriesPointerStyle Value);
  // Percent the chart shows through the symbol (0: opaque).
  TGrafTransparency Transparency() const { return FTransparency; }
  void SetTransparency(TGrafTransparency Value);
  int VertSize() const { return FVertSize; }
  void SetVertSize(int Value);

  // Raises ChartException for sizes of 0 or less.
  static void ValidateSize(int Value);
  // The sizes stored without a check or a repaint (streaming, series setup).
  void StoreHorizSize(int Value) { FHorizSize = Value; }
  void StoreVertSize(int Value) { FVertSize = Value; }
  // The symbol's fill colour; clDefault: the point's colour.
  TColor BrushColor() const;
  void SetBrushColor(TColor Value);
  // Widens a series' margins to hold half a visible symbol (with InflateMargins).
  void WidenHorizMargins(int& Left, int& Right) const;
  void WidenVertMargins(int& Top, int& Bottom) const;
  // Sets the canvas' pen and brush for a symbol of the point colour Color.
  void SetupCanvas(TCanvas3D* Canvas, TColor Color);
  // The same on the chart's canvas with the pointer's own fill colour.
  void ApplyOwnColor();
  // Draws a symbol of Style centred at pixel (X, Y), half sizes HorizSize by
  // VertSize, solid when Is3D and Draw3D; psNothing draws nothing.
  void DrawShapeAt(TCanvas3D* Canvas, bool Is3D, int X, int Y, int HorizSize, int VertSize, TColor Color,
                   TSeriesPointerStyle Style);
  // The same on the chart's canvas at the pointer's sizes, in the chart's view.
  void DrawStyled(int X, int Y, TSeriesPointerStyle Style, TColor Color);
  // The pointer's own style and fill at a pixel.
  void DrawAtXY(int X, int Y) { DrawStyled(X, Y, FStyle, BrushColor()); }
  void DrawAtPoint(TPoint P) { DrawAtXY(P.X, P.Y); }

protected:
  void PointerChanged();
  TCanvas3D* ChartCanvas() const;
  bool ChartIs3D() const;
  void DepthsOf(int& StartZ, int& MiddleZ, int& EndZ) const;

  bool FDark3D = true;
  bool FDraw3D = true;
  std::unique_ptr<TGrafGradient> FGradient;
  int FHorizSize = 4;
  bool FInflateMargins = true;
  TChartSeries* FSeries;
  TSeriesPointerStyle FStyle = psRectangle;
  TGrafTransparency FTransparency = 0;
  int FVertSize = 4;
};

// A pointer with an arrow from one point to another.
class TCallout : public TSeriesPointer {
  ZV_CLASS(TCallout)
public:
  explicit TCallout(TChartSeries* Series = nullptr);
  // Copies the arrow, its head and distance, then the pointer's settings.
  void Assign(TPersistent* Source) override;

  // The arrow's line (white by default).
  TChartPen* Arrow() const { return FArrow.get(); }
  void SetArrow(TChartPen* Value) { FArrow->Assign(Value); }
  // The arrow's end, and its size in pixels.
  TArrowHeadStyle ArrowHead() const { return FArrowHead; }
  void SetArrowHead(TArrowHeadStyle Value);
  int ArrowHeadSize() const { return FArrowHeadSize; }
  void SetArrowHeadSize(int Value);
  // Pixels between the point and where the arrow starts.
  int Distance() const { return FDistance; }
  void SetDistance(int Value);

  // Draws the arrow from From to To at depth Z and, without a head, the
  // pointer shape at From; Color is the point's.
  void PaintArrow(TColor Color, TPoint From, int Z, TPoint To);

protected:
  std::unique_ptr<TWhitePen> FArrow;
  TArrowHeadStyle FArrowHead = ahNone;
  int FArrowHeadSize = 8;
  int FDistance = 0;
};

// The line from a point to its mark, with its length.
class TMarksCallout : public TCallout {
  ZV_CLASS(TMarksCallout)
public:
  // Hidden by default: marks show a plain line unless the callout is shown.
  explicit TMarksCallout(TChartSeries* Series = nullptr);
  void Assign(TPersistent* Source) override;
  // Pixels from the point to its mark.
  int Length() const { return FLength; }
  void SetLength(int Value);
  // What counts as the default of Length when the callout is stored.
  int LengthDefault = 8;
  // Lifts a mark's box and arrow end by the length and distance.
  void ExtendToCalloutLength(TSeriesMarkPosition& Position) const;

private:
  int FLength = 8;
};

// The marks' gradient, whose defaults differ from a plain gradient's.
class TSeriesMarksGradient : public TGrafGradient {
  ZV_CLASS(TSeriesMarksGradient)
public:
  explicit TSeriesMarksGradient(TNotifyEvent OnChange = {});
};

// The labelled boxes beside a series' points: style of the text, which
// points get one, their positions and the rule that keeps them apart.
class TSeriesMarks : public TGrafCustomShape {
  ZV_CLASS(TSeriesMarks)
public:
  explicit TSeriesMarks(TChartSeries* Series = nullptr);
  ~TSeriesMarks() override;
  // Copies every setting of other marks, items and symbol included.
  void Assign(TPersistent* Source) override;
  // Streams the per-point items.
  void DefineProperties(TFiler* Filer) override;
  // Marks start with a grey shadow of one pixel.
  void SetShadowDefaults(TGrafShadow* AShadow) override;
  // Whether the marks count as shown by default when stored; series that
  // start with their marks shown set it.
  bool VisibleDefault = false;

  // Degrees the marks' boxes and texts are turned, counter-clockwise.
  int Angle() const { return FAngle; }
  void SetAngle(int Value);
  // Created on first use.
  TMarksCallout* Callout();
  bool HasCallout() const { return FCallout != nullptr; }
  // Nil frees it; anything else is copied into it.
  void SetCallout(TMarksCallout* Value);
  // The line from the point to its mark, and its length in pixels (the callout's).
  TChartPen* Arrow() { return Callout()->Arrow(); }
  void SetArrow(TChartPen* Value) { Callout()->SetArrow(Value); }
  int ArrowLength() { return Callout()->Length(); }
  void SetArrowLength(int Value) { Callout()->SetLength(Value); }
  // The boxes' fill colour.
  TColor BackColor() const { return Color(); }
  void SetBackColor(TColor Value) { SetColor(Value); }
  // Marks are cut at the chart's plotting area rather than drawn across walls
  // and axes.
  bool Clip() const { return FClip; }
  void SetClip(bool Value);
  // Every n-th point gets a mark (1: all).
  int DrawEvery() const { return FDrawEvery; }
  void SetDrawEvery(int Value);
  // Per-point looks and texts.
  TMarksItems* Items() const { return FItems.get(); }
  // What each mark shows.
  TSeriesMarksStyle Style() const { return FStyle; }
  void SetStyle(TSeriesMarksStyle Value);
  // The parts of a mark's text (label, value, percentage) go on lines of their own.
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  // The series whose points the marks label.
  TChartSeries* Series() const { return FSeries; }
  // Where each mark was last drawn, and the places the user gave.
  TSeriesMarksPositions* Positions() const { return FPositions.get(); }
  // Created on first use.
  TSeriesMarksSymbol* Symbol();
  // Whether a symbol was made; setting nil frees it, anything else is copied.
  bool HasSymbol() const { return FSymbol != nullptr; }
  void SetSymbol(TSeriesMarksSymbol* Value);
  // The depth the marks are drawn at in a 3D chart (set by the series as it draws).
  int ZPosition = 0;

  // Draws point Index's mark with its arrow at Position (or the place the
  // user gave it); Color is the point's.
  void PaintMarkAt(int Index, TColor Color, TSeriesMarkPosition& Position, const std::string& Text);
  // The point's item when the index lies inside the items list, else the marks.
  TGrafCustomShape* ItemOfPoint(int Index);
  // Replaces Position by the user's place for the mark, or keeps it as the
  // mark's last place.
  void ApplyCustomPosition(int Index, TSeriesMarkPosition& Position);
  // Lifts the mark by the callout's length.
  void ApplyCalloutLength(TSeriesMarkPosition& Position);
  // Moves the mark of point Current off the marks of points First .. Current - 1.
  void AvoidOverlap(int First, int Current, TSeriesMarkPosition& Position);
  // The point whose mark lies under chart pixel (X, Y), the topmost; -1 none.
  int MarkAtPoint(int X, int Y);
  // Pixels of the widest line of point Index's mark text.
  int WidestLineWidth(int Index);
  // Where a mark's left-top goes on a flat canvas in a 3D view: moved as far as
  // the projection moves its point.
  TPoint FlattenPosition(TPoint ArrowTo, TPoint LeftTop);
  // Every mark goes back to the place its series computes.
  void ClearCustomPositions();
  // Frees the stored positions, and the items unless they were loaded.
  void Clear();
  // Attaches the marks and all their parts to the chart they draw on.
  void SetParent(TCustomGrafPanel* Chart);
  // The chart the marks draw on.
  TCustomAxisPanel* ParentChart() const;

protected:
  std::unique_ptr<TGrafGradient> CreateGradient() override;

private:
  TRect OverlapRect(const TSeriesMarkPosition& P);
  void WriteItems(TStream* Stream);
  void ReadItems(TStream* Stream);

  int FAngle = 0;
  std::unique_ptr<TMarksCallout> FCallout;
  bool FClip = false;
  int FDrawEvery = 1;
  std::unique_ptr<TMarksItems> FItems;
  TSeriesMarksStyle FStyle = smsLabel;
  bool FMultiLine = false;
  TChartSeries* FSeries;
  std::unique_ptr<TSeriesMarksPositions> FPositions;
  std::unique_ptr<TSeriesMarksSymbol> FSymbol;
};

// ============================================================================
// The series base
// ============================================================================

// A list of series that does not own them.
// Indexes are 0-based.
class TCustomSeriesList : public TObject {
public:
  // Owner: the chart the series belong to, or nil.
  explicit TCustomSeriesList(TCustomAxisPanel* Owner = nullptr) : FOwner(Owner) {}
  std::string ClassName() const override { return "TCustomSeriesList"; }

  // The series held, by position.
  int Count() const { return static_cast<int>(FItems.size()); }
  TChartSeries* ItemAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TChartSeries* operator[](int Index) const { return ItemAt(Index); }
  // -1 when the series is not in the list.
  int IndexOf(const TChartSeries* Series) const;
  // Appends or inserts a series, removes one by position or by pointer
  // (Remove returns where it was, -1 when absent), swaps two.
  int Add(TChartSeries* Series);
  void Insert(int Index, TChartSeries* Series);
  void Delete(int Index);
  int Remove(TChartSeries* Series);
  void Exchange(int A, int B);
  // Empties the list; the series stay.
  void Clear() { FItems.clear(); }
  // Puts another series in a place.
  void SetItemAt(int Index, TChartSeries* Series) { FItems[static_cast<size_t>(Index)] = Series; }
  // Whether every series is active; setting shows or hides them all.
  bool AllSeriesActive() const;
  void SetAllSeriesActive(bool Value);
  // The chart whose series these are.
  TCustomAxisPanel* Owner() const { return FOwner; }
  void SetOwner(TCustomAxisPanel* Value) { FOwner = Value; }
  // Walks the series in order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

protected:
  TCustomAxisPanel* FOwner;
  std::vector<TChartSeries*> FItems;
};

// The label of a point added without one: a default argument that builds
// no string at each call.
inline const std::string NoPointLabel;

// A series: its value lists, colours and labels, data sources and
// dependents, axes, marks, and the drawing of its points.
class TChartSeries : public TCustomChartSeries {
  ZV_CLASS(TChartSeries)
public:
  explicit TChartSeries(TComponent* AOwner);
  ~TChartSeries() override;

  // ---- Virtual operations, in slot order ----
  // Source's point Index added (X and Y swapped between a vertical and a horizontal
  // series); returns its index here.
  virtual int AddCopiedValues(TChartSeries* Source, int Index);
  virtual void AddCopiedPoint(TChartSeries* Source, int Index);
  // Replaces the points by Source's (through the function, when the series has one).
  virtual void CopyValuesFrom(TChartSeries* Source);
  // Sets FirstVisible and LastVisible to the points inside the horizontal (or,
  // for a horizontal series, vertical) axis' range; all points when they are
  // not in order along it.
  virtual void FindVisibleRange();
  // Gives the series its depth slot for this paint (3D charts).
  virtual void AssignZOrder();
  // Sets StartZ, MiddleZ and EndZ from the depth slot and Depth.
  virtual void PlaceInDepth();
  // Clears values, colours, labels and marks without telling anyone.
  virtual void EmptyAllLists();
  // Names, one call each, the variants the series gallery offers for the type.
  virtual void EnumGalleryStyles(const std::function<void(const std::string&)>& Proc);
  // A point of the source series went: removes its copy, or copies anew.
  virtual void SourcePointDeleted(TChartSeries* Source, int Index);
  // Around the drawing of the points: fire AfterDrawValues and BeforeDrawValues
  // (types set up and restore their canvas here).
  virtual void EndDrawValues();
  virtual void BeginDrawValues();
  // Draws points FirstVisible .. LastVisible in the order the view needs.
  virtual void DrawVisiblePoints();
  // Draws the small picture of legend row Row (a point, or -1 the series) in R.
  virtual void PaintLegendSymbol(int Row, const TRect& R);
  // Draws one mark with its arrow.
  virtual void DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position);
  // Draws one point; every drawing type overrides it.
  virtual void DrawPoint(int) {}
  // The point's own colour, else the series colour, else (ColorEachPoint) the
  // palette's; clNone marks a null point.
  virtual TColor PointColor(int Index);
  virtual double XValueAt(int Index) { return FXValues->GetValue(Index); }
  virtual double YValueAt(int Index) { return FYValues->GetValue(Index); }
  // After a point went in: fires OnAfterAdd, tells the dependents, repaints.
  virtual void PointAdded(TChartSeries* Sender, int Index);
  // Tells the series fed by this one of a change (TSeriesChangeCode) at Index;
  // nothing while updates are suspended.
  virtual void NotifyDependentSeries(int Code, int Index);
  // Another active series sits in the same depth slot.
  virtual bool SharesZOrder();
  // Lets a type change the fill of a legend symbol before it is drawn.
  virtual void AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle);
  // Each point drawn in a colour of the chart's palette instead of the series colour.
  virtual void SetColorEachPoint(bool Value);
  // The colour of every point without one of its own; tells the chart's listeners.
  virtual void SetSeriesColor(TColor Value);
  // Sets the series up as gallery variant n (as named by EnumGalleryStyles).
  virtual void ApplyGalleryStyle(TChartSeries*, int) {}
  // X values for a horizontal axis, Y for a vertical one; nullptr when the series
  // is not on Axis.
  virtual TChartValueList* ValuesForAxis(TChartAxis* Axis);
  // A point whose other coordinate is its index; returns the new point's index.
  virtual int AddSingleValue(double Value, const std::string& Label = NoPointLabel, TColor Color = clDefault);
  // A null point (colour clNone), drawn as a gap; returns its index.
  virtual int AddBlankValue(const std::string& Label = "");
  // The same at X, Y (the place a gap sits in ordered lists).
  virtual int AddBlankXY(double X, double Y, const std::string& Label = "");
  // Adds every point that AddXYPoint does not store itself. A type that
  // overrides it keeps a further value list, since a plain X/Y series has
  // its in-order points stored without this call.
  virtual int InsertXYPoint(double X, double Y, const std::string& Label, TColor Color);
  // Adds Count points as AddXYPoint does (no labels, default colour) with
  // updates suspended, and tells once that the data changed. Points that
  // extend the lists at their end (the usual case: X in the lists' order)
  // are stored in bulk.
  virtual void AddArray(const double* X, const double* Y, int Count);
  // Whether the series is drawn against Axis.
  virtual bool IsOnAxis(TChartAxis* Axis);
  // Every point goes; fires OnClearValues, tells the dependents, repaints.
  virtual void RemoveAllPoints();
  // The rows the series takes in a legend that lists points (or levels).
  virtual int LegendEntryCount() { return PointCount(); }
  // Takes out one point with its colour, label and mark; an index out of range
  // raises ChartException.
  virtual void RemovePoint(int Index);
  // Points Index .. Index + Number - 1; a range outside the points raises
  // EAssertionFailed.
  virtual void RemovePointRange(int Index, int Number, bool Renumber = false);
  // The point shown in legend row Index (a type that orders its legend otherwise maps it).
  virtual int MapValueIndex(int Index) { return Index; }
  // The colour of legend row Row's symbol.
  virtual TColor LegendSymbolColor(int Row) { return PointColor(Row); }
  // The legend text of point Index in Style, its columns split by LegendColumnSeparator.
  virtual std::string ComposeLegendText(int Index, TLegendTextStyle Style);
  // The extremes of the values, which the axes' automatic ranges take in.
  virtual double LargestX() { return FXValues->MaxValue(); }
  virtual double LargestY() { return FYValues->MaxValue(); }
  virtual double LargestZ() { return CurrentDepthIndex(); }
  virtual double SmallestX() { return FXValues->MinValue(); }
  virtual double SmallestY() { return FYValues->MinValue(); }
  virtual double SmallestZ() { return CurrentDepthIndex(); }
  // The point's position in chart pixels on the axes it uses (0 without one).
  virtual int PointXPixel(int Index);
  virtual int PointYPixel(int Index);
  // A further list by name (any letter case); the Y values when none has it.
  virtual TChartValueList* ValueListByName(const std::string& Name);
  // The point under chart pixel (X, Y); -1 when none.
  virtual int IndexAtPoint(int, int) { return -1; }
  // Where point Index starts on the value axis (a stacked bar's base).
  virtual double StartValueAt(int Index) { return MainValueAt(Index); }
  // The value on the value axis (Y, or X for a horizontal series).
  virtual double MainValueAt(int Index) { return FMainList->GetValue(Index); }
  // Whether the points are drawn first to last (else back to front, for an
  // inverted axis or a turned 3D view).
  virtual bool DrawsAscending();
  // Whether a point's parts are drawn front to back in the current 3D view.
  virtual bool DrawForwardAt(int Index);
  // Draws legend row Row's symbol (a point, or -1 the series) in R with the
  // series' pen and fill.
  virtual void PaintLegendItem(int Row, const TRect& R);
  // False for types drawn without axes (pie, gauge ...).
  virtual bool HasAxes() { return true; }
  // Makes the series the result of Function (nil: none), freeing the old one,
  // and computes it from the sources.
  virtual void AssignFunction(TGrafFunction* Function);

  // ---- Dynamic operations ----
  // Joining a chart: an automatic colour, the axes, the points from the
  // source. Leaving it: the cursor back, the sources and axes let go.
  void SeriesAdded() override;
  void SeriesRemoved() override;
  // Adds Count random sample points (a random walk); MainValuesOnly: by index.
  virtual void GenerateRandomPoints(int Count, bool MainValuesOnly);
  // A few sample points and small marks for a gallery miniature; grey when
  // the type is not Enabled.
  virtual void SetupGalleryPreview(bool Enabled);
  // Writes the points (values, colours, labels, mark places) into a chart
  // file; LoadPointData reads them back.
  virtual void SavePointData(TStream* Stream);
  // Sorts the points by the main list's order after they were filled.
  virtual void ResortIfOrdered();
  // Replaces the points by NumValues sample points (0: SampleCount, else the
  // type's default), repeatable from the shared random seed.
  virtual void LoadDemoData(int NumValues = 0);
  // Whether this series may copy Series' points.
  virtual bool CanSourceFor(TChartSeries* Series) { return Series != this; }
  // Whether Series may feed this one (its function may refuse it).
  virtual bool AcceptsSeriesAsSource(TChartSeries* Series);
  // Sample points a type shows when none were asked for.
  virtual int DefaultSampleCount() { return 25; }
  // Swaps two points with their colours and labels.
  virtual void ExchangePoints(int A, int B);

  // Moves the series onto a chart: its lists, axes and marks follow.
  void SetParentChart(TCustomAxisPanel* Value) override;
  // Streams the series' function with it.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

  // ---- Points ----
  // The one insertion path: X at its ordered place, Y and the pending value
  // of every further list at the same index, colour and label, then the
  // notification unless updates are suspended. A point with nothing but
  // its values that goes after the last point of a plain X/Y series (the
  // usual fill, in order) is stored here at the cost of two array stores.
  // The series' own state is read here from one byte (FPointState): a
  // fill is bound by the loads it makes per point.
  int AddXYPoint(double X, double Y, const std::string& Label = NoPointLabel, TColor Color = clDefault) {
    TChartValueList* const xs = FXValues;
    TChartValueList* const ys = FYValues;
    xs->TempValue = X;
    ys->TempValue = Y;
    const int n = xs->Count();
    if (Color == clDefault && (&Label == &NoPointLabel || Label.empty()) && (FPointState & psPlain) && ManualData &&
        !OnBeforeAdd && ys->Count() == n && xs->FitsAtEnd(X) && ys->HasRoomAtEnd()) {
      const bool notify = !(FPointState & psSuspended);
      xs->StorePairAtEnd(n, X, ys, Y);
      if (notify) PointAdded(this, n);
      return n;
    }
    return InsertXYPoint(X, Y, Label, Color);
  }
  // The number of points.
  int PointCount() const { return FXValues->Count(); }
  int Count() const { return PointCount(); }
  // Changes a point's X or Y and repaints.
  void SetXValueAt(int Index, double Value);
  void SetYValueAt(int Index, double Value);
  // A null point is a gap: lines break there and no symbol is drawn.
  bool PointIsNull(int Index) { return PointColor(Index) == clNone; }
  // The colour stored for the point; clDefault when it has none.
  TColor RawPointColor(int Index) const;
  // Gives the point a colour of its own (clNone: a null point); repaints.
  void SetPointColor(int Index, TColor Value);
  // One colour per point, all clDefault.
  void CreateColorList();
  // Whether any point has a colour of its own.
  bool HasColorList() const { return FColors != nullptr; }
  // The series colour: the one set, else the chart's automatic one.
  TColor GetSeriesColor() const;
  TColor SeriesColor() const { return GetSeriesColor(); }
  // Tells the chart's listeners (legend, editor lists) the colour changed.
  void BroadcastColorChange();
  // The chart's automatic colour, set when the series colour is clDefault.
  void SetAutomaticColor(TColor Value) { FAutoColor = Value; }
  // The colour set by the user; clDefault when the chart chooses.
  TColor StoredColor() const { return FColor; }
  // A point's label, shown by marks, legend and label-style axes; empty for none.
  std::string PointLabel(int Index) const { return FLabels->LabelAt(Index); }
  void SetPointLabel(int Index, const std::string& Text) { FLabels->SetLabelAt(Index, Text); }
  // Every point's label.
  TLabelsList* Labels() const { return FLabels.get(); }
  // Nested; while suspended, added points neither repaint nor tell the
  // dependents; the last ResumeUpdates tells them and the chart's listeners once.
  void SuspendUpdates();
  void ResumeUpdates();
  // How deep the suspension is (0: not suspended).
  int UpdateCount() const { return FUpdateCount; }
  // Tells the dependents and the chart's listeners that the points changed
  // after they were stored by other ways than the adds.
  void NotifyDataChanged();
  // The mouse's place now, as values of the series' axes (0 without an axis).
  void MousePosToValues(double& X, double& Y);
  // Mouse enter / leave events and cursor for chart pixel (X, Y); true while the
  // point under it is one of this series'.
  bool TrackMouse(int X, int Y);
  // Replaces the points by Source's.
  void LoadValuesFrom(TChartSeries* Source) { CopyValuesFrom(Source); }
  // Copies everything but the points: lists' settings, marks, colours, formats, axes.
  void CopyFormatFrom(TChartSeries* Source);
  // Makes X the value list (horizontal bars and lines).
  void SetHorizontalOrientation();
  // A random number below Range from the library's repeatable generator.
  static int RandomInteger(int Range);
  // Whether a series without data shows sample points (in design, or when
  // RandomSampleDataAtRunTime is set).
  bool SampleDataAllowed() const;
  // Minimum X, X step, minimum Y, Y span and the first Y of sample points.
  void PrepareSampleRange(int Count, double& MinX, double& StepX, double& MinY, double& SpanY, double& FirstY);

  // ---- Drawing helpers ----
  // The first point drawn this paint.
  int FirstDrawnIndex() { return DrawsAscending() ? FirstVisible : LastVisible; }
  // The depth slot: ZOrder when set, else the one given this paint.
  int CurrentDepthIndex() const { return FZOrder >= 0 ? FZOrder : AutoZOrder; }
  // The series is the first active one of its depth slot.
  bool LeadsDepthGroup();
  // The pixel of a value on the horizontal, the vertical or the value axis.
  int HorizPixelOf(double Value);
  int VertPixelOf(double Value);
  int ValueAxisPixelOf(double Value);
  // The axis the main values are drawn against.
  TChartAxis* ValueAxis() const { return FVertical ? FVertAxisInUse : FHorizAxisInUse; }
  // The points of the chart's current page (all of them without paging); -1, -1
  // for no points.
  void PageIndexRange(int& First, int& Last);
  // Pixels of the widest line of a visible mark.
  int WidestVisibleMark();

  // ---- Marks ----
  // The text of point Index's mark: its item's own text, or as Style says.
  std::string BuildMarkText(int Index);
  // The point's share of the total, in PercentFormat (with the total: "x of y").
  std::string PercentMarkText(int Index, bool WithTotal);
  // Draws the marks of the visible points (every DrawEvery-th), keeping them apart.
  virtual void DrawVisibleMarks();

  // ---- Sources ----
  // The first source: a series, or a source component; nil for data added by code.
  TComponent* QueryDataSource() const { return FDataSources->Count() > 0 ? FDataSources->Items(0) : nullptr; }
  TComponent* DataSource() const { return QueryDataSource(); }
  // Makes Value the only source (nil: detaches the first one).
  void SetDataSource(TComponent* Value);
  // Every source, in order (a function may take several).
  TDataSourcesList* DataSources() const { return FDataSources.get(); }
  // Adds Source (Replace: in place of the others) and refills from it; returns
  // its index, -1 for nil or a source already there. A source the chart refuses
  // raises ChartException. Sources are borrowed.
  int ReplaceSources(TComponent* Source, bool Replace);
  // Appends without the checks of ReplaceSources; -1 for nil.
  int AttachSource(TComponent* Source);
  // Lets go of a source and refills from the others.
  void DetachSource(TComponent* Source);
  // Whether Source is another series this one takes points from.
  bool AcceptsAsSource(TComponent* Source);
  // Raises ChartException when Source is fed, directly or not, by this series.
  void GuardCircularSource(TChartSeries* Source);
  // Leaves the dependents of every source series.
  void UnlinkAllDependents();
  // Refills the points from the sources (not while updates are suspended).
  void RefreshFromSource();
  // The series this one feeds: told of every change of the points.
  void AddDependent(TChartSeries* Series);
  void RemoveDependent(TChartSeries* Series);
  TCustomSeriesList* Dependents() const { return FDependents.get(); }
  // Reads the points SavePointData wrote.
  void LoadPointData(TStream* Stream);

  // ---- Properties ----
  // Whether each point takes a palette colour (see SetColorEachPoint).
  bool ColorEachPoint() const { return FColorEachPoint; }
  // The source's field giving each point its colour (ColorSource) or its
  // label (XLabelsSource); setting either refills from the source.
  const std::string& ColorSource() const { return FColorSource; }
  void SetColorSource(const std::string& Value);
  // The mouse cursor over the series' points.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value) { FCursor = Value; }
  // Pixels the series is deep in a 3D chart; -1: its share of the chart's depth.
  int Depth() const { return FDepth; }
  void SetDepth(int Value) { ChangeInteger(FDepth, Value); }
  // Which axes the series is drawn against; setting repaints.
  THorizAxis HorizAxis() const { return FHorizAxis; }
  void SetHorizAxis(THorizAxis Value);
  TVertAxis VertAxis() const { return FVertAxis; }
  void SetVertAxis(TVertAxis Value);
  // The custom axes used with aCustomHorizAxis and aCustomVertAxis.
  TChartAxis* CustomHorizAxis() const { return FCustomHorizAxis; }
  void SetCustomHorizAxis(TChartAxis* Value);
  TChartAxis* CustomVertAxis() const { return FCustomVertAxis; }
  void SetCustomVertAxis(TChartAxis* Value);
  // The axes in use.
  TChartAxis* GetHorizAxis() const { return FHorizAxisInUse; }
  TChartAxis* GetVertAxis() const { return FVertAxisInUse; }
  // Sets the axes in use from HorizAxis, VertAxis and the custom axes.
  void ResolveAxes();
  // The labels beside the points.
  TSeriesMarks* Marks() const { return FMarks.get(); }
  void SetMarks(TSeriesMarks* Value) { FMarks->Assign(Value); }
  // Number formats of the percentages and the values in marks and legend.
  const std::string& PercentFormat() const { return FPercentFormat; }
  void SetPercentFormat(const std::string& Value) { ChangeString(FPercentFormat, Value); }
  const std::string& ValueFormat() const { return FValueFormat; }
  void SetValueFormat(const std::string& Value) { ChangeString(FValueFormat, Value); }
  const std::string& XLabelsSource() const { return FXLabelsSource; }
  void SetXLabelsSource(const std::string& Value);
  // Every value list of the series; X and Y are the first two.
  TChartValueLists* ValuesList() const { return FValueLists.get(); }
  // The X and Y values; setting copies a list's settings, not its values.
  TChartValueList* XValues() const { return FXValues; }
  void SetXValues(TChartValueList* Value) { ReplaceValueList(FXValues, Value); }
  TChartValueList* YValues() const { return FYValues; }
  void SetYValues(TChartValueList* Value) { ReplaceValueList(FYValues, Value); }
  // The value list (Y, or X for a horizontal series) and the position list
  // (the other one).
  TChartValueList* MainList() const { return FMainList; }
  TChartValueList* OtherList() const { return FOtherList; }
  // Whether the values run up the vertical axis (false: horizontal bars and lines).
  bool IsVertical() const { return FVertical; }
  // The series' depth slot in a 3D chart; -1: the chart assigns one.
  int ZOrder() const { return FZOrder; }
  void SetZOrder(int Value) { ChangeInteger(FZOrder, Value); }
  // Which changes of a source make this series follow at once.
  TSeriesRecalcOptions RecalcOptions() const { return FRecalcOptions; }
  void SetRecalcOptions(TSeriesRecalcOptions Value) { FRecalcOptions = Value; }
  // The function that computes the points from the sources; nil: none.
  TGrafFunction* FunctionType() const { return FFunction; }
  void SetFunctionType(TGrafFunction* Value) { AssignFunction(Value); }
  // Forgets the function without freeing it (the function moved away).
  void ForgetFunction(TGrafFunction* Function);

  // ---- Events ----
  // Before and after the points are drawn.
  TNotifyEvent AfterDrawValues;
  TNotifyEvent BeforeDrawValues;
  // See the event types above.
  TSeriesOnAfterAdd OnAfterAdd;
  TSeriesOnBeforeAdd OnBeforeAdd;
  TSeriesOnClear OnClearValues;
  TSeriesClick OnClick;
  TSeriesClick OnDblClick;
  TSeriesOnGetMarkText OnGetMarkText;
  // The mouse came onto or left the series' points.
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // ---- Plain state ----
  // A chart file leaves the points out (DontSaveData) or keeps them even for a
  // series with a source (ForceSaveData).
  bool DontSaveData = false;
  bool ForceSaveData = false;
  // The points were added by code or typed in, not made by a source or a
  // function: clearing the sources keeps them and no sample data replaces them.
  bool ManualData = false;
  // The points inside the axes this paint (see FindVisibleRange); -1 none.
  int FirstVisible = -1;
  int LastVisible = -1;
  // Sample points LoadDemoData makes; 0: the type's default.
  int SampleCount = 0;
  // The type draws in one series colour (pies draw each slice in its own).
  bool SingleColor = true;
  // The X values carry meaning (pies' do not): exports write them.
  bool XValuesMeaningful = true;
  // The depth slot the chart gave this paint.
  int AutoZOrder = 0;
  // A legend that makes the series' legend texts itself (nil: the chart's).
  TCustomChartLegend* LegendLink = nullptr;
  // Whether FindVisibleRange may skip the points outside the axes.
  bool CalcVisibleRange = true;
  // The first point past the axes is still drawn (a line leaving the chart).
  bool IncludePointAfterRange = false;
  // A function computed over the whole source gives one point (false: a
  // line across the source's range).
  bool SinglePointResults = true;
  // The series' front, middle and back depth this paint, in pixels.
  int StartZ = 0;
  int MiddleZ = 0;
  int EndZ = 0;
  // 3D series types place points in depth themselves and never share a slot.
  bool OwnDepth = false;
  // The mouse is over one of the series' points (for OnMouseEnter, OnMouseLeave).
  bool MouseInside = false;
  // The chart's cursor before this series changed it.
  TCursor ChartCursorBefore = crDefault;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // While stored points are read (the series loading, or its point data read
  // after the chart, as older files have them): each point's further values
  // are the stored ones, not those a type gives a point added by code.
  bool ReadingStoredPoints() const { return FReadingPoints || ComponentState().Contains(csLoading); }
  void ReplaceValueList(TChartValueList* Own, TChartValueList* Value);
  void SetMainAndOther(TChartValueList* Main, TChartValueList* Other, bool Vertical);
  void ReadDataSources(TReader* Reader);
  void WriteDataSources(TWriter* Writer);

  TColor FColor = clDefault;
  bool FColorEachPoint = false;
  std::unique_ptr<std::vector<TColor>> FColors;
  std::string FColorSource;
  TCursor FCursor = 0;
  std::unique_ptr<TDataSourcesList> FDataSources;
  int FDepth = -1;
  TChartAxis* FHorizAxisInUse = nullptr;
  TChartAxis* FVertAxisInUse = nullptr;
  std::string FXLabelsSource;
  std::unique_ptr<TCustomSeriesList> FDependents;
  std::unique_ptr<TSeriesMarks> FMarks;
  std::string FPercentFormat;
  std::unique_ptr<std::vector<std::string>> FPendingSourceNames;
  std::string FValueFormat;
  std::unique_ptr<TChartValueLists> FValueLists;
  TChartValueList* FXValues = nullptr;
  std::unique_ptr<TLabelsList> FLabels;
  TChartValueList* FYValues = nullptr;
  THorizAxis FHorizAxis = aBottomAxis;
  TChartAxis* FCustomHorizAxis = nullptr;
  TChartAxis* FCustomVertAxis = nullptr;
  int FZOrder = -1;
  TVertAxis FVertAxis = aLeftAxis;
  TSeriesRecalcOptions FRecalcOptions = {rOnDelete, rOnModify, rOnInsert, rOnClear};
  TGrafFunction* FFunction = nullptr;
  TColor FAutoColor = clDefault;
  int FUpdateCount = 0;
  TChartValueList* FMainList = nullptr;
  TChartValueList* FOtherList = nullptr;
  bool FVertical = true;
  bool FDestroyingSeries = false;
  bool FReadingPoints = false;
  // What AddXYPoint's short way needs to know of the series, in one byte.
  // psPlain: the lists are X and Y alone, Y a plain list, and there are
  // neither own colours nor labels. Set by the general way (InsertXYPoint);
  // cleared by whatever adds a list, a colour list or a label, so it may be
  // off while all that holds, never the reverse. psSuspended: FUpdateCount > 0.
  enum : unsigned char { psPlain = 1, psSuspended = 2 };
  unsigned char FPointState = 0;
  void PointsNotPlain() { FPointState &= static_cast<unsigned char>(~psPlain); }
  bool PointsArePlain() const;

  friend class TDataSourcesList;
  friend class TGrafFunction;
  friend class TLabelsList;
  friend class TChartValueList;
};

// Content tests of the point stream and the data exporters. A quick look
// (for a display) reads the first points only; EveryPoint reads them all,
// as whatever writes the points must, or a label, colour or X value past
// the first ones is not written.
bool HasExplicitXValues(TChartSeries* Series, bool EveryPoint = false);
bool HasOwnPointColors(TChartSeries* Series, bool EveryPoint = false);
bool HasPointLabels(TChartSeries* Series, bool EveryPoint = false);
// 1 explicit X values, 2 own colours, 4 labels, 8 custom mark positions.
int SeriesDataContents(TChartSeries* Series, bool EveryPoint = false);

// ============================================================================
// Functions
// ============================================================================

// A function's period counts points, or spans a range of X values.
enum TFunctionPeriodStyle { psNumPoints, psRange };
// Where a period's result point goes: at its first X, its middle or its last.
enum TFunctionPeriodAlign { paFirst, paCenter, paLast };
// Their names, for streaming and the editor.
const TEnumInfo& FunctionPeriodStyleEnumInfo();
const TEnumInfo& FunctionPeriodAlignEnumInfo();

// A function that computes a series' points from its sources (average,
// trend, ...), over periods of points or over the whole source.
class TGrafFunction : public TComponent {
  ZV_CLASS(TGrafFunction)
public:
  explicit TGrafFunction(TComponent* AOwner);
  ~TGrafFunction() override;

  // ---- Virtual operations, in slot order ----
  // Adds the result of points First..Last at Position.
  virtual void ComputePeriodPoint(TChartSeries* Source, int First, int Last, double Position);
  // One value over every point: a point in the middle of the source's range,
  // or a line across it (SinglePointResults off).
  virtual void ComputeWhole(TChartSeries* Source, TChartValueList* Other);
  // A result point for each period of the source.
  virtual void ComputeByPeriods(TChartSeries* Source, TChartValueList* Other);
  // Computes the parent's points from one source: by periods, or whole when
  // Period is 0. Other is the source's position list.
  virtual void RunCalculation(TChartSeries* Source, TChartValueList* Other);
  // The class name of the form that edits the function's options.
  virtual std::string EditorFormClassName() const { return "TGrafFunctionEditor"; }
  // Prepares a gallery miniature's sample series.
  virtual void SetupGalleryPreview(TCustomAxisPanel* Chart);
  // Over First..Last; (-1, -1) is every point.
  virtual double ComputeValue(TChartSeries*, int, int) { return 0; }
  // The value at point Index over several sources (sum, average ... of each's point).
  virtual double ComputeValueMany(TCustomSeriesList*, int) { return 0; }

  // ---- Dynamic operations ----
  // The parent series' points were cleared.
  virtual void SeriesCleared() {}
  // Whether the series may feed the function (one that needs further value
  // lists refuses others).
  virtual bool AcceptsSource(TChartSeries*) { return true; }
  // Fills the parent series from Source, or from all sources when there are
  // several; nothing while recalculation is suspended.
  virtual void ComputeFrom(TChartSeries* Source);

  // Points per period (psNumPoints) or a span of X values (psRange); 0 computes
  // one value over the whole source.
  double Period() const { return FPeriod; }
  void SetPeriod(double Value);
  // How Period counts, and where each period's point goes; setting recomputes.
  TFunctionPeriodStyle PeriodStyle() const { return FPeriodStyle; }
  void SetPeriodStyle(TFunctionPeriodStyle Value);
  TFunctionPeriodAlign PeriodAlign() const { return FPeriodAlign; }
  void SetPeriodAlign(TFunctionPeriodAlign Value);
  // The period without a check or recomputing (a type's constructor).
  void StorePeriod(double Value) { FPeriod = Value; }
  // The series whose points the function computes.
  TChartSeries* ParentSeries() const { return FParent; }
  // Refills the parent series from its sources (not while suspended).
  void Recompute();
  // While several settings change: no recomputing until ResumeRecalc, which
  // recomputes once.
  void SuspendRecalc() { FUpdating = true; }
  void ResumeRecalc();
  bool Updating() const { return FUpdating; }
  // The series the function fills (nil: none); the series then owns it.
  void AttachToSeries(TChartSeries* Series);
  // The source's list named by the parent's ValueSource, else its main list.
  TChartValueList* SourceValueList(TChartSeries* Source);
  // A point of the parent series: Value on the value axis at Position.
  void AddResultPoint(bool Vertical, double Value, double Position);
  // One result point per point of the longest source, over all sources.
  void ComputeMany(TChartSeries* Source);

  // Whether a period means anything to the function (false: computed whole).
  bool PeriodUsable = true;
  // The function makes its points from nothing (no source to choose).
  bool NoSourceRequired = false;
  // The function takes one source only (the editor offers a single choice).
  bool SingleSource = false;
  // The editor hides the choice of the source's value list.
  bool HideSourceList = false;

  // Copies the period settings.
  void Assign(TPersistent* Source) override;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;

private:
  friend class TChartSeries;
  double FPeriod = 0;
  TFunctionPeriodStyle FPeriodStyle = psNumPoints;
  TFunctionPeriodAlign FPeriodAlign = paCenter;
  TChartSeries* FParent = nullptr;
  bool FUpdating = false;
};

// The base of functions computed over a moving window of Period points.
class TGrafMovingFunction : public TGrafFunction {
  ZV_CLASS(TGrafMovingFunction)
public:
  // Starts with a period of one point, from a single source.
  explicit TGrafMovingFunction(TComponent* AOwner);
  // A result at each point from the Period-th on, over the Period points
  // ending there.
  void RunCalculation(TChartSeries* Source, TChartValueList* Other) override;
};

// ============================================================================
// Series lists, groups and axis items
// ============================================================================

class TSeriesGroups;

// The chart's own series list, with its groups.
// It does not own the series (the chart does); it owns the groups.
class TChartSeriesList : public TCustomSeriesList {
public:
  explicit TChartSeriesList(TCustomAxisPanel* Owner);
  ~TChartSeriesList() override;
  std::string ClassName() const override { return "TChartSeriesList"; }

  // Puts another series in a place (the editor changing a series' type).
  void SetSeriesAt(int Index, TChartSeries* Series) { SetItemAt(Index, Series); }
  // Removes every point of every series.
  void EmptyEverySeries();
  // The named groups of series.
  TSeriesGroups* Groups() const { return FGroups.get(); }
  // A new, empty group.
  class TSeriesGroup* AddGroup(const std::string& Name);

private:
  std::unique_ptr<TSeriesGroups> FGroups;
};

// Walks a series list by index.
class TSeriesEnumerator : public TObject {
public:
  explicit TSeriesEnumerator(TChartSeriesList* List) : FList(List) {}
  // Steps to the next series; false past the last.
  bool MoveNext();
  // The series stepped to.
  TChartSeries* Current() const { return FList->ItemAt(FIndex); }

private:
  int FIndex = -1;
  TChartSeriesList* FList;
};

// Whether all, none or some of a group's series are active.
enum TSeriesGroupActive { gaYes, gaNo, gaSome };
// Its names, for streaming and the editor.
const TEnumInfo& SeriesGroupActiveEnumInfo();

// A named set of series that can be switched on and off together.
class TSeriesGroup : public TCollectionItem {
  ZV_CLASS(TSeriesGroup)
public:
  explicit TSeriesGroup(TCollection* Collection);
  ~TSeriesGroup() override;
  // The group's name in the editor.
  const std::string& Name() const { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  // The group's members; setting copies the list.
  TCustomSeriesList* Series() const { return FSeries.get(); }
  void SetSeries(TCustomSeriesList* Value);
  // Whether all, none or some members are active; gaYes or gaNo sets them all.
  TSeriesGroupActive GetActive() const;
  void SetActive(TSeriesGroupActive Value);
  // The members stream as a list of references to the chart's series.
  void DefineProperties(TFiler* Filer) override;

private:
  friend class TSeriesGroups;
  std::string FName;
  std::unique_ptr<TCustomSeriesList> FSeries;
  TCustomAxisPanel* FChart = nullptr;
  // The member references read from a stream, resolved once the series are there.
  std::vector<std::string> FStoredSeries;
};

// The chart's series groups.
class TSeriesGroups : public TOwnedCollection {
  ZV_CLASS(TSeriesGroups)
public:
  explicit TSeriesGroups(TPersistent* Owner);
  // The first group holding the series; -1 when none does.
  int GroupIndexOf(const TChartSeries* Series) const;
  // The group at a position.
  TSeriesGroup* GroupAt(int Index) const { return static_cast<TSeriesGroup*>(Items(Index)); }
  // Takes the series out of every group.
  void RemoveSeries(const TChartSeries* Series);
  // Replaces these groups with groups read from a stream (without owner),
  // finding their members among the owner chart's series. A reference that
  // finds no series, or names one twice in a group, goes through the
  // reader's error hook; unless that handles it, EReadError is raised and
  // these groups stay as they were.
  void TakeStored(TSeriesGroups& Stored, TReader& Reader);
};

// The title with column separators as blanks, or the name, or "Series<n>".
std::string SeriesDisplayName(TChartSeries* Series);
// Fills List with the series the editor shows, by display name (Titles) or
// component name, each with its series as the object.
void FillSeriesNameList(TStrings* List, TCustomSeriesList* Series, bool Titles);
// Draws the gallery icon of an object's class at (X, Y), if it has one.
void DrawClassBitmap(TCanvas* Canvas, const TObject* Object, int X, int Y);

class TAxisItems;

// One custom label of an axis.
class TAxisItem : public TGrafCustomShape {
  ZV_CLASS(TAxisItem)
public:
  // Transparent by default: the text alone over the chart.
  explicit TAxisItem(TCustomGrafPanel* Panel = nullptr);
  // Where the label sits, in axis values.
  double Value() const { return FValue; }
  void SetValue(double Value);
  // The label's text; empty: the value formatted as the axis formats it.
  const std::string& Text() const { return FText; }
  void SetText(const std::string& Value);
  // The list holding the item.
  TAxisItems* Owner = nullptr;

private:
  double FValue = 0;
  std::string FText;
};

// Custom labels of an axis (value, text, font), used instead of the
// computed labels when there are any.
class TAxisItems : public TObject {
public:
  explicit TAxisItems(TChartAxis* Axis);
  ~TAxisItems() override;
  std::string ClassName() const override { return "TAxisItems"; }
  // The labels, in the order they were added.
  int Count() const { return static_cast<int>(FItems.size()); }
  TAxisItem* ItemAt(int Index) const { return FItems[static_cast<size_t>(Index)].get(); }
  // A new label at Value; repaints the chart.
  TAxisItem* Add(double Value, const std::string& Text = "");
  // Replaces the labels and their format by Other's.
  void CopyItemsFrom(const TAxisItems* Other);
  // Frees every item and repaints the axis' chart.
  void Clear();
  // The look of the axis' labels, custom or not: its visibility is the axis'
  // Labels, its font LabelsFont.
  TGrafShape* Format() const { return FFormat.get(); }
  // The axis the labels belong to.
  TChartAxis* Axis() const { return FAxis; }

private:
  TChartAxis* FAxis;
  std::vector<std::unique_ptr<TAxisItem>> FItems;
  std::unique_ptr<TGrafShape> FFormat;
};

// A grid pen that may sit between the ticks, at a depth of its own.
class TAxisGridPen : public TDottedGrayPen {
public:
  explicit TAxisGridPen(TNotifyEvent OnChange = {});
  std::string ClassName() const override { return "TAxisGridPen"; }
  void Assign(const TGraphicsObject* Source) override;
  // Grid lines drawn halfway between the labels instead of at them.
  bool BetweenTicks() const { return FBetweenTicks; }
  void SetBetweenTicks(bool Value);
  // How far, in percent of the chart's depth, the side grid lines reach in
  // 3D; ZPositionDefault is the value left out when stored.
  double ZPosition() const { return FZPosition; }
  void SetZPosition(double Value);
  double ZPositionDefault = 0;

private:
  bool FBetweenTicks = false;
  double FZPosition = 0;
};

// ============================================================================
// Axes
// ============================================================================

// A vertical axis' labels against the axis line, or against the far edge
// of their space.
enum TAxisLabelAlign { alDefault, alOpposite };
// What an axis labels: chosen from its series (text when they have point
// labels, else values), nothing, values at steps, the series' mark texts,
// or the point labels.
enum TAxisLabelStyle { talAuto, talNone, talValue, talMark, talText };
// How an axis line is drawn in 3D: a line, a cylinder or a flat bar.
enum TPenLineMode { lmLine, lmCylinder, lmRectangle };
// Their names, for streaming and the editor.
const TEnumInfo& AxisLabelAlignEnumInfo();
const TEnumInfo& AxisLabelStyleEnumInfo();
const TEnumInfo& PenLineModeEnumInfo();

// Axis events: a label is about to be drawn (its place and text may change,
// or it may be skipped); a label's text is made (for a series' point, or
// for a value with Series nil); the next label's value is asked for (Stop
// ends the labels).
using TAxisDrawLabelEvent =
    std::function<void(TChartAxis* Sender, int& X, int& Y, int& Z, std::string& Text, bool& DrawLabel)>;
using TAxisOnGetLabel =
    std::function<void(TChartAxis* Sender, TChartSeries* Series, int ValueIndex, std::string& LabelText)>;
using TAxisOnGetNextLabel = std::function<void(TChartAxis* Sender, int LabelIndex, double& LabelValue, bool& Stop)>;

// An axis's title text and its look.
class TChartAxisTitle : public TGrafCustomShape {
  ZV_CLASS(TChartAxisTitle)
public:
  explicit TChartAxisTitle(TCustomGrafPanel* Panel = nullptr);
  void Assign(TPersistent* Source) override;
  // Degrees the title is turned, counter-clockwise.
  int Angle() const { return FAngle; }
  void SetAngle(int Value);
  // The text drawn beside the axis; empty hides the title.
  const std::string& Caption() const { return FCaption; }
  void SetCaption(const std::string& Value);
  // The angle a title of this axis starts with (90 left, 270 right),
  // left out when stored.
  int DefaultAngle = 0;

private:
  int FAngle = 0;
  std::string FCaption;
};

// The axis line's pen: 2 pixels wide by default, with a line mode.
class TChartAxisPen : public TChartPen {
public:
  explicit TChartAxisPen(TNotifyEvent OnChange = {});
  std::string ClassName() const override { return "TChartAxisPen"; }
  void Assign(const TGraphicsObject* Source) override;
  // How the line is drawn in 3D.
  TPenLineMode LineMode() const { return FLineMode; }
  void SetLineMode(TPenLineMode Value);

private:
  TPenLineMode FLineMode = lmLine;
};

// One axis: its scale (automatic or set, linear or logarithmic), labels,
// ticks, grid and place; maps values to pixels and back.
class TChartAxis : public TCollectionItem {
  ZV_CLASS(TChartAxis)
public:
  // The collection's owner is the chart; the axis joins the collection only
  // when the chart already has its six standard axes.
  explicit TChartAxis(TCollection* Collection);
  ~TChartAxis() override;

  // ---- New virtual operations, in slot order ----
  // The style talAuto stands for on this axis.
  virtual TAxisLabelStyle ResolveLabelStyle();
  // The axis runs from its maximum to its minimum.
  virtual void SetInverted(bool Value);
  // A label's text for Value: the number or date format, the chart's
  // OnGetAxisLabel, and line breaks for LabelsMultiLine.
  virtual std::string FormatLabelValue(double Value);

  // ---- Properties ----
  // The scale follows the series' values; setting it sets both ends' flags.
  bool Automatic() const { return FAutomatic; }
  void SetAutomatic(bool Value);
  // One end follows the series while the other stays as set.
  bool AutomaticMaximum() const { return FAutomaticMaximum; }
  void SetAutomaticMaximum(bool Value);
  bool AutomaticMinimum() const { return FAutomaticMinimum; }
  void SetAutomaticMinimum(bool Value);
  // The smallest label step in axis values (for a date-time axis in days); 0
  // lets the axis choose.
  double Increment() const { return FIncrement; }
  void SetIncrement(double Value);
  // The ends of the scale: set by the user, or the series' extremes.
  double Maximum() const { return FMaximum; }
  void SetMaximum(double Value);
  double Minimum() const { return FMinimum; }
  void SetMinimum(double Value);
  // A logarithmic scale, to the base LogarithmicBase.
  bool Logarithmic() const { return FLogarithmic; }
  void SetLogarithmic(bool Value);
  double LogarithmicBase() const { return FLogarithmicBase; }
  void SetLogarithmicBase(double Value);
  // Pixels kept free beyond each end of the scale.
  int MaximumOffset() const { return FMaximumOffset; }
  void SetMaximumOffset(int Value);
  int MinimumOffset() const { return FMinimumOffset; }
  void SetMinimumOffset(int Value);
  // The axis line.
  TChartAxisPen* Axis() const { return FAxisPen.get(); }
  void SetAxis(TChartPen* Value) { FAxisPen->Assign(Value); }
  // Where the axis sits in a 3D chart's depth, percent (100: at the back).
  double ZPosition() const { return FZPosition; }
  void SetZPosition(double Value);
  // The text beside the axis and its look.
  TChartAxisTitle* Title() const { return FTitle.get(); }
  void SetTitle(TChartAxisTitle* Value) { FTitle->Assign(Value); }
  // Pixels reserved for the title (TitleSize) and the labels (LabelsSize); 0
  // sizes them to their text.
  int TitleSize() const { return FTitleSize; }
  void SetTitleSize(int Value);
  // The grid lines across the chart at the labels.
  TAxisGridPen* Grid() const { return FGrid.get(); }
  void SetGrid(TChartPen* Value) { FGrid->Assign(Value); }
  // Grid lines halfway between the labels.
  bool GridCentered() const { return FGrid->BetweenTicks(); }
  void SetGridCentered(bool Value) { FGrid->SetBetweenTicks(Value); }
  // Where a vertical axis' labels are aligned.
  TAxisLabelAlign LabelsAlign() const { return FLabelsAlign; }
  void SetLabelsAlign(TAxisLabelAlign Value);
  // Labels in two staggered rows, so that twice as many fit.
  bool LabelsAlternate() const { return FLabelsAlternate; }
  void SetLabelsAlternate(bool Value);
  // Degrees, counter-clockwise.
  int LabelsAngle() const { return FLabelsAngle; }
  void SetLabelsAngle(int Value);
  // Labels given by the program; when there are any, they replace the computed ones.
  TAxisItems* LabelItems() const { return FLabelItems.get(); }
  // Whether labels are drawn at all.
  bool Labels() const;
  void SetLabels(bool Value);
  // The labels' font.
  TGrafFont* LabelsFont() const;
  void SetLabelsFont(TGrafFont* Value);
  // Labels at the very ends of the axis are drawn too.
  bool LabelsOnAxis() const { return FLabelsOnAxis; }
  void SetLabelsOnAxis(bool Value);
  // The least gap between labels, percent of a label's size: fewer labels
  // when they would come closer. Below 0 raises AxisException.
  int LabelsSeparation() const { return FLabelsSeparation; }
  void SetLabelsSeparation(int Value);
  int LabelsSize() const { return FLabelsSize; }
  void SetLabelsSize(int Value);
  // What the axis labels.
  TAxisLabelStyle LabelStyle() const { return FLabelStyle; }
  void SetLabelStyle(TAxisLabelStyle Value);
  // A label such as "1E5" is drawn with its exponent raised, as a power of ten.
  bool LabelsExponent() const { return FLabelsExponent; }
  void SetLabelsExponent(bool Value);
  // Blanks in a label break it into lines.
  bool LabelsMultiLine() const { return FLabelsMultiLine; }
  void SetLabelsMultiLine(bool Value);
  // The number format of value labels.
  const std::string& AxisValuesFormat() const { return FAxisValuesFormat; }
  void SetAxisValuesFormat(const std::string& Value);
  // The format of date-time labels; empty: one that suits the axis' range.
  const std::string& DateTimeFormat() const { return FDateTimeFormat; }
  void SetDateTimeFormat(const std::string& Value);
  // Date-time labels fall on whole days, months and years.
  bool ExactDateTime() const { return FExactDateTime; }
  void SetExactDateTime(bool Value);
  // Value labels fall on multiples of the step rather than starting at the maximum.
  bool RoundFirstLabel() const { return FRoundFirstLabel; }
  void SetRoundFirstLabel(bool Value);
  // Grid lines at the minor ticks (hidden by default).
  TChartHiddenPen* MinorGrid() const { return FMinorGrid.get(); }
  void SetMinorGrid(TChartPen* Value) { FMinorGrid->Assign(Value); }
  // Minor ticks between two labels; tick lengths are pixels.
  int MinorTickCount() const { return FMinorTickCount; }
  void SetMinorTickCount(int Value);
  int MinorTickLength() const { return FMinorTickLength; }
  void SetMinorTickLength(int Value);
  // The pens of the minor ticks, the ticks outside the axis line and the ticks
  // inside it (towards the chart).
  TDarkGrayPen* MinorTicks() const { return FMinorTicks.get(); }
  void SetMinorTicks(TChartPen* Value) { FMinorTicks->Assign(Value); }
  TDarkGrayPen* Ticks() const { return FTicks.get(); }
  void SetTicks(TChartPen* Value) { FTicks->Assign(Value); }
  TDarkGrayPen* TicksInner() const { return FTicksInner.get(); }
  void SetTicksInner(TChartPen* Value) { FTicksInner->Assign(Value); }
  // Lengths of the inner and outer ticks, pixels.
  int TickInnerLength() const { return FTickInnerLength; }
  void SetTickInnerLength(int Value);
  int TickLength() const { return FTickLength; }
  void SetTickLength(int Value);
  // Ticks only where a label is drawn (else at every step, labelled or not).
  bool TickOnLabelsOnly() const { return FTickOnLabelsOnly; }
  void SetTickOnLabelsOnly(bool Value);
  // The axis runs from its maximum to its minimum.
  bool Inverted() const { return FInverted; }
  // Stores without repaint (polar series).
  void StoreInverted(bool Value) { FInverted = Value; }
  // Whether the axis runs across the chart (bottom and top axes, and custom
  // axes made so).
  bool Horizontal() const { return FHorizontal; }
  void SetHorizontal(bool Value);
  // The axis sits at the top or the right instead of the bottom or the left.
  bool OtherSide() const { return FOtherSide; }
  void SetOtherSide(bool Value);
  // The chart the axis belongs to.
  TCustomAxisPanel* ParentChart() const { return FParentChart; }
  // Whether the axis is drawn (the chart's AxisVisible hides every axis).
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Where the axis starts and ends, percent of the chart's length along it.
  double StartPosition() const { return FStartPosition; }
  void SetStartPosition(double Value);
  double EndPosition() const { return FEndPosition; }
  void SetEndPosition(double Value);
  // How far the axis line sits from its side of the chart, in PositionUnits.
  double PositionPercent() const { return FPositionPercent; }
  void SetPositionPercent(double Value);
  // Whether PositionPercent is a percentage or pixels.
  TGrafUnits PositionUnits() const { return FPositionUnits; }
  void SetPositionUnits(TGrafUnits Value);
  // Borrowed: the axis whose scale this one copies.
  TChartAxis* MasterAxis() const { return FMasterAxis; }
  void SetMasterAxis(TChartAxis* Value) { FMasterAxis = Value; }
  // Before each label is drawn.
  TAxisDrawLabelEvent OnDrawLabel;

  // ---- Scale state ----
  // Pixels across the axis of its line, its title and its labels (this paint).
  int AxisLinePos = 0;
  int TitlePos = 0;
  int LabelsPos = 0;
  // The series on the axis hold dates and times (this paint).
  bool IsDateTimeAxis = false;
  // The scale this paint: pixels per unit (of the logarithm for a logarithmic
  // axis), the middle pixel, whether it runs along the depth.
  double PixelsPerLnUnit = 0;
  double PixelsPerUnit = 0;
  int CenterPixel = 0;
  bool RunsAlongDepth = false;
  // The range drawn this paint (the Work values) and its logarithms.
  double LnMaximum = 0;
  double LnMinimum = 0;
  double WorkMaximum = 0;
  double WorkMinimum = 0;
  double WorkRange = 0;
  double LnRange = 0;
  // The range is empty: every value maps to CenterPixel.
  bool RangeIsZero = true;
  // A series list kept with the axis for the program's use; the library
  // leaves it empty.
  std::unique_ptr<TCustomSeriesList> LabelSeries;
  // Whether the axis is drawn this paint.
  bool ShownNow = false;
  // ZPosition in pixels of depth, this paint.
  int DepthPixel = 0;
  // Set while the walls redraw an axis over the series: its grid on the back
  // wall or on the side wall is left out.
  bool SuppressBackGrid = false;
  bool SuppressSideGrid = false;
  // Drawn before the grid lines (a grid band tool's stripes).
  std::function<void(TChartAxis*)> GridBandHook;
  // The pixels the scale runs between and their distance, this paint.
  int StartPixel = 0;
  int EndPixel = 0;
  int AxisLength = 0;
  // The pixels of the ticks drawn in the last paint (tools align with them).
  std::vector<int> TickPositions;

  // ---- Conversions ----
  // Everything the conversions below read: axes with equal mappings put
  // every value on the same pixel.
  struct TPixelMapping {
    bool Linear = true, Horizontal = false, Inverted = false, ZeroRange = true;
    int (TChartAxis::*PosX)(double) const = nullptr;
    int (TChartAxis::*PosY)(double) const = nullptr;
    int Center = 0, Start = 0, End = 0;
    double Minimum = 0, Maximum = 0, PerUnit = 0, LnMin = 0, LnMax = 0, PerLnUnit = 0;
    bool operator==(const TPixelMapping&) const = default;
  };
  // The axis' mapping now.
  TPixelMapping PixelMapping() const {
    return {FLinearMap, FHorizontal, FInverted,   RangeIsZero,   FPosX,     FPosY,     CenterPixel,    StartPixel,
            EndPixel,   WorkMinimum, WorkMaximum, PixelsPerUnit, LnMinimum, LnMaximum, PixelsPerLnUnit};
  }
  // The linear scale is computed in line: series convert every point.
  int ValueToPixelX(double Value) const { return FLinearMap ? LinearPixel(Value, FInverted) : (this->*FPosX)(Value); }
  int ValueToPixelY(double Value) const { return FLinearMap ? LinearPixel(Value, !FInverted) : (this->*FPosY)(Value); }
  int ValueToPixel(double Value) const { return FHorizontal ? ValueToPixelX(Value) : ValueToPixelY(Value); }
  // ValueToPixel of Count values at once (the same pixels; the linear scale
  // in a loop the compiler can vectorise).
  void ValuesToPixels(const double* Values, int Count, int* Pixels) const;
  // The smallest and largest of the pixels ValuesToPixels gives Count > 0
  // values, from the values' extremes alone where the scale keeps their
  // order (linear, no NaN among them); false when it cannot tell so.
  bool PixelSpanOf(const double* Values, int Count, int& Lo, int& Hi) const;
  // The axis value at a chart pixel along the axis.
  double PixelToValue(int Pixel) const;
  // The pixels a span of axis values takes; 0 for a span of 0 or less.
  int SizeToPixels(double Span) const;
  // Picks the conversions for the scale's kind (linear, logarithmic, depth).
  void ChooseMappingFunctions();

  // ---- Range and positions ----
  // Sets both ends (in either order) and switches automatic scaling off; axes
  // with this one as master follow.
  void SetRange(double AMin, double AMax);
  // Puts back a saved scale: the three automatic flags, then both ends
  // without switching automatic scaling off.
  void RestoreScale(bool Auto, bool AutoMin, bool AutoMax, double AMin, double AMax);
  // Takes the series' extremes for the automatic ends, then recomputes the scale.
  void UpdateMinMax();
  // Sets the automatic ends of AMin and AMax to the series' extremes.
  void ComputeAutoMinMax(double& AMin, double& AMax);
  // The scale's factors from the Work range and the axis length.
  void RecalcRange();
  // Start and end pixels from the chart area and the start and end positions.
  void ComputeEndPixels();
  // Length and middle from the start and end pixels.
  void RecalcSizeAndCenter();
  // Widens the range so that Insets pixels stay free at each end (series margins).
  void ReserveEndInsets(const TRect& Insets);
  // A line position moved into R by PositionPercent.
  int ShiftByPosition(int Pos, const TRect& R) const;
  // The side of R the axis stands on.
  int EdgeOfRect(const TRect& R) const;
  // Moves both ends by Delta (axis values), switching automatic scaling off;
  // with Check only while the series reach beyond the end it moves towards.
  void ShiftRange(bool Check, double Delta);
  // ZPosition in pixels, for the chart's size now.
  int DepthPixelOf() const;
  // The text alignment and the line position of a depth axis' labels.
  unsigned DepthAxisAlignment() const;
  int DepthAxisLinePos() const;
  // Whether the axis is one of the chart's custom axes (not one of the six).
  bool IsCustomAxis() const;
  // Whether the axis runs along the depth.
  bool IsDepthAxis() const { return RunsAlongDepth; }
  // Whether the first active series on the axis has date-time values there.
  bool ShowsDateTime();
  // The value at the pixel where the axis starts / ends.
  double StartValue() const;
  double EndValue() const;

  // ---- Label steps and texts ----
  // The step between value labels: Increment, or more where labels would not
  // fit LabelsSeparation apart.
  double ComputeLabelStep();
  // The label step for Count labels that fit along the axis.
  double LabelStepForCount(int Count);
  // LabelStyle, with talAuto resolved.
  TAxisLabelStyle EffectiveLabelStyle();
  // Pixels of the widest label this scale draws.
  int WidestLabelWidth();
  // Pixels the labels take across the axis (LabelsSize or measured; twice for
  // alternate rows).
  int LabelsAreaWidth();
  // Pixels the line and the outer ticks take across the axis.
  int TicksAreaWidth() const;
  // Places title, labels and line at R's edge and takes their room out of R.
  void FitIntoRect(TRect& R, bool Inflate);
  // The lines of a text split by LineSeparator.
  static int TextLineCount(const std::string& Text);
  // The smallest 1, 2 or 5 times a power of ten at or above X (1 for X <= 0).
  static double NextNiceStep(double X);
  // Pixels Value's label takes along the axis.
  int LabelExtent(double Value);

  // ---- Drawing ----
  // Draws title, labels, line, ticks and grid; PlaceLine first sets the line
  // position from the chart area.
  void DrawAxis(bool PlaceLine);
  // Draws the title, or a label's text, at a pixel.
  void DrawTitleText(int X, int Y);
  void DrawLabelText(int X, int Y, int Angle, const std::string& Text, TGrafCustomShape* Format);
  // The rectangle of the line and labels, for the mouse.
  TRect GetBoundsRect() const;
  // Chart pixel (X, Y) lies on the shown axis with its labels.
  bool ContainsPoint(int X, int Y);
  // Draws the axis once over another range and place (a polar series' radius
  // axis), then puts its own scale back.
  void DrawCustomRange(double AMin, double AMax, double AIncrement, int AStartPixel, int AEndPixel, int AAxisLinePos,
                       int ALabelsPos, int ATitlePos, bool GridVisible);
  // Moves T one label step on (a calendar step for exact date-time axes).
  void StepByIncrement(bool Forward, double& T, int StepIndex, double Inc);

  // Direct copies of the settings, without repaint.
  void Assign(TPersistent* Source) override;
  // The title's caption, else the collection's name for the axis.
  std::string DisplayName() const override;

protected:
  // Standard axes of a chart: not in any collection.
  TChartAxis(TCustomAxisPanel* Chart, bool Standard);
  void Init(TCustomAxisPanel* Chart);
  TCanvas3D* Canvas() const;
  void Changed();

  int LinearXPos(double Value) const;
  int LinearYPos(double Value) const;
  int FastLinearXPos(double Value) const;
  int FastLinearYPos(double Value) const;
  int LogXPos(double Value) const;
  int LogYPos(double Value) const;
  int DepthPos(double Value) const;

private:
  double DateTimeStepFor(int Count);
  double ValueStepFor(int Count);
  bool SomeSeriesHasFewPoints(int Count);
  std::string LabelTextFor(double Value, bool WithEvent);
  void PlaceLabel(int P, const std::string& Text, TGrafCustomShape* Format);
  void PlaceTitle();
  void DrawValueLabel(double Value);
  void DrawDefaultLabels(double Inc, int StepIndex);
  void DrawLogLabels();
  void DrawCustomLabels(double Inc, int StepIndex);
  void DrawSeriesLabels(TAxisLabelStyle Style);
  void DrawDepthLabels();
  void DrawItemLabels();
  void DrawLineTicksGrid();
  void DrawTick(int Pos, int Offset, int Length, int WallOffset);
  void DrawGridLine(int Pos);
  void DrawMinorMarks(bool Grid);
  void DrawExponentText(int X, int Y, int Z, const std::string& Text);
  int FontHeight();

  bool FAutomatic = true;
  bool FAutomaticMaximum = true;
  bool FAutomaticMinimum = true;
  double FIncrement = 0;
  double FMaximum = 0;
  double FMinimum = 0;
  bool FLogarithmic = false;
  double FLogarithmicBase = 10;
  int FMaximumOffset = 0;
  int FMinimumOffset = 0;
  std::unique_ptr<TChartAxisPen> FAxisPen;
  double FZPosition = 0;
  std::unique_ptr<TChartAxisTitle> FTitle;
  int FTitleSize = 0;
  std::unique_ptr<TAxisGridPen> FGrid;
  TAxisLabelAlign FLabelsAlign = alDefault;
  bool FLabelsAlternate = false;
  int FLabelsAngle = 0;
  std::unique_ptr<TAxisItems> FLabelItems;
  bool FLabelsOnAxis = true;
  int FLabelsSeparation = 10;
  int FLabelsSize = 0;
  TAxisLabelStyle FLabelStyle = talAuto;
  bool FLabelsExponent = false;
  bool FLabelsMultiLine = false;
  std::string FAxisValuesFormat;
  std::string FDateTimeFormat;
  bool FExactDateTime = true;
  bool FRoundFirstLabel = true;
  std::unique_ptr<TChartHiddenPen> FMinorGrid;
  int FMinorTickCount = 3;
  int FMinorTickLength = 2;
  std::unique_ptr<TDarkGrayPen> FMinorTicks;
  std::unique_ptr<TDarkGrayPen> FTicks;
  std::unique_ptr<TDarkGrayPen> FTicksInner;
  int FTickInnerLength = 0;
  int FTickLength = 4;
  bool FTickOnLabelsOnly = true;
  bool FInverted = false;
  bool FHorizontal = false;
  bool FOtherSide = false;
  TCustomAxisPanel* FParentChart = nullptr;
  bool FVisible = true;
  double FStartPosition = 0;
  double FEndPosition = 100;
  double FPositionPercent = 0;
  TGrafUnits FPositionUnits = muPercent;
  TChartAxis* FMasterAxis = nullptr;

  // Linear pixel measured from the start pixel, or back from the end pixel.
  int LinearPixel(double Value, bool FromEnd) const {
    if (RangeIsZero) return CenterPixel;
    const double d = (Value - WorkMinimum) * PixelsPerUnit;
    return ClampAxisPixel(FromEnd ? EndPixel - d : StartPixel + d);
  }

  bool FLinearMap = true;
  int (TChartAxis::*FPosX)(double) const = &TChartAxis::LinearXPos;
  int (TChartAxis::*FPosY)(double) const = &TChartAxis::LinearYPos;
  int FAlternateRow = 0;
  bool FExponentOff = false;
  bool FDetachLabelEvent = false;

  friend class TCustomAxisPanel;
};

// An axis along the chart's depth (3D): it counts series unless its
// labels show values.
class TChartDepthAxis : public TChartAxis {
  ZV_CLASS(TChartDepthAxis)
public:
  explicit TChartDepthAxis(TCollection* Collection);
  // Values when an active series spreads in depth by its values (3D types),
  // else the series' titles.
  TAxisLabelStyle ResolveLabelStyle() override;
  // The other depth axis of the chart follows.
  void SetInverted(bool Value) override;

protected:
  friend class TCustomAxisPanel;
  TChartDepthAxis(TCustomAxisPanel* Chart, bool Standard) : TChartAxis(Chart, Standard) {}
};

// ============================================================================
// Axes lists and tool bases
// ============================================================================

// All axes of a chart, the six standard ones first, then the custom ones.
class TChartAxes : public TObject {
public:
  explicit TChartAxes(TCustomAxisPanel* Chart) : FChart(Chart) {}
  ~TChartAxes() override;
  std::string ClassName() const override { return "TChartAxes"; }

  // The axes, by position: bottom, top, left, right, depth, depth top, then custom.
  int Count() const { return static_cast<int>(FItems.size()); }
  TChartAxis* AxisAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TChartAxis* operator[](int Index) const { return AxisAt(Index); }
  // -1 when the axis is not the chart's.
  int IndexOf(const TChartAxis* Axis) const;
  // An axis joins or leaves the list as it is made or freed.
  void Add(TChartAxis* Axis) { FItems.push_back(Axis); }
  void Remove(TChartAxis* Axis);
  // Frees every axis (each removes itself), then empties the list.
  void Clear();
  // The standard axes by side.
  TChartAxis* GetLeftAxis() const;
  TChartAxis* GetTopAxis() const;
  TChartAxis* GetRightAxis() const;
  TChartAxis* GetBottomAxis() const;
  TChartAxis* GetDepthAxis() const;
  TChartAxis* GetDepthTopAxis() const;
  // The chart's AxisBehind and AxisVisible, reached through the list.
  bool GetBehind() const;
  void SetBehind(bool Value);
  bool GetVisible() const;
  void SetVisible(bool Value);
  // The chart the axes belong to.
  TCustomAxisPanel* Chart() const { return FChart; }
  // Walks the axes in order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

  // The linear conversions round without holding the pixels to AxisPixelLimit
  // (for charts whose values never map that far).
  bool FastCalc = false;
  // A tool may claim extra room beside axes: returns the size to use.
  std::function<int(TChartAxis* Axis, int Proposed)> AxisSizeCallback;

private:
  TCustomAxisPanel* FChart;
  std::vector<TChartAxis*> FItems;
};

// The custom axes as a streamed collection.
class TChartCustomAxes : public TOwnedCollection {
  ZV_CLASS(TChartCustomAxes)
public:
  // Owner: the chart.
  explicit TChartCustomAxes(TPersistent* Owner);
  // The custom axis at a position.
  TChartAxis* AxisAt(int Index) const { return static_cast<TChartAxis*>(Items(Index)); }
  // Gives Axis' range to every custom axis that has it as master.
  void CopyScalesFromMaster(TChartAxis* Axis);
};

class TGrafCustomTool;

// The chart's tools, in the order they are told of events.
class TChartTools : public TObject {
public:
  explicit TChartTools(TCustomAxisPanel* Chart) : FChart(Chart) {}
  ~TChartTools() override;
  std::string ClassName() const override { return "TChartTools"; }

  // The tools, in the order they are told of events.
  int Count() const { return static_cast<int>(FItems.size()); }
  TGrafCustomTool* ToolAt(int Index) const { return FItems[static_cast<size_t>(Index)]; }
  TGrafCustomTool* operator[](int Index) const { return ToolAt(Index); }
  // Sets the tool's chart (which appends it here); returns it.
  TGrafCustomTool* AddTool(TGrafCustomTool* Tool);
  // -1 when the tool is not the chart's.
  int IndexOf(const TGrafCustomTool* Tool) const;
  // A tool joins or leaves the list as its chart is set.
  void Append(TGrafCustomTool* Tool) { FItems.push_back(Tool); }
  void Remove(TGrafCustomTool* Tool);
  // Frees every tool, then empties the list.
  void Clear();
  // The chart the tools belong to.
  TCustomAxisPanel* Chart() const { return FChart; }
  // Walks the tools in order.
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  TCustomAxisPanel* FChart;
  std::vector<TGrafCustomTool*> FItems;
};

// Chart event codes of tools.
enum TChartToolEvent {
  cteAfterDraw = 0,
  cteBeforeDrawSeries = 1,
  cteBeforeDraw = 2,
  cteBeforeDrawAxes = 3,
  cteAfterDrawSeries = 4,
  cteMouseLeave = 5
};
// Mouse event kinds of tools.
enum TChartMouseEventKind { cmeDown = 0, cmeMove = 1, cmeUp = 2 };

// A tool: something that draws on the chart or reacts to its mouse events
// (cursors, marks tips, colour bands, ...).
class TGrafCustomTool : public TCustomChartElement {
  ZV_CLASS(TGrafCustomTool)
public:
  // Owned by AOwner; SetParentChart puts it on a chart.
  explicit TGrafCustomTool(TComponent* AOwner);
  ~TGrafCustomTool() override;

  // ---- New virtual operations, in slot order ----
  // A step of the chart's paint (TChartToolEvent), or the mouse leaving it.
  virtual void HandleChartEvent(int) {}
  // A mouse event on the chart (TChartMouseEventKind, button, keys, pixel).
  virtual void HandleMouseEvent(int, TMouseButton, TShiftState, int, int) {}
  // The tool's kind as the editor lists it.
  virtual std::string ToolTypeName() const { return ""; }

  // Moves the tool into another chart's tools list.
  void SetParentChart(TCustomAxisPanel* Value) override;
};

// A tool tied to one series; without one it works on the axes in use.
class TGrafCustomToolSeries : public TGrafCustomTool {
  ZV_CLASS(TGrafCustomToolSeries)
public:
  explicit TGrafCustomToolSeries(TComponent* AOwner);
  // The series the tool works on; nil: the chart's axes.
  virtual void SetSeries(TChartSeries* Value);
  TChartSeries* Series() const { return FSeries; }
  // The editor form of series tools.
  std::string EditorFormClassName() const override { return "TSeriesToolEditor"; }
  // The axes the tool converts with: the series', else the bottom (or top)
  // and left (or right) axis in use.
  TChartAxis* ResolveHorizAxis() const;
  TChartAxis* ResolveVertAxis() const;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TChartSeries* FSeries = nullptr;
};

// A tool tied to one axis.
class TGrafCustomToolAxis : public TGrafCustomTool {
  ZV_CLASS(TGrafCustomToolAxis)
public:
  explicit TGrafCustomToolAxis(TComponent* AOwner);
  // The axis the tool works on.
  virtual void SetAxis(TChartAxis* Value);
  TChartAxis* Axis() const { return FAxis; }
  // The editor form of axis tools.
  std::string EditorFormClassName() const override { return "TAxisToolEditor"; }
  // Streams the axis as its index in the chart's axes list.
  void DefineProperties(TFiler* Filer) override;
  // The chart clears it before freeing its tools.
  void ClearAxisReference() { FAxis = nullptr; }

protected:
  TChartAxis* FAxis = nullptr;
};

// ============================================================================
// The axis panel
// ============================================================================

// Series events sent to the chart's listeners.
enum TChartSeriesEventCode {
  seAdd = 0,
  seRemove = 1,
  seChangeTitle = 2,
  seChangeColor = 3,
  seSwap = 4,
  seChangeActive = 5,
  seDataChanged = 6
};

// Told to the chart's listeners when a series is added, removed, changed
// in colour, title or activity, or moved.
class TGrafSeriesEvent : public TGrafEvent {
public:
  std::string ClassName() const override { return "TGrafSeriesEvent"; }
  // A TChartSeriesEventCode, and the series it concerns.
  int Event = 0;
  TChartSeries* Series = nullptr;
};

// A series group is going: whoever holds it lets go.
class TGrafSeriesGroupRemoved : public TGrafEvent {
public:
  std::string ClassName() const override { return "TGrafSeriesGroupRemoved"; }
  // The group that goes.
  TSeriesGroup* Group = nullptr;
};

// Told to the chart's listeners when the shown page changes.
class TChartChangePage : public TGrafEvent {
public:
  std::string ClassName() const override { return "TChartChangePage"; }
};

// The chart editor's hook into a chart; owned and freed by the chart.
class TChartDesignerLink : public TObject {
public:
  std::string ClassName() const override { return "TChartDesignerLink"; }
  // The chart changed under the editor.
  virtual void Modified() {}
};

// A panel with axes: series, axes, tools, paging and the order in which a
// chart is drawn; TCustomChart adds titles, walls and legend.
class TCustomAxisPanel : public TCustomGrafPanelExtended {
  ZV_CLASS(TCustomAxisPanel)
public:
  explicit TCustomAxisPanel(TComponent* AOwner);
  ~TCustomAxisPanel() override;

  // ---- New virtual operations, in slot order ----
  // Takes the walls' thickness out of the chart area.
  virtual void ComputeWallsRect() = 0;
  // Pixels of the wall beside an axis.
  virtual int WallThickness(TChartAxis* Axis) = 0;
  // Fire the chart's paint events (OnAfterDraw, OnBeforeDrawAxes ...).
  virtual void FireAfterDraw();
  virtual void FireBeforeDrawAxes();
  virtual void FireBeforeDrawChart();
  virtual void FireBeforeDrawSeries();
  // Places (and, after the series, draws) titles and legend, shrinking the chart area.
  virtual void PlaceTitlesAndLegend(bool BeforeSeries) = 0;
  // Tests the chart area's plane at depth Z against the view: true unless it
  // is turned away from the viewer (false on a canvas that draws without GDI).
  virtual bool BackPlaneHidden(int Z);
  // Draws a legend symbol's box with the canvas' pen and brush, outlined when
  // it would vanish into the legend.
  virtual void PaintLegendBox(const TRect& R);
  // Draws the back, left and bottom walls.
  virtual void PaintWalls() = 0;
  // Refills a series from its source, its function, or sample data.
  virtual void RefreshSeriesData(TChartSeries* Series);
  // The legend text of a point (the legend's style); empty without a legend.
  virtual std::string ValueLegendText(TChartSeries* Series, int Index);
  // Whether no other series has Color (nor, with CheckBackground, the background).
  virtual bool ColorIsFree(TColor Color, bool CheckBackground, TChartSeries* Series) = 0;

  // ---- Dynamic operations ----
  // The pages MaxPointsPerPage makes of the longest series (1 without paging).
  virtual int PageCount();
  // A source left a series: a source component lets go of it.
  virtual void DataSourceRemoved(TChartSeries* Series, TComponent* Source);
  // Whether Source may feed Series (another series, or an available source component).
  virtual bool AcceptsDataSource(TChartSeries* Series, TComponent* Source);

  // ---- Series list ----
  // The chart's series, in drawing order; SeriesAt and NumberOfSeries read it.
  TChartSeriesList* SeriesList() const { return FSeriesList.get(); }
  TChartSeries* SeriesAt(int Index) const { return FSeriesList->ItemAt(Index); }
  int NumberOfSeries() const { return FSeriesList->Count(); }
  // The series that are shown.
  int ActiveSeriesCount() const;
  // Makes the chart the series' parent; the series stays owned by its component
  // owner. Returns Series.
  TChartSeries* AttachSeries(TChartSeries* Series);
  // A new series of the class, owned by the chart's owner; nullptr for a class
  // that is no series.
  TChartSeries* CreateAndAttachSeries(TClass SeriesClass);
  // Appends a series to the list and tells the listeners (the series' chart is set).
  void RegisterSeries(TChartSeries* Series);
  // Takes the series out of the chart and its groups without freeing it.
  void DetachSeries(TChartSeries* Series);
  // The same by position.
  void DetachSeriesAt(int Index);
  // Frees every series of a class (nil: every series).
  void DestroySeriesOfClass(TClass SeriesClass);
  // Swaps two series in the drawing order; the listeners are told.
  void ExchangeSeriesAt(int A, int B);
  void ExchangeSeries(TChartSeries* A, TChartSeries* B);
  // Tells the chart's listeners (editor, legend tools) of a series event
  // (TChartSeriesEventCode), unless NoBroadcast.
  void AnnounceSeriesEvent(TChartSeries* Series, int Code);

  // ---- Queries of axes, tools and series ----
  // Some active series is on the axis; Default when no series is active, false
  // when one has no axes at all.
  bool AxisInUse(TChartAxis* Axis, bool Default);
  // No active series is on the axis.
  bool AxisUnused(TChartAxis* Axis);
  // Whether the axis is drawn this paint: visible, and in use (depth axes: in 3D).
  bool ComputeAxisVisibility(TChartAxis* Axis);
  // Whether the axis was drawn in the last paint.
  bool AxisShown(TChartAxis* Axis) const;
  // The first series on the axis, active ones first; nil when none is on it.
  TChartSeries* FirstSeriesOnAxis(TChartAxis* Axis);
  // The series on the axis with the most points (active ones, when any are).
  TChartSeries* BiggestSeriesOnAxis(TChartAxis* Axis);
  // The series' extremes along the axis (as AxisValueExtreme).
  double SmallestXOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, true, true); }
  double LargestXOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, false, true); }
  double SmallestYOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, true, false); }
  double LargestYOnAxis(TChartAxis* Axis) { return AxisValueExtreme(Axis, false, false); }
  // The smallest (largest) X or Y value of the active series on the axis.
  double AxisValueExtreme(TChartAxis* Axis, bool Smallest, bool Horizontal);
  // The most points of an active series.
  int LargestPointCount() const;
  // Pixels of the widest visible mark of the active series.
  int WidestSeriesMark();
  // Pixels of the widest point label of any series.
  int WidestLabelWidth();
  // Pixels of the widest line of Text in the current font; LineCount its lines.
  int WidestLineWidth(const std::string& Text, int& LineCount);
  // The series shown in legend row Row (0-based); nullptr past the last.
  TChartSeries* LegendSeriesAt(int Row, bool OnlyActive);
  TChartSeries* ActiveLegendSeriesAt(int Row) { return LegendSeriesAt(Row, true); }
  // The title (else the name) of the series in a legend row.
  std::string LegendSeriesTitle(int Row, bool OnlyActive);
  // Tells every active series where the mouse is; true when one is under it.
  bool CheckMouseOverSeries(int X, int Y);
  // Tells every active tool of a chart event (TChartToolEvent).
  void NotifyTools(int Code);

  // ---- Colours ----
  // The chart's palette (or the default one), repeating past its end.
  TColor PaletteColor(int Index) const;
  // The first palette colour no other series uses; the last one when all are
  // taken.
  TColor NextFreeColor(bool CheckBackground, TChartSeries* Series);
  // Gives each series without a colour of its own the next free palette colour.
  void RecolorAutoSeries();
  // The chart's own palette; empty: the library's.
  std::vector<TColor>& ColorPalette() { return FColorPalette; }

  // ---- Paging and output ----
  // 1-based; SetPage keeps it within 1 .. PageCount().
  int Page() const { return FPage; }
  void SetPage(int Value);
  // 0 shows every point on one page.
  int MaxPointsPerPage() const { return FMaxPointsPerPage; }
  void SetMaxPointsPerPage(int Value);
  // Pages FromPage .. ToPage to the printer, one sheet each; 0 the first (last).
  void PrintPages(int FromPage = 0, int ToPage = 0);

  // ---- Data sources ----
  // Raises ChartException when Source is fed, directly or not, by Destination.
  void RejectCircularSource(TChartSeries* Destination, TChartSeries* Source);

  // ---- Paint cycle ----
  // The whole paint cycle into Bounds: background, titles and legend, walls,
  // axes, series, marks and tools, with their events.
  void PaintChart(const TRect& Bounds);
  void DrawChartContents(const TRect& Bounds) override { PaintChart(Bounds); }
  // The depth of the chart and of each series slot from Chart3DPercent and the view.
  void Compute3DDepth();
  // Sets InvertedRotation from the view.
  void UpdateRotationFlag();

  // ---- Properties ----
  // The chart's depth in 3D, percent of its size.
  int Chart3DPercent() const { return FChart3DPercent; }
  void SetChart3DPercent(int Value);
  // Every axis, standard and custom.
  TChartAxes* AxesList() const { return FAxes.get(); }
  // Axes and grid drawn behind the series (else over them).
  bool AxisBehind() const { return FAxisBehind; }
  void SetAxisBehind(bool Value);
  // Hides every axis at once when false.
  bool AxisVisible() const { return FAxisVisible; }
  void SetAxisVisible(bool Value);
  // Series are cut at the chart area.
  bool ClipPoints() const { return FClipPoints; }
  void SetClipPoints(bool Value);
  // Further axes the program or the user added; setting copies a collection.
  TChartCustomAxes* CustomAxes() const { return FCustomAxes.get(); }
  void SetCustomAxes(TChartCustomAxes* Value) { FCustomAxes->Assign(Value); }
  // The six standard axes; the setters copy an axis' settings.
  TChartDepthAxis* DepthAxis() const { return FDepthAxis; }
  TChartDepthAxis* DepthTopAxis() const { return FDepthTopAxis; }
  TChartAxis* TopAxis() const { return FTopAxis; }
  TChartAxis* BottomAxis() const { return FBottomAxis; }
  TChartAxis* LeftAxis() const { return FLeftAxis; }
  TChartAxis* RightAxis() const { return FRightAxis; }
  void SetTopAxis(TChartAxis* Value) { FTopAxis->Assign(Value); }
  void SetBottomAxis(TChartAxis* Value) { FBottomAxis->Assign(Value); }
  void SetLeftAxis(TChartAxis* Value) { FLeftAxis->Assign(Value); }
  void SetRightAxis(TChartAxis* Value) { FRightAxis->Assign(Value); }
  void SetDepthAxis(TChartAxis* Value) { FDepthAxis->Assign(Value); }
  void SetDepthTopAxis(TChartAxis* Value) { FDepthTopAxis->Assign(Value); }
  // Walls drawn in 3D.
  bool View3DWalls() const { return FView3DWalls; }
  void SetView3DWalls(bool Value);
  // A short last page spreads its points over the axis (false: the scale of a full page).
  bool ScaleLastPage() const { return FScaleLastPage; }
  void SetScaleLastPage(bool Value);
  // The chart's tools.
  TChartTools* Tools() const { return FTools.get(); }
  // The chart's depth in pixels along X and Y this paint.
  int DepthWidth() const { return DepthExtentX; }
  int DepthHeight() const { return DepthExtentY; }

  // The axes' label events (see the types), and the paint steps.
  TAxisOnGetLabel OnGetAxisLabel;
  TAxisOnGetNextLabel OnGetNextAxisLabel;
  TNotifyEvent OnPageChange;
  TNotifyEvent OnBeforeDrawChart;
  TNotifyEvent OnBeforeDrawAxes;
  TNotifyEvent OnBeforeDrawSeries;

  // ---- Paint state ----
  // The highest depth slot this paint, and one slot's width and height.
  int MaxZOrder = 0;
  int SeriesWidth3D = 0;
  int SeriesHeight3D = 0;
  // The 3D view shows the chart from behind: points are drawn back to front.
  bool InvertedRotation = false;
  // While set, series events are not told to the listeners.
  bool NoBroadcast = false;
  // The legend's colour and symbol pen while it draws (nil pen: the series').
  TColor LegendColor = clWhite;
  TChartPen* LegendPen = nullptr;
  // The editor's hook, when one edits the chart.
  std::unique_ptr<TChartDesignerLink> DesignerLink;

  // Copies settings and axes (not the series).
  void Assign(TPersistent* Source) override;
  // Streams the series and tools with the chart.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // The series groups stream as "SeriesGroups"; their members are found
  // once the chart's series have been read.
  void DefineProperties(TFiler* Filer) override;
  // Reads the chart, then finds the groups' series.
  void ReadState(TReader* Reader) override;

protected:
  void CMMouseLeave(TMessage& M) override;
  // The series' values besides; none kept while a tool draws (tools draw
  // from the mouse) or a zoom or pan is dragged.
  bool PictureInputs(std::vector<unsigned long long>& Inputs) override;
  // Fits the axes into the chart rectangle (step 10 of the paint cycle).
  void FitAxes();
  void ReserveSeriesMargins();
  void PaintAxes();
  void PaintAllSeries();
  void PaintOneSeries(TChartSeries* Series);
  void PaintSharedSeries(TChartSeries* Series, int ListIndex);
  void PaintSeriesMarks(TChartSeries* Series);
  void ClipToChartBox();
  void UnclipChartBox();

  int FChart3DPercent = 15;
  std::unique_ptr<TChartAxes> FAxes;
  bool FAxisBehind = true;
  bool FAxisVisible = true;
  bool FClipPoints = true;
  std::unique_ptr<TChartCustomAxes> FCustomAxes;
  std::unique_ptr<TChartSeriesList> FSeriesList;
  TChartDepthAxis* FDepthAxis = nullptr;
  TChartDepthAxis* FDepthTopAxis = nullptr;
  TChartAxis* FTopAxis = nullptr;
  TChartAxis* FBottomAxis = nullptr;
  TChartAxis* FLeftAxis = nullptr;
  TChartAxis* FRightAxis = nullptr;
  bool FView3DWalls = true;
  int FPage = 1;
  int FMaxPointsPerPage = 0;
  bool FScaleLastPage = true;
  std::unique_ptr<TChartTools> FTools;
  std::vector<TColor> FColorPalette;
  bool FClipped = false;
  // Groups read from a stream, waiting for the series they refer to.
  std::unique_ptr<TSeriesGroups> FStoredGroups;
};
