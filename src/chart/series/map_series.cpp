// Map polygons and the map series.
#include "chart/series/map_series.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas_routines.h"
#include "chart/core/chart.h"
#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/ui/exchange/streaming.h"

// ============================================================================
// TPolygonSeries

ZV_CLASS_IMPL_NOPROPS(TPolygonSeries, TChartSeries)

TPolygonSeries::TPolygonSeries(TComponent* AOwner) : TChartSeries(AOwner) {
  SetShowInLegend(false);
  // Outline points are joined in the order they were added. Sorting them by X would connect them
  // differently and change the shape.
  FXValues->SetOrder(loNone);
}

TPolygonSeries::~TPolygonSeries() = default;

namespace {
// Does nothing for a null polygon, which is what the series holds after ~TGrafPolygon has cut the
// link, nor for a polygon outside a map.
void RepaintMap(TGrafPolygon* P) {
  if (P && P->MapSeries()) P->MapSeries()->RequestRedraw();
}
}  // namespace

void TPolygonSeries::SetActive(bool Value) {
  TChartSeries::SetActive(Value);
  RepaintMap(FPolygon);
}

void TPolygonSeries::PaintLegendSymbol(int Row, const TRect& R) {
  // HasGradient is tested first because Gradient() creates one when none exists. The canvas is
  // that of the map's chart, since the outline series is not on a chart itself.
  if (FPolygon && FPolygon->HasGradient() && FPolygon->Gradient()->Visible() && FPolygon->MapSeries() &&
      FPolygon->MapSeries()->ParentChart()) {
    FPolygon->Gradient()->DrawInRect(FPolygon->MapSeries()->ParentChart()->PanelCanvas(), R);
    return;
  }
  TChartSeries::PaintLegendSymbol(Row, R);
}

void TPolygonSeries::NotifyDependentSeries(int Code, int Index) {
  TChartSeries::NotifyDependentSeries(Code, Index);
  // A series being destroyed asks for no repaint.
  if (!ComponentState().Contains(csDestroying)) RepaintMap(FPolygon);
}

void TPolygonSeries::AdjustLegendCanvas(int Row, TColor& BackColor, TBrushStyle& BrushStyle) {
  TChartSeries::AdjustLegendCanvas(Row, BackColor, BrushStyle);
  if (!FPolygon || !FPolygon->MapSeries()) return;
  TMapSeries* map = FPolygon->MapSeries();
  map->PrepareChartDraw();
  // With a visible gradient the brush is left alone, because PaintLegendSymbol then draws the
  // gradient instead of the base symbol.
  if (!(FPolygon->HasGradient() && FPolygon->Gradient()->Visible()) && map->ParentChart())
    map->ParentChart()->PanelCanvas()->CanvasBrush()->SetColor(FPolygon->Color());
}

void TPolygonSeries::SetSeriesColor(TColor Value) {
  TChartSeries::SetSeriesColor(Value);
  // TGrafPolygon::SetColor ends here. The colour has to reach the map's point because Color() and
  // Draw read it from there, not from this series.
  if (!ParentChart() && FPolygon && FPolygon->MapSeries()) {
    const int i = FPolygon->Index();
    if (i >= 0 && i < FPolygon->MapSeries()->PointCount())
      FPolygon->MapSeries()->SetPointColor(TPointIndex::OfSeries(i), Value);
  }
}

// ============================================================================
// TGrafPolygon

ZV_CLASS_IMPL(TGrafPolygon, TCollectionItem)

void TGrafPolygon::DeclareProperties(TClassInfo& c) {
  using S = TGrafPolygon;
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  // The last argument repeats the initial value of FClosed. Keep the two equal, as with
  // ParentBrush, ParentPen and Transparency below.
  c.Boolean<S>("Closed", &S::Closed, &S::SetClosed, true);
  c.Integer<S>("Color", &S::Color, &S::SetColor, static_cast<TColor>(0xFFFFFF));
  // The stored test asks HasGradient, which only looks, so a polygon without a gradient is not
  // given one by the question.
  c.Object<S, TGrafGradient>("Gradient", &S::Gradient, &S::SetGradient).WithStored([](TObject* o) {
    return static_cast<S*>(o)->HasGradient();
  });
  c.Boolean<S>("ParentBrush", &S::ParentBrush, &S::SetParentBrush, true);
  c.Boolean<S>("ParentPen", &S::ParentPen, &S::SetParentPen, true);
  c.Object<S, TChartPen>("Pen", &S::Pen, &S::SetPen);
  c.String<S>("Text", &S::Text, &S::SetText);
  c.Integer<S>("Transparency", &S::Transparency, &S::SetTransparency, 0);
  c.Float<S>("Z", ftDouble, &S::Z, &S::SetZ, NoDefault);
}

// Making a polygon also appends its point to the map, which keeps polygon i and point i together.
// Code that adds polygons must therefore not add points as well. The point starts with Z unset, an
// empty label and clDefault; SetZ, SetText and SetColor fill it in later.
TGrafPolygon::TGrafPolygon(TCollection* Collection) : TCollectionItem(Collection) {
  auto* list = dynamic_cast<TGrafPolygonList*>(Collection);
  FMap = list ? list->MapSeries() : nullptr;
  FSeries = new TPolygonSeries(nullptr);
  FSeries->FPolygon = this;
  FSeries->SetTag(reinterpret_cast<intptr_t>(this));
  if (FMap) FMap->AddXYPoint(0, 0, "", clDefault);
}

TGrafPolygon::~TGrafPolygon() {
  // The link is cut before the series is deleted, so a notification sent during its destruction
  // finds no polygon and cannot reach the map.
  FSeries->FPolygon = nullptr;
  FSeries->SetTag(0);
  delete FSeries;
}

void TGrafPolygon::Repaint() {
  if (FMap) FMap->RequestRedraw();
}

void TGrafPolygon::SetClosed(bool Value) {
  if (FClosed == Value) return;
  FClosed = Value;
  Repaint();
}

void TGrafPolygon::SetParentBrush(bool Value) {
  if (FParentBrush == Value) return;
  FParentBrush = Value;
  Repaint();
}

void TGrafPolygon::SetParentPen(bool Value) {
  if (FParentPen == Value) return;
  FParentPen = Value;
  Repaint();
}

void TGrafPolygon::SetTransparency(int Value) {
  // Clamping comes before the comparison, so setting 150 on a polygon already at 100 changes
  // nothing and asks for no redraw.
  Value = std::clamp(Value, 0, 100);
  if (FTransparency == Value) return;
  FTransparency = Value;
  Repaint();
}

// The index is checked on each access because a polygon can lack a map or a matching point. Color
// then gives white, Text an empty string and Z gives 0, while the setters do nothing.
TColor TGrafPolygon::Color() const {
  const int i = Index();
  if (!FMap || i < 0 || i >= FMap->PointCount()) return clWhite;
  return FMap->PointColor(TPointIndex::OfSeries(i));
}

TGrafGradient* TGrafPolygon::Gradient() {
  if (!FGradient) FGradient = std::make_unique<TGrafGradient>([this](TObject*) { Repaint(); });
  return FGradient.get();
}

void TGrafPolygon::SetGradient(TGrafGradient* Value) {
  if (!Value) FGradient.reset();
  else Gradient()->Assign(Value);
}

std::string TGrafPolygon::Text() const {
  const int i = Index();
  return FMap && i >= 0 && i < FMap->PointCount() ? FMap->PointLabel(TPointIndex::OfSeries(i)) : std::string();
}

void TGrafPolygon::SetText(const std::string& Value) {
  const int i = Index();
  if (FMap && i >= 0 && i < FMap->PointCount()) FMap->SetPointLabel(TPointIndex::OfSeries(i), Value);
}

double TGrafPolygon::Z() const {
  const int i = Index();
  return FMap && i >= 0 && i < FMap->PointCount() ? FMap->ZValues()->GetValue(TPointIndex::OfSeries(i)) : 0;
}

void TGrafPolygon::SetZ(double Value) {
  const int i = Index();
  if (!FMap || i < 0 || i >= FMap->PointCount()) return;
  FMap->ZValues()->SetValue(TPointIndex::OfSeries(i), Value);
  FMap->RequestRedraw();
}

void TGrafPolygon::AddPoint(double X, double Y) { FSeries->AddXYPoint(X, Y, "", clDefault); }

void TGrafPolygon::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TGrafPolygon*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  FClosed = s->FClosed;
  FParentBrush = s->FParentBrush;
  FParentPen = s->FParentPen;
  FTransparency = s->FTransparency;
  if (s->FGradient) Gradient()->Assign(s->FGradient.get());
  else FGradient.reset();
  FSeries->Assign(s->FSeries);
  // These settings belong to this polygon and are put back after the copy, whatever the source
  // series brought along. The tag in particular must hold this polygon's address, not the
  // source's.
  FSeries->SetTag(reinterpret_cast<intptr_t>(this));
  FSeries->SetShowInLegend(false);
  FSeries->XValues()->SetOrder(loNone);
  SetZ(s->Z());
  SetText(s->Text());
  const int si = s->Index(), i = Index();
  // The raw colour is copied rather than the result of Color(), so a point without a colour of its
  // own does not get the source's computed colour fixed into it.
  if (s->FMap && FMap && si >= 0 && si < s->FMap->PointCount() && i >= 0 && i < FMap->PointCount())
    FMap->SetPointColor(TPointIndex::OfSeries(i), s->FMap->RawPointColor(si));
}

void TGrafPolygon::DefineProperties(TFiler* Filer) {
  TCollectionItem::DefineProperties(Filer);
  // The core's point stream, which refuses a damaged stream before the
  // polygon loses its points.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { FSeries->LoadPointData(s); }, [this](TStream* s) { FSeries->SavePointData(s); },
      FMap && (FMap->ManualData() || FMap->ForceSaveData));
}

// Converts the outline through the map's axes. Without a chart there are no axes to use, so the
// result is what the cache last held, cut or extended to the present number of points.
void TGrafPolygon::CalcScreenPoints(std::vector<TPoint>& Points) {
  const int n = FSeries->PointCount();
  FCache.resize(static_cast<size_t>(n));
  if (FMap && FMap->ParentChart()) {
    TChartAxis* h = FMap->GetHorizAxis();
    TChartAxis* v = FMap->GetVertAxis();
    for (int i = 0; i < n; ++i)
      FCache[static_cast<size_t>(i)] = {h->ValueToPixelX(FSeries->XValues()->GetValue(TPointIndex::OfSeries(i))),
                                        v->ValueToPixelY(FSeries->YValues()->GetValue(TPointIndex::OfSeries(i)))};
  }
  Points = FCache;
}

TRect TGrafPolygon::ScreenBounds() {
  std::vector<TPoint> p;
  CalcScreenPoints(p);
  if (p.empty()) return TRect();
  return BoundsOfPoints(p.data(), static_cast<int>(p.size()) - 1);
}

bool TGrafPolygon::IsVisibleInChart() {
  if (!FMap || !FMap->ParentChart()) return false;
  TCustomAxisPanel* chart = FMap->ParentChart();
  if (!chart->ClipPoints()) return true;
  TChartAxis* h = FMap->GetHorizAxis();
  TChartAxis* v = FMap->GetVertAxis();
  int l = h->ValueToPixelX(FSeries->XValues()->MinValue()), r = h->ValueToPixelX(FSeries->XValues()->MaxValue());
  int t = v->ValueToPixelY(FSeries->YValues()->MaxValue()), b = v->ValueToPixelY(FSeries->YValues()->MinValue());
  // An inverted axis swaps the ends, so they are put in order before the overlap test.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  const TRect& a = chart->ChartArea;
  // The ranges overlap when the smaller right end is not left of the larger left end. For a
  // polygon from 50 to 120 and an area from 100 to 400, min is 120 and max is 100, so it counts as
  // visible. Touching edges count too.
  return std::min(r, a.Right) >= std::max(l, a.Left) && std::min(b, a.Bottom) >= std::max(t, a.Top);
}

void TGrafPolygon::Draw(TCanvas3D* Canvas, int ValueIndex) {
  // IsVisibleInChart also returns false without a map or chart, so the code below can use FMap and
  // its chart unchecked. The point count is tested before it, so it never takes the extremes of an
  // empty outline here.
  if (!FSeries->Active() || FSeries->PointCount() == 0 || !IsVisibleInChart()) return;
  TChartPen* pen = FParentPen ? FMap->Pen() : FSeries->Pen();
  Canvas->ApplyPenWithColor(pen, pen->Color());
  TChartBrush* brush = FParentBrush ? FMap->Brush() : FSeries->Brush();
  // The fill colour is that of the map's point even when the polygon uses its own brush.
  // ValueIndex must therefore be the polygon's own index, as both callers pass it.
  Canvas->ApplyBrush(brush, FMap->PointColor(TPointIndex::OfSeries(ValueIndex)), brush->Color());
  std::vector<TPoint> points;
  CalcScreenPoints(points);
  TCustomAxisPanel* chart = FMap->ParentChart();
  const bool is3D = chart->View3D();
  const int z = is3D ? FMap->ZPixel(ValueIndex) : 0;
  std::unique_ptr<TGrafBlend> blend;
  // Blending has to begin before anything is drawn and end after the outline, so fill, gradient
  // and pen all become transparent together. The area is the outline's bounds projected at depth
  // z.
  if (FTransparency > 0) blend = Canvas->BeginBlending(Canvas->ProjectedRectBounds(ScreenBounds(), z), FTransparency);
  if (FGradient && FGradient->Visible() && chart->ClippingAllowed()) {
    FGradient->DrawInPolygon(Canvas, points, is3D, z);
    // The gradient has already filled the shape. A clear brush lets the polygon call below add
    // only the outline instead of painting over it.
    Canvas->CanvasBrush()->SetStyle(bsClear);
  }
  if (is3D) {
    if (FClosed) Canvas->PolygonWithZ(points, z);
    else Canvas->PolylineWithZ(points, z);
  } else {
    if (FClosed) Canvas->Polygon(points);
    else Canvas->Polyline(points);
  }
  if (blend) Canvas->EndBlending(std::move(blend));
}

// ============================================================================
// TGrafPolygonList

ZV_CLASS_IMPL_NOPROPS(TGrafPolygonList, TOwnedCollection)

TGrafPolygonList::TGrafPolygonList(TPersistent* Owner) : TOwnedCollection(Owner, &TGrafPolygon::StaticClass()) {}

// Null when the owner is not a map. Polygons made in such a list have no FMap, and leaving it
// removes no point.
TMapSeries* TGrafPolygonList::MapSeries() const { return dynamic_cast<TMapSeries*>(GetOwner()); }

TGrafPolygon* TGrafPolygonList::AddPolygon() {
  // The polygon's series has no owner, so it is never in design mode.
  return static_cast<TGrafPolygon*>(Add());
}

void TGrafPolygonList::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  // The index is read before the base handles the notification, because it is what identifies the
  // matching point.
  if (Action == cnExtracting)
    if (TMapSeries* map = MapSeries()) map->PolygonLeaving(Item->Index());
  TOwnedCollection::Notify(Item, Action);
}

void TGrafPolygonList::DeletePolygons(int Index, int Count) {
  // Each deletion moves the rest down, so the same index is deleted again. With 4 polygons, Index
  // 2 and Count 5, two are deleted and the loop stops at the end of the list. The parameter hides
  // the method Count, hence this->.
  for (int i = 0; i < Count && Index < this->Count(); ++i) Delete(Index);
}

// ============================================================================
// TMapSeries

ZV_CLASS_IMPL(TMapSeries, TCustom3DPaletteSeries)

void TMapSeries::DeclareProperties(TClassInfo& c) {
  using S = TMapSeries;
  c.Object<S, TGrafPolygonList>("Shapes", &S::Shapes, &S::SetShapes);
  // The polygons draw with these unless they have their own.
  c.Object<S, TChartBrush>("Brush", &S::Brush, &S::SetBrush);
  c.Object<S, TChartPen>("Pen", &S::Pen, &S::SetPen);
}

TMapSeries::TMapSeries(TComponent* AOwner) : TCustom3DPaletteSeries(AOwner) {
  FShapes = std::make_unique<TGrafPolygonList>(this);
  CalcVisibleRange = false;
  // Points must stay in the order they were added, or point i would no longer belong to polygon i.
  FXValues->SetOrder(loNone);
  SetMainAndOther(FZValues, FXValues, false);
}

namespace {
// The series removes points and polygons together meanwhile.
class TPairedRemoval {
public:
  // While the counter is above zero, PolygonLeaving ignores departing polygons. A count rather
  // than a flag lets guards nest, and the destructor restores it when an exception leaves the
  // scope.
  explicit TPairedRemoval(int& Counter) : FCounter(Counter) { ++FCounter; }
  ~TPairedRemoval() { --FCounter; }
  TPairedRemoval(const TPairedRemoval&) = delete;
  TPairedRemoval& operator=(const TPairedRemoval&) = delete;

private:
  int& FCounter;
};
}  // namespace

TMapSeries::~TMapSeries() {
  if (FParentChart) TChartSeries::SetParentChart(nullptr);
  // The polygons are freed here, while the map is still whole, since each one leaving calls back
  // into PolygonLeaving. The raised counter makes those calls return at once.
  ++FPairedRemoval;
  FShapes.reset();
}

void TMapSeries::PolygonLeaving(int Index) {
  if (FPairedRemoval > 0 || Index < 0 || Index >= PointCount()) return;
  // The base method is called by name. The override would also delete the polygon at this index,
  // which is already on its way out.
  TCustom3DPaletteSeries::RemovePointAt(Index);
}

void TMapSeries::DefineProperties(TFiler* Filer) {
  // Reading a polygon creates its point, so storing the map's points as well would give each
  // polygon two.
  DontSaveData = true;
  ForceSaveData = false;
  TCustom3DPaletteSeries::DefineProperties(Filer);
}

void TMapSeries::CopyPolygons(TMapSeries* Source) {
  for (int i = 0; i < Source->FShapes->Count(); ++i) FShapes->AddPolygon()->Assign(Source->FShapes->Polygon(i));
}

void TMapSeries::SetShapes(TGrafPolygonList* Value) {
  // Assigning the map's own list must stop here, since the next step would empty it before it
  // could be copied. A null list leaves the map empty.
  if (Value == FShapes.get()) return;
  RemoveAllPoints();
  if (Value)
    for (int i = 0; i < Value->Count(); ++i) FShapes->AddPolygon()->Assign(Value->Polygon(i));
  RequestRedraw();
}

void TMapSeries::Assign(TPersistent* Source) {
  TCustom3DPaletteSeries::Assign(Source);
  if (auto* s = dynamic_cast<TMapSeries*>(Source)) {
    // Points the base assignment may have copied have to go first, because CopyPolygons makes a
    // new point with each polygon.
    RemoveAllPoints();
    CopyPolygons(s);
  }
}

void TMapSeries::GetHorizMargins(int& Left, int& Right) {
  TCustom3DPaletteSeries::GetHorizMargins(Left, Right);
  if (Pen()->Visible()) {
    Left += Pen()->Width();
    Right += Pen()->Width();
  }
}

void TMapSeries::GetVertMargins(int& Top, int& Bottom) {
  TCustom3DPaletteSeries::GetVertMargins(Top, Bottom);
  // The bottom gets one pixel more, with or without a pen. A visible pen of width 3 adds 3 at the
  // top and 4 at the bottom.
  ++Bottom;
  if (Pen()->Visible()) {
    Top += Pen()->Width();
    Bottom += Pen()->Width();
  }
}

void TMapSeries::DrawPoint(int Index) {
  if (Index < FShapes->Count() && FParentChart) FShapes->Polygon(Index)->Draw(FParentChart->PanelCanvas(), Index);
}

// Sorts by ascending Z and walks the list backwards, so Z values of 0.2, 0.9 and 0.5 are drawn as
// 0.9, 0.5, 0.2 and the smallest ends up in front. The order among equal values is not fixed. The
// caller has checked FParentChart.
void TMapSeries::DrawByDepth() {
  const int n = FShapes->Count();
  if (n == 0) return;
  std::vector<TGrafPolygon*> sorted;
  for (int i = 0; i < n; ++i) sorted.push_back(FShapes->Polygon(i));
  std::sort(sorted.begin(), sorted.end(), [](TGrafPolygon* a, TGrafPolygon* b) { return a->Z() < b->Z(); });
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) (*it)->Draw(FParentChart->PanelCanvas(), (*it)->Index());
}

void TMapSeries::DrawVisiblePoints() {
  if (!FParentChart) return;
  if (FParentChart->View3D()) {
    DrawByDepth();
    return;
  }
  const int n = std::min(PointCount(), FShapes->Count());
  if (DrawsAscending())
    for (int i = 0; i < n; ++i) DrawPoint(i);
  else
    for (int i = n - 1; i >= 0; --i) DrawPoint(i);
}

void TMapSeries::DrawPointMark(int Index, const std::string& Text, TSeriesMarkPosition& Position) {
  if (Index < FShapes->Count()) {
    const TRect b = FShapes->Polygon(Index)->ScreenBounds();
    // Centres the mark on the outline's bounds. Bounds from 100 to 200 and a mark 40 wide give 150
    // - 20 = 130 as its left edge.
    Position.LeftTop =
        TPoint{(b.Left + b.Right) / 2 - Position.Width / 2, (b.Top + b.Bottom) / 2 - Position.Height / 2};
  }
  TCustom3DPaletteSeries::DrawPointMark(Index, Text, Position);
}

// Empty outlines are skipped, and the first one with points sets the start value. The initial 0
// therefore never competes: the smallest of 3 and 5 is 3. A map with no outline points gives 0.
double TMapSeries::Extreme(bool X, bool Largest) {
  const int n = FShapes->Count();
  double r = 0;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    TPolygonSeries* s = FShapes->Polygon(i)->Points();
    if (s->PointCount() == 0) continue;
    const double v = X ? (Largest ? s->LargestX() : s->SmallestX()) : (Largest ? s->LargestY() : s->SmallestY());
    r = !any ? v : (Largest ? std::max(r, v) : std::min(r, v));
    any = true;
  }
  return r;
}

double TMapSeries::LargestX() { return Extreme(true, true); }
double TMapSeries::LargestY() { return Extreme(false, true); }
double TMapSeries::SmallestX() { return Extreme(true, false); }
double TMapSeries::SmallestY() { return Extreme(false, false); }

void TMapSeries::RemoveAllPoints() {
  TPairedRemoval guard(FPairedRemoval);
  TCustom3DPaletteSeries::RemoveAllPoints();
  // FShapes is null until the constructor makes the list and after the destructor frees it.
  if (FShapes) FShapes->Clear();
}

// The point goes first, then its polygon. Without the guard, removing point 1 of 3 would cost two
// points: deleting polygon 1 would call PolygonLeaving(1), which would remove the old point 2, by
// then moved down to 1.
void TMapSeries::RemovePointAt(int Index) {
  TPairedRemoval guard(FPairedRemoval);
  TCustom3DPaletteSeries::RemovePointAt(Index);
  if (Index < FShapes->Count()) FShapes->Delete(Index);
}

void TMapSeries::RemovePointRange(TPointIndex First, int Number, bool Renumber) {
  TPairedRemoval guard(FPairedRemoval);
  TCustom3DPaletteSeries::RemovePointRange(First, Number, Renumber);
  FShapes->DeletePolygons(First.Index(), Number);
}

void TMapSeries::ExchangePointsAt(int A, int B) {
  TCustom3DPaletteSeries::ExchangePointsAt(A, B);
  if (A == B || A < 0 || B < 0 || A >= FShapes->Count() || B >= FShapes->Count()) return;
  if (A > B) std::swap(A, B);
  TGrafPolygon* pa = FShapes->Polygon(A);
  TGrafPolygon* pb = FShapes->Polygon(B);
  // Two moves make the swap. With polygons 0 1 2 3, A = 1 and B = 3, the first gives 0 3 1 2 and
  // the second 0 3 2 1, so those in between are back in place.
  pb->SetIndex(A);
  pa->SetIndex(B);
  RequestRedraw();
}

// Needs a parent chart and an outline with points; IndexAtPoint checks both before calling.
bool TMapSeries::PolygonInClipRect(TGrafPolygon* P) {
  if (!FParentChart->ClipPoints()) return true;
  const TRect& r = FParentChart->ChartArea;
  TChartAxis* h = GetHorizAxis();
  TChartAxis* v = GetVertAxis();
  TPolygonSeries* s = P->Points();
  const int a = h->ValueToPixelX(s->SmallestX());
  if (a < r.Left || a > r.Right) {
    const int b = h->ValueToPixelX(s->LargestX());
    if (b < r.Left) return false;
    if (b > r.Right && a > r.Right) return false;
  }
  const int c = v->ValueToPixelY(s->LargestY());
  if (c >= r.Top && c <= r.Bottom) return true;
  const int d = v->ValueToPixelY(s->SmallestY());
  // With the larger Y higher on screen, an outline from c = 50 to d = 500 covers an area from 100
  // to 400 with neither end inside. Both tests in the second bracket fail, so it is kept.
  if ((d < r.Top || d > r.Bottom) && (d <= r.Bottom || c >= r.Top)) return false;
  return true;
}

int TMapSeries::IndexAtPoint(int X, int Y) {
  if (!FParentChart) return -1;
  TCanvas3D* canvas = FParentChart->PanelCanvas();
  std::vector<TPoint> points;
  // Runs from the last polygon to the first, so where several lie under the pixel the highest
  // index is returned.
  for (int i = FShapes->Count() - 1; i >= 0; --i) {
    TGrafPolygon* p = FShapes->Polygon(i);
    if (p->Points()->PointCount() == 0 || !PolygonInClipRect(p)) continue;
    // Each polygon starts from fresh copies, because UnprojectPoint changes them for that
    // polygon's own depth.
    int x = X, y = Y;
    if (i < PointCount()) canvas->UnprojectPoint(x, y, ZPixel(i));
    p->CalcScreenPoints(points);
    if (PointInsidePolygon(TPoint{x, y}, points)) return i;
  }
  return -1;
}

namespace {
// X[i] and Y[i] form one outline point. Both lists must be equally long, since AddSampleShape
// counts by X alone.
struct TSampleShape {
  char Letter;
  std::vector<int> X, Y;
};
const std::vector<TSampleShape>& SampleShapes() {
  static const std::vector<TSampleShape> shapes = {
      {'A', {1, 3, 4, 4, 5, 5, 6, 6, 4, 3, 2, 1, 2, 2}, {7, 5, 5, 7, 8, 9, 10, 11, 11, 12, 12, 11, 10, 8}},
      {'B', {5, 7, 8, 8, 7, 6, 5, 4, 4}, {4, 4, 5, 6, 7, 7, 8, 7, 5}},
      {'C',
       {9, 10, 11, 11, 12, 9, 8, 7, 6, 6, 5, 5, 6, 7, 8, 8},
       {5, 6, 6, 7, 8, 11, 11, 12, 11, 10, 9, 8, 7, 7, 6, 5}},
      {'D', {12, 14, 15, 14, 13, 12, 11, 11}, {5, 5, 6, 7, 7, 8, 7, 6}},
      {'E', {4, 6, 7, 7, 6, 6, 5, 4, 3, 3, 2}, {11, 11, 12, 13, 14, 15, 16, 16, 15, 14, 13}},
      {'F', {7, 8, 9, 11, 10, 8, 7, 6, 5, 5, 6, 6}, {13, 14, 14, 16, 17, 17, 18, 18, 17, 16, 15, 14}},
      {'G', {10, 12, 12, 14, 13, 11, 9, 8, 7, 7, 8, 9}, {10, 12, 13, 15, 16, 16, 14, 14, 13, 12, 11, 11}},
      {'H', {17, 19, 18, 18, 17, 15, 14, 13, 15, 16}, {11, 13, 14, 16, 17, 15, 15, 14, 12, 12}},
      {'I',
       {15, 16, 17, 16, 15, 14, 14, 13, 12, 11, 10, 11, 12, 13, 14},
       {6, 6, 7, 8, 8, 9, 10, 11, 12, 11, 10, 9, 8, 7, 7}},
      {'J', {15, 16, 16, 17, 17, 16, 15, 13, 12, 12, 14, 14}, {8, 8, 9, 10, 11, 12, 12, 14, 13, 12, 10, 9}},
      {'K', {17, 19, 20, 20, 19, 17, 16, 16, 17, 16}, {5, 5, 6, 8, 8, 10, 9, 8, 7, 6}},
      {'L', {19, 20, 21, 21, 19, 17, 17}, {8, 8, 9, 11, 13, 11, 10}},
  };
  return shapes;
}
}  // namespace

void TMapSeries::AddSampleShape(int Shape) {
  const TSampleShape& s = SampleShapes()[static_cast<size_t>(Shape)];
  int dx = 0, dy = 0;
  // Once the map holds more than twelve points, new shapes are shifted by 0 to 11 on each axis, so
  // repeats of a letter are spread out.
  if (PointCount() > DefaultSampleCount()) {
    dx = NextRandom(12);
    dy = NextRandom(12);
  }
  TGrafPolygon* p = FShapes->AddPolygon();
  TPolygonSeries* series = p->Points();
  series->SuspendUpdates();
  try {
    for (size_t i = 0; i < s.X.size(); ++i) p->AddPoint(s.X[i] + dx, s.Y[i] + dy);
  } catch (...) {
    // Updates are resumed on the failing path too, or the series would stay suspended after the
    // exception.
    series->ResumeUpdates();
    throw;
  }
  series->ResumeUpdates();
  p->SetText(std::string(1, s.Letter));
  // Dividing by 1000.0 keeps the fraction: 437 becomes 0.437, and the range is 0 to 0.999.
  p->SetZ(NextRandom(1000) / 1000.0);
}

void TMapSeries::GenerateRandomPoints(int Count, bool) {
  // The 12 is the number of entries in SampleShapes and has to change with it. A count of 14 gives
  // A to L, then A and B again.
  for (int k = 0; k < Count; ++k) AddSampleShape(k % 12);
}

void TMapSeries::EnumGalleryStyles(const std::function<void(const std::string&)>& Proc) {
  TCustom3DPaletteSeries::EnumGalleryStyles(Proc);
  // This name follows the base's own, so its index depends on how many the base announces.
  // ApplyGalleryStyle expects it at 2.
  Proc(GrafMsgColors);
}

void TMapSeries::ApplyGalleryStyle(TChartSeries* Series, int Index) {
  if (Index == 2) Series->SetColorEachPoint(true);
  else TCustom3DPaletteSeries::ApplyGalleryStyle(Series, Index);
}

void TMapSeries::ApplyGallery3D(bool Value) {
  // Only the 3D case goes to the base. A flat miniature just switches the chart's 3D view off.
  if (Value) TCustom3DPaletteSeries::ApplyGallery3D(Value);
  else if (FParentChart) FParentChart->SetView3D(false);
}

void TMapSeries::SetupGalleryPreview(bool Enabled) {
  TCustom3DPaletteSeries::SetupGalleryPreview(Enabled);
  // The grey is stored in each polygon's map point and so takes the place of its palette colour.
  if (!Enabled)
    for (int i = 0; i < FShapes->Count(); ++i) FShapes->Polygon(i)->SetColor(static_cast<TColor>(0xC0C0C0));
}

namespace {

void StartMapSeries() {
  RegisterSeriesType(&TMapSeries::StaticClass(), &GrafMsgExMap, &GrafMsgExtended, 1);
  // The polygon and list classes are registered beside the series because both occur in its stored
  // Shapes property.
  RegisterClasses({&TGrafPolygon::StaticClass(), &TGrafPolygonList::StaticClass()});
}

void EndMapSeries() { UnregisterSeriesTypes({&TMapSeries::StaticClass()}); }

TRegistrationUnit MapSeriesUnit(StartMapSeries, EndMapSeries);

}  // namespace

void RegisterMapSeriesType() { MapSeriesUnit.Start(); }

void UnregisterMapSeriesType() { MapSeriesUnit.End(); }
