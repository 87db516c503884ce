// What the paint cycle and the legend ask of a series: the visible range,
// draw direction and order, depth slots and positions, pixels of points,
// legend texts, colours and symbols, gallery hooks and paging.
#include <cmath>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"

// Leaves the first and last index to draw in FirstVisible and LastVisible, both -1 when nothing
// falls in view. The chart area's edges are turned into axis values, and FOtherList is scanned for
// the points between them. That only works on a sorted list, so an unordered one, like a missing
// axis or chart, makes every point visible.
void TChartSeries::FindVisibleRange() {
  FirstVisible = LastVisible = -1;
  const int n = PointCount();
  if (n == 0) return;
  TChartValueList* other = FOtherList;
  TChartAxis* axis = FVertical ? FHorizAxisInUse : FVertAxisInUse;
  if (!CalcVisibleRange || other->Order() == loNone || !axis || !FParentChart) {
    FirstVisible = 0;
    LastVisible = n - 1;
    return;
  }
  const TRect& r = FParentChart->ChartArea;
  double low, high;
  // An inverted axis has its smaller value at the opposite edge, so the edges trade places to keep
  // low below high.
  if (FVertical) {
    low = axis->PixelToValue(axis->Inverted() ? r.Right : r.Left);
    high = axis->PixelToValue(axis->Inverted() ? r.Left : r.Right);
  } else {
    low = axis->PixelToValue(axis->Inverted() ? r.Top : r.Bottom);
    high = axis->PixelToValue(axis->Inverted() ? r.Bottom : r.Top);
  }
  const double* v = other->CountedValues().data();
  const bool ascending = other->Order() == loAscending;
  // In a descending list the scan looks for the same bounds from the other end.
  auto reaches = [&](double value, double bound) { return ascending ? value >= bound : value <= bound; };
  auto beyond = [&](double value, double bound) { return ascending ? value > bound : value < bound; };
  // After the swap, low is the bound met first when walking the list from index 0, whichever way
  // it is sorted.
  if (!ascending) std::swap(low, high);
  int first = -1;
  for (int i = 0; i < n; ++i)
    if (reaches(v[i], low)) {
      first = i;
      break;
    }
  // Every point lies before the range; both fields keep the -1 set at the start.
  if (first < 0) return;
  FirstVisible = first;
  // With ascending values 1, 2, 3, 4, 5 and a range of 2.5 to 3.5, first is index 2 and this scan
  // stops at index 3, the first point at or past the high bound.
  if (beyond(v[n - 1], high)) {
    int last = n - 1;
    for (int i = first; i < n; ++i)
      if (reaches(v[i], high)) {
        last = i;
        break;
      }
    // Drops the point past the edge unless IncludePointAfterRange asks for it: in the example
    // above LastVisible becomes 2 instead of 3. A point exactly on the bound stays.
    if (!IncludePointAfterRange && beyond(v[last], high)) --last;
    LastVisible = last;
  } else {
    LastVisible = n - 1;
  }
  // When no point lies inside the range, the step back can put last before first; this turns that
  // into the empty result.
  if (LastVisible < FirstVisible) FirstVisible = LastVisible = -1;
}

// InvertedRotation flips the direction for vertical series only; horizontal ones follow the
// vertical axis alone.
bool TChartSeries::DrawsAscending() {
  if (FVertical) {
    bool result = !FHorizAxisInUse || !FHorizAxisInUse->Inverted();
    if (FParentChart && FParentChart->InvertedRotation) result = !result;
    return result;
  }
  return !FVertAxisInUse || !FVertAxisInUse->Inverted();
}

bool TChartSeries::DrawForwardAt(int) { return !(FParentChart && FParentChart->InvertedRotation); }

// Relies on the range left by FindVisibleRange, with both ends included; -1 in either field draws
// nothing.
void TChartSeries::DrawVisiblePoints() {
  if (FirstVisible < 0 || LastVisible < 0) return;
  if (DrawsAscending()) {
    for (int i = FirstVisible; i <= LastVisible; ++i) DrawPoint(i);
  } else {
    for (int i = LastVisible; i >= FirstVisible; --i) DrawPoint(i);
  }
}

void TChartSeries::BeginDrawValues() {
  if (BeforeDrawValues) BeforeDrawValues(this);
}

void TChartSeries::EndDrawValues() {
  if (AfterDrawValues) AfterDrawValues(this);
}

void TChartSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  if (Proc) Proc(GrafMsgNormal);
}

// A negative FZOrder means an automatic slot: in 3D each such series takes the next one, so a
// MaxZOrder of 2 gives slot 3 and becomes 3. An explicit order only raises the maximum, so that
// later automatic slots land behind it.
void TChartSeries::AssignZOrder() {
  if (!FParentChart) return;
  if (FZOrder < 0) {
    if (FParentChart->View3D()) AutoZOrder = ++FParentChart->MaxZOrder;
    else AutoZOrder = 0;
  } else {
    FParentChart->MaxZOrder = std::max(FParentChart->MaxZOrder, CurrentDepthIndex());
  }
}

bool TChartSeries::SharesZOrder() {
  if (!FParentChart || !FParentChart->UseZOrder) return false;
  const int mine = CurrentDepthIndex();
  for (TChartSeries* s : *FParentChart->SeriesList())
    if (s != this && s->Active() && !s->OwnDepth && s->CurrentDepthIndex() == mine) return true;
  return false;
}

// Reads AutoZOrder, so an automatic slot must be assigned first. With a width of 20 and slot 2,
// the series spans 40 to 60 with its middle at 50. An FDepth of 10 in place of -1 ends it at 50,
// but the start still steps by the full width.
void TChartSeries::PlaceInDepth() {
  const int width = FParentChart ? FParentChart->SeriesWidth3D : 0;
  StartZ = width * AutoZOrder;
  EndZ = StartZ + (FDepth == -1 ? width : FDepth);
  MiddleZ = (StartZ + EndZ) / 2;
  FMarks->ZPosition = MiddleZ;
}

// True for the first active series, in list order, among those with the same depth index, so one
// series can act for the whole group.
bool TChartSeries::LeadsDepthGroup() {
  if (!FActive || !FParentChart) return false;
  const int mine = CurrentDepthIndex();
  for (TChartSeries* s : *FParentChart->SeriesList()) {
    if (s == this) return true;
    if (s->Active() && s->CurrentDepthIndex() == mine) return false;
  }
  return true;
}

TChartValueList* TChartSeries::ValuesForAxis(TChartAxis* Axis) {
  if (!IsOnAxis(Axis)) return nullptr;
  return Axis->Horizontal() ? FXValues : FYValues;
}

// The aBothHorizAxis and aBothVertAxis settings match any axis of that direction, not just the one
// in use.
bool TChartSeries::IsOnAxis(TChartAxis* Axis) {
  if (!HasAxes() || !Axis) return false;
  if (Axis->Horizontal()) return FHorizAxis == aBothHorizAxis || Axis == FHorizAxisInUse;
  return FVertAxis == aBothVertAxis || Axis == FVertAxisInUse;
}

int TChartSeries::PointXPixelAt(int Index) { return HorizPixelOf(XValueAt(Index)); }

int TChartSeries::PointYPixelAt(int Index) { return VertPixelOf(YValueAt(Index)); }

// Without an axis the result is 0, which callers cannot tell from a real pixel 0.
int TChartSeries::HorizPixelOf(double Value) { return FHorizAxisInUse ? FHorizAxisInUse->ValueToPixel(Value) : 0; }

int TChartSeries::VertPixelOf(double Value) { return FVertAxisInUse ? FVertAxisInUse->ValueToPixel(Value) : 0; }

int TChartSeries::ValueAxisPixelOf(double Value) { return FVertical ? VertPixelOf(Value) : HorizPixelOf(Value); }

void TChartSeries::PaintLegendSymbol(int, const TRect& R) {
  if (FParentChart) FParentChart->PaintLegendBox(R);
}

void TChartSeries::AdjustLegendCanvas(int, TColor&, TBrushStyle&) {}

// Row -1 stands for the series as a whole, which has no single colour to show when points are
// coloured one by one.
void TChartSeries::PaintLegendItem(int Row, const TRect& R) {
  if (Row == -1 && FColorEachPoint) return;
  if (!FParentChart) return;
  TCustomAxisPanel* chart = FParentChart;
  const bool oldRepaint = chart->RepaintOnChange;
  // Changing the brush style below must not trigger a repaint in the middle of painting; the old
  // flag is put back on the normal and the exception path alike.
  chart->RepaintOnChange = false;
  try {
    TCanvas3D* canvas = chart->PanelCanvas();
    const TColor color = Row == -1 ? GetSeriesColor() : LegendSymbolColor(Row);
    canvas->CanvasBrush()->SetColor(color);
    if (color != clNone) {
      TColor back = chart->LegendColor;
      TBrushStyle style = FBrush->Style();
      canvas->ApplyPen(FPen.get());
      AdjustLegendCanvas(Row, back, style);
      if (chart->LegendPen) canvas->ApplyPen(chart->LegendPen);
      // Resolved after AdjustLegendCanvas, since that call receives the colour by reference and
      // may itself leave clDefault in it.
      if (back == clDefault) back = chart->LegendColor == clDefault ? chart->Color() : chart->LegendColor;
      const TBrushStyle oldStyle = FBrush->Style();
      // A brush that holds a graphic keeps its own style. Otherwise the series' brush is changed
      // only for this symbol and restored even if painting throws.
      const bool restyle = style != oldStyle && !(FBrush->HasImage() && FBrush->Image()->Graphic());
      if (restyle) FBrush->SetStyle(style);
      try {
        chart->ApplyBrushColors(color, FBrush.get(), back);
        PaintLegendSymbol(Row, R);
      } catch (...) {
        if (restyle) FBrush->SetStyle(oldStyle);
        throw;
      }
      if (restyle) FBrush->SetStyle(oldStyle);
    }
  } catch (...) {
    chart->RepaintOnChange = oldRepaint;
    throw;
  }
  chart->RepaintOnChange = oldRepaint;
}

// Index is mapped through MapValueIndex first, so label, value and X all come from the same point.
// The separator is left out when a label is empty in the label styles.
std::string TChartSeries::ComposeLegendText(int Index, TLegendTextStyle Style) {
  const int i = MapValueIndex(Index);
  const std::string label = PointLabelAt(i);
  if (Style == ltsPlain) return label;
  const double v = MainValueAt(i);
  const std::string sep(1, LegendColumnSeparator);
  auto valueText = [&] {
    if (FMainList->DateTime()) return FormatDateTime(DefaultDateTimeFormatFor(v), v);
    return FormatFloat(FValueFormat, v);
  };
  auto percentText = [&] {
    const double total = FMainList->TotalAbs();
    // A zero total would divide by zero, so it reads as 100. The sign is kept: a value of -5 with
    // a total of 20 gives -25.
    return FormatFloat(FPercentFormat, total == 0 ? 100.0 : v * 100 / total);
  };
  auto xText = [&] {
    const double x = FXValues->ValueAt(i);
    return FHorizAxisInUse ? FHorizAxisInUse->FormatLabelValue(x) : FormatFloat(FValueFormat, x);
  };
  switch (Style) {
    case ltsLeftValue: return label.empty() ? valueText() : valueText() + sep + label;
    case ltsRightValue: return label.empty() ? valueText() : label + sep + valueText();
    case ltsLeftPercent: return label.empty() ? percentText() : percentText() + sep + label;
    case ltsRightPercent: return label.empty() ? percentText() : label + sep + percentText();
    case ltsXValue: return xText();
    case ltsValue: return valueText();
    case ltsPercent: return percentText();
    case ltsXAndValue: return xText() + sep + valueText();
    case ltsXAndPercent: return xText() + sep + percentText();
    default: return label;
  }
}

// Pages count from 1. With 25 points and 10 per page, page 3 starts at 20 and its end is cut from
// 29 to 24. No points gives -1 for both, and no page size gives the full range.
void TChartSeries::PageIndexRange(int& First, int& Last) {
  const int n = PointCount();
  if (n == 0) {
    First = Last = -1;
    return;
  }
  const int p = FParentChart ? FParentChart->MaxPointsPerPage() : 0;
  if (p <= 0) {
    First = 0;
    Last = n - 1;
    return;
  }
  const int page = FParentChart->Page();
  First = p * (page - 1);
  // A page beyond the last shows the last page.
  if (First >= n) {
    // Rounds up so a partly filled page counts: 25 points at 10 per page make 3 pages, and a
    // request for page 5 starts at 20.
    const int lastPage = (n + p - 1) / p;
    First = p * (lastPage - 1);
  }
  Last = First + p - 1;
  if (Last >= n) Last = n - 1;
}

// Goes through all points, not just FirstVisible to LastVisible; points without a mark item or
// with a hidden one are skipped, and 0 means no mark counted.
int TChartSeries::WidestVisibleMark() {
  int result = 0;
  for (int i = 0; i < PointCount(); ++i) {
    TGrafCustomShape* item = FMarks->ItemOfPoint(i);
    if (item && item->Visible()) result = std::max(result, FMarks->WidestLineWidth(i));
  }
  return result;
}

// Replaces the series' data and mark settings, so it suits only a series made for preview. When
// enabled without a parent chart, the series colour is left as it was.
void TChartSeries::SetupGalleryPreview(bool Enabled) {
  LoadDemoData(4);
  FMarks->SetVisible(false);
  FMarks->Font()->SetSize(7);
  FMarks->Callout()->SetLength(4);
  FMarks->SetDrawEvery(2);
  SetColorEachPoint(false);
  if (!Enabled) {
    SetSeriesColor(clSilver);
  } else if (FParentChart) {
    const bool first = FParentChart->NumberOfSeries() > 0 && FParentChart->SeriesAt(0) == this;
    SetSeriesColor(FParentChart->PaletteColor(first ? 0 : 3));
  }
}
