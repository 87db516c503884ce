// The line and point series base: per-point segments (flat lines, stairs,
// 3D ribbons), pointers drawn after the segments that touch them, the
// shadow and outline passes, stacking, hit tests, margins, marks and the
// legend symbol. The area fill itself is in line_series_area.cpp.
#include "chart/series/line_series.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/ui/application/enumnames.h"

// Turns a series' points into pixels, painted output and click results. PointXPixelAt and
// PointYPixelAt put stacking into the pixel positions, so painting and hit testing work from the
// same coordinates. DrawVisiblePoints runs the passes; within a pass DrawPoint passes each point
// to DrawSegment, which joins it to the pixel, colour and index left in PrevX, PrevY, PrevColor
// and FPrevIndex by the point before. Points must therefore arrive in drawing order. Passes that
// borrow the series' colour, pen or axes put them back before the next one starts, even when
// drawing throws.
const TEnumInfo& CustomSeriesStackEnumInfo() { return EnumNamesOf<TCustomSeriesStack>(); }

const TEnumInfo& MultiAreaEnumInfo() { return EnumNamesOf<TMultiArea>(); }

namespace {

// Changes made to the series while it draws (shadow and outline passes)
// must not ask the chart for another repaint.
class TNoRepaint {
public:
  // Accepts a null chart and then does nothing. The previous flag is remembered rather than
  // assumed true, so guards can nest.
  explicit TNoRepaint(TCustomAxisPanel* Chart) : FChart(Chart) {
    if (FChart) {
      FOld = FChart->RepaintOnChange;
      FChart->RepaintOnChange = false;
    }
  }
  ~TNoRepaint() {
    if (FChart) FChart->RepaintOnChange = FOld;
  }
  TNoRepaint(const TNoRepaint&) = delete;
  TNoRepaint& operator=(const TNoRepaint&) = delete;

private:
  TCustomAxisPanel* FChart;
  bool FOld = true;
};

}  // namespace

// ============================================================================
// TCustomLineSeries

ZV_CLASS_IMPL_NOPROPS(TCustomLineSeries, TChartSeries)

TCustomLineSeries::TCustomLineSeries(TComponent* AOwner) : TChartSeries(AOwner) {}

// ============================================================================
// TCustomSeries

ZV_CLASS_IMPL(TCustomSeries, TCustomLineSeries)

// Every series of the family stores its per-point pointer style handler.
void TCustomSeries::DeclareProperties(TClassInfo& c) {
  using S = TCustomSeries;
  c.Method<S, TOnGetPointerStyle>(
      "OnGetPointerStyle", [](S* s) { return s->OnGetPointerStyle; },
      [](S* s, const TOnGetPointerStyle& e) { s->OnGetPointerStyle = e; });
}

TCustomSeries::TCustomSeries(TComponent* AOwner) : TCustomLineSeries(AOwner) {
  IncludePointAfterRange = true;
  // The parts built with this callback ask for a redraw when they change. It captures the series
  // by raw pointer, which holds because the series owns those parts.
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FPointer = std::make_unique<TSeriesPointer>(this);
  FAreaLinesPen = NewPen();
  FOutLine = std::make_unique<TChartHiddenPen>(repaint);
  FShadow = std::make_unique<TGrafShadow>(repaint);
  FAreaBrush = std::make_unique<TChartBrush>(repaint);
  FAreaBrush->SetColor(clDefault);
  FGradient = std::make_unique<TGrafGradient>(repaint);
}

// The qualified base call skips this class's own SetParentChart, so the pointer is not attached
// again. It runs in the destructor body, while the owned pens, brushes and pointer still exist.
TCustomSeries::~TCustomSeries() {
  // The chart's series list must not keep a half-destroyed series.
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
}

// The base call comes first, then the pointer is handed the same panel; a null chart is passed on
// to it as well.
void TCustomSeries::SetParentChart(TCustomAxisPanel* Value) {
  TChartSeries::SetParentChart(Value);
  FPointer->AttachToPanel(Value);
}

void TCustomSeries::SetTransparency(int Value) {
  // Out-of-range percentages are pulled to the nearest limit before the comparison with the stored
  // value: 130 becomes 100 and -5 becomes 0.
  Value = std::clamp(Value, 0, 100);
  ChangeInteger(FTransparency, Value);
}

// Fields are written directly, so FStacked changes here without spreading to the other series as
// SetStacked would do. A source of another class skips this block and goes straight to the base
// copy.
void TCustomSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TCustomSeries*>(Source)) {
    FClickableLine = s->FClickableLine;
    FAreaBrush->Assign(s->FAreaBrush.get());
    FAreaColor = s->FAreaColor;
    FAreaLinesPen->Assign(s->FAreaLinesPen.get());
    FColorEachLine = s->FColorEachLine;
    FDark3D = s->FDark3D;
    FDrawArea = s->FDrawArea;
    FDrawLine = s->FDrawLine;
    FInvertedStairs = s->FInvertedStairs;
    FLineHeight = s->FLineHeight;
    FPointer->Assign(s->FPointer.get());
    FStacked = s->FStacked;
    FStairs = s->FStairs;
    FOutLine->Assign(s->FOutLine.get());
    FShadow->Assign(s->FShadow.get());
    FTransparency = s->FTransparency;
    FGradient->Assign(s->FGradient.get());
  }
  TChartSeries::Assign(Source);
}

void TCustomSeries::SetStacked(TCustomSeriesStack Value) {
  // An unchanged value ends here, so the other series are not brought into line with this one
  // either.
  if (Value == FStacked) return;
  FStacked = Value;
  if (FParentChart) {
    // The mode spreads to series whose class this one's class descends from: a horizontal line
    // series also sets plain line series, but not the other way round. Writing FStacked directly
    // avoids each sibling starting its own round; one redraw request at the end serves all.
    for (TChartSeries* s : *FParentChart->SeriesList())
      if (auto* c = dynamic_cast<TCustomSeries*>(s); c && c != this && ClassType()->InheritsFrom(c->ClassType()))
        c->FStacked = Value;
  }
  RequestRedraw();
}

TColor TCustomSeries::AreaColorFor(TColor Color) const {
  // With a colour per point the fixed area colour is ignored; it applies only when the points
  // share a colour and FAreaColor is not clDefault.
  return (FColorEachPoint || FAreaColor == clDefault) ? Color : FAreaColor;
}

TSeriesPointerStyle TCustomSeries::PointerStyleAt(int Index) {
  // A handler, when set, decides alone; the pointer's own style is not consulted as a fallback for
  // its answer.
  return OnGetPointerStyle ? OnGetPointerStyle(this, Index) : FPointer->Style();
}

int TCustomSeries::MarkOffset() {
  TMarksCallout* c = FMarks->Callout();
  return c->Length() + c->Distance();
}

// ---- Stacking ----------------------------------------------------------------------------------

double TCustomSeries::StackedSumAt(int Index, bool All) {
  if (!FParentChart) return 0;
  // Positive and negative values pile up apart, and zero counts as positive. With column values 3,
  // -2 and 5 in list order, the third series gets 3 for the series before it, and 8 with All.
  const bool positive = MainValueAt(Index) >= 0;
  double sum = 0;
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    // List order is stacking order: without All the sum stops at this series and leaves its own
    // value out.
    if (!All && s == this) break;
    // Inactive series, series of another family and series too short to have this index add
    // nothing, so series of different lengths can be stacked.
    if (!s->Active() || !ClassCompatible(s) || s->PointCount() <= Index) continue;
    const double v = s->StartValue(TPointIndex::OfSeries(Index));
    if (positive ? v > 0 : v < 0) sum += v;
  }
  return sum;
}

int TCustomSeries::StackedPixel(int Index, double Value) {
  TChartAxis* axis = ValueAxis();
  if (!axis) return 0;
  // The base is the sum before this series, and the result is capped at the axis' EndPixel.
  if (FStacked == cssStack) return std::min(ValueAxisPixelOf(StackedSumAt(Index, false) + Value), axis->EndPixel);
  const double total = StackedSumAt(Index, true);
  // A column that sums to zero has no percentages; returning the axis' end avoids dividing by
  // zero.
  if (total == 0) return axis->EndPixel;
  // Values become percent of the column before mapping. With 3 below, 5 here and a total of 8, the
  // top lies at (3 + 5) * 100 / 8 = 100.
  return ValueAxisPixelOf((StackedSumAt(Index, false) + Value) * 100.0 / total);
}

int TCustomSeries::PointYPixelAt(int Index) {
  // Stacking affects the value direction only, so a horizontal series gets its stacked pixel from
  // PointXPixelAt instead. cssOverlap is not counted by IsStacked and keeps plain pixels.
  if (FVertical && IsStacked()) return StackedPixel(Index, YValueAt(Index));
  return TChartSeries::PointYPixelAt(Index);
}

int TCustomSeries::PointXPixelAt(int Index) {
  if (!FVertical && IsStacked()) return StackedPixel(Index, XValueAt(Index));
  return TChartSeries::PointXPixelAt(Index);
}

void TCustomSeries::AssignZOrder() {
  // Unstacked series, series off a chart and series with an FZOrder of their own take the ordinary
  // depth assignment.
  if (FStacked == cssNone || !FParentChart || FZOrder >= 0) {
    TChartSeries::AssignZOrder();
    return;
  }
  // Stacked series share the slot of the series before them.
  if (FParentChart->View3D()) {
    // MaxZOrder is raised to 0 when still negative but not advanced otherwise, which is what makes
    // stacked series land in one slot.
    if (FParentChart->MaxZOrder < 0) FParentChart->MaxZOrder = 0;
    AutoZOrder = FParentChart->MaxZOrder;
  } else {
    AutoZOrder = 0;
  }
}

double TCustomSeries::LargestY() {
  if (!FVertical) return TChartSeries::LargestY();
  // The axis runs in percent here, so the values themselves do not matter.
  if (FStacked == cssStack100) return 100;
  double result = TChartSeries::LargestY();
  // The highest column top can belong to a point that is not the largest value: 4 standing on 3
  // gives 7, above a lone 6.
  if (FStacked == cssStack)
    for (int i = 0; i < PointCount(); ++i) result = std::max(result, StackedSumAt(i, false) + YValueAt(i));
  return result;
}

double TCustomSeries::SmallestY() {
  if (FVertical && FStacked == cssStack100) return 0;
  double result = TChartSeries::SmallestY();
  // Negative values stack downwards, so the lowest column end can lie below every single value: -2
  // on top of -3 reaches -5.
  if (FVertical && FStacked == cssStack)
    for (int i = 0; i < PointCount(); ++i) result = std::min(result, StackedSumAt(i, false) + YValueAt(i));
  return result;
}

double TCustomSeries::LargestX() {
  if (FVertical) return TChartSeries::LargestX();
  if (FStacked == cssStack100) return 100;
  double result = TChartSeries::LargestX();
  if (FStacked == cssStack)
    for (int i = 0; i < PointCount(); ++i) result = std::max(result, StackedSumAt(i, false) + XValueAt(i));
  return result;
}

double TCustomSeries::SmallestX() {
  if (!FVertical && FStacked == cssStack100) return 0;
  return TChartSeries::SmallestX();
}

// ---- Drawing -----------------------------------------------------------------------------------

void TCustomSeries::DrawVisiblePoints() {
  TCustomAxisPanel* chart = FParentChart;
  if (chart && FShadow->LargerSize() != 0) {
    // Hiding and showing the pointer below goes through its setter, which must not trigger a new
    // paint from within this one.
    TNoRepaint guard(chart);
    const TColor oldColor = FColor;
    const bool pointerVisible = FPointer->Visible();
    FColor = FShadow->Color();
    FPointer->SetVisible(false);
    TChartAxis* h = GetHorizAxis();
    TChartAxis* v = GetVertAxis();
    // The shadow is made by moving the axes' pixel ranges, not the points: with a horizontal size
    // of 4, a range of 100..300 becomes 104..304 and the whole line follows. Each shift must be
    // undone by its exact negative, or later drawing on these axes would stay displaced.
    auto shift = [&](int dx, int dy) {
      if (h) {
        h->StartPixel += dx;
        h->EndPixel += dx;
      }
      if (v) {
        v->StartPixel += dy;
        v->EndPixel += dy;
      }
    };
    shift(FShadow->HorizSize(), FShadow->VertSize());
    try {
      // The base version is called by name; a virtual call would enter this method again and start
      // another shadow pass.
      TChartSeries::DrawVisiblePoints();
    } catch (...) {
      shift(-FShadow->HorizSize(), -FShadow->VertSize());
      FPointer->SetVisible(pointerVisible);
      FColor = oldColor;
      throw;
    }
    shift(-FShadow->HorizSize(), -FShadow->VertSize());
    FPointer->SetVisible(pointerVisible);
    FColor = oldColor;
  }
  if (chart && FOutLine->Visible()) {
    TNoRepaint guard(chart);
    // The outline is drawn by lending its settings to the series' own pen, so a full copy is kept
    // to restore from, also on the exception path.
    TChartPen saved;
    saved.Assign(Pen());
    const TColor oldColor = FColor;
    Pen()->Assign(FOutLine.get());
    FColor = FOutLine->Color();
    // The width must exceed the line's to show on both sides of it: a line of 3 and an outline of
    // 1 give 2 * 3 + 1 + 1 = 8.
    Pen()->SetWidth(2 * saved.Width() + FOutLine->Width() + 1);
    try {
      TChartSeries::DrawVisiblePoints();
    } catch (...) {
      Pen()->Assign(&saved);
      FColor = oldColor;
      throw;
    }
    Pen()->Assign(&saved);
    // The series keeps its own colour (taking the pen's would recolour a
    // series whose pen differs, for good, at every repaint).
    FColor = oldColor;
  }
  if (DrawPointersOnly()) return;
  TChartSeries::DrawVisiblePoints();
}

// Points without lines, in one colour and one shape: the pass draws each
// pointer straight from the axes' pixels, the canvas set up once. Every
// shape is the same and covers what lies beneath, so a pixel ends in the
// colour of the last shape over it; drawing only the last shape at each
// position, in the order of those last shapes, leaves the same picture.
bool TCustomSeries::DrawPointersOnly() {
  TCustomAxisPanel* chart = FParentChart;
  const TClass own = ClassType();
  // Exact classes are compared, not ancestry, because a derived type may override PaintPointer or
  // the pixel mapping, which this shortcut bypasses.
  if (own != &TPointSeries::StaticClass() && own != &TLineSeries::StaticClass()) return false;
  // Each condition rules out something that would make shapes differ, blend with what is beneath,
  // or need lines, depth or stacked pixels. Returning false leaves the work to the ordinary pass.
  if (!chart || chart->View3D() || FDrawLine || FDrawArea || !FPointer->Visible() || OnGetPointerStyle ||
      FColorEachPoint || HasColorList() || IsStacked() || FPointer->Transparency() != 0 ||
      FPointer->Gradient()->Visible() || FPointer->Pen()->Mode() != pmCopy || FirstVisible < 0 || LastVisible < 0)
    return false;
  TChartAxis* h = GetHorizAxis();
  TChartAxis* v = GetVertAxis();
  TCanvas3D* canvas = chart->PanelCanvas();
  if (!h || !v || canvas->RendersWithoutGdi()) return false;
  const TSeriesPointerStyle style = FPointer->Style();
  const TColor color = GetSeriesColor();
  FPointer->SetupCanvas(canvas, color);
  // Checked after SetupCanvas because the brush to judge is the one it selected. Returning false
  // here is harmless to the ordinary pass, since PaintPointer sets the canvas up for each pointer.
  if (canvas->CanvasBrush()->Style() != bsSolid && canvas->CanvasBrush()->Style() != bsClear) return false;

  const double* xs = FXValues->CountedValues().data();
  const double* ys = FYValues->CountedValues().data();
  const bool ascending = DrawsAscending();
  const int n = LastVisible - FirstVisible + 1;
  // The axes map the visible run in one pass each (as ValueToPixel would).
  std::vector<int> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
  h->ValuesToPixels(xs + FirstVisible, n, px.data());
  v->ValuesToPixels(ys + FirstVisible, n, py.data());
  std::vector<TPoint> at(static_cast<size_t>(n));
  // The positions are put into drawing order, so a higher k means painted later whichever way the
  // series runs.
  for (int k = 0; k < n; ++k) {
    const size_t i = static_cast<size_t>(ascending ? k : n - 1 - k);
    at[static_cast<size_t>(k)] = Point(px[i], py[i]);
  }
  // The last shape at each pixel of the chart (for charts of a sensible
  // size); the map is left all -1 again for the next pass.
  static std::vector<int> lastAt;
  const int width = chart->Width(), height = chart->Height();
  // The map is limited to 2^23 cells, for example 4096 by 2048 pixels. The product is taken in 64
  // bits so that a huge chart cannot overflow the test.
  const bool mapped = width > 0 && height > 0 && static_cast<int64_t>(width) * height <= (int64_t{1} << 23);
  // The map only grows. A smaller chart uses the front part with its own width as the row length,
  // which works because cells in use are set back to -1 after drawing.
  if (mapped && lastAt.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
    lastAt.assign(static_cast<size_t>(width) * static_cast<size_t>(height), -1);
  // Null means the position has no cell: the map is off or the point lies outside the chart. Such
  // points fall back to comparing with their direct predecessor.
  auto cell = [&](TPoint p) -> int* {
    if (!mapped || p.X < 0 || p.Y < 0 || p.X >= width || p.Y >= height) return nullptr;
    return &lastAt[static_cast<size_t>(p.Y) * static_cast<size_t>(width) + static_cast<size_t>(p.X)];
  };
  // Later points overwrite earlier ones. For positions A, B, A the cell of A ends with 2, so the
  // next loop skips point 0 and draws points 1 and 2.
  for (int k = 0; k < n; ++k)
    if (int* c = cell(at[static_cast<size_t>(k)])) *c = k;
  const int hs = FPointer->HorizSize(), vs = FPointer->VertSize();
  for (int k = 0; k < n; ++k) {
    const TPoint p = at[static_cast<size_t>(k)];
    if (int* c = cell(p)) {
      // An index that differs from the cell's belongs to a point that a later one covers exactly.
      if (*c != k) continue;
      *c = -1;
    } else if (k > 0 && p == at[static_cast<size_t>(k) - 1]) {
      continue;  // the same shape again, right after itself
    }
    FPointer->DrawShapeAt(canvas, false, p.X, p.Y, hs, vs, color, style);
  }
  // Leaves the previous-point state on the last point drawn, as DrawPoint does at its end.
  PrevColor = color;
  if (n > 0) {
    PrevX = at.back().X;
    PrevY = at.back().Y;
  }
  return true;
}

int TCustomSeries::InterpolatedYPixel(int PrevIndex, double XValue, int Index) {
  const double x0 = XValueAt(PrevIndex), x1 = XValueAt(Index);
  // Two points at the same X have no slope to interpolate along, so the earlier point's pixel is
  // used.
  if (x1 == x0) return PointYPixelAt(PrevIndex);
  const double y0 = YValueAt(PrevIndex), y1 = YValueAt(Index);
  TChartAxis* v = GetVertAxis();
  double y;
  // A line that is straight on a logarithmic axis is straight in the logarithms. Halfway from 1 to
  // 100 this gives 10, where the linear formula gives 50.5. Values of zero or below have no
  // logarithm and take the linear branch.
  if (v && v->Logarithmic() && y0 > 0 && y1 > 0) {
    y = std::exp(std::log(y0) + (std::log(y1) - std::log(y0)) * (XValue - x0) / (x1 - x0));
  } else {
    y = y0 + (XValue - x0) * (y1 - y0) / (x1 - x0);
  }
  return VertPixelOf(y);
}

void TCustomSeries::DrawPoint(int Index) {
  TCustomAxisPanel* chart = FParentChart;
  if (!chart) return;
  TCanvas3D* canvas = chart->PanelCanvas();
  const TColor c = PointColorAt(Index);
  const int x = PointXPixelAt(Index), y = PointYPixelAt(Index);
  if (canvas->CanvasPen()->Color() != clBlack) canvas->CanvasPen()->SetColor(clBlack);
  if (canvas->CanvasBrush()->Color() != c) canvas->CanvasBrush()->SetColor(c);
  // After a null point the current point becomes its own predecessor. DrawSegment then finds no
  // distance to cover and draws no line, which is how a gap appears.
  if (PrevColor == clNone) {
    PrevX = x;
    PrevY = y;
  }
  CurBottom = AreaBottomPixel(Index);
  const bool ascending = DrawsAscending();
  const bool last = Index == (ascending ? LastVisible : FirstVisible);
  if (Index == (ascending ? FirstVisible : LastVisible)) {
    if (FDark3D) {
      // The slope of the depth direction on screen, which DrawSegment compares with each ribbon's
      // steepness. A depth of 10 up and 20 across gives 0.5; a zero width gives 1 instead of a
      // division by zero.
      DepthSlope =
          chart->SeriesWidth3D == 0 ? 1 : std::abs(static_cast<double>(chart->SeriesHeight3D) / chart->SeriesWidth3D);
    }
    if (Index == FirstVisible && Index > 0) {
      // A point before the range: the line enters from the plot's edge.
      if (FDrawArea) {
        // An area starts from the real previous point, outside the range, so its top and bottom
        // edges keep their true course into the plot.
        PrevX = PointXPixelAt(Index - 1);
        PrevY = PointYPixelAt(Index - 1);
        PrevBottom = AreaBottomPixel(Index - 1);
      } else {
        TChartAxis* h = GetHorizAxis();
        PrevX = (h && h->Inverted()) ? chart->ChartArea.Right : chart->ChartArea.Left;
        // Stairs hold the previous value until the step, so they enter at that point's height; a
        // slanted line enters at the height interpolated for the edge.
        PrevY = FStairs || !h ? PointYPixelAt(Index - 1) : InterpolatedYPixel(Index - 1, h->PixelToValue(PrevX), Index);
      }
      if (!PointIsNullAt(Index - 1)) {
        FPrevIndex = Index - 1;
        // Pointers are off for this piece because the previous point lies outside the visible
        // range.
        DrawSegment(Index, x, y, c, last, false);
      }
    }
    // Normally a pointer waits until the next segment is drawn. A range of a single point has no
    // next segment, so its pointer is painted here.
    if (last && FPointer->Visible() && c != clNone) PaintPointer(x, y, Index, c);
    if (canvas->RendersWithoutGdi() && FDrawArea && chart->View3D()) canvas->RectangleZ(x, y, CurBottom, StartZ, EndZ);
  } else {
    DrawSegment(Index, x, y, c, last, true);
  }
  // The hand-over to the next point. A null point's clNone colour is kept on purpose, since the
  // next point reads it to start a new piece.
  PrevX = x;
  PrevY = y;
  PrevBottom = CurBottom;
  PrevColor = c;
  FPrevIndex = Index;
}

void TCustomSeries::PrepareLinePen(TCanvas3D* Canvas, TColor Color) {
  // The replacement happens before the branch, so it covers the 3D faces and the flat line alike.
  if (Canvas->GetMonochrome()) Color = clWhite;
  // In 3D the colour goes to the brush that fills the ribbon's faces, and the pen keeps its own.
  // On a flat chart the pen itself takes the colour and the brush is cleared.
  if (FParentChart && FParentChart->View3D()) {
    TChartBrush* b = Brush();
    if (b->HasImage() && b->Image()->Graphic()) Canvas->ApplyBrush(b, Color);
    else {
      Canvas->CanvasBrush()->SetStyle(b->Style());
      Canvas->CanvasBrush()->SetColor(Color);
    }
    Canvas->ApplyPen(Pen());
  } else {
    Canvas->CanvasBrush()->SetStyle(bsClear);
    Canvas->ApplyPenWithColor(Pen(), Color);
  }
}

void TCustomSeries::DrawSegment(int Index, int X, int Y, TColor Color, bool Last, bool Pointers) {
  TCustomAxisPanel* chart = FParentChart;
  TCanvas3D* canvas = chart->PanelCanvas();
  const bool is3D = chart->View3D();
  // Points on the same pixel, and null points, draw no segment, but the pointer step at the end of
  // the method still runs.
  if ((X != PrevX || Y != PrevY) && Color != clNone) {
    const int z0 = StartZ, z1 = EndZ;
    if (is3D && (FDrawArea || FDrawLine)) {
      canvas->ApplyPen(Pen());
      const TColor f = (FColorEachLine || FDrawArea) ? AreaColorFor(Color) : GetSeriesColor();
      TChartBrush* b = Brush();
      const bool picture = b->HasImage() && b->Image()->Graphic();
      auto fill = [&](TColor col) {
        if (picture) {
          canvas->ApplyBrush(b, col);
        } else {
          canvas->CanvasBrush()->SetStyle(b->Style());
          canvas->CanvasBrush()->SetColor(col);
        }
      };
      fill(f);
      // Darkens the fill for one face and then restores it, so the faces drawn afterwards are not
      // affected.
      auto dark = [&](auto draw) {
        if (FDark3D) fill(ColorDarker(f, 64));
        draw();
        if (FDark3D) fill(f);
      };
      if (FStairs) {
        if (FVertical) {
          if (!FInvertedStairs) {
            // Tread first, then riser: from (10, 50) to (30, 20) the step runs across at 50 and
            // climbs at X = 30. The inverted form climbs at X = 10 and runs across at 20.
            canvas->RectangleY(PrevX, PrevY, X, z0, z1);
            dark([&] { canvas->RectangleZ(X, Y, PrevY, z0, z1); });
          } else {
            dark([&] { canvas->RectangleZ(PrevX, PrevY, Y, z0, z1); });
            canvas->RectangleY(X, Y, PrevX, z0, z1);
          }
        } else if (!FInvertedStairs) {
          canvas->RectangleZ(PrevX, PrevY, Y, z0, z1);
          dark([&] { canvas->RectangleY(PrevX, Y, X, z0, z1); });
        } else {
          dark([&] { canvas->RectangleY(X, Y, PrevX, z0, z1); });
          canvas->RectangleZ(X, PrevY, Y, z0, z1);
        }
      } else {
        int y = Y, prevY = PrevY;
        // The front face of the band, hanging FLineHeight pixels below the line. Its end face is
        // added at the last point only, where no further segment adjoins.
        if (FLineHeight > 0 && !FDrawArea) {
          canvas->PlaneWithZ(Point(X, y), Point(PrevX, prevY), Point(PrevX, prevY + FLineHeight),
                             Point(X, y + FLineHeight), z0);
          if (Last) canvas->RectangleZ(X, y, y + FLineHeight, z0, z1);
        }
        // A ribbon that climbs more steeply than the depth direction is darkened. With DepthSlope
        // 0.5, going from (10, 100) to (30, 60) gives 40 / 20 = 2. X == PrevX is excluded to avoid
        // dividing by zero.
        if (FDark3D && !canvas->RendersWithoutGdi() && X != PrevX && DepthSlope != 0 &&
            static_cast<double>(prevY - y) / (X - PrevX) > DepthSlope) {
          fill(ColorDarker(f, 64));
          if (FLineHeight > 0 && !FDrawArea) {
            // The darkened plane is drawn along the band's lower edge, so both ends move down by
            // its height. The local copies keep X, Y and the previous pixel intact for the later
            // steps.
            y += FLineHeight;
            prevY += FLineHeight;
          }
        }
        if (canvas->GetMonochrome()) canvas->CanvasBrush()->SetColor(clWhite);
        canvas->Plane3D(Point(PrevX, prevY), Point(X, y), z0, z1);
        fill(f);
      }
    }
    if (FDrawArea) {
      const TColor f = AreaColorFor(Color);
      canvas->CanvasBrush()->SetColor(f);
      // A hidden lines pen or one with the default colour goes through the second call, which
      // supplies the point's colour.
      if (FAreaLinesPen->Color() != clDefault && FAreaLinesPen->Visible()) canvas->ApplyPen(FAreaLinesPen.get());
      else canvas->ApplyPenWithColor(FAreaLinesPen.get(), Color);
      DrawAreaSegment(X, Y, f, Last);
    } else if (!is3D && FDrawLine) {
      // Separate segment colours need both switches; with either one off, the whole line has the
      // series' colour.
      PrepareLinePen(canvas, (FColorEachPoint && FColorEachLine) ? Color : GetSeriesColor());
      if (FStairs) {
        canvas->MovePenTo(PrevX, PrevY);
        if (FInvertedStairs) canvas->LineTo(PrevX, Y);
        else canvas->LineTo(X, PrevY);
        canvas->LineTo(X, Y);
      } else {
        canvas->LineFromTo(PrevX, PrevY, X, Y);
      }
    }
  }
  if (Pointers && FPointer->Visible()) {
    // The previous point's pointer is painted now, after both segments that meet there. For points
    // 0, 1, 2 the second point paints pointer 0 and the third paints pointers 1 and 2, since
    // nothing follows it.
    if (PrevColor != clNone) PaintPointer(PrevX, PrevY, FPrevIndex, PrevColor);
    if (Last && Color != clNone) PaintPointer(X, Y, Index, Color);
  }
}

void TCustomSeries::PaintPointer(int X, int Y, int Index, TColor Color) {
  if (!FParentChart) return;
  FPointer->SetupCanvas(FParentChart->PanelCanvas(), Color);
  FPointer->DrawStyled(X, Y, PointerStyleAt(Index), Color);
}

// ---- Hit test ----------------------------------------------------------------------------------

bool TCustomSeries::PointerHit(int Index, int PX, int PY, int X, int Y) {
  // Must come before the size is read, because the hook may give each point its own pointer size.
  PreparePointer(Index);
  // The comparison is strict: with a horizontal size of 4 and a pointer at 100, pixels 97 to 103
  // hit and 104 does not.
  return PointerStyleAt(Index) != psNothing && std::abs(PX - X) < FPointer->HorizSize() &&
         std::abs(PY - Y) < FPointer->VertSize();
}

bool TCustomSeries::SegmentHit(int PX, int PY, int PrevPX, int PrevPY, int X, int Y) {
  const TPoint p = Point(X, Y);
  if (FParentChart && FParentChart->View3D()) {
    const int w = FParentChart->SeriesWidth3D, h = FParentChart->SeriesHeight3D;
    // The ribbon's outline on screen: the segment and its copy moved right by the depth's width
    // and up by its height.
    const TPoint quad[4] = {Point(PX, PY), Point(PX + w, PY - h), Point(PrevPX + w, PrevPY - h), Point(PrevPX, PrevPY)};
    return PointInsidePolygon(p, quad, 3);
  }
  if (!FStairs) return PointOnSegmentCoords(p, PrevPX, PrevPY, PX, PY);
  // A stair is tested as its two legs, with the corner at (PX, PrevPY), or at (PrevPX, PY) when
  // inverted.
  if (!FInvertedStairs)
    return PointOnSegmentCoords(p, PrevPX, PrevPY, PX, PrevPY) || PointOnSegmentCoords(p, PX, PrevPY, PX, PY);
  return PointOnSegmentCoords(p, PrevPX, PrevPY, PrevPX, PY) || PointOnSegmentCoords(p, PrevPX, PY, PX, PY);
}

int TCustomSeries::IndexAtPoint(int X, int Y) {
  // The click is first brought back to the series' front plane, because the point pixels compared
  // below are not projected.
  if (FParentChart) FParentChart->PanelCanvas()->UnprojectPoint(X, Y, StartZ);
  const int base = TChartSeries::IndexAtPoint(X, Y);
  if (base >= 0 && base < PointCount()) return base;
  if (FirstVisible < 0 || LastVisible < 0) return -1;
  const int n = PointCount();
  // Starts one point early so that the segment entering from before the range can be clicked too.
  int start = FClickableLine ? std::max(0, FirstVisible - 1) : FirstVisible;
  const int end = std::min(LastVisible, n - 1);
  int prevX = 0, prevY = 0, prevBottom = 0;
  for (int i = start; i <= end; ++i) {
    const int px = PointXPixelAt(i), py = PointYPixelAt(i);
    // The pointer is tested before the point's segment, so a click where both lie yields this
    // point, not the one before.
    if (FPointer->Visible() && PointerHit(i, px, py, X, Y)) {
      if (OnClickPointer) OnClickPointer(this, i, X, Y);
      return i;
    }
    if (px == X && py == Y) return i;
    const int bottom = FDrawArea ? AreaBottomPixel(i) : 0;
    if (i > start && FClickableLine) {
      // A segment counts as belonging to the point it starts from, hence i - 1. The first match in
      // index order ends the search.
      if (SegmentHit(px, py, prevX, prevY, X, Y)) return i - 1;
      if (FDrawArea) {
        TPoint quad[4];
        // The area between two points is a four-sided figure closed by their bottom pixels, which
        // are Y positions in a vertical series and X positions in a horizontal one.
        if (FVertical) {
          quad[0] = Point(prevX, prevY);
          quad[1] = Point(px, py);
          quad[2] = Point(px, bottom);
          quad[3] = Point(prevX, prevBottom);
        } else {
          quad[0] = Point(prevX, prevY);
          quad[1] = Point(px, py);
          quad[2] = Point(bottom, py);
          quad[3] = Point(prevBottom, prevY);
        }
        if (PointInsidePolygon(Point(X, Y), quad, 3)) return i - 1;
      }
    }
    prevX = px;
    prevY = py;
    prevBottom = bottom;
  }
  return -1;
}

// ---- Margins, marks and legend -----------------------------------------------------------------

void TCustomSeries::WidenMargins(bool Horizontal, int& A, int& B) {
  if (Horizontal) FPointer->WidenHorizMargins(A, B);
  else FPointer->WidenVertMargins(A, B);
  if (FDrawLine) {
    if (FStairs) {
      // Margins are raised to the largest need, not added up, so a margin that is already wide
      // enough stays as it is.
      A = std::max(A, Pen()->Width());
      B = std::max(B, Pen()->Width());
    }
    if (FOutLine->Visible()) {
      A = std::max(A, FOutLine->Width());
      B = std::max(B, FOutLine->Width());
    }
  }
  // Marks sit above (vertical series) or to the right (horizontal series).
  if (FMarks->Visible() && Horizontal != FVertical) {
    if (Horizontal) B = std::max(B, MarkOffset());
    else A = std::max(A, MarkOffset());
  }
}

void TCustomSeries::GetHorizMargins(int& Left, int& Right) {
  TChartSeries::GetHorizMargins(Left, Right);
  WidenMargins(true, Left, Right);
}

void TCustomSeries::GetVertMargins(int& Top, int& Bottom) {
  TChartSeries::GetVertMargins(Top, Bottom);
  WidenMargins(false, Top, Bottom);
  // The 3D band hangs below the line, so a point at the bottom of the plot needs its full height
  // there.
  if (FLineHeight > 0 && !FDrawArea && FParentChart && FParentChart->View3D()) Bottom = std::max(Bottom, FLineHeight);
}

void TCustomSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  // Set before the base method draws the mark, so that it is placed at the series' front depth.
  FMarks->ZPosition = StartZ;
  if (FVertical) FMarks->ApplyCalloutLength(Position);
  TChartSeries::DrawPointMark(Index, Text, Position);
}

void TCustomSeries::DrawLegendLine(TColor Color, const TRect& R) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
  // Without the default pen, the pen and brush already set on the canvas are kept. The caller must
  // have made sure that FParentChart is not null.
  if (!chart || chart->Legend()->Symbol()->DefaultPen()) PrepareLinePen(canvas, Color);
  if (FParentChart->View3D()) {
    canvas->RectangleOfRect(R);
  } else {
    const int mid = (R.Top + R.Bottom) / 2;
    canvas->HorizontalLine(R.Left, R.Right, mid);
  }
}

void TCustomSeries::PaintLegendSymbol(int Row, const TRect& R) {
  if (!FParentChart) return;
  // Row -1 stands for the series as a whole and takes its colour; other rows ask for their own.
  const TColor color = Row == -1 ? GetSeriesColor() : LegendSymbolColor(Row);
  if (FPointer->Visible()) {
    if (FDrawLine) {
      // The line under the pointer is flat.
      TCanvas3D* canvas = FParentChart->PanelCanvas();
      auto* chart = dynamic_cast<TCustomChart*>(FParentChart);
      if (!chart || chart->Legend()->Symbol()->DefaultPen()) PrepareLinePen(canvas, color);
      canvas->HorizontalLine(R.Left, R.Right, (R.Top + R.Bottom) / 2);
    }
    // Drawn after the line so that the pointer lies on top of it.
    DrawLegendPointer(FPointer.get(), color, R, FDrawLine);
  } else if (!FDrawLine || FDrawArea) {
    TChartSeries::PaintLegendSymbol(Row, R);
  } else {
    DrawLegendLine(color, R);
  }
}
