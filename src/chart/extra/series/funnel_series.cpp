// The funnel series: segments by descending quote, each filled to its opportunity's share of the quote.
#include "chart/extra/series/funnel_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/format.h"

// Quotes live in the Y list and opportunities in a parallel list, and both are drawn as one
// symmetric funnel centred on half the largest quote. Unless QuotesSorted is set, adding a segment
// sorts the segments and renumbers X, so that a segment's index is also its horizontal position.
// RecalcFunnel reduces the quotes to Top, Bottom and Slope, and DrawVisiblePoints refreshes these
// before the segments are painted. SegmentPolygon builds shape and colour from them for DrawPoint
// and for the hit test in IndexAtPoint, so both work on the same area.
ZV_CLASS_IMPL(TFunnelSeries, TChartSeries)

void TFunnelSeries::DeclareProperties(TClassInfo& c) {
  using S = TFunnelSeries;
  // The accessor pointers are captured by value because the inner lambdas may run after this
  // call's parameters are gone.
  auto color = [&c](const char* name, TColor (S::*get)() const, void (S::*set)(TColor), TColor def) {
    c.Integer<S>(
         name, [get](S* s) { return static_cast<int>((s->*get)()); },
         [set](S* s, int v) { (s->*set)(static_cast<TColor>(v)); }, static_cast<int>(def))
        .WithIdents(&ColorIdents());
  };
  // The defaults in this list equal the field initialisers in the class (green, red, yellow, 30,
  // true, false), so a change to one needs the same change to the other.
  color("AboveColor", &S::AboveColor, &S::SetAboveColor, clGreen);
  c.Boolean<S>("AutoUpdate", &S::AutoUpdate, &S::SetAutoUpdate, true);
  color("BelowColor", &S::BelowColor, &S::SetBelowColor, clRed);
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  c.Float<S>("DifferenceLimit", ftDouble, &S::DifferenceLimit, &S::SetDifferenceLimit, 30.0L);
  c.Object<S, TChartPen>("LinesPen", &S::LinesPen, &S::SetLinesPen);
  c.Object<S, TChartValueList>("OpportunityValues", &S::OpportunityValues, &S::SetOpportunityValues);
  c.Object<S, TChartPen>("Pen", &S::Pen, [](S* s, TChartPen* p) { s->SetPen(p); });
  c.Object<S, TChartValueList>(
      "QuoteValues", [](S* s) { return s->QuoteValues(); }, [](S* s, TChartValueList* v) { s->SetQuoteValues(v); });
  c.Boolean<S>("QuotesSorted", &S::QuotesSorted, &S::SetQuotesSorted, false);
  color("WithinColor", &S::WithinColor, &S::SetWithinColor, clYellow);
}

TFunnelSeries::TFunnelSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  XValues()->SetName("");
  // X carries no order of its own, which leaves the descending quotes as the only sort key.
  XValues()->SetOrder(loNone);
  YValues()->SetName(GrafMsgExQuoteValues);
  YValues()->SetOrder(loDescending);
  FOpportunityValues = new TChartValueList(this, GrafMsgExOpportunityValues);
  FLinesPen = NewPen();
  FPercentFormat = GrafMsgExPercentFormat;
  SingleColor = false;
  CalcVisibleRange = false;
  OnGetMarkText = [](TChartSeries* Sender, int Index, std::string& Text) {
    auto* f = static_cast<TFunnelSeries*>(Sender);
    const double q = ValueAt(f->QuoteValues(), Index);
    // A quote of 0 shows 0 instead of dividing by zero; 45 achieved of a quote of 60 shows 75.
    Text = FormatFloat(f->PercentFormat(), q == 0 ? 0 : ValueAt(f->OpportunityValues(), Index) * 100 / q);
  };
}

TFunnelSeries::~TFunnelSeries() {
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

int TFunnelSeries::AddFunnelSegment(double Quote, double Opportunity, const std::string& Label, TColor Color) {
  // The opportunity has to be waiting in its list before AddSingleValue creates the point it
  // belongs to.
  FOpportunityValues->SetTempValue(Opportunity);
  int index = AddSingleValue(Quote, Label, Color);
  // Sorting can move the new segment, so its index is looked up again by quote and opportunity. Of
  // identical segments the first is returned, and -1 if none compares equal. With QuotesSorted the
  // index from AddSingleValue stands.
  if (!FQuotesSorted) {
    SortSegments();
    index = -1;
    for (int i = 0; i < PointCount() && index < 0; ++i)
      if (ValueAt(YValues(), i) == Quote && ValueAt(FOpportunityValues, i) == Opportunity) index = i;
  }
  return index;
}

void TFunnelSeries::SortSegments() {
  YValues()->SortByOrder();
  // X must be refilled after the sort, since the geometry takes index i to lie at horizontal
  // position i.
  XValues()->FillWithIndices();
  FSorted = true;
}

void TFunnelSeries::RecalcFunnel() {
  if (!FSorted) SortSegments();
  const int n = PointCount();
  // An empty series keeps the previous Top, Bottom and Slope and avoids dividing by n = 0.
  if (n == 0) return;
  Top = YValues()->MaxValue();
  Bottom = YValues()->MinValue();
  // The upper and lower edge each close in by half the total drop, spread over n segments. Quotes
  // 100, 80, 60 and 40 give (100 - 40) * 0.5 / 4 = 7.5 per segment, so the right end is 100 - 2 *
  // 4 * 7.5 = 40 high, the smallest quote.
  Slope = (Top - Bottom) * 0.5 / n;
}

void TFunnelSeries::SetQuotesSorted(bool Value) {
  FQuotesSorted = Value;
  // Setting true makes RecalcFunnel take the present order as it is; setting false makes its next
  // run sort.
  FSorted = Value;
}

void TFunnelSeries::SetAutoUpdate(bool Value) {
  FAutoUpdate = Value;
  if (Value) RecalcFunnel();
}

void TFunnelSeries::SetDifferenceLimit(double Value) {
  if (FDifferenceLimit == Value) return;
  FDifferenceLimit = Value;
  if (FAutoUpdate) RecalcFunnel();
  RequestRedraw();
}

void TFunnelSeries::PrepareChartDraw() {
  TChartSeries::PrepareChartDraw();
  if (Active() && FVertAxisInUse) FVertAxisInUse->SetVisible(false);
}

// ---- Geometry ----------------------------------------------------------------------------------

double TFunnelSeries::Ratio(int Index) const {
  const double q = ValueAt(YValues(), Index);
  return q == 0 ? 0 : ValueAt(FOpportunityValues, Index) / q;
}

TColor TFunnelSeries::RatioColor(double R) const {
  if (R >= 1) return FAboveColor;
  // With a limit of 30, a ratio of 0.75 is 25 percent short and counts as within, while 0.6 is 40
  // percent short and counts as below.
  if ((1 - R) * 100 > FDifferenceLimit) return FBelowColor;
  return FWithinColor;
}

TColor TFunnelSeries::SegmentPolygon(int Index, std::vector<TPoint>& Points) {
  const double r = Ratio(Index);
  const double i = Index, s = Slope, top = Top;
  auto h = [this](double x) { return HorizPixelOf(x); };
  auto v = [this](double y) { return VertPixelOf(y); };
  const TPoint tl = Point(h(i - 0.5), v(top - i * s));
  const TPoint tr = Point(h(i + 0.5), v(top - (i + 1) * s));
  const TPoint br = Point(h(i + 0.5), v((i + 1) * s));
  const TPoint bl = Point(h(i - 0.5), v(i * s));
  // The height comes from the funnel's straight edges and not from the segment's own quote: with
  // Top 100 and Slope 7.5, segment 1 is 85 high on its left even if its quote is 80.
  const double left = top - 2 * i * s;  // the segment's left height
  // The fill level is measured up from the lower left corner. For that segment a ratio of 0.5
  // gives 85 * 0.5 + 7.5 = 50. Pixel Y grows downwards, so a larger Y below means a lower level.
  const int m = v(left * r + i * s);
  Points.clear();
  // The level reaches the upper left corner or passes it, so the whole segment is filled and a
  // ratio above 1 never spills out.
  if (tl.Y >= m) {
    Points = {tl, tr, br, bl};
  } else if (s != 0 && tl.Y < m && m <= tr.Y) {
    // The level cuts the sloping upper edge, and the second point is that crossing. In the example
    // a ratio of 0.95 crosses at 1 + 85 * 0.05 / 7.5 - 0.5, about 1.07.
    Points = {Point(tl.X, m), Point(h(i + left * (1 - r) / s - 0.5), m), tr, br, bl};
  } else if (s != 0 && br.Y < m) {
    // The level lies below the lower right corner, so only a triangle is left, ending where the
    // level meets the rising lower edge.
    Points = {Point(tl.X, m), Point(h(i + left * r / s - 0.5), m), bl};
  } else {
    // Equal quotes (no slope) fill the segment's whole width up to the level.
    Points = {Point(tl.X, m), Point(tr.X, m), br, bl};
  }
  return RatioColor(r);
}

// ---- Drawing -----------------------------------------------------------------------------------

void TFunnelSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  std::vector<TPoint> points;
  const TColor c = SegmentPolygon(Index, points);
  canvas->ApplyBrush(Brush(), c, Brush()->Color());
  if (Pen()->Visible()) canvas->ApplyPen(Pen());
  else canvas->CanvasPen()->SetStyle(psClear);
  if (FParentChart->View3D()) canvas->PolygonWithZ(points, StartZ);
  else canvas->Polygon(points);
}

void TFunnelSeries::DrawVisiblePoints() {
  if (!FParentChart) return;
  // The geometry follows the data, however the segments were added.
  RecalcFunnel();
  TChartSeries::DrawVisiblePoints();
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  const int n = PointCount();
  if (Pen()->Visible()) {
    canvas->ApplyPen(Pen());
    // The outline goes over segments already painted, so its brush must be clear or it would cover
    // them.
    canvas->CanvasBrush()->SetStyle(bsClear);
    const TPoint outline[4] = {
        Point(HorizPixelOf(-0.5), VertPixelOf(Top)), Point(HorizPixelOf(n - 0.5), VertPixelOf((Top + Bottom) / 2)),
        Point(HorizPixelOf(n - 0.5), VertPixelOf((Top - Bottom) / 2)), Point(HorizPixelOf(-0.5), VertPixelOf(0))};
    if (is3D) canvas->PolygonWithZ(outline, StartZ);
    else canvas->Polygon(outline);
  }
  if (FLinesPen->Visible() && FirstVisible >= 0) {
    canvas->ApplyPen(FLinesPen.get());
    // Stops before LastVisible because a line belongs between two segments; the last one has no
    // right neighbour.
    for (int i = FirstVisible; i < LastVisible; ++i) {
      const int x = HorizPixelOf(i + 0.5);
      const int y0 = VertPixelOf(Top - (i + 1) * Slope), y1 = VertPixelOf((i + 1) * Slope);
      if (is3D) canvas->VerticalLine3D(x, y0, y1, StartZ);
      else canvas->LineFromTo(x, y0, x, y1);
    }
  }
}

void TFunnelSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  const int x = HorizPixelOf(Index), y = VertPixelOf(Top * 0.5);
  Position.LeftTop = Point(x - Position.Width / 2, y - Position.Height / 2);
  // Both arrow ends share one point, so the mark sits on the segment with an arrow of no length.
  Position.ArrowFrom = Position.ArrowTo = Point(x, y);
  TChartSeries::DrawPointMark(Index, Text, Position);
}

TColor TFunnelSeries::LegendSymbolColor(int Row) {
  // The rows must keep the order of ComposeLegendText: reached, within the limit, further below.
  switch (Row) {
    case 0: return FAboveColor;
    case 1: return FWithinColor;
    default: return FBelowColor;
  }
}

std::string TFunnelSeries::ComposeLegendText(int Index, TLegendTextStyle) {
  if (Index == 0) return GrafMsgExExceedsQuota;
  const std::string limit = FormatFloat(FPercentFormat, FDifferenceLimit);
  return limit + (Index == 1 ? GrafMsgExWithinQuota : GrafMsgExOrMoreBelowQuota);
}

int TFunnelSeries::IndexAtPoint(int X, int Y) {
  const int base = TChartSeries::IndexAtPoint(X, Y);
  // The inherited test goes first. The search after it covers only the filled part of each
  // segment, so a pixel in the unfilled part returns -1.
  if (base >= 0 || FirstVisible < 0) return base;
  std::vector<TPoint> points;
  for (int i = FirstVisible; i <= LastVisible; ++i) {
    SegmentPolygon(i, points);
    if (PointInsidePolygon(Point(X, Y), points)) return i;
  }
  return -1;
}

void TFunnelSeries::GenerateRandomPoints(int Count, bool) {
  for (int k = 0; k < Count; ++k) {
    // Quotes are generated in rising order and rely on AddFunnelSegment to sort them. For Count 4
    // the first quote is 4 * 2.3 * 1 = 9.2.
    const double quote = Count * 2.3 * (k + 1);
    const double opportunity = (2.3 - RandomInteger(2)) * Count * (k + 2);
    AddFunnelSegment(quote, opportunity, GrafMsgExSegmentPrefix + std::to_string(k + 1), clDefault);
  }
  RecalcFunnel();
}
