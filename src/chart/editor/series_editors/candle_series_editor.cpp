// The candle series editor's form: style, width, ticks and pens, and the up and down colours.
#include "chart/editor/series_editors/candle_series_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Copies a candle series' settings into a two-page form and writes every handled change straight
// back to the series, with no OK step. The constructor builds the controls first and connects the
// handlers afterwards; FormShow then takes the series from Tag and fills the controls while
// FLoading holds the handlers back. ApplyStyleRules greys out what the current style does not use,
// both on show and after a style click. Pens, gradients and the two colours have no handler here:
// their buttons are linked to the series' own objects and properties.
ZV_CLASS_IMPL_NOPROPS(TCandleEditor, TForm)

namespace {
// The sheet belongs to Owner, which frees it; SetPageControl is what makes it a page of Pages.
TTabSheet* CandlediMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* t = new TTabSheet(Owner);
  t->SetName(Name);
  t->SetCaption(Caption);
  t->SetPageControl(Pages);
  return t;
}
}  // namespace

TCandleEditor::TCandleEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(330);
  SetClientHeight(180);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 330, 180);
  PageControl1->SetAlign(alClient);
  TabOptions = CandlediMakeSheet(this, PageControl1, "TabOptions", "Options");
  TabColors = CandlediMakeSheet(this, PageControl1, "TabColors", "Colors");
  RGStyle = Make<TRadioGroup>(this, TabOptions, "RGStyle", 4, 4, 100, 100);
  RGStyle->SetCaption("Style:");
  // The order must follow the values of TCandleStyle: FormShow uses the style as the item index
  // and RGStyleClick casts the index back, so the second item, index 1, sets the style with value
  // 1.
  for (const char* s : {"&Stick", "&Bar", "Ope&n Close", "&Line"}) RGStyle->Items()->Add(s);
  SEWidth = Make<TEdit>(this, TabOptions, "SEWidth", 200, 6, 40, 21);
  UDWidth = Make<TUpDown>(this, TabOptions, "UDWidth", 240, 6, 15, 21);
  UDWidth->SetMin(0);
  UDWidth->SetMax(100);
  UDWidth->SetAssociate(SEWidth);
  Label1 = MakeLabel(this, TabOptions, "Label1", 112, 10, "Candle &Width:", SEWidth);
  CBShowOpen = Make<TCheckBox>(this, TabOptions, "CBShowOpen", 112, 34, 100, 17, "Show &Open");
  CBShowClose = Make<TCheckBox>(this, TabOptions, "CBShowClose", 112, 54, 100, 17, "Show &Close");
  CBDraw3D = Make<TCheckBox>(this, TabOptions, "CBDraw3D", 220, 34, 90, 17, "Draw &3D");
  CBDark3D = Make<TCheckBox>(this, TabOptions, "CBDark3D", 220, 54, 90, 17, "Dar&k 3D");
  Button1 = Make<TButtonPen>(this, TabOptions, "Button1", 112, 80, 90, 25, "Bo&rder...");
  BHighLow = Make<TButtonPen>(this, TabOptions, "BHighLow", 112, 110, 90, 25, "&High-Low...");
  CBColorStyle = Make<TComboFlat>(this, TabColors, "CBColorStyle", 90, 8, 170, 21);
  CBColorStyle->SetStyle(csDropDownList);
  // As with the styles, the position in the list is the TCandleColorStyle value, so items may not
  // be reordered on their own.
  for (const char* s : {"Relative to Open", "Relative to previous Close"}) CBColorStyle->Items()->Add(s);
  Label2 = MakeLabel(this, TabColors, "Label2", 8, 12, "&Color style:", CBColorStyle);
  BUpColor = Make<TButtonColor>(this, TabColors, "BUpColor", 8, 40, 100, 25, "&Up Close...");
  BDownColor = Make<TButtonColor>(this, TabColors, "BDownColor", 8, 70, 100, 25, "&Down Close...");
  BUpGradient = Make<TButtonGradient>(this, TabColors, "BUpGradient", 120, 40, 100, 25, "&Gradient...");
  BDownGradient = Make<TButtonGradient>(this, TabColors, "BDownGradient", 120, 70, 100, 25, "G&radient...");

  // Connected after the ranges and items are set, so that building the form cannot run a handler.
  RGStyle->OnClick = [this](TObject* s) { RGStyleClick(s); };
  SEWidth->OnChange = [this](TObject* s) { SEWidthChange(s); };
  CBShowOpen->OnClick = [this](TObject* s) { CBShowOpenClick(s); };
  CBShowClose->OnClick = [this](TObject* s) { CBShowCloseClick(s); };
  CBDraw3D->OnClick = [this](TObject* s) { CBDraw3DClick(s); };
  CBDark3D->OnClick = [this](TObject* s) { CBDark3DClick(s); };
  CBColorStyle->OnChange = [this](TObject* s) { CBColorStyleChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Called directly and last, because it needs PageControl1 and its sheets to exist.
  FormCreate(this);
}

void TCandleEditor::FormCreate(TObject*) {
  SetAlign(alClient);
  PageControl1->SetActivePage(TabColors);
}

// Without a series the rules for csCandleStick apply. For csCandleBar the tick boxes and the width
// are enabled and the 3D boxes are not; for csLine all of these are disabled. Both styles also set
// HideColor on the border pen button.
void TCandleEditor::ApplyStyleRules() {
  const TCandleStyle style = Series ? Series->CandleStyle() : csCandleStick;
  CBShowOpen->SetEnabled(style == csCandleBar);
  CBShowClose->SetEnabled(style == csCandleBar);
  const bool solid = style != csLine && style != csCandleBar;
  CBDraw3D->SetEnabled(solid);
  CBDark3D->SetEnabled(solid);
  SEWidth->SetEnabled(style != csLine);
  UDWidth->SetEnabled(style != csLine);
  Button1->HideColor = style == csCandleBar || style == csLine;
}

void TCandleEditor::FormShow(TObject*) {
  // Tag holds a TObject pointer as a number. A zero Tag or an object of another class gives nil,
  // and the handlers then do nothing.
  Series = dynamic_cast<TCandleSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  RGStyle->SetItemIndex(Series->CandleStyle());
  UDWidth->SetPosition(Series->CandleWidth());
  CBShowOpen->SetChecked(Series->ShowOpenTick());
  CBShowClose->SetChecked(Series->ShowCloseTick());
  CBDraw3D->SetChecked(Series->CandleDraw3D());
  CBDark3D->SetChecked(Series->CandleDark3D());
  Button1->LinkPen(Series->CandlePen());
  BHighLow->LinkPen(Series->HighLowPen());
  BUpGradient->LinkGradient(Series->UpCloseGradient());
  BDownGradient->LinkGradient(Series->DownCloseGradient());
  // The colours are linked by property name, so these strings must match the names the series
  // publishes.
  BUpColor->LinkProperty(Series, "UpCloseColor");
  BDownColor->LinkProperty(Series, "DownCloseColor");
  CBColorStyle->SetItemIndex(Series->ColorStyle());
  ApplyStyleRules();
  FLoading = false;
}

void TCandleEditor::RGStyleClick(TObject*) {
  // ItemIndex is -1 when nothing is chosen, which is no valid style to cast.
  if (FLoading || !Series || RGStyle->ItemIndex() < 0) return;
  Series->SetCandleStyle(static_cast<TCandleStyle>(RGStyle->ItemIndex()));
  // Must follow SetCandleStyle, since the rules read the style back from the series.
  ApplyStyleRules();
}

void TCandleEditor::SEWidthChange(TObject*) {
  // The number comes from the up-down, which has the 0 to 100 range, not from the text of the box.
  // FormShowing also keeps out changes made while the form is not on show.
  if (!FLoading && Series && FormShowing(this)) Series->SetCandleWidth(UDWidth->Position());
}

void TCandleEditor::CBShowOpenClick(TObject*) {
  if (!FLoading && Series) Series->SetShowOpenTick(CBShowOpen->Checked());
}

void TCandleEditor::CBShowCloseClick(TObject*) {
  if (!FLoading && Series) Series->SetShowCloseTick(CBShowClose->Checked());
}

void TCandleEditor::CBDraw3DClick(TObject*) {
  if (!FLoading && Series) Series->SetCandleDraw3D(CBDraw3D->Checked());
}

void TCandleEditor::CBDark3DClick(TObject*) {
  if (!FLoading && Series) Series->SetCandleDark3D(CBDark3D->Checked());
}

void TCandleEditor::CBColorStyleChange(TObject*) {
  // An empty choice, index -1, is not cast to a colour style.
  if (!FLoading && Series && CBColorStyle->ItemIndex() >= 0)
    Series->SetColorStyle(static_cast<TCandleColorStyle>(CBColorStyle->ItemIndex()));
}

// Registration lets the form be created from its class name.
void RegisterCandleEditorClasses() { RegisterClasses({&TCandleEditor::StaticClass()}); }
