// The bar series editor's form: style, colour, gradient and bevel on Format, widths and margins on Size.
#include "chart/editor/series_editors/bar_series_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Edits a bar series on two pages, writing changes to the series as they are made. The constructor
// builds both pages and attaches the handlers, and FormCreate raises FLoading so that early
// changes write nothing. FormShow then reads the series from Tag, fills the controls, adds the
// Stack tab once and lowers FLoading. ApplyStyleRules keeps the gradient and bevel controls in
// step with the bar style, so it has to run after each change of style made here.
ZV_CLASS_IMPL_NOPROPS(TBarSeriesEditor, TForm)

namespace {
// Makes an up-down that sits against the right edge of Edit and matches its height: for
// SEBarwidth, at left 100 and 40 wide, it lands at left 140. Edit must already have its final
// place and size, since they are read only once.
TUpDown* BareditMakeUpDown(TComponent* Owner, TWinControl* Parent, const char* Name, TEdit* Edit, int Min, int Max,
                           int Step) {
  auto* ud = Make<TUpDown>(Owner, Parent, Name, Edit->Left() + Edit->Width(), Edit->Top(), 15, Edit->Height());
  ud->SetMin(Min);
  ud->SetMax(Max);
  ud->SetIncrement(Step);
  ud->SetAssociate(Edit);
  return ud;
}
}  // namespace

TBarSeriesEditor::TBarSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(330);
  SetClientHeight(180);
  FTabs = new TEditorTabs(this);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 330, 180);
  PageControl1->SetAlign(alClient);
  TabSheet1 = new TTabSheet(this);
  TabSheet1->SetName("TabSheet1");
  TabSheet1->SetCaption("Format");
  TabSheet1->SetPageControl(PageControl1);
  TabSheet2 = new TTabSheet(this);
  TabSheet2->SetName("TabSheet2");
  TabSheet2->SetCaption("Size");
  TabSheet2->SetPageControl(PageControl1);

  CBBarStyle = Make<TComboFlat>(this, TabSheet1, "CBBarStyle", 50, 6, 120, 21);
  CBBarStyle->SetStyle(csDropDownList);
  // Nine of the thirteen styles show at a time; the list scrolls to the others.
  CBBarStyle->SetDropDownCount(9);
  // The order must match TBarStyle, because the item index is cast to a style and a style is used
  // as an index. "Rect. Gradient" is item 6 counting from 0, and BGradientClick selects it through
  // bsRectGradient.
  for (const char* s : {"Rectangle", "Pyramid", "Invert. Pyramid", "Cylinder", "Ellipse", "Arrow", "Rect. Gradient",
                        "Cone", "Bevel", "Slant Cube", "Diamond", "Invert. Arrow", "Invert. Cone"})
    CBBarStyle->Items()->Add(s);
  LStyle = MakeLabel(this, TabSheet1, "LStyle", 8, 10, "St&yle:", CBBarStyle);
  BBarPen = Make<TButtonPen>(this, TabSheet1, "BBarPen", 8, 34, 90, 25, "&Border...");
  BBarBrush = Make<TButton>(this, TabSheet1, "BBarBrush", 8, 62, 90, 25, "&Pattern...");
  CBColorEach = Make<TCheckBox>(this, TabSheet1, "CBColorEach", 180, 8, 100, 17, "Color &Each");
  BBarColor = Make<TButtonColor>(this, TabSheet1, "BBarColor", 180, 30, 90, 25, "&Color...");
  BGradient = Make<TButton>(this, TabSheet1, "BGradient", 180, 58, 90, 25, "&Gradient...");
  BTickLines = Make<TButtonPen>(this, TabSheet1, "BTickLines", 8, 90, 90, 25, "&Tick lines...");
  EBevel = Make<TEdit>(this, TabSheet1, "EBevel", 250, 92, 35, 21);
  UDBevel = BareditMakeUpDown(this, TabSheet1, "UDBevel", EBevel, 0, 100, 1);
  UDBevel->SetPosition(1);
  LBevel = MakeLabel(this, TabSheet1, "LBevel", 180, 96, "Be&vel size:", EBevel);
  CBDarkBar = Make<TCheckBox>(this, TabSheet1, "CBDarkBar", 8, 122, 160, 17, "&Dark Bar 3D Sides");

  SEBarwidth = Make<TEdit>(this, TabSheet2, "SEBarwidth", 100, 8, 40, 21);
  // Width and depth start at 1, so these boxes do not offer a bar of zero size. The arrows move by
  // 5, from 70 to 75 for example, while typing can give values between.
  UDBarWidth = BareditMakeUpDown(this, TabSheet2, "UDBarWidth", SEBarwidth, 1, 100, 5);
  Label1 = MakeLabel(this, TabSheet2, "Label1", 8, 12, "% Bar &Width:", SEBarwidth);
  SEBarOffset = Make<TEdit>(this, TabSheet2, "SEBarOffset", 100, 36, 40, 21);
  // The offset alone may be negative, which shifts the bars the other way.
  UDBarOffset = BareditMakeUpDown(this, TabSheet2, "UDBarOffset", SEBarOffset, -100, 100, 5);
  Label2 = MakeLabel(this, TabSheet2, "Label2", 8, 40, "% Bar O&ffset:", SEBarOffset);
  Edit1 = Make<TEdit>(this, TabSheet2, "Edit1", 100, 64, 40, 21);
  UDDepth = BareditMakeUpDown(this, TabSheet2, "UDDepth", Edit1, 1, 100, 5);
  Label3 = MakeLabel(this, TabSheet2, "Label3", 8, 68, "% Bar &Depth:", Edit1);
  CBBarSideMargins = Make<TCheckBox>(this, TabSheet2, "CBBarSideMargins", 170, 10, 140, 17, "Bar S&ide Margins");
  CBMarksAutoPosition =
      Make<TCheckBox>(this, TabSheet2, "CBMarksAutoPosition", 170, 32, 140, 17, "&Auto Mark Position");

  CBBarStyle->OnChange = [this](TObject* s) { CBBarStyleChange(s); };
  BBarBrush->OnClick = [this](TObject* s) { BBarBrushClick(s); };
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  BGradient->OnClick = [this](TObject* s) { BGradientClick(s); };
  EBevel->OnChange = [this](TObject* s) { EBevelChange(s); };
  CBDarkBar->OnClick = [this](TObject* s) { CBDarkBarClick(s); };
  SEBarwidth->OnChange = [this](TObject* s) { SEBarwidthChange(s); };
  SEBarOffset->OnChange = [this](TObject* s) { SEBarOffsetChange(s); };
  Edit1->OnChange = [this](TObject* s) { Edit1Change(s); };
  CBBarSideMargins->OnClick = [this](TObject* s) { CBBarSideMarginsClick(s); };
  CBMarksAutoPosition->OnClick = [this](TObject* s) { CBMarksAutoPositionClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  // Runs last, when the page control it works on exists; as a virtual call from the constructor it
  // reaches this class's version, not a derived one.
  FormCreate(this);
}

// Fires OnDestroy while FTabs is still reachable, so that FormDestroy can free the further tabs
// through it.
TBarSeriesEditor::~TBarSeriesEditor() { FireOnDestroy(this); }

void TBarSeriesEditor::FormCreate(TObject*) {
  // Stays raised until FormShow has filled the controls from a series.
  FLoading = true;
  PageControl1->SetActivePage(TabSheet1);
  SetAlign(alClient);
}

void TBarSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

// The gradient button is open to plain rectangles as well as gradient ones, because clicking it
// turns the first into the second. The bevel size counts only for bsBevel. Without a series the
// style is taken as bsRectangle, which leaves the bevel controls disabled.
void TBarSeriesEditor::ApplyStyleRules() {
  const TBarStyle style = Series ? Series->BarStyle() : bsRectangle;
  BGradient->SetEnabled(style == bsRectangle || style == bsRectGradient);
  const bool bevel = style == bsBevel;
  LBevel->SetEnabled(bevel);
  EBevel->SetEnabled(bevel);
  UDBevel->SetEnabled(bevel);
}

void TBarSeriesEditor::FormShow(TObject*) {
  // Tag must hold a TObject pointer. With zero, or an object that is not a TCustomBarSeries,
  // Series becomes nil and the method leaves before touching the controls.
  Series = dynamic_cast<TCustomBarSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  // Raised again for later shows, since filling the controls can call their change handlers, which
  // would write half-filled values back.
  FLoading = true;
  CBBarStyle->SetItemIndex(Series->BarStyle());
  BBarPen->LinkPen(Series->BarPen());
  BTickLines->LinkPen(Series->TickLines());
  CBColorEach->SetChecked(Series->ColorEachPoint());
  LinkSeriesColorButton(BBarColor, Series);
  // A single colour has no use while each point has its own, so the button is enabled only when
  // Color Each is off.
  BBarColor->SetEnabled(!Series->ColorEachPoint());
  UDBevel->SetPosition(Series->BevelSize());
  CBDarkBar->SetChecked(Series->Dark3D());
  UDBarWidth->SetPosition(Series->BarWidthPercent());
  UDBarOffset->SetPosition(Series->OffsetPercent());
  UDDepth->SetPosition(Series->DepthPercent());
  CBBarSideMargins->SetChecked(Series->SideMargins());
  CBMarksAutoPosition->SetChecked(Series->AutoMarkPosition());
  ApplyStyleRules();
  // Made on the first show with a series and kept after that, so showing the form again adds no
  // second Stack tab.
  if (!FStackForm)
    FTabs->Keep(FStackForm, dynamic_cast<TStackBarSeriesEditor*>(CreateSeriesEditorTab(
                                Parent(), &TStackBarSeriesEditor::StaticClass(), 1, "Stack", Series)));
  FLoading = false;
}

void TBarSeriesEditor::CBBarStyleChange(TObject*) {
  // With nothing selected the index is -1, which is no TBarStyle.
  if (FLoading || !Series || CBBarStyle->ItemIndex() < 0) return;
  Series->SetBarStyle(static_cast<TBarStyle>(CBBarStyle->ItemIndex()));
  ApplyStyleRules();
}

void TBarSeriesEditor::BBarBrushClick(TObject*) {
  if (!FLoading && Series) RunBrushDialog(this, Series->BarBrush());
}

void TBarSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetColorEachPoint(CBColorEach->Checked());
  // Read back from the series, so the button follows the setting the series really holds.
  BBarColor->SetEnabled(!Series->ColorEachPoint());
  if (BBarColor->Enabled()) BBarColor->Repaint();
}

void TBarSeriesEditor::BGradientClick(TObject*) {
  if (FLoading || !Series) return;
  // The style changes before the editor opens, so a rectangular series already uses the gradient
  // being edited. The list and the enabled controls are then brought into line with it.
  Series->SetBarStyle(bsRectGradient);
  CBBarStyle->SetItemIndex(bsRectGradient);
  ApplyStyleRules();
  RunGradientEditor(this, Series->Gradient(), true, true);
}

void TBarSeriesEditor::EBevelChange(TObject*) {
  // The value comes from the up-down tied to the edit box, as in the width, offset and depth
  // handlers below; the text itself is not parsed here.
  if (!FLoading && Series) Series->SetBevelSize(UDBevel->Position());
}

void TBarSeriesEditor::CBDarkBarClick(TObject*) {
  if (!FLoading && Series) Series->SetDark3D(CBDarkBar->Checked());
}

void TBarSeriesEditor::SEBarwidthChange(TObject*) {
  if (!FLoading && Series) Series->SetBarWidthPercent(UDBarWidth->Position());
}

void TBarSeriesEditor::SEBarOffsetChange(TObject*) {
  if (!FLoading && Series) Series->SetOffsetPercent(UDBarOffset->Position());
}

void TBarSeriesEditor::Edit1Change(TObject*) {
  if (!FLoading && Series) Series->SetDepthPercent(UDDepth->Position());
}

void TBarSeriesEditor::CBBarSideMarginsClick(TObject*) {
  if (!FLoading && Series) Series->SetSideMargins(CBBarSideMargins->Checked());
}

void TBarSeriesEditor::CBMarksAutoPositionClick(TObject*) {
  if (Series) Series->SetAutoMarkPosition(CBMarksAutoPosition->Checked());
}

// Adds the form's class to the registry; the Stack tab's form has its own registration function.
void RegisterBarSeriesEditorClasses() { RegisterClasses({&TBarSeriesEditor::StaticClass()}); }
