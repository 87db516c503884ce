// The gradient editor's form with presets, colours and direction gallery, and the gradient button.
#include "chart/editor/attribute_editors/gradient_editor.h"

#include <algorithm>

#include "chart/core/canvas.h"
#include "chart/core/utilities.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"

using namespace editorbuild;

namespace {

// The gallery's ready-made gradients: start, middle (clNone for none) and
// end colour (values blue-green-red), balance, direction. Charts store the
// colours, not the preset's name, so the table may change freely.
const TGradientPreset kPresets[GradientPresetCount] = {
    {"Caribe Sun", 0xDDDFD2, 0xF50A97, 0x0B80F4, 50, gdTopBottom},
    {"Business", clSilver, clWhite, clGray, 50, gdTopBottom},
    {"Hot", clRed, clNone, clYellow, 50, gdTopBottom},
    {"Ace", clBlack, 0xFF8080, clBlack, 74, gdBottomTop},
    {"Farm", 0x006AD5, clWhite, 0x0062C4, 4, gdBottomTop},
    {"Sea", 0xFFFF80, 0xFF8080, clNavy, 55, gdBottomTop},
    {"Night", clWhite, 0x800040, clBlack, 40, gdTopBottom},
    {"Space", 0xA50320, 0x800040, clWhite, 50, gdFromTopLeft},
    {"Golf", 0x159902, clSilver, 0xD9F986, 50, gdTopBottom},
    {"Funky", 0xBD3881, 0x87607A, 0x52EB85, 50, gdTopBottom},
    {"Sunset", 0xB85A06, 0xA7D8AF, 0x001042, 50, gdTopBottom},
    {"Rainbow", 0xA11EE8, 0x0F8355, 0xDD011A, 50, gdTopBottom},
    {"Pastel", 0x247489, 0x9491F6, 0xFD8B9D, 50, gdTopBottom},
    {"Tropical", 0x9A414B, 0x732FF3, 0x20D761, 50, gdTopBottom},
    {"Sea 2", 0x4C031C, 0xBACBE1, 0x291EF9, 50, gdTopBottom},
    {"Desert", 0x265FB7, 0xCE7185, 0x604457, 50, gdTopBottom},
    {"Clear day", 0xFFF3EA, 0xE0E6E9, 0xCEDBFF, 50, gdTopBottom},
};

// The order is a contract. The position of a name is its TGradientDirection value: the combo's
// item index and the miniature's index are both cast straight to the enum, and the miniatures take
// their hints from here. Moving "Radial" from index 7, say, would make the list set a different
// direction from the one it names.
const char* const kDirections[10] = {"Top Bottom",    "Bottom Top",       "Left Right", "Right Left",  "From Center",
                                     "From Top Left", "From Bottom Left", "Radial",     "Diagonal Up", "Diagonal Down"};

}  // namespace

// Out-of-range numbers are clamped instead of rejected, so the reference is valid for any input:
// -1 gives preset 0, "Caribe Sun", and 17 gives preset 16, "Clear day".
const TGradientPreset& GradientPreset(int Number) { return kPresets[std::clamp(Number, 0, GradientPresetCount - 1)]; }

// ---- Preview and colour buttons ----------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TPreviewGradient, TCustomGrafPanelExtended)

TPreviewGradient::TPreviewGradient(TComponent* AOwner) : TCustomGrafPanelExtended(AOwner) { SetBevelOuter(bvNone); }

void TPreviewGradient::DrawChartContents(const TRect& Bounds) { PaintBackground(Bounds); }

ZV_CLASS_IMPL_NOPROPS(TGradientColorButton, TButtonColor)

void TGradientColorButton::Click() {
  // The choice is made on a local copy. When EditColorValue returns false nothing is stored, and
  // neither the repaint nor the click follows.
  TColor edited = GetLinkedColor();
  if (!EditColorValue(this, edited)) return;
  const TColor color = edited;
  // A callback takes precedence over the linked property. The editor gives its three colour
  // buttons one, so their colour goes straight into the bound gradient.
  if (OnSetColor) OnSetColor(color);
  else SetLinkedColor(color);
  Repaint();
  // The click comes after the colour is stored because the editor's OnClick handlers, such as
  // BStartClick, rebuild the preview by reading the gradient. Raised earlier, it would show them
  // the old colour.
  TGrafButton::Click();
}

// ---- The editor ---------------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TGrafGradientEditor, TForm)

TGrafGradientEditor::TGrafGradientEditor(TComponent* AOwner) : TForm(AOwner) {
  // The controls must exist before FormCreate, which fills Gallery and Directions and puts the
  // preview on TabSheet3. FormCreate is virtual, but called from a constructor it runs this
  // class's version; a derived class's override is not reached.
  BuildControls();
  FormCreate(this);
}

// The gradient is only remembered here, both in TheGradient and in Tag. The controls still hold
// their defaults until FormShow binds it, so nothing should read them before the form is shown.
TGrafGradientEditor::TGrafGradientEditor(TComponent* AOwner, TCustomGrafGradient* Gradient) : TForm(AOwner) {
  BuildControls();
  FormCreate(this);
  TheGradient = Gradient;
  SetTag(reinterpret_cast<intptr_t>(Gradient));
  Panel1->Hide();
  BOk->Hide();
  BCancel->Hide();
  SetHeight(Height() - BOk->Height());
}

// OnDestroy is fired from this destructor, while FBackup, FPreview and the other members are still
// alive for FormDestroy. A TButtonGradient that opened the editor also hooks this event to forget
// its pointer.
TGrafGradientEditor::~TGrafGradientEditor() { FireOnDestroy(this); }

void TGrafGradientEditor::BuildControls() {
  SetCaption("Gradient Editor");
  SetClientWidth(300);
  SetClientHeight(250);
  SetBorderIcons({biSystemMenu});

  Panel2 = Make<TPanel>(this, this, "Panel2", 0, 0, 300, 33);
  Panel2->SetAlign(alTop);
  Panel2->SetBevelOuter(bvNone);
  CBVisible = Make<TCheckBox>(this, Panel2, "CBVisible", 8, 8, 70, 17, "&Visible");
  CBDirection = Make<TComboFlat>(this, Panel2, "CBDirection", 150, 6, 140, 21);
  CBDirection->SetDropDownCount(10);
  for (const char* d : kDirections) CBDirection->Items()->Add(d);
  Label1 = MakeLabel(this, Panel2, "Label1", 90, 10, "&Direction:", CBDirection);

  Panel1 = Make<TPanel>(this, this, "Panel1", 0, 214, 300, 36);
  Panel1->SetAlign(alBottom);
  Panel1->SetBevelOuter(bvNone);
  BOk = MakeOkButton(this, Panel1, "BOk", 136, 6);
  BCancel = MakeCancelButton(this, Panel1, "BCancel", 218, 6);

  PageControl1 = Make<TPageControl>(this, this, "PageControl1", 0, 33, 300, 181);
  PageControl1->SetAlign(alClient);
  auto page = [this](const char* name, const char* caption) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(name);
    sheet->SetCaption(caption);
    sheet->SetPageControl(PageControl1);
    return sheet;
  };
  // The numbers in the names do not follow the order of creation: TabSheet3 is made first and is
  // the "Default" page with the presets. Go by the caption when looking for a page.
  TabSheet3 = page("TabSheet3", "Default");
  TabSheet1 = page("TabSheet1", "Colors");
  TabSheet2 = page("TabSheet2", "Options");
  TabSheet4 = page("TabSheet4", "Directions");

  // Spacers keep the preset list and the preview off the page's edges and
  // apart; the preview (made in FormCreate) takes what is left.
  auto spacer = [this](const char* name, TAlign align, int size) {
    auto* p = Make<TPanel>(this, TabSheet3, name, 0, 0, size, size);
    p->SetAlign(align);
    p->SetBevelOuter(bvNone);
    return p;
  };
  Panel4 = spacer("Panel4", alTop, 6);
  Panel5 = spacer("Panel5", alBottom, 6);
  Panel6 = spacer("Panel6", alLeft, 6);
  Gallery = Make<TListBox>(this, TabSheet3, "Gallery", 6, 6, 100, 138);
  Gallery->SetAlign(alLeft);
  Gallery->SetSorted(true);
  Panel3 = spacer("Panel3", alLeft, 8);
  // The spacer is created at left 0, like Panel6. 106 is the list's left edge 6 plus its width
  // 100, which puts the spacer between the list and the preview.
  Panel3->SetLeft(106);
  Panel7 = spacer("Panel7", alRight, 6);

  BStart = Make<TGradientColorButton>(this, TabSheet1, "BStart", 10, 10, 85, 25, "&Start...");
  BMid = Make<TGradientColorButton>(this, TabSheet1, "BMid", 10, 44, 85, 25, "&Middle...");
  CBMid = Make<TCheckBox>(this, TabSheet1, "CBMid", 106, 48, 90, 17, "&No Middle");
  BEnd = Make<TGradientColorButton>(this, TabSheet1, "BEnd", 10, 78, 85, 25, "&End...");
  BSwap = Make<TButton>(this, TabSheet1, "BSwap", 106, 78, 75, 25, "S&wap");

  SBBalance = Make<TScrollBar>(this, TabSheet2, "SBBalance", 70, 10, 150, 17);
  SBBalance->SetParams(50, 0, 100);
  Label4 = MakeLabel(this, TabSheet2, "Label4", 8, 12, "&Balance:", SBBalance);
  LabelBalance = MakeLabel(this, TabSheet2, "LabelBalance", 228, 12, "50 %");
  GroupBox2 = Make<TGroupBox>(this, TabSheet2, "GroupBox2", 8, 36, 276, 96, "Radial offset:");
  TrackBar1 = Make<TTrackBar>(this, GroupBox2, "TrackBar1", 50, 8, 170, 30);
  TrackBar2 = Make<TTrackBar>(this, GroupBox2, "TrackBar2", 50, 42, 170, 30);
  for (TTrackBar* t : {TrackBar1, TrackBar2}) {
    t->SetMin(-300);
    t->SetMax(300);
    t->SetFrequency(50);
    t->SetTickStyle(tsNone);
    t->SetPosition(0);
  }
  Label2 = MakeLabel(this, GroupBox2, "Label2", 8, 14, "&Horiz:", TrackBar1);
  LRadialX = MakeLabel(this, GroupBox2, "LRadialX", 226, 14, "0");
  Label3 = MakeLabel(this, GroupBox2, "Label3", 8, 48, "&Vert:", TrackBar2);
  LRadialY = MakeLabel(this, GroupBox2, "LRadialY", 226, 48, "0");

  Directions = Make<TChartGalleryPanel>(this, TabSheet4, "Directions", 0, 0, 290, 150);
  Directions->SetAlign(alClient);
  Directions->SetBevelOuter(bvNone);

  // The handlers are attached after the defaults are set, so SetParams(50, 0, 100) and the track
  // bars' SetPosition(0) above run with no handler to call.
  CBVisible->OnClick = [this](TObject* s) { CBVisibleClick(s); };
  CBDirection->OnChange = [this](TObject* s) { CBDirectionChange(s); };
  Directions->OnChangeChart = [this](TObject* s) { DirectionsChangeChart(s); };
  BStart->OnClick = [this](TObject* s) { BStartClick(s); };
  BMid->OnClick = [this](TObject* s) { BMidClick(s); };
  BEnd->OnClick = [this](TObject* s) { BEndClick(s); };
  CBMid->OnClick = [this](TObject* s) { CBMidClick(s); };
  BSwap->OnClick = [this](TObject* s) { BSwapClick(s); };
  SBBalance->OnChange = [this](TObject* s) { SBBalanceChange(s); };
  TrackBar1->OnChange = [this](TObject* s) { TrackBar1Change(s); };
  TrackBar2->OnChange = [this](TObject* s) { TrackBar2Change(s); };
  Gallery->OnClick = [this](TObject* s) { GalleryClick(s); };
  BCancel->OnClick = [this](TObject* s) { BCancelClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };

  // The colour buttons read and write the bound gradient, whatever its class.
  BStart->OnGetColor = [this] { return TheGradient ? TheGradient->StartColor() : clNone; };
  BStart->OnSetColor = [this](TColor c) {
    if (TheGradient) TheGradient->SetStartColor(c);
  };
  BMid->OnGetColor = [this] { return TheGradient ? TheGradient->MidColor() : clNone; };
  BMid->OnSetColor = [this](TColor c) {
    if (TheGradient) TheGradient->SetMidColor(c);
  };
  BEnd->OnGetColor = [this] { return TheGradient ? TheGradient->EndColor() : clNone; };
  BEnd->OnSetColor = [this](TColor c) {
    if (TheGradient) TheGradient->SetEndColor(c);
  };
}

// Runs once from either constructor, before any gradient is bound. It adds what BuildControls
// leaves out: the preview panel, the preset names and the ten direction miniatures, whose colours
// arrive later through RecolorDirections.
void TGrafGradientEditor::FormCreate(TObject*) {
  SetAlign(alClient);
  SetBorderStyle(bsDialog);
  FPreview = new TPreviewGradient(this);
  FPreview->SetParent(TabSheet3);
  FPreview->SetAlign(alClient);
  for (int i = 0; i < GradientPresetCount; ++i)
    // The preset's number rides in the item's object slot.
    Gallery->Items()->AddObject(kPresets[i].Name, reinterpret_cast<TObject*>(static_cast<intptr_t>(i)));

  Directions->SetDisplaySub(false);
  // Two rows of five columns give exactly one cell for each of the ten directions.
  Directions->SetNumRows(2);
  Directions->SetNumCols(5);
  // One small chart for each of the ten directions, in the enum's order so
  // that chart i shows direction i.
  for (int d = 0; d < 10; ++d) {
    auto* chart = new TGalleryChart(Directions);
    // Repainting is off while the chart is being set up and comes back on as the last step, so the
    // run of property changes below does not ask for a repaint each time.
    chart->RepaintOnChange = false;
    Directions->Charts.Add(chart);
    chart->SetParent(Directions);
    chart->OnClick = [this, chart](TObject*) { Directions->SelectChart(chart); };
    chart->OnEnter = [this, chart](TObject*) { Directions->SelectChart(chart); };
    // A double click selects the chart and confirms it at once, where a single click or keyboard
    // focus merely selects it.
    chart->OnDblClick = [this, chart](TObject*) {
      Directions->SelectedChart = chart;
      Directions->ChooseSelected();
    };
    chart->SetCursor(crHandPoint);
    chart->SetHint(kDirections[d]);
    chart->SetShowHint(true);
    chart->Title()->Text()->Clear();
    chart->SetView3D(false);
    chart->SetAxisVisible(false);
    TChartBackWall* wall = chart->BackWall();
    wall->SetTransparent(false);
    wall->Gradient()->SetVisible(true);
    // The direction is fixed here for good. RecolorDirections later changes the three colours and
    // leaves it alone, which keeps the chart's index equal to the direction it shows.
    wall->Gradient()->SetDirection(static_cast<TGradientDirection>(d));
    chart->SetMarginLeft(16);
    chart->SetMarginTop(22);
    chart->SetMarginRight(16);
    chart->SetMarginBottom(22);
    chart->RepaintOnChange = true;
  }
  Directions->LayoutCharts();
  InvokeControlHook(Directions);
  PageControl1->SetActivePage(TabSheet1);
}

// FPreview is cleared after the delete because RefreshPreview tests it; a call arriving later in
// the teardown then returns instead of using a freed panel.
void TGrafGradientEditor::FormDestroy(TObject*) {
  FBackup.reset();
  delete FPreview;
  FPreview = nullptr;
}

// With the end colour belonging to the owner, its button goes, and so does Swap, which would
// overwrite that colour. The mode also lifts the Visible and direction conditions, so both
// enabling methods run again.
void TGrafGradientEditor::SetOwnerColorMode(bool Value) {
  FOwnerColor = Value;
  BEnd->SetVisible(!Value);
  BSwap->SetVisible(!Value);
  EnableColors();
  EnableDirections();
}

void TGrafGradientEditor::FormShow(TObject*) {
  // TheGradient wins over Tag, which is the fallback for a host that sets nothing else. Tag must
  // hold a TCustomGrafGradient pointer of exactly that type, since reinterpret_cast adjusts
  // nothing. Binding at each showing also takes a new backup, so Cancel goes back to the state at
  // the latest showing.
  BindGradient(TheGradient ? TheGradient : reinterpret_cast<TCustomGrafGradient*>(Tag()));
  // Cleared after the binding, not before: TrackBar1Change and some other handlers set FModified
  // without testing FLoading, so loading the controls could otherwise count as an edit by the
  // user.
  FModified = false;
  InvokeControlHook(this);
}

// FLoading covers the whole binding, so CBMidClick and SBBalanceChange do not write back to the
// gradient while its values go into the controls. With nil, only Tag and TheGradient change; the
// controls keep what they showed.
void TGrafGradientEditor::BindGradient(TCustomGrafGradient* Gradient) {
  FLoading = true;
  SetTag(reinterpret_cast<intptr_t>(Gradient));
  TheGradient = Gradient;
  if (Gradient) {
    // The gradient is edited live; the copy lets Cancel put it back.
    FBackup = std::make_unique<TGrafGradient>();
    FBackup->Assign(Gradient);
    LoadControls();
    EnableColors();
    // EnableDirections has to follow EnableColors. Both set CBMid and BMid, but only this one
    // takes the direction into account, so in the other order the middle colour would be enabled
    // for a radial gradient.
    EnableDirections();
    RefreshPreview();
    const int d = static_cast<int>(Gradient->Direction());
    // The range test keeps a direction with no miniature from indexing past the chart list.
    if (d >= 0 && d < Directions->Charts.Count()) Directions->SelectChart(Directions->ChartAt(d));
  }
  FLoading = false;
}

// Copies the gradient into the controls, for BindGradient and again after a preset is applied. It
// does not write LabelBalance, which SBBalanceChange keeps up to date.
void TGrafGradientEditor::LoadControls() {
  if (!TheGradient) return;
  SBBalance->SetPosition(TheGradient->Balance());
  CBVisible->SetChecked(TheGradient->Visible());
  CBDirection->SetItemIndex(TheGradient->Direction());
  // The box says "No Middle", so its sense is inverted: a middle colour of clNone ticks it.
  CBMid->SetChecked(TheGradient->MidColor() == clNone);
  TrackBar1->SetPosition(TheGradient->RadialX());
  TrackBar2->SetPosition(TheGradient->RadialY());
  LRadialX->SetCaption(std::to_string(TheGradient->RadialX()));
  LRadialY->SetCaption(std::to_string(TheGradient->RadialY()));
  // The casts give the braced list a single element type, without which the loop would not
  // compile. Invalidating is enough because the buttons fetch their colours through OnGetColor.
  for (TButton* b : {static_cast<TButton*>(BStart), static_cast<TButton*>(BMid), static_cast<TButton*>(BEnd)})
    b->Invalidate();
  RecolorDirections();
}

void TGrafGradientEditor::RecolorDirections() {
  if (!TheGradient) return;
  for (int i = 0; i < Directions->Charts.Count(); ++i) {
    TGrafGradient* g = Directions->ChartAt(i)->BackWall()->Gradient();
    g->SetStartColor(TheGradient->StartColor());
    g->SetMidColor(TheGradient->MidColor());
    g->SetEndColor(TheGradient->EndColor());
  }
}

// Copies from the bound gradient to the preview, never the other way. Handlers must therefore
// change TheGradient first and call this afterwards; the closing RecolorDirections brings the
// miniatures along.
void TGrafGradientEditor::RefreshPreview() {
  if (!TheGradient || !FPreview) return;
  TGrafGradient* g = FPreview->Gradient();
  g->SetVisible(TheGradient->Visible());
  g->SetDirection(TheGradient->Direction());
  g->SetStartColor(TheGradient->StartColor());
  g->SetMidColor(TheGradient->MidColor());
  g->SetEndColor(TheGradient->EndColor());
  RecolorDirections();
}

void TGrafGradientEditor::EnableColors() {
  // A hidden gradient has its colour controls disabled, except in owner-colour mode, where they
  // stay usable whatever Visible says.
  const bool on = FOwnerColor || (TheGradient && TheGradient->Visible());
  for (TControl* c : std::initializer_list<TControl*>{CBDirection, BStart, CBMid, BMid, BEnd, BSwap, Gallery})
    c->SetEnabled(on);
}

void TGrafGradientEditor::EnableDirections() {
  const int d = TheGradient ? static_cast<int>(TheGradient->Direction()) : 0;
  const bool visible = TheGradient && TheGradient->Visible();
  // The centre and radial directions draw from two colours only: no middle.
  const bool middle = FOwnerColor || (visible && (d < gdFromCenter || d > gdRadial));
  CBMid->SetEnabled(middle);
  BMid->SetEnabled(middle);
  // The offsets apply to the radial direction alone, so the track bars are disabled for the other
  // nine.
  const bool radial = d == gdRadial;
  for (TControl* c : std::initializer_list<TControl*>{Label2, Label3, TrackBar1, TrackBar2}) c->SetEnabled(radial);
}

void TGrafGradientEditor::CBVisibleClick(TObject*) {
  if (!TheGradient) return;
  TheGradient->SetVisible(CBVisible->Checked());
  EnableColors();
  FModified = true;
}

void TGrafGradientEditor::CBDirectionChange(TObject*) {
  if (!TheGradient) return;
  // An item index of -1, meaning no selection, becomes 0, "Top Bottom", so a negative number is
  // never cast to the enum.
  const int d = std::max(0, CBDirection->ItemIndex());
  TheGradient->SetDirection(static_cast<TGradientDirection>(d));
  EnableDirections();
  // The presets are all straight gradients: a corner or centre direction is
  // none of them any more.
  if (d > gdRightLeft) Gallery->SetItemIndex(-1);
  RefreshPreview();
  if (d < Directions->Charts.Count()) Directions->SelectChart(Directions->ChartAt(d));
  FModified = true;
}

void TGrafGradientEditor::DirectionsChangeChart(TObject*) {
  if (!TheGradient || !Directions->SelectedChart) return;
  // The chart's index serves as both the direction and the combo's item index: the sixth chart
  // gives 5, "From Top Left". A chart not in the list gives -1 and is ignored.
  const int d = Directions->Charts.IndexOf(Directions->SelectedChart);
  if (d < 0) return;
  TheGradient->SetDirection(static_cast<TGradientDirection>(d));
  CBDirection->SetItemIndex(d);
}

// The new colour is already in the gradient, put there by the button's OnSetColor before this
// click was raised. Only the preview and the modified flag are left to do.
void TGrafGradientEditor::BStartClick(TObject*) {
  RefreshPreview();
  FModified = true;
}

void TGrafGradientEditor::BEndClick(TObject*) {
  RefreshPreview();
  FModified = true;
}

void TGrafGradientEditor::BMidClick(TObject*) {
  if (!TheGradient) return;
  // Keeps the box in step with the button: choosing a real colour on a gradient without a middle
  // takes the tick off "No Middle".
  CBMid->SetChecked(TheGradient->MidColor() == clNone);
  RefreshPreview();
  FModified = true;
}

void TGrafGradientEditor::CBMidClick(TObject*) {
  // LoadControls sets this box during binding. Without the FLoading test, a click event raised by
  // that would write to the gradient that is only being read.
  if (FLoading || !TheGradient) return;
  if (CBMid->Checked()) {
    TheGradient->SetMidColor(clNone);
  } else {
    TheGradient->UseMiddleColor();
    // Ticking "no middle" off needs some middle colour to show: white.
    if (TheGradient->MidColor() == clNone) TheGradient->SetMidColor(clWhite);
  }
  BMid->Repaint();
  RefreshPreview();
  FModified = true;
}

void TGrafGradientEditor::BSwapClick(TObject*) {
  if (!TheGradient) return;
  // The start colour is saved first because the next line overwrites it. Red to yellow becomes
  // yellow to red; the middle colour stays where it is.
  const TColor start = TheGradient->StartColor();
  TheGradient->SetStartColor(TheGradient->EndColor());
  TheGradient->SetEndColor(start);
  BStart->Repaint();
  BEnd->Repaint();
  RefreshPreview();
  FModified = true;
}

void TGrafGradientEditor::SBBalanceChange(TObject*) {
  if (!FLoading && TheGradient) {
    TheGradient->SetBalance(SBBalance->Position());
    FModified = true;
  }
  // Left outside the FLoading test on purpose of accuracy: a position change made while binding
  // must still update the label. It reads the gradient's balance when there is one, and the scroll
  // bar only without.
  LabelBalance->SetCaption(FormatFloat("##0.## %", TheGradient ? TheGradient->Balance() : SBBalance->Position()));
}

void TGrafGradientEditor::TrackBar1Change(TObject*) {
  if (TheGradient) {
    // The offset goes into the gradient at each movement, within the track bar's range of -300 to
    // 300. With no gradient bound, only the label follows.
    TheGradient->SetRadialX(TrackBar1->Position());
    FModified = true;
  }
  LRadialX->SetCaption(std::to_string(TrackBar1->Position()));
}

void TGrafGradientEditor::TrackBar2Change(TObject*) {
  if (TheGradient) {
    TheGradient->SetRadialY(TrackBar2->Position());
    FModified = true;
  }
  LRadialY->SetCaption(std::to_string(TrackBar2->Position()));
}

void TGrafGradientEditor::GalleryClick(TObject*) {
  const int item = Gallery->ItemIndex();
  if (!TheGradient || item < 0) return;
  const TGradientPreset& p =
      GradientPreset(static_cast<int>(reinterpret_cast<intptr_t>(Gallery->Items()->Objects(item))));
  TheGradient->SetStartColor(p.Start);
  TheGradient->SetMidColor(p.Middle);
  TheGradient->SetEndColor(p.End);
  TheGradient->SetDirection(p.Direction);
  TheGradient->SetBalance(p.Balance);
  // Must come after the setters, as it reads the gradient back into the controls. "Hot", with
  // clNone as its middle, thus ends with "No Middle" ticked.
  LoadControls();
  RefreshPreview();
}

void TGrafGradientEditor::BCancelClick(TObject*) {
  // Edits went into the live gradient, so cancelling means copying the backup from the last
  // BindGradient over it. OnChange is then called directly so that listeners learn of the restored
  // values. If FModified is not set, neither happens.
  if (FModified && TheGradient && FBackup) {
    TheGradient->Assign(FBackup.get());
    if (TheGradient->OnChange) TheGradient->OnChange(this);
  }
  SetModalResult(mrCancel);
}

TGrafGradientEditor* CreateGradientEditor(TComponent* Owner, TCustomGrafGradient* Gradient, bool OwnerColor,
                                          bool HideVisible) {
  TGrafGradientEditor* editor = CreateEditorDialog<TGrafGradientEditor>(Owner);
  editor->SetTag(reinterpret_cast<intptr_t>(Gradient));
  editor->TheGradient = Gradient;
  // The gradient is assigned before this call because SetOwnerColorMode enables controls according
  // to TheGradient. The control values themselves are loaded when the dialog is shown.
  if (OwnerColor) editor->SetOwnerColorMode(true);
  if (HideVisible) editor->CBVisible->Hide();
  return editor;
}

bool RunGradientEditor(TComponent* Owner, TCustomGrafGradient* Gradient, bool OwnerColor, bool HideVisible) {
  // The unique_ptr frees the dialog on return, also if ShowModal throws. The result only reports
  // how it closed: the gradient has been edited in place by then.
  std::unique_ptr<TGrafGradientEditor> editor(CreateGradientEditor(Owner, Gradient, OwnerColor, HideVisible));
  return editor->ShowModal() == mrOk;
}

// ---- The gradient button ---------------------------------------------------------------

ZV_CLASS_IMPL_NOPROPS(TButtonGradient, TGrafButton)

void TButtonGradient::LinkGradient(TCustomGrafGradient* Gradient) {
  LinkProperty(Gradient, "");
  Invalidate();
}

// The click is passed on to OnClick listeners after OK, or straight away if no gradient is linked.
// After Cancel it is not raised.
void TButtonGradient::Click() {
  TCustomGrafGradient* gradient = LinkedGradient();
  if (!gradient) {
    TGrafButton::Click();
    return;
  }
  if (!FEditor) {
    // HideEndColor is read at this moment, so it has to be set before the click that creates the
    // editor.
    FEditor = CreateGradientEditor(this, gradient, HideEndColor, false);
    FOldDestroy = FEditor->OnDestroy;
    // The editor's own OnDestroy handler, which runs FormDestroy, is saved and called first;
    // replacing it outright would lose that cleanup. Clearing FEditor keeps the button from
    // holding a dangling pointer, whoever deletes the form.
    FEditor->OnDestroy = [this](TObject* Sender) {
      if (FOldDestroy) FOldDestroy(Sender);
      FOldDestroy = nullptr;
      FEditor = nullptr;
    };
  }
  // Takes ownership for this one run. Leaving the function deletes the form, whose OnDestroy
  // clears FEditor, and the next click builds a new one.
  std::unique_ptr<TGrafGradientEditor> editor(FEditor);
  if (editor->ShowModal() == mrOk) {
    Repaint();
    TGrafButton::Click();
  }
}

void TButtonGradient::DrawSwatch(TGrafCanvas3D* Canvas) {
  TCustomGrafGradient* gradient = LinkedGradient();
  if (!Enabled() || !gradient) return;
  const TRect r = SwatchRect();
  gradient->DrawInRect(Canvas, r);
  Canvas->CanvasPen()->SetStyle(psSolid);
  Canvas->CanvasPen()->SetWidth(1);
  Canvas->CanvasPen()->SetColor(gradient->Visible() ? clBlack : clGray);
  // The clear brush makes the rectangle a bare frame; a filled one would cover the gradient just
  // drawn. The frame is black for a visible gradient and grey for a hidden one.
  Canvas->CanvasBrush()->SetStyle(bsClear);
  Canvas->RectangleOfRect(r);
}

void RegisterGradientEditorClasses() {
  RegisterClasses(
      {&TGrafGradientEditor::StaticClass(), &TButtonGradient::StaticClass(), &TPreviewGradient::StaticClass()});
}
