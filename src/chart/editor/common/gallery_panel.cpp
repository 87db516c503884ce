// The gallery panel: a grid of miniature charts, one per type or style, to pick one from.
#include "chart/editor/common/gallery_panel.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas.h"
#include "chart/core/canvas_routines.h"
#include "chart/core/utilities.h"
#include "chart/editor/common/published_controls.h"
#include "chart/series/line_series.h"
#include "platform/ui/application/messages.h"
#include "platform/ui/controls/graphicctrls.h"

// Fills a panel with miniature charts built from the series type registry, keeps one of them
// selected and reports the choice through events. CreateGalleryPage clears the panel, adds a chart
// per matching type and ends in UpdateSelection, which gives the charts their look; clicks, focus
// and arrow keys come back through SelectChart. A hand cursor marks a miniature that can be
// chosen, and the selection, key and hover code test for it. ShowSubGallery opens a second panel
// in a pop-up, and the picked style's index travels back in the chart's Tag.
bool TGalleryChart::ShowLabelsWhenMaximized = true;

namespace {

// Breaks a description into title lines at CR, LF or CR LF. An empty line survives only when a CR
// ends it: "A\r\rB" gives "A", "" and "B", while "A\n\nB" gives "A" and "B". A break at the very
// end adds no line, and empty text gives one empty line.
std::vector<std::string> SplitLines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // The loop runs one step past the last character so that text with no closing break is still
  // pushed as a line.
  for (size_t i = 0; i <= Text.size(); ++i)
    if (i == Text.size() || Text[i] == '\r' || Text[i] == '\n') {
      if (i > start || (i < Text.size() && Text[i] == '\r')) lines.push_back(Text.substr(start, i - start));
      // The LF of a CR LF pair is stepped over here, so the pair counts as one break.
      if (i < Text.size() && Text[i] == '\r' && i + 1 < Text.size() && Text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  if (lines.empty()) lines.emplace_back();
  return lines;
}

}  // namespace

// ---- Miniatures --------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TGalleryChart, TCustomChart)

TGalleryChart::TGalleryChart(TComponent* AOwner) : TCustomChart(AOwner) {
  Legend()->SetVisible(false);
  LeftAxis()->SetLabels(false);
  BottomAxis()->SetLabels(false);
  Title()->Font()->SetColor(clNavy);
  Zoom()->SetAnimated(true);
  View3DOptions()->SetOrthogonal(false);
  View3DOptions()->SetZoom(90);
  View3DOptions()->SetPerspective(55);
  // The panel's setting is read once, at creation. These angles match the plain look that
  // PlainChart goes back to, so a new miniature needs no further turning until it is highlighted.
  if (auto* panel = dynamic_cast<TChartGalleryPanel*>(AOwner); panel && panel->FocusRotation()) {
    // A chart turned a little shows its 3D shape as a thumbnail.
    View3DOptions()->SetRotation(335);
    View3DOptions()->SetElevation(350);
  }
  SetChart3DPercent(100);
  SetClipPoints(false);
  if (Frame()) Frame()->SetVisible(false);
  SetBevelWidth(2);
  SetBevelOuter(bvNone);
  for (TChartWall* wall : {LeftWall(), BottomWall()}) {
    wall->SetColor(clWhite);
    wall->SetSize(4);
    wall->Pen()->SetColor(clGray);
  }
  // Runs at the end of a drawing pass; the smoothing path makes passes of its own, which
  // AfterDrawHook has to tell apart by FBusy.
  OnAfterDraw = [this](TObject*) { AfterDrawHook(); };
}

TChartGalleryPanel* TGalleryChart::GalleryPanel() const { return dynamic_cast<TChartGalleryPanel*>(Owner()); }

// Switching smoothing off also hides the axis labels. Switching it on leaves them alone, because
// DrawOnCanvas shows them just for its large picture and then puts the flags back.
void TGalleryChart::SetSmooth(bool Value) {
  FSmooth = Value;
  if (!Value) {
    LeftAxis()->SetLabels(false);
    BottomAxis()->SetLabels(false);
  }
  Invalidate();
}

// Does nothing when the class-wide switch is off or the axes are hidden, so the label flags then
// stay as they are. A chart with no parent form counts as not maximised and loses its labels.
void TGalleryChart::CheckAxisLabels() {
  if (!ShowLabelsWhenMaximized || !AxisVisible()) return;
  TCustomForm* form = GetParentForm();
  const bool maximized = form && form->WindowState() == wsMaximized;
  LeftAxis()->SetLabels(maximized);
  BottomAxis()->SetLabels(maximized);
}

// Measured up from the bottom left, past a visible border and the shadow. Unsmoothed, with a
// height of 100, a 2-pixel border and no shadow, the corner is (6, 98). DrawSubArrow and
// OverSubArrow both start from this point, so the glyph and its hit area move together.
TPoint TGalleryChart::SubArrowCorner() const {
  TChartPen* border = Border();
  const int pen = border && border->Visible() ? border->Width() : 0;
  const int shadow = Shadow() ? Shadow()->LargerSize() : 0;
  // The smoothing path halves the corner (and the border's share of it).
  if (FSmooth) return {4 + pen / 2, (Height() - (pen + shadow)) / 2};
  return {4 + pen, Height() - (pen + shadow)};
}

bool TGalleryChart::OverSubArrow(TPoint P) const {
  const TPoint c = SubArrowCorner();
  // The arrow is hit anywhere in the 12-pixel square above its corner, a
  // bigger target than the 8-pixel glyph.
  return P.X >= c.X && P.X <= c.X + 12 && P.Y >= c.Y - 12 && P.Y <= c.Y;
}

// Draws only for the selected miniature of a panel that offers sub-styles, so both paint paths can
// call it without checking first.
void TGalleryChart::DrawSubArrow(TCanvas* Canvas) {
  TChartGalleryPanel* panel = GalleryPanel();
  if (!Canvas || !panel || !panel->DisplaySub() || panel->SelectedChart != this) return;
  const TPoint c = SubArrowCorner();
  // The pen mode is kept and put back at the end, because a not-XOR pen left on the canvas would
  // change whatever is drawn with it next.
  const TPenMode mode = Canvas->Pen()->Mode();
  // Not-XOR, so that drawing it again over the same picture takes it away.
  Canvas->Pen()->SetMode(pmNotXor);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(clBlack);
  // A small triangle pointing down: with the corner at (4, 100) its points are (4, 92), (11, 92)
  // and (7, 96).
  Canvas->Polygon({{c.X, c.Y - 8}, {c.X + 7, c.Y - 8}, {c.X + 3, c.Y - 4}});
  Canvas->Pen()->SetMode(mode);
}

// Skipped while the smoothing path is at work, or the arrow would land in the large picture and be
// reduced with it. DrawOnCanvas draws it once itself when that path is done.
void TGalleryChart::AfterDrawHook() {
  if (FBusy) return;
  DrawSubArrow(PanelCanvas()->BoundCanvas());
}

// Paints plainly or through the smoothing path. For a cell of 160 by 120 the latter paints a
// picture of 640 by 480, reduces it to 160 by 120, hands it to the 3D canvas and paints the title
// over it. The chart's own properties are changed for the large pass, so they have to be back in
// place however the method ends.
void TGalleryChart::DrawOnCanvas(TCanvas* ACanvas, const TRect& ARect) {
  const int w = ARect.Right - ARect.Left, h = ARect.Bottom - ARect.Top;
  // Smoothed only while the large picture is one a surface holds.
  const TSize large = HeldSurfaceSize(4LL * w, 4LL * h);
  // The plain path also serves a call that arrives while FBusy is set, and cells under 4 pixels.
  // The products are taken in 64 bits, so a huge cell cannot overflow the comparison.
  if (!FSmooth || FBusy || w < 4 || h < 4 || large.cx != 4LL * w || large.cy != 4LL * h) {
    TCustomChart::DrawOnCanvas(ACanvas, ARect);
    return;
  }
  // Drawn four times larger and reduced with a triangle filter. The axis
  // labels show at twice their size (half after the reduction); the title
  // stays out of the large picture and is drawn at its own size afterwards,
  // in the room the larger top margin keeps free.
  FBusy = true;
  const bool leftLabels = LeftAxis()->Labels(), bottomLabels = BottomAxis()->Labels();
  const int leftSize = LeftAxis()->LabelsFont()->Size(), bottomSize = BottomAxis()->LabelsFont()->Size();
  TChartTitle* title = Title();
  const bool titleVisible = title->Visible();
  const bool titleCustom = title->CustomPosition();
  const TRect titleBounds = title->ShapeRect();
  const int marginTop = MarginTop();
  const bool repaint = RepaintOnChange;
  // The property changes below are temporary and must not ask for another paint. For the same
  // reason restore brings this flag back only after the properties themselves.
  RepaintOnChange = false;
  auto restore = [&] {
    SetMarginTop(marginTop);
    LeftAxis()->SetLabels(leftLabels);
    BottomAxis()->SetLabels(bottomLabels);
    LeftAxis()->LabelsFont()->SetSize(leftSize);
    BottomAxis()->LabelsFont()->SetSize(bottomSize);
    title->SetVisible(titleVisible);
    RepaintOnChange = repaint;
    FBusy = false;
  };
  try {
    LeftAxis()->SetLabels(true);
    BottomAxis()->SetLabels(true);
    LeftAxis()->LabelsFont()->SetSize(leftSize * 2);
    BottomAxis()->LabelsFont()->SetSize(bottomSize * 2);
    title->SetVisible(false);
    // Room at the top of the large picture for the title drawn afterwards.
    SetMarginTop(30);
    {
      TBitmap big(4 * w, 4 * h, pf24bit);
      // The bitmap is filled with the chart's colour first, so that anything the chart leaves
      // unpainted blends into the miniature after the reduction.
      big.Canvas()->Brush()->SetColor(Color());
      big.Canvas()->FillRect(Rect(0, 0, 4 * w, 4 * h));
      TCustomChart::DrawOnCanvas(big.Canvas(), Rect(0, 0, 4 * w, 4 * h));
      TBitmap small(w, h, pf24bit);
      SmoothStretchQuality(&big, &small, 1);
      // The drawing canvas is made ready for the chart's own bounds and takes
      // the reduced picture into its buffer; the title goes on top of it.
      TCanvas3D* canvas = PanelCanvas();
      DrawBounds = canvas->PrepareDrawing(ACanvas, View3DOptions(), Color(), View3D(), ARect);
      canvas->BoundCanvas()->Draw(DrawBounds.Left, DrawBounds.Top, &small);
      // The large pass needed the wide top margin; the title is laid out with the chart's real
      // one.
      SetMarginTop(marginTop);
      title->SetVisible(titleVisible);
      // A title placed by hand returns to the bounds read before the large pass.
      if (titleCustom) {
        title->SetLeft(titleBounds.Left);
        title->SetTop(titleBounds.Top);
      }
      // The chart area was last worked out for the large rectangle, so it is computed again for
      // the real bounds before the title is painted.
      AdjustChartArea();
      NormalizeChartRect();
      canvas->SuspendRotation();
      title->PaintTitle();
      canvas->ResumeRotation();
      canvas->FinishDrawing(ACanvas, ControlCanvas(), ARect);
    }
    // The next paint draws again: the pass's buffer is not what a plain
    // paint would leave.
    PanelCanvas()->MarkDirty();
  } catch (...) {
    // The failure may come after the canvas was prepared for the target, so it is attached to the
    // control's canvas again. Restoring before the rethrow matters too: with FBusy left set, later
    // paints would all take the plain path.
    PanelCanvas()->MarkDirty();
    PanelCanvas()->AttachCanvas(ControlCanvas());
    restore();
    throw;
  }
  restore();
  DrawSubArrow(ACanvas);
}

// Paints straight onto the control, outside the chart's drawing pass. Taking the frame away means
// drawing it again in the background colour. Without a window handle there is nothing to paint on.
void TGalleryChart::DrawHoverFrame(bool Hot) {
  if (!HandleAllocated()) return;
  TRect r = ClientRect();
  if (Hot) Frame3D(Canvas(), r, clWhite, clGray, 1);
  else Frame3D(Canvas(), r, Color(), Color(), 1);
}

void TGalleryChart::CMMouseEnter(TMessage& M) {
  TCustomChart::CMMouseEnter(M);
  // A disabled miniature has the crNo cursor and so gets no frame.
  if (Cursor() == crHandPoint) DrawHoverFrame(true);
}

void TGalleryChart::CMMouseLeave(TMessage& M) {
  TCustomChart::CMMouseLeave(M);
  if (Cursor() == crHandPoint) DrawHoverFrame(false);
}

// ---- The list of miniatures ----------------------------------------------------

int TChartList::IndexOf(const TGalleryChart* Chart) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Chart) return static_cast<int>(i);
  return -1;
}

// The items are moved to a local list before the first delete. Code that runs during a chart's
// destruction and walks the list then finds it empty and meets no freed pointer.
void TChartList::Clear() {
  std::vector<TGalleryChart*> items;
  items.swap(FItems);
  for (TGalleryChart* c : items) delete c;
}

// ---- The panel -----------------------------------------------------------------

ZV_CLASS_IMPL(TChartGalleryPanel, TCustomPanelNoCaption)

void TChartGalleryPanel::DeclareProperties(TClassInfo& c) {
  // The last argument of each property below equals the member's initial value in the class;
  // change the two together.
  TCustomPanel::PublishProperties(c, {"BevelInner", "BevelOuter", "BevelWidth", "BorderWidth", "BorderStyle"});
  c.Boolean<TChartGalleryPanel>("DisplaySub", &TChartGalleryPanel::DisplaySub, &TChartGalleryPanel::SetDisplaySub,
                                true);
  c.Boolean<TChartGalleryPanel>("FocusRotation", &TChartGalleryPanel::FocusRotation,
                                &TChartGalleryPanel::SetFocusRotation, true);
  c.Integer<TChartGalleryPanel>("NumRows", &TChartGalleryPanel::NumRows, &TChartGalleryPanel::SetNumRows, 3);
  c.Integer<TChartGalleryPanel>("NumCols", &TChartGalleryPanel::NumCols, &TChartGalleryPanel::SetNumCols, 4);
  c.Boolean<TChartGalleryPanel>("Smooth", &TChartGalleryPanel::Smooth, &TChartGalleryPanel::SetSmooth, false);
  c.Boolean<TChartGalleryPanel>("View3D", &TChartGalleryPanel::View3D, &TChartGalleryPanel::SetView3D, true);
  c.Boolean<TChartGalleryPanel>("Locked", &TChartGalleryPanel::Locked, &TChartGalleryPanel::SetLocked, false);
  PublishMemberEvent<TChartGalleryPanel>(c, "OnSelectedChart", &TChartGalleryPanel::OnSelectedChart);
  PublishMemberEvent<TChartGalleryPanel>(c, "OnChangeChart", &TChartGalleryPanel::OnChangeChart);
  PublishMemberEvent<TChartGalleryPanel>(c, "OnSubSelected", &TChartGalleryPanel::OnSubSelected);
  PublishDragEvents<TChartGalleryPanel>(c);
}

TChartGalleryPanel::TChartGalleryPanel(TComponent* AOwner) : TCustomPanelNoCaption(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csParentBackground});
  SetParentColor(true);
  SetTabStop(true);
  // FSmoothRead remembers the stored option, so that the destructor writes it back only when the
  // setting has changed since.
  FSmooth = FSmoothRead = ReadEditorOptionBool("SmoothGallery", false);
}

TChartGalleryPanel::~TChartGalleryPanel() {
  // The pop-up goes first, since its handlers refer to this panel. The miniatures are freed here
  // and the list emptied, so that neither the list's destructor nor the base class, which frees
  // owned components, meets them again.
  delete FSubForm;
  FSubForm = nullptr;
  SelectedChart = nullptr;
  Charts.Clear();
  if (FSmooth != FSmoothRead) WriteEditorOptionBool("SmoothGallery", FSmooth);
}

// LayoutCharts may raise the number again: with 13 miniatures in 4 columns, a request for 2 rows
// ends as 4.
void TChartGalleryPanel::SetNumRows(int Value) {
  FNumRows = Value;
  LayoutCharts();
}

void TChartGalleryPanel::SetNumCols(int Value) {
  FNumCols = Value;
  LayoutCharts();
}

void TChartGalleryPanel::SetSmooth(bool Value) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (FSmooth == Value) return;
  FSmooth = Value;
  // Goes through the chart's own setter, which also hides the labels and repaints when smoothing
  // is turned off.
  for (int i = 0; i < Charts.Count(); ++i) Charts.Items(i)->SetSmooth(Value);
}

// The first series of each miniature carries the 3D setting to its chart. The margins are set
// again because they depend on it.
void TChartGalleryPanel::SetView3D(bool Value) {
  if (FView3D == Value) return;
  FView3D = Value;
  for (int i = 0; i < Charts.Count(); ++i) {
    TGalleryChart* chart = Charts.Items(i);
    if (chart->NumberOfSeries() > 0) chart->SeriesAt(0)->ApplyGallery3D(Value);
    SetMargins(chart);
  }
}

// Divides the panel less its edge into whole pixels; a remainder stays free at the right and
// bottom. With a width of 402, an edge of 2 and 4 columns a cell is 100 wide. A zero or negative
// row or column count gives empty cells and avoids the division.
void TChartGalleryPanel::CalcCellSize() {
  if (FNumRows > 0 && FNumCols > 0) {
    const int b = BevelWidth() + BorderWidth();
    FCellHeight = (Height() - b) / FNumRows;
    FCellWidth = (Width() - b) / FNumCols;
  } else {
    FCellHeight = FCellWidth = 0;
  }
}

// Cells fill row by row. With 4 columns, cells of 100 by 100 and an edge of 2, index 6 is column
// 2, row 1 and lands at (202, 102).
void TChartGalleryPanel::PlaceChart(TGalleryChart* Chart, int Index) {
  if (FNumCols <= 0) return;
  const int b = BevelWidth() + BorderWidth();
  const int col = Index % FNumCols, row = Index / FNumCols;
  Chart->SetBounds(b + col * FCellWidth, b + row * FCellHeight, std::min(FCellWidth, Width() - b),
                   std::min(FCellHeight, Height() - b));
}

void TChartGalleryPanel::LayoutCharts() {
  // Every miniature has a cell: the rows grow to hold them all.
  if (FNumCols > 0) FNumRows = std::max(FNumRows, (Charts.Count() + FNumCols - 1) / FNumCols);
  CalcCellSize();
  for (int i = 0; i < Charts.Count(); ++i) PlaceChart(Charts.Items(i), i);
}

void TChartGalleryPanel::Resize() {
  TCustomPanelNoCaption::Resize();
  LayoutCharts();
}

// Asks for the arrow keys, which a dialog would otherwise use to move the focus between its
// controls.
void TChartGalleryPanel::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TChartGalleryPanel::SetMargins(TGalleryChart* Chart) {
  // Small margins: a gallery cell is a thumbnail, all of it chart.
  const int m = FView3D ? 4 : 5;
  for (int side = 0; side < 4; ++side) Chart->SetMarginSide(side, m);
}

// Builds one miniature and appends it to the grid. Repainting is off from here until the chart is
// complete, so the many settings cost a single repaint at the end. A type without a series class
// is shown with line series.
TGalleryChart* TChartGalleryPanel::AddGalleryChart(const TGrafSeriesType& Type) {
  TClass seriesClass = Type.SeriesClass ? Type.SeriesClass : &TLineSeries::StaticClass();
  auto* chart = new TGalleryChart(this);
  chart->SetColor(Color());
  chart->RepaintOnChange = false;
  Charts.Add(chart);
  chart->Title()->Text()->Clear();
  for (const std::string& line : SplitLines(Type.Description ? *Type.Description : std::string()))
    chart->Title()->Text()->Add(line);
  chart->SetParent(this);
  chart->SetName(UniqueComponentName(this, "GrafGalleryChart"));
  // A miniature past the last cell: the rows grow, and every one is placed again.
  if (FNumCols > 0 && Charts.Count() > FNumRows * FNumCols) LayoutCharts();
  else PlaceChart(chart, Charts.Count() - 1);

  // At least one series is made, even for a type that asks for none, because the selection code
  // reads the type from the first series.
  for (int i = 0; i < std::max(1, Type.GallerySeriesCount); ++i)
    CreateChartSeries(chart, chart, seriesClass, Type.FunctionClass);
  TChartSeries* first = chart->NumberOfSeries() > 0 ? chart->SeriesAt(0) : nullptr;

  // Compatibility counts only when asked for and when there is a reference series to compare with.
  // A miniature that fails stays visible but gets no handlers, and its cursor keeps the keys and
  // the default selection away from it.
  const bool disabled = OnlyCompatible && ReferenceSeries && first && !first->AcceptsSeriesAsSource(ReferenceSeries);
  if (disabled) {
    chart->SetCursor(crNo);
    chart->Title()->Font()->SetColor(clGray);
    for (TChartWall* wall : {chart->LeftWall(), chart->BottomWall()}) wall->Pen()->SetColor(clGray);
    for (TChartAxis* axis : {chart->LeftAxis(), chart->BottomAxis()}) {
      axis->Axis()->SetWidth(1);
      axis->Axis()->SetColor(clWhite);
    }
  } else {
    chart->SetCursor(crHandPoint);
    chart->OnClick = [this, chart](TObject*) { SelectChart(chart); };
    // Taking the focus selects as well, so tabbing to a miniature works like clicking it.
    chart->OnEnter = [this, chart](TObject*) { SelectChart(chart); };
    chart->OnDblClick = [this, chart](TObject*) {
      SelectedChart = chart;
      if (OnSelectedChart) OnSelectedChart(this);
    };
  }
  if (first) first->ApplyGallery3D(FView3D);
  if (Type.FunctionClass) {
    if (TComponent* f = CreateComponentOfClass(Type.FunctionClass, nullptr)) {
      // This function object serves only to set up the preview and is freed at the end of the
      // block.
      std::unique_ptr<TComponent> temp(f);
      if (auto* function = dynamic_cast<TGrafFunction*>(f)) function->SetupGalleryPreview(chart);
    }
  } else {
    for (int i = 0; i < chart->NumberOfSeries(); ++i) chart->SeriesAt(i)->SetupGalleryPreview(!disabled);
  }
  SetMargins(chart);
  chart->CheckAxisLabels();
  chart->SetSmooth(FSmooth);
  // In a sub-gallery the pop-up form already passes its keys to the panel; forwarding them from
  // the miniature too would handle one key press twice.
  if (!IsSubGallery) chart->OnKeyDown = [this](TObject*, uint16_t& Key, TShiftState Shift) { KeyDown(Key, Shift); };
  chart->RepaintOnChange = true;
  chart->Invalidate();
  return chart;
}

void TChartGalleryPanel::ClearCharts() {
  // Cleared before the charts are freed, so that it never points at a deleted one.
  SelectedChart = nullptr;
  Charts.Clear();
}

// Shows the types whose page name matches and which are functions or series as FunctionsMode asks.
// A page with no match leaves the panel empty, and OnChangeChart is still raised through
// UpdateSelection.
void TChartGalleryPanel::CreateGalleryPage(const std::string& Page) {
  TGrafSeriesTypes* types = SeriesTypeRegistry();
  auto belongs = [&](const TGrafSeriesType* t) {
    return t->GalleryPage && *t->GalleryPage == Page && (t->FunctionClass != nullptr) == FunctionsMode;
  };
  int n = 0;
  for (int i = 0; i < types->Count(); ++i)
    if (belongs(types->TypeAt(i))) ++n;
  // Rows grow to hold every type of the page; a page that fits keeps the
  // three rows the gallery is designed for.
  FNumRows = n > (FNumRows - 1) * FNumCols && FNumCols > 0 ? (n - 1) / FNumCols + 1 : 3;
  CalcCellSize();
  ClearCharts();
  for (int i = 0; i < types->Count(); ++i)
    if (belongs(types->TypeAt(i))) AddGalleryChart(*types->TypeAt(i));
  SelectedChart = nullptr;
  if (ReferenceSeries)
    for (int i = 0; i < Charts.Count(); ++i) {
      TGalleryChart* chart = Charts.Items(i);
      TChartSeries* first = chart->NumberOfSeries() > 0 ? chart->SeriesAt(0) : nullptr;
      // The miniature of the reference series' own class is preselected, passing over those that
      // show a function. Without a match UpdateSelection takes the first one that can be chosen.
      if (first && first->ClassType() == ReferenceSeries->ClassType() && !first->FunctionType()) {
        SelectedChart = chart;
        break;
      }
    }
  UpdateSelection();
}

// The visible gradient doubles as the mark of a highlighted chart, which PlainChart looks for. The
// 3D setting is applied again after the rotation has changed.
void TChartGalleryPanel::HighlightChart(TGalleryChart* Chart) {
  TGrafGradient* g = Chart->Gradient();
  g->SetVisible(true);
  g->SetDirection(gdFromTopLeft);
  g->SetStartColor(clSilver);
  g->SetEndColor(clWhite);
  if (FFocusRotation) {
    Chart->View3DOptions()->SetRotation(345);
    if (Chart->NumberOfSeries() > 0) Chart->SeriesAt(0)->ApplyGallery3D(FView3D);
  }
  Chart->Title()->Font()->SetStyle({fsBold});
  Chart->Title()->Font()->SetColor(clBlack);
  Chart->Title()->Font()->SetSize(9);
  Chart->SetBevelOuter(bvRaised);
  // Taking the focus can raise the chart's OnEnter and so lead back into SelectChart, which is why
  // SelectedChart must be set before this method runs.
  if (Chart->Showing() && Chart->CanFocus()) Chart->SetFocus();
}

void TChartGalleryPanel::PlainChart(TGalleryChart* Chart) {
  // A chart that is not highlighted is left untouched. This also keeps the grey title of a
  // disabled miniature from turning navy.
  if (!Chart->HasGradient() || !Chart->Gradient()->Visible()) return;
  Chart->Gradient()->SetVisible(false);
  Chart->SetBevelOuter(bvNone);
  Chart->Title()->Font()->SetStyle({});
  Chart->Title()->Font()->SetColor(clNavy);
  Chart->Title()->Font()->SetSize(DefaultFontSize);
  if (FFocusRotation) {
    Chart->View3DOptions()->SetRotation(335);
    if (Chart->NumberOfSeries() > 0) Chart->SeriesAt(0)->ApplyGallery3D(FView3D);
  }
}

// Brings the look of the miniatures in line with SelectedChart, first choosing the first enabled
// one if there is none. With no enabled miniature the selection stays empty. OnChangeChart is
// raised on each call, even when the selection is the same as before.
void TChartGalleryPanel::UpdateSelection() {
  if (!SelectedChart)
    for (int i = 0; i < Charts.Count(); ++i)
      if (Charts.Items(i)->Cursor() == crHandPoint) {
        SelectedChart = Charts.Items(i);
        break;
      }
  for (int i = 0; i < Charts.Count(); ++i) {
    TGalleryChart* chart = Charts.Items(i);
    if (chart == SelectedChart) HighlightChart(chart);
    else PlainChart(chart);
    chart->Invalidate();
  }
  if (OnChangeChart) OnChangeChart(this);
}

void TChartGalleryPanel::ClearSelection() {
  SelectedChart = nullptr;
  for (int i = 0; i < Charts.Count(); ++i) {
    PlainChart(Charts.Items(i));
    Charts.Items(i)->Invalidate();
  }
}

void TChartGalleryPanel::SelectChart(TGalleryChart* Chart) {
  // Stops the recursion that the focus change in HighlightChart can start: the nested call finds
  // the chart already selected.
  if (Chart != SelectedChart) {
    SelectedChart = Chart;
    UpdateSelection();
  }
  if (FDisplaySub && SelectedChart) {
    TPoint p;
    // The mouse position is read in screen coordinates and turned into the chart's own before the
    // arrow test.
    if (GetCursorPos(p) && SelectedChart->OverSubArrow(SelectedChart->ScreenToClient(p))) ShowSubGallery();
  }
}

void TChartGalleryPanel::ChooseSelected() {
  if (SelectedChart && OnSelectedChart) OnSelectedChart(this);
}

// Reads the answer from the selected miniature's first series and Tag. The output arguments are
// written only when the result is true.
bool TChartGalleryPanel::GetSelectedType(TClass& SeriesClass, TClass& FunctionClass, int& SubIndex) const {
  if (!SelectedChart || SelectedChart->NumberOfSeries() == 0) return false;
  TChartSeries* first = SelectedChart->SeriesAt(0);
  SeriesClass = first->ClassType();
  FunctionClass = first->FunctionType() ? first->FunctionType()->ClassType() : nullptr;
  SubIndex = static_cast<int>(SelectedChart->Tag());
  return true;
}

void TChartGalleryPanel::KeyDown(uint16_t& Key, TShiftState Shift) {
  TCustomPanelNoCaption::KeyDown(Key, Shift);
  // The inherited handler may have used up the key by setting it to zero.
  if (!Key || !SelectedChart || FNumCols <= 0) return;
  const int index = Charts.IndexOf(SelectedChart);
  int col = index % FNumCols, row = index / FNumCols;
  switch (Key) {
    case VK_RETURN: ChooseSelected(); return;
    case VK_LEFT:
      if (col > 0) --col;
      break;
    case VK_UP:
      if (row > 0) --row;
      break;
    case VK_RIGHT:
      if (col < FNumCols) ++col;
      break;
    case VK_DOWN:
      if (Shift.Contains(ssAlt)) {
        if (FDisplaySub) ShowSubGallery();
        return;
      }
      if (row < FNumRows) ++row;
      break;
    default: return;
  }
  if (col >= FNumCols) return;  // no miniature beyond the last column
  // With 4 columns, Down from index 5 goes to 2 * 4 + 1 = 9. A target past the last miniature, or
  // one that is disabled, leaves the selection where it is.
  const int target = row * FNumCols + col;
  if (target < Charts.Count() && Charts.Items(target)->Cursor() == crHandPoint) SelectChart(Charts.Items(target));
}

// Called back by ShowSubGallery's enumeration once per style; the three members it needs are set
// only around that. The style's position in the enumeration is both its index and the new
// miniature's Tag.
void TChartGalleryPanel::AddSubStyleChart(const std::string& Style) {
  if (!SubPanel || !SubType || !SubSeries) return;
  const std::string description = Style;
  SubType->Description = &description;
  const int index = SubPanel->Charts.Count();
  TGalleryChart* chart = SubPanel->AddGalleryChart(*SubType);
  // The description is a local string, so the shared type record must not keep pointing at it
  // after the return.
  SubType->Description = nullptr;
  if (chart->NumberOfSeries() > 0) SubSeries->ApplyGalleryStyle(chart->SeriesAt(0), index);
  chart->SetTag(index);
}

// Carries the style picked in the pop-up over to the main panel's selected miniature, then closes
// the pop-up with mrOk, which makes ShowSubGallery raise OnSubSelected.
void TChartGalleryPanel::SubStyleSelected(TObject* Sender) {
  auto* sub = dynamic_cast<TChartGalleryPanel*>(Sender);
  if (!sub || !sub->SelectedChart || !SelectedChart) return;
  const int index = static_cast<int>(sub->SelectedChart->Tag());
  SelectedChart->SetTag(index);
  if (index != 0) {
    for (int i = 0; i < SelectedChart->NumberOfSeries(); ++i) {
      TChartSeries* s = SelectedChart->SeriesAt(i);
      s->ApplyGalleryStyle(s, index);
    }
  } else if (SelectedChart->NumberOfSeries() > 0) {
    // The base style: the miniature's series made afresh.
    const int count = SelectedChart->NumberOfSeries();
    // The class is read before the series are deleted. The loop below relies on each deleted
    // series leaving the chart's list.
    TClass seriesClass = SelectedChart->SeriesAt(0)->ClassType();
    while (SelectedChart->NumberOfSeries() > 0) delete SelectedChart->SeriesAt(0);
    for (int i = 0; i < count; ++i) {
      TChartSeries* s = CreateChartSeries(SelectedChart, SelectedChart, seriesClass, nullptr);
      if (i == 0) s->ApplyGallery3D(FView3D);
      s->SetupGalleryPreview(true);
    }
  }
  if (FSubForm) FSubForm->SetModalResult(mrOk);
}

// Builds the pop-up, fills it with the styles of the selected type, runs it and takes it down
// again. The selected miniature loses its highlight meanwhile and gets it back from
// UpdateSelection at the end.
void TChartGalleryPanel::ShowSubGallery() {
  delete FSubForm;
  FSubForm = nullptr;
  if (!SelectedChart || SelectedChart->NumberOfSeries() == 0) return;
  PlainChart(SelectedChart);

  auto* form = new TPopupForm(this);
  FSubForm = form;
  // Frees the pop-up if anything below throws. On the normal way out the pointers are already null
  // when it runs.
  struct TForget {
    TChartGalleryPanel* Panel;
    ~TForget() {
      delete Panel->FSubForm;
      Panel->FSubForm = nullptr;
      Panel->SubPanel = nullptr;
    }
  } forget{this};

  form->SetKeyPreview(true);
  auto* bar = new TPanel(form);
  bar->SetParent(form);
  bar->SetAlign(alTop);
  bar->SetHeight(12);
  bar->SetBevelOuter(bvNone);
  auto* arrow = new TPaintBox(form);
  arrow->SetBounds(4, 2, 8, 8);
  arrow->SetParent(bar);
  arrow->OnPaint = [arrow](TObject*) {
    TCanvas* c = arrow->Canvas();
    c->Brush()->SetColor(clBlack);
    c->Pen()->SetColor(clBlack);
    c->Polygon({{0, 8}, {4, 0}, {9, 8}});
  };
  auto closeOk = [form](TObject*) { form->SetModalResult(mrOk); };
  bar->OnClick = closeOk;
  arrow->OnClick = closeOk;

  auto* sub = new TChartGalleryPanel(form);
  sub->SetParent(form);
  sub->SetAlign(alClient);
  sub->SetBevelOuter(bvNone);
  // The fields are set directly, as the panel has no miniatures yet that a setter would have to
  // update. IsSubGallery has to be set before the first one is added.
  sub->FView3D = FView3D;
  sub->FSmooth = FSmooth;
  sub->FNumCols = FNumCols;
  sub->FDisplaySub = false;
  sub->IsSubGallery = true;
  sub->OnSelectedChart = [this](TObject* Sender) { SubStyleSelected(Sender); };
  // With key preview on, the form sees the keys first; Escape cancels, and the rest go to the
  // sub-gallery's own handler.
  form->OnKeyDown = [form, sub](TObject*, uint16_t& Key, TShiftState Shift) {
    if (Key == VK_ESCAPE) {
      form->SetModalResult(mrCancel);
      return;
    }
    sub->KeyDown(Key, Shift);
  };

  const TPoint corner = SelectedChart->ClientToScreen({0, SelectedChart->Height()});
  // The pop-up opens under the chosen cell, three rows high until its styles
  // are counted below.
  form->SetBounds(corner.X, corner.Y, Width(), FCellHeight * 3 + 8);

  // The sub-styles of the selected type, made by a series of its class.
  TClass seriesClass = SelectedChart->SeriesAt(0)->ClassType();
  std::unique_ptr<TComponent> series(CreateComponentOfClass(seriesClass, nullptr));
  TGrafSeriesType type;
  type.SeriesClass = seriesClass;
  type.GallerySeriesCount = 1;
  SubPanel = sub;
  SubType = &type;
  SubSeries = dynamic_cast<TChartSeries*>(series.get());
  sub->ClearCharts();
  if (SubSeries) SubSeries->EnumGalleryStyles([this](const std::string& style) { AddSubStyleChart(style); });
  // Both members point at objects local to this method and are cleared before those go away.
  SubType = nullptr;
  SubSeries = nullptr;
  series.reset();
  // Five styles in 4 columns give (5 + 3) / 4 = 2 rows; with cells 100 high the form becomes 208
  // high. A type without styles still gets one row.
  const int rows = std::max(1, (sub->Charts.Count() + FNumCols - 1) / FNumCols);
  sub->FNumRows = rows;
  form->SetHeight(rows * FCellHeight + 8);
  // The miniatures were placed while the row count and form height were provisional, so they are
  // placed again.
  sub->LayoutCharts();
  sub->UpdateSelection();

  const int result = form->PopupAt(corner);
  // The handler runs while the pop-up object still exists, and the new style is already in the
  // selected miniature's Tag.
  if (result == mrOk && OnSubSelected) OnSubSelected(this);
  // The pop-up goes with `forget`; then the main panel's highlight comes back.
  delete FSubForm;
  FSubForm = nullptr;
  SubPanel = nullptr;
  UpdateSelection();
}

void RegisterGalleryPanelClasses() {
  // The standard series are registered along with the panel, as its pages are built from
  // registered types.
  RegisterStandardSeries();
  RegisterClasses({&TGalleryChart::StaticClass(), &TChartGalleryPanel::StaticClass()});
}
