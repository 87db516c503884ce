// The function base: a series computed from its sources, whole, by periods
// of points or of X range, or over a moving window.
#include <cmath>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/mathutils.h"

// Computes points for a parent series from the values of its source series. ComputeFrom picks the
// route: several data sources go to ComputeMany, which makes one point per index, while a single
// one goes to the virtual RunCalculation, which works on the whole source, by periods, or over a
// sliding window in the moving variant. Results are added to the parent series. A changed setting
// reaches Recompute, which asks the parent to refresh unless FUpdating holds it back.
ZV_CLASS_IMPL(TGrafFunction, TComponent)

void TGrafFunction::DeclareProperties(TClassInfo& c) {
  using F = TGrafFunction;
  c.Float<F>("Period", ftDouble, &F::Period, &F::SetPeriod);
  c.Enum<F>("PeriodAlign", FunctionPeriodAlignEnumInfo(), &F::PeriodAlign, &F::SetPeriodAlign, paCenter);
  c.Enum<F>("PeriodStyle", FunctionPeriodStyleEnumInfo(), &F::PeriodStyle, &F::SetPeriodStyle, psNumPoints);
}

TGrafFunction::TGrafFunction(TComponent* AOwner) : TComponent(AOwner) { EngineUnitStartup(); }

TGrafFunction::~TGrafFunction() {
  if (FParent) {
    TChartSeries* parent = FParent;
    // Cleared before the call, so anything the series asks of this function meanwhile finds no
    // parent.
    FParent = nullptr;
    parent->ForgetFunction(this);
  }
}

void TGrafFunction::SetPeriod(double Value) {
  // NaN needs its own test because NaN < 0 is false. Zero is accepted and selects the whole
  // source.
  if (std::isnan(Value) || Value < 0) throw ChartException(GrafMsgFunctionPeriodShouldBe0);
  if (FPeriod == Value) return;
  FPeriod = Value;
  Recompute();
}

void TGrafFunction::SetPeriodStyle(TFunctionPeriodStyle Value) {
  if (FPeriodStyle == Value) return;
  FPeriodStyle = Value;
  Recompute();
}

void TGrafFunction::SetPeriodAlign(TFunctionPeriodAlign Value) {
  if (FPeriodAlign == Value) return;
  FPeriodAlign = Value;
  Recompute();
}

void TGrafFunction::Recompute() {
  if (!FUpdating && FParent) FParent->RefreshFromSource();
}

void TGrafFunction::ResumeRecalc() {
  // Without a pause in force this does nothing, so a surplus call costs no refresh.
  if (!FUpdating) return;
  FUpdating = false;
  Recompute();
}

void TGrafFunction::AttachToSeries(TChartSeries* Series) {
  if (FParent == Series) return;
  if (FParent) {
    TChartSeries* old = FParent;
    FParent = nullptr;
    old->ForgetFunction(this);
  }
  // The new link is left to the series; this method itself only clears the old one. Nil therefore
  // just detaches.
  if (Series) Series->AssignFunction(this);
}

TChartValueList* TGrafFunction::SourceValueList(TChartSeries* Source) {
  // The parent's main list may name which list of the source to read; with no name or no parent,
  // the source's main list is used.
  if (FParent && !FParent->MainList()->ValueSource().empty())
    return Source->ValueListByName(FParent->MainList()->ValueSource());
  return Source->MainList();
}

void TGrafFunction::AddResultPoint(bool Vertical, double Value, double Position) {
  if (!FParent) return;
  // The position runs along X for a vertical series and along Y otherwise: value 5 at position 2
  // becomes (2, 5) or (5, 2).
  if (Vertical) FParent->AddXYPoint(Position, Value, "", clDefault);
  else FParent->AddXYPoint(Value, Position, "", clDefault);
}

void TGrafFunction::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TGrafFunction*>(Source)) {
    // Written past the setters, so copying starts no recomputation.
    FPeriod = other->FPeriod;
    FPeriodStyle = other->FPeriodStyle;
    FPeriodAlign = other->FPeriodAlign;
  }
}

TComponent* TGrafFunction::GetParentComponent() const { return FParent; }

void TGrafFunction::SetParentComponent(TComponent* Value) {
  if (auto* series = dynamic_cast<TChartSeries*>(Value)) AttachToSeries(series);
}

void TGrafFunction::SetupGalleryPreview(TCustomAxisPanel* Chart) {
  if (!Chart) return;
  for (TChartSeries* s : *Chart->SeriesList()) s->SetupGalleryPreview(true);
}

void TGrafFunction::ComputePeriodPoint(TChartSeries* Source, int First, int Last, double Position) {
  const double value = ComputeValue(Source, First, Last);
  AddResultPoint(Source->IsVertical(), value, Position);
}

void TGrafFunction::ComputeFrom(TChartSeries* Source) {
  if (FUpdating || !Source || !FParent) return;
  if (FParent->DataSources()->Count() > 1) {
    ComputeMany(Source);
  } else if (Source->PointCount() > 0) {
    RunCalculation(Source, Source->OtherList());
  }
}

void TGrafFunction::ComputeMany(TChartSeries* Source) {
  TCustomSeriesList sources;
  TChartSeries* reference = Source;
  for (int i = 0; i < FParent->DataSources()->Count(); ++i) {
    auto* s = dynamic_cast<TChartSeries*>(FParent->DataSources()->Items(i));
    if (!s) continue;
    sources.Add(s);
    // The longest source supplies positions, labels and the number of results. The strict
    // comparison keeps the earlier one on a tie, starting with Source.
    if (s->PointCount() > reference->PointCount()) reference = s;
  }
  for (int i = 0; i < reference->PointCount(); ++i) {
    double x = ValueAt(reference->OtherList(), i);
    // The index can lie beyond the end of a shorter source, so ComputeValueMany must allow for
    // that.
    double y = ComputeValueMany(&sources, i);
    if (!reference->IsVertical()) std::swap(x, y);
    FParent->AddXYPoint(x, y, reference->PointLabel(TPointIndex::OfSeries(i)), clDefault);
  }
}

void TGrafFunction::RunCalculation(TChartSeries* Source, TChartValueList* Other) {
  if (FPeriod != 0) ComputeByPeriods(Source, Other);
  else ComputeWhole(Source, Other);
}

void TGrafFunction::ComputeWhole(TChartSeries* Source, TChartValueList* Other) {
  // The pair -1, -1 stands for the whole source instead of an index range.
  const double v = ComputeValue(Source, -1, -1);
  const double lo = Other->MinValue(), hi = Other->MaxValue();
  if (!FParent->SinglePointResults) {
    // Two points with the same value draw a level line across the source's extent; the
    // single-point form uses the middle, so 2 to 10 gives 6.
    AddResultPoint(Source->IsVertical(), v, lo);
    AddResultPoint(Source->IsVertical(), v, hi);
  } else {
    AddResultPoint(FParent->IsVertical(), v, lo + (hi - lo) / 2);
  }
}

void TGrafFunction::ComputeByPeriods(TChartSeries* Source, TChartValueList* Other) {
  const int n = Other->Count();
  if (n == 0) return;
  const bool vertical = Source->IsVertical();
  // A period that rounds below one point still takes one point; one longer
  // than the source (however long) leaves a short period, which adds nothing.
  const int points = static_cast<int>(std::max<int64_t>(1, Round(std::min(FPeriod, n + 1.0))));
  const int stepIndex = NearestDateTimeStepIndex(FPeriod);
  TChartAxis* axis = FParent->GetHorizAxis();
  int e = 0;
  // X ranges are counted from the first point's position, and the walk relies on positions in
  // ascending order.
  double r = ValueAt(Other, 0);
  while (e <= n - 1) {
    int last;
    double startValue, endValue;
    double rangeEnd = 0;
    if (FPeriodStyle == psNumPoints) {
      // With 7 points and a period of 3, the groups are 0-2 and 3-5; the next would end at 8, so
      // point 6 gives no result.
      last = e + points - 1;
      startValue = ValueAt(Other, e);
      // The 0 only avoids reading past the end; the loop breaks before using it.
      endValue = last < n ? ValueAt(Other, last) : 0;
    } else {
      rangeEnd = r;
      if (axis) axis->StepByIncrement(true, rangeEnd, stepIndex, FPeriod);
      else rangeEnd += FPeriod;
      // A period below the resolution of X still moves on.
      if (!(rangeEnd > r)) rangeEnd = std::nextafter(r, INFINITY);
      startValue = r;
      // Ends slightly early so paLast stays inside its own range: from 0 with a plain step of 10
      // it gives 9.99, not 10, where the next range starts.
      endValue = rangeEnd - FPeriod / 1000;
      last = e;
      while (last + 1 < n && ValueAt(Other, last + 1) < rangeEnd) ++last;
      r = rangeEnd;
    }
    // Only point counting can get here with last past the end; a partly filled final X range still
    // gives a result.
    if (last >= n) break;
    double position;
    switch (FPeriodAlign) {
      case paFirst: position = startValue; break;
      case paLast: position = endValue; break;
      default: position = (startValue + endValue) / 2; break;
    }
    if (FPeriodStyle == psNumPoints || ValueAt(Other, e) < rangeEnd) {
      ComputePeriodPoint(Source, e, last, position);
      e = last + 1;
    } else {
      // An X range without points yields 0 and leaves e alone, so the same point is tried against
      // the next range. With X at 0, 4, 12, 35 and plain steps of 10, the range 20 to 30 does
      // this.
      AddResultPoint(vertical, 0, position);
    }
  }
}

ZV_CLASS_IMPL_NOPROPS(TGrafMovingFunction, TGrafFunction)

TGrafMovingFunction::TGrafMovingFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  StorePeriod(1);
  SingleSource = true;
}

void TGrafMovingFunction::RunCalculation(TChartSeries* Source, TChartValueList* Other) {
  const int n = Other->Count();
  // Capping at n + 1 keeps a huge period within int and makes the loop below run zero times; a
  // period of 0 becomes 1.
  const int p = static_cast<int>(std::max<int64_t>(1, Round(std::min(Period(), n + 1.0))));
  for (int i = p - 1; i < n; ++i) {
    // Each window ends at point i and its result sits there: 5 points with a period of 3 give
    // windows 0-2, 1-3 and 2-4, placed at points 2, 3 and 4.
    const double v = ComputeValue(Source, i - p + 1, i);
    AddResultPoint(Source->IsVertical(), v, ValueAt(Other, i));
  }
}
