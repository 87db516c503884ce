// The legend page: style, position, symbols and title of one legend, with the shape editors' tabs.
#include "chart/editor/pages/legend_page.h"

#include <algorithm>
#include <vector>

#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

namespace {

// Builds an edit and its up-down side by side, both starting at 0. The up-down is handed back
// through the reference because the handlers take their numbers from it, not from the text.
TEdit* EdilegeMakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                       TUpDown*& UpDown, int Min, int Max, int Increment = 1) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 40, 21);
  e->SetText("0");
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 40, Top, 15, 21);
  UpDown->SetMin(Min);
  UpDown->SetMax(Max);
  UpDown->SetIncrement(Increment);
  // Without this, a value such as 1000, which the margin and custom position boxes allow, could be
  // shown with a thousands separator.
  UpDown->SetThousands(false);
  UpDown->SetAssociate(e);
  UpDown->SetPosition(0);
  return e;
}

// The sheet belongs to Owner, while SetPageControl puts it among the tabs, so the order of the
// calls gives the order of the tabs.
TTabSheet* EdilegeMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* sheet = new TTabSheet(Owner);
  sheet->SetName(Name);
  sheet->SetCaption(Caption);
  sheet->SetPageControl(Pages);
  return sheet;
}

// Copies the lines into a vector so that MemoTextChange can compare them with the memo's lines by
// a plain ==.
std::vector<std::string> LinesOf(const TStrings* Text) {
  std::vector<std::string> lines;
  for (int i = 0; i < Text->Count(); ++i) lines.push_back(Text->Strings(i));
  return lines;
}

// Puts the break between lines and not after the last one: "A" and "B" give "A\r\nB", and an empty
// list gives an empty string. A closing break would show up in the memo as an extra empty line.
std::string MemoTextOf(const TStrings* Text) {
  std::string s;
  for (int i = 0; i < Text->Count(); ++i) s += (i ? "\r\n" : "") + Text->Strings(i);
  return s;
}

}  // namespace

ZV_CLASS_IMPL_NOPROPS(TFormGrafLegend, TForm)

// Builds the Legend page: the Style, Position, Symbols and Title tabs (the
// title with tabs of its own).
TFormGrafLegend::TFormGrafLegend(TComponent* AOwner) : TForm(AOwner) {
  // Filling goes up before the first control exists, and FormShow lowers it once the controls hold
  // the legend's values.
  Filling = true;
  SetClientWidth(392);
  SetClientHeight(228);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 392, 228);
  PageControl1->SetAlign(alClient);
  PageControl1->SetHotTrack(true);
  TabSheet1 = EdilegeMakeSheet(this, PageControl1, "TabSheet1", "Style");
  TabSheet3 = EdilegeMakeSheet(this, PageControl1, "TabSheet3", "Position");
  TabSymbol = EdilegeMakeSheet(this, PageControl1, "TabSymbol", "Symbols");
  TabTitle = EdilegeMakeSheet(this, PageControl1, "TabTitle", "Title");

  // Style
  CBShow = Make<TCheckBox>(this, TabSheet1, "CBShow", 6, 6, 90, 17, "&Visible");
  CBInverted = Make<TCheckBox>(this, TabSheet1, "CBInverted", 6, 26, 90, 17, "&Inverted");
  CBLegendStyle = Make<TComboFlat>(this, TabSheet1, "CBLegendStyle", 200, 4, 120, 21);
  CBLegendStyle->SetStyle(csDropDownList);
  // The index is cast to TLegendStyle in CBLegendStyleChange, so the items have to keep the order
  // of that enum. The text style list and the position choice depend on their enums in the same
  // way.
  for (const char* s : {"Automatic", "Series Names", "Series Values", "Last Values"}) CBLegendStyle->Items()->Add(s);
  MakeLabel(this, TabSheet1, "LLegendStyle", 120, 8, "Legend &Style:", CBLegendStyle);
  CBLegStyle = Make<TComboFlat>(this, TabSheet1, "CBLegStyle", 200, 30, 120, 21);
  CBLegStyle->SetStyle(csDropDownList);
  for (const char* s : {"Plain", "Left Value", "Right Value", "Left Percent", "Right Percent", "X Value", "Value",
                        "Percent", "X and Value", "X and Percent"})
    CBLegStyle->Items()->Add(s);
  MakeLabel(this, TabSheet1, "LLegStyle", 120, 34, "Text St&yle:", CBLegStyle);
  BDivLines = Make<TButtonPen>(this, TabSheet1, "BDivLines", 6, 56, 110, 25, "&Dividing Lines...");
  EVertSpacing = EdilegeMakeSpin(this, TabSheet1, "EVertSpacing", "UDVertSpacing", 200, 58, UDVertSpacing, -10, 100);
  MakeLabel(this, TabSheet1, "LVertSpacing", 120, 62, "V&ert. Spacing:", EVertSpacing);
  CBFontColor = Make<TCheckBox>(this, TabSheet1, "CBFontColor", 6, 90, 140, 17, "&Font Series Color");
  CBCheckBoxes = Make<TComboFlat>(this, TabSheet1, "CBCheckBoxes", 6, 112, 130, 21);
  CBCheckBoxes->SetStyle(csDropDownList);
  // These three items cover two legend properties, whether there are boxes and which style they
  // have; FormShow and CBCheckBoxesChange translate between them.
  for (const char* s : {"No check boxes", "Check boxes", "Radio buttons"}) CBCheckBoxes->Items()->Add(s);

  // Position
  CBResizeChart = Make<TCheckBox>(this, TabSheet3, "CBResizeChart", 6, 6, 110, 17, "Resi&ze Chart");
  CBResizeChart->SetChecked(true);
  SETopPos = EdilegeMakeSpin(this, TabSheet3, "SETopPos", "UDTopPos", 110, 28, UDTopPos, -100, 100);
  MakeLabel(this, TabSheet3, "LTopPos", 6, 32, "&Position Offset %:", SETopPos);
  SEMargin = EdilegeMakeSpin(this, TabSheet3, "SEMargin", "UDMargin", 110, 54, UDMargin, -1000, 1000);
  MakeLabel(this, TabSheet3, "LMargin", 6, 58, "&Margin:", SEMargin);
  RGPosition = Make<TRadioGroup>(this, TabSheet3, "RGPosition", 6, 84, 110, 110, "Position");
  for (const char* s : {"&Left", "&Right", "&Top", "&Bottom"}) RGPosition->Items()->Add(s);
  GBCustom = Make<TGroupBox>(this, TabSheet3, "GBCustom", 180, 6, 190, 110, "");
  // The group box has an empty caption, and this check box sits at its top edge in the caption's
  // place.
  CBCustPos = Make<TCheckBox>(this, GBCustom, "CBCustPos", 8, 0, 80, 17, "&Custom:");
  ECustLeft = EdilegeMakeSpin(this, GBCustom, "ECustLeft", "UDLeft", 60, 22, UDLeft, -100, 1000, 5);
  MakeLabel(this, GBCustom, "LCustLeft", 8, 26, "L&eft:", ECustLeft);
  ECustTop = EdilegeMakeSpin(this, GBCustom, "ECustTop", "UDTop", 60, 48, UDTop, -100, 1000, 5);
  MakeLabel(this, GBCustom, "LCustTop", 8, 52, "T&op:", ECustTop);
  CBPosPercent = Make<TCheckBox>(this, GBCustom, "CBPosPercent", 8, 76, 80, 17, "Percent");
  // The position boxes start disabled; EnableCustomPosition sets them by the legend's state when
  // the form is shown.
  for (TControl* c : std::initializer_list<TControl*>{ECustLeft, UDLeft, ECustTop, UDTop}) c->SetEnabled(false);

  // Title
  PageControl2 = Make<TPageControl>(this, TabTitle, "PageControl2", 0, 0, 384, 200);
  PageControl2->SetAlign(alClient);
  TabSheet4 = EdilegeMakeSheet(this, PageControl2, "TabSheet4", "Options");
  MemoText = Make<TMemo>(this, TabSheet4, "MemoText", 6, 22, 200, 90);
  MakeLabel(this, TabSheet4, "LText", 6, 6, "&Text:", MemoText);
  CBTextAlign = Make<TComboFlat>(this, TabSheet4, "CBTextAlign", 220, 22, 90, 21);
  CBTextAlign->SetStyle(csDropDownList);
  // The alignment is translated by hand in FormShow and CBTextAlignChange, so this order is free
  // of the order of TAlignment, but those two have to change with it.
  for (const char* s : {"Left", "Center", "Right"}) CBTextAlign->Items()->Add(s);
  MakeLabel(this, TabSheet4, "LTextAlign", 220, 6, "Text &alignment:", CBTextAlign);
  CBTitleVisible = Make<TCheckBox>(this, TabSheet4, "CBTitleVisible", 220, 52, 80, 17, "&Visible");

  CBShow->OnClick = [this](TObject* s) { CBShowClick(s); };
  CBInverted->OnClick = [this](TObject* s) { CBInvertedClick(s); };
  CBLegendStyle->OnChange = [this](TObject* s) { CBLegendStyleChange(s); };
  CBLegStyle->OnChange = [this](TObject* s) { CBLegStyleChange(s); };
  EVertSpacing->OnChange = [this](TObject* s) { EVertSpacingChange(s); };
  CBFontColor->OnClick = [this](TObject* s) { CBFontColorClick(s); };
  CBCheckBoxes->OnChange = [this](TObject* s) { CBCheckBoxesChange(s); };
  CBResizeChart->OnClick = [this](TObject* s) { CBResizeChartClick(s); };
  SETopPos->OnChange = [this](TObject* s) { SETopPosChange(s); };
  SEMargin->OnChange = [this](TObject* s) { SEMarginChange(s); };
  RGPosition->OnClick = [this](TObject* s) { RGPositionClick(s); };
  CBCustPos->OnClick = [this](TObject* s) { CBCustPosClick(s); };
  ECustLeft->OnChange = [this](TObject* s) { ECustLeftChange(s); };
  ECustTop->OnChange = [this](TObject* s) { ECustTopChange(s); };
  CBPosPercent->OnClick = [this](TObject* s) { CBPosPercentClick(s); };
  MemoText->OnChange = [this](TObject* s) { MemoTextChange(s); };
  CBTextAlign->OnChange = [this](TObject* s) { CBTextAlignChange(s); };
  CBTitleVisible->OnClick = [this](TObject* s) { CBTitleVisibleClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

// The constructor leaves the page without a legend, so the binding follows at once. The form
// belongs to AOwner.
TFormGrafLegend* TFormGrafLegend::CreateForLegend(TComponent* AOwner, TCustomChartLegend* Legend) {
  auto* form = new TFormGrafLegend(AOwner);
  form->BindLegend(Legend);
  return form;
}

// The first legend creates both shape editors, and later ones only rebind them, so the tabs are
// not added twice. The two are made together, which is why testing one is enough. The page's own
// controls are not filled here but in FormShow.
void TFormGrafLegend::BindLegend(TCustomChartLegend* Legend) {
  EditedLegend = Legend;
  if (!Legend) return;
  if (!LegendShapeEditor) {
    LegendShapeEditor = EmbedShapeEditor(PageControl1, Legend);
    // The title's shape editor goes into the inner page control, beside the Options tab, and the
    // legend's into the outer one.
    TitleShapeEditor = EmbedShapeEditor(PageControl2, Legend->Title());
  } else {
    LegendShapeEditor->BindShape(Legend);
    TitleShapeEditor->BindShape(Legend->Title());
  }
}

// Called at the end of the constructor, this leaves Filling up, so the page stays in its filling
// state until FormShow has run with a legend.
void TFormGrafLegend::FormCreate(TObject*) {
  Filling = true;
  PageControl1->SetActivePage(TabSheet1);
}

void TFormGrafLegend::FormShow(TObject*) {
  TCustomChartLegend* l = EditedLegend;
  if (!l) return;
  // Setting a control can fire its change handler; the flag marks these changes as filling and not
  // as the user's edits.
  Filling = true;
  UDTopPos->SetPosition(l->TopPos());
  CBCustPos->SetChecked(l->CustomPosition());
  CBPosPercent->SetChecked(l->PositionUnits() == muPercent);
  FillCustomPosition();
  CBFontColor->SetChecked(l->FontSeriesColor());
  CBResizeChart->SetChecked(l->ResizeChart());
  CBLegendStyle->SetItemIndex(l->LegendStyle());
  CBLegStyle->SetItemIndex(l->TextStyle());
  CBShow->SetChecked(l->Visible());
  CBInverted->SetChecked(l->Inverted());
  // No boxes gives 0 whatever the style is; otherwise radio style gives 2 and the other style 1.
  CBCheckBoxes->SetItemIndex(!l->CheckBoxes() ? 0 : l->CheckBoxesStyle() == cbsRadio ? 2 : 1);
  RGPosition->SetItemIndex(l->Alignment());
  UDVertSpacing->SetPosition(l->VertSpacing());
  BDivLines->LinkPen(l->DividingLines());
  // One box serves two margins: the horizontal one if the legend stacks vertically, otherwise the
  // vertical one. SEMarginChange makes the same test when it stores the value.
  UDMargin->SetPosition(l->StacksVertically() ? l->HorizMargin() : l->VertMargin());
  EnableCustomPosition();
  // The symbol editor is made on the first showing and kept; later showings only bind it to the
  // current legend's symbol.
  if (!FSymbolEditor) {
    FSymbolEditor = new TSymbolEditor(this);
    FSymbolEditor->SetName("SymbolEditor");
    FSymbolEditor->SetCaption("Legend Symbol Editor");
    EmbedEditorForm(FSymbolEditor, TabSymbol, l->Symbol());
  } else {
    FSymbolEditor->BindSymbol(l->Symbol());
  }
  MemoText->SetText(MemoTextOf(l->Title()->Text()));
  const TAlignment align = l->Title()->TextAlignment();
  CBTextAlign->SetItemIndex(align == taLeftJustify ? 0 : align == taCenter ? 1 : 2);
  CBTitleVisible->SetChecked(l->Title()->Visible());
  // The shape editors are bound again on each showing, if BindLegend has made them.
  if (LegendShapeEditor) LegendShapeEditor->BindShape(l);
  if (TitleShapeEditor) TitleShapeEditor->BindShape(l->Title());
  // This has to stay last, as a control set after it would count as edited by the user.
  Filling = false;
}

// Shows the position in the legend's current units. The old flag is put back instead of cleared:
// called from FormShow it stays true, and called from a click it returns to false, so the method
// can be used in both places.
void TFormGrafLegend::FillCustomPosition() {
  TCustomChartLegend* l = EditedLegend;
  const bool was = Filling;
  Filling = true;
  if (l->PositionUnits() == muPercent) {
    UDLeft->SetPosition(l->LeftPercent());
    UDTop->SetPosition(l->TopPercent());
  } else {
    UDLeft->SetPosition(l->Left());
    UDTop->SetPosition(l->Top());
  }
  Filling = was;
}

// The two lists are switched opposite ways: a custom position enables left, top and percent, and
// disables resizing, margin and offset. The boxes are refilled first, so they show the legend's
// current place when they become usable.
void TFormGrafLegend::EnableCustomPosition() {
  const bool was = Filling;
  Filling = true;
  FillCustomPosition();
  const bool custom = EditedLegend->CustomPosition();
  for (TControl* c : std::initializer_list<TControl*>{ECustLeft, ECustTop, UDLeft, UDTop, CBPosPercent})
    c->SetEnabled(custom);
  for (TControl* c : std::initializer_list<TControl*>{CBResizeChart, SEMargin, UDMargin, SETopPos, UDTopPos})
    c->SetEnabled(!custom);
  Filling = was;
}

void TFormGrafLegend::CBShowClick(TObject*) {
  if (!Quiet()) EditedLegend->SetVisible(CBShow->Checked());
}

void TFormGrafLegend::CBInvertedClick(TObject*) {
  if (!Quiet()) EditedLegend->SetInverted(CBInverted->Checked());
}

void TFormGrafLegend::CBLegendStyleChange(TObject*) {
  // With nothing selected the index is -1, which is no legend style, so it is dropped before the
  // cast.
  if (!Quiet() && CBLegendStyle->ItemIndex() >= 0)
    EditedLegend->SetLegendStyle(static_cast<TLegendStyle>(CBLegendStyle->ItemIndex()));
}

void TFormGrafLegend::CBLegStyleChange(TObject*) {
  if (!Quiet() && CBLegStyle->ItemIndex() >= 0)
    EditedLegend->SetTextStyle(static_cast<TLegendTextStyle>(CBLegStyle->ItemIndex()));
}

void TFormGrafLegend::EVertSpacingChange(TObject*) {
  if (!Quiet()) EditedLegend->SetVertSpacing(UDVertSpacing->Position());
}

void TFormGrafLegend::CBFontColorClick(TObject*) {
  if (!Quiet()) EditedLegend->SetFontSeriesColor(CBFontColor->Checked());
}

void TFormGrafLegend::CBCheckBoxesChange(TObject*) {
  if (Quiet() || CBCheckBoxes->ItemIndex() < 0) return;
  const int item = CBCheckBoxes->ItemIndex();
  // Item 1 switches the boxes on with check style, item 2 with radio style, and item 0 only
  // switches them off.
  EditedLegend->SetCheckBoxes(item > 0);
  // "No check boxes" leaves the style as it is: radio buttons chosen there
  // would switch off every series but the first, when only the boxes go.
  if (item > 0) EditedLegend->SetCheckBoxesStyle(item == 1 ? cbsCheck : cbsRadio);
}

void TFormGrafLegend::CBResizeChartClick(TObject*) {
  if (!Quiet()) EditedLegend->SetResizeChart(CBResizeChart->Checked());
}

void TFormGrafLegend::SETopPosChange(TObject*) {
  if (!Quiet()) EditedLegend->SetTopPos(UDTopPos->Position());
}

void TFormGrafLegend::SEMarginChange(TObject*) {
  if (Quiet()) return;
  if (EditedLegend->StacksVertically()) EditedLegend->SetHorizMargin(UDMargin->Position());
  else EditedLegend->SetVertMargin(UDMargin->Position());
}

void TFormGrafLegend::RGPositionClick(TObject*) {
  if (!Quiet() && RGPosition->ItemIndex() >= 0)
    EditedLegend->SetAlignment(static_cast<TLegendAlignment>(RGPosition->ItemIndex()));
}

void TFormGrafLegend::CBCustPosClick(TObject*) {
  if (Quiet()) return;
  EditedLegend->SetCustomPosition(CBCustPos->Checked());
  if (EditedLegend->CustomPosition()) {
    // A custom position turns chart resizing off as well. The check box is changed with Filling
    // up, so that its own click handler doesn't take this for an edit. EnableCustomPosition then
    // disables it along with the margin and offset boxes.
    EditedLegend->SetResizeChart(false);
    const bool was = Filling;
    Filling = true;
    CBResizeChart->SetChecked(false);
    Filling = was;
  }
  EnableCustomPosition();
}

void TFormGrafLegend::ECustLeftChange(TObject*) {
  // The value counts only while the position is custom. The same number goes to a different setter
  // by unit: 25 is stored as a left percentage or as 25 pixels. ECustTopChange follows the same
  // rule.
  if (Quiet() || !EditedLegend->CustomPosition()) return;
  if (EditedLegend->PositionUnits() == muPercent) EditedLegend->SetLeftPercent(UDLeft->Position());
  else EditedLegend->SetLeft(UDLeft->Position());
}

void TFormGrafLegend::ECustTopChange(TObject*) {
  if (Quiet() || !EditedLegend->CustomPosition()) return;
  if (EditedLegend->PositionUnits() == muPercent) EditedLegend->SetTopPercent(UDTop->Position());
  else EditedLegend->SetTop(UDTop->Position());
}

void TFormGrafLegend::CBPosPercentClick(TObject*) {
  if (Quiet()) return;
  // The units change first, then the boxes are refilled from the legend in the new units.
  // Otherwise a 200 that meant pixels would stay in the box and look like 200 percent.
  EditedLegend->SetPositionUnits(CBPosPercent->Checked() ? muPercent : muPixels);
  FillCustomPosition();
}

void TFormGrafLegend::MemoTextChange(TObject*) {
  if (Quiet()) return;
  std::vector<std::string> lines = MemoText->Lines();
  // Line feeds go; carriage returns still break the lines.
  for (std::string& line : lines) line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
  // If the text is the same once the line feeds are gone, the title is left alone, which spares it
  // a needless change.
  if (lines == LinesOf(EditedLegend->Title()->Text())) return;
  TStringList text;
  for (const std::string& line : lines) text.Add(line);
  EditedLegend->Title()->SetText(&text);
}

void TFormGrafLegend::CBTextAlignChange(TObject*) {
  if (Quiet()) return;
  const int i = CBTextAlign->ItemIndex();
  // This is the reverse of the mapping in FormShow: 0 is left, 1 is center, and everything else is
  // right.
  EditedLegend->Title()->SetTextAlignment(i == 0 ? taLeftJustify : i == 1 ? taCenter : taRightJustify);
}

void TFormGrafLegend::CBTitleVisibleClick(TObject*) {
  if (!Quiet()) EditedLegend->Title()->SetVisible(CBTitleVisible->Checked());
}

// Makes the form's class available by name to code that creates forms from registered classes.
void RegisterLegendPageClasses() { RegisterClasses({&TFormGrafLegend::StaticClass()}); }
