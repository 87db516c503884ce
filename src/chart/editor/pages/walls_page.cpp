// The chart editor's Walls page: one wall at a time, and the visibility and size of all of them.
#include "chart/editor/pages/walls_page.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

namespace {
// Builds and runs a form that edits the walls of a chart through one set of controls shared by
// four tabs. CurrentWall is the centre: the tab row changes it, FillWall shows its values, the
// handlers write to it, and the chart itself is reached through it. Without a wall the page stays
// idle. FFilling is up while FillWall sets the controls, so the handlers, which ask Quiet first,
// do not write those values back. The pen, gradient and colour buttons are instead linked to the
// wall's own properties and must be linked again whenever the wall changes.
TEdit* EdiwallMakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                       TUpDown*& UpDown) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 40, 21);
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 40, Top, 15, 21);
  // Both sizes and the transparency share the range 0 to 100. The starting 0 is a placeholder
  // until FillWall runs.
  UpDown->SetMin(0);
  UpDown->SetMax(100);
  UpDown->SetThousands(false);
  UpDown->SetAssociate(e);
  UpDown->SetPosition(0);
  return e;
}
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TFormGrafWall, TForm)

// Builds the Walls page: the switch and size of all walls on top, and a tab
// per wall with its visibility, colour, border, pattern, gradient, size,
// transparency, dark 3D and auto hide.
TFormGrafWall::TFormGrafWall(TComponent* AOwner, TCustomChartWall* Wall) : TForm(AOwner), CurrentWall(Wall) {
  SetClientWidth(330);
  SetClientHeight(220);
  Panel1 = Make<TPanel>(this, this, "Panel1", 0, 0, 330, 30);
  Panel1->SetAlign(alTop);
  Panel1->SetBevelOuter(bvNone);
  CBView3dWalls = Make<TCheckBox>(this, Panel1, "CBView3dWalls", 6, 6, 110, 17, "&Visible Walls");
  EAllSize = EdiwallMakeSpin(this, Panel1, "EAllSize", "UDAllSize", 180, 4, UDAllSize);
  MakeLabel(this, Panel1, "LAllSize", 140, 8, "Size:", EAllSize);
  // Its children stand below the row of tabs.
  TabSubWalls = Make<TTabControl>(this, this, "TabSubWalls", 0, 30, 330, 190);
  TabSubWalls->SetAlign(alClient);
  CBVisible = Make<TCheckBox>(this, TabSubWalls, "CBVisible", 8, 36, 90, 17, "V&isible");
  BWallColor = Make<TButtonColor>(this, TabSubWalls, "BWallColor", 8, 58, 90, 25, "&Color...");
  BWallPen = Make<TButtonPen>(this, TabSubWalls, "BWallPen", 8, 88, 90, 25, "B&order...");
  BWallBrush = Make<TButton>(this, TabSubWalls, "BWallBrush", 8, 118, 90, 25, "&Pattern...");
  BGradient = Make<TButtonGradient>(this, TabSubWalls, "BGradient", 8, 148, 90, 25, "&Gradient...");
  SEWallSize = EdiwallMakeSpin(this, TabSubWalls, "SEWallSize", "UDWallSize", 190, 36, UDWallSize);
  MakeLabel(this, TabSubWalls, "LWallSize", 110, 40, "Siz&e:", SEWallSize);
  CBTransp = Make<TCheckBox>(this, TabSubWalls, "CBTransp", 110, 64, 110, 17, "&Transparent");
  Edit1 = EdiwallMakeSpin(this, TabSubWalls, "Edit1", "UDTransp", 190, 86, UDTransp);
  MakeLabel(this, TabSubWalls, "LTransp", 110, 90, "T&ransparency:", Edit1);
  CBDark3D = Make<TCheckBox>(this, TabSubWalls, "CBDark3D", 110, 116, 110, 17, "&Dark 3D");
  CBAutoHide = Make<TCheckBox>(this, TabSubWalls, "CBAutoHide", 110, 136, 110, 17, "&Auto Hide");

  // The border and colour buttons get no handler here: FillWall links them to the wall shown.
  TabSubWalls->OnChange = [this](TObject* s) { TabSubWallsChange(s); };
  CBView3dWalls->OnClick = [this](TObject* s) { CBView3dWallsClick(s); };
  EAllSize->OnChange = [this](TObject* s) { EAllSizeChange(s); };
  CBVisible->OnClick = [this](TObject* s) { CBVisibleClick(s); };
  BWallBrush->OnClick = [this](TObject* s) { BWallBrushClick(s); };
  BGradient->OnClick = [this](TObject* s) { BGradientClick(s); };
  SEWallSize->OnChange = [this](TObject* s) { SEWallSizeChange(s); };
  CBTransp->OnClick = [this](TObject* s) { CBTranspClick(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  CBDark3D->OnClick = [this](TObject* s) { CBDark3DClick(s); };
  CBAutoHide->OnClick = [this](TObject* s) { CBAutoHideClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TFormGrafWall::FormCreate(TObject*) {
  SetAlign(alClient);
  // The order is a contract: FormShow and TabSubWallsChange both count Left as 0, Right as 1,
  // Bottom as 2 and Back as 3.
  for (const char* t : {"Left", "Right", "Bottom", "Back"}) TabSubWalls->Tabs()->Add(t);
}

void TFormGrafWall::FormShow(TObject*) {
  TCustomChart* chart = Chart();
  // Chart is null when no wall was given, so the page then opens without being filled.
  if (!chart) return;
  // Finds the tab of the wall the form was made with. A wall that is none of the first three
  // counts as the back wall.
  const int tab = CurrentWall == chart->LeftWall()     ? 0
                  : CurrentWall == chart->RightWall()  ? 1
                  : CurrentWall == chart->BottomWall() ? 2
                                                       : 3;
  TabSubWalls->SetTabIndex(tab);
  // Called directly, so the page is filled even when the tab index was already right and no tab
  // change is raised.
  FillWall();
}

void TFormGrafWall::TabSubWallsChange(TObject*) {
  // The chart is fetched through the old wall before CurrentWall is replaced, so the tabs do
  // nothing while there is no wall.
  TCustomChart* chart = Chart();
  if (!chart) return;
  switch (TabSubWalls->TabIndex()) {
    case 0: CurrentWall = chart->LeftWall(); break;
    case 1: CurrentWall = chart->RightWall(); break;
    case 2: CurrentWall = chart->BottomWall(); break;
    default: CurrentWall = chart->BackWall(); break;
  }
  FillWall();
}

// Needs a current wall that belongs to a chart; both callers that switch walls check this first.
// It may be run again at any time, as it only reads from the wall and relinks the buttons.
void TFormGrafWall::FillWall() {
  TCustomChartWall* w = CurrentWall;
  FFilling = true;
  CBView3dWalls->SetChecked(Chart()->View3DWalls());
  UDWallSize->SetPosition(w->Size());
  CBTransp->SetChecked(w->Transparent());
  CBDark3D->SetChecked(w->Dark3D());
  // A wall of size 0 has no thickness to darken, so the box can be used only from size 1 up.
  CBDark3D->SetEnabled(w->Size() > 0);
  CBVisible->SetChecked(w->Visible());
  CBAutoHide->SetChecked(w->AutoHide());
  UDTransp->SetPosition(w->Transparency());
  // The walls may differ in size, so the box for all of them shows the current wall's. The flag
  // keeps EAllSizeChange from taking this as an order to resize every wall.
  FSizingAll = true;
  UDAllSize->SetPosition(w->Size());
  FSizingAll = false;
  // The buttons work on the objects they are linked to. Without new links after a tab change they
  // would go on editing the previous wall.
  BWallPen->LinkPen(w->Pen());
  BGradient->LinkGradient(w->Gradient());
  BWallColor->LinkProperty(w, "Color");
  BWallColor->Invalidate();
  // Auto hide is not offered for the bottom wall.
  CBAutoHide->SetVisible(w != Chart()->BottomWall());
  FFilling = false;
}

void TFormGrafWall::CBView3dWallsClick(TObject*) {
  if (!Quiet()) Chart()->SetView3DWalls(CBView3dWalls->Checked());
}

void TFormGrafWall::EAllSizeChange(TObject*) {
  if (Quiet() || FSizingAll || !FormShowing(this)) return;
  Chart()->Walls()->SetSize(UDAllSize->Position());
  // Reads the page again so that the current wall's own size box and the Dark 3D box follow. After
  // entering 5 for all walls, the wall's box shows 5 too. FFilling is up during this, so the call
  // does not come back here.
  FillWall();
}

void TFormGrafWall::CBVisibleClick(TObject*) {
  if (!Quiet()) CurrentWall->SetVisible(CBVisible->Checked());
}

void TFormGrafWall::BWallBrushClick(TObject*) {
  // A button click does not come from filling, so the wall is the only thing to test. The dialog
  // gets the wall's own brush.
  if (CurrentWall) RunBrushDialog(this, CurrentWall->Brush());
}

void TFormGrafWall::BGradientClick(TObject*) {
  // Acts only if the gradient is switched on; otherwise the wall keeps its transparency.
  if (!CurrentWall || !CurrentWall->Gradient()->Visible()) return;
  // A visible gradient shows only on an opaque wall.
  CurrentWall->SetTransparent(false);
  // This can run CBTranspClick, which then writes the same false to the wall once more.
  CBTransp->SetChecked(false);
}

void TFormGrafWall::SEWallSizeChange(TObject*) {
  if (Quiet() || !FormShowing(this)) return;
  CurrentWall->SetSize(UDWallSize->Position());
  // Uses the size read back from the wall, so the box follows what the wall really holds. The size
  // box for all walls is left alone.
  CBDark3D->SetEnabled(CurrentWall->Size() > 0);
}

void TFormGrafWall::CBTranspClick(TObject*) {
  if (!Quiet()) CurrentWall->SetTransparent(CBTransp->Checked());
}

void TFormGrafWall::Edit1Change(TObject*) {
  // Sets the degree from 0 to 100, which is a separate property from the on and off switch in
  // CBTranspClick.
  if (!Quiet() && FormShowing(this)) CurrentWall->SetTransparency(UDTransp->Position());
}

void TFormGrafWall::CBDark3DClick(TObject*) {
  if (!Quiet()) CurrentWall->SetDark3D(CBDark3D->Checked());
}

void TFormGrafWall::CBAutoHideClick(TObject*) {
  if (!Quiet()) CurrentWall->SetAutoHide(CBAutoHide->Checked());
}

// Called through the "GrafEdiWall" row of the editor's unit table.
void RegisterWallPageClasses() { RegisterClasses({&TFormGrafWall::StaticClass()}); }
