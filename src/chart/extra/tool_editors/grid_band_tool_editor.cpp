// The grid band tool editor's form: the two alternating bands' fills, with a small preview.
#include "chart/extra/tool_editors/grid_band_tool_editor.h"

#include "chart/core/canvas.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/series/tools.h"

using namespace editorbuild;

// Edits the two band brushes of a grid band tool through one set of controls, with a tab choosing
// which brush they show. CurrentBand turns the tab into a brush, and the handlers and the preview
// go through it, so nothing keeps a separate copy of the choice. TabControl1Change reloads the
// controls from that brush under FLoading, and FormShow calls it for the first tab. Edits go
// directly to the brush, and the preview is invalidated where its look may have changed.
ZV_CLASS_IMPL_NOPROPS(TGridBandToolEdit, TAxisToolEditor)

TGridBandToolEdit::TGridBandToolEdit(TComponent* AOwner) : TAxisToolEditor(AOwner) {
  SetClientHeight(190);
  TabControl1 = Make<TTabControl>(this, this, "TabControl1", 8, 40, 284, 140);
  TabControl1->Tabs()->Add("Band 1");
  TabControl1->Tabs()->Add("Band 2");
  BBand1 = Make<TButton>(this, TabControl1, "BBand1", 8, 32, 89, 25, "&Pattern...");
  Draw3D1 = Make<TDraw3D>(this, TabControl1, "Draw3D1", 8, 64, 89, 65);
  Draw3D1->SetCursor(crHandPoint);
  ButtonColor1 = Make<TButtonColor>(this, TabControl1, "ButtonColor1", 112, 32, 89, 25, "Ba&ck...");
  Edit1 = Make<TEdit>(this, TabControl1, "Edit1", 200, 68, 33, 21);
  Edit1->SetText("0");
  UpDown1 = Make<TUpDown>(this, TabControl1, "UpDown1", 233, 68, 15, 21);
  UpDown1->SetMin(0);
  UpDown1->SetMax(100);
  UpDown1->SetAssociate(Edit1);
  Label2 = MakeLabel(this, TabControl1, "Label2", 112, 72, "&Transparency:", Edit1);
  ButtonGradient1 = Make<TButtonGradient>(this, TabControl1, "ButtonGradient1", 112, 100, 89, 25, "&Gradient...");
  SetHelpTopics({{BBand1, 1873}, {Draw3D1, 1873}, {ButtonColor1, 1875}, {Edit1, 1876}, {UpDown1, 1876}});

  TabControl1->OnChange = [this](TObject* s) { TabControl1Change(s); };
  BBand1->OnClick = [this](TObject*) {
    if (!CurrentBand()) return;
    RunBrushDialog(this, CurrentBand());
    Draw3D1->Invalidate();
  };
  Draw3D1->OnPaint = [this](TObject*, const TRect& r) { PreviewPaint(r); };
  Draw3D1->OnClick = [this](TObject*) {
    TGridBandBrush* band = CurrentBand();
    if (!band) return;
    TColor c = band->Color();
    // The dialog works on a local copy, so the band keeps its colour unless EditColorValue returns
    // true.
    if (EditColorValue(this, c)) band->SetColor(c);
    Draw3D1->Invalidate();
  };
  ButtonColor1->OnClick = [this](TObject*) { Draw3D1->Invalidate(); };
  Edit1->OnChange = [this](TObject*) {
    // Loading a band moves the up-down and so changes this box; the guards keep that from being
    // written back as an edit.
    if (CurrentBand() && !FLoading && FormShowing(this)) CurrentBand()->SetTransparency(UpDown1->Position());
  };
  ButtonGradient1->OnClick = [this](TObject*) {
    if (!CurrentBand()) return;
    // The preview panel holds its own gradient, so the band's has to be copied again after each
    // edit.
    Draw3D1->Gradient()->Assign(CurrentBand()->Gradient());
    Draw3D1->Invalidate();
  };
  // Called last because FormCreate positions BBand1 from Draw3D1, and both must exist by then.
  FormCreate(this);
}

void TGridBandToolEdit::FormCreate(TObject* Sender) {
  TAxisToolEditor::FormCreate(Sender);
  BPen->SetVisible(false);
  // The pattern button sits over the preview.
  BBand1->SetTop(Draw3D1->Top() - BBand1->Height() - 7);
}

TGridBandTool* TGridBandToolEdit::Band() const { return dynamic_cast<TGridBandTool*>(FTool); }

TGridBandBrush* TGridBandToolEdit::CurrentBand() const {
  if (!Band()) return nullptr;
  // Any index other than 1, including no tab selected, falls back to the first band.
  return TabControl1->TabIndex() == 1 ? Band()->Band2() : Band()->Band1();
}

void TGridBandToolEdit::FormShow(TObject* Sender) {
  FLoading = true;
  TAxisToolEditor::FormShow(Sender);
  TabControl1->SetTabIndex(0);
  // Called directly so that the controls are filled even if the tab index was already 0.
  TabControl1Change(TabControl1);
  FLoading = false;
}

void TGridBandToolEdit::TabControl1Change(TObject*) {
  TGridBandBrush* band = CurrentBand();
  if (!band) return;
  // The earlier flag is put back at the end instead of plain false: when FormShow is the caller,
  // loading must stay on until FormShow itself ends it.
  const bool loading = FLoading;
  FLoading = true;
  ButtonColor1->LinkProperty(band, "BackColor");
  UpDown1->SetPosition(band->Transparency());
  ButtonGradient1->LinkGradient(band->Gradient());
  Draw3D1->Gradient()->Assign(band->Gradient());
  FLoading = loading;
  Draw3D1->Invalidate();
}

void TGridBandToolEdit::PreviewPaint(const TRect&) {
  TGridBandBrush* band = CurrentBand();
  // With a visible gradient nothing is painted here, which leaves the panel's own copy of that
  // gradient uncovered.
  if (!band || band->Gradient()->Visible()) return;
  TCanvas3D* canvas = Draw3D1->PanelCanvas();
  TRect r = Draw3D1->ClientRect();
  // Keeps one pixel free on each side: a client area from 0,0 to 89,65 is filled from 1,1 to
  // 88,64.
  r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  canvas->ApplyBrush(band, band->Color(), Band()->BandBackColor(band));
  // The clear pen leaves the rectangle without an outline, so only the band's fill shows.
  canvas->CanvasPen()->SetStyle(psClear);
  canvas->Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}
