// Box plot series: the statistics, the outliers, the box and its whiskers.
#include "chart/extra/series/box_plot_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"

// Turns a list of samples into a box plot: quartiles, fences and whisker ends come from a sorted
// copy, then outliers, box, median and whiskers are painted. A draw starts in DrawVisiblePoints,
// which runs RecalcStats before the points, because DrawPoint compares samples with the fences,
// and ends with DrawBox. The statistics are shared public fields, so with UseCustomValues the same
// drawing code shows whatever the program stored there. FVerticalBox decides which value list
// holds the samples and which axis carries FPosition; THorizBoxSeries clears it.
double BoxQuantile(const std::vector<double>& Sorted, double Q) {
  const int n = static_cast<int>(Sorted.size());
  auto p = [n](int k) { return k == 0 ? 0.0 : (k - 0.5) / n; };
  // Stops at the first sample whose position reaches Q, or at the last sample. With n = 4 the
  // positions are 0.125, 0.375, 0.625 and 0.875, so Q = 0.25 stops at k = 2.
  int k = 1;
  while (k < n && p(k) < Q) ++k;
  // Without a lower neighbour there is nothing to interpolate from, and k - 2 would index below
  // zero.
  if (k < 2) return Sorted.front();
  const double p0 = p(k - 1), p1 = p(k);
  const double a = Sorted[static_cast<size_t>(k - 2)], b = Sorted[static_cast<size_t>(k - 1)];
  // For n = 4 and Q = 0.25 the weight is (0.25 - 0.125) / 0.25 = 0.5, halfway between the two
  // smallest samples.
  return p1 == p0 ? a : a + (b - a) * (Q - p0) / (p1 - p0);
}

ZV_CLASS_IMPL(TCustomBoxSeries, TPointSeries)

void TCustomBoxSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustomBoxSeries;
  c.Object<S, TSeriesPointer>("ExtrOut", &S::ExtrOut, &S::SetExtrOut);
  c.Object<S, TChartPen>("MedianPen", &S::MedianPen, &S::SetMedianPen);
  c.Object<S, TSeriesPointer>("MildOut", &S::MildOut, &S::SetMildOut);
  c.Float<S>("Position", ftDouble, &S::Position, &S::SetPosition, 0.0L);
  // Resolves through SampleValues, so the property means the Y list for an upright box and the X
  // list for a lying one.
  c.Object<S, TChartValueList>(
      "SampleValues", [](S* s) { return s->SampleValues(); }, [](S* s, TChartValueList* v) { s->SetSampleValues(v); });
  c.Boolean<S>("UseCustomValues", &S::UseCustomValues, &S::SetUseCustomValues, false);
  // The default repeats the initial value of FWhiskerLength in the class; change the two together.
  c.Float<S>("WhiskerLength", ftDouble, &S::WhiskerLength, &S::SetWhiskerLength, 1.5L);
  c.Object<S, TChartPen>("WhiskerPen", &S::WhiskerPen, &S::SetWhiskerPen);
}

// Sets each changed look together with its default, so that the two agree on a fresh series. The
// names given to the value lists fit an upright box; THorizBoxSeries exchanges them afterwards.
TCustomBoxSeries::TCustomBoxSeries(TComponent* AOwner) : TPointSeries(AOwner) {
  FExtrOut = std::make_unique<TSeriesPointer>(this);
  FExtrOut->SetStyle(psStar);
  FExtrOut->StyleDefault = psStar;
  FMildOut = std::make_unique<TSeriesPointer>(this);
  FMildOut->SetStyle(psCircle);
  FMildOut->StyleDefault = psCircle;
  FMedianPen = NewPen();
  FMedianPen->SetStyle(psDot);
  FMedianPen->StyleDefault = psDot;
  FWhiskerPen = NewPen();
  FPointer->SetDraw3D(false);
  FPointer->Draw3DDefault = false;
  FPointer->Pen()->SetWidth(1);
  // The pointer doubles as the box: DrawBox takes this horizontal size as half the box's width, so
  // 15 gives a box about 30 pixels across.
  FPointer->StoreHorizSize(15);
  FPointer->StoreVertSize(15);
  FPointer->HorizSizeDefault = FPointer->VertSizeDefault = 15;
  FPointer->Brush()->SetColor(clWhite);
  FPointer->Brush()->ColorDefault = clWhite;
  FMarks->SetVisible(false);
  FMarks->Callout()->SetLength(0);
  FMarks->Callout()->LengthDefault = 0;
  XValues()->SetName("");
  YValues()->SetName("Samples");
  CalcVisibleRange = false;
}

TCustomBoxSeries::~TCustomBoxSeries() {
  // Detaches while the outlier pointers still exist. The qualified call bypasses this class's own
  // SetParentChart, which would attach those pointers again.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

void TCustomBoxSeries::Assign(TPersistent* Source) {
  // A source of another class skips this block and hands over just what TPointSeries::Assign can
  // take from it.
  if (auto* s = dynamic_cast<TCustomBoxSeries*>(Source)) {
    FExtrOut->Assign(s->FExtrOut.get());
    FMedianPen->Assign(s->FMedianPen.get());
    FMildOut->Assign(s->FMildOut.get());
    FPosition = s->FPosition;
    FWhiskerLength = s->FWhiskerLength;
    FWhiskerPen->Assign(s->FWhiskerPen.get());
    FUseCustomValues = s->FUseCustomValues;
  }
  TPointSeries::Assign(Source);
}

void TCustomBoxSeries::SetParentChart(TCustomAxisPanel* Value) {
  TPointSeries::SetParentChart(Value);
  // During destruction the outlier pointers are left alone; otherwise they follow the series to
  // its new panel.
  if (!ComponentState().Contains(csDestroying)) {
    FExtrOut->AttachToPanel(Value);
    FMildOut->AttachToPanel(Value);
  }
}

void TCustomBoxSeries::SetSampleValues(TChartValueList* Value) {
  if (FVerticalBox) SetYValues(Value);
  else SetXValues(Value);
}

// Along the category axis the smallest and largest value are both FPosition, so the samples do not
// stretch that axis.
double TCustomBoxSeries::LargestX() { return FVerticalBox ? FPosition : TPointSeries::LargestX(); }
double TCustomBoxSeries::SmallestX() { return FVerticalBox ? FPosition : TPointSeries::SmallestX(); }
double TCustomBoxSeries::LargestY() { return FVerticalBox ? TPointSeries::LargestY() : FPosition; }
double TCustomBoxSeries::SmallestY() { return FVerticalBox ? TPointSeries::SmallestY() : FPosition; }

// ---- Statistics --------------------------------------------------------------------------------

bool TCustomBoxSeries::HasBox() const { return FUseCustomValues || PointCount() >= 3; }

void TCustomBoxSeries::RecalcStats() {
  // Returning here leaves the fields untouched: custom statistics survive, and an empty series
  // keeps its earlier numbers, which HasBox then keeps from being drawn.
  if (FUseCustomValues || PointCount() == 0) return;
  // The rules need the samples in ascending order; the series keeps the
  // order they were added in.
  TChartValueList* list = SampleValues();
  std::vector<double> s(static_cast<size_t>(list->Count()));
  for (int i = 0; i < list->Count(); ++i) s[static_cast<size_t>(i)] = ValueAt(list, i);
  std::sort(s.begin(), s.end());
  const int n = static_cast<int>(s.size()), h = n / 2;
  // An odd count has a middle sample; an even one averages the two around the middle. Samples 1 to
  // 7 and 20 give h = 4 and (4 + 5) * 0.5 = 4.5.
  Median = n % 2 != 0 ? s[static_cast<size_t>(h)] : (s[static_cast<size_t>(h - 1)] + s[static_cast<size_t>(h)]) * 0.5;
  // The limit must match the one in HasBox. It also guarantees that index h + 1, used below,
  // exists.
  if (n < 3) {
    LowerQuartile = UpperQuartile = LowerInnerFence = UpperInnerFence = Median;
    LowerOuterFence = UpperOuterFence = LowerWhiskerEnd = UpperWhiskerEnd = Median;
    return;
  }
  // For the samples 1 to 7 and 20 the quartiles are 2.5 and 6.5, so iqr is 4. With a whisker
  // length of 1.5 the inner fences are -3.5 and 12.5, the outer ones -9.5 and 18.5.
  LowerQuartile = BoxQuantile(s, 0.25);
  UpperQuartile = BoxQuantile(s, 0.75);
  const double iqr = UpperQuartile - LowerQuartile;
  LowerInnerFence = LowerQuartile - FWhiskerLength * iqr;
  UpperInnerFence = UpperQuartile + FWhiskerLength * iqr;
  LowerOuterFence = LowerQuartile - 2 * FWhiskerLength * iqr;
  UpperOuterFence = UpperQuartile + 2 * FWhiskerLength * iqr;
  // A sample on a fence is no outlier: the whisker reaches it.
  LowerWhiskerEnd = s[static_cast<size_t>(h + 1)];
  // Searches upwards from the smallest sample, so the first one not below the fence is the
  // farthest the whisker may reach.
  for (int i = 0; i <= h; ++i)
    if (s[static_cast<size_t>(i)] >= LowerInnerFence) {
      LowerWhiskerEnd = s[static_cast<size_t>(i)];
      break;
    }
  // Stays at the largest sample unless one lies above the fence; then the sample before it is the
  // end. In the example above 20 exceeds 12.5, so the whisker ends at 7.
  UpperWhiskerEnd = s.back();
  for (int i = h; i < n; ++i)
    if (s[static_cast<size_t>(i)] > UpperInnerFence) {
      UpperWhiskerEnd = s[static_cast<size_t>(std::max(i - 1, 0))];
      break;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

void TCustomBoxSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  const TColor c = PointColorAt(Index);
  // A point coloured clNone is skipped, though its value has still counted in the statistics.
  if (c == clNone) return;
  const double v = ValueAt(SampleValues(), Index);
  TSeriesPointer* marker;
  // Without a box the fences all equal the median or are out of date, so they must not be used to
  // sort samples into kinds.
  if (!HasBox()) {
    marker = FMildOut.get();  // few samples: each one is shown
  } else if (v >= LowerInnerFence && v <= UpperInnerFence) {
    return;
  } else if ((v >= UpperInnerFence && v <= UpperOuterFence) || (v >= LowerOuterFence && v <= LowerInnerFence)) {
    marker = FMildOut.get();
  } else {
    marker = FExtrOut.get();
  }
  if (!marker->Visible()) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The sample's value sets the pixel on the value axis, FPosition the one on the category axis,
  // so the outliers line up with the box.
  const int x = FVerticalBox ? HorizPixelOf(FPosition) : HorizPixelOf(v);
  const int y = FVerticalBox ? VertPixelOf(v) : VertPixelOf(FPosition);
  marker->SetupCanvas(canvas, c);
  marker->DrawStyled(x, y, marker->Style(), c);
}

void TCustomBoxSeries::DrawVisiblePoints() {
  // Must come first, since DrawPoint reads the fences while the samples are drawn.
  RecalcStats();
  TChartSeries::DrawVisiblePoints();
  if (FParentChart && HasBox()) DrawBox();
}

void TCustomBoxSeries::DrawBox() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  // Half the box's extent along the category axis, and also half the length of the whisker caps.
  const int w = FPointer->HorizSize();
  int left, right, top, bottom;
  if (FVerticalBox) {
    const int c = HorizPixelOf(FPosition);
    left = c - w;
    right = c + w;
    top = VertPixelOf(UpperQuartile);
    bottom = VertPixelOf(LowerQuartile);
  } else {
    const int c = VertPixelOf(FPosition);
    top = c - w;
    bottom = c + w;
    left = HorizPixelOf(LowerQuartile);
    right = HorizPixelOf(UpperQuartile);
  }
  if (FHorizAxisInUse && FHorizAxisInUse->Inverted()) std::swap(left, right);
  if (FVertAxisInUse && FVertAxisInUse->Inverted()) std::swap(top, bottom);
  if (FPointer->Visible()) {
    const TColor c = FPointer->BrushColor();
    // DrawShapeAt gets a centre and half sizes, not corners. An upright box with left = 85, w =
    // 15, top = 40 and bottom = 100 is centred at (99, 70) with half sizes 14 and 29.
    FPointer->SetupCanvas(canvas, c);
    if (FVerticalBox)
      FPointer->DrawShapeAt(canvas, is3D, left + w - 1, top + (bottom - top) / 2, w - 1, (bottom - top) / 2 - 1, c,
                            FPointer->Style());
    else
      FPointer->DrawShapeAt(canvas, is3D, left + (right - left) / 2, top + w - 1, (right - left) / 2 - 1,
                            FPointer->VertSize() - 1, c, FPointer->Style());
  }
  auto line = [&](int x0, int y0, int x1, int y1, int z) {
    if (is3D) canvas->LineAtDepth(x0, y0, x1, y1, z);
    else canvas->LineFromTo(x0, y0, x1, y1);
  };
  if (FMedianPen->Visible()) {
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->ApplyPen(FMedianPen.get());
    if (FVerticalBox) {
      const int y = VertPixelOf(Median);
      line(left, y, right, y, StartZ);
    } else {
      const int x = HorizPixelOf(Median);
      line(x, top, x, bottom, StartZ);
    }
  }
  if (FWhiskerPen->Visible()) {
    canvas->ApplyPen(FWhiskerPen.get());
    // With a visible box in 3D the whiskers are drawn at depth EndZ, while the median line stays
    // at StartZ.
    const int z = FPointer->Visible() && is3D ? EndZ : StartZ;
    if (FVerticalBox) {
      const int x = (left + right) / 2;
      // One pass for each whisker: a stem from the quartile to the whisker end, then a cap across
      // it. If both values coincide, the stem has no length and the cap lies on the box's edge.
      for (const auto& [from, to] : {std::pair{LowerQuartile, LowerWhiskerEnd}, {UpperQuartile, UpperWhiskerEnd}}) {
        const int y0 = VertPixelOf(from), y1 = VertPixelOf(to);
        line(x, y0, x, y1, z);
        line(x - w, y1, x + w, y1, z);
      }
    } else {
      const int y = (top + bottom) / 2;
      for (const auto& [from, to] : {std::pair{LowerQuartile, LowerWhiskerEnd}, {UpperQuartile, UpperWhiskerEnd}}) {
        const int x0 = HorizPixelOf(from), x1 = HorizPixelOf(to);
        line(x0, y, x1, y, z);
        line(x1, y - w, x1, y + w, z);
      }
    }
  }
}

// Moves the mark sideways onto the box's centre line and leaves its place along the value axis
// alone. The text box is shifted before ArrowTo is overwritten, because the shift is measured from
// the old ArrowTo: with ArrowTo.X = 40, LeftTop.X = 30 and c = 100, LeftTop.X becomes 90.
void TCustomBoxSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  if (FVerticalBox) {
    const int c = HorizPixelOf(FPosition);
    Position.LeftTop.X += c - Position.ArrowTo.X;
    Position.ArrowFrom.X = Position.ArrowTo.X = c;
  } else {
    const int c = VertPixelOf(FPosition);
    Position.LeftTop.Y += c - Position.ArrowTo.Y;
    Position.ArrowFrom.Y = Position.ArrowTo.Y = c;
  }
  TPointSeries::DrawPointMark(Index, Text, Position);
}

// ---- Samples -----------------------------------------------------------------------------------

void TCustomBoxSeries::GenerateRandomPoints(int Count, bool) {
  const int series = FParentChart ? FParentChart->NumberOfSeries() + 1 : 1;
  // Scales the whole sample. With k = 10 and Count = 10 the samples are -10, 2 to 8 and 20; the
  // inner fences come out at -4 and 14, so both end values show as mild outliers.
  const double k = series * (RandomInteger(10) + 3);
  AddSingleValue(-k);
  for (int b = 2; b <= Count - 2; ++b) AddSingleValue(k * b / Count);
  AddSingleValue(2 * k);
}

void TCustomBoxSeries::SetupGalleryPreview(bool Enabled) {
  TPointSeries::SetupGalleryPreview(Enabled);
  // IndexOf gives a negative index for a series not in the list; the clamp turns that into
  // position 1, the same as without a chart.
  const int position = FParentChart ? std::max(0, FParentChart->SeriesList()->IndexOf(this)) + 1 : 1;
  SetPosition(position);
  FPointer->SetHorizSize(12);
  FMildOut->SetHorizSize(3);
  FExtrOut->SetVertSize(3);
  LoadDemoData(position * 10);
}

// ============================================================================
// TBoxSeries, THorizBoxSeries

ZV_CLASS_IMPL_NOPROPS(TBoxSeries, TCustomBoxSeries)
ZV_CLASS_IMPL_NOPROPS(THorizBoxSeries, TCustomBoxSeries)

THorizBoxSeries::THorizBoxSeries(TComponent* AOwner) : TCustomBoxSeries(AOwner) {
  // The base constructor has already run with the upright setup, so orientation, flag and list
  // names are all turned round here. With loNone the X list, which now holds the samples, is not
  // kept sorted.
  SetHorizontalOrientation();
  FVerticalBox = false;
  XValues()->SetName("Samples");
  XValues()->SetOrder(loNone);
  YValues()->SetName("");
}
