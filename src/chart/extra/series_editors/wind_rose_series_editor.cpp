// The wind rose series editor: the polar editor with a mirrored-labels box in place of clockwise.
#include "chart/extra/series_editors/wind_rose_series_editor.h"

#include "chart/editor/common/form_builders.h"

using namespace editorbuild;

// Extends the polar editor with one check box on its labels page, which reads and writes the
// rose's mirrored labels, and hides the clockwise box.
ZV_CLASS_IMPL_NOPROPS(TWindRoseEditor, TPolarSeriesEditor)

TWindRoseEditor::TWindRoseEditor(TComponent* AOwner) : TPolarSeriesEditor(AOwner) {
  CBMirror = Make<TCheckBox>(this, TabLabels, "CBMirror", 8, 88, 100, 17, "Mirr&ored");
  CBMirror->OnClick = [this](TObject* s) { CBMirrorClick(s); };
  // Needed although the base has its own constructor: a virtual call made there cannot reach this
  // class's FormCreate, which hides CBClockWise.
  FormCreate(this);
}

void TWindRoseEditor::FormCreate(TObject* Sender) {
  TPolarSeriesEditor::FormCreate(Sender);
  CBClockWise->Hide();
}

void TWindRoseEditor::FormShow(TObject* Sender) {
  TPolarSeriesEditor::FormShow(Sender);
  // Follows the base FormShow because Series belongs to the base.
  auto* rose = dynamic_cast<TWindRoseSeries*>(Series);
  if (!rose) return;
  FLoading = true;
  CBMirror->SetChecked(rose->MirrorLabels());
  FLoading = false;
}

void TWindRoseEditor::CBMirrorClick(TObject*) {
  if (auto* rose = dynamic_cast<TWindRoseSeries*>(Series); rose && !FLoading)
    rose->SetMirrorLabels(CBMirror->Checked());
}
