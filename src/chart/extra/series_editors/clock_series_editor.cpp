// The clock series editor: the polar editor with hand and spoke pens and the numeral style.
#include "chart/extra/series_editors/clock_series_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Turns the polar editor into one for clocks by hiding controls that do not apply and adding pen
// buttons and a numeral choice. The base class's FormShow must run first, since the Series it
// leaves is what this class casts to a clock.
ZV_CLASS_IMPL_NOPROPS(TClockEditor, TPolarSeriesEditor)

TClockEditor::TClockEditor(TComponent* AOwner) : TPolarSeriesEditor(AOwner) {
  // The inherited controls are hidden, not destroyed, so base class code can still use its
  // pointers to them.
  SetControlsVisible(false,
                     {LAngleInc, Label8, CBClose, SEAngleInc, SERadiusInc, UDRadiusInc, UDAngleInc, BPen, CBClockWise});
  BRadius = Make<TButtonPen>(this, TabOptions, "BRadius", 8, 6, 85, 25, "R&adius...");
  BHour = Make<TButtonPen>(this, TabOptions, "BHour", 270, 6, 85, 25, "&Hours...");
  BMinute = Make<TButtonPen>(this, TabOptions, "BMinute", 270, 34, 85, 25, "&Minutes...");
  BSecond = Make<TButtonPen>(this, TabOptions, "BSecond", 270, 62, 85, 25, "&Seconds...");
  CBRoman = Make<TCheckBox>(this, TabLabels, "CBRoman", 8, 88, 100, 17, "&Roman");
  CBRoman->OnClick = [this](TObject* s) { CBRomanClick(s); };
  // A virtual call made during the base constructor cannot reach this class's override, so it is
  // called here.
  FormCreate(this);
}

void TClockEditor::FormCreate(TObject* Sender) {
  TPolarSeriesEditor::FormCreate(Sender);
  CBColorEach->Hide();
}

void TClockEditor::FormShow(TObject* Sender) {
  TPolarSeriesEditor::FormShow(Sender);
  auto* clock = dynamic_cast<TClockSeries*>(Series);
  if (!clock) return;
  // Keeps CBRomanClick from writing the style back while the box is filled.
  FLoading = true;
  CBRoman->SetChecked(clock->Style() == cssRoman);
  FLoading = false;
  BHour->LinkPen(clock->PenHours());
  BMinute->LinkPen(clock->PenMinutes());
  BSecond->LinkPen(clock->PenSeconds());
  // The spokes are drawn with the horizontal axis's grid pen, so without that axis the button is
  // not linked here.
  if (TChartAxis* axis = clock->GetHorizAxis()) BRadius->LinkPen(axis->Grid());
}

void TClockEditor::CBRomanClick(TObject*) {
  if (auto* clock = dynamic_cast<TClockSeries*>(Series); clock && !FLoading)
    clock->SetStyle(CBRoman->Checked() ? cssRoman : cssDecimal);
}
