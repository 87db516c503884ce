// The box plot series editor's form: position, whisker length and pens, with box and outlier symbol tabs.
#include "chart/extra/series_editors/box_plot_series_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/extra/series/box_plot_series.h"
#include "platform/rtl/format.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/controls/typednumbers.h"

using namespace editorbuild;

ZV_CLASS_IMPL_NOPROPS(TBoxSeriesEditor, TForm)

TBoxSeriesEditor::TBoxSeriesEditor(TComponent* AOwner) : TForm(AOwner) {
  SetClientWidth(240);
  SetClientHeight(100);
  FTabs = new TEditorTabs(this);
  EPos = Make<TEdit>(this, this, "EPos", 72, 8, 60, 21);
  Label1 = MakeLabel(this, this, "Label1", 8, 12, "&Position:", EPos);
  ELength = Make<TEdit>(this, this, "ELength", 72, 38, 60, 21);
  Label2 = MakeLabel(this, this, "Label2", 8, 42, "&Length:", ELength);
  BMedian = Make<TButtonPen>(this, this, "BMedian", 144, 6, 89, 25, "&Median...");
  BWhisker = Make<TButtonPen>(this, this, "BWhisker", 144, 36, 89, 25, "&Whisker...");
  SetHelpTopics({{EPos, 1382}, {ELength, 1383}, {BMedian, 1380}, {BWhisker, 1384}});
  EPos->OnChange = [this](TObject* s) { EPosChange(s); };
  ELength->OnChange = [this](TObject* s) { ELengthChange(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  SetAlign(alClient);
}

TBoxSeriesEditor::~TBoxSeriesEditor() { FireOnDestroy(this); }

void TBoxSeriesEditor::FormDestroy(TObject*) { FTabs->FreeAll(); }

void TBoxSeriesEditor::FormShow(TObject*) {
  Series = dynamic_cast<TCustomBoxSeries*>(reinterpret_cast<TObject*>(Tag()));
  if (!Series) return;
  FLoading = true;
  EPos->ShowNumber(Series->Position(), FloatToStr(Series->Position()));
  ELength->ShowNumber(Series->WhiskerLength(), FloatToStr(Series->WhiskerLength()));
  BMedian->LinkPen(Series->MedianPen());
  BWhisker->LinkPen(Series->WhiskerPen());
  FLoading = false;
  if (Parent()) {
    // Each tab goes in right after "Format": the last added comes first.
    if (!FMildForm) FTabs->Keep(FMildForm, AddPointerEditorPage(Parent(), Series->MildOut(), "MildOut"));
    if (!FExtrForm) FTabs->Keep(FExtrForm, AddPointerEditorPage(Parent(), Series->ExtrOut(), "ExtrOut"));
    if (!FBoxForm) FTabs->Keep(FBoxForm, AddPointerEditorPage(Parent(), Series->Pointer(), "Box"));
  }
}

// Each change is read strictly: a text that is no number raises the
// conversion error (shown to the user) before the series changes; an empty
// box writes nothing.
void TBoxSeriesEditor::EPosChange(TObject*) {
  if (FLoading || !Series || !FormShowing(this) || EPos->Text().empty()) return;
  Series->SetPosition(TypedNumberOf(EPos));
}

void TBoxSeriesEditor::ELengthChange(TObject*) {
  if (FLoading || !Series || !FormShowing(this) || ELength->Text().empty()) return;
  Series->SetWhiskerLength(TypedNumberOf(ELength));
}
