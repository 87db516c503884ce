// The shape series editor's form: Style, Position and Text pages of one shape.
#include "chart/extra/series_editors/shape_series_editor.h"

#include "chart/core/chart.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/extra/series/shape_series.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits one shape through three pages: its look and text, its corner coordinates with their units,
// and its font. The constructor builds the pages and FormCreate embeds a font editor, still
// without a font. FormShow takes the shape from Tag, fills the controls and binds that font
// editor, and clears FLoading only at the end. Each handler then writes one property to the shape.
// Several lists use the item index directly as an enum value, so their order is part of the code's
// logic.
ZV_CLASS_IMPL_NOPROPS(TChartShapeEditor, TForm)

namespace {
TTabSheet* MakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}

TComboFlat* MakeList(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top, int Width,
                     std::initializer_list<const char*> Items) {
  auto* c = Make<TComboFlat>(Owner, Parent, Name, Left, Top, Width, 21);
  // The user can pick only listed items, which lets handlers treat ItemIndex as an enum value once
  // -1 is ruled out.
  c->SetStyle(csDropDownList);
  c->SetDropDownCount(static_cast<int>(Items.size()));
  for (const char* s : Items) c->Items()->Add(s);
  return c;
}

TRadioGroup* MakeRadios(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top,
                        const char* Caption, std::initializer_list<const char*> Items) {
  // The size is fixed at 96 by 72, so a group at top 0 leaves room for the next at top 74.
  auto* g = Make<TRadioGroup>(Owner, Parent, Name, Left, Top, 96, 72, Caption);
  for (const char* s : Items) g->Items()->Add(s);
  return g;
}

std::string CornerText(double Value) { return FloatToStr(Value); }

// Maps by name, so the Left, Center, Right order of the radio group need not match the numbering
// of TAlignment. An index other than 0 or 2 gives center.
TAlignment AlignmentOfItem(int Index) { return Index == 0 ? taLeftJustify : Index == 2 ? taRightJustify : taCenter; }

// The inverse of AlignmentOfItem: taRightJustify gives 2, and 2 gives taRightJustify again.
int ItemOfAlignment(TAlignment Value) { return Value == taLeftJustify ? 0 : Value == taRightJustify ? 2 : 1; }
}  // namespace

TChartShapeEditor::TChartShapeEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(396);
  SetClientHeight(180);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 396, 180);
  PageControl1->SetAlign(alClient);
  TabStyle = MakeSheet(this, PageControl1, "TabStyle", "Style");
  TabPosition = MakeSheet(this, PageControl1, "TabPosition", "Position");
  TabFont = MakeSheet(this, PageControl1, "TabFont", "Text");

  // The order must match TChartShapeStyle, because FormShow and CBStyleChange use the index as the
  // enum value: Rectangle is 0, Triangle is 4. A new style has to be added at the same place in
  // both.
  CBStyle = MakeList(this, TabStyle, "CBStyle", 48, 6, 130,
                     {"Rectangle", "Circle", "Vertical Line", "Horiz. Line", "Triangle", "Invert. Triangle", "Line",
                      "Diamond", "Cube", "Cross", "Diagonal Cross", "Star", "Pyramid", "Invert. Pyramid"});
  Label1 = MakeLabel(this, TabStyle, "Label1", 6, 10, "&Style:", CBStyle);
  BShapeColor = Make<TButtonColor>(this, TabStyle, "BShapeColor", 6, 32, 84, 25, "&Color...");
  BShapePen = Make<TButtonPen>(this, TabStyle, "BShapePen", 94, 32, 84, 25, "Bor&der...");
  BShapeBrush = Make<TButton>(this, TabStyle, "BShapeBrush", 6, 60, 84, 25, "&Pattern...");
  BGradient = Make<TButtonGradient>(this, TabStyle, "BGradient", 94, 60, 84, 25, "&Gradient...");
  CBTrans = Make<TCheckBox>(this, TabStyle, "CBTrans", 6, 92, 120, 17, "Tra&nsparent");
  CBRound = Make<TCheckBox>(this, TabStyle, "CBRound", 6, 114, 130, 17, "&Round Rectangle");
  MemoText = Make<TMemo>(this, TabStyle, "MemoText", 286, 22, 100, 120);
  Label2 = MakeLabel(this, TabStyle, "Label2", 286, 6, "Te&xt:", MemoText);
  RGAlign = MakeRadios(this, TabStyle, "RGAlign", 184, 0, "&Horiz. Alignment", {"Left", "Center", "Right"});
  // Unlike the horizontal group, this index is cast straight to TGrafVertAlign, so Top, Center,
  // Bottom must keep that enum's order.
  RGVertAlign = MakeRadios(this, TabStyle, "RGVertAlign", 184, 74, "&Alignment", {"Top", "Center", "Bottom"});

  SEX0 = Make<TEdit>(this, TabPosition, "SEX0", 60, 8, 90, 21);
  Label3 = MakeLabel(this, TabPosition, "Label3", 8, 12, "&Left:", SEX0);
  SEY0 = Make<TEdit>(this, TabPosition, "SEY0", 60, 36, 90, 21);
  Label4 = MakeLabel(this, TabPosition, "Label4", 8, 40, "&Top:", SEY0);
  SEX1 = Make<TEdit>(this, TabPosition, "SEX1", 60, 64, 90, 21);
  Label5 = MakeLabel(this, TabPosition, "Label5", 8, 68, "&Right", SEX1);
  SEY1 = Make<TEdit>(this, TabPosition, "SEY1", 60, 92, 90, 21);
  Label6 = MakeLabel(this, TabPosition, "Label6", 8, 96, "&Bottom:", SEY1);
  // These entries likewise stand in the order of TChartShapeXYStyle.
  CBUnits = MakeList(this, TabPosition, "CBUnits", 60, 128, 100, {"Pixels", "Axis", "Axis Origin"});
  Label7 = MakeLabel(this, TabPosition, "Label7", 8, 132, "&Units:", CBUnits);

  CBStyle->OnChange = [this](TObject* s) { CBStyleChange(s); };
  BShapeBrush->OnClick = [this](TObject* s) { BShapeBrushClick(s); };
  CBTrans->OnClick = [this](TObject* s) { CBTransClick(s); };
  MemoText->OnChange = [this](TObject* s) { MemoTextChange(s); };
  RGAlign->OnClick = [this](TObject* s) { RGAlignClick(s); };
  RGVertAlign->OnClick = [this](TObject* s) { RGVertAlignClick(s); };
  CBRound->OnClick = [this](TObject* s) { CBRoundClick(s); };
  // The four boxes share one handler, which tells them apart by Sender.
  for (TEdit* e : {SEX0, SEY0, SEX1, SEY1}) e->OnChange = [this](TObject* s) { CornerChange(s); };
  CBUnits->OnChange = [this](TObject* s) { CBUnitsChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TChartShapeEditor::FormCreate(TObject*) {
  // Stays set from construction until FormShow has filled the controls, so no handler writes in
  // between.
  FLoading = true;
  FFontEditor = EmbedFontEditor(TabFont);
  PageControl1->SetActivePage(TabStyle);
}

void TChartShapeEditor::FormShow(TObject*) {
  Shape = dynamic_cast<TChartShape*>(reinterpret_cast<TObject*>(Tag()));
  if (!Shape) return;
  FLoading = true;
  CBStyle->SetItemIndex(Shape->Style());
  CBTrans->SetChecked(Shape->Transparent());
  // The corners are shown only for a shape with exactly two points; otherwise the four boxes are
  // left as they are.
  if (Shape->Count() == 2) {
    SEX0->ShowNumber(Shape->X0(), CornerText(Shape->X0()));
    SEY0->ShowNumber(Shape->Y0(), CornerText(Shape->Y0()));
    SEX1->ShowNumber(Shape->X1(), CornerText(Shape->X1()));
    SEY1->ShowNumber(Shape->Y1(), CornerText(Shape->Y1()));
  }
  // The memo takes on the shape's font, so the text is typed in the look it will have.
  MemoText->Font()->Assign(Shape->Font());
  std::string text;
  // The line break goes before each line but the first, so "A" and "B" become "A\r\nB" with no
  // empty line at the end. MemoTextChange splits the text into lines again.
  for (int i = 0; i < Shape->Text()->Count(); ++i) text += (i ? "\r\n" : "") + Shape->Text()->Strings(i);
  MemoText->SetText(text);
  RGAlign->SetItemIndex(ItemOfAlignment(Shape->Alignment()));
  RGVertAlign->SetItemIndex(Shape->VertAlign());
  CBRound->SetChecked(Shape->RoundRectangle());
  CBUnits->SetItemIndex(Shape->XYStyle());
  // Rounding is offered for a rectangle in a chart without 3D view. ParentChart() is tested first,
  // so a shape without a chart counts as flat.
  CBRound->SetEnabled(Shape->Style() == chasRectangle && !(Shape->ParentChart() && Shape->ParentChart()->View3D()));
  BShapePen->LinkPen(Shape->Pen());
  BGradient->LinkGradient(Shape->Gradient());
  LinkSeriesColorButton(BShapeColor, Shape);
  if (FFontEditor) FFontEditor->BindFont(Shape->Font());
  FLoading = false;
}

void TChartShapeEditor::CBStyleChange(TObject*) {
  // An index of -1 means nothing is selected and must not reach the cast below.
  if (FLoading || !Shape || CBStyle->ItemIndex() < 0) return;
  Shape->SetStyle(static_cast<TChartShapeStyle>(CBStyle->ItemIndex()));
  CBRound->SetEnabled(Shape->Style() == chasRectangle);
}

void TChartShapeEditor::BShapeBrushClick(TObject*) {
  if (!Shape) return;
  RunBrushDialog(this, Shape->Brush());
  // The dialog works on the shape's brush and not through this button, so the button is asked to
  // repaint once the call returns.
  BShapeColor->Invalidate();
}

void TChartShapeEditor::CBTransClick(TObject*) {
  if (!FLoading && Shape) Shape->SetTransparent(CBTrans->Checked());
}

void TChartShapeEditor::MemoTextChange(TObject*) {
  if (FLoading || !Shape) return;
  // The list lives only until this handler ends, so SetText has to take what it needs during the
  // call. Each change replaces the whole text.
  TStringList lines;
  for (const std::string& l : MemoText->Lines()) lines.Add(l);
  Shape->SetText(&lines);
}

void TChartShapeEditor::RGAlignClick(TObject*) {
  // Without the index test, -1 would pass through AlignmentOfItem and center the text.
  if (!FLoading && Shape && RGAlign->ItemIndex() >= 0) Shape->SetAlignment(AlignmentOfItem(RGAlign->ItemIndex()));
}

void TChartShapeEditor::RGVertAlignClick(TObject*) {
  if (!FLoading && Shape && RGVertAlign->ItemIndex() >= 0)
    Shape->SetVertAlign(static_cast<TGrafVertAlign>(RGVertAlign->ItemIndex()));
}

void TChartShapeEditor::CBRoundClick(TObject*) {
  if (!FLoading && Shape) Shape->SetRoundRectangle(CBRound->Checked());
}

void TChartShapeEditor::CornerChange(TObject* Sender) {
  // The showing test keeps changes made to the boxes before the form is on screen from moving the
  // shape.
  if (FLoading || !Shape || !FormShowing(this)) return;
  auto* edit = dynamic_cast<TEdit*>(Sender);
  // An empty box counts as typing in progress and not as zero, so clearing it to enter a new
  // number does not move the corner.
  if (!edit || Trim(edit->Text()).empty()) return;
  // A half-typed or wrong number leaves the corner as it was.
  const TTypedNumber typed = BoxNumber(edit, TNumberRule::Double());
  if (!typed.Ok) return;
  const double value = typed.Value;
  // The box that raised the event selects the one coordinate to write; the other three stay.
  // Typing 12 into SEX1 sets X1 to 1 and then to 12, as each keystroke is a change.
  if (edit == SEX0) Shape->SetX0(value);
  else if (edit == SEY0) Shape->SetY0(value);
  else if (edit == SEX1) Shape->SetX1(value);
  else if (edit == SEY1) Shape->SetY1(value);
}

void TChartShapeEditor::CBUnitsChange(TObject*) {
  // Skips the state with nothing selected, since -1 is no unit to cast.
  if (!FLoading && Shape && CBUnits->ItemIndex() >= 0)
    Shape->SetXYStyle(static_cast<TChartShapeXYStyle>(CBUnits->ItemIndex()));
}
