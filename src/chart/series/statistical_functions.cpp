// Statistical chart functions.
#include "chart/series/statistical_functions.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/series/line_series.h"
#include "platform/gfx/bitmap.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/enumnames.h"

// Text of the EAssertionFailed that TMovingAverageFunction::ComputeValue throws when the period is
// zero, negative or not a number.
const std::string GrafMsgPeriodMustBeBiggerThanZero = "Period must be bigger than zero.";

namespace {

// Passes a null series on as a null list, so callers need to test one pointer only.
TChartValueList* ValuesOf(TGrafFunction* F, TChartSeries* S) { return S ? F->SourceValueList(S) : nullptr; }

// -1 is every point; false when nothing of the range is in the list.
bool Range(TChartValueList* V, int& First, int& Last) {
  // First and Last are adjusted in place. In a list of 5 values, -1 and -1 become 0 and 4, and 3
  // and 9 become 3 and 4. An empty list, or a First past the end, leaves Last below First and
  // gives false.
  if (!V) return false;
  if (First < 0) {
    First = 0;
    if (Last < 0) Last = V->Count() - 1;
  }
  Last = std::min(Last, V->Count() - 1);
  return Last >= First;
}

}  // namespace

// ============================================================================
// Moving averages

ZV_CLASS_IMPL(TMovingAverageFunction, TGrafMovingFunction)

void TMovingAverageFunction::DeclareProperties(TClassInfo& c) {
  using F = TMovingAverageFunction;
  c.Boolean<F>("Weighted", &F::Weighted, &F::SetWeighted, false);
  c.Boolean<F>("WeightedIndex", &F::WeightedIndex, &F::SetWeightedIndex, false);
}

void TMovingAverageFunction::SetWeighted(bool Value) {
  if (FWeighted == Value) return;
  FWeighted = Value;
  Recompute();
}

void TMovingAverageFunction::SetWeightedIndex(bool Value) {
  if (FWeightedIndex == Value) return;
  FWeightedIndex = Value;
  Recompute();
}

// The weighted mean of the window: the sum of value times weight, divided by the sum of the
// weights. With both options off each weight is 1, which gives the plain mean.
double TMovingAverageFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  // Raised in every build: without it the window would divide by zero.
  if (!(Period() > 0)) throw EAssertionFailed(GrafMsgPeriodMustBeBiggerThanZero);
  TChartValueList* v = ValuesOf(this, Source);
  if (!Range(v, First, Last)) return 0;
  double sum = 0, weights = 0;
  for (int k = First; k <= Last; ++k) {
    double w = 1;
    // Weighted takes the point's position value as its weight and wins over WeightedIndex. The
    // latter counts 1, 2, 3 from the window's start, so 2, 4, 6 average to (2 + 8 + 18) / 6 =
    // 4.67.
    if (FWeighted) w = ValueAt(Source->OtherList(), k);
    else if (FWeightedIndex) w = k - First + 1;
    sum += ValueAt(v, k) * w;
    weights += w;
  }
  // Position values used as weights can add up to zero; the result is then 0 instead of a division
  // by zero.
  return weights == 0 ? 0 : sum / weights;
}

ZV_CLASS_IMPL(TExpAverageFunction, TGrafMovingFunction)

void TExpAverageFunction::DeclareProperties(TClassInfo& c) {
  using F = TExpAverageFunction;
  c.Float<F>("Weight", ftDouble, &F::Weight, &F::SetWeight, 0.2L);
}

void TExpAverageFunction::SetWeight(double Value) {
  // NaN needs its own test, because both range comparisons are false for it. The check runs before
  // anything is stored, so a refused value leaves the old weight in place.
  if (std::isnan(Value) || Value < 0 || Value > 1) throw ChartException(GrafMsgExExpAverageWeightMustBeBetween0And1);
  if (FWeight == Value) return;
  FWeight = Value;
  Recompute();
}

// Blends two neighbouring source values and ignores the window's first index; earlier results are
// not fed back. With weight 0.2, the values 10 and 20 give 0.8 * 10 + 0.2 * 20 = 12.
double TExpAverageFunction::ComputeValue(TChartSeries* Source, int, int Last) {
  TChartValueList* v = ValuesOf(this, Source);
  if (!v || Last < 0 || Last >= v->Count()) return 0;
  // The first point has no value before it and stands for itself.
  if (Last == 0) return ValueAt(v, 0);
  return (1 - FWeight) * ValueAt(v, Last - 1) + FWeight * ValueAt(v, Last);
}

ZV_CLASS_IMPL_NOPROPS(TExpMovAveFunction, TGrafFunction)

TExpMovAveFunction::TExpMovAveFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  StorePeriod(10);
  PeriodUsable = false;
  SingleSource = true;
}

// Returns one average per input value, index for index, or nothing when the period is not positive
// or there are fewer than two values. Callers rely on the matching indexes to find each point's
// position.
std::vector<double> ExpMovingAverage(const std::vector<double>& Values, double Period) {
  std::vector<double> out;
  if (!(Period > 0) || Values.size() < 2) return out;
  // The usual smoothing factor of an N-period exponential average, started
  // from the first value (no warm-up points are dropped).
  const double k = 2 / (Period + 1);
  double e = Values[0];
  out.push_back(e);
  for (size_t i = 1; i < Values.size(); ++i) {
    e = Values[i] * k + (1 - k) * e;
    out.push_back(e);
  }
  return out;
}

void TExpMovAveFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  // Cleared before the calculation, so a source too short for an average leaves the parent empty
  // and not with old points.
  parent->RemoveAllPoints();
  TChartValueList* v = ValuesOf(this, Source);
  if (!v) return;
  std::vector<double> values(static_cast<size_t>(v->Count()));
  for (int i = 0; i < v->Count(); ++i) values[static_cast<size_t>(i)] = ValueAt(v, i);
  const std::vector<double> e = ExpMovingAverage(values, Period());
  for (size_t i = 0; i < e.size(); ++i)
    parent->AddXYPoint(ValueAt(Source->OtherList(), static_cast<int>(i)), e[i], "", clDefault);
}

ZV_CLASS_IMPL_NOPROPS(TMomentumFunction, TGrafMovingFunction)

double TMomentumFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* v = ValuesOf(this, Source);
  if (!Range(v, First, Last)) return 0;
  return ValueAt(v, Last) - ValueAt(v, First);
}

ZV_CLASS_IMPL_NOPROPS(TMomentumDivFunction, TGrafMovingFunction)

double TMomentumDivFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* v = ValuesOf(this, Source);
  if (!Range(v, First, Last)) return 0;
  const double d = ValueAt(v, First);
  return d == 0 ? 0 : ValueAt(v, Last) * 100 / d;
}

ZV_CLASS_IMPL_NOPROPS(TPerformanceFunction, TGrafMovingFunction)

double TPerformanceFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* v = ValuesOf(this, Source);
  if (!Range(v, First, Last)) return 0;
  // Performance is measured from the series' first value, not the window's:
  // the line shows the change since the start.
  const double d = ValueAt(v, 0);
  return d == 0 ? 0 : (ValueAt(v, Last) - d) * 100 / d;
}

// ============================================================================
// Root mean square, standard deviation, variance

ZV_CLASS_IMPL(TRMSFunction, TGrafFunction)

void TRMSFunction::DeclareProperties(TClassInfo& c) {
  using F = TRMSFunction;
  c.Boolean<F>("Complete", &F::Complete, &F::SetComplete, false);
}

void TRMSFunction::SetComplete(bool Value) {
  if (FComplete == Value) return;
  FComplete = Value;
  Recompute();
}

// Gathers count, sum and sum of squares in one pass and leaves the formula to Result. The totals
// are fields because TStdDeviationFunction supplies its own Result over the same three, and so
// they must be reset on each call.
double TRMSFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  FCount = 0;
  FSum = FSumSquares = 0;
  TChartValueList* v = ValuesOf(this, Source);
  if (!Range(v, First, Last)) return 0;
  for (int k = First; k <= Last; ++k) {
    const double x = ValueAt(v, k);
    ++FCount;
    FSum += x;
    FSumSquares += x * x;
  }
  // Fewer than two values give 0, which also keeps the divisors n - 1 and n * (n - 1) from being
  // zero.
  return FCount < 2 ? 0 : Result();
}

// The same totals taken across the sources at one index. A source that is null or too short is
// skipped, so FCount holds the values actually found and not the number of sources.
double TRMSFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  FCount = 0;
  FSum = FSumSquares = 0;
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartValueList* v = ValuesOf(this, Sources->ItemAt(s));
    if (!v || v->Count() <= Index) continue;
    const double x = ValueAt(v, Index);
    ++FCount;
    FSum += x;
    FSumSquares += x * x;
  }
  return FCount < 2 ? 0 : Result();
}

double TRMSFunction::Result() {
  // Complete divides by n (the whole population), otherwise by n - 1 (a
  // sample); the same holds for the standard deviation below.
  const double d = FComplete ? FCount : FCount - 1;
  return d == 0 ? 0 : std::sqrt(FSumSquares / d);
}

ZV_CLASS_IMPL_NOPROPS(TStdDeviationFunction, TRMSFunction)

double TStdDeviationFunction::Result() {
  const double n = FCount;
  // The divisors carry an extra n because the numerator below is n times the sum of squares less
  // the squared sum. For 2, 4, 6 that is 3 * 56 - 144 = 24: divided by 6 the deviation is 2, and
  // divided by 9 (Complete) it is 1.63.
  const double d = FComplete ? n * n : n * (n - 1);
  // Rounding can take the one-pass formula a hair below zero for equal values.
  const double v = (n * FSumSquares - FSum * FSum) / d;
  return v >= 0 ? std::sqrt(v) : 0;
}

ZV_CLASS_IMPL_NOPROPS(TVarianceFunction, TGrafFunction)

double TVarianceFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  // Reads the source's main list directly, unlike the functions that go through ValuesOf.
  TChartValueList* v = Source ? Source->MainList() : nullptr;
  if (!Range(v, First, Last)) return 0;
  const int n = Last - First + 1;
  double mean;
  // When the window covers the whole list, the list's own total saves the summing loop.
  if (n == v->Count()) {
    mean = v->Total() / n;
  } else {
    double s = 0;
    for (int k = First; k <= Last; ++k) s += ValueAt(v, k);
    mean = s / n;
  }
  // A second pass over the differences from the mean: 2, 4, 6 have mean 4 and give (4 + 0 + 4) / 3
  // = 2.67. A single value gives 0.
  double q = 0;
  for (int k = First; k <= Last; ++k) q += (ValueAt(v, k) - mean) * (ValueAt(v, k) - mean);
  // The population variance (divided by n), whatever the standard deviation's
  // Complete setting.
  return q / n;
}

double TVarianceFunction::ComputeValueMany(TCustomSeriesList* Sources, int Index) {
  std::vector<double> xs;
  for (int s = 0; s < Sources->Count(); ++s) {
    TChartSeries* src = Sources->ItemAt(s);
    // Series without a value at this index are left out, and the mean and the divisor count only
    // those that have one.
    if (src && src->MainList()->Count() > Index) xs.push_back(ValueAt(src->MainList(), Index));
  }
  if (xs.empty()) return 0;
  double mean = 0;
  for (double x : xs) mean += x;
  mean /= static_cast<double>(xs.size());
  double q = 0;
  for (double x : xs) q += (x - mean) * (x - mean);
  return q / static_cast<double>(xs.size());
}

// ============================================================================
// Bollinger bands

THiddenSeriesLink::THiddenSeriesLink(TChartSeries* Series) : TComponent(nullptr), FSeries(Series) {
  // The link owns the series from here on and deletes it in its destructor. The pointer is used at
  // once, so it must not be null.
  Series->SetShowInLegend(false);
  Series->SetShowInEditor(false);
  // A helper line (a band, a signal line) belongs to its function: it is not
  // listed, not edited, not saved; the function rebuilds it.
  Series->DontSaveData = true;
  Series->Internal = true;
  // Asks to be told when the series is destroyed by someone else; Notification then clears
  // FSeries, and the destructor does not delete it a second time.
  Series->FreeNotification(this);
}

THiddenSeriesLink::~THiddenSeriesLink() {
  if (!FSeries) return;
  TChartSeries* s = FSeries;
  // The order matters. FSeries is cleared first so that nothing reached from the calls below finds
  // a half-destroyed series, the notification is withdrawn because this object is going away too,
  // and the series leaves its chart before it is deleted.
  FSeries = nullptr;
  s->RemoveFreeNotification(this);
  s->SetParentChart(nullptr);
  delete s;
}

void THiddenSeriesLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only the removal of the linked series counts; notices about other components leave the pointer
  // alone.
  if (Operation == opRemove && AComponent == FSeries) FSeries = nullptr;
}

// Gives a helper series the parent's chart, vertical axis, date setting and drawing events. It
// copies the present state and keeps no link, so it has to run again after the parent changes, as
// TBollingerFunction does at each calculation.
void PlaceBesideParent(TChartSeries* Parent, TChartSeries* Series) {
  if (!Parent || !Series) return;
  // The chart is set only when it differs, so a recalculation does not take the helper out and
  // insert it again.
  if (Series->ParentChart() != Parent->ParentChart()) Series->SetParentChart(Parent->ParentChart());
  Series->SetCustomVertAxis(Parent->CustomVertAxis());
  Series->SetVertAxis(Parent->VertAxis());
  Series->XValues()->SetDateTime(Parent->XValues()->DateTime());
  Series->BeforeDrawValues = Parent->BeforeDrawValues;
  Series->AfterDrawValues = Parent->AfterDrawValues;
}

ZV_CLASS_IMPL(TBollingerFunction, TGrafFunction)

void TBollingerFunction::DeclareProperties(TClassInfo& c) {
  using F = TBollingerFunction;
  c.Boolean<F>("Exponential", &F::Exponential, &F::SetExponential, true);
  c.Float<F>("Deviation", ftDouble, &F::Deviation, &F::SetDeviation);
  c.Object<F, TChartPen>("LowBandPen", &F::LowBandPen, &F::SetLowBandPen);
  c.Object<F, TChartPen>("UpperBandPen", &F::UpperBandPen, &F::SetUpperBandPen);
}

TBollingerFunction::TBollingerFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  SingleSource = true;
  StorePeriod(10);
  // The lower band needs a series of its own; the upper band is drawn by the parent series itself.
  FLowBand = std::make_unique<THiddenSeriesLink>(new TFastLineSeries(nullptr));
}

TBollingerFunction::~TBollingerFunction() = default;

void TBollingerFunction::SetExponential(bool Value) {
  if (FExponential == Value) return;
  FExponential = Value;
  Recompute();
}

void TBollingerFunction::SetDeviation(double Value) {
  if (FDeviation == Value) return;
  FDeviation = Value;
  Recompute();
}

// The upper band's pen is the parent's own pen, so there is none until the function has a parent.
TChartPen* TBollingerFunction::UpperBandPen() const { return ParentSeries() ? ParentSeries()->Pen() : nullptr; }
void TBollingerFunction::SetUpperBandPen(TChartPen* Value) {
  if (ParentSeries() && Value) ParentSeries()->Pen()->Assign(Value);
}
TChartPen* TBollingerFunction::LowBandPen() const { return LowBand() ? LowBand()->Pen() : nullptr; }
void TBollingerFunction::SetLowBandPen(TChartPen* Value) {
  if (Value && LowBand()) LowBand()->Pen()->Assign(Value);
}

void TBollingerFunction::SeriesCleared() {
  // The lower band would otherwise stay on the chart after the parent's points are gone.
  if (LowBand()) LowBand()->RemoveAllPoints();
}

void TBollingerFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  TChartSeries* low = LowBand();
  parent->RemoveAllPoints();
  if (low) {
    // Runs on each calculation so that the lower band follows a parent that has moved to another
    // chart or axis.
    PlaceBesideParent(parent, low);
    low->SetSeriesColor(parent->SeriesColor());
    // When the parent is of the same series class as the lower band, its pen is copied over the
    // band's at each calculation, replacing whatever SetLowBandPen stored. A parent of another
    // class leaves the band's pen alone.
    if (parent->ClassType() == low->ClassType()) low->Pen()->Assign(parent->Pen());
    low->RemoveAllPoints();
  }
  // Tested after both bands are emptied, so a period that is not positive shows nothing instead of
  // the old bands.
  if (!(Period() > 0)) return;
  Band(Source, parent, FDeviation);
  // The same calculation with the sign turned around puts the second band as far below the middle
  // line as the first lies above it.
  if (low) Band(Source, low, -FDeviation);
}

// Adds one point per complete window of p values: the middle line plus Factor standard deviations.
// The first lies at source point p - 1; fewer than p values leave the target empty.
void TBollingerFunction::Band(TChartSeries* Source, TChartSeries* Target, double Factor) {
  TChartValueList* v = ValuesOf(this, Source);
  if (!v) return;
  const int n = v->Count();
  const int p = static_cast<int>(Round(Period()));
  std::vector<double> values(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = ValueAt(v, i);
  // The middle line: one exponential value per point, or one plain mean per
  // complete window starting at point p - 1.
  std::vector<double> average;
  if (FExponential) {
    average = ExpMovingAverage(values, Period());
  } else if (p >= 1) {
    // Each mean is summed afresh over its p values, and entry 0 belongs to source point p - 1.
    for (int i = p - 1; i < n; ++i) {
      double s = 0;
      for (int k = i - p + 1; k <= i; ++k) s += values[static_cast<size_t>(k)];
      average.push_back(s / p);
    }
  }
  Target->RemoveAllPoints();
  if (p < 1 || n < p) return;
  // Here i is one past the window's last point, so the window runs from i - p to i - 1 and its
  // result sits at the position of point i - 1.
  for (int i = p; i <= n; ++i) {
    double s = 0, q = 0;
    for (int k = i - p; k <= i - 1; ++k) {
      s += values[static_cast<size_t>(k)];
      q += values[static_cast<size_t>(k)] * values[static_cast<size_t>(k)];
    }
    // The population variance from the sums. For 2, 4, 6 and period 3 it is (3 * 56 - 144) / 9 =
    // 2.67, so sd is 1.63; around a plain mean of 4, a deviation of 2 puts the bands at 7.27 and
    // 0.73. Rounding below zero counts as 0.
    const double radicand = (Period() * q - s * s) / (Period() * Period());
    const double sd = radicand > 0 ? std::sqrt(radicand) : 0;
    // The two middle lines are indexed differently: the exponential one has an entry per source
    // point, the plain one an entry per window. For p = 3 the first window (i = 3) reads entry 2
    // or entry 0.
    const size_t at = static_cast<size_t>(FExponential ? i - 1 : i - p);
    // ExpMovingAverage returns nothing for a single value, so with period 1 there can be a window
    // without a middle value.
    if (at >= average.size()) continue;
    Target->AddXYPoint(ValueAt(Source->OtherList(), i - 1), average[at] + Factor * sd, "", clDefault);
  }
}

// ============================================================================
// Crossing points

ZV_CLASS_IMPL_NOPROPS(TCrossPointsFunction, TGrafFunction)

TCrossPointsFunction::TCrossPointsFunction(TComponent* AOwner) : TGrafFunction(AOwner) { PeriodUsable = false; }

namespace {

// Crossing of segments a0-a1 and b0-b1 when each has its ends on opposite
// sides of the other's line.
bool SegmentsCross(double ax0, double ay0, double ax1, double ay1, double bx0, double by0, double bx1, double by1,
                   double& X, double& Y) {
  // A cross product whose sign tells on which side of the line the point lies; 0 means exactly on
  // it.
  auto side = [](double x0, double y0, double x1, double y1, double px, double py) {
    return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0);
  };
  const double d1 = side(bx0, by0, bx1, by1, ax0, ay0), d2 = side(bx0, by0, bx1, by1, ax1, ay1);
  const double d3 = side(ax0, ay0, ax1, ay1, bx0, by0), d4 = side(ax0, ay0, ax1, ay1, bx1, by1);
  // The comparisons are strict, so a segment that merely touches the other, or lies along it, does
  // not count as crossing.
  if (!(((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))) return false;
  // The distances from the line grow evenly along the segment, so their ratio gives the place. For
  // (0,0)-(2,2) and (0,2)-(2,0), d1 = -4 and d2 = 4 give t = 0.5 and the point (1, 1). The signs
  // differ, so the divisor cannot be 0.
  const double t = d1 / (d1 - d2);
  X = ax0 + t * (ax1 - ax0);
  Y = ay0 + t * (ay1 - ay0);
  return true;
}

}  // namespace

// Works on the first two data sources of the parent and ignores the series passed in; further
// sources play no part.
void TCrossPointsFunction::ComputeFrom(TChartSeries*) {
  TChartSeries* parent = ParentSeries();
  if (!parent || parent->DataSources()->Count() < 2) return;
  auto* a = dynamic_cast<TChartSeries*>(parent->DataSources()->Items(0));
  auto* b = dynamic_cast<TChartSeries*>(parent->DataSources()->Items(1));
  parent->RemoveAllPoints();
  if (!a || !b) return;
  TChartValueList* av = ValuesOf(this, a);
  TChartValueList* bv = ValuesOf(this, b);
  if (!av || !bv || av->Count() < 2 || bv->Count() < 2) return;
  TChartValueList* ax = a->OtherList();
  TChartValueList* bx = b->OtherList();
  // Both series must be sorted by X.
  int i = 0, j = 0;
  // Segment i runs from point i to i + 1, hence the limits one short of each count. Each round
  // moves one of the two indexes on, so the work grows with the sum of the counts and not with
  // their product.
  while (i < av->Count() - 1 && j < bv->Count() - 1) {
    double x, y;
    if (SegmentsCross(ValueAt(ax, i), ValueAt(av, i), ValueAt(ax, i + 1), ValueAt(av, i + 1), ValueAt(bx, j),
                      ValueAt(bv, j), ValueAt(bx, j + 1), ValueAt(bv, j + 1), x, y))
      parent->AddXYPoint(x, y, "", clDefault);
    // A merge along the two X lists: the series whose segment ends first steps
    // on, so every pair of overlapping segments is tested once.
    if (ValueAt(bx, j + 1) >= ValueAt(ax, i + 1)) ++i;
    else ++j;
  }
}

// ============================================================================
// Perimeter

ZV_CLASS_IMPL_NOPROPS(TPerimeterFunction, TGrafFunction)

TPerimeterFunction::TPerimeterFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  PeriodUsable = false;
  SingleSource = true;
}

// Projects the source's points to the screen, reduces them to their convex hull there and turns
// the corners back into axis values. The outline therefore depends on the chart's size and view,
// not on the data alone.
void TPerimeterFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  TCustomAxisPanel* chart = Source->ParentChart();
  if (Source->PointCount() == 0 || !chart || !chart->PanelCanvas()) return;
  TChartAxis* sh = Source->GetHorizAxis();
  TChartAxis* sv = Source->GetVertAxis();
  // An axis of length 0 has not been laid out, and point positions taken from it would be useless.
  if ((!sh || sh->AxisLength == 0 || !sv || sv->AxisLength == 0) && chart->Width() > 0 && chart->Height() > 0) {
    // The hull is taken on screen: lay the chart out once first, at its own
    // size (the pixels are not looked at: one is enough).
    TBitmap image(1, 1);
    chart->DrawOnCanvas(image.Canvas(), TRect(0, 0, chart->Width(), chart->Height()));
  }
  TCanvas3D* canvas = chart->PanelCanvas();
  TPointArray points;
  for (int i = 0; i < Source->PointCount(); ++i)
    points.push_back(canvas->ProjectXYZ(Source->PointXPixel(TPointIndex::OfSeries(i)),
                                        Source->PointYPixel(TPointIndex::OfSeries(i)), Source->StartZ));
  // Works in place: afterwards the array holds the hull's corners only.
  TGrafCanvas::ReduceToConvexHull(points);
  // The outline runs around and comes back in X. A sorted X list would reorder the corners and
  // tangle the line, so the order goes before the first point is added.
  parent->XValues()->SetOrder(loNone);
  TChartAxis* h = parent->GetHorizAxis();
  TChartAxis* v = parent->GetVertAxis();
  if (!h || !v) return;
  for (const TPoint& p : points) parent->AddXYPoint(h->PixelToValue(p.X), v->PixelToValue(p.Y), "", clDefault);
  // Repeats the first corner to close the outline.
  if (!points.empty()) parent->AddXYPoint(h->PixelToValue(points[0].X), v->PixelToValue(points[0].Y), "", clDefault);
}

// ============================================================================
// Polynomial fitting

// The fitting code indexes from 1 (row and column 0 unused), as the normal
// equations are written in the usual texts; long double keeps degree-20
// fits from losing all precision in the powers.
void PowersOf(int K, TPolyVector& Out, long double X) {
  if (K < 1) return;
  Out[1] = 1;
  for (int j = 2; j <= K; ++j) Out[static_cast<size_t>(j)] = X * Out[static_cast<size_t>(j - 1)];
}

// C[1] is the constant term and C[K] belongs to the power K - 1. The coefficients 1, 2, 3 at X = 2
// give 1 + 4 + 12 = 17.
long double PolynomialValue(int K, const TPolyVector& C, long double X) {
  long double r = 0, p = 1;
  for (int j = 1; j <= K; ++j) {
    r += C[static_cast<size_t>(j)] * p;
    p *= X;
  }
  return r;
}

// Solves A * Out = B by Gaussian elimination with row exchanges and returns the determinant. A and
// B are overwritten. On a return of 0 from a tolerance test Out has not been written.
long double SolveByElimination(int M, std::vector<TPolyVector>& A, TPolyVector& B, long double Tolerance,
                               TPolyVector& Out) {
  auto at = [&](int r, int c) -> long double& { return A[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
  int swaps = 0;
  for (int i = 1; i <= M - 1; ++i) {
    // The largest element of the column becomes the pivot, which keeps the factors f at 1 or below
    // and the rounding errors small.
    int pivot = i;
    for (int r = i + 1; r <= M; ++r)
      if (std::fabs(at(r, i)) > std::fabs(at(pivot, i))) pivot = r;
    if (pivot != i) {
      // Columns left of i are finished and not read again, so the exchange starts at i.
      for (int c = i; c <= M; ++c) std::swap(at(i, c), at(pivot, c));
      std::swap(B[static_cast<size_t>(i)], B[static_cast<size_t>(pivot)]);
      ++swaps;
    }
    // A zero pivot after partial pivoting: the matrix is singular (too few
    // distinct X values for the degree); 0 is the determinant the caller tests.
    if (std::fabs(at(i, i)) < Tolerance) return 0;
    for (int r = i + 1; r <= M; ++r) {
      const long double f = at(r, i) / at(i, i);
      // The element in column i itself is not set to zero: neither later steps nor the back
      // substitution read it.
      for (int c = i + 1; c <= M; ++c) at(r, c) -= f * at(i, c);
      B[static_cast<size_t>(r)] -= f * B[static_cast<size_t>(i)];
    }
  }
  // The loop above stops at row M - 1, so the last pivot needs its own test.
  if (std::fabs(at(M, M)) < Tolerance) return 0;
  long double det = 1;
  for (int j = M; j >= 1; --j) {
    long double s = B[static_cast<size_t>(j)];
    for (int c = j + 1; c <= M; ++c) s -= at(j, c) * Out[static_cast<size_t>(c)];
    Out[static_cast<size_t>(j)] = s / at(j, j);
    det *= at(j, j);
  }
  // Each row exchange turns the determinant's sign. The rows (0, 2) and (3, 4) are exchanged once,
  // the diagonal product is 3 * 2 = 6, and the determinant is -6.
  return swaps % 2 ? -det : det;
}

// Builds and solves the normal equations for K coefficients over points 1 to N. The points (0, 1)
// and (1, 3) with K = 2 give the rows 2, 1 | 4 and 1, 1 | 3, hence the constant 1 and the slope 2.
void LeastSquaresPolynomial(int N, int K, const TPolyVector& X, TPolyVector& Coefficients, const TPolyVector& Y) {
  std::vector<TPolyVector> a(static_cast<size_t>(K + 1), TPolyVector(static_cast<size_t>(K + 1), 0.0L));
  TPolyVector b(static_cast<size_t>(K + 1), 0.0L), powers(static_cast<size_t>(K + 1), 0.0L);
  for (int i = 1; i <= N; ++i) {
    PowersOf(K, powers, X[static_cast<size_t>(i)]);
    for (int r = 1; r <= K; ++r) {
      for (int c = 1; c <= K; ++c)
        a[static_cast<size_t>(r)][static_cast<size_t>(c)] +=
            powers[static_cast<size_t>(r)] * powers[static_cast<size_t>(c)];
      b[static_cast<size_t>(r)] += powers[static_cast<size_t>(r)] * Y[static_cast<size_t>(i)];
    }
  }
  // Grown when too short but not shrunk: entries beyond K keep what the caller had in them.
  if (Coefficients.size() < static_cast<size_t>(K + 1)) Coefficients.resize(static_cast<size_t>(K + 1));
  if (SolveByElimination(K, a, b, 1e-15L, Coefficients) == 0) throw ChartException(GrafMsgExCannotProcessFitting);
}

const TEnumInfo& TypeFittingEnumInfo() { return EnumNamesOf<TTypeFitting>(); }

ZV_CLASS_IMPL_NOPROPS(TCustomFittingFunction, TGrafFunction)

TCustomFittingFunction::TCustomFittingFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  PeriodUsable = false;
  StorePeriod(1);
}

// The shared setter of the integer properties: it recomputes only on a real change.
void TCustomFittingFunction::ChangeInt(int& Field, int Value) {
  if (Field == Value) return;
  Field = Value;
  Recompute();
}

void TCustomFittingFunction::SetPolyDegree(int Value) {
  if (FPolyDegree == Value) return;
  // The value is used as the number of coefficients: 1 fits a constant, 2 a straight line, and 5
  // reaches the fourth power. A refused value throws before the field changes.
  if (Value < 1 || Value > 20) throw ChartException(GrafMsgExPolynomialDegreeMustBeBetween1And20);
  FPolyDegree = Value;
  Recompute();
}

void TCustomFittingFunction::SetTypeFitting(TTypeFitting Value) {
  if (FTypeFitting == Value) return;
  FTypeFitting = Value;
  Recompute();
}

// Fits the points chosen by FFirstCalcPoint and FLastCalcPoint, then has AddFittedCurve draw over
// the separate range of FFirstPoint and FLastPoint, so a curve can extend beyond the points it was
// fitted to.
void TCustomFittingFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  TChartValueList* v = ValuesOf(this, Source);
  // With fewer points than coefficients the equations have no single solution, so the parent stays
  // empty.
  if (!v || v->Count() < FPolyDegree || v->Count() == 0) return;
  TChartValueList* xs = Source->OtherList();
  // The fit runs on values shifted to start at 0: powers of large X values
  // (dates, say) would swamp the normal equations even in long double.
  const double x0 = xs->MinValue(), y0 = v->MinValue();
  const int last = v->Count() - 1;
  const int first = std::max(0, FFirstCalcPoint);
  // For the last point, -1 or a value past the end means the list's last. For the first, the max
  // above turns -1 into 0. Ten points with both at -1 fit 0 to 9.
  const int end = (FLastCalcPoint == -1 || FLastCalcPoint > last) ? last : FLastCalcPoint;
  const int n = end - first + 1;
  if (n < 1) return;
  // One entry more than there are points, since the fitting code counts from 1.
  TPolyVector x(static_cast<size_t>(n + 1)), y(static_cast<size_t>(n + 1));
  for (int i = first; i <= end; ++i) {
    x[static_cast<size_t>(i - first + 1)] = static_cast<long double>(ValueAt(xs, i)) - x0;
    y[static_cast<size_t>(i - first + 1)] = static_cast<long double>(ValueAt(v, i)) - y0;
  }
  // Clears coefficients left from an earlier fit of a higher degree.
  std::fill(FAnswer.begin(), FAnswer.end(), 0.0L);
  LeastSquaresPolynomial(n, FPolyDegree, x, FAnswer, y);
  // Kept for GetCurveYValue, which has to add back the Y shift of this fit.
  FYOffset = y0;
  AddFittedCurve(Source);
}

// Evaluates the latest fit, so it needs a ComputeFrom before it and the same source: the X shift
// is read again from the list, while the Y shift is the stored one.
double TCustomFittingFunction::GetCurveYValue(TChartSeries* Source, double X) {
  const double x0 = Source->OtherList()->MinValue();
  return static_cast<double>(PolynomialValue(FPolyDegree, FAnswer, X - x0)) + FYOffset;
}

void TCustomFittingFunction::AddFittedCurve(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  TChartValueList* v = ValuesOf(this, Source);
  if (!parent || !v || v->Count() == 0) return;
  TChartValueList* xs = Source->OtherList();
  const double x0 = xs->MinValue(), y0 = v->MinValue();
  // At least 1, because the step between two source points is divided by it.
  FFactor = std::max(1, FFactor);
  const int lastIndex = v->Count() - 1;
  const int first = std::max(0, FFirstPoint);
  const int last = (FLastPoint == -1 || FLastPoint > lastIndex) ? lastIndex : FLastPoint;
  auto add = [&](double x) {
    parent->AddXYPoint(x, static_cast<double>(PolynomialValue(FPolyDegree, FAnswer, x - x0)) + y0, "", clDefault);
  };
  // Each gap between source points gets FFactor evenly spaced curve points, starting at its left
  // end. From X 10 to 16 with factor 3 they are 10, 12 and 14; the next gap supplies 16.
  for (int i = first; i < last; ++i)
    for (int b = 0; b < FFactor; ++b) add(ValueAt(xs, i) + (ValueAt(xs, i + 1) - ValueAt(xs, i)) / FFactor * b);
  // The last source point has no gap after it and is added alone. Points 0 to 4 with factor 3 make
  // 4 * 3 + 1 = 13 curve points.
  if (last >= first) add(ValueAt(xs, last));
}

ZV_CLASS_IMPL(TCurveFittingFunction, TCustomFittingFunction)

void TCurveFittingFunction::DeclareProperties(TClassInfo& c) {
  using F = TCurveFittingFunction;
  c.Integer<F>("Factor", &F::Factor, &F::SetFactor, 1);
  c.Integer<F>("FirstCalcPoint", &F::FirstCalcPoint, &F::SetFirstCalcPoint, -1);
  c.Integer<F>("FirstPoint", &F::FirstPoint, &F::SetFirstPoint, -1);
  c.Integer<F>("LastCalcPoint", &F::LastCalcPoint, &F::SetLastCalcPoint, -1);
  c.Integer<F>("LastPoint", &F::LastPoint, &F::SetLastPoint, -1);
  c.Integer<F>("PolyDegree", &F::PolyDegree, &F::SetPolyDegree, 5);
  c.Enum<F>("TypeFitting", TypeFittingEnumInfo(), &F::TypeFitting, &F::SetTypeFitting, cfPolynomial);
}

// ============================================================================
// Trends and correlation

ZV_CLASS_IMPL_NOPROPS(TCustomTrendFunction, TGrafFunction)

bool TCustomTrendFunction::CalculateSums(TChartSeries* Source, int First, int Last) {
  // Reset before the range test, so a failed call leaves no sums from an earlier series behind.
  Sx = Sy = Sxy = Sxx = Syy = 0;
  FCount = 0;
  TChartValueList* v = ValuesOf(this, Source);
  if (!Range(v, First, Last)) return false;
  TChartValueList* xs = Source->OtherList();
  for (int k = First; k <= Last; ++k) {
    const double x = ValueAt(xs, k);
    double y = ValueAt(v, k);
    if (FKind == tkExponential) {
      // The logarithm is undefined there: the value takes no part.
      if (!(y > 0)) continue;
      y = std::log(y);
    }
    ++FCount;
    Sx += x;
    Sy += y;
    Sxy += x * y;
    Sxx += x * x;
    Syy += y * y;
  }
  // FCount holds the values that took part, which for an exponential trend can be fewer than the
  // range; one alone gives no slope.
  return FCount > 1;
}

// Least squares for y = B x + A, or for y = A e^(B x) by fitting the line to ln y. On false, A and
// B may be unset or not finite, so callers must not use them.
bool TCustomTrendFunction::CalculateTrend(TChartSeries* Source, int First, int Last, double& A, double& B) {
  if (!CalculateSums(Source, First, Last)) return false;
  const double n = FCount;
  if (FKind == tkLinear) {
    // The divisor is 0 when all X values are equal. For (0, 1), (1, 3), (2, 5) it is 3 * 5 - 9 =
    // 6, so B = (39 - 27) / 6 = 2 and A = (45 - 39) / 6 = 1.
    const double d = n * Sxx - Sx * Sx;
    if (d == 0) return false;
    B = (n * Sxy - Sx * Sy) / d;
    A = (Sy * Sxx - Sx * Sxy) / d;
    return std::isfinite(A) && std::isfinite(B);
  }
  const double mx = Sx / n, my = Sy / n;
  const double h = Sxx - n * mx * mx;
  if (h == 0) return false;
  B = (Sxy - n * mx * my) / h;
  // Turns the intercept of the logarithms back into a factor: (0, 2) and (1, 4) give B = ln 2 and
  // A = 2.
  A = std::exp(my - B * mx);
  return std::isfinite(A) && std::isfinite(B);
}

// Adds the trend's value at two X positions per period, for the exponential kind as well.
void TCustomTrendFunction::ComputePeriodPoint(TChartSeries* Source, int First, int Last, double) {
  TChartSeries* parent = ParentSeries();
  double a, b;
  if (!parent || !CalculateTrend(Source, First, Last, a, b)) return;
  TChartValueList* xs = Source->OtherList();
  double x0, x1;
  // In an ordered list the ends of the period are its outermost X values. Without an order an
  // index says nothing about position, so the line spans the smallest to the largest X of the
  // whole list.
  if (xs->Order() != loNone) {
    x0 = ValueAt(xs, First < 0 ? 0 : First);
    x1 = ValueAt(xs, Last < 0 ? xs->Count() - 1 : Last);
  } else {
    x0 = xs->MinValue();
    x1 = xs->MaxValue();
  }
  for (double x : {x0, x1}) {
    const double y = FKind == tkLinear ? b * x + a : a * std::exp(b * x);
    if (Source->IsVertical()) parent->AddXYPoint(x, y, "", clDefault);
    else parent->AddXYPoint(y, x, "", clDefault);
  }
}

void TCustomTrendFunction::ComputeWhole(TChartSeries* Source, TChartValueList* Other) {
  // Treats the whole series as a single period with explicit limits; an empty list adds nothing.
  if (Other->Count() > 0) ComputePeriodPoint(Source, 0, Other->Count() - 1, 0);
}

ZV_CLASS_IMPL_NOPROPS(TTrendFunction, TCustomTrendFunction)
ZV_CLASS_IMPL_NOPROPS(TExpTrendFunction, TCustomTrendFunction)
ZV_CLASS_IMPL_NOPROPS(TCorrelationFunction, TCustomTrendFunction)

double TCorrelationFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  if (!CalculateSums(Source, First, Last)) return NAN;
  const double n = FCount;
  const double d = (Sxx - Sx * Sx / n) * (Syy - Sy * Sy / n);
  // No spread in X or in Y leaves the coefficient undefined. NaN reports that, as 0 would be a
  // genuine result, and ComputePeriodPoint then adds nothing.
  if (!(d > 0)) return NAN;
  return (Sxy - Sx * Sy / n) / std::sqrt(d);
}

void TCorrelationFunction::ComputePeriodPoint(TChartSeries* Source, int First, int Last, double) {
  TChartSeries* parent = ParentSeries();
  const double r = ComputeValue(Source, First, Last);
  if (!parent || std::isnan(r)) return;
  if (parent->SinglePointResults) {
    // The number of points so far serves as the position, so on an emptied parent successive
    // results land at 0, 1, 2.
    parent->AddXYPoint(parent->PointCount(), r, "", clDefault);
  } else {
    // Otherwise the coefficient becomes a level line across the source's whole X range, whatever
    // period it was computed from.
    const double lo = Source->OtherList()->MinValue(), hi = Source->OtherList()->MaxValue();
    for (double x : {lo, hi}) {
      if (parent->IsVertical()) parent->AddXYPoint(x, r, "", clDefault);
      else parent->AddXYPoint(r, x, "", clDefault);
    }
  }
}

// ============================================================================
// Down-sampling

const TEnumInfo& DownSampleMethodEnumInfo() { return EnumNamesOf<TDownSampleMethod>(); }

ZV_CLASS_IMPL(TDownSamplingFunction, TGrafFunction)

void TDownSamplingFunction::DeclareProperties(TClassInfo& c) {
  using F = TDownSamplingFunction;
  c.Enum<F>("DownSampleMethod", DownSampleMethodEnumInfo(), &F::DownSampleMethod, &F::SetDownSampleMethod, dsDouglas);
  c.Float<F>("Tolerance", ftDouble, &F::Tolerance, &F::SetTolerance);
}

TDownSamplingFunction::TDownSamplingFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  PeriodUsable = false;
  SingleSource = true;
  StorePeriod(1);
}

void TDownSamplingFunction::SetDownSampleMethod(TDownSampleMethod Value) {
  if (FMethod == Value) return;
  FMethod = Value;
  Recompute();
}

void TDownSamplingFunction::SetTolerance(double Value) {
  // Written as a negation so that NaN becomes 0 along with negative values.
  if (!(Value > 0)) Value = 0;
  if (FTolerance == Value) return;
  FTolerance = Value;
  Recompute();
}

// Ramer-Douglas-Peucker line simplification (D. Douglas and T. Peucker,
// Canadian Cartographer 10(2), 1973): a point is kept when it lies farther
// than the tolerance (given squared, in data units) from the chord of the
// stretch it is in.
std::vector<int> DouglasPeucker(const std::vector<double>& X, const std::vector<double>& Y, double Tolerance2) {
  const int n = static_cast<int>(X.size());
  std::vector<int> result;
  if (n == 0) return result;
  std::vector<char> keep(static_cast<size_t>(n), 0);
  // The first and last point stay whatever the tolerance; with a single point they are the same
  // one.
  keep[0] = keep[static_cast<size_t>(n - 1)] = 1;
  // An explicit stack of segments: long near-monotone data would nest as
  // deep as it has points.
  std::vector<std::pair<int, int>> stack{{0, n - 1}};
  while (!stack.empty()) {
    const auto [start, end] = stack.back();
    stack.pop_back();
    // Neighbouring points have nothing between them to test.
    if (end - start < 2) continue;
    const double sx = X[static_cast<size_t>(end)] - X[static_cast<size_t>(start)];
    const double sy = Y[static_cast<size_t>(end)] - Y[static_cast<size_t>(start)];
    const double len2 = sx * sx + sy * sy;
    double best = 0;
    int at = start;
    for (int i = start + 1; i < end; ++i) {
      const double wx = X[static_cast<size_t>(i)] - X[static_cast<size_t>(start)];
      const double wy = Y[static_cast<size_t>(i)] - Y[static_cast<size_t>(start)];
      const double l = sx * wx + sy * wy;
      double nx, ny;
      // Measures to the segment and not to its endless line: a point lying before the start or
      // past the end is compared with that end. A chord of length 0 has l = 0 and lands here too,
      // which avoids dividing by len2 = 0.
      if (l <= 0) {
        nx = X[static_cast<size_t>(start)];
        ny = Y[static_cast<size_t>(start)];
      } else if (l > len2) {
        nx = X[static_cast<size_t>(end)];
        ny = Y[static_cast<size_t>(end)];
      } else {
        nx = X[static_cast<size_t>(start)] + l / len2 * sx;
        ny = Y[static_cast<size_t>(start)] + l / len2 * sy;
      }
      const double dx = X[static_cast<size_t>(i)] - nx, dy = Y[static_cast<size_t>(i)] - ny;
      const double d = dx * dx + dy * dy;
      // Being strict, this keeps the first of several equally distant points.
      if (d > best) {
        best = d;
        at = i;
      }
    }
    if (best > Tolerance2) {
      keep[static_cast<size_t>(at)] = 1;
      // The kept point ends one part and starts the other. The marks in keep, not the order of the
      // stack, decide the output order.
      stack.emplace_back(at, end);
      stack.emplace_back(start, at);
    }
  }
  for (int i = 0; i < n; ++i)
    if (keep[static_cast<size_t>(i)]) result.push_back(i);
  return result;
}

void TDownSamplingFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  const int n = Source->PointCount();
  if (n == 0) return;
  parent->RemoveAllPoints();
  // When parent and source run in different directions, the ascending order moves from the X list
  // to the Y list.
  const bool same = parent->IsVertical() == Source->IsVertical();
  parent->XValues()->SetOrder(same ? loAscending : loNone);
  parent->YValues()->SetOrder(same ? loNone : loAscending);
  parent->CalcVisibleRange = same;
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    x[static_cast<size_t>(i)] = ValueAt(Source->XValues(), i);
    y[static_cast<size_t>(i)] = ValueAt(Source->YValues(), i);
  }
  std::vector<std::pair<double, double>> out;
  if (FMethod == dsDouglas) {
    // The routine compares squared distances, so the tolerance is squared as well.
    for (int i : DouglasPeucker(x, y, FTolerance * FTolerance))
      out.emplace_back(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]);
  } else {
    // Two points per group at most, so every group fits.
    out.reserve(static_cast<size_t>(2 * n));
    int b = 0;
    while (b < n) {
      int e = b;
      double hi = y[static_cast<size_t>(b)], lo = hi, sum = hi;
      // The group is measured from its first point, not from neighbour to neighbour, so a dense
      // run cannot grow without end. X values 0, 1, 2, 5 with tolerance 2.5 form the groups 0 to 2
      // and 5. With tolerance 0 each point is a group of its own.
      while (e + 1 < n && std::fabs(x[static_cast<size_t>(e + 1)] - x[static_cast<size_t>(b)]) < FTolerance) {
        ++e;
        hi = std::max(hi, y[static_cast<size_t>(e)]);
        lo = std::min(lo, y[static_cast<size_t>(e)]);
        sum += y[static_cast<size_t>(e)];
      }
      // The middle between the group's first and last X, not the X at which the highest or lowest
      // value occurred.
      const double mid = (x[static_cast<size_t>(b)] + x[static_cast<size_t>(e)]) / 2;
      switch (FMethod) {
        case dsMax: out.emplace_back(mid, hi); break;
        case dsMin: out.emplace_back(mid, lo); break;
        case dsAverage: out.emplace_back(mid, sum / (e - b + 1)); break;
        // The remaining methods keep both extremes: the lowest value at the group's first X and
        // the highest at its last, whichever came first in the data. A group of one point yields
        // it twice.
        default:
          out.emplace_back(x[static_cast<size_t>(b)], lo);
          out.emplace_back(x[static_cast<size_t>(e)], hi);
          break;
      }
      b = e + 1;
    }
  }
  for (const auto& [px, py] : out) parent->AddXYPoint(px, py, "", clDefault);
}

// ============================================================================

namespace {

// Each class registered here also stands in the list of EndStatistics, and a new function has to
// be added to both. The base classes TCustomFittingFunction and TCustomTrendFunction are not
// offered.
void StartStatistics() {
  RegisterFunctionType(&TMovingAverageFunction::StaticClass(), &GrafMsgExMovingAverage, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TExpMovAveFunction::StaticClass(), &GrafMsgExExpMovingAverage, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TExpAverageFunction::StaticClass(), &GrafMsgExExponentialAverage, &GrafMsgExtended, 1);
  RegisterFunctionType(&TMomentumFunction::StaticClass(), &GrafMsgExMomentum, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TMomentumDivFunction::StaticClass(), &GrafMsgExMomentumDivision, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TStdDeviationFunction::StaticClass(), &GrafMsgExStandardDeviation, &GrafMsgExtended, 1);
  RegisterFunctionType(&TRMSFunction::StaticClass(), &GrafMsgExRootMeanSquare, &GrafMsgExtended, 1);
  RegisterFunctionType(&TPerformanceFunction::StaticClass(), &GrafMsgExPerformance, &GrafMsgExtended, 1);
  RegisterFunctionType(&TVarianceFunction::StaticClass(), &GrafMsgExVariance, &GrafMsgExtended, 1);
  RegisterFunctionType(&TBollingerFunction::StaticClass(), &GrafMsgExBollingerBands, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TCrossPointsFunction::StaticClass(), &GrafMsgExCrossPoints, &GrafMsgExtended, 1);
  RegisterFunctionType(&TPerimeterFunction::StaticClass(), &GrafMsgExPerimeter, &GrafMsgExtended, 1);
  RegisterFunctionType(&TCurveFittingFunction::StaticClass(), &GrafMsgExCurveFitting, &GrafMsgExtended, 1);
  RegisterFunctionType(&TTrendFunction::StaticClass(), &GrafMsgExTrend, &GrafMsgExtended, 1);
  RegisterFunctionType(&TExpTrendFunction::StaticClass(), &GrafMsgExExponentialTrend, &GrafMsgExtended, 1);
  RegisterFunctionType(&TCorrelationFunction::StaticClass(), &GrafMsgExCorrelation, &GrafMsgExtended, 1);
  RegisterFunctionType(&TDownSamplingFunction::StaticClass(), &GrafMsgExDownsampling, &GrafMsgExtended, 1);
}

void EndStatistics() {
  UnregisterFunctionTypes(
      {&TMovingAverageFunction::StaticClass(), &TExpMovAveFunction::StaticClass(), &TExpAverageFunction::StaticClass(),
       &TMomentumFunction::StaticClass(), &TMomentumDivFunction::StaticClass(), &TStdDeviationFunction::StaticClass(),
       &TRMSFunction::StaticClass(), &TPerformanceFunction::StaticClass(), &TVarianceFunction::StaticClass(),
       &TBollingerFunction::StaticClass(), &TCrossPointsFunction::StaticClass(), &TPerimeterFunction::StaticClass(),
       &TCurveFittingFunction::StaticClass(), &TTrendFunction::StaticClass(), &TExpTrendFunction::StaticClass(),
       &TCorrelationFunction::StaticClass(), &TDownSamplingFunction::StaticClass()});
}

TRegistrationUnit StatisticsUnit(StartStatistics, EndStatistics);

}  // namespace

void RegisterStatisticsFunctionTypes() { StatisticsUnit.Start(); }

void UnregisterStatisticsFunctionTypes() { StatisticsUnit.End(); }
