// The elementary chart functions.
#include "chart/series/functions.h"

#include <algorithm>

#include "chart/core/chart.h"
#include "chart/core/texts.h"

namespace {

// The source's value list the function reads; nil when the parent names a
// list the source does not have.
TChartValueList* FunciValuesOf(TGrafFunction* F, TChartSeries* S) { return S ? F->SourceValueList(S) : nullptr; }

// Accepts a null list, so the result of FunciValuesOf can be passed straight in. A list of 3
// points accepts indexes 0 to 2; -1 and 3 are refused, which keeps callers from reading past a
// source that is shorter than the others.
bool HasPoint(TChartValueList* V, int Index) { return V && Index >= 0 && V->Count() > Index; }

TChartSeries* SourceAt(TCustomSeriesList* Sources, int I) { return Sources->ItemAt(I); }

// The range a ComputeValue call names, clipped to the list: -1 is every point.
bool FunciRangeOf(TChartValueList* V, int& First, int& Last) {
  if (!V) return false;
  // Only First is tested for -1; whatever Last held is overwritten. First and Last are references,
  // so the caller's loop then runs on the adjusted bounds.
  if (First == -1) {
    First = 0;
    Last = V->Count() - 1;
  }
  // On a list of five points, a call for 2 to 9 becomes 2 to 4, and 7 to 9 becomes 7 to 4, which
  // the last line reports as no range.
  First = std::max(First, 0);
  Last = std::min(Last, V->Count() - 1);
  // An empty list also ends here as false: the bounds become 0 and -1.
  return Last >= First;
}

}  // namespace

// ============================================================================

ZV_CLASS_IMPL_NOPROPS(TAddGrafFunction, TGrafFunction)

double TAddGrafFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* v = FunciValuesOf(this, Source);
  if (!v) return 0;
  // The whole-series case takes the total the list supplies instead of looping over the points.
  if (First == -1) return v->Total();
  if (!FunciRangeOf(v, First, Last)) return 0;
  double sum = 0;
  for (int i = First; i <= Last; ++i) sum += ValueAt(v, i);
  return sum;
}

// Adds across the sources at one index. A source without that point is skipped, so with sources of
// 3 and 5 points, index 4 yields the longer one's value alone.
double TAddGrafFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  double sum = 0;
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartValueList* v = FunciValuesOf(this, SourceAt(Sources, s));
    if (HasPoint(v, Index)) sum += ValueAt(v, Index);
  }
  return sum;
}

ZV_CLASS_IMPL_NOPROPS(TManySeriesGrafFunction, TGrafFunction)

double TManySeriesGrafFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  // A separate flag is needed because 0 is a legitimate first value and cannot mark "nothing read
  // yet".
  bool started = false;
  double result = 0;
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartValueList* v = FunciValuesOf(this, SourceAt(Sources, s));
    if (!HasPoint(v, Index)) continue;
    if (!started) {
      result = ValueAt(v, Index);
      started = true;
    } else {
      // A left fold: for values a, b and c the result is Combine(Combine(a, b), c). The running
      // result is always the left operand, so the order of the sources matters for operations such
      // as subtraction or division.
      result = CombineValues(result, ValueAt(v, Index));
    }
  }
  return result;
}

ZV_CLASS_IMPL_NOPROPS(TSubtractGrafFunction, TManySeriesGrafFunction)
ZV_CLASS_IMPL_NOPROPS(TMultiplyGrafFunction, TManySeriesGrafFunction)
ZV_CLASS_IMPL_NOPROPS(TDivideGrafFunction, TManySeriesGrafFunction)

// ---- Extremes -------------------------------------------------------------

namespace {

double ExtremeOfRange(TGrafFunction* F, TChartSeries* Source, int First, int Last, bool Largest) {
  TChartValueList* v = FunciValuesOf(F, Source);
  // The empty list is turned away first, so the maximum or minimum is never asked of a list
  // without points.
  if (!v || v->Count() == 0) return 0;
  if (First == -1) return Largest ? v->MaxValue() : v->MinValue();
  if (!FunciRangeOf(v, First, Last)) return 0;
  // Seeding with the first value in range, not with 0, keeps the sign right: for -5 and -2 the
  // largest is -2, where a seed of 0 would win wrongly.
  double r = v->GetValue(TPointIndex::OfSeries(First));
  for (int i = First + 1; i <= Last; ++i)
    r = Largest ? std::max(r, v->GetValue(TPointIndex::OfSeries(i)))
                : std::min(r, v->GetValue(TPointIndex::OfSeries(i)));
  return r;
}

// Starts from the first source that has a point (none: 0).
double ExtremeOfSources(TGrafFunction* F, TCustomSeriesList* Sources, int Index, bool Largest) {
  bool started = false;
  double r = 0;
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartValueList* v = FunciValuesOf(F, SourceAt(Sources, s));
    if (!HasPoint(v, Index)) continue;
    const double x = v->GetValue(TPointIndex::OfSeries(Index));
    // Until a point has been found, x is taken without comparing. With -4 and -7 and Largest set,
    // r becomes -4 and stays there; compared against the initial 0, neither would have been
    // accepted.
    if (!started || (Largest ? x > r : x < r)) r = x;
    started = true;
  }
  return r;
}

}  // namespace

ZV_CLASS_IMPL_NOPROPS(THighGrafFunction, TGrafFunction)

double THighGrafFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  return ExtremeOfRange(this, Source, First, Last, true);
}
double THighGrafFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  return ExtremeOfSources(this, Sources, Index, true);
}

ZV_CLASS_IMPL_NOPROPS(TLowGrafFunction, TGrafFunction)

double TLowGrafFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  return ExtremeOfRange(this, Source, First, Last, false);
}
double TLowGrafFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  return ExtremeOfSources(this, Sources, Index, false);
}

// ---- Average --------------------------------------------------------------

ZV_CLASS_IMPL(TAverageGrafFunction, TGrafFunction)

void TAverageGrafFunction::DeclareProperties(TClassInfo& c) {
  using F = TAverageGrafFunction;
  c.Boolean<F>("IncludeNulls", &F::IncludeNulls, &F::SetIncludeNulls, true);
}

void TAverageGrafFunction::SetIncludeNulls(bool Value) {
  // Setting the value it already has returns early and so causes no recomputation.
  if (FIncludeNulls == Value) return;
  FIncludeNulls = Value;
  Recompute();
}

double TAverageGrafFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* v = FunciValuesOf(this, Source);
  if (!v || v->Count() == 0) return 0;
  // Total divided by count is right only while null points take part. When they are left out, even
  // a whole-series call has to go through the loop to test each point.
  if (First == -1 && FIncludeNulls) return v->Total() / v->Count();
  if (!FunciRangeOf(v, First, Last)) return 0;
  double sum = 0;
  int counted = 0;
  for (int i = First; i <= Last; ++i) {
    // A null point is dropped from both the sum and the divisor. For 4, a null storing 0, and 8,
    // the average is 12 / 3 = 4 with nulls included and 12 / 2 = 6 without.
    if (!FIncludeNulls && Source->PointIsNull(TPointIndex::OfSeries(i))) continue;
    sum += ValueAt(v, i);
    ++counted;
  }
  // If every point in range was null, counted is 0 and the division must be avoided.
  return counted ? sum / counted : 0;
}

// Divides by the number of sources that contributed, not by the number in the list: 6 and 10 plus
// a third source too short for Index average to 8.
double TAverageGrafFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  double sum = 0;
  int counted = 0;
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartSeries* src = SourceAt(Sources, s);
    TChartValueList* v = FunciValuesOf(this, src);
    // This check has to precede the null-point test below: a null src gives a null list and is
    // skipped here, before src is dereferenced.
    if (!HasPoint(v, Index)) continue;
    if (!FIncludeNulls && src->PointIsNull(TPointIndex::OfSeries(Index))) continue;
    sum += ValueAt(v, Index);
    ++counted;
  }
  return counted ? sum / counted : 0;
}

// ---- y = f(x) -------------------------------------------------------------

ZV_CLASS_IMPL(TCustomGrafFunction, TGrafFunction)

void TCustomGrafFunction::DeclareProperties(TClassInfo& c) {
  using F = TCustomGrafFunction;
  c.Integer<F>("NumPoints", &F::NumPoints, &F::SetNumPoints);
  c.Float<F>("StartX", ftDouble, &F::StartX, &F::SetStartX, 0.0L);
  c.Method<F, TCalculateEvent>(
      "OnCalculate", [](F* f) { return f->OnCalculate; }, [](F* f, const TCalculateEvent& e) { f->OnCalculate = e; });
}

TCustomGrafFunction::TCustomGrafFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  // The period serves as the x step in ComputeFrom, so by default successive points lie 1 apart.
  StorePeriod(1);
  NoSourceRequired = true;
}

// Fills the parent series directly and ignores the source argument, since the values come from the
// OnCalculate handler.
void TCustomGrafFunction::ComputeFrom(TChartSeries*) {
  TChartSeries* parent = ParentSeries();
  // Tested before the points are removed, so without a handler the parent keeps what it has.
  if (!OnCalculate || !parent) return;
  parent->RemoveAllPoints();
  double x = FStartX;
  for (int i = 0; i < FNumPoints; ++i) {
    // Reset for each point, so a handler that leaves y alone gives 0 and not the previous result.
    double y = 0;
    OnCalculate(this, x, y);
    // For a parent that is not vertical the arguments are swapped, so the calculated value runs
    // along the horizontal axis.
    if (parent->IsVertical()) parent->AddXYPoint(x, y, "", clDefault);
    else parent->AddXYPoint(y, x, "", clDefault);
    // From a start of 0 with period 0.5 and 4 points, x takes 0, 0.5, 1 and 1.5. Steps are added
    // up, so rounding errors can accumulate over long runs.
    x += Period();
  }
}

// ---- Sorted functions -----------------------------------------------------

ZV_CLASS_IMPL(TCustomSortedFunction, TGrafFunction)

void TCustomSortedFunction::DeclareProperties(TClassInfo&) {}

// The median and mode classes each publish IncludeNulls through this setter; the shared base
// declares no properties itself.
void TCustomSortedFunction::SetIncludeNulls(bool Value) {
  if (FIncludeNulls == Value) return;
  FIncludeNulls = Value;
  Recompute();
}

// Sorted is a scratch buffer shared by three steps: the ComputeValue methods fill it, this method
// orders it, and SortedResult of the derived class reads it.
double TCustomSortedFunction::ResultOfSorted() {
  // SortedResult may rely on at least one element because of this test; both implementations below
  // index the buffer without checking.
  if (Sorted.empty()) return 0;
  std::sort(Sorted.begin(), Sorted.end());
  const double r = SortedResult();
  Sorted.clear();
  // clear() alone keeps the capacity; this asks for the memory back, so a copy of a long series
  // need not linger between computations.
  Sorted.shrink_to_fit();
  return r;
}

double TCustomSortedFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  if (!Source) return 0;
  TChartValueList* v = Source->MainList();
  // Each bound has its own -1 here, unlike in FunciRangeOf: on a series of eight points, 3 and -1
  // mean points 3 to 7.
  if (First == -1) First = 0;
  if (Last == -1) Last = Source->PointCount() - 1;
  Last = std::min(Last, v->Count() - 1);
  if (Last < First) return 0;
  Sorted.clear();
  // An upper limit, since skipped nulls leave the buffer shorter.
  Sorted.reserve(static_cast<size_t>(Last - First + 1));
  for (int p = First; p <= Last; ++p)
    if (FIncludeNulls || !Source->PointIsNull(TPointIndex::OfSeries(p))) Sorted.push_back(ValueAt(v, p));
  return ResultOfSorted();
}

double TCustomSortedFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  Sorted.clear();
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartSeries* src = SourceAt(Sources, s);
    if (!src || Index < 0 || Index >= src->MainList()->Count()) continue;
    if (!FIncludeNulls && src->PointIsNull(TPointIndex::OfSeries(Index))) continue;
    Sorted.push_back(ValueAt(src->MainList(), Index));
  }
  return ResultOfSorted();
}

ZV_CLASS_IMPL(TMedianGrafFunction, TCustomSortedFunction)

void TMedianGrafFunction::DeclareProperties(TClassInfo& c) {
  using F = TMedianGrafFunction;
  c.Boolean<F>("IncludeNulls", &F::IncludeNulls, &F::SetIncludeNulls, true);
}

// For 1, 3, 7 the middle index 1 gives 3. For 1, 3, 7, 9 the elements at 1 and 2 are averaged: (3
// + 7) / 2 = 5.
double TMedianGrafFunction::SortedResult() {
  const size_t n = Sorted.size();
  if (n % 2 == 1) return Sorted[n / 2];
  return (Sorted[n / 2 - 1] + Sorted[n / 2]) / 2;
}

ZV_CLASS_IMPL(TModeGrafFunction, TCustomSortedFunction)

void TModeGrafFunction::DeclareProperties(TClassInfo& c) {
  using F = TModeGrafFunction;
  c.Boolean<F>("IncludeNulls", &F::IncludeNulls, &F::SetIncludeNulls, true);
}

// Sorting has put equal values side by side, so the mode is the value of the longest run. In 2, 2,
// 5, 5, 5, 7 the runs are 2, 3 and 1 long, giving 5. Equality is exact, so values differing by
// rounding form separate runs.
double TModeGrafFunction::SortedResult() {
  double result = Sorted[0];
  size_t longest = 0;
  size_t i = 0;
  while (i < Sorted.size()) {
    size_t j = i + 1;
    while (j < Sorted.size() && Sorted[j] == Sorted[i]) ++j;
    // Strictly longer, so a tie keeps the earlier run and thus the smaller value: 4, 4, 9, 9 gives
    // 4, and all-distinct data gives its minimum.
    if (j - i > longest) {
      longest = j - i;
      result = Sorted[i];
    }
    i = j;
  }
  return result;
}

// ---- Cumulative and count -------------------------------------------------

ZV_CLASS_IMPL(TCumulative, TGrafFunction)

void TCumulative::DeclareProperties(TClassInfo&) {}

TCumulative::TCumulative(TComponent* AOwner) : TGrafFunction(AOwner) { StorePeriod(1); }

// Builds on the parent's last value, so calls must come in ascending order with each result added
// to the parent before the next. Source values 5, 3, 4 then produce 5, 8, 12. Last is ignored.
double TCumulative::ComputeValue(TChartSeries* Source, int First, int) {
  TChartSeries* parent = ParentSeries();
  double previous = 0;
  if (First >= 1 && parent && parent->MainList()->Count() > 0) previous = parent->MainList()->LastValue();
  // A whole-series call with -1 ends here with 0, as previous is only loaded from index 1 on.
  if (First < 0) return previous;
  TChartValueList* v = FunciValuesOf(this, Source);
  return HasPoint(v, First) ? ValueAt(v, First) + previous : previous;
}

double TCumulative::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  TChartSeries* parent = ParentSeries();
  double r = 0;
  // Here the preceding total is looked up by position. Having at least Index points guarantees
  // that Index - 1 exists.
  if (Index > 0 && parent && parent->MainList()->Count() >= Index) r = ValueAt(parent->MainList(), Index - 1);
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartValueList* v = FunciValuesOf(this, SourceAt(Sources, s));
    if (HasPoint(v, Index)) r += ValueAt(v, Index);
  }
  return r;
}

ZV_CLASS_IMPL_NOPROPS(TCountGrafFunction, TGrafFunction)

double TCountGrafFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  if (First == -1) {
    TChartValueList* v = FunciValuesOf(this, Source);
    return v ? v->Count() : 0;
  }
  // Both ends are included: 2 to 5 counts 4.
  return Last - First + 1;
}

double TCountGrafFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  int n = 0;
  // HasPoint adds 1 or 0, so this is the number of sources that reach Index, whatever their
  // values.
  for (int s = 0; s < Sources->Count(); ++s) n += HasPoint(FunciValuesOf(this, SourceAt(Sources, s)), Index);
  return n;
}

// ============================================================================

namespace {

void StartBasicFunctions() {
  RegisterStandardFunctionType(&TAddGrafFunction::StaticClass(), &GrafMsgAdd);
  RegisterStandardFunctionType(&TSubtractGrafFunction::StaticClass(), &GrafMsgSubtract);
  RegisterStandardFunctionType(&TMultiplyGrafFunction::StaticClass(), &GrafMsgMultiply);
  RegisterStandardFunctionType(&TDivideGrafFunction::StaticClass(), &GrafMsgDivide);
  RegisterStandardFunctionType(&THighGrafFunction::StaticClass(), &GrafMsgHigh);
  RegisterStandardFunctionType(&TLowGrafFunction::StaticClass(), &GrafMsgLow);
  RegisterStandardFunctionType(&TAverageGrafFunction::StaticClass(), &GrafMsgAverage);
  RegisterStandardFunctionType(&TCustomGrafFunction::StaticClass(), &GrafMsgYFX);
  RegisterStandardFunctionType(&TMedianGrafFunction::StaticClass(), &GrafMsgMedian);
  RegisterStandardFunctionType(&TModeGrafFunction::StaticClass(), &GrafMsgMode);
  RegisterFunctionType(&TCumulative::StaticClass(), &GrafMsgExCumulative, &GrafMsgExtended, 2);
  RegisterStandardFunctionType(&TCountGrafFunction::StaticClass(), &GrafMsgExCount);
}

void EndBasicFunctions() { UnregisterFunctionTypes({&TCumulative::StaticClass(), &TCountGrafFunction::StaticClass()}); }

// Internal to this file, so code elsewhere starts and ends it through the two functions below.
TRegistrationUnit BasicFunctionsUnit(StartBasicFunctions, EndBasicFunctions);

}  // namespace

void RegisterBasicFunctionTypes() { BasicFunctionsUnit.Start(); }

void UnregisterBasicFunctionTypes() { BasicFunctionsUnit.End(); }
