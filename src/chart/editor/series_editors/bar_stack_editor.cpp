// The Stack tab of bar series editors: origin, multiple-bar mode and stack group.
#include "chart/editor/series_editors/bar_stack_editor.h"

#include "chart/editor/common/form_builders.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

// Edits how a bar series starts and combines its bars: the origin, the multiple-bar mode and the
// stack group. FormCreate raises FLoading, and FormShow lowers it once the controls hold the
// values of the series found in Tag; until then the handlers write nothing. After that each change
// goes straight to the series, and EnableGroup is run again whenever the mode changes.
ZV_CLASS_IMPL_NOPROPS(TStackBarSeriesEditor, TForm)

TStackBarSeriesEditor::TStackBarSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(300);
  SetClientHeight(170);
  CBYOrigin = Make<TCheckBox>(this, this, "CBYOrigin", 8, 8, 100, 17, "Use &Origin:");
  EYOrigin = Make<TEdit>(this, this, "EYOrigin", 110, 6, 80, 21);
  RGMultiBar = Make<TRadioGroup>(this, this, "RGMultiBar", 8, 36, 150, 128);
  RGMultiBar->SetCaption("&Multiple Bar:");
  // Item positions stand for TMultiBar values in both directions, so "Stacked" at index 2 must
  // match mbStacked.
  for (const char* s : {"None", "Side", "Stacked", "Stacked 100%", "Side All", "Self Stack"})
    RGMultiBar->Items()->Add(s);
  EGroup = Make<TEdit>(this, this, "EGroup", 170, 60, 40, 21);
  UDGroup = Make<TUpDown>(this, this, "UDGroup", 210, 60, 15, 21);
  UDGroup->SetMin(0);
  UDGroup->SetMax(100);
  UDGroup->SetAssociate(EGroup);
  LGroup = MakeLabel(this, this, "LGroup", 170, 42, "&Stack Group:", EGroup);
  CBYOrigin->OnClick = [this](TObject* s) { CBYOriginClick(s); };
  EYOrigin->OnChange = [this](TObject* s) { EYOriginChange(s); };
  RGMultiBar->OnClick = [this](TObject* s) { RGMultiBarClick(s); };
  EGroup->OnChange = [this](TObject* s) { EGroupChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  FormCreate(this);
}

void TStackBarSeriesEditor::FormCreate(TObject*) {
  FLoading = true;
  SetAlign(alClient);
}

// A group number matters only when series are stacked on one another, so just the two stacked
// modes open the box. "Self Stack" does not, nor does a missing series.
void TStackBarSeriesEditor::EnableGroup() {
  const bool stacked = Series && (Series->MultiBar() == mbStacked || Series->MultiBar() == mbStacked100);
  EGroup->SetEnabled(stacked);
  UDGroup->SetEnabled(stacked);
}

void TStackBarSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TCustomBarSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  CBYOrigin->SetChecked(Series->UseYOrigin());
  EYOrigin->SetEnabled(Series->UseYOrigin());
  // The origin is passed as a number along with its text, so unlike the area editor's whole-number
  // box this one can show fractions.
  EYOrigin->ShowNumber(Series->YOrigin(), FloatToStr(Series->YOrigin()));
  RGMultiBar->SetItemIndex(Series->MultiBar());
  UDGroup->SetPosition(Series->StackGroup());
  EnableGroup();
  FLoading = false;
}

void TStackBarSeriesEditor::CBYOriginClick(TObject*) {
  if (FLoading || !Series) return;
  Series->SetUseYOrigin(CBYOrigin->Checked());
  EYOrigin->SetEnabled(CBYOrigin->Checked());
  // The box was enabled just above, but it may still be unable to take the focus, for example
  // while hidden, so CanFocus is asked first.
  if (EYOrigin->Enabled() && EYOrigin->CanFocus()) EYOrigin->SetFocus();
}

void TStackBarSeriesEditor::EYOriginChange(TObject*) {
  if (FLoading || !Series) return;
  // Text that gives no valid number leaves the series' origin as it was, so a half-typed entry
  // does no harm.
  if (const TTypedNumber v = BoxNumber(EYOrigin, TNumberRule::Double()); v.Ok) Series->SetYOrigin(v.Value);
}

void TStackBarSeriesEditor::RGMultiBarClick(TObject*) {
  // An index of -1, no item chosen, must not reach the cast.
  if (FLoading || !Series || RGMultiBar->ItemIndex() < 0) return;
  Series->SetMultiBar(static_cast<TMultiBar>(RGMultiBar->ItemIndex()));
  EnableGroup();
}

void TStackBarSeriesEditor::EGroupChange(TObject*) {
  if (!FLoading && Series) Series->SetStackGroup(UDGroup->Position());
}

void RegisterStackBarEditorClasses() { RegisterClasses({&TStackBarSeriesEditor::StaticClass()}); }
