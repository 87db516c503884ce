// The print preview dialog: printer, orientation, margins and detail around the preview panel.
#include "chart/editor/export_print/print_preview_dialog.h"

#include <algorithm>

#include "chart/core/utilities.h"
#include "chart/editor/common/form_builders.h"
#include "platform/dialogs.h"
#include "platform/gfx/printer.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Builds the preview window, loads it from the panel and the printer when shown, and writes each
// change straight back to them, followed as a rule by a repaint. FormShow takes the panel from
// Tag, so Tag must be set before showing. FUpdating marks changes made by code, so that handlers
// do not take them for the user's; it is true from construction until FormShow ends. Margins live
// in the panel as percentages, and FOldMargins keeps the set that Reset restores.
ZV_CLASS_IMPL_NOPROPS(TChartPreview, TForm)

namespace {

// Makes an edit with its up-down against the right edge, hence Left + 32, the edit's width. The
// up-down comes back through the reference, the edit as the result.
TEdit* MakeMarginEdit(TComponent* Owner, TWinControl* Parent, const char* Edit, const char* Ud, int Left, int Top,
                      TUpDown*& UpDown) {
  TEdit* e = Make<TEdit>(Owner, Parent, Edit, Left, Top, 32, 21);
  e->SetText("0");
  UpDown = Make<TUpDown>(Owner, Parent, Ud, Left + 32, Top, 15, 21);
  UpDown->SetMin(0);
  UpDown->SetMax(100);
  UpDown->SetIncrement(5);
  UpDown->SetAssociate(e);
  return e;
}

// Masking with 3 lets callers pass Side + 2 for the opposite side: right is 2, and 2 + 2 = 4 wraps
// to 0, left; bottom, 3 + 2 = 5, wraps to 1, top.
int MarginSide(const TRect& R, int Side) {
  switch (Side & 3) {
    case 0: return R.Left;
    case 1: return R.Top;
    case 2: return R.Right;
    default: return R.Bottom;
  }
}

void SetMarginSide(TRect& R, int Side, int Value) {
  switch (Side & 3) {
    case 0: R.Left = Value; break;
    case 1: R.Top = Value; break;
    case 2: R.Right = Value; break;
    default: R.Bottom = Value; break;
  }
}

}  // namespace

TChartPreview::TChartPreview(TComponent* AOwner) : TForm(AOwner) {
  SetCaption("GrafChart Print Preview");
  SetClientWidth(502);
  SetClientHeight(392);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);

  PanelTop = Make<TPanel>(this, this, "PanelTop", 0, 0, 502, 33);
  PanelTop->SetAlign(alTop);
  PanelTop->SetBevelOuter(bvNone);
  PanelClose = Make<TPanel>(this, PanelTop, "PanelClose", 420, 0, 82, 33);
  PanelClose->SetAlign(alRight);
  PanelClose->SetBevelOuter(bvNone);
  BClose = Make<TButton>(this, PanelClose, "BClose", 4, 4, 75, 25, "Close");
  // Enter and Escape both press Close. Settings take effect as they are made, so there is no
  // separate way to cancel them.
  BClose->SetDefault(true);
  BClose->SetCancel(true);
  BClose->SetModalResult(mrOk);
  CBPrinters = Make<TComboFlat>(this, PanelTop, "CBPrinters", 48, 6, 180, 21);
  CBPrinters->SetStyle(csDropDownList);
  // Made after the combo box, which it needs as the control its shortcut key leads to.
  Label1 = MakeLabel(this, PanelTop, "Label1", 6, 10, "P&rinter:", CBPrinters);
  BSetupPrinter = Make<TButton>(this, PanelTop, "BSetupPrinter", 234, 4, 75, 25, "&Setup...");
  BPrint = Make<TButton>(this, PanelTop, "BPrint", 314, 4, 75, 25, "&Print");

  PanelLeft = Make<TPanel>(this, this, "PanelLeft", 0, 33, 136, 359);
  PanelLeft->SetAlign(alLeft);
  PanelLeft->SetBevelOuter(bvNone);
  Orientation = Make<TRadioGroup>(this, PanelLeft, "Orientation", 4, 2, 128, 54, "Orien&tation:");
  Orientation->Items()->Add("P&ortrait");
  Orientation->Items()->Add("&Landscape");
  GBMargins = Make<TGroupBox>(this, PanelLeft, "GBMargins", 4, 58, 128, 110, "Margins (%)");
  SETopMa = MakeMarginEdit(this, GBMargins, "SETopMa", "UDTopMa", 40, 16, UDTopMa);
  SELeftMa = MakeMarginEdit(this, GBMargins, "SELeftMa", "UDLeftMa", 6, 40, UDLeftMa);
  SERightMa = MakeMarginEdit(this, GBMargins, "SERightMa", "UDRightMa", 74, 40, UDRightMa);
  SEBotMa = MakeMarginEdit(this, GBMargins, "SEBotMa", "UDBotMa", 40, 64, UDBotMa);
  BReset = Make<TButton>(this, GBMargins, "BReset", 14, 88, 100, 20, "Reset &Margins");
  // Stays off until the panel's margins differ from FOldMargins.
  BReset->SetEnabled(false);
  ChangeDetailGroup = Make<TGroupBox>(this, PanelLeft, "ChangeDetailGroup", 4, 170, 128, 66, "Detail:");
  Resolution = Make<TTrackBar>(this, ChangeDetailGroup, "Resolution", 4, 16, 120, 28);
  Resolution->SetMax(100);
  Resolution->SetLineSize(2);
  Resolution->SetFrequency(10);
  Resolution->SetPosition(99);
  LMore = MakeLabel(this, ChangeDetailGroup, "LMore", 6, 46, "More");
  LNormal = MakeLabel(this, ChangeDetailGroup, "LNormal", 84, 46, "Normal");
  // Stacked from the top, so that a group the caller hides leaves no gap.
  for (TControl* c : std::initializer_list<TControl*>{Orientation, GBMargins, ChangeDetailGroup}) {
    c->SetAlign(alTop);
  }
  ShowMargins = Make<TCheckBox>(this, PanelLeft, "ShowMargins", 6, 240, 124, 17, "&View Margins");
  ShowMargins->SetChecked(true);
  CBProp = Make<TCheckBox>(this, PanelLeft, "CBProp", 6, 260, 124, 17, "Proport&ional");
  CBProp->SetChecked(true);
  CheckBox1 = Make<TCheckBox>(this, PanelLeft, "CheckBox1", 6, 280, 124, 17, "S&mooth");
  for (TControl* c : std::initializer_list<TControl*>{ShowMargins, CBProp, CheckBox1}) {
    c->SetAlign(alTop);
  }

  GrafPreviewPanel1 = Make<TGrafPreviewPanel>(this, this, "GrafPreviewPanel1", 136, 33, 366, 359);
  GrafPreviewPanel1->SetAlign(alClient);
  GrafPreviewPanel1->Shadow()->SetColor(clGray);
  GrafPreviewPanel1->Shadow()->SetHorizSize(4);
  GrafPreviewPanel1->Shadow()->SetVertSize(4);
  GrafPreviewPanel1->Gradient()->SetDirection(gdFromTopLeft);
  GrafPreviewPanel1->Gradient()->SetEndColor(clGray);
  GrafPreviewPanel1->Gradient()->SetVisible(true);

  // Handlers are attached after the starting values are set, so setting those does not run them.
  // The lambdas call virtual methods, so a derived dialog's overrides are used.
  CBPrinters->OnChange = [this](TObject* s) { CBPrintersChange(s); };
  BSetupPrinter->OnClick = [this](TObject* s) { BSetupPrinterClick(s); };
  BPrint->OnClick = [this](TObject* s) { BPrintClick(s); };
  Orientation->OnClick = [this](TObject* s) { OrientationClick(s); };
  BReset->OnClick = [this](TObject* s) { BResetClick(s); };
  Resolution->OnChange = [this](TObject* s) { ResolutionChange(s); };
  ShowMargins->OnClick = [this](TObject* s) { ShowMarginsClick(s); };
  CBProp->OnClick = [this](TObject* s) { CBPropClick(s); };
  CheckBox1->OnClick = [this](TObject* s) { CheckBox1Click(s); };
  SELeftMa->OnChange = [this](TObject*) { MarginChange(0); };
  SETopMa->OnChange = [this](TObject*) { MarginChange(1); };
  SERightMa->OnChange = [this](TObject*) { MarginChange(2); };
  SEBotMa->OnChange = [this](TObject*) { MarginChange(3); };
  GrafPreviewPanel1->OnChangeMargins = [this](TObject* s, bool d, const TRect& m) {
    GrafPreviewPanel1ChangeMargins(s, d, m);
  };
  OnShow = [this](TObject* s) { FormShow(s); };

  PrinterSetupDialog1 = new TPrinterSetupDialog(this);
}

TChartPreview::~TChartPreview() {
  // The navigator listens to the panel; it goes before the panel does.
  delete FNavigator;
  FNavigator = nullptr;
}

void TChartPreview::Resize() {
  TForm::Resize();
  ResizePrinterCombo();
}

void TChartPreview::ResizePrinterCombo() {
  // Resizing can come while the constructor is still making controls; the pointers are null until
  // then.
  if (!CBPrinters || !PanelClose || !BPrint) return;
  // Up to the button panel, after the two buttons.
  const int right = (PanelClose->Visible() ? PanelClose->Left() : PanelTop->Width()) - 2 * 80 - 8;
  // At the built size the right limit is 420 - 160 - 8 = 252, so the combo is 252 - 48 = 204 wide,
  // Setup starts at 258 and Print at 338. In a narrow window the combo stops shrinking at 60.
  CBPrinters->SetWidth(std::max(60, right - CBPrinters->Left()));
  BSetupPrinter->SetLeft(CBPrinters->Left() + CBPrinters->Width() + 6);
  BPrint->SetLeft(BSetupPrinter->Left() + 80);
}

void TChartPreview::FillPrinters() {
  CBPrinters->Items()->Clear();
  if (!PrintersInstalled()) return;
  try {
    // Names keep the printer list's order, because CBPrintersChange uses the item's index as the
    // printer's index.
    for (const std::string& name : Printer()->Printers()) CBPrinters->Items()->Add(name);
    CBPrinters->SetItemIndex(Printer()->PrinterIndex());
  } catch (const EPrinter&) {
    // An error halfway leaves an empty list, not a partial one.
    CBPrinters->Items()->Clear();
  }
}

void TChartPreview::ShowOrientation() {
  if (!PrintersInstalled()) return;
  // The old value is restored instead of false, since FormShow calls this while its own update is
  // still running.
  const bool old = FUpdating;
  FUpdating = true;
  Orientation->SetItemIndex(Printer()->Orientation() == poPortrait ? 0 : 1);
  FUpdating = old;
}

// Sets the up-downs, whose edits then run MarginChange. FUpdating keeps that from repainting or
// clearing Proportional, but not from storing a value, so callers that set margins themselves
// store them in the panel first.
void TChartPreview::ShowMarginsOf(const TRect& Margins) {
  const bool old = FUpdating;
  FUpdating = true;
  UDLeftMa->SetPosition(Margins.Left);
  UDTopMa->SetPosition(Margins.Top);
  UDRightMa->SetPosition(Margins.Right);
  UDBotMa->SetPosition(Margins.Bottom);
  FUpdating = old;
}

void TChartPreview::FormShow(TObject*) {
  // Set again here because the dialog can be shown more than once.
  FUpdating = true;
  // Made at the first showing and kept for later ones. An object of another class is freed by
  // made, and the dialog goes on without a navigator.
  if (PageNavigatorClass && !FNavigator) {
    std::unique_ptr<TComponent> made(CreateComponentOfClass(PageNavigatorClass, this));
    if (auto* nav = dynamic_cast<TCustomGrafNavigator*>(made.get())) {
      made.release();
      FNavigator = nav;
      FNavigator->SetName("PageNavigator");
      FNavigator->SetHeight(25);
      FNavigator->SetAlign(alBottom);
      FNavigator->SetParent(PanelLeft);
      FNavigator->OnButtonClicked = [this](TObject*, int) { GrafPreviewPanel1->Invalidate(); };
    }
  }
  if (Screen) Screen->SetCursor(crDefault);
  // With Tag 0 the preview keeps the panel it already has.
  if (Tag() != 0) GrafPreviewPanel1->SetPanel(reinterpret_cast<TCustomGrafPanel*>(Tag()));
  FillPrinters();
  const bool printers = PrintersInstalled();
  BPrint->SetEnabled(printers);
  // Combined with the present state, so a button or group the caller disabled before showing stays
  // disabled.
  BSetupPrinter->SetEnabled(printers && BSetupPrinter->Enabled());
  Orientation->SetEnabled(printers && Orientation->Enabled());
  if (printers) {
    // Each showing starts in landscape on the shared printer. This comes before the proportional
    // margins are calculated below, just as ChangedPrinter recalculates them after a change of
    // orientation.
    Printer()->SetOrientation(poLandscape);
    ShowOrientation();
  }
  if (TCustomGrafPanel* panel = Previewed()) {
    CBProp->SetChecked(panel->PrintProportional());
    // The panel's detail runs from -100 to 0 on a slider of 0 to 100: -25 is shown as 75, and
    // ResolutionChange subtracts the 100 again.
    Resolution->SetPosition(panel->PrintResolution() + 100);
    FOldMargins = panel->PrintMargins;
    if (panel->PrintProportional() && printers) {
      panel->PrintMargins = panel->CalcProportionalMargins();
      // Taken a second time after the calculation, so Reset goes back to the proportional margins
      // and not to those the panel came with.
      FOldMargins = panel->PrintMargins;
    }
    ShowMarginsOf(panel->PrintMargins);
    if (FNavigator) FNavigator->SetPanel(panel);
  } else {
    // Without a panel the settings that belong to it are switched off, and so is printing.
    CBProp->SetEnabled(false);
    Resolution->SetEnabled(false);
    GBMargins->SetEnabled(false);
    BPrint->SetEnabled(false);
  }
  CheckBox1->SetChecked(GrafPreviewPanel1->AsBitmap());
  InvokeControlHook(this);
  ResizePrinterCombo();
  // From here on a change counts as the user's, and MarginChange starts to work.
  FUpdating = false;
  FShowing = true;
}

void TChartPreview::MarginChange(int Side) {
  TCustomGrafPanel* panel = Previewed();
  // FShowing is tested here and FUpdating further down, so edits filled before the first showing
  // has finished cannot overwrite the panel's margins.
  if (!FShowing || !panel) return;
  TUpDown* ud[4] = {UDLeftMa, UDTopMa, UDRightMa, UDBotMa};
  TEdit* ed[4] = {SELeftMa, SETopMa, SERightMa, SEBotMa};
  // The edit's own text: typed values reach the up-down only through it.
  const int value =
      std::clamp(static_cast<int>(TypedNumberOr(ed[Side], ud[Side]->Position(), TNumberRule::Integer())), 0, 100);
  TRect margins = panel->PrintMargins;
  // Also ends the echo when code shows a margin the panel already has.
  if (value == MarginSide(margins, Side)) return;
  // Opposite margins must add up to less than 100, or no room is left for the chart: with right at
  // 40, left 59 is taken and left 60 is refused, and the up-down goes back to the stored value.
  if (value + MarginSide(margins, Side + 2) >= 100) {
    const bool old = FUpdating;
    FUpdating = true;
    ud[Side]->SetPosition(MarginSide(margins, Side));
    FUpdating = old;
    return;
  }
  SetMarginSide(margins, Side, value);
  // Stored even during an update; what follows is for the user's own changes.
  panel->PrintMargins = margins;
  if (FUpdating) return;
  GrafPreviewPanel1->Invalidate();
  BReset->SetEnabled(panel->PrintMargins != FOldMargins);
  // Clearing a checked box runs CBPropClick, which switches proportional printing off in the panel
  // and leaves the margin just entered alone.
  CBProp->SetChecked(false);
}

// Called when margins are changed in the preview itself; shows them in the edits and settles
// Proportional and Reset.
void TChartPreview::GrafPreviewPanel1ChangeMargins(TObject*, bool DisableProportional, const TRect& NewMargins) {
  ShowMarginsOf(NewMargins);
  if (DisableProportional) {
    if (TCustomGrafPanel* panel = Previewed()) panel->SetPrintProportional(false);
    // The handler is taken off while the box is cleared, as CBPropClick would repeat the change
    // and repaint. A moved-from handler has no dependable content, so it is set to nullptr before
    // the box changes.
    TNotifyEvent handler = std::move(CBProp->OnClick);
    CBProp->OnClick = nullptr;
    CBProp->SetChecked(false);
    CBProp->OnClick = std::move(handler);
  }
  if (TCustomGrafPanel* panel = Previewed()) BReset->SetEnabled(panel->PrintMargins != FOldMargins);
}

void TChartPreview::CBPropClick(TObject*) {
  TCustomGrafPanel* panel = Previewed();
  if (!panel || FUpdating) return;
  panel->SetPrintProportional(CBProp->Checked());
  // Read back from the panel after setting. Switching off keeps the present margins as a starting
  // point for the user's own.
  if (panel->PrintProportional()) {
    panel->PrintMargins = panel->CalcProportionalMargins();
    ShowMarginsOf(panel->PrintMargins);
    BReset->SetEnabled(panel->PrintMargins != FOldMargins);
  }
  GrafPreviewPanel1->Invalidate();
}

void TChartPreview::ChangedPrinter() {
  TCustomGrafPanel* panel = Previewed();
  // Margins that are not proportional keep their percentages on the new page, and just the repaint
  // follows.
  if (panel && panel->PrintProportional()) {
    panel->PrintMargins = panel->CalcProportionalMargins();
    ShowMarginsOf(panel->PrintMargins);
  }
  GrafPreviewPanel1->Invalidate();
}

void TChartPreview::OrientationClick(TObject*) {
  // ShowOrientation selects an item under FUpdating, which must not set the printer again.
  if (FUpdating || !PrintersInstalled()) return;
  Printer()->SetOrientation(Orientation->ItemIndex() == 0 ? poPortrait : poLandscape);
  ChangedPrinter();
}

void TChartPreview::CBPrintersChange(TObject*) {
  // An index below 0 means that no printer is selected.
  if (FUpdating || CBPrinters->ItemIndex() < 0) return;
  Printer()->SetPrinterIndex(CBPrinters->ItemIndex());
  // The newly chosen printer may have another orientation, so the radio group is read from it
  // again.
  ShowOrientation();
  ChangedPrinter();
}

void TChartPreview::BSetupPrinterClick(TObject*) {
  // The result is not used: list, orientation and margins are read afresh whether the user
  // confirmed or cancelled.
  PrinterSetupDialog1->Execute();
  const bool old = FUpdating;
  // Refilling the combo moves its selection, which CBPrintersChange would otherwise take for a
  // choice of printer.
  FUpdating = true;
  FillPrinters();
  FUpdating = old;
  ShowOrientation();
  ChangedPrinter();
}

void TChartPreview::ResolutionChange(TObject*) {
  if (TCustomGrafPanel* panel = Previewed(); panel && !FUpdating) {
    panel->SetPrintResolution(Resolution->Position() - 100);
    GrafPreviewPanel1->Invalidate();
  }
}

// Concerns the margin lines in the preview; the panel's PrintMargins stay as they are.
void TChartPreview::ShowMarginsClick(TObject*) {
  GrafPreviewPanel1->Margins()->SetVisible(ShowMargins->Checked());
  GrafPreviewPanel1->Invalidate();
}

void TChartPreview::CheckBox1Click(TObject*) {
  // The guard keeps FormShow, which fills the box from AsBitmap, from writing the same value back.
  if (!FUpdating) GrafPreviewPanel1->SetAsBitmap(CheckBox1->Checked());
}

void TChartPreview::BResetClick(TObject*) {
  TCustomGrafPanel* panel = Previewed();
  if (!panel) return;
  // Stored before being shown, so that MarginChange finds each side equal and leaves. Otherwise,
  // going from left 10 and right 80 back to 50 and 10, the left edit would be refused, as 50 + 80
  // is over the limit.
  panel->PrintMargins = FOldMargins;
  ShowMarginsOf(FOldMargins);
  GrafPreviewPanel1->Invalidate();
  BReset->SetEnabled(false);
}

void TChartPreview::BPrintClick(TObject*) {
  // Lives until the method returns, so it covers both ways of printing.
  THourGlass busy;
  // With several pages the navigator prints them; a single page, or a dialog without a navigator,
  // goes through the preview panel.
  if (FNavigator && FNavigator->PageCount() > 1) {
    FNavigator->PrintPages();
    return;
  }
  GrafPreviewPanel1->Print();
  // Printed to a PDF file (no printer, or the file the print dialog named):
  // the user is told where it is.
  if (const std::string& file = Printer()->PrintedFile(); !file.empty())
    ShowMessage("The document was written to " + file + ".");
}

// Registers the class so that the dialog can be found by its class name.
void RegisterPrintPreviewClasses() { RegisterClasses({&TChartPreview::StaticClass()}); }
