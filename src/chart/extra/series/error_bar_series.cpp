// Error, error bar and high-low series.
#include "chart/extra/series/error_bar_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/ui/application/enumnames.h"

namespace {

// Draws two kinds of series: values with error whiskers, with or without a bar beneath, and a band
// between a high and a low line. The whisker classes share one base, which stores an error beside
// each Y value, widens the axis range and margins for it, and turns it into pixels as each bar is
// painted. The legend symbol goes through the same whisker routine. The band is painted piece by
// piece: each point joins itself to the one before it through pixels remembered in the series, so
// a paint has to start by forgetting the last point.
int ErrorbarNearest(double v) { return ClampAxisPixel(v); }

// Decides which axis measures the error: sideways styles are scaled by the horizontal axis, the
// other three by the vertical one.
bool Horizontal(TErrorSeriesStyle s) { return s == essLeft || s == essRight || s == essLeftRight; }

}  // namespace

const TEnumInfo& ErrorSeriesStyleEnumInfo() { return EnumNamesOf<TErrorSeriesStyle>(); }

const TEnumInfo& ErrorWidthUnitsEnumInfo() { return EnumNamesOf<TErrorWidthUnits>(); }

// ============================================================================
// TCustomErrorSeries

ZV_CLASS_IMPL(TCustomErrorSeries, TBarSeries)

void TCustomErrorSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustomErrorSeries;
  c.Object<S, TChartPen>("ErrorPen", &S::ErrorPen, &S::SetErrorPen);
  c.Object<S, TChartValueList>("ErrorValues", &S::ErrorValues, &S::SetErrorValues);
  c.Integer<S>("ErrorWidth", &S::ErrorWidth, &S::SetErrorWidth, 100);
  c.Enum<S>("ErrorWidthUnits", ErrorWidthUnitsEnumInfo(), &S::ErrorWidthUnits, &S::SetErrorWidthUnits, ewuPercent);
}

TCustomErrorSeries::TCustomErrorSeries(TComponent* AOwner, bool DrawBars) : TBarSeries(AOwner), FDrawBars(DrawBars) {
  FErrorPen = NewPen();
  FErrorValues = new TChartValueList(this, GrafMsgExStdError);
  FMarks->SetVisible(false);
}

// The error is handed to its list before the point is added, so that the add stores both under one
// index. Swapping the two calls would pair the error with a later point.
int TCustomErrorSeries::AddErrorBar(double X, double Y, double Error, const std::string& Label, TColor Color) {
  FErrorValues->SetTempValue(Error);
  return AddXYPoint(X, Y, Label, Color);
}

// Without bars the pen and the series share one colour, so the new pen's colour is passed on.
// SetSeriesColor writes it back through the pen's SetColor and not through here, so the two don't
// call each other endlessly.
void TCustomErrorSeries::SetErrorPen(TChartPen* Value) {
  FErrorPen->Assign(Value);
  if (!FDrawBars) SetSeriesColor(FErrorPen->Color());
}

void TCustomErrorSeries::SetErrorStyle(TErrorSeriesStyle Value) {
  if (FErrorStyle == Value) return;
  FErrorStyle = Value;
  RequestRedraw();
}

void TCustomErrorSeries::SetErrorWidthUnits(TErrorWidthUnits Value) {
  if (FErrorWidthUnits == Value) return;
  FErrorWidthUnits = Value;
  RequestRedraw();
}

void TCustomErrorSeries::SetSeriesColor(TColor Value) {
  TBarSeries::SetSeriesColor(Value);
  if (!FDrawBars) FErrorPen->SetColor(Value);
}

// Without bars the first point replaces the inherited result, so the range comes from the whiskers
// alone. With bars the inherited range stays and only grows: Y 10 with error 3 raises it to at
// least 13, while Y -10 leaves the maximum alone and lowers the minimum to -13 in SmallestY.
double TCustomErrorSeries::LargestY() {
  double result = TBarSeries::LargestY();
  for (int i = 0; i < PointCount(); ++i) {
    const double y = YValueAt(i), e = ValueAt(FErrorValues, i);
    if (!FDrawBars) result = i == 0 ? y + e : std::max(result, y + e);
    else if (y >= 0) result = std::max(result, y + e);
  }
  return result;
}

// The mirror of LargestY. A bar of exactly zero counts as upward there, so here it doesn't extend
// the range.
double TCustomErrorSeries::SmallestY() {
  double result = TBarSeries::SmallestY();
  for (int i = 0; i < PointCount(); ++i) {
    const double y = YValueAt(i), e = ValueAt(FErrorValues, i);
    if (!FDrawBars) result = i == 0 ? y - e : std::min(result, y - e);
    else if (y < 0) result = std::min(result, y - e);
  }
  return result;
}

// The larger of the inherited margin and the pen's width is kept, not their sum. Styles that point
// up or down leave these margins as inherited.
void TCustomErrorSeries::GetHorizMargins(int& Left, int& Right) {
  TBarSeries::GetHorizMargins(Left, Right);
  const int w = FErrorPen->Width();
  if (FErrorStyle == essLeft || FErrorStyle == essLeftRight) Left = std::max(Left, w);
  if (FErrorStyle == essRight || FErrorStyle == essLeftRight) Right = std::max(Right, w);
}

void TCustomErrorSeries::GetVertMargins(int& Top, int& Bottom) {
  TBarSeries::GetVertMargins(Top, Bottom);
  const int w = FErrorPen->Width();
  // The whiskers' caps reach past the points by their pen: the axis keeps
  // room for them.
  if (FErrorStyle == essTop || FErrorStyle == essTopBottom) Top = std::max(Top, w);
  if (FErrorStyle == essBottom || FErrorStyle == essTopBottom) Bottom = std::max(Bottom, w);
}

// Length is signed: a negative one turns the whisker round, which PaintBarShape uses for bars
// below the origin. Half the cap lies on each side of the stem, rounded down, so a cap of 7
// reaches 3 pixels each way.
void TCustomErrorSeries::DrawWhiskers(int X, int Y, int Length, int CapWidth, bool Is3D) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int half = CapWidth / 2;
  auto line = [&](int x0, int y0, int x1, int y1) {
    if (Is3D) canvas->LineAtDepth(x0, y0, x1, y1, MiddleZ);
    else canvas->LineFromTo(x0, y0, x1, y1);
  };
  auto horizontal = [&](int t) {
    line(X, Y, t, Y);
    line(t, Y - half, t, Y + half);
  };
  auto vertical = [&](int t) {
    line(X, Y, X, t);
    line(X - half, t, X + half, t);
  };
  switch (FErrorStyle) {
    case essLeft: horizontal(X - Length); break;
    case essRight: horizontal(X + Length); break;
    case essLeftRight:
      horizontal(X - Length);
      horizontal(X + Length);
      break;
    case essTop: vertical(Y - Length); break;
    case essBottom: vertical(Y + Length); break;
    case essTopBottom:
      vertical(Y - Length);
      vertical(Y + Length);
      break;
  }
}

void TCustomErrorSeries::PaintBarShape(int Index, int Top, int Bottom) {
  // The bar goes first so that the whiskers lie on top of it. Without bars CurrentBarRect is still
  // read below, for the centre and the cap's width, so it must hold this point's rectangle either
  // way.
  if (FDrawBars) TBarSeries::PaintBarShape(Index, Top, Bottom);
  const double error = ValueAt(FErrorValues, Index);
  // A zero error leaves out the caps as well, not just the stem.
  if (!FErrorPen->Visible() || error == 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const int left = CurrentBarRect.Left, right = CurrentBarRect.Right;
  const int barWidth = right - left;
  // Cap and length are held to the axis pixel range: a stored width or
  // error far beyond the chart must not overflow the whisker's end points.
  int cap;
  // Zero means the full bar width in either unit. As a percent, 50 on a bar 30 pixels wide gives a
  // cap of 15.
  if (FErrorWidth == 0) cap = barWidth;
  else if (FErrorWidthUnits == ewuPixels) cap = ClampAxisPixel(FErrorWidth);
  else cap = ClampAxisPixel(static_cast<double>(FErrorWidth) * barWidth * 0.01);
  const int x = (left + right) / 2;
  // Under 100% stacking the whisker starts at the axis value 100 instead of the point's own value.
  const int y = VertPixelOf(FMultiBar == mbStacked100 ? 100 : YValueAt(Index));
  TChartAxis* axis = Horizontal(FErrorStyle) ? FHorizAxisInUse : FVertAxisInUse;
  // The error's sign is dropped, so -3 draws like 3. Without an axis the length is 0 and only the
  // caps show.
  int length = axis ? ClampAxisPixel(axis->SizeToPixels(std::fabs(error))) : 0;
  // Upwards on the screen is a smaller Y. With essTop, a point at pixel 200 and a length of 20,
  // the cap lands at 180; negated, it lands at 220, pointing away from the origin.
  if (FDrawBars && YValueAt(Index) < FYOrigin) length = -length;
  canvas->ApplyPenWithColor(FErrorPen.get(), FDrawBars ? FErrorPen->Color() : PointColorAt(Index));
  canvas->SetBackgroundMode(TRANSPARENT);
  DrawWhiskers(x, y, length, cap, FParentChart->View3D());
}

void TCustomErrorSeries::PaintLegendSymbol(int Row, const TRect& R) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // Row -1 stands for no particular point, so it takes the pen's own colour, as do series with
  // bars.
  const TColor c = (FDrawBars || Row == -1) ? FErrorPen->Color() : LegendSymbolColor(Row);
  if (FErrorPen->Visible()) canvas->ApplyPenWithColor(FErrorPen.get(), c);
  else canvas->CanvasPen()->SetStyle(psClear);
  // The length is half the box's height less one pixel, so a box 20 high gives 9 and the cap stays
  // inside it. The symbol is drawn flat even on a 3D chart.
  DrawWhiskers((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2, (R.Bottom - R.Top) / 2 - 1, R.Right - R.Left, false);
}

void TCustomErrorSeries::GenerateRandomPoints(int Count, bool) {
  double x, step, minY, span, firstY;
  PrepareSampleRange(Count, x, step, minY, span, firstY);
  // At least 1, so that a tiny span still leaves a valid range for the random values.
  const int range = std::max(1, ErrorbarNearest(span));
  for (int i = 0; i < Count; ++i) {
    // Sample errors of a 20th to a 23rd of the span: small beside the values,
    // yet visible.
    AddErrorBar(x, RandomInteger(range), span / (RandomInteger(4) + 20), "", clDefault);
    x += step;
  }
}

void TCustomErrorSeries::SetupGalleryPreview(bool Enabled) {
  TBarSeries::SetupGalleryPreview(Enabled);
  TColor c = clSilver;
  // A series that isn't in the chart's list has index -1, which is raised to 0 to take the first
  // palette colour.
  if (Enabled && FParentChart) c = FParentChart->PaletteColor(std::max(0, FParentChart->SeriesList()->IndexOf(this)));
  FErrorPen->SetColor(c);
  SetSeriesColor(c);
  if (FDrawBars) FErrorPen->SetWidth(2);
}

// ============================================================================
// TErrorSeries, TErrorBarSeries

ZV_CLASS_IMPL(TErrorSeries, TCustomErrorSeries)

void TErrorSeries::DeclareProperties(TClassInfo& c) {
  using S = TErrorSeries;
  // Only this class publishes the style. TErrorBarSeries registers no properties of its own and
  // starts with essTop from its constructor.
  c.Enum<S>("ErrorStyle", ErrorSeriesStyleEnumInfo(), &S::ErrorStyle, &S::SetErrorStyle, essTopBottom);
}

ZV_CLASS_IMPL_NOPROPS(TErrorBarSeries, TCustomErrorSeries)

TErrorBarSeries::TErrorBarSeries(TComponent* AOwner) : TCustomErrorSeries(AOwner, true) { SetErrorStyle(essTop); }

// ============================================================================
// THighLowSeries

ZV_CLASS_IMPL(THighLowSeries, TChartSeries)

void THighLowSeries::DeclareProperties(TClassInfo& c) {
  using S = THighLowSeries;
  c.Object<S, TChartBrush>("HighBrush", &S::HighBrush, &S::SetHighBrush);
  c.Object<S, TChartPen>("HighPen", &S::HighPen, &S::SetHighPen);
  c.Object<S, TChartValueList>("HighValues", &S::HighValues, &S::SetHighValues);
  c.Object<S, TChartBrush>("LowBrush", &S::LowBrush, &S::SetLowBrush);
  c.Object<S, TChartPen>("LowPen", &S::LowPen, &S::SetLowPen);
  c.Object<S, TChartValueList>("LowValues", &S::LowValues, &S::SetLowValues);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
}

THighLowSeries::THighLowSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  FLowValues = new TChartValueList(this, GrafMsgExLow);
  FHighPen = NewPen();
  FLowPen = NewPen();
  FLowBrush = std::make_unique<TChartBrush>([this](TObject*) { RequestRedraw(); });
  Brush()->SetStyle(bsClear);
  // The default style is changed along with the style itself, so that a clear brush counts as
  // unchanged. The same goes for the low brush and for the pen's colour below.
  Brush()->StyleDefault = bsClear;
  FLowBrush->SetStyle(bsClear);
  FLowBrush->StyleDefault = bsClear;
  Pen()->SetColor(clDefault);
  Pen()->ColorDefault = clDefault;
  CalcVisibleRange = false;
}

THighLowSeries::~THighLowSeries() {
  // The chart is left here, while the pens, the brush and the rest of this class still exist; they
  // are destroyed once this body ends.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

int THighLowSeries::AddHighLow(double X, double High, double Low) {
  FLowValues->SetTempValue(Low);
  return AddXYPoint(X, High, "", clDefault);
}

double THighLowSeries::LargestY() {
  if (PointCount() == 0) return TChartSeries::LargestY();
  // Both lists are searched because a low may lie above its high. An empty series falls back to
  // the inherited range.
  return std::max(YValues()->MaxValue(), FLowValues->MaxValue());
}

double THighLowSeries::SmallestY() {
  if (PointCount() == 0) return TChartSeries::SmallestY();
  return std::min(YValues()->MinValue(), FLowValues->MinValue());
}

void THighLowSeries::DrawVisiblePoints() {
  // Without this reset the first point of a paint would be joined to the last point of the
  // previous paint.
  FPrevIndex = -1;
  TChartSeries::DrawVisiblePoints();
}

void THighLowSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  const int x = PointXPixelAt(Index);
  const int high = PointYPixelAt(Index);
  const int low = VertPixelOf(ValueAt(FLowValues, Index));
  const int prev = FPrevIndex;
  // The first point of a paint has nothing to join to, so it only records its pixels.
  if (prev >= 0) {
    const bool nulls = PointIsNullAt(Index) || PointIsNullAt(prev);
    if (!nulls) {
      // The current point alone picks the brush for the whole piece, even where the two lines
      // cross on the way. Equal values take the low brush.
      TChartBrush* brush = YValueAt(Index) > ValueAt(FLowValues, Index) ? Brush() : FLowBrush.get();
      if (brush->Style() != bsClear) {
        canvas->ApplyBrush(brush, PointColorAt(prev), brush->Color());
        canvas->CanvasPen()->SetStyle(psClear);
        // The corners run round the outline, down the previous side and up the current one.
        // Another order would make the sides cross.
        const TPoint quad[4] = {Point(FPrevX, FPrevHigh), Point(FPrevX, FPrevLow), Point(x, low), Point(x, high)};
        std::unique_ptr<TGrafBlend> blend;
        if (FTransparency > 0) {
          TPoint projected[4];
          // Blending needs the area actually covered on the screen, so the corners are projected
          // to the series' depth before their bounds are taken. It must begin before the polygon
          // is drawn and end after it.
          for (int k = 0; k < 4; ++k) projected[k] = canvas->ProjectPointAtDepth(quad[k], MiddleZ);
          blend = canvas->BeginBlending(ExclusiveBoundsOfPoints(projected, 4), FTransparency);
        }
        if (is3D) canvas->PolygonWithZ(quad, MiddleZ);
        else canvas->Polygon(quad);
        if (blend) canvas->EndBlending(std::move(blend));
      }
      auto line = [&](TChartPen* pen, int y0, int y1) {
        if (!pen->Visible()) return;
        canvas->ApplyPen(pen);
        if (is3D) canvas->LineAtDepth(FPrevX, y0, x, y1, MiddleZ);
        else canvas->LineFromTo(FPrevX, y0, x, y1);
      };
      line(FHighPen.get(), FPrevHigh, high);
      line(FLowPen.get(), FPrevLow, low);
    }
    if (Pen()->Visible()) {
      auto vertical = [&](int px, int h, int l, int index) {
        canvas->ApplyPenWithColor(Pen(), Pen()->Color() == clDefault ? PointColorAt(index) : Pen()->Color());
        if (is3D) canvas->LineAtDepth(px, h, px, l, MiddleZ);
        else canvas->LineFromTo(px, h, px, l);
      };
      // Each vertical waits until the piece that follows it is filled, so the fill doesn't cover
      // it. With points 0, 1 and 2 drawn in ascending order, point 1 draws the vertical of 0, and
      // point 2 draws those of 1 and 2.
      if (!PointIsNullAt(prev)) vertical(FPrevX, FPrevHigh, FPrevLow, prev);
      // The last point has no successor to draw its vertical, so it does so itself. Which point is
      // last depends on the drawing direction.
      const int lastDrawn = DrawsAscending() ? LastVisible : FirstVisible;
      if (Index == lastDrawn && !PointIsNullAt(Index)) vertical(x, high, low, Index);
    }
  }
  // Null points are recorded too, so the next point finds a null neighbour and leaves a gap
  // instead of bridging it.
  FPrevX = x;
  FPrevHigh = high;
  FPrevLow = low;
  FPrevIndex = Index;
}

// Rebuilds the band's pieces from projected pixels, lowest index first, and the first hit wins. A
// piece belongs to its right-hand index in the list, so the first visible point is never returned.
int THighLowSeries::IndexAtPoint(int X, int Y) {
  if (!FParentChart || FirstVisible < 0) return -1;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TPoint prevHigh, prevLow;
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    const int x = PointXPixelAt(i);
    const TPoint high = canvas->ProjectPointAtDepth(Point(x, PointYPixelAt(i)), MiddleZ);
    const TPoint low = canvas->ProjectPointAtDepth(Point(x, VertPixelOf(ValueAt(FLowValues, i))), MiddleZ);
    if (i > FirstVisible) {
      const TPoint quad[4] = {prevHigh, prevLow, low, high};
      if (PointInsidePolygon(Point(X, Y), quad, 3)) return i;
    }
    prevHigh = high;
    prevLow = low;
  }
  return -1;
}

void THighLowSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TChartSeries::EnumGalleryStyles(Proc);
  // The order must match cases 1 to 4 in ApplyGalleryStyle, which knows the variants only by
  // number.
  for (const std::string& t : {GrafMsgFilled, GrafMsgNoLines, GrafMsgExNoHigh, GrafMsgExNoLow}) Proc(t);
}

void THighLowSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  // The variant is applied to the series passed in, not to this one; a series of another class is
  // left as it is.
  auto* s = dynamic_cast<THighLowSeries*>(Series);
  if (!s) return;
  switch (Index) {
    case 1: s->HighBrush()->SetStyle(bsSolid); break;
    case 2: s->Pen()->SetVisible(false); break;
    case 3: s->HighPen()->SetVisible(false); break;
    case 4: s->LowPen()->SetVisible(false); break;
    default: break;
  }
}

void THighLowSeries::GenerateRandomPoints(int Count, bool) {
  double x, step, minY, span, y;
  PrepareSampleRange(Count, x, step, minY, span, y);
  const int fifth = std::max(1, ErrorbarNearest(span / 5));
  for (int i = 0; i < Count; ++i) {
    // A random walk of highs within a tenth of the span either way, each low
    // up to a fifth below its high.
    const double high = y + RandomInteger(fifth) - span / 10;
    const double low = high - RandomInteger(fifth);
    AddHighLow(x, high, low);
    y = high;
    x += step;
  }
}

bool THighLowSeries::AcceptsSeriesAsSource(TChartSeries* Series) {
  return dynamic_cast<THighLowSeries*>(Series) != nullptr && TChartSeries::AcceptsSeriesAsSource(Series);
}
