// Financial series and functions.
#include "chart/series/financial.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"
#include "platform/ui/application/enumnames.h"

// ============================================================================
// OHLC series

ZV_CLASS_IMPL(TOHLCSeries, TCustomSeries)

void TOHLCSeries::DeclareProperties(TClassInfo& c) {
  using S = TOHLCSeries;
  c.Object<S, TChartValueList>("CloseValues", &S::CloseValues, &S::SetCloseValues);
  c.Object<S, TChartValueList>("DateValues", &S::DateValues, &S::SetDateValues);
  c.Object<S, TChartValueList>("HighValues", &S::HighValues, &S::SetHighValues);
  c.Object<S, TChartValueList>("LowValues", &S::LowValues, &S::SetLowValues);
  c.Object<S, TChartValueList>("OpenValues", &S::OpenValues, &S::SetOpenValues);
}

// Close and date live in the base class's Y and X lists, so a point needs just three more lists.
// The indicator functions below find the prices by these names through ValueListByName, so a
// renamed list would stop them from finding their prices.
TOHLCSeries::TOHLCSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FXValues->SetName("Date");
  FXValues->SetDefaultDateTime(true);
  FYValues->SetName("Close");
  FHighValues = new TChartValueList(this, "High");
  FLowValues = new TChartValueList(this, "Low");
  FOpenValues = new TChartValueList(this, "Open");
}

void TOHLCSeries::TakeValueList(TChartValueList* Own, TChartValueList* Value) {
  // The general replace of a series' value list copies only the list's
  // settings; a price or date list set from another series is meant to
  // bring its prices or dates along, so the values are copied here first.
  // Every list of the series holds one value per point: the own count stays,
  // values beyond it are left out and points beyond the given list keep theirs.
  if (Value && Value != Own) {
    // With 5 own points and a given list of 3, the first three values are overwritten and the last
    // two stay as they are.
    const int n = std::min(Own->Count(), Value->Count());
    for (int i = 0; i < n; ++i) Own->StoreValue(TPointIndex::OfSeries(i), ValueAt(Value, i));
    // One notice after the loop covers all the values copied, and an empty overlap sends none.
    if (n > 0) NotifyDataChanged();
  }
  // The replace runs in every case, also for a null list or the series' own one.
  ReplaceValueList(Own, Value);
}

// The three prices are parked in their lists first, because AddXYPoint makes the point from the
// date and close alone. Setting them after the call would be too late for this point. The result
// is the new point's index, which TCompressFunction uses to set the label.
int TOHLCSeries::AddOHLCPoint(double Date, double Open, double High, double Low, double Close) {
  FHighValues->SetTempValue(High);
  FLowValues->SetTempValue(Low);
  FOpenValues->SetTempValue(Open);
  return AddXYPoint(Date, Close, "", clDefault);
}

// All four lists are searched, not just the highs, so a point whose close or open lies above its
// high still fits on the axis. An empty series has no prices to compare and leaves the answer to
// the base.
double TOHLCSeries::LargestY() {
  if (PointCount() == 0) return TCustomSeries::LargestY();
  return std::max({FYValues->MaxValue(), FHighValues->MaxValue(), FLowValues->MaxValue(), FOpenValues->MaxValue()});
}

// The mirror of LargestY: the smallest of all four lists, or the base's answer for an empty
// series.
double TOHLCSeries::SmallestY() {
  if (PointCount() == 0) return TCustomSeries::SmallestY();
  return std::min({FYValues->MinValue(), FHighValues->MinValue(), FLowValues->MinValue(), FOpenValues->MinValue()});
}

// Walks from day to day, each close becoming the base of the next open, so the samples look like
// one continuous price history. The flag parameter is ignored.
void TOHLCSeries::GenerateRandomPoints(int Count, bool) {
  double minX, stepX, minY, span, firstY;
  PrepareSampleRange(Count, minX, stepX, minY, span, firstY);
  // The span is cut to a whole number, and at least 1 is passed on, so a span below 1 still gives
  // a valid random range. The same holds for the ranges further down.
  double open = minY + RandomInteger(std::max(1, static_cast<int>(span)));
  double date = minX;
  for (int i = 0; i < Count; ++i) {
    // Sample prices: each day opens near the last close and moves by up to a
    // 25th of the span; the wicks reach 30% of the body beyond it, plus noise.
    if (i > 0) open += RandomInteger(10) - 5;
    // Taking off span / 50, half the random range, centres the move around zero: a span of 1000
    // gives a range of 40 less 20.
    const double close = open + RandomInteger(std::max(1, static_cast<int>(span / 25))) - span / 50;
    // The wick length beyond the body, rounded to a whole number: open 100 and close 120 give 3 *
    // 20 / 10 = 6, so the high starts from 126 and the low from 94.
    const double gap = static_cast<double>(Round(3 * std::fabs(close - open) / 10));
    const int spread = std::max(1, static_cast<int>(span / 400));
    const double high = std::max(open, close) + gap + RandomInteger(spread);
    const double low = std::min(open, close) - gap - RandomInteger(spread);
    AddOHLCPoint(date, open, high, low, close);
    open = close;
    date += stepX;
  }
}

// ============================================================================
// Candles

const TEnumInfo& CandleStyleEnumInfo() { return EnumNamesOf<TCandleStyle>(); }

const TEnumInfo& CandleColorStyleEnumInfo() { return EnumNamesOf<TCandleColorStyle>(); }

ZV_CLASS_IMPL(TCandleSeries, TOHLCSeries)

void TCandleSeries::DeclareProperties(TClassInfo& c) {
  using S = TCandleSeries;
  c.Enum<S>("CandleStyle", CandleStyleEnumInfo(), &S::CandleStyle, &S::SetCandleStyle, csCandleStick);
  c.Integer<S>("CandleWidth", &S::CandleWidth, &S::SetCandleWidth, 4);
  c.Enum<S>("ColorStyle", CandleColorStyleEnumInfo(), &S::ColorStyle, &S::SetColorStyle, cssRelativeToOpen);
  c.Boolean<S>("Dark3D", &S::CandleDark3D, &S::SetCandleDark3D, true);
  c.Boolean<S>("Draw3D", &S::CandleDraw3D, &S::SetCandleDraw3D, false);
  c.Integer<S>("DownCloseColor", &S::DownCloseColor, &S::SetDownCloseColor, clRed);
  c.Object<S, TGrafGradient>("DownCloseGradient", &S::DownCloseGradient, &S::SetDownCloseGradient);
  c.Object<S, TChartPen>("HighLowPen", &S::HighLowPen, &S::SetHighLowPen);
  c.Object<S, TChartPen>("Pen", &S::CandlePen, &S::SetCandlePen);
  c.Boolean<S>("ShowCloseTick", &S::ShowCloseTick, &S::SetShowCloseTick, true);
  c.Boolean<S>("ShowOpenTick", &S::ShowOpenTick, &S::SetShowOpenTick, true);
  c.Integer<S>("UpCloseColor", &S::UpCloseColor, &S::SetUpCloseColor, clWhite);
  c.Object<S, TGrafGradient>("UpCloseGradient", &S::UpCloseGradient, &S::SetUpCloseGradient);
}

// The candle takes its outline pen and its 3D settings from the inherited pointer. The wick has a
// pen of its own, and the two body colours are kept as the start colours of the gradients.
TCandleSeries::TCandleSeries(TComponent* AOwner) : TOHLCSeries(AOwner) {
  // Shared by both gradients and the wick pen, so that a change inside any of them asks for a
  // redraw of this series.
  auto repaint = [this](TObject*) { RequestRedraw(); };
  FUpGradient = std::make_unique<TGrafGradient>(repaint);
  FDownGradient = std::make_unique<TGrafGradient>(repaint);
  FHighLowPen = std::make_unique<TChartPen>(repaint);
  // The colour clDefault means that the wick follows the outline pen: DrawPoint puts that pen's
  // colour in its place.
  FHighLowPen->SetColor(clDefault);
  FHighLowPen->ColorDefault = clDefault;
  // White and red are also the defaults declared for UpCloseColor and DownCloseColor in
  // DeclareProperties, so the two places have to change together.
  FUpGradient->SetStartColor(clWhite);
  FDownGradient->SetStartColor(clRed);
  FPointer->SetDraw3D(false);
  FPointer->SetVisible(true);
}

TCandleSeries::~TCandleSeries() = default;

// Copies the fields directly instead of through the setters, then lets the base copy the rest. A
// source of another class skips the block and goes to the base alone.
void TCandleSeries::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TCandleSeries*>(Source)) {
    FCandleWidth = c->FCandleWidth;
    FCandleStyle = c->FCandleStyle;
    FColorStyle = c->FColorStyle;
    // The gradients and the wick pen are assigned into, not re-pointed, so this series keeps its
    // own objects with their own redraw callbacks.
    FUpGradient->Assign(c->FUpGradient.get());
    FDownGradient->Assign(c->FDownGradient.get());
    FHighLowPen->Assign(c->FHighLowPen.get());
    FShowOpenTick = c->FShowOpenTick;
    FShowCloseTick = c->FShowCloseTick;
  }
  TOHLCSeries::Assign(Source);
}

// Changing the style also switches the pointer: it is hidden for the line style, which draws no
// candle body, and shown for the other styles. Setting the present style again does nothing.
void TCandleSeries::SetCandleStyle(TCandleStyle Value) {
  if (FCandleStyle == Value) return;
  FCandleStyle = Value;
  FPointer->SetVisible(Value != csLine);
  RequestRedraw();
}

void TCandleSeries::SetColorStyle(TCandleColorStyle Value) {
  if (FColorStyle == Value) return;
  FColorStyle = Value;
  RequestRedraw();
}

// Works out one point's pixels for both DrawPoint and IndexAtPoint, so that the mouse hits what
// was drawn. Left and Right are distances from X, not positions.
TCandleSeries::TCandleGeometry TCandleSeries::CandleGeometry(int Index) {
  TCandleGeometry g;
  g.X = HorizPixelOf(ValueAt(FXValues, Index));
  g.YOpen = VertPixelOf(ValueAt(FOpenValues, Index));
  g.YHigh = VertPixelOf(ValueAt(FHighValues, Index));
  g.YLow = VertPixelOf(ValueAt(FLowValues, Index));
  g.YClose = VertPixelOf(ValueAt(FYValues, Index));
  g.Left = FCandleWidth / 2;
  // An odd width puts the extra pixel on the right: a width of 5 gives 2 and 3, a width of 4 gives
  // 2 and 2.
  g.Right = FCandleWidth - g.Left;
  return g;
}

// Decides whether a candle counts as rising. Relative to the open, close is compared with open
// first and, when they are equal, with the previous close. The other style starts with the
// previous close. The first point has no predecessor, so there the open is used in either style.
bool TCandleSeries::CandleRising(int Index) {
  // Walks back over equal closes instead of recursing: an undecided point
  // takes the choice of the one before it.
  bool relativeToOpen = FColorStyle == cssRelativeToOpen;
  for (int i = Index; i >= 0; --i) {
    const double close = ValueAt(FYValues, i);
    if (relativeToOpen || i == 0) {
      const double open = ValueAt(FOpenValues, i);
      if (close > open) return true;
      if (close < open) return false;
      // A first point whose open equals its close counts as rising, which also ends the walk for a
      // series of equal prices. With open and close 10 at points 0 to 3, point 3 walks back to
      // here.
      if (i == 0) return true;
    }
    const double previous = ValueAt(FYValues, i - 1);
    // Example relative to the open: point 2 has open and close 10, and point 1 closed at 10, so
    // nothing is decided. Point 1 opened at 9, so point 2 counts as rising with it.
    if (close > previous) return true;
    if (close < previous) return false;
    relativeToOpen = FColorStyle == cssRelativeToOpen;
  }
  // Reached just for a negative index, where the loop does not run, since the pass at point 0
  // returns in every branch.
  return true;
}

// A colour given to the point itself wins. A point that has the series colour counts as having
// none of its own and takes the start colour of its gradient.
TColor TCandleSeries::CandleColor(int Index) {
  const TColor c = PointColorAt(Index);
  if (c != SeriesColor()) return c;
  return CandleGradient(Index)->StartColor();
}

// Draws one point in one of three ways: a segment from the previous close, a high-low bar with
// ticks, or a candle body, with a wick when the style is csCandleStick. The first two return
// early, and what follows them serves the stick and the open-close box.
void TCandleSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const bool is3D = FParentChart->View3D();
  // The handler runs before the geometry and the colour are read, so what it changes on the series
  // already counts for this point.
  if (OnGetPointerStyle) OnGetPointerStyle(this, Index);
  const TCandleGeometry g = CandleGeometry(Index);
  const TColor color = CandleColor(Index);
  TChartPen* pen = FPointer->Pen();
  if (FCandleStyle == csLine) {
    // The first drawn point has no segment, because the stored position still comes from an
    // earlier pass. No segment is drawn to a null point either.
    if (Index != FirstDrawnIndex() && !PointIsNullAt(Index)) {
      canvas->ApplyPenWithColor(Pen(), color);
      canvas->SetBackgroundMode(TRANSPARENT);
      if (is3D) canvas->LineAtDepth(FPrevLineX, FPrevLineY, g.X, g.YClose, MiddleZ);
      else canvas->LineFromTo(FPrevLineX, FPrevLineY, g.X, g.YClose);
    }
    // The end of this segment is the start of the next, so the line style depends on the points
    // being drawn one after another in a single pass.
    FPrevLineX = g.X;
    FPrevLineY = g.YClose;
    return;
  }
  if (FCandleStyle == csCandleBar) {
    // Bars use the pointer's pen in the candle's colour, while the line style above uses the
    // series' own pen.
    canvas->ApplyPenWithColor(pen, color);
    canvas->SetBackgroundMode(TRANSPARENT);
    if (is3D) {
      canvas->VerticalLine3D(g.X, g.YLow, g.YHigh, MiddleZ);
      // The open tick points left and the close tick right, each one pixel further than half the
      // candle. A width of 4 runs them from X to X - 3 and to X + 3.
      if (FShowOpenTick) canvas->HorizontalLine3D(g.X, g.X - g.Left - 1, g.YOpen, MiddleZ);
      if (FShowCloseTick) canvas->HorizontalLine3D(g.X, g.X + g.Right + 1, g.YClose, MiddleZ);
    } else {
      canvas->VerticalLine(g.X, g.YLow, g.YHigh);
      if (FShowOpenTick) canvas->HorizontalLine(g.X, g.X - g.Left - 1, g.YOpen);
      if (FShowCloseTick) canvas->HorizontalLine(g.X, g.X + g.Right + 1, g.YClose);
    }
    return;
  }
  // Candle stick or open-close box.
  const TColor wick = FHighLowPen->Color() == clDefault ? pen->Color() : FHighLowPen->Color();
  // Kept as a function because the body changes the pen: the 3D stick needs the wick pen once
  // before the body and once again after it.
  auto wickPen = [&] {
    canvas->ApplyPenWithColor(FHighLowPen.get(), wick);
    canvas->SetBackgroundMode(TRANSPARENT);
  };
  TGrafGradient* gradient = CandleGradient(Index);
  // Prepares pen and brush for the body. A hidden outline is drawn with a clear pen, since
  // otherwise the pen last selected, such as the wick's, would frame the body.
  auto bodyPen = [&](TColor outline) {
    if (pen->Visible()) canvas->ApplyPenWithColor(pen, outline);
    else canvas->CanvasPen()->SetStyle(psClear);
    canvas->CanvasBrush()->SetStyle(bsSolid);
    canvas->CanvasBrush()->SetColor(color);
  };
  int top = std::min(g.YOpen, g.YClose), bottom = std::max(g.YOpen, g.YClose);
  // In 3D the wick is drawn in two parts around the cube: the lower part first, so that the cube
  // can cover it, and the upper part last, so that it stands on top of the cube.
  if (is3D && FPointer->Draw3D()) {
    if (FCandleStyle == csCandleStick) {
      wickPen();
      canvas->VerticalLine3D(g.X, bottom, g.YLow, MiddleZ);
    }
    // With open and close on the same row the cube has no height and little more than its outline
    // shows, so the outline takes the candle's colour to keep it recognisable.
    bodyPen(g.YOpen == g.YClose ? color : pen->Color());
    const TRect body(g.X - g.Left, top, g.X + g.Right, bottom);
    canvas->CubeOfRect(body, StartZ, EndZ, FPointer->Dark3D());
    // The gradient goes over the cube's face at StartZ, and therefore has to follow the cube.
    if (gradient->Visible()) gradient->DrawInRect(canvas, canvas->ProjectRectAtDepth(body, StartZ));
    if (FCandleStyle == csCandleStick) {
      wickPen();
      canvas->VerticalLine3D(g.X, top, g.YHigh, MiddleZ);
    }
    return;
  }
  // Here the wick is one line from low to high. The body is painted afterwards and covers the
  // middle of it, so this order matters.
  if (FCandleStyle == csCandleStick) {
    wickPen();
    if (is3D) canvas->VerticalLine3D(g.X, g.YLow, g.YHigh, MiddleZ);
    else canvas->VerticalLine(g.X, g.YLow, g.YHigh);
  }
  int yClose = g.YClose;
  // Open and close both at row 100 become the rows 99 to 100.
  if (g.YOpen == yClose) --yClose;  // at least one pixel high
  top = std::min(g.YOpen, yClose);
  bottom = std::max(g.YOpen, yClose);
  bodyPen(pen->Color());
  if (is3D) {
    const TRect body(g.X - g.Left, top, g.X + g.Right, bottom);
    if (gradient->Visible()) gradient->DrawInRect(canvas, canvas->ProjectRectAtDepth(body, MiddleZ));
    canvas->RectangleWithZ(body, MiddleZ);
  } else {
    // In GDI a rectangle drawn with a clear pen covers one row less, so the top is raised to make
    // up for the missing outline: rows 100 to 120 become 99 to 120.
    if (!pen->Visible()) --top;
    // The extra pixel makes up for the right edge, which a GDI rectangle leaves out. IndexAtPoint
    // widens its rectangle by the same pixel.
    const TRect body(g.X - g.Left, top, g.X + g.Right + 1, bottom);
    if (gradient->Visible()) {
      gradient->DrawInRect(canvas, body);
      // The gradient has already filled the body. With the brush cleared, the rectangle adds just
      // the outline instead of painting over it.
      canvas->CanvasBrush()->SetStyle(bsClear);
    }
    canvas->RectangleOfRect(body);
  }
}

// The line style shows closes alone, so the axis is fitted to them and long wicks that are not
// drawn do not flatten the line. SmallestY does the same at the lower end.
double TCandleSeries::LargestY() {
  if (FCandleStyle == csLine) return FYValues->MaxValue();
  return TOHLCSeries::LargestY();
}

double TCandleSeries::SmallestY() {
  if (FCandleStyle == csLine) return FYValues->MinValue();
  return TOHLCSeries::SmallestY();
}

// Tests the same shapes that DrawPoint draws, from the first visible point on, and returns the
// first hit or -1. Where candles overlap, the lower index wins.
int TCandleSeries::IndexAtPoint(int X, int Y) {
  if (FirstVisible < 0 || !FParentChart) return -1;
  TPoint p{X, Y};
  // The mouse position is taken back to the flat plane on a copy, because the geometry below is in
  // unprojected pixels.
  FParentChart->PanelCanvas()->UnprojectPoint(p.X, p.Y, StartZ);
  for (int i = FirstVisible; i <= LastVisible && i < PointCount(); ++i) {
    const TCandleGeometry g = CandleGeometry(i);
    switch (FCandleStyle) {
      case csLine:
        if (i > FirstVisible) {
          const TCandleGeometry prev = CandleGeometry(i - 1);
          // A hit on a segment belongs to the point where the segment ends. The first visible
          // point has no segment to test.
          if (PointOnSegment(p, TPoint{prev.X, prev.YClose}, TPoint{g.X, g.YClose})) return i;
        }
        break;
      case csCandleBar:
        if (PointOnSegmentCoords(p, g.X, g.YLow, g.X, g.YHigh)) return i;
        if (FShowOpenTick && PointOnSegmentCoords(p, g.X - g.Left - 1, g.YOpen, g.X, g.YOpen)) return i;
        if (FShowCloseTick && PointOnSegmentCoords(p, g.X, g.YClose, g.X + g.Right + 1, g.YClose)) return i;
        break;
      default:
        // The stick and the open-close box share this branch, but the box has no wick to hit.
        if (FCandleStyle == csCandleStick && PointOnSegmentCoords(p, g.X, g.YLow, g.X, g.YHigh)) return i;
        // The added pixel on the right and at the bottom matters because the rectangle leaves
        // those edges out. A candle with open and close on one row keeps a row that can be hit.
        if (TRect(g.X - g.Left, std::min(g.YOpen, g.YClose), g.X + g.Right + 1, std::max(g.YOpen, g.YClose) + 1)
                .Contains(p))
          return i;
        break;
    }
  }
  return -1;
}

// The five names belong to cases 1 to 5 of ApplyGalleryStyle in this order. A name inserted in the
// middle would shift every case after it.
void TCandleSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TOHLCSeries::EnumGalleryStyles(Proc);
  for (const char* s : {"Bar", "No Open", "No Close", "No Border", "Line"}) Proc(s);
}

// Applies a gallery choice to a series of this class. Another class, or an index without a case,
// leaves the series as it is.
void TCandleSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* c = dynamic_cast<TCandleSeries*>(Series);
  if (!c) return;
  switch (Index) {
    case 1: c->SetCandleStyle(csCandleBar); break;
    case 2:
      c->SetCandleStyle(csCandleBar);
      // The pen is made visible explicitly, since case 4 may have hidden it and a bar consists of
      // nothing but pen lines.
      c->CandlePen()->SetVisible(true);
      c->SetShowOpenTick(false);
      break;
    case 3:
      c->SetCandleStyle(csCandleBar);
      c->CandlePen()->SetVisible(true);
      c->SetShowCloseTick(false);
      break;
    case 4:
      c->SetCandleStyle(csCandleStick);
      c->CandlePen()->SetVisible(false);
      break;
    case 5: c->SetCandleStyle(csLine); break;
    default: break;
  }
}

void TCandleSeries::SetupGalleryPreview(bool Enabled) {
  // The base loads the 4 sample points.
  TOHLCSeries::SetupGalleryPreview(Enabled);
  SetColorEachPoint(Enabled);
  if (Enabled) {
    SetUpCloseColor(clBlue);
  } else {
    // Silver (0xC0C0C0) and grey (0x808080): the gallery's plain look.
    SetUpCloseColor(TColor(12632256));
    SetDownCloseColor(TColor(8421504));
    CandlePen()->SetColor(TColor(8421504));
  }
  CandlePen()->SetWidth(2);
  SetCandleWidth(12);
}

// ============================================================================
// Big candles

ZV_CLASS_IMPL(TBigCandleSeries, TCandleSeries)

void TBigCandleSeries::DeclareProperties(TClassInfo& c) {
  using S = TBigCandleSeries;
  c.Integer<S>("HorizGap", &S::HorizGap, &S::SetHorizGap);
  c.Integer<S>("VertGap", &S::VertGap, &S::SetVertGap);
}

// The marks show the four prices of a candle, so they are on by default. They need no arrow,
// because DrawPointMark places each one itself.
TBigCandleSeries::TBigCandleSeries(TComponent* AOwner) : TCandleSeries(AOwner) {
  FMarks->SetVisible(true);
  FMarks->VisibleDefault = true;
  FMarks->SetArrowLength(0);
}

// Replaces the single mark of a point by four, one for each price. The text passed in is ignored,
// and of the position just the size and the left edge are used for the placing.
void TBigCandleSeries::DrawPointMark(int Index, const std::string&, TSeriesMarkPosition& Position) {
  const int w = Position.Width, h = Position.Height, left = Position.LeftTop.X;
  // Open and close marks left and right of the candle, high above and low
  // below it, each off the candle by its gap.
  const int gap = FHorizGap + w / 2;
  // Each mark gets its own copy of the position, so the caller's position stays unchanged and one
  // mark's placing does not carry over to the next.
  auto draw = [&](int x, int y, double value) {
    TSeriesMarkPosition p;
    p.CopyPositionFrom(Position);
    p.LeftTop = TPoint{x, y};
    TCustomSeries::DrawPointMark(Index, FormatFloat(ValueFormat(), value), p);
  };
  // The shift is measured from the mark's left edge. With a width of 40 and a gap of 5 it is 25,
  // which puts the near edge of the open mark 5 pixels left of the old centre and that of the
  // close mark 5 pixels right of it.
  draw(left - gap, VertPixelOf(ValueAt(FOpenValues, Index)) - h / 2, ValueAt(FOpenValues, Index));
  draw(left + gap, VertPixelOf(ValueAt(FYValues, Index)) - h / 2, ValueAt(FYValues, Index));
  // A high at row 50, with marks 12 high and a gap of 3, puts the mark's top at 35 and its bottom
  // at 47, clear of the wick. The low mark needs no height, as it hangs down from its top.
  draw(left + gap, VertPixelOf(ValueAt(FHighValues, Index)) - (h + FVertGap), ValueAt(FHighValues, Index));
  draw(left + gap, VertPixelOf(ValueAt(FLowValues, Index)) + FVertGap, ValueAt(FLowValues, Index));
}

// ============================================================================
// Volume

ZV_CLASS_IMPL(TVolumeSeries, TCustomSeries)

void TVolumeSeries::DeclareProperties(TClassInfo& c) {
  using S = TVolumeSeries;
  c.Object<S, TChartPen>(
      "LinePen", [](S* s) { return s->Pen(); }, [](S* s, TChartPen* p) { s->Pen()->Assign(p); });
  c.Boolean<S>("UseYOrigin", &S::UseYOrigin, &S::SetUseYOrigin, false);
  c.Object<S, TChartValueList>("VolumeValues", &S::VolumeValues, &S::SetVolumeValues);
  c.Float<S>("YOrigin", ftDouble, &S::YOrigin, &S::SetYOrigin, 0.0L);
}

// Each value is a vertical line standing on its own. So there is no area, no pointer and no
// joining line to click, and no point beyond the visible range is needed to lead a line to.
TVolumeSeries::TVolumeSeries(TComponent* AOwner) : TCustomSeries(AOwner) {
  FDrawArea = false;
  FPointer->SetVisible(false);
  FClickableLine = false;
  IncludePointAfterRange = false;
}

void TVolumeSeries::Assign(TPersistent* Source) {
  if (auto* v = dynamic_cast<TVolumeSeries*>(Source)) {
    FUseYOrigin = v->FUseYOrigin;
    FYOrigin = v->FYOrigin;
  }
  TCustomSeries::Assign(Source);
}

// The pen follows the series colour, so the pen has the right colour wherever it is used directly.
void TVolumeSeries::SetSeriesColor(TColor Value) {
  TCustomSeries::SetSeriesColor(Value);
  Pen()->SetColor(Value);
}

// The row where the bars stand: the pixel of YOrigin when that is in use, otherwise the end of the
// axis where its smallest values lie, which changes sides when the axis is inverted. DrawPoint and
// IndexAtPoint both ask here, so they agree.
int TVolumeSeries::BasePixel() {
  TChartAxis* axis = GetVertAxis();
  if (FUseYOrigin) return VertPixelOf(FYOrigin);
  return axis->Inverted() ? axis->StartPixel : axis->EndPixel;
}

// Draws a line from the base to the value. The pen stays selected from point to point and is
// chosen again just when the colour changes, so nothing may select another pen in between.
void TVolumeSeries::DrawPoint(int Index) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  const TColor c = PointColorAt(Index);
  if (Index == FirstDrawnIndex()) PenSelections = 0;
  // The first point selects the pen whatever its colour, because other drawing has used the canvas
  // since the last pass. Points coloured red, red and blue make two selections.
  if (Index == FirstDrawnIndex() || c != FLastColor) {
    canvas->ApplyPenWithColor(Pen(), c);
    canvas->SetBackgroundMode(TRANSPARENT);
    FLastColor = c;
    ++PenSelections;
  }
  const int x = PointXPixelAt(Index), y = PointYPixelAt(Index), base = BasePixel();
  if (FParentChart->View3D()) canvas->VerticalLine3D(x, base, y, MiddleZ);
  else canvas->VerticalLine(x, base, y);
}

void TVolumeSeries::PaintLegendSymbol(int, const TRect& R) {
  if (!FParentChart) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPenWithColor(Pen(), SeriesColor());
  const int y = (R.Top + R.Bottom) / 2;
  canvas->HorizontalLine(R.Left, R.Right, y);
}

// Returns the first visible bar near the point, or -1. The tolerance grows with the pen: a width
// of 1 asks for an exact hit, and a width of 3 allows 2 pixels.
int TVolumeSeries::IndexAtPoint(int X, int Y) {
  if (FirstVisible < 0 || !FParentChart) return -1;
  const int base = BasePixel();
  for (int i = FirstVisible; i <= LastVisible && i < PointCount(); ++i) {
    const int x = PointXPixelAt(i);
    if (PointNearSegmentPoints(TPoint{X, Y}, TPoint{x, base}, TPoint{x, PointYPixelAt(i)}, Pen()->Width() - 1))
      return i;
  }
  return -1;
}

// Dotted, Colors and Origin are cases 1 to 3 of ApplyGalleryStyle, in the same order.
void TVolumeSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustomSeries::EnumGalleryStyles(Proc);
  for (const char* s : {"Dotted", "Colors", "Origin"}) Proc(s);
}

void TVolumeSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* v = dynamic_cast<TVolumeSeries*>(Series);
  if (!v) return;
  switch (Index) {
    case 1: v->Pen()->SetSmallDots(true); break;
    case 2: v->SetColorEachPoint(true); break;
    case 3: v->SetUseYOrigin(true); break;
    default: break;
  }
}

void TVolumeSeries::SetupGalleryPreview(bool Enabled) {
  TCustomSeries::SetupGalleryPreview(Enabled);
  LoadDemoData(26);
  FPointer->SetInflateMargins(true);
}

// Values start near zero and stay well below the sample span: a span of 1000 gives the random
// range 1000 / 15 = 66. Tiny spans are raised to a range of 1.
void TVolumeSeries::GenerateRandomPoints(int Count, bool) {
  double minX, stepX, minY, span, firstY;
  PrepareSampleRange(Count, minX, stepX, minY, span, firstY);
  for (int i = 0; i < Count; ++i)
    AddXYPoint(minX + i * stepX, RandomInteger(std::max(1, static_cast<int>(span) / 15)), "", clDefault);
}

// ============================================================================
// Point and figure

ZV_CLASS_IMPL(TPointFigureSeries, TOHLCSeries)

void TPointFigureSeries::DeclareProperties(TClassInfo& c) {
  using S = TPointFigureSeries;
  c.Float<S>("BoxSize", ftDouble, &S::BoxSize, &S::SetBoxSize, 1.0L);
  c.Object<S, TSeriesPointer>("DownSymbol", &S::DownSymbol, &S::SetDownSymbol);
  c.Float<S>("ReversalAmount", ftDouble, &S::ReversalAmount, &S::SetReversalAmount, 3.0L);
  c.Object<S, TSeriesPointer>("UpSymbol", &S::UpSymbol, &S::SetUpSymbol);
}

// Rising columns are drawn with green diagonal crosses and falling ones with red circles. Each
// symbol is a pointer of its own, apart from the one the series inherits.
TPointFigureSeries::TPointFigureSeries(TComponent* AOwner) : TOHLCSeries(AOwner) {
  FUp = std::make_unique<TSeriesPointer>(this);
  FUp->SetStyle(psDiagCross);
  FUp->StyleDefault = psDiagCross;
  FUp->SetBrushColor(TColor(32768));
  FDown = std::make_unique<TSeriesPointer>(this);
  FDown->SetStyle(psCircle);
  FDown->StyleDefault = psCircle;
  FDown->SetBrushColor(clRed);
  // The horizontal position is a column number here, not a date as in the base, so the list must
  // not be shown as dates.
  FXValues->SetDefaultDateTime(false);
}

TPointFigureSeries::~TPointFigureSeries() = default;

// Both symbols move to the new panel together with the series. While the series is being destroyed
// they are left alone.
void TPointFigureSeries::SetParentChart(TCustomAxisPanel* Value) {
  TOHLCSeries::SetParentChart(Value);
  if (!FDestroyingSeries) {
    FUp->AttachToPanel(Value);
    FDown->AttachToPanel(Value);
  }
}

// The legend has the rising symbol in row 0 and the falling one in row 1. ComposeLegendText uses
// the same order, so the two have to change together.
TColor TPointFigureSeries::LegendSymbolColor(int Row) { return Row == 1 ? FDown->BrushColor() : FUp->BrushColor(); }

std::string TPointFigureSeries::ComposeLegendText(int Index, TLegendTextStyle) { return Index == 1 ? "Down" : "Up"; }

// Walks one stretch of a column upwards from From to To, both ends included, drawing and reporting
// a box at each step. With a box size of 1, From 10 and To 12.5 give boxes at 10, 11 and 12.
void TPointFigureSeries::DrawBoxes(TSeriesPointer* Symbol, int Column, double From, double To, bool Draw,
                                   const std::function<void(int, double, bool)>& Boxes) {
  TCanvas3D* canvas = Draw && FParentChart ? FParentChart->PanelCanvas() : nullptr;
  // Counting columns needs no boxes.
  if (!canvas && !Boxes) return;
  // The comparison is written this way round so that a box size that is not a number is refused
  // too, along with zero and negative ones. A stretch that ends below its start has no boxes.
  if (!(FBoxSize > 0) || !std::isfinite(From) || !std::isfinite(To) || To < From) return;
  // Boxes are counted, not summed: a sum stops growing once the box size is
  // below the price's precision, and the walk would never end.
  double count = std::floor((To - From) / FBoxSize);
  // A very small box size can make the division overflow to infinity, and the walk would then have
  // no end.
  if (!std::isfinite(count)) return;
  // The last box lies at or below To, as a sum would have it.
  if (count < 1e15) {
    // The division may round to the wrong side of a whole number, so the count is checked against
    // the price itself and moved by one. Far above 1e15 a double can no longer hold every whole
    // number, so the step of one would be pointless there.
    if (From + (count + 1) * FBoxSize <= To) count += 1;
    else if (count > 0 && From + count * FBoxSize > To) count -= 1;
  }
  // Fine boxes: one symbol per pixel row at most (the rows from From to To);
  // a walk that only reports its boxes stops at a million of them.
  const double rows = canvas ? std::abs(VertPixelOf(To) - VertPixelOf(From)) + 1.0 : 1e6;
  // For 1000 boxes on 100 rows, count is 999 and the stride 9.99. Rounded up at each step this
  // visits the boxes 0, 10, 20 and so on up to 990: 100 symbols instead of 1000.
  const double stride = count + 1 > rows ? count / rows : 1;
  const int x = canvas ? HorizPixelOf(Column) : 0;
  bool havePixel = false;
  int lastPixel = 0;
  for (double k = 0; k <= count; k = std::max(k + 1, std::ceil(k + stride))) {
    // Each price is computed from the start and the box number, so rounding errors do not add up
    // along the column.
    const double v = From + k * FBoxSize;
    if (canvas) {
      const int y = VertPixelOf(v);
      // Boxes falling on the row just drawn are passed over whole, so when drawing they are not
      // reported to Boxes either.
      if (havePixel && y == lastPixel) continue;
      havePixel = true;
      lastPixel = y;
    }
    // The last argument tells whether the box belongs to a rising column.
    if (Boxes) Boxes(Column, v, Symbol == FUp.get());
    if (canvas) {
      const TColor color = Symbol->BrushColor();
      Symbol->SetupCanvas(canvas, color);
      Symbol->DrawShapeAt(canvas, FParentChart->View3D(), x, lastPixel, Symbol->HorizSize(), Symbol->VertSize(), color,
                          Symbol->Style());
    }
  }
}

// Turns the prices into columns and returns their number, 0 without points. With box size 1 and
// reversal 3, a first day of 10 to 12 fills column 0. A day of 11 to 13 reaches 10 + 3 and starts
// column 1 with 11 to 13. A day of 10 to 12 reaches 13 - 3 and starts column 2, so the result is
// 3.
int TPointFigureSeries::BuildColumns(bool Draw, const std::function<void(int, double, bool)>& Boxes) {
  if (PointCount() == 0) return 0;
  const double r = FReversalAmount * FBoxSize;
  double low = ValueAt(FLowValues, 0), high = ValueAt(FHighValues, 0);
  int column = 0;
  bool rising = false;
  // The first column counts as falling whatever the first day did, and covers that day's whole
  // range.
  DrawBoxes(FDown.get(), 0, low, high, Draw, Boxes);
  for (int i = 1; i < PointCount(); ++i) {
    const double hi = ValueAt(FHighValues, i), lo = ValueAt(FLowValues, i);
    if (!rising) {
      // Continuing the column is tested before reversing it. A day that makes a new low and also
      // rises far enough to reverse therefore extends the falling column.
      if (lo <= low - FBoxSize) {
        // Just the new boxes are added, ending one box below the old low, so boxes already in the
        // column are not drawn again.
        DrawBoxes(FDown.get(), column, lo, low - FBoxSize, Draw, Boxes);
        low = lo;
      } else if (hi >= low + r) {
        ++column;
        rising = true;
        // A new column starts one box off the extreme of the old one, which gives the step
        // sideways its usual look.
        DrawBoxes(FUp.get(), column, low + FBoxSize, hi, Draw, Boxes);
        high = hi;
      }
    } else {
      if (hi >= high + FBoxSize) {
        DrawBoxes(FUp.get(), column, high + FBoxSize, hi, Draw, Boxes);
        high = hi;
      } else if (lo <= high - r) {
        // The reversal downwards mirrors the one above: the new column reaches from the day's low
        // up to one box below the last high.
        ++column;
        rising = false;
        DrawBoxes(FDown.get(), column, lo, high - FBoxSize, Draw, Boxes);
        low = lo;
      }
    }
  }
  return column + 1;
}

// All points are walked, not just the visible ones, because the place of a column depends on every
// reversal before it.
void TPointFigureSeries::DrawVisiblePoints() { BuildColumns(true); }

void TPointFigureSeries::SetupGalleryPreview(bool Enabled) {
  TOHLCSeries::SetupGalleryPreview(Enabled);
  if (!Enabled) {
    for (TSeriesPointer* s : {FUp.get(), FDown.get()}) {
      s->SetBrushColor(TColor(12632256));
      s->Pen()->SetColor(TColor(8421504));
    }
  }
}

// ============================================================================
// Compression

const TEnumInfo& CompressionPeriodEnumInfo() { return EnumNamesOf<TCompressionPeriod>(); }

ZV_CLASS_IMPL(TCompressFunction, TGrafFunction)

void TCompressFunction::DeclareProperties(TClassInfo& c) {
  using F = TCompressFunction;
  c.Enum<F>("Compress", CompressionPeriodEnumInfo(), &F::Compress, &F::SetCompress, ocWeek);
  c.Method<F, TCompressGetDate>(
      "OnGetDate", [](F* f) { return f->OnGetDate; }, [](F* f, const TCompressGetDate& e) { f->OnGetDate = e; });
}

// The period is marked as not usable since grouping normally goes by date. ComputeFrom still
// honours a period other than zero.
TCompressFunction::TCompressFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  PeriodUsable = false;
  SingleSource = true;
  HideSourceList = true;
}

void TCompressFunction::SetCompress(TCompressionPeriod Value) {
  if (FCompress == Value) return;
  FCompress = Value;
  Recompute();
}

// Gives a date the number of its group. Keys can be compared just within one period, since each
// period counts in its own unit.
int64_t TCompressFunction::GroupKey(double Date, TCompressionPeriod Period) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(Date, year, month, day);
  DecodeTime(Date, hour, minute, second, msec);
  // Every period is a count of its units since a fixed origin: two dates fall
  // in one group exactly when their keys match, without calendar arithmetic.
  const int64_t months = static_cast<int64_t>(year) * 12 + (month - 1);
  const int64_t days = static_cast<int64_t>(std::floor(Date));
  const int64_t hours = days * 24 + hour;
  const int64_t minutes = hours * 60 + minute;
  const int64_t seconds = minutes * 60 + second;
  switch (Period) {
    case ocDay: return days;
    case ocWeek: {
      // The Monday starting the week: days since a Monday, less the weekday.
      const int weekday = (DayOfWeek(Date) + 5) % 7;  // Monday 0 .. Sunday 6
      // With Sunday as day 1, Sunday gives (1 + 5) % 7 = 6 and Monday (2 + 5) % 7 = 0. A Wednesday
      // takes off 2 and lands on its Monday, so a week across the new year stays one group.
      return days - weekday;
    }
    case ocMonth: return months;
    // January and February share the first half of this count, March and April the next. Quarters
    // work the same way with three months: April to June give 1.
    case ocBiMonth: return year * 6LL + (month - 1) / 2;
    case ocQuarter: return year * 4LL + (month - 1) / 3;
    case ocYear: return year;
    case ocSecond: return seconds;
    // The factor is the number of slots in the larger unit, here six slots of ten seconds in a
    // minute. It must match the divisor, or slots of neighbouring units would share a key. The
    // cases below follow the same pattern.
    case ocTenSecond: return minutes * 6 + second / 10;
    case ocMinute: return minutes;
    case ocTwoMinutes: return hours * 30 + minute / 2;
    case ocFiveMinutes: return hours * 12 + minute / 5;
    case ocTenMinutes: return hours * 6 + minute / 10;
    case ocFifteenMinutes: return hours * 4 + minute / 15;
    case ocTwentyMinutes: return hours * 3 + minute / 20;
    case ocHalfHour: return hours * 2 + minute / 30;
    case ocHour: return hours;
    case ocTwoHours: return days * 12 + hour / 2;
    case ocThreeHour: return days * 8 + hour / 3;
    case ocSixHour: return days * 4 + hour / 6;
    case ocTwelveHour: return days * 2 + hour / 12;
  }
  return days;
}

// Merges runs of source points into single points of the parent. A merged point has the open of
// its first source point, the highest high, the lowest low, and the close, date and label of its
// last one. The parent has to be an OHLC series, otherwise nothing is done.
void TCompressFunction::ComputeFrom(TChartSeries* Source) {
  auto* parent = dynamic_cast<TOHLCSeries*>(ParentSeries());
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  TChartValueList* v = SourceValueList(Source);
  auto* ohlc = dynamic_cast<TOHLCSeries*>(Source);
  const int p = static_cast<int>(Round(Period()));
  int64_t previous = 0;
  for (int i = 0; i < Source->PointCount(); ++i) {
    const double stored = ValueAt(Source->OtherList(), i);
    double date = stored;
    bool start;
    // A period other than zero groups by count: with 5, the points 0, 5 and 10 start a group. With
    // zero the dates decide.
    if (p != 0) {
      start = i % p == 0;
    } else {
      // The handler may replace the date used for grouping. The stored date is kept aside, for it
      // is what a merged point receives.
      if (OnGetDate) OnGetDate(this, Source, i, date);
      const int64_t key = GroupKey(date, FCompress);
      // The key is compared with that of the point just before, not with all groups so far. A date
      // returning to an earlier week therefore starts another group.
      start = i == 0 || key != previous;
      previous = key;
    }
    // A source without four prices uses its single value for all of them, so the group's open,
    // high, low and close arise from plain values as well.
    const double value = v ? ValueAt(v, i) : 0;
    const double open = ohlc ? ValueAt(ohlc->OpenValues(), i) : value;
    const double high = ohlc ? ValueAt(ohlc->HighValues(), i) : value;
    const double low = ohlc ? ValueAt(ohlc->LowValues(), i) : value;
    const double close = ohlc ? ValueAt(ohlc->CloseValues(), i) : value;
    if (start) {
      const int at = parent->AddOHLCPoint(date, open, high, low, close);
      parent->SetPointLabel(TPointIndex::OfSeries(at), Source->PointLabel(TPointIndex::OfSeries(i)));
    } else {
      // Dates only grow within a group, so the group's point stays last.
      const int last = parent->PointCount() - 1;
      // The points 10, 12, 9, 11 and 11, 15, 10, 14 (open, high, low, close) merge into 10, 15, 9,
      // 14. The open is not touched here, so the first one remains.
      parent->CloseValues()->StoreValue(TPointIndex::OfSeries(last), close);
      parent->DateValues()->StoreValue(TPointIndex::OfSeries(last), stored);
      if (high > ValueAt(parent->HighValues(), last))
        parent->HighValues()->StoreValue(TPointIndex::OfSeries(last), high);
      if (low < ValueAt(parent->LowValues(), last)) parent->LowValues()->StoreValue(TPointIndex::OfSeries(last), low);
      parent->SetPointLabel(TPointIndex::OfSeries(last), Source->PointLabel(TPointIndex::OfSeries(i)));
    }
  }
}

void TCompressFunction::SetupGalleryPreview(TCustomAxisPanel* Chart) {
  if (!Chart) return;
  Chart->DestroySeriesOfClass(nullptr);
  // The preview uses a candle series because ComputeFrom works just for a parent with four prices.
  TChartSeries* s = CreateChartSeries(Chart, Chart, &TCandleSeries::StaticClass(), &TCompressFunction::StaticClass());
  if (s) s->SetupGalleryPreview(true);
}

// ============================================================================
// Stochastic and RSI

ZV_CLASS_IMPL_NOPROPS(TStochasticFunction, TGrafMovingFunction)

TStochasticFunction::TStochasticFunction(TComponent* AOwner) : TGrafMovingFunction(AOwner) { HideSourceList = true; }

// Tells where the last value of the window lies between its lowest low and highest high, in
// percent: with a low of 10, a high of 20 and a last value of 17 the result is 70. A window
// outside the list gives 0.
double TStochasticFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* v = SourceValueList(Source);
  if (!v || First < 0 || Last >= v->Count()) return 0;
  TChartValueList* lows = Source->ValueListByName("Low");
  TChartValueList* highs = Source->ValueListByName("High");
  // A source without low or high prices is measured against its main values instead, so the
  // function also works on a plain series.
  if (!lows) lows = Source->MainList();
  if (!highs) highs = Source->MainList();
  double lowest = ValueAt(lows, First), highest = ValueAt(highs, First);
  for (int k = First + 1; k <= Last; ++k) {
    lowest = std::min(lowest, ValueAt(lows, k));
    highest = std::max(highest, ValueAt(highs, k));
  }
  // A window without any range gives 0 instead of a division by zero.
  return highest == lowest ? 0 : (ValueAt(v, Last) - lowest) / (highest - lowest) * 100;
}

const TEnumInfo& RSIStyleEnumInfo() { return EnumNamesOf<TRSIStyle>(); }

ZV_CLASS_IMPL(TRSIFunction, TGrafMovingFunction)

void TRSIFunction::DeclareProperties(TClassInfo& c) {
  using F = TRSIFunction;
  c.Enum<F>("Style", RSIStyleEnumInfo(), &F::Style, &F::SetStyle, rsiOpenClose);
}

TRSIFunction::TRSIFunction(TComponent* AOwner) : TGrafMovingFunction(AOwner) { HideSourceList = true; }

void TRSIFunction::SetStyle(TRSIStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Recompute();
}

// Weighs the rising against the falling side of the window and maps the ratio to 0 to 100. It
// needs both open and close lists, in either style, and gives 0 without them.
double TRSIFunction::ComputeValue(TChartSeries* Source, int First, int Last) {
  TChartValueList* closes = Source->ValueListByName("Close");
  TChartValueList* opens = Source->ValueListByName("Open");
  if (!closes || !opens || First < 0 || Last >= closes->Count()) return 0;
  double up = 0, down = 0;
  if (FStyle == rsiOpenClose) {
    // The close values themselves, as the indicator is defined here.
    for (int k = First; k <= Last; ++k) {
      // A day with equal open and close counts as rising. Example: a close of 12 after an open of
      // 10, and a close of 9 after an open of 11, give 12 up and 9 down, which ends at about 57.1.
      if (ValueAt(opens, k) > ValueAt(closes, k)) down += ValueAt(closes, k);
      else up += ValueAt(closes, k);
    }
  } else {
    // Starts at the second point, so that each difference stays inside the window. An unchanged
    // close adds nothing.
    for (int k = First + 1; k <= Last; ++k) {
      const double d = ValueAt(closes, k) - ValueAt(closes, k - 1);
      if (d >= 0) up += d;
      else down -= d;
    }
  }
  // The number of points divides both sums, so it cancels out in the ratio below.
  const int n = Last - First + 1;
  up /= n;
  down /= n;
  // A window without any fall gives 100 and avoids the division by zero. A completely flat window
  // in the close-to-close style ends here as well.
  if (down == 0) return 100;
  return std::clamp(100 - 100 / (std::fabs(up / down) + 1), 0.0, 100.0);
}

// ============================================================================
// ADX

ZV_CLASS_IMPL(TADXFunction, TGrafFunction)

void TADXFunction::DeclareProperties(TClassInfo& c) {
  using F = TADXFunction;
  c.Object<F, TChartPen>("DownLinePen", &F::DownLinePen, &F::SetDownLinePen);
  c.Object<F, TChartPen>("UpLinePen", &F::UpLinePen, &F::SetUpLinePen);
}

// The index itself goes into the parent series. The two directional lines are hidden series made
// here without an owner component and held through the links.
TADXFunction::TADXFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  StorePeriod(14);
  SingleSource = true;
  HideSourceList = true;
  auto* up = new TFastLineSeries(nullptr);
  // Dark green (0x008000) for the rising line, red for the falling one.
  up->SetSeriesColor(TColor(32768));
  auto* down = new TFastLineSeries(nullptr);
  down->SetSeriesColor(clRed);
  FUp = std::make_unique<THiddenSeriesLink>(up);
  FDown = std::make_unique<THiddenSeriesLink>(down);
}

TADXFunction::~TADXFunction() = default;

// Copies the settings into the rising line's own pen. A null pen, or a line that is gone, is
// passed over, and SetDownLinePen does the same.
void TADXFunction::SetUpLinePen(TChartPen* Value) {
  if (Value && UpLine()) UpLine()->Pen()->Assign(Value);
}
void TADXFunction::SetDownLinePen(TChartPen* Value) {
  if (Value && DownLine()) DownLine()->Pen()->Assign(Value);
}

// Average directional index after J. Welles Wilder, "New Concepts in
// Technical Trading Systems" (1978): true range and the directional
// movements smoothed over the period with Wilder's running sum, the index
// itself a smoothed mean of DX from the second period on. Values in percent.
void TADXFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  // A period below 2 is refused, because the first mean is divided by the period less one.
  if (!parent || !Source || Period() < 2) return;
  TChartSeries* up = UpLine();
  TChartSeries* down = DownLine();
  // All three series are emptied before the source is checked, so a source that is too short or
  // lacks prices leaves them empty instead of showing old values.
  parent->RemoveAllPoints();
  for (TChartSeries* s : {up, down}) {
    if (!s) continue;
    s->RemoveAllPoints();
    PlaceBesideParent(parent, s);
  }
  const int n = Source->PointCount();
  const int p = static_cast<int>(Round(Period()));
  // The index needs two periods of points: one to start the sums, one for DX.
  if (2 * Period() > n) return;
  TChartValueList* high = Source->ValueListByName("High");
  TChartValueList* low = Source->ValueListByName("Low");
  TChartValueList* close = Source->ValueListByName("Close");
  TChartValueList* xs = Source->OtherList();
  if (!high || !low || !close) return;
  // The values at index 0 stay 0, since each of these measures needs the day before. The sums
  // therefore begin at index 1.
  std::vector<double> tr(static_cast<size_t>(n), 0), pdm(static_cast<size_t>(n), 0), mdm(static_cast<size_t>(n), 0);
  for (int i = 1; i < n; ++i) {
    // The range includes a gap from the previous close: a high of 12, a low of 10 and a previous
    // close of 8 give 4 instead of 2.
    tr[static_cast<size_t>(i)] =
        std::max({ValueAt(high, i) - ValueAt(low, i), std::fabs(ValueAt(high, i) - ValueAt(close, i - 1)),
                  std::fabs(ValueAt(low, i) - ValueAt(close, i - 1))});
    const double u = ValueAt(high, i) - ValueAt(high, i - 1);
    const double d = ValueAt(low, i - 1) - ValueAt(low, i);
    // Just the larger movement of a day counts: 3 up and 1 down give 3 and 0. Equal movements give
    // 0 on both sides, as do two negative ones.
    pdm[static_cast<size_t>(i)] = d >= u ? 0 : std::max(u, 0.0);
    mdm[static_cast<size_t>(i)] = u >= d ? 0 : std::max(d, 0.0);
  }
  std::vector<double> pdi, mdi;
  double str = 0, spdm = 0, smdm = 0;
  for (int i = 1; i <= p; ++i) {
    str += tr[static_cast<size_t>(i)];
    spdm += pdm[static_cast<size_t>(i)];
    smdm += mdm[static_cast<size_t>(i)];
  }
  for (int i = p; i < n; ++i) {
    if (i > p) {
      // Drops one part of the sum and adds the new day: with period 14, a sum of 140 and a new
      // range of 12 become 140 - 10 + 12 = 142. The sums at index p are complete already, so this
      // starts one point later.
      str = str - str / Period() + tr[static_cast<size_t>(i)];
      spdm = spdm - spdm / Period() + pdm[static_cast<size_t>(i)];
      smdm = smdm - smdm / Period() + mdm[static_cast<size_t>(i)];
    }
    // Without any price movement the range sum is 0, and the directional values are set to 0
    // instead of being divided.
    const double plus = str == 0 ? 0 : spdm / str * 100;
    const double minus = str == 0 ? 0 : smdm / str * 100;
    pdi.push_back(plus);
    mdi.push_back(minus);
    if (up) up->AddXYPoint(ValueAt(xs, i), plus, "", clDefault);
    if (down) down->AddXYPoint(ValueAt(xs, i), minus, "", clDefault);
  }
  // Takes a source index. The directional values start at point p, hence the shift by p.
  auto dx = [&](int k) {
    const double a = pdi[static_cast<size_t>(k - p)], b = mdi[static_cast<size_t>(k - p)];
    return a + b == 0 ? 0 : std::fabs(a - b) * 100 / (a + b);
  };
  double adx = 0;
  // Averages the first p - 1 values to start the index: for 14 these are the points 14 to 26, 13
  // values divided by 13.
  for (int k = p; k <= 2 * p - 2; ++k) adx += dx(k);
  adx /= Period() - 1;
  for (int j = 2 * p - 2; j < n; ++j) {
    // The first point shows the starting mean itself. Each later one takes a fourteenth of the new
    // value and thirteen fourteenths of the old index, for period 14.
    if (j > 2 * p - 2) adx = (dx(j) + (Period() - 1) * adx) / Period();
    parent->AddXYPoint(ValueAt(xs, j), adx, "", clDefault);
  }
}

// ============================================================================
// MACD

ZV_CLASS_IMPL(TMACDFunction, TGrafMovingFunction)

void TMACDFunction::DeclareProperties(TClassInfo& c) {
  using F = TMACDFunction;
  c.Object<F, TChartPen>("HistogramPen", &F::HistogramPen, &F::SetHistogramPen);
  c.Object<F, TChartPen>("MACDExpPen", &F::MACDExpPen, &F::SetMACDExpPen);
  c.Object<F, TChartPen>("MACDPen", &F::MACDPen, &F::SetMACDPen);
  c.Float<F>("Period2", ftDouble, &F::Period2, &F::SetPeriod2, 12.0L);
  c.Integer<F>("Period3", &F::Period3, &F::SetPeriod3, 9);
}

// The parent shows the MACD line. The signal line is a hidden series with an averaging function of
// its own, and the histogram a hidden volume series. Period is the slow average, Period2 the fast
// one, and Period3 is kept in the signal's function.
TMACDFunction::TMACDFunction(TComponent* AOwner) : TGrafMovingFunction(AOwner) {
  // The customary 12/26/9: fast and slow exponential averages and the
  // signal line's period (G. Appel's moving average convergence/divergence).
  StorePeriod(26);
  auto* signal = new TFastLineSeries(nullptr);
  // Dark green (0x008000).
  signal->SetSeriesColor(TColor(32768));
  auto* average = new TExpMovAveFunction(nullptr);
  average->SetPeriod(9);
  signal->SetFunctionType(average);
  auto* histogram = new TVolumeSeries(nullptr);
  histogram->SetSeriesColor(clRed);
  // With the origin at 0 the bars rise or hang from the zero line. Otherwise all of them would
  // stand on the end of the axis.
  histogram->SetUseYOrigin(true);
  histogram->SetYOrigin(0);
  FSignal = std::make_unique<THiddenSeriesLink>(signal);
  FHistogram = std::make_unique<THiddenSeriesLink>(histogram);
}

TMACDFunction::~TMACDFunction() = default;

// Values below 1 are raised to 1 before they are stored.
void TMACDFunction::SetPeriod2(double Value) {
  if (FPeriod2 == Value) return;
  FPeriod2 = Value < 1 ? 1 : Value;
  Recompute();
}

TGrafFunction* TMACDFunction::SignalAverage() const { return SignalLine() ? SignalLine()->FunctionType() : nullptr; }

// The signal period has no field here: it is read from the averaging function of the signal line,
// and is 0 when there is none.
int TMACDFunction::Period3() const {
  TGrafFunction* average = SignalAverage();
  return average ? static_cast<int>(Round(average->Period())) : 0;
}

void TMACDFunction::SetPeriod3(int Value) {
  TGrafFunction* average = SignalAverage();
  if (!average || average->Period() == Value) return;
  average->SetPeriod(Value);
  // The histogram is the MACD less the signal: it follows the new signal.
  Recompute();
}

// The MACD line is the parent series itself, so its pen is the parent's and can be set just while
// there is a parent. The next two setters reach the hidden series instead.
void TMACDFunction::SetMACDPen(TChartPen* Value) {
  if (Value && ParentSeries()) ParentSeries()->Pen()->Assign(Value);
}
void TMACDFunction::SetMACDExpPen(TChartPen* Value) {
  if (Value && SignalLine()) SignalLine()->Pen()->Assign(Value);
}
void TMACDFunction::SetHistogramPen(TChartPen* Value) {
  if (Value && Histogram()) Histogram()->Pen()->Assign(Value);
}

// The hidden series do not belong to the parent's points, so they have to be emptied along with
// it.
void TMACDFunction::SeriesCleared() {
  if (SignalLine()) SignalLine()->RemoveAllPoints();
  if (Histogram()) Histogram()->RemoveAllPoints();
}

// Works in a fixed order: the MACD line first, then the signal line, which averages it, and last
// the histogram, which needs the points of both.
void TMACDFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  TChartValueList* v = SourceValueList(Source);
  const int n = v ? v->Count() : 0;
  // With fewer than two values no averages are made. The steps below still run, so that the signal
  // and histogram follow the emptied line.
  if (n > 1) {
    std::vector<double> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = ValueAt(v, i);
    // The shorter average less the longer one: rising prices pull the fast average ahead and make
    // the result positive.
    const std::vector<double> fast = ExpMovingAverage(values, FPeriod2);
    const std::vector<double> slow = ExpMovingAverage(values, Period());
    for (int i = 0; i < n && i < static_cast<int>(fast.size()) && i < static_cast<int>(slow.size()); ++i)
      parent->AddXYPoint(ValueAt(Source->OtherList(), i), fast[static_cast<size_t>(i)] - slow[static_cast<size_t>(i)],
                         "", clDefault);
  }
  TChartSeries* signal = SignalLine();
  if (signal) PlaceBesideParent(parent, signal);
  // A white MACD line would vanish on the default white panel.
  if (parent->SeriesColor() == clWhite) parent->SetSeriesColor(clBlue);
  // The signal line averages the MACD line: its source, set afresh, makes it
  // recompute from the points just made.
  if (signal) {
    // Going through null makes the second call a real change, even when the parent was the source
    // already.
    signal->SetDataSource(nullptr);
    signal->SetDataSource(parent);
    if (!signal->ParentChart()) signal->CopyValuesFrom(parent);  // no chart to refresh it
  }
  TVolumeSeries* histogram = Histogram();
  // An inactive histogram is left out altogether, which saves the work of filling it.
  if (histogram && histogram->Active()) {
    PlaceBesideParent(parent, histogram);
    histogram->SuspendUpdates();
    histogram->RemoveAllPoints();
    // Bars are made for points that both lines have, and none without a signal line. A MACD of 2.5
    // and a signal of 2.0 give a bar of 0.5.
    const int count = signal ? std::min(signal->PointCount(), parent->PointCount()) : 0;
    for (int i = 0; i < count; ++i)
      histogram->AddXYPoint(signal->XValue(TPointIndex::OfSeries(i)),
                            parent->YValue(TPointIndex::OfSeries(i)) - signal->YValue(TPointIndex::OfSeries(i)));
    histogram->ResumeUpdates();
  }
}

// ============================================================================
// Volume oscillator, CCI, OBV, CLV

ZV_CLASS_IMPL(TPVOFunction, TGrafFunction)

void TPVOFunction::DeclareProperties(TClassInfo& c) {
  using F = TPVOFunction;
  c.Boolean<F>("Percentage", &F::Percentage, &F::SetPercentage, true);
  c.Integer<F>("Period2", &F::Period2, &F::SetPeriod2, 26);
}

TPVOFunction::TPVOFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  StorePeriod(12);
  PeriodUsable = false;
  SingleSource = true;
  HideSourceList = true;
}

void TPVOFunction::SetPercentage(bool Value) {
  FPercentage = Value;
  Recompute();
}

void TPVOFunction::SetPeriod2(int Value) {
  FPeriod2 = Value;
  Recompute();
}

// Compares a fast and a slow exponential average of the source's values, by default over 12 and 26
// points, and adds one point for each value.
void TPVOFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  TChartValueList* v = SourceValueList(Source);
  // Written this way round, the test also refuses a period that is not a number.
  if (!(Period() > 0) || !v || v->Count() < 2) return;
  std::vector<double> values(static_cast<size_t>(v->Count()));
  for (int i = 0; i < v->Count(); ++i) values[static_cast<size_t>(i)] = ValueAt(v, i);
  const std::vector<double> fast = ExpMovingAverage(values, Period());
  const std::vector<double> slow = ExpMovingAverage(values, FPeriod2);
  for (size_t i = 0; i < values.size() && i < fast.size() && i < slow.size(); ++i) {
    const double f = fast[i], s = slow[i];
    // Relative to the fast average, as the oscillator is defined here.
    const double r = FPercentage ? (f == 0 ? s : (f - s) / f) : f - s;
    // The factor of 100 applies in both modes: averages of 110 and 100 give about 9.09 with
    // Percentage and 1000 without. A fast average of 0 takes the slow one as the result, since it
    // cannot be divided by.
    parent->AddXYPoint(ValueAt(Source->OtherList(), static_cast<int>(i)), r * 100, "", clDefault);
  }
}

ZV_CLASS_IMPL(TCCIFunction, TGrafFunction)

void TCCIFunction::DeclareProperties(TClassInfo& c) {
  using F = TCCIFunction;
  c.Float<F>("Constant", ftDouble, &F::Constant, &F::SetConstant, 0.015L);
}

TCCIFunction::TCCIFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  StorePeriod(20);
  SingleSource = true;
  HideSourceList = true;
}

// Zero is accepted and stored as it is; ComputeFrom then works with 1 in its place, so that the
// constant does not cause a division by zero.
void TCCIFunction::SetConstant(double Value) {
  if (FConstant == Value) return;
  FConstant = Value;
  Recompute();
}

void TCCIFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  const int n = Source->PointCount();
  const int p = static_cast<int>(Round(Period()));
  TChartValueList* close = Source->ValueListByName("Close");
  TChartValueList* high = Source->ValueListByName("High");
  TChartValueList* low = Source->ValueListByName("Low");
  // One full window of points and all three price lists are needed, otherwise the parent stays
  // empty.
  if (p < 1 || n < p || !close || !high || !low) return;
  // There is one mean for each full window: entry 0 covers the points 0 to p - 1, so the mean for
  // point k stands at k - p + 1.
  std::vector<double> tp(static_cast<size_t>(n)), mean(static_cast<size_t>(n - p + 1));
  for (int i = 0; i < n; ++i) tp[static_cast<size_t>(i)] = (ValueAt(close, i) + ValueAt(high, i) + ValueAt(low, i)) / 3;
  for (int k = p - 1; k < n; ++k) {
    double s = 0;
    // Each window is summed afresh, so rounding errors do not travel along the series. The work
    // grows with the points times the period.
    for (int a = k - p + 1; a <= k; ++a) s += tp[static_cast<size_t>(a)];
    mean[static_cast<size_t>(k - p + 1)] = s / p;
  }
  // Commodity channel index after D. Lambert (1980): typical price's distance
  // from its moving mean over Constant times the mean deviation; 0.015 puts
  // most values between -100 and +100.
  const double c = FConstant == 0 ? 1 : FConstant;
  for (int i = p - 1; i < n; ++i) {
    const double m = mean[static_cast<size_t>(i - p + 1)];
    double d = 0;
    // Typical prices 1, 2 and 3 with period 3 have the mean 2 and the deviation 2 / 3. The last
    // point then gives 1 / (0.6667 * 0.015), which is 100.
    for (int a = i - p + 1; a <= i; ++a) d += std::fabs(m - tp[static_cast<size_t>(a)]) / p;
    // A flat stretch has no deviation: no point rather than a division by zero.
    if (d != 0)
      parent->AddXYPoint(ValueAt(Source->OtherList(), i), (tp[static_cast<size_t>(i)] - m) / (d * c), "", clDefault);
  }
}

ZV_CLASS_IMPL(TVolumeReadingFunction, TGrafFunction)

void TVolumeReadingFunction::DeclareProperties(TClassInfo& c) {
  using F = TVolumeReadingFunction;
  c.Object<F, TChartSeries>("Volume", &F::Volume, &F::SetVolume);
}

// The common base of the two functions that read a second series with volumes. It keeps the link
// to that series, which it does not own.
TVolumeReadingFunction::TVolumeReadingFunction(TComponent* AOwner) : TGrafFunction(AOwner) {
  StorePeriod(1);
  PeriodUsable = false;
  SingleSource = true;
  HideSourceList = true;
}

TVolumeReadingFunction::~TVolumeReadingFunction() {
  // Takes this function off the volume series' list, so that the series does not notify a function
  // that is gone.
  if (FVolume) FVolume->RemoveFreeNotification(this);
}

void TVolumeReadingFunction::SetVolume(TChartSeries* Value) {
  if (FVolume == Value) return;
  // The old series is told to forget this function before the new one is asked for notice, so just
  // one series is registered at a time.
  if (FVolume) FVolume->RemoveFreeNotification(this);
  FVolume = Value;
  if (FVolume) FVolume->FreeNotification(this);
  Recompute();
}

void TVolumeReadingFunction::Notification(TComponent* AComponent, TOperation Operation) {
  TGrafFunction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FVolume) {
    // The link is cleared before recomputing, because ComputeFrom would otherwise read the series
    // that is being removed.
    FVolume = nullptr;
    Recompute();
  }
}

// Throws for a source of another class instead of returning null, so callers can use the result
// without a check.
TOHLCSeries* TVolumeReadingFunction::AsOHLC(TChartSeries* Source) {
  auto* s = dynamic_cast<TOHLCSeries*>(Source);
  if (!s) throw EInvalidCast("Invalid class typecast");
  return s;
}

ZV_CLASS_IMPL_NOPROPS(TOBVFunction, TVolumeReadingFunction)

void TOBVFunction::ComputeFrom(TChartSeries* Source) {
  // Keeps a running total of volume, added on days that close above their open and taken off on
  // the others. Volumes 100, 50 and 30 with a rising second and a falling third day give 100, 150
  // and 120.
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  // Without volumes there is nothing to add up, and the parent stays empty.
  if (!FVolume) return;
  TOHLCSeries* s = AsOHLC(Source);
  for (int i = 0; i < s->PointCount() && i < FVolume->PointCount(); ++i) {
    const double v = ValueAt(FVolume->MainList(), i);
    double r = v;
    if (i > 0) {
      // The total so far is read back from the parent's last point, so each point must be added
      // before the next is worked out. A close equal to the open counts as a falling day.
      const double last = parent->MainList()->LastValue();
      r = ValueAt(s->CloseValues(), i) > ValueAt(s->OpenValues(), i) ? last + v : last - v;
    }
    parent->AddXYPoint(ValueAt(s->DateValues(), i), r, "", clDefault);
  }
}

ZV_CLASS_IMPL(TCLVFunction, TVolumeReadingFunction)

void TCLVFunction::DeclareProperties(TClassInfo& c) {
  using F = TCLVFunction;
  c.Boolean<F>("Accumulate", &F::Accumulate, &F::SetAccumulate, true);
}

void TCLVFunction::SetAccumulate(bool Value) {
  if (FAccumulate == Value) return;
  FAccumulate = Value;
  Recompute();
}

// Rates where the close lies within the day's range, from -1 at the low to 1 at the high,
// optionally weighted by volume and added up.
void TCLVFunction::ComputeFrom(TChartSeries* Source) {
  TChartSeries* parent = ParentSeries();
  if (!parent || !Source) return;
  parent->RemoveAllPoints();
  TOHLCSeries* s = AsOHLC(Source);
  for (int i = 0; i < s->PointCount(); ++i) {
    const double h = ValueAt(s->HighValues(), i), l = ValueAt(s->LowValues(), i), c = ValueAt(s->CloseValues(), i);
    // A high of 12, a low of 8 and a close of 11 give (3 - 1) / 4 = 0.5. A day without a range
    // counts as 1, which avoids the division by zero.
    double clv = h == l ? 1 : ((c - l) - (h - c)) / (h - l);
    // The volume series is optional here, unlike in TOBVFunction. Points beyond its end keep their
    // unweighted value.
    if (FVolume && FVolume->PointCount() > i) clv *= ValueAt(FVolume->MainList(), i);
    // The running total is read back from the parent's last point, so the first point stands by
    // itself.
    if (FAccumulate && i > 0) clv += parent->MainList()->LastValue();
    parent->AddXYPoint(ValueAt(s->DateValues(), i), clv, "", clDefault);
  }
}

// ============================================================================

namespace {

void StartFinancial() {
  RegisterStatisticsFunctionTypes();
  // The plain OHLC series is registered as a class alone and gets no entry as a series type of its
  // own, being the base of the candles and of point and figure.
  RegisterClasses({&TOHLCSeries::StaticClass()});
  RegisterSeriesType(&TCandleSeries::StaticClass(), &GrafMsgExCandle, &GrafMsgExFinancial, 1);
  RegisterSeriesType(&TVolumeSeries::StaticClass(), &GrafMsgExVolume, &GrafMsgExFinancial, 1);
  RegisterSeriesType(&TBigCandleSeries::StaticClass(), &GrafMsgExBigCandle, &GrafMsgExOther, 1);
  RegisterSeriesType(&TPointFigureSeries::StaticClass(), &GrafMsgExPointFigure, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TCompressFunction::StaticClass(), &GrafMsgExCompression, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TStochasticFunction::StaticClass(), &GrafMsgExStochastic, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TRSIFunction::StaticClass(), &GrafMsgExRSI, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TADXFunction::StaticClass(), &GrafMsgExADX, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TMACDFunction::StaticClass(), &GrafMsgExMACD, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TPVOFunction::StaticClass(), &GrafMsgExVolumeOscillator, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TCCIFunction::StaticClass(), &GrafMsgExCommodityChannelIndex, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TOBVFunction::StaticClass(), &GrafMsgExOnBalanceVolume, &GrafMsgExFinancial, 1);
  RegisterFunctionType(&TCLVFunction::StaticClass(), &GrafMsgExCloseLocationValue, &GrafMsgExFinancial, 1);
}

// Takes back the series and function types that StartFinancial registers. A type added there has
// to be added here too.
void EndFinancial() {
  UnregisterSeriesTypes({&TCandleSeries::StaticClass(), &TVolumeSeries::StaticClass(), &TBigCandleSeries::StaticClass(),
                         &TPointFigureSeries::StaticClass()});
  UnregisterFunctionTypes({&TCompressFunction::StaticClass(), &TStochasticFunction::StaticClass(),
                           &TRSIFunction::StaticClass(), &TADXFunction::StaticClass(), &TMACDFunction::StaticClass(),
                           &TPVOFunction::StaticClass(), &TCCIFunction::StaticClass(), &TOBVFunction::StaticClass(),
                           &TCLVFunction::StaticClass()});
}

// Ties the two functions together as one unit. The public functions below go through it instead of
// calling them directly.
TRegistrationUnit FinancialUnit(StartFinancial, EndFinancial);

}  // namespace

void RegisterFinancialTypes() { FinancialUnit.Start(); }

void UnregisterFinancialTypes() { FinancialUnit.End(); }
