// The series band tool editor's form: the two border series, fill, side, outline, gradient and transparency.
#include "chart/extra/tool_editors/series_band_tool_editor.h"

#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/common/form_builders.h"
#include "chart/extra/tools/series_band_tool.h"

using namespace editorbuild;

// Edits the band drawn between two series, adding the second series, fill, outline, gradient and
// transparency to what the base form offers. FormShow loads the controls from the tool, and the
// handlers write changes back. The handlers ask Band() for the tool each time, so they do nothing
// without one, and FLoading mutes them during this form's own fill.
ZV_CLASS_IMPL_NOPROPS(TSeriesBandToolEdit, TSeriesToolEditor)

TSeriesBandToolEdit::TSeriesBandToolEdit(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientWidth(300);
  SetClientHeight(190);
  CBSeries2 = Make<TComboFlat>(this, this, "CBSeries2", 64, 36, 145, 21);
  CBSeries2->SetStyle(csDropDownList);
  Label2 = MakeLabel(this, this, "Label2", 8, 40, "S&eries 2:", CBSeries2);
  Button1 = Make<TButton>(this, this, "Button1", 8, 68, 89, 25, "&Brush...");
  CBDrawBehindSeries = Make<TCheckBox>(this, this, "CBDrawBehindSeries", 112, 72, 170, 17, "&Draw Behind Series");
  BPen = Make<TButtonPen>(this, this, "BPen", 8, 100, 89, 25, "&Pen...");
  BGradient = Make<TButtonGradient>(this, this, "BGradient", 112, 100, 89, 25, "&Gradient...");
  ETransp = Make<TEdit>(this, this, "ETransp", 96, 136, 33, 21);
  ETransp->SetText("0");
  UDTransp = Make<TUpDown>(this, this, "UDTransp", 129, 136, 15, 21);
  UDTransp->SetMin(0);
  UDTransp->SetMax(100);
  UDTransp->SetAssociate(ETransp);
  Label4 = MakeLabel(this, this, "Label4", 8, 140, "&Transparency:", ETransp);
  SetHelpTopics({{CBSeries, 1266}, {Button1, 1147}, {CBDrawBehindSeries, 1148}, {BPen, 1150}});

  CBSeries2->OnChange = [this](TObject*) {
    const int i = CBSeries2->ItemIndex();
    // Having no selection is passed on here as a null second series, not ignored. The other
    // entries carry their series as the attached object.
    if (Band() && !FLoading)
      Band()->SetSeries2(i < 0 ? nullptr : dynamic_cast<TChartSeries*>(CBSeries2->Items()->Objects(i)));
  };
  Button1->OnClick = [this](TObject*) {
    // The dialog is given the tool's own brush, so no value has to be copied back here.
    if (Band()) RunBrushDialog(this, Band()->Brush());
  };
  CBDrawBehindSeries->OnClick = [this](TObject*) {
    if (Band() && !FLoading) Band()->SetDrawBehindSeries(CBDrawBehindSeries->Checked());
  };
  ETransp->OnChange = [this](TObject*) {
    // The up-down keeps the value between 0 and 100, and changes made while the form isn't showing
    // are left out.
    if (Band() && !FLoading && FormShowing(this)) Band()->SetTransparency(UDTransp->Position());
  };
}

// Null when FTool is empty or holds a tool of another class, so callers test the result first.
TSeriesBandTool* TSeriesBandToolEdit::Band() const { return dynamic_cast<TSeriesBandTool*>(FTool); }

void TSeriesBandToolEdit::FormShow(TObject* Sender) {
  // Has to come before Band() is read: this class never sets FTool itself and relies on the base
  // form for it.
  TSeriesToolEditor::FormShow(Sender);
  TSeriesBandTool* band = Band();
  if (!band) return;
  FLoading = true;
  // Emptied first so that showing the form again doesn't list the series twice.
  CBSeries2->Items()->Clear();
  FillSeriesCombo(CBSeries2, band->Series2(), band->ParentChart());
  CBDrawBehindSeries->SetChecked(band->DrawBehindSeries());
  BPen->LinkPen(band->Pen());
  BGradient->LinkGradient(band->Gradient());
  UDTransp->SetPosition(band->Transparency());
  FLoading = false;
}
