// The map series editor's form: global brush and border, and the shapes with their text, Z and points.
#include "chart/editor/series_editors/map_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/delete_question.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Builds the form that edits a map series and keeps its shape list, its controls and the series in
// step. FormShow takes the series from Tag, fills the list and loads the first shape. A selection
// then goes through ChartListBox1Click, which copies the shape into the controls and links the
// pen, colour and gradient buttons and the point grid to it. The edit handlers look the shape up
// again through SelectedShape, so the form keeps no shape pointer of its own. Since a shape is
// found by its list index, code that adds or removes shapes must refill the list and select again.
ZV_CLASS_IMPL_NOPROPS(TMapSeriesEditor, TForm)

namespace {
// Owner and Pages are separate because the form owns the sheets of the nested PageControl1 as well
// as those of PageControl2.
TTabSheet* MapserieseditMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}
}  // namespace

// Builds parents before their children and an edit before the label that refers to it. The
// handlers are attached after that, so the starting values set here do not reach them. Series is
// still nil at this point; FormShow supplies it.
TMapSeriesEditor::TMapSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(420);
  SetClientHeight(240);
  FTabs = new TEditorTabs(this);
  PageControl2 = Make<TPageControl>(this, this, "PageControl2", 0, 0, 420, 240);
  PageControl2->SetAlign(alClient);
  TabGlobal = MapserieseditMakeSheet(this, PageControl2, "TabGlobal", "Global");
  TabShapes = MapserieseditMakeSheet(this, PageControl2, "TabShapes", "Shapes");
  BMapBrush = Make<TButton>(this, TabGlobal, "BMapBrush", 8, 8, 90, 25, "B&rush...");
  ButtonPen1 = Make<TButtonPen>(this, TabGlobal, "ButtonPen1", 8, 38, 90, 25, "&Border...");

  PanelList = Make<TPanel>(this, TabShapes, "PanelList", 0, 0, 130, 210);
  PanelList->SetAlign(alLeft);
  PanelList->SetBevelOuter(bvNone);
  ChartListBox1 = Make<TChartListBox>(this, PanelList, "ChartListBox1", 0, 0, 130, 180);
  ChartListBox1->SetAlign(alTop);
  ChartListBox1->SetShowSeriesIcon(false);
  ChartListBox1->EnableChangeType = false;
  ChartListBox1->SetItemHeight(20);
  SBAdd = Make<TSpeedButton>(this, PanelList, "SBAdd", 4, 184, 24, 22, "+");
  SBDelete = Make<TSpeedButton>(this, PanelList, "SBDelete", 32, 184, 24, 22, "-");
  // There is nothing to delete yet; ChartListBox1Click enables the button once a shape is loaded.
  SBDelete->SetEnabled(false);

  PageControl1 = Make<TPageControl>(this, TabShapes, "PageControl1", 130, 0, 280, 210);
  PageControl1->SetAlign(alClient);
  TabValues = MapserieseditMakeSheet(this, PageControl1, "TabValues", "Values");
  TabFormat = MapserieseditMakeSheet(this, PageControl1, "TabFormat", "Format");
  TabData = MapserieseditMakeSheet(this, PageControl1, "TabData", "Points");
  Label1 = MakeLabel(this, TabValues, "Label1", 8, 8, "Shape Index: ");
  ShapeIndex = MakeLabel(this, TabValues, "ShapeIndex", 90, 8, "");
  EText = Make<TEdit>(this, TabValues, "EText", 50, 30, 150, 21);
  Label2 = MakeLabel(this, TabValues, "Label2", 8, 34, "&Text:", EText);
  EditZ = Make<TEdit>(this, TabValues, "EditZ", 50, 58, 100, 21);
  Label3 = MakeLabel(this, TabValues, "Label3", 8, 62, "&Z:", EditZ);

  ButtonPen2 = Make<TButtonPen>(this, TabFormat, "ButtonPen2", 8, 8, 90, 25, "Bord&er...");
  CBGlobalPen = Make<TCheckBox>(this, TabFormat, "CBGlobalPen", 106, 12, 70, 17, "&Global");
  BBrush = Make<TButton>(this, TabFormat, "BBrush", 8, 38, 90, 25, "Br&ush...");
  CBGlobalBrush = Make<TCheckBox>(this, TabFormat, "CBGlobalBrush", 106, 42, 70, 17, "Gl&obal");
  BGradient = Make<TButtonGradient>(this, TabFormat, "BGradient", 8, 68, 90, 25, "&Gradient...");
  ButtonColor1 = Make<TButtonColor>(this, TabFormat, "ButtonColor1", 8, 98, 90, 25, "&Color...");
  CBDefaultColor = Make<TCheckBox>(this, TabFormat, "CBDefaultColor", 106, 102, 70, 17, "&Default");
  CBClosed = Make<TCheckBox>(this, TabFormat, "CBClosed", 180, 12, 80, 17, "Closed");
  CBVisible = Make<TCheckBox>(this, TabFormat, "CBVisible", 180, 42, 80, 17, "&Visible");
  ETransp = Make<TEdit>(this, TabFormat, "ETransp", 100, 132, 35, 21);
  UDTransp = Make<TUpDown>(this, TabFormat, "UDTransp", 135, 132, 15, 21);
  // The transparency range is 0 to 100, and ETranspChange reads the position from here, not the
  // text of the edit.
  UDTransp->SetMin(0);
  UDTransp->SetMax(100);
  UDTransp->SetAssociate(ETransp);
  Label4 = MakeLabel(this, TabFormat, "Label4", 8, 136, "&Transparency:", ETransp);

  ChartGrid1 = Make<TChartGrid>(this, TabData, "ChartGrid1", 0, 0, 270, 150);
  ChartGrid1->SetAlign(alClient);
  ChartGrid1->SetShowLabels(false);
  ChartGrid1->SetShowXValues(cgsYes);
  ChartGridNavigator1 = Make<TChartGridNavigator>(this, TabData, "ChartGridNavigator1", 0, 150, 270, 25);
  ChartGridNavigator1->SetAlign(alBottom);
  ChartGridNavigator1->SetGrid(ChartGrid1);

  BMapBrush->OnClick = [this](TObject* s) { BMapBrushClick(s); };
  ChartListBox1->OnClick = [this](TObject* s) { ChartListBox1Click(s); };
  ChartListBox1->OnChangeColor = [this](TChartListBox* s, TCustomChartSeries* series) {
    ChartListBox1ChangeColor(s, series);
  };
  // A shape switched on or off in the list shows so on its "Visible" box.
  ChartListBox1->OnChangeActive = [this](TChartListBox*, TCustomChartSeries*) {
    if (TGrafPolygon* shape = SelectedShape()) {
      // The old value is put back instead of plain false, so a change arriving during a load does
      // not end that load's guard early. Without the guard, CBVisibleClick would write the state
      // straight back to the shape.
      const bool was = FLoading;
      FLoading = true;
      CBVisible->SetChecked(shape->Points()->Active());
      FLoading = was;
    }
  };
  PageControl2->OnChange = [this](TObject* s) { PageControl2Change(s); };
  SBAdd->OnClick = [this](TObject* s) { SBAddClick(s); };
  SBDelete->OnClick = [this](TObject* s) { SBDeleteClick(s); };
  EText->OnChange = [this](TObject* s) { ETextChange(s); };
  EditZ->OnChange = [this](TObject* s) { EditZChange(s); };
  ButtonPen2->OnClick = [this](TObject* s) { ButtonPen2Click(s); };
  CBGlobalPen->OnClick = [this](TObject* s) { CBGlobalPenClick(s); };
  BBrush->OnClick = [this](TObject* s) { BBrushClick(s); };
  CBGlobalBrush->OnClick = [this](TObject* s) { CBGlobalBrushClick(s); };
  BGradient->OnClick = [this](TObject* s) { BGradientClick(s); };
  ButtonColor1->OnClick = [this](TObject* s) { ButtonColor1Click(s); };
  CBDefaultColor->OnClick = [this](TObject* s) { CBDefaultColorClick(s); };
  CBClosed->OnClick = [this](TObject* s) { CBClosedClick(s); };
  CBVisible->OnClick = [this](TObject* s) { CBVisibleClick(s); };
  ETransp->OnChange = [this](TObject* s) { ETranspChange(s); };
  // Every committed edit of a shape's points repaints the map at once.
  ChartGrid1->OnSetEditText = [this](TObject*, int, TGridRow, const std::string&) {
    if (Series) Series->RequestRedraw();
  };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// Fires the destroy event while this class's members still exist; by the time the TForm destructor
// runs, FTabs and ChartGrid1 can no longer be used by the handler.
TMapSeriesEditor::~TMapSeriesEditor() { FireOnDestroy(this); }

void TMapSeriesEditor::FormDestroy(TObject*) {
  // The grid lets go of the shape's points before the editor goes.
  ChartGrid1->SetSeries(nullptr);
  FTabs->FreeAll();
}

// Uses the list index directly as the shape index, which holds because FillShapeList adds the
// shapes in their own order. No selection (-1), or an index past the shapes when the list is out
// of date, gives nil.
TGrafPolygon* TMapSeriesEditor::SelectedShape() const {
  if (!Series) return nullptr;
  const int i = ChartListBox1->ItemIndex();
  return i >= 0 && i < Series->Shapes()->Count() ? Series->Shapes()->Polygon(i) : nullptr;
}

// Labels each shape with its series point's label, or with its index when there is no such point
// or the label is empty, so an unnamed third shape reads "2". The object stored beside the text is
// the shape's point series, which the list's colour and active events work on. Callers follow this
// with SelectAndLoad to restore a selection.
void TMapSeriesEditor::FillShapeList() {
  ChartListBox1->ClearItems();
  if (!Series) return;
  for (int i = 0; i < Series->Shapes()->Count(); ++i) {
    std::string text = i < Series->PointCount() ? Series->PointLabel(TPointIndex::OfSeries(i)) : std::string();
    if (text.empty()) text = IntToStr(i);
    ChartListBox1->Items()->AddObject(text, Series->Shapes()->Polygon(i)->Points());
  }
}

// Goes by whether the series has shapes, not by whether one is selected. It switches the controls
// directly on the three inner sheets, not the sheets themselves, so the tabs can still be opened.
void TMapSeriesEditor::EnableShapeTabs() {
  const bool any = Series && Series->Shapes()->Count() > 0;
  for (TTabSheet* tab : {TabValues, TabFormat, TabData})
    for (int i = 0; i < tab->ControlCount(); ++i) tab->Controls(i)->SetEnabled(any);
}

void TMapSeriesEditor::FormShow(TObject*) {
  FLoading = false;
  // With a parent the form is embedded as a page and fills it; without one it keeps its own size.
  if (Parent()) SetAlign(alClient);
  // Tag carries the series pointer as an integer. The cast gives nil for an object that is no
  // TMapSeries, and the rest of the setup is then skipped.
  Series = dynamic_cast<TMapSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  ButtonPen1->LinkPen(Series->Pen());
  // The form can be shown repeatedly, so the grid page is added only while FGridForm is still nil.
  if (!FGridForm) FTabs->Keep(FGridForm, AddGrid3DEditorPage(Parent(), Series));
  ChartGrid1->SetSecondHeaderRow(false);
  EnableShapeTabs();
  ChartGridNavigator1->Buttons(nbInsert)->SetVisible(true);
  ChartGridNavigator1->Buttons(nbDelete)->SetVisible(true);
  if (Series->Shapes()->Count() > 0) {
    FillShapeList();
    SelectAndLoad(0);
  }
  PageControl2->SetActivePage(TabGlobal);
  PageControl1->SetActivePage(TabValues);
  ButtonPen1->SetEnabled(true);
}

// Calls the click handler itself, so a selection made by code loads the controls just as a user's
// click does. An index of -1 loads the empty state.
void TMapSeriesEditor::SelectAndLoad(int Index) {
  ChartListBox1->SetItemIndex(Index);
  ChartListBox1Click(ChartListBox1);
}

// The box is ticked and disabled while the shape has the default colour, and enabled but clear
// otherwise. Going back to a chosen colour is done through the colour button. FLoading is
// restored, not cleared, because ChartListBox1Click calls this halfway through its own load.
void TMapSeriesEditor::RefreshDefaultColor() {
  TGrafPolygon* shape = SelectedShape();
  const bool was = FLoading;
  FLoading = true;
  const bool isDefault = shape && shape->Color() == clDefault;
  CBDefaultColor->SetChecked(isDefault);
  CBDefaultColor->SetEnabled(shape && !isDefault);
  FLoading = was;
}

void TMapSeriesEditor::ChartListBox1Click(TObject*) {
  // Comes first because it enables the controls on the format sheet, CBDefaultColor among them,
  // which RefreshDefaultColor below may then have to disable.
  EnableShapeTabs();
  TGrafPolygon* shape = SelectedShape();
  const bool was = FLoading;
  FLoading = true;
  // With no shape, the pen and colour buttons and the grid are unlinked so that they do not go on
  // editing the previous one.
  if (!shape) {
    ShapeIndex->SetCaption("");
    ButtonPen2->LinkPen(nullptr);
    ButtonColor1->LinkProperty(nullptr, "");
    EText->SetText("");
    EditZ->SetText("0");
    ChartGrid1->SetSeries(nullptr);
    FLoading = was;
    return;
  }
  ShapeIndex->SetCaption(IntToStr(shape->Index()));
  ButtonPen2->LinkPen(shape->Pen());
  ButtonColor1->LinkProperty(shape, "Color");
  ButtonColor1->Repaint();
  CBGlobalPen->SetChecked(shape->ParentPen());
  RefreshDefaultColor();
  CBGlobalBrush->SetChecked(shape->ParentBrush());
  EText->SetText(shape->Text());
  EditZ->ShowNumber(shape->Z(), FloatToStr(shape->Z()));
  CBClosed->SetChecked(shape->Closed());
  CBVisible->SetChecked(shape->Points()->Active());
  UDTransp->SetPosition(shape->Transparency());
  // The grid edits the shape's own points directly, not a copy; SBDeleteClick and FormDestroy
  // therefore detach it first.
  ChartGrid1->SetSeries(shape->Points());
  BGradient->LinkGradient(shape->Gradient());
  SBDelete->SetEnabled(true);
  FLoading = was;
}

void TMapSeriesEditor::ChartListBox1ChangeColor(TChartListBox*, TCustomChartSeries*) {
  ButtonColor1->Repaint();
  ChartListBox1->Invalidate();
}

// Catches up when the number of shapes has changed since the list was filled. The selection stays
// where it can and is otherwise moved to the last shape: index 4 with 3 shapes left becomes 2, and
// with none left it becomes -1.
void TMapSeriesEditor::PageControl2Change(TObject*) {
  if (!Series || ChartListBox1->Items()->Count() == Series->Shapes()->Count()) return;
  const int current = ChartListBox1->ItemIndex();
  FillShapeList();
  SelectAndLoad(current < Series->Shapes()->Count() ? current : Series->Shapes()->Count() - 1);
}

void TMapSeriesEditor::SBAddClick(TObject*) {
  if (!Series) return;
  TGrafPolygon* shape = Series->Shapes()->AddPolygon();
  // The text comes from the point count as it stands after the polygon was added.
  shape->SetText(IntToStr(Series->PointCount()));
  // The refill puts the new shape at the end of the list, which is why the last item is selected
  // next.
  FillShapeList();
  const int last = ChartListBox1->Items()->Count() - 1;
  SelectAndLoad(last);
  if (ChartListBox1->CanFocus()) ChartListBox1->SetFocus();
  EnableShapeTabs();
}

// Asks first, and a refusal leaves everything as it was. The shape is removed through its series
// point, and the list and selection are then rebuilt from what remains.
void TMapSeriesEditor::SBDeleteClick(TObject*) {
  if (!Series) return;
  const int i = ChartListBox1->ItemIndex();
  if (i < 0 || i >= Series->PointCount()) return;
  if (!AskDeleteConfirmation(MessageQuote(ChartListBox1->Items()->Get(i)), this)) return;
  // The grid must let go of the shape's points before the shape is removed.
  ChartGrid1->SetSeries(nullptr);
  Series->RemovePoint(TPointIndex::OfSeries(i));
  const int count = Series->Shapes()->Count();
  SBDelete->SetEnabled(count > 0);
  FillShapeList();
  // Selects the shape that moved into the deleted place, or the new last one. Of three shapes,
  // deleting index 0 selects 0 and deleting index 2 selects 1; deleting the sole shape gives -1.
  SelectAndLoad(count == 0 ? -1 : i >= count ? count - 1 : i);
  EnableShapeTabs();
}

void TMapSeriesEditor::BMapBrushClick(TObject*) {
  if (Series) RunBrushDialog(this, Series->Brush());
}

// Writes the text to the shape and mirrors it in the list. An emptied text stays empty in the
// shape, while the list shows the index, as in FillShapeList.
void TMapSeriesEditor::ETextChange(TObject*) {
  TGrafPolygon* shape = SelectedShape();
  if (FLoading || !shape) return;
  shape->SetText(EText->Text());
  const int i = ChartListBox1->ItemIndex();
  std::string text = EText->Text();
  if (text.empty()) text = IntToStr(i);
  ChartListBox1->Items()->Put(i, text);
  // Selects the item again after its text was replaced, so that SelectedShape still finds the
  // shape being typed into.
  ChartListBox1->SetItemIndex(i);
  ChartListBox1->Invalidate();
}

void TMapSeriesEditor::EditZChange(TObject*) {
  TGrafPolygon* shape = SelectedShape();
  if (FLoading || !shape) return;
  // A text that is no number raises before the shape changes.
  const double value = TypedNumberOf(EditZ);
  // Text that differs but means the same number, such as 05 for 5, does not touch the shape.
  if (value != shape->Z()) shape->SetZ(value);
}

void TMapSeriesEditor::ButtonPen2Click(TObject*) {
  TGrafPolygon* shape = SelectedShape();
  if (!shape) return;
  // Editing the shape's own border ends its use of the series' one. FLoading is off here, so the
  // tick's removal reaches the shape through CBGlobalPenClick.
  CBGlobalPen->SetChecked(false);
  Series->RequestRedraw();
}

void TMapSeriesEditor::CBGlobalPenClick(TObject*) {
  if (TGrafPolygon* shape = SelectedShape(); shape && !FLoading) shape->SetParentPen(CBGlobalPen->Checked());
}

void TMapSeriesEditor::BBrushClick(TObject*) {
  TGrafPolygon* shape = SelectedShape();
  if (!shape) return;
  RunBrushDialog(this, shape->Brush());
  // As with the border, clearing the box passes through CBGlobalBrushClick and makes the shape use
  // the brush just edited.
  CBGlobalBrush->SetChecked(false);
  Series->RequestRedraw();
}

void TMapSeriesEditor::CBGlobalBrushClick(TObject*) {
  if (TGrafPolygon* shape = SelectedShape(); shape && !FLoading) shape->SetParentBrush(CBGlobalBrush->Checked());
}

// The linked button edits the gradient itself, so just the list has to be redrawn.
void TMapSeriesEditor::BGradientClick(TObject*) { ChartListBox1->Invalidate(); }

void TMapSeriesEditor::ButtonColor1Click(TObject*) {
  RefreshDefaultColor();
  ChartListBox1->Invalidate();
}

// Acts on ticking alone. RefreshDefaultColor then disables the box, since the colour is now the
// default.
void TMapSeriesEditor::CBDefaultColorClick(TObject*) {
  TGrafPolygon* shape = SelectedShape();
  if (FLoading || !shape || !CBDefaultColor->Checked()) return;
  shape->SetColor(clDefault);
  ButtonColor1->Repaint();
  ChartListBox1->Invalidate();
  RefreshDefaultColor();
}

void TMapSeriesEditor::CBClosedClick(TObject*) {
  if (TGrafPolygon* shape = SelectedShape(); shape && !FLoading) shape->SetClosed(CBClosed->Checked());
}

// Visibility is the active state of the shape's point series, the same one the list toggles
// through OnChangeActive.
void TMapSeriesEditor::CBVisibleClick(TObject*) {
  if (TGrafPolygon* shape = SelectedShape(); shape && !FLoading) shape->Points()->SetActive(CBVisible->Checked());
}

void TMapSeriesEditor::ETranspChange(TObject*) {
  TGrafPolygon* shape = SelectedShape();
  // Besides FLoading, the form must be showing, so changes of the edit before that do not reach
  // the shape.
  if (!FLoading && shape && FormShowing(this)) shape->SetTransparency(UDTransp->Position());
}

void RegisterMapSeriesEditorClasses() { RegisterClasses({&TMapSeriesEditor::StaticClass()}); }
