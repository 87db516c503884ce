// The data table tool and its legend column.
#include "chart/series/data_table_tool.h"

#include <algorithm>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/format.h"

// ---- Legend -------------------------------------------------------------------------------------

ZV_CLASS_IMPL(TTableLegend, TGrafCustomShape)

void TTableLegend::DeclareProperties(TClassInfo& c) {
  using T = TTableLegend;
  c.Boolean<T>("FontSeriesColor", &T::FontSeriesColor, &T::SetFontSeriesColor, false);
  c.Boolean<T>("OtherSide", &T::OtherSide, &T::SetOtherSide, false);
  c.Object<T, TLegendSymbol>("Symbol", &T::Symbol, &T::SetSymbol);
  c.Object<T, TGrafFont>("Font", &T::Font, &T::SetFont);
  // No fixed default is declared. The value is stored only when it differs from
  // TransparentByDefault, which the constructor sets, so an untouched legend writes nothing.
  c.Boolean<T>("Transparent", &T::Transparent, &T::SetTransparent, std::nullopt).WithStored([](TObject* o) {
    auto* t = static_cast<T*>(o);
    return t->Transparent() != t->TransparentByDefault();
  });
  c.Boolean<T>("Visible", &T::Visible, &T::SetVisible, true);
}

TTableLegend::TTableLegend(TCustomGrafPanel* Panel) : TGrafCustomShape(Panel) {
  FSymbol = std::make_unique<TLegendSymbol>(nullptr);
  // A squared symbol is as tall as it is wide: the table has no row height
  // of its own for it to follow.
  FSymbol->ItemHeight = [this] { return FSymbol->Width(); };
  // The default and the value are set together, because the stored test above compares the two.
  SetTransparentByDefault(true);
  SetTransparent(true);
}

TTableLegend::~TTableLegend() = default;

void TTableLegend::Assign(TPersistent* Source) {
  TGrafCustomShape::Assign(Source);
  if (auto* l = dynamic_cast<TTableLegend*>(Source)) {
    FFontSeriesColor = l->FFontSeriesColor;
    FSymbol->Assign(l->FSymbol.get());
  }
}

void TTableLegend::SetFontSeriesColor(bool Value) {
  if (FFontSeriesColor == Value) return;
  FFontSeriesColor = Value;
  Repaint();
}

void TTableLegend::SetOtherSide(bool Value) {
  if (FOtherSide == Value) return;
  FOtherSide = Value;
  Repaint();
}

void TTableLegend::SetParent(TCustomGrafPanel* Panel) { AttachToPanel(Panel); }

// ---- Tool ---------------------------------------------------------------------------------------

ZV_CLASS_IMPL(TDataTableTool, TGrafCustomTool)

void TDataTableTool::DeclareProperties(TClassInfo& c) {
  using T = TDataTableTool;
  c.Boolean<T>("AutoPosition", &T::AutoPosition, &T::SetAutoPosition, true);
  c.Object<T, TChartBrush>("Brush", &T::Brush, &T::SetBrush);
  c.Boolean<T>("ClipText", &T::ClipText, &T::SetClipText, true);
  c.Object<T, TChartPen>("ColumnPen", &T::ColumnPen, &T::SetColumnPen);
  c.Object<T, TGrafFont>("Font", &T::Font, &T::SetFont);
  c.Boolean<T>("Inverted", &T::Inverted, &T::SetInverted, false);
  c.Integer<T>("Left", &T::Left, &T::SetLeft, 0);
  c.Object<T, TTableLegend>("Legend", &T::Legend, &T::SetLegend);
  c.Object<T, TChartPen>("RowPen", &T::RowPen, &T::SetRowPen);
  c.Integer<T>("Top", &T::Top, &T::SetTop, 0);
}

TDataTableTool::TDataTableTool(TComponent* AOwner) : TGrafCustomTool(AOwner) {
  // The column pen and the font share one handler. It captures this, which holds because both
  // parts are owned by the tool.
  TNotifyEvent change = [this](TObject* Sender) { PartChanged(Sender); };
  FColumnPen = std::make_unique<TChartPen>(change);
  FFont = std::make_unique<TGrafFont>(change);
  // The legend starts without a panel; SetParentChart attaches it.
  FLegend = std::make_unique<TTableLegend>(nullptr);
}

TDataTableTool::~TDataTableTool() {
  // Detaching here, while the members still exist, removes the size hook that captures this from a
  // chart that outlives the tool.
  if (FParentChart) SetParentChart(nullptr);
}

std::string TDataTableTool::ToolTypeName() const { return GrafMsgExDataTable; }

// Moves the size hook from the old chart to the new one. The old hook must be cleared before the
// base call replaces FParentChart, and a chart that is itself being destroyed is left alone.
void TDataTableTool::SetParentChart(TCustomAxisPanel* Value) {
  if (FParentChart && !FParentChart->ComponentState().Contains(csDestroying))
    FParentChart->AxesList()->AxisSizeCallback = nullptr;
  TGrafCustomTool::SetParentChart(Value);
  // A tool being destroyed has no further use for its legend's panel, so detaching ends here.
  if (ComponentState().Contains(csDestroying) && !Value) return;
  FLegend->SetParent(Value);
  if (Value) {
    Value->AxesList()->AxisSizeCallback = [this](TChartAxis* Axis, int Size) { return AxisSpace(Axis, Size); };
    Value->Invalidate();
  }
}

// The table is painted at cteAfterDraw because it reads the tick positions and axis line of the
// finished chart.
void TDataTableTool::HandleChartEvent(int Code) {
  TGrafCustomTool::HandleChartEvent(Code);
  if (Code == cteAfterDraw && FParentChart) PaintTable();
}

// Decides which series count, both for room and for rows: inactive ones and those with a value
// list named "Z" are passed over.
bool TDataTableTool::Listed(TChartSeries* S) const {
  if (!S->Active()) return false;
  for (TChartValueList* l : *S->ValuesList())
    if (l->Name() == "Z") return false;
  return true;
}

int TDataTableTool::TableSeriesCount() {
  int n = 0;
  for (TChartSeries* s : *FParentChart->SeriesList())
    if (Listed(s)) ++n;
  return n;
}

int TDataTableTool::MaxPointCount() {
  int n = 0;
  for (TChartSeries* s : *FParentChart->SeriesList())
    if (Listed(s)) n = std::max(n, s->PointCount());
  return n;
}

// The first listed series decides for the whole table: its horizontal axis when it is vertical,
// else its vertical one. The result is null when nothing is listed, so callers that use it
// unchecked need TableSeriesCount() to be above zero first.
TChartAxis* TDataTableTool::TableAxis() {
  for (TChartSeries* s : *FParentChart->SeriesList())
    if (Listed(s)) return s->IsVertical() ? s->GetHorizAxis() : s->GetVertAxis();
  return nullptr;
}

bool TDataTableTool::HorizontalTable() {
  TChartAxis* a = TableAxis();
  return a && a->Horizontal();
}

int TDataTableTool::CellSize() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(FFont.get());
  // A cell is a line of text high in a table along a horizontal axis; along
  // a vertical axis it is as wide as a typical formatted number.
  return HorizontalTable() ? canvas->TextHeight("W") : canvas->TextWidth("#.###");
}

// With a text height of 14 and three listed series, a horizontal table takes 14 * 3 + 10 = 52
// pixels. Measuring leaves the cell font applied to the canvas.
int TDataTableTool::TableSize() {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(FFont.get());
  const int n = TableSeriesCount();
  // One cell for each series plus a margin for the table's frame.
  return HorizontalTable() ? canvas->TextHeight("W") * n + 10 : canvas->TextWidth("#.###") * n + 16;
}

// The widest title plus one text height as padding gives the text part, from which the symbol
// derives its width. A text part of 74 and a symbol of 20 make a column of 94.
void TDataTableTool::LegendWidth(int& W, int& SymbolW) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(FLegend->Font());
  int tw = 0;
  for (TChartSeries* s : *FParentChart->SeriesList())
    if (Listed(s)) tw = std::max(tw, canvas->TextWidth(SeriesDisplayName(s)));
  tw += canvas->TextHeight("W");
  SymbolW = FLegend->Symbol()->EffectiveWidth(tw);
  W = tw + SymbolW;
}

// Hook result for one axis: the table's own axis gets the table's size on top of its own, while a
// crossing axis on the legend's side is only raised to the legend's width. Other axes keep Size.
// The count test comes before TableAxis is used, which would otherwise be null.
int TDataTableTool::AxisSpace(TChartAxis* Axis, int Size) {
  if (!Active() || !FParentChart || Axis->IsDepthAxis() || !FAutoPosition || TableSeriesCount() == 0) return Size;
  TChartAxis* table = TableAxis();
  if (Axis == table) return Size + TableSize();
  if (!FLegend->Visible()) return Size;
  int w, sw;
  LegendWidth(w, sw);
  const TRect& cr = FParentChart->ChartArea;
  const TRect& bounds = FParentChart->DrawBounds;
  if (table->Horizontal()) {
    if (Axis->Horizontal()) return Size;
    if (!Axis->OtherSide() && !FLegend->OtherSide()) return std::max(Size, w);
    // The gap already lying between the chart area and the bounds is taken off: a width of 94 with
    // right edges at 590 and 600 asks for 84.
    if (Axis->OtherSide() && FLegend->OtherSide()) return std::max(Size, w + cr.Right - bounds.Right);
    return Size;
  }
  if (!Axis->Horizontal()) return Size;
  if (Axis->OtherSide() && !FLegend->OtherSide()) return std::max(Size, w);
  if (!Axis->OtherSide() && FLegend->OtherSide()) return std::max(Size, w + cr.Bottom - bounds.Bottom);
  return Size;
}

// Sets FBase, the pixel across the axis from which rows are counted, and FOffset, the shift along
// it. Everything that calls RowPosition during a paint relies on this having run.
void TDataTableTool::PlaceTable() {
  TChartAxis* axis = TableAxis();
  const bool h = axis->Horizontal();
  if (FAutoPosition) {
    FBase = axis->AxisLinePos;
    FOffset = 0;
    // In 3D an axis on the other side is moved by the series depth. With a depth of 20, a
    // horizontal table goes 20 up and 20 right, and a vertical one 20 right and 20 up.
    if (axis->OtherSide() && FParentChart->View3D()) {
      const int width = FParentChart->SeriesWidth3D;
      FBase += h ? -width : width;
      FOffset = h ? width : -width;
    }
    // The place found is written back to Left and Top, so values set by hand do not survive a
    // paint with AutoPosition on.
    if (h) {
      SetTop(FBase);
      SetLeft(0);
    } else {
      SetLeft(FBase);
      SetTop(0);
    }
  } else {
    FBase = h ? FTop : FLeft;
    FOffset = h ? FLeft : FTop;
  }
}

// Counts the listed series that come before N in display order, so unlisted ones take no room. N
// may be -1 or the series count, which give the two outer edges. With FBase 300, FCell 14 and
// three listed series below a horizontal axis, N = -1 and N = 0 give 324, N = 1 gives 338 and N =
// 3 gives 366.
int TDataTableTool::RowPosition(int N) {
  const int count = FParentChart->NumberOfSeries();
  int k = 0;
  if (FInverted) {
    for (int i = count - 1; i >= N + 1; --i)
      if (i >= 0 && i < count && Listed(FParentChart->SeriesAt(i))) ++k;
  } else {
    for (int i = 0; i <= N - 1; ++i)
      if (i < count && Listed(FParentChart->SeriesAt(i))) ++k;
  }
  TChartAxis* axis = TableAxis();
  // The extra cell and 10 pixels keep the first row clear of the axis line.
  int d = FCell * (k + 1) + 10;
  if (axis->OtherSide()) d = -d;
  // Rows grow away from the chart: down or left normally, up or right when the axis is on the
  // other side.
  return axis->Horizontal() ? FBase + d : FBase - d;
}

// Finds the row edge at which text starts, always the top or left one. Where rows grow up or left,
// RowPosition(N) is the bottom or right edge, so the next row's edge is used. With FBase 100 and
// FCell 14 growing up, series 0 lies between 76 and 62 and its text starts at 62.
int TDataTableTool::RowOfSeries(int N) {
  TChartAxis* axis = TableAxis();
  const bool other = axis->OtherSide();
  if (axis->Horizontal()) return !other ? N : (FInverted ? N - 1 : N + 1);
  return other ? N : (FInverted ? N - 1 : N + 1);
}

// P comes without FOffset, which is added here. An automatically placed table starts its lines at
// the axis line, a table placed by hand at its first row.
void TDataTableTool::PaintColumnLine(int P) {
  const int count = FParentChart->NumberOfSeries();
  TChartAxis* axis = TableAxis();
  const int far = RowPosition(FInverted ? -1 : count);
  const int near = FAutoPosition ? FBase : RowPosition(FInverted ? count : -1);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  if (axis->Horizontal()) canvas->VerticalLine(P + FOffset, near, axis->OtherSide() ? far - 1 : far + 1);
  else canvas->HorizontalLine(near, far, P + FOffset);
}

void TDataTableTool::PaintCell(int Tick, int Index, int N) {
  TChartSeries* s = FParentChart->SeriesAt(N);
  // Series may differ in length and labels may outnumber points, so an index outside the series
  // leaves the cell blank, as a null point does.
  if (!Listed(s) || Index < 0 || Index >= s->PointCount() || s->PointIsNull(TPointIndex::OfSeries(Index))) return;
  const double v = s->MainValue(TPointIndex::OfSeries(Index));
  const std::string text =
      s->MainList()->DateTime() ? FormatDateTime(DefaultDateTimeFormatFor(v), v) : FormatFloat(s->ValueFormat(), v);
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(FFont.get());
  canvas->SetBackgroundMode(TRANSPARENT);
  const int y = RowPosition(RowOfSeries(N));
  if (HorizontalTable()) {
    canvas->SetTextAlignment(TA_CENTER);
    canvas->TextOut(Tick + FOffset, y, text);
  } else {
    // Value cells of a vertical table start 4 pixels right of their row line.
    canvas->SetTextAlignment(TA_LEFT);
    canvas->TextOut(y + 4, Tick + FOffset - canvas->TextHeight("W") / 2, text);
  }
}

// A and B bound the legend column along the axis. In a horizontal table it runs right from A; in a
// vertical one it runs down from B for W pixels, with titles turned by 90 degrees.
void TDataTableTool::PaintLegendRow(int N, int A, int B, int W, int SW) {
  TChartSeries* s = FParentChart->SeriesAt(N);
  if (!Listed(s)) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TLegendSymbol* symbol = FLegend->Symbol();
  const std::string title = SeriesDisplayName(s);
  const int y = RowPosition(RowOfSeries(N));
  canvas->ApplyFont(FLegend->Font());
  canvas->SetTextAlignment(TA_LEFT);
  canvas->SetBackgroundMode(TRANSPARENT);
  int x = A + 4;
  if (symbol->Visible() && symbol->Position() == spLeft) x += SW + 4;
  // This must follow ApplyFont, so that the series' colour replaces the legend font's.
  if (FLegend->FontSeriesColor()) canvas->CanvasFont()->SetColor(s->GetSeriesColor());
  TRect box;
  if (HorizontalTable()) {
    canvas->TextOut(x, y, title);
    box = symbol->Position() == spRight ? TRect{A + W - SW - 4, y + 4, A + W - 4, y + 12}
                                        : TRect{A + 4, y + 4, A + SW + 4, y + 12};
  } else {
    if (symbol->Visible() && symbol->Position() == spRight) canvas->RotateLabel(y + 4, B + W - 4, title, 90);
    else canvas->RotateLabel(y + 4, B + W - SW - 8, title, 90);
    box = symbol->Position() == spRight ? TRect{y + 6, B + 4, y + SW + 6, B + SW + 4}
                                        : TRect{y + 6, B + W - 4, y + 18, B + W - SW - 4};
  }
  if (!symbol->Visible()) return;
  if (symbol->Gradient()->Visible()) {
    // All rows share the legend symbol's one gradient, so its end colour is set anew before each
    // drawing.
    symbol->Gradient()->SetEndColor(s->GetSeriesColor());
    symbol->Gradient()->DrawInRect(canvas, box);
  } else {
    s->PaintLegendItem(-1, box);
  }
}

void TDataTableTool::PaintLegend(int A, int B) {
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  canvas->ApplyFont(FLegend->Font());
  canvas->SetTextAlignment(TA_LEFT);
  int w, sw;
  LegendWidth(w, sw);
  const int count = FParentChart->NumberOfSeries();
  const int r0 = RowPosition(-1), r1 = RowPosition(count);
  canvas->ApplyPen(HorizontalTable() ? FColumnPen.get() : Pen());
  if (HorizontalTable()) canvas->VerticalLine(FLegend->OtherSide() ? B : A, r0, r1);
  else canvas->HorizontalLine(r0, r1, FLegend->OtherSide() ? B + w : B);
  // The order only affects which row is painted first; each row's place comes from RowPosition.
  if (FInverted) {
    for (int n = count - 1; n >= 0; --n) PaintLegendRow(n, A, B, w, sw);
  } else {
    for (int n = 0; n < count; ++n) PaintLegendRow(n, A, B, w, sw);
  }
}

// The steps depend on each other: the empty test guards the axis pointer, CellSize sets FCell and
// PlaceTable sets FBase and FOffset, and only then can RowPosition be used.
void TDataTableTool::PaintTable() {
  if (TableSeriesCount() == 0) return;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  TChartAxis* axis = TableAxis();
  const bool h = axis->Horizontal();
  FCell = CellSize();
  canvas->ApplyFont(FFont.get());
  if (h) canvas->SetTextAlignment(TA_CENTER);
  canvas->SetBackgroundMode(TRANSPARENT);
  const int maxCount = MaxPointCount();
  PlaceTable();
  const std::vector<int> t = axis->TickPositions;
  const int col = static_cast<int>(t.size());
  bool inOrder = false;
  if (col >= 2) {
    // The table follows the axis's labels: whether the ticks run the way the
    // points do decides which point each column shows.
    inOrder = h ? t[0] < t[1] : !(t[0] < t[1]);
    // An inverted axis runs its values the other way, which turns the match between ticks and
    // points around.
    if (axis->Inverted()) inOrder = !inOrder;
  }
  const int count = FParentChart->NumberOfSeries();
  // Stops before the last tick, which has no following one to share a line with; its cell is
  // painted after the loop.
  for (int i = 0; i <= col - 2; ++i) {
    canvas->ApplyPen(h ? FColumnPen.get() : Pen());
    // Column lines fall midway between two labels, each cell centred on its own.
    PaintColumnLine((t[static_cast<size_t>(i)] + t[static_cast<size_t>(i) + 1]) / 2);
    // With five points and ticks at 500, 400, 300, 200 and 100 on a normal horizontal axis,
    // inOrder is false: tick 0 shows point 4 and the last tick, at 100, shows point 5 - 5 = 0.
    for (int n = 0; n < count; ++n) PaintCell(t[static_cast<size_t>(i)], inOrder ? i : maxCount - 1 - i, n);
  }
  if (col >= 1)
    for (int n = 0; n < count; ++n) PaintCell(t.back(), inOrder ? maxCount - 1 : maxCount - col, n);
  int a, b;
  canvas->ApplyPen(h ? FColumnPen.get() : Pen());
  if (col == 0) {
    a = axis->StartPixel;
    b = axis->EndPixel;
  } else if (col == 1) {
    a = h ? axis->StartPixel : axis->EndPixel;
    b = h ? axis->EndPixel : axis->StartPixel;
    PaintColumnLine(a);
    PaintColumnLine(b);
  } else {
    // The outer lines lie half a column beyond the first and last labels,
    // kept inside the axis.
    a = t[static_cast<size_t>(col) - 1] - (t[static_cast<size_t>(col) - 2] - t[static_cast<size_t>(col) - 1]) / 2;
    // For ticks from 500 down to 100 in steps of 100, a is 100 - 50 = 50 and b is 500 + 50 = 550;
    // a StartPixel of 60 would raise a to 60.
    a = h ? std::max(a, axis->StartPixel) : std::min(a, axis->EndPixel);
    b = t[0] + (t[0] - t[1]) / 2;
    b = h ? std::min(b, axis->EndPixel) : std::max(b, axis->StartPixel);
    PaintColumnLine(a);
    PaintColumnLine(b);
  }
  // Added only now, since PaintColumnLine has already applied the offset to the outer lines
  // itself.
  a += FOffset;
  b += FOffset;
  if (FLegend->Visible()) {
    // With two or more ticks, the two swaps leave a at the left and b at the right of a horizontal
    // table, or a at the bottom and b at the top of a vertical one, whichever way the ticks run.
    if (inOrder) std::swap(a, b);
    if (axis->Inverted()) std::swap(a, b);
    int w, sw;
    LegendWidth(w, sw);
    // Widens the span by the legend column, at the left or at the top.
    if (h) a -= w;
    else b -= w;
    int e = 0;
    // On the other side the column moves past the opposite end, and e keeps the widened end for
    // later. Horizontal, from 150 to 550 with a width of 90: a becomes 60, then the legend gets
    // 550 to 640.
    if (FLegend->OtherSide()) {
      if (h) {
        e = a;
        a = b;
        b += w;
      } else {
        e = b;
        b = a;
        a -= w;
      }
    }
    PaintLegend(a, b);
    // Restores the span for the row lines, now including the legend: in that example a returns to
    // 60 + 90 = 150 and b stays 640.
    if (FLegend->OtherSide()) {
      if (h) {
        a = e + w;
      } else {
        a = b + w;
        b = e + w;
      }
    }
  }
  // Pens go by screen direction: these lines run across the column lines, so they take the other
  // pen.
  canvas->ApplyPen(h ? Pen() : FColumnPen.get());
  // Running from -1 to count draws both outer edges. Rows of unlisted series repeat a position and
  // add no new line.
  for (int n = -1; n <= count; ++n) {
    const int p = RowPosition(n);
    if (h) canvas->HorizontalLine(a, b, p);
    else canvas->VerticalLine(p, a, b);
  }
}
