// The fast line series editor: the pen dialog with the series' all-points, stairs and nulls switches.
#include "chart/editor/series_editors/fast_line_series_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Edits a fast line's pen in the inherited pen dialog, with the line's drawing switches beside it.
// FormShow takes the series from Tag, hands its line pen to the base form through ThePen and fills
// the boxes. From then on a click in a box goes straight to the series, with no OK or Cancel step.
// There is no loading flag: until the form shows, the null Series is what keeps the handlers from
// writing.
ZV_CLASS_IMPL_NOPROPS(TFastLineSeriesEditor, TPenDialog)

TFastLineSeriesEditor::TFastLineSeriesEditor(TComponent* AOwner) : TPenDialog(AOwner) {
  SetClientHeight(170);
  BOk->Hide();
  BCancel->Hide();
  CBDrawAll = Make<TCheckBox>(this, this, "CBDrawAll", 8, 96, 97, 17, "Draw &All");
  GBStair = Make<TGroupBox>(this, this, "GBStair", 120, 90, 110, 60);
  GBStair->SetCaption("Line Mode:");
  CBStairs = Make<TCheckBox>(this, GBStair, "CBStairs", 8, 16, 90, 17, "&Stairs");
  CBInvStairs = Make<TCheckBox>(this, GBStair, "CBInvStairs", 8, 36, 90, 17, "&Inverted");
  CBNulls = Make<TCheckBox>(this, this, "CBNulls", 8, 120, 97, 17, "&Ignore Nulls");
  CBNulls->SetChecked(true);
  CBDrawAll->OnClick = [this](TObject* s) { CBDrawAllClick(s); };
  CBStairs->OnClick = [this](TObject* s) { CBStairsClick(s); };
  CBInvStairs->OnClick = [this](TObject* s) { CBInvStairsClick(s); };
  CBNulls->OnClick = [this](TObject* s) { CBNullsClick(s); };
  // Not the pen dialog's own creation: this form is a page, not a dialog.
  OnCreate = nullptr;
  SetAlign(alClient);
}

void TFastLineSeriesEditor::FormShow(TObject* Sender) {
  Series = dynamic_cast<TFastLineSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (Series) {
    // Must come before the inherited FormShow at the end, so that the pen controls start from this
    // series' pen.
    ThePen = Series->LinePen();
    // Filling the boxes stores what the series already holds.
    CBDrawAll->SetChecked(Series->DrawAllPoints());
    CBStairs->SetChecked(Series->Stairs());
    CBInvStairs->SetChecked(Series->InvertedStairs());
    CBNulls->SetChecked(Series->IgnoreNulls());
    CBInvStairs->SetEnabled(CBStairs->Checked());
  }
  TPenDialog::FormShow(Sender);
}

void TFastLineSeriesEditor::BColorClick(TObject* Sender) {
  TPenDialog::BColorClick(Sender);
  // The inherited handler has returned, so the pen holds its final colour; copying it keeps the
  // series colour equal to the line colour.
  if (Series && ThePen) Series->SetSeriesColor(ThePen->Color());
  CBStyle->Repaint();
}

void TFastLineSeriesEditor::CBDrawAllClick(TObject*) {
  if (Series) Series->SetDrawAllPoints(CBDrawAll->Checked());
}

void TFastLineSeriesEditor::CBStairsClick(TObject*) {
  if (Series) Series->SetStairs(CBStairs->Checked());
  // Stands outside the null check, so Inverted follows Stairs even when no series is loaded.
  CBInvStairs->SetEnabled(CBStairs->Checked());
}

void TFastLineSeriesEditor::CBInvStairsClick(TObject*) {
  if (Series) Series->SetInvertedStairs(CBInvStairs->Checked());
}

void TFastLineSeriesEditor::CBNullsClick(TObject*) {
  if (Series) Series->SetIgnoreNulls(CBNulls->Checked());
}

void RegisterFastLineEditorClasses() { RegisterClasses({&TFastLineSeriesEditor::StaticClass()}); }
