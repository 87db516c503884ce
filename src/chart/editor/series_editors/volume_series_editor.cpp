// The volume series editor: the pen dialog with colour each point and the origin.
#include "chart/editor/series_editors/volume_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Turns the pen dialog into an editor page for one volume series, adding colour each point and the
// origin. FormShow takes the series from Tag and points the inherited ThePen at its line pen
// before the base class loads. The added handlers write straight to the series and keep the
// dependent controls enabled or disabled to match.
ZV_CLASS_IMPL_NOPROPS(TVolumeSeriesEditor, TPenDialog)

TVolumeSeriesEditor::TVolumeSeriesEditor(TComponent* AOwner) : TPenDialog(AOwner) {
  SetClientHeight(160);
  // The page has no accept or cancel step, so the dialog's closing buttons are hidden.
  BOk->Hide();
  BCancel->Hide();
  CBColorEach = Make<TCheckBox>(this, this, "CBColorEach", 8, 96, 100, 17, "Color &Each");
  CBUseOrigin = Make<TCheckBox>(this, this, "CBUseOrigin", 130, 96, 100, 17, "&Use Origin");
  EOrigin = Make<TEdit>(this, this, "EOrigin", 180, 120, 80, 21);
  EOrigin->SetEnabled(false);
  LOrigin = MakeLabel(this, this, "LOrigin", 130, 124, "&Origin:", EOrigin);
  CBColorEach->OnClick = [this](TObject* s) { CBColorEachClick(s); };
  CBUseOrigin->OnClick = [this](TObject* s) { CBUseOriginClick(s); };
  EOrigin->OnChange = [this](TObject* s) { EOriginChange(s); };
  // Not the pen dialog's own creation: this form is a page, not a dialog.
  OnCreate = nullptr;
  SetAlign(alClient);
}

void TVolumeSeriesEditor::FormShow(TObject* Sender) {
  Series = dynamic_cast<TVolumeSeries*>(reinterpret_cast<TObject*>(Tag()));
  // ThePen has to be set before the base FormShow runs, since that is the pen the dialog part
  // works on. Without a series it keeps its earlier value and the base still runs.
  if (Series) ThePen = Series->LinePen();
  TPenDialog::FormShow(Sender);
  if (!Series) return;
  FLoading = true;
  CBColorEach->SetTop(102);
  CBColorEach->SetChecked(Series->ColorEachPoint());
  // The single colour is not offered while each point has its own; CBColorEachClick keeps the same
  // rule after a click.
  BColor->SetEnabled(!Series->ColorEachPoint());
  CBUseOrigin->SetChecked(Series->UseYOrigin());
  EOrigin->SetEnabled(Series->UseYOrigin());
  EOrigin->ShowNumber(Series->YOrigin(), FloatToStr(Series->YOrigin()));
  FLoading = false;
}

void TVolumeSeriesEditor::BColorClick(TObject* Sender) {
  TPenDialog::BColorClick(Sender);
  // The base call deals with the pen only, so its colour is copied to the series colour to keep
  // the two equal.
  if (Series && ThePen) Series->SetSeriesColor(ThePen->Color());
}

void TVolumeSeriesEditor::CBColorEachClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetColorEachPoint(CBColorEach->Checked());
  BColor->SetEnabled(!CBColorEach->Checked());
}

void TVolumeSeriesEditor::CBUseOriginClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetUseYOrigin(CBUseOrigin->Checked());
  EOrigin->SetEnabled(CBUseOrigin->Checked());
}

void TVolumeSeriesEditor::EOriginChange(TObject*) {
  if (FLoading || !Series || !FormShowing(this)) return;
  // Text that gives no number falls back on the present origin, which leaves the series as it was.
  Series->SetYOrigin(TypedNumberOr(EOrigin, Series->YOrigin()));
}

void RegisterVolumeEditorClasses() { RegisterClasses({&TVolumeSeriesEditor::StaticClass()}); }
