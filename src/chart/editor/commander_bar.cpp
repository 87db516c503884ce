// The commander bar: turns drags on its chart into rotation, moves, zoom or depth, and opens the editor.
#include "chart/editor/commander_bar.h"

#include <algorithm>
#include <cmath>

#include "chart/core/canvas_routines.h"
#include "chart/editor/common/published_controls.h"
#include "chart/editor/edit_chart.h"
#include "chart/editor/editor_components.h"
#include "chart/editor/export_print/chart_image.h"
#include "chart/editor/pages/general_page.h"
#include "chart/series/pie_series.h"
#include "chart/series/tools.h"
#include "platform/gfx/resources.h"
#include "platform/rtl/format.h"
#include "platform/rtl/mathutils.h"

// Hears the mouse events of one borrowed panel and acts on them according to which mode button is
// down. A press goes to MouseDownAt, which records the start point and a pie and slice if there is
// one; moves go to MouseMoveAt, which picks one of the Do methods; the release goes to MouseUpAt,
// which ends the drag. The base class keeps the panel link, the layout and the gradient, while the
// derived bar adds the buttons, the modes and the label. Rotating, moving and zooming work in
// steps from the last position, but depth and explosion measure from the press point. The bar owns
// its controls and announces each one through ControlRemoved before freeing it, so that no field
// keeps a dead pointer.
ZV_CLASS_IMPL(TCustomGrafCommander, TCustomPanelNoCaption)
ZV_CLASS_IMPL(TGrafCommander, TCustomGrafCommander)

void TCustomGrafCommander::DeclareProperties(TClassInfo& c) {
  using B = TCustomGrafCommander;
  TCustomPanel::PublishProperties(c, {"BevelInner", "BevelOuter", "BevelWidth", "BorderWidth"});
  // Made on first read; a bar that never had one stores none.
  c.Object<B, TGrafGradient>("Gradient", &B::Gradient, &B::SetGradient).WithStored([](TObject* o) {
    // Asks HasGradient because reading Gradient would itself create the object and so make every
    // bar store one.
    return static_cast<B*>(o)->HasGradient();
  });
  c.Object<B, TCustomGrafPanel>("Panel", &B::Panel, &B::SetPanel);
  c.Boolean<B>("Vertical", &B::Vertical, &B::SetVertical, false);
}

void TGrafCommander::DeclareProperties(TClassInfo& c) {
  using B = TGrafCommander;
  c.Object<B, TChartEditor>("ChartEditor", &B::ChartEditor, &B::SetChartEditor);
  c.Object<B, TChartPreviewer>("Previewer", &B::Previewer, &B::SetPreviewer);
  PublishMemberBoolean<B>(c, "EnablePieExploding", &B::EnablePieExploding, true);
  c.Boolean<B>("LabelValues", &B::LabelValues, &B::SetLabelValues, true);
  PublishMemberEvent<B>(c, "OnEditedChart", &B::OnEditedChart);
  PublishMemberEvent<B>(c, "OnSetLabel", &B::OnSetLabel);
}

// ---- TCustomGrafCommander ---------------------------------------------------------------

TCustomGrafCommander::TCustomGrafCommander(TComponent* AOwner) : TCustomPanelNoCaption(AOwner) {
  SetHeight(33);
  SetWidth(400);
  SetShowHint(true);
  // Docks to the top only when the bar is newly placed in a designer. While loading, the alignment
  // is left to the stored properties.
  if (!ComponentState().Contains(csLoading) && AOwner && AOwner->ComponentState().Contains(csDesigning))
    SetAlign(alTop);
}

// Virtual calls made here reach only the base versions, so the derived bar must already have freed
// its own controls. Clearing the panel takes the bar off the listener list; otherwise the panel
// would go on sending events to a destroyed bar.
TCustomGrafCommander::~TCustomGrafCommander() {
  FDestroying = true;
  FreeControls();
  AssignPanel(nullptr);
}

// Leaves the old panel completely before joining the new one, so the bar listens to at most one
// panel. Two links are made: the free notification lets Notification drop the pointer when the
// panel dies, and the listener entry brings the mouse and 3D events. A null Value just detaches
// the bar and disables its controls.
void TCustomGrafCommander::AssignPanel(TCustomGrafPanel* Value) {
  if (FPanel) {
    FPanel->RemoveFreeNotification(this);
    FPanel->RemoveListener(this);
  }
  FPanel = Value;
  if (FPanel) {
    FPanel->FreeNotification(this);
    FPanel->Listeners()->AddListener(this);
  }
  if (!FDestroying) EnableControls(FPanel != nullptr);
}

void TCustomGrafCommander::EnableControls(bool Enable) {
  if (FDestroying) return;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Components(i))) c->SetEnabled(Enable);
}

void TCustomGrafCommander::Loaded() {
  TCustomPanelNoCaption::Loaded();
  // A bar loaded without a panel looks for one: first its parent, if that is a chart panel itself,
  // else the first chart panel among the components the parent owns. A panel that was already set
  // is kept.
  if (!FPanel && Parent()) {
    if (auto* p = dynamic_cast<TCustomGrafPanel*>(Parent())) {
      AssignPanel(p);
    } else {
      for (int i = 0; i < Parent()->ComponentCount(); ++i)
        if (auto* g = dynamic_cast<TCustomGrafPanel*>(Parent()->Components(i))) {
          AssignPanel(g);
          break;
        }
    }
  }
  EnableControls(FPanel != nullptr);
}

void TCustomGrafCommander::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanelNoCaption::Notification(AComponent, Operation);
  // The panel is going away by itself, so the pointer is only forgotten here; AssignPanel would
  // call back into an object that is being destroyed.
  if (Operation == opRemove && AComponent == FPanel) {
    FPanel = nullptr;
    if (!FDestroying) EnableControls(false);
  }
}

TGrafGradient* TCustomGrafCommander::Gradient() {
  // The callback repaints the bar whenever the gradient reports a change.
  if (!FGradient) FGradient = std::make_unique<TGrafGradient>([this](TObject*) { Invalidate(); });
  return FGradient.get();
}

void TCustomGrafCommander::SetGradient(TGrafGradient* Value) {
  // Null removes the gradient altogether, so HasGradient turns false and Paint draws the plain
  // panel again.
  if (!Value) {
    FGradient.reset();
    Invalidate();
    return;
  }
  Gradient()->Assign(Value);
}

void TCustomGrafCommander::SetVertical(bool Value) {
  if (Value == FVertical) return;
  FVertical = Value;
  // An unaligned bar stays where the user put it; only a docked one changes its side along with
  // its direction.
  if (Align() != alNone) SetAlign(FVertical ? alLeft : alTop);
  Relayout();
}

void TCustomGrafCommander::FreeControls() {
  // Runs backwards because each delete takes an entry out of the component list, which would make
  // a forward loop skip the next one.
  for (int i = ComponentCount() - 1; i >= 0; --i)
    if (auto* c = dynamic_cast<TControl*>(Components(i))) {
      ControlRemoved(c);
      delete c;
    }
}

void TCustomGrafCommander::Relayout() {
  // Controls in a row 4 pixels in: a 25-pixel button and its 4-pixel gap
  // take 29, a separator bevel 6.
  int p = 4;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    // Skips controls that were put on the bar but belong to someone else; they keep their place
    // and take no room in the row.
    if (c->Owner() != this) continue;
    if (FVertical) c->SetBounds(4, p, c->Width(), c->Height());
    else c->SetBounds(p, 4, c->Width(), c->Height());
    if (auto* b = dynamic_cast<TBevel*>(c)) {
      if (FVertical) {
        b->SetShape(bsTopLine);
        b->SetBounds(4, p, Width() - 8, 2);
      } else {
        b->SetShape(bsLeftLine);
        b->SetBounds(p, 4, 2, Height() - 8);
      }
      p += 6;
    } else {
      p += 29;
    }
  }
}

void TCustomGrafCommander::HandlePanelEvent(TGrafEvent* Event) {
  if (auto* m = dynamic_cast<TGrafMouseEvent*>(Event)) {
    switch (m->Kind) {
      case pmeDown:
        FButton = m->Button;
        MouseDownAt(m->X, m->Y);
        break;
      case pmeUp: MouseUpAt(); break;
      case pmeMove: MouseMoveAt(m->X, m->Y, m->Shift); break;
    }
    // The chart's own zooming and scrolling stop while a mode is pressed.
    if (FPanel) FPanel->MouseCancelled = !ChartMayUseMouse();
  } else if (dynamic_cast<TGrafView3DEvent*>(Event)) {
    // The panel's 3D state may have been changed elsewhere. The derived EnableControls also sets
    // the 3D button from it, which keeps the two in step.
    EnableControls(FPanel != nullptr);
  }
}

void TCustomGrafCommander::Paint() {
  TCustomPanelNoCaption::Paint();
  if (!FGradient || !FGradient->Visible()) return;
  TRect r = ClientRect();
  // Each visible bevel takes BevelWidth pixels from every side, so the gradient does not paint
  // over them. With a width of 2 and both bevels on, it starts 4 pixels in.
  if (BevelInner() != bvNone) InflateRect(r, -BevelWidth(), -BevelWidth());
  if (BevelOuter() != bvNone) InflateRect(r, -BevelWidth(), -BevelWidth());
  TGrafCanvas3D canvas;
  canvas.AttachCanvas(Canvas());
  FGradient->DrawInRect(&canvas, r);
}

// ---- TGrafCommander ---------------------------------------------------------------------

TGrafCommander::TGrafCommander(TComponent* AOwner) : TCustomGrafCommander(AOwner) { CreateControls(); }

// The controls must go here and not be left to the base destructor: by then the override of
// ControlRemoved is no longer reached, and the button fields it clears no longer exist.
// FDestroying is set first so that nothing tries to enable controls on the way.
TGrafCommander::~TGrafCommander() {
  FDestroying = true;
  FreeControls();
  SetChartEditor(nullptr);
  SetPreviewer(nullptr);
}

void TGrafCommander::CreateControls() {
  FreeControls();
  struct TItem {
    TSpeedButton* TGrafCommander::*Field;
    const char* Hint;
    const char* Glyph;
    int Group;
    void (TGrafCommander::*Click)(TObject*);
  };
  // A row without a field is a separator. The buttons of group 1 are the drag modes, of which one
  // is down at a time; group 2 holds the 3D switch alone; group 0 makes plain push buttons. The
  // first button stands at 4, the separator after it at 33 and Rotate at 39; after the last button
  // the label starts at 306.
  const TItem items[] = {
      {&TGrafCommander::FNormal, "Normal", "GrafNormal", 1, &TGrafCommander::NormalClick},
      {nullptr, nullptr, nullptr, 0, nullptr},
      {&TGrafCommander::FRotate, "Rotate", "GrafRotate", 1, &TGrafCommander::RotateClick},
      {&TGrafCommander::FMove, "Move", "GrafMove", 1, &TGrafCommander::MoveClick},
      {&TGrafCommander::FZoom, "Zoom", "GrafZoom", 1, &TGrafCommander::ZoomClick},
      {&TGrafCommander::FDepth, "Depth", "GrafDepth", 1, &TGrafCommander::DepthClick},
      {&TGrafCommander::F3D, "3D", "GrafView3D", 2, &TGrafCommander::View3DClick},
      {nullptr, nullptr, nullptr, 0, nullptr},
      {&TGrafCommander::FEdit, "Edit", "GrafEdit", 0, &TGrafCommander::EditClick},
      {&TGrafCommander::FPrint, "Print", "GrafPrint", 0, &TGrafCommander::PrintClick},
      {&TGrafCommander::FCopy, "Copy", "GrafCopy", 0, &TGrafCommander::CopyClick},
      {&TGrafCommander::FSave, "Save", "GrafSave", 0, &TGrafCommander::SaveClick},
  };
  int p = 4;
  for (const TItem& it : items) {
    if (!it.Field) {
      auto* b = new TBevel(this);
      b->SetShape(bsLeftLine);
      b->SetBounds(p, 2, 2, Height() - 4);
      b->SetParent(this);
      p += 6;
      continue;
    }
    auto* b = new TSpeedButton(this);
    b->SetFlat(true);
    if (FVertical) b->SetBounds(4, p, 25, 25);
    else b->SetBounds(p, 4, 25, 25);
    b->SetParentShowHint(true);
    b->SetHint(it.Hint);
    b->SetGroupIndex(it.Group);
    // A button alone in its group could otherwise not be released again by a click.
    if (it.Group == 2) b->SetAllowAllUp(true);
    if (std::unique_ptr<TBitmap> glyph = LoadResourceBitmap(it.Glyph)) b->Glyph()->Assign(glyph.get());
    // Copied because the lambda outlives the items table, which is local to this call.
    auto click = it.Click;
    b->OnClick = [this, click](TObject* s) { (this->*click)(s); };
    b->SetParent(this);
    this->*(it.Field) = b;
    p += 29;
  }
  FLabel = new TLabel(this);
  FLabel->SetBounds(p, 12, 0, 0);
  FLabel->SetAutoSize(true);
  FLabel->Font()->SetName(DefaultFontName);
  FLabel->Font()->SetSize(DefaultFontSize);
  FLabel->Font()->SetColor(clNavy);
  FLabel->SetTransparent(true);
  FLabel->SetCaption("");
  FLabel->SetParent(this);
  // Normal is the starting mode, so the chart keeps its own mouse handling until another mode is
  // picked.
  FNormal->SetDown(true);
  EnableControls(FPanel != nullptr);
}

// Clears the field that pointed to this control. Pressed, EnableControls and ShowText all accept
// null, so the bar goes on working after one of its controls is gone.
void TGrafCommander::ControlRemoved(TControl* Control) {
  for (TSpeedButton** b : {&FNormal, &FRotate, &FMove, &FZoom, &FDepth, &F3D, &FEdit, &FPrint, &FCopy, &FSave})
    if (*b == Control) *b = nullptr;
  if (Control == FLabel) FLabel = nullptr;
}

void TGrafCommander::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGrafCommander::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == static_cast<TComponent*>(FChartEditor)) FChartEditor = nullptr;
  if (AComponent == static_cast<TComponent*>(FPreviewer)) FPreviewer = nullptr;
  // Also covers an owned button or label that other code deletes directly, without FreeControls.
  if (auto* c = dynamic_cast<TControl*>(AComponent); c && c->Owner() == this) ControlRemoved(c);
}

void TGrafCommander::SetChartEditor(TChartEditor* Value) {
  if (Value == FChartEditor) return;
  if (FChartEditor) FChartEditor->RemoveFreeNotification(this);
  FChartEditor = Value;
  if (FChartEditor) FChartEditor->FreeNotification(this);
}

void TGrafCommander::SetPreviewer(TChartPreviewer* Value) {
  if (Value == FPreviewer) return;
  if (FPreviewer) FPreviewer->RemoveFreeNotification(this);
  FPreviewer = Value;
  if (FPreviewer) FPreviewer->FreeNotification(this);
}

void TGrafCommander::SetLabelValues(bool Value) {
  if (Value == FLabelValues) return;
  FLabelValues = Value;
  if (FLabel) FLabel->SetVisible(Value);
}

// The base sets all controls alike first; then Depth, Edit and Save are narrowed to panels with
// axes, so the order matters. The 3D button is set to the panel's state, and comes up when there
// is no panel.
void TGrafCommander::EnableControls(bool Enable) {
  if (FDestroying) return;
  TCustomGrafCommander::EnableControls(Enable);
  const bool axis = Enable && dynamic_cast<TCustomAxisPanel*>(FPanel);
  for (TSpeedButton* b : {FDepth, FEdit, FSave})
    if (b) b->SetEnabled(axis);
  if (F3D) F3D->SetDown(FPanel && FPanel->View3D());
}

bool TGrafCommander::ChartMayUseMouse() {
  return !Pressed(FRotate) && !Pressed(FDepth) && !Pressed(FMove) && !Pressed(FZoom);
}

std::string TGrafCommander::PanelKind() const { return dynamic_cast<TCustomAxisPanel*>(FPanel) ? "Chart" : "Panel"; }

void TGrafCommander::ShowText(std::string Text) {
  // The handler gets the local copy by reference, so it can replace the text before it is shown.
  // It is called even when the label is hidden, missing or the bar is vertical.
  if (OnSetLabel) OnSetLabel(this, Text);
  if (!FLabel) return;
  if (!FLabelValues || FVertical) {
    FLabel->SetVisible(false);
    return;
  }
  FLabel->SetVisible(true);
  FLabel->SetCaption(Text);
  FLabel->Repaint();
}

// Looks for the active series under the point, from the last to the first. If the first one hit is
// a pie, that pie is the answer; a hit on another kind ends the search. In both remaining cases
// the first active pie of the chart is returned even though the point is not on it, so callers
// must check the slice separately. Null means that exploding is off, the panel is no chart or no
// pie is active.
TPieSeries* TGrafCommander::FindPie(int X, int Y) {
  auto* chart = dynamic_cast<TCustomChart*>(FPanel);
  if (!EnablePieExploding || !chart) return nullptr;
  for (int i = chart->NumberOfSeries() - 1; i >= 0; --i) {
    TChartSeries* s = chart->SeriesAt(i);
    if (s->Active() && s->IndexAtPoint(X, Y) != -1) {
      if (auto* pie = dynamic_cast<TPieSeries*>(s)) return pie;
      break;
    }
  }
  for (int i = 0; i < chart->NumberOfSeries(); ++i)
    if (auto* pie = dynamic_cast<TPieSeries*>(chart->SeriesAt(i)); pie && pie->Active()) return pie;
  return nullptr;
}

void TGrafCommander::MouseDownAt(int X, int Y) {
  const bool normal = Pressed(FNormal);
  // With a canvas that renders without GDI, DoRotate turns the whole view and has no use for a
  // pie, so none is looked up outside Normal mode.
  if (!normal && FPanel && FPanel->PanelCanvas() && FPanel->PanelCanvas()->RendersWithoutGdi()) FDragPie = nullptr;
  else FDragPie = FindPie(X, Y);
  // In Normal mode only a pie makes a drag of the bar's own; otherwise the movement is left to the
  // chart.
  if (normal && !FDragPie) return;
  FDragging = true;
  LastX = X;
  LastY = Y;
  // Stays -1 when the press missed the slices, which FindPie allows; DoExplode then does nothing.
  FDragSlice = FDragPie ? FDragPie->IndexAtPoint(X, Y) : -1;
}

void TGrafCommander::MouseUpAt() {
  FDragPie = nullptr;
  FDragging = false;
  FDragSlice = -1;
}

void TGrafCommander::To3D() {
  FPanel->SetView3D(true);
  if (F3D) F3D->SetDown(true);
}

namespace {
// Brings an angle back into 0 to 360 by one full turn at most, which is enough for the small steps
// of a drag: 355 + 9 = 364 becomes 4. Exactly 360 is left as it is.
double Norm(double a) {
  if (a > 360) return a - 360;
  if (a < 0) return a + 360;
  return a;
}
}  // namespace

void TGrafCommander::DoRotate(int X, int Y, TShiftState Shift) {
  To3D();
  TView3DOptions* v = FPanel->View3DOptions();
  v->SetOrthogonal(false);
  // Dragging across the whole chart turns it by a quarter turn.
  const double dR = (X - LastX) * 90.0 / std::max(1, FPanel->Width());
  const double dE = (LastY - Y) * 90.0 / std::max(1, FPanel->Height());
  if (FPanel->PanelCanvas()->RendersWithoutGdi()) {
    // Shift turns the drag into tilting, and only the vertical movement counts.
    if (Shift.Contains(ssShift)) {
      v->SetTilt(static_cast<int>(Round(Norm(v->Tilt() + dE))));
    } else {
      v->SetRotationFloat(Norm(v->RotationFloat() + dR));
      v->SetElevationFloat(Norm(v->ElevationFloat() + dE));
    }
  } else {
    // A pie is turned about its own centre (its rotation angle), seen from the
    // front without perspective; the view's rotation stays at 360.
    if (FDragPie) {
      v->SetRotation(360);
      v->SetPerspective(0);
      if (dR != 0) FDragPie->SetRotationAngle(static_cast<int>(Round(Norm(FDragPie->RotationAngle() + dR))));
    } else {
      v->SetRotationFloat(NextRotationAngle(false, dR, v->RotationFloat()));
    }
    v->SetElevationFloat(NextElevationAngle(false, dE, v->ElevationFloat()));
  }
  // The next move is measured from here, so each step adds only its own distance.
  LastX = X;
  LastY = Y;
}

void TGrafCommander::DoMove(int X, int Y) {
  To3D();
  TView3DOptions* v = FPanel->View3DOptions();
  v->SetHorizOffset(v->HorizOffset() + X - LastX);
  v->SetVertOffset(v->VertOffset() + Y - LastY);
  LastX = X;
  LastY = Y;
}

void TGrafCommander::DoZoom(int Y) {
  To3D();
  TView3DOptions* v = FPanel->View3DOptions();
  const double cw = FPanel->ChartArea.Width(), ch = FPanel->ChartArea.Height();
  const double diagonal = std::sqrt(cw * cw + ch * ch);
  // Dragging up zooms in. With a 300 by 400 chart area the diagonal is 500, so 10 pixels up give d
  // = 0.2; at zoom 100, s is 2 and the zoom becomes 102. One pixel would give 0.2, which is raised
  // to a full 1.
  const double d = diagonal > 0 ? (LastY - Y) * 10.0 / diagonal : 0;
  // Zoom changes in proportion to the current zoom, by at least one percent a
  // step so that a slow drag still moves it.
  const double s = 10.0 * d * v->Zoom() / 100.0;
  if (d > 0) v->SetZoom(v->Zoom() + static_cast<int>(Round(std::max(s, 1.0))));
  else if (d < 0) v->SetZoom(std::max(1, v->Zoom() + static_cast<int>(Round(std::min(s, -1.0)))));
  LastY = Y;
}

void TGrafCommander::DoDepth(int X, int Y) {
  auto* axis = dynamic_cast<TCustomAxisPanel*>(FPanel);
  if (!axis) return;
  To3D();
  const double cw = FPanel->ChartArea.Width(), ch = FPanel->ChartArea.Height();
  const double diagonal = std::sqrt(cw * cw + ch * ch);
  if (diagonal <= 0) return;
  const double dx = LastX - X, dy = LastY - Y;
  // Depth follows the drag's length: half the chart's diagonal is 100%.
  const int n = static_cast<int>(Round(std::sqrt(dx * dx + dy * dy) * 200.0 / diagonal));
  if (n > 0) axis->SetChart3DPercent(std::min(n, 100));
}

void TGrafCommander::DoExplode(int X, int Y) {
  // Without a slice under the press there is nothing to pull out.
  if (FDragSlice == -1 || !FDragPie) return;
  const double rx = FDragPie->RadiusX, ry = FDragPie->RadiusY;
  const double radius = std::sqrt(rx * rx + ry * ry);
  if (radius <= 0) return;
  const double dx = X - LastX, dy = Y - LastY;
  // The distance from the press point as a percentage of the combined radius: radii of 60 and 80
  // give 100, so 30 pixels explode the slice by 30%. As with depth, dragging back towards the
  // start closes the slice again.
  const int n = static_cast<int>(Round(std::sqrt(dx * dx + dy * dy) * 100.0 / radius));
  FDragPie->ExplodePercents()->SetItemValue(FDragSlice, std::min(n, 100));
}

void TGrafCommander::MouseMoveAt(int X, int Y, TShiftState Shift) {
  if (!FDragging || !FPanel) return;
  // The flag is down while the move is handled, so a move event raised by the changes below
  // returns at once instead of nesting. The guard raises it again however this method is left.
  FDragging = false;
  struct TOn {
    bool& Flag;
    ~TOn() { Flag = true; }
  } on{FDragging};
  const bool ctrl = Shift.Contains(ssCtrl);
  // The order decides: Normal only explodes, whichever mouse button is held. In the other modes
  // the right button moves the chart before the mode is looked at, and Ctrl turns rotating and
  // moving into zooming.
  if (!FNormal || Pressed(FNormal)) DoExplode(X, Y);
  else if (PressedButton() == mbRight) DoMove(X, Y);
  else if (Pressed(FRotate)) ctrl ? DoZoom(Y) : DoRotate(X, Y, Shift);
  else if (Pressed(FMove)) ctrl ? DoZoom(Y) : DoMove(X, Y);
  else if (Pressed(FZoom)) DoZoom(Y);
  else if (Pressed(FDepth)) DoDepth(X, Y);
  if (FLabelValues && !FVertical) RefreshLabel();
}

void TGrafCommander::RefreshLabel() {
  std::string text;
  TView3DOptions* v = FPanel ? FPanel->View3DOptions() : nullptr;
  if (!v) return;
  // The text follows the mode button that is down, not the action just taken: a Ctrl drag in
  // Rotate mode still shows the angles.
  if (Pressed(FRotate)) {
    text = Format("Rotation: %d\xC2\xB0 Elevation: %d\xC2\xB0", {v->Rotation(), v->Elevation()});
  } else if (Pressed(FMove)) {
    text = Format("Horiz.Offset: %d Vert.Offset: %d", {v->HorizOffset(), v->VertOffset()});
  } else if (Pressed(FZoom)) {
    text = Format("Zoom: %d %%", {v->Zoom()});
  } else if (Pressed(FDepth)) {
    if (auto* axis = dynamic_cast<TCustomAxisPanel*>(FPanel)) text = Format("3D: %d %%", {axis->Chart3DPercent()});
  } else if (Pressed(FNormal) && FDragPie && FDragSlice != -1) {
    text = Format("Slice: %d Exploded: %d %%", {FDragSlice, FDragPie->ExplodePercents()->ItemValue(FDragSlice)});
  }
  ShowText(text);
}

void TGrafCommander::NormalClick(TObject*) {
  // The point is meant to hit no series, so FindPie falls back to telling whether the chart has an
  // active pie at all.
  ShowText(FindPie(-1, -1) ? "Drag a Pie Slice to Explode it" : "Drag Left button to Zoom, Right button to Scroll");
}
void TGrafCommander::RotateClick(TObject*) { ShowText(Format("Drag %s to Rotate", {PanelKind()})); }
void TGrafCommander::MoveClick(TObject*) { ShowText(Format("Drag %s to Move", {PanelKind()})); }
void TGrafCommander::ZoomClick(TObject*) { ShowText(Format("Drag %s to Zoom", {PanelKind()})); }
void TGrafCommander::DepthClick(TObject*) { ShowText(Format("Drag %s to resize 3D", {PanelKind()})); }

void TGrafCommander::View3DClick(TObject*) {
  if (FPanel && F3D) FPanel->SetView3D(F3D->Down());
}

void TGrafCommander::EditClick(TObject*) {
  if (!FPanel) return;
  if (FChartEditor) FChartEditor->ShowEditor();
  else if (auto* chart = dynamic_cast<TCustomChart*>(FPanel)) EditChartWindow(this, chart);
  // The handler receives null when the panel is not a chart.
  if (OnEditedChart) OnEditedChart(this, dynamic_cast<TCustomChart*>(FPanel));
  // The editor can switch 3D on or off, so the button is set again from the panel.
  if (FPanel && F3D) F3D->SetDown(FPanel->View3D());
}

void TGrafCommander::PrintClick(TObject*) {
  if (FPreviewer) FPreviewer->ShowEditor();
  else if (FPanel) ShowChartPrintPreview(this, FPanel);
}

void TGrafCommander::CopyClick(TObject*) {
  if (FPanel) FPanel->CopyBitmapToClipboard();
}

void TGrafCommander::SaveClick(TObject*) {
  // Saving needs a full chart; for any other panel the click does nothing.
  if (auto* chart = dynamic_cast<TCustomChart*>(FPanel)) {
    std::string name;
    SaveChartDialog(chart, name);
  }
}

void RegisterCommanderClasses() { RegisterClasses({&TGrafCommander::StaticClass()}); }
