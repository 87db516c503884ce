// The chart editor's Panel page: background colour and picture, borders, bevels, gradient and shadow.
#include "chart/editor/pages/panel_page.h"

#include "chart/core/texts.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

namespace {
// Edits a chart panel's background, borders, gradient and shadow on four tabs, writing a change to
// the panel as soon as a control reports it. FormShow loads the panel's values into the controls
// with FLoading up, and the value handlers ask Quiet() first, so loading does not write back. The
// gradient and shadow tabs hold embedded editors bound to the panel's own gradient and shadow.
// Whether a picture is set decides which image controls are open, which EnableImageControls works
// out after a change of picture or style.
TEdit* EdipaneMakeSpin(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                       TUpDown*& UpDown, int Min, int Max) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 45, 21);
  // The up-down goes back through the reference while the edit is the result. It sits flush
  // against the 45-pixel edit: a Left of 264 puts it at 309.
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 45, Top, 15, 21);
  UpDown->SetMin(Min);
  UpDown->SetMax(Max);
  UpDown->SetThousands(false);
  UpDown->SetAssociate(e);
  // Set after the range and the associate, so the pair starts at the lowest allowed value.
  UpDown->SetPosition(Min);
  return e;
}

// The sheet is owned by the form but joins the page control through SetPageControl, so the tabs
// appear in the order of the calls.
TTabSheet* EdipaneMakeSheet(TComponent* Owner, TPageControl* Pages, const char* Name, const char* Caption) {
  auto* sheet = new TTabSheet(Owner);
  sheet->SetName(Name);
  sheet->SetCaption(Caption);
  sheet->SetPageControl(Pages);
  return sheet;
}
}  // namespace

ZV_CLASS_IMPL_NOPROPS(TFormGrafPanel, TForm)

// Builds the Panel page: tabs for the background (colour and picture),
// borders and bevels, gradient and shadow.
TFormGrafPanel::TFormGrafPanel(TComponent* AOwner, TCustomGrafPanelExtended* Panel)
    : TForm(AOwner), EditedChart(Panel) {
  SetCaption("Panel Editor");
  SetClientWidth(360);
  SetClientHeight(230);
  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 0, 360, 230);
  PageControl1->SetAlign(alClient);
  PageControl1->SetHotTrack(true);
  TabBack = EdipaneMakeSheet(this, PageControl1, "TabBack", "Background");
  TabBorders = EdipaneMakeSheet(this, PageControl1, "TabBorders", "Borders");
  TabGradient = EdipaneMakeSheet(this, PageControl1, "TabGradient", "Gradient");
  TabShadow = EdipaneMakeSheet(this, PageControl1, "TabShadow", "Shadow");

  BPanelColor = Make<TButtonColor>(this, TabBack, "BPanelColor", 6, 6, 90, 25, "&Color...");
  CBColorDef = Make<TCheckBox>(this, TabBack, "CBColorDef", 104, 10, 80, 17, "&Default");
  GroupBox1 = Make<TGroupBox>(this, TabBack, "GroupBox1", 6, 38, 340, 160, "Back Image:");
  RGBitmap = Make<TRadioGroup>(this, GroupBox1, "RGBitmap", 6, 16, 110, 110, "St&yle");
  // The order must stay that of TGrafBackImageMode: RGBitmapClick casts the chosen index to the
  // mode, and FormShow sets the index from it.
  for (const char* m : {"Stretch", "Tile", "Center", "C&ustom"}) RGBitmap->Items()->Add(m);
  BBrowseImage = Make<TButton>(this, GroupBox1, "BBrowseImage", 124, 18, 80, 25, GrafMsgBrowse);
  CBImageInside = Make<TCheckBox>(this, GroupBox1, "CBImageInside", 124, 50, 80, 17, "I&nside");
  CBTransp = Make<TCheckBox>(this, GroupBox1, "CBTransp", 124, 70, 100, 17, "&Transparent");
  ELeft = EdipaneMakeSpin(this, GroupBox1, "ELeft", "UDLeft", 264, 18, UDLeft, 0, 100);
  MakeLabel(this, GroupBox1, "LLeft", 224, 22, "&Left:", ELeft);
  ETop = EdipaneMakeSpin(this, GroupBox1, "ETop", "UDTop", 264, 44, UDTop, 0, 100);
  MakeLabel(this, GroupBox1, "LTop", 224, 48, "T&op:", ETop);

  SEPanelBor = EdipaneMakeSpin(this, TabBorders, "SEPanelBor", "UDPanelBor", 100, 6, UDPanelBor, 0, 100);
  MakeLabel(this, TabBorders, "LPanelBor", 6, 10, "&Separation:", SEPanelBor);
  SEPanelWi = EdipaneMakeSpin(this, TabBorders, "SEPanelWi", "UDPanelWi", 100, 32, UDPanelWi, 1, 100);
  MakeLabel(this, TabBorders, "LPanelWi", 6, 36, "Widt&h:", SEPanelWi);
  ERound = EdipaneMakeSpin(this, TabBorders, "ERound", "UDRound", 100, 58, UDRound, 0, 10000);
  MakeLabel(this, TabBorders, "LRound", 6, 62, "&Round border:", ERound);
  CBInner = Make<TComboFlat>(this, TabBorders, "CBInner", 100, 86, 90, 21);
  CBOuter = Make<TComboFlat>(this, TabBorders, "CBOuter", 100, 112, 90, 21);
  for (TComboFlat* c : {CBInner, CBOuter}) {
    c->SetStyle(csDropDownList);
    // The order must stay that of TBevelCut, because the index is cast to it and back: "Lowered"
    // is index 1 and "Raised" index 2.
    for (const char* b : {"None", "Lowered", "Raised"}) c->Items()->Add(b);
  }
  MakeLabel(this, TabBorders, "LInner", 6, 90, "Bevel &inner:", CBInner);
  MakeLabel(this, TabBorders, "LOuter", 6, 116, "Bevel &outer:", CBOuter);
  BBorder = Make<TButtonPen>(this, TabBorders, "BBorder", 220, 6, 90, 25, "&Border...");

  // Without a panel there is nothing for the two editors to bind to, so both pointers stay null
  // and their tabs stay empty. FormShow therefore tests GradientEditor before using it.
  if (Panel) {
    GradientEditor = new TGrafGradientEditor(this, Panel->Gradient());
    EmbedEditorForm(GradientEditor, TabGradient, Panel->Gradient());
    FShadowEditor = EmbedShadowEditor(TabShadow);
    FShadowEditor->BindShadow(Panel->Shadow());
  }
  PageControl1->SetActivePage(TabBack);

  BPanelColor->OnClick = [this](TObject* s) { BPanelColorClick(s); };
  CBColorDef->OnClick = [this](TObject* s) { CBColorDefClick(s); };
  RGBitmap->OnClick = [this](TObject* s) { RGBitmapClick(s); };
  BBrowseImage->OnClick = [this](TObject* s) { BBrowseImageClick(s); };
  CBImageInside->OnClick = [this](TObject* s) { CBImageInsideClick(s); };
  CBTransp->OnClick = [this](TObject* s) { CBTranspClick(s); };
  ELeft->OnChange = [this](TObject* s) { ELeftChange(s); };
  ETop->OnChange = [this](TObject* s) { ETopChange(s); };
  SEPanelBor->OnChange = [this](TObject* s) { SEPanelBorChange(s); };
  SEPanelWi->OnChange = [this](TObject* s) { SEPanelWiChange(s); };
  ERound->OnChange = [this](TObject* s) { ERoundChange(s); };
  CBInner->OnChange = [this](TObject* s) { CBInnerChange(s); };
  CBOuter->OnChange = [this](TObject* s) { CBOuterChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TFormGrafPanel::FormCreate(TObject*) { SetAlign(alClient); }

// FLoading starts out true in the class, so the value handlers stay quiet until the first show has
// filled the controls. With no panel it returns early and they remain quiet.
void TFormGrafPanel::FormShow(TObject*) {
  TCustomGrafPanelExtended* p = EditedChart;
  if (!p) return;
  FLoading = true;
  CBInner->SetItemIndex(p->BevelInner());
  CBOuter->SetItemIndex(p->BevelOuter());
  BBorder->LinkPen(p->Border());
  UDRound->SetPosition(p->BorderRound());
  UDPanelWi->SetPosition(p->BevelWidth());
  UDPanelBor->SetPosition(p->BorderWidth());
  RGBitmap->SetItemIndex(p->BackImageMode());
  CBImageInside->SetChecked(p->BackImageInside());
  UDLeft->SetPosition(p->BackImage()->Left());
  UDTop->SetPosition(p->BackImage()->Top());
  EnableImageControls();
  // Runs after EnableImageControls on purpose: that method ticks the box from the picture's own
  // transparency, while on show the panel's BackImageTransp decides.
  CBTransp->SetEnabled(HasPicture());
  CBTransp->SetChecked(CBTransp->Enabled() && p->BackImageTransp());
  RefreshColorDefault();
  // The button is tied to the property by name, so it reads and changes the panel's colour without
  // help from this form.
  BPanelColor->LinkProperty(p, "Color");
  if (GradientEditor) GradientEditor->SetVisible(true);
  PageControl1->SetActivePage(TabBack);
  FLoading = false;
}

// Brings the image controls in line with the panel's picture. One button serves for both loading
// and clearing, and its caption tells which of the two the next click will do.
void TFormGrafPanel::EnableImageControls() {
  const bool picture = HasPicture();
  RGBitmap->SetEnabled(picture);
  CBImageInside->SetEnabled(picture);
  BBrowseImage->SetCaption(picture ? GrafMsgClear : GrafMsgBrowse);
  if (CBTransp->Visible()) {
    // The old value is kept and put back because FormShow calls this with FLoading already up.
    // Setting it to false here would end the quiet time while FormShow still has controls to fill.
    const bool was = FLoading;
    FLoading = true;
    CBTransp->SetEnabled(picture);
    // The picture test comes first, so Graphic() is not touched when no picture is set.
    CBTransp->SetChecked(picture && EditedChart->BackImage()->Graphic()->Transparent());
    FLoading = was;
  }
  // Left and Top are open in the custom style alone, whether or not there is a picture.
  EnableEditControls(EditedChart->BackImageMode() == pbmCustom, {ELeft, ETop, UDLeft, UDTop});
}

// The box is ticked exactly when the colour is clBtnFace, and is disabled while ticked. The
// default is therefore left by picking another colour, not by clearing the box.
void TFormGrafPanel::RefreshColorDefault() {
  // Changing the tick can fire the box's click handler. When the colour goes from clBtnFace to
  // red, clearing the tick would otherwise run CBColorDefClick and set clBtnFace again.
  FColorGuard = true;
  CBColorDef->SetChecked(EditedChart->Color() == clBtnFace);
  CBColorDef->SetEnabled(!CBColorDef->Checked());
  FColorGuard = false;
}

// The new colour is not set here, since the button is linked to the panel's Color property. What
// remains is to repaint the panel and bring the "Default" box up to date.
void TFormGrafPanel::BPanelColorClick(TObject*) {
  if (!EditedChart) return;
  EditedChart->Invalidate();
  RefreshColorDefault();
}

void TFormGrafPanel::CBColorDefClick(TObject*) {
  if (Quiet() || FColorGuard) return;
  EditedChart->SetColor(clBtnFace);
  RefreshColorDefault();
  // The colour changed without the button's doing, so it has to be repainted to show the new one.
  BPanelColor->Invalidate();
}

// An index below zero means no style is chosen and must not be cast to a mode. The position boxes
// are opened or closed afterwards, as they depend on the style.
void TFormGrafPanel::RGBitmapClick(TObject*) {
  if (Quiet() || RGBitmap->ItemIndex() < 0) return;
  EditedChart->SetBackImageMode(static_cast<TGrafBackImageMode>(RGBitmap->ItemIndex()));
  EnableImageControls();
}

// LoadOrClearPicture works on the panel's own image object, so nothing is assigned back. The
// controls are refreshed after it because the picture may have come or gone.
void TFormGrafPanel::BBrowseImageClick(TObject*) {
  if (!EditedChart) return;
  LoadOrClearPicture(this, EditedChart->BackImage());
  EnableImageControls();
  EditedChart->Invalidate();
}

void TFormGrafPanel::CBImageInsideClick(TObject*) {
  if (!Quiet()) EditedChart->SetBackImageInside(CBImageInside->Checked());
}

void TFormGrafPanel::CBTranspClick(TObject*) {
  if (!Quiet() && CBTransp->Enabled()) EditedChart->SetBackImageTransp(CBTransp->Checked());
}

// Changes count only while the form is showing, so an edit event that comes before or after that
// does not move the image.
void TFormGrafPanel::ELeftChange(TObject*) {
  if (!Quiet() && FormShowing(this)) EditedChart->BackImage()->SetLeft(UDLeft->Position());
}

void TFormGrafPanel::ETopChange(TObject*) {
  if (!Quiet() && FormShowing(this)) EditedChart->BackImage()->SetTop(UDTop->Position());
}

// The comparison skips writing a width the panel already has, such as when the text is retyped
// with the same number.
void TFormGrafPanel::SEPanelBorChange(TObject*) {
  if (!Quiet() && FormShowing(this) && UDPanelBor->Position() != EditedChart->BorderWidth())
    EditedChart->SetBorderWidth(UDPanelBor->Position());
}

void TFormGrafPanel::SEPanelWiChange(TObject*) {
  if (!Quiet() && FormShowing(this) && UDPanelWi->Position() != EditedChart->BevelWidth())
    EditedChart->SetBevelWidth(UDPanelWi->Position());
}

void TFormGrafPanel::ERoundChange(TObject*) {
  if (!Quiet() && FormShowing(this)) EditedChart->SetBorderRound(UDRound->Position());
}

// Index -1, for no choice, is kept away from the cast, and choosing the bevel already in force
// writes nothing.
void TFormGrafPanel::CBInnerChange(TObject*) {
  if (!Quiet() && CBInner->ItemIndex() >= 0 && CBInner->ItemIndex() != EditedChart->BevelInner())
    EditedChart->SetBevelInner(static_cast<TBevelCut>(CBInner->ItemIndex()));
}

void TFormGrafPanel::CBOuterChange(TObject*) {
  if (!Quiet() && CBOuter->ItemIndex() >= 0 && CBOuter->ItemIndex() != EditedChart->BevelOuter())
    EditedChart->SetBevelOuter(static_cast<TBevelCut>(CBOuter->ItemIndex()));
}

void RegisterPanelPageClasses() { RegisterClasses({&TFormGrafPanel::StaticClass()}); }
