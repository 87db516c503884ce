// The fast line series: one pen per pass, positions straight from the axes,
// no per-point colours, pointers or depth, points sharing a pixel skipped.
#include <algorithm>
#include <vector>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/series/line_series.h"

ZV_CLASS_IMPL(TFastLineSeries, TCustomLineSeries)

void TFastLineSeries::DeclareProperties(TClassInfo& c) {
  using S = TFastLineSeries;
  c.Boolean<S>("AutoRepaint", &S::AutoRepaint, &S::SetAutoRepaint, true);
  c.Boolean<S>("DrawAllPoints", &S::DrawAllPoints, &S::SetDrawAllPoints, true);
  c.Boolean<S>("IgnoreNulls", &S::IgnoreNulls, &S::SetIgnoreNulls, true);
  c.Boolean<S>("InvertedStairs", &S::InvertedStairs, &S::SetInvertedStairs, false);
  c.Boolean<S>("Stairs", &S::Stairs, &S::SetStairs, false);
  c.Object<S, TChartPen>("LinePen", &S::LinePen, &S::SetLinePen);
}

TFastLineSeries::TFastLineSeries(TComponent* AOwner) : TCustomLineSeries(AOwner) {
  SinglePointResults = false;
  IncludePointAfterRange = true;
}

void TFastLineSeries::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TFastLineSeries*>(Source)) {
    FAutoRepaint = s->FAutoRepaint;
    FDrawAllPoints = s->FDrawAllPoints;
    FIgnoreNulls = s->FIgnoreNulls;
    FInvertedStairs = s->FInvertedStairs;
    FStairs = s->FStairs;
  }
  TCustomLineSeries::Assign(Source);
}

void TFastLineSeries::SetSeriesColor(TColor Value) {
  TCustomLineSeries::SetSeriesColor(Value);
  Pen()->SetColor(Value);
}

void TFastLineSeries::SetPen(TChartPen* Value) {
  TCustomLineSeries::SetPen(Value);
  SetSeriesColor(Pen()->Color());
}

void TFastLineSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustomLineSeries::EnumGalleryStyles(Proc);
  for (const std::string& t : {GrafMsgMarks, GrafMsgDotted, GrafMsgStairs}) Proc(t);
}

void TFastLineSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  auto* s = dynamic_cast<TFastLineSeries*>(Series);
  if (!s) return;
  switch (Index) {
    case 1: s->Marks()->SetVisible(true); break;
    case 2: s->LinePen()->SetSmallDots(true); break;
    case 3: s->SetStairs(true); break;
    default: break;
  }
}

namespace {
// Half the pen beyond the line, at least one pixel.
int PenMargin(int W) { return W - (W - 2) / 2; }
}  // namespace

void TFastLineSeries::GetHorizMargins(int& Left, int& Right) {
  TCustomLineSeries::GetHorizMargins(Left, Right);
  const int w = PenMargin(Pen()->Width());
  Left += w;
  Right += w;
}

void TFastLineSeries::GetVertMargins(int& Top, int& Bottom) {
  TCustomLineSeries::GetVertMargins(Top, Bottom);
  const int w = PenMargin(Pen()->Width());
  Top += w;
  Bottom += w;
}

void TFastLineSeries::PreparePen() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyPen(Pen());
  canvas->CanvasBrush()->SetStyle(bsClear);
  canvas->SetBackgroundMode(TRANSPARENT);
}

void TFastLineSeries::AdjustLegendCanvas(int, TColor&, TBrushStyle&) {
  if (FParentChart) PreparePen();
}

void TFastLineSeries::PaintLegendSymbol(int, const TRect& R) {
  if (!FParentChart) return;
  FParentChart->PanelCanvas()->HorizontalLine(R.Left, R.Right, (R.Top + R.Bottom) / 2);
}

void TFastLineSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  FMarks->ApplyCalloutLength(Position);
  TCustomLineSeries::DrawPointMark(Index, Text, Position);
}

void TFastLineSeries::PointPixels(int Index, int& X, int& Y) {
  X = FHorizAxisInUse ? FHorizAxisInUse->ValueToPixelX(ValueAt(FXValues, Index)) : 0;
  Y = FVertAxisInUse ? FVertAxisInUse->ValueToPixelY(ValueAt(FYValues, Index)) : 0;
}

void TFastLineSeries::MovePenTo(int X, int Y) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (FPass3D) canvas->MoveTo3D(X, Y, MiddleZ);
  else canvas->MovePenTo(X, Y);
}

void TFastLineSeries::LineTo(int X, int Y) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (FPass3D) canvas->LineTo3D(X, Y, MiddleZ);
  else canvas->LineTo(X, Y);
}

void TFastLineSeries::DrawPoint(int Index) {
  int x, y;
  PointPixels(Index, x, y);
  if (x == PrevX && (!FDrawAllPoints || y == PrevY)) return;
  if (FIgnoreNulls || !PointIsNullAt(Index)) {
    if (FStairs) {
      if (FInvertedStairs) LineTo(PrevX, y);
      else LineTo(x, PrevY);
    }
    LineTo(x, y);
  } else {
    MovePenTo(x, y);
  }
  PrevX = x;
  PrevY = y;
}

void TFastLineSeries::DrawVisiblePoints() {
  if (!FParentChart || FirstVisible < 0 || LastVisible < 0) return;
  FPass3D = FParentChart->View3D();
  PreparePen();
  const int first = FirstVisible;
  PointPixels(first > 0 ? first - 1 : first, PrevX, PrevY);
  MovePenTo(PrevX, PrevY);
  // Runs in one pixel column may be drawn as the span they cover when that
  // gives the same pixels: a plain solid one-pixel pen, flat, no stairs, no
  // line breaks at nulls, and a plain bitmap (a recorded picture or a print
  // may be scaled when played).
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TPen* pen = canvas->CanvasPen();
  const bool columnwise = FDrawAllPoints && !FPass3D && !FStairs && (FIgnoreNulls || !HasColorList()) &&
                          pen->Style() == psSolid && pen->Width() <= 1 && pen->Mode() == pmCopy &&
                          !canvas->RendersWithoutGdi() && !canvas->DrawingToMetafile() && !FParentChart->IsPrinting;
  const int from = first > 0 ? first : first + 1;
  if (columnwise) {
    DrawRunsColumnwise(from, LastVisible);
    return;
  }
  for (int i = from; i <= LastVisible; ++i) DrawPoint(i);
}

// A one-pixel line leaves out its end pixel, so the segments joining points
// y0, y1 .. yk of one column cover the span of y0 .. y(k-1) plus the pixels
// from y(k-1) toward yk: one vertical line covers the same.
TFastLineSeries::TColumnsDrawn TFastLineSeries::ColumnsKey(int First, int Last) const {
  TColumnsDrawn k;
  k.Valid = true;
  k.First = First;
  k.Last = Last;
  k.StartX = PrevX;
  k.StartY = PrevY;
  k.XCount = FXValues->Count();
  k.YCount = FYValues->Count();
  k.XChanges = FXValues->Changes();
  k.YChanges = FYValues->Changes();
  k.HasH = FHorizAxisInUse != nullptr;
  k.HasV = FVertAxisInUse != nullptr;
  if (k.HasH) k.H = FHorizAxisInUse->PixelMapping();
  if (k.HasV) k.V = FVertAxisInUse->PixelMapping();
  return k;
}

void TFastLineSeries::DrawRunsColumnwise(int First, int Last) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  // The same points on the same axes from the same pen: the moves of last time.
  TColumnsDrawn key = ColumnsKey(First, Last);
  auto same = [&key](const TColumnsDrawn& d) {
    return d.Valid && d.First == key.First && d.Last == key.Last && d.StartX == key.StartX && d.StartY == key.StartY &&
           d.XCount == key.XCount && d.YCount == key.YCount && d.XChanges == key.XChanges &&
           d.YChanges == key.YChanges && d.HasH == key.HasH && d.HasV == key.HasV && d.H == key.H && d.V == key.V;
  };
  if (same(FDrawn)) {
    for (const TPenMove& m : FDrawn.Moves) {
      if (m.Line) canvas->LineTo(m.X, m.Y);
      else canvas->MovePenTo(m.X, m.Y);
    }
    PrevX = FDrawn.EndX;
    PrevY = FDrawn.EndY;
    return;
  }
  FDrawn.Valid = false;
  std::vector<TPenMove>& moves = FDrawn.Moves;
  moves.clear();
  auto lineTo = [&](int x, int y) {
    canvas->LineTo(x, y);
    moves.push_back({x, y, true});
  };
  auto moveTo = [&](int x, int y) {
    canvas->MovePenTo(x, y);
    moves.push_back({x, y, false});
  };
  const double* xs = FXValues->CountedValues().data();
  const double* ys = FYValues->CountedValues().data();
  TChartAxis* h = FHorizAxisInUse;
  TChartAxis* v = FVertAxisInUse;
  auto column = [&](int k) { return h ? h->ValueToPixelX(xs[k]) : 0; };
  auto row = [&](int k) { return v ? v->ValueToPixelY(ys[k]) : 0; };
  // With ascending X the columns follow the index, so a column's points
  // end about where the column before foretells (even data puts as many
  // points in each column, give or take one): the guess is checked by its
  // neighbour, and mended by galloping and halving where it misses.
  const bool ordered = FXValues->ValuesAscend();
  int foretold = 0;
  auto columnEnd = [&](int k, int x) {
    if (!ordered) {
      while (k < Last && column(k + 1) == x) ++k;
      return k;
    }
    int inside = k, outside = Last + 1;
    if (foretold > 1) {
      const int guess = std::min(k + foretold - 1, Last);
      if (column(guess) == x) {
        if (guess == Last || column(guess + 1) != x) return guess;
        inside = guess + 1;
      } else {
        if (column(guess - 1) == x) return guess - 1;
        outside = guess - 1;
      }
    }
    for (int step = 1; inside + step < outside; step *= 2) {
      const int probe = inside + step;
      if (column(probe) != x) {
        outside = probe;
        break;
      }
      inside = probe;
    }
    while (outside - inside > 1) {
      const int mid = inside + (outside - inside) / 2;
      if (column(mid) == x) inside = mid;
      else outside = mid;
    }
    return inside;
  };
  std::vector<int>& rows = FRows;
  int px = PrevX, py = PrevY;
  int i = First;
  while (i <= Last) {
    const int x = column(i);
    const int end = columnEnd(i, x);
    foretold = end - i + 1;
    int k = i;
    if (x != px) {
      py = row(k++);
      lineTo(x, py);
      px = x;
    }
    i = end + 1;
    if (k > end) continue;
    // The rest of the column's points, from the pen at py: the last one's
    // row, and the span of py and the rows before the run of repeats of
    // the last row that ends the column (repeats draw nothing).
    const int cur = row(end);
    int t = end;
    // On a smooth curve that run is nearly the whole column: stepped over a
    // block at a time while the block's extremes map to the last row (the
    // linear scale keeps the order, so its other values do too), the block
    // doubling while it does and then halving down to the run's start, so
    // that a column of thousands takes a few calls, not one per block.
    constexpr int kRunBlock = 32;
    int runLo = 0, runHi = 0;
    auto allLast = [&](int n) {
      return t - k >= n && v && v->PixelSpanOf(ys + t - n, n, runLo, runHi) && runLo == cur && runHi == cur;
    };
    int block = kRunBlock;
    while (allLast(block)) {
      t -= block;
      block *= 2;
    }
    while (block > kRunBlock) {
      block /= 2;
      if (allLast(block)) t -= block;
    }
    while (t > k && row(t - 1) == cur) --t;
    int lo = py, hi = py;
    int spanLo = 0, spanHi = 0;
    if (t > k && v && v->PixelSpanOf(ys + k, t - k, spanLo, spanHi)) {
      lo = std::min(lo, spanLo);
      hi = std::max(hi, spanHi);
    } else {
      constexpr int kBlock = 4096;
      for (int from = k; from < t; from += kBlock) {
        const int m = std::min(kBlock, t - from);
        rows.resize(static_cast<size_t>(m));
        if (v) v->ValuesToPixels(ys + from, m, rows.data());
        else std::fill(rows.begin(), rows.end(), 0);
        for (const int r : rows) {
          lo = std::min(lo, r);
          hi = std::max(hi, r);
        }
      }
    }
    if (cur == py && lo == hi) continue;
    // Segments from py through those rows to cur cover lo..hi and, when
    // cur lies outside, the pixels up to cur but not cur itself: one
    // vertical line, then the pen where the segments would have left it.
    const int top = cur < lo ? cur + 1 : lo, bottom = cur > hi ? cur - 1 : hi;
    moveTo(x, top);
    lineTo(x, bottom + 1);
    moveTo(x, cur);
    py = cur;
  }
  PrevX = px;
  PrevY = py;
  moves.swap(key.Moves);
  FDrawn = std::move(key);
  FDrawn.EndX = px;
  FDrawn.EndY = py;
}

void TFastLineSeries::PointAdded(TChartSeries* Sender, int Index) {
  if (FAutoRepaint) {
    TCustomLineSeries::PointAdded(Sender, Index);
    return;
  }
  // Dependents still hear of the point, so values computed from this series
  // never go stale.
  NotifyDependentSeries(scAdded, Index);
  if (!FParentChart || !FHorizAxisInUse || !FVertAxisInUse) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (!canvas || !canvas->BoundCanvas()) return;
  FPass3D = FParentChart->View3D();
  PointPixels(Index > 0 ? Index - 1 : 0, PrevX, PrevY);
  canvas->ApplyPen(Pen());
  MovePenTo(PrevX, PrevY);
  DrawPoint(Index);
}

int TFastLineSeries::IndexAtPoint(int X, int Y) {
  if (FirstVisible < 0 || LastVisible < 0) return -1;
  if (FParentChart) FParentChart->PanelCanvas()->UnprojectPoint(X, Y, MiddleZ);
  const TPoint p = Point(X, Y);
  const int last = std::min(LastVisible, PointCount() - 1);
  int prevX = 0, prevY = 0;
  for (int i = FirstVisible; i <= last; ++i) {
    const int px = PointXPixelAt(i), py = PointYPixelAt(i);
    if (px == X && py == Y) return i;
    if (i > FirstVisible && PointOnSegmentCoords(p, prevX, prevY, px, py)) return i - 1;
    prevX = px;
    prevY = py;
  }
  return -1;
}
