// The chart editor's 3D page: the 3D switch, depth and projection, and a tab of typical views.
#include "chart/editor/pages/view_3d_page.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"
#include "chart/series/pie_series.h"
#include "platform/rtl/strutils.h"

using namespace editorbuild;

namespace {

// Builds a form that edits the 3D look of one chart panel, held in EditedChart. FillOptions copies
// the chart's state into the controls when the form is shown or the Options tab is chosen, and the
// change handlers write single properties back. The shared Filling flag is up while code sets the
// controls, so that handlers do not send those values back to the chart. ApplyEnabling then
// derives from the chart which controls can be used. The Views tab builds its miniatures on the
// first visit, highlights the one that equals the chart, and copies a picked one's settings onto
// the chart.
TEdit* Edi3dMakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                     TUpDown*& UpDown, int Min, int Max, int Increment, int Position) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 40, 21);
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 40, Top, 15, 21);
  // The limits go in before the position, so that a start value is judged against its own range:
  // the text size box, for instance, runs from 1 to 2000 and starts at 100.
  UpDown->SetMin(Min);
  UpDown->SetMax(Max);
  UpDown->SetIncrement(Increment);
  // Without this a value such as 2000 could be shown with a thousands separator in the edit.
  UpDown->SetThousands(false);
  // This ties the edit to the up-down. The handlers listen to the edit's change but read the
  // number from the up-down's position.
  UpDown->SetAssociate(e);
  UpDown->SetPosition(Position);
  return e;
}

// Bars share one size of 120 by 24. The position and the page or line size are left to the caller,
// which sets them where the defaults do not suit.
TTrackBar* MakeBar(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top, int Min, int Max,
                   int Frequency) {
  auto* bar = Make<TTrackBar>(Owner, Parent, Name, Left, Top, 120, 24);
  bar->SetMin(Min);
  bar->SetMax(Max);
  bar->SetFrequency(Frequency);
  return bar;
}

}  // namespace

ZV_CLASS_IMPL_NOPROPS(TFormGraf3D, TForm)

// Builds the 3D page: the Options tab (3D switch, depth, orthogonal angle,
// text zoom, clipping, and the rotation, elevation, zoom, offset and
// perspective bars) and the Views tab of typical views.
TFormGraf3D::TFormGraf3D(TComponent* AOwner, TCustomGrafPanel* Chart) : TForm(AOwner), EditedChart(Chart) {
  SetClientWidth(392);
  SetClientHeight(236);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 392, 236);
  PageControl1->SetAlign(alClient);
  PageControl1->SetHotTrack(true);
  Tab3D = new TTabSheet(this);
  Tab3D->SetName("Tab3D");
  Tab3D->SetCaption("Options");
  Tab3D->SetPageControl(PageControl1);
  TabViews = new TTabSheet(this);
  TabViews->SetName("TabViews");
  TabViews->SetCaption("Views");
  TabViews->SetPageControl(PageControl1);

  CBView3d = Make<TCheckBox>(this, Tab3D, "CBView3d", 6, 6, 110, 17, "&3 Dimensions");
  // The values set here and in the spin boxes below are only starting values. FillOptions replaces
  // them once the form is shown with a chart, and without a chart they stay.
  CBView3d->SetChecked(true);
  SE3d = Edi3dMakeSpin(this, Tab3D, "SE3d", "UD3D", 60, 28, UD3D, 1, 100, 5, 15);
  MakeLabel(this, Tab3D, "L3D", 6, 32, "3&D %:", SE3d);
  CBOrthogonal = Make<TCheckBox>(this, Tab3D, "CBOrthogonal", 6, 56, 110, 17, "&Orthogonal");
  EOrthoAngle = Edi3dMakeSpin(this, Tab3D, "EOrthoAngle", "UDOrthoAngle", 60, 78, UDOrthoAngle, 0, 180, 5, 45);
  MakeLabel(this, Tab3D, "LOrthoAngle", 6, 82, "&Angle:", EOrthoAngle);
  CBZoomText = Make<TCheckBox>(this, Tab3D, "CBZoomText", 6, 106, 110, 17, "Zoom &Text");
  ETextSize = Edi3dMakeSpin(this, Tab3D, "ETextSize", "UDTextSize", 6, 128, UDTextSize, 1, 2000, 5, 100);
  LTextSize = MakeLabel(this, Tab3D, "LTextSize", 64, 132, "%");
  CBClipPoints = Make<TCheckBox>(this, Tab3D, "CBClipPoints", 6, 158, 110, 17, "&Clip Points");

  // Makes one line of the right-hand column: caption at 130, bar at 220, value at 344, with both
  // labels 4 lower than the bar to line up with it. The bar and value label come back through the
  // reference parameters, so the members are set here. The caption's name is derived from the
  // bar's, for example SBZoomCaption.
  auto row = [this](const char* bar, const char* label, const char* caption, int top, int min, int max, int freq,
                    TTrackBar*& Bar, TLabel*& Value) {
    Bar = MakeBar(this, Tab3D, bar, 220, top, min, max, freq);
    MakeLabel(this, Tab3D, (std::string(bar) + "Caption").c_str(), 130, top + 4, caption, Bar);
    Value = MakeLabel(this, Tab3D, label, 344, top + 4, "");
  };
  row("SBZoom", "LZoom", "&Zoom:", 4, 1, 500, 20, SBZoom, LZoom);
  row("SBRotation", "LRotation", "&Rotation:", 32, 0, 360, 45, SBRotation, LRotation);
  // This is the range for a canvas that draws through GDI. FillOptions lowers the minimum to 0 for
  // one that does not.
  row("SBElevation", "LElevation", "E&levation:", 60, 270, 360, 10, SBElevation, LElevation);
  // The offsets start with a range of 1500 either way. FillOptions widens it when the chart holds
  // a larger offset.
  row("SBHOffset", "LHOffset", "&Horiz. Offset:", 88, -1500, 1500, 250, SBHOffset, LHOffset);
  row("SBVOffset", "LVOffset", "&Vert. Offset:", 116, -1500, 1500, 250, SBVOffset, LVOffset);
  row("SBPerspec", "LPerspec", "&Perspective:", 144, 0, 200, 10, SBPerspec, LPerspec);
  SBZoom->SetPageSize(5);
  SBZoom->SetPosition(100);
  SBRotation->SetPageSize(10);
  SBRotation->SetPosition(270);
  SBElevation->SetPageSize(10);
  SBElevation->SetPosition(270);
  SBHOffset->SetLineSize(10);
  SBVOffset->SetLineSize(10);

  ChartGalleryPanel1 = Make<TChartGalleryPanel>(this, TabViews, "ChartGalleryPanel1", 0, 0, 384, 208);
  ChartGalleryPanel1->SetAlign(alClient);

  // Handlers are connected only after the starting positions are set. Filling is still false here,
  // so an earlier connection would let a start value such as rotation 270 overwrite the chart's
  // own setting. Each lambda calls a virtual method, so an override in a derived form is reached
  // when the event fires.
  PageControl1->OnChange = [this](TObject* s) { PageControl1Change(s); };
  CBView3d->OnClick = [this](TObject* s) { CBView3dClick(s); };
  SE3d->OnChange = [this](TObject* s) { SE3dChange(s); };
  CBOrthogonal->OnClick = [this](TObject* s) { CBOrthogonalClick(s); };
  EOrthoAngle->OnChange = [this](TObject* s) { EOrthoAngleChange(s); };
  SBZoom->OnChange = [this](TObject* s) { SBZoomChange(s); };
  CBZoomText->OnClick = [this](TObject* s) { CBZoomTextClick(s); };
  ETextSize->OnChange = [this](TObject* s) { ETextSizeChange(s); };
  SBRotation->OnChange = [this](TObject* s) { SBRotationChange(s); };
  SBElevation->OnChange = [this](TObject* s) { SBElevationChange(s); };
  SBHOffset->OnChange = [this](TObject* s) { SBHOffsetChange(s); };
  SBVOffset->OnChange = [this](TObject* s) { SBVOffsetChange(s); };
  SBPerspec->OnChange = [this](TObject* s) { SBPerspecChange(s); };
  CBClipPoints->OnClick = [this](TObject* s) { CBClipPointsClick(s); };
  ChartGalleryPanel1->OnChangeChart = [this](TObject* s) { ChartGalleryPanel1ChangeChart(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Called directly from the constructor, so this class's version runs even if a derived class
  // overrides FormCreate.
  FormCreate(this);
}

void TFormGraf3D::FormCreate(TObject*) {
  SetAlign(alClient);
  // While this is true, ApplyEnabling brings the Options tab to the front. The field starts false,
  // so the constructor's call of FormCreate is what turns that on.
  FBringOptions = true;
}

// Answers false when there is no chart or no canvas yet, so the page then falls back to the
// narrower GDI limits.
bool TFormGraf3D::DrawsWithoutGdi() const {
  return EditedChart && EditedChart->PanelCanvas() && EditedChart->PanelCanvas()->RendersWithoutGdi();
}

void TFormGraf3D::FormShow(TObject*) {
  // FillOptions uses the chart without testing it, so the test belongs to its callers, here and in
  // PageControl1Change.
  if (EditedChart) FillOptions();
}

void TFormGraf3D::FillOptions() {
  TCustomGrafPanel* chart = EditedChart;
  TView3DOptions* v = chart->View3DOptions();
  // Raised before the first control is written. Otherwise ticking CBView3d could run
  // CBView3dClick, which writes to the chart and recomputes the enabling halfway through the fill.
  Filling = true;
  CBView3d->SetChecked(chart->View3D());
  // Depth and point clipping exist only on an axis panel. For another kind of panel these two
  // controls keep the values they had.
  if (TCustomAxisPanel* axes = AxisPanel()) {
    UD3D->SetPosition(axes->Chart3DPercent());
    CBClipPoints->SetChecked(axes->ClipPoints());
  }
  // The OpenGL canvas turns all round; the GDI one only looks from above.
  const bool gl = DrawsWithoutGdi();
  // The bounds are settled before the positions are set further down, because a bar holds its
  // position within its current range. An elevation of 45 fits only once the minimum is 0.
  SBRotation->SetMin(0);
  SBRotation->SetFrequency(gl ? 20 : 45);
  SBElevation->SetMin(gl ? 0 : 270);
  SBElevation->SetFrequency(gl ? 20 : 10);
  SBZoom->SetPosition(v->Zoom());
  CBOrthogonal->SetChecked(v->Orthogonal());
  SBRotation->SetPosition(v->Rotation());
  SBElevation->SetPosition(v->Elevation());
  // Widens the bar evenly on both sides when the value does not fit. With a maximum of 1500, an
  // offset of -2000 gives 1.5 * 2000 = 3000, so the range becomes -3000 to 3000 and there is room
  // to move on from the value. An offset of exactly 1500 changes nothing. The range is not
  // narrowed again when a later value is smaller.
  auto offset = [](TTrackBar* bar, int value) {
    if (std::abs(value) > bar->Max()) {
      const int wide = static_cast<int>(std::nearbyint(1.5 * std::abs(value)));
      bar->SetMax(wide);
      bar->SetMin(-wide);
    }
    bar->SetPosition(value);
  };
  offset(SBHOffset, v->HorizOffset());
  offset(SBVOffset, v->VertOffset());
  CBZoomText->SetChecked(v->ZoomText());
  SBPerspec->SetPosition(v->Perspective());
  UDOrthoAngle->SetPosition(v->OrthoAngle());
  UDTextSize->SetPosition(v->FontZoom());
  // A bar already at its place fires no change: its label is written here.
  LZoom->SetCaption(IntToStr(SBZoom->Position()) + "%");
  for (auto [bar, label] :
       {std::pair{SBRotation, LRotation}, std::pair{SBElevation, LElevation}, std::pair{SBHOffset, LHOffset},
        std::pair{SBVOffset, LVOffset}, std::pair{SBPerspec, LPerspec}})
    label->SetCaption(IntToStr(bar->Position()));
  // Runs while Filling is still up, so a control event caused by the enabling or by the tab switch
  // does not write to the chart.
  ApplyEnabling();
  Filling = false;
}

// Reads the state from the chart and not from the check boxes, so handlers must write their change
// to the chart before calling it.
void TFormGraf3D::ApplyEnabling() {
  if (!EditedChart) return;
  auto* chart = dynamic_cast<TCustomChart*>(EditedChart);
  // A panel that is not a TCustomChart has no first series. The pie test below then casts a null
  // pointer, gets null, and leaves the orthogonal view possible.
  TChartSeries* first = chart ? chart->FirstActiveSeries() : nullptr;
  const bool gl = DrawsWithoutGdi();
  // False in a single case: a canvas that draws through GDI whose first active series is a pie, or
  // a class derived from it.
  OrthogonalPossible = !(!gl && dynamic_cast<TPieSeries*>(first));
  if (FBringOptions && PageControl1->ActivePage() != Tab3D) PageControl1->SetActivePage(Tab3D);
  const bool view3d = EditedChart->View3D();
  // These lines build on each other and must stay in this order. With 3D on, a GDI canvas and an
  // orthogonal chart, CBOrthogonal is enabled, elevation is not, rotation follows elevation and is
  // off too, and the angle box is enabled. With orthogonal off, elevation and rotation open up.
  // With 3D off, everything set here is disabled.
  CBOrthogonal->SetEnabled(view3d && OrthogonalPossible);
  SBElevation->SetEnabled(view3d && (gl || !EditedChart->View3DOptions()->Orthogonal()));
  SBRotation->SetEnabled(SBElevation->Enabled() && CBOrthogonal->Enabled());
  EOrthoAngle->SetEnabled(CBOrthogonal->Enabled());
  UDOrthoAngle->SetEnabled(EOrthoAngle->Enabled());
}

void TFormGraf3D::PageControl1Change(TObject*) {
  if (!EditedChart) return;
  if (PageControl1->ActivePage() == Tab3D) {
    // The chart may have taken its settings from a miniature in the meantime, so the controls are
    // read afresh on each return to Options.
    FillOptions();
  } else if (PageControl1->ActivePage() == TabViews) {
    // The miniatures are costly enough to wait for the first visit; the highlight is worked out on
    // every visit, since the chart can change in between.
    if (!FViewsBuilt) BuildViews();
    SelectMatchingView();
  }
}

void TFormGraf3D::BuildViews() {
  // Set before the registry is looked at. If no series type is registered, the gallery stays empty
  // and later visits do not try again.
  FViewsBuilt = true;
  TChartGalleryPanel* g = ChartGalleryPanel1;
  g->SetSmooth(false);
  g->SetDisplaySub(false);
  g->SetFocusRotation(false);
  // Three columns by two rows give one cell to each of the six views below.
  g->SetNumCols(3);
  g->SetNumRows(2);
  if (SeriesTypeRegistry()->Count() == 0) return;
  const TGrafSeriesType& type = *SeriesTypeRegistry()->TypeAt(0);
  enum TWall { wLeftHidden = 1, wRightHidden = 2 };
  // The row number is also the case number in the switch below, and the loop runs to 6, so a row
  // that is added or moved needs all three changed together. In3D marks the freely turned views,
  // not the 3D switch: the two Ortho rows say false yet set the orthogonal projection.
  const struct {
    const char* Name;
    bool In3D;
  } views[] = {{"2D", false},      {"Ortho Right", false}, {"Ortho Left", false},
               {"3D Front", true}, {"3D Right", true},     {"3D Left", true}};
  for (int i = 0; i < 6; ++i) {
    TGalleryChart* c = g->AddGalleryChart(type);
    c->BackWall()->SetTransparent(false);
    c->Walls()->SetSize(5);
    // Empties every series of the miniature, since the view is shown by its axes and walls and not
    // by points.
    for (int s = 0; s < c->NumberOfSeries(); ++s) c->SeriesAt(s)->EmptyAllLists();
    TStringList* text = c->Title()->Text();
    // Replaces the first title line if there is one and adds it otherwise, because Put needs an
    // existing line.
    if (text->Count() > 0) text->Put(0, views[i].Name);
    else text->Add(views[i].Name);
    TView3DOptions* v = c->View3DOptions();
    // Shared settings of the three turned views. They come before the switch, whose cases add only
    // the walls, axis places and rotation that differ.
    if (views[i].In3D) {
      c->SetView3D(true);
      v->SetOrthogonal(false);
      for (int s = 0; s < c->NumberOfSeries(); ++s) c->SeriesAt(s)->SetVertAxis(aBothVertAxis);
      v->SetElevation(360);
      c->LeftAxis()->SetLabels(true);
    }
    // Captures the pointer of this round's miniature by value. The cases that do not call it leave
    // the walls as the gallery made them.
    auto walls = [c](bool left, bool right) {
      c->LeftWall()->SetVisible(left);
      c->RightWall()->SetVisible(right);
    };
    switch (i) {
      case 0:
        c->SetView3D(false);
        c->LeftAxis()->SetLabels(true);
        break;
      case 1:
        v->SetOrthogonal(true);
        c->LeftAxis()->SetLabels(true);
        break;
      case 2:
        v->SetOrthogonal(true);
        walls(false, true);
        for (int s = 0; s < c->NumberOfSeries(); ++s) c->SeriesAt(s)->SetVertAxis(aRightAxis);
        c->RightAxis()->SetZPosition(0);
        // An angle beyond 90 leans the depth to the other side, which is why this view shows the
        // right wall and puts its series on the right axis.
        v->SetOrthoAngle(135);
        break;
      case 3:
        walls(true, true);
        c->RightAxis()->SetZPosition(0);
        v->SetRotation(360);
        break;
      case 4:
        walls(true, false);
        c->RightAxis()->SetZPosition(100);
        v->SetRotation(300);
        break;
      // Reached only by row 5, "3D Left". It mirrors row 4: the other wall is shown and the two
      // axes trade depth, with the right one at 0 and the left one at 100.
      default:
        walls(false, true);
        c->RightAxis()->SetZPosition(0);
        c->LeftAxis()->SetZPosition(100);
        v->SetRotation(45);
        break;
    }
  }
  // Placed after the loop so that the layout counts all six miniatures.
  g->LayoutCharts();
}

// Needs a chart; PageControl1Change has tested for it. The five values compared are the ones that
// ChartGalleryPanel1ChangeChart copies, so a chart set from a miniature is recognised on the next
// visit. All five count even for a flat chart: one whose stored rotation differs from the "2D"
// miniature's has no match. The first match ends the loop.
void TFormGraf3D::SelectMatchingView() {
  TView3DOptions* mine = EditedChart->View3DOptions();
  TGalleryChart* match = nullptr;
  for (int i = 0; i < ChartGalleryPanel1->Charts.Count() && !match; ++i) {
    TGalleryChart* c = ChartGalleryPanel1->ChartAt(i);
    TView3DOptions* v = c->View3DOptions();
    if (c->View3D() == EditedChart->View3D() && v->Orthogonal() == mine->Orthogonal() &&
        v->OrthoAngle() == mine->OrthoAngle() && v->Rotation() == mine->Rotation() &&
        v->Elevation() == mine->Elevation())
      match = c;
  }
  // Changing the selection can raise OnChangeChart, which would otherwise copy the miniature's
  // values onto the chart merely because the tab was opened.
  Filling = true;
  // No match: nothing is highlighted, so that any miniature, the first one
  // too, can be picked.
  if (match) ChartGalleryPanel1->SelectChart(match);
  else ChartGalleryPanel1->ClearSelection();
  Filling = false;
}

void TFormGraf3D::ChartGalleryPanel1ChangeChart(TObject*) {
  TGalleryChart* c = ChartGalleryPanel1->SelectedChart;
  // The selection can be null, for example after ClearSelection, and then there is nothing to
  // copy.
  if (Filling || !c || !EditedChart) return;
  TView3DOptions* v = EditedChart->View3DOptions();
  // Only the 3D switch, projection, angle, rotation and elevation are taken over. Zoom, offsets,
  // perspective and text size stay as the user set them.
  EditedChart->SetView3D(c->View3D());
  v->SetOrthogonal(c->View3DOptions()->Orthogonal());
  v->SetOrthoAngle(c->View3DOptions()->OrthoAngle());
  v->SetRotation(c->View3DOptions()->Rotation());
  v->SetElevation(c->View3DOptions()->Elevation());
}

void TFormGraf3D::CBView3dClick(TObject*) {
  if (Filling || !EditedChart) return;
  EditedChart->SetView3D(CBView3d->Checked());
  // The 3D switch decides about the orthogonal, rotation, elevation and angle controls, so they
  // are worked out again after the chart has changed.
  ApplyEnabling();
}

void TFormGraf3D::CBOrthogonalClick(TObject*) {
  if (Filling || !EditedChart) return;
  EditedChart->View3DOptions()->SetOrthogonal(CBOrthogonal->Checked());
  // On a GDI canvas, ticking Orthogonal disables elevation and rotation, and unticking it frees
  // them.
  ApplyEnabling();
}

void TFormGraf3D::SE3dChange(TObject*) {
  // Edits can report a change before the form is on screen, so such changes are ignored until it
  // shows.
  if (Filling || !FormShowing(this)) return;
  if (TCustomAxisPanel* axes = AxisPanel()) axes->SetChart3DPercent(UD3D->Position());
}

void TFormGraf3D::EOrthoAngleChange(TObject*) {
  if (!Filling && FormShowing(this) && EditedChart)
    EditedChart->View3DOptions()->SetOrthoAngle(UDOrthoAngle->Position());
}

void TFormGraf3D::ETextSizeChange(TObject*) {
  // The number comes from the up-down, with its range of 1 to 2000, so the edit's text needs no
  // parsing here.
  if (!Filling && FormShowing(this) && EditedChart) EditedChart->View3DOptions()->SetFontZoom(UDTextSize->Position());
}

void TFormGraf3D::SBRotationChange(TObject*) {
  if (!Filling && EditedChart) EditedChart->View3DOptions()->SetRotation(SBRotation->Position());
  // Stands outside the test on purpose: the label follows the bar during a fill and without a
  // chart as well. The other bar handlers do the same.
  LRotation->SetCaption(IntToStr(SBRotation->Position()));
}

void TFormGraf3D::SBElevationChange(TObject*) {
  if (!Filling && EditedChart) EditedChart->View3DOptions()->SetElevation(SBElevation->Position());
  LElevation->SetCaption(IntToStr(SBElevation->Position()));
}

void TFormGraf3D::SBZoomChange(TObject*) {
  if (!Filling && EditedChart) EditedChart->View3DOptions()->SetZoom(SBZoom->Position());
  LZoom->SetCaption(IntToStr(SBZoom->Position()) + "%");
}

void TFormGraf3D::SBHOffsetChange(TObject*) {
  if (!Filling && EditedChart) EditedChart->View3DOptions()->SetHorizOffset(SBHOffset->Position());
  LHOffset->SetCaption(IntToStr(SBHOffset->Position()));
}

void TFormGraf3D::SBVOffsetChange(TObject*) {
  if (!Filling && EditedChart) EditedChart->View3DOptions()->SetVertOffset(SBVOffset->Position());
  LVOffset->SetCaption(IntToStr(SBVOffset->Position()));
}

void TFormGraf3D::SBPerspecChange(TObject*) {
  if (!Filling && EditedChart) EditedChart->View3DOptions()->SetPerspective(SBPerspec->Position());
  LPerspec->SetCaption(IntToStr(SBPerspec->Position()));
}

void TFormGraf3D::CBZoomTextClick(TObject*) {
  if (!Filling && EditedChart) EditedChart->View3DOptions()->SetZoomText(CBZoomText->Checked());
}

void TFormGraf3D::CBClipPointsClick(TObject*) {
  if (Filling) return;
  // No separate test of EditedChart is needed, because AxisPanel gives null for a missing chart as
  // well as for a panel without axes.
  if (TCustomAxisPanel* axes = AxisPanel()) axes->SetClipPoints(CBClipPoints->Checked());
}

// Called through the "GrafEdi3D" row of the editor's unit table, which has no matching step to
// take the class out again.
void Register3DPageClasses() { RegisterClasses({&TFormGraf3D::StaticClass()}); }
