// The axis panel: the chart panel that owns axes, series and tools, answers
// their queries, allocates colours, pages through points and refills series.
#include "chart/core/engine_axis_panel.h"

#include <cmath>

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/format.h"
#include "platform/ui/exchange/streaming.h"

// Implements the non-painting half of a chart panel: it builds and frees the axes, series list and
// tools, and answers the questions that the axes, legend and paging code ask of the series. Nearly
// every query walks FSeriesList afresh and caches nothing, so its answer follows the current list
// and each series' active state. Paging ties several methods together: PageCount derives the pages
// from point counts, SetPage clamps to it, and AxisValueExtreme narrows an axis to the current
// page. Changes to the list are announced to listeners through AnnounceSeriesEvent. When a chart
// is read from a stream, the series groups wait in FStoredGroups until their member series exist.
ZV_CLASS_IMPL(TCustomAxisPanel, TCustomGrafPanelExtended)

void TCustomAxisPanel::DeclareProperties(TClassInfo& c) {
  using P = TCustomAxisPanel;
  // The last argument of the plain properties repeats the starting value of the matching field in
  // the header, here 15 for FChart3DPercent. Change the two together.
  c.Integer<P>("Chart3DPercent", &P::Chart3DPercent, &P::SetChart3DPercent, 15);
  c.Boolean<P>("AxisBehind", &P::AxisBehind, &P::SetAxisBehind, true);
  c.Boolean<P>("AxisVisible", &P::AxisVisible, &P::SetAxisVisible, true);
  c.Boolean<P>("ClipPoints", &P::ClipPoints, &P::SetClipPoints, true);
  // An empty collection is reported as not stored.
  c.Object<P, TChartCustomAxes>("CustomAxes", &P::CustomAxes, &P::SetCustomAxes).WithStored([](TObject* o) {
    return static_cast<P*>(o)->CustomAxes()->Count() > 0;
  });
  c.Object<P, TChartAxis>("BottomAxis", &P::BottomAxis, &P::SetBottomAxis);
  // The getter returns TChartDepthAxis*, so a lambda converts it to the TChartAxis* this property
  // is declared with.
  c.Object<P, TChartAxis>(
      "DepthAxis", [](P* p) -> TChartAxis* { return p->DepthAxis(); }, &P::SetDepthAxis);
  c.Object<P, TChartAxis>(
      "DepthTopAxis", [](P* p) -> TChartAxis* { return p->DepthTopAxis(); }, &P::SetDepthTopAxis);
  c.Object<P, TChartAxis>("LeftAxis", &P::LeftAxis, &P::SetLeftAxis);
  c.Integer<P>("MaxPointsPerPage", &P::MaxPointsPerPage, &P::SetMaxPointsPerPage, 0);
  c.Integer<P>("Page", &P::Page, &P::SetPage, 1);
  c.Object<P, TChartAxis>("RightAxis", &P::RightAxis, &P::SetRightAxis);
  c.Boolean<P>("ScaleLastPage", &P::ScaleLastPage, &P::SetScaleLastPage, true);
  c.Object<P, TChartAxis>("TopAxis", &P::TopAxis, &P::SetTopAxis);
  c.Boolean<P>("View3DWalls", &P::View3DWalls, &P::SetView3DWalls, true);
}

TCustomAxisPanel::TCustomAxisPanel(TComponent* AOwner) : TCustomGrafPanelExtended(AOwner) {
  EngineUnitStartup();
  // The setters used below run on a half-built panel, so repainting stays off until the last line
  // of the constructor.
  RepaintOnChange = false;
  // The lists come before the axes: each axis joins FAxes as it is created, and the loop at the
  // end reaches the axes through that list.
  FTools = std::make_unique<TChartTools>(this);
  FSeriesList = std::make_unique<TChartSeriesList>(this);
  FAxes = std::make_unique<TChartAxes>(this);
  FCustomAxes = std::make_unique<TChartCustomAxes>(this);

  // The standard axes join the axes list in this order (bottom, top, left,
  // right, depth, depth top); IsCustomAxis counts on it. Z positions are
  // percent of the chart's depth: the top and right axes and their grids sit
  // at the back wall (100).
  FBottomAxis = new TChartAxis(this, true);
  FBottomAxis->FHorizontal = true;
  FTopAxis = new TChartAxis(this, true);
  FTopAxis->FHorizontal = true;
  FTopAxis->FOtherSide = true;
  FTopAxis->FZPosition = 100;
  FTopAxis->FGrid->SetZPosition(100);
  // The default moves together with the value, so 100 is the resting position for this grid and
  // not a changed setting. The right axis' grid and the title angles are set up in the same pairs.
  FTopAxis->FGrid->ZPositionDefault = 100;
  FLeftAxis = new TChartAxis(this, true);
  // The left title reads upward, the right one downward.
  FLeftAxis->FTitle->SetAngle(90);
  FLeftAxis->FTitle->DefaultAngle = 90;
  FRightAxis = new TChartAxis(this, true);
  FRightAxis->FTitle->SetAngle(270);
  FRightAxis->FTitle->DefaultAngle = 270;
  FRightAxis->FOtherSide = true;
  FRightAxis->FZPosition = 100;
  FRightAxis->FGrid->SetZPosition(100);
  FRightAxis->FGrid->ZPositionDefault = 100;
  FDepthAxis = new TChartDepthAxis(this, true);
  // Both depth axes start hidden; the other four keep the visibility an axis is created with.
  FDepthAxis->FVisible = false;
  FDepthAxis->RunsAlongDepth = true;
  FDepthAxis->FOtherSide = true;
  FDepthTopAxis = new TChartDepthAxis(this, true);
  FDepthTopAxis->FVisible = false;
  FDepthTopAxis->RunsAlongDepth = true;
  // Runs after the flags above are set, so that each axis chooses with its final direction and
  // side.
  for (TChartAxis* axis : *FAxes) axis->ChooseMappingFunctions();
  FPage = 1;
  FScaleLastPage = true;
  RepaintOnChange = true;
}

TCustomAxisPanel::~TCustomAxisPanel() {
  Destroying();
  RepaintOnChange = false;
  // A null class matches every series, so this empties the list.
  DestroySeriesOfClass(nullptr);
  // The order of the teardown matters: series first (they refer to the axes),
  // then the tools' axis references, then the axes, so that nothing being
  // freed is reached through a pointer another object still holds.
  for (TGrafCustomTool* tool : *FTools)
    if (auto* axisTool = dynamic_cast<TGrafCustomToolAxis*>(tool)) axisTool->ClearAxisReference();
  FTools->Clear();
  FAxes->Clear();
  // The axes went with the list, so the plain pointers are cleared before the remaining members
  // are released.
  FTopAxis = FBottomAxis = FLeftAxis = FRightAxis = nullptr;
  FDepthAxis = FDepthTopAxis = nullptr;
  FCustomAxes.reset();
  FSeriesList.reset();
  DesignerLink.reset();
  FTools.reset();
  FAxes.reset();
  GiveBackKeptValues(this);
}

// ---- Hooks ---------------------------------------------------------------------------------------

void TCustomAxisPanel::FireAfterDraw() {
  if (OnAfterDraw) OnAfterDraw(this);
}

void TCustomAxisPanel::FireBeforeDrawAxes() {
  if (OnBeforeDrawAxes) OnBeforeDrawAxes(this);
}

void TCustomAxisPanel::FireBeforeDrawChart() {
  if (OnBeforeDrawChart) OnBeforeDrawChart(this);
}

void TCustomAxisPanel::FireBeforeDrawSeries() {
  if (OnBeforeDrawSeries) OnBeforeDrawSeries(this);
}

std::string TCustomAxisPanel::ValueLegendText(TChartSeries*, int) { return ""; }

void TCustomAxisPanel::PaintLegendBox(const TRect& R) {
  TCanvas3D* canvas = PanelCanvas();
  canvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
  // A symbol in the legend's own colour would vanish into it: it gets an
  // outline (white on a black legend).
  if (canvas->CanvasBrush()->Color() == LegendColor) {
    // Pen colour and brush style are saved here and put back below, because the caller goes on
    // drawing with the same canvas.
    const TColor oldPen = canvas->CanvasPen()->Color();
    const TBrushStyle oldStyle = canvas->CanvasBrush()->Style();
    if (canvas->CanvasBrush()->Color() == clBlack) canvas->CanvasPen()->SetColor(clWhite);
    // With a clear brush the second rectangle draws only the outline and leaves the fill from the
    // first one in place.
    canvas->CanvasBrush()->SetStyle(bsClear);
    canvas->Rectangle(R.Left, R.Top, R.Right, R.Bottom);
    canvas->CanvasBrush()->SetStyle(oldStyle);
    canvas->CanvasPen()->SetColor(oldPen);
  }
}

// ---- Series list ------------------------------------------------------------------------------------

int TCustomAxisPanel::ActiveSeriesCount() const {
  int n = 0;
  for (TChartSeries* s : *FSeriesList)
    if (s->Active()) ++n;
  return n;
}

TChartSeries* TCustomAxisPanel::AttachSeries(TChartSeries* Series) {
  // A null series passes straight through, so the result of a failed cast can be handed in
  // directly.
  if (Series) Series->SetParentChart(this);
  return Series;
}

TChartSeries* TCustomAxisPanel::CreateAndAttachSeries(TClass SeriesClass) {
  auto* series = dynamic_cast<TChartSeries*>(CreateComponentOfClass(SeriesClass, Owner()));
  return AttachSeries(series);
}

void TCustomAxisPanel::RegisterSeries(TChartSeries* Series) {
  // A series already in the list is ignored, so registering twice neither duplicates it nor
  // announces it again.
  if (!Series || FSeriesList->IndexOf(Series) >= 0) return;
  // The parent is set before the series' own hook and the listeners run, so both can already reach
  // the chart through the series.
  Series->FParentChart = this;
  Series->SeriesAdded();
  FSeriesList->Add(Series);
  // Sent once the series is in the list, so a listener that reads the list finds it there.
  AnnounceSeriesEvent(Series, seAdd);
  Invalidate();
}

// A series that is not listed gives a negative index, which DetachSeriesAt ignores.
void TCustomAxisPanel::DetachSeries(TChartSeries* Series) { DetachSeriesAt(FSeriesList->IndexOf(Series)); }

void TCustomAxisPanel::DetachSeriesAt(int Index) {
  if (Index < 0 || Index >= FSeriesList->Count()) return;
  TChartSeries* series = FSeriesList->ItemAt(Index);
  // Listeners are told while the series is still in the list and its groups, so they can still
  // look up its position.
  AnnounceSeriesEvent(series, seRemove);
  series->SeriesRemoved();
  FSeriesList->Remove(series);
  // A group holds only series of its own chart.
  FSeriesList->Groups()->RemoveSeries(series);
  Invalidate();
}

void TCustomAxisPanel::DestroySeriesOfClass(TClass SeriesClass) {
  int i = 0;
  while (i < FSeriesList->Count()) {
    TChartSeries* s = FSeriesList->ItemAt(i);
    // The index moves on only past a series that is kept. Clearing the parent must take the series
    // out of the list, so the next one slides into the same slot: with A, B, C and only B
    // matching, B goes at index 1 and C is then examined at index 1. If the series stayed listed,
    // the loop would meet a freed pointer.
    if (!SeriesClass || s->InheritsFrom(SeriesClass)) {
      s->SetParentChart(nullptr);
      delete s;
    } else {
      ++i;
    }
  }
}

void TCustomAxisPanel::ExchangeSeriesAt(int A, int B) {
  // Both pointers are fetched before the exchange, since the indexes name the other series
  // afterwards. The indexes must be valid; ExchangeSeries checks its own before it calls here.
  TChartSeries* a = FSeriesList->ItemAt(A);
  TChartSeries* b = FSeriesList->ItemAt(B);
  FSeriesList->Exchange(A, B);
  if (a->Owner() && a->Owner() == b->Owner()) {
    // Both component indexes are read before either is written, because moving one component
    // shifts others. With a at 2 and b at 5, moving a to 5 pushes b down to 4, and b is then sent
    // to the remembered 2.
    const int ia = a->ComponentIndex(), ib = b->ComponentIndex();
    a->SetComponentIndex(ib);
    b->SetComponentIndex(ia);
  }
  // The order within a group follows the swap only when both series belong to the group found for
  // a.
  const int g = FSeriesList->Groups()->GroupIndexOf(a);
  if (g >= 0) {
    TCustomSeriesList* members = FSeriesList->Groups()->GroupAt(g)->Series();
    const int ga = members->IndexOf(a), gb = members->IndexOf(b);
    if (ga >= 0 && gb >= 0) members->Exchange(ga, gb);
  }
  // A swap concerns two series, so the event names neither.
  AnnounceSeriesEvent(nullptr, seSwap);
  Invalidate();
}

void TCustomAxisPanel::ExchangeSeries(TChartSeries* A, TChartSeries* B) {
  const int ia = FSeriesList->IndexOf(A), ib = FSeriesList->IndexOf(B);
  if (ia >= 0 && ib >= 0) ExchangeSeriesAt(ia, ib);
}

void TCustomAxisPanel::AnnounceSeriesEvent(TChartSeries* Series, int Code) {
  // Without listeners no event is built at all.
  if (NoBroadcast || !Listeners() || Listeners()->Count() == 0) return;
  // The event lives on the stack: a listener may use it during the call but must not keep its
  // address.
  TGrafSeriesEvent event;
  event.Event = Code;
  event.Series = Series;
  NotifyListeners(&event);
}

// ---- Queries -------------------------------------------------------------------------------------

bool TCustomAxisPanel::AxisInUse(TChartAxis* Axis, bool Default) {
  bool any = false, result = false;
  for (TChartSeries* s : *FSeriesList) {
    if (!s->Active()) continue;
    any = true;
    // A series without axes (a pie) takes the whole chart: no axis shows.
    if (!s->HasAxes()) return false;
    result = s->IsOnAxis(Axis);
    if (result) break;
  }
  // Default is returned only when no series is active. ComputeAxisVisibility passes true, so an
  // empty chart still shows its axes.
  return any ? result : Default;
}

bool TCustomAxisPanel::AxisUnused(TChartAxis* Axis) {
  for (TChartSeries* s : *FSeriesList)
    if (s->Active() && s->IsOnAxis(Axis)) return false;
  // A chart without active series counts every axis as unused, whereas AxisInUse leaves that case
  // to its Default argument.
  return true;
}

bool TCustomAxisPanel::ComputeAxisVisibility(TChartAxis* Axis) {
  if (!FAxisVisible || !Axis->Visible()) return false;
  // Depth axes depend on the 3D view alone; the series are not asked.
  return Axis->IsDepthAxis() ? View3D() : AxisInUse(Axis, true);
}

bool TCustomAxisPanel::AxisShown(TChartAxis* Axis) const { return Axis && Axis->ShownNow; }

TChartSeries* TCustomAxisPanel::FirstSeriesOnAxis(TChartAxis* Axis) {
  TChartSeries* any = nullptr;
  for (TChartSeries* s : *FSeriesList) {
    if (!s->IsOnAxis(Axis)) continue;
    if (s->Active()) return s;
    // The first inactive series is remembered as a fallback while the search for an active one
    // goes on.
    if (!any) any = s;
  }
  return any;
}

TChartSeries* TCustomAxisPanel::BiggestSeriesOnAxis(TChartAxis* Axis) {
  bool activeOnAxis = false;
  for (TChartSeries* s : *FSeriesList)
    if (s->Active() && s->IsOnAxis(Axis)) activeOnAxis = true;
  TChartSeries* best = nullptr;
  for (TChartSeries* s : *FSeriesList) {
    if (!s->IsOnAxis(Axis) || (activeOnAxis && !s->Active())) continue;
    // The strict comparison keeps the earlier series when two have the same number of points.
    if (!best || s->PointCount() > best->PointCount()) best = s;
  }
  return best;
}

double TCustomAxisPanel::AxisValueExtreme(TChartAxis* Axis, bool Smallest, bool Horizontal) {
  // The depth axis counts series, not values, unless its labels show values.
  if (Axis->IsDepthAxis()) {
    // Only this label style looks at Z values, and it gives 0 when no series is active. In other
    // styles the range comes from the slots: with MaxZOrder 2 it runs from -0.5 to 2.5, around
    // slots 0, 1 and 2.
    if (Axis->ResolveLabelStyle() == talValue) {
      bool first = true;
      double result = 0;
      for (TChartSeries* s : *FSeriesList) {
        if (!s->Active()) continue;
        const double v = Smallest ? s->SmallestZ() : s->LargestZ();
        if (first || (Smallest ? v < result : v > result)) result = v;
        first = false;
      }
      return result;
    }
    // Series are laid out in depth by their z order; half a slot either side
    // keeps the first and last off the walls.
    return Smallest ? -0.5 : MaxZOrder + 0.5;
  }
  // Points are paged along the axis that carries a series' X values
  // (the other values than the mandatory ones).
  TChartSeries* first = FirstSeriesOnAxis(Axis);
  // With no series on the axis, paging is taken to run horizontally.
  const bool pagingHorizontal = first ? first->IsVertical() : true;
  // Only an axis in the paging direction is cut down to the page; the other direction falls
  // through to the extremes over all points.
  if (FMaxPointsPerPage > 0 && Axis->Horizontal() == pagingHorizontal) {
    TChartSeries* s = BiggestSeriesOnAxis(Axis);
    if (!s || s->PointCount() == 0) return 0;
    int a, b;
    // Sets a and b to the first and last point index of the series' current page.
    s->PageIndexRange(a, b);
    TChartValueList* list = Horizontal ? s->XValues() : s->YValues();
    // Only the two end points of the page are read, so they are its extremes as long as the values
    // ascend with the index.
    const double lo = list->GetValue(TPointIndex::OfSeries(a)), hi = list->GetValue(TPointIndex::OfSeries(b));
    if (Smallest) return lo;
    // Example with 10 points per page and a last page of 4 points with values 20 to 23: the upper
    // end becomes 20 + 3 * 10 / 4 = 27.5. A single point at 20 has no span to stretch, so it gets
    // 20 + 10 / 1 = 30.
    const int n = b - a + 1;
    // A short last page keeps the scale of a full one, so its points do not
    // spread out across the whole axis.
    if (!FScaleLastPage && n < FMaxPointsPerPage)
      return a == b ? lo + static_cast<double>(FMaxPointsPerPage) / n : lo + (hi - lo) * FMaxPointsPerPage / n;
    return hi;
  }
  // When no active series is on the axis, the inactive ones supply the range instead of leaving it
  // at zero.
  bool activeOnAxis = false;
  for (TChartSeries* s : *FSeriesList)
    if (s->Active() && s->IsOnAxis(Axis)) activeOnAxis = true;
  bool found = false;
  double result = 0;
  for (TChartSeries* s : *FSeriesList) {
    if ((activeOnAxis && !s->Active()) || s->PointCount() == 0) continue;
    // A series set to both axes of a direction counts for each of them, even though GetHorizAxis
    // or GetVertAxis names a single axis.
    const bool uses = Horizontal ? (s->GetHorizAxis() == Axis || s->HorizAxis() == aBothHorizAxis)
                                 : (s->GetVertAxis() == Axis || s->VertAxis() == aBothVertAxis);
    if (!uses) continue;
    double v;
    if (Horizontal) v = Smallest ? s->SmallestX() : s->LargestX();
    else v = Smallest ? s->SmallestY() : s->LargestY();
    if (!found || (Smallest ? v < result : v > result)) result = v;
    found = true;
  }
  // Stays 0 when no series with points uses the axis.
  return result;
}

int TCustomAxisPanel::LargestPointCount() const {
  int n = 0;
  for (TChartSeries* s : *FSeriesList)
    if (s->Active()) n = std::max(n, s->PointCount());
  return n;
}

int TCustomAxisPanel::WidestSeriesMark() {
  int result = 0;
  for (TChartSeries* s : *FSeriesList) {
    if (!s->Active()) continue;
    // Text widths depend on the canvas font, so each series' mark font is applied before its marks
    // are measured.
    PanelCanvas()->ApplyFont(s->Marks()->Font());
    result = std::max(result, s->WidestVisibleMark());
  }
  return result;
}

int TCustomAxisPanel::WidestLabelWidth() {
  int result = 0;
  for (TChartSeries* s : *FSeriesList)
    for (int i = 0; i < s->Labels()->Count(); ++i) {
      // WidestLineWidth insists on returning a line count, which is not needed here.
      int lines = 0;
      result = std::max(result, WidestLineWidth(s->PointLabel(TPointIndex::OfSeries(i)), lines));
    }
  return result;
}

int TCustomAxisPanel::WidestLineWidth(const std::string& Text, int& LineCount) {
  LineCount = 0;
  if (Text.empty()) return 0;
  int widest = 0;
  size_t start = 0;
  while (start <= Text.size()) {
    const size_t end = Text.find(LineSeparator, start);
    const std::string line = Text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // A separator at the very end adds no empty line, while one in the middle does. Writing / for
    // the separator, "A/" counts 1 line and "A//B" counts 3.
    if (end == std::string::npos && line.empty()) break;
    ++LineCount;
    widest = std::max(widest, PanelCanvas()->TextWidth(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return widest;
}

TChartSeries* TCustomAxisPanel::LegendSeriesAt(int Row, bool OnlyActive) {
  if (Row < 0) return nullptr;
  int n = 0;
  for (TChartSeries* s : *FSeriesList) {
    // Skipped series take no row: if the first series is kept out of the legend, row 0 is the
    // second.
    if (!s->ShowInLegend() || (OnlyActive && !s->Active())) continue;
    if (n == Row) return s;
    ++n;
  }
  return nullptr;
}

std::string TCustomAxisPanel::LegendSeriesTitle(int Row, bool OnlyActive) {
  TChartSeries* s = LegendSeriesAt(Row, OnlyActive);
  if (!s) return "";
  return s->Title().empty() ? s->Name() : s->Title();
}

bool TCustomAxisPanel::CheckMouseOverSeries(int X, int Y) {
  bool result = false;
  std::vector<TChartSeries*> items(FSeriesList->begin(), FSeriesList->end());
  // Last series first (it is drawn on top); a copy of the list because a
  // handler may add or remove series. Every series is asked, not only the
  // first hit, so that each can clear its own hover state.
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if ((*it)->Active() && (*it)->TrackMouse(X, Y)) result = true;
  return result;
}

void TCustomAxisPanel::NotifyTools(int Code) {
  // The loop runs over a copy because handlers may change the list. The IndexOf test must stay
  // ahead of Active(), as it only compares pointers and so never touches a deleted tool.
  std::vector<TGrafCustomTool*> tools(FTools->begin(), FTools->end());
  for (TGrafCustomTool* t : tools)
    // A tool may delete another from its handler: skip those no longer listed.
    if (FTools->IndexOf(t) >= 0 && t->Active()) t->HandleChartEvent(Code);
}

// ---- Colours -----------------------------------------------------------------------------------------

TColor TCustomAxisPanel::PaletteColor(int Index) const {
  // With three colours, index 4 gives colour 1. Index must not be negative, because the cast would
  // turn it into a huge number.
  if (!FColorPalette.empty()) return FColorPalette[static_cast<size_t>(Index) % FColorPalette.size()];
  return DefaultPaletteColor(Index);
}

TColor TCustomAxisPanel::NextFreeColor(bool CheckBackground, TChartSeries* Series) {
  // The index of the last colour in the palette that PaletteColor will use, the chart's own or the
  // library's.
  const int last = static_cast<int>(FColorPalette.empty() ? ::ColorPalette.size() : FColorPalette.size()) - 1;
  for (int i = 0; i <= last; ++i) {
    const TColor c = PaletteColor(i);
    if (ColorIsFree(c, CheckBackground, Series)) return c;
  }
  // Every colour is taken, so the last is reused; the max keeps the index from being -1 for an
  // empty palette.
  return PaletteColor(std::max(last, 0));
}

void TCustomAxisPanel::RecolorAutoSeries() {
  // A stored clDefault marks a series without a colour of its own. Each receives its colour before
  // the next is looked at, and the series is passed along so that it does not compete with itself.
  for (TChartSeries* s : *FSeriesList)
    if (s->StoredColor() == clDefault) s->SetAutomaticColor(NextFreeColor(true, s));
}

// ---- Paging ----------------------------------------------------------------------------------------

int TCustomAxisPanel::PageCount() {
  if (FMaxPointsPerPage < 1 || FSeriesList->Count() == 0) return 1;
  auto pagesOf = [this](TChartAxis* axis) {
    int n = 0;
    for (TChartSeries* s : *FSeriesList)
      if (s->Active() && s->IsOnAxis(axis)) n = std::max(n, s->PointCount());
    // Rounds up: with 10 points per page, 25 points give (25 + 9) / 10 = 3 pages and 20 points
    // give 29 / 10 = 2. An axis without points still counts as one page.
    return n == 0 ? 1 : (n + FMaxPointsPerPage - 1) / FMaxPointsPerPage;
  };
  // Paging runs along the axis of the X values, judged by the first series.
  if (FSeriesList->ItemAt(0)->IsVertical()) return std::max(pagesOf(FTopAxis), pagesOf(FBottomAxis));
  return std::max(pagesOf(FLeftAxis), pagesOf(FRightAxis));
}

void TCustomAxisPanel::SetPage(int Value) {
  // Out-of-range pages are clamped, not refused: with 3 pages, 9 becomes 3 and 0 becomes 1. A
  // request that ends on the current page sends no event.
  Value = std::max(1, std::min(Value, PageCount()));
  if (Value == FPage) return;
  // Stored before anyone is told, so listeners and OnPageChange already read the new page.
  FPage = Value;
  Invalidate();
  if (Listeners() && Listeners()->Count() > 0) {
    TChartChangePage event;
    NotifyListeners(&event);
  }
  if (OnPageChange) OnPageChange(this);
}

void TCustomAxisPanel::SetMaxPointsPerPage(int Value) {
  // Checked before anything changes, so a refused value leaves the paging as it was.
  if (Value < 0) throw ChartException(GrafMsgMaxPointsPerPageMustBe0);
  ChangeInteger(FMaxPointsPerPage, Value);
  // Larger pages can leave the current one past the end: with 100 points, page 8 at 10 per page
  // becomes page 2 at 50 per page.
  if (PageCount() < FPage) SetPage(PageCount());
  // Sent even when the page number stayed the same, because the number of pages may have changed.
  // If SetPage moved the page just above, listeners hear twice.
  if (Listeners() && Listeners()->Count() > 0) {
    TChartChangePage event;
    NotifyListeners(&event);
  }
}

void TCustomAxisPanel::SetChart3DPercent(int Value) {
  // Out-of-range values raise an exception here, unlike SetPage, which clamps.
  if (Value < 1 || Value > 100) throw Exception(Format(GrafMsg3DEffectPercentMustBeBetweenDAndD, {1, 100}));
  ChangeInteger(FChart3DPercent, Value);
}

void TCustomAxisPanel::PrintPages(int FromPage, int ToPage) {
  TPrinter* printer = Printer();
  if (const std::string title = DocumentTitle(); !title.empty()) printer->SetTitle(title);
  printer->BeginDoc();
  // Printing moves the chart through its real pages, with the usual page events, so the shown page
  // is remembered and restored on both the normal and the failing path.
  const int saved = FPage;
  try {
    if (ToPage == 0) ToPage = PageCount();
    if (FromPage == 0) FromPage = 1;
    const TRect r = CalcPrintRect();
    for (int p = FromPage; p <= ToPage; ++p) {
      SetPage(p);
      PrintRectOnPrinterCanvas(r);
      // A new sheet is started only between pages: printing 2 to 4 asks for two, and no blank
      // sheet follows the last page.
      if (p < ToPage) printer->NewPage();
    }
  } catch (...) {
    printer->Abort();
    // EndDoc is called only if the job is still open after Abort.
    if (printer->Printing()) printer->EndDoc();
    SetPage(saved);
    throw;
  }
  SetPage(saved);
  printer->EndDoc();
}

// ---- Sources ----------------------------------------------------------------------------------------

void TCustomAxisPanel::RejectCircularSource(TChartSeries* Destination, TChartSeries* Source) {
  std::vector<TChartSeries*> seen;
  // A std::function, because the lambda has to call itself.
  std::function<void(TChartSeries*)> check = [&](TChartSeries* s) {
    // A source that is not a series arrives here as null and ends that branch of the walk.
    if (!s) return;
    // For example, if Source is fed by C and C by Destination, the walk reaches Destination
    // through C and throws.
    if (s == Destination) throw ChartException(GrafMsgCircularSeriesDependencesAreNotAllowed);
    if (std::find(seen.begin(), seen.end(), s) != seen.end()) return;
    seen.push_back(s);
    for (int i = 0; i < s->DataSources()->Count(); ++i) check(dynamic_cast<TChartSeries*>(s->DataSources()->Items(i)));
  };
  if (!Source) return;
  for (int i = 0; i < Source->DataSources()->Count(); ++i) {
    // The chain of sources is walked once per series (seen), so a diamond of
    // sources costs no more than a line, and a loop back to Destination is found.
    seen.push_back(Source);
    check(dynamic_cast<TChartSeries*>(Source->DataSources()->Items(i)));
  }
}

bool TCustomAxisPanel::AcceptsDataSource(TChartSeries* Series, TComponent* Source) {
  if (Series->AcceptsAsSource(Source)) return true;
  auto* src = dynamic_cast<TGrafSeriesSource*>(Source);
  return src && src->SourceAvailable(this);
}

void TCustomAxisPanel::DataSourceRemoved(TChartSeries* Series, TComponent* Source) {
  auto* src = dynamic_cast<TGrafSeriesSource*>(Source);
  // The source component is released only while it is still the series' current data source, so
  // this has to be called before the series drops it.
  if (src && Series->DataSource() == Source) src->SetSeries(nullptr);
}

void TCustomAxisPanel::RefreshSeriesData(TChartSeries* Series) {
  // A series still being read from a stream is left alone, since its source and points may not
  // have arrived yet.
  if (!Series || Series->ComponentState().Contains(csLoading)) return;
  TComponent* source = Series->DataSource();
  // At most one branch applies, in this order: another series is copied, an active source
  // component loads, a function that needs no source computes, and sample data comes last. An
  // inactive source component leaves the points untouched; it does not fall through to sample
  // data.
  if (auto* s = dynamic_cast<TChartSeries*>(source)) {
    Series->CopyValuesFrom(s);
  } else if (auto* src = dynamic_cast<TGrafSeriesSource*>(source)) {
    if (src->Active()) src->Load();
  } else if (!source && Series->FunctionType() && Series->FunctionType()->NoSourceRequired) {
    // Updates are suspended so that clearing and recomputing count as one change. Every suspend
    // needs its resume, hence the second call in the catch block before rethrowing.
    Series->SuspendUpdates();
    try {
      Series->RemoveAllPoints();
      Series->FunctionType()->ComputeFrom(nullptr);
    } catch (...) {
      Series->ResumeUpdates();
      throw;
    }
    Series->ResumeUpdates();
  } else if (!source && !Series->ManualData() && Series->SampleDataAllowed()) {
    // Reached only without a source, and never for a series whose data was entered by hand.
    Series->LoadDemoData(0);
  }
}

// ---- Properties ---------------------------------------------------------------------------------------

void TCustomAxisPanel::SetAxisBehind(bool Value) { ChangeBoolean(FAxisBehind, Value); }
void TCustomAxisPanel::SetAxisVisible(bool Value) { ChangeBoolean(FAxisVisible, Value); }
void TCustomAxisPanel::SetClipPoints(bool Value) { ChangeBoolean(FClipPoints, Value); }
void TCustomAxisPanel::SetView3DWalls(bool Value) { ChangeBoolean(FView3DWalls, Value); }
void TCustomAxisPanel::SetScaleLastPage(bool Value) { ChangeBoolean(FScaleLastPage, Value); }

void TCustomAxisPanel::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TCustomAxisPanel*>(Source)) {
    // Settings are copied straight into the fields, past the setters, so no page event is sent
    // along the way.
    FChart3DPercent = other->FChart3DPercent;
    FAxisBehind = other->FAxisBehind;
    FAxisVisible = other->FAxisVisible;
    // Axes are copied by content: each panel keeps its own axis objects, so pointers to them stay
    // valid.
    FBottomAxis->Assign(other->FBottomAxis);
    FTopAxis->Assign(other->FTopAxis);
    FLeftAxis->Assign(other->FLeftAxis);
    FRightAxis->Assign(other->FRightAxis);
    FDepthAxis->Assign(other->FDepthAxis);
    FDepthTopAxis->Assign(other->FDepthTopAxis);
    FClipPoints = other->FClipPoints;
    FColorPalette = other->FColorPalette;
    FCustomAxes->Assign(other->FCustomAxes.get());
    FMaxPointsPerPage = other->FMaxPointsPerPage;
    FPage = other->FPage;
    FScaleLastPage = other->FScaleLastPage;
    FView3DWalls = other->FView3DWalls;
  }
  // Runs for every kind of source, so one that is not an axis panel is left entirely to the base
  // class.
  TCustomGrafPanelExtended::Assign(Source);
}

void TCustomAxisPanel::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TCustomGrafPanelExtended::GetChildren(Proc, Root);
  // A copy, so that Proc may change the series list while it runs.
  std::vector<TChartSeries*> items(FSeriesList->begin(), FSeriesList->end());
  for (TChartSeries* s : items)
    if (!s->Internal) Proc(s);
}

void TCustomAxisPanel::DefineProperties(TFiler* Filer) {
  TCustomGrafPanelExtended::DefineProperties(Filer);
  TSeriesGroups* groups = FSeriesList->Groups();
  // The groups are written only when there are some. Reading does not fill the live groups,
  // because the series they refer to may not have been read yet; ReadState hands them over later.
  Filer->DefineProperty(
      "SeriesGroups",
      [this](TReader* r) {
        if (FStoredGroups) throw EReadError("Series groups stored twice");
        // Read into a local object first, so FStoredGroups is set only after the whole collection
        // was read.
        auto stored = std::make_unique<TSeriesGroups>(nullptr);
        r->ReadCollection(stored.get());
        FStoredGroups = std::move(stored);
      },
      [groups](TWriter* w) { w->WriteCollection(groups); }, groups->Count() > 0);
}

void TCustomAxisPanel::ReadState(TReader* Reader) {
  // Drops anything left from an earlier read, which would otherwise trigger the "stored twice"
  // error.
  FStoredGroups.reset();
  try {
    // Must come first: it reads the properties, which fills FStoredGroups, and the child series
    // that the groups are matched with.
    TCustomGrafPanelExtended::ReadState(Reader);
    // The members are among the series just read as children.
    if (FStoredGroups) FSeriesList->Groups()->TakeStored(*FStoredGroups, *Reader);
  } catch (...) {
    FStoredGroups.reset();
    throw;
  }
  // The stored copy has served its purpose once the live groups have taken it over.
  FStoredGroups.reset();
}

void TCustomAxisPanel::CMMouseLeave(TMessage& M) {
  TCustomGrafPanelExtended::CMMouseLeave(M);
  // Tools hear of the leave after the panel's own handling, and NotifyTools passes it to active
  // tools only.
  NotifyTools(cteMouseLeave);
}
